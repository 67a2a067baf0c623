#pragma once

#include "core/platform/folder.h"

#include <QString>

#include <system_error>

// The folder of one run of the tool for the files its drags give to other programs, private to
// the user (Linux): made by mkdtemp as "veltrane-" and six letters or digits below
// parentFolder(), its owner and mode checked, then opened once and worked in by that handle
// alone: no path to it is followed again, and no link inside it. The run holds a lock on it
// while it lives, which tells other runs that it is in use; it is removed, by its handle, when
// the object goes. Every failure is the system's own error code.
class RunFolder
{
public:
    RunFolder() = default;
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    // Where run folders are made: $XDG_RUNTIME_DIR where it is a folder of the user's own that
    // only the user may enter (mode 0700), else the system's temporary folder.
    static QString parentFolder();

    // Removes, below parent, the folders of runs of this tool that no live process holds, with
    // everything in them: folders only, the user's own only, never a link, never one that a
    // run holds its lock on.
    static void removeAbandoned(const QString &parent);

    // Makes the folder below parent and takes its lock.
    std::error_code make(const QString &parent);
    QString path() const { return m_path; }

    // Makes the empty folder name (one component) in the run folder and opens it.
    std::error_code makeFolder(const QString &name, Folder &folder) const;
    // Opens the folder name (one component) in the run folder.
    std::error_code openFolder(const QString &name, Folder &folder) const;
    // Moves what is called name in from into to, both folders below the run folder.
    std::error_code move(const Folder &from, const QString &name, const Folder &to) const;
    // Removes what is called name in the run folder, with everything below it.
    void remove(const QString &name) const;

private:
    int m_parent = -1;
    int m_fd = -1;
    QString m_name;
    QString m_path;
};
