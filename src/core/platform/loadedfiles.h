#pragma once

#include "core/platform/filestamp.h"

#include <vector>

// The executable and every library and plugin the process has loaded, as files.
std::vector<FileStamp> loadedFileStamps();
