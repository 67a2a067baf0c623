#include "window/choosefolder.h"

#include <QDir>
#include <QFileDialog>

std::optional<QString> chooseFolder(QWidget *parent, const QString &title, const QString &folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}
