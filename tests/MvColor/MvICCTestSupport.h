#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "MvColor/ICC/MvICCTag.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvTestSupport.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvXStream.h"

constexpr uint32_t Sig(char a, char b, char c, char d) { return uint32_t(MV_FOURCC(a, b, c, d)); }

// Runs f and expects an MvError with the code (the shared check over a callable, for
// bodies with commas).
inline void ExpectErrorCode(int code, const std::function<void()>& f) { EXPECT_MV_ERROR(f(), code); }

// Big-endian byte builders for hand-made tag data and profiles.
class MvBEBytes {
public:
    MvBEBytes& U8(unsigned v)
    {
        mBytes.push_back(uint8_t(v));
        return *this;
    }
    MvBEBytes& U16(unsigned v) { return U8(v >> 8).U8(v); }
    MvBEBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    MvBEBytes& Text(const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    MvBEBytes& Zeros(size_t n)
    {
        mBytes.insert(mBytes.end(), n, 0);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    int Size() const { return int(mBytes.size()); }
    const uint8_t* Data() const { return mBytes.data(); }

private:
    std::vector<uint8_t> mBytes;
};

// A new tag of the type's class holding the bytes in file order; the holder owns it.
inline MvObjectPtr<MvICCTag> MakeFileOrderTag(uint32_t type, uint32_t signature, const MvBEBytes& bytes)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(NewICCTag(type, signature));
    tag->SetData(bytes.Data(), bytes.Size(), kICCFileOrder);
    return tag;
}

// What a tag or profile dump writes, as one text.
template <class F>
std::string DumpText(F&& dump)
{
    MvBuffer buffer;
    MvXStream stream(&buffer);
    dump(stream);
    return buffer.GetString().c_str();
}
