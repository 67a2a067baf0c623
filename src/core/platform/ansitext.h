#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Turns 8-bit text from an archive into characters: through the ANSI code page on Windows, as
// Windows-1252 elsewhere. ASCII comes out unchanged, one character per byte; each text is
// decoded on its own, whatever the one before it ended in.
class AnsiText
{
public:
    QString decode(QByteArrayView bytes);
    // Decodes bytes into out, which has room for bytes.size() characters; returns the end.
    QChar *decodeInto(QChar *out, QByteArrayView bytes);
    // bytes as text where each of them belongs to a character of the code page; none where
    // one does not, as a lead byte of a double-byte code page without its second byte.
    std::optional<QString> decodeStrictly(QByteArrayView bytes);

    // The number of the code page: the system's ANSI code page on Windows, 1252 elsewhere.
    static unsigned codePage();
};
