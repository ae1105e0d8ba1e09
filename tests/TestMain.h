#pragma once

// The main of every test program: Qt Test's, in a home and data folders of the process's own
// (HOME and the XDG folders in a new temporary folder, removed at the end), so that two test
// programs, or two runs of the suite, never share the program's data: one's start would
// finish the other's interrupted saves and take its journals. The user's own folders are
// never touched.

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdlib>
#include <utility>

namespace TestMain {

// Makes the folders and points the environment at them; the folder to remove at the end.
inline QByteArray UseOwnFolders()
{
    QByteArray Root = QDir::tempPath().toLocal8Bit() + "/tagsmith-test-XXXXXX";
    if (::mkdtemp(Root.data()) == nullptr) {
        std::abort();
    }
    const QList<std::pair<const char*, const char*>> Folders{
        {"HOME", "/home"},
        {"XDG_DATA_HOME", "/home/.local/share"},
        {"XDG_CONFIG_HOME", "/home/.config"},
        {"XDG_CACHE_HOME", "/home/.cache"},
        {"XDG_STATE_HOME", "/home/.local/state"},
    };
    for (const auto& [Variable, Folder] : Folders) {
        if (!QDir().mkpath(QString::fromLocal8Bit(Root + Folder)) ||
            ::setenv(Variable, (Root + Folder).constData(), 1) != 0) {
            std::abort();
        }
    }
    return Root;
}

}  // namespace TestMain

// As QTEST_MAIN, in folders of the process's own.
#define TAGSMITH_TEST_MAIN(TestObject)                             \
    int main(int argc, char* argv[])                               \
    {                                                              \
        const QByteArray Folders = TestMain::UseOwnFolders();      \
        int Status = 0;                                            \
        {                                                          \
            QTest::Internal::callInitMain<TestObject>();           \
            QTEST_MAIN_SETUP()                                     \
            TestObject Test;                                       \
            QTEST_SET_MAIN_SOURCE_PATH                             \
            Status = QTest::qExec(&Test, argc, argv);              \
        }                                                          \
        QDir(QString::fromLocal8Bit(Folders)).removeRecursively(); \
        return Status;                                             \
    }
