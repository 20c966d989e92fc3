#pragma once

#include <cstdint>

#include "MvCore/MvObject.h"

// A byte source and sink. Counts and positions are 64-bit; a short read is the end of
// the data, not an error. Seek origins: 0 from the start, 1 from the end (position =
// length - offset), 2 relative to the current position.
class MV_EXPORT MvStream : public MvObject {
    MV_DECLARE_CLASS(MvStream)
public:
    static constexpr int kFromStart = 0;
    static constexpr int kFromEnd = 1;
    static constexpr int kFromCurrent = 2;

    MvString GetName() const override;

    virtual void Read(void* dest, int64_t count, int64_t* got = nullptr) = 0;
    virtual void Write(const void* src, int64_t count, int64_t* written = nullptr) = 0;
    virtual void Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual bool IsSeekable() = 0;
};

// A stream whose operations fail with error 1 unless a subclass provides them.
class MV_EXPORT MvStreamImplemented : public MvStream {
    MV_DECLARE_CLASS(MvStreamImplemented)
public:
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    // True when Seek(0, kFromCurrent) succeeds.
    bool IsSeekable() override;
};
