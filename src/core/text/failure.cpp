#include "failure.h"

using namespace Qt::StringLiterals;

Failure systemFailure(std::error_code error)
{
    // The system's messages come in its own 8-bit encoding (the ANSI code page on Windows).
    return {error.value(), QString::fromLocal8Bit(error.message())};
}

QString failureMessage(const Failure &failure)
{
    return u"Error "_s + QString::number(failure.number) + u"\r\n"_s + failure.description;
}
