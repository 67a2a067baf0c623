#include "messagebox.h"

#include <QMessageBox>
#include <QWidget>

void CriticalMessageBox::showFailure(QWidget *parent, const Failure &failure)
{
    const QString title = parent ? parent->window()->windowTitle() : QString();
    QMessageBox box(QMessageBox::Critical, title, failureMessage(failure), QMessageBox::Ok, parent);
    // Descriptions quote names from archives: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
