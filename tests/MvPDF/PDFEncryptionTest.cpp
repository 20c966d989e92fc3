/*
 * Checks the AES and RC4 code and the object key derivation against published vectors and against
 * plain reference computations in the tests themselves. The raw AES calls come first, run on the
 * paths that PDFAESPaths lists, then the filters: an encoder writes the vector, the cipher text
 * and padding to its target, and a decoder reads such bytes back in pieces of chosen size.
 * Decoders are reused and fed from different kinds of source, since keystream position, chaining
 * and held-back padding are state that must carry over from read to read and restart with
 * SetStream.
 */
#include "MvPDF/PDFEncryption.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/MvSubStream.h"
#include "MvPDF/PDFAES.h"
#include "PDFTestSupport.h"

namespace {

// Works on pairs of digits; an odd digit at the end is dropped, since the loop needs i + 1 inside
// the string.
std::vector<uint8_t> Hex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const uint8_t* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// An empty vector may hand out a null data pointer, which memcpy does not accept even for zero
// bytes; hence the test before the copy.
MvArray<uint8_t> Key(const std::vector<uint8_t>& bytes)
{
    MvArray<uint8_t> key(int(bytes.size()));
    if (!bytes.empty())
        std::memcpy(key.GetData(), bytes.data(), bytes.size());
    return key;
}

std::string AsText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Everything filter yields over a memory copy of input.


}  // namespace

TEST(PDFAES, FIPS197AppendixCVectors)
{
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const AESPath path : PDFAESPaths())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " on path " + std::to_string(int(path)));
            const auto key = Hex(c.key);
            // The key length may be given in bytes or in bits, 16 or 128 for the first key, and
            // both must give the same results.
            for (int length : {int(key.size()), int(key.size() * 8)}) {
                AESKeySchedule enc{};
                AESKeySchedule dec{};
                ASSERT_EQ(AESSetEncryptKey(key.data(), length, &enc), 0);
                ASSERT_EQ(AESSetDecryptKey(key.data(), length, &dec), 0);
                // info is 16 times the number of rounds: a 16-byte key has 4 words, giving 16 * 10
                // = 160, and the longer keys give 192 and 224.
                EXPECT_EQ(enc.info, 16u * (6 + key.size() / 4));
                uint8_t out[16];
                ASSERT_EQ(AESEncryptBlock(plain.data(), out, &enc, path), 0);
                EXPECT_EQ(ToHex(out, 16), c.cipher);
                uint8_t back[16];
                ASSERT_EQ(AESDecryptBlock(out, back, &dec, path), 0);
                EXPECT_EQ(ToHex(back, 16), "00112233445566778899aabbccddeeff");
                // Encryption and decryption schedules are not interchangeable. The mix-up gives
                // wrong bytes and is not asserted to return an error, so a caller has to keep the
                // two apart.
                AESDecryptBlock(out, back, &enc, path);  // the wrong schedule
                EXPECT_NE(ToHex(back, 16), "00112233445566778899aabbccddeeff");
                // In place.
                std::memcpy(back, out, 16);
                ASSERT_EQ(AESDecryptBlock(back, back, &dec, path), 0);
                EXPECT_EQ(ToHex(back, 16), "00112233445566778899aabbccddeeff");
            }
        }
}

TEST(PDFAES, SP80038ACBCDecryptionOnEachPath)
{
    // NIST SP 800-38A F.2.2, F.2.4 and F.2.6: CBC-AES128, -192 and -256 decryption.
    const std::string plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
            "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
            "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
    for (const AESPath path : PDFAESPaths())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " on path " + std::to_string(int(path)));
            const auto key = Hex(c.key);
            AESKeySchedule dec{};
            ASSERT_EQ(AESSetDecryptKey(key.data(), int(key.size()), &dec), 0);
            const auto cipher = Hex(c.cipher);
            // Whole, in place.
            auto data = cipher;
            auto chain = iv;
            // The count is in blocks, 4 for 64 bytes, and chain is both input and output: it
            // leaves holding the last cipher block, bytes 48 to 63, so that a following call can
            // go on. Since data is overwritten, the comparison uses the untouched cipher.
            ASSERT_EQ(AESDecryptCBC(data.data(), data.data(), 4, chain.data(), &dec, path), 0);
            EXPECT_EQ(ToHex(data.data(), 64), plain);
            EXPECT_EQ(ToHex(chain.data(), 16), ToHex(cipher.data() + 48, 16));
            // One block and then three into another buffer: the chain carries over.
            std::vector<uint8_t> out(64);
            chain = iv;
            ASSERT_EQ(AESDecryptCBC(cipher.data(), out.data(), 1, chain.data(), &dec, path), 0);
            ASSERT_EQ(AESDecryptCBC(cipher.data() + 16, out.data() + 16, 3, chain.data(), &dec, path), 0);
            EXPECT_EQ(ToHex(out.data(), 64), plain);
        }
}

TEST(PDFAES, CBCPathsAgreeOnLongRuns)
{
    // Runs around the blocks the instructions keep in flight, each run from a fresh vector
    // and key, the table form as the reference.
    uint32_t seed = 12345;
    // A fixed seed makes a failure repeatable. The top byte is returned because the low bits of
    // such a generator modulo 2^32 repeat after short periods.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return uint8_t(seed >> 24);
    };
    for (const size_t blocks : {size_t(0), size_t(7), size_t(8), size_t(9), size_t(16), size_t(31), size_t(32),
             size_t(61), size_t(100)}) {
        for (const int length : {16, 24, 32}) {
            SCOPED_TRACE(std::to_string(blocks) + " blocks, key of " + std::to_string(length));
            std::vector<uint8_t> key(static_cast<size_t>(length));
            for (auto& b : key)
                b = next();
            // The first 16 bytes serve as the vector and the rest as cipher text, so the block to
            // chain with block b sits at 16 * b, for b = 0 as well.
            std::vector<uint8_t> data(16 * blocks + 16);
            for (auto& b : data)
                b = next();
            AESKeySchedule dec{};
            ASSERT_EQ(AESSetDecryptKey(key.data(), length, &dec), 0);
            std::vector<uint8_t> reference(16 * blocks);
            uint8_t referenceChain[16];
            std::memcpy(referenceChain, data.data(), 16);
            ASSERT_EQ(AESDecryptCBC(data.data() + 16, reference.data(), blocks, referenceChain, &dec, AESPath::Table), 0);
            // The table form's blocks one by one.
            for (size_t b = 0; b < blocks; ++b) {
                uint8_t block[16];
                // CBC undone by hand: decrypt the block alone, then xor it with the cipher block
                // before it. This ties the reference to the single-block code before the other
                // paths are measured against it.
                ASSERT_EQ(AESDecryptBlock(data.data() + 16 * (b + 1), block, &dec, AESPath::Table), 0);
                for (int k = 0; k < 16; ++k)
                    block[k] ^= data[16 * b + size_t(k)];
                ASSERT_EQ(ToHex(block, 16), ToHex(reference.data() + 16 * b, 16)) << "block " << b;
            }
            for (const AESPath path : PDFAESPaths()) {
                SCOPED_TRACE(int(path));
                // Works on a copy, because decrypting in place would destroy the cipher text the
                // next path needs.
                std::vector<uint8_t> inPlace(data.begin() + 16, data.end());
                uint8_t chain[16];
                std::memcpy(chain, data.data(), 16);
                ASSERT_EQ(AESDecryptCBC(inPlace.data(), inPlace.data(), blocks, chain, &dec, path), 0);
                EXPECT_EQ(inPlace, reference);
                EXPECT_EQ(ToHex(chain, 16), ToHex(referenceChain, 16));
            }
        }
    }
}

TEST(PDFAES, RefusesOtherKeyLengthsAndUnsetSchedules)
{
    const uint8_t key[64] = {};
    for (int length : {0, 20, 64, 15, 17, 127}) {
        SCOPED_TRACE(length);
        AESKeySchedule schedule;
        // The fill pattern shows that a refused length leaves the schedule untouched; info still
        // reads as four 0xAB bytes.
        std::memset(&schedule, 0xAB, sizeof schedule);
        EXPECT_EQ(AESSetEncryptKey(key, length, &schedule), 1);
        EXPECT_EQ(AESSetDecryptKey(key, length, &schedule), 1);
        EXPECT_EQ(schedule.info, 0xABABABABu);
    }
    // A schedule that was never set has to be refused with 1 on the three paths, and out keeps its
    // 7, so nothing is written.
    AESKeySchedule zero{};
    const uint8_t in[16] = {1};
    uint8_t out[16] = {7, 7};
    uint8_t chain[16] = {};
    for (const AESPath path : {AESPath::Auto, AESPath::Table, AESPath::Hardware}) {
        SCOPED_TRACE(int(path));
        EXPECT_EQ(AESEncryptBlock(in, out, &zero, path), 1);
        EXPECT_EQ(AESDecryptBlock(in, out, &zero, path), 1);
        EXPECT_EQ(AESDecryptCBC(in, out, 1, chain, &zero, path), 1);
        EXPECT_EQ(out[0], 7);
    }
    // Asking for the hardware path by name on a machine without it is an error, with no quiet
    // change to the table form.
    if (!AESHasHardware()) {
        AESKeySchedule set{};
        ASSERT_EQ(AESSetEncryptKey(key, 16, &set), 0);
        EXPECT_EQ(AESEncryptBlock(in, out, &set, AESPath::Hardware), 1);
        EXPECT_EQ(out[0], 7);
    }
}

TEST(PDFAES, SP80038ACBCThroughTheFilters)
{
    // NIST SP 800-38A F.2.1/F.2.2, CBC-AES128: the filters read the vector in front.
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string iv = AsText(Hex("000102030405060708090a0b0c0d0e0f"));
    const std::string plain = AsText(Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"));
    const std::string cipher = AsText(Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                          "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"));
    AESEncode encoder(Key(key), MvString(iv.data(), 16));
    const std::string written = PDFFilterWritten(encoder, plain, true);
    // The vector, four blocks of data and one more block of padding: text that already fills its
    // last block still gets 16 padding bytes. Those are not part of the published vector, so just
    // 64 bytes are compared.
    ASSERT_EQ(written.size(), 16u + 64u + 16u);
    EXPECT_EQ(written.substr(0, 16), iv);
    EXPECT_EQ(written.substr(16, 64), cipher);
    for (const AESPath path : PDFAESPaths()) {
        SCOPED_TRACE(int(path));
        const PDFAESPathScope scope(path);
        AESDecode decoder(Key(key));
        EXPECT_EQ(PDFFilterOutput(decoder, written), plain);
        EXPECT_EQ(PDFFilterOutput(decoder, written, 1), plain);  // byte by byte, after a new SetStream
        EXPECT_EQ(PDFFilterOutput(decoder, written, 17), plain);
    }
}

TEST(PDFAES, PaddingAndOutputSizes)
{
    const auto key = Hex("000102030405060708090a0b0c0d0e0f");
    const MvString iv("0123456789abcdef");
    // written is 16 bytes of vector plus the text padded up to the next multiple of 16, with at
    // least one byte added. So 15 becomes 16 + 16 = 32, 16 becomes 16 + 32 = 48, and 5000 is
    // padded by 8 to 5008.
    struct Case {
        std::string plain;
        size_t written;
    } cases[] = {{"", 32}, {"hello", 32}, {std::string(15, 'x'), 32}, {std::string(16, 'y'), 48},
        {std::string(5000, 'z'), 16 + 5008}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain.size());
        AESEncode encoder(Key(key), iv);
        const std::string written = PDFFilterWritten(encoder, c.plain, true);
        EXPECT_EQ(written.size(), c.written);
        AESDecode decoder(Key(key));
        EXPECT_EQ(PDFFilterOutput(decoder, written), c.plain);
        EXPECT_EQ(PDFFilterOutput(decoder, written, 4097), c.plain);
    }
    // Long streams read in pieces large and small: the decoder then decrypts straight into
    // the reader's buffer and must still hold back the padded last block, also when a
    // part block (dropped) follows it.
    std::string plain(70000, '\0');
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 37 >> 3);
    // 4096, 8192 and 70000 are multiples of 16 and get a full padding block; 8191 and 65551 need a
    // single padding byte.
    for (const size_t size : {size_t(4096), size_t(8192), size_t(8191), size_t(65536 + 15), size_t(70000)}) {
        AESEncode encoder(Key(key), iv);
        const std::string written = PDFFilterWritten(encoder, plain.substr(0, size), true);
        for (const std::string& tail : {std::string(), std::string("xyz")}) {
            // Two lengths follow from the stream: for 4096 bytes written is 4128, so a read of
            // 4096 takes exactly the text and one of 4112 the text with its padding, where the
            // held-back block must not slip out. 1 << 17 asks for more than there is.
            for (const int64_t chunk :
                {int64_t(4096), int64_t(4100), int64_t(8192), int64_t(20000), int64_t(written.size() - 32),
                    int64_t(written.size() - 16), int64_t(1 << 17)}) {
                SCOPED_TRACE(std::to_string(size) + " bytes and " + std::to_string(tail.size()) +
                             " more in reads of " + std::to_string(chunk));
                AESDecode decoder(Key(key));
                EXPECT_EQ(PDFFilterOutput(decoder, written + tail, chunk), plain.substr(0, size));
            }
        }
    }
    // The padding bytes themselves, through one raw block decryption.
    AESEncode encoder(Key(key), iv);
    const std::string five = PDFFilterWritten(encoder, "12345", true);
    AESKeySchedule dec{};
    AESSetDecryptKey(key.data(), 16, &dec);
    uint8_t block[16];
    AESDecryptBlock(reinterpret_cast<const uint8_t*>(five.data()) + 16, block, &dec);
    // The first cipher block follows the 16-byte vector. Xor with the vector gives 5 characters
    // and then 16 - 5 = 11 bytes of value 11, 0x0b.
    for (int k = 0; k < 16; ++k)
        block[k] ^= uint8_t(iv.c_str()[k]);
    EXPECT_EQ(ToHex(block + 5, 11), "0b0b0b0b0b0b0b0b0b0b0b");
}

TEST(PDFAES, DecoderEdges)
{
    const auto key = Hex("000102030405060708090a0b0c0d0e0f");
    AESKeySchedule enc{};
    AESSetEncryptKey(key.data(), 16, &enc);
    const std::string iv(16, '\0');
    // One block (the vector is zero, so CBC is the block cipher) whose last byte is b.
    auto withLast = [&](uint8_t b) {
        uint8_t plain[16];
        std::memset(plain, 'a', 16);
        plain[15] = b;
        uint8_t cipher[16];
        AESEncryptBlock(plain, cipher, &enc);
        return iv + std::string(reinterpret_cast<char*>(cipher), 16);
    };
    AESDecode decoder(Key(key));
    EXPECT_EQ(PDFFilterOutput(decoder, iv), "");
    // The last byte alone decides how much is cut: 0x10 drops the 16 bytes although the others are
    // 'a', 0x01 drops one, 0x00 none, and 0x20, more than a block, leaves nothing.
    EXPECT_EQ(PDFFilterOutput(decoder, withLast(0x10)), "");
    EXPECT_EQ(PDFFilterOutput(decoder, withLast(0x01)), std::string(15, 'a'));
    EXPECT_EQ(PDFFilterOutput(decoder, withLast(0x00)).size(), 16u);
    EXPECT_EQ(PDFFilterOutput(decoder, withLast(0x20)), "");
    EXPECT_EQ(PDFFilterOutput(decoder, withLast(0x01) + "xyz"), std::string(15, 'a'));  // part block dropped
    MvObjectPtr<MvStream> shortIV;
    shortIV.Adopt(PDFMemory("short"));
    // SetStream accepts a source too short for the vector; the error comes with the first Read,
    // which needs those 16 bytes.
    decoder.SetStream(shortIV.Get(), false);
    char buffer[4];
    EXPECT_MV_ERROR(decoder.Read(buffer, 4), MvErr::IOErr);
    AESDecode unusable(Key(Hex("0102030405")));
    EXPECT_MV_ERROR(PDFFilterOutput(unusable, withLast(1)), MvErr::DecodeErr);
    AESDecode noSource(Key(key));
    EXPECT_MV_ERROR(noSource.Read(buffer, 4), MvErr::ArgErr);
}

TEST(PDFAES, EncodersDrawTheirOwnVectors)
{
    const auto key = Hex("000102030405060708090a0b0c0d0e0f");
    // With the same key, the same content and no vector given, the 16 leading bytes must still
    // differ between the two encoders.
    AESEncode a(Key(key), MvString());
    AESEncode b(Key(key), MvString());
    EXPECT_NE(PDFFilterWritten(a, "", true).substr(0, 16), PDFFilterWritten(b, "", true).substr(0, 16));
}

TEST(PDFRC4, PublishedKeystreams)
{
    // RFC 6229: keystreams of the keys 0x0102030405 and 0x01..0x10, at offsets 0, 16, 1024.
    struct Case {
        std::string key;
        size_t offset;
        std::string stream;
    } cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 1024, "bdf0324e6083dcc6d3cedd3ca8c53c16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RC4Decode rc4(Key(Hex(c.key)));
        // Xor with zero bytes leaves the keystream itself, so the output can be compared with the
        // published values. Reads of 7 move across the offsets 16 and 1024 without landing on
        // them.
        const std::string out = PDFFilterOutput(rc4, std::string(c.offset + 16, '\0'), 7);
        EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(out.data()) + c.offset, 16), c.stream);
    }
    RC4Decode text(Key(std::vector<uint8_t>{'K', 'e', 'y'}));
    const std::string cipher = PDFFilterOutput(text, "Plaintext");
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size()), "bbf316e8d940af0ad3");
    EXPECT_EQ(PDFFilterOutput(text, cipher), "Plaintext");  // SetStream restarted the keystream
}

// A long stream read in chunks of every kind of length (single bytes, around the word,
// longer than the 256 state positions) against a plain byte-by-byte RC4 of the test. At
// 64 KiB each way a swap can land ahead of i within eight positions occurs some 30 times.
TEST(PDFRC4, ChunkedStreamsEqualAPlainKeystream)
{
    const std::vector<uint8_t> key = Hex("0102030405060708090a0b0c0d0e0f10");
    uint8_t s[256];
    for (int k = 0; k < 256; ++k)
        s[k] = uint8_t(k);
    // Key setup: the state starts as 0 to 255 and is shuffled with the key, repeated as needed
    // over the 256 steps.
    for (int k = 0, j = 0; k < 256; ++k) {
        j = (j + s[k] + key[size_t(k) % key.size()]) & 0xFF;
        std::swap(s[k], s[j]);
    }
    std::string plain(65536, '\0');
    for (size_t k = 0; k < plain.size(); ++k)
        plain[k] = char(k * 31 + 7);
    std::string expected = plain;
    // s, i and j run through the whole text without restart; the filter must give the same bytes
    // however its reads are cut.
    for (size_t k = 0, i = 0, j = 0; k < expected.size(); ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        expected[k] = char(uint8_t(expected[k]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    for (int chunk : {1, 3, 7, 8, 9, 15, 64, 257, 5000, 65536}) {
        SCOPED_TRACE(chunk);
        RC4Decode rc4(Key(key));
        EXPECT_EQ(PDFFilterOutput(rc4, plain, chunk), expected);
    }
}

// The crypt filters take their input from the source's memory where it has one (whole
// stretches from a buffer, a sub-stream of it, short blocks that end inside an AES block
// from a block filter) and read it otherwise: the same bytes from every kind of source.
TEST(PDFCryptFilters, EverySourceGivesTheSameBytes)
{
    const auto key = Key(Hex("000102030405060708090a0b0c0d0e0f"));
    std::string plain(70000, '\0');
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 37 >> 3);
    // The source stream over bytes: 0 a buffer, 1 a block filter of 1000 over one, 2 a
    // sub-stream of a buffer, 3 a stream of no class with memory to hand out.
    const auto source = [](int kind, const std::string& bytes) {
        MvObjectPtr<MvStream> stream;
        if (kind == 0) {
            stream.Adopt(PDFMemory(bytes));
        } else if (kind == 1) {
            // 1000 is 62 * 16 + 8, so a block from this filter ends in the middle of an AES block
            // and the rest has to be joined with the next one.
            auto* block = new MvBufferFilter(1000);
            block->SetStream(PDFMemory(bytes), true);
            stream.Adopt(block);
        } else if (kind == 2) {
            // The sub-stream starts behind the 4 bytes of "head" and ends before "tail"; reading
            // past either edge of its window would change the result.
            stream.Adopt(new MvSubStream(PDFMemory("head" + bytes + "tail"), true, 4, int64_t(bytes.size()), 0));
        } else {
            stream.Adopt(new MvTestStream(bytes));
        }
        return stream;
    };
    for (size_t size : {size_t(0), size_t(15), size_t(5000), size_t(70000)}) {
        AESEncode encoder(key, MvString("0123456789abcdef"));
        const std::string cipher = PDFFilterWritten(encoder, plain.substr(0, size), true);
        RC4Decode rc4(key);
        // RC4 is its own inverse, so the decoding filter also makes the cipher text.
        const std::string stream = PDFFilterOutput(rc4, plain.substr(0, size));
        for (int kind = 0; kind < 4; ++kind)
            for (int64_t chunk : {int64_t(7), int64_t(4096), int64_t(65536)}) {
                SCOPED_TRACE(::testing::Message() << size << " bytes, source " << kind << ", reads of " << chunk);
                AESDecode aes(key);
                MvObjectPtr<MvStream> in = source(kind, cipher);
                aes.SetStream(in.Get(), false);
                EXPECT_EQ(ReadAll(&aes, chunk), plain.substr(0, size));
                RC4Decode back(key);
                in = source(kind, stream);
                back.SetStream(in.Get(), false);
                EXPECT_EQ(ReadAll(&back, chunk), plain.substr(0, size));
            }
    }
}

TEST(PDFRC4, WriteAdvancesByWhatTheTargetTook)
{
    RC4Decode writer(Key(Hex("0102030405")));
    MvObjectPtr<MvTestStream> target;
    target.Adopt(new MvTestStream());
    // The target takes 700 of the 3000 bytes. The keystream may advance by 700 and no more, or the
    // next write would be encrypted with the wrong part of it.
    target->mAcceptLimit = 700;
    writer.SetStream(target.Get(), false);
    const std::string zeros(3000, '\0');
    int64_t written = 0;
    writer.Write(zeros.data(), 3000, &written);
    EXPECT_EQ(written, 700);
    target->mAcceptLimit = -1;
    writer.Write(zeros.data(), 300, &written);
    EXPECT_EQ(written, 300);
    RC4Decode reference(Key(Hex("0102030405")));
    // 700 + 300 bytes must equal one unbroken run of 1000; a writer that had moved on by 3000
    // would differ from byte 700.
    EXPECT_EQ(target->mWritten, PDFFilterOutput(reference, std::string(1000, '\0')));
}

TEST(PDFSecurityHandler, ObjectKeys)
{
    const MvArray<uint8_t> fileKey = Key(Hex("0e7b66938a"));
    EXPECT_EQ(PDFStandardSecurityHandler::ComputeObjectKey(fileKey, 1, 0, false).GetSize(), 10);
    EXPECT_EQ(PDFStandardSecurityHandler::ComputeObjectKey(fileKey, 1, 0, true).GetSize(), 14);
    const MvArray<uint8_t> key16 = Key(Hex("abe32231c5baae9679dc306bb3a7427d"));
    // A 16-byte file key gives 16-byte object keys either way. For the same object the two still
    // differ, so the last argument enters the key and not just its size.
    const auto rc4 = PDFStandardSecurityHandler::ComputeObjectKey(key16, 7, 0, false);
    const auto aes = PDFStandardSecurityHandler::ComputeObjectKey(key16, 7, 0, true);
    EXPECT_EQ(rc4.GetSize(), 16);
    EXPECT_EQ(aes.GetSize(), 16);
    EXPECT_NE(ToHex(rc4.GetData(), 16), ToHex(aes.GetData(), 16));
    uint8_t buffer[4] = {9, 9, 9, 9};
    // The size 3 includes a closing zero: 'a' and 'b' are copied, 2 is returned and buffer[2]
    // becomes 0.
    EXPECT_EQ(PDFStandardSecurityHandler::CopyStringBytes(PDFObj::MakeString(MvArray<char>{'a', 'b', 'c', 'd'}), buffer, 3), 2);
    EXPECT_EQ(buffer[2], 0);
}
