#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioDevice;
class QAudioSink;
class QIODevice;

// Plays a decoded sound through the system's default sound output, with Qt Multimedia's audio
// sink: from a position, paused and on again, stopped back at the start. The sound output is
// looked for at each start from the beginning, so that one connected since is found; without
// one, or where it fails, failed() says so and the player stays stopped.
//
// The samples go to the sink as they are, 16-bit; where it cannot take those, as floating
// point. Windows mixes sounds as floats at the rate of its device, and converts others with
// Media Foundation, which editions without it lack, and which Wine's cannot do: there a sound
// at that rate still plays.
class AudioPlayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioPlayer)

public:
    enum class State { Stopped, Playing, Paused };

    // pcm: 16-bit samples, channels of a frame one after the other (AudioPreview::pcm).
    AudioPlayer(const QByteArray &pcm, int sampleRate, int channels, QObject *parent = nullptr);
    ~AudioPlayer() override;

    State state() const { return m_state; }
    qint64 frames() const;
    // The frame being played, as near as the sound output tells.
    qint64 position() const { return m_position; }

    void play();
    void pause();
    void stop();
    // Goes on from frame, playing or paused as it was.
    void seek(qint64 frame);

signals:
    void stateChanged(AudioPlayer::State state);
    // While playing, a few times a frame of the screen; on a seek and a stop.
    void positionChanged(qint64 frame);
    // Why the sound cannot be played, in the user's words.
    void failed(const QString &why);

private:
    void start();
    // The sink for format, started at the position on samples in that format; none where it
    // cannot be opened.
    bool startSink(const QAudioDevice &output, QAudioFormat::SampleFormat format);
    void closeSink();
    void setState(State state);
    void setPosition(qint64 frame);
    void followSink();

    QAudioFormat m_format;  // the samples': 16-bit
    QByteArray m_pcm;
    // Made at each start from the beginning, for the output of that moment, with the samples
    // in the format it takes.
    std::unique_ptr<QIODevice> m_samples;
    std::unique_ptr<QAudioSink> m_sink;
    qint64 m_sinkStart = 0;  // the frame the sink started at
    quint64 m_starts = 0;    // how many sinks have been started
    qint64 m_position = 0;
    State m_state = State::Stopped;
    QTimer m_ticker;
};
