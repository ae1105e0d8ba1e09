// The main window as the user meets it: layout, tool bar, hints, drop-down menus, focus,
// and closing.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Accessibility.h"
#include "BBMemo.h"
#include "EditorState.h"
#include "HeardNotices.h"
#include "InstanceWindows.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "Notice.h"
#include "PlatformTexts.h"
#include "PopupMenu.h"
#include "PromptDialog.h"
#include "TestMain.h"
#include "ToolBar.h"
#include "WindowPlacement.h"

using EditorState::Get;
using EditorState::Set;

namespace {
struct TExpectedItem {
    const char* Name;
    int Width;
    const char16_t* Hint;
};

const TExpectedItem ExpectedToolBar[] = {
    {"OpenButton", 23, u"Открыть..."},
    {"SaveButton", 23, u"Сохранить..."},
    {"Separator1", 8, nullptr},
    {"CodeButton", 23, u"Код"},
    {"QuoteButton", 36, u"Меню цитирования"},
    {"Separator2", 8, nullptr},
    {"ImageButton", 23, u"Изображение..."},
    {"LinkButton", 23, u"Ссылка..."},
    {"EMailButton", 23, u"EMail..."},
    {"Separator3", 8, nullptr},
    {"Bold", 23, u"Жирный"},
    {"BoldItalicButton", 23, u"Жирный укрсив"},
    {"ItalicButton", 23, u"Курсив"},
    {"UnderlinedButton", 23, u"Подчеркнутый"},
    {"StrikeButton", 23, u"Зачеркнутый"},
    {"ImhoButton", 23, u"ИМХО"},
    {"PostScriptumButton", 23, u"Постскриптум"},
    {"Separator4", 8, nullptr},
    {"LeftButton", 23, u"По левому краю"},
    {"CenterButton", 23, u"По центру"},
    {"RightButton", 23, u"По правому краю"},
    {"Separator5", 8, nullptr},
    {"SymbolsButton", 36, u"Символы"},
    {"ColorButton", 36, u"Цвет"},
};

// Each control that shows a glyph, and the glyph's own SVG file.
const std::pair<const char*, const char*> ExpectedGlyphs[] = {
    {"OpenButton", "open"},
    {"SaveButton", "save"},
    {"CodeButton", "code"},
    {"QuoteButton", "quote"},
    {"QuoteName", "quote-name"},
    {"QuoteDate", "quote-date"},
    {"ImageButton", "image"},
    {"LinkButton", "link"},
    {"EMailButton", "email"},
    {"Bold", "bold"},
    {"BoldItalicButton", "bold-italic"},
    {"ItalicButton", "italic"},
    {"UnderlinedButton", "underlined"},
    {"StrikeButton", "strike"},
    {"ImhoButton", "imho"},
    {"PostScriptumButton", "postscript"},
    {"LeftButton", "left"},
    {"CenterButton", "center"},
    {"RightButton", "right"},
    {"SymbolsButton", "symbols"},
    {"ColorButton", "color"},
    {"RedButton", "color-red"},
    {"GreenButton", "color-green"},
    {"BlueButton", "color-blue"},
    {"OrangeButton", "color-orange"},
    {"YellowButton", "color-yellow"},
    {"VioletButton", "color-violet"},
    {"GreyButton", "color-grey"},
    {"BrownButton", "color-brown"},
    {"LightGreenButton", "color-lightgreen"},
    {"WhiteButton", "color-white"},
};

// The symbols menu from top to bottom: each entry's name and caption; a separator has none.
const std::pair<const char*, const char16_t*> ExpectedSymbols[] = {
    {"GuillemetsSymbol", u"«» кавычки-ёлочки"},
    {"LowQuotesSymbol", u"„“ кавычки-лапки"},
    {"SymbolsSeparator1", nullptr},
    {"EmDashSymbol", u"— тире"},
    {"EnDashSymbol", u"– короткое тире"},
    {"EllipsisSymbol", u"… многоточие"},
    {"SymbolsSeparator2", nullptr},
    {"NumeroSymbol", u"№ номер"},
    {"SectionSymbol", u"§ параграф"},
    {"DegreeSymbol", u"° градус"},
    {"PlusMinusSymbol", u"± плюс-минус"},
    {"TimesSymbol", u"× знак умножения"},
    {"AlmostEqualSymbol", u"≈ примерно равно"},
    {"NotEqualSymbol", u"≠ не равно"},
    {"LessOrEqualSymbol", u"≤ меньше или равно"},
    {"GreaterOrEqualSymbol", u"≥ больше или равно"},
    {"RightArrowSymbol", u"→ стрелка вправо"},
    {"LeftArrowSymbol", u"← стрелка влево"},
    {"UpArrowSymbol", u"↑ стрелка вверх"},
    {"DownArrowSymbol", u"↓ стрелка вниз"},
    {"BulletSymbol", u"• маркер списка"},
    {"HalfSymbol", u"½ одна вторая"},
    {"QuarterSymbol", u"¼ одна четвёртая"},
    {"ThreeQuartersSymbol", u"¾ три четверти"},
    {"SquaredSymbol", u"² в квадрате"},
    {"CubedSymbol", u"³ в кубе"},
    {"SymbolsSeparator3", nullptr},
    {"RoubleSymbol", u"₽ рубль"},
    {"EuroSymbol", u"€ евро"},
    {"DollarSymbol", u"$ доллар"},
    {"PoundSymbol", u"£ фунт стерлингов"},
    {"YenSymbol", u"¥ иена"},
    {"CopyrightSymbol", u"© знак авторского права"},
    {"RegisteredSymbol", u"® зарегистрированный знак"},
    {"TrademarkSymbol", u"™ товарный знак"},
};

// The captions of the symbols menu's entries, in order.
QStringList SymbolCaptions()
{
    QStringList Captions;
    for (const auto& [Name, Caption] : ExpectedSymbols) {
        if (Caption != nullptr) {
            Captions << QString::fromUtf16(Caption);
        }
    }
    return Captions;
}

// The glyph of the tool button or menu entry of that name.
QIcon IconOf(const TMainForm* Form, const QString& Control)
{
    if (const auto* Button = Form->findChild<QToolButton*>(Control)) {
        return Button->icon();
    }
    if (const auto* Entry = Form->findChild<QAction*>(Control)) {
        return Entry->icon();
    }
    return QIcon();
}

// The SVG file drawn at 16 by 16 device-independent pixels on a transparent ground, at the
// screen's pixel ratio as icons are.
QImage RenderedSvg(const QString& File)
{
    const qreal Ratio = qApp->devicePixelRatio();
    QImage Image(QSize(16, 16) * Ratio, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QSvgRenderer Renderer(File);
    QPainter Painter(&Image);
    Renderer.render(&Painter);
    Painter.end();
    Image.setDevicePixelRatio(Ratio);
    return Image;
}

// A dark palette as dark themes give it: light text on dark grey.
QPalette DarkPalette()
{
    QPalette Dark;
    Dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    Dark.setColor(QPalette::WindowText, Qt::white);
    Dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    Dark.setColor(QPalette::Text, Qt::white);
    Dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    Dark.setColor(QPalette::ButtonText, Qt::white);
    return Dark;
}

double Luminance(const QColor& Colour)
{
    const auto Linear = [](double Channel) {
        return Channel <= 0.03928 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
           0.0722 * Linear(Colour.blueF());
}

double ContrastRatio(const QColor& One, const QColor& Other)
{
    const double Lighter = std::max(Luminance(One), Luminance(Other));
    const double Darker = std::min(Luminance(One), Luminance(Other));
    return (Lighter + 0.05) / (Darker + 0.05);
}

// The contrast of a glyph's ink with the ground it is drawn on: each mostly opaque pixel,
// composed over the ground, against the ground; the figure that a tenth of the ink reaches,
// so that the glyph's strongest strokes, not one or two pixels, decide. A glyph may have
// fills close to the ground (a blue square with a white letter on dark grey) as long as its
// strokes stand out.
double InkContrast(const QImage& Glyph, const QColor& Ground)
{
    std::vector<double> Ink;
    for (int Y = 0; Y < Glyph.height(); ++Y) {
        for (int X = 0; X < Glyph.width(); ++X) {
            const QColor Pixel = Glyph.pixelColor(X, Y);
            if (Pixel.alphaF() < 0.5) {
                continue;
            }
            const double Alpha = Pixel.alphaF();
            const QColor Over =
                QColor::fromRgbF(float(Pixel.redF() * Alpha + Ground.redF() * (1 - Alpha)),
                                 float(Pixel.greenF() * Alpha + Ground.greenF() * (1 - Alpha)),
                                 float(Pixel.blueF() * Alpha + Ground.blueF() * (1 - Alpha)));
            Ink.push_back(ContrastRatio(Over, Ground));
        }
    }
    if (Ink.empty()) {
        return 0;
    }
    std::sort(Ink.begin(), Ink.end(), std::greater<>());
    return Ink[Ink.size() / 10];
}

// True when the image shows the glyph somewhere inside Area (in device-independent pixels):
// at some place, the glyph's opaque pixels are all but a few the image's own.
bool ShowsGlyph(const QImage& Shown, const QRect& Area, const QIcon& Glyph)
{
    const qreal Ratio = Shown.devicePixelRatio();
    const QImage Drawn = Glyph.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage Image = Shown.convertToFormat(QImage::Format_ARGB32);
    const QRect Device(Area.topLeft() * Ratio, Area.size() * Ratio);
    QList<QPoint> Opaque;
    for (int Y = 0; Y < Drawn.height(); ++Y) {
        for (int X = 0; X < Drawn.width(); ++X) {
            if (qAlpha(Drawn.pixel(X, Y)) == 255) {
                Opaque << QPoint(X, Y);
            }
        }
    }
    const auto Close = [](QRgb One, QRgb Other) {
        return qAbs(qRed(One) - qRed(Other)) + qAbs(qGreen(One) - qGreen(Other)) +
                   qAbs(qBlue(One) - qBlue(Other)) <=
               24;
    };
    for (int Top = Device.top(); Top + Drawn.height() <= Device.bottom() + 1; ++Top) {
        for (int Left = Device.left(); Left + Drawn.width() <= Device.right() + 1; ++Left) {
            const qsizetype Matching = std::count_if(Opaque.begin(), Opaque.end(), [&](QPoint At) {
                return Close(Image.pixel(Left + At.x(), Top + At.y()), Drawn.pixel(At));
            });
            if (Opaque.size() >= 8 && Matching * 10 >= Opaque.size() * 9) {
                return true;
            }
        }
    }
    return false;
}

QPoint MainPart(const QToolButton* Button) { return {4, Button->height() / 2}; }
QPoint ArrowPart(const QToolButton* Button) { return {Button->width() - 3, Button->height() / 2}; }

// True when the icon draws something at 16 by 16: its SVG was found and rendered.
bool Draws(const QIcon& Icon)
{
    const QImage Image = Icon.pixmap(16, 16).toImage();
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            if (qAlpha(Image.pixel(X, Y)) != 0) {
                return true;
            }
        }
    }
    return false;
}
}  // namespace

class TMainFormTest : public MainFormDriver::TMainFormTestCase {
    Q_OBJECT

private:
    QToolButton* ToolButton(const char* Name) const { return MainFormDriver::Button(Form, Name); }
    QAction* Entry(const char* Name) const { return MainFormDriver::Action(Form, Name); }
    QMenu* MenuNamed(const char* Name) const { return MainFormDriver::Menu(Form, Name); }

    // Presses the arrow of the drop-down button; While runs with the menu open, which is
    // then closed unless While closed it.
    void WithMenuOpen(QToolButton* Button, const std::function<void(QMenu*)>& While)
    {
        bool Opened = false;
        QTimer::singleShot(0, this, [&] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            Opened = Menu != nullptr;
            if (Menu != nullptr) {
                While(Menu);
                if (Menu->isVisible()) {
                    Menu->close();
                }
            }
        });
        QTest::mousePress(Button, Qt::LeftButton, {}, ArrowPart(Button));
        QTRY_VERIFY(Opened);
        QTest::mouseRelease(Button, Qt::LeftButton, {}, ArrowPart(Button));
    }

private slots:
    // As the program does before it makes its window.
    void initTestCase() { InstallAccessibility(); }

    void init()
    {
        TMainFormTestCase::init();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }

    void windowLayout()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("BB Tagsmith v 0.1"));
        // Run by CTest, the screen holds the described place and size.
        const QRect Described(QPoint(217, 255), QSize(862, 606));
        if (Form->screen()->availableGeometry().contains(Described)) {
            QCOMPARE(Form->size(), Described.size());
            QCOMPARE(Form->pos(), Described.topLeft());
        } else {
            QVERIFY(Form->screen()->availableGeometry().contains(Form->frameGeometry()));
        }
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(Form->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(Form->findChild<QWidget*>("ToolBar")->geometry(), QRect(0, 0, Form->width(), 29));
        QCOMPARE(Form->Memo().geometry(), QRect(0, 29, Form->width(), Form->height() - 29));
        QCOMPARE(QApplication::focusWidget(), &Form->Memo());
        QCOMPARE(Form->Memo().lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(Form->Memo().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form->Memo().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("Available");
        QTest::addColumn<QRect>("Placed");
        // The described frame: the place, and the size with a title bar of 30 pixels and
        // borders of 1.
        const QRect Described(217, 255, 864, 637);
        QTest::newRow("1920 by 1080: as described") << QRect(0, 0, 1920, 1040) << Described;
        QTest::newRow("1366 by 768: moved up")
            << QRect(0, 0, 1366, 740) << QRect(217, 103, 864, 637);
        QTest::newRow("1280 by 900 at scale 2: as large as the area")
            << QRect(0, 0, 640, 436) << QRect(0, 0, 640, 436);
        QTest::newRow("800 by 600: as large as the area")
            << QRect(0, 0, 800, 572) << QRect(0, 0, 800, 572);
        QTest::newRow("a panel on the left and top") << QRect(48, 32, 1872, 1048) << Described;
        QTest::newRow("a panel at the top, moved back up from the bottom edge")
            << QRect(0, 60, 1280, 700) << QRect(217, 123, 864, 637);
        QTest::newRow("a second screen on the right")
            << QRect(1920, 0, 1366, 740) << QRect(1920, 103, 864, 637);
    }

    // The frame keeps the described place and size wherever they fit in the screen's
    // available area, and is all on the screen everywhere.
    void placement()
    {
        QFETCH(QRect, Available);
        QFETCH(QRect, Placed);
        const QRect Fitted = FittedFrame(QRect(217, 255, 864, 637), Available);
        QCOMPARE(Fitted, Placed);
        QVERIFY(Available.contains(Fitted));
    }

    void cascade_data()
    {
        QTest::addColumn<QList<QPoint>>("Taken");
        QTest::addColumn<QRect>("Available");
        QTest::addColumn<QPoint>("Placed");
        const QRect Screen(0, 0, 1920, 1080);
        QTest::newRow("no other window") << QList<QPoint>() << Screen << QPoint(217, 255);
        QTest::newRow("another elsewhere") << QList<QPoint>{{0, 0}} << Screen << QPoint(217, 255);
        QTest::newRow("another at the place")
            << QList<QPoint>{{217, 255}} << Screen << QPoint(247, 285);
        QTest::newRow("two cascaded already")
            << QList<QPoint>{{247, 285}, {217, 255}} << Screen << QPoint(277, 315);
        // From the far edge back to the area's corner, a panel at the top and left kept clear.
        QTest::newRow("a cascade that would leave the area")
            << QList<QPoint>{{217, 255}} << QRect(48, 32, 1050, 900) << QPoint(48, 32);
        QTest::newRow("the area's corner taken too")
            << QList<QPoint>{{217, 255}, {48, 32}} << QRect(48, 32, 1050, 900) << QPoint(78, 62);
    }

    // A window whose place another instance's window has already is cascaded down and right
    // by a title bar's height, within the screen's available area.
    void cascade()
    {
        QFETCH(QList<QPoint>, Taken);
        QFETCH(QRect, Available);
        QFETCH(QPoint, Placed);
        const QRect Fitted = FittedFrame(QRect(217, 255, 864, 637), Available);
        const QRect Frame = CascadedFrame(Fitted, Taken, 30, Available);
        QCOMPARE(Frame.topLeft(), Placed);
        QCOMPARE(Frame.size(), Fitted.size());
        QVERIFY(Available.contains(Frame));
    }

    // Two running instances' windows are not at the same place; the place of an instance
    // that has ended is forgotten.
    void secondInstanceCascaded()
    {
        QTemporaryDir Data;
        const QString Folder = Data.path() + "/windows";
        auto First = std::make_unique<TInstanceWindows>(Folder);
        First->At(Form->frameGeometry().topLeft());
        TInstanceWindows Second(Folder);
        QCOMPARE(Second.OthersAt(), QList<QPoint>{Form->frameGeometry().topLeft()});
        TMainForm* Other = MainFormDriver::ShownForm();
        const auto Close = qScopeGuard([Other] { delete Other; });
        Other->StandClearOf(Second.OthersAt());
        // A title bar's height down and right: offscreen's frame is 2 pixels high.
        const int Step = Form->geometry().top() - Form->frameGeometry().top();
        QTRY_COMPARE_WITH_TIMEOUT(Other->frameGeometry().topLeft(),
                                  Form->frameGeometry().topLeft() + QPoint(Step, Step), 5000);
        First.reset();
        QCOMPARE(Second.OthersAt(), QList<QPoint>());
        QCOMPARE(QDir(Folder).entryList(QDir::Files).size(), 1);
    }

    void toolBarItems()
    {
        const QLayout* Row = Form->findChild<QWidget*>("ToolBar")->layout();
        int Left = 0;
        for (int I = 0; I < int(std::size(ExpectedToolBar)); ++I) {
            const TExpectedItem& Expected = ExpectedToolBar[I];
            const QWidget* Item = Row->itemAt(I)->widget();
            QVERIFY(Item != nullptr);
            QCOMPARE(Item->objectName(), QLatin1String(Expected.Name));
            QCOMPARE(Item->x(), Left);
            QCOMPARE(Item->width(), Expected.Width);
            QCOMPARE(Item->focusPolicy(), Qt::NoFocus);
            Left += Expected.Width;
            const auto* Button = qobject_cast<const QToolButton*>(Item);
            QCOMPARE(Button != nullptr, Expected.Hint != nullptr);
            if (Button != nullptr) {
                QCOMPARE(Button->toolTip(), QString::fromUtf16(Expected.Hint));
                QCOMPARE(Button->toolTipDuration(), 2500);
                QCOMPARE(
                    Button->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, Button),
                    500);
                QCOMPARE(Button->popupMode() == QToolButton::MenuButtonPopup, Expected.Width == 36);
                QVERIFY2(Draws(Button->icon()), Expected.Name);
            }
        }
        QCOMPARE(Left, 516);
        QCOMPARE(ToolButton("QuoteButton")->menu(), MenuNamed("QuoteMenu"));
        QCOMPARE(ToolButton("ColorButton")->menu(), MenuNamed("ColorsMenu"));
        QCOMPARE(ToolButton("SymbolsButton")->menu(), MenuNamed("SymbolsMenu"));
    }

    void menuEntries()
    {
        const auto Captions = [](const QMenu* Menu) {
            QStringList List;
            for (const QAction* Action : Menu->actions()) {
                List << Action->text();
                if (!Draws(Action->icon())) {
                    List << QStringLiteral("(no glyph)");
                }
            }
            return List;
        };
        QCOMPARE(Captions(MenuNamed("QuoteMenu")), QStringList({QStringLiteral("Цитата с именем"),
                                                                QStringLiteral("Цитата с датой")}));
        QCOMPARE(Captions(MenuNamed("ColorsMenu")),
                 QStringList({QStringLiteral("Красный"), QStringLiteral("Зеленый"),
                              QStringLiteral("Синий"), QStringLiteral("Оранжевый"),
                              QStringLiteral("Желтый"), QStringLiteral("Фиолетовый"),
                              QStringLiteral("Серый"), QStringLiteral("Коричневый"),
                              QStringLiteral("Светло-зеленый"), QStringLiteral("Белый")}));
        QStringList Symbols;
        for (const QAction* Action : MenuNamed("SymbolsMenu")->actions()) {
            Symbols << (Action->isSeparator() ? QString() : Action->text());
            QVERIFY(Action->isEnabled() && Action->shortcut().isEmpty());
            QVERIFY(!Action->text().contains(u'&'));
        }
        QStringList Expected;
        for (const auto& [Name, Caption] : ExpectedSymbols) {
            Expected << (Caption != nullptr ? QString::fromUtf16(Caption) : QString());
        }
        QCOMPARE(Symbols, Expected);
    }

    // The window's icon is the program's, given once its first frame is drawn: drawn at every
    // size an X server is given, it would delay that frame.
    void iconFollowsFirstFrame()
    {
        TMainForm Window(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        const auto Icon = [&] {
            return Window.windowIcon().pixmap(16, 16).toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
        };
        const QImage Program = RenderedSvg(":/tagsmith.svg");
        Window.show();
        QVERIFY(Icon() != Program);
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        QTRY_COMPARE_WITH_TIMEOUT(Icon(), Program, 5000);
    }

    // An open menu shows each entry's glyph beside its caption.
    void menuShowsGlyphs()
    {
        for (const char* Button : {"QuoteButton", "ColorButton"}) {
            WithMenuOpen(ToolButton(Button), [](QMenu* Menu) {
                const QImage Shown = Menu->grab().toImage();
                for (QAction* Entry : Menu->actions()) {
                    QVERIFY2(ShowsGlyph(Shown, Menu->actionGeometry(Entry), Entry->icon()),
                             qPrintable(Entry->objectName()));
                }
            });
        }
    }

    void glyphIdentity_data()
    {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Glyph");
        for (const auto& [Control, Glyph] : ExpectedGlyphs) {
            QTest::newRow(Control) << Control << Glyph;
        }
    }

    // Each control shows its own glyph: its icon, drawn, is its SVG file, drawn.
    void glyphIdentity()
    {
        QFETCH(QString, Control);
        QFETCH(QString, Glyph);
        const QIcon Icon = IconOf(Form, Control);
        QVERIFY(!Icon.isNull());
        const QImage Shown =
            Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(Shown, RenderedSvg(":/glyphs/" + Glyph + ".svg"));
    }

    // The glyph files are the glyphs of the controls, each shown by one control.
    void everyGlyphFileShown()
    {
        QStringList Shown;
        for (const auto& [Control, Glyph] : ExpectedGlyphs) {
            Shown << QString(Glyph) + ".svg";
        }
        Shown.sort();
        QCOMPARE(QDir(":/glyphs").entryList(QDir::Files, QDir::Name), Shown);
    }

    // A hint shows when the pointer rests on a button.
    void hintShows()
    {
        // Moved through the window, which Qt scales like a real pointer's position; the
        // widget's overload sets the cursor's position, which is unscaled on some platforms.
        QTest::mouseMove(Form->windowHandle(),
                         ToolButton("Bold")->mapTo(Form, MainPart(ToolButton("Bold"))));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Жирный"));
    }

    // The main part runs the command and opens no menu; the arrow opens the menu and runs
    // nothing until an entry is chosen.
    void dropDownSplit()
    {
        Set(Form->Memo(), QStringLiteral("x|"));
        QTest::mouseClick(ToolButton("QuoteButton"), Qt::LeftButton, {},
                          MainPart(ToolButton("QuoteButton")));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(Get(Form->Memo()), QStringLiteral("[quote][/quote]\r\n|x"));

        WithMenuOpen(ToolButton("ColorButton"), [&](QMenu* Menu) {
            QCOMPARE(Menu, MenuNamed("ColorsMenu"));
            QCOMPARE(Get(Form->Memo()), QStringLiteral("[quote][/quote]\r\n|x"));
        });
        QCOMPARE(Get(Form->Memo()), QStringLiteral("[quote][/quote]\r\n|x"));
    }

    void colourEntryChosen_data()
    {
        QTest::addColumn<QString>("Entry");
        QTest::addColumn<QString>("Framed");
        const std::pair<const char*, const char*> Colours[] = {
            {"RedButton", "red"},
            {"GreenButton", "green"},
            {"BlueButton", "blue"},
            {"OrangeButton", "orange"},
            {"YellowButton", "yellow"},
            {"VioletButton", "purple"},
            {"GreyButton", "gray"},
            {"BrownButton", "brown"},
            {"LightGreenButton", "Lawngreen"},
            {"WhiteButton", "White"},
        };
        for (const auto& [Entry, Colour] : Colours) {
            QTest::newRow(Entry) << Entry << QString("[color=%1]word[/color]|").arg(Colour);
        }
    }

    // Each colour entry, clicked in the open menu, frames the selection in its own colour.
    void colourEntryChosen()
    {
        QFETCH(QString, Entry);
        QFETCH(QString, Framed);
        Set(Form->Memo(), "^word|");
        WithMenuOpen(ToolButton("ColorButton"), [&](QMenu* Menu) {
            QTest::mouseClick(Menu, Qt::LeftButton, {},
                              Menu->actionGeometry(MainFormDriver::Action(Form, Entry)).center());
        });
        QCOMPARE(Get(Form->Memo()), Framed);
    }

    // A right click on an entry chooses nothing and leaves the menu open.
    void rightClickRunsNothing()
    {
        Set(Form->Memo(), QStringLiteral("^word|"));
        bool StillOpen = false;
        WithMenuOpen(ToolButton("ColorButton"), [&](QMenu* Menu) {
            const QPoint Red = Menu->actionGeometry(Entry("RedButton")).center();
            QTest::mouseClick(Menu, Qt::RightButton, {}, Red);
            StillOpen = Menu->isVisible();
        });
        QVERIFY(StillOpen);
        QCOMPARE(Get(Form->Memo()), QStringLiteral("^word|"));
    }

    // The editor keeps focus and selection through a tool-button click and a menu choice.
    void focusAndSelectionKept()
    {
        Set(Form->Memo(), QStringLiteral("one ^two| three"));
        QTest::mouseClick(ToolButton("ItalicButton"), Qt::LeftButton, {},
                          MainPart(ToolButton("ItalicButton")));
        QCOMPARE(QApplication::focusWidget(), &Form->Memo());
        QCOMPARE(Get(Form->Memo()), QStringLiteral("one [i]two[/i]| three"));

        Set(Form->Memo(), QStringLiteral("one ^two| three"));
        WithMenuOpen(ToolButton("ColorButton"), [&](QMenu* Menu) {
            QCOMPARE(Get(Form->Memo()), QStringLiteral("one ^two| three"));
            QTest::mouseClick(Menu, Qt::LeftButton, {},
                              Menu->actionGeometry(Entry("GreenButton")).center());
        });
        QCOMPARE(Get(Form->Memo()), QStringLiteral("one [color=green]two[/color]| three"));
        // The offscreen platform leaves no window active once a popup has closed, so check
        // the window's own focus child: the editor gets the focus back with the window.
        QCOMPARE(Form->focusWidget(), &Form->Memo());
    }

    void symbolsMenuOpens_data()
    {
        QTest::addColumn<bool>("MainPartClicked");
        QTest::newRow("the main part") << true;
        QTest::newRow("the arrow") << false;
    }

    // The symbols button opens its menu from its main part, which has no other command, and
    // from its arrow alike, leaving the text and the editor's focus as they were.
    void symbolsMenuOpens()
    {
        QFETCH(bool, MainPartClicked);
        Set(Form->Memo(), QStringLiteral("a^b|c"));
        QToolButton* Button = ToolButton("SymbolsButton");
        QString Opened;
        QTimer CloseMenu;
        connect(&CloseMenu, &QTimer::timeout, this, [&] {
            if (QWidget* Popup = QApplication::activePopupWidget()) {
                Opened = Popup->objectName();
                Popup->close();
            }
        });
        CloseMenu.start(5);
        QTest::mouseClick(Button, Qt::LeftButton, {},
                          MainPartClicked ? MainPart(Button) : ArrowPart(Button));
        QTRY_COMPARE(Opened, "SymbolsMenu");
        QCOMPARE(Get(Form->Memo()), QStringLiteral("a^b|c"));
        QCOMPARE(Form->focusWidget(), &Form->Memo());
    }

    void symbolTyped_data()
    {
        QTest::addColumn<QString>("Entry");
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QString>("After");
        for (const auto& [Name, Caption] : ExpectedSymbols) {
            if (Caption == nullptr) {
                continue;
            }
            const QString Marks = QString::fromUtf16(Caption).section(' ', 0, 0);
            const QString Opening = Marks.left(1);
            const QString Closing = Marks.mid(1);
            QTest::addRow("%s at the caret", Name) << Name << "one |two"
                                                   << "one " + Opening + "|" + Closing + "two";
            QTest::addRow("%s over a selection", Name)
                << Name << "one ^two| three"
                << (Closing.isEmpty() ? "one " + Opening + "| three"
                                      : "one " + Opening + "two" + Closing + "| three");
        }
        QTest::newRow("a pair over a backward selection of several lines")
            << "GuillemetsSymbol"
            << "x|one\r\ntwo^ y" << QString::fromUtf16(u"x«one\r\ntwo»| y");
        QTest::newRow("a dash over a selection of several lines")
            << "EmDashSymbol"
            << "x^one\r\ntwo| y" << QString::fromUtf16(u"x—| y");
        QTest::newRow("a symbol in a wrapped paragraph's later row, inline")
            << "NumeroSymbol" << QString(300, 'w') + " |x"
            << QString(300, 'w') + QString::fromUtf16(u" №|x");
    }

    // A symbol, chosen in the open menu, is typed where the caret is, in place of the
    // selection, never as a line of its own; a pair frames the selection, or takes the caret
    // between its marks.
    void symbolTyped()
    {
        QFETCH(QString, Entry);
        QFETCH(QString, Before);
        QFETCH(QString, After);
        Form->Memo().setFixedWidth(300);
        Set(Form->Memo(), Before);
        WithMenuOpen(ToolButton("SymbolsButton"), [&](QMenu* Menu) {
            QTest::mouseClick(Menu, Qt::LeftButton, {},
                              Menu->actionGeometry(MainFormDriver::Action(Form, Entry)).center());
        });
        QCOMPARE(Get(Form->Memo()), After);
    }

    // A symbol is one step of the editor's own undo: the typing before it stays undoable and
    // the undo takes back just the symbol.
    void symbolUndoneAlone()
    {
        Set(Form->Memo(), QStringLiteral("|"));
        QTest::keyClicks(&Form->Memo(), "word ");
        Form->Memo().textCursor().clearSelection();
        MainFormDriver::Action(Form, "GuillemetsSymbol")->trigger();
        QCOMPARE(Get(Form->Memo()), QString::fromUtf16(u"word «|»"));
        Form->Memo().undo();
        QCOMPARE(Get(Form->Memo()), "word |");
        QVERIFY(Form->Memo().document()->isUndoAvailable());
        Form->Memo().undo();
        QCOMPARE(Get(Form->Memo()), "|");
    }

    // Screen readers can announce every tool button, menu entry and the editing area.
    void everyControlNamed()
    {
        const auto Name = [](QObject* Object) {
            QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Object);
            return Interface != nullptr ? Interface->text(QAccessible::Name) : QString();
        };
        QStringList Nameless;
        for (QToolButton* Button : Form->findChildren<QToolButton*>()) {
            if (Name(Button).isEmpty()) {
                Nameless << Button->objectName();
            }
        }
        for (QMenu* Menu :
             {MenuNamed("QuoteMenu"), MenuNamed("ColorsMenu"), MenuNamed("SymbolsMenu")}) {
            QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Menu);
            QCOMPARE(Interface->childCount(), Menu->actions().size());
            for (int Entry = 0; Entry < Interface->childCount(); ++Entry) {
                if (Interface->child(Entry)->role() != QAccessible::Separator &&
                    Interface->child(Entry)->text(QAccessible::Name).isEmpty()) {
                    Nameless << Menu->actions().at(Entry)->objectName();
                }
            }
        }
        if (Name(&Form->Memo()).isEmpty()) {
            Nameless << "BBMemo";
        }
        QCOMPARE(Nameless, QStringList());
        QCOMPARE(Name(ToolButton("Bold")), "Жирный");
    }

    // What a screen reader is told: each control's role and name; a tool button's
    // description adds nothing, so it is empty; the quote and colour buttons offer a press
    // action that runs their own command besides showing their menu.
    void accessibleRolesAndActions()
    {
        const auto Interface = [](QObject* Object) {
            QAccessibleInterface* Found = QAccessible::queryAccessibleInterface(Object);
            Q_ASSERT(Found != nullptr);
            return Found;
        };
        QCOMPARE(Interface(Form)->role(), QAccessible::Window);
        QCOMPARE(Interface(Form)->text(QAccessible::Name), "BB Tagsmith v 0.1");
        QWidget* Bar = Form->findChild<QWidget*>("ToolBar");
        QCOMPARE(Interface(Bar)->role(), QAccessible::ToolBar);
        QCOMPARE(Interface(Bar)->text(QAccessible::Name), "Панель инструментов");
        for (const TExpectedItem& Expected : ExpectedToolBar) {
            QWidget* Control = Form->findChild<QWidget*>(Expected.Name);
            QAccessibleInterface* Item = Interface(Control);
            if (Expected.Hint == nullptr) {
                QCOMPARE(Item->role(), QAccessible::Separator);
                continue;
            }
            const bool DropDown = Expected.Width == 36;
            QVERIFY2(Item->role() == (DropDown ? QAccessible::ButtonMenu : QAccessible::Button),
                     Expected.Name);
            QCOMPARE(Item->text(QAccessible::Name), QString::fromUtf16(Expected.Hint));
            QCOMPARE(Item->text(QAccessible::Description), "");
            QVERIFY2(Item->actionInterface()->actionNames().contains(
                         QAccessibleActionInterface::pressAction()),
                     Expected.Name);
            QCOMPARE(Item->actionInterface()->actionNames().contains(
                         QAccessibleActionInterface::showMenuAction()),
                     DropDown);
        }
    }

    void accessibleActionsRun_data()
    {
        QTest::addColumn<QString>("Button");
        QTest::addColumn<QString>("Action");
        QTest::addColumn<QString>("Opens");
        QTest::addColumn<QString>("After");
        const QString Press = QAccessibleActionInterface::pressAction();
        const QString ShowMenu = QAccessibleActionInterface::showMenuAction();
        QTest::newRow("press a button") << "Bold" << Press << ""
                                        << "[b][/b]\r\n|one";
        QTest::newRow("click a button, as Orca asks first") << "Bold"
                                                            << "click"
                                                            << ""
                                                            << "[b][/b]\r\n|one";
        QTest::newRow("press a drop-down button") << "QuoteButton" << Press << ""
                                                  << "[quote][/quote]\r\n|one";
        QTest::newRow("press a button that prompts") << "ImageButton" << Press << "TPromptDialog"
                                                     << "[img]http://[/img]\r\n|one";
        QTest::newRow("show the quote menu") << "QuoteButton" << ShowMenu << "QuoteMenu"
                                             << "one|";
        QTest::newRow("show the colour menu") << "ColorButton" << ShowMenu << "ColorsMenu"
                                              << "one|";
        QTest::newRow("press the symbols button") << "SymbolsButton" << Press << "SymbolsMenu"
                                                  << "one|";
    }

    // An action called through the accessibility interface does what a click does, from the
    // event loop, after the call has returned: a menu it opens is not open yet when it
    // returns, so an assistive tool's call is never held by it.
    void accessibleActionsRun()
    {
        QFETCH(QString, Button);
        QFETCH(QString, Action);
        QFETCH(QString, Opens);
        QFETCH(QString, After);
        Set(Form->Memo(), "one|");
        // A menu or a prompt runs a loop of its own: it is noted and closed from there.
        QString Opened;
        bool Returned = false;
        bool OpenedBeforeReturn = false;
        QTimer CloseMenus;
        connect(&CloseMenus, &QTimer::timeout, this, [&] {
            QWidget* Popup = QApplication::activePopupWidget();
            QWidget* Shown = Popup != nullptr ? Popup : QApplication::activeModalWidget();
            if (Shown != nullptr && Shown->isVisible()) {
                Opened = Popup != nullptr ? Popup->objectName() : Shown->metaObject()->className();
                OpenedBeforeReturn = OpenedBeforeReturn || !Returned;
                Shown->close();
            }
        });
        CloseMenus.start(5);
        QAccessible::queryAccessibleInterface(ToolButton(qPrintable(Button)))
            ->actionInterface()
            ->doAction(Action);
        Returned = true;
        QVERIFY(!OpenedBeforeReturn);
        QCOMPARE(Get(Form->Memo()), "one|");
        if (!Opens.isEmpty()) {
            QTRY_COMPARE(Opened, Opens);
        }
        QTRY_COMPARE(Get(Form->Memo()), After);
        // Once: whatever is still queued has run.
        QCoreApplication::processEvents();
        QCOMPARE(Get(Form->Memo()), After);
    }

    void pasteAsBBCode_data()
    {
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QString>("Html");
        QTest::addColumn<bool>("Enabled");
        QTest::addColumn<QString>("After");
        QTest::newRow("a web page's passage over the selection")
            << "до ^это| после"
            << "<meta charset=\"utf-8\"><b>Жирно</b> и <a href=\"https://x.org\">ссылка</a>" << true
            << "до [b]Жирно[/b] и [url=https://x.org]ссылка[/url]| после";
        QTest::newRow("paragraphs as the editor's lines")
            << "|"
            << "<p>один</p><p align=center>два</p>" << true << "один\r\n[center]два[/center]|";
        QTest::newRow("a large page converts off the event loop")
            << "до|" << QString("<b>слово </b>").repeated(30'000) << true
            << "до[b]" + QString("слово ").repeated(30'000).trimmed() + "[/b]|";
        QTest::newRow("HTML with no text inserts nothing")
            << "до ^это|"
            << "<img src=\"data:x\">" << true << "до ^это|";
        QTest::newRow("no HTML on the clipboard: the entry is off")
            << "до|" << QString() << false << "до|";
    }

    // "Вставить как BBCode" follows Qt's Paste in the editor's menu, on while the clipboard
    // holds HTML; chosen, it puts the converted text in place of the selection, the caret
    // after it, as one step of undo. Qt's Paste still pastes the plain text.
    void pasteAsBBCode()
    {
        QFETCH(QString, Before);
        QFETCH(QString, Html);
        QFETCH(bool, Enabled);
        QFETCH(QString, After);
        auto* Data = new QMimeData;
        Data->setText(QStringLiteral("плоский текст"));
        if (!Html.isEmpty()) {
            Data->setHtml(Html);
        }
        QGuiApplication::clipboard()->setMimeData(Data);
        Set(Form->Memo(), Before);
        Form->Memo().document()->clearUndoRedoStacks();
        Form->Memo().setFocus();
        QTest::keyClick(&Form->Memo(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu* Menu = nullptr;
        QTRY_VERIFY((Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        const QList<QAction*> Entries = Menu->actions();
        const auto Paste = std::find_if(Entries.begin(), Entries.end(), [](const QAction* Entry) {
            return Entry->objectName() == QLatin1String("edit-paste");
        });
        QVERIFY(Paste != Entries.end() && Paste + 1 != Entries.end());
        QAction* Entry = *(Paste + 1);
        QCOMPARE(Entry->text(), QStringLiteral("Вставить как BBCode"));
        QCOMPARE(Entry->isEnabled(), Enabled);
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Entry).center());
        if (Html.size() > 256 * 1024) {
            QCOMPARE(Get(Form->Memo()), Before);  // the window goes on meanwhile
        }
        if (Enabled) {
            QTRY_VERIFY(!Menu->isVisible());
        } else {
            Menu->close();
        }
        QTRY_COMPARE(Get(Form->Memo()), After);
        if (After != Before) {
            QTest::keyClick(&Form->Memo(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Form->Memo().WholeText(), QString(Before).remove(u'^').remove(u'|'));
        }
        QCOMPARE(Form->Memo().document()->isUndoAvailable(), false);
        Form->Memo().paste();
        QVERIFY(Form->Memo().WholeText().contains(QStringLiteral("плоский текст")));
    }

    void noticeHeardOnce_data()
    {
        QTest::addColumn<QStringList>("Steps");
        QTest::addColumn<QStringList>("Heard");
        QTest::newRow("a line") << QStringList{"tell one"} << QStringList{"one"};
        QTest::newRow("lines told together, heard together")
            << QStringList{"tell one", "tell two"} << QStringList{"one\ntwo"};
        QTest::newRow("a line told later, heard with the one still shown")
            << QStringList{"tell one", "turn", "tell two"} << QStringList{"one", "one\ntwo"};
        QTest::newRow("told again after the first key closed it")
            << QStringList{"tell one", "turn", "key", "tell two"} << QStringList{"one", "two"};
        QTest::newRow("told while another window is active, heard at once")
            << QStringList{"away", "tell one", "turn"} << QStringList{"one"};
        QTest::newRow("told before the window shows, heard once it is active")
            << QStringList{"hidden", "tell one", "tell two", "turn", "show"}
            << QStringList{"one\ntwo"};
    }

    // A screen reader hears the notice each time it starts to show, reading what it says at
    // the end of that turn: lines told together are heard once, a line told later is heard
    // at once, and a notice told while the window was not active is heard when it is again,
    // after the reader has said the window and its focus.
    void noticeHeardOnce()
    {
        QFETCH(QStringList, Steps);
        QFETCH(QStringList, Heard);
        THeardNotices Reader;
        QWidget Other;
        QStringList All;
        for (const QString& Step : Steps) {
            if (Step == "hidden") {
                delete Form;
                Form = new TMainForm(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
            } else if (Step.startsWith("tell ")) {
                Form->Notice().Tell(Step.section(u' ', 1));
            } else if (Step == "turn") {
                All += Reader.Take();
            } else if (Step == "key") {
                QTest::keyClick(&Form->Memo(), Qt::Key_End);
            } else if (Step == "away") {
                Other.show();
                QApplication::setActiveWindow(&Other);
                QVERIFY(QTest::qWaitForWindowActive(&Other));
            } else if (Step == "show") {
                QCOMPARE(All, QStringList());
                Form->show();
                QApplication::setActiveWindow(Form);
                QVERIFY(QTest::qWaitForWindowActive(Form));
                // A reader that knows the window already may hear the notice as it appears,
                // but says the window and its focus after it, which cuts it short.
                Reader.Take();
                QTRY_VERIFY((All += Reader.Take(), !All.isEmpty()));
            }
        }
        All += Reader.Take();
        QCOMPARE(All, Heard);
        QCOMPARE(QAccessible::queryAccessibleInterface(&Form->Notice())->role(),
                 QAccessible::Notification);
    }

    void menuEntriesReachable_data()
    {
        QTest::addColumn<QString>("Button");
        QTest::addColumn<QStringList>("Entries");
        QTest::addColumn<int>("Pressed");
        QTest::addColumn<QString>("After");
        QTest::newRow("quote menu")
            << "QuoteButton" << QStringList{"Цитата с именем", "Цитата с датой"} << -1 << "^word|";
        QTest::newRow("colour menu")
            << "ColorButton"
            << QStringList{"Красный",    "Зеленый", "Синий",      "Оранжевый",      "Желтый",
                           "Фиолетовый", "Серый",   "Коричневый", "Светло-зеленый", "Белый"}
            << 2 << "[color=blue]word[/color]|";
        QTest::newRow("symbols menu")
            << "SymbolsButton" << SymbolCaptions() << 0 << QString::fromUtf16(u"«word»|");
    }

    // While a drop-down menu is open, a screen reader finds it as the child of its button and
    // its entries as menu items named by their captions, whose press action runs the entry's
    // command once the menu has closed.
    void menuEntriesReachable()
    {
        QFETCH(QString, Button);
        QFETCH(QStringList, Entries);
        QFETCH(int, Pressed);
        QFETCH(QString, After);
        Set(Form->Memo(), "^word|");
        QAccessibleInterface* Owner =
            QAccessible::queryAccessibleInterface(ToolButton(qPrintable(Button)));
        QCOMPARE(Owner->childCount(), 0);
        WithMenuOpen(ToolButton(qPrintable(Button)), [&](QMenu* Menu) {
            QCOMPARE(Owner->childCount(), 1);
            QAccessibleInterface* Opened = Owner->child(0);
            QCOMPARE(Opened->object(), Menu);
            QCOMPARE(Opened->role(), QAccessible::PopupMenu);
            QCOMPARE(Opened->parent()->object(), Owner->object());
            QCOMPARE(Owner->indexOfChild(Opened), 0);
            QStringList Names;
            QList<QAccessibleInterface*> Items;
            for (int Index = 0; Index < Opened->childCount(); ++Index) {
                QAccessibleInterface* Entry = Opened->child(Index);
                QCOMPARE(Entry->parent()->object(), Menu);
                QCOMPARE(Opened->indexOfChild(Entry), Index);
                const bool Separator = Menu->actions().at(Index)->isSeparator();
                QCOMPARE(Entry->role(), Separator ? QAccessible::Separator : QAccessible::MenuItem);
                QCOMPARE(Entry->actionInterface()->actionNames().isEmpty(), Separator);
                if (Separator) {
                    continue;
                }
                Items << Entry;
                QVERIFY(Entry->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::pressAction()));
                QCOMPARE(Opened->childAt(Entry->rect().center().x(), Entry->rect().center().y()),
                         Entry);
                Names << Entry->text(QAccessible::Name);
            }
            QCOMPARE(Names, Entries);
            if (Pressed >= 0) {
                Items.at(Pressed)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
                QCOMPARE(Get(Form->Memo()), "^word|");
                QTRY_VERIFY(!Menu->isVisible());  // closed by the press itself
            }
        });
        QTRY_COMPARE(Get(Form->Memo()), After);
        QCOMPARE(Owner->childCount(), 0);
    }

    // Over AT-SPI a screen reader, a magnifier or a pointer tool takes every place in the
    // screen's device pixels: the window, the tool bar, a button, the editor, a character of
    // the text, an entry of an open menu; and the points it passes in are device pixels too.
    // The scale is the one asked for (QT_SCALE_FACTOR: the test's screen has no other).
    void extentsInDevicePixels()
    {
        const double Scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                 ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                 : 1.0;
        QCOMPARE(Form->screen()->geometry().topLeft(), QPoint(0, 0));
        const auto InDevicePixels = [Scale](const QPoint& TopLeft, const QSize& Size) {
            return QRectF(QPointF(TopLeft) * Scale, QSizeF(Size) * Scale).toRect();
        };
        // Within a pixel, which rounding may cost at a scale of 1.5.
        const auto Near = [](const QRect& Actual, const QRect& Expected) {
            return std::abs(Actual.left() - Expected.left()) <= 1 &&
                   std::abs(Actual.top() - Expected.top()) <= 1 &&
                   std::abs(Actual.right() - Expected.right()) <= 1 &&
                   std::abs(Actual.bottom() - Expected.bottom()) <= 1;
        };
        const auto Extents = [](QObject* Object) {
            return QAccessible::queryAccessibleInterface(Object)->rect();
        };
        TBBMemo& Memo = Form->Memo();
        for (QWidget* Widget : std::initializer_list<QWidget*>{Form, Form->findChild<TToolBar*>(),
                                                               ToolButton("ItalicButton"), &Memo}) {
            const QRect Expected = InDevicePixels(Widget->mapToGlobal(QPoint()), Widget->size());
            QVERIFY2(Near(Extents(Widget), Expected),
                     qPrintable(Widget->objectName() + ": " + QDebug::toString(Extents(Widget)) +
                                " for " + QDebug::toString(Expected)));
        }

        Set(Memo, "пример текста|");
        QAccessibleTextInterface* Text =
            QAccessible::queryAccessibleInterface(&Memo)->textInterface();
        QTextCursor Third(Memo.document());
        Third.setPosition(3);
        const QRect Caret = Memo.cursorRect(Third);
        const QRect Character = Text->characterRect(3);
        QVERIFY2(Near(QRect(Character.topLeft(), QSize(1, Character.height())),
                      InDevicePixels(Memo.viewport()->mapToGlobal(Caret.topLeft()),
                                     QSize(1, Caret.height()))),
                 qPrintable(QDebug::toString(Character)));
        QCOMPARE(Text->offsetAtPoint(Character.center()), 3);

        WithMenuOpen(ToolButton("ColorButton"), [&](QMenu* Menu) {
            QAction* First = Menu->actions().first();
            QAccessibleInterface* Entry = QAccessible::queryAccessibleInterface(First);
            const QRect Place = Menu->actionGeometry(First);
            QVERIFY2(Near(Entry->rect(),
                          InDevicePixels(Menu->mapToGlobal(Place.topLeft()), Place.size())),
                     qPrintable(QDebug::toString(Entry->rect())));
            QCOMPARE(QAccessible::queryAccessibleInterface(Menu)->childAt(
                         Entry->rect().center().x(), Entry->rect().center().y()),
                     Entry);
        });
    }

    void extentsAtEveryScale_data()
    {
        QTest::addColumn<QByteArray>("Scale");
        QTest::newRow("1") << QByteArray("1");
        QTest::newRow("1.5") << QByteArray("1.5");
        QTest::newRow("2") << QByteArray("2");
    }

    // The same at each scale factor, each in a run of its own: the scale is set before the
    // application starts.
    void extentsAtEveryScale()
    {
        QFETCH(QByteArray, Scale);
        QProcess Run;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_SCALE_FACTOR", QString::fromLatin1(Scale));
        Environment.insert(
            "QT_QPA_PLATFORM",
            qEnvironmentVariable("QT_QPA_PLATFORM", QGuiApplication::platformName()));
        Run.setProcessEnvironment(Environment);
        Run.setProcessChannelMode(QProcess::MergedChannels);
        Run.start(QCoreApplication::applicationFilePath(), {"extentsInDevicePixels"});
        QVERIFY(Run.waitForFinished(30'000));
        QVERIFY2(Run.exitStatus() == QProcess::NormalExit && Run.exitCode() == 0,
                 Run.readAll().constData());
    }

    // Only the editor, which has the keyboard focus, reports having it.
    void oneFocusedObject()
    {
        QStringList Focused;
        QList<QAccessibleInterface*> Left{QAccessible::queryAccessibleInterface(Form)};
        while (!Left.isEmpty()) {
            QAccessibleInterface* Each = Left.takeFirst();
            if (Each->state().focused) {
                Focused << Each->object()->objectName();
            }
            for (int Index = 0; Index < Each->childCount(); ++Index) {
                Left << Each->child(Index);
            }
        }
        QCOMPARE(Focused, QStringList{"BBMemo"});
    }

    // The prompt's entry is read as the prompt's question.
    void promptEntryNamedByItsLabel()
    {
        TPromptDialog Prompt(Form, "Цитата", "Введите имя автора цитаты:", "Vestrel");
        QAccessibleInterface* Entry = QAccessible::queryAccessibleInterface(Prompt.Entry);
        QCOMPARE(Entry->text(QAccessible::Name), "Введите имя автора цитаты:");
    }

    // Under a Russian locale the platform's own texts are Qt's Russian ones, while every
    // caption, hint and prompt button of the program stays as given.
    void platformTextsInTheUsersLanguage()
    {
        LoadPlatformTranslations(*qApp, QLocale(QLocale::Russian, QLocale::Russia));
        const auto RemoveTranslations = qScopeGuard([] {
            for (QTranslator* Loaded : qApp->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(Loaded);
                delete Loaded;
            }
        });
        std::unique_ptr<QMenu> Menu(Form->Memo().createStandardContextMenu());
        QStringList Captions;
        for (const QAction* Entry : Menu->actions()) {
            if (!Entry->isSeparator()) {
                Captions << Entry->text();
            }
        }
        QVERIFY2(Captions.contains("&Копировать\tCtrl+C") && Captions.contains("В&ставить\tCtrl+V"),
                 qPrintable(Captions.join(" | ")));
        for (const TExpectedItem& Expected : ExpectedToolBar) {
            if (Expected.Hint != nullptr) {
                QCOMPARE(Form->findChild<QWidget*>(Expected.Name)->toolTip(),
                         QString::fromUtf16(Expected.Hint));
            }
        }
        QCOMPARE(Form->windowTitle(), "BB Tagsmith v 0.1");
        TPromptDialog Prompt(Form, "Цитата", "Введите имя автора цитаты:", "Vestrel");
        QStringList Buttons;
        for (const QPushButton* Button : Prompt.findChildren<QPushButton*>()) {
            Buttons << Button->text();
        }
        QCOMPARE(Buttons, QStringList({"OK", "Cancel"}));
    }

    // After a drop-down menu closes with the pointer elsewhere, its button looks like the
    // others again: no raised hover frame is left.
    void dropDownForgetsHoverWhenMenuCloses()
    {
        QToolButton* Button = ToolButton("QuoteButton");
        QCursor::setPos(Form->mapToGlobal(QPoint(400, 400)));
        Button->setAttribute(Qt::WA_UnderMouse, true);  // the pointer went to the button
        WithMenuOpen(Button, [](QMenu* Menu) { Menu->close(); });
        QVERIFY(!Button->underMouse());
    }

    void glyphContrast_data()
    {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<bool>("Dark");
        for (const auto& [Control, Glyph] : ExpectedGlyphs) {
            QTest::newRow(qPrintable(QString(Control) + ", light")) << Control << false;
            QTest::newRow(qPrintable(QString(Control) + ", dark")) << Control << true;
        }
    }

    // Every glyph stays readable on the tool bar under a light and a dark palette.
    void glyphContrast()
    {
        QFETCH(QString, Control);
        QFETCH(bool, Dark);
        const QPalette Original = QApplication::palette();
        const auto Restore = qScopeGuard([&] { QApplication::setPalette(Original); });
        if (Dark) {
            QApplication::setPalette(DarkPalette());
        }
        const QColor Ground = QApplication::palette().color(QPalette::Window);
        const QIcon Icon = IconOf(Form, Control);
        const double Contrast = InkContrast(Icon.pixmap(16, 16).toImage(), Ground);
        QVERIFY2(Contrast >= 3.0, qPrintable(QString::number(Contrast)));
    }

    // The arrow part of a drop-down button is 14 pixels wide, whatever the style.
    void dropDownArrowWidth()
    {
        for (QToolButton* Button :
             {ToolButton("QuoteButton"), ToolButton("ColorButton"), ToolButton("SymbolsButton")}) {
            QStyleOptionToolButton Option;
            Option.initFrom(Button);
            Option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
            Option.features = QStyleOptionToolButton::MenuButtonPopup;
            const QRect Arrow = Button->style()->subControlRect(QStyle::CC_ToolButton, &Option,
                                                                QStyle::SC_ToolButtonMenu, Button);
            QCOMPARE(Arrow.width(), 14);
        }
    }

    // Closing the window ends the event loop at once with status 0, unsaved text or not.
    void closingEndsTheProgram()
    {
        Set(Form->Memo(), QStringLiteral("unsaved|"));
        QTimer::singleShot(0, Form, &QWidget::close);
        // Should closing not end the loop, the loop ends here with another status; the timer
        // goes with the test.
        QTimer Limit;
        Limit.setSingleShot(true);
        connect(&Limit, &QTimer::timeout, this, [] { QApplication::exit(1); });
        Limit.start(10'000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

TAGSMITH_TEST_MAIN(TMainFormTest)
#include "tst_MainForm.moc"
