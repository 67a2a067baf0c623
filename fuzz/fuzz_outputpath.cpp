// An arbitrary 64-byte name field and an arbitrary "Offset:" and "Size:" text pair through
// Extract as the window runs it: the name as the list captures it, the name check, the path
// below the program directory, MakePath's walk and the copy. Input: the name field's 64 bytes
// (fewer are filled up with NUL), then the offset text, a NUL, the size text, in UTF-8.
//
// The program directory lies 32 folders deep in a sandbox, deeper than the 21 ".." parts a
// 64-byte name can hold: whatever an extraction creates anywhere shows in the sandbox, and the
// target aborts on anything outside the program directory, on any file left after a failure
// and on any success that is not one file, at the name's place, holding a range of the archive.
#include "archive/arcindex.h"
#include "archive/detailfields.h"
#include "extract/extraction.h"
#include "platform/ansitext.h"
#include "text/fieldtext.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;

namespace {

constexpr int Depth = 32;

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

struct Sandbox
{
    QTemporaryDir dir;
    fs::path root = QFile::encodeName(dir.path()).toStdString();
    fs::path archive = root / "game.arc";
    fs::path sibling;
    fs::path program;
    std::set<fs::path> chain;  // the folders from the root down to the program directory
    // Every byte value once: a range of the archive is found at one place only.
    std::string archiveBytes;
    std::string siblingBytes = "beside the program directory";

    Sandbox()
    {
        for (int byte = 0; byte < 256; ++byte)
            archiveBytes += char(byte);
        std::ofstream(archive, std::ios::binary) << archiveBytes;
        fs::path folder = root;
        for (int level = 0; level < Depth; ++level) {
            folder /= std::to_string(level);
            chain.insert(folder);
        }
        program = folder / "program";
        chain.insert(program);
        fs::create_directories(program);
        sibling = folder / "sibling.txt";
        std::ofstream(sibling, std::ios::binary) << siblingBytes;
    }
};

Sandbox &sandbox()
{
    static Sandbox instance;
    return instance;
}

// The name's folders and file below the program directory, as the file system spells them.
std::vector<fs::path> namedPlaces(const QString &name)
{
    static const QRegularExpression Separator(u"[\\\\/]"_s);
    std::vector<fs::path> places;
    fs::path place;
    for (const QString &part : name.split(Separator)) {
        if (part.isEmpty() || part == u"."_s)
            continue;
        place /= QFile::encodeName(part).toStdString();
        places.push_back(place);
    }
    return places;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Sandbox &box = sandbox();
    const auto *bytes = reinterpret_cast<const char *>(data);
    const qsizetype fieldEnd = qsizetype(std::min<size_t>(size, ArcIndex::NameSize));
    QByteArray nameField(bytes, fieldEnd);
    nameField.resize(ArcIndex::NameSize, '\0');
    const QByteArray rest(bytes + fieldEnd, qsizetype(size) - fieldEnd);
    const qsizetype split = rest.indexOf('\0');
    const QString offsetText = QString::fromUtf8(split < 0 ? rest : rest.first(split));
    const QString sizeText = split < 0 ? QString() : QString::fromUtf8(rest.sliced(split + 1));

    // The "Filename:" text the window shows for a record with this name field.
    ArcIndex::Record record;
    record.name = QByteArrayView(nameField);
    static AnsiText ansi;
    const QString name = textBeforeNul(capturedText(recordTexts(record, ansi)[FileNameField]));

    const QString program = QFile::decodeName(box.program.c_str());
    const ExtractOutcome outcome = extractEntry(
            {.places = {.archivePath = QFile::decodeName(box.archive.c_str()),
                        .outputFolder = program,
                        .programFolder = program},
             .fileNameText = name,
             .offsetText = offsetText,
             .sizeText = sizeText});
    const bool failed = !std::holds_alternative<Extracted>(outcome);

    std::vector<fs::path> files;
    std::set<fs::path> folders;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(box.root)) {
        const fs::path &path = entry.path();
        if (path == box.archive || path == box.sibling || box.chain.count(path))
            continue;
        const fs::path relative = path.lexically_relative(box.program);
        require(!relative.empty() && *relative.begin() != "..",
                "created outside the program directory:", path);
        require(!entry.is_symlink(), "a symbolic link created:", path);
        if (entry.is_directory())
            folders.insert(relative);
        else
            files.push_back(relative);
    }
    require(contents(box.archive) == box.archiveBytes, "the archive was changed");
    require(contents(box.sibling) == box.siblingBytes, "a file beside the program was changed");

    const std::vector<fs::path> places = namedPlaces(name);
    for (const fs::path &folder : folders) {
        bool onTheWay = false;
        for (std::size_t i = 0; i + 1 < places.size(); ++i)
            onTheWay = onTheWay || places[i] == folder;
        require(onTheWay, "a folder created that the name does not lead through:", folder);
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

    for (const fs::directory_entry &entry : fs::directory_iterator(box.program))
        fs::remove_all(entry.path());
    return 0;
}
