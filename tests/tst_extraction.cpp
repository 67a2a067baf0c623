#include "arcwriter.h"
#include "extract/extraction.h"
#include "ondisk.h"
#include "outcometext.h"
#include "systemerrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// Extraction on disk: the bytes written, the folders created, and what must not happen.
class tst_Extraction final : public QObject
{
    Q_OBJECT

public:
    // What is on disk besides the archive before Extract.
    enum Setup {
        Nothing,
        FormerFile,        // "former" at the entry's place
        ArchiveMissing,
        ArchiveInProgram,  // the archive lies at the entry's place
        FolderAtTarget,    // a folder with a folder inside at the entry's place
        FileOnThePath,     // a file where the entry's folder must go
    };
    Q_ENUM(Setup)

private slots:
    void init();
    void cleanup();

    void copiesTheStoredBytes_data();
    void copiesTheStoredBytes();
    void createsFoldersOnFirstExtractionOnly();
    void sameEntryTwiceGivesTheSameBytes();
    void replacesALongerFileInFull();
    void fieldsAndDisk_data();
    void fieldsAndDisk();
    void refusedNames_data();
    void refusedNames();
    void copyInSteps_data();
    void copyInSteps();
    void lateWriteErrorLeavesTheFormerFile_data();
    void lateWriteErrorLeavesTheFormerFile();

private:
    ExtractRequest request(const QString &name, qint64 offset, qint64 size) const;
    QByteArray contents(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &bytes) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;  // the program directory of these tests
    QString m_archive;
    QByteArray m_archiveBytes;
};

namespace {

#ifdef Q_OS_WIN
const QString FolderInTheWayText = u"a folder of that name is in the way"_s;
#else
const QString FolderInTheWayText = systemText(SystemError::FolderInTheWay);
#endif

QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 8));
    return bytes;
}

} // namespace

void tst_Extraction::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
    m_program = QDir::toNativeSeparators(m_dir->filePath(u"program"_s));
    m_archive = m_dir->filePath(u"game.arc"_s);
    const ArcWriter writer = ArcWriter().entry("a.bin", pattern(1000, 'a')).entry("b.bin", pattern(70000, 'b'));
    m_archiveBytes = writer.bytes();
    QVERIFY(writer.writeTo(m_archive));
}

void tst_Extraction::cleanup()
{
    FileTesting::kernelCopyRefusedAfter = -1;
    FileTesting::closeFailsWith = 0;
    FileTesting::namedTemporaryOnly = false;
}

ExtractRequest tst_Extraction::request(const QString &name, qint64 offset, qint64 size) const
{
    return {.places = {.archivePath = m_archive, .outputFolder = m_program, .programFolder = m_program},
            .fileNameText = name,
            .offsetText = QString::number(offset),
            .sizeText = QString::number(size)};
}

QByteArray tst_Extraction::contents(const QString &relative) const
{
    return fileContents(m_program + u'/' + relative);
}

void tst_Extraction::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QFile file(m_program + u'/' + relative);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

void tst_Extraction::copiesTheStoredBytes_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::newRow("first entry") << qint64(168) << qint64(1000);
    QTest::newRow("larger than one read") << qint64(1168) << qint64(70000);
    QTest::newRow("from the first byte of the file") << qint64(0) << qint64(8);
    QTest::newRow("up to the last byte of the file") << qint64(71160) << qint64(8);
    QTest::newRow("size 0") << qint64(168) << qint64(0);
}

void tst_Extraction::copiesTheStoredBytes()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    QCOMPARE(m_archiveBytes.size(), 71168);

    QCOMPARE(outcomeText(extractEntry(request(u"\\out.bin"_s, offset, size))), QString());
    QCOMPARE(contents(u"out.bin"_s), m_archiveBytes.mid(offset, size));
    QCOMPARE(dirListing(m_program), QStringList{u"out.bin"_s});
}

void tst_Extraction::createsFoldersOnFirstExtractionOnly()
{
    const ExtractRequest three = request(u"\\one\\two\\three\\deep.bin"_s, 168, 1000);
    QCOMPARE(outcomeText(extractEntry(three)), QString());
    const QStringList expected = {u"one/"_s, u"one/two/"_s, u"one/two/three/"_s,
                                  u"one/two/three/deep.bin"_s};
    QCOMPARE(dirListing(m_program), expected);
    QCOMPARE(outcomeText(extractEntry(three)), QString());
    QCOMPARE(dirListing(m_program), expected);
    QCOMPARE(contents(u"one/two/three/deep.bin"_s), m_archiveBytes.mid(168, 1000));
}

void tst_Extraction::sameEntryTwiceGivesTheSameBytes()
{
    QCOMPARE(outcomeText(extractEntry(request(u"\\b.bin"_s, 1168, 70000))), QString());
    const QByteArray first = contents(u"b.bin"_s);
    QCOMPARE(outcomeText(extractEntry(request(u"\\b.bin"_s, 1168, 70000))), QString());
    QCOMPARE(contents(u"b.bin"_s), first);
    QCOMPARE(first, m_archiveBytes.mid(1168, 70000));
}

void tst_Extraction::replacesALongerFileInFull()
{
    writeFile(u"a.bin"_s, QByteArray(5000, 'x'));
    QCOMPARE(outcomeText(extractEntry(request(u"\\a.bin"_s, 168, 1000))), QString());
    QCOMPARE(contents(u"a.bin"_s), m_archiveBytes.mid(168, 1000));

    QCOMPARE(outcomeText(extractEntry(request(u"\\a.bin"_s, 168, 0))), QString());
    QCOMPARE(contents(u"a.bin"_s), QByteArray());
}

void tst_Extraction::fieldsAndDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offsetText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("error");           // 0: extracted
    QTest::addColumn<QString>("says");
    QTest::addColumn<qint64>("offset");       // when extracted: the range written
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("after");   // everything in the program directory afterwards

    const auto extracted = [](const char *row, const QString &offsetText, const QString &sizeText,
                              qint64 offset, qint64 size) {
        QTest::newRow(row) << u"\\n.bin"_s << offsetText << sizeText << Nothing << 0 << QString()
                           << offset << size << QStringList{u"n.bin"_s};
    };
    extracted("plain", u"168"_s, u"10"_s, 168, 10);
    extracted("spaces and plus sign", u" +168 "_s, u" 10"_s, 168, 10);
    // The offset is rounded after 1 is added, the size as it stands: halves go to even.
    extracted("offset 2.5 is position 3.5, rounded to 4", u"2.5"_s, u"4"_s, 3, 4);
    extracted("offset 1.5 is position 2.5, rounded to 2", u"1.5"_s, u"4"_s, 1, 4);
    extracted("size 2.5 rounds to 2", u"0"_s, u"2.5"_s, 0, 2);
    extracted("size 3.5 rounds to 4", u"0"_s, u"3.5"_s, 0, 4);
    extracted("offset -0.4 is position 0.6, rounded to 1", u"-0.4"_s, u"3"_s, 0, 3);
    extracted("size -0.4 rounds to 0", u"0"_s, u"-0.4"_s, 0, 0);

    const auto refused = [](const char *row, const QString &offsetText, const QString &sizeText,
                            ToolError error, const QString &says) {
        QTest::newRow(row) << u"\\dir\\n.bin"_s << offsetText << sizeText << Nothing << int(error)
                           << says << qint64(0) << qint64(0) << QStringList();
    };
    refused("empty offset, as right after a load", QString(), QString(), FieldNotANumber,
            u"\"Offset:\" field"_s);
    refused("offset with letters", u"12a"_s, u"1"_s, FieldNotANumber, u"\"12a\""_s);
    refused("size in hexadecimal", u"0"_s, u"0x10"_s, FieldNotANumber, u"\"Size:\" field"_s);
    refused("negative offset", u"-1"_s, u"1"_s, FieldNegative, u"\"-1\""_s);
    refused("offset -0.6 rounds to position 0", u"-0.6"_s, u"1"_s, FieldNegative, u"\"Offset:\""_s);
    refused("negative size", u"0"_s, u"-5"_s, FieldNegative, u"\"Size:\""_s);
    refused("largest offset: its range runs past the end", u"2147483647"_s, u"0"_s, RangePastEnd,
            u"offset 2147483647 and size 0 end at byte 2147483647"_s);
    refused("offset past 32 bits", u"2147483648"_s, u"0"_s, FieldOutOfRange, u"\"Offset:\""_s);
    refused("size past 32 bits", u"0"_s, u"2147483648"_s, FieldOutOfRange, u"\"Size:\""_s);
    refused("size that rounds past 32 bits", u"0"_s, u"2147483647.5"_s, FieldOutOfRange, u"\"Size:\""_s);
    refused("offset far below 32 bits", u"-99999999999"_s, u"0"_s, FieldOutOfRange, u"\"Offset:\""_s);
    refused("more digits than a double holds", u"1"_s + QString(400, u'0'), u"0"_s, FieldOutOfRange,
            u"\"Offset:\""_s);
    refused("range one byte past the end", u"71160"_s, u"9"_s, RangePastEnd, u"end at byte 71169"_s);
    refused("offset past the end, size 0", u"71173"_s, u"0"_s, RangePastEnd,
            u"but the archive holds 71168 bytes"_s);

    const auto onDisk = [](const char *row, const QString &name, Setup setup, int error,
                           const QString &says, const QStringList &after) {
        QTest::newRow(row) << name << u"168"_s << u"1000"_s << setup << error << says << qint64(168)
                           << qint64(1000) << after;
    };
    onDisk("a former file is replaced", u"\\a.bin"_s, FormerFile, 0, QString(), {u"a.bin"_s});
    QTest::newRow("a former file stays when the range runs past the end")
            << u"\\a.bin"_s << u"168"_s << u"71168"_s << FormerFile << int(RangePastEnd)
            << u"end at byte 71336"_s << qint64(0) << qint64(0) << QStringList{u"a.bin"_s};
    onDisk("the archive itself at the entry's place", u"\\game.arc"_s, ArchiveInProgram,
           int(OutputIsArchive), u"over the archive it is read from"_s, {u"game.arc"_s});
    onDisk("the archive is missing", u"\\a.bin"_s, ArchiveMissing, SystemError::NoSuchFile,
           systemText(SystemError::NoSuchFile), {});
    // Also where the system's own text for the number does not say so.
    onDisk("a folder at the entry's place", u"\\taken"_s, FolderAtTarget,
           SystemError::FolderInTheWay, FolderInTheWayText, {u"taken/"_s, u"taken/inner/"_s});
    // A file where a folder must go fails for every user, root included.
    onDisk("a file where a folder must go", u"\\plain\\a.bin"_s, FileOnThePath,
           SystemError::FileInTheWay, systemText(SystemError::FileInTheWay), {u"plain"_s});
}

void tst_Extraction::fieldsAndDisk()
{
    QFETCH(QString, name);
    QFETCH(QString, offsetText);
    QFETCH(QString, sizeText);
    QFETCH(Setup, setup);
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    QFETCH(QStringList, after);

    const QByteArray former("former");
    QString archive = m_archive;
    switch (setup) {
    case Nothing:
        break;
    case FormerFile:
        writeFile(u"a.bin"_s, former);
        break;
    case ArchiveMissing:
        QVERIFY(QFile::remove(m_archive));
        break;
    case ArchiveInProgram:
        archive = m_program + u"/game.arc"_s;
        QVERIFY(QFile::copy(m_archive, archive));
        break;
    case FolderAtTarget:
        QVERIFY(QDir(m_program).mkpath(u"taken/inner"_s));
        break;
    case FileOnThePath:
        writeFile(u"plain"_s, former);
        break;
    }

    ExtractRequest extract = request(name, 0, 0);
    extract.places.archivePath = archive;
    extract.offsetText = offsetText;
    extract.sizeText = sizeText;
    const ExtractOutcome outcome = extractEntry(extract);
    if (error) {
        const Failure *failure = std::get_if<Failure>(&outcome);
        QVERIFY(failure);
        QCOMPARE(failure->number, error);
        QVERIFY2(failure->description.contains(says), qPrintable(failure->description));
    } else {
        QCOMPARE(outcomeText(outcome), QString());
        QCOMPARE(contents(after.first()), m_archiveBytes.mid(offset, size));
    }
    QCOMPARE(dirListing(m_program), after);
    if (setup == FormerFile && error)
        QCOMPARE(contents(u"a.bin"_s), former);
    if (setup == FileOnThePath)
        QCOMPARE(contents(u"plain"_s), former);
    if (setup == ArchiveInProgram)
        QCOMPARE(fileContents(archive), m_archiveBytes);
}

void tst_Extraction::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent only") << u"\\.."_s;
    QTest::newRow("parent in the middle") << u"\\a\\..\\b"_s;
    QTest::newRow("parent between slashes") << u"\\a/../b"_s;
    QTest::newRow("parent first") << u"..\\x"_s;
    QTest::newRow("parent first after the backslash") << u"\\..\\x"_s;
    QTest::newRow("parent last") << u"\\a\\.."_s;
    QTest::newRow("empty name") << QString();
    QTest::newRow("backslash only: the program directory itself") << u"\\"_s;
    QTest::newRow("dot: the program directory itself") << u"\\."_s;
    QTest::newRow("trailing backslash names a folder") << u"\\a\\"_s;
    QTest::newRow("trailing slash names a folder") << u"\\a/"_s;
}

void tst_Extraction::refusedNames()
{
    QFETCH(QString, name);
    const ExtractOutcome outcome = extractEntry(request(name, 168, 10));
    const Failure *failure = std::get_if<Failure>(&outcome);
    QVERIFY(failure);
    QCOMPARE(failure->number, int(NameRefused));
    QVERIFY2(failure->description.contains(u'"' + name + u'"'), qPrintable(failure->description));
    QCOMPARE(dirListing(m_dir->path()), (QStringList{u"game.arc"_s, u"program/"_s}));
}

void tst_Extraction::copyInSteps_data()
{
    QTest::addColumn<int>("kernelRefusedAfter");  // steps the kernel copies; all when negative
    QTest::addColumn<QString>("afterFirstStep");  // what happens then: "", "shrink" or "cancel"
    QTest::addColumn<QString>("outcome");         // outcomeText: empty when written

    QTest::newRow("copied in the kernel") << -1 << QString() << QString();
    QTest::newRow("the kernel refuses from the second step on: the buffer goes on")
            << 1 << QString() << QString();
    QTest::newRow("through the buffer throughout") << 0 << QString() << QString();
    QTest::newRow("the archive shrinks during the copy")
            << -1 << u"shrink"_s << u"Error %1\r\nThe archive"_s.arg(int(RangePastEnd));
    QTest::newRow("the archive shrinks during a buffered copy")
            << 0 << u"shrink"_s << u"Error %1\r\nThe archive"_s.arg(int(RangePastEnd));
    QTest::newRow("cancelled between steps") << -1 << u"cancel"_s << u"cancelled"_s;
}

// An entry of several copy steps, from an offset off any page boundary, over a former file.
void tst_Extraction::copyInSteps()
{
    QFETCH(int, kernelRefusedAfter);
    QFETCH(QString, afterFirstStep);
    QFETCH(QString, outcome);

    constexpr qint64 Size = (qint64(10) << 20) + 3;
    static const QByteArray data = pattern(Size, 's');
    const ArcWriter writer = ArcWriter().entry("big.bin", data);
    QVERIFY(writer.writeTo(m_archive));
    const qint64 offset = writer.bytes().size() - Size;
    QCOMPARE(offset % 4096 != 0, true);
    writeFile(u"big.bin"_s, "former");

    FileTesting::kernelCopyRefusedAfter = kernelRefusedAfter;
    int steps = 0;
    const ExtractOutcome result = extractEntry(request(u"\\big.bin"_s, offset, Size),
                                               [&](qint64 copied, qint64) {
        if (++steps == 1 && afterFirstStep == u"shrink"_s)
            QFile::resize(m_archive, offset + copied + 10);
        return !(steps == 1 && afterFirstStep == u"cancel"_s);
    });
    QCOMPARE(outcomeText(result).left(outcome.size()), outcome);
    QVERIFY(steps > 1 || !afterFirstStep.isEmpty());
    QCOMPARE(contents(u"big.bin"_s), outcome.isEmpty() ? data : QByteArray("former"));
    QCOMPARE(dirListing(m_program), QStringList{u"big.bin"_s});
}

void tst_Extraction::lateWriteErrorLeavesTheFormerFile_data()
{
    QTest::addColumn<bool>("former");
    QTest::addColumn<bool>("named");  // a temporary name, as where the system has no unnamed files
    QTest::newRow("a new file") << false << false;
    QTest::newRow("over a former file") << true << false;
    QTest::newRow("a new file under a temporary name") << false << true;
    QTest::newRow("over a former file, under a temporary name") << true << true;
}

// A file system that reports a write error only when the file is closed, as network file
// systems do: the message says so, and the target is as it was.
void tst_Extraction::lateWriteErrorLeavesTheFormerFile()
{
#ifdef Q_OS_WIN
    QSKIP("Closing a file on Windows reports no write error: the data is in the system's hands");
#endif
    QFETCH(bool, former);
    QFETCH(bool, named);
    if (former)
        writeFile(u"out.bin"_s, "former");
    FileTesting::namedTemporaryOnly = named;
    FileTesting::closeFailsWith = EIO;
    const QString outcome = outcomeText(extractEntry(request(u"\\out.bin"_s, 168, 1000)));
    QCOMPARE(outcome, u"Error %1\r\n%2: %3"_s.arg(QString::number(EIO), systemText(EIO),
                                                  QDir::toNativeSeparators(m_program + u"/out.bin"_s)));
    QCOMPARE(dirListing(m_program), former ? QStringList{u"out.bin"_s} : QStringList());
    if (former)
        QCOMPARE(contents(u"out.bin"_s), QByteArray("former"));
}

QTEST_GUILESS_MAIN(tst_Extraction)
#include "tst_extraction.moc"
