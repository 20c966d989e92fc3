// The colour editor's busy paths, under a display (xvfb-run), on the stand-in's test
// face: the list filled from the library's transfer (12500 to the last row drawn) for the
// 1617 colours of FOGRA39L.ti3 (icc-profiles-free) and for 10000 colours made of them,
// a search keystroke that hides most rows and shows them again, and an optimisation over
// every row.
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "MvBenchToolkit.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "QuorvexLoader.h"

namespace {

constexpr uint64_t kOwner = 4711;

const QuorvexLibrary& StandIn()
{
    // The path is the one StandInUp gives to LoadAppLibrary, so replies are registered with the
    // same library that the editor talks to.
    return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY);
}

bool StandInUp()
{
    // The static runs the set-up on the first call and keeps its result, so a failed load stays
    // false for the later benchmarks and is not tried again.
    static const bool up = [] {
        // Set before the library loads, so that a configuration folder looked up from here on is
        // the scratch one and not the user's own; the 1 replaces a value already set.
        setenv("XDG_CONFIG_HOME", "/tmp/mv-color-editor-bench", 1);
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        if (!IsAppLibraryLoaded())
            return false;
        StandIn().SelectFace(1);
        // The handler is in place before the init call, so a UI call made during the init already
        // has somewhere to go.
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        return true;
    }();
    return up;
}

// The colour records of the characterisation data, repeated with new ids up to count.
std::vector<std::string> Records(int count)
{
    MvFileSpec file;
    file.SetPath("/usr/share/color/icc/FOGRA39L.ti3");
    const MvColorChart chart(file);
    const MvMatrix cmyk = chart.GetDataSetByType(MvColorType::CMYK);
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);
    std::vector<std::string> records;
    // Without CMYK columns the loop ends before the modulo below could divide by zero, and the
    // list stays empty.
    for (int id = 0; id < count && cmyk.GetCols() > 0; ++id) {
        // Wraps round the chart: with 1617 columns, id 1617 reads column 0 again but is named
        // Patch 1618. The same column is read from both matrices, so lab needs at least as many as
        // cmyk.
        const int p = id % cmyk.GetCols();
        MvDataBase record;
        record.SetString("Name", MvString::Format("Patch %d", id + 1));
        record.SetString("PCS/Value", MvString::Format("%.2f %.2f %.2f", lab(0, p), lab(1, p), lab(2, p)));
        record.SetString("Dst/Value",
            MvString::Format("%.1f %.1f %.1f %.1f", cmyk(0, p), cmyk(1, p), cmyk(2, p), cmyk(3, p)));
        record.SetString("Info/3", "1.0/0.5");
        record.SetString("Info/5", "128 128 128");
        records.push_back(record.ToString().c_str());
    }
    return records;
}

// The library's answer to 12500: the whole list, then its end.
void AnswerWithList(const std::vector<std::string>& records)
{
    StandIn().Reset();
    // A 12550 with index -1 opens the list, one 12550 per record follows with its index from 0,
    // and 5543 closes it: 1617 records make 1619 replies.
    std::vector<QuorvexTestReply> replies = {{12550, 0, kOwner, uint64_t(-1), 0, ""}};
    for (size_t i = 0; i < records.size(); ++i)
        replies.push_back({12550, 0, kOwner, uint64_t(i), 0, records[i].c_str()});
    replies.push_back({5543, 0, kOwner, 0, 0, ""});
    QuorvexTestMatch match{};
    StandIn().AddResponder(12500, &match, replies.data(), int32_t(replies.size()));
}

void BM_FillList(benchmark::State& state)
{
    if (!MvBenchToolkitUp() || !StandInUp()) {
        state.SkipWithError("no display or no stand-in");
        return;
    }
    const std::vector<std::string> records = Records(int(state.range(0)));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    for (auto _ : state) {
        state.PauseTiming();
        // Registered anew in each round, ahead of the dialog and with the clock stopped: the time
        // covers Show and the row count, not building or deleting the dialog.
        AnswerWithList(records);
        auto* dialog = new MvwxColorEditorDlg(kOwner, frame, "Colour Editor");
        state.ResumeTiming();
        dialog->Show();
        benchmark::DoNotOptimize(dialog->List->GetItemCount());
        state.PauseTiming();
        dialog->Hide();
        delete dialog;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(state.range(0));
    frame->Destroy();
}
BENCHMARK(BM_FillList)->Arg(1617)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchKeystroke(benchmark::State& state)
{
    if (!MvBenchToolkitUp() || !StandInUp()) {
        state.SkipWithError("no display or no stand-in");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    AnswerWithList(Records(1617));
    auto* dialog = new MvwxColorEditorDlg(kOwner, frame, "Colour Editor");
    dialog->Show();
    StandIn().Reset();
    int step = 0;
    for (auto _ : state) {
        // "Patch 16" keeps a few rows; the empty text brings every row back.
        MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue(step++ % 2 ? "" : "Patch 16");
        // Called directly rather than through a key event, so one iteration is the text change
        // plus one rebuild.
        dialog->RebuildListKeepSelection();
    }
    dialog->Hide();
    delete dialog;
    frame->Destroy();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_OptimizeEveryRow(benchmark::State& state)
{
    if (!MvBenchToolkitUp() || !StandInUp()) {
        state.SkipWithError("no display or no stand-in");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    AnswerWithList(Records(1617));
    auto* dialog = new MvwxColorEditorDlg(kOwner, frame, "Colour Editor");
    dialog->Show();
    for (auto _ : state) {
        state.PauseTiming();
        StandIn().Reset();
        // GetNextSelected searches after r, so deselecting r does not upset the walk, and -1 ends
        // it. The click then finds no selection, which is the case that covers every row.
        for (long r = dialog->List->GetFirstSelected(); r >= 0; r = dialog->List->GetNextSelected(r))
            dialog->List->Select(r, false);
        state.ResumeTiming();
        // ProcessWindowEvent returns after the button's handlers have run, so their work falls
        // inside the timed part.
        wxCommandEvent click(wxEVT_BUTTON, ID_CE_DE00);
        click.SetEventObject(dialog->FindWindow(ID_CE_DE00));
        dialog->ProcessWindowEvent(click);
    }
    state.counters["rows"] = 1617;
    dialog->Hide();
    delete dialog;
    frame->Destroy();
}
BENCHMARK(BM_OptimizeEveryRow)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
