/*
 * Shows a sound as a waveform above playback controls and keeps both in step with one AudioPlayer.
 * The controls stay disabled until setSound() brings frames that can be played; it then makes the
 * player and connects it both ways. Actions, seek bar and waveform ask the player to play, stop or
 * seek, and its signals come back to update them, so the widgets show what the player reports, not
 * what was asked of it.
 */
#include "window/preview/audioview.h"

#include "decode/audiolength.h"
#include "decode/audiopreview.h"
#include "window/preview/waveformview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The button takes its text, icon, tool tip and enabled state from the action and follows its
// changes, so the other methods touch the action alone.
QToolButton *buttonFor(QAction *action, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

AudioView::AudioView(QWidget *parent)
    : QWidget(parent)
{
    m_waveform = new WaveformView(this);
    m_waveform->setObjectName(u"waveform"_s);

    m_playAction = new QAction(style()->standardIcon(QStyle::SP_MediaPlay), u"Play"_s, this);
    m_playAction->setShortcut(Qt::Key_Space);
    m_playAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_playAction->setToolTip(u"Play (Space)"_s);
    connect(m_playAction, &QAction::triggered, this, &AudioView::playOrPause);
    // The shortcut's context is judged by the widgets the action is added to: added here, Space
    // also works while a child such as the seek bar has the focus.
    addAction(m_playAction);
    m_stopAction = new QAction(style()->standardIcon(QStyle::SP_MediaStop), u"Stop"_s, this);
    addAction(m_stopAction);

    m_seekBar = new QSlider(Qt::Horizontal, this);
    m_seekBar->setObjectName(u"seekBar"_s);
    m_seekBar->setAccessibleName(u"Position"_s);
    m_time = new QLabel(this);
    m_time->setObjectName(u"time"_s);
    m_message = new QLabel(this);
    m_message->setObjectName(u"playbackMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();

    auto *controls = new QHBoxLayout;
    controls->addWidget(buttonFor(m_playAction, u"playButton"_s, this));
    controls->addWidget(buttonFor(m_stopAction, u"stopButton"_s, this));
    controls->addWidget(m_seekBar, 1);
    controls->addWidget(m_time);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_waveform, 1);
    layout->addLayout(controls);
    layout->addWidget(m_message);

    for (QAction *action : {m_playAction, m_stopAction})
        action->setEnabled(false);
    m_seekBar->setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
}

AudioView::~AudioView() = default;

void AudioView::setSound(const AudioPreview &sound)
{
    // The connections made below have the player as sender, receiver or context, so they go with
    // it, and a second sound does not leave the first one's in place.
    delete m_player;
    m_player = nullptr;
    m_sampleRate = sound.sampleRate;
    m_waveform->setPeaks(sound.waveform);
    const qint64 frames = sound.playableFrames();
    m_time->setText(frames > 0 ? u"%1 / %2"_s.arg(audioLength(0, m_sampleRate),
                                                  audioLength(frames, m_sampleRate))
                               : QString());
    for (QAction *action : {m_playAction, m_stopAction})
        action->setEnabled(frames > 0);
    m_seekBar->setEnabled(frames > 0);
    if (frames == 0)
        return;

    m_player = new AudioPlayer(sound.pcm, sound.sampleRate, sound.channels, this);
    // Set before valueChanged is connected, so that a value moved by the new range is not taken
    // for a seek.
    m_seekBar->setRange(0, int(frames));
    // One second of frames, or the whole sound where it is shorter: at 44100 Hz a step of 44100,
    // but 30000 for a sound of 30000 frames.
    m_seekBar->setPageStep(int(std::min<qint64>(frames, sound.sampleRate)));
    connect(m_player, &AudioPlayer::stateChanged, this, &AudioView::showState);
    connect(m_player, &AudioPlayer::positionChanged, this, &AudioView::showPosition);
    connect(m_player, &AudioPlayer::failed, this, &AudioView::showMessage);
    connect(m_stopAction, &QAction::triggered, m_player, &AudioPlayer::stop);
    // showPosition() moves the bar, which leads back here at once; the check needs position() to
    // give the new frame by the time positionChanged is sent.
    connect(m_seekBar, &QSlider::valueChanged, m_player, [this](int frame) {
        // The player's own moves of the bar are no seek.
        if (frame != m_player->position())
            m_player->seek(frame);
    });
    connect(m_waveform, &WaveformView::pointChosen, m_player, [this](qreal fraction) {
        m_player->seek(qint64(fraction * m_player->frames()));
    });
}

void AudioView::playOrPause()
{
    if (!m_player)
        return;
    // Cleared before play(), so that a failure told during that call stays to be read.
    showMessage({});
    if (m_player->state() == AudioPlayer::State::Playing)
        m_player->pause();
    else
        m_player->play();
}

void AudioView::showState(AudioPlayer::State state)
{
    const bool playing = state == AudioPlayer::State::Playing;
    m_playAction->setText(playing ? u"Pause"_s : u"Play"_s);
    m_playAction->setToolTip(playing ? u"Pause (Space)"_s : u"Play (Space)"_s);
    m_playAction->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause
                                                        : QStyle::SP_MediaPlay));
}

void AudioView::showPosition(qint64 frame)
{
    const qint64 frames = m_player->frames();
    m_waveform->setPlayhead(qreal(frame) / qreal(frames));
    m_time->setText(u"%1 / %2"_s.arg(audioLength(frame, m_sampleRate),
                                     audioLength(frames, m_sampleRate)));
    // While the user holds the handle it stays with them; the time and the playhead go on.
    if (!m_seekBar->isSliderDown())
        m_seekBar->setValue(int(frame));
}

void AudioView::showMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}
