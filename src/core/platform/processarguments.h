#pragma once

#include <QStringList>

// The arguments the program was started with, after its own name, as the system holds them,
// before anything (Qt) takes some out: on Windows from its UTF-16 command line, split as the
// system splits it; elsewhere argv, decoded as file names are.
QStringList processArguments(int argc, char *argv[]);
