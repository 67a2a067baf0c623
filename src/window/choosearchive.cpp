#include "window/choosearchive.h"

#include <QDir>
#include <QFileDialog>

using namespace Qt::StringLiterals;

std::optional<QString> chooseArchive(QWidget *parent, const QString &folder, const QString &preset)
{
    QFileDialog dialog(parent, u"Veltrane ARC öffnen"_s, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Each choice is its description, "Veltrane Archiv (*.arc)" or "All files (*.*)", followed
    // by its patterns, which the dialog hides from view.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = {u"Veltrane Archiv (*.arc) (*.arc)"_s, u"All files (*.*) (*.*)"_s};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (!preset.isEmpty())
        dialog.selectFile(preset);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}
