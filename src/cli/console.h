#pragma once

#include "core/failure.h"

#include <QString>

// What the console tool writes: a command's results on standard output, its messages on
// standard error, each message as the window's message box says it.

// Writes text to standard output; says so on standard error where it cannot, and gives false.
bool printOutput(const QString &text);

void printMessage(const QString &text);
// "Error", the number, and on the next line the description.
void printFailure(const Failure &failure);
