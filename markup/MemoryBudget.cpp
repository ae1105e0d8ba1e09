#include "MemoryBudget.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <limits>

#include <sys/resource.h>

namespace {
// What a plain-text editor holding the text costs in address space, measured on Qt 6.4
// (x86-64, offscreen, QPlainTextEdit::setPlainText of texts of 20 to 50 million characters
// with 1 to 10 million lines, VmSize before and after): 5.6 bytes per character and 564
// bytes per line. The figures below add about 40 % and 25 %, for the peak during the call
// and for the allocator's rounding.
constexpr qint64 BytesPerCharacter = 8;
constexpr qint64 BytesPerLine = 700;

constexpr qint64 Unlimited = std::numeric_limits<qint64>::max();

QByteArray ProcFile(const char* Name)
{
    QFile File(QString::fromLatin1(Name));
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

qint64 AvailableMemory()
{
    const QByteArray Process = ProcFile("/proc/self/status");
    const QByteArray System = ProcFile("/proc/meminfo");
    qint64 Available = Unlimited;
    Available = std::min(Available, LeftUnder(RLIMIT_AS, ProcValue(Process, "VmSize:")));
    Available = std::min(Available, LeftUnder(RLIMIT_DATA, ProcValue(Process, "VmData:")));
    const qint64 Free = ProcValue(System, "MemAvailable:");
    const qint64 Swap = ProcValue(System, "SwapFree:");
    if (Free >= 0) {
        Available = std::min(Available, Free + std::max<qint64>(0, Swap));
    }
    return Available;
}

qint64 EditorMemoryNeed(qint64 Characters, qint64 Lines)
{
    return Characters * BytesPerCharacter + Lines * BytesPerLine;
}
