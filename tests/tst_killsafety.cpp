#include "arcwriter.h"
#include "messages.h"
#include "ondisk.h"
#include "core/failure.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// An extraction run by extract_helper in a process of its own, paused at a named point: killed
// there, mid-copy or as it commits, or its archive rewritten there by another program.
class tst_KillSafety final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killed_data();
    void killed();
    void archiveRewrittenMidCopy_data();
    void archiveRewrittenMidCopy();

private:
    // Starts the helper on the archive's entry into program/out, and waits until it has
    // reached pause.
    void startPaused(QProcess &helper, const QString &program, const QString &pause,
                     bool namedTemporary);

    QTemporaryDir m_dir;
    QString m_archive;
};

namespace {

// Several copy steps: the helper pauses after the first, with the rest still to come.
constexpr qint64 EntrySize = qint64(16) << 20;
constexpr qint64 EntryOffset = 88;

// The name of the tool's new file while it is written.
const QRegularExpression TemporaryName(u"^\\.veltrane-[a-z0-9]{16}\\.tmp$"_s);

// Makes program/out, with big.bin holding former unless it is null; returns big.bin's path.
QString makeTarget(const QString &program, const QByteArray &former)
{
    const QString folder = QDir(program).filePath(u"out"_s);
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qPrintable(folder));
    const QString target = QDir(folder).filePath(u"big.bin"_s);
    QFile file(target);
    if (!former.isNull() && (!file.open(QIODevice::WriteOnly) || file.write(former) != former.size()))
        qFatal("cannot write %s", qPrintable(target));
    return target;
}

} // namespace

void tst_KillSafety::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_archive = m_dir.filePath(u"big.arc"_s);
    QFile file(m_archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray index = ArcWriter().record({"big.bin", 0, qint32(EntrySize), 0, 0, qint32(EntryOffset)}).bytes();
    QCOMPARE(index.size(), EntryOffset);
    QCOMPARE(file.write(index), index.size());
    // The entry's bytes read as zeros; the file system need not store them.
    QVERIFY(file.resize(EntryOffset + EntrySize));
    file.close();
    // A rewrite below must show in the archive's change time.
    FileStamp stamp;
    QVERIFY(waitForChangeTimeToPass(m_archive, stamp));
}

void tst_KillSafety::startPaused(QProcess &helper, const QString &program, const QString &pause,
                                 bool namedTemporary)
{
    QStringList arguments = {m_archive, u"\\out\\big.bin"_s, QString::number(EntryOffset),
                             QString::number(EntrySize), QDir::toNativeSeparators(program), pause};
    if (namedTemporary)
        arguments << u"--named-temporary"_s;
    helper.start(QFile::decodeName(EXTRACT_HELPER), arguments);
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
    // It says so once it has reached the pause, then waits for its input to end.
    QVERIFY(helper.waitForReadyRead(60000));
    QCOMPARE(helper.readLine(), QByteArray("paused\n"));
}

void tst_KillSafety::killed_data()
{
    QTest::addColumn<QByteArray>("former");  // the target's former content; null for none
    QTest::addColumn<bool>("namedTemporary");  // as where the system has no unnamed files
    QTest::addColumn<QString>("pause");        // where the helper is killed

    const QByteArray former("the former content of big.bin\n");
    const QString midCopy = u"--pause-mid-copy"_s;
    const QString beforeRename = u"--pause-before-rename"_s;
    QTest::newRow("mid-copy, no former file") << QByteArray() << false << midCopy;
    QTest::newRow("mid-copy, former file") << former << false << midCopy;
    // The unnamed file has been linked in under a temporary name, to be renamed over the former.
    QTest::newRow("before the rename over the former file") << former << false << beforeRename;
    QTest::newRow("named temporary, mid-copy, no former file") << QByteArray() << true << midCopy;
    QTest::newRow("named temporary, mid-copy, former file") << former << true << midCopy;
    QTest::newRow("named temporary, before the rename, no former file")
            << QByteArray() << true << beforeRename;
    QTest::newRow("named temporary, before the rename, former file") << former << true << beforeRename;
}

// Killed at any point, the target is absent or keeps its former content, never part of the
// entry; what the kill leaves besides is at most a temporary file, which nothing removes for its
// name: the next extraction into the folder writes the entry and leaves it.
void tst_KillSafety::killed()
{
    QFETCH(QByteArray, former);
    QFETCH(bool, namedTemporary);
    QFETCH(QString, pause);

    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString target = makeTarget(program.path(), former);
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startPaused(helper, program.path(), pause, namedTemporary);
    if (QTest::currentTestFailed())
        return;
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    QCOMPARE(fileContents(target), former.isNull() ? QByteArray("<missing>") : former);
    const QString folder = QFileInfo(target).path();
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(u"big.bin"_s);
    QVERIFY2(left.size() <= 1, qPrintable(left.join(u' ')));
    for (const QString &name : std::as_const(left))
        QVERIFY2(TemporaryName.match(name).hasMatch(), qPrintable(name));

    QProcess next;
    next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    next.start(QFile::decodeName(EXTRACT_HELPER),
               {m_archive, u"\\out\\big.bin"_s, QString::number(EntryOffset),
                QString::number(EntrySize), QDir::toNativeSeparators(program.path())});
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.exitCode(), 0);
    QStringList expected = left + QStringList{u"big.bin"_s};
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected);
    QCOMPARE(QFileInfo(target).size(), EntrySize);
}

void tst_KillSafety::archiveRewrittenMidCopy_data()
{
    QTest::addColumn<QByteArray>("former");
    QTest::addColumn<bool>("namedTemporary");
    const QByteArray former("the former content of big.bin\n");
    QTest::newRow("no former file") << QByteArray() << false;
    QTest::newRow("former file") << former << false;
    QTest::newRow("named temporary, no former file") << QByteArray() << true;
    QTest::newRow("named temporary, former file") << former << true;
}

// Another program rewrites the archive while the entry is copied, in place and to the same
// length, and puts its time of last change back: the bytes copied mix old and new, so the file
// is not written. The target keeps what it held, nothing else is left, and the message says
// that the archive changed while it was read.
void tst_KillSafety::archiveRewrittenMidCopy()
{
    QFETCH(QByteArray, former);
    QFETCH(bool, namedTemporary);

    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString target = makeTarget(program.path(), former);
    QProcess helper;
    startPaused(helper, program.path(), u"--pause-mid-copy"_s, namedTemporary);
    if (QTest::currentTestFailed())
        return;

    {
        FileStamp before;
        QVERIFY(waitForChangeTimeToPass(m_archive, before));
        QFile archive(m_archive);
        // The last byte of the entry, which the copy has yet to reach.
        QVERIFY(archive.open(QIODevice::ReadWrite) && archive.seek(EntryOffset + EntrySize - 1));
        QCOMPARE(archive.write("N", 1), 1);
        archive.close();
        QVERIFY(setModified(m_archive, before.modified));
    }
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(60000));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromLocal8Bit(helper.readAllStandardError());
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY2(said.contains(u"Error %1"_s.arg(int(ArchiveChanged))), qPrintable(said));
    QVERIFY2(said.contains(Says::ChangedWhileRead), qPrintable(said));

    QCOMPARE(fileContents(target), former.isNull() ? QByteArray("<missing>") : former);
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
             former.isNull() ? QStringList() : QStringList{u"big.bin"_s});

    // Put back for the next row: a byte of zeros, as the file was made.
    QFile archive(m_archive);
    QVERIFY(archive.open(QIODevice::ReadWrite) && archive.seek(EntryOffset + EntrySize - 1));
    QCOMPARE(archive.write("\0", 1), 1);
}

QTEST_GUILESS_MAIN(tst_KillSafety)
#include "tst_killsafety.moc"
