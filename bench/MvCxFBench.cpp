// Loading generated CxF3 documents (every object with a 36-band reflectance spectrum
// and Lab values): the objects alone through the holder (20,000 objects at most 2.2
// times 10,000), and whole files through the chart's file constructor (10,000 objects in
// about a second, at most 2.2 times 5,000). ASE swatch files of 10,000 and 20,000
// swatches are read and written in linear time. Writing a spectral chart of 10,000
// patches as CxF should cost at most 2.2 times 5,000 patches.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "Mvio/MvFile.h"

namespace {

// Generates chart data in memory and times its passage through the CxF and ASE readers and
// writers. Document builds the XML text that is parsed directly or, through DocumentFile, saved
// and loaded as a chart. Swatches feeds both ASE directions, the read benchmark first writing its
// own bytes, while SpectralChart supplies the CxF writer. Inputs are prepared before the timed
// loops, and registering two sizes per benchmark lets the growth in time be read off.
const MvString& Document(int objects)
{
    static MvString texts[3];
    // Sizes map to slots by range: 5000 uses slot 0, 10000 slot 1 and 20000 slot 2. A slot keeps
    // the first text built for it, so a range can serve one size; a new size in an occupied range
    // needs its own slot.
    MvString& text = texts[objects > 10000 ? 2 : objects > 5000 ? 1 : 0];
    if (!text.IsEmpty())
        return text;
    // The fixed seed makes the values repeat from run to run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF "
                      "xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                      "<cc:Resources><cc:ObjectCollection>\n";
    // The longest use is the Lab line: 39 characters of tags, three numbers of up to 6 characters
    // such as -50.00 and the terminator make 58. Longer tags or more decimals need a larger
    // buffer.
    char buffer[64];
    for (int k = 0; k < objects; ++k) {
        doc += "<cc:Object ObjectType=\"Target\" Name=\"P" + std::to_string(k) + "\" Id=\""
            + std::to_string(k)
            + "\"><cc:ColorValues><cc:ReflectanceSpectrum ColorSpecification=\"CS1\" StartWL=\"380\">";
        for (int w = 0; w < 36; ++w) {
            std::snprintf(buffer, sizeof buffer, "%.4f ", u(random));
            doc += buffer;
        }
        // L covers 0 to 100, while A and B are shifted to -50 to 50; a draw of 0.25 gives 25 for L
        // and -25 for A or B.
        std::snprintf(buffer, sizeof buffer, "<cc:L>%.2f</cc:L><cc:A>%.2f</cc:A><cc:B>%.2f</cc:B>",
            100 * u(random), 100 * u(random) - 50, 100 * u(random) - 50);
        doc += "</cc:ReflectanceSpectrum><cc:ColorCIELab ColorSpecification=\"CS1\">" + std::string(buffer)
            + "</cc:ColorCIELab></cc:ColorValues></cc:Object>\n";
    }
    // The specification follows the objects that refer to it by the id CS1. Starting at 380 in
    // steps of 10, the 36 bands end at 730.
    doc += "</cc:ObjectCollection><cc:ColorSpecificationCollection><cc:ColorSpecification "
           "Id=\"CS1\"><cc:MeasurementSpec>"
           "<cc:WavelengthRange StartWL=\"380\" "
           "Increment=\"10\"/><cc:Device><cc:DeviceIllumination>M0_Incandescent"
           "</cc:DeviceIllumination></cc:Device></cc:MeasurementSpec></cc:ColorSpecification>"
           "</cc:ColorSpecificationCollection></cc:Resources></cc:CxF>\n";
    text = MvString(doc.c_str(), int(doc.size()));
    return text;
}

void BM_CxFLoadObjects(benchmark::State& state)
{
    const MvString& text = Document(int(state.range(0)));
    for (auto _ : state) {
        // A fresh reader per iteration keeps objects from piling up, and the parse counts towards
        // the time.
        MvCxFReader reader;
        reader.GetDocument().Parse(text);
        // The specification table gets its one entry by hand, matching the single CS1 in the text,
        // before the objects are read.
        reader.GetSpecTable().specRecords.SetSize(1);
        reader.FindSections();
        reader.ReadObjects(nullptr);
        benchmark::DoNotOptimize(reader.GetObjects().GetSize());
    }
}
BENCHMARK(BM_CxFLoadObjects)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A file of the document in the temporary folder, written once per size.
std::string DocumentFile(int objects)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / ("MvCxFBench-" + std::to_string(objects) + ".cxf"))
              .string();
    // An existing file is used as it stands, so a change to Document takes effect here once the
    // old files are deleted from the temporary folder.
    if (!std::filesystem::exists(path)) {
        const MvString& text = Document(objects);
        MvFile out(MvFileSpec(MvString(path.c_str())));
        out.Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly);
        out.Write(text.c_str(), text.GetLength());
        // Closed before the path is returned, so that the chart opens a finished file.
        out.Close();
    }
    return path;
}

void BM_CxFChartFromFile(benchmark::State& state)
{
    // The file is created, if needed, ahead of the loop, which leaves opening and reading it in
    // the time.
    const MvFileSpec file(MvString(DocumentFile(int(state.range(0))).c_str()));
    for (auto _ : state) {
        MvColorChart chart(file);
        benchmark::DoNotOptimize(chart.GetDataSetCount());
    }
}
BENCHMARK(BM_CxFChartFromFile)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

MvColorChartRecord Swatches(int n)
{
    MvColorChartRecord record;
    MvMatrix lab(3, n, MvColorType::Lab);
    for (int i = 0; i < n; ++i) {
        // L rises evenly and stays below 100, while the other two cycle: with n = 10000, swatch
        // 2500 gets L 25, a 0 and b -10.
        lab.SetColumn(i, MvColors::MakeColor(MvColorType::Lab, 100.0 * i / n, i % 50, -(i % 30)));
        record.header.SetPatchField(i, MvPatchField::SampleName, MvString::Format("Swatch %d", i));
    }
    record.dataSets.Append(lab);
    return record;
}

void BM_ASEWrite(benchmark::State& state)
{
    const MvColorChartRecord record = Swatches(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteASEBytes(record).GetSize());
}
BENCHMARK(BM_ASEWrite)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ASERead(benchmark::State& state)
{
    const MvArray<uint8_t> bytes = WriteASEBytes(Swatches(int(state.range(0))));
    for (auto _ : state) {
        // A new record each time keeps the data sets of earlier reads from adding up.
        MvColorChartRecord record;
        ReadASEBytes(record, bytes.GetData(), bytes.GetSize());
        benchmark::DoNotOptimize(record.dataSets.GetSize());
    }
}
BENCHMARK(BM_ASERead)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A chart of n patches with a 36-band spectrum, Lab and CMYK each, named and numbered.
MvColorChart SpectralChart(int n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    MvMatrix refl(36, n, MvColorType::Reflectance);
    MvMatrix lab(3, n, MvColorType::Lab);
    MvMatrix cmyk(4, n, MvColorType::CMYK);
    MvColorChart chart;
    for (int p = 0; p < n; ++p) {
        MvVector r(36, MvColorType::Reflectance);
        for (int w = 0; w < 36; ++w)
            r[w] = u(random);
        refl.SetColumn(p, r);
        lab.SetColumn(p,
            MvColors::MakeColor(
                MvColorType::Lab, 100 * u(random), 50 - 100 * u(random), 50 - 100 * u(random)));
        MvVector c(4, MvColorType::CMYK);
        for (int k = 0; k < 4; ++k)
            c[k] = 100 * u(random);
        cmyk.SetColumn(p, c);
        // Ids and names count from 1 but the patch index from 0, so patch 0 is "1" and "Patch 1".
        chart.SetPatchField(MvPatchField::SampleId, p, MvString::Format("%d", p + 1));
        chart.SetPatchField(MvPatchField::SampleName, p, MvString::Format("Patch %d", p + 1));
    }
    // The three sets have n columns each, filled by the same index, so column p belongs to patch p
    // in every set.
    chart.AddDataSet(cmyk, 0);
    chart.AddDataSet(lab, 0);
    chart.AddDataSet(refl, 0);
    return chart;
}

void BM_CxFWriteChart(benchmark::State& state)
{
    const MvColorChart chart = SpectralChart(int(state.range(0)));
    for (auto _ : state) {
        MvCxFWriter writer(chart);
        writer.BuildDocument();
        // Serializing the finished document to text is timed together with building it.
        benchmark::DoNotOptimize(writer.GetDocument().ToString().GetLength());
    }
}
BENCHMARK(BM_CxFWriteChart)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
