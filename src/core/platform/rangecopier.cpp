#include "core/platform/rangecopier.h"

#include "core/platform/inputfile.h"
#include "core/platform/savefile.h"

#include <algorithm>

RangeCopier::RangeCopier(const RangeCopierOptions &options)
    : m_kernelCopyCalls(options.kernelCopyCalls)
{
}

RangeCopier::Result RangeCopier::copyThroughBuffer(const InputFile &from, std::int64_t offset,
                                                   std::int64_t count, const Write &write,
                                                   Result result)
{
    constexpr std::int64_t BufferSize = std::int64_t(1) << 20;
    while (result.copied < count) {
        const std::size_t want = std::size_t(std::min(count - result.copied, BufferSize));
        if (m_buffer.size() < want)
            m_buffer.resize(want);
        std::size_t got = 0;
        if ((result.error = from.readAt(offset + result.copied, {m_buffer.data(), want}, got))) {
            result.whileReading = true;
            return result;
        }
        if ((result.error = write({m_buffer.data(), got})))
            return result;
        result.copied += std::int64_t(got);
        if (got < want)
            break;
    }
    return result;
}
