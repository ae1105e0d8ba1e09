// A long paragraph held as several blocks of the document that no reading of the text sees
// apart, cut and joined inside the edit's step of undo.

#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <vector>

class QTextBlock;
class QTextDocument;

// A long paragraph held as several blocks of the document ("pieces"), so that a change lays
// out one piece again instead of the whole paragraph. A piece that continues its paragraph
// carries a mark in its block format, which undo and redo restore with the text; the block
// separator in front of it ("soft") is no character of the text. Every reading of the text
// leaves the soft separators out, and offsets in the text count none of them.
//
// The soft separators are also followed by cursors, one at the start of each marked piece:
// a block that Qt splits off a piece copies the piece's mark, and only the cursor tells a
// piece made here from such a copy.

// Where the first piece of a paragraph longer than Most ends: at a line-break opportunity in
// its last tenth (after a space where there is one), else at the last boundary of a grapheme
// cluster, never between the halves of a character.
qsizetype PieceEnd(QStringView Paragraph, qsizetype Most);

// The offsets in the text (in the editor's form, U+2029 between paragraphs) where a piece of
// at most Most characters ends and the next begins, in order.
std::vector<qsizetype> PieceCuts(QStringView Text, qsizetype Most);

class TSoftPieces {
public:
    explicit TSoftPieces(QTextDocument* Document);
    QTextDocument* Document() const { return FDocument; }

    // The length pieces are cut to. A piece is cut again once it grows past twice that and
    // joined to its neighbour once it shrinks below a quarter of it.
    int Length() const { return FLength; }
    void SetLength(int Length) { FLength = Length; }

    // The block format a piece that continues its paragraph has.
    static QTextBlockFormat ContinuingFormat();
    static bool Continues(const QTextBlock& Block);

    bool Empty() const { return FCuts.empty(); }
    // How many soft separators the document holds.
    int Count() const { return int(FCuts.size()); }
    // True when a piece that continues its paragraph begins at the document's position.
    bool StartsAt(int Position) const;

    // The offset in the text of a position of the document, and back: of the two positions
    // around a soft separator (the end of one piece and the start of the next), the later.
    int OffsetAt(int Position) const;
    int PositionAt(int Offset) const;

    // Takes the soft separators out of text read from the document at the position From on.
    void RemoveSeparators(QString& Text, int From) const;
    // The positions of the soft separators in the document, in order.
    std::vector<int> SeparatorPositions() const;

    // The length of the whole paragraph that the block is a piece of, counted up to Most.
    static int ParagraphLength(const QTextBlock& Block, int Most);

    // Forgets every soft separator (before the document is emptied).
    void Clear();
    // Follows the pieces that a text made at its cuts (PieceCuts) holds, once loaded.
    void FollowLoaded(const std::vector<qsizetype>& Cuts);
    // Follows a change of the document: soft separators removed and restored (by undo and
    // redo) within it.
    void FollowChange(int From, int Added);
    // Makes the block that begins at the position a piece continuing its paragraph, or its
    // paragraph's first, as Continuing says: its mark and its cut.
    void KeepContinuing(int Position, bool Continuing);
    // After an edit of the text from From to To, inside that edit's undo step: the blocks the
    // edit split off a piece become paragraphs of their own, and the pieces it touched are
    // cut or joined to keep their lengths.
    void Settle(int From, int To);

private:
    std::vector<QTextCursor>::iterator FirstCutFrom(int Position);
    std::vector<QTextCursor>::const_iterator FirstCutFrom(int Position) const;
    // A cursor that follows the start of the piece at the position.
    QTextCursor CutAt(int Position) const;
    void AddCut(int Position);
    void RemoveCut(int Position);
    // Drops the cuts from From to To that no longer begin a marked piece, and duplicates.
    void DropStaleCuts(int From, int To);
    // Cuts the block into pieces of at most Length characters.
    void Cut(const QTextBlock& Block);
    // Removes the soft separator in front of the piece that begins at the position.
    void Join(int Position);

    QTextDocument* FDocument;
    int FLength;
    // At the start of each piece that continues its paragraph, in the document's order.
    std::vector<QTextCursor> FCuts;
};
