// The memory the process may still use, under every limit it can read, and what a text will
// take in the editor.

#include "MemoryBudget.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <sys/resource.h>

namespace {
// What a plain-text editor holding the text costs in address space, measured on Qt 6.4
// (x86-64, offscreen, QPlainTextEdit::setPlainText of texts of 20 to 50 million characters
// with 1 to 10 million lines, VmSize before and after): 5.6 bytes per character and 564
// bytes per line. The figures below add about 40 % and 25 %, for the peak during the call
// and for the allocator's rounding.
constexpr qint64 BytesPerCharacter = 8;
constexpr qint64 BytesPerLine = 700;
// Laying a paragraph out takes, for a while, attributes, clusters and glyphs of each of its
// characters: about 40 bytes a character on Qt 6.4, with some room.
constexpr qint64 BytesPerLaidOutCharacter = 48;

constexpr qint64 Unlimited = std::numeric_limits<qint64>::max();
// A decoded character in the text, UTF-16.
constexpr qint64 BytesPerTextCharacter = 2;

TMemorySources& Sources()
{
    static TMemorySources InUse;
    return InUse;
}

QByteArray ProcFile(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The value of a "Name: value kB" line of a /proc file's contents, in bytes; -1 when it is
// not there.
qint64 ProcValue(const QByteArray& Contents, const QByteArray& Name)
{
    for (const QByteArray& Line : Contents.split('\n')) {
        if (Line.startsWith(Name)) {
            return Line.mid(Name.size()).trimmed().split(' ').constFirst().toLongLong() * 1024;
        }
    }
    return -1;
}

// A number in a cgroup file; none for "max", a missing file or a figure so large that it
// stands for no limit.
std::optional<qint64> CgroupFigure(const QString& Name)
{
    QFile File(Name);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool Number = false;
    const qint64 Figure = File.readAll().trimmed().toLongLong(&Number);
    return Number && Figure < (qint64(1) << 62) ? std::optional(Figure) : std::nullopt;
}

// What the memory limits of the group in Folder and of every group above it, up to Top,
// leave beyond their usage.
qint64 LeftInGroups(QString Folder, const QString& Top, const char* LimitFile,
                    const char* UsageFile)
{
    qint64 Left = Unlimited;
    for (;;) {
        const std::optional<qint64> Limit = CgroupFigure(Folder + u'/' + QLatin1String(LimitFile));
        const std::optional<qint64> Usage = CgroupFigure(Folder + u'/' + QLatin1String(UsageFile));
        if (Limit && Usage) {
            Left = std::min(Left, std::max<qint64>(0, *Limit - *Usage));
        }
        if (Folder.size() <= Top.size()) {
            return Left;
        }
        Folder.truncate(std::max(Folder.lastIndexOf(u'/'), Top.size()));
    }
}

// What the limit leaves beyond what is used already.
qint64 LeftUnder(int Resource, qint64 Used)
{
    rlimit Limit{};
    if (::getrlimit(Resource, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY || Used < 0) {
        return Unlimited;
    }
    return std::max<qint64>(0, qint64(Limit.rlim_cur) - Used);
}
}  // namespace

qint64 CgroupMemoryLeft(const QString& Membership, const QString& Hierarchy)
{
    QFile File(Membership);
    if (!File.open(QIODevice::ReadOnly)) {
        return Unlimited;
    }
    qint64 Left = Unlimited;
    for (const QByteArray& Line : File.readAll().split('\n')) {
        // "ID:CONTROLLERS:PATH": the unified hierarchy has ID 0 and no controllers listed.
        const QList<QByteArray> Fields = Line.split(':');
        if (Fields.size() < 3) {
            continue;
        }
        const QString Path = QString::fromUtf8(Line.mid(Fields[0].size() + Fields[1].size() + 2));
        const bool Unified = Fields[0] == "0" && Fields[1].isEmpty();
        const bool Memory = Fields[1].split(',').contains("memory");
        if (!Unified && !Memory) {
            continue;
        }
        // The unified hierarchy is mounted at the top, or beside the others as "unified".
        QString Top = Hierarchy + (Unified ? QString() : QStringLiteral("/memory"));
        if (Unified && !QFile::exists(Top + QStringLiteral("/cgroup.controllers"))) {
            Top += QStringLiteral("/unified");
        }
        // In a container, the process's group may be the top of what is mounted.
        QString Folder = Top + Path;
        if (!QFileInfo::exists(Folder)) {
            Folder = Top;
        }
        Left = std::min(Left, Unified ? LeftInGroups(Folder, Top, "memory.max", "memory.current")
                                      : LeftInGroups(Folder, Top, "memory.limit_in_bytes",
                                                     "memory.usage_in_bytes"));
    }
    return Left;
}

TMemorySourcesInUse::TMemorySourcesInUse(const TMemorySources& Sources)
    : FBefore(std::exchange(::Sources(), Sources))
{
}

TMemorySourcesInUse::~TMemorySourcesInUse() { Sources() = FBefore; }

qint64 AvailableMemory()
{
    const QByteArray Process = ProcFile(Sources().Status);
    const QByteArray System = ProcFile(Sources().System);
    qint64 Available = Unlimited;
    Available = std::min(Available, LeftUnder(RLIMIT_AS, ProcValue(Process, "VmSize:")));
    Available = std::min(Available, LeftUnder(RLIMIT_DATA, ProcValue(Process, "VmData:")));
    const qint64 Free = ProcValue(System, "MemAvailable:");
    const qint64 Swap = ProcValue(System, "SwapFree:");
    if (Free >= 0) {
        Available = std::min(Available, Free + std::max<qint64>(0, Swap));
    }
    Available = std::min(Available, CgroupMemoryLeft(Sources().Membership, Sources().Hierarchy));
    return Available;
}

qint64 EditorMemoryNeed(qint64 Characters, qint64 Lines, qint64 LongestParagraph)
{
    return Characters * BytesPerCharacter + Lines * BytesPerLine +
           LongestParagraph * BytesPerLaidOutCharacter;
}

TReadingNeed::TReadingNeed(qint64 FileBytes, int MostBytesPerCharacter, bool HeldWhole)
    : FFileBytes(FileBytes), FMostBytes(MostBytesPerCharacter), FHeldWhole(HeldWhole)
{
}

void TReadingNeed::Add(QByteArrayView Chunk, qint64 Characters)
{
    FRead += Chunk.size();
    FCharacters = Characters;
    // LF ends a line. The longest is known from the lines that cross the chunk's ends, and
    // inside it at least as the lines' average, which needs no walk over short lines.
    const qsizetype First = Chunk.indexOf('\n');
    if (First < 0) {
        FLineBytes += Chunk.size();
        return;
    }
    const qsizetype Last = Chunk.lastIndexOf('\n');
    const qsizetype Breaks = Chunk.count('\n');
    FBreaks += Breaks;
    FLongestLineBytes = std::max(FLongestLineBytes, FLineBytes + First);
    if (Breaks > 1) {
        FLongestLineBytes = std::max<qint64>(FLongestLineBytes, (Last - First) / (Breaks - 1) - 1);
    }
    FLineBytes = Chunk.size() - Last - 1;
}

qint64 TReadingNeed::Need() const
{
    // Where the bytes are held whole, they are decoded at the end: every one of them is text.
    const qint64 Left = FHeldWhole ? std::max<qint64>(0, FFileBytes - FRead) : 0;
    const qint64 Characters = FCharacters + (FHeldWhole ? (FRead + Left) / FMostBytes : 0);
    const qint64 Longest = std::max(FLongestLineBytes, FLineBytes) / FMostBytes;
    const qint64 Held = FHeldWhole ? FRead + Left : 0;
    return Held + Characters * BytesPerTextCharacter +
           EditorMemoryNeed(Characters, FBreaks + 1, Longest);
}
