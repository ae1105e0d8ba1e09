// What a slip replaces, kept: the post that an open replaced, the file that a save replaced,
// in the data folder's replaced/, the newest first, bounded in count and size.

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The folder of kept texts. Each is a file of its own, mode 0600, written through the one
// atomic replace and named by what it was and when ("2027-01-02 14-30-05.bbc", "phone
// 2027-01-02 14-30-05.bbc"). Keeping one removes the oldest of the folder's kept texts
// beyond the newest 50 and beyond 200 MB in all, and nothing else. The folder is reached
// through its descriptor, never through a link, and is not used where it or its home
// belongs to another user.
class TReplacedTexts {
public:
    explicit TReplacedTexts(QString Folder);

    // Keeps the bytes under a name made of Stem (empty for a post) and the moment; the kept
    // file's path, or empty where it could not be kept (no folder, a full disk, more bytes
    // than the folder may hold).
    QString Keep(const QString& Stem, const QList<QByteArray>& Bytes, const QDateTime& At) const;

    static constexpr int MostKept = 50;
    static constexpr qint64 MostBytes = qint64(200) << 20;

private:
    // Removes the oldest kept texts beyond the bounds.
    void Bound(int Folder) const;

    QString FFolder;
};
