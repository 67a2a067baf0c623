#include "opendialog.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

// "description|pattern|..." as Qt's name filters "description (patterns)". The appended
// patterns are hidden from view, so each choice reads exactly as its description.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + u" ("_s + patterns + u')';
    }
    return filters;
}

} // namespace

std::optional<Failure> FileOpenDialog::ShowOpen(QWidget *parent)
{
    QFileDialog dialog(parent, DialogTitle, InitDir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Flags & FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFilters(Filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        FileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
        return std::nullopt;
    }
    if (CancelError)
        return Failure{CancelErrorNumber, u"Cancel was selected."_s};
    return std::nullopt;
}
