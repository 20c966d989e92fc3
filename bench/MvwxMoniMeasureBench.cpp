// One step of a monitor measuring run: the library's 4103 on a shown monitor dialog,
// painted on screen before the call returns (the full-screen pane at 1920 x 1080, the
// windowed spot at 400 x 400). Run under a display (xvfb-run).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvScanletMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxMeasurePane.h"
#include "MvwxMoniMeasureDlg.h"

namespace {
constexpr uint64_t kMoni = 5100;

void Step(benchmark::State& state, bool full)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    MvwxMoniMeasureBaseDlg* dialog = full ? static_cast<MvwxMoniMeasureBaseDlg*>(new MvwxMoniMeasureFullDlg(frame, kMoni))
                                          : new MvwxMoniMeasureDlg(frame, kMoni);
    if (full)
        dialog->SetSize(0, 0, 1920, 1080);
    dialog->Show();
    dialog->Layout();
    wxTheApp->ProcessPendingEvents();
    int step = 0;
    for (auto _ : state) {
        const std::string rgb = std::to_string(step & 255) + " " + std::to_string((step * 7) & 255) + " 128";
        dialog->HandleMessage(MvAppMessage(MvScMonitorColour, kMoni, 0, rgb.c_str(), 0));
        benchmark::DoNotOptimize(dialog->measurePane->patchColour.Red());
        ++step;
    }
    state.counters["pane_w"] = dialog->measurePane->GetSize().x;
    state.counters["pane_h"] = dialog->measurePane->GetSize().y;
    dialog->Destroy();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void BM_MonitorStepFullScreen(benchmark::State& state)
{
    Step(state, true);
}
void BM_MonitorStepWindowed(benchmark::State& state)
{
    Step(state, false);
}

BENCHMARK(BM_MonitorStepFullScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorStepWindowed)->Unit(benchmark::kMillisecond);

} // namespace
