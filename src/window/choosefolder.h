#pragma once

#include <QString>

#include <optional>

class QWidget;

// The folder dialog of "Extract to…": modal, titled with the parent window's caption, admitting
// an existing folder only. It starts in folder. The chosen folder, in the system's notation;
// none when the user cancels.
std::optional<QString> chooseFolder(QWidget *parent, const QString &folder);
