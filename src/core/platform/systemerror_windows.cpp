#include "core/platform/systemerror.h"

#include "core/platform/windowssupport.h"

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr int DiskQuotaExceeded = 1295;

} // namespace

SystemErrorKind kindOfNumber(int number)
{
    switch (number) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return SystemErrorKind::NotFound;
    // A file where a folder is opened.
    case ERROR_DIRECTORY:
        return SystemErrorKind::NotAFolder;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return SystemErrorKind::InUse;
    case ERROR_ACCESS_DENIED:
        return SystemErrorKind::NoPermission;
    case ERROR_WRITE_PROTECT:
        return SystemErrorKind::ReadOnlyFileSystem;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemErrorKind::DiskFull;
    case DiskQuotaExceeded:
        return SystemErrorKind::QuotaExceeded;
    default:
        return SystemErrorKind::Other;
    }
}
