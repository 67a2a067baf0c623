#pragma once

#include "core/archive/entrytable.h"
#include "core/extract/extractionjob.h"
#include "core/extract/extractionreport.h"
#include "core/extract/settingsfolders.h"
#include "core/platform/decoderprocess.h"
#include "window/dragout/entrydragger.h"

#include <QModelIndex>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ExtractionProgress;
class EntryList;
class EntryListModel;
class FindBar;
class HelpWindow;
class IndexTableModel;
class IndexWindow;
class MessageBox;
class NameFilterModel;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class StatusLine;
class TextField;

// What the window calls on beyond its own controls; tests hand in stand-ins.
struct WindowServices
{
    // The open dialog: the archive chosen, starting in folder with preset, the name of a file
    // there, chosen; none when the user cancels.
    std::function<std::optional<QString>(QWidget *parent, const QString &folder,
                                         const QString &preset)>
            chooseArchive;
    MessageBox &messageBox;
    QString programDirectory;
    // The folder dialog of "Extract to…" and "Extract all to…", titled title: the folder
    // chosen, starting in folder; none when the user cancels.
    std::function<std::optional<QString>(QWidget *parent, const QString &title,
                                         const QString &folder)>
            chooseFolder{};
    // How long a copy runs before its progress dialog shows; tests shorten it.
    std::chrono::milliseconds progressDelay{500};
    // Tests watch or hold up the copy here, on its thread; none in the tool.
    CopySink *watchCopy = nullptr;
    // Where "Extract to…" asks before it writes.
    SettingsFolders settingsFolders = SettingsFolders::ofThisUser();
    // The helper that decodes the previews' images.
    DecoderProgram decoder{};
    // What drags of entries out of the window need beyond it.
    DragServices drag{};
};

// The tool's only window. It owns all state of the run: the controls, the entry table and the
// window-level values, and the copy while one runs. Its size is that of the client area at
// least; extra height goes to the list, extra width half to the list and half to the detail
// fields beside it.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(WindowServices services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The archive the tool was started with, opened as a drop opens one: arguments are those
    // after the program's name, and one that names a file is the archive. None opens nothing;
    // anything else opens nothing and is said once.
    void openArchiveFromArguments(const QStringList &arguments);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A copy still running is cancelled and waited for.
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void placeControls();

    // The handlers: the open button, the list, and the items of the context menu.
    void askForArchive();
    void showSelectedEntry();
    void handleListPress(Qt::MouseButton button, const QPoint &globalPos);
    void extractShownEntry();
    void extractAllEntries();
    void extractShownEntryTo();
    void extractAllEntriesTo();
    void previewShownEntry();
    // The selected row, dragged out of the list; the index window's selected entries, dragged
    // out of its table.
    void dragSelectedEntry();
    void dragIndexEntries(QWidget *table, const QPixmap &picture, const QList<int> &entries);
    void showFindBar();
    void showIndexWindow();
    void showHelp();
    // "Names as…": the entries' names decoded through codePage, in the list, the fields of the
    // entry shown, the index window and find, and so extracted; the next loads take it too.
    void decodeNamesAs(unsigned codePage);
    // Places window, a preview, the index or the help, not shown yet, beside this one, clear of
    // the detail fields, a step down from those open.
    void placeBeside(QWidget &window) const;

    // The find field: the list shows the entries it finds; Enter moves to the list, Escape
    // closes it and shows every entry again.
    void filterEntries(const QString &text);
    // The row of the entry the fields show, where the filter shows it.
    QModelIndex shownEntryRow() const;
    // "(hidden by find)" under the fields while the filter hides the entry they show.
    void markHiddenEntry();
    void showFindCount();
    void moveToList();
    void closeFindBar();
    // The index window's: its chosen entry shown, and previewed; its selected entries
    // extracted.
    void showIndexEntry(int entry);
    void previewIndexEntry(int entry);
    void extractSelectedEntries(const QList<int> &entries);
    void extractSelectedEntriesTo(const QList<int> &entries);
    void extractSelectedEntriesInto(const QString &folder, std::vector<EntryTexts> entries);

    // Whether there is anything to extract or preview: an open archive, and where the entry
    // the detail fields show is taken, one chosen. When not, the user is told what to do.
    enum class Takes { ShownEntry, ListedEntries };
    bool hasEntriesFor(Takes takes);
    // Whether the program folder, where Extract, Extract all and Extract selected put entries,
    // may take them. Where it is read-only (unpacked by root, on a read-only disk) the user is
    // told so over the window over and offered "Extract to…", which runs extractTo if chosen.
    bool programFolderTakesEntries(QWidget *over, const std::function<void()> &extractTo);
    // The texts Extract works from: of the entry the detail fields show; of the entry table's
    // columns.
    EntryTexts shownEntry() const;
    // Once Extract has written its file, the line under the list says where.
    void showWritten(const QString &path);
    std::vector<EntryTexts> entryTexts(const std::vector<int> &columns) const;
    // The entry table's columns: of the list's rows, in list order (with a filter set, those
    // it shows); of the index window's entries (counted from 0 in the load).
    std::vector<int> listedColumns() const;
    std::vector<int> indexColumns(const QList<int> &entries) const;
    // Extract: entry, the one the detail fields show, below folder.
    void extractShownEntryInto(const QString &folder, EntryTexts entry);
    // Extract all: the entries of the list below folder.
    void extractListedEntriesInto(const QString &folder, std::vector<EntryTexts> entries);
    // The entries, in that order, below folder, their progress and messages over the window
    // over; listedCount, when they are some of the entries listed, how many are.
    void extractEntriesInto(QWidget *over, const QString &folder, std::vector<EntryTexts> entries,
                            std::optional<int> listedCount);
    // Whether entries may go below folder, which the user chose: where some of them would go
    // among the places programs take their settings from, the user is asked first, over over.
    bool mayExtractInto(QWidget *over, const QString &folder,
                        const std::vector<EntryTexts> &entries);
    // Copies entries as places say on a thread of their own, shown by progress. Once the copy
    // has ended, the progress is gone and the window is ready again, report is told the result.
    void startCopy(const ExtractionPlaces &places, std::vector<EntryTexts> entries,
                   std::unique_ptr<ExtractionProgress> progress,
                   std::function<void(const ExtractionResult &)> report);
    // A drag's entries, copied as any others are, with their progress over the window over;
    // into a folder the user dropped them in, after the question "Extract to…" asks there.
    DragExtraction extractDragged(QWidget *over, const ExtractionPlaces &places,
                                  std::vector<EntryTexts> entries,
                                  std::function<void(const ExtractionResult &)> report);
    // The end of a copy over the window over: its failure, with details where it has them, or
    // what it says when none failed.
    void showSummary(QWidget *over, const ExtractionSummary &summary);
    // The folder dialog of "Extract to…", over parent, titled title, starting in the folder
    // chosen last.
    std::optional<QString> chooseOutputFolder(QWidget *parent, const QString &title);

    // The archive chosen in the open dialog, dropped on the window or named on the command
    // line becomes the current one, and is listed; the list takes the focus.
    void openArchive(const QString &path);
    // Reads the index of m_archivePath into the list, the count and the entry table; the list
    // loses the rows it had.
    void loadArchive();
    // While an extraction runs, nothing may start another open, extraction or drop.
    void setBusy(bool busy);
    // The items of the context menu.
    void setEntryActionsEnabled(bool enabled);
    void showColumn(int column);
    void popUpMenu(const QPoint &globalPos);
    // The current archive as listed, with folder for the entries.
    ExtractionPlaces extractionPlaces(const QString &folder) const;

    WindowServices m_services;
    QString m_archivePath;
    std::optional<FileStamp> m_listedArchive;  // m_archivePath as the last load found it
    EntryTable m_entryTable;
    unsigned m_namesCodePage = 0;  // the one "Names as…" chose; 0 for the system's
    // The column whose texts the fields were last given; 0 where none or a load emptied them.
    int m_shownColumn = 0;
    // Where "Extract to…" and "Extract all to…" start: the program folder, then the folder
    // chosen last.
    QString m_lastFolder;
    EntryDragger m_dragger;

    QPushButton *m_openButton = nullptr;
    EntryListModel *m_entryModel = nullptr;  // the rows of m_entryList
    EntryList *m_entryList = nullptr;
    QGroupBox *m_infoFrame = nullptr;
    QLabel *m_filesLabel = nullptr;
    QLabel *m_fileCount = nullptr;
    std::array<QLabel *, DetailFieldCount> m_fieldLabels{};  // "Filename:" to "UNK3:"
    std::array<TextField *, DetailFieldCount> m_detailFields{};
    // The entry of the last load that the fields show, counted from 0; -1 for none.
    int m_shownEntry = -1;
    QLabel *m_hiddenMark = nullptr;
    QMenu *m_entryMenu = nullptr;
    QAction *m_extractAction = nullptr;
    QAction *m_extractAllAction = nullptr;
    QAction *m_extractToAction = nullptr;
    QAction *m_extractAllToAction = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_findAction = nullptr;
    QAction *m_indexAction = nullptr;
    QMenu *m_namesMenu = nullptr;  // "Names as…": an item a code page
    QAction *m_helpAction = nullptr;
    // Below the list, hidden until "Find…"; while it shows, the list is shorter by its height.
    FindBar *m_findBar = nullptr;
    // Below the list and the find field, as wide as both columns, for a while after Extract
    // has written a file.
    StatusLine *m_statusLine = nullptr;
    NameFilterModel *m_entryFilter = nullptr;  // between m_entryModel and m_entryList
    // The last load's entries as the index window shows them, made with their problems at
    // the load; the window itself once it has been opened.
    IndexTableModel *m_indexModel = nullptr;
    IndexWindow *m_indexWindow = nullptr;
    HelpWindow *m_helpWindow = nullptr;  // once F1 has been pressed

    // While a copy runs. The job comes last: it is the first to go, and stops its copy.
    std::unique_ptr<ExtractionProgress> m_progress;
    std::unique_ptr<ExtractionJob> m_job;
};
