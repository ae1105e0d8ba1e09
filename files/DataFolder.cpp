// The program's own folders in the user's data folder, opened without following a link and
// never used where another user owns them.

#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// True when a folder that holds a data folder, or would, belongs to another user: one that is
// not the system's shared place for anyone (root's, and open to this user, as /tmp is).
bool BelongsToAnother(const QString& Folder)
{
    const QByteArray Name = QFile::encodeName(Folder);
    struct stat Status {};
    return ::stat(Name.constData(), &Status) == 0 && Status.st_uid != ::geteuid() &&
           (Status.st_uid != 0 || ::access(Name.constData(), W_OK | X_OK) != 0);
}
}  // namespace

QString ForeignFolder(const QString& Path)
{
    QString Folder = QDir::cleanPath(Path);
    struct stat Status {};
    if (::lstat(QFile::encodeName(Folder).constData(), &Status) == 0) {
        const QString Parent = QFileInfo(Folder).path();
        return Status.st_uid != ::geteuid() ? Folder
               : BelongsToAnother(Parent)   ? Parent
                                            : QString();
    }
    while (::stat(QFile::encodeName(Folder).constData(), &Status) != 0 && errno == ENOENT &&
           Folder != QFileInfo(Folder).path()) {
        Folder = QFileInfo(Folder).path();
    }
    return BelongsToAnother(Folder) ? Folder : QString();
}

int OpenDataFolder(const QString& Path)
{
    const QByteArray Name = QFile::encodeName(QDir::cleanPath(Path));
    if (!ForeignFolder(Path).isEmpty() || !QDir().mkpath(QFileInfo(Path).path()) ||
        (::mkdir(Name.constData(), 0700) != 0 && errno != EEXIST)) {
        return -1;
    }
    TDescriptor Folder(::open(Name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat Status {};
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
