#pragma once

#include <QString>

#include <filesystem>

// A path as Qt spells it (the open dialog's choice, the program directory) for the file system.
// On Windows its long form: the full path after "\\?\" ("\\?\UNC\" for a share), which no
// length limit applies to.
std::filesystem::path fileSystemPath(const QString &path);

// One name in a folder, the part of a path between two separators, for the file system.
std::filesystem::path fileSystemName(const QString &name);

// Whether fileSystemName(name) hands the system name itself, not another text: off Windows a
// character that the file names' encoding cannot hold (a lone surrogate) would arrive as
// another.
bool isExactFileSystemName(const QString &name);

// The short 8.3 name that Windows also knows the file or folder at path by ("VELTRA~1.EXE"),
// when it has one other than its name; empty otherwise, and off Windows.
QString shortFileName(const QString &path);

// The directory of the running executable, with backslashes on Windows.
QString programDirectory();

// The one folder the tool's programs load plugins from, as the embedded qt.conf says: Qt's own,
// or the program's folder, where the Windows zip and the Linux folder put them.
QString pluginFolder();

// The decoder helper, beside the running executable: the one place it is looked for.
QString decoderPath();
