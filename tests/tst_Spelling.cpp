// Spell checking as the user sees it: which words of a post get the red underline, what the
// editor's menu offers for them, and that checking changes nothing of the text.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include "Accessibility.h"
#include "BBMemo.h"
#include "Dictionaries.h"
#include "DocumentFiles.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "PersonalDictionary.h"
#include "Spelling.h"
#include "TestMain.h"

namespace {
constexpr int CheckDeadlineMs = 10'000;

// The underlined words of the whole post, in order.
QStringList UnderlinedWords(const TBBMemo& Memo)
{
    QStringList Words;
    for (QTextBlock Block = Memo.document()->firstBlock(); Block.isValid(); Block = Block.next()) {
        for (const QTextLayout::FormatRange& Range : Block.layout()->formats()) {
            if (TSpellChecking::IsMisspelling(Range.format)) {
                Words.append(Block.text().mid(Range.start, Range.length));
            }
        }
    }
    return Words;
}

// True when the editor draws a red underline beneath the characters from Start to End.
bool RedUnderlineDrawn(TBBMemo& Memo, int Start, int End)
{
    QTextCursor From(Memo.document());
    From.setPosition(Start);
    QTextCursor To(Memo.document());
    To.setPosition(End);
    const QRect Word = Memo.cursorRect(From).united(Memo.cursorRect(To));
    const QImage Drawn = Memo.viewport()->grab().toImage();
    const qreal Scale = Drawn.devicePixelRatio();
    const QRect Pixels(QPoint(qFloor(Word.left() * Scale), qFloor(Word.top() * Scale)),
                       QPoint(qCeil(Word.right() * Scale), qCeil((Word.bottom() + 2) * Scale)));
    for (int Y = Pixels.top(); Y <= Pixels.bottom() && Y < Drawn.height(); ++Y) {
        for (int X = Pixels.left(); X <= Pixels.right() && X < Drawn.width(); ++X) {
            const QColor Colour = Drawn.pixelColor(X, Y);
            if (Colour.red() > 160 && Colour.green() < 110 && Colour.blue() < 110) {
                return true;
            }
        }
    }
    return false;
}

// The contrast with the background of the most distinct reddish pixel the editor draws beneath
// the characters from Start to End: the underline as the eye sees it, anti-aliasing included.
double UnderlineContrast(TBBMemo& Memo, int Start, int End, const QColor& Base)
{
    QTextCursor From(Memo.document());
    From.setPosition(Start);
    QTextCursor To(Memo.document());
    To.setPosition(End);
    const QRect Word = Memo.cursorRect(From).united(Memo.cursorRect(To));
    const QImage Drawn = Memo.viewport()->grab().toImage();
    const qreal Scale = Drawn.devicePixelRatio();
    double Most = 1;
    for (int Y = qFloor(Word.center().y() * Scale);
         Y <= qCeil((Word.bottom() + 2) * Scale) && Y < Drawn.height(); ++Y) {
        for (int X = qFloor(Word.left() * Scale); X <= qCeil(Word.right() * Scale); ++X) {
            const QColor Colour = Drawn.pixelColor(X, Y);
            if (Colour.red() > Colour.green() + 40 && Colour.red() > Colour.blue() + 40) {
                Most = std::max(Most, TSpellChecking::Contrast(Colour, Base));
            }
        }
    }
    return Most;
}

// A post of that many lines, each with one misspelt word.
QString LinesWithATypo(int Lines)
{
    return QStringLiteral("Строка с ошибккой\r\n").repeated(Lines);
}

// Types the text key by key, as a keyboard of its language would.
void Type(QWidget* Widget, const QString& Text)
{
    for (const QChar Char : Text) {
        QTest::sendKeyEvent(QTest::Click, Widget, Char == u' ' ? Qt::Key_Space : Qt::Key_unknown,
                            QString(Char), Qt::NoModifier);
    }
}

QByteArray SavedBytes(TMainForm& Form, const QString& Path)
{
    SaveDocument(Form.Memo(), Path);
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}
}  // namespace

class TSpellingTest : public MainFormDriver::TMainFormTestCase {
    Q_OBJECT

    TDictionariesLoad SystemDictionaries;
    TBBMemo* Memo = nullptr;
    TSpellChecking* Spelling = nullptr;
    // The user's own words and the switch, new for each test.
    QTemporaryDir Preferences;

    // Runs Change and waits until the checker has looked at the paragraphs on screen.
    template <typename TChange>
    bool CheckedAfter(TChange&& Change)
    {
        QSignalSpy Checked(Spelling, &TSpellChecking::ParagraphsChecked);
        Change();
        // Checked at once by some changes, once the change is handled by others.
        return !Checked.isEmpty() || Checked.wait(CheckDeadlineMs);
    }

    void Load(const QString& Text)
    {
        QVERIFY(CheckedAfter([&] { Memo->ReplaceWholeText(Text); }));
    }

    // Opens the editor's menu as a right click at the position does, and gives it once shown.
    QMenu* MenuAt(int Position)
    {
        QTextCursor At(Memo->document());
        At.setPosition(Position);
        const QPoint Point = Memo->cursorRect(At).center();
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Point,
                                Memo->viewport()->mapToGlobal(Point));
        QApplication::sendEvent(Memo->viewport(), &Event);
        QMenu* Menu = nullptr;
        const bool Shown = QTest::qWaitFor(
            [&] { return (Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            CheckDeadlineMs);
        return Shown ? Menu : nullptr;
    }

    // The entries of the menu above its first separator, a disabled one in brackets.
    static QStringList EntriesAboveSeparator(const QMenu& Menu)
    {
        QStringList Entries;
        for (const QAction* Entry : Menu.actions()) {
            if (Entry->isSeparator()) {
                break;
            }
            Entries << (Entry->isEnabled() ? Entry->text() : "(" + Entry->text() + ")");
        }
        return Entries;
    }

private slots:
    void initTestCase()
    {
        // As the program does before it makes its window.
        InstallAccessibility();
        SystemDictionaries = LoadDictionaries(TDictionaries::SystemFolder());
        SystemDictionaries.Wait();
        QVERIFY2(SystemDictionaries.Result() && !SystemDictionaries.Result()->IsEmpty(),
                 "the Russian and English dictionaries should be installed");
    }

    void init()
    {
        QDir(Preferences.path()).removeRecursively();
        QDir().mkpath(Preferences.path());
        TMainFormTestCase::init();
        Memo = &Form->Memo();
        Spelling = AttachSpelling(*Memo, SystemDictionaries, Preferences.path());
        QSignalSpy Checked(Spelling, &TSpellChecking::ParagraphsChecked);
        QVERIFY(Checked.wait(CheckDeadlineMs));
    }

    void underlinedWords_data()
    {
        QTest::addColumn<QString>("Post");
        QTest::addColumn<QStringList>("Underlined");
        QTest::newRow("Russian misspellings")
            << "Превед медвед, как дила?" << QStringList{"Превед", "медвед", "дила"};
        QTest::newRow("English misspellings")
            << "Helo wrold, this is fine." << QStringList{"Helo", "wrold"};
        QTest::newRow("mixed languages")
            << "Это test с ошибкой: recieve и ашибка" << QStringList{"recieve", "ашибка"};
        QTest::newRow("tags and attribute values")
            << "[b]жирный[/b] [color=Lawngreen]зелёный[/color] [size=1][sub]мелко[/sub][/size]"
            << QStringList{};
        QTest::newRow("quoted name skipped, quotation checked")
            << "[quote=Васяпупкин]ошибкка[/quote]" << QStringList{"ошибкка"};
        QTest::newRow("unknown tags skipped, their text checked")
            << "[spoiler]скрытый тикст[/spoiler] [*]пункт" << QStringList{"тикст"};
        QTest::newRow("brackets that are not tags")
            << "[ не тег ] и [примечане], [note ашибка]" << QStringList{"примечане", "ашибка"};
        QTest::newRow("code contents")
            << "[code]int mian() { retrun 0; }[/code] слово" << QStringList{};
        QTest::newRow("code over several lines")
            << "[CODE]\r\nretrun mian;\r\n[/Code]\r\nошибкка" << QStringList{"ошибкка"};
        QTest::newRow("unclosed code runs to the end")
            << "ошибкка [code]retrun\r\nmian" << QStringList{"ошибкка"};
        QTest::newRow("image contents")
            << "[img]http://site.ru/kartinka.png[/img] [img=100x100]kartinka[/img]"
            << QStringList{};
        QTest::newRow("bare link and e-mail contents, link text checked")
            << "[url]site.ru/stranica[/url] [url=http://site.ru]ссылкка[/url] "
               "[email]vasya@pochta[/email] [email=vasya@pochta.ru]пишыте[/email]"
            << QStringList{"ссылкка", "пишыте"};
        QTest::newRow("addresses in prose")
            << "Смотри https://example.com/pat/qwertyuiop?x=yz, www.saitt.ru/stranica и "
               "vasya.pupkin@pochtta.ru или vasyapupkin@pochtta.ru"
            << QStringList{};
        QTest::newRow("numbers and words with digits")
            << "В 2024 году 15kg, 3д модель и 1-й раз" << QStringList{};
        QTest::newRow("words with punctuation and abbreviations")
            << "ИМХО, P.S. т.е. кто-нибудь don't «ёлка»" << QStringList{};
        QTest::newRow("regular forms the dictionary lacks of nouns it holds, and false ones")
            << "в предвкушениях, эксклюзивы и эксклюзивах, Термопасту у Приоры; но собакы, "
               "собаков, рыбов и ашибками"
            << QStringList{"собакы", "собаков", "рыбов", "ашибками"};
        QTest::newRow("forum words with their endings")
            << "В дискорде скинул конфиг, фризы и краш: крашем не удивить, тыщи понтов, два гига"
            << QStringList{};
        QTest::newRow("abbreviations with a slash or a sign, and their look-alikes")
            << "Продам б/у ноут, 90 км/ч, магазин М+ и т/с; ч/ж и щ/ы не они"
            << QStringList{"ч", "ж", "щ", "ы"};
        QTest::newRow("abbreviations with a full stop")
            << "г. Москва, ул. Ленина, д. 5, оф. 12, т. е. и т. д., 5 тыс. руб., напр. так, "
               "все, искл. одного"
            << QStringList{};
        // "искл" has four letters, the longest, and is the one of them the dictionaries
        // reject alone ("напр", "табл" and the others they accept by themselves).
        QTest::newRow("an abbreviation only before a full stop, a long one never")
            << "оф г д т е искл, напрр. вообщщ."
            << QStringList{"оф", "г", "д", "т", "е", "искл", "напрр", "вообщщ"};
        QTest::newRow("hyphenated words")
            << "светло-зеленый, кто-нибудь и что-нибуть" << QStringList{"что-нибуть"};
        QTest::newRow("capitals only and a capital after a small letter")
            << "Взял TP-Link, WPS, MU-MIMO и ДНС, OpenWrt, iPhone, abcDEFghiJK; но ашибка"
            << QStringList{"ашибка"};
        QTest::newRow("identifiers with underscores")
            << "Файл my_config_fle и имя_переменнойй, _внутр_ и ашибка" << QStringList{"ашибка"};
        QTest::newRow("a tag with an attribute after a space")
            << "[img width=100]kartinka.png[/img] [quote name=Васяпупкин]ошибкка[/quote]"
            << QStringList{"ошибкка"};
        QTest::newRow("tags that hold an identifier")
            << "[youtube]qwkzjxvb[/youtube] [video]zxqvkw[/video] [media]kqzvx[/media] и ашибка"
            << QStringList{"ашибка"};
        QTest::newRow("everyday forum words and brands")
            << "Щас роутер глючит, клава и флешка, wi-fi и Wi-Fi от Ростелекома, Lenovo, Xiaomi"
            << QStringList{};
        QTest::newRow("forum words in the forms their models give")
            << "Юзаю кулеры с апгрейдом, в Яндексе и ВКонтакте, в ЮТУБЕ видосики; ок, хз, плиз. "
               "Донатят читеры, флешкой заюзал, на хэтчбеке лобовуху сменил, забанили в Телеграме"
            << QStringList{};
        QTest::newRow("a form no model gives, and a name in small letters")
            << "роутерамы и апгрейдамм, яндекс и Яндекс"
            << QStringList{"роутерамы", "апгрейдамм", "яндекс"};
        QTest::newRow("the texts the program inserts")
            << "[quote=Vestrel]текст[/quote] [url=http://www.quorvi.ru/]Quorvi[/url] "
               "[email=info@quorvi.ru]Vestrel[/email]"
            << QStringList{};
        QTest::newRow("the wrong keyboard layout, both ways")
            << "ghbdtn и руддщ" << QStringList{"ghbdtn", "руддщ"};
        // х ъ ж э б ю ё are punctuation keys on the Latin layout: the token is one word.
        QTest::newRow("the wrong layout across punctuation keys")
            << "[jhjij, ,tp b k.,jdm ghbdtn." << QStringList{"[jhjij", ",tp", "k.,jdm", "ghbdtn"};
        QTest::newRow("the snippets the tool bar inserts")
            << "[b][i]ИМХО[/i][/b], [b]P.S.[/b]" << QStringList{};
    }

    void underlinedWords()
    {
        QFETCH(QString, Post);
        QFETCH(QStringList, Underlined);
        Load(Post);
        QCOMPARE(UnderlinedWords(*Memo).join(u'|'), Underlined.join(u'|'));
    }

    // The word the caret is typing is left alone; leaving it, by a space or by moving the
    // caret away, has it checked.
    void wordBeingTyped_data()
    {
        QTest::addColumn<int>("Key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("caret moved away") << int(Qt::Key_Home);
    }

    void wordBeingTyped()
    {
        QFETCH(int, Key);
        QVERIFY(CheckedAfter([&] { Type(Memo, QStringLiteral("Превед")); }));
        QCOMPARE(UnderlinedWords(*Memo), QStringList{});
        QVERIFY(CheckedAfter([&] { QTest::keyClick(Memo, Qt::Key(Key)); }));
        QCOMPARE(UnderlinedWords(*Memo), QStringList{"Превед"});
    }

    // Typing in front of an underlined word moves its underline with it at once, before the
    // paragraph is checked again.
    void underlineMovesWithTheText()
    {
        Load(QStringLiteral("ошибкка здесь"));
        Type(Memo, QStringLiteral("Да, "));
        QCOMPARE(UnderlinedWords(*Memo), QStringList{"ошибкка"});
    }

    // Opening a raw element above a misspelt word takes its underline away; closing it again
    // gives it back.
    void rawElementOpenedAbove()
    {
        Load(QStringLiteral("первая\r\nвторая\r\nошибкка"));
        QVERIFY(CheckedAfter([&] { Type(Memo, QStringLiteral("[code] ")); }));
        QCOMPARE(UnderlinedWords(*Memo), QStringList{});
        QVERIFY(CheckedAfter([&] {
            QTest::keyClick(Memo, Qt::Key_Backspace);
            QTest::keyClick(Memo, Qt::Key_Backspace);
        }));
        QCOMPARE(UnderlinedWords(*Memo), QStringList{"ошибкка"});
    }

    // Only the paragraphs on screen are checked; those scrolled to are checked then.
    void onlyParagraphsOnScreen()
    {
        Load(LinesWithATypo(2000));
        const qsizetype Shown = UnderlinedWords(*Memo).size();
        QVERIFY(Shown > 0);
        QVERIFY(Shown < 200);
        QVERIFY(CheckedAfter(
            [&] { Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum()); }));
        QVERIFY(UnderlinedWords(*Memo).size() > Shown);
        QVERIFY(UnderlinedWords(*Memo).size() < 2 * Shown + 10);
        QVERIFY(Memo->document()->lastBlock().previous().layout()->formats().size() == 1);
    }

    void everyPageBroughtIntoViewChecked_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::newRow("Page Down") << "page down";
        QTest::newRow("arrow down past the screen") << "arrow down";
        QTest::newRow("Ctrl+End") << "ctrl+end";
        QTest::newRow("the scroll bar") << "scroll bar";
        QTest::newRow("a taller window") << "resize";
    }

    // Whatever brings paragraphs into view after a load, each of them is checked: every
    // paragraph on the screen then has its misspelt word underlined, and drawn so, whether it
    // was laid out before its check or after.
    void everyPageBroughtIntoViewChecked()
    {
        QFETCH(QString, Way);
        Load(LinesWithATypo(2000));
        const auto Bring = [&] {
            if (Way == "page down") {
                QTest::keyClick(Memo, Qt::Key_PageDown);
            } else if (Way == "arrow down") {
                for (int Row = 0; Row < 80; ++Row) {
                    QTest::keyClick(Memo, Qt::Key_Down);
                }
            } else if (Way == "ctrl+end") {
                QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
            } else if (Way == "scroll bar") {
                Memo->verticalScrollBar()->setValue(1000);
            } else {
                Form->setFixedHeight(Form->height() * 2);
            }
        };
        QVERIFY(CheckedAfter(Bring));
        const QList<QTextBlock> Shown = Memo->VisibleParagraphs();
        QVERIFY(Shown.size() > 5);
        QVERIFY(Shown.first().blockNumber() > 0 || Way == "resize");
        const int Bottom = Memo->viewport()->height();
        for (const QTextBlock& Paragraph : Shown) {
            if (Paragraph.text().isEmpty()) {
                continue;
            }
            const QString Number = QString::number(Paragraph.blockNumber());
            QVERIFY2(Paragraph.layout()->formats().size() == 1, qPrintable(Number));
            const QTextLayout::FormatRange Word = Paragraph.layout()->formats().first();
            const int Start = Paragraph.position() + Word.start;
            QTextCursor At(Memo->document());
            At.setPosition(Start);
            if (Memo->cursorRect(At).bottom() + 2 < Bottom) {
                QVERIFY2(RedUnderlineDrawn(*Memo, Start, Start + Word.length), qPrintable(Number));
            }
        }
    }

    void longestParagraphLeftAlone_data()
    {
        QTest::addColumn<int>("Length");
        QTest::addColumn<bool>("Checked");
        QTest::newRow("the longest checked") << TSpellChecking::LongestCheckedParagraph << true;
        QTest::newRow("one character longer")
            << TSpellChecking::LongestCheckedParagraph + 1 << false;
    }

    // A paragraph too long to check gets no underline and costs no check; one of exactly the
    // longest length, its line break not counted, is checked.
    void longestParagraphLeftAlone()
    {
        QFETCH(int, Length);
        QFETCH(bool, Checked);
        // A misspelt word, then "а" (a word) as often as the length takes.
        const QString First =
            Length % 2 == 0 ? QStringLiteral("ошибккаа") : QStringLiteral("ошибкка");
        const QString Paragraph =
            First + QStringLiteral(" а").repeated((Length - First.size()) / 2);
        QCOMPARE(Paragraph.size(), Length);
        Load(QStringLiteral("ошибкка\r\n") + Paragraph);
        const QStringList Underlined =
            Checked ? QStringList{"ошибкка", First} : QStringList{"ошибкка"};
        QCOMPARE(UnderlinedWords(*Memo), Underlined);
    }

    void suggestionsOffered_data()
    {
        QTest::addColumn<QString>("Word");
        QTest::addColumn<QString>("First");  // the entry that must come first, if any
        QTest::addColumn<QString>("Among");  // an entry that must be offered, if any
        // Hunspell's own order and its other suggestions are the installed dictionary's.
        QTest::newRow("many") << "мамма" << QString() << "мама";
        QTest::newRow("a few") << "ошибкка" << QString() << "ошибка";
        QTest::newRow("none") << "ыыыыы"
                              << "(Нет вариантов замены)" << QString();
        QTest::newRow("none for a word longer than any in the dictionaries")
            << QString("ошибкка").repeated(7) << "(Нет вариантов замены)" << QString();
        // A word typed with the other keyboard layout on has the word it meant first.
        QTest::newRow("Russian typed on the Latin layout") << "ghbdtn"
                                                           << "привет" << QString();
        QTest::newRow("English typed on the Russian layout") << "руддщ"
                                                             << "hello" << QString();
        QTest::newRow("the wrong layout, capital first") << "Ghbdtn"
                                                         << "Привет" << QString();
        QTest::newRow("the wrong layout across punctuation keys") << "[jhjij"
                                                                  << "хорошо" << QString();
        // A common misspelling has its correction first, in the word's case.
        QTest::newRow("a misspelling of the list") << "зделать"
                                                   << "сделать" << QString();
        QTest::newRow("a merged phrase, with a capital") << "Вообщем"
                                                         << "В общем" << QString();
    }

    // Every word of the misspellings' list is a misspelling the dictionaries reject, every
    // correction is right, and each is the first of the word's suggestions.
    void misspellingsListHonest()
    {
        QFile List(QStringLiteral(":/words/misspellings.txt"));
        QVERIFY(List.open(QIODevice::ReadOnly));
        TDictionaries& Dictionaries = *SystemDictionaries.Result();
        qsizetype Words = 0;
        QStringList Wrong;
        for (const QString& Line : QString::fromUtf8(List.readAll()).split(u'\n')) {
            if (Line.trimmed().isEmpty() || Line.startsWith(u'#')) {
                continue;
            }
            const QStringList Parts = Line.split(u' ', Qt::SkipEmptyParts);
            const QString Correction = Parts.mid(1).join(u' ');
            ++Words;
            if (Parts.size() < 2 || Dictionaries.Accepts(Parts[0])) {
                Wrong << Line + " (a right word)";
            }
            for (const QString& Word : Parts.mid(1)) {
                if (!Dictionaries.Accepts(Word)) {
                    Wrong << Line + " (" + Word + " is not right)";
                }
            }
            if (Dictionaries.Suggestions(Parts[0], 1) != QStringList{Correction}) {
                Wrong << Line + " (not first)";
            }
        }
        QVERIFY2(Wrong.isEmpty(), qPrintable(Wrong.join(u'\n')));
        QVERIFY(Words >= 300);
    }

    void everyKeyOnTheOtherLayout_data()
    {
        QTest::addColumn<QString>("Latin");
        QTest::addColumn<QString>("Russian");
        QTest::newRow("small letters and the punctuation keys")
            << "qwertyuiop[]asdfghjkl;'zxcvbnm,.`"
            << "йцукенгшщзхъфывапролджэячсмитьбюё";
        QTest::newRow("capitals and the shifted keys") << "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~"
                                                       << "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
    }

    // Every key of the Latin QWERTY layout types its letter of the Russian ЙЦУКЕН one, and
    // back; a character on no key of the other layout has no form there.
    void everyKeyOnTheOtherLayout()
    {
        QFETCH(QString, Latin);
        QFETCH(QString, Russian);
        QCOMPARE(TDictionaries::OnOtherLayout(Latin), std::optional(Russian));
        QCOMPARE(TDictionaries::OnOtherLayout(Russian), std::optional(Latin));
        QCOMPARE(TDictionaries::OnOtherLayout(Latin + "1"), std::nullopt);
    }

    // The editor's menu on an underlined word starts with at most five suggestions, each
    // once (the word meant, for one typed on the wrong layout, first), or a disabled entry
    // saying there are none, then a separator and the editor's own entries.
    void suggestionsOffered()
    {
        QFETCH(QString, Word);
        QFETCH(QString, First);
        QFETCH(QString, Among);
        Load("Это " + Word + " здесь");
        QCOMPARE(UnderlinedWords(*Memo), QStringList{Word});
        QMenu* Menu = MenuAt(5);
        QVERIFY(Menu != nullptr);
        const auto Close = qScopeGuard([Menu] { Menu->close(); });
        const QStringList Offered = EntriesAboveSeparator(*Menu);
        QVERIFY2(!Offered.isEmpty() && Offered.size() <= 5, qPrintable(Offered.join(u'|')));
        QCOMPARE(QSet<QString>(Offered.begin(), Offered.end()).size(), Offered.size());
        if (!First.isEmpty()) {
            QCOMPARE(Offered.first(), First);
        }
        if (!Among.isEmpty()) {
            QVERIFY2(Offered.contains(Among), qPrintable(Offered.join(u'|')));
        }
        const bool None = Offered.first() == QStringLiteral("(Нет вариантов замены)");
        QCOMPARE(Menu->actions().first()->isEnabled(), !None);
        QVERIFY(!None || Offered.size() == 1);
        QVERIFY(Menu->actions().size() > Offered.size() + 3);  // the editor's own entries
    }

    // The editor's menu, with the suggestions for the word at the caret, opens by Shift+F10
    // too, for keyboards without a Menu key (whose own press Qt turns into the menu).
    void menuByShiftF10()
    {
        Load("Это ошибкка здесь");
        QTextCursor Caret = Memo->textCursor();
        Caret.setPosition(7);
        Memo->setTextCursor(Caret);
        QTest::keyClick(Memo, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* Menu = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return Menu != nullptr && Menu->isVisible();
            },
            5000));
        const auto Close = qScopeGuard([Menu] { Menu->close(); });
        QVERIFY2(EntriesAboveSeparator(*Menu).contains("ошибка"),
                 qPrintable(EntriesAboveSeparator(*Menu).join(u'|')));
        QCOMPARE(Memo->WholeText(), QStringLiteral("Это ошибкка здесь"));
        // Opened by the keyboard: its first entry, the first suggestion, is current.
        QVERIFY(Menu->activeAction() != nullptr);
        QCOMPARE(Menu->activeAction(), Menu->actions().first());
    }

    // Opened by the mouse, the menu has no current entry until the pointer picks one.
    void menuByMouseStartsWithoutEntry()
    {
        Load("Это ошибкка здесь");
        QMenu* Menu = MenuAt(6);
        QVERIFY(Menu != nullptr);
        const auto Close = qScopeGuard([Menu] { Menu->close(); });
        QCOMPARE(Menu->activeAction(), nullptr);
    }

    // F10 with other modifiers than Shift alone opens no menu.
    void noMenuByOtherF10()
    {
        Load("Это ошибкка здесь");
        for (const auto Modifiers :
             {Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier}) {
            QTest::keyClick(Memo, Qt::Key_F10, Modifiers);
            QVERIFY(QApplication::activePopupWidget() == nullptr);
        }
    }

    void underlineStandsOut_data()
    {
        QTest::addColumn<QColor>("Base");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("a light grey") << QColor(0xf6, 0xf5, 0xf4);
        QTest::newRow("a warm light theme") << QColor(0xfd, 0xf6, 0xe3);
        QTest::newRow("Adwaita-Dark") << QColor(0x2d, 0x2d, 0x2d);
        QTest::newRow("Breeze Dark") << QColor(0x1b, 0x1e, 0x20);
        QTest::newRow("black") << QColor(Qt::black);
    }

    // The underline stands out from the editor's background by at least 3:1 (the least for
    // marks that are not text), light theme or dark, and follows a change of theme at once.
    void underlineStandsOut()
    {
        QFETCH(QColor, Base);
        Load("Это ошибкка здесь");
        QPalette Palette = Memo->palette();
        Palette.setColor(QPalette::Base, Base);
        Palette.setColor(QPalette::Text, Base.lightness() > 128 ? Qt::black : Qt::white);
        QVERIFY(CheckedAfter([&] { Memo->setPalette(Palette); }));
        QCOMPARE(UnderlinedWords(*Memo), QStringList{"ошибкка"});
        // The underline as drawn: its most distinct pixel beneath the word.
        const double Drawn = UnderlineContrast(*Memo, 4, 11, Base);
        QVERIFY2(Drawn >= 3.0, qPrintable(QString::number(Drawn)));
        QCOMPARE(TSpellChecking::Contrast(Qt::white, Qt::black), 21.0);
    }

    // The editor's menu over the accessibility bus: every entry named by its caption alone,
    // its shortcut its key binding; a press closes the menu and runs the entry, so that the
    // next keys go to the editor.
    void editorMenuAccessible()
    {
        Load("Это ошибкка здесь");
        QMenu* Menu = MenuAt(1);
        QVERIFY(Menu != nullptr);
        const auto Close = qScopeGuard([Menu] { Menu->close(); });
        QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Menu);
        QVERIFY(Accessible != nullptr);
        QCOMPARE(Accessible->role(), QAccessible::PopupMenu);
        QAccessibleInterface* SelectAll = nullptr;
        for (int Index = 0; Index < Accessible->childCount(); ++Index) {
            QAccessibleInterface* Entry = Accessible->child(Index);
            const QString Name = Entry->text(QAccessible::Name);
            QVERIFY2(!Name.contains(u'\t') && !Name.contains(u'&'), qPrintable(Name));
            if (Entry->object()->objectName() == QLatin1String("select-all")) {
                SelectAll = Entry;
            }
        }
        QVERIFY(SelectAll != nullptr);
        QAccessibleActionInterface* Press = SelectAll->actionInterface();
        QVERIFY(Press != nullptr);
        QCOMPARE(
            Press->keyBindingsForAction(Press->pressAction()),
            QStringList{QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText)});
        Press->doAction(Press->pressAction());
        QTRY_VERIFY_WITH_TIMEOUT(!Menu->isVisible(), 5000);
        QCOMPARE(Memo->textCursor().selectedText(), QStringLiteral("Это ошибкка здесь"));
    }

    void suggestionReplacesWordUndoably_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Position");
        QTest::addColumn<QString>("Suggestion");
        QTest::addColumn<QString>("After");
        QTest::newRow("a word") << "Привет, это ошибкка?" << 14 << "ошибка"
                                << "Привет, это ошибка?";
        QTest::newRow("a correction of two words") << "Ну вообщем да" << 5 << "в общем"
                                                   << "Ну в общем да";
    }

    // A suggestion chosen from the editor's menu replaces the word as typing does: the word
    // is replaced (by two words where the correction is two), and one undo brings it back.
    void suggestionReplacesWordUndoably()
    {
        QFETCH(QString, Text);
        QFETCH(int, Position);
        QFETCH(QString, Suggestion);
        QFETCH(QString, After);
        Load(Text);
        QMenu* Menu = MenuAt(Position);
        QVERIFY(Menu != nullptr);
        QAction* Chosen = nullptr;
        for (QAction* Entry : Menu->actions()) {
            if (Entry->text() == Suggestion) {
                Chosen = Entry;
            }
        }
        QVERIFY2(Chosen != nullptr, qPrintable(Suggestion + " should be among the suggestions"));
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Chosen).center());
        QCOMPARE(Memo->WholeText(), After);
        QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Memo->WholeText(), Text);
    }

    // The menu entry of that text, in the menu.
    static QAction* EntryNamed(QMenu& Menu, const QString& Text)
    {
        for (QAction* Entry : Menu.actions()) {
            if (Entry->text() == Text) {
                return Entry;
            }
        }
        return nullptr;
    }

    void ownWords_data()
    {
        QTest::addColumn<QString>("Entry");
        QTest::addColumn<bool>("Kept");
        QTest::newRow("added to the dictionary") << "Добавить в словарь" << true;
        QTest::newRow("ignored") << "Пропустить все" << false;
    }

    // A word added or ignored from the menu is unmarked everywhere on the screen at once; an
    // added word is right in later runs too (a new dictionary reads the same file), an
    // ignored one only in this run.
    void ownWords()
    {
        QFETCH(QString, Entry);
        QFETCH(bool, Kept);
        Load("Мой роутерок.\r\nЕщё Роутерок и ашибка");
        QCOMPARE(UnderlinedWords(*Memo), QStringList({"роутерок", "Роутерок", "ашибка"}));
        QMenu* Menu = MenuAt(6);
        QVERIFY(Menu != nullptr);
        QAction* Chosen = EntryNamed(*Menu, Entry);
        QVERIFY(Chosen != nullptr);
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Chosen).center());
        QCOMPARE(UnderlinedWords(*Memo), QStringList{"ашибка"});
        QCOMPARE(TPersonalDictionary(Preferences.path()).Accepts("роутерок"), Kept);
    }

    // A word taken out of the dictionary from the menu on it is marked again at once, in
    // every case form; the words file keeps every other line as it was, those another
    // instance wrote included.
    void ownWordRemoved()
    {
        Load("Мой роутерок.\r\nЕщё Роутерок и ашибка");
        QMenu* Adding = MenuAt(6);
        QVERIFY(Adding != nullptr);
        QAction* Add = EntryNamed(*Adding, QStringLiteral("Добавить в словарь"));
        QVERIFY(Add != nullptr);
        QTest::mouseClick(Adding, Qt::LeftButton, {}, Adding->actionGeometry(Add).center());
        QCOMPARE(UnderlinedWords(*Memo), QStringList{"ашибка"});
        {
            QFile File(Preferences.filePath("words.txt"));
            QVERIFY(File.open(QIODevice::WriteOnly));
            File.write("альфачик\n\nроутерок\nбетачик\n");
        }
        QMenu* Menu = MenuAt(18);
        QVERIFY(Menu != nullptr);
        QAction* Remove = EntryNamed(*Menu, QStringLiteral("Удалить из словаря"));
        QVERIFY(Remove != nullptr);
        QCOMPARE(Menu->actions().first(), Remove);
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Remove).center());
        QCOMPARE(UnderlinedWords(*Memo), QStringList({"роутерок", "Роутерок", "ашибка"}));
        QFile File(Preferences.filePath("words.txt"));
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(), QByteArray("альфачик\n\nбетачик\n"));
        QMenu* Plain = MenuAt(1);
        QVERIFY(Plain != nullptr);
        QVERIFY(EntryNamed(*Plain, QStringLiteral("Удалить из словаря")) == nullptr);
        Plain->close();
    }

    void caseRules_data()
    {
        QTest::addColumn<QString>("Kept");
        QTest::addColumn<bool>("Added");  // added to the dictionary, or ignored
        QTest::addColumn<QString>("Word");
        QTest::addColumn<bool>("Right");
        for (const bool Added : {true, false}) {
            const char* How = Added ? "added" : "ignored";
            QTest::addRow("%s in small letters, as kept", How)
                << "зюзяблик" << Added << "зюзяблик" << true;
            QTest::addRow("%s in small letters, with a capital", How)
                << "зюзяблик" << Added << "Зюзяблик" << true;
            QTest::addRow("%s in small letters, in capitals", How)
                << "зюзяблик" << Added << "ЗЮЗЯБЛИК" << true;
            QTest::addRow("%s in small letters, a capital inside", How)
                << "зюзяблик" << Added << "зюзЯблик" << false;
            QTest::addRow("%s in small letters, a capital first and one inside", How)
                << "зюзяблик" << Added << "ЗюзЯблик" << false;
            QTest::addRow("%s with a capital, as kept", How)
                << "Вестрел" << Added << "Вестрел" << true;
            QTest::addRow("%s with a capital, in capitals", How)
                << "Вестрел" << Added << "ВЕСТРЕЛ" << true;
            QTest::addRow("%s with a capital, in small letters", How)
                << "Вестрел" << Added << "вестрел" << false;
            QTest::addRow("%s with a capital, another capital", How)
                << "Вестрел" << Added << "ВестРел" << false;
        }
    }

    // The user's words follow the dictionaries' case rules: kept in small letters, right in
    // small letters, with a capital and in capitals; kept with a capital, right with it and
    // in capitals.
    void caseRules()
    {
        QFETCH(QString, Kept);
        QFETCH(bool, Added);
        QFETCH(QString, Word);
        QFETCH(bool, Right);
        QTemporaryDir Own;
        TPersonalDictionary Dictionary(Own.path());
        if (Added) {
            Dictionary.Add(Kept);
        } else {
            Dictionary.Ignore(Kept);
        }
        QCOMPARE(Dictionary.Accepts(Word), Right);
        QCOMPARE(TPersonalDictionary(Own.path()).Accepts(Word), Added && Right);
    }

    void wordsFileNotOurs_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<bool>("Known");
        QTest::newRow("a line that is no UTF-8")
            << "file" << QByteArray("\xff\xfe\x01x\nроутерок\n") << true;
        QTest::newRow("a folder in its place") << "folder" << QByteArray() << false;
        QTest::newRow("a FIFO") << "fifo" << QByteArray() << false;
        QTest::newRow("a link to /dev/zero") << "zero" << QByteArray() << false;
        QTest::newRow("larger than any list of words: its lines within the cap")
            << "file" << QByteArray("роутерок\n") + QByteArray(5 << 20, 'a') << true;
        QTest::newRow("unreadable") << "unreadable" << QByteArray("роутерок\n") << false;
    }

    // A words file that the program cannot read whole gives the words it plainly holds and
    // is left as it is: adding a word never replaces it (505 words once became 1), a FIFO or
    // /dev/zero is never read. The added word is right in this run all the same.
    void wordsFileNotOurs()
    {
        QFETCH(QString, Kind);
        QFETCH(QByteArray, Bytes);
        QFETCH(bool, Known);
        if (Kind == "unreadable" && ::geteuid() == 0) {
            QSKIP("root reads any file");
        }
        QTemporaryDir Own;
        const QString Words = Own.filePath("words.txt");
        const QByteArray Name = QFile::encodeName(Words);
        if (Kind == "folder") {
            QVERIFY(QDir().mkpath(Words));
        } else if (Kind == "fifo") {
            QCOMPARE(::mkfifo(Name.constData(), 0600), 0);
        } else if (Kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", Words));
        } else {
            QFile File(Words);
            QVERIFY(File.open(QIODevice::WriteOnly));
            QCOMPARE(File.write(Bytes), Bytes.size());
            File.close();
            if (Kind == "unreadable") {
                QVERIFY(File.setPermissions(QFile::WriteOwner));
            }
        }
        struct stat Before {};
        QCOMPARE(::lstat(Name.constData(), &Before), 0);
        TPersonalDictionary Dictionary(Own.path());
        QVERIFY(Dictionary.WordsFileLeftAlone());
        QCOMPARE(Dictionary.Accepts("роутерок"), Known);
        Dictionary.Add("вайфайчик");
        QVERIFY(Dictionary.Accepts("вайфайчик"));
        struct stat After {};
        QCOMPARE(::lstat(Name.constData(), &After), 0);
        QCOMPARE(After.st_ino, Before.st_ino);
        QCOMPARE(After.st_mode, Before.st_mode);
        if (Kind == "file" || Kind == "unreadable") {
            QFile::setPermissions(Words, QFile::ReadOwner | QFile::WriteOwner);
            QFile File(Words);
            QVERIFY(File.open(QIODevice::ReadOnly));
            QCOMPARE(File.readAll(), Bytes);
        }
    }

    void wordsFileLines_data()
    {
        QTest::addColumn<QByteArray>("Before");
        QTest::addColumn<QString>("Added");    // or empty
        QTest::addColumn<QString>("Removed");  // or empty
        QTest::addColumn<QByteArray>("After");
        QTest::newRow("added after a last line without a line break")
            << QByteArray("роутерок") << "альфачик"
            << "" << QByteArray("роутерок\nальфачик\n");
        QTest::newRow("removed from CR LF lines with spaces around the word")
            << QByteArray("a\r\n  роутерок \r\nb\r\n") << ""
            << "роутерок" << QByteArray("a\r\nb\r\n");
    }

    // The words file is a file of lines another editor may have written: a word added goes
    // on a line of its own, and a word removed takes its line, whatever its line breaks and
    // the spaces around it.
    void wordsFileLines()
    {
        QFETCH(QByteArray, Before);
        QFETCH(QString, Added);
        QFETCH(QString, Removed);
        QFETCH(QByteArray, After);
        QTemporaryDir Own;
        {
            QFile File(Own.filePath("words.txt"));
            QVERIFY(File.open(QIODevice::WriteOnly));
            QCOMPARE(File.write(Before), Before.size());
        }
        TPersonalDictionary Dictionary(Own.path());
        using TKept = TPersonalDictionary::TKept;
        QCOMPARE(Added.isEmpty() ? Dictionary.Remove(Removed) : Dictionary.Add(Added),
                 TKept::Saved);
        QFile File(Own.filePath("words.txt"));
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(), After);
    }

    void wordsFileAtItsCap_data()
    {
        QTest::addColumn<int>("Over");  // bytes beyond the cap of 4 MiB, or short of it
        QTest::addColumn<bool>("LeftAlone");
        QTest::addColumn<bool>("Saved");  // the added word
        QTest::newRow("room for the word") << -64 << false << true;
        QTest::newRow("the word would take it past the cap") << -8 << false << false;
        QTest::newRow("exactly the cap") << 0 << false << false;
        QTest::newRow("one byte over the cap") << 1 << true << false;
    }

    // A words file is read up to its cap of 4 MiB: one past it gives the words of its lines
    // within the cap and is never written; adding a word never takes the file past the cap,
    // which is told, and the word is right in this run all the same.
    void wordsFileAtItsCap()
    {
        QFETCH(int, Over);
        QFETCH(bool, LeftAlone);
        QFETCH(bool, Saved);
        constexpr int Cap = 4 << 20;
        // A word, lines of 16 bytes and one shorter, and a last word, each line ended.
        const QByteArray Head = "роутерок\n";
        const QByteArray Tail = "последнее\n";
        const qsizetype Middle = Cap + Over - Head.size() - Tail.size();
        QByteArray Bytes = Head + QByteArray("aaaaaaaaaaaaaaa\n").repeated(Middle / 16);
        if (Middle % 16 > 0) {
            Bytes += QByteArray(Middle % 16 - 1, 'b') + '\n';
        }
        Bytes += Tail;
        QCOMPARE(Bytes.size(), Cap + Over);
        QTemporaryDir Own;
        {
            QFile File(Own.filePath("words.txt"));
            QVERIFY(File.open(QIODevice::WriteOnly));
            QCOMPARE(File.write(Bytes), Bytes.size());
        }
        TPersonalDictionary Dictionary(Own.path());
        QCOMPARE(Dictionary.WordsFileLeftAlone(), LeftAlone);
        QVERIFY(Dictionary.Accepts("aaaaaaaaaaaaaaa"));
        using TKept = TPersonalDictionary::TKept;
        const TKept Kept = Dictionary.Add("вайфайчик");
        QCOMPARE(Kept, Saved ? TKept::Saved : LeftAlone ? TKept::LeftAlone : TKept::Full);
        QVERIFY(Dictionary.Accepts("вайфайчик"));
        QFile File(Own.filePath("words.txt"));
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray After = File.readAll();
        QVERIFY(After.size() <= qMax(Cap, int(Bytes.size())));
        QCOMPARE(After, Saved ? Bytes + "вайфайчик\n" : Bytes);
        QCOMPARE(TPersonalDictionary(Own.path()).Accepts("вайфайчик"), Saved);
    }

    // While another instance holds the dictionary's folder (stopped, or hung on a slow disk),
    // adding a word waits a moment at most: the word is right in this run, the file is left
    // as it was, and the user is told.
    void wordsFolderHeldByAnother()
    {
        const int Folder = ::open(QFile::encodeName(Preferences.path()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(Folder >= 0);
        const auto Close = qScopeGuard([Folder] { ::close(Folder); });
        int Held[2];
        int Release[2];
        QCOMPARE(::pipe(Held), 0);
        QCOMPARE(::pipe(Release), 0);
        const pid_t Holder = ::fork();
        if (Holder == 0) {
            char Byte = 0;
            ::flock(Folder, LOCK_EX);
            if (::write(Held[1], "h", 1) == 1 && ::read(Release[0], &Byte, 1) >= 0) {
                ::_exit(0);
            }
            ::_exit(1);
        }
        char Byte = 0;
        QCOMPARE(::read(Held[0], &Byte, 1), 1);
        QSignalSpy Told(Spelling, &TSpellChecking::Told);
        QElapsedTimer Waited;
        Waited.start();
        Spelling->AddWord("вайфайчик");
        QVERIFY2(Waited.elapsed() < 3000, qPrintable(QString::number(Waited.elapsed())));
        QCOMPARE(::write(Release[1], "r", 1), 1);
        int Status = 0;
        QCOMPARE(::waitpid(Holder, &Status, 0), Holder);
        QVERIFY(Spelling->Personal().Accepts("вайфайчик"));
        QVERIFY(!QFile::exists(Preferences.filePath("words.txt")));
        QCOMPARE(Told.size(), 1);
        QCOMPARE(Told.first().first().toString(),
                 QString("Личный словарь занят другой копией программы: слово «вайфайчик» "
                         "принято только до выхода"));
        for (const int End : {Held[0], Held[1], Release[0], Release[1]}) {
            ::close(End);
        }
    }

    // The words file is made for the user alone; lines with spaces and empty lines are no
    // words but stay in it; two instances adding words at once keep each other's.
    void wordsFileShared()
    {
        QTemporaryDir Own;
        {
            QFile File(Own.filePath("words.txt"));
            QVERIFY(File.open(QIODevice::WriteOnly));
            File.write("\n  роутерок  \nдва слова\n\n");
        }
        TPersonalDictionary First(Own.path());
        TPersonalDictionary Second(Own.path());
        QVERIFY(!First.WordsFileLeftAlone());
        QVERIFY(First.Accepts("роутерок"));
        QVERIFY(!First.Accepts("два слова"));
        First.Add("альфачик");
        Second.Add("бетачик");
        First.Add("гаммачик");
        const TPersonalDictionary Later(Own.path());
        for (const QString Word : {"роутерок", "альфачик", "бетачик", "гаммачик"}) {
            QVERIFY2(Later.Accepts(Word), qPrintable(Word));
        }
        QFile File(Own.filePath("words.txt"));
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(),
                 QByteArray("\n  роутерок  \nдва слова\n\nальфачик\nбетачик\nгаммачик\n"));
        QCOMPARE(File.permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // The switch in the menu turns checking off, which takes every underline away (the
    // paragraphs off the screen too), and on again, which brings those on the screen back
    // at once; its state is kept for later runs.
    void checkingSwitch()
    {
        Load(LinesWithATypo(300));
        QVERIFY(CheckedAfter(
            [&] { Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum()); }));
        const qsizetype Underlined = UnderlinedWords(*Memo).size();
        QVERIFY(Underlined > 0);
        const auto Switch = [&] {
            QMenu* Menu = MenuAt(Memo->textCursor().position());
            QVERIFY(Menu != nullptr);
            QAction* Entry = EntryNamed(*Menu, "Проверять орфографию");
            QVERIFY(Entry != nullptr && Entry->isCheckable());
            QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Entry).center());
        };
        Switch();
        QCOMPARE(UnderlinedWords(*Memo), QStringList{});
        QVERIFY(!TPersonalDictionary(Preferences.path()).CheckingOn());
        Type(Memo, QStringLiteral(" ашибка "));
        QCoreApplication::sendPostedEvents();  // where a check would be
        QCOMPARE(UnderlinedWords(*Memo), QStringList{});
        Switch();
        QVERIFY(!UnderlinedWords(*Memo).isEmpty());
        QVERIFY(TPersonalDictionary(Preferences.path()).CheckingOn());
    }

    void accessibleAttributes_data()
    {
        QTest::addColumn<int>("Offset");
        QTest::addColumn<bool>("Invalid");
        QTest::addColumn<int>("Start");
        QTest::addColumn<int>("End");
        // "Это ошибкка тут\nи ашибка": the misspelt words are 4 to 11 and 18 to 24.
        QTest::newRow("a correct word before") << 1 << false << 0 << 4;
        QTest::newRow("the misspelt word's first letter") << 4 << true << 4 << 11;
        QTest::newRow("inside the misspelt word") << 8 << true << 4 << 11;
        QTest::newRow("right after it") << 11 << false << 11 << 15;
        QTest::newRow("the next paragraph's misspelt word") << 20 << true << 18 << 24;
    }

    // A screen reader learns of an underlined word through the editor's accessible text:
    // the attribute "invalid:spelling" over exactly the word; nothing else of the text changes.
    void accessibleAttributes()
    {
        QFETCH(int, Offset);
        QFETCH(bool, Invalid);
        QFETCH(int, Start);
        QFETCH(int, End);
        Load("Это ошибкка тут\r\nи ашибка");
        QAccessibleTextInterface* Text =
            QAccessible::queryAccessibleInterface(Memo)->textInterface();
        QVERIFY(Text != nullptr);
        QCOMPARE(Text->text(0, Text->characterCount()), "Это ошибкка тут\nи ашибка");
        int From = -1;
        int To = -1;
        const QString Attributes = Text->attributes(Offset, &From, &To);
        QCOMPARE(Attributes.contains("invalid:spelling;"), Invalid);
        QVERIFY(Attributes.contains("font-family:"));
        QCOMPARE(From, Start);
        QCOMPARE(To, End);
    }

    // Checking changes nothing that leaves the editor: the text, the saved bytes, the
    // clipboard and the undo are the same with checking on and off.
    void nothingChangesButTheUnderline()
    {
        const QString Post =
            QStringLiteral("[quote=Вася]Превед, медвед![/quote]\r\nHelo wrold\r\n");
        TMainForm* Plain = MainFormDriver::ShownForm();
        auto* PlainMemo = Plain->findChild<TBBMemo*>(QStringLiteral("BBMemo"));
        Load(Post);
        PlainMemo->ReplaceWholeText(Post);
        QVERIFY(!UnderlinedWords(*Memo).isEmpty());
        QVERIFY(CheckedAfter([&] { Type(Memo, QStringLiteral("ещё ашибка ")); }));
        Type(PlainMemo, QStringLiteral("ещё ашибка "));
        QCOMPARE(Memo->WholeText(), PlainMemo->WholeText());
        QCOMPARE(Memo->document()->availableUndoSteps(),
                 PlainMemo->document()->availableUndoSteps());
        QTemporaryDir Folder;
        QCOMPARE(SavedBytes(*Form, Folder.filePath(QStringLiteral("checked.bbc"))),
                 SavedBytes(*Plain, Folder.filePath(QStringLiteral("plain.bbc"))));
        QStringList Copied;
        for (TBBMemo* Each : {Memo, PlainMemo}) {
            Each->selectAll();
            Each->copy();
            Copied.append(QApplication::clipboard()->mimeData()->text());
        }
        QCOMPARE(Copied[0], Copied[1]);
        delete Plain;
    }

    void noDictionaries_data()
    {
        QTest::addColumn<QString>("Files");
        QTest::newRow("none") << "none";
        QTest::newRow("empty files") << "empty";
        QTest::newRow("damaged files") << "damaged";
        QTest::newRow("FIFOs") << "fifo";
    }

    // Without usable dictionaries nothing is underlined, and nothing is said about it. A
    // dictionary that is empty or damaged counts as missing, and a FIFO is never read.
    void noDictionaries()
    {
        QFETCH(QString, Files);
        QTemporaryDir Empty;
        for (const char* Name : {"ru_RU.aff", "ru_RU.dic", "en_US.aff", "en_US.dic"}) {
            const QString Path = Empty.filePath(Name);
            if (Files == "fifo") {
                QCOMPARE(::mkfifo(QFile::encodeName(Path).constData(), 0644), 0);
            } else if (Files != "none") {
                QFile File(Path);
                QVERIFY(File.open(QIODevice::WriteOnly));
                File.write(Files == "damaged" ? QByteArray("\x01\xff SET x\n3\n\xfe\x00z\n", 16)
                                              : QByteArray());
            }
        }
        TDictionariesLoad None = LoadDictionaries(Empty.path());
        QObject Watcher;
        bool Ended = false;
        None.OnEnd(&Watcher, [&Ended] { Ended = true; });
        TMainForm* Unchecked = MainFormDriver::ShownForm();
        const auto Delete = qScopeGuard([Unchecked] { delete Unchecked; });
        auto* UncheckedMemo = Unchecked->findChild<TBBMemo*>(QStringLiteral("BBMemo"));
        QTemporaryDir NoPreferences;
        QSignalSpy Checked(AttachSpelling(*UncheckedMemo, None, NoPreferences.path()),
                           &TSpellChecking::ParagraphsChecked);
        // The checker hears of the finished load in the same round of events as this watcher.
        QTRY_VERIFY_WITH_TIMEOUT(Ended, CheckDeadlineMs);
        QCoreApplication::sendPostedEvents();
        UncheckedMemo->ReplaceWholeText(QStringLiteral("Превед медвед"));
        // A check would be a posted call; none runs.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Checked.count(), 0);
        QCOMPARE(UnderlinedWords(*UncheckedMemo), QStringList{});
        QVERIFY(Unchecked->findChildren<QMessageBox*>().isEmpty());
    }
};

TAGSMITH_TEST_MAIN(TSpellingTest)
#include "tst_Spelling.moc"
