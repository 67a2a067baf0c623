/*
 * Watches nothing, so it reports no failed allocation to its callers.
 */
#include "decoder/allocationwatch.h"

void watchAllocations()
{
}

bool allocationFailed()
{
    return false;
}
