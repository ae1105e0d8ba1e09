#pragma once

// File calls for tests: each call recorded in order with what it touched, and file systems
// without unnamed files, a temporary name taken, or a kill at a byte count, played on demand.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <utility>
#include <vector>

#include "FileCalls.h"
#include "NewFile.h"

class TRecordingFileCalls : public TFileCalls {
public:
    // The calls that touched something under Folder, as "call what": "sync file",
    // "link temporary", "rename over name", "write old bytes"... A run of writes to the same
    // thing is one entry.
    QStringList Calls;
    QByteArray Folder;
    // Where each write to a file under Folder began, and how many bytes it wrote.
    std::vector<std::pair<off_t, size_t>> Writes;
    // Refuses unnamed files, as file systems without O_TMPFILE do.
    bool NoUnnamedFiles = false;
    // Makes a file of another program under the first temporary name asked for, first; the
    // name it made.
    bool TemporaryNameTaken = false;
    QString Planted;
    // Kills the process once this many bytes are written to files under Folder: before the
    // write that would pass the count, when the count is reached after a whole write, or
    // with a part of that write done, as Kill says.
    enum class TKill { BeforeAWrite, AfterAWrite, InsideAWrite };
    qint64 KillAtBytes = -1;
    TKill Kill = TKill::BeforeAWrite;

    int OpenUnnamed(int InFolder, mode_t Mode) override
    {
        if (NoUnnamedFiles) {
            errno = EOPNOTSUPP;
            return -1;
        }
        const int Handle = TFileCalls::OpenUnnamed(InFolder, Mode);
        Note("unnamed", WhatIs(DescriptorPath(InFolder)));
        return Handle;
    }
    int OpenNew(int InFolder, const char* Name, int Flags, mode_t Mode) override
    {
        const QByteArray Path = Resolved(InFolder) + '/' + Name;
        if (TemporaryNameTaken && Name[0] == '.' && !Path.contains("/saving/")) {
            TemporaryNameTaken = false;
            QFile File(QFile::decodeName(Path));
            if (File.open(QIODevice::WriteOnly) && File.write("not ours") == 8) {
                Planted = File.fileName();
            }
        }
        Note("new", WhatIs(Path));
        return TFileCalls::OpenNew(InFolder, Name, Flags, Mode);
    }
    ssize_t WriteAt(int Handle, const void* Bytes, size_t Size, off_t At) override
    {
        const QString What = WhatIs(DescriptorPath(Handle));
        Note("write", What);
        if (What == "file" || What == "temporary" || What == "name") {
            Writes.emplace_back(At, Size);
            if (KillAtBytes >= 0 && FWritten + qint64(Size) >= KillAtBytes) {
                KillInsideWrite(Handle, Bytes, Size, At);
            }
            FWritten += qint64(Size);
        }
        return TFileCalls::WriteAt(Handle, Bytes, Size, At);
    }
    int Sync(int Handle) override
    {
        Note("sync", WhatIs(DescriptorPath(Handle)));
        return TFileCalls::Sync(Handle);
    }
    int Truncate(int Handle, off_t Size) override
    {
        Note("truncate", WhatIs(DescriptorPath(Handle)));
        return TFileCalls::Truncate(Handle, Size);
    }
    int Link(int FromFolder, const char* From, int ToFolder, const char* To, int Flags) override
    {
        Note("link", WhatIs(Resolved(ToFolder) + '/' + To));
        return TFileCalls::Link(FromFolder, From, ToFolder, To, Flags);
    }
    int Rename(int FromFolder, const char* From, int ToFolder, const char* To,
               unsigned Flags) override
    {
        Note(Flags == 0 ? "rename over" : "rename to", WhatIs(Resolved(ToFolder) + '/' + To));
        return TFileCalls::Rename(FromFolder, From, ToFolder, To, Flags);
    }
    int Unlink(int InFolder, const char* Name) override
    {
        Note("unlink", WhatIs(Resolved(InFolder) + '/' + Name));
        return TFileCalls::Unlink(InFolder, Name);
    }

private:
    qint64 FWritten = 0;

    void KillInsideWrite(int Handle, const void* Bytes, size_t Size, off_t At)
    {
        const size_t Done = Kill == TKill::BeforeAWrite  ? 0
                            : Kill == TKill::AfterAWrite ? Size
                                                         : Size / 2;
        if (Done > 0 && TFileCalls::WriteAt(Handle, Bytes, Done, At) != ssize_t(Done)) {
            ::_exit(3);
        }
        ::kill(::getpid(), SIGKILL);
    }

    static QByteArray Resolved(int Handle)
    {
        char Path[4096];
        const ssize_t Length = ::readlink(DescriptorPath(Handle).constData(), Path, sizeof Path);
        return Length > 0 ? QByteArray(Path, Length) : QByteArray();
    }

    // What a path (or a descriptor's) is: the saved file's folder, the data folder's saving
    // folder, a record, a copy of old bytes, a temporary name, a new file, the name itself.
    QString WhatIs(const QByteArray& Given) const
    {
        const QByteArray Path =
            Given.startsWith("/proc/") ? Resolved(Given.mid(14).toInt()) : Given;
        struct stat Status {};
        const bool IsFolder = ::stat(Path.constData(), &Status) == 0 && S_ISDIR(Status.st_mode);
        if (Path.contains("/saving")) {
            return IsFolder                                                  ? "saving folder"
                   : Path.contains(".record") || Path.endsWith(" (deleted)") ? "record"
                   : Path.endsWith(".old")                                   ? "old bytes"
                                                                             : "saving folder file";
        }
        if (!Path.startsWith(Folder + '/') && Path != Folder) {
            return QString();
        }
        const QByteArray Name = Path.mid(Path.lastIndexOf('/') + 1);
        return IsFolder                      ? "folder"
               : Path.endsWith(" (deleted)") ? "file"
               : Name.startsWith('.')        ? "temporary"
                                             : "name";
    }

    void Note(const char* Call, const QString& What)
    {
        if (What.isEmpty()) {
            return;
        }
        const QString Entry = QString::fromLatin1(Call) + u' ' + What;
        if (Calls.isEmpty() || Calls.last() != Entry || !Entry.startsWith("write")) {
            Calls << Entry;
        }
    }
};
