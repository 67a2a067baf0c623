#include "core/failure.h"

using namespace Qt::StringLiterals;

Failure systemFailure(std::error_code error, const QString &path)
{
    // The system's messages come in its own 8-bit encoding (the ANSI code page on Windows);
    // Windows ends its with a full stop and a line break.
    QString text = QString::fromLocal8Bit(error.message()).trimmed();
    if (path.isEmpty())
        return {error.value(), text};
    if (text.endsWith(u'.'))
        text.chop(1);
    return {error.value(), text + u": "_s + path};
}

QString failureMessage(const Failure &failure)
{
    return u"Error "_s + QString::number(failure.number) + u"\r\n"_s + failure.description;
}
