#include "core/platform/savefile.h"

#include "core/platform/folder.h"

SaveFile::SaveFile(const SaveFileOptions &options)
    : m_options(options)
{
}

SaveFile::~SaveFile()
{
    discard();
}

std::error_code SaveFile::open(const Folder &folder, const std::filesystem::path &name)
{
    discard();
#ifdef _WIN32
    m_folder = folder.m_handle;
#else
    m_folder = folder.m_fd;
    m_closeMayFail = folder.m_closeMayFail;
#endif
    m_name = name;
    m_former.reset();

    // Renaming would replace a read-only file that opening it for writing would not, and would
    // fail on a folder only once every byte had been copied, if the disk had room for them.
    std::optional<Folder::Entry> existing;
    if (const std::error_code error = folder.lookUp(name, existing))
        return error;
    if (existing) {
        switch (existing->kind) {
        case Folder::Entry::Kind::Folder:
            return folderInTheWay();
        case Folder::Entry::Kind::Link:
            break;
        case Folder::Entry::Kind::File:
            m_former = existing->stamp;
            if (existing->writeRefused)
                return existing->writeRefused;
            break;
        }
    }
    return create();
}
