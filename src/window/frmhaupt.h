#pragma once

#include "archive/entrytable.h"
#include "archive/indexload.h"

#include <QWidget>

#include <array>

class ListBox;
class MessageBox;
class OpenDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class TextField;

// What the window calls on beyond its own controls; tests hand in stand-ins.
struct WindowServices
{
    OpenDialog &openDialog;
    MessageBox &messageBox;
    QString programDirectory;
};

// The tool's only window. It owns all state of the run: the controls, sTable and the
// window-level values.
class frmHaupt final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmHaupt)

public:
    explicit frmHaupt(WindowServices services, QWidget *parent = nullptr);
    ~frmHaupt() override;

private:
    void Form_Load();
    void cmdOpen_Click();
    void lstObjekte_Click();

    // Reads the index of sArcPath into the list, the count and sTable.
    void loadArchive();
    void showColumn(int column);

    WindowServices m_services;
    WindowValues m_values;
    EntryTable m_sTable;

    QPushButton *cmdOpen = nullptr;
    ListBox *lstObjekte = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *lblFiles1 = nullptr;
    QLabel *lblFiles2 = nullptr;
    std::array<QLabel *, DetailFieldCount> m_fieldLabels{};
    std::array<TextField *, DetailFieldCount> txtFile{};
};
