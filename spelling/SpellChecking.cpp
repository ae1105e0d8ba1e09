// Spell checking on screen: the red underlines of misspelt words in the paragraphs shown,
// attached to the editor from outside.

#include "SpellChecking.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "BBMemo.h"
#include "MemoLayout.h"

namespace {
constexpr int MisspellingProperty = QTextFormat::UserProperty + 1;

// Marks a paragraph checked with the raw element open at its start, in the generation of the
// user's choices it was checked in; a change of its text, of that element or of the user's
// words takes the mark away.
struct TCheckedParagraph : QTextBlockUserData {
    TCheckedParagraph(TRawElement OpenAtStart, int InGeneration)
        : Open(OpenAtStart), Generation(InGeneration)
    {
    }
    TRawElement Open;
    int Generation;
};

// The reds an underline may take: a deep one for light backgrounds, a light one for dark.
// Both stand out by 3:1 as drawn, anti-aliasing included, where plain red did not (2.8:1 on
// white, 1.8:1 on Adwaita-Dark).
const QColor UnderlineReds[] = {QColor(0xC0, 0x00, 0x00), QColor(0xFF, 0x8A, 0x8A)};

// The relative luminance of a colour, as the contrast of colours is measured (WCAG 2).
double Luminance(const QColor& Colour)
{
    const auto Linear = [](double Channel) {
        return Channel <= 0.03928 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
           0.0722 * Linear(Colour.blueF());
}

QTextCharFormat MisspeltFormat(const QColor& Background)
{
    QTextCharFormat Format;
    Format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    Format.setUnderlineColor(TSpellChecking::UnderlineColour(Background));
    Format.setProperty(MisspellingProperty, true);
    return Format;
}

QList<QTextLayout::FormatRange> Misspellings(const QTextBlock& Block)
{
    QList<QTextLayout::FormatRange> Result;
    for (const QTextLayout::FormatRange& Range : Block.layout()->formats()) {
        if (TSpellChecking::IsMisspelling(Range.format)) {
            Result.append(Range);
        }
    }
    return Result;
}
}  // namespace

TDictionariesLoad LoadDictionaries(const QString& Folder)
{
    return TDictionariesLoad([Folder]() -> std::shared_ptr<TDictionaries> {
        try {
            return std::make_shared<TDictionaries>(Folder);
        } catch (const std::exception&) {
            // A dictionary that cannot be loaded leaves spelling unchecked, and says nothing.
            return nullptr;
        }
    });
}

TSpellChecking::TSpellChecking(TBBMemo& Memo, TDictionariesLoad Dictionaries,
                               const QString& PreferencesFolder)
    : QObject(&Memo), FMemo(&Memo), FPersonal(PreferencesFolder)
{
    FLoading = std::move(Dictionaries);
    FLoading.OnEnd(this, [this] { DictionariesLoaded(); });
}

bool TSpellChecking::eventFilter(QObject* Watched, QEvent* Event)
{
    // Compared with the viewport kept when watching began: the editor may be half destroyed.
    if (Watched == FViewport && Event->type() == QEvent::Resize) {
        Schedule();
    }
    // A new palette (a dark theme chosen) takes underlines of the red that stands out on it.
    if (Watched == FMemo && Event->type() == QEvent::PaletteChange) {
        RemoveEveryUnderline();
        CheckAgain();
    }
    return false;
}

double TSpellChecking::Contrast(const QColor& One, const QColor& Other)
{
    const double Lighter = std::max(Luminance(One), Luminance(Other));
    const double Darker = std::min(Luminance(One), Luminance(Other));
    return (Lighter + 0.05) / (Darker + 0.05);
}

QColor TSpellChecking::UnderlineColour(const QColor& Background)
{
    return *std::max_element(std::begin(UnderlineReds), std::end(UnderlineReds),
                             [&Background](const QColor& One, const QColor& Other) {
                                 return Contrast(One, Background) < Contrast(Other, Background);
                             });
}

bool TSpellChecking::IsMisspelling(const QTextCharFormat& Format)
{
    return Format.boolProperty(MisspellingProperty);
}

void TSpellChecking::DictionariesLoaded()
{
    std::shared_ptr<TDictionaries> Loaded = FLoading.Result();
    if (!Loaded || Loaded->IsEmpty()) {
        return;
    }
    FDictionaries = std::move(Loaded);
    connect(FMemo->document(), &QTextDocument::contentsChange, this, &TSpellChecking::TextChanged);
    connect(FMemo, &QPlainTextEdit::cursorPositionChanged, this, &TSpellChecking::CaretMoved);
    // Whatever brings paragraphs into view (the scroll bar, the keys that move the caret by a
    // page or past the screen) scrolls or updates the whole viewport, or resizes it; the
    // caret's blinking updates its own small rectangle only, and checks nothing.
    FViewport = FMemo->viewport();
    FViewport->installEventFilter(this);
    FMemo->installEventFilter(this);
    connect(FMemo, &QPlainTextEdit::updateRequest, this, [this](const QRect& Area, int Scrolled) {
        if (Scrolled != 0 || Area.contains(FMemo->viewport()->rect())) {
            Schedule();
        }
    });
    Schedule();
}

void TSpellChecking::Schedule()
{
    if (!CheckingOn()) {
        return;
    }
    // Posted at normal priority, the check runs once the input that asked for it is handled
    // and before the editor paints (Qt posts its paint requests at low priority): paragraphs
    // coming into view are then laid out once, with their underlines, and painted once.
    if (!FCheckPosted) {
        FCheckPosted = true;
        QMetaObject::invokeMethod(this, &TSpellChecking::CheckVisibleParagraphs,
                                  Qt::QueuedConnection);
    }
}

void TSpellChecking::TextChanged(int From, int CharsRemoved, int CharsAdded)
{
    QTextDocument* Document = FMemo->document();
    const QTextBlock First = Document->findBlock(From);
    const QTextBlock Last =
        Document->findBlock(qMin(From + CharsAdded, Document->characterCount() - 1));
    FEndsKnownThrough = qMin(FEndsKnownThrough, First.blockNumber() - 1);
    FTypingAt = From + CharsAdded;
    // Underlines before the change stay, those after it move with the text, so that none
    // flickers before the paragraph is checked again; the paragraph that ends the change
    // has lost its own.
    const int Offset = From - First.position();
    const int Shift = CharsAdded - CharsRemoved;
    QList<QTextLayout::FormatRange> Kept;
    for (QTextLayout::FormatRange Range : Misspellings(First)) {
        if (Range.start + Range.length <= Offset) {
            Kept.append(Range);
        } else if (First == Last && Range.start >= Offset + CharsRemoved) {
            Range.start += Shift;
            Kept.append(Range);
        }
    }
    Underline(First, Kept);
    QTextBlock(First).setUserData(nullptr);
    if (Last.isValid() && Last != First) {
        Underline(Last, {});
        QTextBlock(Last).setUserData(nullptr);
    }
    Schedule();
}

void TSpellChecking::CaretMoved()
{
    const QTextCursor Caret = FMemo->textCursor();
    if (FTypingAt < 0 || (Caret.position() == FTypingAt && !Caret.hasSelection())) {
        return;
    }
    // The caret has left the word it was typing: its paragraph is checked again.
    QTextBlock Typed = FMemo->document()->findBlock(FTypingAt);
    if (Typed.isValid()) {
        Typed.setUserData(nullptr);
    }
    FTypingAt = -1;
    Schedule();
}

void TSpellChecking::CheckVisibleParagraphs()
{
    FCheckPosted = false;
    if (!CheckingOn()) {
        return;
    }
    for (const QTextBlock& Block : FMemo->VisibleParagraphs()) {
        const TRawElement Open = OpenAtStart(Block);
        const auto* Checked = static_cast<const TCheckedParagraph*>(Block.userData());
        if (Checked == nullptr || Checked->Open != Open || Checked->Generation != FGeneration) {
            Check(Block, Open);
        }
    }
    emit ParagraphsChecked();
}

TRawElement TSpellChecking::OpenAtStart(const QTextBlock& Block)
{
    const int Number = Block.blockNumber();
    if (Number == 0) {
        return TRawElement::None;
    }
    if (FEndsKnownThrough < Number - 1) {
        int Next = FEndsKnownThrough + 1;
        QTextBlock Each = FMemo->document()->findBlockByNumber(Next);
        TRawElement Open = Next == 0 ? TRawElement::None : TRawElement(Each.previous().userState());
        for (; Next < Number; ++Next, Each = Each.next()) {
            Open = RawElementAfter(Each.text(), Open);
            Each.setUserState(int(Open));
        }
        FEndsKnownThrough = Number - 1;
    }
    return TRawElement(Block.previous().userState());
}

void TSpellChecking::Check(const QTextBlock& Block, TRawElement Open)
{
    QList<QTextLayout::FormatRange> Misspelt;
    // The whole paragraph counts, all of its pieces.
    if (TBBMemo::ParagraphLength(Block, LongestCheckedParagraph) <= LongestCheckedParagraph) {
        const QTextCursor Caret = FMemo->textCursor();
        const bool Typing = FTypingAt >= 0 && Caret.position() == FTypingAt &&
                            !Caret.hasSelection() && Block.contains(FTypingAt);
        const qsizetype TypingAt = Typing ? FTypingAt - Block.position() : -1;
        const QString Text = Block.text();
        // Made for the first misspelling only: most paragraphs have none.
        std::optional<QTextCharFormat> Format;
        TRawElement OpenAtEnd;
        for (const TWordSpan& Word : WordsToCheck(Text, Open, OpenAtEnd)) {
            if (TypingAt >= Word.Start && TypingAt <= Word.Start + Word.Length) {
                continue;
            }
            if (!Accepts(Text.sliced(Word.Start, Word.Length)) &&
                !FDictionaries->IsAbbreviation(Text, Word.Start, Word.Length)) {
                // A token typed on the wrong layout is marked whole, punctuation keys included.
                const auto [From, Length] =
                    FDictionaries->WrongLayoutSpan(Text, Word.Start, Word.Length);
                if (!Format) {
                    Format = MisspeltFormat(FMemo->palette().color(QPalette::Base));
                }
                Misspelt.append({int(From), int(Length), *Format});
            }
        }
    }
    Underline(Block, Misspelt);
    QTextBlock(Block).setUserData(new TCheckedParagraph(Open, FGeneration));
}

void TSpellChecking::Underline(const QTextBlock& Block, QList<QTextLayout::FormatRange> Misspelt)
{
    QTextLayout* Layout = Block.layout();
    const QList<QTextLayout::FormatRange> Before = Layout->formats();
    QList<QTextLayout::FormatRange> After;
    for (const QTextLayout::FormatRange& Range : Before) {
        if (!IsMisspelling(Range.format)) {
            After.append(Range);
        }
    }
    After += Misspelt;
    if (After == Before) {
        return;
    }
    // A paragraph not laid out yet takes its underlines with its first layout; one laid out
    // is laid out again at once.
    const bool LaidOut = Layout->lineCount() > 0;
    Layout->setFormats(After);
    if (LaidOut) {
        static_cast<TMemoLayout*>(FMemo->document()->documentLayout())->FormatsChanged(Block);
    }
}

bool TSpellChecking::Accepts(const QString& Word) const
{
    // The dictionaries' verdicts are remembered, so they answer most words at once; the
    // user's own words, looked up by the case rules, only those left.
    return FDictionaries->Accepts(Word) || FPersonal.Accepts(Word);
}

std::optional<std::pair<int, QString>> TSpellChecking::MisspeltWordAt(int Position) const
{
    const QTextBlock Block = FMemo->document()->findBlock(Position);
    const int Offset = Position - Block.position();
    for (const QTextLayout::FormatRange& Range : Misspellings(Block)) {
        if (Offset >= Range.start && Offset <= Range.start + Range.length) {
            return std::pair{Block.position() + Range.start,
                             Block.text().mid(Range.start, Range.length)};
        }
    }
    return std::nullopt;
}

void TSpellChecking::AddWord(const QString& Word)
{
    TellKept(FPersonal.Add(Word), Word, true);
    CheckAgain();
}

void TSpellChecking::TellKept(TPersonalDictionary::TKept Kept, const QString& Word, bool Added)
{
    using TKept = TPersonalDictionary::TKept;
    static const QList<std::pair<TKept, QString>> Reasons{
        {TKept::Full, QStringLiteral("Личный словарь заполнен")},
        {TKept::Busy, QStringLiteral("Личный словарь занят другой копией программы")},
        {TKept::Unwritten, QStringLiteral("Личный словарь не удаётся записать")},
    };
    for (const auto& [Each, Reason] : Reasons) {
        if (Each == Kept) {
            emit Told(QStringLiteral("%1: слово «%2» %3 только до выхода")
                          .arg(Reason, Word,
                               Added ? QStringLiteral("принято") : QStringLiteral("убрано")));
        }
    }
}

std::optional<QString> TSpellChecking::OwnWordAt(int Position)
{
    const QTextBlock Block = FMemo->document()->findBlock(Position);
    const int Offset = Position - Block.position();
    const QString Text = Block.text();
    TRawElement OpenAtEnd = TRawElement::None;
    for (const TWordSpan& Word : WordsToCheck(Text, OpenAtStart(Block), OpenAtEnd)) {
        if (Offset >= Word.Start && Offset <= Word.Start + Word.Length) {
            return FPersonal.AddedEntryFor(Text.sliced(Word.Start, Word.Length));
        }
    }
    return std::nullopt;
}

void TSpellChecking::RemoveWord(const QString& Entry)
{
    TellKept(FPersonal.Remove(Entry), Entry, false);
    CheckAgain();
}

void TSpellChecking::IgnoreWord(const QString& Word)
{
    FPersonal.Ignore(Word);
    CheckAgain();
}

void TSpellChecking::CheckAgain()
{
    ++FGeneration;
    if (IsReady() && CheckingOn()) {
        CheckVisibleParagraphs();
    }
}

void TSpellChecking::SetCheckingOn(bool On)
{
    FPersonal.SetCheckingOn(On);
    if (On) {
        CheckAgain();
    } else {
        RemoveEveryUnderline();
    }
}

void TSpellChecking::RemoveEveryUnderline()
{
    for (QTextBlock Block = FMemo->document()->firstBlock(); Block.isValid();
         Block = Block.next()) {
        if (!Misspellings(Block).isEmpty()) {
            Underline(Block, {});
        }
        Block.setUserData(nullptr);
    }
}
