// The order of the suggestions for a misspelt word: what each slip costs, and the word meant
// first on a table of misspellings kept apart from the program's own list.

#include <QFile>
#include <QTest>
#include <memory>

#include "Dictionaries.h"
#include "SuggestionRanking.h"
#include "TestMain.h"

// Pins down how misspelt words are ranked at three levels: the cost of a slip between two strings,
// the candidates that cheap slips lead to, and the final suggestions drawn from the installed
// dictionaries. Qt Test runs each private slot as a test, once per row of the slot of the same
// name ending in _data. The dictionaries are loaded once before the first test and shared by those
// that ask for suggestions; the cost rows need none. The last test measures the ranking as a
// whole, as shares of a table of typos.
class TSuggestionRankingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test run none of the tests, so the others use the pointer
        // without checking it.
        FDictionaries = std::make_unique<TDictionaries>(TDictionaries::SystemFolder());
        QVERIFY2(!FDictionaries->IsEmpty(),
                 "the Russian and English dictionaries should be installed");
    }

    void slipCosts_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Likelier");
        QTest::addColumn<QString>("LessLikely");
        // Both words are one edit from the typed one (а changed to о, or а dropped), so a plain
        // count of edits would tie: the kind of slip has to decide.
        QTest::newRow("an unstressed vowel against a letter left out") << "ашибка"
                                                                       << "ошибка"
                                                                       << "шибка";
        QTest::newRow("ч heard as ш against another letter") << "скушный"
                                                             << "скучный"
                                                             << "скудный";
        QTest::newRow("a key beside the meant one against a letter too many") << "ответитб"
                                                                              << "ответить"
                                                                              << "ответит";
        QTest::newRow("a hard sign left out against a letter") << "подезд"
                                                               << "подъезд"
                                                               << "поезд";
        QTest::newRow("a single letter for a double against one added") << "каса"
                                                                        << "касса"
                                                                        << "каста";
        // The likelier word is three plain edits away, щ against ссч, so the cost has to know the
        // sound and not only count letters.
        QTest::newRow("щ for сч, and a single с") << "ращитать"
                                                  << "рассчитать"
                                                  << "растащить";
        QTest::newRow("the т of -ть left out against the soft sign too many") << "работаь"
                                                                              << "работать"
                                                                              << "работа";
        // The less likely string needs the same swap and a changed vowel besides. It is no Russian
        // word, and need not be: the cost is taken from the two strings alone.
        QTest::newRow("two letters swapped against two changed") << "вопрсо"
                                                                 << "вопрос"
                                                                 << "вапрос";
        // The strings differ in case only, so the cost may not ignore case: the capital has to
        // cost more than the missing м.
        QTest::newRow("a capital the word did not have") << "телеграма"
                                                         << "телеграмма"
                                                         << "Телеграма";
        QTest::newRow("a word split in two") << "ашибка"
                                             << "ошибка"
                                             << "а шибка";
    }

    void longWordsOneEditAway_data()
    {
        // A new row needs a typed word above LongestSearchedAtOnce. The shortest here,
        // приемущественно, has 15 letters, so raising that limit to 15 fails its row.
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Meant");
        QTest::newRow("a vowel") << "высококвалифецированный"
                                 << "высококвалифицированный";
        QTest::newRow("a letter left out") << "интеллектульность"
                                           << "интеллектуальность";
        QTest::newRow("two letters swapped") << "приемущественно"
                                             << "преимущественно";
        QTest::newRow("a letter too many") << "неудовлетворительнно"
                                           << "неудовлетворительно";
    }

    // A long word's typo has the words one edit away, without Hunspell's slow search, the
    // word meant first.
    void longWordsOneEditAway()
    {
        QFETCH(QString, Typed);
        QFETCH(QString, Meant);
        QVERIFY(Typed.size() > TDictionaries::LongestSearchedAtOnce);
        // With no suggestions value(0) gives an empty string, so the row fails on the comparison
        // instead of reading past the list.
        QCOMPARE(FDictionaries->Suggestions(Typed, 5).value(0), Meant);
    }

    // A slip people make costs less than one they seldom make.
    void slipCosts()
    {
        QFETCH(QString, Typed);
        QFETCH(QString, Likelier);
        QFETCH(QString, LessLikely);
        // The comparison is strict: equal costs fail too, as they would leave the order of the two
        // words open. The message shows both costs.
        QVERIFY2(MistypeCost(Typed, Likelier) < MistypeCost(Typed, LessLikely),
                 qPrintable(QString("%1 against %2")
                                .arg(MistypeCost(Typed, Likelier))
                                .arg(MistypeCost(Typed, LessLikely))));
        // The tolerance of QCOMPARE is relative, which leaves none beside 0.0: a word typed right
        // has to cost exactly nothing.
        QCOMPARE(MistypeCost(Typed, Typed), 0.0);
    }

    // Words two cheap slips away are found where Hunspell's own search does not reach them.
    void cheapSlipsReachTheWordMeant_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Meant");
        QTest::newRow("two vowels") << "малако"
                                    << "молоко";
        QTest::newRow("a vowel and a double letter") << "Расия"
                                                     << "Россия";
        QTest::newRow("щ for сч and a double letter") << "ращитать"
                                                      << "рассчитать";
        QTest::newRow("a vowel and ы for и") << "харошый"
                                             << "хороший";
    }

    void cheapSlipsReachTheWordMeant()
    {
        QFETCH(QString, Typed);
        QFETCH(QString, Meant);
        // The candidates are checked before the suggestions: if only the second check fails, the
        // word was reached but then lost or ranked below the five.
        QVERIFY(CheapSlipsFrom(Typed).contains(Meant));
        QVERIFY(FDictionaries->Suggestions(Typed, 5).contains(Meant));
    }

    // On misspellings that are not the list's (tests/data/typos-held-out.txt, 121 of them),
    // the word meant is the first suggestion for at least 90 in 100 and among the five for
    // at least 97 in 100.
    void rankingOnHeldOutTypos()
    {
        QFile Table(QStringLiteral(TAGSMITH_TEST_DATA "/typos-held-out.txt"));
        QVERIFY(Table.open(QIODevice::ReadOnly));
        QFile List(QStringLiteral(":/words/misspellings.txt"));
        QVERIFY(List.open(QIODevice::ReadOnly));
        const QString Listed = QString::fromUtf8(List.readAll());
        TDictionaries& Dictionaries = *FDictionaries;
        int Rows = 0;
        int First = 0;
        int AmongFive = 0;
        QStringList Missed;
        // Lines are split at the line feed alone, so a carriage return would stay on the word
        // meant and fail the row.
        for (const QString& Line : QString::fromUtf8(Table.readAll()).split(u'\n')) {
            const QStringList Parts = Line.split(u' ', Qt::SkipEmptyParts);
            // A heading of two words, such as "# typos", would pass for a row by its count, hence
            // the check of its first character too.
            if (Parts.size() != 2 || Line.startsWith(u'#')) {
                continue;
            }
            const QString& Typo = Parts[0];
            const QString& Meant = Parts[1];
            // The line feed before and the space after match a whole entry, not a typo that is
            // merely part of a longer one.
            QVERIFY2(!Listed.contains(u'\n' + Typo + u' '), qPrintable(Typo + " is listed"));
            // A typo that is itself a word, or a word meant that the dictionaries reject, would
            // say nothing about ranking, so a bad row stops the test.
            QVERIFY2(!Dictionaries.Accepts(Typo), qPrintable(Typo + " is a word"));
            QVERIFY2(Dictionaries.Accepts(Meant), qPrintable(Meant + " is not a word"));
            const QStringList Offered = Dictionaries.Suggestions(Typo, 5);
            ++Rows;
            First += Offered.value(0) == Meant ? 1 : 0;
            AmongFive += Offered.contains(Meant) ? 1 : 0;
            if (Offered.value(0) != Meant) {
                Missed << Typo + ": " + Offered.join(u", ");
            }
        }
        // Printed before the limits are checked, so a failing run still shows which typos missed
        // and what was offered for them.
        qInfo("first %d, among five %d, of %d; not first:\n%s", First, AmongFive, Rows,
              qPrintable(Missed.join(u'\n')));
        // Without this an empty table would pass, as 0 >= 0 holds for both shares.
        QVERIFY(Rows >= 100);
        // Whole numbers avoid rounding: of 121 rows, 109 must come first (10900 against 10890) and
        // 118 be among the five (11800 against 11737).
        QVERIFY2(First * 100 >= 90 * Rows, qPrintable(QString::number(First)));
        QVERIFY2(AmongFive * 100 >= 97 * Rows, qPrintable(QString::number(AmongFive)));
    }

private:
    std::unique_ptr<TDictionaries> FDictionaries;
};

// The moc file is included below because a class with Q_OBJECT is declared in a source file, not a
// header.
TAGSMITH_TEST_MAIN(TSuggestionRankingTest)
#include "tst_SuggestionRanking.moc"
