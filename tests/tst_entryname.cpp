/*
 * Checks how the name stored for an entry becomes a relative path that can be written below a
 * folder. EntryName::parse splits the name into parts or returns a Failure, and the key of a
 * parsed name tells whether two names would land on one file. windowsNameProblem is tested apart
 * from these, on one part at a time, and returns an empty text where it finds nothing wrong. The
 * tables expect fragments of messages, taken mostly from Says, so that the rest of the wording can
 * change freely.
 */
#include "core/extract/entryname.h"
#include "messages.h"
#include "core/text/fieldtext.h"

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
    void keys_data();
    void keys();
    void windowsNames_data();
    void windowsNames();
};

void tst_EntryName::parts_data()
{
    QTest::addColumn<QString>("name");
    // An accepted name has at least one part, its file, which leaves the empty list free to mean a
    // refusal.
    QTest::addColumn<QStringList>("parts");  // the folders, then the file; empty: refused
    QTest::addColumn<QString>("says");

    // Rows for accepted names leave "says" empty, as parts() reads it only for refused ones.
    const auto named = [](const char *row, const QString &name, const QStringList &parts) {
        QTest::newRow(row) << name << parts << QString();
    };
    named("one file", u"\\a.bin"_s, {u"a.bin"_s});
    named("no leading backslash", u"lead.bin"_s, {u"lead.bin"_s});
    named("a leading slash", u"/lead.bin"_s, {u"lead.bin"_s});
    named("folders, then the file", u"\\a\\b/c.bin"_s, {u"a"_s, u"b"_s, u"c.bin"_s});
    named("a slash in the middle", u"\\a/b.bin"_s, {u"a"_s, u"b.bin"_s});
    // Splitting at the separators gives "", "", "a", ".", "" and "b"; the empty and dot parts are
    // dropped, leaving "a" and "b".
    named("empty and dot parts name the folder they stand in", u"\\\\a\\.\\\\b"_s,
          {u"a"_s, u"b"_s});
    // Only a part that is exactly two dots is a parent, so a test for a leading ".." would refuse
    // too much.
    named("dots that are no parent", u"\\.x\\..x"_s, {u".x"_s, u"..x"_s});
    named("spaces before a part stay", u"\\  spaced\\ b"_s, {u"  spaced"_s, u" b"_s});
    // The leading backslash is not counted: "d", a backslash and 62 letters make 64.
    named("64 characters", u"\\d\\"_s + QString(62, u'x'), {u"d"_s, QString(62, u'x')});
    // The no-break space U+00A0 comes right after the last C1 control, U+009F, so this row and the
    // C1 rows below hold both sides of that limit.
    named("a character no control", u"\\a\u00A0b"_s, {u"a\u00A0b"_s});

    const auto refused = [](const char *row, const QString &name, const QString &says) {
        QTest::newRow(row) << name << QStringList() << says;
    };
    refused("a parent alone", u"\\.."_s, Says::LeadsOut);
    refused("a parent first, without a leading backslash", u"..\\x"_s, Says::LeadsOut);
    refused("a parent first", u"\\..\\escape.bin"_s, Says::LeadsOut);
    refused("a parent after a leading slash", u"/../escape.bin"_s, Says::LeadsOut);
    // A parent is refused wherever it stands, not resolved against the folder before it: "\a\.."
    // further down would lead no higher than the start and is refused as well.
    refused("a parent in the middle", u"\\a\\..\\..\\escape.bin"_s, Says::LeadsOut);
    refused("a parent between slashes", u"\\a/../../escape.bin"_s, Says::LeadsOut);
    refused("a parent between a slash and a backslash", u"\\a/..\\../escape.bin"_s, Says::LeadsOut);
    refused("a parent last", u"\\a\\.."_s, Says::LeadsOut);
    refused("a parent last after a slash", u"\\a/.."_s, Says::LeadsOut);
    refused("a parent first in 64 characters", u"\\..\\"_s + QString(61, u'x'), Says::LeadsOut);
    // The last part has to be judged before empty and dot parts are dropped, or "\a\" would pass
    // as a file named "a".
    refused("nothing after the last backslash", u"\\a\\"_s, Says::NamesAFolder);
    refused("nothing after the last slash", u"\\a/"_s, Says::NamesAFolder);
    refused("a dot last", u"\\a\\."_s, Says::NamesAFolder);
    refused("a backslash only: the folder itself", u"\\"_s, Says::NamesAFolder);
    refused("a slash only", u"/"_s, Says::NamesAFolder);
    refused("empty", QString(), Says::NamesAFolder);

    // The system would see the name only up to a NUL: "\..", here.
    refused("a NUL before a parent", u"\\..\u0000\\escaped.txt"_s, Says::ControlCharacter + u"U+0000"_s);
    refused("a NUL at a part's start", u"\\\u0000platforms\\x.so"_s, Says::ControlCharacter + u"U+0000"_s);
    // The _s literal takes its length from the compiler, so the NUL is the name's last character
    // and not merely its end.
    refused("a NUL at the end", u"\\a.txt\u0000"_s, Says::ControlCharacter + u"U+0000"_s);
    refused("a tab in the middle of a part", u"\\a\tb.txt"_s, Says::ControlCharacter + u"U+0009"_s);
    refused("a bell at a part's end", u"\\a\u0007\\b.txt"_s, Says::ControlCharacter + u"U+0007"_s);
    refused("a delete", u"\\a\u007Fb"_s, Says::ControlCharacter + u"U+007F"_s);
    // Bytes that a code page has no character for decode to C1 controls: 0x81 in Windows-1252.
    refused("a C1 control first", u"\\\u0081a.txt"_s, Says::ControlCharacter + u"U+0081"_s);
    refused("a C1 control last", u"\\a\u009F"_s, Says::ControlCharacter + u"U+009F"_s);
#ifndef Q_OS_WIN
    // UTF-8 cannot hold a lone surrogate: the system would be handed another name.
    refused("a lone surrogate", u"\\a"_s + QChar(0xD800) + u"b"_s, Says::OtherName);
#endif
}

void tst_EntryName::parts()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QFETCH(QString, says);
    const std::variant<EntryName, Failure> result = EntryName::parse(name);
    if (parts.isEmpty()) {
        // Checked before std::get, which throws if the variant holds the other type.
        QVERIFY(std::holds_alternative<Failure>(result));
        const Failure &failure = std::get<Failure>(result);
        QCOMPARE(failure.number, int(NameRefused));
        QVERIFY2(failure.description.contains(says), qPrintable(failure.description));
        // The message has to quote the whole name too, in the form shownText gives it and not as
        // the raw text.
        QVERIFY2(failure.description.contains(u'"' + shownText(name) + u'"'),
                 qPrintable(failure.description));
    } else {
        const Failure *failure = std::get_if<Failure>(&result);
        // Reports the refusal's own description if a good name is turned down, where std::get
        // alone would throw.
        QVERIFY2(!failure, failure ? qPrintable(failure->description) : "");
        const EntryName &path = std::get<EntryName>(result);
        QCOMPARE(path.parts(), parts);
        // The file is the last part and the folders are those before it, so a lone file has no
        // folders.
        QCOMPARE(path.folders() + QStringList{path.file()}, parts);
        // The path is joined with slashes whichever separators the name had: "\a\b/c.bin" gives
        // "a/b/c.bin".
        QCOMPARE(path.path(), parts.join(u'/'));
    }
}

void tst_EntryName::keys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");  // one key: one file where case and trailing dots go

    QTest::newRow("the same text") << u"\\a\\b.bin"_s << u"\\a\\b.bin"_s << true;
    QTest::newRow("a slash for a backslash, empty and dot parts")
            << u"\\a\\b.bin"_s << u"/a//./b.bin"_s << true;
    QTest::newRow("case") << u"\\Data\\Level.MAP"_s << u"\\data\\level.map"_s << true;
    // Capital and small A with diaeresis: folding only A to Z would give two keys.
    QTest::newRow("case beyond ASCII") << u"\\\u00C4rger"_s << u"\\\u00E4rger"_s << true;
#ifndef Q_OS_WIN
    // Windows refuses these names; a FAT stick drops the dots and spaces.
    QTest::newRow("trailing dots and spaces of a file")
            << u"\\platforms"_s << u"\\PLATFORMS. . "_s << true;
    // "a.." is a folder's name and no parent, so it parses; its key then drops the dots and equals
    // that of "a".
    QTest::newRow("trailing dots of a folder") << u"\\a\\b"_s << u"\\a..\\b"_s << true;
#endif
    QTest::newRow("leading spaces count") << u"\\a"_s << u"\\ a"_s << false;
    QTest::newRow("a dot inside counts") << u"\\ab"_s << u"\\a.b"_s << false;
    QTest::newRow("another folder") << u"\\a\\x"_s << u"\\b\\x"_s << false;
    QTest::newRow("a folder is not its file") << u"\\a"_s << u"\\a\\a"_s << false;
    // Both would read "abc" if the parts were run together, so a key has to keep the borders
    // between them.
    QTest::newRow("parts are not joined") << u"\\ab\\c"_s << u"\\a\\bc"_s << false;
}

void tst_EntryName::keys()
{
    QFETCH(QString, name);
    QFETCH(QString, other);
    QFETCH(bool, same);
    const auto first = EntryName::parse(name);
    const auto second = EntryName::parse(other);
    // Both names must parse before their keys can be compared; a refused one fails the row here,
    // even where "same" is false.
    QVERIFY(std::holds_alternative<EntryName>(first) && std::holds_alternative<EntryName>(second));
    QCOMPARE(std::get<EntryName>(first).key() == std::get<EntryName>(second).key(), same);
}

void tst_EntryName::windowsNames_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("says");  // empty: Windows takes the name as it is

    const QString device = Says::DeviceName;
    QTest::newRow("plain") << u"level1.map"_s << QString();
    QTest::newRow("a device name") << u"CON"_s << device;
    QTest::newRow("a device name in lower case") << u"nul"_s << device;
    // The device name is looked for before the first dot, not the last: "aux" here, where cutting
    // only the last extension would leave "aux.tar".
    QTest::newRow("a device name with an extension") << u"aux.tar.gz"_s << device;
    QTest::newRow("a device name with spaces before the extension") << u"prn  .txt"_s << device;
    QTest::newRow("a port") << u"COM1"_s << device;
    QTest::newRow("a printer port") << u"lpt9.bin"_s << device;
    // U+00B9 is the superscript one, which Windows takes for the digit 1 in port names.
    QTest::newRow("a port with a superscript digit") << u"COM\u00B9"_s << device;
    QTest::newRow("the console's input") << u"CONIN$"_s << device;
    QTest::newRow("port 0 is no device") << u"COM0"_s << QString();
    QTest::newRow("a device name inside a longer name") << u"CONSOLE"_s << QString();
    QTest::newRow("a device name after the first dot") << u"x.con"_s << QString();
    QTest::newRow("a stream") << u"game.arc:x"_s << Says::HiddenStream;
    // One letter before the colon makes a drive, and the message names just these two characters;
    // with more before it, as in the row above, the colon starts a stream.
    QTest::newRow("a drive, as in \\C:\\evil.txt") << u"C:"_s << u"\"C:\" "_s + Says::Drive;
    QTest::newRow("a drive before a name") << u"d:evil.txt"_s << u"\"d:\" "_s + Says::Drive;
    // The first colon decides, so this is reported as a drive although a stream follows.
    QTest::newRow("a drive before a stream") << u"C:x:y"_s << u"\"C:\" "_s + Says::Drive;
    QTest::newRow("a stream after a digit is no drive") << u"1:x"_s << Says::HiddenStream;
    QTest::newRow("a trailing dot") << u"a."_s << Says::TrailingDotOrSpace;
    QTest::newRow("a trailing space") << u"a "_s << Says::TrailingDotOrSpace;
    QTest::newRow("a leading space is kept") << u" a"_s << QString();
    QTest::newRow("a question mark") << u"what?"_s << u"\"?\""_s;
    QTest::newRow("a pipe") << u"a|b"_s << u"\"|\""_s;
    // The part holds two forbidden characters, and the expected text is the first of them.
    QTest::newRow("angle brackets") << u"<a>"_s << u"\"<\""_s;
    // Between quotation marks like the others it would read as three in a row, so the message puts
    // it in words.
    QTest::newRow("a double quote, named") << u"quote\".txt"_s << u"a double quote"_s;
}

void tst_EntryName::windowsNames()
{
    QFETCH(QString, part);
    QFETCH(QString, says);
    const QString problem = windowsNameProblem(part);
    // An empty "says" needs its own branch: every text contains the empty one, so contains() would
    // let any problem pass.
    QVERIFY2(says.isEmpty() ? problem.isEmpty() : problem.contains(says), qPrintable(problem));
}

// Nothing here needs a window, so the test runs without a GUI application and without a display.
QTEST_GUILESS_MAIN(tst_EntryName)
#include "tst_entryname.moc"
