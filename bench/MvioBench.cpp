// Text reading and decoding throughput over data in memory, in bytes of input per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"
#include "Mvio/MvXStream.h"

namespace {

constexpr size_t kTextBytes = 50u << 20;
// Must stay a multiple of 4: EncodeASCII85 encodes whole groups of four bytes, and RunDecoder
// expects this full size back.
constexpr size_t kBinaryBytes = 16u << 20;

// Measurement-data text: a patch name and device and colour values per line, CR LF ended.
const std::string& MeasurementText()
{
    static const std::string text = [] {
        std::string s;
        s.reserve(kTextBytes + 200);
        std::mt19937 random(7);
        char line[160];
        for (int i = 0; s.size() < kTextBytes; ++i) {
            const int n = std::snprintf(line, sizeof(line), "%d \"A%d\" %u %u %u %u %.4f %.4f %.4f\r\n", i,
                i % 1000, unsigned(random() % 101), unsigned(random() % 101), unsigned(random() % 101),
                unsigned(random() % 101), (random() % 1000000) / 10000.0,
                (random() % 2000000) / 10000.0 - 100, (random() % 2000000) / 10000.0 - 100);
            s.append(line, size_t(n));
        }
        return s;
    }();
    return text;
}

std::string RandomBytes(size_t n)
{
    std::mt19937 random(11);
    std::string data(n, '\0');
    for (char& c : data)
        c = char(random() & 0xFF);
    return data;
}

// Writes five characters for four bytes, a line feed after 16 groups (80 characters), and the end
// marker ~>. Four zero bytes come out as !!!!!, not as the short form z. For 16 MiB that makes
// 20971520 characters, 262144 line feeds and the marker.
std::string EncodeASCII85(const std::string& data)
{
    std::string out;
    out.reserve(data.size() / 4 * 5 + data.size() / 64 + 8);
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        // The first byte is the most significant. The remainders modulo 85 come out lowest digit
        // first, so the group is filled from its end: the bytes of "Man " form 1298230816, digits
        // 24, 73, 80, 78, 61, written as 9jqo^.
        uint32_t v = uint32_t(uint8_t(data[i])) << 24 | uint32_t(uint8_t(data[i + 1])) << 16
            | uint32_t(uint8_t(data[i + 2])) << 8 | uint8_t(data[i + 3]);
        char group[5];
        for (int k = 4; k >= 0; --k, v /= 85)
            group[k] = char('!' + v % 85);
        out.append(group, 5);
        if (i % 64 == 60)
            out += '\n';
    }
    return out + "~>";
}

std::string EncodeASCIIHex(const std::string& data)
{
    MvBuffer out;
    ASCIIHexEncode encoder;
    encoder.SetStream(&out);
    encoder.Write(data.data(), int64_t(data.size()));
    // Flushed before the buffer is read, so that the returned text does not depend on output still
    // held by the encoder.
    encoder.Flush();
    encoder.ReleaseStream();
    return std::string(out.GetData(), out.GetSize());
}

void BM_ReadLine(benchmark::State& state)
{
    const std::string& text = MeasurementText();
    auto* source = new MvBuffer(text.data(), text.size());
    MvXStream reader(source, true);
    char line[9999];
    for (auto _ : state) {
        // Rewinds for the next pass; without it later passes would start at the end of the text
        // and count no lines. The reader sits directly on the source here.
        source->Seek(0, MvStream::kFromStart);
        int64_t lines = 0;
        while (reader.ReadLine(line, sizeof(line)) > 0)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

// As the key/value reader reads files: through a block filter of 4096 bytes.
void BM_ReadLineBlocks(benchmark::State& state)
{
    const std::string& text = MeasurementText();
    auto* source = new MvBuffer(text.data(), text.size());
    auto* blocks = new MvBufferFilter(4096);
    blocks->SetStream(source, true);
    MvXStream reader(blocks, true);
    char line[9999];
    for (auto _ : state) {
        // The seek goes through the reader and so by way of the block filter. Moving the source
        // alone would bypass the filter, which works in blocks of its own.
        reader.Seek(0, MvStream::kFromStart);
        int64_t lines = 0;
        while (reader.ReadLine(line, sizeof(line)) > 0)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadLineBlocks)->Unit(benchmark::kMillisecond);

void BM_ReadToken(benchmark::State& state)
{
    const std::string& text = MeasurementText();
    auto* source = new MvBuffer(text.data(), text.size());
    MvXStream reader(source, true);
    char word[9999];
    for (auto _ : state) {
        source->Seek(0, MvStream::kFromStart);
        // The count merely keeps the reads in use. The rate is in bytes of the same text as in
        // BM_ReadLine, so the two compare directly.
        int64_t words = 0;
        while (reader.ReadToken(word, sizeof(word), nullptr, true) > 0)
            ++words;
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadToken)->Unit(benchmark::kMillisecond);

template <class Decoder>
void RunDecoder(benchmark::State& state, const std::string& encoded, size_t decodedSize)
{
    auto* source = new MvBuffer(encoded.data(), encoded.size());
    std::vector<char> out(65536);
    for (auto _ : state) {
        source->Seek(0, MvStream::kFromStart);
        // A new decoder per pass starts without the end-of-data state of the last one, while the
        // source is rewound and reused.
        Decoder decoder;
        decoder.SetStream(source);
        size_t total = 0;
        // Starting got at 1 lets the first read happen. The count is added after each read, and
        // the read that delivers 0 ends the loop.
        for (int64_t got = 1; got > 0; total += size_t(got))
            decoder.Read(out.data(), int64_t(out.size()), &got);
        // Turns a wrong decoded length into a reported error instead of a plausible rate; the
        // bytes themselves are not compared.
        if (total != decodedSize)
            state.SkipWithError("decoded size differs");
        decoder.ReleaseStream();
    }
    // The source was created here and handed to SetStream without the ownership flag used in
    // BM_ReadLineBlocks, so it is released here, after the last decoder is gone.
    source->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encoded.size()));
}

void BM_ASCII85Decode(benchmark::State& state)
{
    // Static because the library may call the function several times while it settles the
    // iteration count; the 16 MiB are then encoded once.
    static const std::string encoded = EncodeASCII85(RandomBytes(kBinaryBytes));
    RunDecoder<ASCII85Decode>(state, encoded, kBinaryBytes);
}
BENCHMARK(BM_ASCII85Decode)->Unit(benchmark::kMillisecond);

void BM_ASCIIHexDecode(benchmark::State& state)
{
    static const std::string encoded = EncodeASCIIHex(RandomBytes(kBinaryBytes));
    RunDecoder<ASCIIHexDecode>(state, encoded, kBinaryBytes);
}
BENCHMARK(BM_ASCIIHexDecode)->Unit(benchmark::kMillisecond);

}  // namespace
