// The document's set of cursors fitted to the cursors left once many cuts of a long paragraph
// are gone (Qt's private document structure).

#include "DocumentCursors.h"

#include <QtGui/private/qtextdocument_p.h>
#include <QSet>

namespace {
// The set is a private member of Qt's document: an explicit instantiation may name it, and
// this one hands out the pointer to it.
struct TCursorsMember {
    using TPointer = QSet<QTextCursorPrivate*> QTextDocumentPrivate::*;
    friend TPointer CursorsOf(TCursorsMember);
};

template <typename TMember, typename TMember::TPointer Pointer>
struct TMemberReach {
    friend typename TMember::TPointer CursorsOf(TMember) { return Pointer; }
};

template struct TMemberReach<TCursorsMember, &QTextDocumentPrivate::cursors>;

// How much room beyond what its cursors take the set may keep: it grows by doubling once it
// is half full, so it holds no more than four times its cursors while they only come.
constexpr qsizetype RoomPerCursor = 8;
constexpr qsizetype LeastRoom = 128;
}  // namespace

void FitDocumentCursors(QTextDocument& Document)
{
    QSet<QTextCursorPrivate*>& Cursors =
        QTextDocumentPrivate::get(&Document)->*CursorsOf(TCursorsMember{});
    if (Cursors.capacity() > RoomPerCursor * Cursors.size() + LeastRoom) {
        Cursors.squeeze();
    }
}
