#pragma once

#include <QString>

#include <optional>

class QWidget;

// The folder dialog of "Extract to…": modal, titled with what is to be extracted there
// ("Extract \maps\level1.map to"), admitting an existing folder only. It starts in folder.
// The chosen folder, in the system's notation; none when the user cancels.
std::optional<QString> chooseFolder(QWidget *parent, const QString &title, const QString &folder);
