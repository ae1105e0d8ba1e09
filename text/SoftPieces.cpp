// A long paragraph held as several blocks of the document that no reading of the text sees
// apart, cut and joined inside the edit's step of undo.

#include "SoftPieces.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <utility>

#include "DocumentCursors.h"
#include "EditorText.h"

namespace {
// The block format's property that marks a piece continuing its paragraph.
constexpr int ContinuesProperty = QTextFormat::UserProperty + 0x7A67;

// The characters on either side of the last tenth that the boundary rules look at.
constexpr qsizetype Context = 64;

// The code point that begins at the offset, or that the offset is inside of.
char32_t CodePointAt(QStringView Text, qsizetype At)
{
    if (Text[At].isLowSurrogate() && At > 0 && Text[At - 1].isHighSurrogate()) {
        --At;
    }
    return Text[At].isHighSurrogate() && At + 1 < Text.size() && Text[At + 1].isLowSurrogate()
               ? QChar::surrogateToUcs4(Text[At], Text[At + 1])
               : Text[At].unicode();
}

// True when a grapheme cluster may go on from the code point before into this one: marks,
// format characters (the joiners among them), modifiers, regional indicators and Hangul
// join what stands before them, and a joiner or a prepended character what follows it.
bool MayContinue(char32_t Before, char32_t Code)
{
    const auto Category = QChar::category(Code);
    const auto Joins = [](char32_t Each) {
        return (Each >= 0x1100 && Each <= 0x11FF) || (Each >= 0xA960 && Each <= 0xA97F) ||
               (Each >= 0xAC00 && Each <= 0xD7FF) || (Each >= 0x1F1E6 && Each <= 0x1F1FF);
    };
    return Category == QChar::Mark_NonSpacing || Category == QChar::Mark_SpacingCombining ||
           Category == QChar::Mark_Enclosing || Category == QChar::Other_Format ||
           Category == QChar::Symbol_Modifier || (Code >= 0xFF9E && Code <= 0xFF9F) ||
           (Joins(Code) && Joins(Before)) || QChar::category(Before) == QChar::Other_Format;
}

// A start for the boundary rules' window at or before the offset where a grapheme cluster
// begins: a window that starts inside a cluster (among its marks, between the halves of a
// character, within a run of flags, which only their count from the run's start pairs)
// takes what follows for a cluster of its own.
qsizetype ClusterStartAtOrBefore(QStringView Paragraph, qsizetype At)
{
    while (At > 0) {
        const qsizetype Before =
            Paragraph[At - 1].isLowSurrogate() && At > 1 && Paragraph[At - 2].isHighSurrogate()
                ? At - 2
                : At - 1;
        if (!Paragraph[At].isLowSurrogate() &&
            !MayContinue(CodePointAt(Paragraph, Before), CodePointAt(Paragraph, At))) {
            return At;
        }
        At = Paragraph[At].isLowSurrogate() ? At - 1 : Before;
    }
    return 0;
}

// The last boundary of the kind from Lowest to Most, or -1; after a space when Spaced is
// set and there is one.
qsizetype LastBoundary(QStringView Paragraph, QTextBoundaryFinder::BoundaryType Kind,
                       qsizetype Lowest, qsizetype Most, bool Spaced)
{
    const qsizetype From =
        ClusterStartAtOrBefore(Paragraph, std::max<qsizetype>(0, Lowest - Context));
    const qsizetype To = std::min(Paragraph.size(), Most + Context);
    QTextBoundaryFinder Finder(Kind, Paragraph.data() + From, To - From);
    qsizetype Last = -1;
    qsizetype LastSpaced = -1;
    for (qsizetype At = Finder.toNextBoundary(); At >= 0 && From + At <= Most;
         At = Finder.toNextBoundary()) {
        const qsizetype Cut = From + At;
        if (Cut < Lowest) {
            continue;
        }
        Last = Cut;
        if (Paragraph[Cut - 1].isSpace()) {
            LastSpaced = Cut;
        }
    }
    return Spaced && LastSpaced > 0 ? LastSpaced : Last;
}

// The last boundary of a grapheme cluster from Lowest to Most, or -1. Clusters are short, so
// the characters just before Most are searched first, and the rest of the range only when
// they are all one cluster: a line without spaces is cut about 120 times a megabyte.
qsizetype LastCluster(QStringView Paragraph, qsizetype Lowest, qsizetype Most)
{
    const qsizetype Near = std::max(Lowest, Most - Context);
    const qsizetype Last =
        LastBoundary(Paragraph, QTextBoundaryFinder::Grapheme, Near, Most, false);
    return Last > 0 || Near == Lowest
               ? Last
               : LastBoundary(Paragraph, QTextBoundaryFinder::Grapheme, Lowest, Near, false);
}
}  // namespace

qsizetype PieceEnd(QStringView Paragraph, qsizetype Most)
{
    if (Paragraph.size() <= Most) {
        return Paragraph.size();
    }
    const qsizetype Lowest = std::max<qsizetype>(1, Most - Most / 10);
    if (const qsizetype Line =
            LastBoundary(Paragraph, QTextBoundaryFinder::Line, Lowest, Most, true);
        Line > 0) {
        return Line;
    }
    if (const qsizetype Grapheme = LastCluster(Paragraph, Lowest, Most); Grapheme > 0) {
        return Grapheme;
    }
    // One cluster longer than the tenth (thousands of combining marks): it is cut, but never
    // between the halves of a character.
    return Paragraph[Most - 1].isHighSurrogate() && Paragraph[Most].isLowSurrogate() ? Most - 1
                                                                                     : Most;
}

std::vector<qsizetype> PieceCuts(QStringView Text, qsizetype Most)
{
    std::vector<qsizetype> Cuts;
    for (qsizetype Start = 0; Start <= Text.size();) {
        qsizetype End = Text.indexOf(QChar(EditorLineBreak), Start);
        if (End < 0) {
            End = Text.size();
        }
        for (qsizetype From = Start; End - From > Most;) {
            From += PieceEnd(Text.sliced(From, End - From), Most);
            Cuts.push_back(From);
        }
        Start = End + 1;
    }
    return Cuts;
}

// 8K characters: a key in a 5 MB line without spaces costs what it costs in a line of one
// piece, and the line opens as its bytes of short lines do (16K pieces opened a 1 MB line 1.5
// to 2 times slower, for the pieces laid out on the screen).
TSoftPieces::TSoftPieces(QTextDocument* Document) : FDocument(Document), FLength(8 * 1024) {}

QTextBlockFormat TSoftPieces::ContinuingFormat()
{
    QTextBlockFormat Format;
    Format.setProperty(ContinuesProperty, true);
    return Format;
}

bool TSoftPieces::Continues(const QTextBlock& Block)
{
    // The first block's mark, left by removing what was in front of a piece, means nothing.
    return Block.blockFormat().boolProperty(ContinuesProperty) && Block.previous().isValid();
}

std::vector<QTextCursor>::iterator TSoftPieces::FirstCutFrom(int Position)
{
    return FCuts.begin() + (std::as_const(*this).FirstCutFrom(Position) - FCuts.cbegin());
}

std::vector<QTextCursor>::const_iterator TSoftPieces::FirstCutFrom(int Position) const
{
    return std::lower_bound(FCuts.begin(), FCuts.end(), Position,
                            [](const QTextCursor& Cut, int At) { return Cut.position() < At; });
}

bool TSoftPieces::StartsAt(int Position) const
{
    const auto Cut = FirstCutFrom(Position);
    return Cut != FCuts.end() && Cut->position() == Position;
}

int TSoftPieces::OffsetAt(int Position) const
{
    return Position - int(FirstCutFrom(Position + 1) - FCuts.begin());
}

int TSoftPieces::PositionAt(int Offset) const
{
    // The cut at index I stands at the offset of its position less the I + 1 separators up to
    // it; those offsets never fall.
    const QTextCursor* const First = FCuts.data();
    const auto Before = std::partition_point(
        FCuts.begin(), FCuts.end(),
        [&](const QTextCursor& Cut) { return Cut.position() - (&Cut - First + 1) <= Offset; });
    return Offset + int(Before - FCuts.begin());
}

void TSoftPieces::RemoveSeparators(QString& Text, int From) const
{
    auto Cut = FirstCutFrom(From + 1);
    if (Cut == FCuts.end() || Cut->position() - 1 - From >= Text.size()) {
        return;
    }
    QChar* const Data = Text.data();
    qsizetype Kept = 0;
    qsizetype Read = 0;
    for (; Cut != FCuts.end() && Cut->position() - 1 - From < Text.size(); ++Cut) {
        const qsizetype Separator = Cut->position() - 1 - From;
        std::memmove(Data + Kept, Data + Read, size_t(Separator - Read) * sizeof(QChar));
        Kept += Separator - Read;
        Read = Separator + 1;
    }
    std::memmove(Data + Kept, Data + Read, size_t(Text.size() - Read) * sizeof(QChar));
    Text.truncate(Kept + Text.size() - Read);
}

std::vector<int> TSoftPieces::SeparatorPositions() const
{
    std::vector<int> Positions;
    Positions.reserve(FCuts.size());
    for (const QTextCursor& Cut : FCuts) {
        Positions.push_back(Cut.position() - 1);
    }
    return Positions;
}

int TSoftPieces::ParagraphLength(const QTextBlock& Block, int Most)
{
    int Length = Block.length() - 1;
    for (QTextBlock Each = Block; Length <= Most && Continues(Each);) {
        Each = Each.previous();
        Length += Each.length() - 1;
    }
    for (QTextBlock Each = Block.next(); Length <= Most && Each.isValid() && Continues(Each);
         Each = Each.next()) {
        Length += Each.length() - 1;
    }
    return Length;
}

void TSoftPieces::Clear()
{
    FCuts.clear();
    FitDocumentCursors(*FDocument);
}

void TSoftPieces::FollowLoaded(const std::vector<qsizetype>& Cuts)
{
    FCuts.clear();
    FCuts.reserve(Cuts.size());
    for (size_t Each = 0; Each < Cuts.size(); ++Each) {
        // Each earlier soft separator stands in the document in front of this one.
        FCuts.push_back(CutAt(int(Cuts[Each] + qsizetype(Each) + 1)));
    }
}

QTextCursor TSoftPieces::CutAt(int Position) const
{
    // Made from the block: a cursor set to a position lays out its block to know its place on
    // the screen, and the pieces off the screen are never laid out.
    QTextCursor Cut(FDocument->findBlock(Position));
    Cut.setKeepPositionOnInsert(true);
    return Cut;
}

void TSoftPieces::AddCut(int Position)
{
    const auto At = FirstCutFrom(Position);
    if (At != FCuts.end() && At->position() == Position) {
        return;
    }
    FCuts.insert(At, CutAt(Position));
}

void TSoftPieces::RemoveCut(int Position)
{
    // Cuts whose separators a removal took all stand where it began.
    const auto From = FirstCutFrom(Position);
    auto To = From;
    while (To != FCuts.end() && To->position() == Position) {
        ++To;
    }
    FCuts.erase(From, To);
    FitDocumentCursors(*FDocument);
}

void TSoftPieces::FollowChange(int From, int Added)
{
    const int To = From + Added;
    DropStaleCuts(From, To);
    // Marked pieces that undo or redo brought back.
    for (QTextBlock Block = FDocument->findBlock(From); Block.isValid() && Block.position() <= To;
         Block = Block.next()) {
        if (Block.position() >= From && Continues(Block)) {
            AddCut(Block.position());
        }
    }
}

void TSoftPieces::DropStaleCuts(int From, int To)
{
    // A cut whose separator went with a change stands where it was removed, maybe beside
    // others: only one at the start of each marked piece stays.
    int Previous = -1;
    for (auto Cut = FirstCutFrom(From); Cut != FCuts.end() && Cut->position() <= To;) {
        const int At = Cut->position();
        const QTextBlock Block = FDocument->findBlock(At);
        if (At == Previous || Block.position() != At || !Continues(Block)) {
            Cut = FCuts.erase(Cut);
        } else {
            Previous = At;
            ++Cut;
        }
    }
    FitDocumentCursors(*FDocument);
}

void TSoftPieces::Cut(const QTextBlock& Block)
{
    // A block's text holds no line break: its cuts are those of one paragraph.
    const std::vector<qsizetype> Ends = PieceCuts(Block.text(), FLength);
    const int Start = Block.position();
    // From the last, so that the positions of those before stay as they are.
    QTextCursor Cursor(FDocument);
    for (auto End = Ends.rbegin(); End != Ends.rend(); ++End) {
        Cursor.setPosition(Start + int(*End));
        Cursor.insertBlock(ContinuingFormat());
        AddCut(Start + int(*End) + 1);
    }
}

void TSoftPieces::KeepContinuing(int Position, bool Continuing)
{
    const QTextBlock Block = FDocument->findBlock(Position);
    if (Position == 0 || Block.position() != Position) {
        return;
    }
    if (Continues(Block) != Continuing) {
        QTextCursor(Block).setBlockFormat(Continuing ? ContinuingFormat() : QTextBlockFormat());
    }
    if (Continuing) {
        AddCut(Position);
    } else {
        RemoveCut(Position);
    }
}

void TSoftPieces::Join(int Position)
{
    // Removing the separator after an empty block removes the block instead, and the next one
    // keeps its format.
    const int Before = FDocument->findBlock(Position - 1).position();
    const bool Continuing = StartsAt(Before);
    RemoveCut(Position);
    QTextCursor Separator(FDocument);
    Separator.setPosition(Position - 1);
    Separator.setPosition(Position, QTextCursor::KeepAnchor);
    Separator.removeSelectedText();
    KeepContinuing(Before, Continuing);
}

void TSoftPieces::Settle(int From, int To)
{
    const QTextBlock First = FDocument->firstBlock();
    if (First.blockFormat().boolProperty(ContinuesProperty)) {
        QTextCursor(First).setBlockFormat(QTextBlockFormat());
    }
    RemoveCut(0);
    DropStaleCuts(From, To);
    // Qt gives a block split off a piece the piece's mark: a paragraph of its own, since the
    // edit typed its line break. A marked block where the edit starts is its own.
    for (QTextBlock Block = FDocument->findBlock(From); Block.isValid() && Block.position() <= To;
         Block = Block.next()) {
        const int At = Block.position();
        KeepContinuing(At, Continues(Block) && (StartsAt(At) || At <= From));
    }
    // The lengths of the pieces from the first block of the edit to its last.
    QTextCursor End(FDocument);
    End.setPosition(To);
    End.movePosition(QTextCursor::EndOfBlock);
    int At = FDocument->findBlock(From).position();
    for (;;) {
        const QTextBlock Block = FDocument->findBlock(At);
        const int Length = Block.length() - 1;
        const int Next = Block.position() + Block.length();
        const bool Continued = StartsAt(Next);
        if (Length > 2 * FLength) {
            Cut(Block);
        } else if (Length < FLength / 4 && Continued) {
            Join(Next);
            continue;
        } else if (Length < FLength / 4 && StartsAt(At)) {
            Join(At);
            At = FDocument->findBlock(At - 1).position();
            continue;
        }
        const QTextBlock Now = FDocument->findBlock(At);
        if (!Now.next().isValid() || Now.position() + Now.length() > End.position()) {
            return;
        }
        At = Now.position() + Now.length();
    }
}
