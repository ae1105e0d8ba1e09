// The editing area's document layout: Qt's plain-text layout, with paragraphs that hold long
// unbroken runs laid out anywhere, and rows laid out anew when their text changed.

#pragma once

#include <QPlainTextDocumentLayout>

// The editor's document layout: Qt's plain-text layout, except for paragraphs holding a run
// of text with nowhere to break a line (a pasted data address, a long link). Wrapping at word
// boundaries searches such a run to its end for every row, which grows with the square of
// its length (minutes for a few megabytes). Those paragraphs are laid out with
// WrapAnywhere, which breaks a run without break opportunities at the very same places,
// row by row; every other paragraph keeps wrapping at word boundaries.
class TMemoLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit TMemoLayout(QTextDocument* Document);

    QRectF blockBoundingRect(const QTextBlock& Block) const override;

    // Has the paragraph laid out again, and only it, after a change of its formats alone. The
    // document reports such a change as one of the text reaching into the next paragraph,
    // which would lay that one out again too.
    void FormatsChanged(const QTextBlock& Block);

    // True when the paragraph holds a run longer than LongestRun with no break opportunity.
    static bool HasLongUnbrokenRun(const QTextBlock& Block);
    static constexpr int LongestRun = 1000;

protected:
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    // True when the paragraph's rows were laid out for a text it no longer has. Inside a step
    // of undo the document tells the layout of a change only when the step ends, and Qt's own
    // key handling asks for the caret's row before that: a paragraph joined to the next one
    // keeps the rows of its first part, and a position past them has no row (a crash).
    static bool RowsOutlived(const QTextBlock& Block);
    // True when the paragraph has a long unbroken run and is not laid out yet.
    static bool NeedsLayoutAnywhere(const QTextBlock& Block);
    // Runs Layout with the document's wrap mode set to WrapAnywhere for that time.
    template <typename TLayout>
    void WithWrapAnywhere(TLayout&& Layout) const;

    mutable bool FSwitchingWrap = false;
    bool FFormatsOnly = false;
};
