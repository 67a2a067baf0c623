#pragma once

#include "core/platform/inputfile.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <mutex>
#include <system_error>

class PipeDevice;

// What the decoder helper may take: memory (on Linux its data: heap and writable mappings; on
// Windows its committed memory) and processor time, that of all its threads counted.
struct DecoderLimits
{
    qint64 memoryBytes = qint64(256) << 20;
    int processorSeconds = 20;
};

// Whether the helper's memory is limited. Not under AddressSanitizer, which reserves terabytes
// of writable address space for its shadow memory: a limit of the data size or the address
// space counts all of it as the process's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool DecoderMemoryLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool DecoderMemoryLimited = false;
#else
constexpr bool DecoderMemoryLimited = true;
#endif
#else
constexpr bool DecoderMemoryLimited = true;
#endif

// Which decoder helper the previews start, and under which limits.
struct DecoderProgram
{
    QString path;
    DecoderLimits limits;
};

// The statuses the decoder helper ends with by itself.
enum DecoderStatus : int {
    DecoderAnswered = 0,
    // Started without its arguments, or given a request it cannot read.
    DecoderMisused = 64,
    // It could not put its limits on itself, and so decoded nothing.
    DecoderUnconfined = 71,
    // It met its memory limit.
    DecoderOutOfMemory = 86,
};

// How a run of the decoder helper ended.
struct DecoderEnd
{
    enum class Kind {
        Exited,       // by itself, with the status number
        OutOfMemory,  // at its memory limit
        OutOfTime,    // at its processor time limit
        Crashed,      // by a fault: the signal (Linux) or the exception code (Windows) number
        Killed,       // by kill()
    };
    Kind kind = Kind::Exited;
    int number = 0;
};

// The decoder helper, a program of the tool's own, run in a process of its own under limits:
// the memory and processor time of DecoderLimits; on Linux it confines itself further (no new
// privileges, no file opened); on Windows a job object holds it, with a restricted token
// where the system gives one. It is given a handle of its own to the archive, for reading
// only, and reads no path. What is written to the device goes to its standard input, what is
// read comes from its standard output; its errors go where this process's go. It ends, killed,
// when this process ends.
//
// One thread reads, writes and waits; kill() may come from any thread meanwhile.
class DecoderProcess final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DecoderProcess)

public:
    DecoderProcess();
    // Kills the helper where it still runs, and waits for its end.
    ~DecoderProcess() override;

    // Starts program (a path) with a handle to archive and under limits: the system's error
    // where it cannot be started or limited, and then no helper runs.
    std::error_code start(const QString &program, const InputFile &archive,
                          const DecoderLimits &limits);

    // Closes the helper's input: it has all it is given.
    void closeWriteChannel();

    // Ends the helper at once, where it still runs; reads then come to the end.
    void kill();

    // Waits for the helper to end, and tells how. Called once, after start() succeeded.
    DecoderEnd waitForEnd();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::unique_ptr<PipeDevice> m_requests;
    std::unique_ptr<PipeDevice> m_answers;
    DecoderLimits m_limits;
    // Guards the process against kill() while waitForEnd() takes its end.
    std::mutex m_mutex;
    bool m_running = false;
    bool m_killed = false;
#ifdef _WIN32
    void *m_process = nullptr;
    void *m_job = nullptr;
    void *m_jobEvents = nullptr;  // the completion port of the job's messages
#else
    int m_pid = -1;
#endif
};
