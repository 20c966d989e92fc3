#pragma once

#include <cstdint>

#include "MvData/MvArray.h"
#include "Mvio/MvStream.h"

// A memory stream. Mode 1 is fixed size (a write may not extend the content), any other
// mode growable; a growing write allocates end + min(growth step, end / 2) bytes. The
// position may lie beyond the size: reading there gives nothing, writing there (growable)
// extends the content, the gap reading as zero bytes.
class MV_EXPORT MvBuffer : public MvStream {
    MV_DECLARE_CLASS(MvBuffer)
public:
    static constexpr int kFixed = 1;
    static constexpr int kGrowable = 3;
    static constexpr uint64_t kDefaultGrowStep = 1000000;

    // A fixed buffer of size bytes, copied from bytes, or zero when bytes is null.
    MvBuffer(const char* bytes, size_t size);
    // An empty growable buffer without storage.
    MvBuffer();
    ~MvBuffer() override;
    MvBuffer(const MvBuffer&) = delete;
    MvBuffer& operator=(const MvBuffer&) = delete;

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    bool IsSeekable() override;
    const uint8_t* ReadView(int64_t count, int64_t* got) override;

    // Without storage the capacity then becomes 256.
    virtual void SetMode(int mode);
    // Releases the storage; size, capacity and position stay. Reading content or writing
    // then fails with MvErr::FileNotOpen until SetCapacity, SetMode or Clear gives it storage again.
    virtual void Free();
    // Size and position 0, capacity 256.
    virtual void Clear();
    virtual char* GetData(uint64_t* size = nullptr);
    // Size - position; negative after seeking past the end.
    virtual int64_t GetRemaining();
    // Copies of the whole content; MvErr::OutOfRange above 2147483647 bytes.
    virtual MvArray<uint8_t> GetBytes();
    virtual MvString GetString();
    // Reallocates to n bytes, keeping the first min(n, size); size and position are cut to n.
    virtual void SetCapacity(uint64_t n);
    virtual uint64_t GetCapacity();
    // size = min(n, capacity); bytes gained read as zero.
    virtual void SetSize(uint64_t n);
    virtual uint64_t GetSize();
    virtual void SetGrowStep(uint64_t n);
    virtual uint64_t GetGrowStep();

    // Byte i of the content; MvErr::IndexError outside 0..size-1 or without storage.
    char* GetBytePtr(int i);

    // One byte as 0..255, or -1 at the end: the inline path of the text readers.
    int ReadByte()
    {
        if (mPosition < mSize && mData)
            return static_cast<unsigned char>(mData[mPosition++]);
        return ReadByteSlow();
    }

private:
    int ReadByteSlow();
    bool IsFreed() const { return !mData && mCapacity > 0; }
    void Reallocate(uint64_t n);

    char* mData = nullptr;
    uint64_t mSize = 0;
    uint64_t mCapacity = 0;
    uint64_t mGrowStep = kDefaultGrowStep;
    uint64_t mPosition = 0;
    int32_t mMode = kGrowable;
};
