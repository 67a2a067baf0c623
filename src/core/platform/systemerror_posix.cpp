#include "core/platform/systemerror.h"

#include <cerrno>

SystemErrorKind kindOfNumber(int number)
{
    switch (number) {
    case ENOENT:
        return SystemErrorKind::NotFound;
    case ENOTDIR:
        return SystemErrorKind::NotAFolder;
    case EISDIR:
        return SystemErrorKind::IsAFolder;
    // Writing to a program that is running.
    case ETXTBSY:
        return SystemErrorKind::InUse;
    case EACCES:
    case EPERM:
        return SystemErrorKind::NoPermission;
    case EROFS:
        return SystemErrorKind::ReadOnlyFileSystem;
    case ENOSPC:
        return SystemErrorKind::DiskFull;
    case EDQUOT:
        return SystemErrorKind::QuotaExceeded;
    default:
        return SystemErrorKind::Other;
    }
}
