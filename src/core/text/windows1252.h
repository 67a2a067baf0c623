#pragma once

#include <QByteArrayView>
#include <QChar>

// Windows-1252, the code page of Western European Windows: Latin-1 except for 0x80 to 0x9F,
// which hold the euro sign, curly quotes, dashes and a few letters. Its five unassigned bytes
// stay the control characters of their value, one character per byte as everywhere else.
QChar windows1252Char(unsigned char byte);

// Decodes bytes into out, which has room for bytes.size() characters; returns the end.
QChar *decodeWindows1252(QChar *out, QByteArrayView bytes);
