// The filtered combo box: one filter keystroke over long lists, a seventh of the items
// shown and all of them; the complexity fit over the list lengths shows a rebuild that
// grows faster than the list. Run under a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "MvBenchToolkit.h"
#include "MvwxClasses/Foundation/MvwxControls.h"

namespace {
// range(0) items; range(1) 1 shows all of them, 0 a seventh.
void BM_FilterKeystroke(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    const int items = int(state.range(0));
    const wxString filters[2] = {state.range(1) ? "profile" : "printer 3", state.range(1) ? "PROFILE" : "PRINTER 3"};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* box = new MvwxFilteredComboBox(frame, wxID_ANY);
    wxArrayString texts;
    for (int i = 0; i < items; ++i)
        texts.Add(wxString::Format("Profile %05d Printer %d", i, i % 7));
    box->Append(texts);
    int round = 0;
    for (auto _ : state) {
        wxCommandEvent event(wxEVT_TEXT, box->GetId());
        event.SetString(filters[round++ % 2]);  // each keystroke changes the filter
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
        benchmark::DoNotOptimize(box->GetVisibleCount());
    }
    state.SetComplexityN(items);
    frame->Destroy();
}
BENCHMARK(BM_FilterKeystroke)
    ->ArgsProduct({{1250, 2500, 5000}, {0}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)
    ->ArgsProduct({{1250, 2500, 5000}, {1}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
}  // namespace
