#include "ansitext.h"

#include "text/windows1252.h"

#ifdef Q_OS_WIN
AnsiText::AnsiText()
    : m_decoder(QStringConverter::System)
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
#else
// A table rather than the system's converters: they need ICU for Windows-1252, which a Qt may
// be built without.
AnsiText::AnsiText() = default;

QString AnsiText::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    decodeWindows1252(text.data(), bytes);
    return text;
}

QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    return decodeWindows1252(out, bytes);
}
#endif
