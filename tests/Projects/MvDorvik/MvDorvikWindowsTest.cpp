// The program MvDorvik on a 1280 x 800 screen under a window manager, on the stand-in's
// default mode, driven by mouse and keyboard: every control the windows show either
// works or is off with a tooltip that says why, dialogs close as dialogs do, texts say
// what they do, file choosers have a title and open where the data lies, and a large file
// shows its reading and its patches. What the user sees is checked on the screen (the
// windows, their pixels, texts as the toolkit draws them), in the files written and in
// the messages the library hears.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "MvDorvikTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

// The hands last: they bring Xlib, whose macros would break the headers above.
#include "MvDorvikHands.h"

#include <X11/Xatom.h>

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";

// The main window's places at its first size (client coordinates): the Edit menu, and
// the icons under the lists with their captions beside them.
constexpr Spot kEditMenu{59, 12};
constexpr Spot kCompareCaption{625, 580};
constexpr Spot kViewIcon{692, 580};
constexpr Spot kViewCaption{736, 580};
constexpr Spot kEvaluateIcon{823, 580};
constexpr Spot kEvaluateCaption{880, 581};
constexpr Spot kSaveLogIcon{737, 637};
constexpr Spot kSaveLogCaption{818, 637};
constexpr ToolButton kWhiteCorrection{"White and Black Correction", {431, 383}};

constexpr const char* kView = "View";
constexpr const char* kCompare = "Color Comparison";
constexpr const char* kProof = "Proof Evaluation";
constexpr const char* kSearch = "Search Primary Colour";

// The charts Open Predefined offers, in its order: the profile folder's measurement
// files, then the reference charts of the colour measurement package.
std::vector<std::string> PredefinedCharts()
{
    std::vector<std::string> charts;
    const std::pair<const char*, const char*> folders[] = {
        {"/usr/share/color/icc", ".ti3"}, {"/usr/share/color/argyll/ref", ".cie"}};
    for (const auto& [folder, extension] : folders) {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == extension)
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        charts.insert(charts.end(), found.begin(), found.end());
    }
    return charts;
}

size_t CountLines(const std::vector<std::string>& log, const std::string& pattern)
{
    size_t count = 0;
    for (const std::string& line : log)
        count += MvCompareExchange({line}, {pattern}).empty();
    return count;
}

// A point of the screen relative to the shown window of that title.
wxPoint At(const std::string& title, Spot spot)
{
    const wxRect rect = ShownRect(title);
    return wxPoint(rect.x + spot.x, rect.y + spot.y);
}

// The pointer moved to a place of a window and left there, as a hand resting on it.
void Hover(const std::string& title, Spot spot)
{
    const wxPoint p = At(title, spot);
    std::system(("xdotool mousemove " + std::to_string(p.x + 1) + " " + std::to_string(p.y) + " sleep 0.2 mousemove "
                 + std::to_string(p.x) + " " + std::to_string(p.y) + " >/dev/null 2>&1")
                    .c_str());
    Pause(500);
}

// The screen's part inside the shown window of that title (window coordinates).
wxImage Crop(const std::string& title, const wxRect& part)
{
    const wxImage screen = MvwxCaptureScreen();
    const wxRect window = ShownRect(title);
    const wxRect wanted = wxRect(window.GetTopLeft() + part.GetTopLeft(), part.GetSize())
                              .Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    return wanted.IsEmpty() ? wxImage() : screen.GetSubImage(wanted);
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize()
        && std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

// Pixels of the image within tolerance of the colour.
int CountColour(const wxImage& image, const wxColour& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c = MvwxPixel(image, x, y);
            count += std::abs(c.Red() - colour.Red()) <= tolerance && std::abs(c.Green() - colour.Green()) <= tolerance
                && std::abs(c.Blue() - colour.Blue()) <= tolerance;
        }
    return count;
}

// The mean brightness (0 to 255) of a square of side 2 * half + 1 around a place.
double MeanGrey(const wxImage& image, int cx, int cy, int half)
{
    double sum = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight()) {
                const wxColour c = MvwxPixel(image, x, y);
                sum += (c.Red() + c.Green() + c.Blue()) / 3.0;
                ++n;
            }
    return n ? sum / n : -1;
}

// A tooltip window shown on the screen: its rectangle, empty when there is none.
wxRect ShownTooltip()
{
    wxRect found;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return found;
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found.IsEmpty(); ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom actual = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], type, 0, 8, False, XA_ATOM, &actual, &format, &items,
                    &after, &data)
                    == Success
                && data) {
                const Atom* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long k = 0; k < items; ++k)
                    if (atoms[k] == tooltip)
                        found = wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
                XFree(data);
            }
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

// The window manager asked to maximise the shown window of that title, or to restore it.
void Maximise(const std::string& title, bool on)
{
    AskWindowManager(title, "_NET_WM_STATE", [on](Display* display, XClientMessageEvent& message) {
        message.data.l[0] = on ? 1 : 0;
        message.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        message.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        message.data.l[3] = 2; // from a pager: the user's request
    });
}

// Whether the screenshot shows the text inside the rectangle as the toolkit draws a label
// of the default font: the text is drawn by a label of the test's own on the same screen
// and its ink looked for, pixel for pixel.
bool ShowsText(const wxImage& screen, const wxRect& where, const wxString& text)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "text sample", wxPoint(0, 0), wxSize(900, 80));
    auto* label = new wxStaticText(frame, wxID_ANY, text, wxPoint(10, 10));
    frame->Show();
    MvwxWaitFor([&] { return label->IsShownOnScreen(); }, 5000);
    MvwxPump(400);
    const wxRect at = label->GetScreenRect();
    const wxImage shot = MvwxCaptureScreen();
    MvwxDestroyAndWait(frame);
    MvwxPump(300); // its window leaves the screen
    if (at.IsEmpty() || !shot.IsOk())
        return false;
    const wxImage sample = shot.GetSubImage(at.Intersect(wxRect(0, 0, shot.GetWidth(), shot.GetHeight())));
    // The ink: the pixels that differ from the label's background.
    const wxColour background = MvwxPixel(sample, 0, 0);
    int left = sample.GetWidth(), top = sample.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < sample.GetHeight(); ++y)
        for (int x = 0; x < sample.GetWidth(); ++x)
            if (MvwxPixel(sample, x, y) != background) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        return false;
    const wxImage ink = sample.GetSubImage(wxRect(left, top, right - left + 1, bottom - top + 1));
    const wxRect area = where.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    const unsigned char* s = screen.GetData();
    const unsigned char* k = ink.GetData();
    const int sw = screen.GetWidth(), kw = ink.GetWidth(), kh = ink.GetHeight();
    for (int y = area.y; y + kh <= area.GetBottom() + 1; ++y)
        for (int x = area.x; x + kw <= area.GetRight() + 1; ++x) {
            bool same = true;
            for (int j = 0; j < kh && same; ++j)
                same = std::equal(k + size_t(j) * kw * 3, k + size_t(j + 1) * kw * 3,
                    s + (size_t(y + j) * sw + x) * 3);
            if (same)
                return true;
        }
    return false;
}

class MvDorvikWindows : public MvDorvikOperatorFixture {
protected:
    // A line of the log in that pattern, waited for.
    static bool Heard(MvBlackBoxProgram& program, const std::string& pattern, int timeoutMs = 20000)
    {
        return program.WaitForLine(pattern, timeoutMs);
    }
    // A message of that id whose line holds the fragment, from the library ('U') or to it
    // ('A'), waited for; the line, empty when none came.
    static std::string HeardText(
        MvBlackBoxProgram& program, char direction, int id, const std::string& fragment, int timeoutMs = 20000)
    {
        const std::string head = std::string(1, direction) + " ", marker = " " + std::to_string(id) + " ";
        for (int waited = 0; waited <= timeoutMs; waited += 100) {
            for (const std::string& line : program.LogLines())
                if (line.rfind(head, 0) == 0 && line.find(marker) == line.find(' ', 2)
                    && line.find(fragment) != std::string::npos)
                    return line;
            Pause(100);
        }
        return {};
    }
};

// The main window's controls: Open Predefined keeps its entries over every activation and
// each entry opens its chart; the captions under the lists act as their icons; the
// history log's save, which the library cannot do, is off with a tooltip; Read Me opens
// the program's read-me; Find in the Edit menu opens the data view and marks the patch
// found, and Ctrl+F in the view's patches finds too. Each step goes on from where the
// one before left the windows, whatever its outcome.
TEST_F(MvDorvikWindows, MainWindowControlsWorkOrSayWhyNot)
{
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39, kFogra40});
    // The desktop's opener stands in with a script that notes what it is given.
    const std::string opened = program.Folder() + "/opened.txt";
    const std::string opener = program.Folder() + "/xdg-open";
    WriteTextFile(opener, "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    ASSERT_NO_FATAL_FAILURE(Start(program, {{"PATH", program.Folder() + ":" + (path ? path : "/usr/bin")}}));
    ASSERT_TRUE(Heard(program, "U * 5489 * 1 0 \"Open FOGRA40L.ti3\""));
    MvwxScreenUser screen;

    // Open Predefined after the main window was activated three more times (the data view
    // takes the focus, then the main window takes it back): the first entry and the last
    // one open their charts, nothing has grown in between.
    const std::vector<std::string> charts = PredefinedCharts();
    ASSERT_GE(charts.size(), 2u);
    const std::string refill = "A * 5574 $main 5505 0 \"\"";
    const size_t refills = CountLines(program.LogLines(), refill);
    Hands::Click(kMainTitle, kViewIcon);
    ASSERT_FALSE(Hands::WaitForWindow(kView).empty());
    for (int round = 0; round < 3; ++round) {
        Hands::Activate(kView);
        Hands::Activate(kMainTitle);
        for (int waited = 0; waited < 5000 && CountLines(program.LogLines(), refill) < refills + round + 1;
             waited += 100)
            Pause(100);
    }
    EXPECT_GE(CountLines(program.LogLines(), refill), refills + 3);
    const std::pair<const char*, size_t> entries[] = {{"End", charts.size() - 1}, {"Home", 0}};
    for (const auto& [key, entry] : entries) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(Menu(kFileMenu, std::string("Down Down Down Down Right ") + key + " Return"));
        EXPECT_TRUE(Heard(program,
            "A * 5505 * " + std::to_string(entry) + " 0 \"ChartName = \\\"" + charts[entry] + "\\\"\"", 10000))
            << "Open Predefined's entry " << entry << " opens " << charts[entry];
        Hands::Keys("Escape"); // a menu left open by an entry that does nothing
        Pause(500);
    }

    // The View caption closes the data view the icon opened, and opens it again; the
    // Compare caption opens the comparison of the sets, the Evaluate caption the proof
    // evaluation.
    Hands::Activate(kMainTitle);
    Hands::Click(kMainTitle, kViewCaption);
    EXPECT_TRUE(screen.Gone(kView, 5000)) << "the View caption leaves the data view open";
    Hands::Click(kMainTitle, kViewCaption);
    EXPECT_FALSE(Hands::WaitForWindow(kView, 5000).empty()) << "the View caption opens no data view";
    Hands::Activate(kMainTitle); // over the data view, which lies over the icons
    if (!Hands::Window(kView).empty())
        Hands::Click(kMainTitle, kViewIcon);
    ASSERT_TRUE(screen.Gone(kView, 10000));
    Hands::Click(kMainTitle, kCompareCaption);
    EXPECT_FALSE(Hands::WaitForWindow(kCompare, 5000).empty()) << "the Compare caption opens nothing";
    RequestClose(kCompare);
    ASSERT_TRUE(screen.Gone(kCompare, 10000));
    Hands::Click(kMainTitle, kEvaluateCaption);
    EXPECT_FALSE(Hands::WaitForWindow(kProof, 5000).empty()) << "the Evaluate caption opens nothing";
    RequestClose(kProof);
    ASSERT_TRUE(screen.Gone(kProof, 10000));

    // Save history log: off, its tooltip on the caption says why; a click opens nothing.
    Hands::Activate(kMainTitle);
    Hover(kMainTitle, kSaveLogCaption);
    wxRect tip;
    for (int waited = 0; waited < 5000 && tip.IsEmpty(); waited += 100) {
        tip = ShownTooltip();
        Pause(100);
    }
    EXPECT_FALSE(tip.IsEmpty()) << "no tooltip over Save history log";
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-save-log-tooltip");
    Hands::Click(kMainTitle, kSaveLogIcon);
    Pause(1500);
    EXPECT_EQ(Hands::ActiveTitle(), kMainTitle) << "Save history log opened a window";
    if (Hands::ActiveTitle() != kMainTitle)
        Hands::Keys("Escape"); // the window it opened
    for (int waited = 0; waited < 5000 && Hands::ActiveTitle() != kMainTitle; waited += 100)
        Pause(100);
    ASSERT_EQ(Hands::ActiveTitle(), kMainTitle);

    // Help > Read Me, three entries above the menu's end: the read-me beside the program
    // goes to the desktop's opener.
    ASSERT_NO_FATAL_FAILURE(Menu(kHelpMenu, "Up Up Up Return"));
    if (WaitForFile(opened, 5000)) {
        std::string file = MvReadWholeFile(opened);
        while (!file.empty() && file.back() == '\n')
            file.pop_back();
        EXPECT_EQ(std::filesystem::path(file).filename(), "readme.txt") << file;
        EXPECT_EQ(
            std::filesystem::path(file).parent_path(), std::filesystem::path(MV_DORVIK_PROGRAM).parent_path());
        EXPECT_EQ(MvReadWholeFile(file).rfind("Quillon data editor", 0), 0u);
    } else {
        ADD_FAILURE() << "Read Me opened nothing";
    }

    // Edit > Find without a data view: the view opens with the search, and the patch
    // found is marked in it.
    ASSERT_NO_FATAL_FAILURE(Menu(kEditMenu, "Down Return"));
    const bool asked = !Hands::WaitForWindow("Find", 5000).empty();
    EXPECT_TRUE(asked) << "Find without a data view asks for nothing";
    if (asked) {
        Pause(500);
        Hands::Type("1052");
        Hands::Keys("Return");
        EXPECT_TRUE(Heard(program, "U * 3013 * 1051 0 \"\"")) << "the patch found is not marked";
        Pause(500);
        MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-find-1052");
    }
    if (Hands::Window(kView).empty()) {
        Hands::Activate(kMainTitle);
        Hands::Click(kMainTitle, kViewIcon);
    }
    ASSERT_FALSE(Hands::WaitForWindow(kView, 10000).empty());
    // Ctrl+F in the view's patches, the pointer beside the chart.
    Hands::Click(kView, {420, 470});
    Hands::Keys("ctrl+f");
    ASSERT_FALSE(Hands::WaitForWindow("Find", 10000).empty()) << "Ctrl+F asks for nothing";
    Pause(500);
    Hands::Type("100");
    Hands::Keys("Return");
    EXPECT_TRUE(Heard(program, "U * 3013 * 99 0 \"\"")) << "the 2D pane's find marks nothing";
    EXPECT_FALSE(HeardText(program, 'U', 3012, "\"100 Cyan", 2000).empty()) << "the info line does not show patch 100";
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
}

// The dialogs: the Averaging dialog says what it does; the proof evaluation closes on
// Escape; the white and black correction shows the measured black and takes a typed
// target with Enter without running; the primaries' search fits its entries, sits
// centred on its editor and closes on Escape. Each step goes on whatever the one before
// showed.
TEST_F(MvDorvikWindows, DialogsCloseAndShowWhatTheyHold)
{
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(Heard(program, "U * 5489 * 0 0 \"Open FOGRA39L.ti3\""));
    MvwxScreenUser screen;
    // A window that a failed step left open goes by its close box.
    const auto closeIfShown = [&](const char* title) {
        if (!Hands::Window(title).empty())
            RequestClose(title);
        ASSERT_TRUE(screen.Gone(title, 10000)) << title;
        Pause(300);
    };

    ASSERT_FALSE(OpenTool(kAveraging).empty());
    const wxImage averaging = MvwxCaptureScreen();
    MvwxSaveArtefact(averaging, "MvDorvik-averaging-text");
    EXPECT_TRUE(ShowsText(averaging, ShownRect(kAveraging.title), "Averages the data sets"))
        << "the Averaging dialog does not say that it averages the data sets";
    Hands::Activate(kAveraging.title); // the text's sample window had the focus
    Hands::Keys("Escape");
    ASSERT_NO_FATAL_FAILURE(closeIfShown(kAveraging.title));

    Hands::Click(kMainTitle, kEvaluateIcon);
    ASSERT_FALSE(Hands::WaitForWindow(kProof, 10000).empty());
    Pause(800);
    const size_t closes = CountLines(program.LogLines(), "A * 5496 * 0 0 \"\"");
    Hands::Keys("Escape");
    EXPECT_TRUE(screen.Gone(kProof, 5000)) << "Escape leaves the proof evaluation open";
    EXPECT_GT(CountLines(program.LogLines(), "A * 5496 * 0 0 \"\""), closes);
    ASSERT_NO_FATAL_FAILURE(closeIfShown(kProof));

    ASSERT_FALSE(OpenTool(kWhiteCorrection).empty());
    Pause(500);
    const wxImage correction = Crop(kWhiteCorrection.title, wxRect(0, 0, 700, 730));
    MvwxSaveArtefact(correction, "MvDorvik-white-black-swatches");
    // The measured black (L* 8.9) fills its swatch; a placeholder would be light.
    EXPECT_LT(MeanGrey(correction, 170, 494, 12), 60.0) << "the measured black's swatch shows no black";
    // A target white typed and Enter: taken at once, the dialog stays and runs nothing.
    Hands::Click(kWhiteCorrection.title, {482, 346});
    Hands::Keys("ctrl+a");
    Hands::Type("96 1 90");
    Hands::Keys("Return");
    EXPECT_FALSE(HeardText(program, 'A', 5544, "Edited = \\\"96.00 1.00 90.00\\\"", 1000).empty())
        << "the typed target was not taken at once";
    Pause(1000);
    EXPECT_FALSE(Hands::Window(kWhiteCorrection.title).empty()) << "Enter ran the correction";
    EXPECT_EQ(CountLines(program.LogLines(), "A * 5524 * 0 0 *"), 0u);
    Hands::Keys("Escape");
    ASSERT_NO_FATAL_FAILURE(closeIfShown(kWhiteCorrection.title));

    ASSERT_FALSE(OpenTool(kEditPrimaries).empty());
    Hands::Click(kEditPrimaries.title, {56, 85}); // the first primary's search button
    Pause(700);
    Hands::Keys("Down Right Return");
    ASSERT_FALSE(Hands::WaitForWindow(kSearch, 10000).empty()) << "no search of the primaries";
    Pause(500);
    const wxRect search = ShownRect(kSearch), editor = ShownRect(kEditPrimaries.title);
    // Four short names and the search field fit in far less than a fixed 600 x 480.
    EXPECT_LT(search.width, 480) << search.width << " x " << search.height;
    EXPECT_LT(search.height, 360) << search.width << " x " << search.height;
    EXPECT_NEAR(search.x + search.width / 2, editor.x + editor.width / 2, 6);
    EXPECT_NEAR(search.y + search.height / 2, editor.y + editor.height / 2, 40);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-primary-search");
    Hands::Keys("Escape");
    EXPECT_TRUE(screen.Gone(kSearch, 5000)) << "Escape leaves the search open";
    ASSERT_NO_FATAL_FAILURE(closeIfShown(kSearch));
    EXPECT_FALSE(Hands::Window(kEditPrimaries.title).empty());
    Hands::Keys("Escape");
    ASSERT_NO_FATAL_FAILURE(closeIfShown(kEditPrimaries.title));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
}

// The comparison window of two sets: its Graph page draws the differences, and after the
// window was maximised and restored its rows stand as before, the patch line under the
// check boxes.
TEST_F(MvDorvikWindows, ComparisonWindowDrawsItsGraphAndKeepsItsLayout)
{
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39, kFogra40});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(Heard(program, "U * 5489 * 1 0 \"Open FOGRA40L.ti3\""));
    Hands::Click(kMainTitle, {567, 580}); // the Compare icon
    ASSERT_FALSE(Hands::WaitForWindow(kCompare, 10000).empty());
    Pause(800);

    Hands::Click(kCompare, {126, 177}); // the Graph tab
    Pause(800);
    const wxImage graph = Crop(kCompare, wxRect(0, 190, 720, 450));
    MvwxSaveArtefact(graph, "MvDorvik-compare-graph");
    EXPECT_GT(CountColour(graph, wxColour(70, 110, 190), 4), 2000) << "the Graph page shows no differences";

    Hands::Click(kCompare, {54, 177}); // the Colors tab
    Pause(500);
    const wxRect rows(120, 360, 580, 110); // the group boxes and the patch line
    const Spot patch{58, 524};
    Hover(kCompare, patch);
    ASSERT_FALSE(HeardText(program, 'U', 3012, "DeltaE-76").empty()) << "no patch line";
    const wxImage before = Crop(kCompare, rows);
    Maximise(kCompare, true);
    Pause(1500);
    Maximise(kCompare, false);
    Pause(1500);
    Hover(kCompare, {patch.x + 1, patch.y});
    Hover(kCompare, patch);
    const wxImage after = Crop(kCompare, rows);
    MvwxSaveArtefact(before, "MvDorvik-compare-rows-before");
    MvwxSaveArtefact(after, "MvDorvik-compare-rows-restored");
    EXPECT_TRUE(SameImage(before, after)) << "the rows moved after the window was restored";
    RequestClose(kCompare);
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
}

// The file choosers have a title; Save As opens in the folder of the set, Save Support
// Data (no set) in the user's documents: a bare name typed lands there.
TEST_F(MvDorvikWindows, FileChoosersHaveATitleAndOpenWhereTheDataLies)
{
    MvTempDir dir;
    const std::filesystem::path data = dir.File("data"), documents = dir.File("Documents");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(documents);
    std::filesystem::copy_file(kFogra39, data / "Press.ti3");
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {(data / "Press.ti3").string()});
    ASSERT_NO_FATAL_FAILURE(Start(program, {{"XDG_DOCUMENTS_DIR", documents.string()}}));
    ASSERT_TRUE(Heard(program, "U * 5489 * 0 0 \"Open Press.ti3\""));

    Hands::Keys("ctrl+s"); // the set opened is the one selected
    ASSERT_TRUE(Hands::WaitForFocusAway());
    EXPECT_EQ(Hands::ActiveTitle(), "Select a file");
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-save-as-chooser");
    Hands::Keys("ctrl+a");
    Hands::Type("saved.txt");
    Hands::Keys("Return");
    EXPECT_TRUE(WaitForFile((data / "saved.txt").string(), 20000)) << "Save As did not save beside the set";

    ASSERT_NO_FATAL_FAILURE(Menu(kHelpMenu, "Up Return")); // Save Support Data...
    ASSERT_TRUE(Hands::WaitForFocusAway());
    EXPECT_EQ(Hands::ActiveTitle(), "Select a file");
    Hands::Keys("ctrl+a");
    Hands::Type("support.txt");
    Hands::Keys("Return");
    EXPECT_TRUE(WaitForFile((documents / "support.txt").string(), 20000))
        << "the support data went elsewhere than the documents";
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(MV_DORVIK_PROGRAM).parent_path() / "saved.txt"));
}

// A data set of 150,000 patches from File > Open: its reading shows a progress window,
// and its data view's patches, each smaller than a pixel, are drawn as a picture of the
// chart.
TEST_F(MvDorvikWindows, LargeFileShowsItsReadingAndItsPatches)
{
    MvTempDir dir;
    const std::string large = dir.File("Large.txt");
    {
        constexpr int kPatches = 150000;
        std::ofstream out(large);
        out << "CGATS.17\nORIGINATOR \"test\"\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
               "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
            << "NUMBER_OF_SETS " << kPatches << "\nBEGIN_DATA\n";
        for (int i = 0; i < kPatches; ++i) {
            const int c = i % 101, m = i / 101 % 101, y = i / 10201 % 101;
            out << i + 1 << ' ' << c << ' ' << m << ' ' << y << " 0 " << 95 - 0.4 * (c + m) / 2 << ' '
                << 0.7 * m - 0.4 * c << ' ' << 0.9 * y - 0.5 * c << '\n';
        }
        out << "END_DATA\n";
    }
    ASSERT_GT(std::filesystem::file_size(large), 4u << 20);
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(Hands::Click(kMainTitle, kFileMenu));
    Pause(400);
    Hands::Keys("Down Down Return");
    ASSERT_TRUE(Hands::WaitForFocusAway());
    Hands::Choose(large);
    MvwxScreenUser screen;
    EXPECT_TRUE(screen.WaitFor("Opening", 60000)) << "no progress while the file is read";
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-reading-progress");
    ASSERT_TRUE(Heard(program, "U * 5489 * 0 0 \"Open Large.txt\"", 180000));
    EXPECT_TRUE(Heard(program, "U * 5622 * 1000 0 \"Large.txt\"", 1000));
    EXPECT_GE(CountLines(program.LogLines(), "U * 5622 * * 0 \"Large.txt\""), 3u);
    EXPECT_TRUE(screen.Gone("Opening", 20000));

    Hands::Click(kMainTitle, kViewIcon);
    ASSERT_FALSE(Hands::WaitForWindow(kView, 60000).empty());
    ASSERT_TRUE(Heard(program, "U * 3011 * * 0 *", 60000));
    Pause(2000);
    const wxImage patches = Crop(kView, wxRect(10, 330, 590, 200));
    MvwxSaveArtefact(patches, "MvDorvik-large-file-patches");
    const wxColour background = MvwxPixel(patches, patches.GetWidth() - 2, patches.GetHeight() - 2);
    EXPECT_LT(CountColour(patches, background, 6), patches.GetWidth() * patches.GetHeight() * 3 / 4)
        << "the 2D pane stays empty";
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
}

} // namespace
