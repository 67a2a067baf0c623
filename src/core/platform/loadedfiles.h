#pragma once

#include "core/platform/filestamp.h"

#include <QString>

#include <optional>
#include <vector>

// The executable and every library and plugin the process has loaded, by the paths they were
// loaded from, the executable first.
std::vector<QString> loadedFiles();

// The file at path, links followed; none when it cannot be looked at.
std::optional<FileStamp> stampAt(const QString &path);
