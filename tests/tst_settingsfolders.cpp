#include "core/extract/settingsfolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Which entries extracting into a folder would put where programs take their settings from.
class tst_SettingsFolders final : public QObject
{
    Q_OBJECT

private slots:
    void entriesAmongSettings_data();
    void entriesAmongSettings();
    void outputFolderReachedThroughALink();
    void thisUsersFolders();
};

namespace {

// A home of its own, with a settings folder in it and one outside it; folders that are not
// there, so that none leads elsewhere.
QString at(const QString &path)
{
    return u"/veltrane-test"_s + path;
}

const SettingsFolders Settings{.home = at(u"/home/me"_s),
                               .folders = {at(u"/home/me/.config"_s), at(u"/srv/appdata"_s)}};

} // namespace

void tst_SettingsFolders::entriesAmongSettings_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("among");

    QTest::newRow("a dot-folder into the home folder")
            << at(u"/home/me"_s) << QStringList{u"\\.config\\autostart\\x.desktop"_s}
            << QList<int>{0};
    QTest::newRow("dot-files into the home folder, beside others")
            << at(u"/home/me"_s)
            << QStringList{u"\\readme.txt"_s, u"\\.bashrc"_s, u"\\Documents\\a.txt"_s,
                           u"\\.profile"_s}
            << QList<int>{1, 3};
    QTest::newRow("a dot-folder deeper below the home folder is none of its own")
            << at(u"/home/me"_s) << QStringList{u"\\mods\\.config\\x"_s} << QList<int>();
    QTest::newRow("into a folder below the home folder")
            << at(u"/home/me/mods"_s) << QStringList{u"\\.bashrc"_s} << QList<int>();
    QTest::newRow("every entry into a settings folder")
            << at(u"/home/me/.config/game"_s) << QStringList{u"\\a.ini"_s, u"\\b\\c.txt"_s}
            << QList<int>{0, 1};
    QTest::newRow("every entry into a settings folder outside the home folder")
            << at(u"/srv/appdata"_s) << QStringList{u"\\a.ini"_s} << QList<int>{0};
    QTest::newRow("from above the home folder, into it")
            << at(u"/home"_s) << QStringList{u"\\me\\.bashrc"_s, u"\\me\\notes.txt"_s}
            << QList<int>{0};
    QTest::newRow("a folder beside the settings folder, of a longer name")
            << at(u"/srv/appdata2"_s) << QStringList{u"\\a.ini"_s} << QList<int>();
    QTest::newRow("a refused name goes nowhere")
            << at(u"/home/me"_s) << QStringList{u"\\..\\me\\.bashrc"_s} << QList<int>();
    QTest::newRow("empty and dot parts")
            << at(u"/home/me"_s) << QStringList{u"\\.\\\\.bashrc"_s} << QList<int>{0};
#ifdef Q_OS_WIN
    QTest::newRow("another case of a settings folder, on Windows")
            << at(u"/SRV/AppData"_s) << QStringList{u"\\a.ini"_s} << QList<int>{0};
#else
    QTest::newRow("another case of a settings folder is another folder")
            << at(u"/SRV/AppData"_s) << QStringList{u"\\a.ini"_s} << QList<int>();
#endif
}

void tst_SettingsFolders::entriesAmongSettings()
{
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, among);
    std::vector<EntryTexts> entries;
    for (const QString &name : names)
        entries.push_back({name, u"0"_s, u"1"_s});
    const std::vector<int> found = ::entriesAmongSettings(Settings, output, entries);
    QCOMPARE(QList<int>(found.begin(), found.end()), among);
}

// A link to the home folder leads into it.
void tst_SettingsFolders::outputFolderReachedThroughALink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, which leads nowhere for the file system");
#endif
    const QString home = QDir(dir.filePath(u"home"_s)).absolutePath();
    QVERIFY(QDir().mkpath(home));
    if (!QFile::link(home, dir.filePath(u"link"_s)))
        QSKIP("This system makes no symbolic link here");
    const SettingsFolders settings{.home = home, .folders = {}};
    const std::vector<int> found = ::entriesAmongSettings(
            settings, dir.filePath(u"link"_s), {{u"\\.bashrc"_s, u"0"_s, u"1"_s}});
    QCOMPARE(found.size(), std::size_t(1));
}

void tst_SettingsFolders::thisUsersFolders()
{
    const SettingsFolders settings = SettingsFolders::ofThisUser();
    QCOMPARE(settings.home, QDir::homePath());
#ifdef Q_OS_WIN
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    QVERIFY2(settings.folders.contains(appData, Qt::CaseInsensitive),
             qPrintable(settings.folders.join(u", "_s)));
#else
    QVERIFY2(settings.folders.contains(settings.home + u"/.config"_s),
             qPrintable(settings.folders.join(u", "_s)));
#endif
}

QTEST_GUILESS_MAIN(tst_SettingsFolders)
#include "tst_settingsfolders.moc"
