#include "MvTools/MvMD5.h"

#include <bit>
#include <cstring>

namespace {

// Sine-derived additive constants and per-step rotations of RFC 1321.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t LoadLE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreLE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The four auxiliary functions of the rounds, in forms equal to RFC 1321's with as few
// operations as possible after b, the word the step before has just computed:
// F = (b & c) | (~b & d) selects c or d by b; G = (b & d) | (c & ~d) has disjoint terms,
// so they may be added, the one without b ahead of time.
struct RoundF {
    static uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
};
struct RoundG {
    static uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) { return (c & ~d) + (b & d); }
};
struct RoundH {
    static uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) { return b ^ (c ^ d); }
};
struct RoundI {
    static uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }
};

// Sixteen steps of one round; word index k(i) = (start + stride * i) mod 16.
template <class Round, int kRound, int kStart, int kStride>
inline void RunRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t x[16])
{
    constexpr const uint32_t* t = kT + 16 * kRound;
    constexpr const int* r = kShift[kRound];
    for (int i = 0; i < 16; i += 4) {
        a = b + std::rotl(a + x[(kStart + kStride * i) & 15] + t[i] + Round::Mix(b, c, d), r[0]);
        d = a + std::rotl(d + x[(kStart + kStride * (i + 1)) & 15] + t[i + 1] + Round::Mix(a, b, c), r[1]);
        c = d + std::rotl(c + x[(kStart + kStride * (i + 2)) & 15] + t[i + 2] + Round::Mix(d, a, b), r[2]);
        b = c + std::rotl(b + x[(kStart + kStride * (i + 3)) & 15] + t[i + 3] + Round::Mix(c, d, a), r[3]);
    }
}

void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    RunRound<RoundF, 0, 0, 1>(a, b, c, d, x);
    RunRound<RoundG, 1, 1, 5>(a, b, c, d, x);
    RunRound<RoundH, 2, 5, 3>(a, b, c, d, x);
    RunRound<RoundI, 3, 0, 7>(a, b, c, d, x);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MvMD5Context& context)
{
    context.count[0] = context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void MD5Update(MvMD5Context& context, const void* data, size_t n)
{
    if (!data || n == 0)
        return;
    const auto* in = static_cast<const uint8_t*>(data);
    size_t used = (context.count[0] >> 3) & 63;
    const uint64_t bits = ((uint64_t(context.count[1]) << 32) | context.count[0]) + (uint64_t(n) << 3);
    context.count[0] = uint32_t(bits);
    context.count[1] = uint32_t(bits >> 32);
    if (used > 0) {
        const size_t take = n < 64 - used ? n : 64 - used;
        std::memcpy(context.buffer + used, in, take);
        in += take;
        n -= take;
        used += take;
        if (used < 64)
            return;
        Transform(context.state, context.buffer);
    }
    for (; n >= 64; in += 64, n -= 64)
        Transform(context.state, in);
    if (n > 0)
        std::memcpy(context.buffer, in, n);
}

void MD5Final(uint8_t digest[16], MvMD5Context& context)
{
    uint8_t length[8];
    StoreLE(length, context.count[0]);
    StoreLE(length + 4, context.count[1]);
    // Pad with 0x80 and zeros to 56 bytes modulo 64, then the 64-bit bit count.
    static constexpr uint8_t kPadding[64] = {0x80};
    const size_t used = (context.count[0] >> 3) & 63;
    MD5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    MD5Update(context, length, 8);
    for (int i = 0; i < 4; ++i)
        StoreLE(digest + 4 * i, context.state[i]);
    std::memset(&context, 0, sizeof context);
}
