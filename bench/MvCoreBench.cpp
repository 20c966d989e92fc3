// Strings and arrays against their standard-library counterparts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

namespace {

// Runs the same loop on a project container and on its standard counterpart, in pairs for
// appending characters, copying a long string and growing an array. The count is both the inner
// loop length and the items reported per iteration, so the rates within a pair compare directly.
// Keep both halves of a pair identical when changing one.
constexpr int kCount = 1000000;

void BM_MvStringAppendBytes(benchmark::State& state)
{
    for (auto _ : state) {
        MvString s;
        // The characters cycle through the alphabet; i = 27 appends 'b'.
        for (int i = 0; i < kCount; ++i)
            s += char('a' + i % 26);
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MvStringAppendBytes);

void BM_StdStringAppendBytes(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < kCount; ++i)
            s += char('a' + i % 26);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StdStringAppendBytes);

void BM_MvStringCopyLong(benchmark::State& state)
{
    const MvString source(std::string(4096, 'x').c_str());
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // The copy is destroyed at the end of each pass, so its release is timed too.
            MvString copy(source);
            benchmark::DoNotOptimize(copy.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MvStringCopyLong);

void BM_StdStringCopyLong(benchmark::State& state)
{
    const std::string source(4096, 'x');
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // At 4096 characters the text exceeds the small-string buffer, so each copy allocates
            // and moves the whole text.
            std::string copy(source);
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StdStringCopyLong);

void BM_MvArrayGrow(benchmark::State& state)
{
    for (auto _ : state) {
        MvArray<int> a;
        for (int i = 0; i < kCount; ++i)
            a.Append(i);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MvArrayGrow);

void BM_StdVectorGrow(benchmark::State& state)
{
    for (auto _ : state) {
        // Nothing is reserved, so the reallocations during growth are part of the time.
        std::vector<int> v;
        for (int i = 0; i < kCount; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StdVectorGrow);

}  // namespace
