// The three decoders over arbitrary bytes. The first byte chooses the decoder (value % 3),
// the read size (1 + value / 3 % 17) and, from 128 on, reading lines through a text stream
// over a one-step-back filter instead of plain reads. Every input must end in data or an
// MvError: no crash, no read outside the data, no endless output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MvCore/MvError.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"
#include "Mvio/MvXStream.h"

namespace {

MvFilter* NewDecoder(int kind)
{
    switch (kind) {
    case 0:
        return new ASCII85Decode;
    case 1:
        return new ASCIIHexDecode;
    default:
        return new RunLengthDecode;
    }
}

// A run of 2 input bytes gives at most 128 output bytes, "z" 4 per byte.
uint64_t OutputLimit(size_t inputSize) { return 64 * uint64_t(inputSize) + 128; }

void DecodeReads(MvFilter* decoder, int64_t chunk, size_t inputSize)
{
    std::vector<char> piece(size_t(chunk) + 1, '\x5A');
    uint64_t total = 0;
    int empty = 0;
    while (empty < 2) {
        int64_t got = -1;
        decoder->Read(piece.data(), chunk, &got);
        if (got < 0 || got > chunk || piece[size_t(chunk)] != '\x5A')
            std::abort();
        total += uint64_t(got);
        if (total > OutputLimit(inputSize))
            std::abort();
        empty = got == 0 ? empty + 1 : 0;
    }
}

void DecodeLines(MvFilter* decoder, size_t inputSize)
{
    decoder->AddRef();
    auto* seekable = new MvSeekableStream;
    seekable->SetStream(decoder, true);
    MvXStream text(seekable, true);
    char line[64];
    uint64_t lines = 0;
    for (;;) {
        const int64_t before = text.Tell();
        text.ReadLine(line, sizeof(line));
        if (text.Tell() == before)
            break;
        if (++lines > OutputLimit(inputSize))
            std::abort();
    }
}

// Hex encoding then decoding gives the bytes back.
void HexRoundTrip(const uint8_t* data, size_t size)
{
    MvBuffer encoded;
    ASCIIHexEncode encoder;
    encoder.SetStream(&encoded);
    encoder.Write(data, int64_t(size));
    encoder.Flush();
    encoder.ReleaseStream();
    encoded.Seek(0, MvStream::kFromStart);
    ASCIIHexDecode decoder;
    decoder.SetStream(&encoded);
    std::vector<uint8_t> back(size + 1);
    int64_t got = 0;
    decoder.Read(back.data(), int64_t(size) + 1, &got);
    decoder.ReleaseStream();
    if (got != int64_t(size) || (size && std::memcmp(back.data(), data, size) != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int selector = data[0];
    const int kind = selector % 3;
    const int64_t chunk = 1 + selector / 3 % 17;
    // A copy of exactly the input bytes, so a read past them is caught.
    MvBuffer* source = new MvBuffer(reinterpret_cast<const char*>(data) + 1, size - 1);
    MvFilter* decoder = NewDecoder(kind);
    decoder->SetStream(source, true);
    try {
        if (selector >= 128)
            DecodeLines(decoder, size);
        else
            DecodeReads(decoder, chunk, size);
    } catch (const MvError&) {
        // Malformed input ends in an error: fine.
    }
    decoder->Release();
    HexRoundTrip(data, size);
    return 0;
}
