#include "core/dragout/dragcontents.h"
#include "messages.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a drag of entries delivers: the entries below the deepest folder that holds them all,
// the files and folders that arrive in the drop's folder, and the entries refused before
// anything is made.
class tst_DragContents final : public QObject
{
    Q_OBJECT

private slots:
    void belowTheDeepestSharedFolder_data();
    void belowTheDeepestSharedFolder();
    void refusedBeforeAnythingIsMade_data();
    void refusedBeforeAnythingIsMade();
    void fitsAListWithinItsLimits_data();
    void fitsAListWithinItsLimits();
};

namespace {

std::vector<EntryTexts> entriesNamed(const QStringList &names)
{
    std::vector<EntryTexts> entries;
    for (const QString &name : names)
        entries.push_back({name, u"8"_s, u"10"_s});
    return entries;
}

QStringList namesOf(const std::vector<EntryTexts> &entries)
{
    QStringList names;
    for (const EntryTexts &entry : entries)
        names << entry.fileNameText;
    return names;
}

} // namespace

void tst_DragContents::belowTheDeepestSharedFolder_data()
{
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QStringList>("extracted");
    QTest::addColumn<QStringList>("arriving");

    QTest::newRow("one file deep in folders arrives as that file")
            << QStringList{u"\\gfx\\tiles\\grass.tga"_s} << QStringList{u"\\grass.tga"_s}
            << QStringList{u"grass.tga"_s};
    QTest::newRow("a file without folders")
            << QStringList{u"readme.txt"_s} << QStringList{u"\\readme.txt"_s}
            << QStringList{u"readme.txt"_s};
    QTest::newRow("a set from one folder arrives as its files and folders")
            << QStringList{u"\\gfx\\logo.tga"_s, u"\\gfx\\tiles\\grass.tga"_s,
                           u"\\gfx\\tiles\\sand.tga"_s}
            << QStringList{u"\\logo.tga"_s, u"\\tiles\\grass.tga"_s, u"\\tiles\\sand.tga"_s}
            << QStringList{u"logo.tga"_s, u"tiles"_s};
    QTest::newRow("folders shared in part leave the shared part out")
            << QStringList{u"\\data\\maps\\a.map"_s, u"\\data\\sounds\\b.wav"_s}
            << QStringList{u"\\maps\\a.map"_s, u"\\sounds\\b.wav"_s}
            << QStringList{u"maps"_s, u"sounds"_s};
    QTest::newRow("entries of folders side by side keep them")
            << QStringList{u"\\gfx\\a.tga"_s, u"\\sfx\\b.wav"_s}
            << QStringList{u"\\gfx\\a.tga"_s, u"\\sfx\\b.wav"_s} << QStringList{u"gfx"_s, u"sfx"_s};
    QTest::newRow("a file beside a folder keeps the folder")
            << QStringList{u"\\readme.txt"_s, u"\\gfx\\a.tga"_s}
            << QStringList{u"\\readme.txt"_s, u"\\gfx\\a.tga"_s}
            << QStringList{u"readme.txt"_s, u"gfx"_s};
    QTest::newRow("a file named as the shared folder is no folder")
            << QStringList{u"\\gfx"_s, u"\\gfx\\a.tga"_s}
            << QStringList{u"\\gfx"_s, u"\\gfx\\a.tga"_s} << QStringList{u"gfx"_s};
    QTest::newRow("empty and dot parts and slashes name no folder")
            << QStringList{u"\\\\gfx\\.\\tiles/grass.tga"_s} << QStringList{u"\\grass.tga"_s}
            << QStringList{u"grass.tga"_s};
    QTest::newRow("the same file twice arrives once")
            << QStringList{u"\\gfx\\a.tga"_s, u"\\gfx\\b.tga"_s, u"\\gfx\\a.tga"_s}
            << QStringList{u"\\a.tga"_s, u"\\b.tga"_s, u"\\a.tga"_s}
            << QStringList{u"a.tga"_s, u"b.tga"_s};
    QTest::newRow("folders that differ in case alone are one, spelt as the first entry spells it")
            << QStringList{u"\\Data\\a.bin"_s, u"\\data\\b.bin"_s}
            << QStringList{u"\\a.bin"_s, u"\\b.bin"_s} << QStringList{u"a.bin"_s, u"b.bin"_s};
    QTest::newRow("files and folders that differ in case alone arrive once")
            << QStringList{u"\\gfx\\Tiles\\a.tga"_s, u"\\gfx\\tiles\\b.tga"_s, u"\\gfx\\c.tga"_s,
                           u"\\gfx\\C.TGA"_s}
            << QStringList{u"\\Tiles\\a.tga"_s, u"\\tiles\\b.tga"_s, u"\\c.tga"_s, u"\\C.TGA"_s}
            << QStringList{u"Tiles"_s, u"c.tga"_s};
}

void tst_DragContents::belowTheDeepestSharedFolder()
{
    QFETCH(QStringList, dragged);
    QFETCH(QStringList, extracted);
    QFETCH(QStringList, arriving);
    const DragContents contents = dragContents(entriesNamed(dragged), 100);
    QCOMPARE(namesOf(contents.entries), extracted);
    QCOMPARE(contents.draggedNames, dragged);
    QCOMPARE(contents.topNames, arriving);
    QCOMPARE(contents.bytes, 10 * dragged.size());
    QVERIFY(contents.refused.empty());
    for (const EntryTexts &entry : contents.entries) {
        QCOMPARE(entry.offsetText, u"8"_s);
        QCOMPARE(entry.sizeText, u"10"_s);
    }
}

void tst_DragContents::refusedBeforeAnythingIsMade_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("says");

    QTest::newRow("a name that leads out") << u"\\gfx\\..\\..\\evil.txt"_s << u"10"_s << Says::LeadsOut;
    QTest::newRow("a name of a folder") << u"\\gfx\\"_s << u"10"_s << Says::NamesAFolder;
    QTest::newRow("a size that is no number") << u"\\gfx\\b.tga"_s << u"ten"_s << Says::NotANumber;
    QTest::newRow("a range past the end of the archive")
            << u"\\gfx\\b.tga"_s << u"93"_s << Says::PastTheEnd;
}

// The others are dragged below their own shared folder; the refused keep their place in the
// drag and their name as dragged.
void tst_DragContents::refusedBeforeAnythingIsMade()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, says);
    std::vector<EntryTexts> dragged = entriesNamed({u"\\gfx\\tiles\\a.tga"_s, name,
                                                    u"\\gfx\\tiles\\c.tga"_s});
    dragged[1].sizeText = size;
    const DragContents contents = dragContents(dragged, 100);
    QCOMPARE(namesOf(contents.entries), (QStringList{u"\\a.tga"_s, u"\\c.tga"_s}));
    QCOMPARE(contents.draggedNames, (QStringList{u"\\gfx\\tiles\\a.tga"_s, u"\\gfx\\tiles\\c.tga"_s}));
    QCOMPARE(contents.refused.size(), std::size_t(1));
    QCOMPARE(contents.refused.front().entry, 1);
    QCOMPARE(contents.refused.front().name, name);
    QVERIFY2(contents.refused.front().failure.description.contains(says),
             qPrintable(contents.refused.front().failure.description));
}

void tst_DragContents::fitsAListWithinItsLimits_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("fits");

    QTest::newRow("as many entries as the limit") << 4 << qint64(1000) << true;
    QTest::newRow("one entry more than the limit") << 5 << qint64(1000) << false;
    QTest::newRow("bytes that take half the free room") << 4 << qint64(80) << true;
    QTest::newRow("bytes that take more than half the free room") << 4 << qint64(79) << false;
}

void tst_DragContents::fitsAListWithinItsLimits()
{
    QFETCH(int, entries);
    QFETCH(qint64, free);
    QFETCH(bool, fits);
    QStringList names;
    for (int i = 0; i < entries; ++i)
        names << u"\\%1.bin"_s.arg(i);
    const DragContents contents = dragContents(entriesNamed(names), 100);
    QCOMPARE(fitsListedDrag(contents, {.entries = 4, .bytes = 50}, free), fits);
    QVERIFY(!fitsListedDrag(contents, {.entries = 4, .bytes = 10 * entries - 1}, free));
}

QTEST_GUILESS_MAIN(tst_DragContents)
#include "tst_dragcontents.moc"
