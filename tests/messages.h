/*
 * Holds message texts as shared constants, each cut down to the part that tells one failure from
 * another, without the file or field names that vary. Several differ from a neighbour by little,
 * so a reworded one must still not occur in the message of another case.
 */
#pragma once

#include <QString>

// Fragments of the tool's own messages that tests look for: one place, so that a reworded
// message is mended once.
namespace Says {
using namespace Qt::StringLiterals;
// "would" matters here: IsALink has "could" before the same words, so a search for this text does
// not match that one.
inline const QString LeadsOut = u"would lead out of the folder it is extracted to"_s;
inline const QString NamesAFolder = u"names a folder, not a file"_s;
// The space at the end belongs to the text, as the message goes on with the character.
inline const QString ControlCharacter = u"the \"Filename:\" field holds the control character "_s;
inline const QString OtherName = u"the file system would be handed another name than"_s;
inline const QString DeviceName = u"is the name of a device on Windows"_s;
inline const QString HiddenStream = u"hidden stream"_s;
inline const QString Drive = u"names a drive on Windows, which would lead out of the folder"_s;
inline const QString TrailingDotOrSpace = u"dot or space at the end"_s;
inline const QString IsALink = u"is a link, which could lead out of the folder it is extracted to"_s;
inline const QString IsAMountPoint = u"is a mount point"_s;
inline const QString OverTheArchive = u"over the archive it is read from"_s;
inline const QString OwnFile = u"one of the tool's own files"_s;
inline const QString LoadsPlugins = u"loads plugins from"_s;
inline const QString PluginSettings = u"where to load plugins from"_s;
inline const QString ProgramsAndLibraries = u"no file that Windows could load as code"_s;
inline const QString ProgramBeside = u"it is a program in the tool's own folder"_s;
inline const QString DecoderHelper = u"from its own folder to decode images"_s;
// Differs from ChangedWhileRead in when the change was noticed: since the listing, or during the
// reading of the entry.
inline const QString ChangedSinceListed = u"has changed since it was listed: open it again"_s;
inline const QString ChangedWhileRead =
        u"changed while the entry was read from it: open it again to extract from it."_s;
inline const QString PastTheEnd = u"run past the end of the archive"_s;
// This and the next two start at "field", after the field's name, so that one text serves
// whichever field is at fault.
inline const QString NotANumber = u"field does not hold a number"_s;
inline const QString Negative = u"field is negative"_s;
inline const QString OutOfRange = u"field lies outside the 32-bit range"_s;
// System failures in the user's terms.
inline const QString NotThereAnyMore = u"is not there any more: it was moved, renamed or deleted"_s;
// Mirrors FolderInTheWay with file and folder swapped; the path would follow the space at the end.
inline const QString FileInTheWay = u"A file is in the way of the folder "_s;
inline const QString FolderInTheWay = u"A folder is in the way of the file "_s;
inline const QString InUse = u"is in use by another program, which does not let it be replaced"_s;
// Shares "is read-only" with ReadOnlyDisk; the words after it tell a file from a disk.
inline const QString ReadOnlyFile = u"is read-only, so it is not replaced"_s;
inline const QString NoPermissionToWrite = u"You are not allowed to write the file "_s;
inline const QString DiskFull = u"The disk is full: "_s;
inline const QString ReadOnlyDisk = u"is read-only: nothing can be written there"_s;
inline const QString NoArchiveOpen = u"Open an archive first."_s;
inline const QString NoEntryChosen = u"Choose an entry in the list first."_s;
} // namespace Says
