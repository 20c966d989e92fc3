// The averaging dialog opened and localised over a string file of 2,000 keys: every
// caption goes through the string database's hashed lookup. Run under a display
// (xvfb-run).
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvLanguage/MvLanguage.h"
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"

namespace {
// 2,000 entries: the dialog's own keys among filler keys.
std::string StringFile()
{
    std::string out = "_DBInfo =\n{\n\tLanguage = eng\n}\n";
    const char* own[] = {"AveragingInfo", "AveragingMethodInfo", "AveragingAutoCap", "AveragingArithmeticCap",
        "AveragingMedianCap", "AveragingWeightedCap", "AveragingRedundanciesCap", "Start"};
    for (const char* key : own)
        out += std::string(key) + " =\n{\n\teng = \"Text of " + key + "\"\n}\n";
    for (int i = int(std::size(own)); i < 2000; ++i)
        out += "FillerKey" + std::to_string(i) + " =\n{\n\teng = \"Filler text " + std::to_string(i)
            + "\"\n}\n";
    return out;
}

void BM_OpenAndLocaliseAverageDlg(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    MvLanguage::Get()->LoadText(StringFile().c_str(), true);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    for (auto _ : state) {
        auto* dialog = new MvwxAverageDlg(4711, frame, "Averaging");
        benchmark::DoNotOptimize(dialog);
        delete dialog;
    }
    frame->Destroy();
    MvLanguage::DestroyInstance();
}
BENCHMARK(BM_OpenAndLocaliseAverageDlg)->Unit(benchmark::kMillisecond);

} // namespace
