// The overview of measurements filled with entries: a burst of 2313 messages, sized once
// at its end, against entries added one by one, each sizing every column. Run under a
// display (xvfb-run).
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvScanletMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxScanletExportDialog.h"

namespace {
constexpr uint64_t kMain = 4711;

std::vector<MvAppMessage> Entries(int count)
{
    std::vector<MvAppMessage> out;
    for (int i = 1; i <= count; ++i) {
        const std::string text = std::to_string(i) + "\n2024-05-03 10:20:30\n" + std::to_string(24 + i % 7)
            + " patches\nChart " + std::to_string(i) + ".txt\nDevice " + std::to_string(i % 3)
            + "\nReflectance\nMeasured";
        out.emplace_back(MvScMeasuredEntry, kMain, 0, text.c_str(), 0);
    }
    return out;
}

// burst: the entries arrive as the library's messages and the burst ends at the next idle
// time; otherwise each is added on its own.
void Fill(benchmark::State& state, bool burst)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    const std::vector<MvAppMessage> entries = Entries(int(state.range(0)));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = new MvwxScanletExportDialog(frame, kMain, "Overview", MvScExport::kControllerOptions);
        state.ResumeTiming();
        for (const MvAppMessage& entry : entries) {
            if (burst)
                dialog->HandleMessage(entry);
            else
                dialog->AddEntry(entry, true);
        }
        wxTheApp->ProcessPendingEvents();
        benchmark::DoNotOptimize(dialog->GetGrid()->GetNumberRows());
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
    frame->Destroy();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OverviewBurst(benchmark::State& state)
{
    Fill(state, true);
}
void BM_OverviewEntryByEntry(benchmark::State& state)
{
    Fill(state, false);
}

BENCHMARK(BM_OverviewBurst)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewEntryByEntry)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
