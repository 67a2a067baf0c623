#include "core/platform/dllsearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <qt_windows.h>

using namespace Qt::StringLiterals;

// What veltrane.exe tells Windows in its manifest, and where the process takes libraries from
// once main has restricted the search.
class tst_WindowsStartup final : public QObject
{
    Q_OBJECT

private slots:
    void manifestDeclares_data();
    void manifestDeclares();
    void currentFolderIsNotSearchedForLibraries();
};

namespace {

// The application manifest embedded in the executable at path; empty when it has none.
QByteArray embeddedManifest(const QString &path)
{
    const HMODULE module = ::LoadLibraryExW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), nullptr,
            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return {};
    QByteArray manifest;
    if (const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const HGLOBAL loaded = ::LoadResource(module, resource);
        manifest = QByteArray(static_cast<const char *>(::LockResource(loaded)),
                              qsizetype(::SizeofResource(module, resource)));
    }
    ::FreeLibrary(module);
    return manifest;
}

// The text of the first element of that namespace and name in the manifest.
QString manifestSetting(const QByteArray &manifest, const QString &ns, const QString &name)
{
    QXmlStreamReader xml(manifest);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.namespaceUri() == ns
            && xml.name() == name)
            return xml.readElementText();
    }
    return QString();
}

} // namespace

void tst_WindowsStartup::manifestDeclares_data()
{
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QString settings2016 = u"http://schemas.microsoft.com/SMI/2016/WindowsSettings"_s;
    QTest::newRow("long paths") << settings2016 << u"longPathAware"_s << u"true"_s;
    QTest::newRow("per-monitor DPI awareness, version 2 first")
            << settings2016 << u"dpiAwareness"_s << u"PerMonitorV2, PerMonitor"_s;
    QTest::newRow("per-monitor DPI awareness before Windows 10")
            << u"http://schemas.microsoft.com/SMI/2005/WindowsSettings"_s << u"dpiAware"_s
            << u"true/pm"_s;
}

void tst_WindowsStartup::manifestDeclares()
{
    QFETCH(QString, ns);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const QByteArray manifest = embeddedManifest(QFile::decodeName(VELTRANE_EXE));
    QVERIFY2(!manifest.isEmpty(), VELTRANE_EXE " has no application manifest");
    QCOMPARE(manifestSetting(manifest, ns, name), value);
}

void tst_WindowsStartup::currentFolderIsNotSearchedForLibraries()
{
    QTemporaryDir current;
    QVERIFY(current.isValid());
    const QString probe = QFile::decodeName(DLLSEARCH_PROBE);
    QVERIFY(QFile::copy(probe, current.filePath(u"probe_before.dll"_s)));
    QVERIFY(QFile::copy(probe, current.filePath(u"probe_after.dll"_s)));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));

    // Without the restriction, a library named without a path is found in the current folder.
    const HMODULE before = ::LoadLibraryW(L"probe_before.dll");
    QVERIFY(before);
    ::FreeLibrary(before);

    const std::error_code error = restrictLibrarySearch();
    QVERIFY2(!error, error.message().c_str());
    const HMODULE after = ::LoadLibraryW(L"probe_after.dll");
    const DWORD loadError = ::GetLastError();
    if (after)
        ::FreeLibrary(after);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!after);
    QCOMPARE(loadError, DWORD(ERROR_MOD_NOT_FOUND));
}

QTEST_GUILESS_MAIN(tst_WindowsStartup)
#include "tst_windowsstartup.moc"
