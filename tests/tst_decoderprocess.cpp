/*
 * Starts the decoder helper as a real process on an entry of a freshly written archive and checks
 * its answers and the way it ended. Most tests go through run(), which opens the entry, starts the
 * program on the archive's file, sends one request, closes the channel, reads answers until there
 * are none and only then waits for the end. The tests of killing, of a missing program and of a
 * lost parent do these steps themselves, because they step in between them or never get that far.
 */
#include "arcwriter.h"
#include "processes.h"
#include "testimages.h"
#include "testservices.h"
#include "core/platform/decoderprocess.h"
#include "core/platform/paths.h"
#include "core/platform/systemerror.h"
#include "core/preview/entrydevice.h"
#include "decode/decodeprotocol.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the table of limits hold the expected end as its own type.
Q_DECLARE_METATYPE(DecoderEnd::Kind)

namespace {

// Where the bytes of the first entry begin in an archive from ArcWriter. Entries are opened by
// offset and size, so this has to agree with the layout it writes.
constexpr qint64 EntryOffset = 88;

// A run of the helper on an entry: its answers, in order, and its end.
struct Run
{
    std::vector<DecodeAnswer> answers;
    DecoderEnd end;
};

} // namespace

// The decoder helper in its process, under its limits: what it answers, how it ends at each
// limit, and that it does not outlive what started it.
class tst_DecoderProcess final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and every row of a table, so none sees an archive
    // another one left.
    void init();

    void answersWhatItRecognisedAndThePixels();
    void endsAtItsLimits_data();
    void endsAtItsLimits();
    void crashIsTold();
    void killEndsItAtOnce();
    void programThatIsNotThereIsRefused();
    void endsWithWhatStartedIt();

private:
    // An archive of one entry, bytes, named name, at EntryOffset.
    QString archiveOf(const QByteArray &bytes, const QString &name = u"image"_s);
    // Starts program on the entry of archive, named name, and reads its answers to the end.
    Run run(const QString &archive, qint64 size, const QString &name, const DecoderLimits &limits,
            const QString &program = builtDecoder().path);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_DecoderProcess::init()
{
    // Replacing the pointer destroys the previous directory, and its archive with it.
    m_dir = std::make_unique<QTemporaryDir>();
}

QString tst_DecoderProcess::archiveOf(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(u"game.arc"_s);
    if (!ArcWriter().entry(name.toLatin1(), bytes).writeTo(path))
        qFatal("cannot write the archive");
    return path;
}

Run tst_DecoderProcess::run(const QString &archive, qint64 size, const QString &name,
                            const DecoderLimits &limits, const QString &program)
{
    // The entry is found by its place and not by its name, so the name in the request may differ
    // from the one stored in the archive.
    auto opened = EntryDevice::openEntry(archive, std::nullopt, QString::number(EntryOffset),
                                         QString::number(size));
    if (!std::holds_alternative<std::unique_ptr<EntryDevice>>(opened))
        qFatal("cannot open the entry");
    // A reference into opened, which therefore has to live as long as the entry and its file are
    // used.
    const EntryDevice &entry = *std::get<std::unique_ptr<EntryDevice>>(opened);
    DecoderProcess decoder;
    if (const std::error_code error = decoder.start(program, entry.archiveFile(), limits))
        qFatal("cannot start the helper: %s", error.message().c_str());
    decoder.write(encodeRequest({DecodeRequest::Kind::Image, entry.place().range, name, {}}));
    // Tells the helper that no further request comes. With the channel open, one that reads on
    // would wait, and the loop below would wait for it.
    decoder.closeWriteChannel();
    Run run;
    // Stops at the first read without an answer, be it the end of the output or something
    // malformed; what arrived before is kept.
    while (std::optional<DecodeAnswer> answer = readAnswer(decoder))
        run.answers.push_back(*answer);
    // Comes after the reading: a helper with more to say than a pipe holds could not end while
    // nobody took its answers.
    run.end = decoder.waitForEnd();
    return run;
}

void tst_DecoderProcess::answersWhatItRecognisedAndThePixels()
{
    QImage image(37, 23, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray png = encodedImage(image, "PNG");
    const Run done = run(archiveOf(png), png.size(), u"\\logo.png"_s, {});
    QCOMPARE(done.end.kind, DecoderEnd::Kind::Exited);
    QCOMPARE(done.end.number, int(DecoderAnswered));
    // Two answers to one request: what was recognised is told first, before the pixels are ready.
    QCOMPARE(done.answers.size(), 2u);
    QCOMPARE(done.answers[0].kind, DecodeAnswer::Kind::Recognised);
    QCOMPARE(done.answers[0].image.size, image.size());
    QCOMPARE(done.answers[1].kind, DecodeAnswer::Kind::Image);
    QCOMPARE(done.answers[1].image.format, "png");
    // The PNG reader may choose another pixel format than the one the image was made in, so both
    // are compared as RGB32.
    QCOMPARE(done.answers[1].image.image.convertToFormat(QImage::Format_RGB32), image);
}

void tst_DecoderProcess::endsAtItsLimits_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<qint64>("memoryBytes");
    QTest::addColumn<int>("processorSeconds");
    QTest::addColumn<DecoderEnd::Kind>("end");

    // 64 MiB of pixels, in a file of a few hundred KiB.
    QImage large(4096, 4096, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    // The 20 after the memory is the processor time in seconds, enough for the memory limit to be
    // met first.
    QTest::newRow("memory: a PNG of 4096 × 4096 pixels, 32 MiB allowed")
            << encodedImage(large, "PNG") << qint64(32 << 20) << 20 << DecoderEnd::Kind::OutOfMemory;
    // Seconds of work for the decoder, in 72 KiB.
    QTest::newRow("time: a progressive JPEG of 4000 scans, 1 s allowed")
            << progressiveJpegBomb(2048, 2048, 1, 4000) << qint64(256 << 20) << 1
            << DecoderEnd::Kind::OutOfTime;
}

void tst_DecoderProcess::endsAtItsLimits()
{
    QFETCH(QByteArray, entry);
    QFETCH(qint64, memoryBytes);
    QFETCH(int, processorSeconds);
    QFETCH(DecoderEnd::Kind, end);
    // Skips this row only. Without a limit the helper would run to its normal end and the row
    // would fail for a reason that is not the helper's.
    if (end == DecoderEnd::Kind::OutOfMemory && !decoderMemoryLimitHolds())
        QSKIP("no memory limit holds here: the sanitizers' shadow memory leaves the helper "
              "without one, Wine does not keep a job's");
    if (end == DecoderEnd::Kind::OutOfTime && !decoderTimeLimitHolds())
        QSKIP("no time limit holds here: Wine does not keep a job's");

    const Run done = run(archiveOf(entry), entry.size(), u"image"_s, {memoryBytes, processorSeconds});
    QCOMPARE(done.end.kind, end);
    // It recognised the image before it met the limit.
    QVERIFY(!done.answers.empty());
    QCOMPARE(done.answers.front().kind, DecodeAnswer::Kind::Recognised);
}

void tst_DecoderProcess::crashIsTold()
{
    // The entry is the three bytes of "any", and its name tells the program what to do. The answer
    // it gives before crashing must still be delivered.
    const Run done = run(archiveOf("any"), 3, u"crash.png"_s, {}, QStringLiteral(DECODER_STAND_IN));
    QCOMPARE(done.end.kind, DecoderEnd::Kind::Crashed);
    QCOMPARE(done.answers.size(), 1u);
}

void tst_DecoderProcess::killEndsItAtOnce()
{
    const QString archive = archiveOf("any");
    auto opened = EntryDevice::openEntry(archive, std::nullopt, QString::number(EntryOffset), u"3"_s);
    QVERIFY(std::holds_alternative<std::unique_ptr<EntryDevice>>(opened));
    const EntryDevice &entry = *std::get<std::unique_ptr<EntryDevice>>(opened);
    DecoderProcess decoder;
    QVERIFY(!decoder.start(QStringLiteral(DECODER_STAND_IN), entry.archiveFile(), {}));
    decoder.write(encodeRequest({DecodeRequest::Kind::Image, entry.place().range, u"wait"_s, {}}));
    decoder.closeWriteChannel();
    // Comes before the first read, so the read after it must return without an answer instead of
    // waiting for one. This is why run() is not used here.
    decoder.kill();
    QVERIFY(!readAnswer(decoder));
    QCOMPARE(decoder.waitForEnd().kind, DecoderEnd::Kind::Killed);
}

void tst_DecoderProcess::programThatIsNotThereIsRefused()
{
    InputFile archive;
    QVERIFY(!archive.open(fileSystemPath(archiveOf("any"))));
    DecoderProcess decoder;
    // The directory holds nothing but the archive, so there is no such program. The error has to
    // come from start() itself, as there is no process whose end could tell it.
    const std::error_code error = decoder.start(m_dir->filePath(u"veltrane-decoder"_s), archive, {});
    QVERIFY(error);
    QCOMPARE(systemErrorKind(error), SystemErrorKind::NotFound);
}

// Killed as the tool may be, its helper ends too.
void tst_DecoderProcess::endsWithWhatStartedIt()
{
    // Five times the scans of the time limit test, so that the helper is still at work when its
    // parent is killed.
    const QByteArray jpeg = progressiveJpegBomb(2048, 2048, 1, 20000);
    QProcess parent;
    parent.start(QStringLiteral(DECODER_PARENT),
                 {builtDecoder().path, archiveOf(jpeg), QString::number(EntryOffset),
                  QString::number(jpeg.size()), u"bomb.jpg"_s});
    QVERIFY(parent.waitForReadyRead(30000));
    // The parent's first line is the helper's process id. Text that is no number gives 0, which
    // the next check catches.
    const qint64 helper = parent.readLine().trimmed().toLongLong();
    QVERIFY(helper > 0);
    // Without this a helper that had already finished would pass the last check.
    QVERIFY(processRuns(helper));
    parent.kill();
    QVERIFY(parent.waitForFinished());
    // The helper ends shortly after its parent and not at the same instant, so this asks again for
    // up to a second.
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(helper), 1000);
}

QTEST_GUILESS_MAIN(tst_DecoderProcess)
#include "tst_decoderprocess.moc"
