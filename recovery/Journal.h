// One running instance's draft journal in the journals folder: its file, its lock, and the
// taking over of journals that ended instances left.

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "Descriptor.h"

// One running instance's recovery journal in a folder of journals: a file that holds the
// whole text of its editor at some moment, as a saved document would, kept until the user
// closes the window. Each instance holds a lock on its own journal for as long as it runs,
// so a journal whose lock is free was left by an instance that ended without the user's
// close (a kill, a crash, a power cut), and a later start may take it over.
class TJournal {
public:
    // Takes a journal of its own in Folder, made with mode 0700 if missing. Where the folder
    // cannot be made or written, is a symbolic link or belongs to another user, the journal
    // is inactive and writes nothing. Every file in it is reached through the folder's
    // descriptor, never through a link.
    explicit TJournal(const QString& Folder);
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    bool IsActive() const { return FLock >= 0; }
    // Where the journal is inactive because a folder belongs to another user (DataFolder.h),
    // that folder; empty otherwise.
    const QString& ForeignFolder() const { return FForeign; }

    // What restoring a left journal came to.
    enum class TRestored { Done, Damaged, TooLarge };

    // What taking over a left journal came to: whether one was restored and when it was
    // written; how many were too large and how many more are left for later starts.
    struct TTakenOver {
        bool Restored = false;
        QDateTime WrittenAt;
        int TooLarge = 0;
        int Left = 0;
    };

    // Offers the journals left by instances that no longer run to Restore, newest first,
    // opened to read, until one is restored; that one becomes this instance's journal. A damaged
    // one is set aside (renamed to end in ".damaged") and never offered again; one too large is
    // left for a later start, as are those older than the one restored.
    TTakenOver TakeOverLeftOne(
        const std::function<TRestored(int Handle, const QString& Path)>& Restore);

    // Replaces the journal with the pieces' bytes, one after another: a new file, synced,
    // renamed over it, the folder synced. False when that fails; the previous journal
    // is then whole still. May run on another thread, one call at a time.
    bool Write(const QList<QByteArray>& Pieces);

    // Removes the journal: the user closed the window, so the text goes as it always did.
    void Discard();

    // The journal's file.
    QString Path() const;

private:
    QByteArray File(const QString& Id, const char* Ending) const;
    // Removes what instances that no longer run left but their journals: unfinished writes,
    // locks never named, and the locks of those that left no journal.
    void RemoveLeftovers() const;

    QString FFolder;
    QString FForeign;
    TDescriptor FHandle;
    QString FId;
    int FLock = -1;
};
