#include "OverlappedWriting.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QString>
#include <condition_variable>
#include <cstring>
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
// How many slices may wait for the writing thread.
constexpr std::size_t WaitingSlices = 3;

// How many characters go between the threads at a time at most.
constexpr qsizetype SliceCharacters = 64 * 1024;

using TTakeBytes = std::function<bool(QByteArrayView Bytes)>;

// A slice of the text on its way to the writing thread: its characters, to be encoded there,
// or its bytes, encoded already.
struct TSlice {
    QString Characters;
    QByteArray Bytes;
    bool Encoded = false;
};

// The slices between the two threads, the buffers on their way back to be filled again, and
// how the hand-over ends.
class TSliceQueue {
public:
    // Waits for room, then queues the slice; false once the writing has failed.
    bool Put(TSlice Slice)
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FFailed || FWaiting.size() < WaitingSlices; });
        if (FFailed) {
            return false;
        }
        FWaiting.push_back(std::move(Slice));
        FChanged.notify_all();
        return true;
    }

    // True when the writing thread has nothing left to do but what is put next.
    bool Idle()
    {
        const std::lock_guard Held(FLock);
        return FWaiting.empty();
    }

    // The next slice, waiting for it; none once every slice is taken and no more will come.
    std::optional<TSlice> Take()
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FEnded || !FWaiting.empty(); });
        if (FWaiting.empty()) {
            return std::nullopt;
        }
        TSlice Slice = std::move(FWaiting.front());
        FWaiting.pop_front();
        FChanged.notify_all();
        return Slice;
    }

    // A slice written out, whose buffer is filled again.
    void GiveBack(TSlice Slice)
    {
        const std::lock_guard Held(FLock);
        (Slice.Encoded ? FBytes : FCharacters).push_back(std::move(Slice));
    }

    // A slice to fill, with a buffer given back where there is one.
    TSlice Empty(bool Encoded)
    {
        const std::lock_guard Held(FLock);
        std::vector<TSlice>& Given = Encoded ? FBytes : FCharacters;
        if (Given.empty()) {
            return {{}, {}, Encoded};
        }
        TSlice Slice = std::move(Given.back());
        Given.pop_back();
        return Slice;
    }

    // No more slices will come.
    void End()
    {
        const std::lock_guard Held(FLock);
        FEnded = true;
        FChanged.notify_all();
    }

    // The writing has failed: no more slices are taken.
    void Fail()
    {
        const std::lock_guard Held(FLock);
        FFailed = true;
        FWaiting.clear();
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
    std::deque<TSlice> FWaiting;
    std::vector<TSlice> FCharacters;
    std::vector<TSlice> FBytes;
    bool FEnded = false;
    bool FFailed = false;
};

// Hands each slice of the piece to Take in order: at most SliceCharacters, never ending
// between the halves of a character.
bool EachSlice(QStringView Piece, const std::function<bool(QStringView Slice)>& Take)
{
    while (!Piece.isEmpty()) {
        qsizetype Length = std::min(Piece.size(), SliceCharacters);
        if (Length < Piece.size() && Piece[Length - 1].isHighSurrogate()) {
            --Length;
        }
        if (!Take(Piece.first(Length))) {
            return false;
        }
        Piece = Piece.sliced(Length);
    }
    return true;
}

// Makes Bytes the UTF-8 of a slice.
void Encode(QStringView Slice, QByteArray& Bytes)
{
    Bytes.resize(3 * Slice.size());
    Bytes.truncate(Utf8OfEditorText(Slice, Bytes.data()) - Bytes.data());
}

// The bytes on their way to be written, encoded or copied into one buffer and handed on a
// megabyte at a time, each where a megabyte of the file begins. The system keeps a file's
// cache in pages as large as each write's size and place allow, and syncs a few large pages
// sooner than many small ones: here 1 MB written in pieces of 85,000 bytes took 0.53 ms to
// write and 1.88 ms to sync, against 0.31 ms and 1.54 ms in one write.
class TGathered {
public:
    explicit TGathered(const TTakeBytes& Take)
        : FTake(Take), FBytes(GatheredBytes + 3 * SliceCharacters, Qt::Uninitialized)
    {
    }

    bool Encode(QStringView Slice) { return Grown(Utf8OfEditorText(Slice, End())); }

    bool Copy(QByteArrayView Bytes)
    {
        std::memcpy(End(), Bytes.data(), size_t(Bytes.size()));
        return Grown(End() + Bytes.size());
    }

    // Hands on what is left.
    bool Finish() { return FFilled == 0 || FTake(QByteArrayView(FBytes.constData(), FFilled)); }

private:
    static constexpr qsizetype GatheredBytes = 1 << 20;

    char* End() { return FBytes.data() + FFilled; }

    // Hands on a megabyte once there is one; a slice adds less than there is room beyond it.
    bool Grown(const char* NewEnd)
    {
        FFilled = NewEnd - FBytes.constData();
        if (FFilled < GatheredBytes) {
            return true;
        }
        if (!FTake(QByteArrayView(FBytes.constData(), GatheredBytes))) {
            return false;
        }
        FFilled -= GatheredBytes;
        std::memmove(FBytes.data(), FBytes.constData() + GatheredBytes, size_t(FFilled));
        return true;
    }

    const TTakeBytes& FTake;
    QByteArray FBytes;
    qsizetype FFilled = 0;
};

// Encodes and writes on the calling thread alone.
bool EachUtf8PieceInTurn(const TGivePieces& Give, const TTakeBytes& Take)
{
    TGathered Gathered(Take);
    return Give([&Gathered](QStringView Piece) {
               return EachSlice(Piece,
                                [&Gathered](QStringView Slice) { return Gathered.Encode(Slice); });
           }) &&
           Gathered.Finish();
}

// The writing thread's work: each slice encoded where it is not yet, and written.
void WriteSlices(TSliceQueue& Queue, const TTakeBytes& Take)
{
    try {
        TGathered Gathered(Take);
        while (std::optional<TSlice> Slice = Queue.Take()) {
            if (!(Slice->Encoded ? Gathered.Copy(Slice->Bytes)
                                 : Gathered.Encode(Slice->Characters))) {
                Queue.Fail();
                return;
            }
            Queue.GiveBack(*std::move(Slice));
        }
        if (!Gathered.Finish()) {
            Queue.Fail();
        }
    } catch (const std::bad_alloc&) {
        Queue.Fail();
    }
}

// Passes a slice to the writing thread: a copy of its characters, for that thread to encode,
// where it would otherwise wait for work; else its bytes. Measured on a 10 MB post, that took
// the writing 9.2 ms against 10.1 ms when copies went on whenever there was room for them.
bool PassOn(TSliceQueue& Queue, QStringView Characters)
{
    const bool Encoding = !Queue.Idle();
    TSlice Slice = Queue.Empty(Encoding);
    if (Encoding) {
        Encode(Characters, Slice.Bytes);
    } else {
        Slice.Characters.resize(Characters.size());
        std::copy(Characters.begin(), Characters.end(), Slice.Characters.begin());
    }
    return Queue.Put(std::move(Slice));
}
}  // namespace

bool EachUtf8PieceOverlapped(const TGivePieces& Give, const TTakeBytes& Take)
{
    TSliceQueue Queue;
    std::thread Writing;
    try {
        Writing = std::thread(WriteSlices, std::ref(Queue), std::cref(Take));
    } catch (const std::system_error&) {
        // No thread to be had (the user's limit of processes reached): each slice is encoded
        // and written as it is taken.
        return EachUtf8PieceInTurn(Give, Take);
    }
    bool Given = false;
    {
        // Ended and joined however the giving ends, an exception included.
        const auto Join = qScopeGuard([&Queue, &Writing] {
            Queue.End();
            Writing.join();
        });
        Given = Give([&Queue](QStringView Piece) {
            return EachSlice(Piece, [&Queue](QStringView Slice) { return PassOn(Queue, Slice); });
        });
    }
    return Given && !Queue.Failed();
}
