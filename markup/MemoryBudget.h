#pragma once

#include <QtGlobal>

// The bytes the process may still allocate: the least of what its address-space and data
// limits leave and what the system has available (free memory and swap).
qint64 AvailableMemory();

// The memory the editor needs to take a text of that many characters and lines.
qint64 EditorMemoryNeed(qint64 Characters, qint64 Lines);
