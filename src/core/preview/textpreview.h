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

// Whether start, the first bytes of an entry, looks like text: not empty, no NUL, and at most
// one in a hundred a control character other than tab, line feed, vertical tab, form feed,
// carriage return, the end-of-file mark (0x1A) and escape. Counted in bytes, from 0x80 up
// letters in UTF-8 and in the code pages alike; after a UTF-16 byte order mark, in the
// characters it marks.
bool looksLikeText(QByteArrayView start);

enum class TextEncoding {
    Utf8,
    Utf16LittleEndian,
    Utf16BigEndian,
    AnsiCodePage,  // the system's, other than 1252: what the archive's names are decoded with
    Windows1252,
};

// How the text view names encoding: "UTF-8", "UTF-16, little-endian", "the system's code page
// 932", "Windows-1252".
QString textEncodingName(TextEncoding encoding);

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// bytes as text, the first of these that takes them: UTF-16 when they begin with its byte
// order mark, UTF-8 when they begin with its mark or are valid UTF-8 (malformed sequences
// after a mark become U+FFFD), both without the mark; the system's ANSI code page (AnsiText)
// when each byte belongs to a character of it; Windows-1252. cut says that bytes are only the
// start of the entry: a character that the cut splits at their end then is neither an error
// nor shown.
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
// or a paragraph separator (U+2029, in UTF-8 or UTF-16).
std::optional<TextPreview> readTextPreview(QIODevice &entry);
