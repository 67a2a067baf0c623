#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#ifndef Q_OS_WIN
#include <QStringDecoder>
#endif

// Turns 8-bit text from an archive into characters through a code page: by default the
// system's, the ANSI code page on Windows and Windows-1252 elsewhere; or one that is chosen, by
// its Windows number (932, 1251, 65001 for UTF-8), through the system's converter on Windows and
// Qt's (ICU's) elsewhere. ASCII comes out unchanged, one character per byte; each text is decoded
// on its own, whatever the one before it ended in. Bytes that are no character of a chosen code
// page become what each system's converter makes of them.
class AnsiText
{
    Q_DISABLE_COPY_MOVE(AnsiText)

public:
    // The system's code page.
    AnsiText();
    // The code page of that number, which isAvailable() must know; 0 is the system's.
    explicit AnsiText(unsigned codePage);

    // Whether AnsiText(codePage) can decode: the system has a converter for it.
    static bool isAvailable(unsigned codePage);

    QString decode(QByteArrayView bytes);
    // How many characters decodeInto() may write for bytes.
    qsizetype roomFor(QByteArrayView bytes);
    // Decodes bytes into out, which has room for roomFor(bytes) characters; returns the end.
    QChar *decodeInto(QChar *out, QByteArrayView bytes);
    // bytes as text where each of them belongs to a character of the code page; none where
    // one does not, as a lead byte of a double-byte code page without its second byte.
    std::optional<QString> decodeStrictly(QByteArrayView bytes);

    // The number of the system's code page: its ANSI code page on Windows, 1252 elsewhere.
    static unsigned codePage();

private:
#ifdef Q_OS_WIN
    unsigned m_codePage = 0;  // CP_ACP: the system's
#else
    unsigned m_codePage = 1252;
    std::optional<QStringDecoder> m_decoder;  // for a code page other than Windows-1252
#endif
};
