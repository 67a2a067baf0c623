#include "arcwriter.h"
#include "core/archive/indexload.h"
#include "window/dragout/virtualfiles_windows.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;

// The data of a drag to Explorer, asked for as Explorer asks: which formats it has, the file
// group it describes, each file's stream, read in steps or sought in, and the asynchronous
// copy, also from a thread of its own as Explorer copies; a changed archive and a cancel.
// Wine's Explorer takes no drops: the test plays its part.
class tst_VirtualFiles final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void offersAFileGroupAndItsContents();
    void describesTheFilesBelowTheSharedFolder();
    void streamsGiveTheEntriesBytes_data();
    void streamsGiveTheEntriesBytes();
    void copiedAsynchronouslyFromAThreadOfItsOwn();
    void archiveChangedSinceListedIsNotedAndGivesNothing();
    void cancelledStreamsStop();
    void keepsWhatTheShellSetsInIt();

private:
    // The data of a drag of every entry of the test's archive.
    VirtualFiles *dragOfAll();
    STGMEDIUM contentsOf(VirtualFiles *data, LONG item, HRESULT &result);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DropTransfer> m_transfer;
    QStringList m_events;
    std::optional<FileStamp> m_listed;
};

namespace {

const QByteArray Big = [] {
    QByteArray bytes(5 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}();

CLIPFORMAT format(const wchar_t *name)
{
    return CLIPFORMAT(::RegisterClipboardFormatW(name));
}

FORMATETC formatEtc(CLIPFORMAT clipFormat, DWORD media, LONG index = -1)
{
    return {clipFormat, nullptr, DVASPECT_CONTENT, index, media};
}

// Reads stream to its end in steps of step bytes.
QByteArray readAll(IStream *stream, ULONG step, HRESULT &last)
{
    QByteArray bytes;
    QByteArray buffer(qsizetype(step), '\0');
    for (;;) {
        ULONG read = 0;
        last = stream->Read(buffer.data(), step, &read);
        bytes += buffer.first(qsizetype(read));
        if (last != S_OK || read == 0)
            return bytes;
    }
}

// The descriptor's items: folders end in "\", files are followed by ":" and their size.
QStringList itemsOf(HGLOBAL global)
{
    QStringList items;
    const auto *group = static_cast<const FILEGROUPDESCRIPTORW *>(::GlobalLock(global));
    for (UINT i = 0; group && i < group->cItems; ++i) {
        const FILEDESCRIPTORW &file = group->fgd[i];
        const QString name = QString::fromWCharArray(file.cFileName);
        if (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            items << name + u'\\';
        else
            items << u"%1:%2"_s.arg(name).arg(quint64(file.nFileSizeHigh) << 32 | file.nFileSizeLow);
    }
    ::GlobalUnlock(global);
    return items;
}

} // namespace

void tst_VirtualFiles::initTestCase()
{
    QVERIFY(SUCCEEDED(::OleInitialize(nullptr)));
}

void tst_VirtualFiles::cleanupTestCase()
{
    ::OleUninitialize();
}

void tst_VirtualFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(ArcWriter()
                    .entry("gfx\\tiles\\grass.tga", "grass")
                    .entry("gfx\\logo.tga", "logo")
                    .entry("gfx\\empty.bin", "")
                    .entry("gfx\\big.bin", Big)
                    .writeTo(m_dir->filePath(u"game.arc"_s)));
    EntryTable table;
    m_listed = loadIndex(m_dir->filePath(u"game.arc"_s), table).archive;
    QVERIFY(m_listed);
    m_events.clear();
    m_transfer = std::make_shared<DropTransfer>(DropTransfer::Events{
            .started = [this] { m_events << u"started"_s; },
            .ended = [this](long result) { m_events << u"ended %1"_s.arg(result); },
    });
}

void tst_VirtualFiles::cleanup()
{
    m_transfer.reset();
    m_dir.reset();
}

VirtualFiles *tst_VirtualFiles::dragOfAll()
{
    const std::vector<EntryTexts> dragged{{u"\\gfx\\tiles\\grass.tga"_s, u"328"_s, u"5"_s},
                                          {u"\\gfx\\logo.tga"_s, u"333"_s, u"4"_s},
                                          {u"\\gfx\\empty.bin"_s, u"337"_s, u"0"_s},
                                          {u"\\gfx\\big.bin"_s, u"337"_s, QString::number(Big.size())}};
    DragContents contents = dragContents(dragged, m_listed->size);
    FileGroup group = fileGroupOf(contents);
    return new VirtualFiles({.archivePath = m_dir->filePath(u"game.arc"_s),
                             .listedArchive = m_listed,
                             .outputFolder = QString(),
                             .programFolder = m_dir->path()},
                            std::move(contents), std::move(group), m_transfer);
}

STGMEDIUM tst_VirtualFiles::contentsOf(VirtualFiles *data, LONG item, HRESULT &result)
{
    FORMATETC contents = formatEtc(format(CFSTR_FILECONTENTS), TYMED_ISTREAM, item);
    STGMEDIUM medium{};
    result = data->GetData(&contents, &medium);
    return medium;
}

void tst_VirtualFiles::offersAFileGroupAndItsContents()
{
    VirtualFiles *data = dragOfAll();
    IEnumFORMATETC *formats = nullptr;
    QCOMPARE(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    QList<CLIPFORMAT> offered;
    FORMATETC next{};
    while (formats->Next(1, &next, nullptr) == S_OK)
        offered << next.cfFormat;
    formats->Release();
    QCOMPARE(offered, (QList<CLIPFORMAT>{format(CFSTR_FILEDESCRIPTORW), format(CFSTR_FILECONTENTS),
                                         format(CFSTR_PREFERREDDROPEFFECT)}));
    for (const auto &[clipFormat, media, answer] :
         {std::tuple{format(CFSTR_FILEDESCRIPTORW), DWORD(TYMED_HGLOBAL), S_OK},
          std::tuple{format(CFSTR_FILECONTENTS), DWORD(TYMED_ISTREAM), S_OK},
          std::tuple{format(CFSTR_FILECONTENTS), DWORD(TYMED_HGLOBAL), DV_E_FORMATETC},
          std::tuple{CLIPFORMAT(CF_HDROP), DWORD(TYMED_HGLOBAL), DV_E_FORMATETC}}) {
        FORMATETC asked = formatEtc(clipFormat, media);
        QCOMPARE(data->QueryGetData(&asked), answer);
    }
    FORMATETC effect = formatEtc(format(CFSTR_PREFERREDDROPEFFECT), TYMED_HGLOBAL);
    STGMEDIUM medium{};
    QCOMPARE(data->GetData(&effect, &medium), S_OK);
    QCOMPARE(*static_cast<const DWORD *>(::GlobalLock(medium.hGlobal)), DWORD(DROPEFFECT_COPY));
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    IDataObjectAsyncCapability *async = nullptr;
    QCOMPARE(data->QueryInterface(IID_IDataObjectAsyncCapability, reinterpret_cast<void **>(&async)), S_OK);
    BOOL isAsync = FALSE;
    QCOMPARE(async->GetAsyncMode(&isAsync), S_OK);
    QVERIFY(isAsync);
    async->Release();
    QCOMPARE(data->Release(), ULONG(0));
}

// The files of "gfx" arrive as they are in it, without it; its folder "tiles" before its file.
void tst_VirtualFiles::describesTheFilesBelowTheSharedFolder()
{
    VirtualFiles *data = dragOfAll();
    FORMATETC descriptor = formatEtc(format(CFSTR_FILEDESCRIPTORW), TYMED_HGLOBAL);
    STGMEDIUM medium{};
    QCOMPARE(data->GetData(&descriptor, &medium), S_OK);
    QCOMPARE(itemsOf(medium.hGlobal),
             (QStringList{u"tiles\\"_s, u"tiles\\grass.tga:5"_s, u"logo.tga:4"_s, u"empty.bin:0"_s,
                          u"big.bin:%1"_s.arg(Big.size())}));
    ::ReleaseStgMedium(&medium);
    HRESULT result = S_OK;
    contentsOf(data, 0, result);
    QCOMPARE(result, DV_E_LINDEX);  // a folder has no contents
    contentsOf(data, 5, result);
    QCOMPARE(result, DV_E_LINDEX);
    data->Release();
}

void tst_VirtualFiles::streamsGiveTheEntriesBytes_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<qint64>("seek");
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a small file in one read") << 1 << qint64(0) << 65536 << "grass"_ba;
    QTest::newRow("a small file a byte at a time") << 2 << qint64(0) << 1 << "logo"_ba;
    QTest::newRow("an empty file") << 3 << qint64(0) << 65536 << QByteArray();
    QTest::newRow("a large file in steps of 1 MiB") << 4 << qint64(0) << (1 << 20) << Big;
    QTest::newRow("a large file from the middle")
            << 4 << qint64(3 << 20) << 65536 << Big.sliced(3 << 20);
}

void tst_VirtualFiles::streamsGiveTheEntriesBytes()
{
    QFETCH(int, item);
    QFETCH(qint64, seek);
    QFETCH(int, step);
    QFETCH(QByteArray, bytes);
    VirtualFiles *data = dragOfAll();
    HRESULT result = S_OK;
    STGMEDIUM medium = contentsOf(data, item, result);
    QCOMPARE(result, S_OK);
    QCOMPARE(medium.tymed, DWORD(TYMED_ISTREAM));
    IStream *stream = medium.pstm;
    STATSTG status{};
    QCOMPARE(stream->Stat(&status, STATFLAG_DEFAULT), S_OK);
    QCOMPARE(qint64(status.cbSize.QuadPart), seek + bytes.size());
    QVERIFY(QString::fromWCharArray(status.pwcsName).endsWith(u".tga"_s)
            || QString::fromWCharArray(status.pwcsName).endsWith(u".bin"_s));
    ::CoTaskMemFree(status.pwcsName);
    LARGE_INTEGER move{};
    move.QuadPart = seek;
    ULARGE_INTEGER position{};
    QCOMPARE(stream->Seek(move, STREAM_SEEK_SET, &position), S_OK);
    QCOMPARE(qint64(position.QuadPart), seek);
    HRESULT last = S_OK;
    QCOMPARE(readAll(stream, ULONG(step), last), bytes);
    QCOMPARE(last, S_FALSE);
    ULONG written = 1;
    QCOMPARE(stream->Write("x", 1, &written), STG_E_ACCESSDENIED);
    QCOMPARE(written, ULONG(0));
    ::ReleaseStgMedium(&medium);
    QVERIFY(m_transfer->failures().empty());
    QCOMPARE(m_transfer->position().done, bytes.isEmpty() ? 0 : 1);
    data->Release();
}

// As Explorer copies a drop: it says it copies on its own, then asks for the file group and
// every file's contents from a thread of its own, through COM's marshalling, while the window
// goes on; at the end it says how it ended.
void tst_VirtualFiles::copiedAsynchronouslyFromAThreadOfItsOwn()
{
    VirtualFiles *data = dragOfAll();
    IStream *marshalled = nullptr;
    QCOMPARE(::CoMarshalInterThreadInterfaceInStream(IID_IDataObject, static_cast<IDataObject *>(data), &marshalled), S_OK);
    std::atomic<bool> done = false;
    QStringList copied;
    HRESULT ended = E_FAIL;
    std::jthread explorer([&] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IDataObject *object = nullptr;
        if (SUCCEEDED(::CoGetInterfaceAndReleaseStream(marshalled, IID_IDataObject,
                                                       reinterpret_cast<void **>(&object)))) {
            IDataObjectAsyncCapability *async = nullptr;
            object->QueryInterface(IID_IDataObjectAsyncCapability, reinterpret_cast<void **>(&async));
            if (async) {
                async->SetAsyncMode(TRUE);
                async->StartOperation(nullptr);
            }
            FORMATETC descriptor = formatEtc(format(CFSTR_FILEDESCRIPTORW), TYMED_HGLOBAL);
            STGMEDIUM medium{};
            if (SUCCEEDED(object->GetData(&descriptor, &medium))) {
                const QStringList items = itemsOf(medium.hGlobal);
                ::ReleaseStgMedium(&medium);
                for (qsizetype item = 0; item < items.size(); ++item) {
                    FORMATETC contents = formatEtc(format(CFSTR_FILECONTENTS), TYMED_ISTREAM, LONG(item));
                    STGMEDIUM file{};
                    if (FAILED(object->GetData(&contents, &file)))
                        continue;
                    HRESULT last = S_OK;
                    copied << u"%1 %2"_s.arg(items[item]).arg(readAll(file.pstm, 1 << 20, last).size());
                    ::ReleaseStgMedium(&file);
                }
            }
            if (async) {
                ended = async->EndOperation(S_OK, nullptr, DROPEFFECT_COPY);
                async->Release();
            }
            object->Release();
        }
        ::CoUninitialize();
        done = true;
    });
    // The window's thread answers COM's calls as it runs its event loop.
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 60000));
    explorer.join();
    QCOMPARE(copied, (QStringList{u"tiles\\grass.tga:5 5"_s, u"logo.tga:4 4"_s, u"empty.bin:0 0"_s,
                                  u"big.bin:%1 %1"_s.arg(Big.size())}));
    QCOMPARE(ended, S_OK);
    QCOMPARE(m_events, (QStringList{u"started"_s, u"ended 0"_s}));
    QVERIFY(!data->inOperation());
    data->Release();
}

void tst_VirtualFiles::archiveChangedSinceListedIsNotedAndGivesNothing()
{
    VirtualFiles *data = dragOfAll();
    QVERIFY(ArcWriter().entry("other.bin", "other").writeTo(m_dir->filePath(u"game.arc"_s)));
    HRESULT result = S_OK;
    contentsOf(data, 1, result);
    QCOMPARE(result, E_FAIL);
    contentsOf(data, 1, result);
    QCOMPARE(result, E_FAIL);
    const std::vector<EntryFailure> failures = m_transfer->failures();
    QCOMPARE(failures.size(), std::size_t(1));
    QCOMPARE(failures.front().entry, 0);
    QCOMPARE(failures.front().name, u"\\gfx\\tiles\\grass.tga"_s);
    QCOMPARE(failures.front().failure.number, int(ArchiveChanged));
    data->Release();
}

void tst_VirtualFiles::cancelledStreamsStop()
{
    VirtualFiles *data = dragOfAll();
    HRESULT result = S_OK;
    STGMEDIUM medium = contentsOf(data, 4, result);
    QCOMPARE(result, S_OK);
    char buffer[4096];
    ULONG read = 0;
    QCOMPARE(medium.pstm->Read(buffer, sizeof buffer, &read), S_OK);
    m_transfer->cancel();
    QCOMPARE(medium.pstm->Read(buffer, sizeof buffer, &read), E_ABORT);
    QCOMPARE(read, ULONG(0));
    contentsOf(data, 1, result);
    QCOMPARE(result, E_ABORT);
    ::ReleaseStgMedium(&medium);
    QVERIFY(m_transfer->failures().empty());
    data->Release();
}

// The shell sets its picture of the drag into the data, and reads it back over other programs.
void tst_VirtualFiles::keepsWhatTheShellSetsInIt()
{
    VirtualFiles *data = dragOfAll();
    const CLIPFORMAT picture = format(L"DragImageBits");
    FORMATETC asked = formatEtc(picture, TYMED_HGLOBAL);
    QCOMPARE(data->QueryGetData(&asked), DV_E_FORMATETC);
    STGMEDIUM given{};
    given.tymed = TYMED_HGLOBAL;
    given.hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(::GlobalLock(given.hGlobal), "abc", 3);
    ::GlobalUnlock(given.hGlobal);
    QCOMPARE(data->SetData(&asked, &given, TRUE), S_OK);
    QCOMPARE(data->QueryGetData(&asked), S_OK);
    STGMEDIUM back{};
    QCOMPARE(data->GetData(&asked, &back), S_OK);
    QCOMPARE(QByteArray(static_cast<const char *>(::GlobalLock(back.hGlobal)), 3), "abc"_ba);
    ::GlobalUnlock(back.hGlobal);
    ::ReleaseStgMedium(&back);
    data->Release();
}

QTEST_MAIN(tst_VirtualFiles)
#include "tst_virtualfiles.moc"
