// The proof label drawn into a 484 x 211 memory context, as the preview paints it and the
// printout draws it, with the program's logo beside the binary (read and scaled to 48 x 48
// on each draw): a contract proof label (five rows, verdict, three job lines) and a full
// one (twenty rows and the absolute table of the PSD type, six long job lines). Run under
// a display (xvfb-run).
#include <string>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "MvBenchToolkit.h"
#include "MvData/MvDataBase.h"
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"

namespace {

// One summary category with the fields the label reads.
void AddCategory(MvDataBase& record, int n, const std::string& name, const char* result, const char* psd)
{
    const std::string c = std::to_string(n) + "/";
    record.SetString((c + "Name").c_str(), name.c_str());
    record.SetString((c + "Limit").c_str(), "3");
    record.SetString((c + "Result").c_str(), result);
    record.SetString((c + "Quality").c_str(), "80");
    record.SetString((c + "Score").c_str(), "1");
    record.SetString((c + "PSDQuality").c_str(), psd);
}

void Label(benchmark::State& state, bool full)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    // Without an application library no preference names a logo: the label takes the
    // program's "ReportLogo.tif".
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxImage::AddHandler(new wxTIFFHandler);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* panel = new MvwxLabelPreviewPanel(frame, wxID_ANY);
    MvDataBase record;
    MvDataBase job;
    if (full) {
        AddCategory(record, 0, "Paper", "1.2", "1");
        AddCategory(record, 1, "DarkestBlack", "0.8", "0");
        for (int n = 2; n < 22; ++n)
            AddCategory(record, n, "Patch " + std::to_string(n), n % 3 ? "1.5" : "3.5", n % 2 ? "1" : "2");
        for (const char* key :
            {"ProofJob", "ProofPrinter", "ProofSubstrate", "ProofInk", "ProofOperator", "ProofDate"})
            job.SetString(key, "Autumn brochure, second run on the coated stock of the week");
    } else {
        const char* const names[] = {"Paper", "Solid", "Tint", "Composite Gray (Tone)", "DarkestBlack"};
        for (int n = 0; n < 5; ++n)
            AddCategory(record, n, names[n], n == 2 ? "3.4" : "1.2", "");
        record.SetString("5/Name", "Passed");
        record.SetString("5/Score", "90");
        for (const char* key : {"ProofJob", "ProofPrinter", "ProofSubstrate"})
            job.SetString(key, "Autumn brochure");
    }
    panel->SetResults(record.ToString());
    panel->SetJobInfo(job);
    panel->SetProofType(full ? 7 : 1);

    wxBitmap bitmap(MvwxLabelPreviewPanel::kWidth, MvwxLabelPreviewPanel::kHeight, 24);
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        panel->Draw(dc, 1);
        dc.SelectObject(wxNullBitmap);
        benchmark::DoNotOptimize(bitmap.GetWidth());
    }
    state.counters["rows"] = panel->GetSummaryRows().GetCount();
    // 1 when the logo's place at (5, 5), 48 x 48, holds a picture rather than paper.
    const wxImage drawn = bitmap.ConvertToImage();
    int inked = 0;
    for (int y = 5; y < 53; ++y)
        for (int x = 5; x < 53; ++x)
            inked += drawn.GetRed(x, y) != 255 || drawn.GetGreen(x, y) != 255 || drawn.GetBlue(x, y) != 255;
    state.counters["logo"] = inked > 48 * 48 / 4 ? 1 : 0;

    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void BM_LabelContractProof(benchmark::State& state)
{
    Label(state, false);
}
void BM_LabelTwentyRows(benchmark::State& state)
{
    Label(state, true);
}

BENCHMARK(BM_LabelContractProof)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelTwentyRows)->Unit(benchmark::kMillisecond);

} // namespace
