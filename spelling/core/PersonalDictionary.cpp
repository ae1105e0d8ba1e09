// The user's own words and the spelling switch, in files of the user's data folder shared
// with other instances.

#include "PersonalDictionary.h"

#include <QFile>
#include <QStringDecoder>
#include <optional>

#include "DataFolder.h"
#include "FolderFiles.h"
#include "NewFile.h"

namespace {
const char* const WordsName = "words.txt";
// Marks, by its presence, that the user turned spelling off.
const char* const CheckingOffName = "spelling-off";
// More than any list of words a person adds; a larger file is no such list.
constexpr qint64 LargestWordsFile = 4 << 20;

// The bytes of the words file, and whether they are all of it: empty where there is none,
// nothing where it is no regular file or cannot be read. Of a file larger than a list, the
// lines within the cap.
struct TWordsBytes {
    QByteArray Bytes;
    bool Whole = true;
};

std::optional<TWordsBytes> WordsFileBytes(int Folder)
{
    const std::optional<TSmallFile> File = ReadSmallFile(Folder, WordsName, LargestWordsFile);
    if (!File) {
        return std::nullopt;
    }
    TWordsBytes Words{File->Bytes};
    if (File->Larger) {
        // The lines that end within the cap; the one it cuts is no word of the list.
        Words.Bytes.truncate(Words.Bytes.lastIndexOf('\n') + 1);
        Words.Whole = false;
    }
    return Words;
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

}  // namespace

TPersonalDictionary::TPersonalDictionary(const QString& Folder)
    : FFolder(Folder), FHandle(OpenDataFolder(Folder))
{
    if (!FHandle.IsOpen()) {
        return;
    }
    FCheckingOn = !StatusInFolder(FHandle.Handle(), CheckingOffName);
    FWritable = ReadWords();
}

bool TPersonalDictionary::ReadWords()
{
    const std::optional<TWordsBytes> Words = WordsFileBytes(FHandle.Handle());
    if (!Words) {
        return false;
    }
    bool Whole = true;
    FAdded.unite(WordsOf(Words->Bytes, Whole));
    return Whole && Words->Whole;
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

TPersonalDictionary::TKept TPersonalDictionary::RewriteWords(const TWordsChange& Change)
{
    if (!FWritable) {
        return TKept::LeftAlone;
    }
    const TFolderLock Lock(FHandle.Handle());
    if (!Lock.Held()) {
        return TKept::Busy;
    }
    // Read again: another instance may have changed the words since.
    const std::optional<TWordsBytes> Words = WordsFileBytes(FHandle.Handle());
    bool Whole = false;
    const QSet<QString> Found = Words ? WordsOf(Words->Bytes, Whole) : QSet<QString>();
    FAdded.unite(Found);
    FWritable = Whole && Words->Whole;
    if (!FWritable) {
        return TKept::LeftAlone;
    }
    const std::optional<QByteArray> Changed = Change(Words->Bytes, Found);
    if (!Changed) {
        return TKept::Saved;
    }
    if (Changed->size() > LargestWordsFile) {
        return TKept::Full;
    }
    return ReplaceFile(FHandle.Handle(), WordsName, {*Changed}, 0600) ? TKept::Saved
                                                                      : TKept::Unwritten;
}

TPersonalDictionary::TKept TPersonalDictionary::Add(const QString& Word)
{
    FAdded.insert(Word);
    return RewriteWords(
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

TPersonalDictionary::TKept TPersonalDictionary::Remove(const QString& Word)
{
    // Every other line stays as it was, blank ones and the last line's end included.
    const TKept Kept = RewriteWords([&Word](const QByteArray& Bytes, const QSet<QString>&) {
        QList<QByteArray> Lines = Bytes.split('\n');
        Lines.removeIf(
            [&Word](const QByteArray& Line) { return QString::fromUtf8(Line).trimmed() == Word; });
        return std::optional(Lines.join('\n'));
    });
    FAdded.remove(Word);
    return Kept;
}

void TPersonalDictionary::Ignore(const QString& Word) { FIgnored.insert(Word); }

void TPersonalDictionary::SetCheckingOn(bool On)
{
    FCheckingOn = On;
    if (!FHandle.IsOpen()) {
        return;
    }
    if (On) {
        RemoveFromFolder(FHandle.Handle(), CheckingOffName);
    } else {
        ReplaceFile(FHandle.Handle(), CheckingOffName, {}, 0600);
    }
}
