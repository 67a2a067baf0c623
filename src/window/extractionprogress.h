#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

// The progress of a long extraction, in a modal dialog with a Cancel button that shows once the
// work has run for half a second. It runs on the window's thread, fed from the copy loop: each
// update lets the window repaint and the dialog answer.
class ExtractionProgress
{
public:
    // For entryCount entries of "Extract all", or for the bytes of a single entry when 0.
    ExtractionProgress(QWidget *parent, int entryCount);

    // Reports that entry (counted from 0), named name, has copied bytes of size; false once
    // the user has cancelled.
    bool update(int entry, const QString &name, qint64 copied, qint64 size);

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceUpdate;
    int m_entryCount;
};
