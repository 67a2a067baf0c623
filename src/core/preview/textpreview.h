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

// The encoding the text view first decodes bytes in, by its code page number (see
// textEncodings()): UTF-16 when they begin with its byte order mark; UTF-8 when they begin with
// its mark or are valid UTF-8; the names' code page, namesCodePage (one that AnsiText knows, 0
// for the system's), when each byte belongs to a character of it; else Windows-1252. cut says
// that bytes are only the start of the entry: a character that the cut splits at their end
// then is no error.
unsigned guessTextEncoding(QByteArrayView bytes, bool cut, unsigned namesCodePage);

struct DecodedText
{
    QString text;
    bool fits = true;  // every byte belongs to a character of the encoding
};

// bytes as text in the encoding of codePage, one of textEncodings(), without the byte order
// mark of that encoding where they begin with one. Bytes that are no character of it become
// U+FFFD in UTF-8 and UTF-16, and what the system's converter makes of them in the code pages
// (AnsiText). cut: a character that the cut splits at the end is neither an error nor shown.
DecodedText decodeText(QByteArrayView bytes, bool cut, unsigned codePage);

// The longest line the text view lays out: one of a megabyte takes it seconds at every resize.
constexpr qsizetype TextLineLimit = 4096;

// text with a line break after every TextLineLimit characters of a longer line; a character
// of two UTF-16 units is not split. Lines end as for textPreview().
QString breakLongLines(const QString &text);

struct TextPreview
{
    QString text;            // its long lines broken
    bool fits = true;        // as DecodedText's
    qint64 shownBytes = 0;   // of the entry's first bytes
    bool cut = false;        // the entry is longer than what is shown
    bool linesBroken = false;
};

// The first TextShownBytes of entry, read from its start, when its first TextSampleBytes look
// like text; none when they do not or cannot be read.
std::optional<QByteArray> readTextStart(QIODevice &entry);

// What the text view shows of start, the first bytes of an entry of entrySize bytes, in the
// encoding of codePage: its first TextShownLines lines. A line ends, as the text view ends it,
// with a line feed, a carriage return, both, or a paragraph separator (U+2029, in UTF-8 or
// UTF-16).
TextPreview textPreview(const QByteArray &start, qint64 entrySize, unsigned codePage);
