// The names of what descriptors opened, read from /proc, and the last name of a path.

#include "Paths.h"

#include <climits>

#include <unistd.h>

QByteArray DescriptorPath(int Handle) { return "/proc/self/fd/" + QByteArray::number(Handle); }

QByteArray ResolvedPath(int Handle)
{
    char Resolved[PATH_MAX];
    const ssize_t Length =
        ::readlink(DescriptorPath(Handle).constData(), Resolved, sizeof Resolved);
    return Length > 0 && Length < ssize_t(sizeof Resolved) ? QByteArray(Resolved, Length)
                                                           : QByteArray();
}

QByteArray BaseNameOf(const QByteArray& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }
