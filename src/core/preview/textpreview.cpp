#include "core/preview/textpreview.h"

#include "core/platform/ansitext.h"
#include "core/text/textencodings.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A byte, or a UTF-16 unit, as a number.
char32_t unitAt(QByteArrayView bytes, qsizetype i)
{
    return static_cast<unsigned char>(bytes[i]);
}

char32_t unitAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

bool isTextControl(char32_t unit)
{
    switch (unit) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case 0x1A: case 0x1B:
        return false;
    default:
        return unit < 0x20 || unit == 0x7F;
    }
}

template <typename View>
bool unitsLookLikeText(View units)
{
    if (units.isEmpty())
        return false;
    qsizetype controls = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const char32_t unit = unitAt(units, i);
        if (unit == 0)
            return false;
        controls += isTextControl(unit);
    }
    return controls * 100 <= units.size();
}

// The UTF-16 that bytes begin with the byte order mark of.
std::optional<unsigned> utf16ByMark(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return CodePage::Utf16LittleEndian;
    if (bytes.startsWith("\xFE\xFF"))
        return CodePage::Utf16BigEndian;
    return std::nullopt;
}

bool isUtf16(unsigned codePage)
{
    return codePage == CodePage::Utf16LittleEndian || codePage == CodePage::Utf16BigEndian;
}

// Stateful, a decoder keeps a character split at the end for a next chunk that never comes;
// stateless, it takes that as malformed.
QStringDecoder decoder(QStringDecoder::Encoding encoding, bool cut)
{
    return QStringDecoder(encoding,
                          cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
}

DecodedText decodeUtf16(QByteArrayView bytes, unsigned codePage, bool cut)
{
    QStringDecoder utf16 = decoder(codePage == CodePage::Utf16LittleEndian ? QStringDecoder::Utf16LE
                                                                          : QStringDecoder::Utf16BE,
                                   cut);
    DecodedText decoded{utf16(bytes), true};
    // The decoder passes on the first half of a character whose second the cut left out.
    if (cut && !decoded.text.isEmpty() && decoded.text.back().isHighSurrogate())
        decoded.text.chop(1);
    // It tells neither a half unit at the end nor half a character as an error.
    decoded.fits = (cut || bytes.size() % 2 == 0) && QStringView(decoded.text).isValidUtf16();
    return decoded;
}

DecodedText decodeUtf8(QByteArrayView bytes, bool cut)
{
    QStringDecoder utf8 = decoder(QStringDecoder::Utf8, cut);
    DecodedText decoded{utf8(bytes), true};
    decoded.fits = !utf8.hasError();
    return decoded;
}

// In a code page AnsiText decodes: strictly where every byte fits, else as the system's
// converter takes bytes that do not.
DecodedText decodeInCodePage(QByteArrayView bytes, bool cut, unsigned codePage)
{
    AnsiText ansi(codePage);
    std::optional<QString> text = ansi.decodeStrictly(bytes);
    // A double-byte character that the cut splits leaves its lead byte at the end.
    if (!text && cut && !bytes.isEmpty())
        text = ansi.decodeStrictly(bytes.chopped(1));
    if (text)
        return {std::move(*text), true};
    return {ansi.decode(bytes), false};
}

// The first count bytes of entry, or none when they cannot be read.
std::optional<QByteArray> readStart(QIODevice &entry, qint64 count)
{
    if (!entry.seek(0))
        return std::nullopt;
    QByteArray bytes = entry.read(count);
    if (bytes.size() < count)
        return std::nullopt;
    return bytes;
}

// How many units of text hold its first TextShownLines lines; paragraphSeparator, where it is
// not empty, ends a line too.
template <typename View>
qsizetype shownLinesEnd(View text, View paragraphSeparator)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t unit = unitAt(text, i);
        qsizetype end = -1;
        if (unit == '\n')
            end = i + 1;
        else if (unit == '\r')
            end = i + 1 < text.size() && unitAt(text, i + 1) == '\n' ? i + 2 : i + 1;
        else if (!paragraphSeparator.isEmpty() && unit == unitAt(paragraphSeparator, 0)
                 && text.sliced(i).startsWith(paragraphSeparator))
            end = i + paragraphSeparator.size();
        if (end < 0)
            continue;
        if (++lines == TextShownLines)
            return end;
        i = end - 1;
    }
    return text.size();
}

} // namespace

bool looksLikeText(QByteArrayView start)
{
    if (const std::optional<unsigned> utf16 = utf16ByMark(start))
        return unitsLookLikeText(QStringView(decodeUtf16(start, *utf16, true).text));
    return unitsLookLikeText(start);
}

unsigned guessTextEncoding(QByteArrayView bytes, bool cut, unsigned namesCodePage)
{
    if (const std::optional<unsigned> utf16 = utf16ByMark(bytes))
        return *utf16;
    if (bytes.startsWith("\xEF\xBB\xBF") || decodeUtf8(bytes, cut).fits)
        return CodePage::Utf8;
    const unsigned names = namesCodePage == 0 ? AnsiText::codePage() : namesCodePage;
    if (names != CodePage::Utf8 && decodeInCodePage(bytes, cut, names).fits)
        return names;
    return CodePage::Windows1252;
}

DecodedText decodeText(QByteArrayView bytes, bool cut, unsigned codePage)
{
    if (isUtf16(codePage))
        return decodeUtf16(bytes, codePage, cut);
    if (codePage == CodePage::Utf8)
        return decodeUtf8(bytes, cut);
    return decodeInCodePage(bytes, cut, codePage);
}

QString breakLongLines(const QString &text)
{
    QString broken;
    qsizetype lineStart = 0;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
            lineStart = i + 1;
        } else if (i - lineStart >= TextLineLimit && !c.isLowSurrogate()) {
            broken += QStringView(text).sliced(copied, i - copied);
            broken += u'\n';
            copied = lineStart = i;
        }
    }
    if (copied == 0)
        return text;
    broken += QStringView(text).sliced(copied);
    return broken;
}

std::optional<QByteArray> readTextStart(QIODevice &entry)
{
    const qint64 size = entry.size();
    std::optional<QByteArray> sample = readStart(entry, std::min(size, TextSampleBytes));
    if (!sample || !looksLikeText(*sample))
        return std::nullopt;
    const qint64 shown = std::min(size, TextShownBytes);
    return shown == sample->size() ? sample : readStart(entry, shown);
}

TextPreview textPreview(const QByteArray &start, qint64 entrySize, unsigned codePage)
{
    // Lines are counted in the bytes where a line break is one byte, else in the characters.
    const bool utf16 = isUtf16(codePage);
    QByteArrayView bytes = start;
    if (!utf16) {
        // The code pages have no paragraph separator: its bytes in UTF-8 are other characters
        // there.
        const QByteArrayView separator =
                codePage == CodePage::Utf8 ? QByteArrayView("\xE2\x80\xA9") : QByteArrayView();
        bytes.truncate(shownLinesEnd(bytes, separator));
    }
    DecodedText decoded = decodeText(bytes, bytes.size() < entrySize, codePage);
    qint64 shownBytes = bytes.size();
    if (utf16) {
        const qsizetype end = shownLinesEnd(QStringView(decoded.text), QStringView(u"\u2029"));
        if (end < decoded.text.size()) {
            decoded.text.truncate(end);
            shownBytes = (utf16ByMark(bytes) == codePage ? 2 : 0) + 2 * qint64(end);
        }
    }
    const qsizetype decodedSize = decoded.text.size();
    QString text = breakLongLines(decoded.text);
    const bool linesBroken = text.size() != decodedSize;
    return TextPreview{std::move(text), decoded.fits, shownBytes, shownBytes < entrySize,
                       linesBroken};
}
