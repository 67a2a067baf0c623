// Arbitrary bytes as the decoder helper's input: its request, and the archive whose handle it
// is given, the same bytes, so that a request may name any part of them. Served as the helper
// serves a request (serveDecodeRequest()), with the helper's limits: the image readers prepared
// as at its start, the read and memory limits of readImagePreview() and readAudioPreview(), and
// for the process's memory and time limits libFuzzer's (-malloc_limit_mb, -rss_limit_mb,
// -timeout). The answers go to a thread that reads them as the tool does, handed over as
// through a pipe. Aborts where what the helper wrote breaks what the protocol promises; the
// sanitizers and the limits catch the rest.
#include "decode/audiopreview.h"
#include "decode/decodeprotocol.h"
#include "decode/decodeservice.h"
#include "decode/imagepreview.h"
#include "memoryarchive.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

void require(bool holds, const char *what)
{
    ::require("fuzz_decoder", holds, what);
}

// The answers from the helper to the tool as a pipe hands them over, without the pipe's copy:
// a write waits until the reader has taken all of it, straight from the writer's memory; a
// read waits until there is something to take, and fails once the writer has closed.
class AnswerChannel
{
public:
    qint64 write(const char *data, qint64 size)
    {
        std::unique_lock lock(m_mutex);
        m_data = data;
        m_left = size;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_left == 0; });
        return size;
    }
    qint64 read(char *into, qint64 maxSize)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_left > 0 || m_closed; });
        if (m_left == 0)
            return -1;
        const qint64 taken = std::min(maxSize, m_left);
        std::memcpy(into, m_data, std::size_t(taken));
        m_data += taken;
        m_left -= taken;
        if (m_left == 0)
            m_changed.notify_all();
        return taken;
    }
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char *m_data = nullptr;
    qint64 m_left = 0;
    bool m_closed = false;
};

// One end of the channel as a device: the helper's, which writes, or the tool's, which reads.
class AnswerEnd final : public QIODevice
{
public:
    AnswerEnd(AnswerChannel &channel, OpenMode mode)
        : m_channel(channel)
    {
        open(mode | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_channel.read(data, maxSize); }
    qint64 writeData(const char *data, qint64 size) override { return m_channel.write(data, size); }

private:
    AnswerChannel &m_channel;
};

// What the tool reads of the answers: each it can read, and whether the helper's output ended
// after the last of them.
struct ReadAnswers
{
    std::vector<DecodeAnswer> answers;
    bool ended = false;
};

ReadAnswers readAll(QIODevice &device)
{
    ReadAnswers read;
    while (std::optional<DecodeAnswer> answer = readAnswer(device, &read.ended))
        read.answers.push_back(std::move(*answer));
    // The helper writes on after what the tool could not read, and is not kept waiting.
    while (!read.ended && device.read(64 << 10).size() > 0) {
    }
    return read;
}

// The answers to a request of kind that was served: at most one of what was recognised, then
// the result, of that kind, then the end.
void check(const ReadAnswers &read, DecodeRequest::Kind kind)
{
    require(read.ended, "what the helper wrote is no answer the tool can read");
    const std::vector<DecodeAnswer> &answers = read.answers;
    require(!answers.empty() && answers.size() <= 2, "no answer, or more than two");
    const bool image = kind == DecodeRequest::Kind::Image;
    using Kind = DecodeAnswer::Kind;
    if (answers.size() == 2) {
        require(answers[0].kind == (image ? Kind::Recognised : Kind::RecognisedSound),
                "two answers, the first no recognition of what was asked for");
        if (image)
            require(!answers[0].image.format.isEmpty(), "recognised without a format");
        require((image ? answers[0].image.problem : answers[0].sound.problem).isEmpty(),
                "recognised with a problem");
    }
    const DecodeAnswer &last = answers.back();
    require(image ? last.kind == Kind::Image || last.kind == Kind::NotAnImage
                  : last.kind == Kind::Sound || last.kind == Kind::NotASound,
            "no result of what was asked for");
    require(last.readError == 0, "the archive in memory failed to read");
    if (last.kind == Kind::Image) {
        const ImagePreview &image = last.image;
        require(image.image.isNull() != image.problem.isEmpty(), "an image and a problem, or neither");
        require(image.image.sizeInBytes() <= ImageByteLimit, "an image over the memory limit");
    }
    if (last.kind == Kind::Sound) {
        const AudioPreview &sound = last.sound;
        require(!sound.pcm.isEmpty() || !sound.problem.isEmpty(), "no samples and no reason");
        require(sound.pcm.size() <= AudioPcmLimit, "samples over the limit");
    }
}

// The tool's side, on a thread of its own for the whole run, which takes as long to start as a
// small input to serve: it reads each input's answers from the channel it is handed until the
// helper's side closes it.
class ToolSide
{
public:
    ToolSide()
        : m_thread([this] { readEach(); })
    {
        m_thread.detach();
    }

    void read(AnswerChannel &channel)
    {
        const std::lock_guard lock(m_mutex);
        m_channel = &channel;
        m_read.reset();
        m_changed.notify_all();
    }
    ReadAnswers answers()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_read.has_value(); });
        return std::move(*m_read);
    }

private:
    void readEach()
    {
        while (true) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_channel != nullptr; });
            AnswerChannel *channel = std::exchange(m_channel, nullptr);
            lock.unlock();
            AnswerEnd end(*channel, QIODevice::ReadOnly);
            ReadAnswers read = readAll(end);
            lock.lock();
            m_read = std::move(read);
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    AnswerChannel *m_channel = nullptr;
    std::optional<ReadAnswers> m_read;
    std::thread m_thread;
};

ToolSide &toolSide()
{
    // Never ends, as its thread does not.
    static ToolSide *const side = new ToolSide;
    return *side;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The image readers' plugins are found as in the helper.
    static QCoreApplication app(*argc, *argv);
    prepareImageReaders();
    // Qt's readers warn of most of what they refuse: writing that out for each input would
    // take longer than reading it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writeMemoryArchive("fuzz_decoder", data, size);
    // The helper takes over its handle: a handle of its own to the same file.
    const int archive = ::dup(memoryArchiveDescriptor());
    require(archive >= 0, "cannot hand over the archive");
    QByteArray request = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer requests(&request);
    requests.open(QIODevice::ReadOnly);

    AnswerChannel channel;
    toolSide().read(channel);
    AnswerEnd answers(channel, QIODevice::WriteOnly);
    const DecoderStatus status = serveDecodeRequest(requests, answers, archive);
    channel.close();
    const ReadAnswers read = toolSide().answers();
    if (status == DecoderMisused) {
        require(read.ended && read.answers.empty(), "answers to a request that was refused");
        return 0;
    }
    require(status == DecoderAnswered, "served with another status");
    requests.seek(0);
    check(read, readRequest(requests)->kind);
    return 0;
}
