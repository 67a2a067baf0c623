/*
 * Lists the loaded files from two sources, the /proc link for the executable and the dynamic
 * linker's list for the libraries, and stamps a file by path with a stat that follows links.
 */
#include "core/platform/loadedfiles.h"

#include "core/platform/paths.h"
#include "core/platform/posixsupport.h"

#include <QFile>

#include <link.h>

std::vector<QString> loadedFiles()
{
    std::vector<QString> files;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        files.push_back(QFile::decodeName(QByteArray::fromStdString(executable.native())));
    // The main program comes with an empty name, the vDSO with one that is not a file.
    ::dl_iterate_phdr(
            [](dl_phdr_info *info, std::size_t, void *to) {
                // Only absolute paths pass, so a library loaded by a relative path is left out
                // too.
                if (info->dlpi_name && *info->dlpi_name == '/')
                    static_cast<std::vector<QString> *>(to)->push_back(QFile::decodeName(info->dlpi_name));
                // Any other value would end the iteration early.
                return 0;
            },
            &files);
    return files;
}

std::optional<FileStamp> stampAt(const QString &path)
{
    struct stat status {};
    if (::stat(fileSystemPath(path).c_str(), &status) != 0)
        return std::nullopt;
    return stampOf(status);
}
