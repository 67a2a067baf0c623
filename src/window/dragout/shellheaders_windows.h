#pragma once

// The system's headers of COM, OLE's drag and drop and the shell, for the drag out on Windows,
// included here alone. The shell's scripting interface Folder (shldisp.h) would clash with the
// core's Folder: it is called ShellFolder while they are read, and nothing here uses it. And
// windows.h's MessageBox, a macro for MessageBoxW, would rename the window's MessageBox.
#define Folder ShellFolder
#include <objidl.h>
#include <ole2.h>
#include <shldisp.h>
#include <shlobj.h>
#undef Folder
#undef MessageBox
