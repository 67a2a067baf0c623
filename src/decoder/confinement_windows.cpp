#include "decoder/confinement.h"

std::error_code confine(qint64)
{
    return {};
}
