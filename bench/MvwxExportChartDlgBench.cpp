// The export chart dialog's two busy paths, under a display (xvfb-run): a 560 x 560
// preview answer decoded and shown, and a size-field Enter with its report, the
// recalculation request and the sizes that the stand-in's default mode sends back.
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include "MvBenchToolkit.h"
#include "MvPixMap/MvChartPreview.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"

namespace {

constexpr uint64_t kOwner = 4711;

bool StandInUp()
{
    // Runs once and keeps its result, a failure included. The folder is set before the library
    // loads, and the UI handler is installed before the init call that may use it.
    static const bool up = [] {
        setenv("XDG_CONFIG_HOME", "/tmp/mv-export-chart-bench", 1);
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        if (!IsAppLibraryLoaded())
            return false;
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        return true;
    }();
    return up;
}

void BM_DecodeAndShowPreview(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* dialog = new MvwxExportChartDlg(kOwner, frame, "Export Chart");
    std::vector<uint8_t> rgb(size_t(560) * 560 * 3);
    // The product wraps at 256, and as 7 is odd the bytes run through all 256 values before
    // repeating.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    // Encoded once out here, so the loop times the dialog's handling of the answer and not the
    // making of it.
    const MvAppMessage answer(
        MvDkExportChartPreview, kOwner, 1, MvChartPreview::MakeAnswer(560, 560, rgb), 0);
    for (auto _ : state)
        dialog->HandleMessage(answer);
    delete dialog;
    frame->Destroy();
}
BENCHMARK(BM_DecodeAndShowPreview)->Unit(benchmark::kMillisecond);

void BM_SizeFieldEnterRoundTrip(benchmark::State& state)
{
    if (!MvBenchToolkitUp() || !StandInUp()) {
        state.SkipWithError("no display or no stand-in");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* dialog = new MvwxExportChartDlg(kOwner, frame, "Export Chart");
    auto* width = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_EC_CHART_WIDTH));
    int step = 0;
    for (auto _ : state) {
        // Widths run from 200 to 249 and start over, so each Enter brings a new value. ChangeValue
        // sends no text event, which leaves the key event below to set off the work.
        width->ChangeValue(std::to_string(200 + (step++ % 50)));
        wxKeyEvent enter(wxEVT_KEY_DOWN);
        enter.m_keyCode = WXK_RETURN;
        enter.SetEventObject(width);
        width->ProcessWindowEvent(enter);
    }
    delete dialog;
    frame->Destroy();
}
BENCHMARK(BM_SizeFieldEnterRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
