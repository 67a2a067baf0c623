#pragma once

#include "copygate.h"
#include "window/listbox.h"
#include "window/textfield.h"
#include "testservices.h"
#include "window/frmhaupt.h"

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
    std::unique_ptr<frmHaupt> window;
    QPushButton *cmdOpen = nullptr;
    ListBox *lstObjekte = nullptr;
    QLabel *lblFiles2 = nullptr;
    std::array<TextField *, 6> txtFile{};
    QMenu *mnuMyPopUp = nullptr;
    QAction *mnuExtract = nullptr;
    QAction *mnuExtractAll = nullptr;
    QAction *mnuExtractTo = nullptr;
    QAction *mnuExtractAllTo = nullptr;
    QAction *mnuPreview = nullptr;

    WindowFixture()
        : WindowFixture(QString())
    {
    }

    // A window whose program directory is programDirectory; when that is empty, dir is.
    explicit WindowFixture(const QString &programDirectory)
        : window(std::make_unique<frmHaupt>(WindowServices{
                .chooseArchive = dialog.service(),
                .messageBox = messages,
                .programDirectory = programDirectory.isEmpty() ? dir.path() : programDirectory,
                .chooseFolder = folders.service(),
                .progressDelay = std::chrono::milliseconds(0),
                .watchCopy = &copy,
        }))
    {
        cmdOpen = window->findChild<QPushButton *>(QStringLiteral("cmdOpen"));
        lstObjekte = window->findChild<ListBox *>(QStringLiteral("lstObjekte"));
        lblFiles2 = window->findChild<QLabel *>(QStringLiteral("lblFiles2"));
        for (int i = 0; i < 6; ++i)
            txtFile[i] = window->findChild<TextField *>(QStringLiteral("txtFile%1").arg(i));
        mnuMyPopUp = window->findChild<QMenu *>(QStringLiteral("mnuMyPopUp"));
        mnuExtract = window->findChild<QAction *>(QStringLiteral("mnuExtract"));
        mnuExtractAll = window->findChild<QAction *>(QStringLiteral("mnuExtractAll"));
        mnuExtractTo = window->findChild<QAction *>(QStringLiteral("mnuExtractTo"));
        mnuExtractAllTo = window->findChild<QAction *>(QStringLiteral("mnuExtractAllTo"));
        mnuPreview = window->findChild<QAction *>(QStringLiteral("mnuPreview"));
    }

    bool complete() const
    {
        return cmdOpen && lstObjekte && lblFiles2 && mnuMyPopUp && mnuExtract && mnuExtractAll
                && mnuExtractTo && mnuExtractAllTo && mnuPreview
                && std::all_of(txtFile.begin(), txtFile.end(), [](auto *field) { return field; });
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Presses "Open ARC file" with the dialog answering path, or cancelling when it is empty.
    void open(const QString &path = QString())
    {
        if (path.isEmpty())
            dialog.cancel();
        else
            dialog.choose(path);
        QTest::mouseClick(cmdOpen, Qt::LeftButton);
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
        return QTest::qWaitFor([this] { return cmdOpen->isEnabled(); }, 30000);
    }

    QPoint rowCenter(int row) const
    {
        return lstObjekte->visualItemRect(lstObjekte->item(row)).center();
    }

    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(lstObjekte->viewport(), button, {}, rowCenter(row));
    }

    QStringList fieldTexts() const
    {
        QStringList texts;
        for (const TextField *field : txtFile)
            texts << field->fieldText();
        return texts;
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < lstObjekte->count(); ++row)
            texts << lstObjekte->item(row)->text();
        return texts;
    }

    QList<int> itemData() const
    {
        QList<int> data;
        for (int row = 0; row < lstObjekte->count(); ++row)
            data << lstObjekte->itemData(row);
        return data;
    }
};
