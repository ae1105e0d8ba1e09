#include "OverlappedEncoding.h"

#include <QScopeGuard>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "EditorText.h"

namespace {
// How many pieces may wait for the encoding thread.
constexpr std::size_t WaitingPieces = 3;

// The pieces between the two threads, and how their hand-over ends.
class TPieceQueue {
public:
    // Waits for room, then queues the piece; false once the encoding has failed.
    bool Put(QString Piece)
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FFailed || FPieces.size() < WaitingPieces; });
        if (FFailed) {
            return false;
        }
        FPieces.push_back(std::move(Piece));
        FChanged.notify_all();
        return true;
    }

    // The next piece, waiting for it; none once every piece is taken and no more will come.
    std::optional<QString> Take()
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FEnded || !FPieces.empty(); });
        if (FPieces.empty()) {
            return std::nullopt;
        }
        QString Piece = std::move(FPieces.front());
        FPieces.pop_front();
        FChanged.notify_all();
        return Piece;
    }

    // No more pieces will come.
    void End()
    {
        const std::lock_guard Held(FLock);
        FEnded = true;
        FChanged.notify_all();
    }

    // The encoding has failed: no more pieces are taken.
    void Fail()
    {
        const std::lock_guard Held(FLock);
        FFailed = true;
        FPieces.clear();
        FChanged.notify_all();
    }

    bool Failed()
    {
        const std::lock_guard Held(FLock);
        return FFailed;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<QString> FPieces;
    bool FEnded = false;
    bool FFailed = false;
};
}  // namespace

bool EachUtf8PieceOverlapped(const TGivePieces& Give,
                             const std::function<bool(QByteArrayView Bytes)>& Take)
{
    TPieceQueue Queue;
    std::thread Encoding;
    try {
        Encoding = std::thread([&Queue, &Take] {
            try {
                while (std::optional<QString> Piece = Queue.Take()) {
                    if (!EachUtf8PieceOfEditorText(*Piece, Take)) {
                        Queue.Fail();
                        return;
                    }
                }
            } catch (const std::bad_alloc&) {
                Queue.Fail();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had (the user's limit of processes reached): each piece is encoded
        // and written as it is taken.
        return Give([&Take](QStringView Piece) { return EachUtf8PieceOfEditorText(Piece, Take); });
    }
    bool Given = false;
    {
        // Ended and joined however the giving ends, an exception included.
        const auto Join = qScopeGuard([&Queue, &Encoding] {
            Queue.End();
            Encoding.join();
        });
        Given = Give([&Queue](QStringView Piece) { return Queue.Put(Piece.toString()); });
    }
    return Given && !Queue.Failed();
}
