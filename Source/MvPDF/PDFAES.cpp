// The AES block cipher of FIPS-197 in its table-driven form. The tables are derived at
// compile time from the field GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1
// (FIPS-197 section 4): the S-box is the multiplicative inverse followed by the affine
// map of section 5.1.1; the round tables merge SubBytes with MixColumns (section 5.1.3)
// and InvSubBytes with InvMixColumns (section 5.3.3).
#include "MvPDF/PDFAES.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#include <tmmintrin.h>
#include <wmmintrin.h>
#define MV_AES_HARDWARE 1
#endif

namespace {

constexpr uint8_t Times2(uint8_t a) { return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b; b >>= 1, a = Times2(a))
        if (b & 1)
            product ^= a;
    return product;
}

constexpr uint8_t Inverse(uint8_t a)
{
    if (a == 0)
        return 0;
    // a^254 = a^-1 in GF(2^8).
    uint8_t result = 1;
    uint8_t power = a;
    for (int e = 254; e; e >>= 1, power = Multiply(power, power))
        if (e & 1)
            result = Multiply(result, power);
    return result;
}

constexpr uint8_t Rotl8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }

constexpr std::array<uint8_t, 256> MakeSBox()
{
    std::array<uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t b = Inverse(uint8_t(x));
        s[size_t(x)] = uint8_t(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
    }
    return s;
}

constexpr std::array<uint8_t, 256> kSBox = MakeSBox();

constexpr std::array<uint8_t, 256> MakeInvSBox()
{
    std::array<uint8_t, 256> inv{};
    for (int x = 0; x < 256; ++x)
        inv[kSBox[size_t(x)]] = uint8_t(x);
    return inv;
}

constexpr std::array<uint8_t, 256> kInvSBox = MakeInvSBox();

constexpr uint32_t Word(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

constexpr uint32_t Rotr(uint32_t x, int n) { return std::rotr(x, n); }

struct RoundTables {
    uint32_t t[4][256];
};

// Encryption: column (2s, s, s, 3s) of MixColumns applied to the substituted byte.
constexpr RoundTables MakeEncryptTables()
{
    RoundTables tables{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = kSBox[size_t(x)];
        const uint32_t w = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        for (int k = 0; k < 4; ++k)
            tables.t[k][x] = Rotr(w, 8 * k);
    }
    return tables;
}

// Decryption: column (14s, 9s, 13s, 11s) of InvMixColumns applied to the inverse S-box.
constexpr RoundTables MakeDecryptTables()
{
    RoundTables tables{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = kInvSBox[size_t(x)];
        const uint32_t w = Word(Multiply(s, 14), Multiply(s, 9), Multiply(s, 13), Multiply(s, 11));
        for (int k = 0; k < 4; ++k)
            tables.t[k][x] = Rotr(w, 8 * k);
    }
    return tables;
}

constexpr RoundTables kTe = MakeEncryptTables();
constexpr RoundTables kTd = MakeDecryptTables();

// Round constants x^(i-1) of the key expansion (FIPS-197 section 5.2).
constexpr uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

inline uint32_t Load(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

inline void Store(uint8_t* p, uint32_t w)
{
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

inline uint32_t SubWord(uint32_t w)
{
    return Word(kSBox[w >> 24], kSBox[(w >> 16) & 0xFF], kSBox[(w >> 8) & 0xFF], kSBox[w & 0xFF]);
}

// Words of the key (Nk) and rounds (Nr) for a length in bytes or bits; false otherwise.
bool KeySize(int length, int& nk, int& nr)
{
    switch (length) {
    case 16:
    case 128:
        nk = 4;
        nr = 10;
        return true;
    case 24:
    case 192:
        nk = 6;
        nr = 12;
        return true;
    case 32:
    case 256:
        nk = 8;
        nr = 14;
        return true;
    default:
        return false;
    }
}

void ExpandKey(const uint8_t* key, int nk, int nr, uint32_t* w)
{
    for (int i = 0; i < nk; ++i)
        w[i] = Load(key + 4 * i);
    for (int i = nk; i < 4 * (nr + 1); ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t(kRcon[i / nk - 1]) << 24);
        else if (nk > 6 && i % nk == 4)
            temp = SubWord(temp);
        w[i] = w[i - nk] ^ temp;
    }
}

// InvMixColumns of one word: the decryption tables applied to S-box outputs undo the
// inverse substitution and leave InvMixColumns alone.
inline uint32_t InvMixColumn(uint32_t w)
{
    return kTd.t[0][kSBox[w >> 24]] ^ kTd.t[1][kSBox[(w >> 16) & 0xFF]] ^ kTd.t[2][kSBox[(w >> 8) & 0xFF]]
        ^ kTd.t[3][kSBox[w & 0xFF]];
}

inline int RoundsOf(const AESKeySchedule* schedule)
{
    switch (schedule->info & 0xFF) {
    case 160:
        return 10;
    case 192:
        return 12;
    case 224:
        return 14;
    default:
        return 0;
    }
}

}  // namespace

int AESSetEncryptKey(const uint8_t* key, int length, AESKeySchedule* schedule)
{
    int nk = 0;
    int nr = 0;
    if (!key || !schedule || !KeySize(length, nk, nr))
        return 1;
    ExpandKey(key, nk, nr, schedule->roundKey);
    schedule->info = uint32_t(16 * nr);
    return 0;
}

int AESSetDecryptKey(const uint8_t* key, int length, AESKeySchedule* schedule)
{
    int nk = 0;
    int nr = 0;
    if (!key || !schedule || !KeySize(length, nk, nr))
        return 1;
    uint32_t w[60];
    ExpandKey(key, nk, nr, w);
    // Round keys in reverse order; the inner ones through InvMixColumns.
    for (int round = 0; round <= nr; ++round)
        for (int k = 0; k < 4; ++k) {
            const uint32_t word = w[4 * (nr - round) + k];
            schedule->roundKey[4 * round + k] = round == 0 || round == nr ? word : InvMixColumn(word);
        }
    schedule->info = uint32_t(16 * nr);
    return 0;
}

namespace {

void TableEncrypt(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule, int nr)
{
    const uint32_t* rk = schedule->roundKey;
    const auto& te = kTe.t;
    uint32_t s0 = Load(in) ^ rk[0];
    uint32_t s1 = Load(in + 4) ^ rk[1];
    uint32_t s2 = Load(in + 8) ^ rk[2];
    uint32_t s3 = Load(in + 12) ^ rk[3];
    for (int round = 1; round < nr; ++round) {
        rk += 4;
        const uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xFF] ^ te[2][(s2 >> 8) & 0xFF] ^ te[3][s3 & 0xFF] ^ rk[0];
        const uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xFF] ^ te[2][(s3 >> 8) & 0xFF] ^ te[3][s0 & 0xFF] ^ rk[1];
        const uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xFF] ^ te[2][(s0 >> 8) & 0xFF] ^ te[3][s1 & 0xFF] ^ rk[2];
        const uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xFF] ^ te[2][(s1 >> 8) & 0xFF] ^ te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto& s = kSBox;
    Store(out, Word(s[s0 >> 24], s[(s1 >> 16) & 0xFF], s[(s2 >> 8) & 0xFF], s[s3 & 0xFF]) ^ rk[0]);
    Store(out + 4, Word(s[s1 >> 24], s[(s2 >> 16) & 0xFF], s[(s3 >> 8) & 0xFF], s[s0 & 0xFF]) ^ rk[1]);
    Store(out + 8, Word(s[s2 >> 24], s[(s3 >> 16) & 0xFF], s[(s0 >> 8) & 0xFF], s[s1 & 0xFF]) ^ rk[2]);
    Store(out + 12, Word(s[s3 >> 24], s[(s0 >> 16) & 0xFF], s[(s1 >> 8) & 0xFF], s[s2 & 0xFF]) ^ rk[3]);
}

void TableDecrypt(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule, int nr)
{
    const uint32_t* rk = schedule->roundKey;
    const auto& td = kTd.t;
    uint32_t s0 = Load(in) ^ rk[0];
    uint32_t s1 = Load(in + 4) ^ rk[1];
    uint32_t s2 = Load(in + 8) ^ rk[2];
    uint32_t s3 = Load(in + 12) ^ rk[3];
    for (int round = 1; round < nr; ++round) {
        rk += 4;
        const uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^ td[3][s1 & 0xFF] ^ rk[0];
        const uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^ td[3][s2 & 0xFF] ^ rk[1];
        const uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^ td[3][s3 & 0xFF] ^ rk[2];
        const uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^ td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto& s = kInvSBox;
    Store(out, Word(s[s0 >> 24], s[(s3 >> 16) & 0xFF], s[(s2 >> 8) & 0xFF], s[s1 & 0xFF]) ^ rk[0]);
    Store(out + 4, Word(s[s1 >> 24], s[(s0 >> 16) & 0xFF], s[(s3 >> 8) & 0xFF], s[s2 & 0xFF]) ^ rk[1]);
    Store(out + 8, Word(s[s2 >> 24], s[(s1 >> 16) & 0xFF], s[(s0 >> 8) & 0xFF], s[s3 & 0xFF]) ^ rk[2]);
    Store(out + 12, Word(s[s3 >> 24], s[(s2 >> 16) & 0xFF], s[(s1 >> 8) & 0xFF], s[s0 & 0xFF]) ^ rk[3]);
}

inline void Xor16(uint8_t* out, const uint8_t* a, const uint8_t* b)
{
    uint64_t x[2];
    uint64_t y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    x[0] ^= y[0];
    x[1] ^= y[1];
    std::memcpy(out, x, 16);
}

void TableDecryptCBC(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[16],
    const AESKeySchedule* schedule, int nr)
{
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t cipher[16];
        std::memcpy(cipher, in + 16 * b, 16);
        TableDecrypt(cipher, out + 16 * b, schedule, nr);
        Xor16(out + 16 * b, out + 16 * b, chain);
        std::memcpy(chain, cipher, 16);
    }
}

#if MV_AES_HARDWARE

#define MV_AES_TARGET __attribute__((target("aes,ssse3")))

// The round keys as the instructions take them: bytes in the order of the state, where the
// schedule holds each word most significant byte first.
MV_AES_TARGET inline void LoadRoundKeys(const AESKeySchedule* schedule, int nr, __m128i* keys)
{
    const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (int r = 0; r <= nr; ++r)
        keys[r] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(schedule->roundKey + 4 * r)), swap);
}

MV_AES_TARGET void HardwareEncrypt(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule, int nr)
{
    __m128i keys[15];
    LoadRoundKeys(schedule, nr, keys);
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), keys[0]);
    for (int r = 1; r < nr; ++r)
        x = _mm_aesenc_si128(x, keys[r]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_aesenclast_si128(x, keys[nr]));
}

// Groups of 16 blocks, two to a 256-bit register (the vector form of the instructions);
// returns the blocks done. All of a group's ciphertext is read before its plaintext is
// written, so in and out may be one buffer.
__attribute__((target("vaes,avx2"))) size_t WideDecryptCBC(
    const uint8_t* in, uint8_t* out, size_t blocks, __m128i& previous, const __m128i* keys, int nr)
{
    __m256i wide[15];
    for (int r = 0; r <= nr; ++r)
        wide[r] = _mm256_broadcastsi128_si256(keys[r]);
    constexpr size_t kPairs = 8;
    size_t b = 0;
    for (; b + 2 * kPairs <= blocks; b += 2 * kPairs) {
        const auto* src = reinterpret_cast<const __m256i*>(in + 16 * b);
        __m256i c[kPairs];
        __m256i x[kPairs];
        for (size_t k = 0; k < kPairs; ++k) {
            c[k] = _mm256_loadu_si256(src + k);
            x[k] = _mm256_xor_si256(c[k], wide[0]);
        }
        for (int r = 1; r < nr; ++r)
            for (size_t k = 0; k < kPairs; ++k)
                x[k] = _mm256_aesdec_epi128(x[k], wide[r]);
        // Each pair's chaining blocks: the block before its first and its first.
        __m256i before = _mm256_inserti128_si256(_mm256_castsi128_si256(previous), _mm256_castsi256_si128(c[0]), 1);
        auto* dst = reinterpret_cast<__m256i*>(out + 16 * b);
        for (size_t k = 0; k < kPairs; ++k) {
            x[k] = _mm256_aesdeclast_epi128(x[k], wide[nr]);
            _mm256_storeu_si256(dst + k, _mm256_xor_si256(x[k], before));
            if (k + 1 < kPairs)
                before = _mm256_permute2x128_si256(c[k], c[k + 1], 0x21);
        }
        previous = _mm256_extracti128_si256(c[kPairs - 1], 1);
    }
    return b;
}

// Groups of 32 blocks, four to a 512-bit register, as above. Measured on a processor that
// splits 512-bit operations in two: 10 % faster than the 256-bit form. The masked forms of
// the broadcasts and lane moves (all lanes kept) because GCC 12's plain ones start from an
// undefined register and warn. PREFETCHW comes with every processor that has VAES.
__attribute__((target("vaes,avx512f,prfchw"))) size_t Wide512DecryptCBC(
    const uint8_t* in, uint8_t* out, size_t blocks, __m128i& previous, const __m128i* keys, int nr)
{
    __m512i wide[15];
    for (int r = 0; r <= nr; ++r)
        wide[r] = _mm512_maskz_broadcast_i32x4(0xFFFF, keys[r]);
    constexpr size_t kQuads = 8;
    constexpr int kPrefetchAhead = 2048;  // bytes: four groups of 512
    const size_t lastOut = 16 * blocks - 1;  // blocks is at least one group here
    size_t b = 0;
    for (; b + 4 * kQuads <= blocks; b += 4 * kQuads) {
        const auto* src = reinterpret_cast<const __m512i*>(in + 16 * b);
        auto* dst = reinterpret_cast<__m512i*>(out + 16 * b);
        // Ciphertext a few groups ahead is asked for now: the decryption of a group takes
        // about as long as memory takes to bring one, so it arrives before it is needed.
        // So are the plaintext's lines, for writing: a store to a line that is not in the
        // cache waits for the line to be read, and a few such stores queued stall the loop.
        // Measured on 16 MB (beyond the cache): 5 to 15 % faster, within a few per cent of
        // a copy of the same bytes with plain stores. The stores stay plain ones, so the
        // plaintext stays in the cache for its reader. The plaintext's lines are asked for
        // within out only: asking to write takes a line away from the other cores.
        for (size_t k = 0; k < kQuads; ++k) {
            _mm_prefetch(reinterpret_cast<const char*>(src + k) + kPrefetchAhead, _MM_HINT_T0);
            __builtin_prefetch(out + std::min(16 * b + 64 * k + kPrefetchAhead, lastOut), 1, 3);
        }
        __m512i c[kQuads];
        __m512i x[kQuads];
        for (size_t k = 0; k < kQuads; ++k) {
            c[k] = _mm512_loadu_si512(src + k);
            x[k] = _mm512_xor_si512(c[k], wide[0]);
        }
        for (int r = 1; r < nr; ++r)
            for (size_t k = 0; k < kQuads; ++k)
                x[k] = _mm512_aesdec_epi128(x[k], wide[r]);
        // Each quad's chaining blocks: the block before its first and its first three, the
        // last 64-bit lanes of the register before followed by the first six of its own.
        __m512i before =
            _mm512_maskz_alignr_epi64(0xFF, c[0], _mm512_maskz_broadcast_i32x4(0xFFFF, previous), 6);
        for (size_t k = 0; k < kQuads; ++k) {
            x[k] = _mm512_aesdeclast_epi128(x[k], wide[nr]);
            _mm512_storeu_si512(dst + k, _mm512_xor_si512(x[k], before));
            if (k + 1 < kQuads)
                before = _mm512_maskz_alignr_epi64(0xFF, c[k + 1], c[k], 6);
        }
        previous = _mm512_maskz_extracti32x4_epi32(0xF, c[kQuads - 1], 3);
    }
    return b;
}

// The widest vector form of the instructions the processor has: 512, 256 or 0 bits.
// VAES is read from CPUID leaf 7 (ECX bit 9), which not every compiler's
// __builtin_cpu_supports knows; the vector widths come with the system's register support.
int DetectWide()
{
    __builtin_cpu_init();
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(c & (1u << 9)))
        return 0;
    if (__builtin_cpu_supports("avx512f"))
        return 512;
    return __builtin_cpu_supports("avx2") ? 256 : 0;
}

// The decryption schedule is the equivalent inverse cipher's, which the instructions expect.
MV_AES_TARGET void HardwareDecryptCBC(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[16],
    const AESKeySchedule* schedule, int nr)
{
    __m128i keys[15];
    LoadRoundKeys(schedule, nr, keys);
    __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
    constexpr size_t kLanes = 8;  // blocks in flight: CBC decryption does not chain
    static const int wide = DetectWide();
    size_t b = 0;
    if (wide == 512 && blocks >= 32)
        b = Wide512DecryptCBC(in, out, blocks, previous, keys, nr);
    if (wide >= 256 && blocks - b >= 16)
        b += WideDecryptCBC(in + 16 * b, out + 16 * b, blocks - b, previous, keys, nr);
    for (; b + kLanes <= blocks; b += kLanes) {
        const auto* src = reinterpret_cast<const __m128i*>(in + 16 * b);
        __m128i c[kLanes];
        __m128i x[kLanes];
        for (size_t k = 0; k < kLanes; ++k) {
            c[k] = _mm_loadu_si128(src + k);
            x[k] = _mm_xor_si128(c[k], keys[0]);
        }
        for (int r = 1; r < nr; ++r)
            for (size_t k = 0; k < kLanes; ++k)
                x[k] = _mm_aesdec_si128(x[k], keys[r]);
        auto* dst = reinterpret_cast<__m128i*>(out + 16 * b);
        for (size_t k = 0; k < kLanes; ++k) {
            x[k] = _mm_aesdeclast_si128(x[k], keys[nr]);
            _mm_storeu_si128(dst + k, _mm_xor_si128(x[k], k == 0 ? previous : c[k - 1]));
        }
        previous = c[kLanes - 1];
    }
    for (; b < blocks; ++b) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * b));
        __m128i x = _mm_xor_si128(c, keys[0]);
        for (int r = 1; r < nr; ++r)
            x = _mm_aesdec_si128(x, keys[r]);
        x = _mm_aesdeclast_si128(x, keys[nr]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * b), _mm_xor_si128(x, previous));
        previous = c;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), previous);
}

bool DetectHardware()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("ssse3");
}

#else

// Never called: without the instructions the table form runs.
void HardwareEncrypt(const uint8_t*, uint8_t*, const AESKeySchedule*, int) {}
void HardwareDecryptCBC(const uint8_t*, uint8_t*, size_t, uint8_t*, const AESKeySchedule*, int) {}

#endif

std::atomic<AESPath> gAutoPath{AESPath::Auto};

// The path to run for a request: false when it cannot run here.
bool UseHardware(AESPath path, bool& hardware)
{
    if (path == AESPath::Auto)
        path = gAutoPath.load(std::memory_order_relaxed);
    hardware = path != AESPath::Table && AESHasHardware();
    return path != AESPath::Hardware || hardware;
}

// Runs hardware(rounds) or table(rounds) as path and processor allow; 1 when neither may.
template <class Hardware, class Table>
int Dispatch(const AESKeySchedule* schedule, AESPath path, Hardware hardware, Table table)
{
    const int nr = RoundsOf(schedule);
    bool useHardware = false;
    if (nr == 0 || !UseHardware(path, useHardware))
        return 1;
    if (useHardware)
        hardware(nr);
    else
        table(nr);
    return 0;
}

}  // namespace

bool AESHasHardware()
{
#if MV_AES_HARDWARE
    static const bool has = DetectHardware();
    return has;
#else
    return false;
#endif
}

AESPath AESSetAutoPath(AESPath path) { return gAutoPath.exchange(path); }

int AESEncryptBlock(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule, AESPath path)
{
    return Dispatch(
        schedule, path, [&](int nr) { HardwareEncrypt(in, out, schedule, nr); },
        [&](int nr) { TableEncrypt(in, out, schedule, nr); });
}

int AESDecryptBlock(const uint8_t in[16], uint8_t out[16], const AESKeySchedule* schedule, AESPath path)
{
    return Dispatch(
        schedule, path,
        [&](int nr) {
            // One block of CBC with a zero vector is the block cipher.
            uint8_t chain[16] = {};
            HardwareDecryptCBC(in, out, 1, chain, schedule, nr);
        },
        [&](int nr) { TableDecrypt(in, out, schedule, nr); });
}

int AESDecryptCBC(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[16],
    const AESKeySchedule* schedule, AESPath path)
{
    return Dispatch(
        schedule, path, [&](int nr) { HardwareDecryptCBC(in, out, blocks, chain, schedule, nr); },
        [&](int nr) { TableDecryptCBC(in, out, blocks, chain, schedule, nr); });
}
