#include "core/text/namepattern.h"

using namespace Qt::StringLiterals;

QRegularExpression namePattern(const QString &typed)
{
    // A name may hold any character, line breaks too, which "." must match.
    const QRegularExpression::PatternOptions options =
            QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::DotMatchesEverythingOption;
    if (!typed.contains(u'*') && !typed.contains(u'?'))
        return QRegularExpression(QRegularExpression::escape(typed), options);

    QString pattern = typed.startsWith(u'\\') ? QString() : u"\\\\?"_s;
    for (const QChar c : typed) {
        if (c == u'*')
            pattern += u".*"_s;
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QStringView(&c, 1));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
}
