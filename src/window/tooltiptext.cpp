#include "window/tooltiptext.h"

using namespace Qt::StringLiterals;

QString toolTipText(const QString &text)
{
    return u"<p style='white-space:pre'>"_s + text.toHtmlEscaped() + u"</p>"_s;
}
