#include "messagebox.h"

#include <QMessageBox>
#include <QWidget>

void CriticalMessageBox::showFailure(QWidget *parent, const Failure &failure)
{
    const QString title = parent ? parent->window()->windowTitle() : QString();
    QMessageBox::critical(parent, title, failureMessage(failure));
}
