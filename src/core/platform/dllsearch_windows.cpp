#include "core/platform/dllsearch.h"

#include <qt_windows.h>

std::error_code restrictLibrarySearch()
{
    // The program's folder stays in the search: Qt loads its plugins from below it.
    if (!::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS))
        return {int(::GetLastError()), std::system_category()};
    return {};
}
