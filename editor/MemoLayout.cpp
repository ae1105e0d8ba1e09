// The editing area's document layout: Qt's plain-text layout, with paragraphs that hold long
// unbroken runs laid out anywhere, and rows laid out anew when their text changed.

#include "MemoLayout.h"

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

TMemoLayout::TMemoLayout(QTextDocument* Document) : QPlainTextDocumentLayout(Document) {}

bool TMemoLayout::HasLongUnbrokenRun(const QTextBlock& Block)
{
    if (Block.length() <= LongestRun) {
        return false;
    }
    const QString Text = Block.text();
    QTextBoundaryFinder Breaks(QTextBoundaryFinder::Line, Text);
    qsizetype Previous = 0;
    for (qsizetype Next = Breaks.toNextBoundary(); Next >= 0; Next = Breaks.toNextBoundary()) {
        if (Next - Previous > LongestRun) {
            return true;
        }
        Previous = Next;
    }
    return false;
}

template <typename TLayout>
void TMemoLayout::WithWrapAnywhere(TLayout&& Layout) const
{
    QTextDocument* Document = document();
    const QTextOption Original = Document->defaultTextOption();
    QTextOption Anywhere = Original;
    Anywhere.setWrapMode(QTextOption::WrapAnywhere);
    // Changing the option tells this layout that the whole document changed; the text did
    // not, so that notice is ignored.
    FSwitchingWrap = true;
    Document->setDefaultTextOption(Anywhere);
    const auto Restore = qScopeGuard([&] {
        Document->setDefaultTextOption(Original);
        FSwitchingWrap = false;
    });
    Layout();
}

bool TMemoLayout::NeedsLayoutAnywhere(const QTextBlock& Block)
{
    // The length first: asking for a block's layout makes one, and most blocks are short.
    return Block.isValid() && Block.length() > LongestRun && Block.layout()->lineCount() == 0 &&
           HasLongUnbrokenRun(Block);
}

bool TMemoLayout::RowsOutlived(const QTextBlock& Block)
{
    const QTextLayout* Layout = Block.layout();
    const int Rows = Layout->lineCount();
    if (Rows == 0) {
        return false;
    }
    const QTextLine Last = Layout->lineAt(Rows - 1);
    return Last.textStart() + Last.textLength() != Block.length() - 1;
}

QRectF TMemoLayout::blockBoundingRect(const QTextBlock& Block) const
{
    if (Block.isValid() && RowsOutlived(Block)) {
        Block.layout()->clearLayout();
    }
    if (NeedsLayoutAnywhere(Block)) {
        WithWrapAnywhere([&] { QPlainTextDocumentLayout::blockBoundingRect(Block); });
    }
    return QPlainTextDocumentLayout::blockBoundingRect(Block);
}

void TMemoLayout::FormatsChanged(const QTextBlock& Block)
{
    FFormatsOnly = true;
    const auto Reset = qScopeGuard([this] { FFormatsOnly = false; });
    document()->markContentsDirty(Block.position(), Block.length());
}

void TMemoLayout::documentChanged(int From, int CharsRemoved, int CharsAdded)
{
    if (FSwitchingWrap) {
        return;
    }
    if (FFormatsOnly) {
        // The paragraph's own characters, without its end: its layout is dropped and made
        // again when it is drawn.
        QPlainTextDocumentLayout::documentChanged(From, 0, qMax(1, CharsRemoved - 1));
        return;
    }
    QTextDocument* Document = document();
    const QTextBlock First = Document->findBlock(From);
    const QTextBlock Last = Document->findBlock(qMax(0, From + CharsRemoved + CharsAdded - 1));
    // An edit inside one paragraph lays it out again at once.
    if (First == Last && HasLongUnbrokenRun(First)) {
        WithWrapAnywhere(
            [&] { QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded); });
        return;
    }
    // Other changes leave the paragraphs to be laid out when they are needed, through
    // blockBoundingRect. None is longer than twice a piece's length (SoftPieces.h), so a path
    // of Qt's that lays one out word-wise costs milliseconds, not minutes, and the pieces of
    // a long line off the screen are never laid out.
    QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded);
}
