#pragma once

#include "core/failure.h"

class QWidget;

// The message boxes: modal, one OK button, titled with the parent window's caption. Tests
// replace them with a recorder.
class MessageBox
{
public:
    virtual ~MessageBox() = default;

    // Shows failureMessage(failure) with the critical (stop) icon.
    virtual void showFailure(QWidget *parent, const Failure &failure) = 0;
    // Shows text with the information icon.
    virtual void showInformation(QWidget *parent, const QString &text) = 0;
};

// The message boxes over QMessageBox.
class WindowMessageBox final : public MessageBox
{
public:
    void showFailure(QWidget *parent, const Failure &failure) override;
    void showInformation(QWidget *parent, const QString &text) override;
};
