/*
 * Builds the editor's window and turns clicks on its tool bar and drop-down menus into edits of
 * the text or into reading and writing a file. Static tables describe the items; CreateMenus and
 * CreateToolBar walk them, make the widgets and store each in the form's member that its row
 * names. A click passes through Run to a small handler, which picks a tag, a snippet, a prompted
 * command or a file action. Commands work on BBMemo, and those that put text around the selection
 * do so through a callback to FrameString.
 */
#include "MainUnit.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

#include "ApplicationTitle.h"
#include "BBMemo.h"
#include "DatedQuote.h"
#include "DocumentDialog.h"
#include "DocumentFiles.h"
#include "DocumentText.h"
#include "FailureDisplay.h"
#include "Framing.h"
#include "HintStyle.h"
#include "PopupMenu.h"
#include "PromptDialog.h"
#include "PromptedCommands.h"
#include "ToolBar.h"

namespace {
// The text that FrameString joined last.
QString FramedText;

constexpr QPoint WindowPosition{217, 255};
constexpr QSize ClientSize{862, 606};
// The sum of the row's parts: 4 above, 22 for a button and 3 below make 29. Change them together.
constexpr int ToolBarHeight = 29;
constexpr QMargins ToolBarMargins{0, 4, 0, 3};
constexpr QSize GlyphSize{16, 16};
constexpr int ButtonHeight = 22;
}  // namespace

enum class TItemKind { Button, DropDown, Separator };

// One row of the tool bar's table. Kind decides which fields are read: a separator uses only Name
// and Separator, the other kinds use everything but Separator. The pointers to members say where
// AddToolItem stores the widget it makes and where it finds the menu.
struct TMainForm::TToolItem {
    const char* Name;
    TItemKind Kind;
    const char16_t* Hint;
    int Glyph;
    THandler Click;
    QToolButton* TMainForm::*Button;
    QFrame* TMainForm::*Separator;
    TPopupMenu* TMainForm::*Menu;
};

// One row of a drop-down menu's table. Entry points to the form's member that receives the
// QAction.
struct TMainForm::TMenuEntry {
    const char* Name;
    const char16_t* Caption;
    int Glyph;
    THandler Click;
    QAction* TMainForm::*Entry;
};

namespace {
// The 16 buttons, 3 drop-downs and 5 separators take 368 + 108 + 40 = 516 of the window's 862
// pixels; the stretch at the row's end takes the rest.
int ItemWidth(TItemKind Kind)
{
    switch (Kind) {
        case TItemKind::Button:
            return 23;
        case TItemKind::DropDown:
            return 36;
        case TItemKind::Separator:
            return 8;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}
}  // namespace

// Name serves twice, as the widget's object name and as the form's member that holds it, so
// renaming the member renames the object too. Click is the bare name of a handler.
#define TOOL_BUTTON(Name, Hint, Glyph, Click)                                                \
    {                                                                                        \
#Name, TItemKind::Button, Hint, Glyph, &TMainForm::Click, &TMainForm::Name, nullptr, \
            nullptr                                                                          \
    }
// Unlike in TOOL_BUTTON, Click and Menu are whole expressions, so that a row can give nullptr for
// either.
#define DROP_DOWN(Name, Hint, Glyph, Click, Menu)                                       \
    {                                                                                   \
#Name, TItemKind::DropDown, Hint, Glyph, Click, &TMainForm::Name, nullptr, Menu \
    }
// The glyph of -1 is never looked up, since AddToolItem returns before it reaches the icon.
#define SEPARATOR(Name)                                                                       \
    {                                                                                         \
#Name, TItemKind::Separator, nullptr, -1, nullptr, nullptr, &TMainForm::Name, nullptr \
    }
#define MENU_ENTRY(Name, Caption, Glyph, Click)                    \
    {                                                              \
#Name, Caption, Glyph, &TMainForm::Click, &TMainForm::Name \
    }

// The tool bar's items from left to right.
static const TMainForm::TToolItem ToolBarItems[] = {
    TOOL_BUTTON(OpenButton, u"Открыть...", 0, OpenButtonClick),
    TOOL_BUTTON(SaveButton, u"Сохранить...", 1, SaveButtonClick),
    SEPARATOR(Separator1),
    TOOL_BUTTON(CodeButton, u"Код", 19, CodeButtonClick),
    DROP_DOWN(QuoteButton, u"Меню цитирования", 2, &TMainForm::QuoteButtonClick,
              &TMainForm::QuoteMenu),
    SEPARATOR(Separator2),
    TOOL_BUTTON(ImageButton, u"Изображение...", 5, ImageButtonClick),
    TOOL_BUTTON(LinkButton, u"Ссылка...", 6, LinkButtonClick),
    TOOL_BUTTON(EMailButton, u"EMail...", 7, EMailButtonClick),
    SEPARATOR(Separator3),
    TOOL_BUTTON(Bold, u"Жирный", 8, BoldClick),
    TOOL_BUTTON(BoldItalicButton, u"Жирный укрсив", 9, BoldItalicButtonClick),
    TOOL_BUTTON(ItalicButton, u"Курсив", 10, ItalicButtonClick),
    TOOL_BUTTON(UnderlinedButton, u"Подчеркнутый", 11, UnderlinedButtonClick),
    TOOL_BUTTON(StrikeButton, u"Зачеркнутый", 12, StrikeButtonClick),
    TOOL_BUTTON(ImhoButton, u"ИМХО", 13, ImhoButtonClick),
    TOOL_BUTTON(PostScriptumButton, u"Постскриптум", 14, PostScriptumButtonClick),
    SEPARATOR(Separator4),
    TOOL_BUTTON(LeftButton, u"По левому краю", 15, LeftButtonClick),
    TOOL_BUTTON(CenterButton, u"По центру", 16, CenterButtonClick),
    TOOL_BUTTON(RightButton, u"По правому краю", 17, RightButtonClick),
    SEPARATOR(Separator5),
    DROP_DOWN(SymbolsButton, u"Символы", 18, nullptr, nullptr),
    DROP_DOWN(ColorButton, u"Цвет", 20, &TMainForm::ColorButtonClick, &TMainForm::ColorsMenu),
};

// The glyph numbers index the image list shared with the tool bar, whose own rows leave out 3, 4
// and 21 to 30 for the menus. An index past the list's end throws.
static const TMainForm::TMenuEntry QuoteMenuEntries[] = {
    MENU_ENTRY(QuoteName, u"Цитата с именем", 3, QuoteNameClick),
    MENU_ENTRY(QuoteDate, u"Цитата с датой", 4, QuoteDateClick),
};

// A new colour needs a row here, a QAction member of the row's name, a handler and a tag for the
// handler to run.
static const TMainForm::TMenuEntry ColorsMenuEntries[] = {
    MENU_ENTRY(RedButton, u"Красный", 21, RedButtonClick),
    MENU_ENTRY(GreenButton, u"Зеленый", 22, GreenButtonClick),
    MENU_ENTRY(BlueButton, u"Синий", 23, BlueButtonClick),
    MENU_ENTRY(OrangeButton, u"Оранжевый", 24, OrangeButtonClick),
    MENU_ENTRY(YellowButton, u"Желтый", 25, YellowButtonClick),
    MENU_ENTRY(VioletButton, u"Фиолетовый", 26, VioletButtonClick),
    MENU_ENTRY(GreyButton, u"Серый", 27, GreyButtonClick),
    MENU_ENTRY(BrownButton, u"Коричневый", 28, BrownButtonClick),
    MENU_ENTRY(LightGreenButton, u"Светло-зеленый", 29, LightGreenButtonClick),
    MENU_ENTRY(WhiteButton, u"Белый", 30, WhiteButtonClick),
};

#undef TOOL_BUTTON
#undef DROP_DOWN
#undef SEPARATOR
#undef MENU_ENTRY

// CustomizeWindowHint switches off the default title bar, so only the parts listed here appear;
// there is no maximize button, in keeping with the fixed size.
TMainForm::TMainForm(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ApplicationTitle);
    setWindowIcon(MainIcon());
    setFixedSize(ClientSize);
    move(WindowPosition);

    // QWidget::setStyle does not take ownership of a style, so the form becomes its parent. It
    // must exist before CreateToolBar, which gives it to the buttons.
    HintStyle = new THintStyle;
    HintStyle->setParent(this);

    // Two dialogs, so that opening and saving each remember their own last name and filter.
    OpenDialog = new TDocumentDialog(this, QFileDialog::AcceptOpen);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    SaveDialog = new TDocumentDialog(this, QFileDialog::AcceptSave);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    // The menus come first: AddToolItem reads the menu members while it builds the drop-down
    // buttons.
    CreateMenus();
    CreateToolBar();

    BBMemo = new TBBMemo(this);
    BBMemo->setObjectName(QStringLiteral("BBMemo"));
    BBMemo->setAccessibleName(QStringLiteral("Текст сообщения"));

    // With no margins or spacing the editor gets all the height below the tool bar: 606 - 29 = 577
    // pixels.
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(ToolBar);
    Layout->addWidget(BBMemo);
    BBMemo->setFocus();
}

void TMainForm::CreateMenus()
{
    QuoteMenu = new TPopupMenu(this);
    QuoteMenu->setObjectName(QStringLiteral("QuoteMenu"));
    FillMenu(QuoteMenu, std::begin(QuoteMenuEntries), std::end(QuoteMenuEntries));
    ColorsMenu = new TPopupMenu(this);
    ColorsMenu->setObjectName(QStringLiteral("ColorsMenu"));
    FillMenu(ColorsMenu, std::begin(ColorsMenuEntries), std::end(ColorsMenuEntries));
    SymbolsMenu = new TPopupMenu(this);
    SymbolsMenu->setObjectName(QStringLiteral("SymbolsMenu"));
}

void TMainForm::FillMenu(TPopupMenu* Menu, const TMenuEntry* First, const TMenuEntry* Last)
{
    for (const TMenuEntry* Entry = First; Entry != Last; ++Entry) {
        QAction* Action =
            Menu->addAction(MainMenuImages.Icon(Entry->Glyph), QString::fromUtf16(Entry->Caption));
        Action->setObjectName(QLatin1String(Entry->Name));
        Action->setIconVisibleInMenu(true);
        const THandler Click = Entry->Click;
        // The handler and the action are captured by value, because the loop's variables are gone
        // by the time the entry is chosen. The form as context ends the connection when it is
        // destroyed.
        connect(Action, &QAction::triggered, this, [this, Click, Action] { Run(Click, Action); });
        this->*(Entry->Entry) = Action;
    }
}

void TMainForm::CreateToolBar()
{
    ToolBar = new TToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setAccessibleName(QStringLiteral("Панель инструментов"));
    ToolBar->setFixedHeight(ToolBarHeight);
    auto* Row = new QHBoxLayout(ToolBar);
    Row->setContentsMargins(ToolBarMargins);
    Row->setSpacing(0);
    for (const TToolItem& Item : ToolBarItems) {
        AddToolItem(Item);
    }
    Row->addStretch();
}

// Makes one widget from its row, appends it to the row's layout and stores it in the member the
// row names. The order of the calls is therefore the order on screen.
void TMainForm::AddToolItem(const TToolItem& Item)
{
    const QSize Size(ItemWidth(Item.Kind), ButtonHeight);
    if (Item.Kind == TItemKind::Separator) {
        auto* Separator = new QFrame(ToolBar);
        Separator->setObjectName(QLatin1String(Item.Name));
        Separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        Separator->setFixedSize(Size);
        ToolBar->layout()->addWidget(Separator);
        this->*(Item.Separator) = Separator;
        return;
    }
    auto* Button = new QToolButton(ToolBar);
    Button->setObjectName(QLatin1String(Item.Name));
    Button->setStyle(HintStyle);
    Button->setFixedSize(Size);
    Button->setAutoRaise(true);
    // Without focus of its own a clicked button leaves the keyboard in the editor, so typing can
    // go on right after a command.
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Button->setIconSize(GlyphSize);
    Button->setIcon(MainMenuImages.Icon(Item.Glyph));
    Button->setToolTip(QString::fromUtf16(Item.Hint));
    Button->setAccessibleName(Button->toolTip());
    Button->setToolTipDuration(HintDurationMs);
    if (Item.Kind == TItemKind::DropDown) {
        // The button has two parts: its face emits clicked and runs Click, its arrow opens the
        // menu. The face of ColorButton runs TTag::Color, while its arrow offers the ten colours.
        Button->setPopupMode(QToolButton::MenuButtonPopup);
        if (Item.Menu != nullptr) {
            Button->setMenu(this->*(Item.Menu));
            // Must follow setMenu, as it connects to the menu that the button has by then.
            ForgetHoverWhenMenuCloses(Button);
        }
    }
    if (Item.Click != nullptr) {
        const THandler Click = Item.Click;
        connect(Button, &QToolButton::clicked, this, [this, Click, Button] { Run(Click, Button); });
    }
    ToolBar->layout()->addWidget(Button);
    this->*(Item.Button) = Button;
}

// The menu's popup takes the pointer's events while it is open, so the button never hears
// that the pointer left it and would keep its raised frame. When the menu closes, the button
// is told where the pointer is now.
void TMainForm::ForgetHoverWhenMenuCloses(QToolButton* Button)
{
    connect(Button->menu(), &QMenu::aboutToHide, Button, [Button] {
        const bool Over = Button->rect().contains(Button->mapFromGlobal(QCursor::pos()));
        // underMouse reads the very attribute set below. Setting it does not repaint the button,
        // hence the update.
        if (Button->underMouse() != Over) {
            Button->setAttribute(Qt::WA_UnderMouse, Over);
            Button->update();
        }
    });
}

// The one way from a click to a handler. ReadDocument and WriteDocument throw EFailure, and Qt
// does not support exceptions that leave a slot, so a handler connected directly would bypass
// RunGuarded.
void TMainForm::Run(THandler Handler, QObject* Sender)
{
    RunGuarded(this, [this, Handler, Sender] { (this->*Handler)(Sender); });
}

// FramedText lives at file level, so it outlasts the call and is shared by all forms of the
// process.
void TMainForm::FrameString(const QString& Opening, const QString& Closing)
{
    FrameSelection(*BBMemo, FramedText, Opening, Closing);
}

// The callback holds a bare pointer to the form and must not be kept beyond the form's life.
TFrameString TMainForm::Framer()
{
    return
        [this](const QString& Opening, const QString& Closing) { FrameString(Opening, Closing); };
}

void TMainForm::RunTag(TTag Tag) { RunTagCommand(*BBMemo, Framer(), TagCommand(Tag)); }

// The command gets its questions answered through Ask, which puts this form behind the prompt as
// its parent; the command itself needs to know of no window.
void TMainForm::RunPrompted(const TPromptedCommand& Command)
{
    const TPromptText Ask = [this](const QString& Caption, const QString& Prompt,
                                   const QString& Default) {
        return PromptText(this, Caption, Prompt, Default);
    };
    RunPromptedCommand(*BBMemo, Framer(), Ask, Command);
}

// A snippet takes no framer, so FramedText stays as the last framing command left it.
void TMainForm::RunSnippet(TSnippet Snippet)
{
    RunSnippetCommand(*BBMemo, SnippetCommand(Snippet));
}

// A cancelled dialog changes nothing. An accepted name stays in the dialog even if loading it then
// fails, and is offered again next time.
void TMainForm::OpenButtonClick(QObject*)
{
    if (OpenDialog->Execute()) {
        LoadDocument(OpenDialog->FileName);
    }
}

void TMainForm::SaveButtonClick(QObject*)
{
    if (SaveDialog->Execute()) {
        SaveDocument(SaveDialog->FileName);
    }
}

// The file is read and decoded in full before the editor is touched, so a failed read leaves the
// present text in place.
void TMainForm::LoadDocument(const QString& FileName)
{
    BBMemo->ReplaceWholeText(ReadDocument(FileName));
}

// Encoding ends before WriteDocument starts; if it throws, the file on disk has not been touched.
void TMainForm::SaveDocument(const QString& FileName)
{
    // Encoded straight from the editor's own text: for a huge post this spares a copy of
    // it with CR LF, and writes the same bytes.
    WriteDocument(FileName, EncodeDocument(BBMemo->EditorText()));
}

// The date needs RegionalFormats and Clock, which RunTag and RunPrompted do not pass on, so this
// handler calls its command directly.
void TMainForm::QuoteDateClick(QObject*)
{
    RunDatedQuote(*BBMemo, Framer(), RegionalFormats, Clock);
}
void TMainForm::QuoteNameClick(QObject*) { RunPrompted(PromptedCommands::QuoteName); }
void TMainForm::ImageButtonClick(QObject*) { RunPrompted(PromptedCommands::Image); }
void TMainForm::LinkButtonClick(QObject*) { RunPrompted(PromptedCommands::Link); }
void TMainForm::EMailButtonClick(QObject*) { RunPrompted(PromptedCommands::EMail); }

// The handlers share one signature so that the tables can hold them all; none of them uses the
// sender it is given.
void TMainForm::CodeButtonClick(QObject*) { RunTag(TTag::Code); }
void TMainForm::QuoteButtonClick(QObject*) { RunTag(TTag::Quote); }
void TMainForm::BoldClick(QObject*) { RunTag(TTag::Bold); }
void TMainForm::BoldItalicButtonClick(QObject*) { RunTag(TTag::BoldItalic); }
void TMainForm::ItalicButtonClick(QObject*) { RunTag(TTag::Italic); }
void TMainForm::UnderlinedButtonClick(QObject*) { RunTag(TTag::Underlined); }
void TMainForm::StrikeButtonClick(QObject*) { RunTag(TTag::Strike); }
// This and the next handler insert snippets, though their buttons stand among those for tags.
void TMainForm::ImhoButtonClick(QObject*) { RunSnippet(TSnippet::Imho); }
void TMainForm::PostScriptumButtonClick(QObject*) { RunSnippet(TSnippet::PostScriptum); }
void TMainForm::LeftButtonClick(QObject*) { RunTag(TTag::Left); }
void TMainForm::CenterButtonClick(QObject*) { RunTag(TTag::Center); }
void TMainForm::RightButtonClick(QObject*) { RunTag(TTag::Right); }
void TMainForm::ColorButtonClick(QObject*) { RunTag(TTag::Color); }
// From here on the handlers belong to entries of ColorsMenu: despite their names, RedButton and
// the rest are menu actions, not tool buttons.
void TMainForm::RedButtonClick(QObject*) { RunTag(TTag::Red); }
void TMainForm::GreenButtonClick(QObject*) { RunTag(TTag::Green); }
void TMainForm::BlueButtonClick(QObject*) { RunTag(TTag::Blue); }
void TMainForm::OrangeButtonClick(QObject*) { RunTag(TTag::Orange); }
void TMainForm::YellowButtonClick(QObject*) { RunTag(TTag::Yellow); }
void TMainForm::VioletButtonClick(QObject*) { RunTag(TTag::Violet); }
void TMainForm::GreyButtonClick(QObject*) { RunTag(TTag::Grey); }
void TMainForm::BrownButtonClick(QObject*) { RunTag(TTag::Brown); }
void TMainForm::LightGreenButtonClick(QObject*) { RunTag(TTag::LightGreen); }
void TMainForm::WhiteButtonClick(QObject*) { RunTag(TTag::White); }
