/*
 * Runs the main window: it lists an archive's entries, shows the fields of the one chosen, and
 * extracts or previews entries. A load fills m_sTable and gives each list row the number of its
 * table column, by which the row's texts are found again. Extracting one entry and previewing read
 * the text fields, while extracting all reads the table. Both kinds of copy go through startCopy,
 * which locks the window's actions, runs a job, and unlocks them before the result is told. A set
 * m_job marks a running copy. createControls must run first, as the pointers are null until then.
 */
#include "frmhaupt.h"

#include "archive/indexload.h"
#include "extract/extractionreport.h"
#include "extractionprogress.h"
#include "listbox.h"
#include "messagebox.h"
#include "preview/entrydevice.h"
#include "preview/previewwindow.h"
#include "textfield.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The layout is given in twips: 15 to a pixel at 96 dots per inch. Qt scales the pixels on
// screens of higher density.
constexpr int twips(int value)
{
    // A remainder would be dropped, but every value given here divides by 15: 3375 becomes 225
    // pixels, 285 becomes 19.
    return value / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

// 473 by 467 pixels. It is the smallest size of the window and also the size from which
// placeControls counts the extra width and height, so neither falls below zero.
constexpr QSize ClientSize(twips(7095), twips(7005));

// Where each detail field and its label stand, by field index.
constexpr int FieldTops[DetailFieldCount] = {840, 1200, 1560, 1920, 2280, 2640};

// The one local file, not a folder, that a drag carries; empty for anything else.
QString droppedArchive(const QMimeData *data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    // Two files at once are refused as a whole, not reduced to the first. A drag without data has
    // an empty list and ends here too.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// m_lastFolder is taken from m_services, not from the parameter, which has been moved from by
// then. That works only while m_services is declared before m_lastFolder in the class.
frmHaupt::frmHaupt(WindowServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_lastFolder(m_services.programDirectory)
{
    setWindowTitle(u"Veltrane PC ARC Extractor"_s);
    createControls();
    setMinimumSize(ClientSize);
    resize(ClientSize);
    // Qt holds the resize event back until the window is shown, so the controls are placed by hand
    // for the time before.
    placeControls();

    connect(cmdOpen, &QPushButton::clicked, this, &frmHaupt::cmdOpen_Click);
    connect(lstObjekte, &QListWidget::itemSelectionChanged, this, &frmHaupt::lstObjekte_Click);
    connect(lstObjekte, &ListBox::mouseDown, this, &frmHaupt::lstObjekte_MouseDown);
    connect(lstObjekte, &ListBox::contextMenuKey, this, &frmHaupt::popUpMenu);
    connect(mnuExtract, &QAction::triggered, this, &frmHaupt::mnuExtract_Click);
    connect(mnuExtractAll, &QAction::triggered, this, &frmHaupt::mnuExtractAll_Click);
    connect(mnuExtractTo, &QAction::triggered, this, &frmHaupt::mnuExtractTo_Click);
    connect(mnuExtractAllTo, &QAction::triggered, this, &frmHaupt::mnuExtractAllTo_Click);
    connect(mnuPreview, &QAction::triggered, this, &frmHaupt::mnuPreview_Click);
    // Does nothing while "Preview" is disabled.
    connect(lstObjekte, &ListBox::rowActivated, mnuPreview, &QAction::trigger);
    setAcceptDrops(true);

    Form_Load();
}

// Defined here and not in the header, which only declares ExtractionProgress: deleting through the
// unique_ptr needs the complete type.
frmHaupt::~frmHaupt() = default;

void frmHaupt::createControls()
{
    cmdOpen = new QPushButton(u"Open ARC file"_s, this);
    cmdOpen->setObjectName(u"cmdOpen"_s);
    lstObjekte = new ListBox(this);
    lstObjekte->setObjectName(u"lstObjekte"_s);
    lstObjekte->setSelectionMode(QAbstractItemView::SingleSelection);
    Frame1 = new QGroupBox(u"Info"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    lblFiles1 = new QLabel(u"Files:"_s, Frame1);
    lblFiles1->setObjectName(u"lblFiles1"_s);
    lblFiles2 = new QLabel(Frame1);
    lblFiles2->setObjectName(u"lblFiles2"_s);

    static const std::array<QString, DetailFieldCount> LabelNames = {
        u"lblName"_s, u"lblNoff"_s, u"Label1"_s, u"Label2"_s, u"Label3"_s, u"Label4"_s};
    static const std::array<QString, DetailFieldCount> LabelTexts = {
        u"Filename:"_s, u"Offset:"_s, u"Size:"_s, u"UNK1:"_s, u"UNK2"_s, u"UNK3:"_s};
    // One index ties a field to its label, its top in FieldTops and its text in DetailTexts, so
    // all of these must keep the same order.
    for (int i = 0; i < DetailFieldCount; ++i) {
        txtFile[i] = new TextField(this);
        txtFile[i]->setObjectName(u"txtFile%1"_s.arg(i));
        m_fieldLabels[i] = new QLabel(LabelTexts[i], this);
        m_fieldLabels[i]->setObjectName(LabelNames[i]);
        // Gives the field its accessible name: a screen reader announces the label's text.
        m_fieldLabels[i]->setBuddy(txtFile[i]);
        // An archive dropped anywhere on the window opens it, the fields included.
        txtFile[i]->setAcceptDrops(false);
    }
    for (QLabel *label : {lblFiles1, lblFiles2})
        label->setTextFormat(Qt::PlainText);
    for (QLabel *label : m_fieldLabels)
        label->setTextFormat(Qt::PlainText);

    // Tab order: the button, the list, then the fields from top to bottom.
    QWidget::setTabOrder(cmdOpen, lstObjekte);
    QWidget::setTabOrder(lstObjekte, txtFile[0]);
    for (int i = 1; i < DetailFieldCount; ++i)
        QWidget::setTabOrder(txtFile[i - 1], txtFile[i]);

    // The only top-level menu; there is no menu bar, it serves as the list's context menu.
    mnuMyPopUp = new QMenu(u"mnuMyPopUp"_s, this);
    mnuMyPopUp->setObjectName(u"mnuMyPopUp"_s);
    mnuExtract = mnuMyPopUp->addAction(u"Extract"_s);
    mnuExtract->setObjectName(u"mnuExtract"_s);
    mnuExtractAll = mnuMyPopUp->addAction(u"Extract all"_s);
    mnuExtractAll->setObjectName(u"mnuExtractAll"_s);
    mnuExtractTo = mnuMyPopUp->addAction(u"Extract to…"_s);
    mnuExtractTo->setObjectName(u"mnuExtractTo"_s);
    mnuExtractAllTo = mnuMyPopUp->addAction(u"Extract all to…"_s);
    mnuExtractAllTo->setObjectName(u"mnuExtractAllTo"_s);
    mnuPreview = mnuMyPopUp->addAction(u"Preview"_s);
    mnuPreview->setObjectName(u"mnuPreview"_s);
}

// Works out each position from the base layout and the present size, never from where a control
// stands now, so repeated resizing adds up no rounding errors.
void frmHaupt::placeControls()
{
    // Extra width is shared: the left column (the button and the list) takes half, rounded
    // up, and the right column moves over by as much; its frame and fields take the rest.
    const int extraWidth = width() - ClientSize.width();
    // A window 574 pixels wide has 101 to share: 101 - 50 = 51 go left and 50 right, so none is
    // lost.
    const int listExtra = extraWidth - extraWidth / 2;
    const int fieldsExtra = extraWidth / 2;
    const int extraHeight = height() - ClientSize.height();

    cmdOpen->setGeometry(twipsRect(120, 120, 3375, 375).adjusted(0, 0, listExtra, 0));
    lstObjekte->setGeometry(twipsRect(120, 600, 3375, 6300).adjusted(0, 0, listExtra, extraHeight));
    Frame1->setGeometry(twipsRect(3600, 120, 3375, 615)
                                .translated(listExtra, 0)
                                .adjusted(0, 0, fieldsExtra, 0));
    // Styles that draw the frame's caption above its line, not on it, leave less room inside:
    // the count then sits just below the caption.
    const int countTop = std::max(twips(240), Frame1->contentsRect().top());
    // Both labels are children of the frame, so their places count from its corner and need no
    // shift by listExtra.
    lblFiles1->setGeometry(QRect(twips(120), countTop, twips(975), twips(255)));
    lblFiles2->setGeometry(QRect(twips(1200), countTop, twips(1575) + fieldsExtra, twips(255)));
    for (int i = 0; i < DetailFieldCount; ++i) {
        // A font larger than the layout was made for must not clip the field's text; the
        // fields stand 24 pixels apart, so up to 22 fit without touching.
        QRect field = twipsRect(4560, FieldTops[i], 2415, 285)
                              .translated(listExtra, 0)
                              .adjusted(0, 0, fieldsExtra, 0);
        // The base height is 19 and the limit 24 - 2 = 22: a hint of 17 gives 19, one of 21 stays,
        // one of 30 gives 22.
        field.setHeight(std::clamp(txtFile[i]->minimumSizeHint().height(), field.height(),
                                   twips(FieldTops[1] - FieldTops[0]) - 2));
        txtFile[i]->setGeometry(field);
        // As tall as its field, the label's text is centred on the field's at every scale.
        QRect label = twipsRect(3600, FieldTops[i], 855, 255).translated(listExtra, 0);
        label.setHeight(field.height());
        m_fieldLabels[i]->setGeometry(label);
    }
}

void frmHaupt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void frmHaupt::closeEvent(QCloseEvent *event)
{
    // Undoes what startCopy set up, as its finished handler does, but without a report. The
    // controls are enabled again because a closed window can be shown once more, and would
    // otherwise stay locked.
    if (m_job) {
        m_progress.reset();
        m_job.reset();
        setBusy(false);
    }
    QWidget::closeEvent(event);
}

void frmHaupt::Form_Load()
{
    // Nothing is listed yet. openArchive enables the items after a load, whether or not it
    // succeeded.
    setEntryActionsEnabled(false);
}

void frmHaupt::cmdOpen_Click()
{
    // A cancel is passed over: the same archive is loaded again.
    const std::optional<QString> chosen =
            m_services.chooseArchive(this, m_services.programDirectory, sArcPath);
    openArchive(chosen.value_or(sArcPath));
}

// The path is set first, as loadArchive reads it, and the list is emptied first, as loadArchive
// only adds rows.
void frmHaupt::openArchive(const QString &path)
{
    sArcPath = path;
    lstObjekte->clear();
    loadArchive();
    setEntryActionsEnabled(true);
}

void frmHaupt::lstObjekte_Click()
{
    const int row = lstObjekte->selectedRow();
    // No selection gives a negative row, and the fields then keep their texts. The item data is
    // the entry's column in m_sTable, which need not equal the row.
    if (row >= 0)
        showColumn(lstObjekte->itemData(row));
}

void frmHaupt::lstObjekte_MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton)
        popUpMenu(globalPos);
}

void frmHaupt::mnuExtract_Click()
{
    extractShown(m_services.programDirectory);
}

void frmHaupt::mnuExtractAll_Click()
{
    extractListed(m_services.programDirectory);
}

void frmHaupt::mnuExtractTo_Click()
{
    if (const std::optional<QString> folder = chooseOutputFolder())
        extractShown(*folder);
}

void frmHaupt::mnuExtractAllTo_Click()
{
    if (const std::optional<QString> folder = chooseOutputFolder())
        extractListed(*folder);
}

std::optional<QString> frmHaupt::chooseOutputFolder()
{
    const std::optional<QString> folder = m_services.chooseFolder(this, m_lastFolder);
    if (folder)
        m_lastFolder = *folder;
    return folder;
}

void frmHaupt::extractShown(const QString &folder)
{
    // Taken as the fields stand now: the list stays usable during the copy, and another row chosen
    // then changes the fields but not this job.
    EntryTexts entry{
            .fileNameText = txtFile[FileNameField]->fieldText(),
            .offsetText = txtFile[OffsetField]->fieldText(),
            .sizeText = txtFile[SizeField]->fieldText(),
    };
    // Made ahead of the call, which moves entry away: within one argument list the order of the
    // two would not be fixed.
    auto progress =
            ExtractionProgress::forEntry(this, entry.fileNameText, m_services.progressDelay);
    startCopy(folder, {std::move(entry)}, std::move(progress),
              [this](const ExtractionResult &result) {
                  // A success shows nothing.
                  if (!result.failures.empty())
                      m_services.messageBox.showFailure(this, result.failures.front().failure);
                  else if (result.setupFailure)
                      m_services.messageBox.showFailure(this, *result.setupFailure);
              });
}

void frmHaupt::extractListed(const QString &folder)
{
    std::vector<EntryTexts> entries;
    entries.reserve(std::size_t(lstObjekte->count()));
    for (int row = 0; row < lstObjekte->count(); ++row) {
        const DetailTexts &texts = m_sTable.column(lstObjekte->itemData(row));
        entries.push_back({texts[FileNameField], texts[OffsetField], texts[SizeField]});
    }
    // Counted before the vector is moved; the report still needs the number after the copy.
    const int total = int(entries.size());
    startCopy(folder, std::move(entries),
              ExtractionProgress::forEntries(this, total, m_services.progressDelay),
              [this, folder, total](const ExtractionResult &result) {
                  // What extractionFailure makes of the result comes first; without a failure, a
                  // cancelled copy ends silently and a finished one tells its count.
                  const std::optional<Failure> failure = extractionFailure(result, total, folder);
                  if (failure)
                      m_services.messageBox.showFailure(this, *failure);
                  else if (!result.cancelled)
                      m_services.messageBox.showInformation(
                              this, extractedText(result.writtenCount, folder));
              });
}

void frmHaupt::startCopy(const QString &folder, std::vector<EntryTexts> entries,
                         std::unique_ptr<ExtractionProgress> progress,
                         std::function<void(const ExtractionResult &)> report)
{
    // Comes first, as a second copy started from here on would replace m_progress and m_job under
    // the running one.
    setBusy(true);
    m_progress = std::move(progress);
    m_job = std::make_unique<ExtractionJob>(extractionPlaces(folder), std::move(entries),
                                            m_services.watchCopy);
    connect(m_job.get(), &ExtractionJob::progressed, this,
            [this](int entry, const QString &name, qint64 copied, qint64 size) {
                m_progress->update(entry, name, copied, size);
            });
    m_progress->onCancel(m_job.get(), [this] { m_job->cancel(); });
    connect(m_job.get(), &ExtractionJob::finished, this,
            [this, report = std::move(report)](const ExtractionResult &result) {
                m_progress.reset();
                // Goes once this signal is delivered: the job is emitting it.
                m_job.release()->deleteLater();
                setBusy(false);
                // m_job is already null, so closing the window while a message is up finds no copy
                // to stop.
                report(result);
            });
    // Starts only when the handlers are connected, so neither progress nor the end can be missed.
    m_job->start();
}

// The entry the fields describe, in a window of its own; the checks and messages of Extract
// come first.
void frmHaupt::mnuPreview_Click()
{
    std::variant<std::unique_ptr<EntryDevice>, Failure> entry =
            EntryDevice::openEntry(sArcPath, m_listedArchive, txtFile[OffsetField]->fieldText(),
                                   txtFile[SizeField]->fieldText());
    if (const Failure *failure = std::get_if<Failure>(&entry)) {
        m_services.messageBox.showFailure(this, *failure);
        return;
    }
    // The preview takes the open device over. Each call makes another window, given this one as
    // parent, so several can stand open together.
    auto *preview = new PreviewWindow(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                                      txtFile[FileNameField]->fieldText(), m_services.messageBox,
                                      this);
    preview->show();
}

void frmHaupt::setBusy(bool busy)
{
    cmdOpen->setEnabled(!busy);
    setEntryActionsEnabled(!busy);
    // The drag handlers ask acceptDrops() as well, so a drag already over the window is refused
    // too.
    setAcceptDrops(!busy);
}

void frmHaupt::setEntryActionsEnabled(bool enabled)
{
    for (QAction *action : {mnuExtract, mnuExtractAll, mnuExtractTo, mnuExtractAllTo, mnuPreview})
        action->setEnabled(enabled);
}

void frmHaupt::dragEnterEvent(QDragEnterEvent *event)
{
    // QDragEnterEvent derives from QDragMoveEvent, so one test serves both. Qt sends the moves
    // only after the enter was accepted.
    dragMoveEvent(event);
}

void frmHaupt::dragMoveEvent(QDragMoveEvent *event)
{
    // Refused, the cursor shows that the drop would do nothing.
    if (acceptDrops() && !droppedArchive(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmHaupt::dropEvent(QDropEvent *event)
{
    const QString path = droppedArchive(event->mimeData());
    if (!acceptDrops() || path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // toLocalFile() gives forward slashes, which become backslashes on Windows, the platform's own
    // form.
    openArchive(QDir::toNativeSeparators(path));
}

void frmHaupt::loadArchive()
{
    const LoadResult result = loadIndex(sArcPath, m_sTable);
    m_listedArchive = result.archive;
    lblFiles2->setText(result.countText);
    QStringList texts;
    std::vector<qint32> itemData;
    texts.reserve(qsizetype(result.rows.size()));
    itemData.reserve(result.rows.size());
    for (const ListRow &row : result.rows) {
        texts << row.text;
        itemData.push_back(row.itemData);
    }
    lstObjekte->addRows(texts, itemData);
    // The former archive's texts go only when the new load has rows; without any, the fields stay
    // as they are.
    if (!result.rows.empty()) {
        for (TextField *field : txtFile)
            field->setFieldText(QString());
    }
    if (result.failure)
        m_services.messageBox.showFailure(this, *result.failure);
}

void frmHaupt::showColumn(int column)
{
    const DetailTexts &texts = m_sTable.column(column);
    for (std::size_t i = 0; i < txtFile.size(); ++i)
        txtFile[i]->setFieldText(texts[i]);
}

ExtractionPlaces frmHaupt::extractionPlaces(const QString &folder) const
{
    return {.archivePath = sArcPath,
            .listedArchive = m_listedArchive,
            .outputFolder = folder,
            .programFolder = m_services.programDirectory};
}

void frmHaupt::popUpMenu(const QPoint &globalPos)
{
    // A request while the menu is open is passed over, so the menu does not jump.
    if (!mnuMyPopUp->isVisible())
        mnuMyPopUp->popup(globalPos);
}
