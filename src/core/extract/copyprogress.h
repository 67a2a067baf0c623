#pragma once

#include <QtGlobal>

#include <stop_token>

// Where a copy is: which entry of the list (counted from 0), how many of its bytes are copied
// so far, and which of the threads that copy a list at once copies it (counted from 0).
struct CopyPosition
{
    int entry = -1;
    qint64 copied = 0;
    qint64 size = 0;
    int worker = 0;
    friend bool operator==(const CopyPosition &, const CopyPosition &) = default;
};

// Told by the copying threads where they are: as an entry's copy starts and after each step of
// it, from several threads at once where several entries are copied at once. A sink that waits
// (tests hold the copy up there) must return once stop is requested.
class CopySink
{
public:
    virtual ~CopySink() = default;
    virtual void reached(const CopyPosition &position, const std::stop_token &stop) = 0;
    // Told as an entry of a list is done, written or failed, by the worker that took it
    // (position's entry and worker): it is no longer being copied, and the count of those done
    // moves on while the copies beside it are in the middle of a step.
    virtual void entryDone(const CopyPosition & /*position*/) {}
};

// How a copy is watched and stopped: told to sink where it is, stopped between its steps once
// stop is requested.
struct CopyControl
{
    std::stop_token stop{};
    CopySink *sink = nullptr;
    int entry = 0;   // the entry's place in the list, for the sink
    int worker = 0;  // which thread copies it
};
