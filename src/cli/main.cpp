/*
 * Starts the console tool: it prepares the process, then hands the full argument list to the
 * command named first and returns that command's exit status. The version and help texts are
 * handled here, as is a missing or unknown command. The preparation has to keep its order, because
 * the library search and the logging rules must be settled before the QCoreApplication exists.
 */
#include "cli/catcommand.h"
#include "cli/checkcommand.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/extractcommand.h"
#include "cli/listcommand.h"
#include "core/platform/loggingrules.h"
#ifdef Q_OS_WIN
#include "core/platform/dllsearch.h"
#endif

#include <QCoreApplication>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QString versionText()
{
    return u"%1 %2\n"_s.arg(programName(), QCoreApplication::applicationVersion());
}

QString helpText()
{
    // Repeats in brief what the commands' own help says, so a changed option or exit status has to
    // be changed here as well.
    return u"Usage: %1 COMMAND [options] ARCHIVE ...\n"
           u"Lists, checks and extracts the entries of an ARC archive of the game Veltrane, by "
           u"the rules of the Veltrane PC ARC Extractor's window.\n"
           u"\n"
           u"Commands:\n"
           u"  list ARCHIVE              the entries' names, one a line; --long, --format tsv|json\n"
           u"  check ARCHIVE             what is wrong with the entries, as the index window shows it\n"
           u"  cat ARCHIVE ENTRY         one entry's stored bytes to standard output\n"
           u"  extract ARCHIVE [PATTERN...] [-o FOLDER] [--jobs N] [--dry-run]\n"
           u"                            every entry, or those a PATTERN finds, into FOLDER\n"
           u"                            (by default the current folder)\n"
           u"\n"
           u"Every command takes --names-as CODEPAGE and --help, which tells more of it.\n"
           u"  -h, --help                this text\n"
           u"  --version                 the tool's version\n"
           u"\n"
           u"Exit status:\n"
           u"  0    everything was done\n"
           u"  1    some entries were refused or failed; check found problems\n"
           u"  2    the command line is wrong\n"
           u"  3    the archive cannot be read, or it changed while it was read\n"
           u"  130  cancelled with Ctrl+C\n"_s.arg(programName());
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Before Qt loads anything: no library from the current folder, where extraction writes.
    if (const std::error_code unrestricted = restrictLibrarySearch()) {
        // The tool ends here rather than run with an unrestricted library search. No
        // QCoreApplication exists yet at this point.
        printFailure({unrestricted.value(), systemText(unrestricted) + u'.'});
        return ExitSomeFailed;
    }
#endif
    // Comes before the application object is made, so that the rules are in place when Qt starts
    // up.
    readLoggingRulesWithoutTheUsers();
    QCoreApplication app(argc, argv);
    // The name and version are set before any command runs, as versionText reads the version back
    // from the application.
    QCoreApplication::setApplicationName(programName());
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
    // On Windows from the system's UTF-16 command line, so that any name reaches the tool.
    const QStringList arguments = QCoreApplication::arguments();

    // Each function gets the whole list, with the program and the command's name still in front,
    // and skips those two itself.
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
            {u"list"_s, runList},
            {u"check"_s, runCheck},
            {u"cat"_s, runCat},
            {u"extract"_s, runExtract},
    };
    // value(1) gives an empty string when there is no argument, where at(1) would be out of range.
    // The empty string matches no command and leads to the first of the two messages below.
    const QString command = arguments.value(1);
    if (const auto found = commands.find(command); found != commands.end())
        return found->second(arguments);
    // A failed write counts as a failure even for these texts, so a script does not take a cut-off
    // output for a complete one.
    if (command == u"--version"_s)
        return printOutput(versionText()) ? ExitDone : ExitSomeFailed;
    if (command == u"--help"_s || command == u"-h"_s || command == u"help"_s)
        return printOutput(helpText()) ? ExitDone : ExitSomeFailed;
    // The second message fills both places in a single arg call. Chained calls would also replace
    // a \"%1\" that the user typed as part of the command.
    printMessage(command.isEmpty()
                         ? u"%1: give a command: list, check, cat or extract.\nSee \"%1 --help\"."_s
                                   .arg(programName())
                         : u"%1: \"%2\" is no command: list, check, cat or extract.\nSee \"%1 "
                           u"--help\"."_s.arg(programName(), command));
    return ExitUsage;
}
