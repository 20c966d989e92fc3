// The data view's 3D page on the display's own GL (llvmpipe under xvfb-run), as the data
// view hosts it: a notebook with a plain page and the 3D panel, the point cloud of a data
// set handed to the panel before its page is chosen.
// - FirstPicture: from choosing the 3D page to the first picture the pane shows.
// - FullPicture: the same to the picture drawn in full (a coarse one may come first).
// - ClickAnswer: the 3D page chosen, then 50 ms later a click on the other page's tab (a
//   real pointer click through xdotool); timed from the click to the page change.
// Run under a display (xvfb-run -s "-screen 0 1280x800x24"), pinned to a core.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "MvBenchToolkit.h"
#include "MvwxGLRecorder.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/GL/Mvwx3DColorPane.h"
#include "MvwxClasses/Panels/MvwxColorBasePanel.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 120000;

// Point records as the library sends them (colour 0 to 255, position 0 to 1): a fixed
// pseudo-random cloud.
std::string PointHex(int count)
{
    std::vector<GLPointRecord> points;
    points.reserve(size_t(count));
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float x = next(), y = next(), z = next();
        points.push_back({255 * x, 255 * y, 255 * z, x, y, z});
    }
    return MvwxPointHex(points);
}

// A frame as the data view's notebook holds the 3D page: page 0 plain, page 1 the panel.
struct View {
    wxFrame* frame = nullptr;
    wxNotebook* book = nullptr;
    MvwxColor3DPanelEx* panel = nullptr;

    explicit View(const std::string& hex)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "3D view", wxPoint(0, 0), wxSize(900, 700));
        book = new wxNotebook(frame, wxID_ANY);
        book->AddPage(new wxPanel(book), "2D", true);
        panel = new MvwxColor3DPanelEx(book, 0);
        book->AddPage(panel, "3D", false);
        frame->Show();
        Pump([] { return false; }, 300);
        panel->HandleMessage(MvAppMessage(MvColorSetData, 0, 0, MvString(hex.c_str()), 0));
    }
    ~View()
    {
        frame->Destroy();
        Pump([] { return false; }, 100);
    }
    Mvwx3DColorPane* Pane() const { return panel->Get3DPane(); }

    // Runs the event loop until done or the time is up; false on time-out.
    static bool Pump(const std::function<bool()>& done, int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            wxYield();
            wxMilliSleep(1);
        }
        return true;
    }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// From choosing the 3D page to the pane's picture: the first one, or the first full one.
void TimePicture(benchmark::State& state, bool full)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    const std::string hex = PointHex(int(state.range(0)));
    for (auto _ : state) {
        View view(hex);
        const Mvwx3DColorPane* pane = view.Pane();
        const auto start = Clock::now();
        view.book->SetSelection(1);
        if (!View::Pump([&] { return (full ? pane->GetFullFrameCount() : pane->GetFrameCount()) > 0; }, kTimeoutMs)) {
            state.SkipWithError("no picture");
            return;
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
}

void BM_3DFirstPicture(benchmark::State& state) { TimePicture(state, false); }
void BM_3DFullPicture(benchmark::State& state) { TimePicture(state, true); }

void BM_3DClickAnswer(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    if (std::system("command -v xdotool >/dev/null") != 0) {
        state.SkipWithError("xdotool is needed");
        return;
    }
    const std::string hex = PointHex(int(state.range(0)));
    for (auto _ : state) {
        View view(hex);
        // The tab of page 0 in screen coordinates: the user's target.
        const wxRect tab = view.book->GetScreenRect();
        const wxPoint at(tab.x + 20, tab.y + 12);
        std::atomic<int64_t> clicked{0};
        view.book->SetSelection(1);
        std::thread hand([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string move = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
            std::system(move.c_str());
            clicked = Clock::now().time_since_epoch().count();
            std::system("xdotool click 1");
        });
        const bool answered = View::Pump([&] { return clicked != 0 && view.book->GetSelection() == 0; }, kTimeoutMs);
        const auto answer = Clock::now();
        hand.join();
        if (!answered) {
            state.SkipWithError("the click was not answered");
            return;
        }
        state.SetIterationTime(Seconds(answer - Clock::time_point(Clock::duration(clicked.load()))));
    }
}

BENCHMARK(BM_3DFirstPicture)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_3DFullPicture)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_3DClickAnswer)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
