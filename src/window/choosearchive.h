#pragma once

#include <QString>

#include <optional>

class QWidget;

// The open dialog: modal, titled "Veltrane ARC öffnen", offering archives (*.arc) and then all
// files, admitting an existing file only. It starts in folder with preset, the name of a file
// there, chosen. The chosen file, in the system's notation; none when the user cancels.
std::optional<QString> chooseArchive(QWidget *parent, const QString &folder, const QString &preset);
