#include "arcwriter.h"
#include "extractone.h"
#include "messages.h"
#include "ondisk.h"
#include "systemerrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <stop_token>

using namespace Qt::StringLiterals;

// The extractor on disk: the bytes written, the folders created, and what must not happen.
class tst_Extractor final : public QObject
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

    void copiesTheStoredBytes_data();
    void copiesTheStoredBytes();
    void createsFoldersOnFirstExtractionOnly();
    void sameEntryTwiceGivesTheSameBytes();
    void replacesALongerFileInFull();
    void fieldsAndDisk_data();
    void fieldsAndDisk();
    void refusedNameMakesNothing_data();
    void refusedNameMakesNothing();
    void copyInSteps_data();
    void copyInSteps();
    void lateWriteErrorLeavesTheFormerFile_data();
    void lateWriteErrorLeavesTheFormerFile();

private:
    ExtractionPlaces places() const;
    ExtractOutcome extract(const QString &name, qint64 offset, qint64 size,
                           const ExtractionOptions &options = {}) const;
    QByteArray contents(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &bytes) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;  // the program directory of these tests
    QString m_archive;
    QByteArray m_archiveBytes;
};

namespace {

QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 8));
    return bytes;
}

} // namespace

void tst_Extractor::init()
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

ExtractionPlaces tst_Extractor::places() const
{
    return {.archivePath = m_archive, .outputFolder = m_program, .programFolder = m_program};
}

ExtractOutcome tst_Extractor::extract(const QString &name, qint64 offset, qint64 size,
                                      const ExtractionOptions &options) const
{
    return extractOne(places(), {name, QString::number(offset), QString::number(size)}, options);
}

QByteArray tst_Extractor::contents(const QString &relative) const
{
    return fileContents(m_program + u'/' + relative);
}

void tst_Extractor::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QFile file(m_program + u'/' + relative);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

void tst_Extractor::copiesTheStoredBytes_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::newRow("first entry") << qint64(168) << qint64(1000);
    QTest::newRow("larger than one read") << qint64(1168) << qint64(70000);
    QTest::newRow("from the first byte of the file") << qint64(0) << qint64(8);
    QTest::newRow("up to the last byte of the file") << qint64(71160) << qint64(8);
    QTest::newRow("size 0") << qint64(168) << qint64(0);
}

void tst_Extractor::copiesTheStoredBytes()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    QCOMPARE(m_archiveBytes.size(), 71168);

    QCOMPARE(outcomeText(extract(u"\\out.bin"_s, offset, size)), QString());
    QCOMPARE(contents(u"out.bin"_s), m_archiveBytes.mid(offset, size));
    QCOMPARE(dirListing(m_program), QStringList{u"out.bin"_s});
}

void tst_Extractor::createsFoldersOnFirstExtractionOnly()
{
    const QString three = u"\\one\\two\\three\\deep.bin"_s;
    QCOMPARE(outcomeText(extract(three, 168, 1000)), QString());
    const QStringList expected = {u"one/"_s, u"one/two/"_s, u"one/two/three/"_s,
                                  u"one/two/three/deep.bin"_s};
    QCOMPARE(dirListing(m_program), expected);
    QCOMPARE(outcomeText(extract(three, 168, 1000)), QString());
    QCOMPARE(dirListing(m_program), expected);
    QCOMPARE(contents(u"one/two/three/deep.bin"_s), m_archiveBytes.mid(168, 1000));
}

void tst_Extractor::sameEntryTwiceGivesTheSameBytes()
{
    QCOMPARE(outcomeText(extract(u"\\b.bin"_s, 1168, 70000)), QString());
    const QByteArray first = contents(u"b.bin"_s);
    QCOMPARE(outcomeText(extract(u"\\b.bin"_s, 1168, 70000)), QString());
    QCOMPARE(contents(u"b.bin"_s), first);
    QCOMPARE(first, m_archiveBytes.mid(1168, 70000));
}

void tst_Extractor::replacesALongerFileInFull()
{
    writeFile(u"a.bin"_s, QByteArray(5000, 'x'));
    QCOMPARE(outcomeText(extract(u"\\a.bin"_s, 168, 1000)), QString());
    QCOMPARE(contents(u"a.bin"_s), m_archiveBytes.mid(168, 1000));

    QCOMPARE(outcomeText(extract(u"\\a.bin"_s, 168, 0)), QString());
    QCOMPARE(contents(u"a.bin"_s), QByteArray());
}

void tst_Extractor::fieldsAndDisk_data()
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

    // How the texts become a range is tst_EntryRange's; here, that a refusal makes nothing.
    const auto extracted = [](const char *row, const QString &offsetText, const QString &sizeText,
                              qint64 offset, qint64 size) {
        QTest::newRow(row) << u"\\n.bin"_s << offsetText << sizeText << Nothing << 0 << QString()
                           << offset << size << QStringList{u"n.bin"_s};
    };
    extracted("plain", u"168"_s, u"10"_s, 168, 10);
    extracted("offset 2.5 is position 3.5, rounded to 4", u"2.5"_s, u"4"_s, 3, 4);

    const auto refused = [](const char *row, const QString &offsetText, const QString &sizeText,
                            ToolError error, const QString &says) {
        QTest::newRow(row) << u"\\dir\\n.bin"_s << offsetText << sizeText << Nothing << int(error)
                           << says << qint64(0) << qint64(0) << QStringList();
    };
    refused("empty offset, as right after a load", QString(), QString(), FieldNotANumber,
            u"\"Offset:\" "_s + Says::NotANumber);
    refused("negative size", u"0"_s, u"-5"_s, FieldNegative, u"\"Size:\" "_s + Says::Negative);
    refused("offset past 32 bits", u"2147483648"_s, u"0"_s, FieldOutOfRange,
            u"\"Offset:\" "_s + Says::OutOfRange);
    refused("range one byte past the end", u"71160"_s, u"9"_s, RangePastEnd, u"end at byte 71169"_s);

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
           int(OutputIsArchive), Says::OverTheArchive, {u"game.arc"_s});
    onDisk("the archive is missing", u"\\a.bin"_s, ArchiveMissing, SystemError::NoSuchFile,
           Says::NotThereAnyMore, {});
    // Also where the system's own text for the number does not say so.
    onDisk("a folder at the entry's place", u"\\taken"_s, FolderAtTarget,
           SystemError::FolderInTheWay, Says::FolderInTheWay, {u"taken/"_s, u"taken/inner/"_s});
    // A file where a folder must go fails for every user, root included.
    onDisk("a file where a folder must go", u"\\plain\\a.bin"_s, FileOnThePath,
           SystemError::FileInTheWay, Says::FileInTheWay, {u"plain"_s});
}

void tst_Extractor::fieldsAndDisk()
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

    ExtractionPlaces at = places();
    at.archivePath = archive;
    const ExtractOutcome outcome = extractOne(at, {name, offsetText, sizeText});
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

void tst_Extractor::refusedNameMakesNothing_data()
{
    // Which names are refused is tst_EntryName's; here, that a refusal makes nothing.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("a parent") << u"\\a\\..\\b"_s << Says::LeadsOut;
    QTest::newRow("a folder") << u"\\a\\"_s << Says::NamesAFolder;
    QTest::newRow("a NUL") << u"\\a\u0000\\b"_s << Says::ControlCharacter;
}

void tst_Extractor::refusedNameMakesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, says);
    const ExtractOutcome outcome = extract(name, 168, 10);
    const Failure *failure = std::get_if<Failure>(&outcome);
    QVERIFY(failure);
    QCOMPARE(failure->number, int(NameRefused));
    QVERIFY2(failure->description.contains(says), qPrintable(failure->description));
    QCOMPARE(dirListing(m_dir->path()), (QStringList{u"game.arc"_s, u"program/"_s}));
}

void tst_Extractor::copyInSteps_data()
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
void tst_Extractor::copyInSteps()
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

    // Acts after the first step of the copy, on the copying thread.
    struct AfterFirstStep final : CopySink
    {
        std::function<void(qint64 copied)> act;
        int steps = 0;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            if (position.copied > 0 && ++steps == 1)
                act(position.copied);
        }
    };
    std::stop_source stop;
    AfterFirstStep sink;
    sink.act = [&](qint64 copied) {
        if (afterFirstStep == u"shrink"_s)
            QFile::resize(m_archive, offset + copied + 10);
        if (afterFirstStep == u"cancel"_s)
            stop.request_stop();
    };
    const ExtractionOptions options{.copy = {.kernelCopyCalls = kernelRefusedAfter}};
    const ExtractOutcome result = Extractor(places(), options)
                                          .extract({u"\\big.bin"_s, QString::number(offset),
                                                    QString::number(Size)},
                                                   {.stop = stop.get_token(), .sink = &sink});
    const int steps = sink.steps;
    QCOMPARE(outcomeText(result).left(outcome.size()), outcome);
    if (afterFirstStep == u"shrink"_s)
        QCOMPARE(std::get<Failure>(result).number, int(RangePastEnd));
    QVERIFY(steps > 1 || !afterFirstStep.isEmpty());
    QCOMPARE(contents(u"big.bin"_s), outcome.isEmpty() ? data : QByteArray("former"));
    QCOMPARE(dirListing(m_program), QStringList{u"big.bin"_s});
}

void tst_Extractor::lateWriteErrorLeavesTheFormerFile_data()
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
void tst_Extractor::lateWriteErrorLeavesTheFormerFile()
{
#ifdef Q_OS_WIN
    QSKIP("Closing a file on Windows reports no write error: the data is in the system's hands");
#endif
    QFETCH(bool, former);
    QFETCH(bool, named);
    if (former)
        writeFile(u"out.bin"_s, "former");
    const ExtractionOptions options{.save = {.namedTemporaryOnly = named, .closeFailsWith = EIO}};
    const QString outcome = outcomeText(extract(u"\\out.bin"_s, 168, 1000, options));
    const QString file = QDir::toNativeSeparators(m_program + u"/out.bin"_s);
    QCOMPARE(outcome, u"Error %3\r\nThe file \"%1\" could not be written.%2"_s.arg(
                              file, systemSays(EIO), QString::number(EIO)));
    QCOMPARE(dirListing(m_program), former ? QStringList{u"out.bin"_s} : QStringList());
    if (former)
        QCOMPARE(contents(u"out.bin"_s), QByteArray("former"));
}

QTEST_GUILESS_MAIN(tst_Extractor)
#include "tst_extractor.moc"
