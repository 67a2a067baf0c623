#pragma once

#include <QStringList>

// veltrane-cli cat: one entry's stored bytes, or any range of the archive, to standard output.
// arguments: the program, "cat", then the command's own.
int runCat(const QStringList &arguments);
