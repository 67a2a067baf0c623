// Arbitrary bytes as an archive, through the load as the window runs it: the header, every
// complete record, its six texts and its row of the list's model; then what the index window
// finds of it: every entry's problems, its folders, the map of the archive and what its pixels
// show, and the kind its first bytes tell. Aborts where the result breaks what the load, the
// folders or the map promise; the sanitizers catch the rest.
#include "core/archive/arcindex.h"
#include "core/archive/archivemap.h"
#include "core/archive/detailfields.h"
#include "core/archive/entrylistmodel.h"
#include "core/archive/indexload.h"
#include "core/archive/entrykind.h"
#include "core/archive/foldertree.h"
#include "core/archive/indexproblems.h"
#include "core/archive/maplayout.h"
#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"
#include "core/text/numbertext.h"

#include "memoryarchive.h"

#include <algorithm>
#include <cstdint>


using namespace Qt::StringLiterals;

namespace {

void require(bool holds, const char *what)
{
    ::require("fuzz_index", holds, what);
}

// The load reads a file by its path, as the open dialog hands it over: a file in memory,
// named through /proc, spares the disk.
const QString &writeArchive(const uint8_t *data, size_t size)
{
    return writeMemoryArchive("fuzz_index", data, size);
}

// Every byte in one segment, in order; every pixel of a strip showing the bytes it covers,
// and every entry's pixels within the strip: a strip of one pixel, and one of a width the input
// chooses, up to 256 pixels, more than the bytes of short inputs, fewer than those of long ones.
// (A strip of a fixed 1000 pixels took most of every run.)
void checkMap(const ArchiveMap &map, int entries, qint64 length, int chosenWidth)
{
    qint64 at = 0;
    for (const ArchiveMap::Segment &segment : map.segments()) {
        require(segment.begin == at && segment.end > segment.begin, "segments do not tile the archive");
        require((segment.entry >= 0) == (segment.kind == ArchiveMap::Kind::Entry
                                         || segment.kind == ArchiveMap::Kind::Overlap),
                "an entry where none belongs, or none where one does");
        require(segment.entry < entries, "a segment names an entry that is not listed");
        at = segment.end;
    }
    require(at == length, "the segments do not end at the archive's end");
    for (const int width : {1, chosenWidth}) {
        const MapLayout layout(map, width, 3);
        const std::vector<ArchiveMap::Segment> pixels = layout.pixels(0, width);
        require(pixels.size() == (length > 0 ? std::size_t(width) : 0), "not one segment a pixel");
        qint64 pixelAt = 0;
        for (const ArchiveMap::Segment &pixel : pixels) {
            require(pixel.begin >= pixelAt && pixel.begin < pixel.end && pixel.end <= length,
                    "a pixel's bytes out of order or outside the archive");
            pixelAt = pixel.begin;
        }
        for (int entry = 0; entry < entries; ++entry) {
            if (const auto span = layout.entryPixels(entry))
                require(span->first >= 0 && span->first <= span->second && span->second < width,
                        "an entry's pixels outside the strip");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &path = writeArchive(data, size);
    EntryTable table;
    const LoadResult result = loadIndex(path, table);

    const auto *bytes = reinterpret_cast<const char *>(data);
    const qint64 length = qint64(size);
    if (length < ArcIndex::HeaderSize) {
        require(result.entries.count() == 0, "rows listed from a file shorter than the header");
        require(result.countText == u"0"_s, "a count shown without a header");
        require(result.failure && result.failure->number == ArchiveTruncated,
                "a file shorter than the header is not reported as truncated");
        return 0;
    }

    const ArcIndex::Header header = ArcIndex::readHeader(bytes);
    const qint64 promised = std::max<qint64>(header.count, 0);
    const qint64 present = (length - ArcIndex::HeaderSize) / ArcIndex::RecordSize;
    const qint64 complete = std::min(promised, present);
    require(result.countText == decimalText(header.count), "the count is not the header's");
    require(result.entries.count() == complete, "not exactly the complete records listed");
    require(table.lastColumn() == complete, "columns captured beyond the listed rows");
    require(bool(result.failure) == (complete < promised),
            "a truncation reported where none is, or none where one is");
    if (result.failure)
        require(result.failure->number == ArchiveTruncated, "a truncation with another number");

    EntryListModel rows;
    rows.setEntries(result.entries);
    require(rows.rowCount() == complete, "not exactly the complete records in the list's model");
    AnsiText ansi;
    for (int k = 0; k < complete; ++k) {
        const ArcIndex::Record record = ArcIndex::readRecord(bytes + ArcIndex::recordOffset(k));
        const DetailTexts column = table.column(k + 1);
        require(result.entries.texts(k) == column, "an entry's texts are not its column's");
        const QModelIndex row = rows.index(k);
        require(row.data(EntryListModel::ColumnRole) == k + 1,
                "a row's item data is not its column");
        require(row.data() == shownText(column[FileNameField]),
                "a row's text is not its entry's name, control characters as their codes");

        // Decoded in one piece, apart from the load's decoding in place.
        const qsizetype nul = record.name.indexOf('\0');
        QString name = u'\\' + ansi.decode(nul < 0 ? record.name : record.name.first(nul));
        while (name.endsWith(u' '))
            name.chop(1);
        require(column[FileNameField] == name, "the name is not the field's bytes up to NUL");

        require(numberFromText(column[OffsetField]) == double(record.offset),
                "the offset text does not read back as the offset");
        require(numberFromText(column[SizeField]) == double(record.size),
                "the size text does not read back as the size");
        bool ok = false;
        require(column[Unk1Field].toUInt(&ok, 16) == record.unk1 && ok,
                "the UNK1 text is not its field in hexadecimal");
        require(column[Unk2Field].toUInt(&ok, 16) == record.unk2 && ok,
                "the UNK2 text is not its field in hexadecimal");
        require(column[Unk3Field].toUInt(&ok, 16) == record.unk3 && ok,
                "the UNK3 text is not its field in hexadecimal");
    }

    const EntryPlaces places(result.entries);
    const IndexProblems problems(result.entries, length, places);
    const FolderTree folders(result.entries, places);
    require(folders.entryCount(0) == complete, "the folder tree's root does not hold every entry");
    for (int k = 0; k < complete; ++k) {
        const int folder = folders.folderOf(k);
        require(folders.holds(0, k, true) && folders.holds(folder, k, false),
                "an entry outside the root or its own folder");
        require(folder == 0 || folders.holds(folders.parent(folder), k, true),
                "an entry outside the folder above its own");
    }
    kindOfBytes(QByteArrayView(bytes, std::min<qint64>(length, SniffedBytes)));
    int withProblems = 0;
    for (int k = 0; k < complete; ++k)
        withProblems += !problems.text(k).isEmpty();
    require(problems.count() == withProblems, "entries with problems miscounted");
    checkMap(ArchiveMap(result.entries, length), int(complete), length, 1 + data[size - 1]);
    return 0;
}
