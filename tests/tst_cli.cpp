#include "arcwriter.h"
#include "messages.h"
#include "ondisk.h"
#include "core/archive/arcindex.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <csignal>
#endif

using namespace Qt::StringLiterals;

// veltrane-cli as a script runs it: each command's output, its exit status, its messages, and
// what it leaves on disk.
class tst_Cli final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wrongCommandLines_data();
    void wrongCommandLines();
    void helpAndVersion_data();
    void helpAndVersion();
    void listsNamesAsTheListShowsThem();
    void listsLong();
    void tsvParsedBack();
    void jsonParsedBack();
    void namesInAChosenCodePage();
    void archiveThatCannotBeRead_data();
    void archiveThatCannotBeRead();
    void check_data();
    void check();
    void cat_data();
    void cat();
    void catInto_data();
    void catInto();
    void catRefusesTheArchiveAsItsOutput();
    void extract_data();
    void extract();
    void extractIntoTheCurrentFolderByDefault();
    void dryRunWritesNothing();
    void settingsFoldersOnlyWhenAsked_data();
    void settingsFoldersOnlyWhenAsked();
    void archiveChangedWhileExtracting();
    void interruptedExtractLeavesNoPartialFile();
    void progressOnATerminalOnly();

private:
    struct Run
    {
        int status = -1;
        QByteArray output;
        QString messages;
    };
    // Runs the tool with arguments, in folder where one is given, its standard input closed.
    Run run(const QStringList &arguments, const QString &folder = QString());
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The test archive: a few entries, one in folders, one empty, one with a problem.
    QString writeGameArchive();

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QString Cli = QFile::decodeName(VELTRANE_CLI);

// The problem of "\readme-copy.txt" in the test archive, which shares readme.txt's bytes.
const QString Overlaps = u"Its bytes overlap those of entry 1, \"\\readme.txt\"."_s;

// Waits for a line of the process's standard error that holds text.
bool waitForMessage(QProcess &process, const QString &text)
{
    process.setReadChannel(QProcess::StandardError);
    QByteArray seen;
    while (!seen.contains(text.toUtf8())) {
        if (!process.waitForReadyRead(60000))
            return false;
        seen += process.readAllStandardError();
    }
    return true;
}

} // namespace

void tst_Cli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Cli::cleanup()
{
    // Under Wine, what a program had open may stay in use a moment after it has ended.
    QVERIFY(QTest::qWaitFor([&] { return QDir(m_dir->path()).removeRecursively(); }, 10000));
    m_dir.reset();
}

tst_Cli::Run tst_Cli::run(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    // Not the test's folder by default: under Wine a folder that a program started in stays in
    // use a while after it has ended, and could not be removed.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(Cli, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        qWarning("veltrane-cli did not end by itself: %s", qPrintable(process.errorString()));
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

QString tst_Cli::writeGameArchive()
{
    const QString archive = path(u"game.arc"_s);
    // The data lies behind the index of five records, from offset 408 on; the last entry
    // describes readme.txt's bytes again.
    const bool written = ArcWriter()
                                 .entry("readme.txt", "Hello, modders.\n")
                                 .entry("data\\maps\\level1.map", QByteArray(300, 'm'), 0xC0FFEE,
                                        0x8000, 1)
                                 .entry("empty.bin", QByteArray())
                                 .entry("tab\there.txt", "tab")
                                 .record({"readme-copy.txt", 0, 16, 0, 0, 408})
                                 .writeTo(archive);
    if (!written)
        qFatal("cannot write the test archive");
    return archive;
}

void tst_Cli::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no command") << QStringList() << u"give a command"_s;
    QTest::newRow("an unknown command") << QStringList{u"unpack"_s} << u"\"unpack\" is no command"_s;
    QTest::newRow("list without an archive") << QStringList{u"list"_s} << u"Give one archive"_s;
    QTest::newRow("list of two archives") << QStringList{u"list"_s, u"a.arc"_s, u"b.arc"_s}
                                          << u"Give one archive"_s;
    QTest::newRow("an unknown format") << QStringList{u"list"_s, u"--format"_s, u"xml"_s, u"a.arc"_s}
                                       << u"\"xml\" is none of text, tsv and json"_s;
    QTest::newRow("an unknown option") << QStringList{u"check"_s, u"--fast"_s, u"a.arc"_s}
                                       << u"Unknown option 'fast'"_s;
    QTest::newRow("a code page the system lacks")
            << QStringList{u"list"_s, u"--names-as"_s, u"12345"_s, u"a.arc"_s}
            << u"The code page \"12345\" is not one this system can decode"_s;
    QTest::newRow("a code page by no number")
            << QStringList{u"list"_s, u"--names-as"_s, u"shift-jis"_s, u"a.arc"_s}
            << u"Give a Windows code page by its number"_s;
    QTest::newRow("cat without an entry") << QStringList{u"cat"_s, u"a.arc"_s}
                                          << u"Give one archive and one entry"_s;
    QTest::newRow("cat with an offset but no size")
            << QStringList{u"cat"_s, u"a.arc"_s, u"--offset"_s, u"8"_s}
            << u"Give one archive and one entry, or --offset and --size"_s;
    QTest::newRow("extract without an archive") << QStringList{u"extract"_s} << u"Give an archive"_s;
    QTest::newRow("no jobs") << QStringList{u"extract"_s, u"--jobs"_s, u"0"_s, u"a.arc"_s}
                             << u"--jobs takes a number from 1 to 64"_s;
    QTest::newRow("too many jobs") << QStringList{u"extract"_s, u"--jobs"_s, u"65"_s, u"a.arc"_s}
                                   << u"--jobs takes a number from 1 to 64"_s;
}

// A wrong line says what is wrong and where the help is, with status 2, and reads no archive.
void tst_Cli::wrongCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run result = run(arguments);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.messages.contains(says), qPrintable(result.messages));
    QVERIFY2(result.messages.contains(u"--help\""_s), qPrintable(result.messages));
    QCOMPARE(result.output, QByteArray());
}

void tst_Cli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("says");
    const QStringList statuses = {u"Exit status:"_s, u"  2  "_s};
    QTest::newRow("--help") << QStringList{u"--help"_s}
                            << QStringList{u"Usage: veltrane-cli COMMAND"_s, u"extract ARCHIVE"_s,
                                           u"130  cancelled with Ctrl+C"_s};
    QTest::newRow("-h") << QStringList{u"-h"_s} << QStringList{u"Usage: veltrane-cli COMMAND"_s};
    QTest::newRow("--version") << QStringList{u"--version"_s} << QStringList{u"veltrane-cli 1."_s};
    QTest::newRow("list --help") << QStringList{u"list"_s, u"--help"_s}
                                 << statuses + QStringList{u"Usage: veltrane-cli list [options] ARCHIVE"_s,
                                                           u"--format <format>"_s, u"--names-as"_s};
    QTest::newRow("check --help") << QStringList{u"check"_s, u"--help"_s}
                                  << statuses + QStringList{u"  1  some have"_s};
    QTest::newRow("cat --help") << QStringList{u"cat"_s, u"-h"_s}
                                << statuses + QStringList{u"--offset <offset>"_s, u"not the terminal"_s};
    // Where the entries go without -o, and every status the command may end with.
    QTest::newRow("extract --help")
            << QStringList{u"extract"_s, u"--help"_s}
            << QStringList{u"By default the current folder."_s, u"--dry-run"_s, u"  0    "_s,
                           u"  1    "_s, u"  2    "_s, u"  3    "_s, u"  130  "_s};
}

void tst_Cli::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, says);
    const Run result = run(arguments);
    QCOMPARE(result.status, 0);
    const QString output = QString::fromUtf8(result.output);
    for (const QString &text : says)
        QVERIFY2(output.contains(text), qPrintable(text + u" is not in:\n"_s + output));
    QVERIFY(!output.contains(u"pause-mid-copy"_s));
    QCOMPARE(result.messages, QString());
}

// One name a line, in the archive's order, as the list shows it: a control character by its
// code, so that a line is always one entry.
void tst_Cli::listsNamesAsTheListShowsThem()
{
    const Run result = run({u"list"_s, writeGameArchive()});
    QCOMPARE(result.status, 0);
    QCOMPARE(QString::fromUtf8(result.output),
             u"\\readme.txt\n\\data\\maps\\level1.map\n\\empty.bin\n\\tab[U+0009]here.txt\n"
             u"\\readme-copy.txt\n"_s);
    QCOMPARE(result.messages, QString());
}

void tst_Cli::listsLong()
{
    const Run result = run({u"list"_s, u"--long"_s, writeGameArchive()});
    QCOMPARE(result.status, 0);
    const QStringList lines = QString::fromUtf8(result.output).split(u'\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0].simplified(), u"Offset Size End UNK1 UNK2 UNK3 Filename Problem"_s);
    QCOMPARE(lines[2].simplified(), u"424 300 724 C0FFEE 8000 1 \\data\\maps\\level1.map"_s);
    QVERIFY2(lines[5].endsWith(Overlaps), qPrintable(lines[5]));
    // The columns line up: each name starts where the title does.
    const qsizetype nameAt = lines[0].indexOf(u"Filename"_s);
    for (int line = 1; line <= 5; ++line)
        QCOMPARE(lines[line].indexOf(u'\\'), nameAt);
    QCOMPARE(lines[6], QString());
}

// Read back as a program reads it: a line of column names, a line an entry, tab-separated,
// no field holding a tab or a line break.
void tst_Cli::tsvParsedBack()
{
    const Run result = run({u"list"_s, u"--format"_s, u"tsv"_s, writeGameArchive()});
    QCOMPARE(result.status, 0);
    QStringList lines = QString::fromUtf8(result.output).split(u'\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst().split(u'\t'),
             (QStringList{u"number"_s, u"name"_s, u"offset"_s, u"size"_s, u"end"_s, u"unk1"_s,
                          u"unk2"_s, u"unk3"_s, u"problem"_s}));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[1].split(u'\t'),
             (QStringList{u"2"_s, u"\\data\\maps\\level1.map"_s, u"424"_s, u"300"_s, u"724"_s,
                          u"C0FFEE"_s, u"8000"_s, u"1"_s, QString()}));
    QCOMPARE(lines[3].split(u'\t').value(1), u"\\tab[U+0009]here.txt"_s);
    QCOMPARE(lines[4].split(u'\t').value(8), Overlaps);
    for (const QString &line : lines)
        QCOMPARE(line.count(u'\t'), 8);
}

// The same columns as JSON, the name exactly as decoded, the numbers as numbers.
void tst_Cli::jsonParsedBack()
{
    const QString archive = writeGameArchive();
    const Run result = run({u"list"_s, u"--format"_s, u"json"_s, archive});
    QCOMPARE(result.status, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.output, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject top = document.object();
    QCOMPARE(top[u"archive"_s].toString(), QDir::toNativeSeparators(archive));
    QCOMPARE(top[u"codePage"_s].toInt(), 1252);
    const QJsonArray entries = top[u"entries"_s].toArray();
    QCOMPARE(entries.size(), 5);
    const QJsonObject map = entries[1].toObject();
    QCOMPARE(map[u"number"_s].toInt(), 2);
    QCOMPARE(map[u"name"_s].toString(), u"\\data\\maps\\level1.map"_s);
    QCOMPARE(map[u"offset"_s].toInt(), 424);
    QCOMPARE(map[u"size"_s].toInt(), 300);
    QCOMPARE(map[u"end"_s].toInt(), 724);
    QCOMPARE(map[u"unk1"_s].toString(), u"C0FFEE"_s);
    QCOMPARE(map[u"unk2"_s].toString(), u"8000"_s);
    QCOMPARE(map[u"unk3"_s].toString(), u"1"_s);
    QCOMPARE(map[u"problem"_s].toString(), QString());
    QCOMPARE(entries[3].toObject()[u"name"_s].toString(), u"\\tab\there.txt"_s);
    QCOMPARE(entries[4].toObject()[u"problem"_s].toString(), Overlaps);
}

// --names-as decodes every command's names through that code page: what the list shows, what
// patterns find and what extraction writes.
void tst_Cli::namesInAChosenCodePage()
{
    const QString archive = path(u"japanese.arc"_s);
    QVERIFY(ArcWriter().entry("\x83\x65\x83\x58\x83\x67\\\x83\x5C.txt", "so").writeTo(archive));
    const Run western = run({u"list"_s, archive});
    QCOMPARE(QString::fromUtf8(western.output), u"\\ƒeƒXƒg\\ƒ\\.txt\n"_s);
    const Run japanese = run({u"list"_s, u"--names-as"_s, u"932"_s, archive});
    QCOMPARE(japanese.status, 0);
    QCOMPARE(QString::fromUtf8(japanese.output), u"\\テスト\\ソ.txt\n"_s);
    const Run json = run({u"list"_s, u"--names-as"_s, u"932"_s, u"--format"_s, u"json"_s, archive});
    QCOMPARE(QJsonDocument::fromJson(json.output).object()[u"codePage"_s].toInt(), 932);

    const Run extracted = run({u"extract"_s, u"--names-as"_s, u"932"_s, archive, u"テスト\\*"_s,
                               u"-o"_s, path(u"out"_s)});
    QCOMPARE(extracted.status, 0);
    QCOMPARE(dirListing(path(u"out"_s)), (QStringList{u"テスト/"_s, u"テスト/ソ.txt"_s}));
}

void tst_Cli::archiveThatCannotBeRead_data()
{
    QTest::addColumn<QStringList>("arguments");  // "ARCHIVE" stands for the archive
    QTest::addColumn<QByteArray>("bytes");        // of the archive; null for none
    QTest::addColumn<QString>("says");
    QTest::addColumn<QByteArray>("output");
    const QByteArray two = ArcWriter().entry("one", "1").entry("two", "2").bytes();
    const QByteArray cut = two.left(ArcIndex::recordOffset(1) + 10);
    for (const QString &command : {u"list"_s, u"check"_s, u"extract"_s}) {
        QTest::addRow("%s of a missing archive", qPrintable(command))
                << QStringList{command, u"ARCHIVE"_s} << QByteArray() << u"There is no archive"_s
                << QByteArray();
    }
    QTest::newRow("cat of a missing archive") << QStringList{u"cat"_s, u"ARCHIVE"_s, u"one"_s}
                                              << QByteArray() << u"There is no archive"_s
                                              << QByteArray();
    // Its complete entries are listed, and the status says that there were more.
    QTest::newRow("list of a cut index") << QStringList{u"list"_s, u"ARCHIVE"_s} << cut
                                         << u"promises 2 entries but ends after 1"_s
                                         << QByteArray("\\one\n");
    QTest::newRow("list of a file shorter than a header")
            << QStringList{u"list"_s, u"ARCHIVE"_s} << QByteArray("VARC") << u"ends inside its"_s
            << QByteArray();
}

// Status 3 where the archive cannot be read, or not to the end of its index, with the
// window's message.
void tst_Cli::archiveThatCannotBeRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QFETCH(QByteArray, output);
    const QString archive = path(u"game.arc"_s);
    if (!bytes.isNull()) {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    arguments.replaceInStrings(u"ARCHIVE"_s, archive);
    const Run result = run(arguments);
    QCOMPARE(result.status, 3);
    QVERIFY2(result.messages.startsWith(u"Error "_s), qPrintable(result.messages));
    QVERIFY2(result.messages.contains(says), qPrintable(result.messages));
    QVERIFY2(result.messages.contains(QDir::toNativeSeparators(archive)), qPrintable(result.messages));
    QCOMPARE(result.output, output);
}

void tst_Cli::check_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");  // "ARCHIVE" stands for the archive
    QTest::newRow("no problem") << ArcWriter().entry("a", "1").entry("b", "2").bytes() << 0
                                << QStringList{u"None of the 2 entries in \"ARCHIVE\" has a problem."_s};
    QTest::newRow("one entry, no problem")
            << ArcWriter().entry("a", "1").bytes() << 0
            << QStringList{u"The one entry in \"ARCHIVE\" has no problem."_s};
    QTest::newRow("no entries") << ArcWriter().bytes() << 0
                                << QStringList{u"The archive \"ARCHIVE\" lists no entries."_s};
    QTest::newRow("past the end and a name refused")
            << ArcWriter().record({"..\\up", 0, 100, 0, 0, 169}).entry("fine", "1").bytes() << 1
            << QStringList{u"entry 1, \"\\..\\up\": Its bytes end at byte 269, past the end of "
                           u"the archive, which holds 169 bytes. "_s,
                           u"1 of the 2 entries in \"ARCHIVE\" has a problem."_s};
}

// The problems of the index window, one entry a line, and a line that sums them up; status 1
// where there are any, for a modder's CI.
void tst_Cli::check()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    const QString file = path(u"game.arc"_s);
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(archive) == archive.size());
    written.close();
    const Run result = run({u"check"_s, file});
    QCOMPARE(result.status, status);
    QStringList printed = QString::fromUtf8(result.output).split(u'\n');
    QCOMPARE(printed.takeLast(), QString());
    QCOMPARE(printed.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].replace(u"ARCHIVE"_s, QDir::toNativeSeparators(file));
        QVERIFY2(printed[i].startsWith(line), qPrintable(printed[i]));
    }
    if (status == 1)
        QVERIFY2(printed.front().contains(Says::LeadsOut), qPrintable(printed.front()));
    QCOMPARE(result.messages, QString());
}

void tst_Cli::cat_data()
{
    QTest::addColumn<QStringList>("arguments");  // after the archive
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("says");
    const QByteArray hello("Hello, modders.\n");
    QTest::newRow("by its name") << QStringList{u"\\readme.txt"_s} << 0 << hello << QString();
    QTest::newRow("without the backslash, in another case")
            << QStringList{u"README.TXT"_s} << 0 << hello << QString();
    QTest::newRow("with slashes") << QStringList{u"data/maps/level1.map"_s} << 0
                                  << QByteArray(300, 'm') << QString();
    QTest::newRow("an empty entry") << QStringList{u"empty.bin"_s} << 0 << QByteArray() << QString();
    QTest::newRow("the entry's offset, another size")
            << QStringList{u"readme.txt"_s, u"--size"_s, u"5"_s} << 0 << QByteArray("Hello")
            << QString();
    QTest::newRow("a range of the archive alone, in hexadecimal")
            << QStringList{u"--offset"_s, u"0x198"_s, u"--size"_s, u"&H5"_s} << 0
            << QByteArray("Hello") << QString();
    QTest::newRow("a range from the first byte") << QStringList{u"--offset"_s, u"0"_s, u"--size"_s, u"4"_s}
                                                 << 0 << QByteArray("VARC") << QString();
    QTest::newRow("no such entry") << QStringList{u"nothere.txt"_s} << 1 << QByteArray()
                                   << u"has no entry named \"nothere.txt\""_s;
    QTest::newRow("a negative size") << QStringList{u"readme.txt"_s, u"--size"_s, u"-1"_s} << 1
                                     << QByteArray() << Says::Negative;
    QTest::newRow("a size that is no number") << QStringList{u"readme.txt"_s, u"--size"_s, u"ten"_s}
                                              << 1 << QByteArray() << Says::NotANumber;
    QTest::newRow("past the end") << QStringList{u"readme.txt"_s, u"--size"_s, u"100000"_s} << 1
                                  << QByteArray() << Says::PastTheEnd;
}

// The stored bytes of one entry, or a range typed as the detail fields take it, unchanged.
void tst_Cli::cat()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QString, says);
    const Run result = run(QStringList{u"cat"_s, writeGameArchive()} + arguments);
    QCOMPARE(result.status, status);
    QCOMPARE(result.output, output);
    QVERIFY2(result.messages.contains(says), qPrintable(result.messages));
    QCOMPARE(result.messages.isEmpty(), says.isEmpty());
}

void tst_Cli::catInto_data()
{
    QTest::addColumn<QString>("into");
    QTest::addColumn<qint32>("size");
    // Large enough for the kernel's copy: into a file, a pipe, a file opened for appending
    // (which the kernel's copy refuses), and small ones through the buffer.
    for (const qint32 size : {qint32(3) << 20, 1000}) {
        for (const QString &into : {u"file"_s, u"pipe"_s, u"appended file"_s})
            QTest::addRow("%d bytes into a %s", size, qPrintable(into)) << into << size;
    }
}

void tst_Cli::catInto()
{
    QFETCH(QString, into);
    QFETCH(qint32, size);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint32 i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    const QString archive = path(u"big.arc"_s);
    QVERIFY(ArcWriter().entry("big.bin", bytes).writeTo(archive));
    const QString out = path(u"out.bin"_s);
    const QByteArray before = into == u"appended file"_s ? QByteArray("before\n") : QByteArray();
    QFile prepared(out);
    QVERIFY(prepared.open(QIODevice::WriteOnly) && prepared.write(before) == before.size());
    prepared.close();

    QProcess process;
    if (into != u"pipe"_s)
        process.setStandardOutputFile(out, into == u"file"_s ? QIODevice::Truncate : QIODevice::Append);
    process.start(Cli, {u"cat"_s, archive, u"big.bin"_s});
    QByteArray piped;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(1000);
        piped += process.readAllStandardOutput();
    }
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    if (into == u"pipe"_s)
        QVERIFY(piped == bytes);
    else
        QVERIFY(fileContents(out) == before + bytes);
}

// Not written into the archive it reads, as no extraction is.
void tst_Cli::catRefusesTheArchiveAsItsOutput()
{
    const QString archive = writeGameArchive();
    const QByteArray before = fileContents(archive);
    QProcess process;
    process.setStandardOutputFile(archive, QIODevice::Append);
    process.start(Cli, {u"cat"_s, archive, u"readme.txt"_s});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"is the archive"_s));
    QCOMPARE(fileContents(archive), before);
}

void tst_Cli::extract_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("output");  // "OUT" stands for the output folder
    QTest::addColumn<QStringList>("says");
    const QStringList all = {u"data/"_s, u"data/maps/"_s, u"data/maps/level1.map"_s,
                             u"empty.bin"_s, u"readme-copy.txt"_s, u"readme.txt"_s};
    // The tab is refused; the others are written, and the message names it with its reason.
    QTest::newRow("every entry") << QStringList() << 1 << all << QString()
                                 << QStringList{u"Error 32008"_s, u"1 of 5 entries could not be extracted"_s,
                                                u"Error 32006 (a name that is refused), 1 entry:\n    \\tab[U+0009]here.txt: "_s,
                                                u"4 entries were extracted to \"OUT\"."_s};
    QTest::newRow("found by a wildcard") << QStringList{u"*.map"_s} << 0
                                         << QStringList{u"data/"_s, u"data/maps/"_s, u"data/maps/level1.map"_s}
                                         << u"1 of 5 entries were extracted to \"OUT\".\n"_s
                                         << QStringList();
    QTest::newRow("found by two patterns, plain text anywhere")
            << QStringList{u"README"_s, u"empty.bin"_s} << 0
            << QStringList{u"empty.bin"_s, u"readme-copy.txt"_s, u"readme.txt"_s}
            << u"3 of 5 entries were extracted to \"OUT\".\n"_s << QStringList();
    QTest::newRow("a pattern that finds none") << QStringList{u"*.map"_s, u"*.wav"_s} << 1
                                               << QStringList{u"data/"_s, u"data/maps/"_s,
                                                              u"data/maps/level1.map"_s}
                                               << u"1 of 5 entries were extracted to \"OUT\".\n"_s
                                               << QStringList{u"No entry of the archive"_s,
                                                              u"matches \"*.wav\""_s};
}

// Extract all, or Extract of what patterns find, into a folder made where missing: every rule
// of the window's, its closing message, and the status of how it ended.
void tst_Cli::extract()
{
    QFETCH(QStringList, patterns);
    QFETCH(int, status);
    QFETCH(QStringList, written);
    QFETCH(QString, output);
    QFETCH(QStringList, says);
    const QString out = path(u"mods/unpacked"_s);
    const Run result = run(QStringList{u"extract"_s, writeGameArchive()} + patterns
                           + QStringList{u"-o"_s, out});
    QCOMPARE(result.status, status);
    QCOMPARE(dirListing(out), written);
    QCOMPARE(QString::fromUtf8(result.output),
             QString(output).replace(u"OUT"_s, QDir::toNativeSeparators(out)));
    for (const QString &text : says)
        QVERIFY2(result.messages.contains(QString(text).replace(u"OUT"_s, QDir::toNativeSeparators(out))),
                 qPrintable(text + u" is not in:\n"_s + result.messages));
    QCOMPARE(result.messages.isEmpty(), says.isEmpty());
    if (written.contains(u"readme.txt"_s))
        QCOMPARE(fileContents(out + u"/readme.txt"_s), QByteArray("Hello, modders.\n"));
    if (written.contains(u"data/maps/level1.map"_s))
        QCOMPARE(fileContents(out + u"/data/maps/level1.map"_s), QByteArray(300, 'm'));
}

void tst_Cli::extractIntoTheCurrentFolderByDefault()
{
    const QString archive = writeGameArchive();
    const QString folder = path(u"here"_s);
    QVERIFY(QDir().mkdir(folder));
    const Run result = run({u"extract"_s, archive, u"*.map"_s}, folder);
    QCOMPARE(result.status, 0);
    QCOMPARE(dirListing(folder), (QStringList{u"data/"_s, u"data/maps/"_s, u"data/maps/level1.map"_s}));
}

// What would be written, and what refused, without a folder made or a file written.
void tst_Cli::dryRunWritesNothing()
{
    const QString out = path(u"out"_s);
    const Run result = run({u"extract"_s, writeGameArchive(), u"--dry-run"_s, u"-o"_s, out});
    QCOMPARE(result.status, 1);
    QVERIFY(!QFileInfo::exists(out));
    const QString native = QDir::toNativeSeparators(out);
    QCOMPARE(QString::fromUtf8(result.output),
             QDir::toNativeSeparators(out + u"/readme.txt\n"_s + out + u"/data/maps/level1.map\n"_s
                                      + out + u"/empty.bin\n"_s + out + u"/readme-copy.txt\n"_s)
                     + u"4 of the 5 entries would be extracted to \"%1\"; nothing was written.\n"_s.arg(native));
    QVERIFY2(result.messages.startsWith(u"entry 4, \"\\tab[U+0009]here.txt\" would not be "
                                        u"extracted: "_s),
             qPrintable(result.messages));
    QVERIFY2(result.messages.contains(Says::ControlCharacter), qPrintable(result.messages));
}

void tst_Cli::settingsFoldersOnlyWhenAsked_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("says");
#ifdef Q_OS_WIN
    // Everything below %APPDATA% is some program's settings.
    const QString refused = u"2 of the entries"_s;
#else
    const QString refused = u"1 of the entries"_s;
#endif
    QTest::newRow("refused") << QStringList() << 1 << false
                             << u"Error 32018\n"_s + refused
                                        + u" would go where programs take their settings from"_s;
    QTest::newRow("--dry-run tells so") << QStringList{u"--dry-run"_s} << 1 << false
                                        << u"which --extract-anyway allows"_s;
    QTest::newRow("--extract-anyway") << QStringList{u"--extract-anyway"_s} << 0 << true << QString();
}

// Where programs take their settings from, the window asks first; the console tool writes
// nothing there unless --extract-anyway says so.
void tst_Cli::settingsFoldersOnlyWhenAsked()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(bool, written);
    QFETCH(QString, says);
    const QString archive = path(u"game.arc"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    // Below %APPDATA%, which programs read their settings from.
    const QByteArray settings = "veltrane-test.ini";
    environment.insert(u"APPDATA"_s, QDir::toNativeSeparators(path(u"appdata"_s)));
    const QString out = path(u"appdata/program"_s);
#else
    // A dot-file of the home folder.
    const QByteArray settings = ".profile";
    environment.insert(u"HOME"_s, path(u"home"_s));
    const QString out = path(u"home"_s);
#endif
    QVERIFY(ArcWriter().entry(settings, "set").entry("readme.txt", "hello").writeTo(archive));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(Cli, QStringList{u"extract"_s, archive, u"-o"_s, out} + options);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), status);
    const QString messages = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(messages.contains(says), qPrintable(messages));
    QCOMPARE(QFileInfo::exists(out + u'/' + QString::fromLatin1(settings)), written);
    QCOMPARE(QFileInfo::exists(out + u"/readme.txt"_s), written);
}

// The archive rewritten while the copy is held up in its first entry: that entry's file is not
// made of old and new bytes, the entries after it are not read at their old offsets; the status
// says that the archive changed.
void tst_Cli::archiveChangedWhileExtracting()
{
    const QString archive = path(u"game.arc"_s);
    QVERIFY(ArcWriter().entry("one", QByteArray(5000, '1')).entry("two", "2").writeTo(archive));
    const QString out = path(u"out"_s);
    QProcess process;
    process.start(Cli, {u"extract"_s, archive, u"--jobs"_s, u"1"_s, u"-o"_s, out,
                        u"--pause-mid-copy"_s});
    QVERIFY(waitForMessage(process, u"paused"_s));
    QVERIFY(ArcWriter().entry("one", QByteArray(5000, '1')).entry("two", "two!").writeTo(archive));
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 3);
    const QString messages = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(messages.contains(Says::ChangedWhileRead), qPrintable(messages));
    QCOMPARE(dirListing(out), QStringList());
}

// Ctrl+C while an entry is being copied: the extraction stops as a cancel does, keeps the
// entries written, leaves no part of the one under way, and says so, with status 130.
void tst_Cli::interruptedExtractLeavesNoPartialFile()
{
#ifdef Q_OS_WIN
    QSKIP("Wine gives a program started by another no console to send Ctrl+C to");
#else
    const QString archive = path(u"game.arc"_s);
    // The copy is held up after the first step of big.bin: first.bin, empty, has none.
    QVERIFY(ArcWriter()
                    .entry("first.bin", QByteArray())
                    .entry("big.bin", QByteArray(9 << 20, 'b'))
                    .entry("last.bin", "3")
                    .writeTo(archive));
    const QString out = path(u"out"_s);
    QProcess process;
    process.start(Cli, {u"extract"_s, archive, u"--jobs"_s, u"1"_s, u"-o"_s, out,
                        u"--pause-mid-copy"_s});
    QVERIFY(waitForMessage(process, u"paused"_s));
    // Never 0, which would interrupt this test's own process group.
    const pid_t pid = pid_t(process.processId());
    QVERIFY(pid > 0 && process.state() == QProcess::Running);
    QCOMPARE(::kill(pid, SIGINT), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    const QString messages = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(messages.contains(u"Cancelled: 1 of 3 entries was extracted to \"%1\"."_s.arg(out)),
             qPrintable(messages));
    // No temporary file of the tool's either.
    QCOMPARE(dirListing(out), QStringList{u"first.bin"_s});
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
#endif
}

// The progress line, with the entries and the bytes, only where a person reads standard error.
void tst_Cli::progressOnATerminalOnly()
{
    const QString archive = path(u"game.arc"_s);
    QVERIFY(ArcWriter().entry("a.bin", QByteArray(5000, 'a')).entry("b.bin", "b").writeTo(archive));
    const Run piped = run({u"extract"_s, archive, u"-o"_s, path(u"piped"_s)});
    QCOMPARE(piped.status, 0);
    QCOMPARE(piped.messages, QString());

#ifdef Q_OS_WIN
    QSKIP("A console to run the tool in is for Windows itself, not Wine's tests");
#else
    // script(1) runs it on a terminal of its own and writes what it showed to a file.
    const QString script = QStandardPaths::findExecutable(u"script"_s);
    if (script.isEmpty())
        QSKIP("script (util-linux) is missing: no terminal to run the tool on");
    const QString shown = path(u"terminal.txt"_s);
    QProcess terminal;
    terminal.start(script, {u"-q"_s, u"-e"_s, u"-c"_s,
                            u"'%1' extract '%2' -o '%3'"_s.arg(Cli, archive, path(u"shown"_s)), shown});
    terminal.closeWriteChannel();
    QVERIFY(terminal.waitForFinished(60000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray text = fileContents(shown);
    QVERIFY2(text.contains("\r[") && text.contains("/2 entries"), text.constData());
    QVERIFY2(text.contains("2 entries were extracted to"), text.constData());
    QCOMPARE(dirListing(path(u"shown"_s)), (QStringList{u"a.bin"_s, u"b.bin"_s}));
#endif
}

QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
