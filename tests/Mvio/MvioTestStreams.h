#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "MvCore/MvError.h"
#include "Mvio/MvBuffer.h"

// A fixed buffer holding a copy of bytes, held by one counted reference.
inline MvObjectPtr<MvBuffer> MakeBuffer(std::string_view bytes)
{
    MvObjectPtr<MvBuffer> buffer;
    buffer.Adopt(new MvBuffer(bytes.data(), bytes.size()));
    return buffer;
}

inline std::string ContentOf(MvBuffer* buffer)
{
    uint64_t size = 0;
    const char* data = buffer->GetData(&size);
    return data ? std::string(data, size_t(size)) : std::string();
}

// Everything a stream delivers, read in pieces of chunk bytes.
inline std::string ReadAll(MvStream* stream, int64_t chunk = 4096)
{
    std::string out;
    std::string piece(size_t(chunk), '\0');
    for (;;) {
        int64_t got = 0;
        stream->Read(piece.data(), chunk, &got);
        out.append(piece.data(), size_t(got));
        if (got == 0)
            return out;
    }
}

// A plain stream over a string, of no class the filters have an inline path for.
// It can fail with error 16 once failAt bytes were read, accept at most acceptLimit
// written bytes in all, and refuse to seek.
class MvTestStream : public MvStream {
public:
    explicit MvTestStream(std::string data = std::string()) : mData(std::move(data)) { }

    void Read(void* dest, int64_t count, int64_t* got) override
    {
        ++mReadCalls;
        if (mFailAt >= 0 && mPosition >= mFailAt)
            MV_RAISE(FileReadFailed, "test read failure");
        int64_t n = 0;
        if (mPosition < int64_t(mData.size()))
            n = std::min<int64_t>(count, int64_t(mData.size()) - mPosition);
        if (mFailAt >= 0)
            n = std::min(n, mFailAt - mPosition);
        if (dest && n > 0)
            std::memcpy(dest, mData.data() + mPosition, size_t(n));
        mPosition += n;
        if (got)
            *got = n;
    }
    void Write(const void* src, int64_t count, int64_t* written) override
    {
        int64_t n = count;
        if (mAcceptLimit >= 0)
            n = std::min(n, mAcceptLimit - int64_t(mWritten.size()));
        mWritten.append(static_cast<const char*>(src), size_t(n));
        if (written)
            *written = n;
    }
    void Seek(int64_t offset, int origin) override
    {
        if (!mSeekable)
            MV_RAISE(FileSeekFailed, "test stream does not seek");
        const int64_t target = origin == kFromStart ? offset
            : origin == kFromEnd                    ? int64_t(mData.size()) - offset
                                                    : mPosition + offset;
        if (target < 0)
            MV_RAISE(FileSeekFailed, "before the start");
        mPosition = target;
    }
    int64_t Tell() override { return mPosition; }
    bool IsSeekable() override { return mSeekable; }

    std::string mData;
    std::string mWritten;
    int64_t mPosition = 0;
    int64_t mFailAt = -1;
    int64_t mAcceptLimit = -1;
    bool mSeekable = true;
    int mReadCalls = 0;
};
