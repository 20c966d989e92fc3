// PDF names and dictionaries: interning against a plain hash-map interning loop, and
// key lookups in a dictionary of 100 keys.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFNames.h"
#include "MvPDF/PDFObj.h"

namespace {

constexpr int kNameCount = 1000000;

// A name stream as a parser meets it: mostly built-in keys and a few thousand names of
// the file's own (resource names, font names), repeated.
const std::vector<std::string>& NameStream()
{
    static const std::vector<std::string> names = [] {
        static const char* builtins[] = {"Type", "Length", "Filter", "Subtype", "Resources", "Font", "XObject",
            "ColorSpace", "Width", "Height", "BitsPerComponent", "MediaBox", "Contents", "Parent", "Kids"};
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, 99);
        std::uniform_int_distribution<int> own(0, 4999);
        std::vector<std::string> v;
        v.reserve(kNameCount);
        for (int i = 0; i < kNameCount; ++i) {
            const int p = pick(random);
            if (p < 60)
                v.emplace_back(builtins[p % 15]);
            else
                v.emplace_back("R" + std::to_string(own(random)) + "_Image");
        }
        return v;
    }();
    return names;
}

void BM_PDFNameIntern(benchmark::State& state)
{
    const auto& names = NameStream();
    for (auto _ : state) {
        MvObjectPtr<PDFNameContext> context;
        context.Adopt(new PDFNameContext);
        uintptr_t sum = 0;
        for (const std::string& n : names)
            sum += uintptr_t(PDFNameContext::Intern(n.data(), int(n.size()), context.Get()));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_PDFNameIntern)->Unit(benchmark::kMillisecond);

// The yardstick: interning into a std::unordered_map keyed by std::string.
void BM_UnorderedMapIntern(benchmark::State& state)
{
    const auto& names = NameStream();
    for (auto _ : state) {
        std::unordered_map<std::string, int> table;
        uintptr_t sum = 0;
        for (const std::string& n : names) {
            auto [it, added] = table.try_emplace(std::string(n.data(), n.size()), int(table.size()));
            sum += uintptr_t(&it->first);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNameCount);
}
BENCHMARK(BM_UnorderedMapIntern)->Unit(benchmark::kMillisecond);

void BM_PDFDictLookup100(benchmark::State& state)
{
    const PDFObj dict = PDFObj::MakeDict(0, true);
    std::vector<PDFName> keys;
    for (int i = 0; i < 100; ++i) {
        keys.push_back(PDFNameContext::Intern(MvString::Format("Key%02d", (i * 37) % 100), nullptr));
        dict.SetDictEntry(keys.back(), PDFObj(i));
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (PDFName k : keys)
            sum += dict.GetDictEntry(k).GetInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_PDFDictLookup100);

}  // namespace
