#include "extract/entryname.h"
#include "text/fieldtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What an entry's "Filename:" text names below the output folder, and what Windows would read
// otherwise in it.
class tst_EntryName final : public QObject
{
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void windowsNames_data();
    void windowsNames();
};

void tst_EntryName::parts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts");  // empty: refused
    QTest::addColumn<QString>("says");

    const QString leadsOut = u"would lead out of the folder it is extracted to"_s;
    const QString namesFolder = u"names a folder, not a file"_s;
    QTest::newRow("one file") << u"\\a.bin"_s << QStringList{u"a.bin"_s} << QString();
    QTest::newRow("folders, then the file") << u"\\a\\b/c.bin"_s
                                            << QStringList{u"a"_s, u"b"_s, u"c.bin"_s} << QString();
    QTest::newRow("empty and dot parts name the folder they stand in")
            << u"\\\\a\\.\\\\b"_s << QStringList{u"a"_s, u"b"_s} << QString();
    QTest::newRow("dots that are no parent") << u"\\.x\\..x"_s
                                             << QStringList{u".x"_s, u"..x"_s} << QString();
    QTest::newRow("a parent anywhere") << u"\\a\\..\\b"_s << QStringList() << leadsOut;
    QTest::newRow("a parent last") << u"\\a\\.."_s << QStringList() << leadsOut;
    QTest::newRow("a parent after a folder name ending in a slash") << u"\\a/..\\b"_s
                                                                     << QStringList() << leadsOut;
    QTest::newRow("nothing after the last separator") << u"\\a\\"_s << QStringList() << namesFolder;
    QTest::newRow("a dot last") << u"\\a\\."_s << QStringList() << namesFolder;
    QTest::newRow("empty") << QString() << QStringList() << namesFolder;

    // The system would see the name only up to a NUL: "\..", here.
    const QString control = u"the \"Filename:\" field holds the control character "_s;
    QTest::newRow("a NUL before a parent") << u"\\..\u0000\\escaped.txt"_s << QStringList()
                                           << control + u"U+0000"_s;
    QTest::newRow("a NUL at a part's start") << u"\\\u0000platforms\\x.so"_s << QStringList()
                                             << control + u"U+0000"_s;
    QTest::newRow("a NUL at the end") << u"\\a.txt\u0000"_s << QStringList() << control + u"U+0000"_s;
    QTest::newRow("a tab in the middle of a part") << u"\\a\tb.txt"_s << QStringList()
                                                   << control + u"U+0009"_s;
    QTest::newRow("a bell at a part's end") << u"\\a\u0007\\b.txt"_s << QStringList()
                                            << control + u"U+0007"_s;
    QTest::newRow("a delete") << u"\\a\u007Fb"_s << QStringList() << control + u"U+007F"_s;
    QTest::newRow("a character below controls' reach is ordinary") << u"\\a\u00A0b"_s
                                                                   << QStringList{u"a\u00A0b"_s}
                                                                   << QString();
#ifndef Q_OS_WIN
    // UTF-8 cannot hold a lone surrogate: the system would be handed another name.
    QTest::newRow("a lone surrogate") << u"\\a"_s + QChar(0xD800) + u"b"_s << QStringList()
                                      << u"another name than"_s;
#endif
}

void tst_EntryName::parts()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QFETCH(QString, says);
    const std::variant<QStringList, Failure> result = entryParts(name);
    if (parts.isEmpty()) {
        QVERIFY(std::holds_alternative<Failure>(result));
        const Failure &failure = std::get<Failure>(result);
        QCOMPARE(failure.number, int(NameRefused));
        QVERIFY2(failure.description.contains(says), qPrintable(failure.description));
        QVERIFY2(failure.description.contains(u'"' + shownText(name) + u'"'),
                 qPrintable(failure.description));
    } else {
        QCOMPARE(std::get<QStringList>(result), parts);
    }
}

void tst_EntryName::windowsNames_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("says");  // empty: Windows takes the name as it is

    const QString device = u"is the name of a device on Windows"_s;
    QTest::newRow("plain") << u"level1.map"_s << QString();
    QTest::newRow("a device name") << u"CON"_s << device;
    QTest::newRow("a device name in lower case") << u"nul"_s << device;
    QTest::newRow("a device name with an extension") << u"aux.tar.gz"_s << device;
    QTest::newRow("a device name with spaces before the extension") << u"prn  .txt"_s << device;
    QTest::newRow("a port") << u"COM1"_s << device;
    QTest::newRow("a printer port") << u"lpt9.bin"_s << device;
    QTest::newRow("a port with a superscript digit") << u"COM\u00B9"_s << device;
    QTest::newRow("the console's input") << u"CONIN$"_s << device;
    QTest::newRow("port 0 is no device") << u"COM0"_s << QString();
    QTest::newRow("a device name inside a longer name") << u"CONSOLE"_s << QString();
    QTest::newRow("a device name after the first dot") << u"x.con"_s << QString();
    QTest::newRow("a stream") << u"game.arc:x"_s << u"hidden stream"_s;
    QTest::newRow("a trailing dot") << u"a."_s << u"dot or space at the end"_s;
    QTest::newRow("a trailing space") << u"a "_s << u"dot or space at the end"_s;
    QTest::newRow("a leading space is kept") << u" a"_s << QString();
    QTest::newRow("a question mark") << u"what?"_s << u"\"?\""_s;
    QTest::newRow("a pipe") << u"a|b"_s << u"\"|\""_s;
    QTest::newRow("angle brackets") << u"<a>"_s << u"\"<\""_s;
}

void tst_EntryName::windowsNames()
{
    QFETCH(QString, part);
    QFETCH(QString, says);
    const QString problem = windowsNameProblem(part);
    QVERIFY2(says.isEmpty() ? problem.isEmpty() : problem.contains(says), qPrintable(problem));
}

QTEST_GUILESS_MAIN(tst_EntryName)
#include "tst_entryname.moc"
