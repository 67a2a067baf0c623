#pragma once

#include <system_error>

// Windows only. Makes the libraries that the process loads by name from now on come from the
// program's folder and the system's alone, never from the current folder or PATH, where anyone
// may have put one of that name. Called first thing in main.
std::error_code restrictLibrarySearch();
