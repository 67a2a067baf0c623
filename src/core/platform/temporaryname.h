#pragma once

#include <string>
#include <string_view>

// The name of the tool's own temporary files: ".veltrane-", six lowercase letters or digits,
// ".tmp". Of a fixed length, whatever the target's name, so that every name the file system
// allows can be replaced; and a pattern no entry's file is expected to have.
std::string temporaryName();

// Whether name is one that temporaryName() gives.
bool isTemporaryName(std::string_view name);

// The pattern as a wildcard: what a folder listing is filtered by.
inline constexpr std::string_view TemporaryNamePattern = ".veltrane-??????.tmp";
