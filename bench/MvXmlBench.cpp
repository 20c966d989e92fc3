// CGATS-XML through the XML document holder on a 10,000-patch document of 45 fields
// (id, name, CMYK, Lab, 36 spectral bands): TinyXML's own parse, the holder's parse
// (input checks plus the same parse), reading the chart out of the parsed document, and
// xmllint --noout on the same file as a reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <tinyxml.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvColor/Science/MvColors.h"

namespace {

constexpr int kPatches = 10000;

// The document text, built once by the chart writer.
const MvString& DocumentText()
{
    // Built on the first call and kept, with a fixed seed, so the parsers and the file written for
    // xmllint work on the same text.
    static const MvString text = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // Channels are rows and patches are columns, hence GetValueRef(c, p). The rows add up with
        // the two patch fields to 4 + 3 + 36 + 2 = 45 fields.
        MvMatrix cmyk(4, kPatches, MvColorType::CMYK);
        MvMatrix lab(3, kPatches, MvColorType::Lab);
        MvMatrix refl(36, kPatches, MvColorType::Reflectance);
        MvColorChart chart;
        for (int p = 0; p < kPatches; ++p) {
            for (int c = 0; c < 4; ++c)
                cmyk.GetValueRef(c, p) = 100 * u(random);
            // L runs from 0 to 100, while a and b are shifted to -50 to 50: a random 0.25 gives 25
            // for L and -25 for a or b.
            for (int c = 0; c < 3; ++c)
                lab.GetValueRef(c, p) = 100 * u(random) - (c ? 50 : 0);
            for (int c = 0; c < 36; ++c)
                refl.GetValueRef(c, p) = u(random);
            // Ids and names count from 1 while the patch index counts from 0, so patch 0 gets id 1
            // and name P1.
            chart.GetInfo().SetPatchField(p, MvPatchField::SampleId, MvString().SetInt(p + 1));
            chart.GetInfo().SetPatchField(p, MvPatchField::SampleName, MvString::Format("P%d", p + 1));
        }
        chart.AddDataSet(cmyk, 0);
        chart.AddDataSet(lab, 0);
        chart.AddDataSet(refl, 0);
        MvTinyXMLWriter holder;
        chart.WriteCGATSXML(holder);
        return holder.ToString();
    }();
    return text;
}

const std::string& DocumentFile()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "mv-bench-cgats-10000.xml").string();
        // Binary mode writes the text without line end translation. The fixed name means a later
        // run overwrites the file, which stays in the temporary folder afterwards.
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(DocumentText().c_str(), 1, size_t(DocumentText().GetLength()), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_TinyXmlParse(benchmark::State& state)
{
    const MvString& text = DocumentText();
    for (auto _ : state) {
        // The document lives inside the loop, so building and freeing its node tree is part of the
        // time, as it is for the holder in BM_HolderParse.
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        benchmark::DoNotOptimize(doc.FirstChildElement());
    }
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);

void BM_HolderParse(benchmark::State& state)
{
    const MvString& text = DocumentText();
    for (auto _ : state) {
        MvTinyXMLWriter holder;
        holder.Parse(text);
        benchmark::DoNotOptimize(holder.GetRootElement());
    }
}
BENCHMARK(BM_HolderParse)->Unit(benchmark::kMillisecond);

void BM_ReadChartFromDocument(benchmark::State& state)
{
    // Parsed once outside the loop, so the timing covers reading the chart and not the XML parse.
    MvTinyXMLWriter holder;
    holder.Parse(DocumentText());
    for (auto _ : state) {
        MvColorChart chart;
        chart.ReadCGATSXML(holder);
        benchmark::DoNotOptimize(chart.GetDataSetCount());
    }
}
BENCHMARK(BM_ReadChartFromDocument)->Unit(benchmark::kMillisecond);

void BM_XmlLintReference(benchmark::State& state)
{
    // Fetching the path here writes the file before timing starts. The quotes keep a path with
    // spaces in one piece for the shell, and xmllint must be on the search path.
    const std::string command = "xmllint --noout '" + DocumentFile() + "'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
// The work happens in a child process, whose CPU time is not counted as this process's own, so
// wall clock time is used.
BENCHMARK(BM_XmlLintReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
