/*
 * Shows a path for a while, then fades it out and hides. showWritten() starts the countdown of
 * m_shown, whose end starts m_fade, whose end calls dismiss(), which emits hidden(). hold() breaks
 * this chain at either stage and release() starts it from the beginning; the pointer over the line
 * or the focus in the path holds it.
 */
#include "window/statusline.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QTimer>

using namespace Qt::StringLiterals;

StatusLine::StatusLine(std::chrono::milliseconds shownFor, QWidget *parent)
    : QWidget(parent)
{
    auto *label = new QLabel(u"Extracted:"_s, this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(u"statusPath"_s);
    m_path->setReadOnly(true);
    m_path->setFrame(false);
    // Text on the window, not a field to type in; reached by a click, not by Tab.
    QPalette palette = m_path->palette();
    palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
    m_path->setPalette(palette);
    m_path->setFocusPolicy(Qt::ClickFocus);
    m_path->installEventFilter(this);
    label->setBuddy(m_path);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_path, 1);

    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(1000);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &StatusLine::dismiss);
    m_shown = new QTimer(this);
    m_shown->setObjectName(u"shownTimer"_s);
    m_shown->setSingleShot(true);
    m_shown->setInterval(shownFor);
    // With shownFor at 5000 ms, the line is gone after about 6 seconds. The lambda lets start()
    // use its default policy, which keeps the animation for the next path.
    connect(m_shown, &QTimer::timeout, m_fade, [this] { m_fade->start(); });
    hide();
}

void StatusLine::showWritten(const QString &path)
{
    m_path->setText(path);
    // Where it does not fit, the file's own name stays in view.
    m_path->setCursorPosition(int(path.size()));
    m_path->setToolTip(path);
    // Ends a countdown or fade left from the path before, so that the new one gets its full time.
    hold();
    show();
    if (!underMouse() && !m_path->hasFocus())
        release();
}

void StatusLine::dismiss()
{
    hold();
    hide();
    emit hidden();
}

QString StatusLine::path() const
{
    return m_path->text();
}

void StatusLine::hold()
{
    m_shown->stop();
    // Stopped midway, the animation does not emit finished(), so dismiss() is not called.
    m_fade->stop();
    m_opacity->setOpacity(1.0);
}

void StatusLine::release()
{
    // Hiding may itself take away the focus or the pointer; a countdown started then would emit
    // hidden() again.
    if (!isHidden())
        m_shown->start();
}

void StatusLine::enterEvent(QEnterEvent *event)
{
    hold();
    QWidget::enterEvent(event);
}

void StatusLine::leaveEvent(QEvent *event)
{
    if (!m_path->hasFocus())
        release();
    QWidget::leaveEvent(event);
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    // With the pointer still over the line, losing the focus starts nothing; leaveEvent() does so
    // later.
    if (watched == m_path && event->type() == QEvent::FocusIn)
        hold();
    else if (watched == m_path && event->type() == QEvent::FocusOut && !underMouse())
        release();
    return QWidget::eventFilter(watched, event);
}
