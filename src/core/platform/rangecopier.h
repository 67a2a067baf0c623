#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <system_error>
#include <vector>

class InputFile;
class SaveFile;
class StandardStream;

// Ways into a RangeCopier's paths that the system takes seldom, for tests.
struct RangeCopierOptions
{
    // The kernel's copy refuses (as a file system without it would) after this many of copy()'s
    // calls; never when negative.
    int kernelCopyCalls = -1;
};

// Appends byte ranges of one file to a SaveFile, or writes them to standard output: in the
// kernel where the system can (Linux's copy_file_range, and to a pipe sendfile) for all but
// small ranges, otherwise, and from where the kernel refuses on, through a buffer. One copier
// serves one thread.
class RangeCopier
{
public:
    struct Result
    {
        std::int64_t copied = 0;  // fewer than asked for only where the source ends
        std::error_code error;
        bool whileReading = false;  // the error is the source's, not the target's
    };

    explicit RangeCopier(const RangeCopierOptions &options = {});

    // Appends up to count bytes of from, starting at offset, to to.
    Result copy(const InputFile &from, std::int64_t offset, std::int64_t count, SaveFile &to);
    // Writes up to count bytes of from, starting at offset, to to.
    Result copy(const InputFile &from, std::int64_t offset, std::int64_t count, StandardStream &to);

private:
    using Write = std::function<std::error_code(std::span<const char>)>;
    // Goes on from what result has copied already, through a buffer of at most 1 MiB.
    Result copyThroughBuffer(const InputFile &from, std::int64_t offset, std::int64_t count,
                             const Write &write, Result result);

    std::vector<char> m_buffer;
    int m_kernelCopyCalls;
    bool m_kernelRefused = false;
};
