#include "core/platform/paths.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Paths as the file system is handed them.
class tst_Paths final : public QObject
{
    Q_OBJECT

private slots:
    void fileSystemPath_data();
    void fileSystemPath();
};

void tst_Paths::fileSystemPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
#ifdef Q_OS_WIN
    // The long form, which no length limit applies to; a share is opened whole, never walked
    // from "\\server\" down.
    QTest::newRow("a drive's path") << u"C:\\games\\tool"_s << u"\\\\?\\C:\\games\\tool"_s;
    QTest::newRow("slashes, dots and parents")
            << u"C:/games/./mods/../tool"_s << u"\\\\?\\C:\\games\\tool"_s;
    QTest::newRow("a share") << u"\\\\server\\share\\tool"_s << u"\\\\?\\UNC\\server\\share\\tool"_s;
    QTest::newRow("a share with slashes")
            << u"//server/share/tool"_s << u"\\\\?\\UNC\\server\\share\\tool"_s;
    QTest::newRow("the long form already") << u"\\\\?\\C:\\x"_s << u"\\\\?\\C:\\x"_s;
#else
    QTest::newRow("as it stands") << u"/home/me/tool"_s << u"/home/me/tool"_s;
    QTest::newRow("a backslash is part of a name") << u"/home/me/a\\b"_s << u"/home/me/a\\b"_s;
#endif
}

void tst_Paths::fileSystemPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdU16String(::fileSystemPath(path).u16string()), expected);
}

QTEST_GUILESS_MAIN(tst_Paths)
#include "tst_paths.moc"
