// The primary search dialog over a data set of 2,000 entries, under a display (xvfb-run):
// filling the list with its swatches, and one search that keeps about a tenth of it.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/srchctrl.h>

#include "MvBenchToolkit.h"
#include "MvData/MvDataBase.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimarySearchDlg.h"

namespace {

// Times the search dialog on a generated record in which every entry has a name and a Lab value
// under its index. DataSet is built outside the timed loop of both benchmarks. The first builds,
// fills and destroys a dialog in each iteration, the second fills one dialog once and filters it
// again and again.
constexpr int kEntries = 2000;

MvDataBase DataSet()
{
    MvDataBase record;
    for (int i = 0; i < kEntries; ++i) {
        // Indexes divisible by 10 become Red and the rest Cyan, so 200 of the 2000 names hold the
        // searched word.
        record.SetString(MvString::Format("%d/Name", i), MvString::Format("Patch %d %s", i, i % 10 ? "Cyan" : "Red"));
        record.SetString(MvString::Format("%d/CIEVal", i), MvString::Format("%d 20 -30 Lab", 20 + i % 70));
    }
    return record;
}

void BM_FillTheList(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    const MvDataBase record = DataSet();
    for (auto _ : state) {
        MvwxEditPrimarySearchDlg dialog(frame, "Search");
        dialog.Fill(record);
    }
    frame->Destroy();
}
BENCHMARK(BM_FillTheList)->Unit(benchmark::kMillisecond);

void BM_SearchTheList(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* dialog = new MvwxEditPrimarySearchDlg(frame, "Search");
    dialog->Fill(DataSet());
    int step = 0;
    for (auto _ : state) {
        // Switching the case changes the text in each round while the word stays the same.
        // ChangeValue sends no text event, so the filter is called by hand.
        dialog->GetSearchField()->ChangeValue(step++ % 2 ? "red" : "RED");
        dialog->FilterList();
    }
    delete dialog;
    frame->Destroy();
}
BENCHMARK(BM_SearchTheList)->Unit(benchmark::kMillisecond);

} // namespace
