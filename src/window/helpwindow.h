#pragma once

#include <QDialog>

// The short help that F1 shows: what the tool does, its keys, where its files go and its
// version. A window beside the main one, not modal; its text can be selected and copied.
class HelpWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpWindow)

public:
    // programDirectory: where Extract and Extract all write, as the help names it.
    HelpWindow(const QString &programDirectory, QWidget *parent);

    // The help as HTML, with programDirectory quoted as it stands.
    static QString helpText(const QString &programDirectory);
};
