// The typed stream readers over arbitrary bytes: words with and without quotes, UTF-16
// strings in both byte orders, text search and the tokens of the typed reader. The first
// byte chooses the options, the rest is the stream. Every reader must end in a value or
// an MvError, move forward and stay inside the bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvDefs.h"
#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvStream.h"
#include "Mvio/MvXStream.h"

namespace {

// Calls read until the stream stops moving; a reader that neither moves nor raises at
// the end would loop here, so the number of calls is bounded by the bytes.
template <class Read>
void ReadAll(MvBuffer& in, int64_t size, Read read)
{
    for (int64_t calls = 0; calls <= size + 1; ++calls) {
        const int64_t before = in.Tell();
        try {
            read();
        } catch (const MvError&) {
            return;
        }
        const int64_t after = in.Tell();
        if (after < before || after > size)
            std::abort();
        if (after == before)
            return;
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const unsigned options = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int64_t n = int64_t(size - 1);
    const bool quotes = (options & 1) != 0;
    {
        MvBuffer in(bytes, size_t(n));
        const MvString delimiters = (options & 2) ? MvString(",;\t") : MvString();
        ReadAll(in, n, [&] { StreamReadWord(&in, quotes, delimiters); });
    }
    {
        MvBuffer in(bytes, size_t(n));
        const int order = (options & 4) ? kMvLittleEndian : kMvBigEndian;
        const bool failOnShort = (options & 8) != 0;
        ReadAll(in, n, [&] { StreamReadUTF16String(&in, order, failOnShort); });
    }
    {
        // The needle is the first bytes of the stream itself, up to (options >> 4) of them.
        const int length = int(std::min<int64_t>(options >> 4, n));
        MvBuffer in(bytes, size_t(n));
        if (length > 0 && in.Tell() == 0) {
            in.Seek(1, MvStream::kFromStart);
            if (!StreamFindText(&in, MvString(bytes, length)) && in.Tell() != n)
                std::abort();
        }
    }
    {
        MvBuffer in(bytes, size_t(n));
        MvXStream x(&in, false);
        char token[64];
        ReadAll(in, n, [&] {
            int delimiter = 0;
            const int64_t length = x.ReadToken(token, int64_t(sizeof token), &delimiter, quotes);
            if (length < 0 || length >= int64_t(sizeof token) || token[length] != '\0')
                std::abort();
        });
    }
    return 0;
}
