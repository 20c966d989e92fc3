#pragma once

#include <cstdint>
#include <memory>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvPDF/PDFAES.h"
#include "MvPDF/PDFObj.h"
#include "Mvio/MvFilter.h"

// RC4 over the source (Read) or into the target (Write); the same operation encrypts and
// decrypts. Attaching a stream restarts the keystream.
class MV_EXPORT RC4Decode : public MvFilter {
public:
    explicit RC4Decode(const MvArray<uint8_t>& key);

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    // The keystream advances by the bytes the target took.
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

private:
    void SetKey();
    // out = in XOR the next n keystream bytes (in may be out).
    void Crypt(const uint8_t* in, uint8_t* out, int64_t n);

    uint8_t mState[256];
    uint32_t mI = 0;
    uint32_t mJ = 0;
    MvArray<uint8_t> mKey;
};

// AES-CBC decryption of data stored as a 16-byte initialisation vector and whole blocks,
// the last one padded; the padding is removed by the value of the last byte. A trailing
// part block is dropped. A key AES cannot use is MvErr::DecodeErr at the first read.
class MV_EXPORT AESDecode : public MvFilter {
public:
    explicit AESDecode(const MvArray<uint8_t>& key);

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

private:
    // Sets up the schedule and reads the initialisation vector.
    void Start(MvStream* source);
    // Decrypts the next run of blocks in mBuffer; false at the end of the data.
    bool Refill();
    // With mBuffer drained: decrypts straight into out (room of at least kRawBytes), the
    // held-back ciphertext first; returns the plaintext bytes.
    int64_t DecryptInto(uint8_t* out, int64_t room);
    void Reset();

    static constexpr int kRawBytes = 4096;
    MvArray<uint8_t> mKey;
    std::unique_ptr<AESKeySchedule> mSchedule;
    uint8_t mChain[16] = {};
    // Plaintext [mPosition, mValid), then mHeld bytes of ciphertext held back; while
    // filling, the first mRawCount bytes are ciphertext.
    uint8_t mBuffer[kRawBytes + 16];
    int mRawCount = 0;
    int mHeld = 0;
    int mPosition = 0;
    int mValid = 0;
    bool mSourceEnded = false;
    bool mEnd = false;
};

// AES-CBC encryption into the target: the initialisation vector first, then the blocks;
// Flush pads and writes the last block. A vector text of exactly 16 bytes is the vector,
// otherwise one is drawn from the system's random source.
class MV_EXPORT AESEncode : public MvFilter {
public:
    AESEncode(const MvArray<uint8_t>& key, const MvString& iv);

    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;
    // Call once, after the last Write.
    void Flush() override;

private:
    void Start();

    MvArray<uint8_t> mKey;
    std::unique_ptr<AESKeySchedule> mSchedule;
    uint8_t mChain[16] = {};
    uint8_t mPending[16] = {};
    int mFill = 0;
};

// The standard security handler for revisions 2 to 4 with the user password: file key,
// user entry and object keys from MD5 and RC4.
class MV_EXPORT PDFStandardSecurityHandler {
public:
    // The 32-byte padding string of the standard security handler (ISO 32000-1, 7.6.3.3).
    static const uint8_t kPasswordPadding[32];

    virtual ~PDFStandardSecurityHandler() = default;
    // Copies both values and reads R (default 2), Length (default 40) and V (default 0).
    virtual void Init(const PDFObj& encrypt, const PDFObj& id);

    // False for V 0 and 3 and for a Length the key derivation cannot use.
    bool CheckUserPassword(const MvString& password) const;
    // MvErr::ArgErr for revision 3 and above with a Length the derivation cannot use.
    MvArray<uint8_t> ComputeFileKey(const MvString& password) const;
    void ComputeUserEntryR2(const MvString& password, uint8_t out[32]) const;
    void ComputeUserEntryR3(const MvString& password, uint8_t out[32]) const;
    static MvArray<uint8_t> ComputeObjectKey(const MvArray<uint8_t>& fileKey, int32_t n, int gen, bool aes);
    // Copies min(length, n - 1) bytes of the string and a zero byte after them; the count copied.
    static int CopyStringBytes(const PDFObj& string, uint8_t* buffer, int n);
    // True for a Length of 40 to 128 bits in steps of 8.
    bool HasUsableLength() const { return mLength >= 40 && mLength <= 128 && mLength % 8 == 0; }

    const PDFObj& GetEncrypt() const { return mEncrypt; }
    int GetRevision() const { return mRevision; }
    int GetLength() const { return mLength; }
    int GetVersion() const { return mVersion; }

private:
    // Digest input of the first element of the ID array, at most 1024 bytes; 0 without one.
    int IDBytes(uint8_t* buffer) const;

    PDFObj mEncrypt;
    PDFObj mID;
    int32_t mRevision = 2;
    int32_t mLength = 40;
    int32_t mVersion = 0;
};
