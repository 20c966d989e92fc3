// The primaries editor's search menu over a data set of 2,000 entries, under a display
// (xvfb-run): the set-up answer read, with its twenty groups and their swatches built, on
// a fresh editor each time (the menu is built once per editor), and the editor alone.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"

namespace {

constexpr uint64_t kOwner = 4711;
constexpr int kEntries = 2000;

MvString SetUp()
{
    MvDataBase setup;
    for (int i = 0; i < 4; ++i) {
        setup.SetString(MvString::Format("Current/Primaries/%d/Name", i), MvString::Format("Ink %d", i));
        setup.SetString(MvString::Format("Current/Primaries/%d/CIEVal", i), "50 0 0 Lab");
    }
    for (int l = 0; l < kEntries; ++l) {
        const MvString key = MvString::Format("Primaries/Sheet.txt/%d/", l);
        setup.SetString(key + "Entry", MvString::Format("Patch %d", l + 1));
        setup.SetString(key + "CIEVal", MvString::Format("%d 20 -30 Lab", 20 + l % 70));
    }
    return setup.ToString();
}

void BM_SearchMenuOf2000Entries(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    const MvAppMessage answer(MvDkEditPrimariesData, kOwner, 0, SetUp(), 0);
    for (auto _ : state) {
        auto* dialog = new MvwxEditPrimariesDlg(kOwner, frame, "Edit Primaries");
        dialog->HandleMessage(answer);
        benchmark::DoNotOptimize(dialog->GetSearchMenu());
        delete dialog;
    }
    frame->Destroy();
}
BENCHMARK(BM_SearchMenuOf2000Entries)->Unit(benchmark::kMillisecond);

// The same editor without the answer: what the menu's share is measured against.
void BM_EditorAlone(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    for (auto _ : state)
        delete new MvwxEditPrimariesDlg(kOwner, frame, "Edit Primaries");
    frame->Destroy();
}
BENCHMARK(BM_EditorAlone)->Unit(benchmark::kMillisecond);

} // namespace
