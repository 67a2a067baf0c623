#pragma once

#include "core/archive/entryrange.h"
#include "core/platform/inputfile.h"
#include "core/failure.h"

#include <QIODevice>

#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <variant>

// The stored bytes of one entry, read on demand from the archive, which stays open as long as
// the device lives. Position 0 is the entry's first byte. Read only, random access; nothing is
// buffered, so memory does not grow with the entry.
class EntryDevice final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryDevice)

public:
    // The entry that an "Offset:" and a "Size:" text describe in the archive at archivePath,
    // listed as listed, opened for reading, or why it cannot be: the refusals of Extract, with
    // its messages (a field that is not a number, negative or outside 32 bits; an archive that
    // cannot be opened or has changed since it was listed; a range past the end of the
    // archive). This is the one place a preview opens the archive.
    static std::variant<std::unique_ptr<EntryDevice>, Failure>
    openEntry(const QString &archivePath, const std::optional<FileStamp> &listed,
              const QString &offsetText, const QString &sizeText);

    // What another device needs to open the same entry: the archive's path, the file that was
    // opened there, and the range.
    struct Place
    {
        QString archivePath;
        FileStamp archive;
        EntryRange range;

        friend bool operator==(const Place &, const Place &) = default;
    };
    const Place &place() const { return m_place; }

    // The entry at place on a device of its own, for another thread: a device is used by one
    // thread at a time. Refused as openEntry() refuses, and when the archive is no longer the
    // file place names, or has changed since (ArchiveChanged).
    static std::variant<std::unique_ptr<EntryDevice>, Failure> openAgain(const Place &place);

    // The entry at range of the file whose handle this process was given open for reading,
    // which the device takes over: how the decoder helper, which opens no file, reads the
    // entry it is asked for. Refused where handle is no open file, and where range does not
    // lie within the file (invalid_argument). The device knows no path.
    static std::variant<std::unique_ptr<EntryDevice>, std::error_code>
    overFile(NativeHandle handle, const EntryRange &range);

    // The archive, open as long as the device lives: for the decoder helper to be given a
    // handle of its own to it.
    const InputFile &archiveFile() const { return m_archive; }

    // The archive's path, as the system spells it, for messages.
    const QString &shownArchive() const { return m_shownArchive; }

    // Where the entry starts in the archive.
    qint64 archiveOffset() const { return m_place.range.offset; }

    qint64 size() const override { return m_place.range.size; }
    bool isSequential() const override { return false; }

    // Reads up to buffer.size() bytes at position of the entry into buffer, without moving the
    // device's position; count says how many arrived, fewer where the entry ends, or where the
    // archive has shrunk since it was opened.
    std::error_code readAt(qint64 position, std::span<char> buffer, std::size_t &count) const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    static std::variant<std::unique_ptr<EntryDevice>, Failure>
    openRange(const QString &archivePath, const std::optional<FileStamp> &listed,
              const EntryRange &range);
    explicit EntryDevice(const EntryRange &range);

    Place m_place;
    InputFile m_archive;
    QString m_shownArchive;
};
