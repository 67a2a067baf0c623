#pragma once

#include <QString>

// Fragments of the tool's own messages that tests look for: one place, so that a reworded
// message is mended once.
namespace Says {
using namespace Qt::StringLiterals;
inline const QString LeadsOut = u"would lead out of the folder it is extracted to"_s;
inline const QString NamesAFolder = u"names a folder, not a file"_s;
inline const QString ControlCharacter = u"the \"Filename:\" field holds the control character "_s;
inline const QString OtherName = u"the file system would be handed another name than"_s;
inline const QString DeviceName = u"is the name of a device on Windows"_s;
inline const QString HiddenStream = u"hidden stream"_s;
inline const QString TrailingDotOrSpace = u"dot or space at the end"_s;
inline const QString IsALink = u"is a link, which could lead out of the folder it is extracted to"_s;
inline const QString IsAMountPoint = u"is a mount point"_s;
inline const QString OverTheArchive = u"over the archive it is read from"_s;
inline const QString OwnFile = u"one of the tool's own files"_s;
inline const QString LoadsPlugins = u"loads plugins from"_s;
inline const QString PluginSettings = u"where to load plugins from"_s;
inline const QString ProgramsAndLibraries = u"programs and libraries it runs"_s;
inline const QString ChangedSinceListed = u"has changed since it was listed: open it again"_s;
inline const QString PastTheEnd = u"run past the end of the archive"_s;
inline const QString NotANumber = u"field does not hold a number"_s;
inline const QString Negative = u"field is negative"_s;
inline const QString OutOfRange = u"field lies outside the 32-bit range"_s;
} // namespace Says
