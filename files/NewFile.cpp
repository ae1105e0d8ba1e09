// The new file every file the program writes begins as, and the one atomic replace the
// journals and the user's words are written with.

#include "NewFile.h"

#include <QRandomGenerator>
#include <climits>

#include "Descriptor.h"
#include "FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The temporary name's letters beyond the name: "." before it, "." and six letters after.
constexpr qsizetype TemporaryNameExtra = 8;
constexpr int TemporaryNameTries = 100;

QByteArray TemporaryName(const QByteArray& Name)
{
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A name too long to take the letters around it is cut: the record of the file, not its
    // name, tells a later start what to remove.
    QByteArray Result = '.' + BaseNameOf(Name).left(NAME_MAX - TemporaryNameExtra) + '.';
    for (int Letter = 0; Letter < 6; ++Letter) {
        Result += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    }
    return Result;
}
}  // namespace

bool TemporaryNameFits(const QByteArray& Name)
{
    return BaseNameOf(Name).size() + TemporaryNameExtra <= NAME_MAX;
}

TNewFile::TNewFile(int Folder, mode_t Mode)
    : FFolder(Folder),
      FFile(FileCalls().OpenUnnamed(Folder, Mode)),
      FMode(Mode),
      FUnnamed(FFile >= 0)
{
}

TNewFile::~TNewFile()
{
    RemoveTemporary();
    if (FFile >= 0) {
        ::close(FFile);
    }
}

void TNewFile::RemoveTemporary()
{
    struct stat Named {};
    struct stat Made {};
    if (!FName.isEmpty() &&
        ::fstatat(FFolder, FName.constData(), &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(FFile, &Made) == 0 && Named.st_dev == Made.st_dev && Named.st_ino == Made.st_ino) {
        FileCalls().Unlink(FFolder, FName.constData());
    }
    FName.clear();
}

bool TNewFile::MakeNamed(const QByteArray& Name)
{
    for (int Try = 0; FFile < 0 && Try < TemporaryNameTries; ++Try) {
        FName = TemporaryName(Name);
        FFile = FileCalls().OpenNew(FFolder, FName.constData(), O_WRONLY, FMode);
        if (FFile < 0) {
            FName.clear();
            if (errno != EEXIST) {
                return false;
            }
        }
    }
    if (FFile >= 0) {
        FRecord = TSaveRecord::Temporary(FFolder, FName, FFile);
    }
    return FFile >= 0;
}

bool TNewFile::LinkTemporarily(const QByteArray& Name)
{
    if (!FUnnamed) {
        return true;
    }
    for (int Try = 0; Try < TemporaryNameTries; ++Try) {
        const QByteArray Temporary = TemporaryName(Name);
        if (FileCalls().Link(AT_FDCWD, DescriptorPath(FFile).constData(), FFolder,
                             Temporary.constData(), AT_SYMLINK_FOLLOW) == 0) {
            FName = Temporary;
            FRecord = TSaveRecord::Temporary(FFolder, FName, FFile);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool TNewFile::LinkAs(const QByteArray& Name)
{
    const QByteArray Base = BaseNameOf(Name);
    if (FUnnamed) {
        return FileCalls().Link(AT_FDCWD, DescriptorPath(FFile).constData(), FFolder,
                                Base.constData(), AT_SYMLINK_FOLLOW) == 0;
    }
    if (FileCalls().Rename(FFolder, FName.constData(), FFolder, Base.constData(),
                           RENAME_NOREPLACE) == 0) {
        FName.clear();
        return true;
    }
    // A file system that cannot rename without replacing may still link; the temporary name
    // then goes with this file.
    return errno == EINVAL &&
           FileCalls().Link(FFolder, FName.constData(), FFolder, Base.constData(), 0) == 0;
}

bool TNewFile::RenameOver(const QByteArray& Name)
{
    if (FileCalls().Rename(FFolder, FName.constData(), FFolder, BaseNameOf(Name).constData(), 0) !=
        0) {
        return false;
    }
    FName.clear();
    return true;
}

int NewLockedFile(int Folder, const QByteArray& Name)
{
    TNewFile New(Folder, 0600);
    if ((New.Handle() >= 0 || New.MakeNamed(Name)) &&
        ::flock(New.Handle(), LOCK_EX | LOCK_NB) == 0 && New.LinkAs(Name)) {
        // The lock stays while this descriptor of the same open file does.
        return ::fcntl(New.Handle(), F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

namespace {
// Writes the replacement: 0, or the error number of the call that failed, taken before the
// new file's clean-up can change it.
int WriteReplacement(int Folder, const QByteArray& Name, const QList<QByteArray>& Pieces,
                     mode_t Mode)
{
    TNewFile New(Folder, Mode);
    const auto Written = [&] {
        if (New.Handle() < 0 && !New.MakeNamed(Name)) {
            return false;
        }
        off_t At = 0;
        for (const QByteArray& Piece : Pieces) {
            if (!WriteAllAt(New.Handle(), Piece, At)) {
                return false;
            }
            At += off_t(Piece.size());
        }
        // The umask and a default access list of the folder take nothing from the mode
        // asked for.
        return ::fchmod(New.Handle(), Mode) == 0 && FileCalls().Sync(New.Handle()) == 0 &&
               New.LinkTemporarily(Name) && New.RenameOver(Name) && SyncFolder(Folder);
    };
    errno = 0;
    return Written() ? 0 : errno != 0 ? errno : EIO;
}
}  // namespace

bool ReplaceFile(int Folder, const QByteArray& Name, const QList<QByteArray>& Pieces, mode_t Mode)
{
    const int Error = WriteReplacement(Folder, Name, Pieces, Mode);
    errno = Error;
    return Error == 0;
}
