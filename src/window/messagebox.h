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
    // The same, with details (one failure a line, say) behind the box's "Show Details..."
    // button, where they can be selected and copied.
    virtual void showFailureWithDetails(QWidget *parent, const Failure &failure,
                                        const QString &details) = 0;
    // Shows text with the information icon.
    virtual void showInformation(QWidget *parent, const QString &text) = 0;
    // Asks, with the warning icon, whether to extract where text says, details behind "Show
    // Details...": true for "Extract anyway", false for "Cancel", which Escape chooses.
    virtual bool askToExtractAnyway(QWidget *parent, const QString &text,
                                    const QString &details) = 0;
    // Shows failureMessage(failure) with the critical icon and, beside Cancel, a button titled
    // offer, the thing the user may do instead: true when the user chooses it.
    virtual bool offerInstead(QWidget *parent, const Failure &failure, const QString &offer) = 0;
};

// The message boxes over QMessageBox. A quoted path in a message breaks across lines only
// after one of its separators, never inside a name; Ctrl+C copies the message and its
// details as they are.
class WindowMessageBox final : public MessageBox
{
public:
    void showFailure(QWidget *parent, const Failure &failure) override;
    void showFailureWithDetails(QWidget *parent, const Failure &failure,
                                const QString &details) override;
    void showInformation(QWidget *parent, const QString &text) override;
    bool askToExtractAnyway(QWidget *parent, const QString &text,
                            const QString &details) override;
    bool offerInstead(QWidget *parent, const Failure &failure, const QString &offer) override;
};
