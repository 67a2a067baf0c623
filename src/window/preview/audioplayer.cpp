#include "window/preview/audioplayer.h"

#include "window/preview/floatsampledevice.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QAudioSink>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

AudioPlayer::AudioPlayer(const QByteArray &pcm, int sampleRate, int channels, QObject *parent)
    : QObject(parent)
    , m_pcm(pcm)
{
    m_format.setSampleRate(sampleRate);
    m_format.setChannelCount(channels);
    m_format.setSampleFormat(QAudioFormat::Int16);
    // Smooth enough for the playhead, at a low cost.
    m_ticker.setInterval(30);
    connect(&m_ticker, &QTimer::timeout, this, &AudioPlayer::followSink);
}

AudioPlayer::~AudioPlayer()
{
    closeSink();
}

qint64 AudioPlayer::frames() const
{
    return m_pcm.size() / m_format.bytesPerFrame();
}

void AudioPlayer::play()
{
    if (m_state == State::Playing || frames() == 0)
        return;
    if (m_sink) {
        m_sink->resume();
        m_ticker.start();
        setState(State::Playing);
        return;
    }
    start();
}

void AudioPlayer::start()
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        emit failed(u"There is no sound output."_s);
        return;
    }
    if (!output.isFormatSupported(m_format)) {
        emit failed(u"The sound output \"%1\" cannot play %2 channels at %3 Hz."_s.arg(
                output.description())
                            .arg(m_format.channelCount())
                            .arg(m_format.sampleRate()));
        return;
    }
    if (!startSink(output, QAudioFormat::Int16) && !startSink(output, QAudioFormat::Float)) {
        emit failed(u"The sound output \"%1\" cannot be opened."_s.arg(output.description()));
        return;
    }
    m_ticker.start();
    setState(State::Playing);
}

bool AudioPlayer::startSink(const QAudioDevice &output, QAudioFormat::SampleFormat format)
{
    QAudioFormat sinkFormat = m_format;
    sinkFormat.setSampleFormat(format);
    if (format == QAudioFormat::Float) {
        m_samples = std::make_unique<FloatSampleDevice>(m_pcm);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_pcm);
        buffer->open(QIODevice::ReadOnly);
        m_samples = std::move(buffer);
    }
    m_samples->seek(m_position * sinkFormat.bytesPerFrame());
    m_sink = std::make_unique<QAudioSink>(output, sinkFormat);
    // Queued: the sink is closed, and deleted, in answer to its own signal. The answer is for
    // the sink of this start only, not one that a stop or a seek has put in its place since.
    const quint64 start = ++m_starts;
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this, start](QAudio::State sinkState) {
        if (start != m_starts || !m_sink)
            return;
        // The sound has been played to its end.
        if (sinkState == QAudio::IdleState && m_samples->atEnd()) {
            stop();
            return;
        }
        if (sinkState == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
            const QString output = QMediaDevices::defaultAudioOutput().description();
            closeSink();
            setState(State::Stopped);
            emit failed(u"The sound output \"%1\" stopped playing."_s.arg(output));
        }
    }, Qt::QueuedConnection);
    m_sinkStart = m_position;
    m_sink->start(m_samples.get());
    if (m_sink->error() == QAudio::NoError)
        return true;
    closeSink();
    return false;
}

void AudioPlayer::pause()
{
    if (m_state != State::Playing)
        return;
    m_sink->suspend();
    m_ticker.stop();
    followSink();
    setState(State::Paused);
}

void AudioPlayer::stop()
{
    closeSink();
    setPosition(0);
    setState(State::Stopped);
}

void AudioPlayer::seek(qint64 frame)
{
    const bool playing = m_state == State::Playing;
    closeSink();
    setPosition(std::clamp<qint64>(frame, 0, frames()));
    if (playing)
        start();
}

void AudioPlayer::closeSink()
{
    m_ticker.stop();
    if (!m_sink)
        return;
    // Stopping reports a state of its own, which is no news here.
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink.reset();
    m_samples.reset();
}

void AudioPlayer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void AudioPlayer::setPosition(qint64 frame)
{
    if (frame == m_position)
        return;
    m_position = frame;
    emit positionChanged(frame);
}

void AudioPlayer::followSink()
{
    if (!m_sink)
        return;
    const qint64 played = m_sink->processedUSecs() * m_format.sampleRate() / 1'000'000;
    setPosition(std::min(m_sinkStart + played, frames()));
}
