#pragma once

#include <system_error>

// What a system error means to the tool, whatever number the system gives it.
enum class SystemErrorKind {
    Other,
    NotFound,            // no file or folder of that name, or none on the way to it
    NotAFolder,          // a file where a folder was to be opened or made
    IsAFolder,           // a folder where a file was to be written
    InUse,               // another program holds the file and does not share it
    NoPermission,        // the user may not read or write there
    ReadOnlyFile,        // the file itself is marked read-only
    ReadOnlyFileSystem,  // the disk or the whole file system takes no writes
    DiskFull,
    QuotaExceeded,       // the user's share of the disk is used up
};

// The kind of error: known from the system's number, or given by withKind().
SystemErrorKind systemErrorKind(const std::error_code &error);

// The kind that the system's own error number tells; Other where it tells none. One source per
// system.
SystemErrorKind kindOfNumber(int number);

// error, the system's own number and text, known to be of kind where the number alone does not
// say so (Windows refuses a folder and a read-only file at a file's place alike, as access
// denied).
std::error_code withKind(const std::error_code &error, SystemErrorKind kind);
