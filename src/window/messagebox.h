#pragma once

#include "text/failure.h"

class QWidget;

// The critical message box: stop icon, one OK button, modal. Tests replace it with a recorder.
class MessageBox
{
public:
    virtual ~MessageBox() = default;

    // Shows failureMessage(failure).
    virtual void showFailure(QWidget *parent, const Failure &failure) = 0;
};

// The message box over QMessageBox, titled with its parent window's caption.
class CriticalMessageBox final : public MessageBox
{
public:
    void showFailure(QWidget *parent, const Failure &failure) override;
};
