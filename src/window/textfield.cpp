#include "window/textfield.h"

#include "core/text/fieldtext.h"
#include "window/tooltiptext.h"

#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionFrame>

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

bool TextField::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QLineEdit::event(event);
    showTextToolTip(*static_cast<QHelpEvent *>(event), this, rect(), textFits() ? QString() : text());
    return true;
}

bool TextField::textFits() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                   .marginsRemoved(textMargins());
    // QLineEdit keeps 2 pixels free on either side of its text.
    return fontMetrics().horizontalAdvance(text()) <= contents.width() - 4;
}
