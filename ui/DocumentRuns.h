#pragma once

#include <QChar>
#include <QStringView>
#include <array>
#include <functional>

class QTextDocument;

using TTakeView = std::function<bool(QStringView View)>;

// Hands the document's characters to Take in order as views of the document's own buffer,
// without a copy: each a run of characters that lie together in the buffer, with the
// position of its first. The last block's end, which is no character of the text, is left
// out. The views stay valid while the document does not change. Stops, and returns false, as
// soon as Take returns false.
//
// Reads Qt's private document structure: its public interface copies every fragment and
// searches the fragment tree for each, which made taking a large post's text cost ten times
// reading it.
bool EachDocumentRun(const QTextDocument& Document,
                     const std::function<bool(QStringView Run, int Position)>& Take);

// Hands views on to Take so that none ends between the halves of a character: where a view
// ends with a high half and the next begins with a low one, the two go on together in a view
// of their own. Empty views are not handed on.
class TWholeCharacters {
public:
    explicit TWholeCharacters(const TTakeView& Take) : FTake(Take) {}
    bool Add(QStringView View);
    // Hands on what is held; call once the last view is added.
    bool Finish();

private:
    const TTakeView& FTake;
    // A high half held back from the end of the last view, and room for its low half.
    std::array<QChar, 2> FPair{};
    bool FHolding = false;
};
