#include "ansitext.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

// The system's own conversion, call by call: Qt's decoder for the ANSI code page keeps a lead
// byte from one call for the next, and drops a NUL at the end of the bytes.
AnsiText::AnsiText() = default;

QString AnsiText::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    text.truncate(decodeInto(text.data(), bytes) - text.constData());
    return text;
}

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
#else
AnsiText::AnsiText()
    : m_decoder("windows-1252")
{
}

QString AnsiText::decode(QByteArrayView bytes)
{
    return m_decoder.decode(bytes);
}

QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    return m_decoder.appendToBuffer(out, bytes);
}
#endif
