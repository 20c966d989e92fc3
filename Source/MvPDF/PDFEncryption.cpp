// The standard security handler (MD5 and RC4 key derivation, revisions 2 to 4), the RC4
// and AES-CBC filters that carry encrypted strings and streams, and the document's side
// of decryption.
#include "MvPDF/PDFEncryption.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvMD5.h"
#include "Mvio/MvBuffer.h"

// ---- RC4Decode

RC4Decode::RC4Decode(const MvArray<uint8_t>& key) : mKey(key) { SetKey(); }

void RC4Decode::SetKey()
{
    for (int k = 0; k < 256; ++k)
        mState[k] = uint8_t(k);
    const int n = mKey.GetSize();
    const uint8_t* key = mKey.GetData();
    uint32_t j = 0;
    if (n > 0) {
        for (int k = 0; k < 256; ++k) {
            j = (j + mState[k] + key[k % n]) & 0xFF;
            std::swap(mState[k], mState[j]);
        }
    }
    mI = 0;
    mJ = 0;
}

namespace {

// (a + b) mod 256 for a and b below 256. On x86-64 an 8-bit add leaves the upper bits of a
// zero, so the sum needs no zero extension before it indexes the state: one cycle on the
// dependency chain through j instead of two.
inline uint64_t AddMod256(uint64_t a, uint64_t b)
{
#if defined(__x86_64__)
    asm("addb %b1, %b0" : "+r"(a) : "r"(b) : "cc");
    return a;
#else
    return (a + b) & 0xFF;
#endif
}

}  // namespace

void RC4Decode::Crypt(const uint8_t* in, uint8_t* bytes, int64_t n)
{
    // The state in a local copy of 64-bit words: the data may alias any member, so stores
    // to it would otherwise force a reload of the state every byte. Measured on x86-64,
    // bytes run some 10 % and 32-bit words some 5 % slower than 64-bit ones.
    uint64_t state[256];
    for (int k = 0; k < 256; ++k)
        state[k] = mState[k];
    uint64_t i = mI;
    uint64_t j = mJ;
    auto next = [&]() -> uint8_t {
        i = (i + 1) & 0xFF;
        const uint64_t si = state[i];
        j = (j + si) & 0xFF;
        const uint64_t sj = state[j];
        state[i] = sj;
        state[j] = si;
        return uint8_t(state[(si + sj) & 0xFF]);
    };
    int64_t k = 0;
    // Byte by byte until the next eight positions of i lie in one aligned group, so that
    // within a group they need no wrap.
    for (; k < n && ((i + 1) & 7) != 0; ++k)
        bytes[k] = in[k] ^ next();
    // Eight keystream bytes gathered into a word, XORed in one go.
    for (; k + 8 <= n; k += 8) {
        const uint64_t first = (i + 1) & 0xFF;
        const uint64_t last = first + 7;
        uint64_t* group = state + first;
        // The group's values are loaded before its swaps, so the chain through j does not
        // wait for each swap's store. A swap whose j falls on a later position of the group
        // makes the loaded values stale from there on: the rest of the group reads the state.
        uint64_t ahead[8];
        for (int b = 0; b < 8; ++b)
            ahead[b] = group[b];
        uint64_t stream = 0;
        int b = 0;
        while (b < 8) {
            const uint64_t si = ahead[b];
            j = AddMod256(j, si);
            const uint64_t sj = state[j];
            group[b] = sj;
            state[j] = si;
            stream |= state[AddMod256(si, sj)] << (8 * b);
            ++b;
            // j on a position still ahead, [first + b, last]: last - j is at most 7 - b,
            // and 8 or more for a j below first or (wrapping) past last.
            if (uint8_t(last - j) < uint8_t(8 - b)) [[unlikely]]
                break;
        }
        for (; b < 8; ++b) {
            const uint64_t si = group[b];
            j = (j + si) & 0xFF;
            const uint64_t sj = state[j];
            group[b] = sj;
            state[j] = si;
            stream |= state[(si + sj) & 0xFF] << (8 * b);
        }
        i = last;
        uint64_t word;
        std::memcpy(&word, in + k, 8);
        word ^= std::endian::native == std::endian::little ? stream : __builtin_bswap64(stream);
        std::memcpy(bytes + k, &word, 8);
    }
    for (; k < n; ++k)
        bytes[k] = in[k] ^ next();
    for (int m = 0; m < 256; ++m)
        mState[m] = uint8_t(state[m]);
    mI = uint32_t(i);
    mJ = uint32_t(j);
}

void RC4Decode::Read(void* dest, int64_t count, int64_t* got)
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(ArgErr, "RC4Decode without source");
    // From the source's memory straight into dest where it has one, else in place.
    auto* out = static_cast<uint8_t*>(dest);
    int64_t n = 0;
    while (n < count) {
        int64_t k = 0;
        const uint8_t* in = source->ReadView(count - n, &k);
        if (!in) {
            source->Read(out + n, count - n, &k);
            k = std::max<int64_t>(k, 0);
            Crypt(out + n, out + n, k);
            n += k;
            break;
        }
        if (k <= 0)
            break;
        Crypt(in, out + n, k);
        n += k;
    }
    if (got)
        *got = n;
}

void RC4Decode::Write(const void* src, int64_t count, int64_t* written)
{
    MvStream* target = GetStream();
    if (!target)
        MV_RAISE(ArgErr, "RC4Decode without target");
    const auto* in = static_cast<const uint8_t*>(src);
    uint8_t work[1024];
    int64_t total = 0;
    while (total < count) {
        const int64_t chunk = std::min<int64_t>(count - total, sizeof work);
        std::memcpy(work, in + total, size_t(chunk));
        // The keystream moves on only by what the target takes: keep the state to
        // replay the part that was accepted.
        uint8_t saved[256];
        std::memcpy(saved, mState, sizeof saved);
        const uint32_t savedI = mI;
        const uint32_t savedJ = mJ;
        Crypt(work, work, chunk);
        int64_t took = 0;
        target->Write(work, chunk, &took);
        if (took < chunk) {
            std::memcpy(mState, saved, sizeof saved);
            mI = savedI;
            mJ = savedJ;
            uint8_t skip[1024];
            Crypt(skip, skip, std::max<int64_t>(took, 0));
            total += std::max<int64_t>(took, 0);
            break;
        }
        total += chunk;
    }
    if (written)
        *written = total;
}

void RC4Decode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    SetKey();
}

// ---- AESDecode

AESDecode::AESDecode(const MvArray<uint8_t>& key) : mKey(key) {}

void AESDecode::Reset()
{
    mSchedule.reset();
    mRawCount = 0;
    mHeld = 0;
    mPosition = 0;
    mValid = 0;
    mSourceEnded = false;
    mEnd = false;
}

void AESDecode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    Reset();
}

void AESDecode::Start(MvStream* source)
{
    auto schedule = std::make_unique<AESKeySchedule>();
    std::memset(schedule.get(), 0, sizeof(AESKeySchedule));
    if (AESSetDecryptKey(mKey.GetData(), mKey.GetSize(), schedule.get()) != 0)
        MV_RAISE(DecodeErr, MvString::Format("AES key of %d bytes", mKey.GetSize()));
    int64_t have = 0;
    while (have < 16) {
        int64_t n = 0;
        source->Read(mChain + have, 16 - have, &n);
        if (n <= 0)
            break;
        have += n;
    }
    if (have < 16)
        MV_RAISE(IOErr, "AES data shorter than its initialisation vector");
    mSchedule = std::move(schedule);
}

bool AESDecode::Refill()
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(ArgErr, "AESDecode without source");
    if (mEnd)
        return false;
    if (!mSchedule)
        Start(source);
    // Move the ciphertext held back last time to the front and fill the buffer; the last
    // whole block is held back until more data follows, since only the last block carries
    // the padding. Blocks are decrypted in place.
    if (mHeld > 0) {
        std::memmove(mBuffer, mBuffer + mValid, size_t(mHeld));
        mRawCount = mHeld;
        mHeld = 0;
    }
    for (;;) {
        while (!mSourceEnded && mRawCount < kRawBytes + 16) {
            int64_t n = 0;
            source->Read(mBuffer + mRawCount, kRawBytes + 16 - mRawCount, &n);
            if (n <= 0)
                mSourceEnded = true;
            mRawCount += int(n);
        }
        const int blocks = mRawCount / 16;
        const int take = mSourceEnded ? blocks : blocks - 1;
        if (take <= 0 && !mSourceEnded)
            continue;
        if (take > 0)
            AESDecryptCBC(mBuffer, mBuffer, size_t(take), mChain, mSchedule.get());
        mPosition = 0;
        mValid = 16 * std::max(take, 0);
        if (mSourceEnded) {
            mEnd = true;
            mRawCount = 0;
            if (mValid > 0)
                mValid -= std::min<int>(mBuffer[mValid - 1], 16);
        } else {
            mHeld = mRawCount - mValid;
            mRawCount = 0;
        }
        return mValid > 0 || !mEnd;
    }
}

int64_t AESDecode::DecryptInto(uint8_t* out, int64_t room)
{
    MvStream* source = GetStream();
    const int64_t limit = room / 16 * 16;
    // out[0, plain) is plaintext, out[plain, have) ciphertext still to decrypt: the held-back
    // bytes first, then the source's. The last whole block stays ciphertext until more
    // data follows, since only the last block carries the padding.
    int64_t plain = 0;
    int64_t have = mHeld;
    std::memcpy(out, mBuffer + mValid, size_t(mHeld));
    mHeld = 0;
    mPosition = 0;
    mValid = 0;
    while (!mSourceEnded && have < limit) {
        // Whole blocks of the source's memory are decrypted from there: no copy first.
        const int64_t part = have % 16;
        int64_t k = 0;
        // One block beyond the room: it shows that the blocks before it are not the last,
        // so the whole room is filled and the next read needs no refill.
        const uint8_t* in = source->ReadView(part ? 16 - part : limit - have + 16, &k);
        if (!in) {
            source->Read(out + have, limit - have, &k);
            if (k <= 0)
                mSourceEnded = true;
            else
                have += k;
            continue;
        }
        if (k <= 0) {
            mSourceEnded = true;
            break;
        }
        if (part) {
            std::memcpy(out + have, in, size_t(k));
            have += k;
            continue;
        }
        // Blocks followed by more in this view, as many as the room takes.
        const int64_t direct = std::min(k / 16 - 1, (limit - have) / 16);
        if (direct > 0) {
            if (have > plain)
                AESDecryptCBC(out + plain, out + plain, size_t((have - plain) / 16), mChain, mSchedule.get());
            AESDecryptCBC(in, out + have, size_t(direct), mChain, mSchedule.get());
            have += 16 * direct;
            plain = have;
        }
        const int64_t rest = k - 16 * std::max<int64_t>(direct, 0);
        if (have + rest > limit) {
            // Beyond the room: the rest (at least one whole block, since direct left one)
            // is held back, and every block before it is known not to be the last.
            std::memcpy(mBuffer, in + (k - rest), size_t(rest));
            mHeld = int(rest);
            if (have > plain)
                AESDecryptCBC(out + plain, out + plain, size_t((have - plain) / 16), mChain, mSchedule.get());
            return have;
        }
        std::memcpy(out + have, in + (k - rest), size_t(rest));
        have += rest;
    }
    const int64_t blocks = (have - plain) / 16;
    if (mSourceEnded) {
        mEnd = true;
        if (blocks == 0)
            return plain;
        AESDecryptCBC(out + plain, out + plain, size_t(blocks), mChain, mSchedule.get());
        const int64_t end = plain + 16 * blocks;
        return end - std::min<int>(out[end - 1], 16);
    }
    // The last block goes back to the buffer: it may carry the padding.
    const int64_t take = blocks - 1;
    mHeld = int(have - plain - 16 * take);
    std::memcpy(mBuffer, out + plain + 16 * take, size_t(mHeld));
    AESDecryptCBC(out + plain, out + plain, size_t(take), mChain, mSchedule.get());
    return plain + 16 * take;
}

void AESDecode::Read(void* dest, int64_t count, int64_t* got)
{
    if (!GetStream())
        MV_RAISE(ArgErr, "AESDecode without source");
    auto* out = static_cast<uint8_t*>(dest);
    int64_t delivered = 0;
    while (delivered < count) {
        if (mPosition >= mValid) {
            if (mSchedule && !mEnd && count - delivered >= kRawBytes)
                delivered += DecryptInto(out + delivered, count - delivered);
            else if (!Refill())
                break;
            continue;
        }
        const int64_t n = std::min<int64_t>(count - delivered, mValid - mPosition);
        std::memcpy(out + delivered, mBuffer + mPosition, size_t(n));
        mPosition += int(n);
        delivered += n;
    }
    if (got)
        *got = delivered;
}

// ---- AESEncode

AESEncode::AESEncode(const MvArray<uint8_t>& key, const MvString& iv) : mKey(key)
{
    if (iv.GetLength() == 16)
        std::memcpy(mChain, iv.c_str(), 16);
    else
        GetRandomBytes(mChain, sizeof mChain);
}

void AESEncode::SetStream(MvStream* stream, bool adopt)
{
    MvFilter::SetStream(stream, adopt);
    mSchedule.reset();
    mFill = 0;
}

void AESEncode::Start()
{
    MvStream* target = GetStream();
    if (!target)
        MV_RAISE(ArgErr, "AESEncode without target");
    if (mSchedule)
        return;
    auto schedule = std::make_unique<AESKeySchedule>();
    if (AESSetEncryptKey(mKey.GetData(), mKey.GetSize(), schedule.get()) != 0)
        MV_RAISE(DecodeErr, MvString::Format("AES key of %d bytes", mKey.GetSize()));
    mSchedule = std::move(schedule);
    target->Write(mChain, 16);
}

void AESEncode::Write(const void* src, int64_t count, int64_t* written)
{
    Start();
    MvStream* target = GetStream();
    const auto* in = static_cast<const uint8_t*>(src);
    for (int64_t k = 0; k < count; ++k) {
        mPending[mFill++] = in[k];
        if (mFill == 16) {
            for (int b = 0; b < 16; ++b)
                mPending[b] ^= mChain[b];
            AESEncryptBlock(mPending, mChain, mSchedule.get());
            target->Write(mChain, 16);
            mFill = 0;
        }
    }
    if (written)
        *written = count;
}

void AESEncode::Flush()
{
    Start();
    const int pad = 16 - mFill;
    for (int k = mFill; k < 16; ++k)
        mPending[k] = uint8_t(pad);
    for (int b = 0; b < 16; ++b)
        mPending[b] ^= mChain[b];
    AESEncryptBlock(mPending, mChain, mSchedule.get());
    GetStream()->Write(mChain, 16);
}

// ---- PDFStandardSecurityHandler

const uint8_t PDFStandardSecurityHandler::kPasswordPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41,
    0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C,
    0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

// The salt of the object key of AES (ISO 32000-1, algorithm 1): "sAlT".
constexpr uint8_t kAESSalt[4] = {0x73, 0x41, 0x6C, 0x54};
constexpr int kWorkBytes = 1024;

void RC4InPlace(const uint8_t* key, int keyLength, uint8_t* bytes, int n)
{
    MvArray<uint8_t> k(keyLength);
    std::memcpy(k.GetData(), key, size_t(keyLength));
    MvObjectPtr<MvBuffer> in;
    in.Adopt(new MvBuffer(reinterpret_cast<const char*>(bytes), size_t(n)));
    RC4Decode rc4(k);
    rc4.SetStream(in.Get(), false);
    int64_t got = 0;
    rc4.Read(bytes, n, &got);
    rc4.ReleaseStream();
}

}  // namespace

void PDFStandardSecurityHandler::Init(const PDFObj& encrypt, const PDFObj& id)
{
    mEncrypt = encrypt;
    mID = id;
    mRevision = encrypt.GetDictInt(pdfName_R, 2);
    mLength = encrypt.GetDictInt(pdfName_Length, 40);
    mVersion = encrypt.GetDictInt(pdfName_V, 0);
}

int PDFStandardSecurityHandler::CopyStringBytes(const PDFObj& string, uint8_t* buffer, int n)
{
    const MvArray<char> bytes = string.GetStringBytes();
    const int count = std::min(bytes.GetSize(), n - 1);
    if (count > 0)
        std::memcpy(buffer, bytes.GetData(), size_t(count));
    buffer[std::max(count, 0)] = 0;
    return std::max(count, 0);
}

int PDFStandardSecurityHandler::IDBytes(uint8_t* buffer) const
{
    if (mID.GetKind() != pdfArray)
        return 0;
    const PDFObj first = mID.GetArrayItem(0).GetAs(pdfString);
    const MvArray<char> bytes = first.GetStringBytes();
    const int count = std::min(bytes.GetSize(), kWorkBytes);
    if (count > 0)
        std::memcpy(buffer, bytes.GetData(), size_t(count));
    return count;
}

MvArray<uint8_t> PDFStandardSecurityHandler::ComputeFileKey(const MvString& password) const
{
    // A key longer than the digest, or of no bytes, cannot be derived.
    if (mRevision >= 3 && !HasUsableLength())
        MV_RAISE(ArgErr, MvString::Format("unusable key length of %d bits", mLength));
    uint8_t work[kWorkBytes + 1] = {};
    const int given = std::min(password.GetLength(), 32);
    std::memcpy(work, password.c_str(), size_t(given));
    std::memcpy(work + given, kPasswordPadding, size_t(32 - given));
    MvMD5Context md5;
    MD5Init(md5);
    MD5Update(md5, work, 32);

    CopyStringBytes(mEncrypt.GetDictEntry(pdfName_O).GetAs(pdfString), work, 33);
    MD5Update(md5, work, 32);

    const uint32_t p = uint32_t(mEncrypt.GetDictEntry(pdfName_P).GetInt());
    const uint8_t pBytes[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
    MD5Update(md5, pBytes, 4);

    const int idCount = IDBytes(work);
    MD5Update(md5, work, size_t(idCount));

    if (mRevision >= 3 && mEncrypt.GetDictEntry(pdfName_EncryptMetadata).IsBool(false)) {
        const uint8_t all[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        MD5Update(md5, all, 4);
    }
    MD5Final(work, md5);
    const int keyBytes = mRevision < 3 ? 5 : mLength / 8;
    if (mRevision >= 3) {
        for (int round = 0; round < 50; ++round) {
            MD5Init(md5);
            MD5Update(md5, work, size_t(keyBytes));
            MD5Final(work, md5);
        }
    }
    MvArray<uint8_t> key(keyBytes);
    std::memcpy(key.GetData(), work, size_t(keyBytes));
    return key;
}

void PDFStandardSecurityHandler::ComputeUserEntryR2(const MvString& password, uint8_t out[32]) const
{
    const MvArray<uint8_t> key = ComputeFileKey(password);
    std::memcpy(out, kPasswordPadding, 32);
    RC4InPlace(key.GetData(), key.GetSize(), out, 32);
}

void PDFStandardSecurityHandler::ComputeUserEntryR3(const MvString& password, uint8_t out[32]) const
{
    const MvArray<uint8_t> key = ComputeFileKey(password);
    uint8_t work[kWorkBytes];
    MvMD5Context md5;
    MD5Init(md5);
    MD5Update(md5, kPasswordPadding, 32);
    MD5Update(md5, work, size_t(IDBytes(work)));
    MD5Final(out, md5);
    const int n = key.GetSize();
    uint8_t roundKey[16];
    for (int i = 0; i < 20; ++i) {
        for (int k = 0; k < n; ++k)
            roundKey[k] = uint8_t(key.GetData()[k] ^ i);
        RC4InPlace(roundKey, n, out, 16);
    }
    std::memset(out + 16, 0x78, 16);
}

bool PDFStandardSecurityHandler::CheckUserPassword(const MvString& password) const
{
    if (mVersion == 0 || mVersion == 3 || !HasUsableLength())
        return false;
    uint8_t entry[32];
    if (mRevision < 3)
        ComputeUserEntryR2(password, entry);
    else
        ComputeUserEntryR3(password, entry);
    const PDFObj u = mEncrypt.GetDictEntry(pdfName_U);
    if (u.GetKind() != pdfString || u.GetStringLength() < 16)
        return false;
    const MvArray<char> stored = u.GetStringBytes();
    return std::memcmp(stored.GetData(), entry, 16) == 0;
}

MvArray<uint8_t> PDFStandardSecurityHandler::ComputeObjectKey(const MvArray<uint8_t>& fileKey, int32_t n, int gen, bool aes)
{
    const int keyBytes = fileKey.GetSize();
    const uint8_t tail[9] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(gen), uint8_t(gen >> 8),
        kAESSalt[0], kAESSalt[1], kAESSalt[2], kAESSalt[3]};
    MvMD5Context md5;
    MD5Init(md5);
    MD5Update(md5, fileKey.GetData(), size_t(keyBytes));
    MD5Update(md5, tail, aes ? 9 : 5);
    uint8_t digest[16];
    MD5Final(digest, md5);
    const int m = std::min(keyBytes + (aes ? 9 : 5), 16);
    MvArray<uint8_t> key(m);
    std::memcpy(key.GetData(), digest, size_t(m));
    return key;
}

// ---- The document's side

namespace {
// The crypt method of a version-4 filter name: "V2", "AESV2" or anything else (none).
PDFName CryptMethod(const PDFObj& encrypt, PDFName filterName)
{
    if (filterName == pdfName_Identity)
        return pdfName_None;
    const PDFObj cf = encrypt.GetDictEntry(pdfName_CF);
    if (cf.IsNull())
        return pdfName_V2;
    return cf.GetDictEntry(filterName).GetAs(pdfDict).GetDictName(pdfName_CFM, pdfName_None);
}

bool IsXRefStream(const PDFObj& value)
{
    return value.GetRawKind() == pdfStream && value.GetStreamDict().GetDictEntry(pdfName_Type).IsName(pdfName_XRef);
}
}  // namespace

void PDFDoc::SetUpDecryption()
{
    mEncrypted = false;
    if (mEncrypt.IsNull())
        return;
    mHandler.Init(mEncrypt, mID);
    MvString used;
    if (!mKeyAccepted) {
        int position = 0;
        MvString candidate;
        for (;;) {
            if (mHandler.CheckUserPassword(candidate)) {
                mFileKey = mHandler.ComputeFileKey(candidate);
                mKeyAccepted = true;
                break;
            }
            candidate = mPasswordList.NextToken(position, true, ";,\n\r \t");
            if (candidate.IsEmpty())
                break;
        }
        used = candidate;
    }
    // AES needs an object key of 16 bytes; a shorter file key would make every filter
    // fail, so such a document counts as encrypted without a key.
    if (mKeyAccepted && mHandler.GetVersion() == 4) {
        const int aesKey = std::min(mFileKey.GetSize() + 9, 16);
        for (PDFName filter : {pdfName_StmF, pdfName_StrF}) {
            const PDFName name = mEncrypt.GetDictName(filter, pdfName_Identity);
            if (CryptMethod(mEncrypt, name) == pdfName_AESV2 && aesKey != 16)
                mKeyAccepted = false;
        }
    }
    if (!mKeyAccepted) {
        mFileKey = MvArray<uint8_t>();
        used = MvString();
    }
    mPasswordUsed = used;
    mEncrypted = true;
    mEncryptOnWrite = true;
}

void PDFDoc::RefuseUnsupportedEncryption() const
{
    if (!mEncrypted || mKeyAccepted || (mHandler.GetRevision() < 5 && mHandler.GetVersion() < 5))
        return;
    MV_PDF_RAISE(pdfErrNoKey, MvString::Format("AES-256 encryption (revision %d) is not supported",
                                  mHandler.GetRevision()));
}

MvFilter* PDFDoc::MakeCryptFilter(int32_t n, int gen, bool isStream, bool decode)
{
    if (!mEncrypted || !mKeyAccepted)
        return nullptr;
    if (mEncrypt.IsRef() && mEncrypt.GetObjNum() == n)
        return nullptr;
    PDFName method = pdfName_V2;
    if (mHandler.GetVersion() == 4)
        method = CryptMethod(mEncrypt, mEncrypt.GetDictName(isStream ? pdfName_StmF : pdfName_StrF, pdfName_Identity));
    const bool aes = method == pdfName_AESV2;
    if (method != pdfName_V2 && !aes)
        return nullptr;
    const MvArray<uint8_t> key = PDFStandardSecurityHandler::ComputeObjectKey(mFileKey, n, gen, aes);
    if (!aes)
        return new RC4Decode(key);
    if (decode)
        return new AESDecode(key);
    return new AESEncode(key, MvString());
}

void PDFDoc::DecryptObject(PDFObj& value, int32_t n, int gen)
{
    if (!mEncrypted || !mKeyAccepted)
        return;
    // Cross-reference streams are never encrypted, strings and data alike.
    if (IsXRefStream(value))
        return;
    if (value.GetRawKind() == pdfStream && mEncrypt.GetDictEntry(pdfName_EncryptMetadata).IsBool(false)
        && value.GetStreamDict().GetDictEntry(pdfName_Type).IsName(pdfName_Metadata))
        return;
    MvObjectPtr<MvFilter> filter;
    filter.Adopt(MakeCryptFilter(n, gen, false, true));
    if (filter)
        DecryptStrings(value, filter.Get(), 0);
    if (value.GetRawKind() == pdfStream)
        value.SetStreamOrigin(PDFObj::MakeRef(this, n, gen));
}

void PDFDoc::DecryptStrings(const PDFObj& value, MvFilter* filter, int depth)
{
    if (depth > kMaxNesting)
        MV_PDF_RAISE(pdfErrSyntax, "Objects nested too deeply");
    switch (value.GetRawKind()) {
    case pdfString: {
        const MvArray<char> bytes = value.GetStringBytes();
        MvObjectPtr<MvBuffer> in;
        in.Adopt(new MvBuffer(bytes.GetData(), size_t(bytes.GetSize())));
        MvObjectPtr<MvBuffer> out;
        out.Adopt(new MvBuffer());
        filter->SetStream(in.Get(), false);
        try {
            filter->CopyTo(out.Get(), 0, 1024, false);
        } catch (...) {
            filter->ReleaseStream();
            throw;
        }
        filter->ReleaseStream();
        uint64_t size = 0;
        const char* data = out->GetData(&size);
        MvArray<char> plain(NarrowToInt(int64_t(size)));
        if (size > 0)
            std::memcpy(plain.GetData(), data, size_t(size));
        value.SetStringBytes(plain);
        break;
    }
    case pdfDict:
        for (int i = value.FirstDictIndex(); value.IsDictIndex(i); i = value.NextDictIndex(i))
            DecryptStrings(value.GetDictValue(i), filter, depth + 1);
        break;
    case pdfArray:
        for (int i = 0; i < value.GetArraySize(); ++i)
            DecryptStrings(value.GetArrayItem(i), filter, depth + 1);
        break;
    case pdfStream:
        // Every string of an indirect object is encrypted, those of a stream's
        // dictionary too.
        DecryptStrings(value.GetStreamDict(), filter, depth + 1);
        break;
    default:
        break;
    }
}
