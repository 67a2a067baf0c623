#include "core/platform/ansitext.h"
#include "core/text/windows1252.h"

#include <QStringDecoder>
#include <QTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

class tst_AnsiText final : public QObject
{
    Q_OBJECT

private slots:
    void asciiUnchanged();
    void oneCharacterPerByte();
    void codePage_data();
    void codePage();
    void windows1252AsTheSystemKnowsIt();
    void namesAreDecodedOnTheirOwn();
    void chosenCodePage_data();
    void chosenCodePage();
    void chosenCodePageDecodesEachTextOnItsOwn();
    void strictlyRefusesBytesThatAreNoCharacter_data();
    void strictlyRefusesBytesThatAreNoCharacter();
    void availableCodePages_data();
    void availableCodePages();
};

namespace {

#ifdef Q_OS_WIN
// The first lead byte of the ANSI code page; 0 for a code page of one byte per character.
char firstLeadByte()
{
    CPINFO info{};
    return ::GetCPInfo(CP_ACP, &info) ? char(info.LeadByte[0]) : 0;
}
#endif

} // namespace

void tst_AnsiText::asciiUnchanged()
{
    QByteArray ascii;
    for (int byte = 0; byte < 0x80; ++byte)
        ascii.append(char(byte));
    AnsiText ansi;
    QCOMPARE(ansi.decode(ascii), QString::fromLatin1(ascii));
}

void tst_AnsiText::oneCharacterPerByte()
{
#ifdef Q_OS_WIN
    if (firstLeadByte() != 0)
        QSKIP("In a double-byte code page a lead byte and the byte after it are one character");
#endif
    QByteArray all;
    for (int byte = 0; byte < 0x100; ++byte)
        all.append(char(byte));
    AnsiText ansi;
    QCOMPARE(ansi.decode(all).size(), all.size());
}

void tst_AnsiText::codePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
#ifndef Q_OS_WIN
    QTest::newRow("euro sign") << QByteArray("\x80") << u"\u20AC"_s;
    QTest::newRow("umlauts") << QByteArray("\xE4\xF6\xFC\xDF") << u"äöüß"_s;
    QTest::newRow("curly quotes") << QByteArray("\x93x\x94") << u"\u201Cx\u201D"_s;
    QTest::newRow("unassigned byte keeps its place") << QByteArray("a\x81z") << u"a\u0081z"_s;
#endif
    QTest::newRow("NUL stays NUL") << QByteArray("a\0b", 3) << u"a\0b"_s;
}

void tst_AnsiText::codePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    AnsiText ansi;
    QCOMPARE(ansi.decode(bytes), text);
}

// The table against the system's own converter, where Qt has one for this code page.
void tst_AnsiText::windows1252AsTheSystemKnowsIt()
{
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        QSKIP("This Qt has no Windows-1252 converter to compare with");
    for (int byte = 0; byte < 0x100; ++byte) {
        const char c = char(byte);
        QCOMPARE(QString(windows1252Char(uchar(byte))), system.decode(QByteArrayView(&c, 1)));
    }
}

// A lead byte of a double-byte code page (932, 936, 949, 950) that ends one name must not take
// the first byte of the next: the load decodes name after name with one AnsiText.
void tst_AnsiText::namesAreDecodedOnTheirOwn()
{
#ifdef Q_OS_WIN
    const char lead = firstLeadByte();
    if (lead == 0)
        QSKIP(qPrintable(u"The ANSI code page, %1, has no lead bytes"_s.arg(::GetACP())));
#else
    const char lead = '\x82';
#endif
    const QByteArray endsInLead = QByteArray("ab") + lead;
    AnsiText ansi;
    QVERIFY(ansi.decode(endsInLead).startsWith(u"ab"_s));
    QCOMPARE(ansi.decode("cd"), u"cd"_s);

    ansi.decode(endsInLead);
    QChar buffer[2];
    const QChar *end = ansi.decodeInto(buffer, "cd");
    QCOMPARE(QStringView(buffer, end), u"cd");
}

// A code page chosen by its number decodes the same bytes into the same text on every system.
void tst_AnsiText::chosenCodePage_data()
{
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("932 katakana") << 932u << QByteArray("\x83\x65\x83\x58\x83\x67") << u"テスト"_s;
    // The second byte of a double-byte character may be the byte of a backslash.
    QTest::newRow("932 trail byte 0x5C is no backslash")
            << 932u << QByteArray("\\\x83\x5C\\a") << u"\\ソ\\a"_s;
    QTest::newRow("932 half-width katakana") << 932u << QByteArray("\xB1\xB2") << u"\uFF71\uFF72"_s;
    QTest::newRow("936 simplified Chinese") << 936u << QByteArray("\xC4\xE3\xBA\xC3") << u"你好"_s;
    QTest::newRow("949 Korean") << 949u << QByteArray("\xC7\xD1\xB1\xDB") << u"한글"_s;
    QTest::newRow("950 traditional Chinese") << 950u << QByteArray("\xA4\xA4\xA4\xE5") << u"中文"_s;
    QTest::newRow("1251 Cyrillic") << 1251u << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << u"Привет"_s;
    QTest::newRow("1253 Greek") << 1253u << QByteArray("\xC1\xE8\xDE\xED\xE1") << u"Αθήνα"_s;
    QTest::newRow("437 DOS box drawing") << 437u << QByteArray("\xC9\xCD\xBB") << u"╔═╗"_s;
    QTest::newRow("850 DOS Latin") << 850u << QByteArray("caf\x82") << u"café"_s;
    QTest::newRow("65001 UTF-8") << 65001u << QByteArray("caf\xC3\xA9") << u"café"_s;
    QTest::newRow("1252 chosen") << 1252u << QByteArray("\x80\xE4") << u"€ä"_s;
    QTest::newRow("ASCII in 932") << 932u << QByteArray("data\\maps\\a.map") << u"data\\maps\\a.map"_s;
}

void tst_AnsiText::chosenCodePage()
{
    QFETCH(unsigned, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QVERIFY(AnsiText::isAvailable(codePage));
    AnsiText ansi(codePage);
    QCOMPARE(ansi.decode(bytes), text);
    QCOMPARE(ansi.decodeStrictly(bytes), std::optional(text));

    // Built in place, after a character of the caller's own, as the "Filename:" text is.
    QString built(1 + ansi.roomFor(bytes), Qt::Uninitialized);
    built[0] = u'\\';
    built.truncate(ansi.decodeInto(built.data() + 1, bytes) - built.constData());
    QCOMPARE(built, u'\\' + text);
}

void tst_AnsiText::chosenCodePageDecodesEachTextOnItsOwn()
{
    for (const unsigned codePage : {932u, 65001u}) {
        AnsiText ansi(codePage);
        // A lead byte, or the first byte of a UTF-8 sequence, without the rest.
        const QByteArray cut = codePage == 932 ? QByteArray("ab\x83") : QByteArray("ab\xC3");
        QVERIFY(ansi.decode(cut).startsWith(u"ab"_s));
        QCOMPARE(ansi.decode("cd"), u"cd"_s);
        QCOMPARE(ansi.decodeStrictly(cut), std::nullopt);
        QCOMPARE(ansi.decodeStrictly("cd"), std::optional(u"cd"_s));
    }
}

// Bytes that are no character of the code page, within the text, where no cut excuses them; the
// converter is asked again and again, as the one of a load is.
void tst_AnsiText::strictlyRefusesBytesThatAreNoCharacter_data()
{
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("932, a lead byte before a space") << 932u << QByteArray("ab\x81 z");
    QTest::newRow("932, a lead byte before a control") << 932u << QByteArray("\x83\x01z");
    QTest::newRow("936, a lead byte before a space") << 936u << QByteArray("\xC4 z");
    QTest::newRow("949, a lead byte before a space") << 949u << QByteArray("\xC7 z");
    QTest::newRow("950, a lead byte before a space") << 950u << QByteArray("\xA4 z");
    QTest::newRow("65001, a lone continuation byte") << 65001u << QByteArray("a\x80z");
}

void tst_AnsiText::strictlyRefusesBytesThatAreNoCharacter()
{
    QFETCH(unsigned, codePage);
    QFETCH(QByteArray, bytes);
    AnsiText ansi(codePage);
    for (int time = 0; time < 3; ++time) {
        QCOMPARE(ansi.decodeStrictly(bytes), std::nullopt);
        QCOMPARE(ansi.decodeStrictly("ok"), std::optional(u"ok"_s));
        // Decoded all the same, the bytes around them kept.
        const QString text = ansi.decode(bytes);
        QCOMPARE(text.back(), u'z');
    }
}

void tst_AnsiText::availableCodePages_data()
{
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<bool>("available");
    QTest::newRow("0, the system's") << 0u << true;
    QTest::newRow("1252") << 1252u << true;
    QTest::newRow("932") << 932u << true;
    QTest::newRow("1250") << 1250u << true;
    QTest::newRow("866") << 866u << true;
    QTest::newRow("65001") << 65001u << true;
    QTest::newRow("12345, none") << 12345u << false;
    QTest::newRow("99999, none") << 99999u << false;
}

void tst_AnsiText::availableCodePages()
{
    QFETCH(unsigned, codePage);
    QFETCH(bool, available);
    QCOMPARE(AnsiText::isAvailable(codePage), available);
}

QTEST_GUILESS_MAIN(tst_AnsiText)
#include "tst_ansitext.moc"
