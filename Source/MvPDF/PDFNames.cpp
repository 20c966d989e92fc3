// Interning of PDF names: the built-in names are static texts found through a fixed
// index; every document keeps its other names in a hash table of its own.
#include "MvPDF/PDFNames.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"

namespace {

constexpr PDFName kBuiltinNames[] = {
#define MV_PDF_NAME_ENTRY(id, text) pdfName_##id,
    MV_PDF_BUILTIN_NAMES(MV_PDF_NAME_ENTRY)
#undef MV_PDF_NAME_ENTRY
};
static_assert(sizeof(kBuiltinNames) / sizeof(kBuiltinNames[0]) == kPDFBuiltinNameCount);

// 37-hash of the bytes, low 31 bits (the hash of MvString::GetHashCode).
inline uint32_t Hash37(const char* bytes, int length)
{
    uint32_t h = 0;
    for (int i = 0; i < length; ++i)
        h = h * 37u + uint8_t(bytes[i]);
    return h & 0x7FFFFFFFu;
}

// One step of the minimal-standard generator: 48271 h mod (2^31 - 1), reduced through the
// Mersenne form of the modulus (2^31 = 1 modulo it); 0 and 2^31 - 1 both give 2^31 - 1.
inline uint32_t MinStdStep(uint32_t h)
{
    constexpr uint64_t kModulus = 2147483647;
    const uint64_t x = uint64_t(48271) * h;
    uint64_t r = (x & kModulus) + (x >> 31);
    if (r >= kModulus)
        r -= kModulus;
    return r == 0 ? uint32_t(kModulus) : uint32_t(r);
}

inline int32_t CodeFromHash(uint32_t h)
{
    for (int round = 0; round < 6; ++round)
        h = MinStdStep(h);
    return int32_t(h);
}

inline bool SameText(PDFName name, int nameLength, const char* bytes, int length)
{
    return nameLength == length && std::memcmp(name, bytes, size_t(length)) == 0;
}

// The index of the built-in names by their 37-hash: open addressing in a table of
// 1024 slots that is filled once and never changes afterwards.
constexpr int kBuiltinSlots = 1024;
struct BuiltinIndex {
    int16_t slot[kBuiltinSlots];  // index into kBuiltinNames, -1 when empty
    uint8_t length[kPDFBuiltinNameCount];
};
BuiltinIndex gBuiltin;
std::atomic<bool> gBuiltinReady{false};
int gSharedServing = 1;
int gSharedNext = 0;

// 64-bit SipHash-1-3 of the bytes under a per-process random key: the hash a table
// falls back to when a file's names were made to collide in their codes.
struct SipKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};
SipKey gSipKey;

inline uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
{
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
}

uint64_t SipHash13(const char* bytes, int length)
{
    uint64_t v0 = 0x736f6d6570736575ull ^ gSipKey.k0;
    uint64_t v1 = 0x646f72616e646f6dull ^ gSipKey.k1;
    uint64_t v2 = 0x6c7967656e657261ull ^ gSipKey.k0;
    uint64_t v3 = 0x7465646279746573ull ^ gSipKey.k1;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    int left = length;
    for (; left >= 8; left -= 8, p += 8) {
        uint64_t m;
        std::memcpy(&m, p, 8);
        v3 ^= m;
        SipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t last = uint64_t(uint8_t(length)) << 56;
    for (int i = 0; i < left; ++i)
        last |= uint64_t(p[i]) << (8 * i);
    v3 ^= last;
    SipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i)
        SipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

int FindBuiltinIndex(const char* bytes, int length, uint32_t hash)
{
    for (uint32_t i = hash & (kBuiltinSlots - 1);; i = (i + 1) & (kBuiltinSlots - 1)) {
        const int k = gBuiltin.slot[i];
        if (k < 0)
            return -1;
        if (SameText(kBuiltinNames[k], gBuiltin.length[k], bytes, length))
            return k;
    }
}

void BuildBuiltinIndex()
{
    for (int i = 0; i < kBuiltinSlots; ++i)
        gBuiltin.slot[i] = -1;
    for (int k = 0; k < kPDFBuiltinNameCount; ++k) {
        const int length = int(std::strlen(kBuiltinNames[k]));
        gBuiltin.length[k] = uint8_t(length);
        uint32_t i = Hash37(kBuiltinNames[k], length) & (kBuiltinSlots - 1);
        while (gBuiltin.slot[i] >= 0)
            i = (i + 1) & (kBuiltinSlots - 1);
        gBuiltin.slot[i] = int16_t(k);
    }
    // Any failure of the random source leaves a fixed key: the fallback hash then still
    // spreads ordinary names, only its resistance to chosen collisions is weaker.
    try {
        uint64_t key[2] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};
        GetRandomBytes(key, sizeof(key));
        gSipKey.k0 = key[0];
        gSipKey.k1 = key[1];
    } catch (const MvError&) {
    }
}

inline void EnsureBuiltinIndex()
{
    if (!gBuiltinReady.load(std::memory_order_acquire))
        PDFNameContext::BuildStandardNames();
}

// A ticket lock held for one scope: the taker draws the next ticket and waits until it
// is served; release serves the next one. The counters start at serving 1, next 0.
class TicketScope {
public:
    TicketScope(std::atomic<int>& serving, std::atomic<int>& next) : mServing(serving)
    {
        const int ticket = next.fetch_add(1, std::memory_order_relaxed) + 1;
        for (unsigned polls = 0; mServing.load(std::memory_order_acquire) != ticket; ++polls)
            if (polls >= 64)
                std::this_thread::yield();
    }
    ~TicketScope() { mServing.store(mServing.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    TicketScope(const TicketScope&) = delete;
    TicketScope& operator=(const TicketScope&) = delete;

private:
    std::atomic<int>& mServing;
};

}  // namespace

// Open addressing over names. Slots are probed from the name code; should the codes of
// a file's names pile up (the 37-hash is easy to collide on purpose), the table rehashes
// itself by a keyed hash of the texts, so interning stays linear on any input. Texts
// live in blocks that never move, so the pointers stay valid until the table goes.
class PDFNameContext::Table {
public:
    PDFName Find(const char* bytes, int length, int32_t code) const
    {
        if (mSlots.empty())
            return nullptr;
        const size_t mask = mSlots.size() - 1;
        for (size_t i = StartOf(bytes, length, code) & mask;; i = (i + 1) & mask) {
            const Slot& s = mSlots[i];
            if (!s.text)
                return nullptr;
            if (s.code == code && SameText(s.text, s.length, bytes, length))
                return s.text;
        }
    }

    PDFName Add(const char* bytes, int length, int32_t code)
    {
        if ((mCount + 1) * 2 > mSlots.size())
            Rehash(mSlots.empty() ? 64 : mSlots.size() * 2);
        char* text = Store(bytes, length);
        if (Place(Slot{text, length, code}) > kMaxProbe && !mKeyed) {
            mKeyed = true;
            Rehash(mSlots.size());
        }
        ++mCount;
        return text;
    }

    int GetCount() const { return int(mCount); }

private:
    struct Slot {
        const char* text = nullptr;
        int32_t length = 0;
        int32_t code = 0;
    };
    // Longest probe run tolerated before the table switches to the keyed hash; ordinary
    // codes at half load rarely run past a dozen.
    static constexpr size_t kMaxProbe = 48;
    static constexpr size_t kBlockBytes = 16384;

    size_t StartOf(const char* bytes, int length, int32_t code) const
    {
        if (mKeyed)
            return size_t(SipHash13(bytes, length));
        // The codes are already well mixed; spread their bits over the table.
        return size_t((uint64_t(uint32_t(code)) * 0x9E3779B97F4A7C15ull) >> 20);
    }

    // Returns the probe length the slot needed.
    size_t Place(const Slot& slot)
    {
        const size_t mask = mSlots.size() - 1;
        size_t probes = 0;
        size_t i = StartOf(slot.text, slot.length, slot.code) & mask;
        for (; mSlots[i].text; i = (i + 1) & mask)
            ++probes;
        mSlots[i] = slot;
        return probes;
    }

    void Rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(mSlots);
        for (const Slot& s : old)
            if (s.text)
                Place(s);
    }

    char* Store(const char* bytes, int length)
    {
        const size_t need = size_t(length) + 1;
        if (need > kBlockBytes / 4) {
            mBlocks.emplace_back(new char[need]);
            char* text = mBlocks.back().get();
            std::memcpy(text, bytes, size_t(length));
            text[length] = 0;
            return text;
        }
        if (need > mLeft) {
            mBlocks.emplace_back(new char[kBlockBytes]);
            mFree = mBlocks.back().get();
            mLeft = kBlockBytes;
        }
        char* text = mFree;
        std::memcpy(text, bytes, size_t(length));
        text[length] = 0;
        mFree += need;
        mLeft -= need;
        return text;
    }

    std::vector<Slot> mSlots;
    size_t mCount = 0;
    bool mKeyed = false;
    std::vector<std::unique_ptr<char[]>> mBlocks;
    char* mFree = nullptr;
    size_t mLeft = 0;
};

namespace {
// Names added without a context that are not built in; guarded by the shared lock.
PDFNameContext::Table* gSharedExtra = nullptr;
}  // namespace

int32_t PDFNameCode(const char* bytes, int length) { return CodeFromHash(Hash37(bytes, length)); }

PDFNameContext::PDFNameContext() : mTable(std::make_unique<Table>()) {}

PDFNameContext::~PDFNameContext() = default;

void PDFNameContext::BuildStandardNames()
{
    if (gBuiltinReady.load(std::memory_order_acquire))
        return;
    MvSpinLock lock(&gSharedServing, &gSharedNext);
    if (gBuiltinReady.load(std::memory_order_relaxed))
        return;
    BuildBuiltinIndex();
    gBuiltinReady.store(true, std::memory_order_release);
}

PDFName PDFNameContext::FindBuiltin(const char* bytes, int length)
{
    EnsureBuiltinIndex();
    const int k = FindBuiltinIndex(bytes, length, Hash37(bytes, length));
    return k < 0 ? nullptr : kBuiltinNames[k];
}

PDFName PDFNameContext::Intern(const MvString& text, PDFNameContext* context)
{
    return Intern(text.c_str(), text.GetLength(), context);
}

PDFName PDFNameContext::Intern(const char* bytes, int length, PDFNameContext* context)
{
    if (length < 0)
        MV_RAISE(ArgErr, "negative name length");
    if (!bytes)
        bytes = "";
    EnsureBuiltinIndex();
    const uint32_t hash = Hash37(bytes, length);
    const int k = FindBuiltinIndex(bytes, length, hash);
    if (k >= 0)
        return kBuiltinNames[k];
    const int32_t code = CodeFromHash(hash);
    if (!context) {
        MvSpinLock lock(&gSharedServing, &gSharedNext);
        if (!gSharedExtra)
            gSharedExtra = new Table;  // lives until the process ends, like its pointers
        if (PDFName found = gSharedExtra->Find(bytes, length, code))
            return found;
        return gSharedExtra->Add(bytes, length, code);
    }
    TicketScope lock(context->mServing, context->mNext);
    if (PDFName found = context->mTable->Find(bytes, length, code))
        return found;
    return context->mTable->Add(bytes, length, code);
}

bool PDFNameContext::Owns(PDFName name) const
{
    if (!name)
        return false;
    return Intern(name, int(std::strlen(name)), const_cast<PDFNameContext*>(this)) == name;
}

int PDFNameContext::GetCount() const
{
    TicketScope lock(mServing, mNext);
    return mTable->GetCount();
}
