/*
 * Turns Qt's strings into the paths and names the file system takes, and tells where the program's
 * own parts lie. Whole paths go through fileSystemPath(), which makes them absolute and prefixed
 * on Windows; single names go through fileSystemName(), which leaves them bare. shortFileName()
 * builds on the former, decoderPath() on programDirectory().
 */
#include "core/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

std::filesystem::path fileSystemPath(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring given = QDir::toNativeSeparators(path).toStdWString();
    // A path that already has the prefix would be broken by a second one; an empty one stays
    // empty.
    if (given.empty() || given.starts_with(LR"(\\?\)"))
        return given;
    // The long form is taken as it stands: "." and ".." must be gone from it.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small the result counts the terminating null, otherwise it does
        // not: a path of 300 characters first gives 301, then, with 301 to fill, 300, which ends
        // the loop.
        const DWORD length = ::GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return given;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // A share loses its two leading backslashes to the prefix: \\server\share becomes
    // \\?\UNC\server\share.
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
#else
    // The same bytes Qt itself hands the system for this name.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::filesystem::path fileSystemName(const QString &name)
{
#ifdef Q_OS_WIN
    // No prefix here: the name is to be joined to a folder or opened relative to one.
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

bool isExactFileSystemName(const QString &name)
{
#ifdef Q_OS_WIN
    // The system takes UTF-16 as it is.
    Q_UNUSED(name);
    return true;
#else
    // ASCII, as most names are, is the same in every encoding of file names.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return true;
    return QFile::decodeName(QFile::encodeName(name)) == name;
#endif
}

QString shortFileName(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring full = fileSystemPath(path).native();
    std::wstring shortPath(full.size() + 1, L'\0');
    const DWORD length = ::GetShortPathNameW(full.c_str(), shortPath.data(), DWORD(shortPath.size()));
    if (length == 0 || length >= shortPath.size())
        return QString();
    shortPath.resize(length);
    const QString name = QString::fromStdWString(shortPath.substr(shortPath.find_last_of(L'\\') + 1));
    // Without a short name of its own the system gives back the long one, which is reported as
    // none.
    return name.compare(QFileInfo(path).fileName(), Qt::CaseInsensitive) == 0 ? QString() : name;
#else
    Q_UNUSED(path);
    return QString();
#endif
}

QString programDirectory()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString pluginFolder()
{
#ifdef VELTRANE_PLUGINS_BESIDE_PROGRAM
    return QCoreApplication::applicationDirPath();
#else
    return QLibraryInfo::path(QLibraryInfo::PluginsPath);
#endif
}

QString decoderPath()
{
#ifdef Q_OS_WIN
    return programDirectory() + u"\\veltrane-decoder.exe"_s;
#else
    return programDirectory() + u"/veltrane-decoder"_s;
#endif
}
