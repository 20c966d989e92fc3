// The graph pane's paint: the command text of an eight-channel tone-value graph (axes
// and 8 x 4 curves of 100 points), interpreted against a surface that draws nothing, and
// painted into a 600 x 500 bitmap against the same primitives drawn straight through the
// graphics context. Run under a display (xvfb-run) for the painting pair.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/app.h>
#include <wx/init.h>

#include "MvBenchToolkit.h"
#include "MvwxClasses/Views/MvGraphInterpreter.h"
#include "MvwxClasses/Views/MvwxGraphContextSurface.h"

namespace {
constexpr int kWidth = 600, kHeight = 500;

// Collects drawing commands as one blank-separated string and counts them; the count later becomes
// the number of items per pass.
struct Text {
    std::string text;
    int commands = 0;
    // All four numbers are passed to snprintf whatever the format uses, and surplus ones are
    // ignored. They arrive as doubles, so a format may use %f or %.0f but not %d. A command must
    // fit into 127 characters.
    void Add(const char* format, double a = 0, double b = 0, double c = 0, double d = 0)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
        text += ' ';
        text += buffer;
        ++commands;
    }
};

const Text& TviText()
{
    // Built once and shared by the three benchmarks. It comes to 3,458 commands, of which 3,200
    // are curve points.
    static const Text t = [] {
        Text t;
        t.Add("r %f %f %f %f", 30, 30, kWidth - 30, kHeight - 30);
        t.Add("bo 255");
        t.Add("bc 242 242 242");
        t.Add("c 255 255 255");
        t.Add("f %f %f %f %f", 30, 30, kWidth - 30, kHeight - 30);
        t.Add("c 220 220 220");
        // Eleven vertical grid lines from x = 30 to 570. The step of 54 is (600 - 2 x 30) / 10, so
        // it has to change together with kWidth or the margin.
        for (int i = 0; i <= 10; ++i) {
            t.Add("m %f %f", 30 + i * 54.0, 30);
            t.Add("l %f %f", 30 + i * 54.0, kHeight - 30);
        }
        t.Add("al 2 4");
        // A short tick and a label at each grid line, with labels running from 0 to 100 in tens.
        for (int i = 0; i <= 10; ++i) {
            t.Add("m %f %f", 30 + i * 54.0, 30);
            t.Add("l %f %f", 30 + i * 54.0, 28);
            t.Add("t \"%.0f\" %f %f", i * 10, 30 + i * 54.0, 25);
        }
        t.Add("t \"Ink Value (%%)\" %f %f", 300, 16);
        // The frame above was given in pane units; the curves below use 0 to 100 across and -50 to
        // 50 upwards. The highest point is near x = 50 for channel 7, curve 3: y = 10 x 2 x 2500 /
        // 2500 = 20, well inside the clip.
        t.Add("r %f %f %f %f", 0, -50, 100, 50);
        t.Add("clip 0 -50 100 50");
        for (int channel = 0; channel < 8; ++channel)
            for (int curve = 0; curve < 4; ++curve) {
                t.Add("c %.0f %.0f %.0f", channel * 30, curve * 60, 255 - channel * 30);
                // x runs from 0 to exactly 100 in 99 steps. The first point moves and the others
                // draw lines.
                for (int i = 0; i < 100; ++i) {
                    const double x = i * 100.0 / 99, y = (channel + curve) * 2 * x * (100 - x) / 2500.0;
                    t.Add(i == 0 ? "m %f %f" : "l %f %f", x, y);
                    // Curve 0 gets ten markers, at points 5, 15 up to 95. The move after each
                    // marker sets the current position back to the curve point, so the next line
                    // starts there.
                    if (curve == 0 && i % 10 == 5) {
                        t.Add("p %f %f", x, y);
                        t.Add("m %f %f", x, y);
                    }
                }
            }
        t.Add("unclip");
        return t;
    }();
    return t;
}

// Accepts each call and draws nothing, which leaves the interpreter's own parsing and arithmetic
// as the cost.
class NullSurface : public MvGraphSurface {
public:
    void SetColour(MvGraphColour) override {}
    void SetPenWidth(int) override {}
    void SetFont(int, int, MvGraphColour) override {}
    void Line(int, int, int, int) override {}
    void Rectangle(int, int, int, int) override {}
    void Circle(int, int, int, int) override {}
    void Polygon(const int*, int) override {}
    // The sizes are output parameters and have to be set; a fixed 8 by 8 gives the interpreter a
    // definite text size without a font.
    void MeasureText(std::string_view, double& w, double& h) override { w = h = 8; }
    void Text(std::string_view, int, int, double) override {}
    void Clip(int, int, int, int) override {}
    void Unclip() override {}
};

MvGraphState PaneState()
{
    MvGraphState s;
    s.bottom = s.paneHeight = kHeight;
    s.right = s.paneWidth = kWidth;
    return s;
}

void BM_InterpretNullSurface(benchmark::State& state)
{
    const Text& t = TviText();
    NullSurface surface;
    MvGraphInterpreter interpreter;
    MvGraphState s = PaneState();
    for (auto _ : state) {
        // The state object is shared by all passes and carries what the last run left in it, so it
        // is reset before each one.
        s.ResetForInterpretation();
        interpreter.Run(t.text.data(), t.text.size(), s, surface);
        benchmark::DoNotOptimize(s.curX);
    }
    state.SetItemsProcessed(state.iterations() * t.commands);
}
BENCHMARK(BM_InterpretNullSurface)->Unit(benchmark::kMicrosecond);

// The primitives of one interpretation, kept for the direct replay.
struct Op {
    // The kind decides which other fields count: v holds the four numbers of a shape or clip, or x
    // and y of a text; colour belongs to kColour and text to kText.
    enum Kind { kColour, kLine, kRect, kCircle, kText, kClip, kUnclip } kind;
    int v[4];
    MvGraphColour colour;
    std::string text;
};

// Turns one interpretation into a list of primitives. Pen widths, font changes and polygons fall
// through to the empty base methods and are not recorded, and text is measured with the base's
// fixed 8 by 8 size.
class OpRecorder : public NullSurface {
public:
    std::vector<Op> ops;
    void SetColour(MvGraphColour c) override { ops.push_back({Op::kColour, {}, c, {}}); }
    void Line(int a, int b, int c, int d) override { ops.push_back({Op::kLine, {a, b, c, d}, {}, {}}); }
    void Rectangle(int a, int b, int c, int d) override { ops.push_back({Op::kRect, {a, b, c, d}, {}, {}}); }
    void Circle(int a, int b, int c, int d) override { ops.push_back({Op::kCircle, {a, b, c, d}, {}, {}}); }
    void Text(std::string_view t, int x, int y, double) override
    {
        // The characters are copied because the list is replayed long after this call has
        // returned.
        ops.push_back({Op::kText, {x, y, 0, 0}, {}, std::string(t)});
    }
    void Clip(int a, int b, int c, int d) override { ops.push_back({Op::kClip, {a, b, c, d}, {}, {}}); }
    void Unclip() override { ops.push_back({Op::kUnclip, {}, {}, {}}); }
};

void BM_PaintInterpreted(benchmark::State& state)
{
    // Checked before any bitmap or device context is created, since those need the toolkit
    // running.
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    const Text& t = TviText();
    MvGraphInterpreter interpreter;
    MvGraphState s = PaneState();
    wxBitmap bitmap(kWidth, kHeight, 24);
    for (auto _ : state) {
        // The device context and graphics context are made anew in each pass, here and in the
        // direct variant, so both carry the same setup cost.
        wxMemoryDC memory(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(memory));
        wxFont font = memory.GetFont();
        font.SetPointSize(6);
        MvwxGraphContextSurface surface(gc.get(), font);
        s.ResetForInterpretation();
        MvGraphPaintPlainBackground(surface, s, false);
        interpreter.Run(t.text.data(), t.text.size(), s, surface);
        // The graphics context draws through the memory DC, so it is destroyed first, which also
        // completes pending drawing; after that the bitmap is deselected.
        gc.reset();
        memory.SelectObject(wxNullBitmap);
    }
    state.SetItemsProcessed(state.iterations() * t.commands);
}
BENCHMARK(BM_PaintInterpreted)->Unit(benchmark::kMillisecond);

// The baseline for BM_PaintInterpreted: the commands are interpreted once into a recorder before
// timing, and the loop replays the resulting primitives with plain graphics context calls.
void BM_PaintDirect(benchmark::State& state)
{
    if (!MvBenchToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    const Text& t = TviText();
    OpRecorder recorder;
    MvGraphInterpreter interpreter;
    MvGraphState s = PaneState();
    // The background goes through the recorder too, so the replay paints the same plain background
    // as the interpreted variant.
    MvGraphPaintPlainBackground(recorder, s, false);
    interpreter.Run(t.text.data(), t.text.size(), s, recorder);
    // Runs parallel to the list of primitives, with an empty string for those that are not text,
    // so index i fits both. Converting here keeps the UTF-8 decoding out of the timed loop.
    std::vector<wxString> texts;
    for (const Op& op : recorder.ops)
        texts.push_back(wxString::FromUTF8(op.text.c_str()));
    wxBitmap bitmap(kWidth, kHeight, 24);
    for (auto _ : state) {
        wxMemoryDC memory(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(memory));
        wxFont font = memory.GetFont();
        font.SetPointSize(6);
        gc->SetFont(font, *wxBLACK);
        for (size_t i = 0; i < recorder.ops.size(); ++i) {
            const Op& op = recorder.ops[i];
            switch (op.kind) {
            // One recorded colour sets brush, pen and font colour together, as the shapes and
            // texts after it may use any of them.
            case Op::kColour: {
                const wxColour c(op.colour.r, op.colour.g, op.colour.b, op.colour.a);
                gc->SetBrush(wxBrush(c));
                gc->SetPen(wxPen(c, 1));
                gc->SetFont(font, c);
                break;
            }
            case Op::kLine: gc->StrokeLine(op.v[0], op.v[1], op.v[2], op.v[3]); break;
            case Op::kRect: gc->DrawRectangle(op.v[0], op.v[1], op.v[2], op.v[3]); break;
            case Op::kCircle: gc->DrawEllipse(op.v[0], op.v[1], op.v[2], op.v[3]); break;
            case Op::kText: {
                double w, h;
                gc->GetTextExtent(texts[i], &w, &h);
                gc->DrawText(texts[i], op.v[0], op.v[1]);
                break;
            }
            // Clip intersects with the region already set, so the old one is dropped first to make
            // the new rectangle replace it.
            case Op::kClip: gc->ResetClip(); gc->Clip(op.v[0], op.v[1], op.v[2], op.v[3]); break;
            case Op::kUnclip: gc->ResetClip(); break;
            }
        }
        gc.reset();
        memory.SelectObject(wxNullBitmap);
    }
    // Counts text commands rather than replayed primitives, so the rate can be set directly
    // against BM_PaintInterpreted.
    state.SetItemsProcessed(state.iterations() * t.commands);
}
BENCHMARK(BM_PaintDirect)->Unit(benchmark::kMillisecond);
}  // namespace
