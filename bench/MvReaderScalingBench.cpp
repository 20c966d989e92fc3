// Readers of outside input on inputs of the shapes that once took quadratic time, from
// 10 KB to 10 MB: a CGATS field list of many names, many CGATS tables, a sectioned (mif)
// text of many samples, swatch (aco) files of many colours, and an XML document of many
// elements. Each prints its time per input byte (s_per_byte), which stays flat when the
// reader's cost grows linearly with its input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "MvColor/MvColorCharts.h"
#include "MvColor/MvIT8Format.h"
#include "MvColor/MvTinyXMLWriter.h"

namespace {

// Repeats piece until the text holds about bytes bytes, between head and tail.
std::string Fill(const std::string& head, const std::string& piece, const std::string& tail, int64_t bytes)
{
    std::string text = head;
    const int64_t count = std::max<int64_t>(1, (bytes - int64_t(head.size() + tail.size())) / int64_t(piece.size()));
    text.reserve(size_t(int64_t(head.size() + tail.size()) + count * int64_t(piece.size())));
    for (int64_t i = 0; i < count; ++i)
        text += piece;
    return text + tail;
}

// One table whose field list is CMYK and then unknown names, one value each.
std::string FieldList(int64_t bytes)
{
    const int64_t fields = std::max<int64_t>(1, (bytes - 120) / 9);
    std::string names = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    std::string row = "1 10 20 30 40";
    for (int64_t i = 0; i < fields; ++i) {
        names += " X" + std::to_string(100000 + i % 900000);
        row += " 0";
    }
    return "CGATS.17\nBEGIN_DATA_FORMAT\n" + names + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + row + "\nEND_DATA\n";
}

std::string SectionedText(int64_t bytes)
{
    std::string values;
    for (int i = 0; i < 32; ++i)
        values += " " + std::to_string(i == 0 ? 7 : 40 + i);
    return Fill("", "[STANDARD]\nNAME=Sample\n[MEASUREMENT]\nANGL=" + values + "\n", "", bytes);
}

void BigEndian16(std::string& out, unsigned v)
{
    out += char(v >> 8);
    out += char(v & 0xFF);
}

// Version 1 and version 2 sections of the same colours, RGB and Lab mixed; the format
// holds at most 65,535 colours, so the largest files stay below 10 MB.
std::string Swatches(int64_t bytes)
{
    const int colors = int(std::min<int64_t>(65535, std::max<int64_t>(1, bytes / 38)));
    std::string out;
    for (unsigned version : {1u, 2u}) {
        BigEndian16(out, version);
        BigEndian16(out, unsigned(colors));
        for (int i = 0; i < colors; ++i) {
            BigEndian16(out, i % 2 ? 7 : 0);
            for (int k = 0; k < 4; ++k)
                BigEndian16(out, unsigned(i * 7 + k) & 0xFFFF);
            if (version == 2) {
                BigEndian16(out, 0);
                BigEndian16(out, 4);  // three units and the trailing zero
                for (unsigned unit : {unsigned('P'), unsigned('a'), unsigned('t'), 0u})
                    BigEndian16(out, unit);
            }
        }
    }
    return out;
}

std::string XmlDocument(int64_t bytes)
{
    return Fill("<?xml version=\"1.0\"?><r>", "<p id=\"a&amp;b\"><v>1.5</v><!-- c --></p>\n", "</r>", bytes);
}

// Times read over the input and reports the time per byte.
template <class Read>
void Run(benchmark::State& state, const std::string& input, Read read)
{
    const MvString text(input.data(), int(input.size()));
    for (auto _ : state)
        read(text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.counters["bytes"] = double(input.size());
    state.counters["s_per_byte"] = benchmark::Counter(
        double(input.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CgatsFieldList(benchmark::State& state)
{
    Run(state, FieldList(state.range(0)), [](const MvString& text) {
        MvColorChart chart;
        chart.ReadText(text, 1);
        benchmark::DoNotOptimize(chart.GetDataSetCount());
    });
}

void BM_CgatsManyTables(benchmark::State& state)
{
    Run(state, Fill("", "END_DATA\n", "", state.range(0)),
        [](const MvString& text) { benchmark::DoNotOptimize(SplitCgatsTables(text).names.GetSize()); });
}

void BM_SectionedText(benchmark::State& state)
{
    Run(state, SectionedText(state.range(0)), [](const MvString& text) {
        MvColorChart chart;
        chart.ReadSectionedTextString(text);
        benchmark::DoNotOptimize(chart.GetDataSetCount());
    });
}

void BM_Swatches(benchmark::State& state)
{
    Run(state, Swatches(state.range(0)), [](const MvString& bytes) {
        MvColorChart chart;
        chart.ReadACOBytes(bytes);
        benchmark::DoNotOptimize(chart.GetDataSetCount());
    });
}

void BM_XmlElements(benchmark::State& state)
{
    Run(state, XmlDocument(state.range(0)), [](const MvString& text) {
        MvTinyXMLWriter holder;
        holder.Parse(text);
        benchmark::DoNotOptimize(holder.GetRootElement());
    });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t bytes : {int64_t(10) << 10, int64_t(100) << 10, int64_t(1) << 20, int64_t(10) << 20})
        b->Arg(bytes);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_CgatsFieldList)->Apply(Sizes);
BENCHMARK(BM_CgatsManyTables)->Apply(Sizes);
BENCHMARK(BM_SectionedText)->Apply(Sizes);
BENCHMARK(BM_Swatches)->Apply(Sizes);
BENCHMARK(BM_XmlElements)->Apply(Sizes);
