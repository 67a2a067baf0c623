#pragma once

#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPropertyAnimation;
class QTimer;

// A line that tells that a file was written and where: "Extracted:" and the file's path, which
// can be selected and copied. It shows for a while, then fades out and hides; while the
// pointer rests on it, or its path has the focus, it stays.
class StatusLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusLine)

public:
    // shownFor: how long it shows before it fades.
    explicit StatusLine(std::chrono::milliseconds shownFor, QWidget *parent = nullptr);

    // Shows path, its end in view, afresh for the whole while.
    void showWritten(const QString &path);
    // Hides it at once.
    void dismiss();
    QString path() const;

signals:
    // It has hidden, faded out or dismissed.
    void hidden();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Stays as long as it is looked at; the while starts again afterwards.
    void hold();
    void release();

    QLineEdit *m_path = nullptr;
    QTimer *m_shown = nullptr;  // the while it shows before it fades
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
