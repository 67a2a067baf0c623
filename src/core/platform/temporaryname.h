#pragma once

#include <string>
#include <string_view>

// The name of the tool's own temporary files: ".veltrane-", ten random lowercase letters or
// digits, six more that are a check value of those ten, ".tmp". Of a fixed length, whatever the
// target's name, so that every name the file system allows can be replaced; and marked by its
// check value, which a file the tool did not make carries about once in two billion.
// Safe to call from several threads at once.
std::string temporaryName();

// Whether name is one that temporaryName() gives, its check value included.
bool isTemporaryName(std::string_view name);

// The pattern as a wildcard: what a folder listing is filtered by before isTemporaryName().
inline constexpr std::string_view TemporaryNamePattern = ".veltrane-????????????????.tmp";
