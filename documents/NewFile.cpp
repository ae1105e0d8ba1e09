/*
 * Writes a file's new content beside the old one and puts it in place in a single step, so that a
 * reader finds either the old file or the whole new one. TNewFile starts without a name where the
 * file system allows it, and otherwise MakeNamed gives it a temporary one. ReplaceFile runs the
 * whole sequence: write, set the mode, sync, link, rename, sync the folder.
 */
#include "NewFile.h"

#include <QRandomGenerator>
#include <climits>

#include "Descriptor.h"

#include <fcntl.h>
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
    // For example, "a/b.txt" gives ".b.txt." and six random letters or digits.
    QByteArray Result = '.' + BaseNameOf(Name) + '.';
    for (int Letter = 0; Letter < 6; ++Letter) {
        Result += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    }
    return Result;
}
}  // namespace

QByteArray DescriptorPath(int Handle) { return "/proc/self/fd/" + QByteArray::number(Handle); }

QByteArray BaseNameOf(const QByteArray& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }

bool TemporaryNameFits(const QByteArray& Name)
{
    // With a NAME_MAX of 255, a base name of 247 bytes still fits and one of 248 does not.
    return BaseNameOf(Name).size() + TemporaryNameExtra <= NAME_MAX;
}

TNewFile::TNewFile(int Folder, mode_t Mode)
    : FFolder(Folder),
      FFile(::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode)),
      FMode(Mode),
      FUnnamed(FFile >= 0)
{
}

TNewFile::~TNewFile()
{
    if (FFile >= 0) {
        ::close(FFile);
    }
    // A file that never got a name disappears when it is closed; only a temporary name has to be
    // removed.
    if (!FName.isEmpty() && !FKept) {
        ::unlinkat(FFolder, FName.constData(), 0);
    }
}

bool TNewFile::MakeNamed(const QByteArray& Name)
{
    for (int Try = 0; FFile < 0 && Try < TemporaryNameTries; ++Try) {
        FName = TemporaryName(Name);
        FFile = ::openat(FFolder, FName.constData(),
                         O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, FMode);
        if (FFile < 0) {
            // The name belongs to someone else's file or to none, so the destructor must not
            // unlink it.
            FName.clear();
            if (errno != EEXIST) {
                return false;
            }
        }
    }
    return FFile >= 0;
}

bool TNewFile::LinkTemporarily(const QByteArray& Name)
{
    // A file from MakeNamed has its temporary name already.
    if (!FUnnamed) {
        return true;
    }
    for (int Try = 0; Try < TemporaryNameTries; ++Try) {
        const QByteArray Temporary = TemporaryName(Name);
        if (::linkat(AT_FDCWD, DescriptorPath(FFile).constData(), FFolder, Temporary.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            FName = Temporary;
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
    // Unlike a rename, linkat fails when the name exists, so this never replaces a file.
    return ::linkat(AT_FDCWD, DescriptorPath(FFile).constData(), FFolder,
                    BaseNameOf(Name).constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool TNewFile::RenameOver(const QByteArray& Name)
{
    if (::renameat(FFolder, FName.constData(), FFolder, BaseNameOf(Name).constData()) != 0) {
        return false;
    }
    // The temporary name is gone now, and the destructor must leave the file alone.
    FKept = true;
    return true;
}

// A failure before the rename leaves the old file untouched; if only the folder's sync fails, the
// result is false although the new file is in place.
bool ReplaceFile(int Folder, const QByteArray& Name, const QList<QByteArray>& Pieces, mode_t Mode)
{
    TNewFile New(Folder, Mode);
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
    // The umask and a default access list of the folder take nothing from the mode asked for.
    return ::fchmod(New.Handle(), Mode) == 0 && ::fsync(New.Handle()) == 0 &&
           New.LinkTemporarily(Name) && New.RenameOver(Name) && SyncFolder(Folder);
}
