#pragma once

#include <QString>
#include <QtGlobal>

// The bytes the process may still allocate: the least of what its address-space and data
// limits leave, what its memory cgroups leave, and what the system has available (free
// memory and swap).
qint64 AvailableMemory();

// What the memory limits of the process's cgroups leave beyond their usage, from its
// membership file (as /proc/self/cgroup) and the folder where the hierarchies are mounted
// (as /sys/fs/cgroup), in version 2 or version 1; each group above the process's counts too.
qint64 CgroupMemoryLeft(const QString& Membership, const QString& Hierarchy);

// The longest paragraph the editor takes: Qt's line layout fails on much longer ones.
inline constexpr qint64 LongestEditorParagraph = 100'000'000;

// The memory the editor needs to take a text of that many characters and lines, and to lay
// out its longest paragraph.
qint64 EditorMemoryNeed(qint64 Characters, qint64 Lines, qint64 LongestParagraph);
