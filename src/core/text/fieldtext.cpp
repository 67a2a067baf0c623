/*
 * Cuts text at its first NUL and spells out control characters, returning text that needs neither
 * change as it came.
 */
#include "core/text/fieldtext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString textBeforeNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QString characterCode(QChar c)
{
    // Padded to four digits, so a tab (9) gives "U+0009".
    return u"U+"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
}

QString shownText(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isControlCharacter))
        return text;
    QString shown;
    for (const QChar c : text)
        shown += isControlCharacter(c) ? u'[' + characterCode(c) + u']' : QString(c);
    return shown;
}
