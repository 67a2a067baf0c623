#include "extraction.h"

#include "makepath.h"
#include "platform/file.h"
#include "text/numbertext.h"
#include "platform/paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A field's text as a 32-bit number, rounded to the nearest integer, halves to the even one,
// after adding bias; a failure names the field by its label and quotes its text.
std::optional<Failure> fieldNumber(const QString &label, const QString &text, double bias,
                                   qint64 &number)
{
    const std::optional<double> value = numberFromText(text);
    if (!value) {
        return Failure{FieldNotANumber,
                       u"The \"%1\" field does not hold a number: \"%2\"."_s.arg(label, text)};
    }
    // The default rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(*value + bias);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max()) {
        return Failure{FieldOutOfRange,
                       u"The \"%1\" field lies outside the 32-bit range: \"%2\"."_s.arg(label, text)};
    }
    number = qint64(rounded);
    return std::nullopt;
}

std::optional<Failure> negative(const QString &label, const QString &text)
{
    return Failure{FieldNegative, u"The \"%1\" field is negative: \"%2\"."_s.arg(label, text)};
}

// The name must stay below the program directory and name a file there.
std::optional<Failure> checkName(const QString &name)
{
    const QStringList parts = pathParts(name);
    if (parts.contains(u".."_s)) {
        return Failure{NameRefused,
                       u"The name \"%1\" is refused: its \"..\" would lead out of the program's "
                       u"folder."_s.arg(name)};
    }
    if (parts.last().isEmpty() || parts.last() == u"."_s) {
        return Failure{NameRefused,
                       u"The name \"%1\" is refused: it names a folder, not a file."_s.arg(name)};
    }
    return std::nullopt;
}

} // namespace

Extractor::Extractor(const QString &archivePath, const QString &programDirectory)
    : m_programDirectory(programDirectory)
{
    std::error_code error = m_archive.open(fileSystemPath(archivePath));
    if (!error)
        error = m_archive.size(m_archiveSize);
    if (error)
        m_openFailure = systemFailure(error);
}

std::optional<Failure> Extractor::extract(const QString &fileNameText, const QString &offsetText,
                                          const QString &sizeText, const CopyProgress &progress)
{
    qint64 position = 0;
    if (auto failure = fieldNumber(u"Offset:"_s, offsetText, 1.0, position))
        return failure;
    // The position counts from 1: the first byte copied is the one the offset names.
    if (position < 1)
        return negative(u"Offset:"_s, offsetText);
    const qint64 offset = position - 1;

    qint64 size = 0;
    if (auto failure = fieldNumber(u"Size:"_s, sizeText, 0.0, size))
        return failure;
    if (size < 0)
        return negative(u"Size:"_s, sizeText);

    if (auto failure = checkName(fileNameText))
        return failure;

    if (m_openFailure)
        return m_openFailure;
    if (offset + size > m_archiveSize) {
        return Failure{RangePastEnd,
                       u"The entry's bytes run past the end of the archive: offset %1 and size %2 "
                       u"end at byte %3, but the archive holds %4 bytes. Nothing was written."_s
                               .arg(offset).arg(size).arg(offset + size).arg(m_archiveSize)};
    }

    const QString outputPath = m_programDirectory + u'\\' + fileNameText;
    const std::filesystem::path output = backslashFileSystemPath(outputPath);
    SaveFile file;
    // The folders are made where opening the file shows it cannot be done without them: for
    // "Extract all" into folders that exist, that spares a look at every folder of every path.
    if (file.open(output)) {
        if (auto failure = MakePath(outputPath))
            return failure;
        if (std::error_code error = file.open(output))
            return systemFailure(error);
    }
    if (file.replaces(m_archive)) {
        return Failure{OutputIsArchive,
                       u"The entry would be written over the archive it is read from, \"%1\". "
                       u"The archive was left as it is."_s.arg(outputPath)};
    }
    if (auto failure = copyRange(offset, size, file, progress))
        return failure;
    if (std::error_code error = file.commit())
        return systemFailure(error);
    return std::nullopt;
}

// Streams through a buffer of at most 1 MiB, so that memory does not grow with the entry.
// Measured here, reading and writing through a buffer outran the kernel's in-place copy for
// entries that do not start on a page boundary, as archive entries rarely do.
std::optional<Failure> Extractor::copyRange(qint64 offset, qint64 size, SaveFile &file,
                                            const CopyProgress &progress)
{
    constexpr qint64 BufferSize = qint64(1) << 20;
    const std::size_t needed = std::size_t(std::min(size, BufferSize));
    if (m_buffer.size() < needed)
        m_buffer.resize(needed);

    for (qint64 copied = 0; copied < size;) {
        const std::size_t want = std::size_t(std::min(size - copied, BufferSize));
        std::size_t got = 0;
        if (std::error_code error = m_archive.readAt(offset + copied, {m_buffer.data(), want}, got))
            return systemFailure(error);
        if (got < want) {
            return Failure{RangePastEnd,
                           u"The archive ended after %1 of the entry's %2 bytes while they were "
                           u"copied. Nothing was written."_s.arg(copied + qint64(got)).arg(size)};
        }
        if (std::error_code error = file.write({m_buffer.data(), got}))
            return systemFailure(error);
        copied += qint64(got);
        if (progress && !progress(copied, size))
            return Failure{CopyCancelled, u"The extraction was cancelled: nothing was written."_s};
    }
    return std::nullopt;
}

std::optional<Failure> extractEntry(const ExtractRequest &request, const CopyProgress &progress)
{
    return Extractor(request.archivePath, request.programDirectory)
            .extract(request.fileNameText, request.offsetText, request.sizeText, progress);
}
