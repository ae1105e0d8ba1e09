// The memory budget: a text too large for the memory the process may use is refused before
// the editor is touched, with the process's limits set in a child.

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <limits>
#include <optional>

#include "BBMemo.h"
#include "ChildProcess.h"
#include "DocumentFiles.h"
#include "DocumentText.h"
#include "EditorState.h"
#include "FileCalls.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "MemoryBudget.h"
#include "SystemText.h"
#include "TestMain.h"

using EditorState::Get;
using EditorState::Set;

namespace {
// Lets the process use that many more bytes of address space than it uses now.
void LimitAddressSpace(rlim_t More)
{
    QFile Statm("/proc/self/statm");
    Statm.open(QIODevice::ReadOnly);
    const rlim_t Used = rlim_t(Statm.readAll().split(' ').first().toLongLong()) * 4096;
    const rlimit Limit{Used + More, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &Limit);
}
// A memory cgroup (version 2) whose limit leaves Room beyond its usage, as the files under
// Hierarchy that the budget reads.
void WriteCgroup(const QString& Hierarchy, qint64 Room)
{
    const QList<std::pair<QString, QByteArray>> Files{
        {"membership", "0::/app\n"},
        {"cgroup.controllers", "memory\n"},
        {"app/memory.max", QByteArray::number(Room + 1'000'000) + '\n'},
        {"app/memory.current", "1000000\n"},
    };
    for (const auto& [Name, Content] : Files) {
        QVERIFY(QDir().mkpath(QFileInfo(Hierarchy + '/' + Name).path()));
        QFile File(Hierarchy + '/' + Name);
        QVERIFY(File.open(QIODevice::WriteOnly));
        QCOMPARE(File.write(Content), Content.size());
    }
}
}  // namespace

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

    // The memory the budget offers is what each of the process's limits leaves.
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
        // All but what the process takes while it measures: never more, and never a small
        // part of it.
        QVERIFY2(Offered.toLongLong() >= Room / 2 && Offered.toLongLong() <= Room,
                 qPrintable(Offered));
    }

    void textThatDoesNotFit_data()
    {
        QTest::addColumn<QByteArray>("Line");
        QTest::addColumn<int>("Lines");
        QTest::addColumn<bool>("ReadingRefusesAll");
        // The reading knows short lines' need as the editor does, and refuses first.
        QTest::newRow("a million short lines") << QByteArray("абвгд\n") << 1'000'000 << true;
        // What laying out one long paragraph costs is most of what it needs: one without a
        // space, which breaks anywhere, most of all. The reading counts its characters at the
        // fewest its bytes may give; the editor knows them.
        QTest::newRow("one long paragraph") << QByteArray("абвгд").repeated(500'000) << 1 << false;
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
        QFETCH(QByteArray, Line);
        QFETCH(int, Lines);
        QFETCH(bool, ReadingRefusesAll);
        QFile Large(Path("large.bbc"));
        QVERIFY(Large.open(QIODevice::WriteOnly));
        QVERIFY(Large.write(Line.repeated(Lines)) == Line.size() * Lines);
        Large.close();
        const qint64 Characters = QString::fromUtf8(Line).size();
        const bool Broken = Line.endsWith('\n');
        const qint64 Need = EditorMemoryNeed(Characters * Lines, Broken ? Lines + 1 : 1,
                                             Broken ? Characters - 1 : Characters);
        const int Paragraphs = Broken ? Lines + 1 : 1;
        QStringList Outcomes;
        for (const double Share : {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0}) {
            const QString Outcome = ChildProcess::InChild([&] {
                TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
                TBBMemo& Memo = Form.Memo();
                Set(Memo, "keep ^this| text");
                // Shown, so that the text is laid out as the user sees it.
                Form.show();
                if (!QTest::qWaitForWindowExposed(&Form)) {
                    return QStringLiteral("(not shown)");
                }
                LimitAddressSpace(rlim_t(double(Need) * Share));
                const QString Failure =
                    ChildProcess::FailureOf([&] { LoadDocument(Memo, Path("large.bbc")); });
                Memo.viewport()->repaint();
                if (Failure.isEmpty()) {
                    return Memo.ParagraphCount() == Paragraphs ? QStringLiteral("loaded")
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
        QVERIFY2(
            ReadingRefusesAll || Outcomes.contains("Text exceeds memo capacity / keep x| text"),
            qPrintable(Outcomes.join('\n')));
        QCOMPARE(Outcomes.last(), "loaded");
    }

    void textLargerThanItsBytes_data()
    {
        QTest::addColumn<QString>("Limit");
        QTest::newRow("an address-space limit") << "address space";
        QTest::newRow("a memory cgroup") << "cgroup";
    }

    // A file whose bytes fit in the memory left but whose text does not (twice its bytes as
    // UTF-16, and the editor's need) is refused while it is read, with the memory message,
    // before most of it is read: under a memory cgroup the system would end the program
    // instead of failing an allocation. The cgroup is played by the files the budget reads.
    void textLargerThanItsBytes()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        QFETCH(QString, Limit);
        constexpr qint64 Bytes = 80 << 18;
        {
            QFile Post(Path("large.bbc"));
            QVERIFY(Post.open(QIODevice::WriteOnly));
            QCOMPARE(Post.write(QByteArray(79, 'a').append('\n').repeated(Bytes / 80)), Bytes);
        }
        // Room for the bytes three times over, not for the editor's twelve bytes a character.
        constexpr qint64 Room = 3 * Bytes;
        const QString Hierarchy = Path("cgroup");
        WriteCgroup(Hierarchy, Room);
        struct TCountedReads : TFileCalls {
            qint64 Read = 0;
            ssize_t ReadAt(int Handle, void* Into, size_t Size, off_t At) override
            {
                const ssize_t Given = TFileCalls::ReadAt(Handle, Into, Size, At);
                Read += std::max<ssize_t>(Given, 0);
                return Given;
            }
        };
        const QString Outcome = ChildProcess::InChild([&] {
            TCountedReads Counted;
            const TFileCallsInUse Counting(Counted);
            TMemorySources Sources;
            Sources.Membership = Hierarchy + "/membership";
            Sources.Hierarchy = Hierarchy;
            std::optional<TMemorySourcesInUse> Cgroup;
            if (Limit == "cgroup") {
                Cgroup.emplace(Sources);
            } else {
                LimitAddressSpace(rlim_t(Room));
            }
            TBBMemo Memo;
            Set(Memo, "keep ^this| text");
            const QString Failure =
                ChildProcess::FailureOf([&] { LoadDocument(Memo, Path("large.bbc")); });
            return Failure + " / " + Get(Memo) + " / " +
                   (Counted.Read < Bytes / 2 ? "stopped early" : "read whole");
        });
        QCOMPARE(Outcome, "Cannot open file \"" + Path("large.bbc") + "\". " +
                              SystemErrorText(ENOMEM) + " / keep ^this| text / stopped early");
    }

    void layoutTermDecides_data()
    {
        // The room beyond the text held, in bytes a character: the document takes about 6
        // and laying out the paragraph about 40 (Qt 6.4).
        QTest::addColumn<int>("Room");
        QTest::addColumn<bool>("Loaded");
        QTest::newRow("room for the document and the layout") << 60 << true;
        QTest::newRow("room for the document alone") << 24 << false;
    }

    // One long paragraph needs most of its memory for its layout: a text that fits but for
    // the layout's share is refused with the editor as it was (the cgroup is played).
    void layoutTermDecides()
    {
        QFETCH(int, Room);
        QFETCH(bool, Loaded);
        constexpr qint64 Characters = 2 << 20;
        {
            QFile Post(Path("line.bbc"));
            QVERIFY(Post.open(QIODevice::WriteOnly));
            QCOMPARE(Post.write(QByteArray(Characters, 'a')), Characters);
        }
        // And the text held while it is taken.
        WriteCgroup(Path("cgroup"), (2 + Room) * Characters);
        TMemorySources Sources;
        Sources.Membership = Path("cgroup/membership");
        Sources.Hierarchy = Path("cgroup");
        const TMemorySourcesInUse Cgroup(Sources);
        TBBMemo Memo;
        Set(Memo, "keep ^this| text");
        const QString Failure =
            ChildProcess::FailureOf([&] { LoadDocument(Memo, Path("line.bbc")); });
        // Refused by the reading, which counts the paragraph at the fewest characters its
        // bytes may give, or by the editor, which knows them.
        QCOMPARE(Failure.isEmpty(), Loaded);
        QCOMPARE(Get(Memo), Loaded ? "|" + QString(Characters, 'a') : "keep ^this| text");
    }

    void cgroupLimits_data()
    {
        QTest::addColumn<QString>("Membership");
        QTest::addColumn<QStringList>("Files");
        QTest::addColumn<qint64>("Left");
        constexpr qint64 None = std::numeric_limits<qint64>::max();
        QTest::newRow("version 2, limited")
            << "0::/user/app\n"
            << QStringList{"cgroup.controllers=memory", "user/app/memory.max=1000000",
                           "user/app/memory.current=400000"}
            << qint64(600000);
        QTest::newRow("version 2, a group above is tighter")
            << "0::/user/app\n"
            << QStringList{"cgroup.controllers=memory", "user/app/memory.max=1000000",
                           "user/app/memory.current=400000", "user/memory.max=500000",
                           "user/memory.current=450000"}
            << qint64(50000);
        QTest::newRow("version 2, no limit")
            << "0::/user/app\n"
            << QStringList{"cgroup.controllers=memory", "user/app/memory.max=max",
                           "user/app/memory.current=400000"}
            << None;
        QTest::newRow("version 2 beside version 1")
            << "4:memory:/\n0::/app\n"
            << QStringList{"unified/cgroup.controllers=memory", "unified/app/memory.max=300",
                           "unified/app/memory.current=100"}
            << qint64(200);
        QTest::newRow("version 1, limited")
            << "5:cpu:/\n4:memory:/job\n"
            << QStringList{"memory/job/memory.limit_in_bytes=2000000",
                           "memory/job/memory.usage_in_bytes=500000"}
            << qint64(1500000);
        QTest::newRow("version 1, no limit")
            << "4:memory:/job\n"
            << QStringList{"memory/job/memory.limit_in_bytes=9223372036854771712",
                           "memory/job/memory.usage_in_bytes=500000"}
            << None;
        QTest::newRow("version 1 in a container, its group mounted as the top")
            << "4:memory:/host/container\n"
            << QStringList{"memory/memory.limit_in_bytes=700", "memory/memory.usage_in_bytes=300"}
            << qint64(400);
        QTest::newRow("no memory controller") << "3:cpu:/\n" << QStringList{} << None;
    }

    // The memory cgroups' limits count in the budget, in either version.
    void cgroupLimits()
    {
        QFETCH(QString, Membership);
        QFETCH(QStringList, Files);
        QFETCH(qint64, Left);
        QTemporaryDir Tree;
        QFile Member(Tree.filePath("cgroup"));
        QVERIFY(Member.open(QIODevice::WriteOnly));
        Member.write(Membership.toUtf8());
        Member.close();
        for (const QString& Entry : Files) {
            const QString Name = Tree.filePath("mount/" + Entry.section('=', 0, 0));
            QVERIFY(QDir().mkpath(QFileInfo(Name).path()));
            QFile File(Name);
            QVERIFY(File.open(QIODevice::WriteOnly));
            File.write(Entry.section('=', 1).toUtf8() + "\n");
        }
        QCOMPARE(CgroupMemoryLeft(Tree.filePath("cgroup"), Tree.filePath("mount")), Left);
    }

    // A short post followed by a great many zero bytes opens in a process that could hold
    // those bytes once but not decoded as well: nothing after the text's end is read or
    // decoded.
    void zerosAfterTheTextNeverRead()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        {
            QFile Padded(Path("padded.bbc"));
            QVERIFY(Padded.open(QIODevice::WriteOnly));
            Padded.write("a short post");
            QVERIFY(Padded.resize(qint64(300) << 20));
        }
        const QString Outcome = ChildProcess::InChild([&] {
            TBBMemo Memo;
            LimitAddressSpace(rlim_t(400) << 20);
            const QString Failure =
                ChildProcess::FailureOf([&] { LoadDocument(Memo, Path("padded.bbc")); });
            return Failure.isEmpty() ? Memo.WholeText() : Failure;
        });
        QCOMPARE(Outcome, "a short post");
    }

    // A file that grows while it is read stops at the memory that was left when it was
    // opened, with the memory message. The growth is played by the reading call, which also
    // lifts the address-space limit as it starts, as on a machine whose only limit is its
    // memory: there the process would take all of it before an allocation failed.
    void fileGrowingWhileRead()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        {
            QFile Post(Path("growing.bbc"));
            QVERIFY(Post.open(QIODevice::WriteOnly));
            QCOMPARE(Post.write("a post"), 6);
        }
        constexpr qint64 Room = qint64(96) << 20;
        struct TGrowingFile : TFileCalls {
            qint64 Given = 0;
            ssize_t ReadAt(int, void* Bytes, size_t Size, off_t) override
            {
                const rlimit Unlimited{RLIM_INFINITY, RLIM_INFINITY};
                ::setrlimit(RLIMIT_AS, &Unlimited);
                if (Given >= 3 * Room) {
                    return 0;
                }
                std::memset(Bytes, 'a', Size);
                Given += qint64(Size);
                return ssize_t(Size);
            }
        };
        const QString Outcome = ChildProcess::InChild([&] {
            TGrowingFile Growing;
            const TFileCallsInUse Reading(Growing);
            LimitAddressSpace(rlim_t(Room));
            const QString Failure =
                ChildProcess::FailureOf([&] { ReadDocument(Path("growing.bbc")); });
            return Failure + " after " + QString::number(Growing.Given >> 20) + " MiB";
        });
        QVERIFY2(Outcome.startsWith("Cannot open file \"" + Path("growing.bbc") + "\". " +
                                    SystemErrorText(ENOMEM)),
                 qPrintable(Outcome));
    }

    // A line longer than Qt can lay out is refused with the editor as it was, never a crash.
    void lineTooLongForTheLayout()
    {
#ifdef TAGSMITH_ADDRESS_SANITIZER
        QSKIP("the sanitizers make a text of this size too slow");
#endif
        {
            QFile Line(Path("line.bbc"));
            QVERIFY(Line.open(QIODevice::WriteOnly));
            const QByteArray Piece(1 << 20, 'x');
            for (qint64 Written = 0; Written <= LongestEditorParagraph; Written += Piece.size()) {
                QCOMPARE(Line.write(Piece), Piece.size());
            }
        }
        const QString Outcome = ChildProcess::InChild([&] {
            TBBMemo Memo;
            Set(Memo, "keep ^this| text");
            const QString Failure =
                ChildProcess::FailureOf([&] { LoadDocument(Memo, Path("line.bbc")); });
            return Failure + " / " + Get(Memo);
        });
        QFile::remove(Path("line.bbc"));
        QCOMPARE(Outcome, "Text exceeds memo capacity / keep ^this| text");
    }
};

TAGSMITH_TEST_MAIN(TMemoryBudgetTest)
#include "tst_MemoryBudget.moc"
