#include "core/platform/ansitext.h"
#include "core/preview/textpreview.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Text of count bytes: lines of letters.
QByteArray lines(qsizetype count)
{
    QByteArray bytes;
    while (bytes.size() < count)
        bytes += "The quick brown fox jumps over the lazy dog.\r\n";
    bytes.truncate(count);
    return bytes;
}

// text in UTF-16 with its byte order mark.
QByteArray utf16(const QString &text, QStringEncoder::Encoding encoding = QStringEncoder::Utf16LE)
{
    const QByteArray mark = encoding == QStringEncoder::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    return mark + QStringEncoder(encoding).encode(text);
}

} // namespace

// What the text view makes of an entry: whether it looks like text, and how it is decoded.
class tst_TextPreview final : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeText_data();
    void looksLikeText();
    void decodeText_data();
    void decodeText();
    void breakLongLines_data();
    void breakLongLines();
    void readTextPreview_data();
    void readTextPreview();
};

void tst_TextPreview::looksLikeText_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("text");

    QTest::newRow("ASCII lines, CR LF, tabs") << QByteArray("name\tvalue\r\nother\t2\r\n") << true;
    QTest::newRow("UTF-8 without a BOM") << QByteArray("Stra\xC3\x9F" "e, caf\xC3\xA9\n") << true;
    QTest::newRow("UTF-8 with a BOM") << QByteArray("\xEF\xBB\xBFtitle=Kr\xC3\xA4he\n") << true;
    QTest::newRow("Windows-1252: quotes, euro, accents")
            << QByteArray("\x93" "caf\xE9" "\x94 costs 5 \x80\r\n") << true;
    QTest::newRow("form feed, end-of-file mark, escape sequences")
            << QByteArray("page 1\fpage 2\x1B[1mbold\x1B[0m\x1A") << true;
    QTest::newRow("one control in a hundred bytes") << lines(99) + '\x01' << true;
    QTest::newRow("two controls in a hundred bytes") << lines(98) + "\x01\x02" << false;
    QTest::newRow("a single NUL in text") << lines(4000) + '\0' + lines(100) << false;
    QTest::newRow("binary: a header with NULs") << QByteArray("RIFF\x24\x08\x00\x00WAVE", 12) << false;
    QTest::newRow("binary without NUL, controls throughout")
            << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F\x10\x11") << false;
    QTest::newRow("UTF-16 without its mark: NUL in every other byte")
            << QByteArray("h\0i\0", 4) << false;
    QTest::newRow("UTF-16 with its mark: its characters count")
            << utf16(u"Stra\u00DFe\r\n"_s) << true;
    QTest::newRow("UTF-16 big-endian with its mark")
            << utf16(u"Stra\u00DFe\r\n"_s, QStringEncoder::Utf16BE) << true;
    QTest::newRow("UTF-16 with its mark, a NUL character") << utf16(u"a\0b"_s) << false;
    QTest::newRow("UTF-16 with its mark, controls throughout")
            << utf16(u"\x01\x02\x03\x04"_s.repeated(10)) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_TextPreview::looksLikeText()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, text);
    QCOMPARE(::looksLikeText(start), text);
}

void tst_TextPreview::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    // The ANSI code page the row holds for; 0 for every one.
    QTest::addColumn<unsigned>("codePage");

    QTest::newRow("ASCII is UTF-8") << QByteArray("plain\r\n") << false << u"plain\r\n"_s
                                    << TextEncoding::Utf8 << 0u;
    QTest::newRow("valid UTF-8 without a BOM")
            << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << false << u"café €"_s << TextEncoding::Utf8 << 0u;
    QTest::newRow("UTF-8 with a BOM: the BOM goes")
            << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << false << u"café"_s << TextEncoding::Utf8 << 0u;
    QTest::newRow("a BOM makes it UTF-8 even where malformed")
            << QByteArray("\xEF\xBB\xBF" "caf\xE9!") << false << u"caf\uFFFD!"_s << TextEncoding::Utf8
            << 0u;
    QTest::newRow("UTF-8 cut inside a character: the part is left out")
            << QByteArray("caf\xC3\xA9 \xE2\x82") << true << u"café "_s << TextEncoding::Utf8 << 0u;

    QTest::newRow("UTF-16 little-endian with its mark: the mark goes")
            << utf16(u"café \u20AC \U0001F600"_s) << false << u"café \u20AC \U0001F600"_s
            << TextEncoding::Utf16LittleEndian << 0u;
    QTest::newRow("UTF-16 big-endian with its mark")
            << utf16(u"café"_s, QStringEncoder::Utf16BE) << false << u"café"_s
            << TextEncoding::Utf16BigEndian << 0u;
    QTest::newRow("UTF-16 cut inside a unit: the half is left out")
            << utf16(u"ab"_s).chopped(1) << true << u"a"_s << TextEncoding::Utf16LittleEndian << 0u;
    QTest::newRow("UTF-16 cut between the two units of a character")
            << utf16(u"a\U0001F600"_s).chopped(2) << true << u"a"_s
            << TextEncoding::Utf16LittleEndian << 0u;

    QTest::newRow("Windows-1252: not valid UTF-8")
            << QByteArray("\x93" "caf\xE9" "\x94 \x80 \x9F") << false << u"“café” € Ÿ"_s
            << TextEncoding::Windows1252 << 1252u;
    QTest::newRow("the same bytes where the entry ends there are not UTF-8")
            << QByteArray("caf\xC3\xA9 \xE2\x82") << false << u"cafÃ© â\u201A"_s
            << TextEncoding::Windows1252 << 1252u;
    QTest::newRow("a cut does not excuse malformed UTF-8 before it")
            << QByteArray("caf\xE9 and more") << true << u"café and more"_s
            << TextEncoding::Windows1252 << 1252u;

    // Shift JIS for 日本語, "Japanese".
    const QByteArray japanese("\x93\xFA\x96\x7B\x8C\xEA");
    QTest::newRow("code page 932: Shift JIS") << japanese << false << u"日本語"_s
                                              << TextEncoding::AnsiCodePage << 932u;
    QTest::newRow("code page 932: cut after a lead byte, which is left out")
            << japanese.chopped(1) << true << u"日本"_s << TextEncoding::AnsiCodePage << 932u;
    QTest::newRow("code page 932: a lead byte without its second byte: Windows-1252")
            << QByteArray("caf\xE9!") << false << u"café!"_s << TextEncoding::Windows1252 << 932u;
}

void tst_TextPreview::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cut);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(unsigned, codePage);
    if (codePage != 0 && codePage != AnsiText::codePage())
        QSKIP(qPrintable(u"The ANSI code page is %1"_s.arg(AnsiText::codePage())));

    const DecodedText decoded = ::decodeText(bytes, cut);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
}

void tst_TextPreview::breakLongLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("broken");

    const QString limit(TextLineLimit, u'a');
    QTest::newRow("short lines stay") << u"one\ntwo\r\nthree"_s << u"one\ntwo\r\nthree"_s;
    QTest::newRow("a line at the limit stays") << limit + u"\n"_s + limit << limit + u"\n"_s + limit;
    QTest::newRow("one character more is broken off") << limit + u"b"_s << limit + u"\nb"_s;
    QTest::newRow("a long line breaks every time it reaches the limit")
            << limit + limit + u"b\nshort"_s << limit + u"\n"_s + limit + u"\nb\nshort"_s;
    QTest::newRow("CR LF ends a line")
            << limit + u"\r\n"_s + limit << limit + u"\r\n"_s + limit;
    QTest::newRow("a character of two UTF-16 units stays whole")
            << limit.left(TextLineLimit - 1) + u"\U0001F600b"_s
            << limit.left(TextLineLimit - 1) + u"\U0001F600\nb"_s;
}

void tst_TextPreview::breakLongLines()
{
    QFETCH(QString, text);
    QFETCH(QString, broken);
    QCOMPARE(::breakLongLines(text), broken);
}

void tst_TextPreview::readTextPreview_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("text");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("linesBroken");

    QTest::newRow("short text, all of it")
            << lines(5000) << true << qint64(5000) << false << false;
    QTest::newRow("exactly 1 MiB, all of it")
            << lines(TextShownBytes) << true << TextShownBytes << false << false;
    QTest::newRow("longer than 1 MiB: cut")
            << lines(TextShownBytes + 1) << true << TextShownBytes << true << false;
    QTest::newRow("text for 64 KiB, binary after: decided on the first 64 KiB")
            << lines(TextSampleBytes) + QByteArray(100, '\0') << true << TextSampleBytes + 100
            << false << false;
    QTest::newRow("1 MiB on one line: broken")
            << QByteArray(TextShownBytes, 'x') << true << TextShownBytes << false << true;
    QTest::newRow("more lines than shown: cut after the last shown")
            << QByteArray(TextShownLines + 5, '\n') << true << qint64(TextShownLines) << true << false;
    QTest::newRow("CR LF ends one line, a CR alone another")
            << QByteArray("a\r\nb\r").repeated(TextShownLines) << true << qint64(TextShownLines / 2 * 5)
            << true << false;
    QTest::newRow("paragraph separators end lines")
            << QByteArray("\xE2\x80\xA9").repeated(TextShownLines + 1) << true << qint64(3 * TextShownLines)
            << true << false;
    QTest::newRow("UTF-16 with its mark: all of it")
            << utf16(QString::fromLatin1(lines(5000))) << true << qint64(10002) << false << false;
    QTest::newRow("UTF-16 lines: cut after the last shown, counted in characters")
            << utf16(QString(TextShownLines + 5, u'\n')) << true << qint64(2 + 2 * TextShownLines)
            << true << false;
    QTest::newRow("UTF-16 paragraph separators end lines")
            << utf16(QString(TextShownLines + 1, QChar::ParagraphSeparator), QStringEncoder::Utf16BE)
            << true << qint64(2 + 2 * TextShownLines) << true << false;
    QTest::newRow("UTF-16 longer than 1 MiB: cut")
            << utf16(QString::fromLatin1(lines(TextShownBytes / 2))) << true << TextShownBytes << true
            << false;
    QTest::newRow("a NUL within the first 64 KiB: binary")
            << lines(TextSampleBytes - 1) + '\0' << false << qint64(0) << false << false;
    QTest::newRow("empty: no text view") << QByteArray() << false << qint64(0) << false << false;
}

void tst_TextPreview::readTextPreview()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, text);
    QFETCH(qint64, shown);
    QFETCH(bool, cut);
    QFETCH(bool, linesBroken);

    QBuffer device(&entry);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // Wherever the device stands, the text starts at the entry's start.
    QVERIFY(device.seek(entry.size() / 2));
    const std::optional<TextPreview> preview = ::readTextPreview(device);
    QCOMPARE(preview.has_value(), text);
    if (!preview)
        return;
    QCOMPARE(preview->shownBytes, shown);
    QCOMPARE(preview->cut, cut);
    QCOMPARE(preview->linesBroken, linesBroken);
    QCOMPARE(preview->decoded.text, ::breakLongLines(::decodeText(entry.left(shown), cut).text));
}

QTEST_GUILESS_MAIN(tst_TextPreview)
#include "tst_textpreview.moc"
