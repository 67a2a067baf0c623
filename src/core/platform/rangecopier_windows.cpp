#include "core/platform/rangecopier.h"

#include "core/platform/savefile.h"
#include "core/platform/standardstream.h"

// Through the buffer: Windows has no copy between files in the kernel that starts anywhere.
RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, SaveFile &to)
{
    return copyThroughBuffer(from, offset, count,
                             [&](std::span<const char> bytes) { return to.write(bytes); }, {});
}

RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, StandardStream &to)
{
    return copyThroughBuffer(from, offset, count,
                             [&](std::span<const char> bytes) { return to.write(bytes); }, {});
}
