#include "ansitext.h"

#ifdef Q_OS_WIN
AnsiText::AnsiText()
    : m_decoder(QStringConverter::System)
{
}
#else
AnsiText::AnsiText()
    : m_decoder("windows-1252")
{
}
#endif

QString AnsiText::decode(QByteArrayView bytes)
{
    return m_decoder.decode(bytes);
}

QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    return m_decoder.appendToBuffer(out, bytes);
}
