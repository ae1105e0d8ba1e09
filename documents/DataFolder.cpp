/*
 * Opens a folder, making it where needed, then checks and lists it through the descriptor, not the
 * path. The caller must close the descriptor it gets.
 */
#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenDataFolder(const QString& Path)
{
    // Cleaning drops a trailing slash, with which O_NOFOLLOW would let a final symbolic link
    // through.
    const QByteArray Name = QFile::encodeName(QDir::cleanPath(Path));
    if (!QDir().mkpath(QFileInfo(Path).path()) ||
        (::mkdir(Name.constData(), 0700) != 0 && errno != EEXIST)) {
        return -1;
    }
    TDescriptor Folder(::open(Name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat Status {};
    // The owner is tested before the mode is changed; the mask covers special bits too, so 01700
    // becomes 0700.
    if (!Folder.IsOpen() || ::fstat(Folder.Handle(), &Status) != 0 ||
        Status.st_uid != ::geteuid() ||
        ((Status.st_mode & 07777) != 0700 && ::fchmod(Folder.Handle(), 0700) != 0)) {
        return -1;
    }
    return Folder.Release();
}

QList<QByteArray> FolderNames(int Folder)
{
    QList<QByteArray> Result;
    // closedir also closes the descriptor beneath it, so a duplicate keeps the caller's open.
    DIR* Listing = ::fdopendir(::fcntl(Folder, F_DUPFD_CLOEXEC, 0));
    if (Listing == nullptr) {
        return Result;
    }
    // The listing shares its place with the folder's descriptor, where an earlier one ended.
    ::rewinddir(Listing);
    while (const dirent* Entry = ::readdir(Listing)) {
        const QByteArray Name(Entry->d_name);
        if (Name != "." && Name != "..") {
            Result << Name;
        }
    }
    ::closedir(Listing);
    return Result;
}
