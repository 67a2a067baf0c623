#include "arcwriter.h"
#include "platform/listbox.h"
#include "platform/textfield.h"
#include "testservices.h"
#include "window/frmhaupt.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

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
    void open(const QString &path);
    QStringList fieldTexts() const;
    QStringList rowTexts() const;
    QList<int> itemData() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedOpenDialog> m_dialog;
    std::unique_ptr<RecordingMessageBox> m_messages;
    std::unique_ptr<frmHaupt> m_window;
    ListBox *m_list = nullptr;
    QLabel *m_count = nullptr;
    std::array<TextField *, 6> m_fields{};
};

void tst_WindowLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialog = std::make_unique<ScriptedOpenDialog>();
    m_messages = std::make_unique<RecordingMessageBox>();
    m_window = std::make_unique<frmHaupt>(WindowServices{*m_dialog, *m_messages, m_dir->path()});
    m_list = m_window->findChild<ListBox *>(u"lstObjekte"_s);
    m_count = m_window->findChild<QLabel *>(u"lblFiles2"_s);
    QVERIFY(m_list && m_count);
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = m_window->findChild<TextField *>(u"txtFile%1"_s.arg(i));
        QVERIFY(m_fields[i]);
    }
}

void tst_WindowLoad::cleanup()
{
    m_window.reset();
}

void tst_WindowLoad::open(const QString &path)
{
    m_dialog->choose(path);
    QTest::mouseClick(m_window->findChild<QPushButton *>(u"cmdOpen"_s), Qt::LeftButton);
}

QStringList tst_WindowLoad::fieldTexts() const
{
    QStringList texts;
    for (const TextField *field : m_fields)
        texts << field->fieldText();
    return texts;
}

QStringList tst_WindowLoad::rowTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_list->count(); ++row)
        texts << m_list->item(row)->text();
    return texts;
}

QList<int> tst_WindowLoad::itemData() const
{
    QList<int> data;
    for (int row = 0; row < m_list->count(); ++row)
        data << m_list->itemData(row);
    return data;
}

void tst_WindowLoad::listsRowsWithItemData()
{
    const QString path = m_dir->filePath(u"three.arc"_s);
    QVERIFY(ArcWriter().entry("b\\x.dat", "1").entry("a.txt  ", "22").entry("c", "333").writeTo(path));
    open(path);
    QCOMPARE(m_count->text(), u"3"_s);
    QCOMPARE(rowTexts(), (QStringList{u"\\b\\x.dat"_s, u"\\a.txt"_s, u"\\c"_s}));
    QCOMPARE(itemData(), (QList<int>{1, 2, 3}));
    QVERIFY(m_messages->failures.empty());
}

void tst_WindowLoad::loadWithRecordsEmptiesTheFields()
{
    const QString path = m_dir->filePath(u"one.arc"_s);
    QVERIFY(ArcWriter().entry("one", "1").writeTo(path));
    for (TextField *field : m_fields)
        field->setFieldText(u"typed"_s);
    open(path);
    QCOMPARE(fieldTexts(), QStringList(6, QString()));
}

void tst_WindowLoad::loadWithoutRecordsLeavesTheFields()
{
    const QString path = m_dir->filePath(u"empty.arc"_s);
    QVERIFY(ArcWriter().writeTo(path));
    for (TextField *field : m_fields)
        field->setFieldText(u"typed"_s);
    open(path);
    QCOMPARE(m_count->text(), u"0"_s);
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(fieldTexts(), QStringList(6, u"typed"_s));
}

void tst_WindowLoad::clickShowsTheCapturedTexts()
{
    const QString path = m_dir->filePath(u"two.arc"_s);
    QVERIFY(ArcWriter()
                    .record({"first", 0xABCu, 10, 0x8000, 0, 100})
                    .record({"  second  ", 1u, 20, 2, 3, 200})
                    .writeTo(path));
    open(path);
    m_list->setCurrentRow(1);
    QCOMPARE(fieldTexts(),
             (QStringList{u"\\  second"_s, u"200"_s, u"20"_s, u"1"_s, u"2"_s, u"3"_s}));
    m_list->setCurrentRow(0);
    QCOMPARE(fieldTexts(),
             (QStringList{u"\\first"_s, u"100"_s, u"10"_s, u"ABC"_s, u"8000"_s, u"0"_s}));
}

void tst_WindowLoad::secondLoadContinuesItemData()
{
    const QString path = m_dir->filePath(u"three.arc"_s);
    QVERIFY(ArcWriter().entry("a", "1").entry("b", "2").entry("c", "3").writeTo(path));
    open(path);
    open(path);
    QCOMPARE(rowTexts(), (QStringList{u"\\a"_s, u"\\b"_s, u"\\c"_s}));
    QCOMPARE(itemData(), (QList<int>{4, 5, 6}));
}

void tst_WindowLoad::unopenableArchiveIsReported()
{
    const QString path = m_dir->filePath(u"three.arc"_s);
    QVERIFY(ArcWriter().entry("a", "1").entry("b", "2").entry("c", "3").writeTo(path));
    open(path);
    QVERIFY(QFile::remove(path));
    m_list->setCurrentRow(0);

    // The previous load's values must not come back as rows of a file that is gone.
    open(path);
    QCOMPARE(m_count->text(), u"0"_s);
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_messages->failures.size(), 1u);
    QCOMPARE(m_messages->failures[0].number, ENOENT);
}

void tst_WindowLoad::truncatedArchiveListsWhatItHolds()
{
    const QString path = m_dir->filePath(u"cut.arc"_s);
    QByteArray bytes = ArcWriter().record({"a"}).record({"b"}).record({"c"}).bytes();
    bytes.chop(40);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    open(path);
    QCOMPARE(m_count->text(), u"3"_s);
    QCOMPARE(rowTexts(), (QStringList{u"\\a"_s, u"\\b"_s}));
    QCOMPARE(m_messages->failures.size(), 1u);
    QCOMPARE(m_messages->failures[0].number, int(ArchiveTruncated));
}

void tst_WindowLoad::noArchiveYetStaysSilent()
{
    m_dialog->cancel();
    QTest::mouseClick(m_window->findChild<QPushButton *>(u"cmdOpen"_s), Qt::LeftButton);
    QCOMPARE(m_count->text(), u"0"_s);
    QCOMPARE(m_list->count(), 0);
    QVERIFY(m_messages->failures.empty());
}

QTEST_MAIN(tst_WindowLoad)
#include "tst_windowload.moc"
