// The stand-in application library as a front end meets it: a CallApp round trip with
// one reply, FOGRA39L.ti3 (1,617 patches) opened (6), listed (5504) and shown (the view's
// 3011) in the data editor's default mode; the comparison of two 1,617-patch sets, a TVI
// page and a reference-profile comparison of the default mode; and the same round trip
// and a point-cloud reply through the binding and the bus to 200 registered objects; each
// tool of the data editor on those sets, the CIE conversion on a synthetic spectral set of
// as many patches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvMath/MvMatrix.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "QuorvexLoader.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";
constexpr const char* kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

uint64_t gLastParam = 0;
uint64_t gCompareId = 0; // Param of the last 3030 reply
uint64_t gViewId = 0;    // Param of the last 5608 reply
size_t gTextBytes = 0;
int gErrors = 0; // error boxes (1002) asked for
int gInfos = 0; // texts of the proof dialog's info line (5621)
bool gDone = false; // a progress report (5495) of the full gauge, 1000
constexpr uint64_t kNoProfile = ~uint64_t(0); // 5591 Param -1: no reference

uint32_t Receive(int32_t id, uint64_t, const char* text, uint64_t param, uint64_t)
{
    gLastParam = param;
    if (id == 3030)
        gCompareId = param;
    if (id == 5608)
        gViewId = param;
    if (id == 1002)
        ++gErrors;
    if (id == 5621)
        ++gInfos;
    if (id == 5495 && param == 1000)
        gDone = true;
    gTextBytes += text ? std::char_traits<char>::length(text) : 0;
    return 0;
}

const QuorvexLibrary& Lib()
{
    static const QuorvexLibrary& library = []() -> const QuorvexLibrary& {
        // Settings of the benchmark stay out of the user's folders.
        setenv("XDG_CONFIG_HOME", "/tmp/mv-quorvex-bench", 1);
        const QuorvexLibrary& l = QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
        l.SetUICommFunc(Receive);
        return l;
    }();
    return library;
}

void BM_CallAppRoundTrip(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    l.AppInit("Quillon8");
    for (auto _ : state)
        l.CallApp(1013, 0, "UpdateCheck/UpdateIntervalEnabled", 0, ~uint64_t(0));
    l.AppDeInit();
}
BENCHMARK(BM_CallAppRoundTrip);

void BM_OpenListShowFogra39(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    for (auto _ : state) {
        l.AppInit("Quillon8");
        l.CallApp(5482, 0, "", 0, 0);
        const uint64_t main = gLastParam;
        gTextBytes = 0;
        l.CallApp(6, 0, kFogra39, 0, 0);
        l.CallApp(5504, 0, "", 0, 0);
        l.CallApp(3010, 0, "", 0, main);
        l.CallApp(5488, 0, "FOGRA39L.ti3", 0, 0);
        benchmark::DoNotOptimize(gTextBytes);
        l.AppDeInit();
    }
}
BENCHMARK(BM_OpenListShowFogra39)->Unit(benchmark::kMillisecond);

// The default mode with FOGRA39L.ti3 and FOGRA40L.ti3 open, the second one shown in a view.
uint64_t OpenTwoSets(const QuorvexLibrary& l)
{
    l.AppInit("Quillon8");
    l.CallApp(5482, 0, "", 0, 0);
    const uint64_t main = gLastParam;
    l.CallApp(6, 0, kFogra39, 0, 0);
    l.CallApp(6, 0, kFogra40, 0, 0);
    l.CallApp(5504, 0, "", 0, 0);
    return main;
}

// A new pick in the comparison window: both grids, 1,617 colour differences (dE2000) and
// their statistics.
void BM_CompareTwoSets(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    const uint64_t main = OpenTwoSets(l);
    l.CallApp(3030, 0, "", 0, main);
    const uint64_t window = gCompareId;
    l.CallApp(3038, 2, "DeltaE-2000", 2, window);
    int64_t sample = 0;
    for (auto _ : state) {
        gTextBytes = 0;
        l.CallApp(3036, 0, "", uint64_t(sample), window);
        sample = 1 - sample;
        if (gTextBytes < 2 * 1617 * 48)
            state.SkipWithError("no patches and statistics came back");
    }
    l.AppDeInit();
}
BENCHMARK(BM_CompareTwoSets)->Unit(benchmark::kMillisecond);

// The two sets open and a view on the second one: the view's comm id.
uint64_t OpenView(const QuorvexLibrary& l)
{
    l.CallApp(3010, 0, "", 0, OpenTwoSets(l));
    return gViewId;
}

// The TVI page: the channel record and the curves of the four inks.
void BM_TviPage(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    const uint64_t view = OpenView(l);
    for (auto _ : state) {
        gTextBytes = 0;
        l.CallApp(5568, 0, "", 0x8000, view);
        l.CallApp(5575, 1, "0|1|2|3|", 0x8000, view);
        if (gTextBytes < 400)
            state.SkipWithError("no curves came back");
    }
    l.AppDeInit();
}
BENCHMARK(BM_TviPage)->Unit(benchmark::kMillisecond);

// A reference profile chosen: the profile read, its colours for 1,617 device values and
// their differences (dE2000) from the set's.
void BM_ProfileComparison(benchmark::State& state)
{
    const QuorvexLibrary& l = Lib();
    const uint64_t view = OpenView(l);
    for (auto _ : state) {
        gTextBytes = 0;
        l.CallApp(5591, 0, kCmykProfile, 1, view);
        if (gTextBytes == 0)
            state.SkipWithError("no difference came back");
        state.PauseTiming();
        l.CallApp(5591, 0, "", kNoProfile, view);
        state.ResumeTiming();
    }
    l.AppDeInit();
}
BENCHMARK(BM_ProfileComparison)->Unit(benchmark::kMillisecond);

// The bus behind the binding: every reply visits all registered objects.
class Listener : public MvCommObject {
public:
    explicit Listener(uint64_t id) : MvCommObject(id, true) { }
    void HandleMessage(const MvAppMessage& m) override { bytes += m.Text.GetLength(); }
    int64_t bytes = 0;
};

void BindStandIn()
{
    static const bool bound = [] {
        Lib();
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        InstallUIHandler(HandleUiCall);
        return IsAppLibraryLoaded();
    }();
    if (!bound)
        std::abort();
}

void BM_RoundTripTo200Objects(benchmark::State& state)
{
    BindStandIn();
    CallAppInit("Quillon8");
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>(i % 2 ? ~uint64_t(0) : uint64_t(5000 + i)));
    MvCommObject sender(~uint64_t(0));
    const MvAppMessage request(1013, ~uint64_t(0), 0, "UpdateCheck/UpdateIntervalEnabled", 0);
    for (auto _ : state)
        sender.SendToApp(request);
    listeners.clear();
    CallAppDeInit();
}
BENCHMARK(BM_RoundTripTo200Objects);

// The library's call into the front end with a 100,000-point cloud (24 bytes a point as
// hexadecimal text, 4.8 MB): one copy into the record, shared by 200 receivers.
void BM_PointCloudReplyShared(benchmark::State& state)
{
    BindStandIn();
    const std::string cloud(4800000, 'A');
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>(21));
    for (auto _ : state)
        ForwardCallUI(3011, 0, cloud.c_str(), 0, 21);
    state.SetBytesProcessed(state.iterations() * int64_t(cloud.size()));
    if (listeners.front()->bytes != int64_t(state.iterations()) * int64_t(cloud.size()))
        state.SkipWithError("a receiver missed the cloud");
    listeners.clear();
}
BENCHMARK(BM_PointCloudReplyShared)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Where the benchmark writes its files.
const std::string& Folder()
{
    static const std::string folder = [] {
        std::filesystem::create_directories("/tmp/mv-quorvex-bench");
        return std::string("/tmp/mv-quorvex-bench/");
    }();
    return folder;
}

// A chart of 1,617 patches with 36-band reflectance spectra (the Debian charts have none):
// FOGRA39L.ti3's device values, for each patch the library's three-band basis weighted by
// the RGB of its Lab (0.02 to 0.95, smooth spectra of the patch's hue and lightness), and
// the Lab of those spectra under D50 by the library's CIE transform. Written once as CGATS.
const std::string& SpectralSet()
{
    static const std::string path = [] {
        MvFileSpec source;
        source.SetPath(kFogra39);
        const MvColorChart fogra(source);
        MvMatrix rgb = ColorConvert(MvColorType::RGB, fogra.GetDataSetByType(MvColorType::Lab));
        const double white = MvColors::RGBWhite()[0];
        for (int k = 0; k < rgb.GetRows(); ++k)
            for (int p = 0; p < rgb.GetCols(); ++p)
                rgb.GetValueRef(k, p) = std::clamp(rgb(k, p) / white, 0.02, 0.95);
        rgb.SetColorType(0);
        MvMatrix spectra = Transpose(GetThreeBandBasis()) * rgb;
        spectra.SetColorType(MvColorType::Reflectance);
        MvCIETrafo trafo(MvColorType::Reflectance, MvColorType::Lab);
        MvColorChart chart;
        chart.AddDataSet(fogra.GetDataSetByType(MvColorType::CMYK), 0);
        chart.AddDataSet(spectra, 0);
        chart.AddDataSet(trafo.ConvertMatrix(MvColorType::Lab, spectra), 0);
        const std::string written = Folder() + "Spectral1617.txt";
        MvFileSpec file;
        file.SetPath(written.c_str());
        chart.WriteFile(file);
        return written;
    }();
    return path;
}

// The data editor's tools on FOGRA39L.ti3 and FOGRA40L.ti3 (1,617 patches each; a tool of
// one set takes the last one) in the default mode, each start message as its dialog sends
// it; the CIE conversion on the spectral set opened third. A set a tool adds is deleted
// again outside the timing. A tool the library cannot do answers with its box (its text
// looked up first), the proof evaluation with its dialog's info line.
enum class Answer { Done, Box, Info };
struct ToolRun {
    int32_t id;
    const char* record;
    bool addsSet;
    Answer answer = Answer::Done;
    bool spectral = false;
};

void BM_Tool(benchmark::State& state, ToolRun run)
{
    const QuorvexLibrary& l = Lib();
    const std::string spectral = run.spectral ? SpectralSet() : std::string();
    const uint64_t main = OpenTwoSets(l);
    if (run.spectral) {
        l.CallApp(6, 0, spectral.c_str(), 0, main);
        l.CallApp(5504, 0, "", 0, main);
    }
    std::string text = run.record;
    for (size_t at; (at = text.find("<folder>")) != std::string::npos;)
        text.replace(at, 8, Folder());
    for (auto _ : state) {
        gErrors = gInfos = 0;
        gDone = false;
        l.CallApp(run.id, 0, text.c_str(), 0, main);
        const bool answered = run.answer == Answer::Done ? gDone && gErrors == 0
            : run.answer == Answer::Box                  ? gErrors == 1
                                                         : gInfos == 1 && gErrors == 0;
        if (!answered)
            state.SkipWithError("the tool failed or did not answer as expected");
        if (run.addsSet) {
            state.PauseTiming();
            l.CallApp(5520, 0, "DeleteFileNames = 2\r\n", 0, main);
            state.ResumeTiming();
        }
    }
    l.AppDeInit();
}
BENCHMARK_CAPTURE(BM_Tool, Averaging, ToolRun{5533, "AveragingMode = 0\r\nAveragingRemoveRedundancies = true\r\n", true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, Redundancies, ToolRun{5521, "RedundancyMode = 2\r\nRedundancyRemove = false\r\n", false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, Combine, ToolRun{5534, "Mode = 0\r\n", true})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, IccTransformation,
    ToolRun{5536, "Active0 = true\r\nProfile0 = /usr/share/color/icc/ghostscript/default_cmyk.icc\r\nRI0 = 1\r\n", true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, IccTransformationTwoProfiles,
    ToolRun{5536,
        "Active0 = true\r\nProfile0 = /usr/share/color/icc/ghostscript/default_cmyk.icc\r\nRI0 = 1\r\n"
        "Active1 = true\r\nProfile1 = /usr/share/color/icc/ghostscript/srgb.icc\r\nRI1 = 0\r\n",
        true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, CieConversionD65,
    ToolRun{5537, "Mode = 1\r\nValue = \r\nObserver = 0\r\n", false, Answer::Done, true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, CieConversion7500K,
    ToolRun{5537, "Mode = 4\r\nValue = 7500 Kelvin\r\nObserver = 0\r\n", false, Answer::Done, true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, WhiteAndBlackCorrection,
    ToolRun{5524, "WhiteMode = 1\r\nWhiteColorSpace = 1281450528\r\nWhiteColor = 96 0 -2\r\nBlackColor = 12 0 0\r\n",
        false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, BlackCorrection, ToolRun{5538, "BlackOverprintMode = Neutral\r\n", false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, Rescale, ToolRun{5527, "RescaleFile = FOGRA39L.ti3\r\nRescaleProfile = \r\n", false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, PatchLayout, ToolRun{5501, "Width = 49\r\nHeight = 33\r\n", false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, ExportChartTiff, ToolRun{5509, "Dst = \"<folder>Chart.tif\"\r\n", false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, ExportChartCgats, ToolRun{5509, "Dst = \"<folder>Chart.txt\"\r\n", false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, ExportCxFX4,
    ToolRun{5516, "Name = \"<folder>Chart.cxf\"\r\nRemoveRedundantPatches = true\r\n", false})
    ->Unit(benchmark::kMillisecond);
// The tools the library cannot do, each answered with its box.
BENCHMARK_CAPTURE(BM_Tool, AutomaticProcessing, ToolRun{5500, "", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, Correction, ToolRun{5522, "", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, Smoothing, ToolRun{5523, "", false, Answer::Box});
BENCHMARK_CAPTURE(
    BM_Tool, OpticalBrightener, ToolRun{5525, "BrightenerAmount = 100\r\n", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, ToneValue, ToolRun{5526, "", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, CustomChart, ToolRun{5506, "", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, PatchesFromImage,
    ToolRun{5507, "PatchCount = 20\r\nAddCornerPoints = false\r\n", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, ColourEditor, ToolRun{5531, "", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, EmbedCxFX4, ToolRun{5517, "", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, Report, ToolRun{5518, "ReportFile = FOGRA40L_REPORT\r\n", false, Answer::Box});
BENCHMARK_CAPTURE(BM_Tool, ProofEvaluation, ToolRun{5519, "ProofMethod = 0\r\n", false, Answer::Info});

} // namespace
