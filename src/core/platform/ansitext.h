#pragma once

#include <QByteArrayView>
#include <QString>
#ifndef Q_OS_WIN
#include <QStringDecoder>
#endif

// Turns 8-bit text from an archive into characters: through the ANSI code page on Windows, as
// Windows-1252 elsewhere. ASCII comes out unchanged, one character per byte, NULs included.
// Each call decodes its bytes on their own: a lead byte of a double-byte code page at the end
// of one name never combines with the first byte of the next.
// Make one per load: setting up the decoder costs more than decoding a name.
class AnsiText
{
public:
    AnsiText();

    QString decode(QByteArrayView bytes);
    // Decodes bytes into out, which has room for bytes.size() characters; returns the end.
    QChar *decodeInto(QChar *out, QByteArrayView bytes);

private:
#ifndef Q_OS_WIN
    QStringDecoder m_decoder;
#endif
};
