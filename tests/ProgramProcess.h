#pragma once

// The program itself, run as a process on the offscreen platform with its data folder of
// its own, and killed when the test is done with it if it still runs.

#include <QProcess>
#include <QString>

class TProgramProcess {
public:
    explicit TProgramProcess(const QString& DataFolder)
    {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_QPA_PLATFORM", "offscreen");
        Environment.insert("XDG_DATA_HOME", DataFolder);
        FProcess.setProcessEnvironment(Environment);
        FProcess.start(TAGSMITH_PROGRAM, {});
    }
    ~TProgramProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(DeadlineMs);
        }
    }
    TProgramProcess(const TProgramProcess&) = delete;
    TProgramProcess& operator=(const TProgramProcess&) = delete;

    QProcess& Process() { return FProcess; }

    // The longest a test waits for the program to start, to end or to be ready.
    static constexpr int DeadlineMs = 20'000;

private:
    QProcess FProcess;
};
