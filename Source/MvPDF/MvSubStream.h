#pragma once

#include <cstdint>

#include "Mvio/MvStream.h"

// A read-only stream over the bytes start .. start + length of another stream. Seeks move
// only its own position (a position past the end reads nothing); the source is positioned
// before a read only when it does not already stand there.
class MV_EXPORT MvSubStream : public MvStreamImplemented {
    MV_DECLARE_CLASS(MvSubStream)
public:
    static constexpr int kCloseFileAtEnd = 1;  // close a file source at the end of the range
    static constexpr int kReleaseAtEnd = 2;    // release the source at the end of the range

    // Adds a reference to source unless adopt hands over the caller's.
    MvSubStream(MvStream* source, bool adopt, int64_t start, int64_t length, int flags = 0);
    ~MvSubStream() override;
    MvSubStream(const MvSubStream&) = delete;
    MvSubStream& operator=(const MvSubStream&) = delete;

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    // The source's view of the range where it gives one (never with a flag that lets the
    // source go at the end of the range).
    const uint8_t* ReadView(int64_t count, int64_t* got) override;
    // Origin 0 from the start, 1 back from the end (either sign), 2 relative.
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return mPosition; }

    int64_t GetLength() const { return mLength; }
    MvStream* GetSource() const { return mSource; }

private:
    void ReleaseSource();

    MvStream* mSource;
    int64_t mStart;
    int64_t mLength;
    int64_t mPosition = 0;
    int32_t mFlags;
};
