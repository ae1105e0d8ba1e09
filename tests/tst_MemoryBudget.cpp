// The memory budget: a text too large for the memory the process may use is refused before
// the editor is touched, with the process's limits set in a child.

#include <sys/resource.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "BBMemo.h"
#include "ChildProcess.h"
#include "DocumentFiles.h"
#include "DocumentText.h"
#include "EditorState.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "MemoryBudget.h"
#include "SystemText.h"

using EditorState::Get;
using EditorState::Set;

class TMemoryBudgetTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir Folder;
    QString Path(const QString& Name) const { return Folder.filePath(Name); }

private slots:
    // The largest file that can hold a text the editor takes is read (here it runs out of the
    // memory a child is given); one byte more is refused by its size alone.
    void fileSizeBoundary()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        ChildProcess::SparseFile(Path("largest.bbc"), 3 * LargestEditorText);
        ChildProcess::SparseFile(Path("larger.bbc"), 3 * LargestEditorText + 1);
        const QString Messages = ChildProcess::InChild([&] {
            const rlimit Limit{rlim_t(1) << 30, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &Limit);
            return ChildProcess::FailureOf([&] { ReadDocument(Path("largest.bbc")); }) + '\n' +
                   ChildProcess::FailureOf([&] { ReadDocument(Path("larger.bbc")); });
        });
        QFile::remove(Path("largest.bbc"));
        QFile::remove(Path("larger.bbc"));
        QCOMPARE(Messages, "Cannot open file \"" + Path("largest.bbc") + "\". " +
                               SystemErrorText(ENOMEM) + "\nCannot open file \"" +
                               Path("larger.bbc") + "\". " + SystemErrorText(EFBIG));
    }

    void budgetFollowsLimits_data()
    {
        QTest::addColumn<int>("Resource");
        QTest::addColumn<QByteArray>("Used");
        QTest::newRow("address space") << int(RLIMIT_AS) << QByteArray("VmSize:");
        QTest::newRow("data") << int(RLIMIT_DATA) << QByteArray("VmData:");
    }

    // The memory the budget offers is no more than what each of the process's limits leaves.
    void budgetFollowsLimits()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        QFETCH(int, Resource);
        QFETCH(QByteArray, Used);
        constexpr qint64 Room = 64 << 20;
        const QString Offered = ChildProcess::InChild([&] {
            QFile Status("/proc/self/status");
            Status.open(QIODevice::ReadOnly);
            qint64 Now = -1;
            for (const QByteArray& Line : Status.readAll().split('\n')) {
                if (Line.startsWith(Used)) {
                    Now = Line.mid(Used.size()).trimmed().split(' ').first().toLongLong() * 1024;
                }
            }
            const rlimit Limit{rlim_t(Now + Room), RLIM_INFINITY};
            ::setrlimit(Resource, &Limit);
            return QString::number(AvailableMemory());
        });
        QVERIFY2(Offered.toLongLong() > 0 && Offered.toLongLong() <= Room, qPrintable(Offered));
    }

    // A text too large for the memory the process may use is refused before the editor is
    // touched, at every limit around what it needs: loaded whole, or refused with the
    // editor's text, caret and selection as they were, and the editor still working. Never
    // a crash. Each limit runs in a child.
    void textThatDoesNotFit()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        constexpr int Lines = 1'000'000;
        const QByteArray Line = "абвгд\n";
        QFile Large(Path("large.bbc"));
        QVERIFY(Large.open(QIODevice::WriteOnly));
        QVERIFY(Large.write(Line.repeated(Lines)) == Line.size() * Lines);
        Large.close();
        const qint64 Need = EditorMemoryNeed(qint64(Lines) * 6, Lines + 1);
        QStringList Outcomes;
        for (const double Share : {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0}) {
            const QString Outcome = ChildProcess::InChild([&] {
                TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
                TBBMemo& Memo = Form.Memo();
                Set(Memo, "keep ^this| text");
                QFile Statm("/proc/self/statm");
                Statm.open(QIODevice::ReadOnly);
                const rlim_t Used = rlim_t(Statm.readAll().split(' ').first().toLongLong()) * 4096;
                const rlimit Limit{Used + rlim_t(double(Need) * Share), RLIM_INFINITY};
                ::setrlimit(RLIMIT_AS, &Limit);
                const QString Failure =
                    ChildProcess::FailureOf([&] { LoadDocument(Memo, Path("large.bbc")); });
                if (Failure.isEmpty()) {
                    return Memo.document()->blockCount() == Lines + 1 ? QStringLiteral("loaded")
                                                                      : QStringLiteral("cut");
                }
                QTest::keyClicks(&Memo, "x");
                return Failure + " / " + Get(Memo);
            });
            Outcomes << Outcome;
            const bool Refused = Outcome.endsWith(" / keep x| text") &&
                                 (Outcome.startsWith("Text exceeds memo capacity") ||
                                  Outcome.startsWith("Cannot open file"));
            QVERIFY2(Outcome == "loaded" || Refused,
                     qPrintable(QString::number(Share) + ": " + Outcome));
        }
        QVERIFY2(Outcomes.first().startsWith("Text exceeds memo capacity") ||
                     Outcomes.first().startsWith("Cannot open file"),
                 qPrintable(Outcomes.first()));
        QVERIFY2(Outcomes.contains("Text exceeds memo capacity / keep x| text"),
                 qPrintable(Outcomes.join('\n')));
        QCOMPARE(Outcomes.last(), "loaded");
    }
};

QTEST_MAIN(TMemoryBudgetTest)
#include "tst_MemoryBudget.moc"
