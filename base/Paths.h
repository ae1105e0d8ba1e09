#pragma once

// The names of what descriptors opened, as the system's /proc tells them, and the last name
// of a path: what the new files, the records of saves and their tests share.

#include <QByteArray>

// The name under which the system reopens a descriptor, links and all resolved.
QByteArray DescriptorPath(int Handle);

// The path of what a descriptor opened, links resolved; empty where the system cannot tell.
QByteArray ResolvedPath(int Handle);

// The name part of a path.
QByteArray BaseNameOf(const QByteArray& Path);
