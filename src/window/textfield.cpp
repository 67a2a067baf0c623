#include "textfield.h"

#include "text/fieldtext.h"

TextField::TextField(QWidget *parent)
    : QLineEdit(parent)
{
}

void TextField::setFieldText(const QString &text)
{
    setText(textBeforeNul(text));
    // Shows a long name from its start, not from its end.
    setCursorPosition(0);
}

QString TextField::fieldText() const
{
    return text();
}
