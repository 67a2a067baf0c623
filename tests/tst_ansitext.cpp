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

QTEST_GUILESS_MAIN(tst_AnsiText)
#include "tst_ansitext.moc"
