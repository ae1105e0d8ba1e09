// Random keys against two editors, one holding long paragraphs as pieces and one holding
// them whole, over many seeds: after every key the same text, caret and anchor.

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include "BBMemo.h"
#include "EditingKeys.h"
#include "EditorState.h"
#include "PieceEditors.h"
#include "TestMain.h"

using EditorState::Get;
using PieceEditors::Ends;
using PieceEditors::Repeated;
using PieceEditors::Shown;

class TRandomKeysTest : public QObject {
    Q_OBJECT

private:
    TBBMemo* Memo = nullptr;
    TBBMemo* Whole = nullptr;

    // Presses random keys in both editors, Memo's pieces of PieceLength characters, and
    // compares them after each key. Undo and redo go to Memo alone: its steps end where a cut
    // is made, so it must give a text the two had, and Whole is set to it.
    void PressRandomKeys(int PieceLength, const QList<QKeyCombination>& More, quint32 Seeds)
    {
        Memo->SetPieceLength(PieceLength);
        QList<QKeyCombination> Keys = EditingKeys::Editing;
        Keys += More;
        for (quint32 Seed = 1; Seed <= Seeds; ++Seed) {
            QRandomGenerator Random(Seed);
            const QString Start = Repeated(u"ab cd.ef ", Random.bounded(20, 120) * PieceLength / 8);
            EditorState::Set(*Memo, Start + EditorState::Caret);
            EditorState::Set(*Whole, Start + EditorState::Caret);
            QApplication::clipboard()->setText(QStringLiteral("xy z\nw"));
            QStringList Pressed;
            QSet<QString> Passed{Start};
            for (int Step = 0; Step < 80; ++Step) {
                const QKeyCombination Key = Keys[Random.bounded(int(Keys.size()))];
                Pressed << QKeySequence(Key).toString();
                const QString Where =
                    QStringLiteral("seed %1: %2").arg(Seed).arg(Pressed.join(u' '));
                QTest::keyClick(Memo, Key.key(), Key.keyboardModifiers());
                if (EditingKeys::IsUndoOrRedo(Key)) {
                    QVERIFY2(Passed.contains(Memo->WholeText()), qPrintable(Where));
                    EditorState::Set(*Whole, Get(*Memo));
                    continue;
                }
                QTest::keyClick(Whole, Key.key(), Key.keyboardModifiers());
                QVERIFY2(Memo->WholeText() == Whole->WholeText(), qPrintable(Where));
                QVERIFY2(Ends(*Memo) == Ends(*Whole), qPrintable(Where));
                Passed.insert(Memo->WholeText());
            }
        }
    }

private slots:
    void init()
    {
        Memo = Shown(8);
        Whole = Shown(1 << 28);
        QVERIFY(QTest::qWaitForWindowExposed(Memo));
    }

    void cleanup()
    {
        delete Memo;
        delete Whole;
    }

    // Pieces of eight characters, one row each (undo is left out).
    void randomKeys() { PressRandomKeys(8, {}, 1200); }

    // Pieces of several rows each, where Qt's own key handling lays out rows of a piece
    // inside the step that settles it, and with undo and redo: each text that undo or redo
    // gives is one the editors passed through, and the editor holding paragraphs whole goes
    // on from it. (Keys that move by rows are left out: a piece begins a row.)
    void randomKeysOverRowsOfPieces() { PressRandomKeys(256, EditingKeys::UndoRedo, 150); }
};

TAGSMITH_TEST_MAIN(TRandomKeysTest)
#include "tst_RandomKeys.moc"
