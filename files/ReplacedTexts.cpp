// What a slip replaces, kept in the data folder's replaced/ and bounded there.

#include "ReplacedTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "DataFolder.h"
#include "Descriptor.h"
#include "FileCalls.h"
#include "NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// A kept text's name: a stem, the moment, a number where the moment was taken, ".bbc".
const QRegularExpression KeptName(
    QStringLiteral("^(.+ )?\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}( \\(\\d+\\))?\\.bbc$"));

// The name for the stem and the moment that no kept text has yet.
QByteArray FreeName(int Folder, const QString& Stem, const QDateTime& At)
{
    // The time takes hyphens, and the whole has to keep the form KeptName matches, or Bound would
    // neither count nor remove the text.
    const QString Moment = At.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString Base = Stem.isEmpty() ? Moment : Stem + u' ' + Moment;
    // The first try has no number, so a second text of the same stem and moment ends in "
    // (2).bbc", a third in " (3).bbc".
    for (int Number = 1;; ++Number) {
        const QString Name = Number == 1 ? Base + QStringLiteral(".bbc")
                                         : QStringLiteral("%1 (%2).bbc").arg(Base).arg(Number);
        struct stat Status {};
        // A link is looked up itself, so its name counts as taken even where its target is gone.
        if (::fstatat(Folder, QFile::encodeName(Name).constData(), &Status, AT_SYMLINK_NOFOLLOW) !=
            0) {
            return QFile::encodeName(Name);
        }
    }
}
}  // namespace

TReplacedTexts::TReplacedTexts(QString Folder) : FFolder(std::move(Folder)) {}

QString TReplacedTexts::Keep(const QString& Stem, const QList<QByteArray>& Bytes,
                             const QDateTime& At) const
{
    qint64 Size = 0;
    for (const QByteArray& Piece : Bytes) {
        Size += Piece.size();
    }
    const TDescriptor Folder(OpenDataFolder(FFolder));
    // More than MostBytes is refused before anything is written, as Bound would remove such a text
    // at once.
    if (!Folder.IsOpen() || Size > MostBytes) {
        return QString();
    }
    // The name must be free: ReplaceFile renames over whatever has it.
    const QByteArray Name = FreeName(Folder.Handle(), Stem, At);
    if (!ReplaceFile(Folder.Handle(), Name, Bytes, 0600)) {
        return QString();
    }
    // Runs after the write, so the new text counts towards the bounds and a failed write removes
    // nothing.
    Bound(Folder.Handle());
    return FFolder + u'/' + QFile::decodeName(Name);
}

void TReplacedTexts::Bound(int Folder) const
{
    struct TKept {
        QByteArray Name;
        qint64 Changed;
        qint64 Size;
    };
    QList<TKept> Kept;
    for (const QByteArray& Name : FolderNames(Folder)) {
        struct stat Status {};
        if (KeptName.match(QFile::decodeName(Name)).hasMatch() &&
            ::fstatat(Folder, Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(Status.st_mode)) {
            // Nanoseconds keep the order of texts changed within one second.
            Kept.append({Name,
                         qint64(Status.st_mtim.tv_sec) * 1'000'000'000 + Status.st_mtim.tv_nsec,
                         qint64(Status.st_size)});
        }
    }
    std::sort(Kept.begin(), Kept.end(),
              [](const TKept& One, const TKept& Other) { return One.Changed > Other.Changed; });
    qint64 Bytes = 0;
    for (qsizetype Each = 0; Each < Kept.size(); ++Each) {
        // Removed texts stay in the sum, so all older ones go too: of 150, 60 and 10 MB, newest
        // first, only the 150 stays.
        Bytes += Kept[Each].Size;
        if (Each >= MostKept || Bytes > MostBytes) {
            FileCalls().Unlink(Folder, Kept[Each].Name.constData());
        }
    }
}
