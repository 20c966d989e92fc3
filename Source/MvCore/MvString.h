#pragma once

#include <cstdarg>
#include <cstdint>

#include "MvCore/MvDefs.h"

// The one text type of the code base: 8-bit text (UTF-8 by convention) whose buffer is
// shared by copies and copied before the first write. Buffers and share counters come
// from the two memory pools. A string without buffer reads as "".
class MV_EXPORT MvString {
public:
    MvString() = default;
    MvString(const char* text);  // NOLINT: implicit by design
    MvString(const char* bytes, int count);
    MvString(const MvString& other);
    MvString(MvString&& other) noexcept;
    ~MvString();

    // An unshared buffer for reserve text bytes with length 0 (no buffer for reserve <= 0).
    static MvString WithReserve(int reserve);

    MvString& operator=(const MvString& other);
    MvString& operator=(MvString&& other) noexcept;
    MvString& operator=(const char* text);

    // Replaces the text by count bytes, reusing an unshared buffer that is big enough.
    void Assign(const char* bytes, int count);
    // Sets the text length to n (growing the buffer when needed); new bytes are zero.
    void SetLength(int n);
    // The writable buffer (null without one); the length is counted again afterwards.
    char* GetBuffer(int* length = nullptr);
    // Gives the string a buffer of its own (one for "" when it has none).
    void MakeUnique(bool resetLength = false);
    // Sets the string afresh to a buffer for count bytes, copied from bytes when given.
    void Allocate(const char* bytes, int count);
    // Appends count bytes; a null bytes only reserves room for count more bytes.
    void Append(const char* bytes, int count);

    MvString& operator+=(const MvString& other);
    MvString& operator+=(char c);  // a zero character is not appended
    MvString& operator+=(const char* text);

    int GetLength() const;
    bool IsEmpty() const { return !mData || GetLength() == 0; }
    int GetCapacity() const { return mCapacity; }
    bool IsShared() const;
    const char* c_str() const { return mData ? mData : ""; }
    operator const char*() const { return c_str(); }  // NOLINT: implicit by design

    // Bounds are the buffer, not the text: 0 <= i < capacity - 1; else error 7.
    char& operator[](int i);
    char operator[](int i) const;

    bool operator==(const MvString& other) const;
    bool operator!=(const MvString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // Unsigned byte order: the order of sorted containers.
    bool operator<(const MvString& other) const;
    // -1, 0 or 1 by unsigned bytes; a null text is error 3.
    int Compare(const MvString& other) const;
    int Compare(const char* text) const;
    // Signed bytes with A-Z folded; the difference of the first differing values.
    int CompareNoCase(const MvString& other) const;
    int CompareNoCase(const char* text) const;

    // printf-style formatting in the C numeric conventions, whatever the process locale.
    static MvString Format(const char* format, ...) MV_PRINTF_FORMAT(1, 2);
    static MvString FormatV(const char* format, va_list args);

private:
    void Release();
    void ReleaseBlocks();

    char* mData = nullptr;
    int32_t* mShare = nullptr;
    mutable int32_t mLength = 0;  // -1: not counted yet
    int32_t mCapacity = 0;        // buffer bytes including the terminator
};

MV_EXPORT MvString operator+(const MvString& a, const MvString& b);
inline bool operator==(const char* text, const MvString& s) { return s == text; }
inline bool operator!=(const char* text, const MvString& s) { return !(s == text); }

// Case-insensitive comparison of two C texts, as MvString::CompareNoCase.
MV_EXPORT int CompareNoCase(const char* a, const char* b);
