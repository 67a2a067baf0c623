#include "arcwriter.h"
#include "ondisk.h"
#include "core/platform/temporaryname.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// An extraction killed mid-copy or as it commits, run by extract_helper in a process of its
// own.
class tst_KillSafety final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killed_data();
    void killed();

private:
    QTemporaryDir m_dir;
    QString m_archive;
};

namespace {

// Several copy steps: the helper pauses after the first, with the rest still to come.
constexpr qint64 EntrySize = qint64(16) << 20;
constexpr qint64 EntryOffset = 88;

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
// entry; what the kill leaves besides is a temporary file of the tool's own, which the next
// extraction into the folder removes.
void tst_KillSafety::killed()
{
    QFETCH(QByteArray, former);
    QFETCH(bool, namedTemporary);
    QFETCH(QString, pause);

    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString folder = program.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(u"big.bin"_s);
    if (!former.isNull()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(former), former.size());
    }
    QStringList arguments = {m_archive, u"\\out\\big.bin"_s, QString::number(EntryOffset),
                             QString::number(EntrySize), QDir::toNativeSeparators(program.path())};
    if (namedTemporary)
        arguments << u"--named-temporary"_s;

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QFile::decodeName(EXTRACT_HELPER), arguments + QStringList{pause});
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
    // It says so once it has reached the pause, then waits for its input to end.
    QVERIFY(helper.waitForReadyRead(60000));
    QCOMPARE(helper.readLine(), QByteArray("paused\n"));
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    QCOMPARE(fileContents(target), former.isNull() ? QByteArray("<missing>") : former);
    for (const QString &left : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(left == u"big.bin"_s || isTemporaryName(left.toStdString()), qPrintable(left));
    }

    // The next run into the folder writes the entry and leaves no temporary file.
    QProcess next;
    next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    next.start(QFile::decodeName(EXTRACT_HELPER), arguments);
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"big.bin"_s});
    QCOMPARE(QFileInfo(target).size(), EntrySize);
}

QTEST_GUILESS_MAIN(tst_KillSafety)
#include "tst_killsafety.moc"
