#pragma once

#include <QStringList>

// veltrane-cli extract: Extract all, or Extract of the entries that patterns find, into a folder,
// with the window's rules, progress on a terminal, and its closing message. arguments: the
// program, "extract", then the command's own.
int runExtract(const QStringList &arguments);
