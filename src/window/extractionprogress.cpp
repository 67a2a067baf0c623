#include "extractionprogress.h"

#include <QCoreApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int ShowAfterMs = 500;
// "Extract all" counts entries, each in this many steps, so that the bar moves on within a
// large entry too.
constexpr int StepsPerEntry = 1000;
// Often enough for the dialog to answer at once, rare enough to cost the copy nothing.
constexpr qint64 UpdateIntervalMs = 30;

} // namespace

ExtractionProgress::ExtractionProgress(QWidget *parent, int entryCount)
    : m_dialog(parent)
    , m_entryCount(entryCount)
{
    m_dialog.setWindowTitle(parent ? parent->window()->windowTitle() : QString());
    m_dialog.setWindowModality(Qt::WindowModal);
    // Names come from archives: never read them as markup.
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    m_dialog.setLabel(label);
    m_dialog.setMinimumDuration(ShowAfterMs);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setRange(0, entryCount * StepsPerEntry);
    m_sinceStart.start();
    m_sinceUpdate.start();
}

bool ExtractionProgress::update(int entry, const QString &name, qint64 copied, qint64 size)
{
    if (m_sinceUpdate.elapsed() < UpdateIntervalMs)
        return !m_dialog.wasCanceled();
    m_sinceUpdate.restart();

    if (m_entryCount > 0) {
        m_dialog.setLabelText(u"Extracting %1 (%2 of %3)"_s.arg(name).arg(entry + 1).arg(m_entryCount));
        const qint64 step = size > 0 ? copied * StepsPerEntry / size : 0;
        m_dialog.setValue(entry * StepsPerEntry + int(step));
    } else {
        // The dialog counts in int: in KiB an entry of 2 GiB fits.
        m_dialog.setLabelText(u"Extracting %1"_s.arg(name));
        m_dialog.setMaximum(int((size + 1023) / 1024));
        m_dialog.setValue(int(copied / 1024));
    }
    // Shown here rather than by the dialog's own timer: no events run until it is shown.
    if (!m_dialog.isVisible() && m_sinceStart.elapsed() >= ShowAfterMs)
        m_dialog.show();
    if (m_dialog.isVisible())
        QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}
