#include "window/choosefolder.h"

#include <QDir>
#include <QFileDialog>

std::optional<QString> chooseFolder(QWidget *parent, const QString &folder)
{
    const QString title = parent ? parent->window()->windowTitle() : QString();
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}
