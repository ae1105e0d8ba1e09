// Work on a thread of its own whose result the starting thread takes, in hand-overs that
// ThreadSanitizer sees.

#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// Tells, from the thread that did some work, that the work has ended.
class TWorkEnd : public QObject {
    Q_OBJECT

signals:
    void Ended();
};

// Work done on a thread of its own, whose result the thread that started it takes. Made of
// std::thread, std::mutex and a signal with nothing in it, so that ThreadSanitizer sees every
// hand-over: Qt's thread pool hands its tasks and results over inside Qt, out of its sight.
// Copies share the one work; the last of them to go waits for it to end.
template <typename TResult>
class TBackgroundWork {
public:
    TBackgroundWork() = default;

    // Starts Work on a thread of its own; where no thread can be had (the user's limit of
    // processes reached), does it here and now.
    explicit TBackgroundWork(std::function<TResult()> Work) : FShared(std::make_shared<TShared>())
    {
        const std::function<void()> Run = [Shared = FShared.get(), Work = std::move(Work)] {
            TResult Result = Work();
            {
                const std::lock_guard Held(Shared->Lock);
                Shared->Result = std::move(Result);
            }
            Shared->HasEnded.notify_all();
            emit Shared->End.Ended();
        };
        try {
            FShared->Thread = std::thread(Run);
        } catch (const std::system_error&) {
            Run();
        }
    }

    // Started and not ended yet.
    bool IsRunning() const
    {
        if (!FShared) {
            return false;
        }
        const std::lock_guard Held(FShared->Lock);
        return !FShared->Result.has_value();
    }

    // Waits until the work has ended, if any was started.
    void Wait() const
    {
        if (FShared) {
            std::unique_lock Held(FShared->Lock);
            FShared->HasEnded.wait(Held, [this] { return FShared->Result.has_value(); });
        }
    }

    // The work's result, once it has ended; waits for it.
    TResult Result() const
    {
        Wait();
        const std::lock_guard Held(FShared->Lock);
        return *FShared->Result;
    }

    // Calls Done in Receiver's thread from its event loop once the work has ended, and never
    // once Receiver is gone; soon where it has ended already.
    template <typename TDone>
    void OnEnd(QObject* Receiver, TDone Done) const
    {
        const std::lock_guard Held(FShared->Lock);
        if (FShared->Result.has_value()) {
            QMetaObject::invokeMethod(Receiver, std::move(Done), Qt::QueuedConnection);
        } else {
            // Not single-shot: Qt would then drop the connection, and perhaps delete Done, in
            // the work's thread. The work ends once, so Done is called once.
            QObject::connect(&FShared->End, &TWorkEnd::Ended, Receiver, std::move(Done),
                             Qt::QueuedConnection);
        }
    }

private:
    struct TShared {
        ~TShared()
        {
            if (Thread.joinable()) {
                Thread.join();
            }
        }
        std::mutex Lock;
        std::condition_variable HasEnded;
        // Set once the work has ended, under the lock.
        std::optional<TResult> Result;
        // Made and destroyed in the starting thread, signalled from the work's.
        TWorkEnd End;
        std::thread Thread;
    };
    std::shared_ptr<TShared> FShared;
};
