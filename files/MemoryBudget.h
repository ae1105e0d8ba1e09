// The memory the process may still use, under every limit it can read, and what a text will
// take in the editor.

#pragma once

#include <QString>
#include <QtGlobal>

// The bytes the process may still allocate: the least of what its address-space and data
// limits leave, what its memory cgroups leave, and what the system has available (free
// memory and swap).
qint64 AvailableMemory();

// Where AvailableMemory reads the process's and the system's memory: the process's status
// and cgroup membership, the system's memory figures, the folder where the cgroup
// hierarchies are mounted. Tests point them at files of their own for as long as it lives.
struct TMemorySources {
    QString Status = QStringLiteral("/proc/self/status");
    QString System = QStringLiteral("/proc/meminfo");
    QString Membership = QStringLiteral("/proc/self/cgroup");
    QString Hierarchy = QStringLiteral("/sys/fs/cgroup");
};
class TMemorySourcesInUse {
public:
    explicit TMemorySourcesInUse(const TMemorySources& Sources);
    ~TMemorySourcesInUse();
    TMemorySourcesInUse(const TMemorySourcesInUse&) = delete;
    TMemorySourcesInUse& operator=(const TMemorySourcesInUse&) = delete;

private:
    TMemorySources FBefore;
};

// What the memory limits of the process's cgroups leave beyond their usage, from its
// membership file (as /proc/self/cgroup) and the folder where the hierarchies are mounted
// (as /sys/fs/cgroup), in version 2 or version 1; each group above the process's counts too.
qint64 CgroupMemoryLeft(const QString& Membership, const QString& Hierarchy);

// The longest paragraph the editor takes: Qt's line layout fails on much longer ones.
inline constexpr qint64 LongestEditorParagraph = 100'000'000;

// The memory the editor needs to take a text of that many characters and lines, and to lay
// out its longest paragraph.
qint64 EditorMemoryNeed(qint64 Characters, qint64 Lines, qint64 LongestParagraph);

// What a document file takes at the least once it is read and its text is in the editor,
// followed as its bytes are read: the text decoded so far (two bytes a character) and, where
// zero bytes do not end the text, the fewest characters the bytes not read yet can give; the
// bytes held while they are decoded where the file is decoded whole; and the editor's need
// for that text, its longest line counted at the fewest characters its bytes can give.
// Reading stops once the need passes the memory that was left when the file was opened: the
// text needs up to twice the file's bytes, and the editor more.
class TReadingNeed {
public:
    // The file's size, the most bytes its encoding spends on a character, and whether its
    // bytes are held whole and decoded at the end (a file with a byte-order mark, where zero
    // bytes are text) or decoded as they come, a zero byte ending the text.
    TReadingNeed(qint64 FileBytes, int MostBytesPerCharacter, bool HeldWhole);
    // Takes the next chunk of the file's bytes and the characters decoded so far.
    void Add(QByteArrayView Chunk, qint64 Characters);
    // The least the whole file takes, from what has been read.
    qint64 Need() const;

private:
    qint64 FFileBytes;
    int FMostBytes;
    bool FHeldWhole;
    qint64 FRead = 0;
    qint64 FCharacters = 0;
    // Line breaks, and the bytes since the last one and in the longest line so far.
    qint64 FBreaks = 0;
    qint64 FLineBytes = 0;
    qint64 FLongestLineBytes = 0;
};
