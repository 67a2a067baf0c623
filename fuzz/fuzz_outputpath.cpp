// An arbitrary 64-byte name field and an arbitrary "Offset:" and "Size:" text pair through
// Extract as the window runs it: the name as the list captures it (or as typed into the field,
// NULs and control characters kept), the name check, the walk below the program directory and
// the copy. Input: the name field's 64 bytes (fewer are filled up with NUL), then the offset
// text, a NUL, the size text, in UTF-8. A name field that starts with the byte 0x01 is instead
// the "Filename:" text as typed, its other 63 bytes in UTF-8, NULs and all.
//
// The program directory lies 32 folders deep in a sandbox, deeper than the 21 ".." parts a
// 64-byte name can hold, and holds, for every input afresh, a link to a folder outside and a
// link to a file outside. The target aborts on anything made or changed outside the program
// directory, on any file left after a failure and on any success that is not one file, at the
// name's place, holding a range of the archive, and on any of the tool's own places made in the
// program directory, in any case. The sandbox lies on tmpfs where there is one.
#include "core/archive/arcindex.h"
#include "core/archive/detailfields.h"
#include "core/extract/entryname.h"
#include "core/extract/extractor.h"
#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;

namespace {

constexpr int Depth = 32;
const fs::path LinkToFolder = "linkdir";
const fs::path LinkToFile = "linkfile";

void require(bool holds, const char *what, const fs::path &path = {})
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_outputpath: %s %s\n", what, path.c_str());
        std::abort();
    }
}

std::string contents(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file or folder outside the program directory as it must stay: on tmpfs a folder's size
// and link count move with every entry made in it, its time of change with every change.
// Looked at from its folder's handle: a walk down 32 folders for every input costs more than
// the extraction.
struct Watched
{
    int folder;  // held open
    std::string name;
    struct stat status {};

    struct stat now() const
    {
        struct stat now {};
        require(::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0, "cannot read",
                name);
        return now;
    }
    bool unchanged() const
    {
        const struct stat current = now();
        return current.st_ino == status.st_ino && current.st_size == status.st_size
                && current.st_nlink == status.st_nlink
                && current.st_mtim.tv_sec == status.st_mtim.tv_sec
                && current.st_mtim.tv_nsec == status.st_mtim.tv_nsec;
    }
};

struct Sandbox
{
    QTemporaryDir dir{(fs::is_directory("/dev/shm") ? u"/dev/shm"_s : QDir::tempPath())
                      + u"/fuzz_outputpath-XXXXXX"_s};
    fs::path root = QFile::encodeName(dir.path()).toStdString();
    fs::path archive = root / "game.arc";
    fs::path outside = root / "outside";
    fs::path victim = outside / "victim.txt";
    fs::path program;
    // Every byte value once: a range of the archive is found at one place only.
    std::string archiveBytes;
    std::string victimBytes = "outside the program directory";
    std::vector<Watched> watched;

    Sandbox()
    {
        for (int byte = 0; byte < 256; ++byte)
            archiveBytes += char(byte);
        std::ofstream(archive, std::ios::binary) << archiveBytes;
        fs::create_directory(outside);
        std::ofstream(victim, std::ios::binary) << victimBytes;
        // Each folder and file to watch, with the folder it stands in.
        std::vector<std::pair<fs::path, std::string>> paths = {
                {root, "."}, {root, "game.arc"}, {root, "outside"}, {outside, "victim.txt"}};
        fs::path folder = root;
        for (int level = 0; level < Depth; ++level) {
            paths.emplace_back(folder, std::to_string(level));
            folder /= std::to_string(level);
            fs::create_directory(folder);
            std::ofstream(folder / "sibling.txt", std::ios::binary) << "beside the way down";
            paths.emplace_back(folder, "sibling.txt");
        }
        program = folder / "program";
        fs::create_directory(program);
        // Some time ago: a change made in the same tick of the clock still shows.
        const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        for (const auto &[in, name] : paths) {
            const int fd = ::open(in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            require(fd >= 0 && ::utimensat(fd, name.c_str(), past, AT_SYMLINK_NOFOLLOW) == 0,
                    "cannot set the time of", in / name);
            Watched watch{fd, name, {}};
            watch.status = watch.now();
            watched.push_back(watch);
        }
    }

    // The program directory as every input finds it: holding the two links only.
    void reset()
    {
        for (const fs::directory_entry &entry : fs::directory_iterator(program))
            fs::remove_all(entry.path());
        fs::create_directory_symlink(outside, program / LinkToFolder);
        fs::create_symlink(victim, program / LinkToFile);
    }
};

Sandbox &sandbox()
{
    static Sandbox instance;
    return instance;
}

// Whether relative, a folder or file (folder) directly in the program directory, is a place the
// tool loads plugins or settings from, as a file system that ignores case and drops trailing
// dots would take it.
bool isOwnPlace(const fs::path &relative, bool folder)
{
    if (std::distance(relative.begin(), relative.end()) != 1)
        return false;
    const QString name = EntryName::partKey(QFile::decodeName(relative.c_str()));
    static const QStringList plugins = {u"platforms"_s, u"imageformats"_s, u"styles"_s,
                                        u"platformthemes"_s, u"iconengines"_s};
    static const QStringList settings = {u"qt.conf"_s, u"qt6.conf"_s};
    return (folder ? plugins : settings).contains(name);
}

// The name's folders and file below the program directory, as the file system spells them;
// none for a name that extraction refuses.
std::vector<fs::path> namedPlaces(const QString &name)
{
    std::vector<fs::path> places;
    const std::variant<EntryName, Failure> parsed = EntryName::parse(name);
    if (const EntryName *named = std::get_if<EntryName>(&parsed)) {
        fs::path place;
        for (const QString &part : named->parts()) {
            place /= QFile::encodeName(part).toStdString();
            places.push_back(place);
        }
    }
    return places;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Sandbox &box = sandbox();
    box.reset();
    const auto *bytes = reinterpret_cast<const char *>(data);
    const qsizetype fieldEnd = qsizetype(std::min<size_t>(size, ArcIndex::NameSize));
    QByteArray nameField(bytes, fieldEnd);
    nameField.resize(ArcIndex::NameSize, '\0');
    const QByteArray rest(bytes + fieldEnd, qsizetype(size) - fieldEnd);
    const qsizetype split = rest.indexOf('\0');
    const QString offsetText = QString::fromUtf8(split < 0 ? rest : rest.first(split));
    const QString sizeText = split < 0 ? QString() : QString::fromUtf8(rest.sliced(split + 1));

    // The "Filename:" text the window shows for a record with this name field, or one typed.
    QString name;
    if (nameField.startsWith('\x01')) {
        name = QString::fromUtf8(QByteArrayView(nameField).sliced(1));
    } else {
        ArcIndex::Record record;
        record.name = QByteArrayView(nameField);
        static AnsiText ansi;
        name = textBeforeNul(capturedText(recordTexts(record, ansi)[FileNameField]));
    }

    static const QString program = QFile::decodeName(box.program.c_str());
    const ExtractOutcome outcome = Extractor({.archivePath = QFile::decodeName(box.archive.c_str()),
                                              .outputFolder = program,
                                              .programFolder = program})
                                           .extract({name, offsetText, sizeText});
    const bool failed = !std::holds_alternative<Extracted>(outcome);

    for (const Watched &watch : box.watched)
        require(watch.unchanged(), "changed outside the program directory:", watch.name);
    require(contents(box.victim) == box.victimBytes, "the file outside was changed");
    require(contents(box.archive) == box.archiveBytes, "the archive was changed");

    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    bool linkToFolderKept = false;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(box.program)) {
        const fs::path relative = entry.path().lexically_relative(box.program);
        require(!isOwnPlace(relative, entry.is_directory()),
                "one of the tool's own places made:", relative);
        if (entry.is_symlink()) {
            require(relative == LinkToFolder || relative == LinkToFile, "a link made:", relative);
            linkToFolderKept = linkToFolderKept || relative == LinkToFolder;
        } else if (entry.is_directory()) {
            folders.push_back(relative);
        } else {
            files.push_back(relative);
        }
    }
    // A link at the entry's own place is what a written file replaces.
    const std::vector<fs::path> places = namedPlaces(name);
    require(linkToFolderKept || (!failed && places == std::vector<fs::path>{LinkToFolder}),
            "the link to the folder outside is gone");
    for (const fs::path &folder : folders) {
        bool onTheWay = false;
        for (std::size_t i = 0; i + 1 < places.size(); ++i)
            onTheWay = onTheWay || places[i] == folder;
        require(onTheWay, "a folder made that the name does not lead through:", folder);
    }
    if (failed) {
        require(files.empty(), "a file left behind by a failed extraction:",
                files.empty() ? fs::path() : files.front());
    } else {
        require(files.size() == 1, "a successful extraction that is not exactly one file");
        require(!places.empty() && files.front() == places.back(),
                "the file is not where the name puts it:", files.front());
        const std::string written = contents(box.program / files.front());
        require(box.archiveBytes.find(written) != std::string::npos,
                "the file does not hold a range of the archive:", files.front());
    }
    return 0;
}
