/*
 * Small archives are written to the fixture's temporary folder and loaded by a click on the
 * window's open button, with the file dialog answering by script. The tests then read back what
 * the load left behind: row texts, item data, the count label, the six detail fields and the
 * failures passed to the recording message box. Each test has its own window, so state carried
 * from one load to the next arises only where a test opens twice.
 */
#include "arcwriter.h"
#include "systemerrors.h"
#include "windowfixture.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The load as the window's widgets show it: the list, its item data, the count, the fields.
class tst_WindowLoad final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsRowsWithItemData();
    void loadWithRecordsEmptiesTheFields();
    void loadWithoutRecordsLeavesTheFields();
    void clickShowsTheCapturedTexts();
    void secondLoadContinuesItemData();
    void unopenableArchiveIsReported();
    void truncatedArchiveListsWhatItHolds();
    void noArchiveYetStaysSilent();

private:
    std::unique_ptr<WindowFixture> f;
};

void tst_WindowLoad::init()
{
    // A new window for each test keeps the item data predictable: numbering runs on across loads
    // within one window, so the expected 1, 2, 3 holds only for a first load.
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
}

void tst_WindowLoad::cleanup()
{
    f.reset();
}

void tst_WindowLoad::listsRowsWithItemData()
{
    QVERIFY(ArcWriter().entry("b\\x.dat", "1").entry("a.txt  ", "22").entry("c", "333").writeTo(f->path(u"three.arc"_s)));
    f->open(f->path(u"three.arc"_s));
    QCOMPARE(f->fileCount->text(), u"3"_s);
    // A row text is the stored name with a backslash in front and its trailing spaces removed, so
    // "a.txt  " becomes "\a.txt".
    QCOMPARE(f->rowTexts(), (QStringList{u"\\b\\x.dat"_s, u"\\a.txt"_s, u"\\c"_s}));
    QCOMPARE(f->itemData(), (QList<int>{1, 2, 3}));
    QVERIFY(f->messages.failures.empty());
}

void tst_WindowLoad::loadWithRecordsEmptiesTheFields()
{
    QVERIFY(ArcWriter().entry("one", "1").writeTo(f->path(u"one.arc"_s)));
    for (TextField *field : f->detailFields)
        field->setFieldText(u"typed"_s);
    f->open(f->path(u"one.arc"_s));
    QCOMPARE(f->fieldTexts(), QStringList(6, QString()));
}

void tst_WindowLoad::loadWithoutRecordsLeavesTheFields()
{
    QVERIFY(ArcWriter().writeTo(f->path(u"empty.arc"_s)));
    for (TextField *field : f->detailFields)
        field->setFieldText(u"typed"_s);
    f->open(f->path(u"empty.arc"_s));
    QCOMPARE(f->fileCount->text(), u"0"_s);
    QCOMPARE(f->entryList->count(), 0);
    QCOMPARE(f->fieldTexts(), QStringList(6, u"typed"_s));
}

void tst_WindowLoad::clickShowsTheCapturedTexts()
{
    QVERIFY(ArcWriter()
                    .record({"first", 0xABCu, 10, 0x8000, 0, 100})
                    .record({"  second  ", 1u, 20, 2, 3, 200})
                    .writeTo(f->path(u"two.arc"_s)));
    f->open(f->path(u"two.arc"_s));
    f->setCurrentRow(1);
    // The fields run name, offset, size, then the three unk values in hexadecimal. Leading spaces
    // of a name stay and trailing ones go. Further down, 0x8000 has to appear as 8000, which a
    // signed reading of the 16 bits would turn negative.
    QCOMPARE(f->fieldTexts(),
             (QStringList{u"\\  second"_s, u"200"_s, u"20"_s, u"1"_s, u"2"_s, u"3"_s}));
    f->setCurrentRow(0);
    QCOMPARE(f->fieldTexts(),
             (QStringList{u"\\first"_s, u"100"_s, u"10"_s, u"ABC"_s, u"8000"_s, u"0"_s}));
}

void tst_WindowLoad::secondLoadContinuesItemData()
{
    QVERIFY(ArcWriter().entry("a", "1").entry("b", "2").entry("c", "3").writeTo(f->path(u"three.arc"_s)));
    f->open(f->path(u"three.arc"_s));
    f->open(f->path(u"three.arc"_s));
    QCOMPARE(f->rowTexts(), (QStringList{u"\\a"_s, u"\\b"_s, u"\\c"_s}));
    QCOMPARE(f->itemData(), (QList<int>{4, 5, 6}));
}

void tst_WindowLoad::unopenableArchiveIsReported()
{
    const QString path = f->path(u"three.arc"_s);
    QVERIFY(ArcWriter().entry("a", "1").entry("b", "2").entry("c", "3").writeTo(path));
    f->open(path);
    QVERIFY(QFile::remove(path));

    // The previous load's values must not come back as rows of a file that is gone.
    f->open(path);
    // The count label has to fall back from the 3 of the first load, and the list has to be
    // emptied, even though the second open fails.
    QCOMPARE(f->fileCount->text(), u"0"_s);
    QCOMPARE(f->entryList->count(), 0);
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, SystemError::NoSuchFile);
}

void tst_WindowLoad::truncatedArchiveListsWhatItHolds()
{
    const QString path = f->path(u"cut.arc"_s);
    QByteArray bytes = ArcWriter().record({"a"}).record({"b"}).record({"c"}).bytes();
    // Three records take 8 + 3 × 80 = 248 bytes. Cutting 40 leaves 208: the header, two whole
    // records (up to 168) and half of the third. The count still shows the header's 3, while only
    // two rows are listed.
    bytes.chop(40);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    f->open(path);
    QCOMPARE(f->fileCount->text(), u"3"_s);
    QCOMPARE(f->rowTexts(), (QStringList{u"\\a"_s, u"\\b"_s}));
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, int(ArchiveTruncated));
}

void tst_WindowLoad::noArchiveYetStaysSilent()
{
    f->open();
    QCOMPARE(f->fileCount->text(), u"0"_s);
    QCOMPARE(f->entryList->count(), 0);
    QVERIFY(f->messages.failures.empty());
}

QTEST_MAIN(tst_WindowLoad)
#include "tst_windowload.moc"
