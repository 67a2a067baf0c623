#pragma once

#include "window/preview/audioplayer.h"

#include <QWidget>

class QAction;
class QLabel;
class QSlider;
class QToolButton;
class WaveformView;
struct AudioPreview;

// A sound's preview: its waveform across the view, and under it Play/Pause (Space while the
// focus is in the view), Stop, a seek bar and the time played of the time there is. The
// controls wait until the samples are decoded. Where there is no sound output, or it fails,
// Play stays enabled, and pressing it says so under the controls.
class AudioView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioView)

public:
    explicit AudioView(QWidget *parent = nullptr);
    ~AudioView() override;

    // The decoded sound: its samples can be played from now on, where there are any.
    void setSound(const AudioPreview &sound);

private:
    void playOrPause();
    void showState(AudioPlayer::State state);
    void showPosition(qint64 frame);
    void showMessage(const QString &message);

    WaveformView *m_waveform = nullptr;
    QAction *m_playAction = nullptr;
    QAction *m_stopAction = nullptr;
    QSlider *m_seekBar = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_message = nullptr;
    AudioPlayer *m_player = nullptr;
    int m_sampleRate = 0;
};
