#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

class QIODevice;

// What the text view shows of an entry that looks like text.

// How much of an entry the decision looks at, and how much of a text entry is shown: its first
// megabyte, of that no more than TextShownLines lines. The text view lays out every line on the
// window's thread: a megabyte of line breaks takes it 2.4 s.
constexpr qint64 TextSampleBytes = qint64(64) << 10;
constexpr qint64 TextShownBytes = qint64(1) << 20;
constexpr qsizetype TextShownLines = 32768;

// Whether start, the first bytes of an entry, looks like text: not empty, no NUL byte, and at
// most one byte in a hundred a control character other than tab, line feed, vertical tab,
// form feed, carriage return, the end-of-file mark (0x1A) and escape. Bytes from 0x80 up do
// not count: they are letters in UTF-8 and in Windows-1252 alike.
bool looksLikeText(QByteArrayView start);

enum class TextEncoding { Utf8, Windows1252 };

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// bytes as text: UTF-8, without its byte order mark, when they begin with one or are valid
// UTF-8 (malformed sequences after a mark become U+FFFD); otherwise Windows-1252. cut says
// that bytes are only the start of the entry: a UTF-8 character that the cut splits at their
// end then is neither an error nor shown.
DecodedText decodeText(QByteArrayView bytes, bool cut);

// The longest line the text view lays out: one of a megabyte takes it seconds at every resize.
constexpr qsizetype TextLineLimit = 4096;

// text with a line break after every TextLineLimit characters of a longer line; a character
// of two UTF-16 units is not split. Lines end as for readTextPreview().
QString breakLongLines(const QString &text);

struct TextPreview
{
    DecodedText decoded;     // its long lines broken
    qint64 shownBytes = 0;   // of the entry's first bytes
    bool cut = false;        // the entry is longer than what is shown
    bool linesBroken = false;
};

// Reads the first TextShownBytes of entry, from its start, when its first TextSampleBytes look
// like text, and keeps the first TextShownLines lines of them; none when they do not or cannot
// be read. A line ends, as the text view ends it, with a line feed, a carriage return, both,
// or a paragraph separator (U+2029, in UTF-8).
std::optional<TextPreview> readTextPreview(QIODevice &entry);
