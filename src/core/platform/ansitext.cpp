#include "core/platform/ansitext.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include "core/text/windows1252.h"
#endif

QString AnsiText::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    text.truncate(decodeInto(text.data(), bytes) - text.constData());
    return text;
}

#ifdef Q_OS_WIN
// The system's own conversion, call by call: Qt's decoder for the ANSI code page keeps a lead
// byte from one call for the next, and drops a NUL at the end of the bytes.
QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return out;
    // No ANSI code page makes more UTF-16 units than bytes, so the room given always suffices
    // and the conversion cannot fail; bytes that are no character become the code page's
    // default character. The names and signatures are a few dozen bytes long.
    const int size = int(bytes.size());
    return out + ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size,
                                       reinterpret_cast<wchar_t *>(out), size);
}

std::optional<QString> AnsiText::decodeStrictly(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    QString text(bytes.size(), Qt::Uninitialized);
    const int size = int(bytes.size());
    const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                             reinterpret_cast<wchar_t *>(text.data()), size);
    if (length == 0)
        return std::nullopt;
    text.truncate(length);
    return text;
}

unsigned AnsiText::codePage()
{
    return ::GetACP();
}
#else
// A table rather than the system's converters: they need ICU for Windows-1252, which a Qt may
// be built without.
QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    return decodeWindows1252(out, bytes);
}

// Every byte is a character of Windows-1252 here.
std::optional<QString> AnsiText::decodeStrictly(QByteArrayView bytes)
{
    return decode(bytes);
}

unsigned AnsiText::codePage()
{
    return 1252;
}
#endif
