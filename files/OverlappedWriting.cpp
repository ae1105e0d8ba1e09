// The editor's text encoded into chunks on the editor's thread and written on another, so
// that taking, encoding and writing a large post overlap.

#include "OverlappedWriting.h"

#include <QByteArray>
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
// How many characters are encoded at a time at most.
constexpr qsizetype SliceCharacters = 64 * 1024;

// How many bytes are written at a time: the system keeps a file's cache in pages as large as
// each write's size and place allow, and syncs a few large pages sooner than many small ones.
// Here 1 MB written in pieces of 85,000 bytes took 0.53 ms to write and 1.88 ms to sync,
// against 0.31 ms and 1.54 ms in one write; in whole pieces of 256 KiB or more, as in one.
constexpr qsizetype ChunkBytes = 256 * 1024;

// Room for a chunk and a slice's bytes beyond it: three at most for each character.
constexpr qsizetype BufferBytes = ChunkBytes + 3 * SliceCharacters;
// What goes beyond a chunk is carried into the next buffer: less than a chunk, so that a
// slice's bytes have room after it.
static_assert(3 * SliceCharacters <= ChunkBytes);

// How many chunks may wait for the writing thread.
constexpr std::size_t WaitingChunks = 3;

// How many chunks are written on the editor's thread before a writing thread is started for
// the rest: a megabyte. Saving 1 MB here took 1.26 to 1.33 times its floor without the thread
// against 1.34 to 1.42 with it (six runs in turns): its start, the hand-overs and the two
// threads' work side by side cost more than the overlap saves at that size. At 10 MB the
// overlap is worth it (1.17 to 1.30 against 1.36 to 1.48 without).
constexpr int ChunksInTurn = 4;

using TTakeBytes = std::function<bool(QByteArrayView Bytes)>;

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

// Where the encoded chunks go to be written, and where the buffers to fill come from.
class TChunkSink {
public:
    virtual ~TChunkSink() = default;
    // A buffer written before, to fill again, or none yet.
    virtual QByteArray Empty() = 0;
    // Takes a chunk to be written; false once the writing has failed.
    virtual bool Put(QByteArray Chunk) = 0;
};

// Encodes slices of the text into a buffer and puts each whole chunk in the sink, the bytes
// beyond it carried into the next buffer; each chunk is written where a chunk of the file
// begins.
class TChunks {
public:
    explicit TChunks(TChunkSink& Sink) : FSink(Sink), FBytes(Buffer()) {}

    bool Encode(QStringView Slice)
    {
        FFilled = Utf8OfEditorText(Slice, FBytes.data() + FFilled) - FBytes.constData();
        return FFilled < ChunkBytes || PutChunk();
    }

    // Puts what is left after the last whole chunk.
    bool Finish()
    {
        FBytes.truncate(FFilled);
        return FFilled == 0 || FSink.Put(std::move(FBytes));
    }

private:
    // A buffer from the sink, with room for a chunk and a slice's bytes beyond it.
    QByteArray Buffer()
    {
        QByteArray Bytes = FSink.Empty();
        Bytes.resize(BufferBytes);
        return Bytes;
    }

    bool PutChunk()
    {
        QByteArray Next = Buffer();
        FFilled -= ChunkBytes;
        std::memcpy(Next.data(), FBytes.constData() + ChunkBytes, size_t(FFilled));
        FBytes.truncate(ChunkBytes);
        return FSink.Put(std::exchange(FBytes, std::move(Next)));
    }

    TChunkSink& FSink;
    QByteArray FBytes;
    qsizetype FFilled = 0;
};

// Encodes every piece that Give hands over, and puts the chunks in the sink; false when Give
// stopped or the writing failed.
bool EncodeChunks(const TGivePieces& Give, TChunkSink& Sink)
{
    TChunks Chunks(Sink);
    return Give([&Chunks](QStringView Piece) {
               return EachSlice(Piece,
                                [&Chunks](QStringView Slice) { return Chunks.Encode(Slice); });
           }) &&
           Chunks.Finish();
}

// Chunks written on the calling thread as they are put, in one buffer after another.
class TChunksInTurn : public TChunkSink {
public:
    explicit TChunksInTurn(const TTakeBytes& Take) : FTake(Take) {}

    QByteArray Empty() override { return std::exchange(FSpare, {}); }

    bool Put(QByteArray Chunk) override
    {
        if (!FTake(Chunk)) {
            return false;
        }
        FSpare = std::move(Chunk);
        return true;
    }

private:
    const TTakeBytes& FTake;
    QByteArray FSpare;
};

// The chunks between the two threads, the buffers on their way back to be filled again, and
// how the hand-over ends.
class TChunkQueue : public TChunkSink {
public:
    // Waits for room, then queues the chunk.
    bool Put(QByteArray Chunk) override
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FFailed || FWaiting.size() < WaitingChunks; });
        if (FFailed) {
            return false;
        }
        FWaiting.push_back(std::move(Chunk));
        FChanged.notify_all();
        return true;
    }

    QByteArray Empty() override
    {
        const std::lock_guard Held(FLock);
        if (FWritten.empty()) {
            return {};
        }
        QByteArray Buffer = std::move(FWritten.back());
        FWritten.pop_back();
        return Buffer;
    }

    // The next chunk, waiting for it; none once every chunk is taken and no more will come.
    std::optional<QByteArray> Take()
    {
        std::unique_lock Held(FLock);
        FChanged.wait(Held, [this] { return FEnded || !FWaiting.empty(); });
        if (FWaiting.empty()) {
            return std::nullopt;
        }
        QByteArray Chunk = std::move(FWaiting.front());
        FWaiting.pop_front();
        FChanged.notify_all();
        return Chunk;
    }

    // A chunk written, whose buffer is filled again.
    void GiveBack(QByteArray Chunk)
    {
        const std::lock_guard Held(FLock);
        FWritten.push_back(std::move(Chunk));
    }

    // No more chunks will come.
    void End()
    {
        const std::lock_guard Held(FLock);
        FEnded = true;
        FChanged.notify_all();
    }

    // The writing has failed: no more chunks are taken.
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
    std::deque<QByteArray> FWaiting;
    std::vector<QByteArray> FWritten;
    bool FEnded = false;
    bool FFailed = false;
};

// The writing thread's work: each chunk written, and its buffer given back.
void WriteChunks(TChunkQueue& Queue, const TTakeBytes& Take)
{
    while (std::optional<QByteArray> Chunk = Queue.Take()) {
        if (!Take(*Chunk)) {
            Queue.Fail();
            return;
        }
        Queue.GiveBack(*std::move(Chunk));
    }
}

// The first ChunksInTurn chunks written as they are put; the rest on a writing thread started
// for them, or as they are put where no thread can be had (the user's limit of processes
// reached).
class TOverlappedChunks : public TChunkSink {
public:
    explicit TOverlappedChunks(const TTakeBytes& Take) : FTake(Take), FInTurn(Take) {}

    TOverlappedChunks(const TOverlappedChunks&) = delete;
    TOverlappedChunks& operator=(const TOverlappedChunks&) = delete;

    ~TOverlappedChunks() { Finish(); }

    QByteArray Empty() override { return FWriting.joinable() ? FQueue.Empty() : FInTurn.Empty(); }

    bool Put(QByteArray Chunk) override
    {
        if (!FWriting.joinable() && (FPutInTurn < ChunksInTurn || FThreadless || !StartWriting())) {
            ++FPutInTurn;
            return FInTurn.Put(std::move(Chunk));
        }
        return FQueue.Put(std::move(Chunk));
    }

    // Waits until every chunk put is written; false when a write failed.
    bool Finish()
    {
        if (FWriting.joinable()) {
            FQueue.End();
            FWriting.join();
        }
        return !FQueue.Failed();
    }

private:
    bool StartWriting()
    {
        try {
            FWriting = std::thread(WriteChunks, std::ref(FQueue), std::cref(FTake));
        } catch (const std::system_error&) {
            FThreadless = true;
            return false;
        }
        return true;
    }

    const TTakeBytes& FTake;
    TChunksInTurn FInTurn;
    TChunkQueue FQueue;
    std::thread FWriting;
    int FPutInTurn = 0;
    bool FThreadless = false;
};
}  // namespace

bool EachUtf8PieceOverlapped(const TGivePieces& Give, const TTakeBytes& Take)
{
    TOverlappedChunks Chunks(Take);
    const bool Encoded = EncodeChunks(Give, Chunks);
    return Chunks.Finish() && Encoded;
}
