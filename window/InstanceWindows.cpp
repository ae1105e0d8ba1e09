// Where other running instances' windows stand, so that a new window opens clear of them.

#include "InstanceWindows.h"

#include <QRandomGenerator>

#include "DataFolder.h"
#include "FileCalls.h"
#include "FolderFiles.h"
#include "NewFile.h"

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
        const TDescriptor Other(OpenInFolder(FFolder.Handle(), Name, TOpenFor::Reading));
        const std::optional<struct stat> Status =
            Other.IsOpen() ? StatusOf(Other.Handle()) : std::nullopt;
        if (!Status || !S_ISREG(Status->st_mode)) {
            continue;
        }
        if (TryLock(Other.Handle(), true)) {
            // Its instance has ended.
            RemoveFromFolder(FFolder.Handle(), Name);
            continue;
        }
        char Place[LargestPlace];
        const ssize_t Read = FileCalls().ReadAt(Other.Handle(), Place, sizeof Place, 0);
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
    if (EmptyFile(FOwn.Handle())) {
        WriteAllAt(FOwn.Handle(), Content, 0);
    }
}
