// The FD-9 wizard builds its whole setup text from the controls on every keystroke in a
// size field: one iteration is 100 keystrokes into the patch width, each followed by the
// setup text, so a keystroke's share stays well under 1 ms. Run under a display
// (xvfb-run).
#include <cstdio>

#include <benchmark/benchmark.h>

#include "MvBenchToolkit.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsFD9Dlg.h"

namespace {

void BM_SetupTextPerKeystroke(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* wizard = new MvwxDeviceOptionsFD9Dlg(nullptr, 1, "Konica Minolta FD-9");
    MvwxControlAccessor field(wizard, ID_MD_FD9_PATCH_WIDTH);
    const char* const typed[] = {"1", "12", "12,", "12,5"};
    int keystroke = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            field.ChangeValue(typed[keystroke++ % 4]);
            benchmark::DoNotOptimize(wizard->GetSetupText());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
    wizard->Release();
}
BENCHMARK(BM_SetupTextPerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
