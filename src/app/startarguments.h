#pragma once

#include <QStringList>

// What the window tool was started with, read before Qt sees the command line: Qt takes none
// of it, so that a file named like one of Qt's options ("-reverse", "-style") is the file it
// names. "--help" (or "-h") and "--version" ask for a text instead of the window; "--" ends
// them, and every argument after it is a file's name, as is every other argument.
struct StartArguments
{
    enum Request { Window, Help, Version };
    Request request = Window;
    QStringList files;  // what the window is to open
};

// arguments: those after the program's own name.
StartArguments readStartArguments(const QStringList &arguments);

// What --help and --version print.
QString startHelpText();
QString versionText();
