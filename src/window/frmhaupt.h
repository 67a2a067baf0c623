#pragma once

#include "archive/entrytable.h"
#include "extract/extraction.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ListBox;
class MessageBox;
class QAction;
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
};

// The tool's only window. It owns all state of the run: the controls, sTable and the
// window-level values. Its size is that of the client area at least; extra height goes to the
// list, extra width to the detail fields beside it.
class frmHaupt final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmHaupt)

public:
    explicit frmHaupt(WindowServices services, QWidget *parent = nullptr);
    ~frmHaupt() override;

signals:
    // Emitted from the copy loop of "Extract" and "Extract all" as the work goes on: the entry
    // (counted from 0 in list order; 0 for "Extract") and the bytes of it copied so far.
    void copyProgressed(int entry, qint64 copied, qint64 size);

protected:
    void resizeEvent(QResizeEvent *event) override;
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
    void mnuPreview_Click();

    // The archive chosen in the open dialog or dropped on the window becomes sArcPath, and is
    // listed.
    void openArchive(const QString &path);
    // Reads the index of sArcPath into the list, the count and sTable.
    void loadArchive();
    // While an extraction runs, nothing may start another open, extraction or drop.
    void setBusy(bool busy);
    void showColumn(int column);
    void popUpMenu(const QPoint &globalPos);
    ExtractionPlaces extractionPlaces() const;

    WindowServices m_services;
    QString sArcPath;
    std::optional<FileStamp> m_listedArchive;  // sArcPath as the last load found it
    EntryTable m_sTable;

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
    QAction *mnuPreview = nullptr;
};
