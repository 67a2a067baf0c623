#pragma once

#include "text/failure.h"

#include <QStringList>

#include <optional>

// Makes sure every directory named in path, the full path of a file about to be written,
// exists: the parts between separators ("\" or "/") form a growing prefix, always ending in a
// backslash, and a directory is created at each prefix where none exists. The last part, the
// file's own name, is never created; one trailing separator is dropped first. An empty part
// names the directory before it. The walk stops at the first failure, which it returns; none
// when it reached its end.
std::optional<Failure> MakePath(const QString &path);

// The parts of a path between its separators: "\" and also "/", which the Windows file system
// treats alike. Empty parts are kept.
QStringList pathParts(const QString &path);
