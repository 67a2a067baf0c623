#pragma once

#include <QStringList>

// veltrane-cli list: the archive's entries, one a line, as the list shows them; with --long their
// fields and problems as the index window shows them; with --format tsv or json every column,
// for programs. arguments: the program, "list", then the command's own.
int runList(const QStringList &arguments);
