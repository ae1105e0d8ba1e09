// The program's own folders in the user's data folder, opened without following a link and
// never used where another user owns them.

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Opens a folder of the program's own data (made with mode 0700 where it is missing, and its
// mode made 0700), to reach the files in it through its descriptor only. -1 where it cannot
// be made or opened, is a symbolic link, or it or the folder it would be made in belongs to
// another user: a program run by root with a user's data folder never writes through what
// that user may have planted there, nor makes there folders the user could not use.
int OpenDataFolder(const QString& Path);

// The folder that keeps a data folder from being used because it belongs to another user:
// the data folder itself, the folder it stands in, or where it is missing, the nearest folder
// above it that exists. Empty when there is none.
QString ForeignFolder(const QString& Path);

// The names in an opened folder but "." and "..", read through its descriptor.
QList<QByteArray> FolderNames(int Folder);
