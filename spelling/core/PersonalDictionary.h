#pragma once

#include <QSet>
#include <QString>

// The user's own spelling choices, kept in a folder of the user's data: the words added to
// the dictionary (one plain UTF-8 file, a word a line, read once and written atomically),
// the words ignored until the program ends, and whether spelling is checked at all. A file
// that is missing, unreadable or damaged counts as empty; nothing of it is ever an error.
class TPersonalDictionary {
public:
    explicit TPersonalDictionary(const QString& Folder);

    // True for a word added or ignored.
    bool Accepts(const QString& Word) const;
    // Accepts the word from now on, in this run and every later one.
    void Add(const QString& Word);
    // Accepts the word until the program ends.
    void Ignore(const QString& Word);

    bool CheckingOn() const { return FCheckingOn; }
    // Turns checking on or off, for this run and the later ones.
    void SetCheckingOn(bool On);

    // The file of the added words.
    QString WordsFile() const;

private:
    QString FFolder;
    QSet<QString> FAdded;
    QSet<QString> FIgnored;
    bool FCheckingOn = true;
};
