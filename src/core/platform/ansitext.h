#pragma once

#include <QByteArrayView>
#include <QString>
#ifdef Q_OS_WIN
#include <QStringDecoder>
#endif

// Turns 8-bit text from an archive into characters: through the ANSI code page on Windows, as
// Windows-1252 elsewhere. ASCII comes out unchanged, one character per byte.
// Make one per load: setting up the decoder costs more than decoding a name.
class AnsiText
{
public:
    AnsiText();

    QString decode(QByteArrayView bytes);
    // Decodes bytes into out, which has room for bytes.size() characters; returns the end.
    QChar *decodeInto(QChar *out, QByteArrayView bytes);

#ifdef Q_OS_WIN
private:
    QStringDecoder m_decoder;
#endif
};
