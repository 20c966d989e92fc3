// Number text conversions against the C library, and MD5 throughput.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "MvCore/MvString.h"
#include "MvTools/MvMD5.h"

namespace {

// Also the item count per pass, so the reported rates are conversions per second.
constexpr int kCount = 1000000;

// The static local is filled on the first call and shared afterwards. The benchmarks fetch it
// before their timed loop, so building the values is not measured, and the fixed seed gives
// parsers and formatters the same numbers.
const std::vector<double>& Values()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
        std::uniform_int_distribution<int> exponent(-30, 30);
        std::vector<double> v(kCount);
        // Scaling by a power of ten spreads the magnitudes: a mantissa of 0.5 becomes 5e-31 with
        // exponent -30 and 5e29 with exponent 30, so the texts mix plain and exponent notation.
        for (double& x : v)
            x = mantissa(random) * std::pow(10.0, exponent(random));
        return v;
    }();
    return values;
}

const std::vector<MvString>& Texts()
{
    static const std::vector<MvString> texts = [] {
        std::vector<MvString> t;
        t.reserve(kCount);
        // Seventeen significant digits bring a double back exactly. A sign, 17 digits, a point and
        // "e-31" make 23 characters, which fit here with the terminator.
        char buffer[32];
        for (double x : Values()) {
            std::snprintf(buffer, sizeof buffer, "%.17g", x);
            t.emplace_back(buffer);
        }
        return t;
    }();
    return texts;
}

void BM_MvStringToDouble(benchmark::State& state)
{
    const std::vector<MvString>& texts = Texts();
    for (auto _ : state) {
        // The sum gives the conversions a visible use, so they cannot be optimised away; its value
        // is not checked.
        double sum = 0;
        for (const MvString& t : texts)
            sum += t.ToDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MvStringToDouble)->Unit(benchmark::kMillisecond);

void BM_ParseDouble(benchmark::State& state)
{
    const std::vector<MvString>& texts = Texts();
    for (auto _ : state) {
        double sum = 0;
        for (const MvString& t : texts)
            sum += ParseDouble(t.c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ParseDouble)->Unit(benchmark::kMillisecond);

void BM_Strtod(benchmark::State& state)
{
    const std::vector<MvString>& texts = Texts();
    for (auto _ : state) {
        double sum = 0;
        for (const MvString& t : texts)
            sum += std::strtod(t.c_str(), nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);

void BM_MvStringSetDouble(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    for (auto _ : state) {
        // One string is overwritten throughout a pass, so its construction hardly counts.
        MvString s;
        for (double x : values) {
            s.SetDouble(x, "%.17g");
            benchmark::DoNotOptimize(s.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MvStringSetDouble)->Unit(benchmark::kMillisecond);

void BM_Snprintf(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    char buffer[32];
    for (auto _ : state) {
        for (double x : values) {
            std::snprintf(buffer, sizeof buffer, "%.17g", x);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Snprintf)->Unit(benchmark::kMillisecond);

void BM_MD5(benchmark::State& state)
{
    const std::vector<unsigned char> data(size_t(state.range(0)), 0x5A);
    uint8_t digest[16];
    for (auto _ : state) {
        // A new context per message puts MD5Init and MD5Final into the result. This weighs most at
        // 64 bytes, where padding and the length field extend the message to 128 bytes, two MD5
        // blocks.
        MvMD5Context context;
        MD5Init(context);
        MD5Update(context, data.data(), data.size());
        MD5Final(digest, context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_MD5)->Arg(64)->Arg(4096)->Arg(16 << 20);

}  // namespace
