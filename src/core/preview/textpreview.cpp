#include "core/preview/textpreview.h"

#include "core/text/windows1252.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool isTextControl(unsigned char byte)
{
    switch (byte) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case 0x1A: case 0x1B:
        return false;
    default:
        return byte < 0x20 || byte == 0x7F;
    }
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

// How many of bytes hold their first TextShownLines lines.
qsizetype shownLinesEnd(QByteArrayView bytes)
{
    constexpr QByteArrayView ParagraphSeparator("\xE2\x80\xA9");
    qsizetype lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        qsizetype end = -1;
        if (bytes[i] == '\n')
            end = i + 1;
        else if (bytes[i] == '\r')
            end = bytes.sliced(i).startsWith("\r\n") ? i + 2 : i + 1;
        else if (bytes[i] == ParagraphSeparator[0]
                 && bytes.sliced(i).startsWith(ParagraphSeparator))
            end = i + ParagraphSeparator.size();
        if (end < 0)
            continue;
        if (++lines == TextShownLines)
            return end;
        i = end - 1;
    }
    return bytes.size();
}

} // namespace

bool looksLikeText(QByteArrayView start)
{
    if (start.isEmpty() || start.contains('\0'))
        return false;
    const qsizetype controls = std::count_if(start.begin(), start.end(), [](char byte) {
        return isTextControl(static_cast<unsigned char>(byte));
    });
    return controls * 100 <= start.size();
}

DecodedText decodeText(QByteArrayView bytes, bool cut)
{
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    // Stateful, the decoder keeps a character split at the end for a next chunk that never
    // comes; stateless, it takes that as malformed.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (marked || !utf8.hasError())
        return {std::move(text), TextEncoding::Utf8};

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
    bytes->truncate(shownLinesEnd(*bytes));
    const bool cut = bytes->size() < size;
    DecodedText decoded = decodeText(*bytes, cut);
    const qsizetype decodedSize = decoded.text.size();
    decoded.text = breakLongLines(decoded.text);
    const bool linesBroken = decoded.text.size() != decodedSize;
    return TextPreview{std::move(decoded), bytes->size(), cut, linesBroken};
}
