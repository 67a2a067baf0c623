#pragma once

#include "copygate.h"
#ifndef Q_OS_WIN
#include "core/dragout/dragfolders.h"
#endif
#include "window/entrylist.h"
#include "window/textfield.h"
#include "testservices.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <chrono>
#include <memory>

// A main window over stand-in services, with a temporary program directory, and its controls
// found the way a test reaches them: by object name. Its progress dialog shows as soon as a
// copy starts.
struct WindowFixture
{
    QTemporaryDir dir;
    ScriptedArchiveChooser dialog;
    ScriptedFolderChooser folders;
    RecordingMessageBox messages;
    CopyGate copy;
#ifndef Q_OS_WIN
    DragFolders dragFolders;
#endif
    std::unique_ptr<MainWindow> window;
    QPushButton *openButton = nullptr;
    EntryList *entryList = nullptr;
    QLabel *fileCount = nullptr;
    std::array<TextField *, 6> detailFields{};
    QMenu *entryMenu = nullptr;
    QAction *extractAction = nullptr;
    QAction *extractAllAction = nullptr;
    QAction *extractToAction = nullptr;
    QAction *extractAllToAction = nullptr;
    QAction *previewAction = nullptr;

    WindowFixture()
        : WindowFixture(QString())
    {
    }

    // A window whose program directory is programDirectory; when that is empty, dir is. Its
    // previews' images are decoded by decoder; its drags are extracted as they start, for the
    // drop target to copy, up to listedDragLimit.
    explicit WindowFixture(const QString &programDirectory,
                           const DecoderProgram &decoder = builtDecoder(),
                           [[maybe_unused]] const ListedDragLimit &listedDragLimit = {})
        : window(std::make_unique<MainWindow>(WindowServices{
                .chooseArchive = dialog.service(),
                .messageBox = messages,
                .programDirectory = programDirectory.isEmpty() ? dir.path() : programDirectory,
                .chooseFolder = folders.service(),
                .progressDelay = std::chrono::milliseconds(0),
                .watchCopy = &copy,
                .settingsFolders = {.home = path(QStringLiteral("home")),
                                    .folders = {path(QStringLiteral("home/.config"))}},
                .decoder = decoder,
#ifndef Q_OS_WIN
                .drag = {.folders = &dragFolders, .listedLimit = listedDragLimit},
#endif
        }))
    {
        openButton = window->findChild<QPushButton *>(QStringLiteral("openButton"));
        entryList = window->findChild<EntryList *>(QStringLiteral("entryList"));
        fileCount = window->findChild<QLabel *>(QStringLiteral("fileCount"));
        for (int i = 0; i < 6; ++i)
            detailFields[i] = window->findChild<TextField *>(QStringLiteral("detailField%1").arg(i));
        entryMenu = window->findChild<QMenu *>(QStringLiteral("entryMenu"));
        extractAction = window->findChild<QAction *>(QStringLiteral("extractAction"));
        extractAllAction = window->findChild<QAction *>(QStringLiteral("extractAllAction"));
        extractToAction = window->findChild<QAction *>(QStringLiteral("extractToAction"));
        extractAllToAction = window->findChild<QAction *>(QStringLiteral("extractAllToAction"));
        previewAction = window->findChild<QAction *>(QStringLiteral("previewAction"));
    }

    bool complete() const
    {
        return openButton && entryList && fileCount && entryMenu && extractAction && extractAllAction
                && extractToAction && extractAllToAction && previewAction
                && std::all_of(detailFields.begin(), detailFields.end(), [](auto *field) { return field; });
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    // The window's home folder is "home" in dir, with its settings folder "home/.config";
    // neither is made.

    // Presses "Open ARC file" with the dialog answering path, or cancelling when it is empty.
    void open(const QString &path = QString())
    {
        if (path.isEmpty())
            dialog.cancel();
        else
            dialog.choose(path);
        QTest::mouseClick(openButton, Qt::LeftButton);
    }

    // Chooses action and waits until the copy it started, if any, has ended and the window is
    // ready again; false when that took longer than half a minute.
    [[nodiscard]] bool run(QAction *action)
    {
        action->trigger();
        return copyEnded();
    }

    [[nodiscard]] bool copyEnded()
    {
        return QTest::qWaitFor([this] { return openButton->isEnabled(); }, 30000);
    }

    QModelIndex rowIndex(int row) const { return entryList->model()->index(row, 0); }

    QRect rowRect(int row) const { return entryList->visualRect(rowIndex(row)); }

    QPoint rowCenter(int row) const { return rowRect(row).center(); }

    // As the keyboard moves to a row: it becomes the current and the selected one.
    void setCurrentRow(int row) { entryList->setCurrentIndex(rowIndex(row)); }

    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(entryList->viewport(), button, {}, rowCenter(row));
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (const TextField *field : detailFields)
            texts << field->fieldText();
        return texts;
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < entryList->count(); ++row)
            texts << rowIndex(row).data().toString();
        return texts;
    }

    QList<int> itemData() const
    {
        QList<int> data;
        for (int row = 0; row < entryList->count(); ++row)
            data << entryList->itemData(row);
        return data;
    }
};
