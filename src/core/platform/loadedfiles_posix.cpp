#include "core/platform/loadedfiles.h"

#include "core/platform/posixsupport.h"

#include <link.h>

std::vector<FileStamp> loadedFileStamps()
{
    std::vector<FileStamp> stamps;
    struct stat status {};
    if (::stat("/proc/self/exe", &status) == 0)
        stamps.push_back(stampOf(status));
    // The main program comes with an empty name, the vDSO with one that is not a file.
    ::dl_iterate_phdr(
            [](dl_phdr_info *info, std::size_t, void *to) {
                struct stat status {};
                if (info->dlpi_name && *info->dlpi_name && ::stat(info->dlpi_name, &status) == 0)
                    static_cast<std::vector<FileStamp> *>(to)->push_back(stampOf(status));
                return 0;
            },
            &stamps);
    return stamps;
}
