/*
 * Gives a command its shared options, its help and its usage errors. The constructor sets up the
 * parser, the command adds its own options and arguments through parser(), and parse() then reads
 * the line; namesCodePage() stays 0 until that has accepted a code page. A status from parse()
 * means the command must return it at once, no status that it may go on.
 */
#include "cli/commandline.h"

#include "cli/console.h"
#include "cli/exitstatus.h"
#include "core/platform/ansitext.h"

using namespace Qt::StringLiterals;

namespace {

const QString CodePages = u"1252 (Western European), 1250 (Central European), 1251 (Cyrillic), "
                          u"1253 (Greek), 932 (Japanese), 936 (Simplified Chinese), 949 "
                          u"(Korean), 950 (Traditional Chinese), 437 and 850 (DOS), 65001 "
                          u"(UTF-8)"_s;

// text broken into lines of at most width characters, between words.
QString wrapped(const QString &text, qsizetype width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space between: at width 79 a line of 75 takes a word of 3 but not one of 4.
        // A word longer than width stands alone, unbroken.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : u" "_s) + word;
    }
    lines << line;
    return lines.join(u'\n');
}

} // namespace

QString programName()
{
    return u"veltrane-cli"_s;
}

CommandLine::CommandLine(const QString &name, const QString &syntax, const QString &description,
                         const QString &exitStatus)
    : m_help({u"h"_s, u"help"_s}, u"Shows this help."_s)
    , m_namesAs(u"names-as"_s,
                u"Decodes the entries' names through the Windows code page of that number, as "
                u"the game's system would: %1. By default %2."_s.arg(
                        CodePages,
#ifdef Q_OS_WIN
                        u"the system's ANSI code page"_s
#else
                        u"1252"_s
#endif
                        ),
                u"code page"_s)
    , m_name(name)
    , m_syntax(syntax)
    , m_exitStatus(exitStatus)
{
    m_parser.setApplicationDescription(wrapped(description, 79));
    m_parser.addOptions({m_help, m_namesAs});
}

std::optional<int> CommandLine::parse(const QStringList &arguments)
{
    // The command's name is no argument of its own.
    QStringList line = arguments;
    if (line.size() > 1)
        line.removeAt(1);
    // parse() only reports an error, where process() would end the program itself. --help is
    // looked at after it, so an unknown option wins over the help.
    if (!m_parser.parse(line))
        return usageError(m_parser.errorText());
    if (m_parser.isSet(m_help))
        return printOutput(helpText()) ? ExitDone : ExitSomeFailed;
    if (m_parser.isSet(m_namesAs)) {
        bool isNumber = false;
        const QString given = m_parser.value(m_namesAs);
        const unsigned codePage = given.toUInt(&isNumber);
        // Text that is no number leaves isNumber false; m_namesCodePage is set just when both
        // tests pass.
        if (!isNumber || !AnsiText::isAvailable(codePage)) {
            return usageError(u"The code page \"%1\" is not one this system can decode. Give a "
                              u"Windows code page by its number: %2."_s.arg(given, CodePages));
        }
        m_namesCodePage = codePage;
    }
    return std::nullopt;
}

int CommandLine::usageError(const QString &what) const
{
    printMessage(u"%1 %2: %3\nSee \"%1 %2 --help\"."_s.arg(programName(), m_name, what));
    return ExitUsage;
}

QString CommandLine::helpText() const
{
    // Qt's text after its own usage line: the description, the options and the arguments.
    QString text = m_parser.helpText();
    // Without a line end indexOf() gives -1, and removing 0 characters leaves the text whole.
    text.remove(0, text.indexOf(u'\n') + 1);
    // All five are filled in one pass, so a "%1" inside the text is not replaced.
    return u"Usage: %1 %2 %3\n%4\nExit status:\n%5"_s.arg(programName(), m_name, m_syntax, text,
                                                           m_exitStatus);
}
