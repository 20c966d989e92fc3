// Vectors and matrices: small-vector copies and arithmetic against std::array, copies of
// shared long vectors, the 1000 x 1000 matrix product, and the vector block text form.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvBuffer.h"

namespace {

// Every benchmark prepares its operands before its timing loop, so only the loop body is measured.
// The small-vector cases and their std::array counterparts use the same three numbers and the same
// fixed iteration count, so their times per operation can be set side by side. Matrices and text
// vectors come from generators with fixed seeds, which makes the work repeat from run to run. The
// block reader parses text that the vectors' own Write produced, so the two text cases cover the
// same data in both directions.
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int64_t kSmallOps = 10'000'000;
constexpr int kTextVectors = 100'000;

void BM_MvVectorCopy(benchmark::State& state)
{
    const MvVector source(3, kLab, 50.0, 12.5, -7.25);
    for (auto _ : state) {
        MvVector copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MvVectorCopy)->Iterations(kSmallOps);

void BM_StdArrayCopy(benchmark::State& state)
{
    const std::array<double, 3> source{50.0, 12.5, -7.25};
    // Passing the array through the barrier makes its values exist in memory here, so the copies
    // are less open to being folded into constants.
    benchmark::DoNotOptimize(source);
    for (auto _ : state) {
        std::array<double, 3> copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StdArrayCopy)->Iterations(kSmallOps);

// A 36-value spectrum: a copy is one atomic increment (and one decrement when it goes).
void BM_MvVectorSharedCopy(benchmark::State& state)
{
    // The source outlives each copy, so the shared values are neither allocated nor freed inside
    // the loop.
    MvVector source(36, MV_FOURCC('r', 'e', 'f', 'l'));
    for (int i = 0; i < 36; ++i)
        source[i] = i / 36.0;
    for (auto _ : state) {
        MvVector copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MvVectorSharedCopy)->Iterations(kSmallOps);

void BM_MvVectorArithmetic(benchmark::State& state)
{
    MvVector a(3, kLab, 50.0, 12.5, -7.25);
    const MvVector b(3, kLab, 0.5, -0.25, 1.0);
    for (auto _ : state) {
        // The result feeds the next iteration, so the steps form a chain. Each pass nets a - 0.5 *
        // b: the first component falls by 0.25 and ends near -2.5 million after ten million
        // passes, still finite.
        a = a + b * 0.5;
        a -= b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_MvVectorArithmetic)->Iterations(kSmallOps);

void BM_StdArrayArithmetic(benchmark::State& state)
{
    std::array<double, 3> a{50.0, 12.5, -7.25};
    const std::array<double, 3> b{0.5, -0.25, 1.0};
    benchmark::DoNotOptimize(b);
    for (auto _ : state) {
        // Separate scaled and sum arrays mirror the temporaries of the expression a + b * 0.5.
        std::array<double, 3> scaled;
        for (int i = 0; i < 3; ++i)
            scaled[i] = b[size_t(i)] * 0.5;
        std::array<double, 3> sum;
        for (int i = 0; i < 3; ++i)
            sum[size_t(i)] = a[size_t(i)] + scaled[size_t(i)];
        a = sum;
        for (int i = 0; i < 3; ++i)
            a[size_t(i)] -= b[size_t(i)];
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_StdArrayArithmetic)->Iterations(kSmallOps);

MvMatrix RandomMatrix(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> pick(-1.0, 1.0);
    MvMatrix m(n, n);
    // Filling through one pointer relies on the n * n values lying contiguously, and taking
    // element (0, 0) needs n to be at least 1.
    double* values = &m.GetValueRef(0, 0);
    for (int i = 0; i < n * n; ++i)
        values[i] = pick(random);
    return m;
}

void BM_MatrixProduct(benchmark::State& state)
{
    const int n = int(state.range(0));
    const MvMatrix a = RandomMatrix(n, 1);
    const MvMatrix b = RandomMatrix(n, 2);
    for (auto _ : state) {
        // The product is constructed and destroyed in each pass, so handling its storage is part
        // of the time.
        MvMatrix product = a * b;
        benchmark::DoNotOptimize(product.GetData());
    }
    // Each of the n * n results takes about n multiplications and n additions: 2e9 operations for
    // n = 1000, so a pass of 0.1 s shows as 20 GFLOP/s. The leading 2.0 keeps the product in
    // floating point, beyond int's range.
    state.counters["GFLOP/s"] = benchmark::Counter(
        2.0 * n * n * double(n), benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_MatrixProduct)->Arg(1000)->Unit(benchmark::kMillisecond);

// The generator is reseeded on each call, so the writer and the reader get the same vectors.
std::vector<MvVector> TextVectors()
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> pick(-100.0, 100.0);
    std::vector<MvVector> vectors;
    vectors.reserve(kTextVectors);
    for (int i = 0; i < kTextVectors; ++i)
        vectors.emplace_back(3, kLab, pick(random), pick(random), pick(random));
    return vectors;
}

void BM_VectorBlockWrite(benchmark::State& state)
{
    const std::vector<MvVector> vectors = TextVectors();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new buffer per pass starts empty, so its growth is timed and Tell afterwards gives the
        // length of one pass's text.
        MvBuffer out;
        for (const MvVector& v : vectors)
            v.Write(out);
        bytes = out.Tell();
        benchmark::DoNotOptimize(out.GetData());
    }
    state.counters["vectors/s"] = benchmark::Counter(
        double(kTextVectors), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_VectorBlockWrite)->Unit(benchmark::kMillisecond);

void BM_VectorBlockRead(benchmark::State& state)
{
    MvBuffer text;
    for (const MvVector& v : TextVectors())
        v.Write(text);
    // The position after the last write is the text's size, so it is taken before the loop
    // rewinds.
    const int64_t bytes = text.Tell();
    MvVector v;
    for (auto _ : state) {
        // Each pass leaves the position behind the last block; without the rewind the next pass
        // would find nothing to read.
        text.Seek(0, MvStream::kFromStart);
        for (int i = 0; i < kTextVectors; ++i)
            v.Read(text);
        benchmark::DoNotOptimize(v.GetBuffer());
    }
    state.counters["vectors/s"] = benchmark::Counter(
        double(kTextVectors), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_VectorBlockRead)->Unit(benchmark::kMillisecond);

}  // namespace
