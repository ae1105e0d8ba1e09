// TMainForm, the window: its control table, tool bar, menus and a click handler for each
// control.

#include "MainUnit.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "ApplicationTitle.h"
#include "BBMemo.h"
#include "DatedQuote.h"
#include "DocumentDialog.h"
#include "DocumentFiles.h"
#include "EditorText.h"
#include "FailureDisplay.h"
#include "FirstFrame.h"
#include "Framing.h"
#include "HintStyle.h"
#include "Notice.h"
#include "PopupMenu.h"
#include "PromptDialog.h"
#include "PromptedCommands.h"
#include "ToolBar.h"
#include "WindowPlacement.h"

namespace {
// The text that FrameString joined last.
QString FramedText;

// The top-left corner of the frame, not of the client area: PlaceOnScreen pairs it with the client
// size grown by the frame.
constexpr QPoint WindowPosition{217, 255};
constexpr QSize ClientSize{862, 606};
// The height is the margins plus a button: 4 + 22 + 3 = 29. The bar's height and the buttons' are
// both fixed, so a change to one of these numbers needs a change to the others.
constexpr int ToolBarHeight = 29;
constexpr QMargins ToolBarMargins{0, 4, 0, 3};
constexpr QSize GlyphSize{16, 16};
constexpr int ButtonHeight = 22;
}  // namespace

// How a row of the control table shows: a tool button; a drop-down tool button whose arrow
// opens the menu of the entries that follow it (its whole face, where it has no command of
// its own); an entry of that menu; a separator of the tool bar or of that menu.
enum class TControlKind { Button, DropDown, MenuEntry, Separator, MenuSeparator };

// One control of the tool bar or of a drop-down menu.
struct TControlRow {
    // Becomes the object name; for a tool button the action and the button on the bar both carry
    // it.
    const char* Name;
    TControlKind Kind;
    // Null for separators alone: CreateAction turns it into a string for the other kinds.
    const char16_t* Text = nullptr;  // a tool button's hint, a menu entry's caption
    const char* Glyph = nullptr;     // the glyph's file in ui/glyphs, without ".svg"
    // Null leaves the action without a handler; a drop-down button with a menu then opens that
    // menu instead.
    TMainForm::THandler Click = nullptr;
    const char* Menu = nullptr;  // a drop-down button's menu, if it has one
};

namespace {
using enum TControlKind;
using Form = TMainForm;

// The tool bar from left to right, each drop-down button followed by its menu's entries.
constexpr TControlRow ControlRows[] = {
    {"OpenButton", Button, u"Открыть...", "open", &Form::OpenButtonClick},
    {"SaveButton", Button, u"Сохранить...", "save", &Form::SaveButtonClick},
    {"Separator1", Separator},
    {"CodeButton", Button, u"Код", "code", &Form::CodeButtonClick},
    {"QuoteButton", DropDown, u"Меню цитирования", "quote", &Form::QuoteButtonClick, "QuoteMenu"},
    {"QuoteName", MenuEntry, u"Цитата с именем", "quote-name", &Form::QuoteNameClick},
    {"QuoteDate", MenuEntry, u"Цитата с датой", "quote-date", &Form::QuoteDateClick},
    {"Separator2", Separator},
    {"ImageButton", Button, u"Изображение...", "image", &Form::ImageButtonClick},
    {"LinkButton", Button, u"Ссылка...", "link", &Form::LinkButtonClick},
    {"EMailButton", Button, u"EMail...", "email", &Form::EMailButtonClick},
    {"Separator3", Separator},
    {"Bold", Button, u"Жирный", "bold", &Form::BoldClick},
    {"BoldItalicButton", Button, u"Жирный укрсив", "bold-italic", &Form::BoldItalicButtonClick},
    {"ItalicButton", Button, u"Курсив", "italic", &Form::ItalicButtonClick},
    {"UnderlinedButton", Button, u"Подчеркнутый", "underlined", &Form::UnderlinedButtonClick},
    {"StrikeButton", Button, u"Зачеркнутый", "strike", &Form::StrikeButtonClick},
    {"ImhoButton", Button, u"ИМХО", "imho", &Form::ImhoButtonClick},
    {"PostScriptumButton", Button, u"Постскриптум", "postscript", &Form::PostScriptumButtonClick},
    {"Separator4", Separator},
    {"LeftButton", Button, u"По левому краю", "left", &Form::LeftButtonClick},
    {"CenterButton", Button, u"По центру", "center", &Form::CenterButtonClick},
    {"RightButton", Button, u"По правому краю", "right", &Form::RightButtonClick},
    {"Separator5", Separator},
    {"SymbolsButton", DropDown, u"Символы", "symbols", nullptr, "SymbolsMenu"},
    // A symbol's caption begins with the characters it types: one, or the two of a pair.
    {"GuillemetsSymbol", MenuEntry, u"«» кавычки-ёлочки", nullptr, &Form::SymbolClick},
    {"LowQuotesSymbol", MenuEntry, u"„“ кавычки-лапки", nullptr, &Form::SymbolClick},
    {"SymbolsSeparator1", MenuSeparator},
    {"EmDashSymbol", MenuEntry, u"— тире", nullptr, &Form::SymbolClick},
    {"EnDashSymbol", MenuEntry, u"– короткое тире", nullptr, &Form::SymbolClick},
    {"EllipsisSymbol", MenuEntry, u"… многоточие", nullptr, &Form::SymbolClick},
    {"SymbolsSeparator2", MenuSeparator},
    {"NumeroSymbol", MenuEntry, u"№ номер", nullptr, &Form::SymbolClick},
    {"SectionSymbol", MenuEntry, u"§ параграф", nullptr, &Form::SymbolClick},
    {"DegreeSymbol", MenuEntry, u"° градус", nullptr, &Form::SymbolClick},
    {"PlusMinusSymbol", MenuEntry, u"± плюс-минус", nullptr, &Form::SymbolClick},
    {"TimesSymbol", MenuEntry, u"× знак умножения", nullptr, &Form::SymbolClick},
    {"AlmostEqualSymbol", MenuEntry, u"≈ примерно равно", nullptr, &Form::SymbolClick},
    {"NotEqualSymbol", MenuEntry, u"≠ не равно", nullptr, &Form::SymbolClick},
    {"LessOrEqualSymbol", MenuEntry, u"≤ меньше или равно", nullptr, &Form::SymbolClick},
    {"GreaterOrEqualSymbol", MenuEntry, u"≥ больше или равно", nullptr, &Form::SymbolClick},
    {"RightArrowSymbol", MenuEntry, u"→ стрелка вправо", nullptr, &Form::SymbolClick},
    {"LeftArrowSymbol", MenuEntry, u"← стрелка влево", nullptr, &Form::SymbolClick},
    {"UpArrowSymbol", MenuEntry, u"↑ стрелка вверх", nullptr, &Form::SymbolClick},
    {"DownArrowSymbol", MenuEntry, u"↓ стрелка вниз", nullptr, &Form::SymbolClick},
    {"BulletSymbol", MenuEntry, u"• маркер списка", nullptr, &Form::SymbolClick},
    {"HalfSymbol", MenuEntry, u"½ одна вторая", nullptr, &Form::SymbolClick},
    {"QuarterSymbol", MenuEntry, u"¼ одна четвёртая", nullptr, &Form::SymbolClick},
    {"ThreeQuartersSymbol", MenuEntry, u"¾ три четверти", nullptr, &Form::SymbolClick},
    {"SquaredSymbol", MenuEntry, u"² в квадрате", nullptr, &Form::SymbolClick},
    {"CubedSymbol", MenuEntry, u"³ в кубе", nullptr, &Form::SymbolClick},
    {"SymbolsSeparator3", MenuSeparator},
    {"RoubleSymbol", MenuEntry, u"₽ рубль", nullptr, &Form::SymbolClick},
    {"EuroSymbol", MenuEntry, u"€ евро", nullptr, &Form::SymbolClick},
    {"DollarSymbol", MenuEntry, u"$ доллар", nullptr, &Form::SymbolClick},
    {"PoundSymbol", MenuEntry, u"£ фунт стерлингов", nullptr, &Form::SymbolClick},
    {"YenSymbol", MenuEntry, u"¥ иена", nullptr, &Form::SymbolClick},
    {"CopyrightSymbol", MenuEntry, u"© знак авторского права", nullptr, &Form::SymbolClick},
    {"RegisteredSymbol", MenuEntry, u"® зарегистрированный знак", nullptr, &Form::SymbolClick},
    {"TrademarkSymbol", MenuEntry, u"™ товарный знак", nullptr, &Form::SymbolClick},
    {"ColorButton", DropDown, u"Цвет", "color", &Form::ColorButtonClick, "ColorsMenu"},
    {"RedButton", MenuEntry, u"Красный", "color-red", &Form::RedButtonClick},
    {"GreenButton", MenuEntry, u"Зеленый", "color-green", &Form::GreenButtonClick},
    {"BlueButton", MenuEntry, u"Синий", "color-blue", &Form::BlueButtonClick},
    {"OrangeButton", MenuEntry, u"Оранжевый", "color-orange", &Form::OrangeButtonClick},
    {"YellowButton", MenuEntry, u"Желтый", "color-yellow", &Form::YellowButtonClick},
    {"VioletButton", MenuEntry, u"Фиолетовый", "color-violet", &Form::VioletButtonClick},
    {"GreyButton", MenuEntry, u"Серый", "color-grey", &Form::GreyButtonClick},
    {"BrownButton", MenuEntry, u"Коричневый", "color-brown", &Form::BrownButtonClick},
    {"LightGreenButton", MenuEntry, u"Светло-зеленый", "color-lightgreen",
     &Form::LightGreenButtonClick},
    {"WhiteButton", MenuEntry, u"Белый", "color-white", &Form::WhiteButtonClick},
};

// True when every menu entry follows a drop-down button with a menu, or another entry.
constexpr bool EntriesFollowTheirMenus()
{
    // CreateControls adds entries to the menu made last without testing the pointer, so a
    // misplaced row has to stop the build here.
    bool InMenu = false;
    for (const TControlRow& Row : ControlRows) {
        const bool Entry = Row.Kind == MenuEntry || Row.Kind == MenuSeparator;
        if (Entry && !InMenu) {
            return false;
        }
        // Entries keep the menu open for the next row, and any other row closes it: after
        // "GreyButton" another entry may follow, after "Separator2" only a button or a separator
        // of the bar.
        InMenu = Entry || (Row.Kind == DropDown && Row.Menu != nullptr);
    }
    return true;
}
static_assert(EntriesFollowTheirMenus(), "a menu entry must follow its drop-down button");

// Widths in pixels of what stands on the bar. The 36 of a drop-down button are a 22-pixel face and
// the 14-pixel arrow part that THintStyle reports. Menu rows are laid out by their menu and have
// no width here.
int ItemWidth(TControlKind Kind)
{
    switch (Kind) {
        case Button:
            return 23;
        case DropDown:
            return 36;
        case Separator:
            return 8;
        case MenuEntry:
        case MenuSeparator:
            break;
    }
    return 0;
}
}  // namespace

// The order of the steps matters: the hint style must exist before CreateControls gives it to the
// buttons, the tool bar and the editor before the layout takes them, and the editor before the
// notice that refers to it. The window flags name the title, system menu, minimize and close
// buttons, and no maximize button, in keeping with the fixed size.
TMainForm::TMainForm(const TRegionalFormats& Formats, TClock Clock, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FFormats(Formats),
      FClock(std::move(Clock)),
      FReplaced(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                QStringLiteral("/replaced"))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ApplicationTitle);
    PlaceOnScreen();

    HintStyle = new THintStyle;
    // A widget does not own the style set on it, so the window does, and one style serves all the
    // buttons.
    HintStyle->setParent(this);

    OpenDialog = new TDocumentDialog(this, QFileDialog::AcceptOpen);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    SaveDialog = new TDocumentDialog(this, QFileDialog::AcceptSave);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    CreateControls();

    BBMemo = new TBBMemo(this);
    BBMemo->setObjectName(QStringLiteral("BBMemo"));
    BBMemo->setAccessibleName(QStringLiteral("Текст сообщения"));

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(ToolBar);
    Layout->addWidget(BBMemo);
    FNotice = new TNotice(*BBMemo);
    BBMemo->setFocus();
}

// Starts from the described position and size on each call, not from where the window stands, so
// repeated calls do not add up. It runs in the constructor, again when the other windows' places
// are known, and once more at the first frame, when the frame's size is known.
void TMainForm::PlaceOnScreen()
{
    // The frame's thickness on each side. Until the window manager has framed the window both
    // rectangles are the same and the margins are zero.
    const QMargins Frame(geometry().left() - frameGeometry().left(),
                         geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    // The whole window with its frame: margins of 4 at the left, right and bottom and 28 at the
    // top make 862 by 606 into 870 by 638.
    const QRect Described(WindowPosition, ClientSize.grownBy(Frame));
    // The screen is chosen by the window's centre; where no screen covers that point, the primary
    // one is taken.
    const QScreen* Screen = QGuiApplication::screenAt(Described.center());
    if (Screen == nullptr) {
        Screen = QGuiApplication::primaryScreen();
    }
    // A cascade steps by the title bar's height: the frame's top, once the window has one.
    const int Step =
        Frame.top() > 0 ? Frame.top() : style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The window is fitted to the screen first and moved clear of the places in FTaken after that.
    // With no screen at all the described rectangle is used as it is.
    const QRect Placed = Screen != nullptr
                             ? CascadedFrame(FittedFrame(Described, Screen->availableGeometry()),
                                             FTaken, Step, Screen->availableGeometry())
                             : Described;
    // The size is set without the frame, while the move below places the frame's corner; hence the
    // frame is taken off here only.
    setFixedSize(Placed.size().shrunkBy(Frame));
    move(Placed.topLeft());
}

// The places are kept, not just used once, because the placement at the first frame needs them
// again.
void TMainForm::StandClearOf(const QList<QPoint>& Taken)
{
    FTaken = Taken;
    PlaceOnScreen();
}

// Later shows, such as after minimizing, stop at the flag, so the window is not moved back from
// where the user put it.
void TMainForm::showEvent(QShowEvent* Event)
{
    // By the time of a show event the native window exists, so windowHandle() below is not null.
    QWidget::showEvent(Event);
    if (FFirstFrameAwaited) {
        return;
    }
    FFirstFrameAwaited = true;
    // The window manager frames the window before it first shows it: its frame's size is
    // known then, and the window is fitted again with it. The icon follows the first frame:
    // drawing it at every size an X server is given (16 to 128 pixels) took an eighth of the
    // time to that frame.
    OnFirstFrame(
        *windowHandle(), [this] { PlaceOnScreen(); }, [this] { setWindowIcon(MainIcon()); });
}

// Builds the bar and the menus in one pass over the table, so the order of the rows is the order
// on the screen. Buttons and separators go to the bar's layout, entries to the menu of the last
// drop-down button.
void TMainForm::CreateControls()
{
    ToolBar = new TToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setAccessibleName(QStringLiteral("Панель инструментов"));
    ToolBar->setFixedHeight(ToolBarHeight);
    auto* Items = new QHBoxLayout(ToolBar);
    Items->setContentsMargins(ToolBarMargins);
    Items->setSpacing(0);
    TPopupMenu* Menu = nullptr;
    for (const TControlRow& Control : ControlRows) {
        switch (Control.Kind) {
            case Separator:
                AddSeparator(Control);
                break;
            case Button:
                AddToolButton(Control, CreateAction(Control), nullptr);
                break;
            case DropDown:
                // Replaces the menu being filled, so the rows that follow go to this button's
                // menu. A button without a menu clears the pointer, and the check on the table
                // then allows no entry after it.
                Menu = Control.Menu != nullptr ? CreateMenu(Control.Menu) : nullptr;
                AddToolButton(Control, CreateAction(Control), Menu);
                break;
            case MenuEntry:
                Menu->addAction(CreateAction(Control));
                break;
            case MenuSeparator:
                Menu->addSeparator()->setObjectName(QLatin1String(Control.Name));
                break;
        }
    }
    // Takes up the spare width at the right, so the fixed-size items stay together at the left.
    Items->addStretch();
}

// Makes the one action behind a tool button or a menu entry and ties it to the row's handler. The
// window owns it, and the action's address is what the handler receives as its sender.
QAction* TMainForm::CreateAction(const TControlRow& Row)
{
    const QString Text = QString::fromUtf16(Row.Text);
    // Rows without a glyph, such as the symbols, get an empty icon.
    auto* Action =
        new QAction(Row.Glyph != nullptr ? MainMenuImages.Icon(Row.Glyph) : QIcon(), Text, this);
    Action->setObjectName(QLatin1String(Row.Name));
    // Set outright, because a platform may otherwise hide icons in menus.
    Action->setIconVisibleInMenu(true);
    if (Row.Kind != MenuEntry) {
        // Unset, the hint would be the text without its trailing dots.
        Action->setToolTip(Text);
    }
    if (const THandler Click = Row.Click) {
        // The failure boundary: what escapes the handler goes to the error box.
        connect(Action, &QAction::triggered, this,
                [this, Click, Action] { RunGuarded(this, [&] { (this->*Click)(Action); }); });
    }
    return Action;
}

// The button takes its icon and hint from the action, and a click on it triggers that action, so
// the handler is connected in CreateAction alone.
void TMainForm::AddToolButton(const TControlRow& Row, QAction* Action, TPopupMenu* Menu)
{
    auto* ToolButton = new QToolButton(ToolBar);
    ToolButton->setObjectName(QLatin1String(Row.Name));
    ToolButton->setStyle(HintStyle);
    ToolButton->setFixedSize(ItemWidth(Row.Kind), ButtonHeight);
    ToolButton->setAutoRaise(true);
    // A click on the bar leaves the keyboard focus where it was, so typing goes on in the editor
    // after a command.
    ToolButton->setFocusPolicy(Qt::NoFocus);
    ToolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolButton->setIconSize(GlyphSize);
    ToolButton->setDefaultAction(Action);
    // Read after the action has its hint, which is the row's full text with any trailing dots.
    ToolButton->setAccessibleName(Action->toolTip());
    ToolButton->setToolTipDuration(HintDurationMs);
    if (Row.Kind == DropDown) {
        // The arrow part opens the menu and the face triggers the action, as with "QuoteButton",
        // which quotes by its face and offers two more quotes by its arrow.
        ToolButton->setPopupMode(QToolButton::MenuButtonPopup);
        if (Menu != nullptr) {
            ToolButton->setMenu(Menu);
            ForgetHoverWhenMenuCloses(ToolButton, Menu);
        }
        if (Menu != nullptr && Row.Click == nullptr) {
            // A button without a command of its own opens its menu from its main part too,
            // once the click that pressed it is done.
            connect(Action, &QAction::triggered, ToolButton, &QToolButton::showMenu,
                    Qt::QueuedConnection);
        }
    }
    // Appended at the end: the order of calls alone decides where the button stands.
    ToolBar->layout()->addWidget(ToolButton);
}

void TMainForm::AddSeparator(const TControlRow& Row)
{
    auto* Line = new QFrame(ToolBar);
    Line->setObjectName(QLatin1String(Row.Name));
    Line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Line->setFixedSize(ItemWidth(Row.Kind), ButtonHeight);
    ToolBar->layout()->addWidget(Line);
}

// The window owns the menu; setting it on a button in AddToolButton does not pass it over.
TPopupMenu* TMainForm::CreateMenu(const char* Name)
{
    auto* Menu = new TPopupMenu(this);
    Menu->setObjectName(QLatin1String(Name));
    return Menu;
}

// The menu's popup takes the pointer's events while it is open, so the button never hears
// that the pointer left it and would keep its raised frame. When the menu closes, the button
// is told where the pointer is now.
void TMainForm::ForgetHoverWhenMenuCloses(QWidget* Owner, TPopupMenu* Menu)
{
    // The button is the connection's context, so the connection ends with it and the captured
    // pointer is not used after that.
    connect(Menu, &QMenu::aboutToHide, Owner, [Owner] {
        const bool Over = Owner->rect().contains(Owner->mapFromGlobal(QCursor::pos()));
        // Repainted only when the recorded state is wrong; a pointer still over the button keeps
        // the raised frame.
        if (Owner->underMouse() != Over) {
            Owner->setAttribute(Qt::WA_UnderMouse, Over);
            Owner->update();
        }
    });
}

// Every framing command that gets its framer from this window comes through here, so they share
// FramedText. That string lives outside the window object and keeps its value between commands.
void TMainForm::FrameString(const QString& Opening, const QString& Closing)
{
    FrameSelection(*BBMemo, FramedText, Opening, Closing);
}

// Lets the command functions frame the selection without knowing the window. The returned function
// holds the window's address, so it must not outlive the window.
TFrameString TMainForm::Framer()
{
    return
        [this](const QString& Opening, const QString& Closing) { FrameString(Opening, Closing); };
}

void TMainForm::RunTag(const TTagCommand& Tag) { RunTagCommand(*BBMemo, Framer(), Tag); }

// Gives the command a way to ask the user: each question is a dialog over this window, and the
// command supplies its caption, prompt and default.
void TMainForm::RunPrompted(const TPromptedCommand& Command)
{
    const TPromptText Ask = [this](const QString& Caption, const QString& Prompt,
                                   const QString& Default) {
        return PromptText(this, Caption, Prompt, Default);
    };
    RunPromptedCommand(*BBMemo, Framer(), Ask, Command);
}

void TMainForm::RunSnippet(QStringView Snippet) { RunSnippetCommand(*BBMemo, Snippet); }

// Call it only after a load or save has succeeded: the canonical path of a file that does not
// exist is empty, and the text would be marked unchanged without matching a file.
void TMainForm::Remember(const QString& File)
{
    FLastFile = QFileInfo(File).canonicalFilePath();
    // The document tells from here on whether its text is still the file's: its own edits and
    // the commands' mark it changed, and undo back to this text unmarks it.
    BBMemo->document()->setModified(false);
}

// Returns the name of the copy, or an empty string when none was made. An empty editor and a text
// unchanged since the last load or save need no copy.
QString TMainForm::KeepTextBeforeOpen() const
{
    if (BBMemo->HeldLength() == 0 || !BBMemo->document()->isModified()) {
        return QString();
    }
    QList<QByteArray> Bytes;
    // The text is converted piece by piece, so it is not joined into one more long string first.
    BBMemo->EachHeldPiece([&Bytes](QStringView Piece) {
        Bytes.append(Utf8FromEditorText(Piece));
        return true;
    });
    return FReplaced.Keep(QString(), Bytes, FClock());
}

// Copies what a save is about to replace and returns the copy's name, or an empty string when
// there is none. No copy is made of a new file, of the file last opened or saved here, or of one
// above the size limit.
QString TMainForm::KeepFileBeforeSave(const QString& File) const
{
    const QFileInfo Info(File);
    // Canonical paths are compared, so the same file reached through a symbolic link still counts
    // as the last one. Before any load or save FLastFile is empty and equals no existing file's
    // path.
    if (!Info.isFile() || Info.canonicalFilePath() == FLastFile ||
        Info.size() > TReplacedTexts::MostBytes) {
        return QString();
    }
    QFile Replaced(File);
    if (!Replaced.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QList<QByteArray> Bytes;
    while (!Replaced.atEnd()) {
        // Pieces of at most 1,048,576 bytes: a file of 2,621,440 bytes gives two full pieces and
        // one of 524,288.
        Bytes.append(Replaced.read(1 << 20));
        // An empty piece before the end means that reading failed. Leaving here gives up the
        // partial copy and keeps the loop from running forever.
        if (Bytes.last().isEmpty()) {
            return QString();
        }
    }
    // The copy is named after the file without its last suffix: "notes.v2.bbc" gives "notes.v2".
    // For ".bbc" nothing is left before the dot, so the whole name is used.
    return FReplaced.Keep(
        Info.completeBaseName().isEmpty() ? Info.fileName() : Info.completeBaseName(), Bytes,
        FClock());
}

// Done and KeptWhat each hold a %1: the first takes the file's bare name, the second the copy's
// full path, so that the user can find it. Without a copy there is only the first notice.
void TMainForm::TellDone(const QString& Done, const QString& File, const QString& KeptWhat,
                         const QString& Kept)
{
    FNotice->Tell(Done.arg(QFileInfo(File).fileName()));
    if (!Kept.isEmpty()) {
        FNotice->Tell(KeptWhat.arg(QDir::toNativeSeparators(Kept)));
    }
}

// Ask, keep, load, remember, tell. A cancelled dialog changes nothing.
void TMainForm::OpenButtonClick(QObject*)
{
    if (!OpenDialog->Execute()) {
        return;
    }
    const QString File = OpenDialog->FileName;
    // Kept before the editor lets the text go; a copy the open did not need goes again.
    const QString Kept = KeepTextBeforeOpen();
    try {
        LoadDocument(*BBMemo, File);
    } catch (...) {
        if (!Kept.isEmpty()) {
            QFile::remove(Kept);
        }
        // Thrown on to the guard in CreateAction, which shows the message; the steps below are
        // skipped, so the last file and the changed mark stay as they were.
        throw;
    }
    Remember(File);
    TellDone(QStringLiteral("Открыт файл %1"), File, QStringLiteral("Прежний текст сохранён: %1"),
             Kept);
}

// The counterpart of OpenButtonClick, but what is kept is the old content of the chosen file, not
// the editor's text. It has to be read before SaveDocument replaces it.
void TMainForm::SaveButtonClick(QObject*)
{
    if (!SaveDialog->Execute()) {
        return;
    }
    const QString File = SaveDialog->FileName;
    const QString Kept = KeepFileBeforeSave(File);
    try {
        SaveDocument(*BBMemo, File);
    } catch (...) {
        // A failed save leaves the file as it was.
        if (!Kept.isEmpty()) {
            QFile::remove(Kept);
        }
        throw;
    }
    // From here a further save to the same file makes no copy, since its content came from this
    // editor.
    Remember(File);
    TellDone(QStringLiteral("Сохранено: %1"), File,
             QStringLiteral("Прежнее содержимое файла сохранено: %1"), Kept);
}

// The formats and the clock are those given to the constructor, so a caller can fix the date that
// a quote shows.
void TMainForm::QuoteDateClick(QObject*) { RunDatedQuote(*BBMemo, Framer(), FFormats, FClock); }
// The prompted commands differ only in the description they pass to RunPrompted, as the tag
// commands below do with RunTag. None of them needs the sender.
void TMainForm::QuoteNameClick(QObject*) { RunPrompted(PromptedCommands::QuoteName); }
void TMainForm::ImageButtonClick(QObject*) { RunPrompted(PromptedCommands::Image); }
void TMainForm::LinkButtonClick(QObject*) { RunPrompted(PromptedCommands::Link); }
void TMainForm::EMailButtonClick(QObject*) { RunPrompted(PromptedCommands::EMail); }

void TMainForm::CodeButtonClick(QObject*) { RunTag(TagCommands::Code); }
void TMainForm::QuoteButtonClick(QObject*) { RunTag(TagCommands::Quote); }
void TMainForm::BoldClick(QObject*) { RunTag(TagCommands::Bold); }
void TMainForm::BoldItalicButtonClick(QObject*) { RunTag(TagCommands::BoldItalic); }
void TMainForm::ItalicButtonClick(QObject*) { RunTag(TagCommands::Italic); }
void TMainForm::UnderlinedButtonClick(QObject*) { RunTag(TagCommands::Underlined); }
void TMainForm::StrikeButtonClick(QObject*) { RunTag(TagCommands::Strike); }
// Goes through RunSnippet, which gets no framer: FrameString and its remembered text are not
// involved.
void TMainForm::ImhoButtonClick(QObject*) { RunSnippet(SnippetCommands::Imho); }
void TMainForm::PostScriptumButtonClick(QObject*) { RunSnippet(SnippetCommands::PostScriptum); }
void TMainForm::LeftButtonClick(QObject*) { RunTag(TagCommands::Left); }
void TMainForm::CenterButtonClick(QObject*) { RunTag(TagCommands::Center); }
void TMainForm::RightButtonClick(QObject*) { RunTag(TagCommands::Right); }
void TMainForm::ColorButtonClick(QObject*) { RunTag(TagCommands::Color); }
void TMainForm::RedButtonClick(QObject*) { RunTag(TagCommands::Red); }
void TMainForm::GreenButtonClick(QObject*) { RunTag(TagCommands::Green); }
void TMainForm::BlueButtonClick(QObject*) { RunTag(TagCommands::Blue); }
void TMainForm::OrangeButtonClick(QObject*) { RunTag(TagCommands::Orange); }
void TMainForm::YellowButtonClick(QObject*) { RunTag(TagCommands::Yellow); }
void TMainForm::VioletButtonClick(QObject*) { RunTag(TagCommands::Violet); }
void TMainForm::GreyButtonClick(QObject*) { RunTag(TagCommands::Grey); }
void TMainForm::BrownButtonClick(QObject*) { RunTag(TagCommands::Brown); }
void TMainForm::LightGreenButtonClick(QObject*) { RunTag(TagCommands::LightGreen); }
void TMainForm::WhiteButtonClick(QObject*) { RunTag(TagCommands::White); }

// One handler serves all the symbols and learns which one from the sender's caption, so it may be
// connected only to actions whose caption starts with the characters to type and a space.
void TMainForm::SymbolClick(QObject* Sender)
{
    // The characters before the caption's first space: one symbol, or the marks of a pair.
    const QString Marks = qobject_cast<QAction*>(Sender)->text().section(u' ', 0, 0);
    // For "«» кавычки-ёлочки" the marks are "«" and "»"; for "— тире" they are "—" and an empty
    // string. The split counts UTF-16 units, so each symbol in the table must fit in one.
    BBMemo->TypeMarks(Marks.left(1), Marks.mid(1));
}
