#include "core/platform/temporaryname.h"

#include <QRandomGenerator>

#include <string_view>

std::string temporaryName()
{
    constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".veltrane-";
    for (int i = 0; i < 16; ++i)
        name += Letters[QRandomGenerator::global()->bounded(quint32(Letters.size()))];
    return name + ".tmp";
}
