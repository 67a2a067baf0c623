#include "core/platform/dllsearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <qt_windows.h>

using namespace Qt::StringLiterals;

// What veltrane.exe tells Windows in its manifest, the Windows versions it is made for among
// it, and where the process takes libraries from once main has restricted the search.
class tst_WindowsStartup final : public QObject
{
    Q_OBJECT

private slots:
    void manifestDeclares_data();
    void manifestDeclares();
    void manifestNamesWindows7To11();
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

// The Id of every element of that namespace and name in the manifest.
QStringList manifestIds(const QByteArray &manifest, const QString &ns, const QString &name)
{
    QStringList ids;
    QXmlStreamReader xml(manifest);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.namespaceUri() == ns
            && xml.name() == name)
            ids << xml.attributes().value(u"Id"_s).toString();
    }
    return ids;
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

void tst_WindowsStartup::manifestNamesWindows7To11()
{
    const QByteArray manifest = embeddedManifest(QFile::decodeName(VELTRANE_EXE));
    QVERIFY2(!manifest.isEmpty(), VELTRANE_EXE " has no application manifest");
    const QStringList systems = {
            u"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"_s,  // Windows 7
            u"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"_s,  // Windows 8
            u"{1f676c76-80e1-4239-95bb-83d0f6d0da78}"_s,  // Windows 8.1
            u"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"_s,  // Windows 10 and 11
    };
    QCOMPARE(manifestIds(manifest, u"urn:schemas-microsoft-com:compatibility.v1"_s,
                         u"supportedOS"_s),
             systems);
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
