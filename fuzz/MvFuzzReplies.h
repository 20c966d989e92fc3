#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The fixed waits of the devices and simulated instruments (SleepMs, the simulated-SDK
// kit) take a thousandth of their time; called before the first wait.
inline void MvFuzzShortenWaits() { setenv("MV_TIME_SCALE", "0.001", 1); }

// The input as the answers of a simulated instrument or SDK, taken in call order: bytes
// of records, small numbers, texts up to a line end. When it runs out every answer is
// zeros or empty, so a long call sequence still ends.
class MvFuzzReplies {
public:
    MvFuzzReplies() = default;
    MvFuzzReplies(const uint8_t* data, size_t size) { Reset(data, size); }
    void Reset(const uint8_t* data, size_t size)
    {
        mData = data;
        mSize = size;
        mAt = 0;
    }
    bool Empty() const { return mAt >= mSize; }
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    // Fills the record with the next bytes (zeros past the end).
    void Bytes(void* out, size_t size)
    {
        const size_t n = mAt < mSize ? std::min(size, mSize - mAt) : 0;
        std::memset(out, 0, size);
        if (n)
            std::memcpy(out, mData + mAt, n);
        mAt += n;
    }
    template <class T>
    T Value()
    {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }
    // The text up to the next line end (not included).
    std::string Line()
    {
        std::string text;
        while (mAt < mSize && mData[mAt] != '\n')
            text += char(mData[mAt++]);
        if (mAt < mSize)
            ++mAt;
        return text;
    }

private:
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
    size_t mAt = 0;
};
