#include "arcwriter.h"
#include "dirlisting.h"
#include "extract/extraction.h"
#include "systemerrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Extraction on disk: the bytes written, the folders created, and what must not happen.
class tst_Extraction final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void copiesTheStoredBytes_data();
    void copiesTheStoredBytes();
    void createsFoldersOnFirstExtractionOnly();
    void sameEntryTwiceGivesTheSameBytes();
    void replacesALongerFileInFull();
    void numberConversions_data();
    void numberConversions();
    void refusedNumbers_data();
    void refusedNumbers();
    void refusedNames_data();
    void refusedNames();
    void rangePastTheEndWritesNothing();
    void outputThatIsTheArchiveIsRefused();
    void missingArchiveIsReported();
    void outputThatIsAFolderIsReported();
    void unwritableFolderIsReported();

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

ExtractRequest tst_Extraction::request(const QString &name, qint64 offset, qint64 size) const
{
    return {m_archive, name, QString::number(offset), QString::number(size), m_program};
}

QByteArray tst_Extraction::contents(const QString &relative) const
{
    QFile file(m_program + u'/' + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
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

    const std::optional<Failure> failure = extractEntry(request(u"\\out.bin"_s, offset, size));
    QVERIFY2(!failure, failure ? qPrintable(failureMessage(*failure)) : "");
    QCOMPARE(contents(u"out.bin"_s), m_archiveBytes.mid(offset, size));
    QCOMPARE(dirListing(m_program), QStringList{u"out.bin"_s});
}

void tst_Extraction::createsFoldersOnFirstExtractionOnly()
{
    const ExtractRequest three = request(u"\\one\\two\\three\\deep.bin"_s, 168, 1000);
    QVERIFY(!extractEntry(three));
    const QStringList expected = {u"one/"_s, u"one/two/"_s, u"one/two/three/"_s,
                                  u"one/two/three/deep.bin"_s};
    QCOMPARE(dirListing(m_program), expected);
    QVERIFY(!extractEntry(three));
    QCOMPARE(dirListing(m_program), expected);
    QCOMPARE(contents(u"one/two/three/deep.bin"_s), m_archiveBytes.mid(168, 1000));
}

void tst_Extraction::sameEntryTwiceGivesTheSameBytes()
{
    QVERIFY(!extractEntry(request(u"\\b.bin"_s, 1168, 70000)));
    const QByteArray first = contents(u"b.bin"_s);
    QVERIFY(!extractEntry(request(u"\\b.bin"_s, 1168, 70000)));
    QCOMPARE(contents(u"b.bin"_s), first);
    QCOMPARE(first, m_archiveBytes.mid(1168, 70000));
}

void tst_Extraction::replacesALongerFileInFull()
{
    writeFile(u"a.bin"_s, QByteArray(5000, 'x'));
    QVERIFY(!extractEntry(request(u"\\a.bin"_s, 168, 1000)));
    QCOMPARE(contents(u"a.bin"_s), m_archiveBytes.mid(168, 1000));

    QVERIFY(!extractEntry(request(u"\\a.bin"_s, 168, 0)));
    QCOMPARE(contents(u"a.bin"_s), QByteArray());
}

void tst_Extraction::numberConversions_data()
{
    QTest::addColumn<QString>("offsetText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::newRow("plain") << u"168"_s << u"10"_s << qint64(168) << qint64(10);
    QTest::newRow("spaces and plus sign") << u" +168 "_s << u" 10"_s << qint64(168) << qint64(10);
    // The offset is rounded after 1 is added, the size as it stands: halves go to even.
    QTest::newRow("offset 2.5 is position 3.5, rounded to 4") << u"2.5"_s << u"4"_s << qint64(3) << qint64(4);
    QTest::newRow("offset 1.5 is position 2.5, rounded to 2") << u"1.5"_s << u"4"_s << qint64(1) << qint64(4);
    QTest::newRow("size 2.5 rounds to 2") << u"0"_s << u"2.5"_s << qint64(0) << qint64(2);
    QTest::newRow("size 3.5 rounds to 4") << u"0"_s << u"3.5"_s << qint64(0) << qint64(4);
    QTest::newRow("offset -0.4 is position 0.6, rounded to 1") << u"-0.4"_s << u"3"_s << qint64(0) << qint64(3);
    QTest::newRow("size -0.4 rounds to 0") << u"0"_s << u"-0.4"_s << qint64(0) << qint64(0);
}

void tst_Extraction::numberConversions()
{
    QFETCH(QString, offsetText);
    QFETCH(QString, sizeText);
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    const std::optional<Failure> failure =
            extractEntry({m_archive, u"\\n.bin"_s, offsetText, sizeText, m_program});
    QVERIFY2(!failure, failure ? qPrintable(failureMessage(*failure)) : "");
    QCOMPARE(contents(u"n.bin"_s), m_archiveBytes.mid(offset, size));
}

void tst_Extraction::refusedNumbers_data()
{
    QTest::addColumn<QString>("offsetText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty offset, as right after a load")
            << QString() << QString() << int(FieldNotANumber) << u"\"Offset:\" field"_s;
    QTest::newRow("offset with letters") << u"12a"_s << u"1"_s << int(FieldNotANumber) << u"\"12a\""_s;
    QTest::newRow("size in hexadecimal") << u"0"_s << u"0x10"_s << int(FieldNotANumber) << u"\"Size:\" field"_s;
    QTest::newRow("negative offset") << u"-1"_s << u"1"_s << int(FieldNegative) << u"\"-1\""_s;
    QTest::newRow("offset -0.6 rounds to position 0") << u"-0.6"_s << u"1"_s << int(FieldNegative) << u"\"Offset:\""_s;
    QTest::newRow("negative size") << u"0"_s << u"-5"_s << int(FieldNegative) << u"\"Size:\""_s;
    QTest::newRow("offset whose position passes 32 bits")
            << u"2147483647"_s << u"0"_s << int(FieldOutOfRange) << u"32-bit"_s;
    QTest::newRow("size past 32 bits") << u"0"_s << u"2147483648"_s << int(FieldOutOfRange) << u"\"Size:\""_s;
    QTest::newRow("size that rounds past 32 bits") << u"0"_s << u"2147483647.5"_s << int(FieldOutOfRange) << u"\"Size:\""_s;
    QTest::newRow("offset far below 32 bits") << u"-99999999999"_s << u"0"_s << int(FieldOutOfRange) << u"\"Offset:\""_s;
    QTest::newRow("more digits than a double holds")
            << u"1"_s + QString(400, u'0') << u"0"_s << int(FieldOutOfRange) << u"\"Offset:\""_s;
}

void tst_Extraction::refusedNumbers()
{
    QFETCH(QString, offsetText);
    QFETCH(QString, sizeText);
    QFETCH(int, error);
    QFETCH(QString, says);
    const std::optional<Failure> failure =
            extractEntry({m_archive, u"\\dir\\n.bin"_s, offsetText, sizeText, m_program});
    QVERIFY(failure);
    QCOMPARE(failure->number, error);
    QVERIFY2(failure->description.contains(says), qPrintable(failure->description));
    QCOMPARE(dirListing(m_program), QStringList());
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
    const std::optional<Failure> failure = extractEntry(request(name, 168, 10));
    QVERIFY(failure);
    QCOMPARE(failure->number, int(NameRefused));
    QVERIFY2(failure->description.contains(u'"' + name + u'"'), qPrintable(failure->description));
    QCOMPARE(dirListing(m_dir->path()), (QStringList{u"game.arc"_s, u"program/"_s}));
}

void tst_Extraction::rangePastTheEndWritesNothing()
{
    writeFile(u"a.bin"_s, "former");
    const std::optional<Failure> failure =
            extractEntry(request(u"\\new\\a.bin"_s, m_archiveBytes.size() - 10, 11));
    QVERIFY(failure);
    QCOMPARE(failure->number, int(RangePastEnd));
    const std::optional<Failure> overwrite =
            extractEntry(request(u"\\a.bin"_s, m_archiveBytes.size() + 5, 0));
    QVERIFY(overwrite);
    QCOMPARE(overwrite->number, int(RangePastEnd));
    QCOMPARE(contents(u"a.bin"_s), QByteArray("former"));
    QCOMPARE(dirListing(m_program), QStringList{u"a.bin"_s});
}

void tst_Extraction::outputThatIsTheArchiveIsRefused()
{
    // An archive kept in the program directory, holding an entry of its own name.
    const QString archive = m_program + u"/game.arc"_s;
    QVERIFY(QFile::copy(m_archive, archive));
    const std::optional<Failure> failure =
            extractEntry({archive, u"\\game.arc"_s, u"168"_s, u"1000"_s, m_program});
    QVERIFY(failure);
    QCOMPARE(failure->number, int(OutputIsArchive));
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_archiveBytes);
    QCOMPARE(dirListing(m_program), QStringList{u"game.arc"_s});
}

void tst_Extraction::missingArchiveIsReported()
{
    QVERIFY(QFile::remove(m_archive));
    const std::optional<Failure> failure = extractEntry(request(u"\\a.bin"_s, 168, 10));
    QVERIFY(failure);
    QCOMPARE(failure->number, SystemError::NoSuchFile);
    QCOMPARE(dirListing(m_program), QStringList());
}

void tst_Extraction::outputThatIsAFolderIsReported()
{
    QVERIFY(QDir(m_program).mkpath(u"taken/inner"_s));
    const std::optional<Failure> failure = extractEntry(request(u"\\taken"_s, 168, 10));
    QVERIFY(failure);
    QCOMPARE(failure->number, SystemError::FolderInTheWay);
    // Also where the system's own text for the number does not say so.
    QVERIFY2(failure->description.startsWith(systemText(SystemError::FolderInTheWay)),
             qPrintable(failure->description));
#ifdef Q_OS_WIN
    QVERIFY2(failure->description.contains(u"folder"_s), qPrintable(failure->description));
#endif
    QCOMPARE(dirListing(m_program), (QStringList{u"taken/"_s, u"taken/inner/"_s}));
}

void tst_Extraction::unwritableFolderIsReported()
{
    // A folder in the way of the path fails for every user, root included.
    writeFile(u"plain"_s, "former");
    const std::optional<Failure> failure = extractEntry(request(u"\\plain\\a.bin"_s, 168, 10));
    QVERIFY(failure);
    QCOMPARE(failure->number, SystemError::FileInTheWay);
    QCOMPARE(contents(u"plain"_s), QByteArray("former"));
    QCOMPARE(dirListing(m_program), QStringList{u"plain"_s});
}

QTEST_GUILESS_MAIN(tst_Extraction)
#include "tst_extraction.moc"
