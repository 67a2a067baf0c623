/*
 * Writes text to the standard streams, each call through a StandardStream of its own;
 * printFailure() ends in printMessage(), and printOutput() reports its own failure that way.
 */
#include "cli/console.h"

#include "core/platform/standardstream.h"

using namespace Qt::StringLiterals;

bool printOutput(const QString &text)
{
    const std::error_code error = StandardStream(StandardStream::Output).write(text);
    if (!error)
        return true;
    printFailure({error.value(), u"The output could not be written to standard output. The system "
                                 u"says: "_s + systemText(error) + u'.'});
    return false;
}

void printMessage(const QString &text)
{
    // Nowhere left to tell of a failure here.
    (void)StandardStream(StandardStream::Error).write(text + u'\n');
}

void printFailure(const Failure &failure)
{
    QString message = failureMessage(failure);
    // Carriage returns before line feeds are dropped, as printMessage() adds a line feed alone.
    message.replace(u"\r\n"_s, u"\n"_s);
    printMessage(message);
}
