// A profile list of 2,000 entries ended by 2006: the ICC and tone value dialogs fill their
// profile boxes in one frozen batch. Run under a display (xvfb-run).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

namespace {
constexpr int kProfiles = 2000;

std::vector<MvString> Paths()
{
    std::vector<MvString> out;
    for (int i = 0; i < kProfiles; ++i)
        out.push_back(MvString::Format("/usr/share/color/icc/Output profile %04d.icc", i));
    return out;
}

// The whole list for the dialog, as the library answers a request.
template <class Dialog> void ListOf2000(benchmark::State& state, uint64_t param, uint64_t param2)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* dialog = new Dialog(4711, frame, "bench");
    const std::vector<MvString> paths = Paths();
    for (auto _ : state) {
        dialog->HandleMessage(MvAppMessage(2004, 4711, param, MvString(), param2));
        for (const MvString& path : paths)
            dialog->HandleMessage(MvAppMessage(2004, 4711, param, path, param2));
        dialog->HandleMessage(MvAppMessage(2006, 4711, param, MvString(), param2));
    }
    delete dialog;
    frame->Destroy();
    MvLanguage::DestroyInstance();
}
void BM_ICCListOf2000(benchmark::State& state)
{
    ListOf2000<MvwxICCDlg>(state, 5536, 2);
}
BENCHMARK(BM_ICCListOf2000)->Unit(benchmark::kMillisecond);

void BM_ToneValueListOf2000(benchmark::State& state)
{
    ListOf2000<MvwxToneValueDlg>(state, 5526, 0);
}
BENCHMARK(BM_ToneValueListOf2000)->Unit(benchmark::kMillisecond);

} // namespace
