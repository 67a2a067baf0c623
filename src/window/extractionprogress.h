#pragma once

#include <QProgressDialog>

#include <chrono>
#include <memory>

class QProgressBar;

// The progress of a copy that runs on a thread of its own, in a dialog with a Cancel button
// above its parent window. It is not modal: a window that a modal dialog blocks does not get
// the close request of the window system, which must cancel the copy. The dialog's own timer
// shows it once the copy has run for the delay given; nothing here runs the event loop, so it
// can go at any moment, and it must go before any message about the copy is shown: left
// behind, it would show up over the message.
class ExtractionProgress
{
public:
    // The bytes of the one entry named name, counted in KiB.
    static std::unique_ptr<ExtractionProgress> forEntry(QWidget *parent, const QString &name,
                                                        std::chrono::milliseconds delay);
    // The entryCount entries of "Extract all", the bar moving on within each.
    static std::unique_ptr<ExtractionProgress> forEntries(QWidget *parent, int entryCount,
                                                          std::chrono::milliseconds delay);

    // Shows that done entries are finished and that the one named name, being copied, has
    // copied bytes of size.
    void update(int done, const QString &name, qint64 copied, qint64 size);

    // Calls cancelled, in context, when the user presses Cancel or Escape; the dialog hides.
    template<typename Functor>
    void onCancel(const QObject *context, Functor cancelled)
    {
        QObject::connect(&m_dialog, &QProgressDialog::canceled, context, std::move(cancelled));
    }

private:
    enum class Counting { EntryBytes, Entries };

    ExtractionProgress(QWidget *parent, Counting counting, int entryCount,
                       std::chrono::milliseconds delay);

    QProgressDialog m_dialog;
    QProgressBar *m_bar = nullptr;  // the dialog's
    const Counting m_counting;
    const int m_entryCount;
};
