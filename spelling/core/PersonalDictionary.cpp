#include "PersonalDictionary.h"

#include <QFile>
#include <QStringDecoder>
#include <optional>

#include "DataFolder.h"
#include "NewFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const WordsName = "words.txt";
// Marks, by its presence, that the user turned spelling off.
const char* const CheckingOffName = "spelling-off";
// More than any list of words a person adds; a larger file is no such list.
constexpr qint64 LargestWordsFile = 4 << 20;

// The bytes of the words file: empty where there is none, nothing where it is no regular
// file of a list's size or cannot be read. Opened without blocking and without following a
// link, so that a FIFO or a device is refused at once and never read.
std::optional<QByteArray> WordsFileBytes(int Folder)
{
    const TDescriptor File(
        ::openat(Folder, WordsName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!File.IsOpen()) {
        return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    }
    struct stat Status {};
    if (::fstat(File.Handle(), &Status) != 0 || !S_ISREG(Status.st_mode) ||
        Status.st_size > LargestWordsFile) {
        return std::nullopt;
    }
    // One byte more than the cap tells a file that grew past it while it was read.
    QByteArray Bytes(LargestWordsFile + 1, Qt::Uninitialized);
    qsizetype Size = 0;
    for (;;) {
        const ssize_t Read =
            ::read(File.Handle(), Bytes.data() + Size, size_t(Bytes.size() - Size));
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0 || Size + Read > LargestWordsFile) {
            return std::nullopt;
        }
        if (Read == 0) {
            break;
        }
        Size += Read;
    }
    Bytes.truncate(Size);
    return Bytes;
}

// The words of the file's lines, one a line without spaces; false in Whole for a line that
// is no UTF-8, whose word is left out.
QSet<QString> WordsOf(QByteArrayView Bytes, bool& Whole)
{
    QSet<QString> Words;
    Whole = true;
    for (const QByteArrayView Line :
         QByteArray::fromRawData(Bytes.data(), Bytes.size()).split('\n')) {
        QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString Word = QString(Utf8.decode(Line)).trimmed();
        if (Utf8.hasError()) {
            Whole = false;
        } else if (!Word.isEmpty() && !Word.contains(u' ')) {
            Words.insert(Word);
        }
    }
    return Words;
}

// The forms of the word by which a kept word makes it right: itself; with its first letter
// small, for a word written with a capital; and every form of it in capitals.
QStringList KeptFormsOf(const QString& Word)
{
    QStringList Forms{Word};
    if (!Word.isEmpty() && Word[0].isUpper()) {
        Forms << Word[0].toLower() + Word.mid(1);
    }
    return Forms;
}

// The entry of the words that makes the word right by the case rules, if any.
std::optional<QString> EntryFor(const QSet<QString>& Words, const QString& Word)
{
    if (Words.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& Form : KeptFormsOf(Word)) {
        if (Words.contains(Form)) {
            return Form;
        }
    }
    // In capitals: any word whose capitals these are.
    if (Word.size() > 1 && Word == Word.toUpper() && Word != Word.toLower()) {
        for (const QString& Kept : Words) {
            if (Kept.size() == Word.size() && Kept.toUpper() == Word) {
                return Kept;
            }
        }
    }
    return std::nullopt;
}

// Holds the folder's lock while it is in scope: one instance at a time changes the words.
class TFolderLock {
public:
    explicit TFolderLock(int Folder) : FFolder(Folder) { ::flock(FFolder, LOCK_EX); }
    ~TFolderLock() { ::flock(FFolder, LOCK_UN); }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    int FFolder;
};
}  // namespace

TPersonalDictionary::TPersonalDictionary(const QString& Folder)
    : FFolder(Folder), FHandle(OpenDataFolder(Folder))
{
    if (!FHandle.IsOpen()) {
        return;
    }
    struct stat Status {};
    FCheckingOn = ::fstatat(FHandle.Handle(), CheckingOffName, &Status, AT_SYMLINK_NOFOLLOW) != 0;
    FWritable = ReadWords();
}

bool TPersonalDictionary::ReadWords()
{
    const std::optional<QByteArray> Bytes = WordsFileBytes(FHandle.Handle());
    if (!Bytes) {
        return false;
    }
    bool Whole = true;
    FAdded.unite(WordsOf(*Bytes, Whole));
    return Whole;
}

QString TPersonalDictionary::WordsFile() const { return FFolder + u'/' + QLatin1String(WordsName); }

bool TPersonalDictionary::Accepts(const QString& Word) const
{
    return EntryFor(FAdded, Word) || EntryFor(FIgnored, Word);
}

std::optional<QString> TPersonalDictionary::AddedEntryFor(const QString& Word) const
{
    return EntryFor(FAdded, Word);
}

void TPersonalDictionary::RewriteWords(const TWordsChange& Change)
{
    if (!FWritable) {
        return;
    }
    const TFolderLock Lock(FHandle.Handle());
    // Read again: another instance may have changed the words since.
    const std::optional<QByteArray> Bytes = WordsFileBytes(FHandle.Handle());
    bool Whole = false;
    const QSet<QString> Found = Bytes ? WordsOf(*Bytes, Whole) : QSet<QString>();
    FAdded.unite(Found);
    FWritable = Whole;
    if (!FWritable) {
        return;
    }
    if (const std::optional<QByteArray> Changed = Change(*Bytes, Found)) {
        ReplaceFile(FHandle.Handle(), WordsName, {*Changed}, 0600);
    }
}

void TPersonalDictionary::Add(const QString& Word)
{
    FAdded.insert(Word);
    RewriteWords(
        [&Word](QByteArray Bytes, const QSet<QString>& Found) -> std::optional<QByteArray> {
            if (Found.contains(Word)) {
                return std::nullopt;
            }
            if (!Bytes.isEmpty() && !Bytes.endsWith('\n')) {
                Bytes.append('\n');
            }
            return Bytes + Word.toUtf8() + '\n';
        });
}

void TPersonalDictionary::Remove(const QString& Word)
{
    // Every other line stays as it was, blank ones and the last line's end included.
    RewriteWords([&Word](const QByteArray& Bytes, const QSet<QString>&) {
        QList<QByteArray> Lines = Bytes.split('\n');
        Lines.removeIf(
            [&Word](const QByteArray& Line) { return QString::fromUtf8(Line).trimmed() == Word; });
        return std::optional(Lines.join('\n'));
    });
    FAdded.remove(Word);
}

void TPersonalDictionary::Ignore(const QString& Word) { FIgnored.insert(Word); }

void TPersonalDictionary::SetCheckingOn(bool On)
{
    FCheckingOn = On;
    if (!FHandle.IsOpen()) {
        return;
    }
    if (On) {
        ::unlinkat(FHandle.Handle(), CheckingOffName, 0);
    } else {
        ReplaceFile(FHandle.Handle(), CheckingOffName, {}, 0600);
    }
}
