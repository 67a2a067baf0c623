#include "core/extract/entryname.h"

#include "core/platform/paths.h"
#include "core/text/fieldtext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN
constexpr bool WindowsNames = true;
#else
constexpr bool WindowsNames = false;
#endif

bool isDeviceName(const QString &part)
{
    // The device is named by what comes before the first dot, whatever follows it.
    QString stem = part.left(part.indexOf(u'.'));
    while (stem.endsWith(u' '))
        stem.chop(1);
    stem = stem.toUpper();
    if (stem == u"CON"_s || stem == u"PRN"_s || stem == u"AUX"_s || stem == u"NUL"_s
        || stem == u"CONIN$"_s || stem == u"CONOUT$"_s)
        return true;
    if (stem.size() != 4 || !(stem.startsWith(u"COM"_s) || stem.startsWith(u"LPT"_s)))
        return false;
    // Windows counts the superscript digits as port numbers too.
    const QChar digit = stem.back();
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2'
            || digit == u'\u00B3';
}

} // namespace

QString windowsNameProblem(const QString &part)
{
    if (isDeviceName(part))
        return u"\"%1\" is the name of a device on Windows, which would receive the bytes"_s.arg(part);
    if (part.size() >= 2 && part[1] == u':' && part[0].isLetter() && part[0].unicode() < 0x80) {
        return u"\"%1\" names a drive on Windows, which would lead out of the folder it is "
               u"extracted to"_s.arg(part.left(2));
    }
    for (const QChar c : part) {
        if (c == u':')
            return u"its \":\" would write into a hidden stream of a file on Windows"_s;
        if (c == u'"')
            return u"Windows does not allow a double quote in names"_s;
        if (QStringView(u"<>|?*").contains(c))
            return u"Windows does not allow the character \"%1\" in names"_s.arg(c);
    }
    if (part.endsWith(u'.') || part.endsWith(u' '))
        return u"Windows drops the dot or space at the end of \"%1\", so it would be another name"_s.arg(part);
    return QString();
}

std::variant<EntryName, Failure> EntryName::parse(const QString &fileNameText)
{
    const auto refused = [&](const QString &why) {
        return Failure{NameRefused,
                       u"The name \"%1\" is refused: %2."_s.arg(shownText(fileNameText), why)};
    };
    // The system would see a name only up to a NUL, and no file's name needs a control character.
    if (const auto control = std::find_if(fileNameText.cbegin(), fileNameText.cend(),
                                          isControlCharacter);
        control != fileNameText.cend()) {
        return refused(u"the \"Filename:\" field holds the control character %1, which no "
                       u"file name may hold"_s.arg(characterCode(*control)));
    }
    QStringList parts;
    parts.reserve(1 + std::count_if(fileNameText.cbegin(), fileNameText.cend(), [](QChar c) {
                          return c == u'\\' || c == u'/';
                      }));
    qsizetype start = 0;
    for (qsizetype i = 0; i <= fileNameText.size(); ++i) {
        if (i < fileNameText.size() && fileNameText[i] != u'\\' && fileNameText[i] != u'/')
            continue;
        const QString part = fileNameText.sliced(start, i - start);
        start = i + 1;
        if (part == u".."_s)
            return refused(u"its \"..\" would lead out of the folder it is extracted to"_s);
        const bool last = i == fileNameText.size();
        if (part.isEmpty() || part == u"."_s) {
            if (last)
                return refused(u"it names a folder, not a file"_s);
            continue;
        }
        if (!isExactFileSystemName(part)) {
            return refused(u"the file system would be handed another name than \"%1\""_s.arg(
                    part));
        }
        parts << part;
    }
    if constexpr (WindowsNames) {
        for (const QString &part : std::as_const(parts)) {
            if (const QString problem = windowsNameProblem(part); !problem.isEmpty())
                return refused(problem);
        }
    }
    return EntryName(std::move(parts));
}

QString EntryName::partKey(const QString &part)
{
    qsizetype end = part.size();
    while (end > 0 && (part[end - 1] == u'.' || part[end - 1] == u' '))
        --end;
    // Most parts are their own key already: shared, not made again.
    const bool folded = std::all_of(part.cbegin(), part.cbegin() + end, [](QChar c) {
        return c.unicode() < 0x80 && (c.unicode() < u'A' || c.unicode() > u'Z');
    });
    if (folded)
        return end == part.size() ? part : part.left(end);
    return part.left(end).toCaseFolded();
}

QString EntryName::key() const
{
    QString key;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (i > 0)
            key += u'/';
        key += partKey(m_parts[i]);
    }
    return key;
}
