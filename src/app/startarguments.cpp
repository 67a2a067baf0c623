/*
 * Sorts the command line into a request and file names, and supplies the texts that main prints or
 * shows in a message box instead of opening the window.
 */
#include "app/startarguments.h"

using namespace Qt::StringLiterals;

// The list must come without the program's name, which would land among the files.
StartArguments readStartArguments(const QStringList &arguments)
{
    StartArguments start;
    // Cleared by the first "--", which is itself dropped: "-- --help --" yields the files "--help"
    // and "--".
    bool options = true;
    for (const QString &argument : arguments) {
        if (options && argument == u"--"_s)
            options = false;
        else if (options && (argument == u"--help"_s || argument == u"-h"_s))
            start.request = StartArguments::Help;
        else if (options && argument == u"--version"_s && start.request != StartArguments::Help)
            start.request = StartArguments::Version;
        else
            start.files << argument;
    }
    return start;
}

QString startHelpText()
{
    return u"Usage: veltrane [options] [ARCHIVE]\n"
           u"Opens the window of the Veltrane PC ARC Extractor, and in it ARCHIVE, an ARC\n"
           u"archive of the game Veltrane, when one is named.\n"
           u"\n"
           u"Options:\n"
           u"  -h, --help  shows this text\n"
           u"  --version   shows the tool's version\n"
           u"  --          ends the options: what follows is the archive's name, also\n"
           u"              where it starts with \"-\"\n"
           u"\n"
           u"Any other argument is taken for the archive's name, \"-reverse\" too.\n"
           u"To list, check and extract from the command line, use veltrane-cli.\n"_s;
}

QString versionText()
{
    // The macro must be a string literal, as QStringLiteral needs one; main trims the newline for
    // the message box.
    return u"Veltrane PC ARC Extractor %1\n"_s.arg(QStringLiteral(VELTRANE_VERSION));
}
