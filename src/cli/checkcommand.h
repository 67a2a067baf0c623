#pragma once

#include <QStringList>

// veltrane-cli check: the problems of the archive's entries, as the index window shows them;
// status 1 where there are any. arguments: the program, "check", then the command's own.
int runCheck(const QStringList &arguments);
