#include "core/extract/settingsfolders.h"

#include "core/extract/entryname.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

// The folder path leads to, without links where it exists, with "/" between its folders.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(QDir::fromNativeSeparators(canonical.isEmpty() ? path : canonical));
}

// The rest of path below folder, or empty where path is not below it.
QString below(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix, PathCase) ? path.sliced(prefix.size()) : QString();
}

} // namespace

SettingsFolders SettingsFolders::ofThisUser()
{
    SettingsFolders settings{.home = QDir::homePath(), .folders = {}};
    const auto add = [&](const QString &folder) {
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
            settings.folders << QDir::fromNativeSeparators(folder);
    };
#ifdef Q_OS_WIN
    add(qEnvironmentVariable("APPDATA"));
    add(qEnvironmentVariable("LOCALAPPDATA"));
    if (const QString programData = qEnvironmentVariable("ProgramData"); !programData.isEmpty())
        add(programData + u"/Microsoft/Windows/Start Menu/Programs/StartUp"_s);
#else
    add(settings.home + u"/.config"_s);
    add(settings.home + u"/.local"_s);
    add(qEnvironmentVariable("XDG_CONFIG_HOME"));
    add(qEnvironmentVariable("XDG_DATA_HOME"));
#endif
    return settings;
}

std::vector<int> entriesAmongSettings(const SettingsFolders &settings, const QString &outputFolder,
                                      const std::vector<EntryTexts> &entries)
{
    const QString output = resolved(outputFolder);
    const QString home = resolved(settings.home);
    QStringList folders;
    for (const QString &folder : settings.folders)
        folders << resolved(folder);
    std::vector<int> among;
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const auto parsed = EntryName::parse(entries[entry].fileNameText);
        const EntryName *name = std::get_if<EntryName>(&parsed);
        if (!name)
            continue;
        const QString target = output + u'/' + name->path();
        const bool dotInHome = below(target, home).startsWith(u'.');
        const bool inSettings =
                std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
                    return !below(target, folder).isEmpty();
                });
        if (dotInHome || inSettings)
            among.push_back(int(entry));
    }
    return among;
}
