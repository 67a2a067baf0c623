#include "core/platform/ansitext.h"
#include "core/preview/textpreview.h"
#include "core/text/textencodings.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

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
    void guessTextEncoding_data();
    void guessTextEncoding();
    void decodeText_data();
    void decodeText();
    void breakLongLines_data();
    void breakLongLines();
    void readTextStart_data();
    void readTextStart();
    void textPreview_data();
    void textPreview();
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

// The same bytes in the code pages below, on every system.
namespace Bytes {
const QByteArray ShiftJis("\x93\xFA\x96\x7B\x8C\xEA");  // 日本語, "Japanese"
const QByteArray Gbk("\xC4\xE3\xBA\xC3");               // 你好, "hello"
const QByteArray Big5("\xA4\xA4\xA4\xE5");              // 中文, "Chinese"
const QByteArray Uhc("\xC7\xD1\xB1\xDB");               // 한글, "Hangul"
} // namespace Bytes

void tst_TextPreview::guessTextEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<unsigned>("namesCodePage");
    QTest::addColumn<unsigned>("guessed");
    // The system's code page the row holds for; 0 for every one.
    QTest::addColumn<unsigned>("systemCodePage");

    QTest::newRow("ASCII is UTF-8") << QByteArray("plain\r\n") << false << 932u << CodePage::Utf8 << 0u;
    QTest::newRow("valid UTF-8 without a BOM")
            << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << false << 932u << CodePage::Utf8 << 0u;
    QTest::newRow("a BOM makes it UTF-8 even where malformed")
            << QByteArray("\xEF\xBB\xBF" "caf\xE9!") << false << 1252u << CodePage::Utf8 << 0u;
    QTest::newRow("UTF-8 cut inside a character")
            << QByteArray("caf\xC3\xA9 \xE2\x82") << true << 1252u << CodePage::Utf8 << 0u;
    QTest::newRow("the same bytes where the entry ends there are not UTF-8")
            << QByteArray("caf\xC3\xA9 \xE2\x82") << false << 1252u << CodePage::Windows1252 << 0u;
    QTest::newRow("UTF-16 little-endian by its mark")
            << utf16(u"café"_s) << false << 932u << CodePage::Utf16LittleEndian << 0u;
    QTest::newRow("UTF-16 big-endian by its mark")
            << utf16(u"café"_s, QStringEncoder::Utf16BE) << false << 932u << CodePage::Utf16BigEndian
            << 0u;

    QTest::newRow("Shift-JIS in the names' code page 932") << Bytes::ShiftJis << false << 932u << 932u << 0u;
    QTest::newRow("GBK in the names' code page 936") << Bytes::Gbk << false << 936u << 936u << 0u;
    QTest::newRow("Big5 in the names' code page 950") << Bytes::Big5 << false << 950u << 950u << 0u;
    QTest::newRow("EUC-KR in the names' code page 949") << Bytes::Uhc << false << 949u << 949u << 0u;
    QTest::newRow("Cyrillic in the names' code page 1251")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << false << 1251u << 1251u << 0u;
    QTest::newRow("Shift-JIS cut after a lead byte")
            << Bytes::ShiftJis.chopped(1) << true << 932u << 932u << 0u;
    QTest::newRow("a lead byte of 932 without its second byte: Windows-1252")
            << QByteArray("caf\xE9!") << false << 932u << CodePage::Windows1252 << 0u;
    QTest::newRow("names in UTF-8, text in neither: Windows-1252")
            << QByteArray("\x93" "caf\xE9" "\x94") << false << CodePage::Utf8 << CodePage::Windows1252 << 0u;

    QTest::newRow("the system's code page 932 by default") << Bytes::ShiftJis << false << 0u << 932u << 932u;
    QTest::newRow("the system's code page 1252 by default")
            << Bytes::ShiftJis << false << 0u << CodePage::Windows1252 << 1252u;
}

void tst_TextPreview::guessTextEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cut);
    QFETCH(unsigned, namesCodePage);
    QFETCH(unsigned, guessed);
    QFETCH(unsigned, systemCodePage);
    if (systemCodePage != 0 && systemCodePage != AnsiText::codePage())
        QSKIP(qPrintable(u"The system's code page is %1"_s.arg(AnsiText::codePage())));
    QCOMPARE(::guessTextEncoding(bytes, cut, namesCodePage), guessed);
}

// Text in each encoding the view offers, the same bytes giving the same text on every system.
// Where the bytes do not fit, U+FFFD stands for what the system's converter makes of the bytes
// about one that is no character of a code page: Windows takes the space after a lead byte
// into its replacement, ICU keeps it.
void tst_TextPreview::decodeText_data()
{
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    QTest::newRow("UTF-8") << CodePage::Utf8 << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")
                           << false << u"café € \U0001F600"_s << true;
    QTest::newRow("UTF-8 with a BOM: the BOM goes")
            << CodePage::Utf8 << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << false << u"café"_s << true;
    QTest::newRow("UTF-8, malformed") << CodePage::Utf8 << QByteArray("caf\xE9!") << false
                                      << u"caf\uFFFD!"_s << false;
    QTest::newRow("UTF-8 cut inside a character: the part is left out")
            << CodePage::Utf8 << QByteArray("caf\xC3\xA9 \xE2\x82") << true << u"café "_s << true;

    QTest::newRow("UTF-16 LE with its mark: the mark goes")
            << CodePage::Utf16LittleEndian << utf16(u"café \u20AC \U0001F600"_s) << false
            << u"café \u20AC \U0001F600"_s << true;
    QTest::newRow("UTF-16 LE without a mark")
            << CodePage::Utf16LittleEndian << QByteArray("h\0i\0", 4) << false << u"hi"_s << true;
    QTest::newRow("UTF-16 BE with its mark")
            << CodePage::Utf16BigEndian << utf16(u"café"_s, QStringEncoder::Utf16BE) << false
            << u"café"_s << true;
    QTest::newRow("UTF-16 BE without a mark")
            << CodePage::Utf16BigEndian << QByteArray("\0h\0i", 4) << false << u"hi"_s << true;
    QTest::newRow("UTF-16 cut inside a unit: the half is left out")
            << CodePage::Utf16LittleEndian << utf16(u"ab"_s).chopped(1) << true << u"a"_s << true;
    QTest::newRow("UTF-16 cut between the two units of a character")
            << CodePage::Utf16LittleEndian << utf16(u"a\U0001F600"_s).chopped(2) << true << u"a"_s
            << true;
    QTest::newRow("UTF-16 ending in half a unit") << CodePage::Utf16LittleEndian
                                                  << QByteArray("h\0i", 3) << false << u"h\uFFFD"_s
                                                  << false;
    QTest::newRow("UTF-16, half a character") << CodePage::Utf16LittleEndian
                                              << QByteArray("\0\xD8h\0", 4) << false << u"\xD800h"_s
                                              << false;

    QTest::newRow("Windows-1252") << CodePage::Windows1252 << QByteArray("\x93" "caf\xE9" "\x94 \x80 \x9F")
                                  << false << u"“café” € Ÿ"_s << true;
    QTest::newRow("Windows-1252 takes UTF-8 bytes one by one")
            << CodePage::Windows1252 << QByteArray("caf\xC3\xA9") << false << u"cafÃ©"_s << true;

    QTest::newRow("Shift-JIS (932)") << 932u << Bytes::ShiftJis + " \x83\x65\x83\x4C\x83\x58\x83\x67"
                                     << false << u"日本語 テキスト"_s << true;
    QTest::newRow("Shift-JIS half-width katakana") << 932u << QByteArray("\xB1\xB2\xB3") << false
                                                   << u"\uFF71\uFF72\uFF73"_s << true;
    // The second byte of a double-byte character may be the byte of a backslash.
    QTest::newRow("Shift-JIS, a second byte of 0x5C") << 932u << QByteArray("\x83\x5C\x95\x5C")
                                                      << false << u"ソ表"_s << true;
    QTest::newRow("Shift-JIS cut after a lead byte, which is left out")
            << 932u << Bytes::ShiftJis.chopped(1) << true << u"日本"_s << true;
    QTest::newRow("Shift-JIS, a lead byte before a space")
            << 932u << QByteArray("ab\x81 z") << false << u"ab\uFFFDz"_s << false;
    QTest::newRow("GBK (936)") << 936u << Bytes::Gbk << false << u"你好"_s << true;
    // Beyond GB 2312, which has no lead byte below 0xA1.
    QTest::newRow("GBK (936), a character beyond GB 2312") << 936u << QByteArray("\x81\x40") << false
                                                         << u"\u4E02"_s << true;
    QTest::newRow("Big5 (950)") << 950u << Bytes::Big5 + "\xA1\x41" << false << u"中文\uFF0C"_s << true;
    QTest::newRow("EUC-KR (949)") << 949u << Bytes::Uhc << false << u"한글"_s << true;
    // Windows' 949 has every Hangul syllable, EUC-KR proper only 2350 of them.
    QTest::newRow("EUC-KR (949), a syllable beyond EUC-KR proper")
            << 949u << QByteArray("\x81\x41") << false << u"\uAC02"_s << true;
    QTest::newRow("ASCII in every code page") << 950u << QByteArray("a=1\r\nb\\c") << false
                                              << u"a=1\r\nb\\c"_s << true;
}

void tst_TextPreview::decodeText()
{
    QFETCH(unsigned, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cut);
    QFETCH(QString, text);
    QFETCH(bool, fits);

    const DecodedText decoded = ::decodeText(bytes, cut, codePage);
    QCOMPARE(decoded.fits, fits);
    const bool unicode = codePage == CodePage::Utf8 || codePage == CodePage::Utf16LittleEndian
            || codePage == CodePage::Utf16BigEndian;
    if (fits || unicode) {
        QCOMPARE(decoded.text, text);
        return;
    }
    const qsizetype replaced = text.indexOf(u'\uFFFD');
    QVERIFY(decoded.text.startsWith(text.first(replaced)));
    QVERIFY(decoded.text.endsWith(text.sliced(replaced + 1)));
    QCOMPARE_GT(decoded.text.size(), text.size() - 1);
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

void tst_TextPreview::readTextStart_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("text");
    QTest::addColumn<qint64>("read");

    QTest::newRow("short text, all of it") << lines(5000) << true << qint64(5000);
    QTest::newRow("exactly 1 MiB, all of it") << lines(TextShownBytes) << true << TextShownBytes;
    QTest::newRow("longer than 1 MiB: its first") << lines(TextShownBytes + 1) << true << TextShownBytes;
    QTest::newRow("text for 64 KiB, binary after: decided on the first 64 KiB")
            << lines(TextSampleBytes) + QByteArray(100, '\0') << true << TextSampleBytes + 100;
    QTest::newRow("a NUL within the first 64 KiB: binary")
            << lines(TextSampleBytes - 1) + '\0' << false << qint64(0);
    QTest::newRow("empty: no text view") << QByteArray() << false << qint64(0);
}

void tst_TextPreview::readTextStart()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, text);
    QFETCH(qint64, read);

    QBuffer device(&entry);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // Wherever the device stands, the text starts at the entry's start.
    QVERIFY(device.seek(entry.size() / 2));
    const std::optional<QByteArray> start = ::readTextStart(device);
    QCOMPARE(start.has_value(), text);
    if (start)
        QCOMPARE(*start, entry.first(read));
}

void tst_TextPreview::textPreview_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("linesBroken");

    const unsigned utf8 = CodePage::Utf8;
    QTest::newRow("short text, all of it") << lines(5000) << utf8 << qint64(5000) << false << false;
    QTest::newRow("exactly 1 MiB, all of it")
            << lines(TextShownBytes) << utf8 << TextShownBytes << false << false;
    QTest::newRow("longer than 1 MiB: cut")
            << lines(TextShownBytes + 1) << utf8 << TextShownBytes << true << false;
    QTest::newRow("1 MiB on one line: broken")
            << QByteArray(TextShownBytes, 'x') << utf8 << TextShownBytes << false << true;
    QTest::newRow("more lines than shown: cut after the last shown")
            << QByteArray(TextShownLines + 5, '\n') << utf8 << qint64(TextShownLines) << true << false;
    QTest::newRow("CR LF ends one line, a CR alone another")
            << QByteArray("a\r\nb\r").repeated(TextShownLines) << utf8 << qint64(TextShownLines / 2 * 5)
            << true << false;
    QTest::newRow("paragraph separators end lines")
            << QByteArray("\xE2\x80\xA9").repeated(TextShownLines + 1) << utf8
            << qint64(3 * TextShownLines) << true << false;
    QTest::newRow("Shift-JIS lines, counted in bytes")
            << QByteArray("\x93\xFA\x96\x7B\x8C\xEA\r\n").repeated(TextShownLines + 1) << 932u
            << qint64(8 * TextShownLines) << true << false;
    QTest::newRow("in a code page the bytes of a paragraph separator end no line")
            << QByteArray("\xE2\x80\xA9").repeated(TextShownLines + 1) << 932u
            << qint64(3 * (TextShownLines + 1)) << false << true;
    QTest::newRow("UTF-16 with its mark: all of it")
            << utf16(QString::fromLatin1(lines(5000))) << CodePage::Utf16LittleEndian << qint64(10002)
            << false << false;
    QTest::newRow("UTF-16 lines: cut after the last shown, counted in characters")
            << utf16(QString(TextShownLines + 5, u'\n')) << CodePage::Utf16LittleEndian
            << qint64(2 + 2 * TextShownLines) << true << false;
    QTest::newRow("UTF-16 lines without a mark")
            << utf16(QString(TextShownLines + 5, u'\n')).sliced(2) << CodePage::Utf16LittleEndian
            << qint64(2 * TextShownLines) << true << false;
    QTest::newRow("UTF-16 paragraph separators end lines")
            << utf16(QString(TextShownLines + 1, QChar::ParagraphSeparator), QStringEncoder::Utf16BE)
            << CodePage::Utf16BigEndian << qint64(2 + 2 * TextShownLines) << true << false;
    QTest::newRow("UTF-16 longer than 1 MiB: cut")
            << utf16(QString::fromLatin1(lines(TextShownBytes / 2))) << CodePage::Utf16LittleEndian
            << TextShownBytes << true << false;
}

// What the view shows of an entry's start, the start being its first TextShownBytes.
void tst_TextPreview::textPreview()
{
    QFETCH(QByteArray, entry);
    QFETCH(unsigned, codePage);
    QFETCH(qint64, shown);
    QFETCH(bool, cut);
    QFETCH(bool, linesBroken);

    const QByteArray start = entry.left(TextShownBytes);
    const TextPreview preview = ::textPreview(start, entry.size(), codePage);
    QCOMPARE(preview.shownBytes, shown);
    QCOMPARE(preview.cut, cut);
    QCOMPARE(preview.linesBroken, linesBroken);
    QVERIFY(preview.fits);
    QCOMPARE(preview.text, ::breakLongLines(::decodeText(entry.left(shown), cut, codePage).text));
}

QTEST_GUILESS_MAIN(tst_TextPreview)
#include "tst_textpreview.moc"
