#include "arcwriter.h"
#include "copygate.h"
#include "ondisk.h"
#include "core/archive/indexload.h"
#include "core/extract/extractionjob.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The copy on a thread of its own: what it reports while it runs, and how it ends when it is
// cancelled or its job goes in the middle of an entry.
class tst_ExtractionJob final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void reportsWhereTheCopyIsAndFinishesOnce();
    void cancelStopsWithinOneStep();
    void destroyedJobStopsItsCopyAndReportsNothing();

private:
    // A job over the three entries, held up at the first buffer of the second.
    std::unique_ptr<ExtractionJob> heldJob();
    QString program(const QString &relative = QString()) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<EntryTexts> m_entries;
    std::unique_ptr<CopyGate> m_gate;
};

namespace {

constexpr qint64 EntrySize = 3 << 20;
const QByteArray Former("the former part1.bin");

} // namespace

void tst_ExtractionJob::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
    ArcWriter writer;
    for (int i = 0; i < 3; ++i)
        writer.entry("part" + QByteArray::number(i) + ".bin", QByteArray(EntrySize, char('a' + i)));
    QVERIFY(writer.writeTo(m_dir->filePath(u"game.arc"_s)));
    EntryTable table;
    m_entries = entryTextsOf(loadIndex(m_dir->filePath(u"game.arc"_s), table).entries);
    QFile former(program(u"part1.bin"_s));
    QVERIFY(former.open(QIODevice::WriteOnly) && former.write(Former) == Former.size());
    m_gate = std::make_unique<CopyGate>();
}

QString tst_ExtractionJob::program(const QString &relative) const
{
    return m_dir->filePath(u"program/"_s + relative);
}

std::unique_ptr<ExtractionJob> tst_ExtractionJob::heldJob()
{
    m_gate->holdAt(1, 1);
    const ExtractionPlaces places{.archivePath = m_dir->filePath(u"game.arc"_s),
                                  .outputFolder = program(),
                                  .programFolder = program()};
    // One entry at a time: the tests know which entries come before the one held.
    auto job = std::make_unique<ExtractionJob>(places, m_entries, m_gate.get(),
                                               ExtractionOptions{.workers = 1});
    job->start();
    return job;
}

void tst_ExtractionJob::reportsWhereTheCopyIsAndFinishesOnce()
{
    const std::unique_ptr<ExtractionJob> job = heldJob();
    QList<QVariantList> reports;
    std::vector<ExtractionResult> results;
    connect(job.get(), &ExtractionJob::progressed, this,
            [&](int entry, const QString &name, qint64 copied, qint64 size) {
                QVERIFY(results.empty());
                reports.push_back({entry, name, copied, size});
            });
    connect(job.get(), &ExtractionJob::finished, this,
            [&](const ExtractionResult &result) { results.push_back(result); });
    QTRY_VERIFY(m_gate->holding());

    const CopyPosition held = *m_gate->held();
    QCOMPARE(held.size, EntrySize);
    QVERIFY(held.copied > 0);
    QTRY_COMPARE(reports.value(reports.size() - 1),
                 (QVariantList{1, u"\\part1.bin"_s, held.copied, EntrySize}));
    QVERIFY(results.empty());

    m_gate->release();
    QTRY_COMPARE(results.size(), 1u);
    QCOMPARE(results[0].writtenCount, 3);
    QVERIFY(!results[0].cancelled);
    QCoreApplication::processEvents();
    QCOMPARE(results.size(), 1u);
    QCOMPARE(fileContents(program(u"part2.bin"_s)), QByteArray(EntrySize, 'c'));
}

void tst_ExtractionJob::cancelStopsWithinOneStep()
{
    const std::unique_ptr<ExtractionJob> job = heldJob();
    std::optional<ExtractionResult> result;
    connect(job.get(), &ExtractionJob::finished, this,
            [&](const ExtractionResult &ended) { result = ended; });
    QTRY_VERIFY(m_gate->holding());

    job->cancel();
    QTRY_VERIFY(result);
    // The step held up is the last one copied.
    QCOMPARE(m_gate->reportsAfterStop(), 1);
    QVERIFY(result->cancelled);
    QCOMPARE(result->writtenCount, 1);
    QVERIFY(result->failures.empty());
    QCOMPARE(dirListing(program()), (QStringList{u"part0.bin"_s, u"part1.bin"_s}));
    QCOMPARE(fileContents(program(u"part1.bin"_s)), Former);
}

void tst_ExtractionJob::destroyedJobStopsItsCopyAndReportsNothing()
{
    std::unique_ptr<ExtractionJob> job = heldJob();
    bool reported = false;
    connect(job.get(), &ExtractionJob::progressed, this, [&] { reported = true; });
    connect(job.get(), &ExtractionJob::finished, this, [&] { reported = true; });
    QTRY_VERIFY(m_gate->holding());

    reported = false;
    job.reset();
    QVERIFY(!m_gate->holding());
    QCoreApplication::processEvents();
    QVERIFY(!reported);
    QCOMPARE(dirListing(program()), (QStringList{u"part0.bin"_s, u"part1.bin"_s}));
    QCOMPARE(fileContents(program(u"part1.bin"_s)), Former);
}

QTEST_GUILESS_MAIN(tst_ExtractionJob)
#include "tst_extractionjob.moc"
