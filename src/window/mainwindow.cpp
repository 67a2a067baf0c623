#include "window/mainwindow.h"

#include "core/archive/entrylistmodel.h"
#include "core/archive/indexload.h"
#include "core/archive/indextablemodel.h"
#include "core/extract/entryname.h"
#include "core/extract/outputfolders.h"
#include "core/failure.h"
#include "core/platform/ansitext.h"
#include "core/platform/folder.h"
#include "core/platform/paths.h"
#include "core/text/fieldtext.h"
#include "core/text/textencodings.h"
#include "window/extractionprogress.h"
#include "window/entrylist.h"
#include "window/findbar.h"
#include "window/helpwindow.h"
#include "window/indexwindow.h"
#include "window/messagebox.h"
#include "window/namefiltermodel.h"
#include "window/statusline.h"
#include "core/preview/entrydevice.h"
#include "window/preview/previewwindow.h"
#include "window/textfield.h"
#include "window/windowplacement.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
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
    return value / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

constexpr QSize ClientSize(twips(7095), twips(7005));

// Where each detail field and its label stand, by field index.
constexpr int FieldTops[DetailFieldCount] = {840, 1200, 1560, 1920, 2280, 2640};

// The one local file, not a folder, that a drag carries; empty for anything else. A drag out of
// this tool is not read: reading it would extract its entries.
QString droppedArchive(const QDropEvent *event)
{
    const QMimeData *data = event->source() ? nullptr : event->mimeData();
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

Failure refusedArguments(const QStringList &arguments)
{
    if (arguments.size() == 1) {
        const QFileInfo named(arguments.front());
        const QString what = !named.exists() ? u"but there is no file of that name"_s
                : named.isDir()              ? u"which is a folder, not an archive"_s
                                             : u"which is not a file"_s;
        return {CommandLineRefused,
                u"The tool was started with \"%1\", %2. Nothing was opened."_s.arg(
                        shownText(arguments.front()), what)};
    }
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << u'"' + shownText(argument) + u'"';
    return {CommandLineRefused,
            u"The tool opens one archive, but was started with %1: %2. Nothing was opened."_s
                    .arg(arguments.size())
                    .arg(quoted.join(u", "_s))};
}

} // namespace

MainWindow::MainWindow(WindowServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_lastFolder(m_services.programDirectory)
    , m_dragger({.over = this,
                 .messageBox = &m_services.messageBox,
                 .extract = std::bind_front(&MainWindow::extractDragged, this),
                 .cancelExtraction =
                         [this] {
                             if (m_job)
                                 m_job->cancel();
                         },
#ifdef Q_OS_WIN
                 .setBusy = std::bind_front(&MainWindow::setBusy, this),
                 .progressDelay = m_services.progressDelay,
#endif
                },
                m_services.drag)
{
    setWindowTitle(u"Veltrane PC ARC Extractor"_s);
    // Its preview windows and dialogs take it too.
    setWindowIcon(QIcon(u":/icon/veltrane.ico"_s));
    createControls();
    setMinimumSize(ClientSize);
    resize(ClientSize);
    placeControls();

    connect(m_openButton, &QPushButton::clicked, this, &MainWindow::askForArchive);
    connect(m_entryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::showSelectedEntry);
    connect(m_entryList, &EntryList::mouseDown, this, &MainWindow::handleListPress);
    connect(m_entryList, &EntryList::contextMenuKey, this, &MainWindow::popUpMenu);
    connect(m_extractAction, &QAction::triggered, this, &MainWindow::extractShownEntry);
    connect(m_extractAllAction, &QAction::triggered, this, &MainWindow::extractAllEntries);
    connect(m_extractToAction, &QAction::triggered, this, &MainWindow::extractShownEntryTo);
    connect(m_extractAllToAction, &QAction::triggered, this, &MainWindow::extractAllEntriesTo);
    connect(m_previewAction, &QAction::triggered, this, &MainWindow::previewShownEntry);
    // Does nothing while "Preview" is disabled.
    connect(m_entryList, &EntryList::rowActivated, m_previewAction, &QAction::trigger);
    connect(m_entryList, &EntryList::rowDragged, this, &MainWindow::dragSelectedEntry);
    connect(m_findAction, &QAction::triggered, this, &MainWindow::showFindBar);
    connect(m_indexAction, &QAction::triggered, this, &MainWindow::showIndexWindow);
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::showHelp);
    connect(m_findBar, &FindBar::textChanged, this, &MainWindow::filterEntries);
    connect(m_findBar, &FindBar::enterPressed, this, &MainWindow::moveToList);
    connect(m_findBar, &FindBar::escapePressed, this, &MainWindow::closeFindBar);
    connect(m_statusLine, &StatusLine::hidden, this, &MainWindow::placeControls);
    setAcceptDrops(true);

    // Until the first open, nothing can be extracted.
    setEntryActionsEnabled(false);
}

MainWindow::~MainWindow()
{
    // Before the model it shows.
    delete m_indexWindow;
}

void MainWindow::createControls()
{
    // Alt+O presses it; Ctrl+O too.
    m_openButton = new QPushButton(u"&Open ARC file"_s, this);
    m_openButton->setObjectName(u"openButton"_s);
    auto *openAction = new QAction(this);
    openAction->setObjectName(u"openAction"_s);
    openAction->setShortcut(QKeySequence::Open);
    // Does nothing while the button is disabled.
    connect(openAction, &QAction::triggered, m_openButton, &QPushButton::click);
    addAction(openAction);
    m_entryList = new EntryList(this);
    m_entryList->setObjectName(u"entryList"_s);
    // Made after the list, so that it goes after it: the list never sees it go.
    m_entryModel = new EntryListModel(this);
    m_entryFilter = new NameFilterModel(this);
    m_entryFilter->setSourceModel(m_entryModel);
    m_entryList->setModel(m_entryFilter);
    m_entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_infoFrame = new QGroupBox(u"Info"_s, this);
    m_infoFrame->setObjectName(u"infoFrame"_s);
    m_filesLabel = new QLabel(u"Files:"_s, m_infoFrame);
    m_filesLabel->setObjectName(u"filesLabel"_s);
    m_fileCount = new QLabel(m_infoFrame);
    m_fileCount->setObjectName(u"fileCount"_s);

    static const std::array<QString, DetailFieldCount> LabelNames = {
        u"fileNameLabel"_s, u"offsetLabel"_s, u"sizeLabel"_s, u"unk1Label"_s, u"unk2Label"_s, u"unk3Label"_s};
    static const std::array<QString, DetailFieldCount> LabelTexts = {
        u"Filename:"_s, u"Offset:"_s, u"Size:"_s, u"UNK1:"_s, u"UNK2"_s, u"UNK3:"_s};
    for (int i = 0; i < DetailFieldCount; ++i) {
        m_detailFields[i] = new TextField(this);
        m_detailFields[i]->setObjectName(u"detailField%1"_s.arg(i));
        m_fieldLabels[i] = new QLabel(LabelTexts[i], this);
        m_fieldLabels[i]->setObjectName(LabelNames[i]);
        // Gives the field its accessible name: a screen reader announces the label's text.
        m_fieldLabels[i]->setBuddy(m_detailFields[i]);
        // An archive dropped anywhere on the window opens it, the fields included.
        m_detailFields[i]->setAcceptDrops(false);
    }
    m_statusLine = new StatusLine(std::chrono::seconds(5), this);
    m_statusLine->setObjectName(u"statusLine"_s);
    m_hiddenMark = new QLabel(u"(hidden by find)"_s, this);
    m_hiddenMark->setObjectName(u"hiddenMark"_s);
    m_hiddenMark->hide();
    for (QLabel *label : {m_filesLabel, m_fileCount})
        label->setTextFormat(Qt::PlainText);
    for (QLabel *label : m_fieldLabels)
        label->setTextFormat(Qt::PlainText);
    m_findBar = new FindBar(this);
    m_findBar->setObjectName(u"findBar"_s);
    m_findBar->hide();
    m_indexModel = new IndexTableModel(this);

    // Tab order: the button, the list, the find field, then the fields from top to bottom.
    QWidget::setTabOrder(m_openButton, m_entryList);
    QWidget::setTabOrder(m_entryList, m_findBar->focusProxy());
    QWidget::setTabOrder(m_findBar->focusProxy(), m_detailFields[0]);
    for (int i = 1; i < DetailFieldCount; ++i)
        QWidget::setTabOrder(m_detailFields[i - 1], m_detailFields[i]);

    // The list's context menu, the only menu: there is no menu bar, and it needs no title.
    m_entryMenu = new QMenu(this);
    m_entryMenu->setObjectName(u"entryMenu"_s);
    m_extractAction = m_entryMenu->addAction(u"&Extract"_s);
    m_extractAction->setObjectName(u"extractAction"_s);
    m_extractAllAction = m_entryMenu->addAction(u"Extract &all"_s);
    m_extractAllAction->setObjectName(u"extractAllAction"_s);
    m_extractToAction = m_entryMenu->addAction(u"Extract &to…"_s);
    m_extractToAction->setObjectName(u"extractToAction"_s);
    m_extractAllToAction = m_entryMenu->addAction(u"Extract all t&o…"_s);
    m_extractAllToAction->setObjectName(u"extractAllToAction"_s);
    m_previewAction = m_entryMenu->addAction(u"&Preview"_s);
    m_previewAction->setObjectName(u"previewAction"_s);
    m_findAction = m_entryMenu->addAction(u"&Find…"_s);
    m_findAction->setObjectName(u"findAction"_s);
    m_findAction->setShortcut(QKeySequence::Find);
    m_indexAction = m_entryMenu->addAction(u"&Index…"_s);
    m_indexAction->setObjectName(u"indexAction"_s);
    m_indexAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_namesMenu = m_entryMenu->addMenu(u"&Names as…"_s);
    m_namesMenu->setObjectName(u"namesMenu"_s);
    auto *namesGroup = new QActionGroup(m_namesMenu);
    for (const unsigned codePage : nameEncodings()) {
        QAction *names = m_namesMenu->addAction(encodingName(codePage));
        names->setObjectName(u"namesAs%1"_s.arg(codePage));
        names->setCheckable(true);
        names->setChecked(codePage == AnsiText::codePage());
        names->setActionGroup(namesGroup);
        connect(names, &QAction::triggered, this, [this, codePage] { decodeNamesAs(codePage); });
    }
    m_helpAction = m_entryMenu->addAction(u"&Help"_s);
    m_helpAction->setObjectName(u"helpAction"_s);
    m_helpAction->setShortcut(QKeySequence::HelpContents);
    // Their keys work without the menu.
    addActions({m_findAction, m_indexAction, m_helpAction});
}

void MainWindow::placeControls()
{
    // Extra width is shared: the left column (the button and the list) takes half, rounded
    // up, and the right column moves over by as much; its frame and fields take the rest.
    const int extraWidth = width() - ClientSize.width();
    const int listExtra = extraWidth - extraWidth / 2;
    const int fieldsExtra = extraWidth / 2;
    const int extraHeight = height() - ClientSize.height();

    m_openButton->setGeometry(twipsRect(120, 120, 3375, 375).adjusted(0, 0, listExtra, 0));
    QRect list = twipsRect(120, 600, 3375, 6300).adjusted(0, 0, listExtra, extraHeight);
    // While they show, the status line and the find field above it take the list's foot; the
    // status line as wide as the window's columns, for the path it names.
    const int columnsRight = twips(6975) + extraWidth;
    for (QWidget *below : std::initializer_list<QWidget *>{m_statusLine, m_findBar}) {
        if (below->isHidden())
            continue;
        const int height = below->sizeHint().height();
        const int width = below == m_statusLine ? columnsRight - list.left() : list.width();
        below->setGeometry(list.left(), list.bottom() + 1 - height, width, height);
        list.setBottom(list.bottom() - height - twips(60));
    }
    m_entryList->setGeometry(list);
    m_infoFrame->setGeometry(twipsRect(3600, 120, 3375, 615)
                                .translated(listExtra, 0)
                                .adjusted(0, 0, fieldsExtra, 0));
    // Styles that draw the frame's caption above its line, not on it, leave less room inside:
    // the count then sits just below the caption.
    const int countTop = std::max(twips(240), m_infoFrame->contentsRect().top());
    m_filesLabel->setGeometry(QRect(twips(120), countTop, twips(975), twips(255)));
    m_fileCount->setGeometry(QRect(twips(1200), countTop, twips(1575) + fieldsExtra, twips(255)));
    for (int i = 0; i < DetailFieldCount; ++i) {
        // A font larger than the layout was made for must not clip the field's text; the
        // fields stand 24 pixels apart, so up to 22 fit without touching.
        QRect field = twipsRect(4560, FieldTops[i], 2415, 285)
                              .translated(listExtra, 0)
                              .adjusted(0, 0, fieldsExtra, 0);
        field.setHeight(std::clamp(m_detailFields[i]->minimumSizeHint().height(), field.height(),
                                   twips(FieldTops[1] - FieldTops[0]) - 2));
        m_detailFields[i]->setGeometry(field);
        // As tall as its field, the label's text is centred on the field's at every scale.
        QRect label = twipsRect(3600, FieldTops[i], 855, 255).translated(listExtra, 0);
        label.setHeight(field.height());
        m_fieldLabels[i]->setGeometry(label);
    }
    m_hiddenMark->setGeometry(twipsRect(4560, 3000, 2415, 255).translated(listExtra, 0)
                                      .adjusted(0, 0, fieldsExtra, 0));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_job) {
        m_progress.reset();
        m_job.reset();
        setBusy(false);
    }
    m_dragger.end();
    QWidget::closeEvent(event);
}

void MainWindow::askForArchive()
{
    // The dialog starts where the last archive is, with it chosen; the first time, and when
    // that folder is gone, in the program folder.
    const QFileInfo last(m_archivePath);
    const bool inLastFolder = !m_archivePath.isEmpty() && last.absoluteDir().exists();
    const QString folder = inLastFolder ? QDir::toNativeSeparators(last.absolutePath())
                                        : m_services.programDirectory;
    // A cancel is passed over: the same archive is loaded again.
    const std::optional<QString> chosen =
            m_services.chooseArchive(this, folder, inLastFolder ? last.fileName() : QString());
    openArchive(chosen.value_or(m_archivePath));
}

void MainWindow::openArchiveFromArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return;
    const QFileInfo archive(arguments.front());
    if (arguments.size() == 1 && archive.isFile())
        openArchive(QDir::toNativeSeparators(archive.absoluteFilePath()));
    else
        m_services.messageBox.showFailure(this, refusedArguments(arguments));
}

void MainWindow::openArchive(const QString &path)
{
    m_archivePath = path;
    // Before a message about the load, which gives it back when it closes.
    m_entryList->setFocus();
    loadArchive();
    setEntryActionsEnabled(true);
}

void MainWindow::showSelectedEntry()
{
    const int row = m_entryList->selectedRow();
    if (row < 0)
        return;
    const int entry = m_entryFilter->mapToSource(m_entryFilter->index(row, 0)).row();
    // The entry the fields show, selected again: the fields keep what they hold.
    if (entry == m_shownEntry)
        return;
    m_shownEntry = entry;
    showColumn(m_entryList->itemData(row));
    markHiddenEntry();
}

void MainWindow::handleListPress(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton)
        popUpMenu(globalPos);
}

void MainWindow::extractShownEntry()
{
    if (hasEntriesFor(Takes::ShownEntry)
        && programFolderTakesEntries(this, [this] { extractShownEntryTo(); }))
        extractShownEntryInto(m_services.programDirectory, shownEntry());
}

void MainWindow::extractAllEntries()
{
    if (hasEntriesFor(Takes::ListedEntries)
        && programFolderTakesEntries(this, [this] { extractAllEntriesTo(); }))
        extractListedEntriesInto(m_services.programDirectory, entryTexts(listedColumns()));
}

bool MainWindow::programFolderTakesEntries(QWidget *over, const std::function<void()> &extractTo)
{
    Folder folder;
    std::error_code refused = folder.open(fileSystemPath(m_services.programDirectory));
    // A folder that cannot be opened is told of by the extraction, as any other.
    if (refused || !(refused = folder.refusesNewFiles()))
        return true;
    const Failure failure{
            refused.value(),
            u"The tool's own folder \"%1\" is read-only (%2): nothing can be extracted into "
            u"it. Choose \"Extract to…\" to extract into another folder."_s.arg(
                    m_services.programDirectory, systemText(refused))};
    if (m_services.messageBox.offerInstead(over, failure, u"Extract to…"_s))
        extractTo();
    return false;
}

void MainWindow::extractShownEntryTo()
{
    if (!hasEntriesFor(Takes::ShownEntry))
        return;
    const QString name = shownText(m_detailFields[FileNameField]->fieldText());
    const std::optional<QString> folder = chooseOutputFolder(this, u"Extract %1 to"_s.arg(name));
    if (!folder)
        return;
    EntryTexts entry = shownEntry();
    if (mayExtractInto(this, *folder, {entry}))
        extractShownEntryInto(*folder, std::move(entry));
}

void MainWindow::extractAllEntriesTo()
{
    if (!hasEntriesFor(Takes::ListedEntries))
        return;
    const int count = m_entryList->count();
    const QString title = count == 1 ? u"Extract the 1 entry to"_s
                                     : u"Extract all %1 entries to"_s.arg(count);
    const std::optional<QString> folder = chooseOutputFolder(this, title);
    if (!folder)
        return;
    std::vector<EntryTexts> entries = entryTexts(listedColumns());
    if (mayExtractInto(this, *folder, entries))
        extractListedEntriesInto(*folder, std::move(entries));
}

bool MainWindow::hasEntriesFor(Takes takes)
{
    std::optional<Failure> missing;
    const auto isEmpty = [this](DetailField field) {
        return m_detailFields[field]->fieldText().isEmpty();
    };
    if (m_archivePath.isEmpty()) {
        missing = Failure{NoArchiveOpen, u"Open an archive first."_s};
    } else if (takes == Takes::ShownEntry && isEmpty(FileNameField) && isEmpty(OffsetField)
               && isEmpty(SizeField)) {
        missing = Failure{NoEntryChosen, u"Choose an entry in the list first."_s};
    }
    if (missing)
        m_services.messageBox.showFailure(this, *missing);
    return !missing;
}

std::optional<QString> MainWindow::chooseOutputFolder(QWidget *parent, const QString &title)
{
    const std::optional<QString> folder = m_services.chooseFolder(parent, title, m_lastFolder);
    if (folder)
        m_lastFolder = *folder;
    return folder;
}

EntryTexts MainWindow::shownEntry() const
{
    return {
            .fileNameText = m_detailFields[FileNameField]->fieldText(),
            .offsetText = m_detailFields[OffsetField]->fieldText(),
            .sizeText = m_detailFields[SizeField]->fieldText(),
    };
}

void MainWindow::extractShownEntryInto(const QString &folder, EntryTexts entry)
{
    auto progress =
            ExtractionProgress::forEntry(this, entry.fileNameText, m_services.progressDelay);
    // Where the file goes, as the line under the list names it once it is written.
    const std::variant<EntryName, Failure> named = EntryName::parse(entry.fileNameText);
    const EntryName *name = std::get_if<EntryName>(&named);
    const QString written = name ? shownPathBelow(folder, name->parts()) : QString();
    startCopy(extractionPlaces(folder), {std::move(entry)}, std::move(progress),
              [this, written](const ExtractionResult &result) {
                  const ExtractionSummary summary = entrySummary(result);
                  if (summary.failure)
                      showSummary(this, summary);
                  else if (result.writtenCount == 1)
                      showWritten(written);
              });
}

std::vector<int> MainWindow::listedColumns() const
{
    std::vector<int> columns;
    columns.reserve(std::size_t(m_entryList->count()));
    for (int row = 0; row < m_entryList->count(); ++row)
        columns.push_back(m_entryList->itemData(row));
    return columns;
}

void MainWindow::extractListedEntriesInto(const QString &folder, std::vector<EntryTexts> entries)
{
    const bool filtered = !m_findBar->text().isEmpty();
    extractEntriesInto(this, folder, std::move(entries),
                       filtered ? std::optional(m_entryModel->rowCount()) : std::nullopt);
}

std::vector<EntryTexts> MainWindow::entryTexts(const std::vector<int> &columns) const
{
    std::vector<EntryTexts> entries;
    entries.reserve(columns.size());
    for (const int column : columns) {
        entries.push_back(EntryTexts::of(m_entryTable.column(column)));
    }
    return entries;
}

std::vector<int> MainWindow::indexColumns(const QList<int> &entries) const
{
    std::vector<int> columns;
    columns.reserve(std::size_t(entries.size()));
    for (const int entry : entries)
        columns.push_back(m_indexModel->entries().column(entry));
    return columns;
}

void MainWindow::extractEntriesInto(QWidget *over, const QString &folder,
                                    std::vector<EntryTexts> entries, std::optional<int> listedCount)
{
    const int total = int(entries.size());
    startCopy(extractionPlaces(folder), std::move(entries),
              ExtractionProgress::forEntries(over, total, m_services.progressDelay),
              [this, over, folder, listedCount](const ExtractionResult &result) {
                  showSummary(over, extractionSummary(result, folder, listedCount));
              });
}

void MainWindow::showSummary(QWidget *over, const ExtractionSummary &summary)
{
    if (summary.failure && !summary.details.isEmpty())
        m_services.messageBox.showFailureWithDetails(over, *summary.failure, summary.details);
    else if (summary.failure)
        m_services.messageBox.showFailure(over, *summary.failure);
    else if (!summary.information.isEmpty())
        m_services.messageBox.showInformation(over, summary.information);
}

bool MainWindow::mayExtractInto(QWidget *over, const QString &folder,
                                const std::vector<EntryTexts> &entries)
{
    const std::vector<int> among =
            entriesAmongSettings(m_services.settingsFolders, folder, entries);
    if (among.empty())
        return true;
    QStringList names;
    for (const int entry : among)
        names << shownText(entries[std::size_t(entry)].fileNameText);
    const QString shownFolder = QDir::toNativeSeparators(folder);
    QString question;
    if (names.size() == 1) {
        question = u"%1 would go where programs take their settings from when they start (into "
                   u"\"%2\"), and could change what they do. Extract it anyway?"_s.arg(
                names.front(), shownFolder);
    } else {
        const QString first = names.mid(0, 5).join(u", "_s)
                + (names.size() > 5 ? u" and %1 more"_s.arg(names.size() - 5) : QString());
        question = u"%1 entries would go where programs take their settings from when they "
                   u"start (into \"%2\"), and could change what they do: %3. Extract them "
                   u"anyway?"_s.arg(QString::number(names.size()), shownFolder, first);
    }
    return m_services.messageBox.askToExtractAnyway(over, question, names.join(u'\n'));
}

void MainWindow::startCopy(const ExtractionPlaces &places, std::vector<EntryTexts> entries,
                         std::unique_ptr<ExtractionProgress> progress,
                         std::function<void(const ExtractionResult &)> report)
{
    // What it said of the copy before goes: this one's result takes its place.
    m_statusLine->dismiss();
    setBusy(true);
    m_progress = std::move(progress);
    m_job = std::make_unique<ExtractionJob>(places, std::move(entries), m_services.watchCopy);
    connect(m_job.get(), &ExtractionJob::progressed, this,
            [this](int done, const QString &name, qint64 copied, qint64 size) {
                m_progress->update(done, name, copied, size);
            });
    m_progress->onCancel(m_job.get(), [this] { m_job->cancel(); });
    connect(m_job.get(), &ExtractionJob::finished, this,
            [this, report = std::move(report)](const ExtractionResult &result) {
                m_progress.reset();
                // Goes once this signal is delivered: the job is emitting it.
                m_job.release()->deleteLater();
                setBusy(false);
                report(result);
            });
    m_job->start();
}

DragExtraction MainWindow::extractDragged(QWidget *over, const ExtractionPlaces &places,
                                          std::vector<EntryTexts> entries,
                                          std::function<void(const ExtractionResult &)> report)
{
    if (m_job)
        return DragExtraction::Busy;
    // A drag's own folder of the run is held open; the folder of a drop is the user's choice.
    if (!places.outputHandle && !mayExtractInto(over, places.outputFolder, entries))
        return DragExtraction::Declined;
    auto progress = entries.size() == 1
            ? ExtractionProgress::forEntry(over, entries.front().fileNameText, m_services.progressDelay)
            : ExtractionProgress::forEntries(over, int(entries.size()), m_services.progressDelay);
    startCopy(places, std::move(entries), std::move(progress), std::move(report));
    return DragExtraction::Started;
}

void MainWindow::showWritten(const QString &path)
{
    m_statusLine->showWritten(path);
    placeControls();
}

// The entry the fields describe, in a window of its own; the checks and messages of Extract
// come first.
void MainWindow::previewShownEntry()
{
    if (!hasEntriesFor(Takes::ShownEntry))
        return;
    std::variant<std::unique_ptr<EntryDevice>, Failure> entry =
            EntryDevice::openEntry(m_archivePath, m_listedArchive, m_detailFields[OffsetField]->fieldText(),
                                   m_detailFields[SizeField]->fieldText());
    if (const Failure *failure = std::get_if<Failure>(&entry)) {
        m_services.messageBox.showFailure(this, *failure);
        return;
    }
    std::unique_ptr<EntryDevice> device = std::move(std::get<std::unique_ptr<EntryDevice>>(entry));
    const QString name = m_detailFields[FileNameField]->fieldText();
    // The same entry of the same archive has one window, which comes to the front.
    const QList<PreviewWindow *> open = findChildren<PreviewWindow *>(Qt::FindDirectChildrenOnly);
    for (PreviewWindow *preview : open) {
        if (preview->isVisible() && preview->shows(device->place(), name)) {
            preview->setWindowState(preview->windowState() & ~Qt::WindowMinimized);
            preview->raise();
            preview->activateWindow();
            return;
        }
    }
    auto *preview = new PreviewWindow(std::move(device), name, m_namesCodePage, m_services.decoder,
                                      m_services.messageBox, this);
    placeBeside(*preview);
    preview->show();
}

void MainWindow::dragSelectedEntry()
{
    const int row = m_entryList->selectedRow();
    // As nothing else is extracted while a copy runs, nothing is dragged out.
    if (row < 0 || m_job)
        return;
    m_dragger.drag(m_entryList, this, m_entryList->rowPicture(row), extractionPlaces(QString()),
                   entryTexts({m_entryList->itemData(row)}));
}

void MainWindow::dragIndexEntries(QWidget *table, const QPixmap &picture, const QList<int> &entries)
{
    // As nothing else is extracted while a copy runs, nothing is dragged out.
    if (entries.isEmpty() || m_job)
        return;
    m_dragger.drag(table, m_indexWindow, picture, extractionPlaces(QString()),
                   entryTexts(indexColumns(entries)));
}

void MainWindow::setBusy(bool busy)
{
    m_openButton->setEnabled(!busy);
    setEntryActionsEnabled(!busy);
    setAcceptDrops(!busy);
    if (m_indexWindow)
        m_indexWindow->setExtractEnabled(!busy);
}

void MainWindow::setEntryActionsEnabled(bool enabled)
{
    for (QAction *action : {m_extractAction, m_extractAllAction, m_extractToAction,
                            m_extractAllToAction, m_previewAction, m_indexAction})
        action->setEnabled(enabled);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    // Refused, the cursor shows that the drop would do nothing.
    if (acceptDrops() && !droppedArchive(event).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedArchive(event);
    if (!acceptDrops() || path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openArchive(QDir::toNativeSeparators(path));
}

void MainWindow::loadArchive()
{
    const LoadResult result = loadIndex(m_archivePath, m_entryTable, m_namesCodePage);
    m_listedArchive = result.archive;
    m_fileCount->setText(result.countText);
    // The rows of the load before go, whether or not this one lists any; a filter goes first,
    // so that the new rows are not filtered.
    m_findBar->clear();
    m_entryModel->setEntries(result.entries);
    m_indexModel->setEntries(result.entries, result.archive ? result.archive->size : 0,
                             m_archivePath, result.archive);
    if (m_indexWindow)
        m_indexWindow->setArchiveName(QFileInfo(m_archivePath).fileName());
    showFindCount();
    // The entry the fields show was one of the rows that went.
    m_shownEntry = -1;
    markHiddenEntry();
    if (result.entries.count() > 0) {
        for (TextField *field : m_detailFields)
            field->setFieldText(QString());
        m_shownColumn = 0;
    }
    if (result.failure)
        m_services.messageBox.showFailure(this, *result.failure);
}

void MainWindow::showColumn(int column)
{
    m_shownColumn = column;
    const DetailTexts &texts = m_entryTable.column(column);
    for (std::size_t i = 0; i < m_detailFields.size(); ++i)
        m_detailFields[i]->setFieldText(texts[i]);
}

ExtractionPlaces MainWindow::extractionPlaces(const QString &folder) const
{
    return {.archivePath = m_archivePath,
            .listedArchive = m_listedArchive,
            .outputFolder = folder,
            .programFolder = m_services.programDirectory};
}

void MainWindow::popUpMenu(const QPoint &globalPos)
{
    if (!m_entryMenu->isVisible())
        m_entryMenu->popup(globalPos);
}

void MainWindow::showFindBar()
{
    if (m_findBar->isHidden()) {
        m_findBar->show();
        placeControls();
        showFindCount();
    }
    m_findBar->focusField();
}

// The entry the fields show stays selected while the filter shows it, and is selected again
// once it shows it again; no other is selected in its place.
void MainWindow::filterEntries(const QString &text)
{
    // Left to itself, a list that loses its selected row selects the next one.
    m_entryList->selectionModel()->clear();
    m_entryFilter->setPattern(text);
    showFindCount();
    if (const QModelIndex shown = shownEntryRow(); shown.isValid())
        m_entryList->setCurrentIndex(shown);
    markHiddenEntry();
}

QModelIndex MainWindow::shownEntryRow() const
{
    return m_shownEntry < 0 ? QModelIndex()
                            : m_entryFilter->mapFromSource(m_entryModel->index(m_shownEntry));
}

void MainWindow::markHiddenEntry()
{
    m_hiddenMark->setVisible(m_shownEntry >= 0 && !shownEntryRow().isValid());
}

void MainWindow::showFindCount()
{
    m_findBar->setCount(m_entryFilter->rowCount(), m_entryModel->rowCount());
}

// The first entry found is selected, unless one of those found already is.
void MainWindow::moveToList()
{
    m_entryList->setFocus(Qt::OtherFocusReason);
    if (m_entryList->selectedRow() < 0 && m_entryList->count() > 0)
        m_entryList->setCurrentIndex(m_entryFilter->index(0, 0));
}

// The entry the fields show is selected, also where the filter hid it, and in view among all
// the others.
void MainWindow::closeFindBar()
{
    // Before the field hides: the focus would pass on to the "Filename:" field, which would
    // select its text and scroll to its end.
    m_entryList->setFocus(Qt::OtherFocusReason);
    m_findBar->clear();
    m_findBar->hide();
    placeControls();
    const int row = m_entryList->selectedRow();
    if (row >= 0)
        m_entryList->scrollTo(m_entryFilter->index(row, 0));
}

// One window for the archive listed: made the first time, shown again after; closed, it only
// hides, so that a copy's progress over it stays where it is.
void MainWindow::showIndexWindow()
{
    if (!m_indexWindow) {
        m_indexWindow = new IndexWindow(*m_indexModel, this);
        m_indexWindow->setObjectName(u"indexWindow"_s);
        m_indexWindow->setArchiveName(QFileInfo(m_archivePath).fileName());
        m_indexWindow->setExtractEnabled(!m_job);
        connect(m_indexWindow, &IndexWindow::entryChosen, this, &MainWindow::showIndexEntry);
        connect(m_indexWindow, &IndexWindow::extractRequested, this,
                &MainWindow::extractSelectedEntries);
        connect(m_indexWindow, &IndexWindow::extractToRequested, this,
                &MainWindow::extractSelectedEntriesTo);
        connect(m_indexWindow, &IndexWindow::dragRequested, this, &MainWindow::dragIndexEntries);
        connect(m_indexWindow, &IndexWindow::previewRequested, this, &MainWindow::previewIndexEntry);
        placeBeside(*m_indexWindow);
    }
    m_indexWindow->show();
    m_indexWindow->raise();
    m_indexWindow->activateWindow();
}

void MainWindow::placeBeside(QWidget &window) const
{
    QRect fields;
    for (int i = 0; i < DetailFieldCount; ++i)
        fields |= m_fieldLabels[i]->geometry() | m_detailFields[i]->geometry();
    const QRect onScreen(mapToGlobal(fields.topLeft()), fields.size());
    // Each of those open already is a step of the cascade.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    const auto open = std::count_if(children.begin(), children.end(), [](const QWidget *child) {
        return child->isVisible()
                && (qobject_cast<const PreviewWindow *>(child)
                    || qobject_cast<const IndexWindow *>(child)
                    || qobject_cast<const HelpWindow *>(child));
    });
    placeWindow(window, *this, onScreen, int(open));
}

// One window, made the first time, beside the main window; shown again after.
void MainWindow::showHelp()
{
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(m_services.programDirectory, this);
        m_helpWindow->setObjectName(u"helpWindow"_s);
        placeBeside(*m_helpWindow);
    }
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

// Selected in the list where the filter shows it; its fields are shown in any case.
void MainWindow::showIndexEntry(int entry)
{
    const QModelIndex row = m_entryFilter->mapFromSource(m_entryModel->index(entry));
    if (row.isValid()) {
        m_entryList->setCurrentIndex(row);
        m_entryList->scrollTo(row);
        return;
    }
    m_entryList->clearSelection();
    m_shownEntry = entry;
    showColumn(m_indexModel->entries().column(entry));
    markHiddenEntry();
}

// As "Preview" in the list's menu, which does nothing while a copy runs.
void MainWindow::previewIndexEntry(int entry)
{
    showIndexEntry(entry);
    m_previewAction->trigger();
}

void MainWindow::extractSelectedEntries(const QList<int> &entries)
{
    if (programFolderTakesEntries(m_indexWindow,
                                  [this, entries] { extractSelectedEntriesTo(entries); }))
        extractSelectedEntriesInto(m_services.programDirectory, entryTexts(indexColumns(entries)));
}

void MainWindow::extractSelectedEntriesTo(const QList<int> &entries)
{
    const QString title = entries.size() == 1
            ? u"Extract the 1 selected entry to"_s
            : u"Extract the %1 selected entries to"_s.arg(entries.size());
    const std::optional<QString> folder = chooseOutputFolder(m_indexWindow, title);
    if (!folder)
        return;
    std::vector<EntryTexts> texts = entryTexts(indexColumns(entries));
    if (mayExtractInto(m_indexWindow, *folder, texts))
        extractSelectedEntriesInto(*folder, std::move(texts));
}

void MainWindow::extractSelectedEntriesInto(const QString &folder,
                                            std::vector<EntryTexts> entries)
{
    extractEntriesInto(m_indexWindow, folder, std::move(entries), m_entryModel->rowCount());
}

void MainWindow::decodeNamesAs(unsigned codePage)
{
    m_namesCodePage = codePage;
    // A name typed into the field stays.
    TextField *nameField = m_detailFields[FileNameField];
    const bool nameShown = m_shownColumn != 0
            && nameField->fieldText() == m_entryTable.column(m_shownColumn)[FileNameField];
    const EntryRecords entries = m_entryTable.decodeNamesAs(codePage);
    m_entryModel->renameEntries(entries);
    m_indexModel->renameEntries(entries);
    if (nameShown)
        nameField->setFieldText(m_entryTable.column(m_shownColumn)[FileNameField]);
    showFindCount();
}
