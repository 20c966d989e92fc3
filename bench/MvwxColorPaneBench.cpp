// The patch grid pane: decoding and setting a 100,000-patch colour text, and painting
// 4,000 patches into a 1,600 x 1,000 memory DC. Run under a display (xvfb-run).
#include <cstdio>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvwxClasses/Views/MvwxColorPane.h"

namespace {
// Measures the patch grid pane without showing its frame: one benchmark feeds it colour texts, the
// other paints it into a bitmap. ColourText makes the input for both, writing six floats per patch
// as the hex of their bytes in memory order, which gives 24 bytes or 48 digits a patch. The seed
// shifts the first float alone, so two seeds give texts of equal length and different content.
std::string ColourText(int count, int seed)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size_t(count) * 48);
    for (int i = 0; i < count; ++i) {
        // Patch 1 with seed 0 gives 1, 7, 13 and three zeros; the modulo keeps the colours within
        // 0 to 255.
        float values[6] = {float((i + seed) % 256), float((i * 7) % 256), float((i * 13) % 256), 0, 0, 0};
        uint8_t bytes[24];
        std::memcpy(bytes, values, 24);
        for (uint8_t b : bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
    }
    return hex;
}

// Fixes both sizes at the bitmap's 1600 x 1000, so the painted area does not depend on the frame's
// layout.
class SizedPane : public MvwxColorPatchesPane {
public:
    using MvwxColorPatchesPane::MvwxColorPatchesPane;
    wxSize GetPaneVirtualSize() const override { return wxSize(1600, 1000); }
    wxSize GetPaneFullSize() const override { return wxSize(1600, 1000); }
};

void BM_SetPatchData100k(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* pane = new SizedPane(frame, wxID_ANY, wxSize(1600, 1000), 0);
    const MvString a(ColourText(100000, 0).c_str());
    const MvString b(ColourText(100000, 1).c_str());
    bool flip = false;
    for (auto _ : state) {
        // Alternating the texts gives the pane data that differs from what it holds, so no call is
        // a repeat of the last.
        pane->SetPatchData(flip ? a : b, -400);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    frame->Destroy();
}
BENCHMARK(BM_SetPatchData100k)->Unit(benchmark::kMillisecond);

void BM_Paint4000(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    // The argument is passed as the pane's style: 0 for plain patches, kMvPatchOutline for the
    // second run.
    auto* pane = new SizedPane(frame, wxID_ANY, wxSize(1600, 1000), int(state.range(0)));
    pane->SetPatchData(ColourText(4000, 0).c_str(), -80);
    wxBitmap bitmap(1600, 1000, 24);
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        pane->Draw(dc);
    state.SetItemsProcessed(state.iterations() * 4000);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
}
BENCHMARK(BM_Paint4000)->Arg(0)->Arg(kMvPatchOutline)->Unit(benchmark::kMillisecond);
}  // namespace
