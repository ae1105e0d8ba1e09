// Where other running instances' windows stand, so that a new window opens clear of them.

#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include "Descriptor.h"

// Where the windows of the program's running instances stand: each instance holds a locked
// file of its own in a folder of the user's data, naming its window's place, so that a new
// window does not open exactly on top of another. Files of instances that ended are removed.
class TInstanceWindows {
public:
    // Takes a file of its own in Folder, made with mode 0700 if missing; where the folder
    // cannot be used, knows no other window and tells nothing.
    explicit TInstanceWindows(const QString& Folder);

    // The places of the other running instances' windows (their frames' top-left corners).
    QList<QPoint> OthersAt() const;

    // Tells the other instances where this one's window stands.
    void At(QPoint Place);

private:
    TDescriptor FFolder;
    TDescriptor FOwn;
    QByteArray FName;
};
