#include "window/messagebox.h"

#include <QMessageBox>
#include <QWidget>

namespace {

void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    const QString title = parent ? parent->window()->windowTitle() : QString();
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Texts quote names from archives: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void WindowMessageBox::showFailure(QWidget *parent, const Failure &failure)
{
    show(parent, QMessageBox::Critical, failureMessage(failure));
}

void WindowMessageBox::showInformation(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, text);
}
