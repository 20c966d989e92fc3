// Key/value text form throughput: reading and writing 10 MB texts, in bytes of text per
// second, and key lookups in large levels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "MvData/MvDataBase.h"

namespace {

// 10 x 1,048,576 = 10,485,760 bytes. The builders stop at the first entry that reaches this size,
// so a text runs over by less than one entry.
constexpr size_t kTextBytes = 10u << 20;

// A profile-list cache: one entry per installed profile with a block of its attributes.
const MvString& ProfileListText()
{
    // Built once, on the first call. The callers fetch the text before their timed loop starts, so
    // building it is not measured.
    static const MvString text = [] {
        std::string s;
        s.reserve(kTextBytes + 400);
        // The fixed seed gives the same number sequence on every run, which keeps results
        // comparable.
        std::mt19937 random(3);
        char block[400];
        for (int i = 0; s.size() < kTextBytes; ++i) {
            // snprintf returns the length without the terminator, and that many bytes are
            // appended, so the buffer must be longer than the longest entry. An entry takes about
            // 268 bytes, which makes some 39,000 profiles.
            const int n = std::snprintf(block, sizeof block,
                "Profile%05d = \"/usr/share/color/icc/Vendor %d/Profile %d.icc\"\r\n"
                "{\r\n"
                "\tDescription = \"Printer profile %d, coated paper\"\r\n"
                "\tClass = prtr\r\n"
                "\tColorSpace = CMYK\r\n"
                "\tPCS = \"Lab \"\r\n"
                "\tSize = %u\r\n"
                "\tModified = 2023-05-%02d 10:%02d:00\r\n"
                "\tMD5 = %08X%08X%08X%08X\r\n"
                "}\r\n",
                i, i % 17, i, i, unsigned(random() % 4000000), 1 + i % 28, i % 60, unsigned(random()),
                unsigned(random()), unsigned(random()), unsigned(random()));
            s.append(block, size_t(n));
        }
        return MvString(s.data(), int(s.size()));
    }();
    return text;
}

// One level of thousands of plain entries.
const MvString& FlatText()
{
    static const MvString text = [] {
        std::string s;
        s.reserve(kTextBytes + 100);
        char line[100];
        for (int i = 0; s.size() < kTextBytes; ++i) {
            // About 44 bytes a line, so some 236,500 keys end up on a single level.
            const int n = std::snprintf(line, sizeof line, "Key%07d = value text %d with blanks\r\n", i, i * 7);
            s.append(line, size_t(n));
        }
        return MvString(s.data(), int(s.size()));
    }();
    return text;
}

// The database is new in each pass, so its construction and destruction count towards the time as
// well as the parse.
void Parse(benchmark::State& state, const MvString& text)
{
    for (auto _ : state) {
        MvDataBase db;
        db.Parse(text);
        benchmark::DoNotOptimize(db.GetCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.GetLength());
}

// Parses once outside the timing, then serialises the same database in each pass. The rate is
// based on the length of the source text, not of the written one.
void Write(benchmark::State& state, const MvString& text)
{
    MvDataBase db;
    db.Parse(text);
    for (auto _ : state) {
        const MvString written = db.ToString();
        benchmark::DoNotOptimize(written.GetLength());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.GetLength());
}

void BM_ParseProfileList(benchmark::State& state) { Parse(state, ProfileListText()); }
void BM_WriteProfileList(benchmark::State& state) { Write(state, ProfileListText()); }
void BM_ParseFlat(benchmark::State& state) { Parse(state, FlatText()); }
void BM_WriteFlat(benchmark::State& state) { Write(state, FlatText()); }

// Every profile found again by key, as a reader of the cache does after loading it.
void BM_LookupEveryProfile(benchmark::State& state)
{
    MvDataBase db;
    db.Parse(ProfileListText());
    const int count = db.GetCount();
    MvString keys[64];
    // The multiplier scatters the 64 picks over the whole list instead of taking neighbours. 63 x
    // 2654435761 is about 1.7e11, hence the 64-bit product; count must not be 0.
    for (int i = 0; i < 64; ++i)
        keys[i] = db.GetKeyAt(int(uint64_t(i) * 2654435761u % uint64_t(count)));
    for (auto _ : state) {
        // One item covers joining the path, such as "Profile00000/Class", as well as the lookup of
        // a key inside that profile's block.
        for (const MvString& key : keys)
            benchmark::DoNotOptimize(db.GetString(MvString(key) + "/Class", MvString()).GetLength());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 64);
    state.counters["entries"] = count;
}

// Replacing merge of a whole level into a copy of it: one key lookup per entry.
void BM_MergeFlat(benchmark::State& state)
{
    MvDataBase source;
    source.Parse(FlatText());
    for (auto _ : state) {
        // The copy is made inside the timed loop, because each merge needs a fresh target, so the
        // rate covers copy and merge together.
        MvDataBase target(source);
        target.Merge(&source, false, false);
        benchmark::DoNotOptimize(target.GetCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * source.GetCount());
}

}  // namespace

BENCHMARK(BM_ParseProfileList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteProfileList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupEveryProfile);
BENCHMARK(BM_MergeFlat)->Unit(benchmark::kMillisecond);
