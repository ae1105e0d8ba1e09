// Where other running instances' windows stand, so that a new window opens clear of them.

#include "InstanceWindows.h"

#include <QRandomGenerator>

#include "DataFolder.h"
#include "NewFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What a place file may hold: two numbers.
constexpr qsizetype LargestPlace = 64;

}  // namespace

TInstanceWindows::TInstanceWindows(const QString& Folder) : FFolder(OpenDataFolder(Folder))
{
    if (!FFolder.IsOpen()) {
        return;
    }
    FName = QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".place";
    // Locked before it has its name, so that no other start takes it for an ended one's.
    FOwn.Reset(NewLockedFile(FFolder.Handle(), FName));
}

QList<QPoint> TInstanceWindows::OthersAt() const
{
    QList<QPoint> Places;
    if (!FOwn.IsOpen()) {
        return Places;
    }
    for (const QByteArray& Name : FolderNames(FFolder.Handle())) {
        if (Name == FName) {
            continue;
        }
        const TDescriptor Other(::openat(FFolder.Handle(), Name.constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat Status {};
        if (!Other.IsOpen() || ::fstat(Other.Handle(), &Status) != 0 || !S_ISREG(Status.st_mode)) {
            continue;
        }
        if (::flock(Other.Handle(), LOCK_SH | LOCK_NB) == 0) {
            // Its instance has ended.
            ::unlinkat(FFolder.Handle(), Name.constData(), 0);
            continue;
        }
        char Place[LargestPlace];
        const ssize_t Read = ::pread(Other.Handle(), Place, sizeof Place, 0);
        const QList<QByteArray> Numbers = QByteArray(Place, std::max<ssize_t>(Read, 0)).split(' ');
        if (Numbers.size() == 2) {
            Places << QPoint(Numbers[0].toInt(), Numbers[1].toInt());
        }
    }
    return Places;
}

void TInstanceWindows::At(QPoint Place)
{
    if (!FOwn.IsOpen()) {
        return;
    }
    const QByteArray Content = QByteArray::number(Place.x()) + ' ' + QByteArray::number(Place.y());
    if (::ftruncate(FOwn.Handle(), 0) == 0) {
        WriteAllAt(FOwn.Handle(), Content, 0);
    }
}
