#include "window/tooltiptext.h"

#include <QHelpEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

void showTextToolTip(const QHelpEvent &help, QWidget *widget, const QRect &area, const QString &text)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help.globalPos(), u"<p style='white-space:pre'>"_s + text.toHtmlEscaped() + u"</p>"_s,
                           widget, area);
}
