#pragma once

#include <QList>
#include <QString>

// The encodings the tool decodes text and names in, each by its Windows code page number, as
// AnsiText takes them: the numbers Windows gives UTF-16 and UTF-8 among them.
namespace CodePage {
constexpr unsigned Utf16LittleEndian = 1200;
constexpr unsigned Utf16BigEndian = 1201;
constexpr unsigned Windows1252 = 1252;
constexpr unsigned Utf8 = 65001;
} // namespace CodePage

// The encodings the text view offers, in the order offered: UTF-8, UTF-16 LE and BE,
// Windows-1252, Shift-JIS (932), GBK (936), Big5 (950), EUC-KR (949), and last the system's
// code page where it is none of them.
QList<unsigned> textEncodings();
// Those the entries' names can be decoded in: the same without UTF-16, in which a name could
// not be told from its NUL filling.
QList<unsigned> nameEncodings();

// How the tool names codePage: "UTF-8", "UTF-16 LE", "Windows-1252", "Shift-JIS (932)", ...;
// another as "Code page 1251".
QString encodingName(unsigned codePage);
