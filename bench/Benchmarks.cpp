// Benchmarks of the real main window on the offscreen platform, each against the floor
// that Qt itself sets on the same machine. Prints one table of ratios at the end.
//   Benchmarks           every size, 10 KB to 100 MB
//   Benchmarks --quick   the smallest size once, as CI runs it

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "BBMemo.h"
#include "Dictionaries.h"
#include "DocumentFiles.h"
#include "EditorText.h"
#include "FileSaving.h"
#include "HtmlToBBCode.h"
#include "MainUnit.h"
#include "Posts.h"
#include "Program.h"
#include "RecoveryJournal.h"
#include "RegionalFormats.h"
#include "Spelling.h"

namespace {
struct TSize {
    const char* Name;
    qsizetype Bytes;
    int Iterations;
};
// Iterations are per repetition: every figure is the median of Repetitions runs, which keeps
// a late sync or a page-cache hiccup in one run from moving the table.
constexpr TSize AllSizes[] = {{"10KB", 10'000, 20},
                              {"1MB", 1'000'000, 6},
                              {"10MB", 10'000'000, 4},
                              {"100MB", 100'000'000, 1}};
constexpr int CommandIterations = 60;
// Opening a long line and as many bytes of lines, one after the other: six of each keep the
// ratio steady where one of each (about 15 ms) moved it by a fifth from run to run.
constexpr int OpensInTurns = 6;
// Opening 5 MB of lines after the 5 MB line, and in a window that never held it: about 50 ms
// each.
constexpr int OpensAfterALine = 3;
// Saving is quick beside opening and a disk's sync varies from one to the next: five times
// the opening's iterations keep the saving rows' ratios steady from run to run.
constexpr int SaveRounds = 5;
constexpr int Repetitions = 5;
const QSize EditorSize{862, 577};

bool Quick = false;
QTemporaryDir Folder;
// The system's dictionaries, loaded once for every window that checks spelling, as the
// program checks it.
TDictionariesLoad Dictionaries;

void Settle() { QApplication::processEvents(); }

// Lets the event loop run until it has nothing left to do: every posted event, zero timer,
// layout and paint handled. Both sides of a comparison that opens a post end here.
void SettleUntilIdle()
{
    QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
    for (int Round = 0; Round < 10'000 && Dispatcher->processEvents(QEventLoop::AllEvents);
         ++Round) {
    }
}

// The processor time of the whole process so far, every thread included, in seconds.
double ProcessorSeconds()
{
    timespec Now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// Waits until the window has checked the spelling on its screen.
void SettleWithChecks(TMainForm& Form)
{
    if (TSpellChecking* Spelling = Form.Memo().findChild<TSpellChecking*>()) {
        QEventLoop Loop;
        QObject::connect(Spelling, &TSpellChecking::ParagraphsChecked, &Loop, &QEventLoop::quit);
        QTimer::singleShot(10'000, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    Settle();
}

void WaitUntilExposed(QWidget& Widget)
{
    Widget.show();
    while (Widget.windowHandle() == nullptr || !Widget.windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Settle();
}

// A file of generated text in the benchmarks' folder, written the first time it is asked for.
QString GeneratedFile(const TSize& Size, const char* Kind,
                      const std::function<QByteArray(qsizetype)>& Make)
{
    const QString Path = Folder.filePath(
        QStringLiteral("%1%2.bbc").arg(QLatin1String(Size.Name), QLatin1String(Kind)));
    if (!QFile::exists(Path)) {
        QFile File(Path);
        File.open(QIODevice::WriteOnly);
        File.write(Make(Size.Bytes));
    }
    return Path;
}

QString PostFile(const TSize& Size, bool SingleParagraph = false)
{
    return GeneratedFile(Size, SingleParagraph ? "-paragraph" : "",
                         [=](qsizetype Bytes) { return GeneratedPost(Bytes, SingleParagraph); });
}

QString RussianPostFile(const TSize& Size) { return GeneratedFile(Size, "-russian", RussianPost); }

QString UnbrokenLineFile(const TSize& Size)
{
    return GeneratedFile(Size, "-unbroken", UnbrokenLine);
}

// A paragraph of Bytes letters and digits without spaces, then a short one where the caret
// types: the long one's last piece stands on the screen above it.
QString BelowLongParagraphFile(const TSize& Size)
{
    return GeneratedFile(Size, "-below", [](qsizetype Bytes) {
        return UnbrokenLine(Bytes) + QByteArrayLiteral("\r\nслово слово\r\n");
    });
}

QString ReadAndDecode(const QString& Path)
{
    QFile File(Path);
    File.open(QIODevice::ReadOnly);
    QStringDecoder Utf8(QStringDecoder::Utf8);
    return Utf8.decode(File.readAll());
}

// The regional formats of every window: no benchmark dates a quotation.
const TRegionalFormats Formats;

// A main window on the screen, checking spelling as the program does, or not.
std::unique_ptr<TMainForm> ShownForm(bool Spelling)
{
    auto Form = std::make_unique<TMainForm>(Formats, [] { return QDateTime::currentDateTime(); });
    WaitUntilExposed(*Form);
    if (Spelling) {
        AttachSpelling(Form->Memo(), Dictionaries, Folder.filePath(QStringLiteral("preferences")));
        Dictionaries.Wait();
        SettleWithChecks(*Form);
    }
    return Form;
}

// The main window holding a post, kept while the benchmarks that follow use the same post the
// same way, with its recovery journal when it keeps one, as the program does. One window at a
// time, as the user has: windows left from earlier benchmarks would hold their posts' memory
// and slow the one measured.
std::tuple<QString, bool, bool> OpenFormKey;
std::unique_ptr<TRecoveryJournal> OpenFormJournal;
std::unique_ptr<TMainForm> OpenForm;

void CloseForm()
{
    OpenFormJournal.reset();
    OpenForm.reset();
}

TMainForm& FormWith(const QString& Path, bool Spelling = true, bool Journaled = false)
{
    if (OpenForm && OpenFormKey == std::tuple{Path, Spelling, Journaled}) {
        return *OpenForm;
    }
    CloseForm();
    OpenFormKey = {Path, Spelling, Journaled};
    OpenForm = ShownForm(Spelling);
    if (Journaled) {
        OpenFormJournal = std::make_unique<TRecoveryJournal>(
            OpenForm->Memo(), Folder.filePath(QStringLiteral("journals")));
    }
    LoadDocument(OpenForm->Memo(), Path);
    SettleWithChecks(*OpenForm);
    return *OpenForm;
}

void PlaceCaret(TBBMemo& Memo, int Anchor, int Position)
{
    QTextCursor Cursor = Memo.textCursor();
    Cursor.setPosition(Anchor);
    Cursor.setPosition(Position, QTextCursor::KeepAnchor);
    Memo.setTextCursor(Cursor);
}

// Five characters selected near the end of the post.
void SelectNearEnd(TBBMemo& Memo)
{
    const int Start = Memo.document()->lastBlock().previous().position() + 10;
    PlaceCaret(Memo, Start, Start + 5);
}

// The caret on the second row of the last wrapped paragraph.
void CaretOnWrappedRow(TBBMemo& Memo)
{
    for (QTextBlock Block = Memo.document()->lastBlock(); Block.isValid();
         Block = Block.previous()) {
        PlaceCaret(Memo, Block.position(), Block.position());
        Memo.CaretLine();  // lays the block out
        if (Block.layout()->lineCount() >= 2) {
            const int Row = Block.position() + Block.layout()->lineAt(1).textStart() + 2;
            PlaceCaret(Memo, Row, Row);
            return;
        }
    }
}

// The caret on the last row of the first paragraph.
void CaretOnLastRowOfFirstParagraph(TBBMemo& Memo)
{
    // The paragraph's last piece.
    QTextBlock Block = Memo.document()->firstBlock();
    while (Block.next().isValid() && TSoftPieces::Continues(Block.next())) {
        Block = Block.next();
    }
    PlaceCaret(Memo, Block.position(), Block.position());
    Memo.CaretLine();
    const QTextLayout* Layout = Block.layout();
    const int Row = Block.position() + Layout->lineAt(Layout->lineCount() - 1).textStart() + 1;
    PlaceCaret(Memo, Row, Row);
}

// A command as the window runs it: the tool button clicked, or the menu entry chosen.
struct TCommand {
    const char* Name;
    std::function<void(TBBMemo&)> Prepare;
    const char* Control;
};

const TCommand Commands[] = {
    {"framing (bold)", SelectNearEnd, "Bold"},
    {"line mode on a wrapped row", CaretOnWrappedRow, "Bold"},
    {"snippet (IMHO)", SelectNearEnd, "ImhoButton"},
    {"colour entry (red)", SelectNearEnd, "RedButton"},
};

void Use(TMainForm& Form, const char* Control)
{
    const QString Name = QLatin1String(Control);
    if (auto* Button = Form.findChild<QToolButton*>(Name)) {
        Button->click();
    } else {
        Form.findChild<QAction*>(Name)->trigger();
    }
}

void RunCommand(benchmark::State& State, const QString& Path, const TCommand& Command)
{
    TMainForm& Form = FormWith(Path);
    // One run before timing: the first edit of a block can make Qt's plain-text layout walk
    // every block once, to find the widest; that one-off cost is measured apart.
    Command.Prepare(Form.Memo());
    Use(Form, Command.Control);
    Settle();
    for (auto _ : State) {
        State.PauseTiming();
        Command.Prepare(Form.Memo());
        Settle();
        State.ResumeTiming();
        Use(Form, Command.Control);
        Settle();
    }
}

// Opening the post into an editor that holds Before, a text of the same size that differs
// from it, or nothing.
// The bare editor checks no spelling, so neither side does: both end when the event loop
// is idle with the post on the screen.
void OpenCommand(benchmark::State& State, const QString& Path, bool OverText)
{
    const std::unique_ptr<TMainForm> Form = ShownForm(false);
    const QString Before = OverText ? QStringLiteral("x") + ReadAndDecode(Path) : QString();
    for (auto _ : State) {
        State.PauseTiming();
        Form->Memo().ReplaceWholeText(Before);
        SettleUntilIdle();
        State.ResumeTiming();
        LoadDocument(Form->Memo(), Path);
        SettleUntilIdle();
    }
}

// Reports the milliseconds of a floor timed in turns with the benchmark, over all of its
// iterations, as the counter "floor", which the table pairs with the benchmark's own time.
void ReportFloor(benchmark::State& State, double TotalMilliseconds)
{
    State.counters["floor"] =
        benchmark::Counter(TotalMilliseconds, benchmark::Counter::kAvgIterations);
}

// Opens Path in Form and, in turns with it, FloorPath in FloorForm (the counter "floor"), each
// into its window emptied just before, so that the machine's other work weighs on both alike.
// Before, where given, is opened in Form first, off the clock.
void OpenEachInTurns(benchmark::State& State, TMainForm& Form, const QString& Path,
                     TMainForm& FloorForm, const QString& FloorPath, const QString& Before = {})
{
    double FloorMilliseconds = 0;
    for (auto _ : State) {
        State.PauseTiming();
        if (!Before.isEmpty()) {
            LoadDocument(Form.Memo(), Before);
        }
        Form.Memo().ReplaceWholeText(QString());
        SettleUntilIdle();
        State.ResumeTiming();
        LoadDocument(Form.Memo(), Path);
        SettleUntilIdle();
        State.PauseTiming();
        FloorForm.Memo().ReplaceWholeText(QString());
        SettleUntilIdle();
        QElapsedTimer Clock;
        Clock.start();
        LoadDocument(FloorForm.Memo(), FloorPath);
        SettleUntilIdle();
        FloorMilliseconds += double(Clock.nsecsElapsed()) / 1e6;
        State.ResumeTiming();
    }
    ReportFloor(State, FloorMilliseconds);
}

// Opening the post, and in turns with it another of as many bytes in the same window.
void OpenInTurns(benchmark::State& State, const QString& Path, const QString& FloorPath)
{
    const std::unique_ptr<TMainForm> Form = ShownForm(false);
    OpenEachInTurns(State, *Form, Path, *Form, FloorPath);
}

// Opening the post into a window emptied after it held Before, and in turns with it into a
// window that never held Before: what a window held before must cost the next post nothing.
void OpenAfter(benchmark::State& State, const QString& Path, const QString& Before)
{
    const std::unique_ptr<TMainForm> Form = ShownForm(false);
    const std::unique_ptr<TMainForm> Floor = ShownForm(false);
    OpenEachInTurns(State, *Form, Path, *Floor, Path, Before);
}

// The suggestions the editor's menu offers for long misspelt words, each timed: the 90th
// percentile of their times, as the time of the iteration.
void SuggestionsForLongWords(benchmark::State& State)
{
    const QStringList Words{
        QStringLiteral("достопремечательностями"), QStringLiteral("приемущественно"),
        QStringLiteral("неудовлетворительнно"),    QStringLiteral("професиональностью"),
        QStringLiteral("высококвалифецированный"), QStringLiteral("электроэнергетическиий"),
        QStringLiteral("благотварительностью"),    QStringLiteral("конкурентноспособностью"),
        QStringLiteral("интеллектульность"),       QStringLiteral("самостаятельность")};
    TDictionaries& Spelling = *Dictionaries.Result();
    for (auto _ : State) {
        std::vector<double> Seconds;
        for (const QString& Word : Words) {
            QElapsedTimer Clock;
            Clock.start();
            benchmark::DoNotOptimize(Spelling.Suggestions(Word, 5));
            Seconds.push_back(double(Clock.nsecsElapsed()) / 1e9);
        }
        std::sort(Seconds.begin(), Seconds.end());
        State.SetIterationTime(Seconds[Seconds.size() * 9 / 10]);
    }
}

// Converting a web page's HTML to BBCode, and in turns with it Qt's own reading of the same
// HTML into a document (the counter "floor").
void ConvertHtml(benchmark::State& State, qsizetype Bytes)
{
    const QString Html = WebPageHtml(Bytes);
    double FloorMilliseconds = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(HtmlToBBCode(Html));
        State.PauseTiming();
        QElapsedTimer Clock;
        Clock.start();
        {
            QTextDocument Document;
            Document.setHtml(Html);
        }
        FloorMilliseconds += double(Clock.nsecsElapsed()) / 1e6;
        State.ResumeTiming();
    }
    ReportFloor(State, FloorMilliseconds);
}

// "Вставить как BBCode" of a web page whose text converts to about Bytes characters, the
// conversion included, and in turns with it Qt's Paste of the converted text, each into the
// window emptied just before and until the event loop is idle with the text on the screen.
void PasteAsBBCodeInTurns(benchmark::State& State, qsizetype Bytes)
{
    const std::unique_ptr<TMainForm> Form = ShownForm(false);
    TBBMemo& Memo = Form->Memo();
    const QString Html = WebPageHtml(Bytes * 2);
    const QString Converted = HtmlToBBCode(Html);
    double FloorMilliseconds = 0;
    const auto Empty = [&] {
        Memo.ReplaceWholeText(QString());
        SettleUntilIdle();
    };
    for (auto _ : State) {
        State.PauseTiming();
        auto* Data = new QMimeData;
        Data->setHtml(Html);
        Data->setText(Converted);
        QGuiApplication::clipboard()->setMimeData(Data);
        Empty();
        State.ResumeTiming();
        Memo.PasteAsBBCode();
        // A large page converts on a thread of its own: the paste ends with its text in.
        const QDeadlineTimer Deadline(60'000);
        while (Memo.document()->isEmpty() && !Deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        SettleUntilIdle();
        State.PauseTiming();
        Empty();
        QElapsedTimer Clock;
        Clock.start();
        Memo.paste();
        SettleUntilIdle();
        FloorMilliseconds += double(Clock.nsecsElapsed()) / 1e6;
        State.ResumeTiming();
    }
    ReportFloor(State, FloorMilliseconds);
}

void OpenFloor(benchmark::State& State, const QString& Path, bool OverText)
{
    QPlainTextEdit Editor;
    Editor.resize(EditorSize);
    WaitUntilExposed(Editor);
    const QString Before = OverText ? QStringLiteral("x") + ReadAndDecode(Path) : QString();
    for (auto _ : State) {
        State.PauseTiming();
        Editor.setPlainText(Before);
        SettleUntilIdle();
        State.ResumeTiming();
        Editor.setPlainText(ReadAndDecode(Path));
        SettleUntilIdle();
    }
}

// Opening a line without break opportunities and showing it, against a bare editor that
// wraps it at the same places by breaking anywhere.
void OpenUnbrokenFloor(benchmark::State& State, const QString& Path)
{
    QPlainTextEdit Editor;
    Editor.resize(EditorSize);
    Editor.setWordWrapMode(QTextOption::WrapAnywhere);
    WaitUntilExposed(Editor);
    for (auto _ : State) {
        State.PauseTiming();
        Editor.clear();
        SettleUntilIdle();
        State.ResumeTiming();
        Editor.setPlainText(ReadAndDecode(Path));
        SettleUntilIdle();
    }
}

// Counts the checks of the spelling while it lives; the measured loops below expect one check
// for each input, made within the same pass of the event loop that paints.
class TCheckCount {
public:
    explicit TCheckCount(TMainForm& Form)
    {
        if (TSpellChecking* Spelling = Form.Memo().findChild<TSpellChecking*>()) {
            FConnection = QObject::connect(Spelling, &TSpellChecking::ParagraphsChecked,
                                           [this] { ++FChecks; });
        }
    }
    ~TCheckCount() { QObject::disconnect(FConnection); }
    TCheckCount(const TCheckCount&) = delete;
    TCheckCount& operator=(const TCheckCount&) = delete;

    void Expect(benchmark::State& State, bool Spelling) const
    {
        if (Spelling && FChecks < State.iterations()) {
            State.SkipWithError("the spelling was not checked within the measured time");
        }
    }

private:
    QMetaObject::Connection FConnection;
    benchmark::IterationCount FChecks = 0;
};

// The caret at the end of the last paragraph but one (the only one of a single line), where
// a post's last words are typed.
void CaretInLastParagraph(QPlainTextEdit& Editor)
{
    const QTextBlock Last = Editor.document()->lastBlock();
    const QTextBlock Paragraph = Last.previous().isValid() ? Last.previous() : Last;
    QTextCursor Cursor = Editor.textCursor();
    Cursor.setPosition(Paragraph.position() + Paragraph.length() - 1);
    Editor.setTextCursor(Cursor);
}

// The keys typed: a word and the space after it, over and over.
const QString TypedKeys = QStringLiteral("слово ");

// One key pressed and released in the editor.
void SendKey(QPlainTextEdit& Editor, QChar Char)
{
    for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent Key(Type, Char == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                      QString(Char));
        QApplication::sendEvent(&Editor, &Key);
    }
}

// One key pressed and released in the editor, and what it posted handled.
void TypeKey(QPlainTextEdit& Editor, QChar Char)
{
    SendKey(Editor, Char);
    Settle();
}

// One key for each iteration.
void TypeInto(benchmark::State& State, QPlainTextEdit& Editor)
{
    qsizetype Next = 0;
    for (auto _ : State) {
        TypeKey(Editor, TypedKeys[Next++ % TypedKeys.size()]);
    }
}

// A key typed in the middle of a paragraph on the screen, with the spelling checked or not.
void Keystroke(benchmark::State& State, const QString& Path, bool Spelling)
{
    TMainForm& Form = FormWith(Path, Spelling);
    CaretInLastParagraph(Form.Memo());
    SettleUntilIdle();
    const int Start = Form.Memo().textCursor().position();
    {
        const TCheckCount Checks(Form);
        TypeInto(State, Form.Memo());
        Checks.Expect(State, Spelling);
    }
    // What was typed goes again, so that every repetition types into the same paragraph.
    QTextCursor Typed = Form.Memo().textCursor();
    Typed.setPosition(Start, QTextCursor::KeepAnchor);
    Typed.removeSelectedText();
    SettleUntilIdle();
}

// The same keys typed in turns into the journaled window and into a window of the same post
// without a journal, whose time is the floor: the machine's other work weighs on both alike.
void KeystrokeJournaledInTurns(benchmark::State& State, const QString& Path)
{
    TMainForm& Journaled = FormWith(Path, false, true);
    const std::unique_ptr<TMainForm> Plain = ShownForm(false);
    LoadDocument(Plain->Memo(), Path);
    CaretInLastParagraph(Journaled.Memo());
    CaretInLastParagraph(Plain->Memo());
    SettleUntilIdle();
    const int Start = Journaled.Memo().textCursor().position();
    double FloorMilliseconds = 0;
    qsizetype Next = 0;
    for (auto _ : State) {
        const QChar Char = TypedKeys[Next++ % TypedKeys.size()];
        TypeKey(Journaled.Memo(), Char);
        State.PauseTiming();
        QElapsedTimer Clock;
        Clock.start();
        TypeKey(Plain->Memo(), Char);
        FloorMilliseconds += double(Clock.nsecsElapsed()) / 1e6;
        State.ResumeTiming();
    }
    ReportFloor(State, FloorMilliseconds);
    // The journaled window stays open for the next repetition: what was typed goes again.
    QTextCursor Typed = Journaled.Memo().textCursor();
    Typed.setPosition(Start, QTextCursor::KeepAnchor);
    Typed.removeSelectedText();
    SettleUntilIdle();
}

// The same keys in a bare editor holding the same post.
void KeystrokeFloor(benchmark::State& State, const QString& Path)
{
    QPlainTextEdit Editor;
    Editor.resize(EditorSize);
    Editor.setPlainText(ReadAndDecode(Path));
    WaitUntilExposed(Editor);
    CaretInLastParagraph(Editor);
    SettleUntilIdle();
    TypeInto(State, Editor);
}

// The processor time the program takes, in hundredths of a core, while nobody touches it and
// the caret blinks in the post's last paragraph.
void IdleProcessor(benchmark::State& State, const QString& Path)
{
    TMainForm& Form = FormWith(Path);
    Form.activateWindow();
    Form.Memo().setFocus();
    CaretInLastParagraph(Form.Memo());
    SettleUntilIdle();
    constexpr int Watched = 5'000;
    for (auto _ : State) {
        const double Before = ProcessorSeconds();
        QEventLoop Loop;
        QTimer::singleShot(Watched, &Loop, &QEventLoop::quit);
        Loop.exec();
        const double Hundredths = (ProcessorSeconds() - Before) / (Watched / 1e3) * 100;
        // Reported as if milliseconds, read in the table as hundredths of a core.
        State.SetIterationTime(Hundredths / 1e3);
    }
}

// The longest the event loop waits while a changed post is journaled, from the change until
// the journal holds it: a timer that should fire every millisecond measures its gaps.
void JournalPause(benchmark::State& State, const QString& Path)
{
    TMainForm& Form = FormWith(Path, false, true);
    TRecoveryJournal& Journal = *OpenFormJournal;
    for (auto _ : State) {
        bool Written = false;
        const QMetaObject::Connection Done =
            QObject::connect(&Journal, &TRecoveryJournal::Written, [&Written] { Written = true; });
        QKeyEvent Key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"));
        QApplication::sendEvent(&Form.Memo(), &Key);
        // The key's own work (the layout and the paint of its paragraph) is not the journal's.
        Settle();
        QElapsedTimer Clock;
        Clock.start();
        qint64 Last = 0;
        qint64 Longest = 0;
        QTimer Tick;
        QObject::connect(&Tick, &QTimer::timeout, [&] {
            Longest = std::max(Longest, Clock.nsecsElapsed() - Last);
            Last = Clock.nsecsElapsed();
        });
        Tick.start(1);
        const QDeadlineTimer Deadline(300'000);
        while (!Written && !Deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        QObject::disconnect(Done);
        if (!Written) {
            State.SkipWithError("the journal was not written within five minutes");
        }
        State.SetIterationTime(double(Longest) / 1e9);
    }
}

// Notes when the watched widget has painted: the paint is handled here, ahead of the widget,
// so that the time is taken as soon as it is drawn.
class TPaintWatch : public QObject {
public:
    using QObject::QObject;
    bool Painted = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::Paint) {
            return false;
        }
        static_cast<QObject*>(Watched)->event(Event);
        Painted = true;
        return true;
    }
};

// Keys typed as a person types them, about 80 ms apart, so that the timers of the spelling and
// the journal run between them: the 90th percentile of the time from each key to the end of
// the paint that shows it, in seconds.
double KeyToPaint90th(QPlainTextEdit& Editor)
{
    constexpr int Keys = 60;
    constexpr int ApartMs = 80;
    TPaintWatch Watch;
    Editor.viewport()->installEventFilter(&Watch);
    std::vector<double> Seconds;
    for (int Each = 0; Each < Keys; ++Each) {
        QEventLoop Pause;
        QTimer::singleShot(ApartMs, &Pause, &QEventLoop::quit);
        Pause.exec();
        Watch.Painted = false;
        QElapsedTimer Clock;
        Clock.start();
        SendKey(Editor, TypedKeys[Each % TypedKeys.size()]);
        const QDeadlineTimer Deadline(1'000);
        while (!Watch.Painted && !Deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        Seconds.push_back(double(Clock.nsecsElapsed()) / 1e9);
    }
    Editor.viewport()->removeEventFilter(&Watch);
    std::sort(Seconds.begin(), Seconds.end());
    return Seconds[Seconds.size() * 9 / 10];
}

// The program with its spelling and its journal, and in turns with it a bare editor holding
// the same post (the counter "floor"), so that the machine's other work weighs on both alike.
void TypingAsAPersonInTurns(benchmark::State& State, const QString& Path)
{
    QPlainTextEdit Bare;
    Bare.resize(EditorSize);
    Bare.setPlainText(ReadAndDecode(Path));
    WaitUntilExposed(Bare);
    TBBMemo& Program = FormWith(Path, true, true).Memo();
    CaretInLastParagraph(Program);
    CaretInLastParagraph(Bare);
    SettleUntilIdle();
    double FloorMilliseconds = 0;
    for (auto _ : State) {
        State.SetIterationTime(KeyToPaint90th(Program));
        FloorMilliseconds += KeyToPaint90th(Bare) * 1e3;
    }
    ReportFloor(State, FloorMilliseconds);
}

// Page Down pressed in the post, with the spelling checked or not: the caret and the view
// move a page, and the page that comes into view is checked. Each repetition pages on from
// the screen that the one before (or the scrolling) left, so that every page it brings into
// view is one never shown, which has to be laid out and checked; from the top again once the
// post's end is on the screen (a small post).
void PageDown(benchmark::State& State, const QString& Path, bool Spelling)
{
    TMainForm& Form = FormWith(Path, Spelling);
    const QScrollBar* Bar = Form.Memo().verticalScrollBar();
    const int Top =
        Bar->value() == Bar->maximum() ? 0 : Form.Memo().cursorForPosition(QPoint(0, 0)).position();
    PlaceCaret(Form.Memo(), Top, Top);
    SettleUntilIdle();
    const TCheckCount Checks(Form);
    for (auto _ : State) {
        for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent Key(Type, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(&Form.Memo(), &Key);
        }
        Settle();
    }
    Checks.Expect(State, Spelling);
}

// The next page of the post scrolled into view, with the spelling checked or not.
void ScrollPage(benchmark::State& State, const QString& Path, bool Spelling)
{
    TMainForm& Form = FormWith(Path, Spelling);
    QScrollBar* Bar = Form.Memo().verticalScrollBar();
    const TCheckCount Checks(Form);
    for (auto _ : State) {
        Bar->setValue(Bar->value() + Bar->pageStep());
        Settle();
    }
    Checks.Expect(State, Spelling);
}

// The same pages scrolled in a bare editor holding the same post.
void ScrollFloor(benchmark::State& State, const QString& Path)
{
    QPlainTextEdit Editor;
    Editor.resize(EditorSize);
    Editor.setPlainText(ReadAndDecode(Path));
    WaitUntilExposed(Editor);
    QScrollBar* Bar = Editor.verticalScrollBar();
    for (auto _ : State) {
        Bar->setValue(Bar->value() + Bar->pageStep());
        Settle();
    }
}

// The cheapest durable write of the bytes: written and synced by plain calls into a file
// that is there already. False when it could not write them.
bool WriteAndSync(const QByteArray& Target, const QByteArray& Bytes)
{
    const int File = ::open(Target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool Written = File >= 0;
    for (qsizetype At = 0; Written && At < Bytes.size();) {
        const ssize_t Wrote = ::write(File, Bytes.constData() + At, size_t(Bytes.size() - At));
        Written = Wrote > 0;
        At += Wrote;
    }
    Written = Written && ::fsync(File) == 0;
    ::close(File);
    return Written;
}

// How many threads the process has.
int ThreadCount()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    Status.open(QIODevice::ReadOnly);
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith("Threads:")) {
            return Line.mid(8).trimmed().toInt();
        }
    }
    return 0;
}

// Waits, off the clock, until the process has no more threads than Threads again: a save
// closes the file it replaced on a thread of its own, and the blocks that close frees must
// weigh on no later step.
void AwaitThreads(int Threads)
{
    const QDeadlineTimer Deadline(5'000);
    while (ThreadCount() > Threads && !Deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// The save command, and in turns with it its floor: the same bytes, made before the clock
// runs, through the same atomic replace (the counter "floor"), so that the disk's other work
// weighs on both alike; and, for information, the same bytes written and synced plainly into
// a file that is there already (the counter "plain"). Each begins once the file the one
// before replaced is closed.
void Save(benchmark::State& State, const QString& Path)
{
    TMainForm& Form = FormWith(Path);
    const QString Target = Path + QStringLiteral(".saved");
    const QByteArray Bytes = Utf8FromEditorText(Form.Memo().HeldText());
    const QString FloorTarget = Path + QStringLiteral(".floor");
    const QByteArray PlainTarget = QFile::encodeName(Path + QStringLiteral(".plain"));
    double FloorMilliseconds = 0;
    double PlainMilliseconds = 0;
    const int Threads = ThreadCount();
    for (auto _ : State) {
        SaveDocument(Form.Memo(), Target);
        State.PauseTiming();
        AwaitThreads(Threads);
        QElapsedTimer Clock;
        Clock.start();
        WriteDocument(FloorTarget, QByteArrayView(Bytes));
        FloorMilliseconds += double(Clock.nsecsElapsed()) / 1e6;
        AwaitThreads(Threads);
        Clock.restart();
        if (!WriteAndSync(PlainTarget, Bytes)) {
            State.SkipWithError("the plain write failed");
        }
        PlainMilliseconds += double(Clock.nsecsElapsed()) / 1e6;
        State.ResumeTiming();
    }
    ReportFloor(State, FloorMilliseconds);
    State.counters["plain"] =
        benchmark::Counter(PlainMilliseconds, benchmark::Counter::kAvgIterations);
}

// One layout of the whole paragraph at the editor's width: what a command splitting it
// cost at least while a paragraph was laid out whole. Held as pieces, the split lays out the
// piece it splits.
void LayoutFloor(benchmark::State& State, const QString& Path)
{
    TMainForm& Form = FormWith(Path);
    // The whole paragraph, which the editor holds as pieces.
    const QString Paragraph = Form.Memo().HeldText().section(QChar(EditorLineBreak), 0, 0);
    for (auto _ : State) {
        QTextLayout Layout(Paragraph, Form.Memo().font());
        Layout.setTextOption(Form.Memo().document()->defaultTextOption());
        Layout.beginLayout();
        const qreal Width = Form.Memo().viewport()->width();
        for (QTextLine Line = Layout.createLine(); Line.isValid(); Line = Layout.createLine()) {
            Line.setLineWidth(Width);
        }
        Layout.endLayout();
    }
}

// Child processes: start-up and peak memory must be measured in a fresh process. Start-up
// runs until the child reports its window shown; its exit, which waits for the dictionaries
// still loading in the background, is not counted.
double MillisecondsToShown(const char* Mode, const char* Platform)
{
    QElapsedTimer Timer;
    Timer.start();
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(Platform));
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QLatin1String(Mode)});
    while (!Child.canReadLine() && Child.waitForReadyRead(-1)) {
    }
    const double Milliseconds = double(Timer.nsecsElapsed()) / 1e6;
    Child.waitForFinished(-1);
    if (Child.exitCode() != 0 || Child.readLine().trimmed() != "shown") {
        qFatal("the start-up child %s failed", Mode);
    }
    return Milliseconds;
}

// Start-up on a platform: offscreen, where nothing is drawn, or the X server of DISPLAY,
// where the window's first frame is. The program and its floor start in turns, so that
// whatever else the machine does at the time weighs on both alike; the floor is reported as
// the counter "floor".
void Startup(benchmark::State& State, const char* Platform)
{
    double FloorMilliseconds = 0;
    for (auto _ : State) {
        State.SetIterationTime(MillisecondsToShown("startup-program", Platform) / 1e3);
        FloorMilliseconds += MillisecondsToShown("startup-bare", Platform);
    }
    ReportFloor(State, FloorMilliseconds);
}

long PeakKilobytes(const QString& Mode, const QString& Path)
{
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), Mode, Path});
    Child.waitForFinished(-1);
    return Child.readAllStandardOutput().trimmed().toLong();
}

long OwnPeakKilobytes()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    Status.open(QIODevice::ReadOnly);
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith("VmHWM:")) {
            return Line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// In a start-up child, the application reports and ends its event loop as soon as a window
// of it has drawn its first frame: the program and its floor end the same way.
bool QuitWhenShown = false;

// A window draws its first frame while it handles its first Expose event. The event is
// handled here, ahead of its window, so that the time is taken as soon as that frame is
// drawn: whatever either side posts for later is not part of it.
class TFirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Window = qobject_cast<QWindow*>(Watched);
        if (!QuitWhenShown || Window == nullptr || Event->type() != QEvent::Expose ||
            !Window->isExposed()) {
            return false;
        }
        QuitWhenShown = false;
        static_cast<QObject*>(Window)->event(Event);
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::quit();
        return true;
    }
};

void QuitOnceShown()
{
    if (QuitWhenShown) {
        QCoreApplication::instance()->installEventFilter(
            new TFirstFrame(QCoreApplication::instance()));
    }
}
Q_COREAPP_STARTUP_FUNCTION(QuitOnceShown)

int RunChild(char* argv[])
{
    const QString Mode = QString::fromLatin1(argv[2]);
    int ProgramArgc = 1;
    QuitWhenShown = Mode.startsWith(QStringLiteral("startup-"));
    if (Mode == QStringLiteral("startup-program")) {
        return RunTagsmith(ProgramArgc, argv);
    }
    QApplication Application(ProgramArgc, argv);
    if (Mode == QStringLiteral("startup-bare")) {
        QPlainTextEdit Editor;
        Editor.resize(EditorSize);
        Editor.show();
        return QApplication::exec();
    }
    if (Mode == QStringLiteral("memory-form")) {
        Dictionaries = LoadDictionaries(TDictionaries::SystemFolder());
        const std::unique_ptr<TMainForm> Form = ShownForm(true);
        LoadDocument(Form->Memo(), QString::fromLocal8Bit(argv[3]));
        SettleWithChecks(*Form);
        std::printf("%ld\n", OwnPeakKilobytes());
    } else if (Mode == QStringLiteral("memory-bare")) {
        QPlainTextEdit Editor;
        Editor.resize(EditorSize);
        WaitUntilExposed(Editor);
        Editor.setPlainText(ReadAndDecode(QString::fromLocal8Bit(argv[3])));
        Settle();
        std::printf("%ld\n", OwnPeakKilobytes());
    }
    return 0;
}

// Collects every benchmark's time per iteration, in milliseconds, by name.
class TCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Milliseconds;
    // Names of the benchmarks that stopped with an error: their rows measure nothing.
    std::vector<std::string> Failed;

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& Each : Runs) {
            if (Each.error_occurred) {
                Failed.push_back(Each.benchmark_name() + ": " + Each.error_message);
            }
            if (Each.run_type == Run::RT_Aggregate && Each.aggregate_name != "median") {
                continue;
            }
            const std::string Full = Each.benchmark_name();
            const std::string Name = Full.substr(0, Full.find("/iterations:"));
            Milliseconds[Name] =
                Each.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(Each.time_unit);
            // A counter holds milliseconds of a floor measured in turns with the row.
            for (const auto& [Counter, Value] : Each.counters) {
                Milliseconds[Name + " " + Counter] = Value.value;
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }
};

// A row of the table: ours against Qt's floor, or, for a scaling row, the same command on
// the largest post against the smallest.
struct TRow {
    std::string Measure;
    double Ours;
    double Floor;
    double Target;
    const char* Unit;
    bool Scaling = false;
};

void PrintTable(const std::vector<TRow>& Rows, bool Scaling)
{
    std::printf(Scaling
                    ? "\n| scaling with the post's size | largest | smallest | ratio | target |\n"
                    : "\n| measure | ours | floor | ratio | target |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const TRow& Row : Rows) {
        if (Row.Scaling == Scaling) {
            std::printf("| %s | %.2f %s | %.2f %s | %.2f | %.1f |\n", Row.Measure.c_str(), Row.Ours,
                        Row.Unit, Row.Floor, Row.Unit, Row.Floor > 0 ? Row.Ours / Row.Floor : 0.0,
                        Row.Target);
        }
    }
}

std::string Name(const char* Kind, const char* Size) { return std::string(Kind) + "/" + Size; }

// Times a benchmark in milliseconds, Repetitions times Iterations (once in the quick run).
benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* Benchmark, int Iterations)
{
    return Benchmark->Iterations(Quick ? 1 : Iterations)
        ->Repetitions(Quick ? 1 : Repetitions)
        ->ReportAggregatesOnly(!Quick)
        ->Unit(benchmark::kMillisecond);
}

template <typename TFunction, typename... TArguments>
void Register(const std::string& Name, int Iterations, TFunction Function, TArguments... Arguments)
{
    Repeated(benchmark::RegisterBenchmark(Name.c_str(), Function, Arguments...), Iterations)
        ->UseRealTime();
}

// The same for a benchmark that reports its own time for each iteration.
template <typename TFunction, typename... TArguments>
void RegisterManual(const std::string& Name, int Iterations, TFunction Function,
                    TArguments... Arguments)
{
    Repeated(benchmark::RegisterBenchmark(Name.c_str(), Function, Arguments...), Iterations)
        ->UseManualTime();
}
}  // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        return RunChild(argv);
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    for (int I = 1; I < argc; ++I) {
        Quick = Quick || qstrcmp(argv[I], "--quick") == 0;
    }
    // The program's children keep their journals here, never in the user's own data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(QStringLiteral("data"))));
    QApplication Application(argc, argv);
    Dictionaries = LoadDictionaries(TDictionaries::SystemFolder());
    const auto Sizes = Quick ? std::vector<TSize>{AllSizes[0]}
                             : std::vector<TSize>(std::begin(AllSizes), std::end(AllSizes));
    const TSize& Smallest = Sizes.front();
    const TSize& Largest = Sizes.back();
    const TSize Paragraph{"1MB", Quick ? 10'000 : 1'000'000, 0};

    for (const TSize& Size : Sizes) {
        Register(Name("open", Size.Name), Size.Iterations, OpenCommand, PostFile(Size), false);
        Register(Name("open floor", Size.Name), Size.Iterations, OpenFloor, PostFile(Size), false);
        Register(Name("open over a text", Size.Name), Size.Iterations, OpenCommand, PostFile(Size),
                 true);
        Register(Name("open over a text floor", Size.Name), Size.Iterations, OpenFloor,
                 PostFile(Size), true);
        Register(Name("save", Size.Name), Size.Iterations * SaveRounds, Save, PostFile(Size));
    }
    for (const TSize* Size : Quick ? std::vector<const TSize*>{&Smallest}
                                   : std::vector<const TSize*>{&Smallest, &Largest}) {
        for (const TCommand& Command : Commands) {
            Register(Name(Command.Name, Size->Name), CommandIterations, RunCommand, PostFile(*Size),
                     Command);
        }
    }
    const std::vector<TSize> UnbrokenSizes =
        Quick ? std::vector<TSize>{{"10KB", 10'000, 1}}
              : std::vector<TSize>{{"1MB", 1'000'000, 1}, {"5MB", 5'000'000, 1}};
    for (const TSize& Size : UnbrokenSizes) {
        Register(Name("open an unbroken line", Size.Name), Size.Iterations, OpenCommand,
                 UnbrokenLineFile(Size), false);
        Register(Name("open an unbroken line floor", Size.Name), Size.Iterations, OpenUnbrokenFloor,
                 UnbrokenLineFile(Size));
        Register(Name("open an unbroken line in turns", Size.Name), OpensInTurns, OpenInTurns,
                 UnbrokenLineFile(Size), PostFile(Size));
    }
    const TSize& LongestLine = UnbrokenSizes.back();
    Register(Name("open lines after a line", LongestLine.Name), OpensAfterALine, OpenAfter,
             PostFile(LongestLine), UnbrokenLineFile(LongestLine));
    const TSize& Typed = Quick ? Smallest : AllSizes[2];
    const TSize& Scrolled = Quick ? Smallest : AllSizes[3];
    for (const bool Spelling : {true, false}) {
        const char* Suffix = Spelling ? "" : " unchecked";
        Register(Name((std::string("keystroke") + Suffix).c_str(), Typed.Name), 200, Keystroke,
                 PostFile(Typed), Spelling);
        Register(Name((std::string("scroll a page") + Suffix).c_str(), Scrolled.Name), 20,
                 ScrollPage, RussianPostFile(Scrolled), Spelling);
        Register(Name((std::string("page down") + Suffix).c_str(), Scrolled.Name), 20, PageDown,
                 RussianPostFile(Scrolled), Spelling);
    }
    Register(Name("keystroke journaled", Typed.Name), 200, KeystrokeJournaledInTurns,
             PostFile(Typed));
    RegisterManual(Name("typing as a person", Typed.Name), 1, TypingAsAPersonInTurns,
                   PostFile(Typed));
    Register(Name("keystroke floor", Typed.Name), 200, KeystrokeFloor, PostFile(Typed));
    Register(Name("scroll a page floor", Scrolled.Name), 20, ScrollFloor,
             RussianPostFile(Scrolled));
    const TSize& Unbroken = UnbrokenSizes.back();
    Register(Name("keystroke in an unbroken line", Unbroken.Name), 20, Keystroke,
             UnbrokenLineFile(Unbroken), true);
    // A line of one piece's length, the most a key lays out again.
    const TSize OnePiece{"8K", 8 * 1024, 1};
    Register(Name("keystroke in an unbroken line", OnePiece.Name), 20, Keystroke,
             UnbrokenLineFile(OnePiece), true);
    const TSize Below{"10M", Quick ? 100'000 : 10'000'000, 1};
    Register(Name("keystroke below a long paragraph", Below.Name), 20, Keystroke,
             BelowLongParagraphFile(Below), true);
    Register(Name("keystroke", Smallest.Name), 200, Keystroke, PostFile(Smallest), true);
    RegisterManual(Name("idle", Unbroken.Name), 1, IdleProcessor, UnbrokenLineFile(Unbroken));
    RegisterManual(Name("journal pause", Largest.Name), 1, JournalPause, PostFile(Largest));
    RegisterManual(Name("journal pause in a line", Unbroken.Name), 1, JournalPause,
                   UnbrokenLineFile(Unbroken));
    Register(Name("scroll a page of a line", Unbroken.Name), 20, ScrollPage,
             UnbrokenLineFile(Unbroken), true);
    const TCommand SplitParagraph{"split the single paragraph", CaretOnLastRowOfFirstParagraph,
                                  "Bold"};
    Register(Name(SplitParagraph.Name, Paragraph.Name), 6, RunCommand, PostFile(Paragraph, true),
             SplitParagraph);
    Register(Name("paragraph layout floor", Paragraph.Name), 6, LayoutFloor,
             PostFile(Paragraph, true));
    const std::vector<TSize> HtmlSizes =
        Quick ? std::vector<TSize>{{"100KB", 100'000, 1}}
              : std::vector<TSize>{{"100KB", 100'000, 1}, {"10MB", 10'000'000, 1}};
    for (const TSize& Size : HtmlSizes) {
        Register(Name("convert HTML", Size.Name), Size.Bytes > 1'000'000 ? 2 : 20, ConvertHtml,
                 Size.Bytes);
    }
    RegisterManual("suggestions for a long word", 1, SuggestionsForLongWords);
    const TSize Pasted{"1MB", Quick ? 10'000 : 1'000'000, 1};
    Register(Name("paste as BBCode", Pasted.Name), 4, PasteAsBBCodeInTurns, Pasted.Bytes);
    // On an X server when there is one (bench/run.sh starts one), offscreen as well.
    std::vector<const char*> Platforms{"offscreen"};
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        Platforms.push_back("xcb");
    }
    for (const char* Platform : Platforms) {
        RegisterManual(Name("startup", Platform), 10, Startup, Platform);
    }

    benchmark::Initialize(&argc, argv);
    TCollector Collector;
    benchmark::RunSpecifiedBenchmarks(&Collector);
    CloseForm();

    std::vector<TRow> Rows;
    const auto Ms = [&](const std::string& Key) { return Collector.Milliseconds[Key]; };
    for (const TSize& Size : Sizes) {
        Rows.push_back({std::string("open ") + Size.Name, Ms(Name("open", Size.Name)),
                        Ms(Name("open floor", Size.Name)), 1.3, "ms"});
    }
    for (const TSize& Size : UnbrokenSizes) {
        Rows.push_back({std::string("open a line of ") + Size.Name + " without spaces",
                        Ms(Name("open an unbroken line", Size.Name)),
                        Ms(Name("open an unbroken line floor", Size.Name)), 1.3, "ms"});
        // Held as pieces, the line should open as the same bytes of ordinary lines do.
        const std::string InTurns = Name("open an unbroken line in turns", Size.Name);
        Rows.push_back({std::string("open a line of ") + Size.Name +
                            " without spaces, against opening " + Size.Name + " of lines, in turns",
                        Ms(InTurns), Ms(InTurns + " floor"), 1.3, "ms"});
    }
    const std::string After = Name("open lines after a line", LongestLine.Name);
    Rows.push_back({std::string("open ") + LongestLine.Name + " of lines after a line of " +
                        LongestLine.Name +
                        " without spaces, against a window that never held the line, in turns",
                    Ms(After), Ms(After + " floor"), 1.3, "ms"});
    for (const TSize& Size : Sizes) {
        Rows.push_back({std::string("open ") + Size.Name + " over a text of that size",
                        Ms(Name("open over a text", Size.Name)),
                        Ms(Name("open over a text floor", Size.Name)), 1.3, "ms"});
    }
    for (const TSize& Size : Sizes) {
        Rows.push_back({std::string("save ") + Size.Name +
                            " against the same atomic replace of its ready bytes",
                        Ms(Name("save", Size.Name)), Ms(Name("save", Size.Name) + " floor"), 1.3,
                        "ms"});
        // The least a durable write of the bytes can cost: a floor outside the program's own
        // writing, so that a slower shared path (an extra sync, a slower rename) shows. Below a
        // megabyte the fixed costs of an atomic replace (a rename, the folder's sync) rule.
        const bool Large = Size.Bytes >= 1'000'000;
        Rows.push_back({std::string("save ") + Size.Name +
                            " against a plain write and sync of its bytes" +
                            (Large ? "" : " (no target)"),
                        Ms(Name("save", Size.Name)), Ms(Name("save", Size.Name) + " plain"),
                        Large ? 2.0 : 0, "ms"});
    }
    for (const TCommand& Command : Commands) {
        Rows.push_back(
            {std::string(Command.Name) + ", " + Largest.Name + " against " + Smallest.Name,
             Ms(Name(Command.Name, Largest.Name)), Ms(Name(Command.Name, Smallest.Name)), 2.0, "ms",
             true});
    }
    Rows.push_back(
        {std::string(SplitParagraph.Name) + " (" + Paragraph.Name + ") against one layout of it",
         Ms(Name(SplitParagraph.Name, Paragraph.Name)),
         Ms(Name("paragraph layout floor", Paragraph.Name)), 2.0, "ms"});
    Rows.push_back(
        {std::string("keystroke in a post of ") + Typed.Name + ", checking spelling against not",
         Ms(Name("keystroke", Typed.Name)), Ms(Name("keystroke unchecked", Typed.Name)), 1.3,
         "ms"});
    Rows.push_back({std::string("keystroke in a post of ") + Typed.Name +
                        ", checking spelling against a bare editor",
                    Ms(Name("keystroke", Typed.Name)), Ms(Name("keystroke floor", Typed.Name)), 1.3,
                    "ms"});
    Rows.push_back(
        {std::string("keystroke in a line of ") + Unbroken.Name + " without spaces, against 30 ms",
         Ms(Name("keystroke in an unbroken line", Unbroken.Name)), 30, 1.0, "ms"});
    Rows.push_back({std::string("keystroke in a line of ") + Unbroken.Name +
                        " without spaces, against a line of one piece (" + OnePiece.Name + ")",
                    Ms(Name("keystroke in an unbroken line", Unbroken.Name)),
                    Ms(Name("keystroke in an unbroken line", OnePiece.Name)), 1.3, "ms"});
    Rows.push_back({std::string("keystroke below a paragraph of ") + Below.Name +
                        " characters on the screen, against a post of " + Smallest.Name,
                    Ms(Name("keystroke below a long paragraph", Below.Name)),
                    Ms(Name("keystroke", Smallest.Name)), 2.0, "ms"});
    Rows.push_back({std::string("processor while idle with a line of ") + Unbroken.Name +
                        " without spaces, against 2% of a core",
                    Ms(Name("idle", Unbroken.Name)), 2, 1.0, "%"});
    Rows.push_back({std::string("key to its paint, keys 80 ms apart in a post of ") + Typed.Name +
                        " with spelling and the journal, 90th percentile, against a bare editor,"
                        " in turns",
                    Ms(Name("typing as a person", Typed.Name)),
                    Ms(Name("typing as a person", Typed.Name) + " floor"), 1.3, "ms"});
    Rows.push_back(
        {std::string("keystroke in a post of ") + Typed.Name + ", journaling against not, in turns",
         Ms(Name("keystroke journaled", Typed.Name)),
         Ms(Name("keystroke journaled", Typed.Name) + " floor"), 1.1, "ms"});
    Rows.push_back({std::string("longest pause of the event loop while a post of ") + Largest.Name +
                        " is journaled, against a frame of 16 ms",
                    Ms(Name("journal pause", Largest.Name)), 16, 1.0, "ms"});
    Rows.push_back({std::string("longest pause of the event loop while a line of ") +
                        Unbroken.Name + " without spaces is journaled, against a frame of 16 ms",
                    Ms(Name("journal pause in a line", Unbroken.Name)), 16, 1.0, "ms"});
    Rows.push_back({std::string("scroll a page of a line of ") + Unbroken.Name +
                        " without spaces, checking spelling, against a frame of 16 ms",
                    Ms(Name("scroll a page of a line", Unbroken.Name)), 16, 1.0, "ms"});
    Rows.push_back({std::string("scroll a page of a Russian post of ") + Scrolled.Name +
                        ", checking spelling against not",
                    Ms(Name("scroll a page", Scrolled.Name)),
                    Ms(Name("scroll a page unchecked", Scrolled.Name)), 2.0, "ms"});
    Rows.push_back({std::string("scroll a page of a Russian post of ") + Scrolled.Name +
                        ", checking spelling against a bare editor",
                    Ms(Name("scroll a page", Scrolled.Name)),
                    Ms(Name("scroll a page floor", Scrolled.Name)), 2.0, "ms"});
    Rows.push_back({std::string("Page Down in a Russian post of ") + Scrolled.Name +
                        ", checking spelling against not",
                    Ms(Name("page down", Scrolled.Name)),
                    Ms(Name("page down unchecked", Scrolled.Name)), 1.3, "ms"});
    for (const TSize& Size : HtmlSizes) {
        const std::string Convert = Name("convert HTML", Size.Name);
        Rows.push_back({std::string("convert ") + Size.Name +
                            " of a web page's HTML to BBCode, against Qt's setHtml of it, in turns",
                        Ms(Convert), Ms(Convert + " floor"), 1.3, "ms"});
    }
    Rows.push_back(
        {"suggestions for a long misspelt word (ten of 15 to 23 letters), 90th "
         "percentile, against 50 ms",
         Ms("suggestions for a long word"), 50, 1.0, "ms"});
    const std::string Paste = Name("paste as BBCode", Pasted.Name);
    // The conversion of twice as many characters of HTML costs more than Qt's Paste of the text:
    // the row is there to show what a user waits for, the conversion's own rows hold its target.
    Rows.push_back({std::string("paste a web page as ") + Pasted.Name +
                        " of BBCode, converting it, against Qt's Paste of the same text, in turns"
                        " (no target)",
                    Ms(Paste), Ms(Paste + " floor"), 0, "ms"});
    for (const char* Platform : Platforms) {
        Rows.push_back({std::string("start-up to the first frame, ") + Platform,
                        Ms(Name("startup", Platform)), Ms(Name("startup", Platform) + " floor"),
                        1.3, "ms"});
    }
    const QString MemoryPost = PostFile(Largest);
    Rows.push_back({std::string("peak memory after opening ") + Largest.Name,
                    double(PeakKilobytes(QStringLiteral("memory-form"), MemoryPost)) / 1024,
                    double(PeakKilobytes(QStringLiteral("memory-bare"), MemoryPost)) / 1024, 1.5,
                    "MiB"});

    // The program holds its dictionaries besides the text: the line is set against the
    // program holding as many bytes of ordinary lines, and, for information, a bare editor.
    const TSize Lines{"5MB", 5'000'000, 1};
    const double LineMemory =
        double(PeakKilobytes(QStringLiteral("memory-form"), UnbrokenLineFile(Unbroken))) / 1024;
    Rows.push_back({std::string("peak memory with a line of ") + Unbroken.Name +
                        " without spaces on the screen, against " + Lines.Name + " of lines",
                    LineMemory,
                    double(PeakKilobytes(QStringLiteral("memory-form"), PostFile(Lines))) / 1024,
                    1.3, "MiB"});
    Rows.push_back({std::string("peak memory with a line of ") + Unbroken.Name +
                        " without spaces on the screen, against a bare editor with " + Lines.Name +
                        " of lines (no target)",
                    LineMemory,
                    double(PeakKilobytes(QStringLiteral("memory-bare"), PostFile(Lines))) / 1024, 0,
                    "MiB"});

    PrintTable(Rows, false);
    PrintTable(Rows, true);
    for (const std::string& Each : Collector.Failed) {
        std::printf("failed: %s\n", Each.c_str());
    }
    return Collector.Failed.empty() ? 0 : 1;
}
