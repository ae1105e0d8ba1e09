// The document's set of cursors fitted to the cursors left once many cuts of a long paragraph
// are gone (Qt's private document structure).

#pragma once

class QTextDocument;

// Gives the document's set of the cursors that follow its text back the room that cursors
// gone left in it. Qt walks that whole set, empty room included, at every change of the
// text, and never shrinks it: once the cursors at the cuts of a long line were gone, every
// line of the post opened next cost a walk over all of them (5 MB of lines opened in 90 ms
// instead of 57 ms after a 5 MB line). Reads Qt's private document structure.
void FitDocumentCursors(QTextDocument& Document);
