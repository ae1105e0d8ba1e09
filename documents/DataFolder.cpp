#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenDataFolder(const QString& Path)
{
    const QByteArray Name = QFile::encodeName(QDir::cleanPath(Path));
    if (!QDir().mkpath(QFileInfo(Path).path()) ||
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
