#include "OverlappedWriting.h"

#include <QByteArray>
#include <QScopeGuard>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "EditorText.h"

namespace {
// How many filled buffers may wait for the writing thread.
constexpr std::size_t WaitingBuffers = 3;

// The bytes of one buffer: room for three for each of a piece's characters.
constexpr qsizetype BufferBytes = 3 * Utf8PieceCharacters;

using TTakeBytes = std::function<bool(QByteArrayView Bytes)>;

// The filled buffers between the two threads, the emptied ones on their way back, and how
// their hand-over ends.
class TBufferQueue {
public:
    // Waits for room, then queues the filled buffer; false once the writing has failed.
    bool Put(QByteArray Filled)
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FFailed || FFilled.size() < WaitingBuffers; });
        if (FFailed) {
            return false;
        }
        FFilled.push_back(std::move(Filled));
        FChanged.notify_all();
        return true;
    }

    // The next filled buffer, waiting for it; none once every buffer is taken and no more
    // will come.
    std::optional<QByteArray> Take()
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FEnded || !FFilled.empty(); });
        if (FFilled.empty()) {
            return std::nullopt;
        }
        QByteArray Filled = std::move(FFilled.front());
        FFilled.pop_front();
        FChanged.notify_all();
        return Filled;
    }

    // A buffer written out, to be filled again.
    void GiveBack(QByteArray Emptied)
    {
        const std::lock_guard Held(FLock);
        FEmptied.push_back(std::move(Emptied));
    }

    // A buffer to fill: one given back, else a new one.
    QByteArray Empty()
    {
        {
            const std::lock_guard Held(FLock);
            if (!FEmptied.empty()) {
                QByteArray Emptied = std::move(FEmptied.back());
                FEmptied.pop_back();
                return Emptied;
            }
        }
        return QByteArray(BufferBytes, Qt::Uninitialized);
    }

    // No more buffers will come.
    void End()
    {
        const std::lock_guard Held(FLock);
        FEnded = true;
        FChanged.notify_all();
    }

    // The writing has failed: no more buffers are taken.
    void Fail()
    {
        const std::lock_guard Held(FLock);
        FFailed = true;
        FFilled.clear();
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
    std::deque<QByteArray> FFilled;
    std::vector<QByteArray> FEmptied;
    bool FEnded = false;
    bool FFailed = false;
};

// Encodes pieces one after another into a buffer and hands it on, through Full, whenever the
// next characters do not fit. Full gives the buffer to fill next, or none to stop.
class TFilling {
public:
    using TFull = std::function<std::optional<QByteArray>(QByteArray Filled)>;
    TFilling(QByteArray Buffer, TFull Full) : FBuffer(std::move(Buffer)), FFull(std::move(Full)) {}

    bool Add(QStringView Piece)
    {
        while (!Piece.isEmpty()) {
            qsizetype Units = std::min(Piece.size(), (BufferBytes - FUsed) / 3);
            // The halves of a character go into one buffer.
            if (Units < Piece.size() && Units > 0 && Piece[Units - 1].isHighSurrogate()) {
                --Units;
            }
            if (Units == 0 && !HandOn()) {
                return false;
            }
            char* const Start = FBuffer.data() + FUsed;
            FUsed += Utf8OfEditorText(Piece.first(Units), Start) - Start;
            Piece = Piece.sliced(Units);
        }
        return true;
    }

    // Hands on what the buffer holds.
    bool Finish() { return FUsed == 0 || HandOn(); }

private:
    bool HandOn()
    {
        FBuffer.truncate(std::exchange(FUsed, 0));
        std::optional<QByteArray> Next = FFull(std::move(FBuffer));
        if (!Next) {
            return false;
        }
        FBuffer = *std::move(Next);
        FBuffer.resize(BufferBytes);
        return true;
    }

    QByteArray FBuffer;
    TFull FFull;
    qsizetype FUsed = 0;
};

// Encodes and writes on the calling thread alone, in one buffer.
bool EachUtf8PieceInTurn(const TGivePieces& Give, const TTakeBytes& Take)
{
    TFilling Filling(QByteArray(BufferBytes, Qt::Uninitialized),
                     [&Take](QByteArray Filled) -> std::optional<QByteArray> {
                         if (!Take(Filled)) {
                             return std::nullopt;
                         }
                         return Filled;
                     });
    return Give([&Filling](QStringView Piece) { return Filling.Add(Piece); }) && Filling.Finish();
}
}  // namespace

bool EachUtf8PieceOverlapped(const TGivePieces& Give, const TTakeBytes& Take)
{
    TBufferQueue Queue;
    std::thread Writing;
    try {
        Writing = std::thread([&Queue, &Take] {
            try {
                while (std::optional<QByteArray> Filled = Queue.Take()) {
                    if (!Take(*Filled)) {
                        Queue.Fail();
                        return;
                    }
                    Queue.GiveBack(*std::move(Filled));
                }
            } catch (const std::bad_alloc&) {
                Queue.Fail();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had (the user's limit of processes reached): each buffer is written
        // as soon as it is full.
        return EachUtf8PieceInTurn(Give, Take);
    }
    bool Given = false;
    {
        // Ended and joined however the giving ends, an exception included.
        const auto Join = qScopeGuard([&Queue, &Writing] {
            Queue.End();
            Writing.join();
        });
        TFilling Filling(Queue.Empty(), [&Queue](QByteArray Filled) -> std::optional<QByteArray> {
            if (!Queue.Put(std::move(Filled))) {
                return std::nullopt;
            }
            return Queue.Empty();
        });
        Given =
            Give([&Filling](QStringView Piece) { return Filling.Add(Piece); }) && Filling.Finish();
    }
    return Given && !Queue.Failed();
}
