// The user's own words and the spelling switch, in files of the user's data folder shared
// with other instances.

#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "Descriptor.h"

// The user's own spelling choices, kept in a folder of the user's data: the words added to
// the dictionary (one plain UTF-8 file, a word a line, mode 0600), the words ignored until
// the program ends, and whether spelling is checked at all. Nothing of it is ever an error.
//
// The file is read as it is found: a missing one is empty. One that is no regular file,
// cannot be read, is larger than any list of words (4 MiB: its lines within that) or holds a
// line that is no UTF-8 (a word saved by another editor) gives the words it plainly holds
// and is never written: the program does not replace what it cannot read whole. Adding a word reads
// the file again under a lock and adds the word to it, so that instances adding words at the same
// time keep each other's. The folder and its files are reached through the folder's descriptor,
// never through a link, and a folder of another user is not used.
class TPersonalDictionary {
public:
    explicit TPersonalDictionary(const QString& Folder);

    // True for a word added or ignored, with the dictionaries' case rules: a word kept in small
    // letters is right in small letters, with a capital and in capitals; one kept with a
    // capital is right with it and in capitals.
    bool Accepts(const QString& Word) const;
    // The added word that makes the word right, if any.
    std::optional<QString> AddedEntryFor(const QString& Word) const;
    // What became of a change of the added words, which this run takes in any case: saved
    // for the later runs too, or not, because the file would pass its cap, another instance
    // held the folder too long, the file could not be written, or the file is left as it
    // was found (told at the start).
    enum class TKept { Saved, Full, Busy, Unwritten, LeftAlone };
    // Accepts the word from now on, in this run and, where saved, every later one.
    TKept Add(const QString& Word);
    // Takes an added word out of the dictionary, in this run and, where saved, every later
    // one.
    TKept Remove(const QString& Word);
    // Accepts the word until the program ends.
    void Ignore(const QString& Word);

    bool CheckingOn() const { return FCheckingOn; }
    // Turns checking on or off, for this run and the later ones.
    void SetCheckingOn(bool On);

    // The file of the added words.
    QString WordsFile() const;
    // True when the file is there but cannot be read whole, so that added words are kept
    // for this run only.
    bool WordsFileLeftAlone() const { return FHandle.IsOpen() && !FWritable; }

private:
    // Takes the file's words; false when the file is there but not the program's to write.
    bool ReadWords();
    // What a change makes of the words file's bytes, given the words they hold; nothing to
    // leave the file as it is.
    using TWordsChange =
        std::function<std::optional<QByteArray>(QByteArray Bytes, const QSet<QString>& Found)>;
    // Reads the words file again under the folder's lock (another instance may have changed
    // it), takes its words, and writes what Change makes of it; nothing where the file cannot
    // be read whole, the lock cannot be had soon, or the change would take the file past its
    // cap.
    TKept RewriteWords(const TWordsChange& Change);

    QString FFolder;
    TDescriptor FHandle;
    QSet<QString> FAdded;
    QSet<QString> FIgnored;
    bool FCheckingOn = true;
    bool FWritable = false;
};
