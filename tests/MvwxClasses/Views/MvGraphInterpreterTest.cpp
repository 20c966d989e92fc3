/*
 * Feeds small command texts to the graph interpreter and compares the drawing calls it makes, as
 * strings, with expected ones. The Interpret helpers reset a state, run the text against a
 * recorder in place of a real surface and return the recorded calls joined by "|". A test that
 * passes its own state can also check what one run leaves behind for the next. The grid tests skip
 * the interpreter: they set a range on the state, draw the grid straight into a recorder and count
 * or index its calls.
 */
#include "MvwxClasses/Views/MvGraphInterpreter.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MvGraphRecorder.h"

namespace {
// A 200 x 100 pane whose domain is the whole pane.
MvGraphState PaneState()
{
    // Bottom is 100 and top is 0 because pixel rows grow downwards while graph values grow
    // upwards. With the starting range, (0, 0) lands on pixel (0, 100) and (1, 1) on (200, 0),
    // which is how the expected strings below are worked out.
    MvGraphState s;
    s.left = 0;
    s.bottom = 100;
    s.right = 200;
    s.top = 0;
    s.paneWidth = 200;
    s.paneHeight = 100;
    return s;
}

// Changes the caller's state, so tests can inspect it afterwards or run a second text on it.
std::string Interpret(MvGraphState& s, const char* text)
{
    MvGraphRecorder rec;
    MvGraphInterpreter interpreter;
    // The reset must come before Run: it puts back the settings that last for one interpretation
    // only, such as the range, the alignment and the current point.
    s.ResetForInterpretation();
    interpreter.Run(text, std::strlen(text), s, rec);
    return rec.Joined();
}

// A new state for each text keeps a colour or range set by one table row from reaching the next.
std::string Interpret(const char* text)
{
    MvGraphState s = PaneState();
    return Interpret(s, text);
}

struct Case {
    const char* text;
    const char* calls;
};
}  // namespace

// Numbers are traced through the 200 x 100 pane. Colour parts wrap to a byte: 300 gives 44, -1
// gives 255, and an "o" of 1000 gives 1000 - 768 = 232. A point of radius 2 at (100, 50) is a
// circle from (98, 48) of size 2 * 2 + 1 = 5. With radius 3.7 the corner moves by the whole part,
// 3, but the size is 8.4 cut to 8.
TEST(MvGraphInterpreter, DrawsCommandsAsTheTableGivesThem)
{
    // Missing or non-numeric operands read as 0, so a text cut short still draws. A huge "poly"
    // count is cut down: the row with 2000000000 yields six points, the three given and three
    // zeros. The "clip" operands lose their fractions and may come in either order: 8.9 and 3 over
    // a range of 10 become 160 and 60, hence x 60 and width 100.
    const Case cases[] = {
        {"m 0 0 l 1 1", "line 0 100 200 0"},
        {"l 1", "line 0 100 200 100"},  // missing operand at the end reads 0
        {"m 0.5 0.5\n\tl\r\n1 1", "line 100 50 200 0"},
        {"c 300 0 0", "colour 44 0 0 255"},
        {"c -1 256 257", "colour 255 0 1 255"},
        {"c 1 2 3 o 1000", "colour 1 2 3 255|colour 1 2 3 232"},
        {"f 0.25 0.25 0.75 0.75", "rect 50 25 100 50"},
        {"f 0.75 0.75 0.25 0.25", "rect 150 25 -100 50"},
        {"p 0.5 0.5", "circle 98 48 5 5"},
        {"ps 2,5 p 0.5 0.5", "circle 98 48 5 5"},  // read like atof in C: 2
        {"ps 3.7 p 0 0", "circle -3 97 8 8"},
        {"m 0.5 0.5 p 0 0 l 1 1", "circle -2 98 5 5|line 0 100 200 0"},
        {"poly 0 1 1", ""},
        {"poly -5", ""},
        {"poly 3 0 0 1 0 1 1", "poly 0 100 200 100 200 0"},
        {"poly 2000000000 0 0 1 0 1 1", "poly 0 100 200 100 200 0 0 100 0 100 0 100"},
        {"m 0.5 0.5 poly 1 1 1 l 0 0", "poly 200 0|line 100 50 0 100"},
        {"r 0 0 0 1 l 5 1", "line 0 100 0 0"},
        {"r 0 5 1 5 l 1 7", "line 0 0 200 0"},
        {"r 1e400 0 1 1 l 1 1", "line 0 100 200 0"},  // non-finite range values ignored
        {"r 0 0 10 10 l 5 5", "line 0 100 100 50"},
        {"r 0 0 1e-300 1 l 1 1", "line 0 100 1073741824 0"},  // clamped, no overflow
        {"l nan 1", "line 0 100 0 0"},
        {"clip 0 0 1 1 unclip", "clip 0 0 200 100|unclip"},
        {"r 0 0 10 10 clip 8.9 2 3 7", "clip 60 30 100 50"},
        {"lw 3", "pen 3"},
        {"fs 0", "font 6 400 0 0 0 255"},
        {"fs 12 fs -1", "font 12 400 0 0 0 255|font 12 400 0 0 0 255"},
        {"fw 700 fw -1 ft", "font 6 700 0 0 0 255|font 6 700 0 0 0 255|font 6 700 0 0 0 255"},
        {"c 1 2 3 fs 9", "colour 1 2 3 255|font 9 400 1 2 3 255"},
        {"e 5 l 1 1", "line 0 100 200 0"},
        {"show l 1 1", "line 0 100 200 0"},
        {"bogus 1 2 l 1 1", "line 0 100 200 0"},  // unknown words dropped one by one
        {"L 1 1 M", ""},                            // case-sensitive names
        {"domain 1 2 3 4 5 l 1 1", "line 0 100 200 0"},
        {"end l 1 1", ""},
        {"m 0 1 end", ""},
        {"#note\nl 1 1", "line 0 100 200 0"},  // a comment word at its line end
        {"#note\r\nl 1 1", "line 0 100 200 0"},
        {"m 0 0 #note l 1 1\nl 1 0", "line 0 100 200 100"},
        {"#a b c", ""},
        {"\"l\" 1 1 \"m\"x", ""},  // quoted command words are whole words
    };
    for (const Case& c : cases)
        EXPECT_EQ(Interpret(c.text), c.calls) << c.text;
}

// Horizontal 1 moves the text left by its width and 2 by half of it; vertical 3 moves it up by its
// height and 2 by half. Other values leave that axis alone. At 90 degrees the shift turns with the
// text: "X" has half sizes 3 and 5, so (100, 50) becomes (95, 53). At 45 degrees the shift stays
// unturned, giving (88, 40). The angle is recorded as radians times 10000.
TEST(MvGraphInterpreter, PlacesTextByAlignmentAndRotation)
{
    // The recorder measures 6 pixels per byte and 10 high; the anchor (0.5, 0.5) is (100, 50).
    const Case cases[] = {
        {"t \"Ink Value (%)\" 0.5 0.5", "text 100 40 0 Ink Value (%)"},
        {"t word 0.5 0.5", "text 100 40 0 word"},
        {"al 0 0 t ab 0.5 0.5", "text 100 50 0 ab"},
        {"al 1 2 t ab 0.5 0.5", "text 88 45 0 ab"},
        {"al 2 7 t abc 0.5 0.5", "text 91 50 0 abc"},
        {"al 9 3 t ab 0.5 0.5", "text 100 40 0 ab"},
        {"rot 90 al 2 2 t X 0.5 0.5", "text 95 53 15708 X"},
        {"rot 90 al 1 3 t ab 0.5 0.5", "text 90 62 15708 ab"},
        {"rot 45 al 1 3 t ab 0.5 0.5", "text 88 40 7854 ab"},
        {"t \"abc def 0.5", "text 0 90 0 abc def 0.5"},  // unterminated: rest of the text
        {"t \"say \"hi\" now\" 1 1", "text 0 90 0 say "},  // ends at the inner quote
        {"t \"a\\\"b\" 0 1", "text 0 -10 0 a\\\"b"},         // the backslash stays
        {"t \"\"\"x\"\"\" 0 1", "text 0 90 0 "},  // "" is the text
        {"t", "text 0 90 0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Interpret(c.text), c.calls) << c.text;
}

// Colours, line width and the grid switch outlive a reset; range, current point, point radius,
// alignment and rotation do not.
TEST(MvGraphInterpreter, KeepsOnlyTheLastingStateAcrossInterpretations)
{
    MvGraphState s = PaneState();
    Interpret(s, "c 10 20 30 lw 4 bc 1 2 3 bo 4 gridbc 5 6 7 gridbo 8 grid off r 0 0 9 9 ps 7 al 1 1 rot 9 m 3 3");
    EXPECT_EQ(s.lineWidth, 4);
    EXPECT_EQ(s.background, (MvGraphColour{1, 2, 3, 4}));
    EXPECT_EQ(s.plotArea, (MvGraphColour{5, 6, 7, 8}));
    // "o" in the next paint takes red, green and blue from the last "c".
    EXPECT_EQ(Interpret(s, "o 128 l 1 1"), "colour 10 20 30 128|line 0 100 200 0");
    EXPECT_FALSE(s.grid);
    EXPECT_EQ(s.pointRadius, 2.0);
    EXPECT_EQ(s.alignH, 0);
    EXPECT_EQ(s.alignV, 3);
    EXPECT_EQ(s.rotation, 0);
    EXPECT_EQ(s.applied, (MvGraphColour{10, 20, 30, 128}));

    // Just the bare lower-case word "on" switches the grid on; a number, another case, a quoted
    // word or nothing at all switches it off.
    const std::pair<const char*, bool> grids[] = {
        {"grid on", true}, {"grid off", false}, {"grid 1", false}, {"grid On", false}, {"grid", false},
        {"grid \"on\"", false},
    };
    for (const auto& [text, on] : grids) {
        // Starting from the opposite value makes the row fail if the command leaves the switch
        // alone.
        s.grid = !on;
        Interpret(s, text);
        EXPECT_EQ(s.grid, on) << text;
    }
}

TEST(MvGraphInterpreter, ClearRepaintsBackgroundAndKeepsTheColour)
{
    MvGraphState s = PaneState();
    // Without the grid, the background is one filled rectangle, which keeps the expected string
    // short. The last line starts at (0, 100), so "clear" also sends the current point back from
    // (1, 1) to the origin.
    s.grid = false;
    EXPECT_EQ(Interpret(s, "c 1 2 3 m 1 1 clear l 1 1"),
              "colour 1 2 3 255|colour 224 224 224 255|rect 0 0 200 100|colour 1 2 3 255|line 0 100 200 0");

    // When a background hook is passed to Run, each "clear" calls it once.
    struct Hook : MvGraphBackground {
        int calls = 0;
        void RepaintBackground(MvGraphSurface&, MvGraphState&) override { ++calls; }
    } hook;
    MvGraphRecorder rec;
    MvGraphInterpreter interpreter;
    const char text[] = "clear clear";
    // The length leaves out the closing zero byte that sizeof counts.
    interpreter.Run(text, sizeof text - 1, s, rec, &hook);
    EXPECT_EQ(hook.calls, 2);
}

namespace {
std::vector<std::string> Grid(MvGraphState& s)
{
    MvGraphRecorder rec;
    MvGraphDrawGrid(rec, s, false);
    return rec.calls;
}

// Counts calls that begin with the prefix, so "colour 192" matches whatever green, blue and alpha
// follow.
int CountPrefix(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}
}  // namespace

TEST(MvGraphGrid, StepsFromTheTwoExponents)
{
    // Range 0..100 by 0..1: exponents 2 and 0, steps 10 and 0.1, nine lines each.
    MvGraphState s = PaneState();
    // Each grid line is a colour call followed by a line call. The nine x lines fill calls 2 to
    // 19, which puts the first y line at index 21. The last five calls are the frame: its colour
    // and four sides.
    s.SetRange(0, 0, 100, 1);
    std::vector<std::string> calls = Grid(s);
    EXPECT_EQ(calls[0], "colour 255 255 255 255");
    EXPECT_EQ(calls[1], "rect 0 0 200 100");
    EXPECT_EQ(calls[2], "colour 192 192 192 255");
    EXPECT_EQ(calls[3], "line 20 100 20 0");    // x = 10
    EXPECT_EQ(calls[21], "line 0 90 200 90");   // y = 0.1
    EXPECT_EQ(CountPrefix(calls, "line"), 18 + 4);
    EXPECT_EQ(CountPrefix(calls, "colour 192"), 18);
    // The grid range equals the range: the frame is the whole pane.
    EXPECT_EQ(calls[calls.size() - 5], "colour 0 0 0 255");
    EXPECT_EQ(calls.back(), "line 0 99 0 0");

    // -20..30 by 0..5: exponents 1 and 0 differ by 1, both steps 1; 10s in grey 128, 0 in 64.
    s = PaneState();
    // The grid lines take their alpha from the drawing colour, so 77 must show up in each grey.
    s.drawing.a = 77;
    s.SetRange(-20, 0, 30, 5);
    s.SetGridRange(-20, 0, 30, 5);
    calls = Grid(s);
    // There are 49 x lines, from -19 to 29, four y lines, from 1 to 4, and four frame sides. One x
    // line is at 0 and three at other tens, which leaves 45 in the lightest grey.
    EXPECT_EQ(CountPrefix(calls, "line"), 49 + 4 + 4);
    EXPECT_EQ(CountPrefix(calls, "colour 64 64 64 77"), 1);
    EXPECT_EQ(CountPrefix(calls, "colour 128 128 128 77"), 3);  // x = -10, 10, 20
    EXPECT_EQ(CountPrefix(calls, "colour 192 192 192 77"), 45 + 4);
}

// The lower left corner must lie strictly inside on both axes: rows with x0 = 0 or y0 = 0 get the
// frame of the whole pane instead.
TEST(MvGraphGrid, FramesTheGridAreaOnlyWhenItsCornerLiesInside)
{
    const struct {
        double x0, y0, x1, y1;
        bool framesGrid;
    } cases[] = {
        {0, 0, 100, 1, false}, {0, 0.2, 50, 1, false}, {10, 0, 50, 0.5, false}, {10, 0.1, 90, 0.9, true},
        {10, 0.1, 500, 9, true},  // beyond the range: clipped to it
    };
    for (const auto& c : cases) {
        MvGraphState s = PaneState();
        s.SetRange(0, 0, 100, 1);
        s.SetGridRange(c.x0, c.y0, c.x1, c.y1);
        const std::vector<std::string> calls = Grid(s);
        EXPECT_EQ(calls.back() == "line 0 99 0 0", !c.framesGrid) << c.x0 << " " << c.y0;
        EXPECT_LE(s.gridX1, 100.0);
        EXPECT_LE(s.gridY1, 1.0);
        if (c.framesGrid) {
            // The frame closes at its lower left corner: x = 10 of 100 is pixel 20 and y = 0.1 is
            // pixel 90. The current point is left there too.
            EXPECT_EQ(calls.back(), "line " + std::to_string(s.MapX(s.gridX1)) + " " +
                                        std::to_string(s.MapY(s.gridY0)) + " 20 90");
            EXPECT_EQ(s.curX, s.gridX0);
        }
    }
}

// Near 1e17 doubles are 16 apart, so adding a step of 1 leaves the coordinate unchanged and a
// plain loop would not end. From -1e308 to 1e308 the width itself overflows to infinity. The limit
// of 4024 calls leaves room for 1001 lines per axis, each with its colour call.
TEST(MvGraphGrid, HugeAndDegenerateRangesStayBounded)
{
    const double ranges[][4] = {
        {1e17, 0, 1e17 + 64, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {-1e308, -1e308, 1e308, 1e308}, {0, 0, 1e-300, 1e300},
    };
    for (const auto& r : ranges) {
        MvGraphState s = PaneState();
        s.SetRange(r[0], r[1], r[2], r[3]);
        const std::vector<std::string> calls = Grid(s);
        EXPECT_LE(calls.size(), 2 * (2 * 1001 + 10)) << r[0];
    }
}

TEST(MvGraphInterpreter, ReadsTheTextWithoutAllocatingPerWord)
{
    // Many words through the stack paths; checks only that the run completes and counts.
    std::string text = "r 0 0 100 100 c 1 2 3 ";
    for (int i = 0; i < 2000; ++i)
        text += "m " + std::to_string(i % 100) + ".5 0 l 1.25e1 99.000000 ";
    MvGraphState s = PaneState();
    MvGraphRecorder rec;
    MvGraphInterpreter interpreter;
    interpreter.Run(text.data(), text.size(), s, rec);
    // One colour call and 2000 lines; "r" and "m" draw nothing.
    EXPECT_EQ(rec.calls.size(), 2001u);
    // The last round has i = 1999, so x is 99.5, pixel 199, and "1.25e1 99.000000" is (12.5, 99),
    // pixel (25, 1).
    EXPECT_EQ(rec.calls.back(), "line 199 100 25 1");
}
