/*
 * Builds the encoding lists and the name lookup from one table of code pages, so that an entry
 * added there reaches them all. The system's code page joins the list at each call, and
 * nameEncodings filters that finished list.
 */
#include "core/text/textencodings.h"

#include "core/platform/ansitext.h"

using namespace Qt::StringLiterals;

namespace {

struct Named
{
    unsigned codePage;
    QString name;
};

const QList<Named> &offered()
{
    static const QList<Named> encodings = {
            {CodePage::Utf8, u"UTF-8"_s},
            {CodePage::Utf16LittleEndian, u"UTF-16 LE"_s},
            {CodePage::Utf16BigEndian, u"UTF-16 BE"_s},
            {CodePage::Windows1252, u"Windows-1252"_s},
            {932, u"Shift-JIS (932)"_s},
            {936, u"GBK (936)"_s},
            {950, u"Big5 (950)"_s},
            // Windows' 949 is EUC-KR with the Hangul syllables it lacks added.
            {949, u"EUC-KR (949)"_s},
    };
    return encodings;
}

} // namespace

QList<unsigned> textEncodings()
{
    QList<unsigned> codePages;
    for (const Named &encoding : offered())
        codePages << encoding.codePage;
    // Keeps the system's page from being listed twice: 1252 adds nothing, while 1251 goes last.
    if (!codePages.contains(AnsiText::codePage()))
        codePages << AnsiText::codePage();
    return codePages;
}

QList<unsigned> nameEncodings()
{
    QList<unsigned> codePages = textEncodings();
    codePages.removeAll(CodePage::Utf16LittleEndian);
    codePages.removeAll(CodePage::Utf16BigEndian);
    return codePages;
}

QString encodingName(unsigned codePage)
{
    for (const Named &encoding : offered()) {
        if (encoding.codePage == codePage)
            return encoding.name;
    }
    // A system page outside the table ends up here.
    return u"Code page %1"_s.arg(codePage);
}
