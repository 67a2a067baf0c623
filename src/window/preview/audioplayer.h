#pragma once

#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;

// Plays a decoded sound through the system's default sound output, with Qt Multimedia's audio
// sink: from a position, paused and on again, stopped back at the start. The sound output is
// looked for at each start from the beginning, so that one connected since is found; without
// one, or where it fails, failed() says so and the player stays stopped.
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
    void closeSink();
    void setState(State state);
    void setPosition(qint64 frame);
    void followSink();

    QAudioFormat m_format;
    QByteArray m_pcm;
    QBuffer m_buffer;
    // Made at each start from the beginning, for the output of that moment.
    std::unique_ptr<QAudioSink> m_sink;
    qint64 m_sinkStart = 0;  // the frame the sink started at
    qint64 m_position = 0;
    State m_state = State::Stopped;
    QTimer m_ticker;
};
