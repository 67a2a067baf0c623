#pragma once

#include "archive/entrytable.h"
#include "extract/extractionjob.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ExtractionProgress;
class ListBox;
class MessageBox;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TextField;

// What the window calls on beyond its own controls; tests hand in stand-ins.
struct WindowServices
{
    // The open dialog: the archive chosen, starting in folder with preset chosen; none when
    // the user cancels.
    std::function<std::optional<QString>(QWidget *parent, const QString &folder,
                                         const QString &preset)>
            chooseArchive;
    MessageBox &messageBox;
    QString programDirectory;
    // The folder dialog of "Extract to…" and "Extract all to…": the folder chosen, starting in
    // folder; none when the user cancels.
    std::function<std::optional<QString>(QWidget *parent, const QString &folder)> chooseFolder{};
    // How long a copy runs before its progress dialog shows; tests shorten it.
    std::chrono::milliseconds progressDelay{500};
    // Tests watch or hold up the copy here, on its thread; none in the tool.
    CopySink *watchCopy = nullptr;
};

// The tool's only window. It owns all state of the run: the controls, sTable and the
// window-level values, and the copy while one runs. Its size is that of the client area at
// least; extra height goes to the list, extra width half to the list and half to the detail
// fields beside it.
class frmHaupt final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmHaupt)

public:
    explicit frmHaupt(WindowServices services, QWidget *parent = nullptr);
    ~frmHaupt() override;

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

    void Form_Load();
    void cmdOpen_Click();
    void lstObjekte_Click();
    void lstObjekte_MouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void mnuExtract_Click();
    void mnuExtractAll_Click();
    void mnuExtractTo_Click();
    void mnuExtractAllTo_Click();
    void mnuPreview_Click();

    // Extract: the entry the detail fields show, below folder.
    void extractShown(const QString &folder);
    // Extract all: every entry of the list, in list order, below folder.
    void extractListed(const QString &folder);
    // Copies entries below folder on a thread of their own, shown by progress. Once the copy
    // has ended, the progress is gone and the window is ready again, report is told the result.
    void startCopy(const QString &folder, std::vector<EntryTexts> entries,
                   std::unique_ptr<ExtractionProgress> progress,
                   std::function<void(const ExtractionResult &)> report);
    // The folder dialog of "Extract to…", starting in the folder chosen last.
    std::optional<QString> chooseOutputFolder();

    // The archive chosen in the open dialog or dropped on the window becomes sArcPath, and is
    // listed.
    void openArchive(const QString &path);
    // Reads the index of sArcPath into the list, the count and sTable.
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
    QString sArcPath;
    std::optional<FileStamp> m_listedArchive;  // sArcPath as the last load found it
    EntryTable m_sTable;
    // Where "Extract to…" and "Extract all to…" start: the program folder, then the folder
    // chosen last.
    QString m_lastFolder;

    QPushButton *cmdOpen = nullptr;
    ListBox *lstObjekte = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *lblFiles1 = nullptr;
    QLabel *lblFiles2 = nullptr;
    std::array<QLabel *, DetailFieldCount> m_fieldLabels{};  // lblName, lblNoff, Label1 to Label4
    std::array<TextField *, DetailFieldCount> txtFile{};
    QMenu *mnuMyPopUp = nullptr;
    QAction *mnuExtract = nullptr;
    QAction *mnuExtractAll = nullptr;
    QAction *mnuExtractTo = nullptr;
    QAction *mnuExtractAllTo = nullptr;
    QAction *mnuPreview = nullptr;

    // While a copy runs. The job comes last: it is the first to go, and stops its copy.
    std::unique_ptr<ExtractionProgress> m_progress;
    std::unique_ptr<ExtractionJob> m_job;
};
