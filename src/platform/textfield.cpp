#include "textfield.h"

#include "fieldtext.h"

TextField::TextField(QWidget *parent)
    : QLineEdit(parent)
{
}

void TextField::setFieldText(const QString &text)
{
    setText(textBeforeNul(text));
}

QString TextField::fieldText() const
{
    return text();
}
