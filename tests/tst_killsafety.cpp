#include "arcwriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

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

// Large enough that the copy is still running when the first MiB shows on disk.
constexpr qint64 EntrySize = qint64(256) << 20;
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
                  QString::number(EntrySize), QDir::toNativeSeparators(program.path())});
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));

    // The target's own folder: whatever grows there is the copy in progress.
    const auto files = [&] { return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden); };
    QElapsedTimer waited;
    waited.start();
    while (!helper.waitForFinished(0) && waited.elapsed() < 60000) {
        const QFileInfoList growing = files();
        if (std::any_of(growing.cbegin(), growing.cend(),
                        [](const QFileInfo &info) { return info.size() >= (1 << 20); })) {
            helper.kill();
            break;
        }
    }
    QVERIFY(helper.waitForFinished());
    QVERIFY2(helper.exitStatus() == QProcess::CrashExit,
             "The helper finished before its copy was seen: it was never killed mid-copy.");

    if (former.isNull()) {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), former);
    }
    // What the kill left of the copy lies beside the target, under another name.
    const QFileInfoList left = files();
    QVERIFY(std::any_of(left.cbegin(), left.cend(), [](const QFileInfo &info) {
        return info.fileName() != u"big.bin"_s && info.size() < EntrySize;
    }));
}

QTEST_GUILESS_MAIN(tst_KillSafety)
#include "tst_killsafety.moc"
