#include "window/extractionprogress.h"

#include "core/text/fieldtext.h"

#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {

// "Extract all" counts entries, each in this many steps, so that the bar moves on within a
// large entry too.
constexpr int StepsPerEntry = 1000;

} // namespace

std::unique_ptr<ExtractionProgress> ExtractionProgress::forEntry(QWidget *parent,
                                                                 const QString &name,
                                                                 std::chrono::milliseconds delay)
{
    std::unique_ptr<ExtractionProgress> progress(
            new ExtractionProgress(parent, Counting::EntryBytes, 1, delay));
    progress->m_dialog.setLabelText(u"Extracting %1"_s.arg(shownText(name)));
    return progress;
}

std::unique_ptr<ExtractionProgress> ExtractionProgress::forEntries(QWidget *parent, int entryCount,
                                                                   std::chrono::milliseconds delay)
{
    std::unique_ptr<ExtractionProgress> progress(
            new ExtractionProgress(parent, Counting::Entries, entryCount, delay));
    progress->m_dialog.setLabelText(u"Extracting 1 of %1"_s.arg(entryCount));
    return progress;
}

ExtractionProgress::ExtractionProgress(QWidget *parent, Counting counting, int entryCount,
                                       std::chrono::milliseconds delay)
    : m_dialog(parent)
    , m_counting(counting)
    , m_entryCount(entryCount)
{
    if (parent) {
        m_dialog.setWindowTitle(parent->window()->windowTitle());
        // As wide as that window at its smallest, whose title bar shows the same title in
        // full; narrower, the title bar cuts it short.
        m_dialog.setMinimumWidth(parent->window()->minimumWidth());
    }
    // Names come from archives: never read them as markup.
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    m_dialog.setLabel(label);
    // The bar is set directly: the dialog's setValue() runs the event loop once the dialog is
    // shown, and the copy's reports arrive from that loop.
    m_bar = new QProgressBar;
    m_dialog.setBar(m_bar);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    // The bytes of a single entry are counted once its size is known; until then the bar
    // shows that work goes on.
    m_dialog.setRange(0, counting == Counting::Entries ? entryCount * StepsPerEntry : 0);
    m_dialog.setMinimumDuration(int(delay.count()));
    // Starts the dialog's clock: it shows once the delay has passed, unless it is gone by then.
    m_dialog.setValue(0);
}

void ExtractionProgress::update(int done, const QString &name, qint64 copied, qint64 size)
{
    if (m_counting == Counting::Entries) {
        // In one pass: a name may itself hold "%2".
        m_dialog.setLabelText(u"Extracting %1 of %2: %3"_s.arg(
                QString::number(done + 1), QString::number(m_entryCount), shownText(name)));
        const qint64 step = size > 0 ? copied * StepsPerEntry / size : 0;
        m_bar->setValue(done * StepsPerEntry + int(step));
    } else {
        // The bar counts in int: in KiB an entry of 2 GiB fits.
        m_bar->setMaximum(int((size + 1023) / 1024));
        m_bar->setValue(int(copied / 1024));
    }
}
