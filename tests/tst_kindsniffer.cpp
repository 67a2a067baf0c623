/*
 * Writes an eight-entry archive to a temporary folder, lets a KindSniffer go through its records,
 * and checks the pairs of entry and kind that its found signal delivers in parts. The expected
 * kinds are lists indexed by entry, so they follow the order in which sniffed() adds the entries.
 * Both tests lean on the event loop: one runs it until the last part has come, the other only once
 * the sniffer is destroyed.
 */
#include "arcwriter.h"
#include "core/archive/kindsniffer.h"
#include "core/archive/listedarchive.h"
#include "core/platform/inputfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// 8 entries: their kinds by name, by bytes, and of none.
ArcWriter sniffed()
{
    // The first entry holds PNG bytes under a .dds name: DDS as its kind shows that the name goes
    // before the bytes. The two bare records claim 10 bytes at offset 1048576, past the end of
    // this small archive, and at -4, before its start.
    return ArcWriter()
            .entry("named.dds", Png)
            .entry("textures\\unnamed", Png)
            .entry("sound.bin", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(100, '\0'))
            .entry("empty", QByteArray())
            .record({"past the end", 0, 10, 0, 0, 1 << 20})
            .record({"negative", 0, 10, 0, 0, -4})
            .entry("notes", QByteArray("a few words\r\n"))
            .entry("tail", QByteArray::fromHex("00010203"));
}

// An empty string stands for an entry not yet reported. An entry left out stays empty and so
// matches none of the expected kinds.
QStringList kindsOf(const KindSniffer::Found &found, int count)
{
    QStringList kinds(count);
    for (const auto &[entry, kind] : found) {
        if (!kinds[entry].isEmpty())
            qFatal("an entry found twice");
        kinds[entry] = kindName(kind);
    }
    return kinds;
}

} // namespace

// The kinds of a load's entries, found on a thread of its own.
class tst_KindSniffer final : public QObject
{
    Q_OBJECT

private slots:
    void findsEachEntryOnce_data();
    void findsEachEntryOnce();
    void goneBeforeItReportsItReportsNothing();
};

void tst_KindSniffer::findsEachEntryOnce_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("as listed")
            << false
            << QStringList{u"DDS"_s, u"PNG"_s, u"WAV"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s,
                           u"Text"_s, u"Unknown"_s};
    QTest::newRow("changed since it was listed: the names alone")
            << true
            << QStringList{u"DDS"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s,
                           u"Unknown"_s, u"Unknown"_s, u"Unknown"_s};
}

void tst_KindSniffer::findsEachEntryOnce()
{
    QFETCH(bool, changed);
    QFETCH(QStringList, kinds);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"game.arc"_s);
    const QByteArray bytes = sniffed().bytes();
    QVERIFY(ArcWriter(sniffed()).writeTo(path));
    InputFile archive;
    FileStamp stamp;
    QVERIFY(!openListedArchive(path, std::nullopt, archive, stamp));
    // Only the stamp moves, not the file: a stamp that differs from the file's is enough.
    if (changed)
        stamp.modified += 1;

    const KindSniffer sniffer(EntryRecords(bytes.mid(ArcIndex::HeaderSize, 8 * ArcIndex::RecordSize), 1),
                              path, stamp, bytes.size());
    QSignalSpy found(&sniffer, &KindSniffer::found);
    // The second argument marks the last part; the parts are joined below.
    QTRY_VERIFY(!found.isEmpty() && found.last()[1].toBool());
    KindSniffer::Found all;
    for (const QList<QVariant> &part : std::as_const(found)) {
        const auto kindsOfPart = part[0].value<KindSniffer::Found>();
        all.insert(all.end(), kindsOfPart.begin(), kindsOfPart.end());
    }
    QCOMPARE(kindsOf(all, 8), kinds);
}

void tst_KindSniffer::goneBeforeItReportsItReportsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"game.arc"_s);
    QVERIFY(sniffed().writeTo(path));
    const QByteArray bytes = sniffed().bytes();
    int reports = 0;
    {
        const KindSniffer sniffer(EntryRecords(bytes.mid(ArcIndex::HeaderSize, 8 * ArcIndex::RecordSize), 1),
                                  path, std::nullopt, bytes.size());
        connect(&sniffer, &KindSniffer::found, this, [&] { ++reports; });
    }
    // Delivers any report still queued, so that a count of zero means none was left behind.
    QCoreApplication::processEvents();
    QCOMPARE(reports, 0);
}

QTEST_GUILESS_MAIN(tst_KindSniffer)
#include "tst_kindsniffer.moc"
