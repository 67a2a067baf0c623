#include "core/failure.h"

#include "core/platform/systemerror.h"

using namespace Qt::StringLiterals;

namespace {

// What happened at path, in the user's terms, as one or two sentences.
QString toldInUserTerms(SystemErrorKind kind, FailedOn on, const QString &path)
{
    QString told;
    switch (kind) {
    case SystemErrorKind::NotFound:
        if (on == FailedOn::Archive)
            told = u"The archive \"%1\" is not there any more: it was moved, renamed or deleted."_s;
        else if (on == FailedOn::Folder)
            told = u"The folder \"%1\" is not there any more: it was moved, renamed or deleted."_s;
        break;
    case SystemErrorKind::NotAFolder:
        if (on == FailedOn::Folder)
            told = u"A file is in the way of the folder \"%1\": no folder can be made where a file "
                   u"of that name is."_s;
        break;
    case SystemErrorKind::IsAFolder:
        if (on == FailedOn::Archive)
            told = u"\"%1\" is a folder, not an archive."_s;
        else if (on == FailedOn::File)
            told = u"A folder is in the way of the file \"%1\": no file can be written where a "
                   u"folder of that name is."_s;
        break;
    case SystemErrorKind::InUse:
        told = on == FailedOn::Archive
                ? u"The archive \"%1\" is in use by another program, which does not let it be "
                  u"read."_s
                : u"\"%1\" is in use by another program, which does not let it be replaced: close "
                  u"it there and try again."_s;
        break;
    case SystemErrorKind::NoPermission:
        if (on == FailedOn::Archive)
            told = u"You are not allowed to read the archive \"%1\"."_s;
        else if (on == FailedOn::Folder)
            told = u"You are not allowed to make or open the folder \"%1\"."_s;
        else
            told = u"You are not allowed to write the file \"%1\"."_s;
        break;
    case SystemErrorKind::ReadOnlyFile:
        told = u"The file \"%1\" is read-only, so it is not replaced."_s;
        break;
    case SystemErrorKind::ReadOnlyFileSystem:
        told = u"The disk or file system of \"%1\" is read-only: nothing can be written there."_s;
        break;
    case SystemErrorKind::DiskFull:
        told = u"The disk is full: \"%1\" could not be written."_s;
        break;
    case SystemErrorKind::QuotaExceeded:
        told = u"The disk quota is used up: \"%1\" could not be written."_s;
        break;
    case SystemErrorKind::Other:
        break;
    }
    if (told.isEmpty()) {
        told = on == FailedOn::Archive  ? u"The archive \"%1\" could not be read."_s
                : on == FailedOn::Folder ? u"The folder \"%1\" could not be made or opened."_s
                                         : u"The file \"%1\" could not be written."_s;
    }
    return told.arg(path);
}

} // namespace

Failure systemFailure(std::error_code error, FailedOn on, const QString &path)
{
    const SystemErrorKind kind = systemErrorKind(error);
    return {error.value(), toldInUserTerms(kind, on, path) + u" The system says: "_s
                                   + systemText(error) + u'.'};
}

QString systemText(std::error_code error)
{
    // The system's messages come in its own 8-bit encoding (the ANSI code page on Windows);
    // Windows ends its with a full stop and a line break.
    QString text = QString::fromLocal8Bit(error.message()).trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString failureMessage(const Failure &failure)
{
    return u"Error "_s + QString::number(failure.number) + u"\r\n"_s + failure.description;
}
