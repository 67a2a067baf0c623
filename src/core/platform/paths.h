#pragma once

#include <QString>

#include <filesystem>

// A path as Qt spells it (the open dialog's choice, the program directory) for the file system.
std::filesystem::path fileSystemPath(const QString &path);

// A path whose separators are backslashes, as the tool builds them, for the file system.
// On systems whose separator is not the backslash, each backslash becomes that separator.
std::filesystem::path backslashFileSystemPath(const QString &path);

// The directory of the running executable, with backslashes on Windows.
QString programDirectory();
