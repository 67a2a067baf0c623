#include "decoder/allocationwatch.h"

#include "core/platform/decoderprocess.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <unistd.h>

// The C library's allocator, which the functions below stand in front of: defined in the
// program, they are the ones every library of the process calls.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *memory, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void *__libc_valloc(std::size_t size);
void *__libc_pvalloc(std::size_t size);
}

namespace {

std::atomic<bool> failed{false};

void *watched(void *memory, bool asked)
{
    if (!memory && asked)
        failed.store(true, std::memory_order_relaxed);
    return memory;
}

// A reader that crashed on memory it did not get met the limit.
void onFault(int signal)
{
    if (failed.load(std::memory_order_relaxed))
        ::_exit(DecoderOutOfMemory);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

extern "C" {

void *malloc(std::size_t size)
{
    return watched(__libc_malloc(size), true);
}

void *calloc(std::size_t count, std::size_t size)
{
    return watched(__libc_calloc(count, size), count != 0 && size != 0);
}

void *realloc(void *memory, std::size_t size)
{
    return watched(__libc_realloc(memory, size), size != 0);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    return watched(__libc_memalign(alignment, size), true);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return watched(__libc_memalign(alignment, size), true);
}

int posix_memalign(void **memory, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *memory = watched(__libc_memalign(alignment, size), true);
    return *memory || size == 0 ? 0 : ENOMEM;
}

void *valloc(std::size_t size)
{
    return watched(__libc_valloc(size), true);
}

void *pvalloc(std::size_t size)
{
    return watched(__libc_pvalloc(size), true);
}

} // extern "C"

void watchAllocations()
{
    // abort() comes from an allocation that threw in C++.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(signal, onFault);
}

bool allocationFailed()
{
    return failed.load(std::memory_order_relaxed);
}
