// The main window as the user meets it: layout, tool bar, hints, drop-down menus, focus,
// and closing.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "BBMemo.h"
#include "EditorState.h"
#include "MainUnit.h"
#include "PopupMenu.h"
#include "ToolBar.h"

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

// The SVG file drawn at 16 by 16 on a transparent ground.
QImage RenderedSvg(const QString& File)
{
    QImage Image(16, 16, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QSvgRenderer Renderer(File);
    QPainter Painter(&Image);
    Renderer.render(&Painter);
    return Image;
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

class TMainFormTest : public QObject {
    Q_OBJECT

private:
    TMainForm* Form = nullptr;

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
    void init()
    {
        Form = new TMainForm;
        Form->show();
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }
    void cleanup() { delete Form; }

    void windowLayout()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("BB Tagsmith v 0.1"));
        QCOMPARE(Form->size(), QSize(862, 606));
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        QCOMPARE(Form->pos(), QPoint(217, 255));
        QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(Form->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(Form->ToolBar->geometry(), QRect(0, 0, 862, 29));
        QCOMPARE(Form->BBMemo->geometry(), QRect(0, 29, 862, 577));
        QCOMPARE(QApplication::focusWidget(), Form->BBMemo);
        QCOMPARE(Form->BBMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(Form->BBMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form->BBMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void toolBarItems()
    {
        const QLayout* Row = Form->ToolBar->layout();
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
        QCOMPARE(Form->QuoteButton->menu(), Form->QuoteMenu);
        QCOMPARE(Form->ColorButton->menu(), Form->ColorsMenu);
        QCOMPARE(Form->SymbolsButton->menu(), nullptr);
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
        QCOMPARE(Captions(Form->QuoteMenu), QStringList({QStringLiteral("Цитата с именем"),
                                                         QStringLiteral("Цитата с датой")}));
        QCOMPARE(Captions(Form->ColorsMenu),
                 QStringList({QStringLiteral("Красный"), QStringLiteral("Зеленый"),
                              QStringLiteral("Синий"), QStringLiteral("Оранжевый"),
                              QStringLiteral("Желтый"), QStringLiteral("Фиолетовый"),
                              QStringLiteral("Серый"), QStringLiteral("Коричневый"),
                              QStringLiteral("Светло-зеленый"), QStringLiteral("Белый")}));
        QVERIFY(Form->SymbolsMenu->actions().isEmpty());
        QVERIFY(!Form->windowIcon().isNull());
    }

    // A hint shows when the pointer rests on a button.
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
        QIcon Icon;
        if (auto* Button = Form->findChild<QToolButton*>(Control)) {
            Icon = Button->icon();
        } else if (auto* Entry = Form->findChild<QAction*>(Control)) {
            Icon = Entry->icon();
        }
        QVERIFY(!Icon.isNull());
        const QImage Shown =
            Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(Shown, RenderedSvg(":/glyphs/" + Glyph + ".svg"));
    }

    void hintShows()
    {
        QTest::mouseMove(Form->Bold, MainPart(Form->Bold));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Жирный"));
    }

    // The main part runs the command and opens no menu; the arrow opens the menu and runs
    // nothing until an entry is chosen.
    void dropDownSplit()
    {
        Set(*Form->BBMemo, QStringLiteral("x|"));
        QTest::mouseClick(Form->QuoteButton, Qt::LeftButton, {}, MainPart(Form->QuoteButton));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(Get(*Form->BBMemo), QStringLiteral("[quote][/quote]\r\n|x"));

        WithMenuOpen(Form->ColorButton, [&](QMenu* Menu) {
            QCOMPARE(Menu, Form->ColorsMenu);
            QCOMPARE(Get(*Form->BBMemo), QStringLiteral("[quote][/quote]\r\n|x"));
        });
        QCOMPARE(Get(*Form->BBMemo), QStringLiteral("[quote][/quote]\r\n|x"));
    }

    // A right click on an entry chooses nothing and leaves the menu open.
    void rightClickRunsNothing()
    {
        Set(*Form->BBMemo, QStringLiteral("^word|"));
        bool StillOpen = false;
        WithMenuOpen(Form->ColorButton, [&](QMenu* Menu) {
            const QPoint Red = Menu->actionGeometry(Form->RedButton).center();
            QTest::mouseClick(Menu, Qt::RightButton, {}, Red);
            StillOpen = Menu->isVisible();
        });
        QVERIFY(StillOpen);
        QCOMPARE(Get(*Form->BBMemo), QStringLiteral("^word|"));
    }

    // The editor keeps focus and selection through a tool-button click and a menu choice.
    void focusAndSelectionKept()
    {
        Set(*Form->BBMemo, QStringLiteral("one ^two| three"));
        QTest::mouseClick(Form->ItalicButton, Qt::LeftButton, {}, MainPart(Form->ItalicButton));
        QCOMPARE(QApplication::focusWidget(), Form->BBMemo);
        QCOMPARE(Get(*Form->BBMemo), QStringLiteral("one [i]two[/i]| three"));

        Set(*Form->BBMemo, QStringLiteral("one ^two| three"));
        WithMenuOpen(Form->ColorButton, [&](QMenu* Menu) {
            QCOMPARE(Get(*Form->BBMemo), QStringLiteral("one ^two| three"));
            QTest::mouseClick(Menu, Qt::LeftButton, {},
                              Menu->actionGeometry(Form->GreenButton).center());
        });
        QCOMPARE(Get(*Form->BBMemo), QStringLiteral("one [color=green]two[/color]| three"));
        // The offscreen platform leaves no window active once a popup has closed, so check
        // the window's own focus child: the editor gets the focus back with the window.
        QCOMPARE(Form->focusWidget(), Form->BBMemo);
    }

    // The symbols button has neither a command nor a menu.
    void symbolsButtonInert()
    {
        Set(*Form->BBMemo, QStringLiteral("a^b|c"));
        QTest::mouseClick(Form->SymbolsButton, Qt::LeftButton, {}, MainPart(Form->SymbolsButton));
        QTest::mouseClick(Form->SymbolsButton, Qt::LeftButton, {}, ArrowPart(Form->SymbolsButton));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(Get(*Form->BBMemo), QStringLiteral("a^b|c"));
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
             {static_cast<QMenu*>(Form->QuoteMenu), static_cast<QMenu*>(Form->ColorsMenu)}) {
            QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Menu);
            QCOMPARE(Interface->childCount(), Menu->actions().size());
            for (int Entry = 0; Entry < Interface->childCount(); ++Entry) {
                if (Interface->child(Entry)->text(QAccessible::Name).isEmpty()) {
                    Nameless << Menu->actions().at(Entry)->objectName();
                }
            }
        }
        if (Name(Form->BBMemo).isEmpty()) {
            Nameless << "BBMemo";
        }
        QCOMPARE(Nameless, QStringList());
        QCOMPARE(Name(Form->Bold), "Жирный");
    }

    // Closing the window ends the event loop at once with status 0, unsaved text or not.
    void closingEndsTheProgram()
    {
        Set(*Form->BBMemo, QStringLiteral("unsaved|"));
        QTimer::singleShot(0, Form, &QWidget::close);
        // Should closing not end the loop, the loop ends here with another status.
        QTimer::singleShot(10'000, [] { QApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(TMainFormTest)
#include "tst_MainForm.moc"
