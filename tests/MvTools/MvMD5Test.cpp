/*
 * Compares the MD5 functions with known digests and checks that finishing a digest wipes its
 * context. A helper runs the whole sequence of init, updates and final, and returns lower-case
 * hex, so the tests compare plain strings. Its chunk size cuts one message into different updates,
 * which must not change the digest.
 */
#include "MvTools/MvMD5.h"

#include <cstring>
#include <string>
#include <vector>

#include "MvTestSupport.h"

namespace {

std::string Digest(const void* data, size_t n, size_t chunk)
{
    MvMD5Context context;
    MD5Init(context);
    const auto* p = static_cast<const unsigned char*>(data);
    // The chunk must not be 0, or the loop would not advance. An empty message makes no update at
    // all, and 80 bytes in chunks of 63 go in as 63 and 17.
    for (size_t done = 0; done < n; done += chunk)
        MD5Update(context, p + done, chunk < n - done ? chunk : n - done);
    uint8_t digest[16];
    MD5Final(digest, context);
    std::string hex;
    for (uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

}  // namespace

TEST(MvMD5, Rfc1321TestSuite)
{
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t n = std::strlen(c.text);
        // MD5 works on 64-byte blocks: these sizes fill a block piecemeal, stop one byte short of
        // it, match it, or pass the whole text at once.
        for (size_t chunk : {size_t(1), size_t(7), size_t(63), size_t(64), size_t(1000)})
            EXPECT_EQ(Digest(c.text, n, chunk), c.digest) << "chunk " << chunk;
    }
}

TEST(MvMD5, LongInputAndPaddingBoundaries)
{
    const std::vector<unsigned char> million(1000000, 'a');
    // 4093 is no multiple of 64, so successive updates start at shifting offsets within a block.
    EXPECT_EQ(Digest(million.data(), million.size(), 4093), "7707d6ae4e027c70eea2a935c2296f21");
    // 55, 56 and 64 bytes: the length field fits, just misses and needs a block of its own.
    const std::string a55(55, 'a'), a56(56, 'a'), a64(64, 'a');
    EXPECT_EQ(Digest(a55.data(), 55, 55), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(Digest(a56.data(), 56, 56), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(Digest(a64.data(), 64, 64), "014842d480b571495a4a0363793f7367");
}

TEST(MvMD5, FinalClearsTheContext)
{
    MvMD5Context context;
    MD5Init(context);
    MD5Update(context, "abc", 3);
    uint8_t digest[16];
    MD5Final(digest, context);
    const MvMD5Context zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}
