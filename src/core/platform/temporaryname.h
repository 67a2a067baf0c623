#pragma once

#include <string>

// The name of a new file while it is written, where it needs one: ".veltrane-", sixteen random
// lowercase letters or digits, ".tmp". Of a fixed length, whatever the target's name, so that
// every name the file system allows can be replaced. Nothing is known by this name: the tool
// removes only the files it made itself, by the file each is, never a file for its name.
// Safe to call from several threads at once.
std::string temporaryName();
