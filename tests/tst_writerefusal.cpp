#include "arcwriter.h"
#include "messages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Why a file is not written, as the user is told: a read-only file is called read-only; a file
// or folder that another user owns, and this one may not write, is one this user is not allowed
// to write. The extraction runs in a process of its own (extract_helper) as the user nobody:
// root may write any file that is not immutable.
class tst_WriteRefusal final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
};

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
const QByteArray FormerBytes("the former file, which stays as it is\n");

bool makeOwned(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner == 0 ? 0 : NoGroup) == 0
            && ::chmod(name.constData(), mode) == 0;
}

} // namespace

void tst_WriteRefusal::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("Only root can make files of other users and run an extraction as another user");
    if (QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        QSKIP("setpriv, which runs the extraction as another user, is not there");
}

void tst_WriteRefusal::refused_data()
{
    QTest::addColumn<uid_t>("folderOwner");
    QTest::addColumn<mode_t>("folderMode");
    QTest::addColumn<uid_t>("formerOwner");  // of out.bin there before
    QTest::addColumn<mode_t>("formerMode");  // 0: there is none
    QTest::addColumn<QString>("says");

    QTest::newRow("a file of another user, who may write it")
            << uid_t(0) << mode_t(0777) << uid_t(0) << mode_t(0644) << Says::NoPermissionToWrite;
    QTest::newRow("a file of another user that no one may write")
            << uid_t(0) << mode_t(0777) << uid_t(0) << mode_t(0444) << Says::ReadOnlyFile;
    QTest::newRow("a file of this user that no one may write")
            << uid_t(0) << mode_t(0777) << Nobody << mode_t(0444) << Says::ReadOnlyFile;
    QTest::newRow("a folder of another user")
            << uid_t(0) << mode_t(0755) << uid_t(0) << mode_t(0) << Says::NoPermissionToWrite;
}

void tst_WriteRefusal::refused()
{
    QFETCH(uid_t, folderOwner);
    QFETCH(mode_t, folderMode);
    QFETCH(uid_t, formerOwner);
    QFETCH(mode_t, formerMode);
    QFETCH(QString, says);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeOwned(dir.path(), 0, 0755));
    const QString archive = dir.filePath(u"game.arc"_s);
    QVERIFY(ArcWriter().entry("out.bin", "the entry's bytes").writeTo(archive));
    const QString program = dir.filePath(u"program"_s);
    QVERIFY(QDir().mkdir(program));
    const QString former = program + u"/out.bin"_s;
    if (formerMode) {
        QFile file(former);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(FormerBytes) == FormerBytes.size());
        file.close();
        QVERIFY(makeOwned(former, formerOwner, formerMode));
    }
    QVERIFY(makeOwned(program, folderOwner, folderMode));

    QProcess helper;
    helper.start(u"setpriv"_s, {u"--reuid=%1"_s.arg(Nobody), u"--regid=%1"_s.arg(NoGroup),
                                u"--clear-groups"_s, u"--"_s, QStringLiteral(EXTRACT_HELPER),
                                archive, u"\\out.bin"_s, u"88"_s, u"17"_s, program});
    QVERIFY(helper.waitForFinished(30000));
    const QString message = QString::fromLocal8Bit(helper.readAllStandardError());
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY2(message.contains(says) && message.contains(u'"' + former + u'"'), qPrintable(message));
    if (formerMode) {
        QFile file(former);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), FormerBytes);
    }
}

QTEST_GUILESS_MAIN(tst_WriteRefusal)
#include "tst_writerefusal.moc"
