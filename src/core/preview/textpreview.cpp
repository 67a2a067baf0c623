#include "core/preview/textpreview.h"

#include "core/platform/ansitext.h"
#include "core/text/windows1252.h"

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
std::optional<TextEncoding> utf16ByMark(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LittleEndian;
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BigEndian;
    return std::nullopt;
}

// Stateful, a decoder keeps a character split at the end for a next chunk that never comes;
// stateless, it takes that as malformed.
QStringDecoder decoder(QStringDecoder::Encoding encoding, bool cut)
{
    return QStringDecoder(encoding,
                          cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
}

QString decodeUtf16(QByteArrayView bytes, TextEncoding encoding, bool cut)
{
    QString text = decoder(encoding == TextEncoding::Utf16LittleEndian ? QStringDecoder::Utf16LE
                                                                       : QStringDecoder::Utf16BE,
                           cut)(bytes);
    // The decoder passes on the first half of a character whose second the cut left out.
    if (cut && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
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

// How many units of text hold its first TextShownLines lines.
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
        else if (unit == unitAt(paragraphSeparator, 0)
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
    if (const std::optional<TextEncoding> utf16 = utf16ByMark(start))
        return unitsLookLikeText(QStringView(decodeUtf16(start, *utf16, true)));
    return unitsLookLikeText(start);
}

QString textEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return u"UTF-8"_s;
    case TextEncoding::Utf16LittleEndian:
        return u"UTF-16, little-endian"_s;
    case TextEncoding::Utf16BigEndian:
        return u"UTF-16, big-endian"_s;
    case TextEncoding::AnsiCodePage:
        return u"the system's code page %1"_s.arg(AnsiText::codePage());
    case TextEncoding::Windows1252:
        break;
    }
    return u"Windows-1252"_s;
}

DecodedText decodeText(QByteArrayView bytes, bool cut)
{
    if (const std::optional<TextEncoding> utf16 = utf16ByMark(bytes))
        return {decodeUtf16(bytes, *utf16, cut), *utf16};

    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8 = decoder(QStringDecoder::Utf8, cut);
    QString text = utf8(bytes);
    if (marked || !utf8.hasError())
        return {std::move(text), TextEncoding::Utf8};

    AnsiText ansi;
    std::optional<QString> ansiText = ansi.decodeStrictly(bytes);
    // A double-byte character that the cut splits leaves its lead byte at the end.
    if (!ansiText && cut)
        ansiText = ansi.decodeStrictly(bytes.chopped(1));
    if (ansiText) {
        return {std::move(*ansiText), AnsiText::codePage() == 1252 ? TextEncoding::Windows1252
                                                                   : TextEncoding::AnsiCodePage};
    }
    text = QString(bytes.size(), Qt::Uninitialized);
    decodeWindows1252(text.data(), bytes);
    return {std::move(text), TextEncoding::Windows1252};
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

std::optional<TextPreview> readTextPreview(QIODevice &entry)
{
    const qint64 size = entry.size();
    const std::optional<QByteArray> sample = readStart(entry, std::min(size, TextSampleBytes));
    if (!sample || !looksLikeText(*sample))
        return std::nullopt;
    const qint64 shown = std::min(size, TextShownBytes);
    std::optional<QByteArray> bytes = shown == sample->size() ? sample : readStart(entry, shown);
    if (!bytes)
        return std::nullopt;
    // Lines are counted in the bytes where a line break is one byte, else in the characters.
    const bool utf16 = utf16ByMark(*bytes).has_value();
    if (!utf16)
        bytes->truncate(shownLinesEnd(QByteArrayView(*bytes), QByteArrayView("\xE2\x80\xA9")));
    DecodedText decoded = decodeText(*bytes, bytes->size() < size);
    qint64 shownBytes = bytes->size();
    if (utf16) {
        const qsizetype end = shownLinesEnd(QStringView(decoded.text), QStringView(u"\u2029"));
        if (end < decoded.text.size()) {
            decoded.text.truncate(end);
            shownBytes = 2 + 2 * qint64(end);
        }
    }
    const qsizetype decodedSize = decoded.text.size();
    decoded.text = breakLongLines(decoded.text);
    const bool linesBroken = decoded.text.size() != decodedSize;
    return TextPreview{std::move(decoded), shownBytes, shownBytes < size, linesBroken};
}
