#include "arcwriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// An extraction killed mid-copy, run by extract_helper in a process of its own: the target is
// absent or keeps its former content, never holds part of the entry under its name.
class tst_KillSafety final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedMidCopy_data();
    void killedMidCopy();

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

void tst_KillSafety::killedMidCopy_data()
{
    QTest::addColumn<QByteArray>("former");  // the target's former content; null for none
    QTest::newRow("no former file") << QByteArray();
    QTest::newRow("former file") << QByteArray("the former content of big.bin\n");
}

void tst_KillSafety::killedMidCopy()
{
    QFETCH(QByteArray, former);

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

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QFile::decodeName(EXTRACT_HELPER),
                 {m_archive, u"\\out\\big.bin"_s, QString::number(EntryOffset),
                  QString::number(EntrySize), QDir::toNativeSeparators(program.path()),
                  u"--pause-mid-copy"_s});
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
    // It says so once the first bytes are copied, then waits for its input to end.
    QVERIFY(helper.waitForReadyRead(60000));
    QCOMPARE(helper.readLine(), QByteArray("copying\n"));
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    if (former.isNull()) {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), former);
    }
    // Where the system has no unnamed files, the kill leaves the copy beside the target under a
    // temporary name; never anything else.
    for (const QFileInfo &left : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(left.fileName() == u"big.bin"_s || left.fileName().endsWith(u".part"_s),
                 qPrintable(left.fileName()));
    }
}

QTEST_GUILESS_MAIN(tst_KillSafety)
#include "tst_killsafety.moc"
