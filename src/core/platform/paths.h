#pragma once

#include <QString>

#include <filesystem>

// A path as Qt spells it (the open dialog's choice, the program directory) for the file system.
std::filesystem::path fileSystemPath(const QString &path);

// The directory of the running executable, with backslashes on Windows.
QString programDirectory();
