#pragma once

#include "text/failure.h"

#include <QString>

#include <optional>

class QWidget;

// The modal file-open dialog, set up through its properties before ShowOpen.
// Tests replace it with a scripted stand-in.
class OpenDialog
{
public:
    // Flags: only an existing file may be chosen.
    static constexpr int FileMustExist = 4096;

    // The error a cancel gives when CancelError is set.
    static constexpr int CancelErrorNumber = 32755;

    virtual ~OpenDialog() = default;

    bool CancelError = false;
    QString DialogTitle;
    QString InitDir;
    QString Filter;  // "description|pattern|description|pattern", the first one selected
    int Flags = 0;
    QString FileName;

    // Shows the dialog and sets FileName to the chosen file. A cancel leaves FileName as it
    // was and, with CancelError set, is a failure.
    virtual std::optional<Failure> ShowOpen(QWidget *parent) = 0;
};

// The open dialog over QFileDialog.
class FileOpenDialog final : public OpenDialog
{
public:
    std::optional<Failure> ShowOpen(QWidget *parent) override;
};
