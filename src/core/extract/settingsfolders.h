#pragma once

#include "core/extract/extractor.h"

#include <QString>
#include <QStringList>

#include <vector>

// Where programs take their settings from when they start, so that files an archive put there
// would configure what runs next: the user's home folder's dot-files and dot-folders, and every
// folder below the settings folders (absolute paths).
struct SettingsFolders
{
    QString home;
    QStringList folders;

    // This user's: on Linux ~/.config and ~/.local with $XDG_CONFIG_HOME and $XDG_DATA_HOME; on
    // Windows %APPDATA% and %LOCALAPPDATA% (the user's Startup folder lies in the first) and the
    // Startup folder of all users.
    static SettingsFolders ofThisUser();
};

// The entries, by their place in entries, that extracting below outputFolder would write where
// settings has it that programs take their settings from. Entries that extraction would refuse
// are not among them. Paths are compared as the system compares them: without regard to case on
// Windows; the output folder by the folder it leads to, through links.
std::vector<int> entriesAmongSettings(const SettingsFolders &settings, const QString &outputFolder,
                                      const std::vector<EntryTexts> &entries);
