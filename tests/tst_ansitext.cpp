#include "platform/ansitext.h"
#include "text/windows1252.h"

#include <QStringDecoder>
#include <QTest>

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
};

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

QTEST_GUILESS_MAIN(tst_AnsiText)
#include "tst_ansitext.moc"
