// Readers of outside input on inputs of the shapes that once took quadratic time, from
// 10 KB to 10 MB: a CGATS field list of many names, many CGATS tables, a sectioned (mif)
// text of many samples, swatch (aco) files of many colours, and an XML document of many
// elements. Each prints its time per input byte (s_per_byte), which stays flat when the
// reader's cost grows linearly with its input. The *_Versus* cases read the same text
// beside a peer (Little CMS 2's cmsIT8LoadFromMem, TinyXML's own parse) and print the
// ratio (above 1: ours faster); Little CMS takes fewer than 32,767 fields and 256 tables,
// so its cases stop where it refuses the input or reads only part of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tinyxml.h>

#if MV_BENCH_LCMS2
#include <lcms2.h>
#endif

#include "MvBenchVersus.h"
#include "MvColor/ChartFiles/MvColorDataCache.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"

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

// One table whose field list is CMYK and then unknown names, one value each. The counts
// are declared: Little CMS needs them.
std::string FieldList(int64_t bytes)
{
    const int64_t fields = std::max<int64_t>(1, (bytes - 160) / 9);
    std::string names = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    std::string row = "1 10 20 30 40";
    for (int64_t i = 0; i < fields; ++i) {
        names += " X" + std::to_string(100000 + i % 900000);
        row += " 0";
    }
    return "CGATS.17\nNUMBER_OF_FIELDS " + std::to_string(fields + 5) + "\nBEGIN_DATA_FORMAT\n" + names +
           "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n" + row + "\nEND_DATA\n";
}

// tables tables of Lab rows, about bytes bytes in all.
std::string LabTables(int64_t bytes, int tables)
{
    const std::string row = "1 95.00 0.00 -2.00\n";
    const int64_t rows = std::max<int64_t>(1, (bytes / tables - 150) / int64_t(row.size()));
    std::string table = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                        "END_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(rows) + "\nBEGIN_DATA\n";
    for (int64_t r = 0; r < rows; ++r)
        table += row;
    table += "END_DATA\n";
    std::string text;
    for (int t = 0; t < tables; ++t)
        text += table;
    return text;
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

// Every table of the text read, as a chart's data sets.
int ReadAllTables(const MvString& text)
{
    MvColorDataHandle handle;
    handle.LoadText(text);
    int values = 0;
    const int count = handle.GetData()->GetDataSetCount();
    for (int t = 0; t < count; ++t) {
        MvColorChartInfo info;
        for (const MvMatrix& m : handle.GetDataSetAt(t, info, 0))
            values += m.GetRows() * m.GetCols();
    }
    return values;
}

// Ours beside the peer on the same input; items are bytes, so M/s are megabytes per second.
template <class Ours, class Peer>
void Versus(benchmark::State& state, const std::string& input, Ours ours, Peer peer)
{
    const MvString text(input.data(), int(input.size()));
    MvBenchVersus(state, int64_t(input.size()), [&] { benchmark::DoNotOptimize(ours(text)); },
        [&] { benchmark::DoNotOptimize(peer(input)); });
    state.counters["bytes"] = double(input.size());
}

void BM_XmlElements_VersusTinyXml(benchmark::State& state)
{
    Versus(state, XmlDocument(state.range(0)),
        [](const MvString& text) {
            MvTinyXMLWriter holder;
            holder.Parse(text);
            return holder.GetRootElement() != nullptr;
        },
        [](const std::string& text) {
            TiXmlDocument document;
            document.Parse(text.c_str());
            return document.RootElement() != nullptr;
        });
}

#if MV_BENCH_LCMS2
int LcmsLoad(const std::string& text)
{
    cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, text.data(), cmsUInt32Number(text.size()));
    if (!it8) {
        std::fprintf(stderr, "Little CMS refused the input\n");
        std::abort();
    }
    const int tables = int(cmsIT8TableCount(it8));
    cmsIT8Free(it8);
    return tables;
}

void BM_CgatsFieldList_VersusLcms2(benchmark::State& state)
{
    Versus(state, FieldList(state.range(0)),
        [](const MvString& text) {
            MvColorChart chart;
            chart.ReadText(text, 1);
            return chart.GetDataSetCount();
        },
        LcmsLoad);
}

void BM_CgatsTables_VersusLcms2(benchmark::State& state)
{
    Versus(state, LabTables(state.range(0), 200), ReadAllTables, LcmsLoad);
}
#endif

}  // namespace

BENCHMARK(BM_CgatsFieldList)->Apply(Sizes);
BENCHMARK(BM_CgatsManyTables)->Apply(Sizes);
BENCHMARK(BM_SectionedText)->Apply(Sizes);
BENCHMARK(BM_Swatches)->Apply(Sizes);
BENCHMARK(BM_XmlElements)->Apply(Sizes);
BENCHMARK(BM_XmlElements_VersusTinyXml)->Apply(Sizes)->UseManualTime();
#if MV_BENCH_LCMS2
// 10 and 100 KB: beyond, the list passes Little CMS's field limit.
BENCHMARK(BM_CgatsFieldList_VersusLcms2)->Arg(10 << 10)->Arg(100 << 10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgatsTables_VersusLcms2)->Apply(Sizes)->UseManualTime();
#endif
