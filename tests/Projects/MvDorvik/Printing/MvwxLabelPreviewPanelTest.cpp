// The proof label: the summary rows and column widths distilled from a result record, the
// job information, and the drawing checked at pixels of a 484 x 211 memory bitmap (header
// fill, marks, grade colours, logo, job lines, signature bar); text fitting.
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/settings.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "../MvDorvikTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvToolTest;

// The drawing is checked by colour, so these values have to match the label's own exactly; a pixel
// off by one step counts as another colour. Grey finds the header of the table, olive the dashes
// of a missing value, the greens the grades and the red the cross.
const wxColour kGrey(192, 192, 192);
const wxColour kOlive(192, 192, 0);
const wxColour kGradeA(0, 128, 0);
const wxColour kGradeB(0, 160, 0); // also the built-in tick's green
const wxColour kGradeC(0, 192, 0);
const wxColour kCrossRed(208, 0, 0);

// A result record's text from (category, field, value) triples, in the library's form
// (one block per category).
std::string Record(const std::vector<std::vector<std::string>>& fields)
{
    // Going through MvDataBase gives the text the form that SetResults reads. Each triple becomes
    // a "category/field" path, so {"0", "Name", "Paper"} is stored at "0/Name".
    MvDataBase record;
    for (const auto& f : fields)
        record.SetString((f[0] + "/" + f[1]).c_str(), f[2].c_str());
    return record.ToString().c_str();
}

// A summary category with all five fields.
std::vector<std::vector<std::string>> Category(int n, const char* name, const char* limit, const char* result,
    const char* quality, const char* psd = "")
{
    // The score is "1" in each category made here, and a psd left out is written as an empty
    // field, not omitted. Tests that need a field to be missing spell out their triples instead.
    const std::string c = std::to_string(n);
    return {{c, "Name", name}, {c, "Limit", limit}, {c, "Result", result}, {c, "Quality", quality},
        {c, "Score", "1"}, {c, "PSDQuality", psd}};
}

int CountColour(const wxImage& image, const wxColour& colour, const wxRect& area)
{
    // The area is clipped to the image, so one that reaches past an edge is counted as far as it
    // goes. GetBottom and GetRight are the last row and column inside the rectangle, hence the +
    // 1: y 5 with height 12 covers rows 5 to 16.
    int count = 0;
    for (int y = std::max(0, area.y); y < std::min(image.GetHeight(), area.GetBottom() + 1); ++y)
        for (int x = std::max(0, area.x); x < std::min(image.GetWidth(), area.GetRight() + 1); ++x)
            if (MvwxPixel(image, x, y) == colour)
                ++count;
    return count;
}

int CountColour(const wxImage& image, const wxColour& colour)
{
    return CountColour(image, colour, wxRect(0, 0, image.GetWidth(), image.GetHeight()));
}

// The label's text line height, from the font the label draws its text with.
int LineHeight()
{
    // This must follow the label's font choice step by step. With another size or weight the
    // expected line offsets and the place of the signature bar would no longer match the drawing.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(7);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    // A memory DC needs a bitmap selected before it can measure text; the bitmap's size has no
    // influence on the extent.
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    return dc.GetTextExtent("ABChij").y;
}

class LabelPreview : public ToolDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the seeding and the panel's parent frame below build
        // on it.
        ToolDialogTest::SetUp();
        // No logo unless a test names one.
        DialogStandIn().SeedStore(1013, "ReportLogoPath", "/nonexistent/logo.tif");
        // The parent frame owns the panel as its child window, so the tests never delete it.
        panel = new MvwxLabelPreviewPanel(mParent, 10057);
    }
    // Draws page 1 afresh on each call, so an image shows the results, job information and
    // settings as they are at that moment. Images taken earlier do not change.
    wxImage Drawn()
    {
        return MvwxDrawToImage(MvwxLabelPreviewPanel::kWidth, MvwxLabelPreviewPanel::kHeight,
            [this](wxDC& dc) { panel->Draw(dc, 1); });
    }
    // x where the marks beside the table begin.
    int MarksX() const
    {
        // The table starts at x 10 and the marks follow its last column. The widths are read from
        // the panel, so call this after SetResults; widths of 160, 40, 40, 40 and 20 would give
        // 310.
        int s = 10;
        for (int i = 0; i < panel->GetColumnWidths().GetSize(); ++i)
            s += panel->GetColumnWidths()[i];
        return s;
    }
    // The first row of the header's grey fill in the name column.
    int FirstGreyRow(const wxImage& image) const
    {
        // Scans one pixel column downwards, at x 7, and stops at the first exact match. A result
        // of -1 means no header was drawn; otherwise the row tells how far the job lines have
        // pushed the table down.
        for (int y = 0; y < image.GetHeight(); ++y)
            if (MvwxPixel(image, 7, y) == kGrey)
                return y;
        return -1;
    }

    // Made anew in SetUp for each test, so no results or job information carry over from one test
    // to the next.
    MvwxLabelPreviewPanel* panel = nullptr;
};

TEST_F(LabelPreview, SizeAndDrawerFace)
{
    EXPECT_EQ(panel->GetSize(), wxSize(484, 211));
    EXPECT_EQ(panel->GetMinSize(), wxSize(484, 211));
    int w = 0, h = 0;
    panel->GetDrawSize(&w, &h);
    EXPECT_EQ(wxSize(w, h), panel->GetClientSize());
    EXPECT_EQ(panel->GetPageCount(), 1);
    EXPECT_EQ(panel->GetCellPadding(), wxPoint(2, 0));
    EXPECT_EQ(panel->GetOkImage().GetSize(), wxSize(32, 32));
    // Without a mask the tick would be painted as a full 32 x 32 square, background included.
    EXPECT_TRUE(panel->GetOkImage().HasMask());
}

TEST_F(LabelPreview, SummaryRowsAndColumnWidthsFromTheResultRecord)
{
    // Of the eight categories only four become rows. MvScore, the empty name, the limit of -1 and
    // category 24 give none, while Passed needs no limit and keeps just its score.
    std::vector<std::vector<std::string>> record = Category(0, "Paper", "3", "1.5", "50", "1");
    for (const auto& f : std::vector<std::vector<std::string>>{
             {"1", "Name", "MvScore"}, {"1", "Limit", "1"}, {"1", "Result", "123456789012345678901234567890"},
             {"2", "Name", "Passed"}, {"2", "Score", "88"},
             {"3", "Name", "PSD Quality Score"}, {"3", "Result", "2.7"},
             {"4", "Name", ""}, {"4", "Limit", "2"},
             {"5", "Name", "Solid"}, {"5", "Limit", "-1"},
             {"6", "Name", "A very long category name that no label column could ever hold"}, {"6", "Limit", "1"},
             {"24", "Name", "Late"}, {"24", "Limit", "1"}})
        record.push_back(f);
    panel->SetResults(Record(record).c_str());

    const MvDataBase& rows = panel->GetSummaryRows();
    ASSERT_EQ(rows.GetCount(), 4);
    EXPECT_EQ(rows.GetKeyAt(0), "ProofPaper");
    // The fields are joined with single blanks, starting with limit, result and quality.
    EXPECT_EQ(rows.GetValueAt(0), "3 1.5 50 1 1");
    EXPECT_EQ(rows.GetKeyAt(1), "ProofPassed");
    EXPECT_EQ(rows.GetValueAt(1), "88");
    EXPECT_EQ(rows.GetKeyAt(2), "PSDQuality");
    // The score loses its fraction and is not rounded: 2.7 becomes grade 2, not 3.
    EXPECT_EQ(rows.GetValueAt(2), "2");
    EXPECT_EQ(rows.GetKeyAt(3), "ProofA very long category name that no label column could ever hold");

    const MvArray<int>& widths = panel->GetColumnWidths();
    ASSERT_EQ(widths.GetSize(), 5);
    // The over-long name in the last row leaves the name column at 160; it does not widen the
    // table.
    EXPECT_EQ(widths[0], 160);
    EXPECT_EQ(widths[4], 20);
    // The MvScore's long result widened nothing.
    EXPECT_LT(widths[1], panel->GetTextExtent("123456789012345678901234567890").x);

    // A PSD score without a result is -1; a second record replaces the first.
    panel->SetResults(Record({{"0", "Name", "PSD Quality Score"}}).c_str());
    ASSERT_EQ(panel->GetSummaryRows().GetCount(), 1);
    EXPECT_EQ(panel->GetSummaryRows().GetString("PSDQuality", ""), "-1");
    EXPECT_EQ(panel->GetColumnWidths().GetSize(), 5);
}

// Keys that steer the report are filtered out, keys that describe the job stay. The same settings
// object is passed twice: first with two keys that are both dropped, then with six, of which
// ProofJob and ProofNotes remain.
TEST_F(LabelPreview, JobInfoLeavesTheReportKeysOut)
{
    MvDataBase settings;
    settings.SetString("ReportPath", "/tmp/r.pdf");
    settings.SetString("ProofMethod", "1");
    panel->SetJobInfo(settings);
    EXPECT_EQ(panel->GetJobInfo().GetCount(), 0);
    settings.SetString("ProofJob", "Brochure");
    settings.SetString("ReportFormat", "14");
    settings.SetString("ProofReference", "/icc/a.icc");
    settings.SetString("ProofNotes", "ok");
    panel->SetJobInfo(settings);
    ASSERT_EQ(panel->GetJobInfo().GetCount(), 2);
    EXPECT_EQ(panel->GetJobInfo().GetKeyAt(0), "ProofJob");
    EXPECT_EQ(panel->GetJobInfo().GetKeyAt(1), "ProofNotes");
}

TEST_F(LabelPreview, JobEntriesFillTwoColumnsAndMoveTheTableDown)
{
    panel->SetResults(Record(Category(0, "Solid", "3", "1", "50")).c_str());
    // Expected offsets are whole multiples of this height, so the test holds for whatever system
    // font is in use.
    const int lh = LineHeight();
    // Taken from the first case, which has no entries, so that case has to stay at the head of the
    // list. The others are measured as the distance from it.
    int base = -1;
    // (entries, lines they take): an odd count ends with a half line.
    const std::vector<std::pair<std::vector<const char*>, int>> cases = {
        {{}, 0}, {{"ProofJob"}, 1}, {{"ProofJob", "ProofPrinter"}, 1},
        {{"ProofJob", "ProofPrinter", "ProofSubstrate"}, 2},
        // Without a text of its own the reference index's label names "ProofReference": left out.
        {{"ProofJob", "ProofReferenceIdx", "ProofPrinter"}, 1},
    };
    // Entries go two to a line, so n of them take (n + 1) / 2 lines in whole numbers: three take
    // 2. In the last case one of the three is dropped, and the remaining two take 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.size());
        MvDataBase settings;
        for (const char* key : c.first)
            settings.SetString(key, "value");
        panel->SetJobInfo(settings);
        const int grey = FirstGreyRow(Drawn());
        ASSERT_GE(grey, 0);
        if (base < 0)
            base = grey;
        EXPECT_EQ(grey - base, c.second * lh);
    }
}

TEST_F(LabelPreview, LogoMovesTheTitleAndTheJobColumns)
{
    const wxString logo = wxFileName::CreateTempFileName("label") + ".tif";
    // The picture is only 10 x 10, yet red is expected as far as (52, 52): the label scales a
    // small logo up to fill its place. A single flat colour keeps the pixel checks independent of
    // the scaling method.
    wxImage red(10, 10);
    red.SetRGB(wxRect(0, 0, 10, 10), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(logo, wxBITMAP_TYPE_TIFF));
    MvDataBase settings;
    settings.SetString("ProofJob", "Brochure autumn");
    panel->SetJobInfo(settings);
    const int lh = LineHeight();
    // The first inked x of the job line, right of the logo's place.
    auto jobStart = [&](const wxImage& image) {
        // Walks column by column, so the first hit is the leftmost ink. The rows are those of the
        // second text line, below the title, and x up to 53 is skipped so that the logo itself is
        // not taken for text.
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = 5 + lh; y < 5 + 2 * lh; ++y)
                if (x > 53 && MvwxPixel(image, x, y) != *wxWHITE)
                    return x;
        return -1;
    };

    // Drawn while the store still names the nonexistent file from SetUp, which must leave the logo
    // out and the text at the left edge.
    const wxImage without = Drawn();
    EXPECT_EQ(CountColour(without, *wxRED), 0);
    // Title and job columns from x 5 and 10: ink left of the logo's place.
    EXPECT_GT(CountColour(without, *wxBLACK, wxRect(5, 5, 40, lh)), 0);

    // The path is changed after the panel was built, so the next drawing has to pick it up from
    // the store without a new panel.
    DialogStandIn().SeedStore(1013, "ReportLogoPath", logo.utf8_str());
    const wxImage with = Drawn();
    EXPECT_EQ(MvwxPixel(with, 20, 20), *wxRED);
    EXPECT_EQ(MvwxPixel(with, 52, 52), *wxRED);
    EXPECT_NE(MvwxPixel(with, 54, 30), *wxRED);
    // A range rather than one value, because the ink of the first letter need not begin exactly
    // where the text is placed.
    EXPECT_GE(jobStart(with), 58);
    EXPECT_LT(jobStart(with), 70);
    wxRemoveFile(logo);
}

// One record drawn as one proof type. Only the colours listed are checked, each for being present
// or absent; a colour not listed may occur or not.
struct MarkCase {
    const char* what;
    int type;
    std::string record;
    std::vector<std::pair<wxColour, bool>> colours; // present or absent anywhere
};

TEST_F(LabelPreview, MarksGradesAndVerdicts)
{
    // Joins the triples of several categories into one record text. The callers number the
    // categories, as two with the same number would overwrite each other's fields.
    auto rows = [](std::vector<std::vector<std::vector<std::string>>> categories) {
        std::vector<std::vector<std::string>> all;
        for (auto& c : categories)
            all.insert(all.end(), c.begin(), c.end());
        return Record(all);
    };
    // A verdict has a name and a score only, in the same triple form as Category returns, so that
    // rows can take either.
    auto verdict = [](int n, const char* score) {
        const std::string c = std::to_string(n);
        return std::vector<std::vector<std::string>>{{c, "Name", "Passed"}, {c, "Score", score}};
    };
    // Both limits are tried from each side. Quality 80 passes and 101 fails, a result of 2.5
    // passes a limit of 3.0 and 3.5 fails, and a verdict still passes at exactly 100. For type 6
    // the grades 0, 1 and 2 show as A, B and C, and an overall score of 2.2 is cut to 2, so C.
    const std::vector<MarkCase> cases = {
        {"within limit and quality: tick", 1, rows({Category(0, "Solid", "3.0", "2.5", "80")}),
            {{kGradeB, true}, {kCrossRed, false}}},
        {"quality over 100: cross", 1, rows({Category(0, "Solid", "3.0", "2.5", "101")}),
            {{kCrossRed, true}, {kGradeB, false}}},
        {"result over the limit: cross", 1, rows({Category(0, "Solid", "3.0", "3.5", "80")}),
            {{kCrossRed, true}}},
        {"no value: olive dashes", 1, rows({Category(0, "Solid", "3.0", "-", "80")}),
            {{kOlive, true}, {kCrossRed, false}, {kGradeB, false}}},
        {"verdict 100 accepted", 1, rows({verdict(0, "100")}), {{kGradeB, true}, {kCrossRed, false}}},
        {"verdict 101 refused", 1, rows({verdict(0, "101")}), {{kCrossRed, true}, {kGradeB, false}}},
        {"verdict that is no number: nothing", 1, rows({verdict(0, "n/a")}),
            {{kCrossRed, false}, {kGradeB, false}}},
        {"PSD row grades", 6,
            rows({Category(0, "Solid", "3", "1", "5", "0"), Category(1, "Tint", "3", "1", "5", "1"),
                Category(2, "Gray", "3", "1", "5", "2")}),
            {{kGradeA, true}, {kGradeB, true}, {kGradeC, true}, {kCrossRed, false}}},
        {"PSD grade out of range: cross", 6, rows({Category(0, "Solid", "3", "1", "5", "7")}),
            {{kCrossRed, true}}},
        {"PSD overall grade C", 6,
            rows({{{"0", "Name", "PSD Quality Score"}, {"0", "Result", "2.2"}}}), {{kGradeC, true}}},
        {"PSD overall failed", 6, rows({{{"0", "Name", "PSD Quality Score"}, {"0", "Result", "5"}}}),
            {{kCrossRed, true}}},
        {"absolute table with its rows", 7,
            rows({Category(0, "Paper", "3", "1", "5", "1"), Category(1, "DarkestBlack", "3", "1", "5", "1")}),
            {{kGradeB, true}, {kGradeA, false}, {kOlive, false}}},
        // A row the result lacks shows "--", not the A of an empty grade.
        {"absolute table without its rows", 7, rows({Category(0, "Solid", "3", "1", "5", "2")}),
            {{kOlive, true}, {kGradeA, false}, {kGradeC, true}}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One panel serves all cases, which works because SetResults replaces the former record
        // and the proof type is set again each time.
        panel->SetResults(c.record.c_str());
        panel->SetProofType(c.type);
        const wxImage image = Drawn();
        for (const auto& [colour, present] : c.colours)
            EXPECT_EQ(CountColour(image, colour) > 0, present) << colour.GetAsString(wxC2S_HTML_SYNTAX);
        // Header fill and signature bar in every case.
        EXPECT_GE(FirstGreyRow(image), 0);
        const int lh = LineHeight();
        // The bar is two pixels thick and sits above the last text line: with a line height of 12
        // these are rows 189 and 190. MarksX is asked in each case, as the columns may differ with
        // the results.
        EXPECT_EQ(MvwxPixel(image, MarksX() + 10, 211 - lh - 10), *wxBLACK);
        EXPECT_EQ(MvwxPixel(image, MarksX() + 10, 211 - lh - 9), *wxBLACK);
    }
}

TEST_F(LabelPreview, ScreenCaptureOfAContractProofLabel)
{
    std::vector<std::vector<std::string>> record;
    const char* const names[] = {"Paper", "Solid", "Tint", "Composite Gray (Tone)", "DarkestBlack"};
    // Only Tint exceeds its limit, 3.4 against 3, so the picture shows a cross among the ticks.
    for (int n = 0; n < 5; ++n)
        for (auto& f : Category(n, names[n], "3", n == 2 ? "3.4" : "1.2", "80"))
            record.push_back(f);
    for (const auto& f : std::vector<std::vector<std::string>>{{"5", "Name", "Passed"}, {"5", "Score", "90"}})
        record.push_back(f);
    panel->SetResults(Record(record).c_str());
    MvDataBase job;
    for (const char* key : {"ProofJob", "ProofPrinter", "ProofSubstrate"})
        job.SetString(key, "Autumn brochure");
    panel->SetJobInfo(job);
    panel->SetProofType(1);
    const wxImage image = Drawn();
    // These checks only prove that something was drawn and that the image was saved; the saved
    // picture is there to be looked at.
    EXPECT_FALSE(MvwxIsOneColour(image));
    EXPECT_FALSE(MvwxSaveArtefact(image, "proof-label").empty());
}

// The texts the label writes, in order.
class TextRecordingLabel : public MvwxLabelPreviewPanel {
public:
    using MvwxLabelPreviewPanel::MvwxLabelPreviewPanel;
    // Notes the text and then draws it as usual, so the recording changes nothing on the label. It
    // relies on the label writing its texts through this virtual method.
    wxPoint DrawTextLines(wxDC& dc, const wxString& text, int x, int y) override
    {
        texts.push_back(text.utf8_string());
        return MvwxLabelPreviewPanel::DrawTextLines(dc, text, x, y);
    }
    // Compares whole texts, not parts. That matters here: "Print is acceptable!" is also the tail
    // of "Proof/Print is acceptable!", and a search within the text would confuse the two.
    bool Wrote(const std::string& text) const
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Grows with every drawing until a test clears it.
    std::vector<std::string> texts;
};

// The verdict beside the table: the print wording for type 0, the proof wording for the
// other types; from the string files when they hold the keys.
TEST_F(LabelPreview, VerdictTextsByProofType)
{
    auto* label = new TextRecordingLabel(mParent, 10058);
    struct Case {
        int type;
        const char* score;
        const char* text; // nullptr: neither verdict
    };
    const Case cases[] = {
        {0, "100", "Print is acceptable!"},
        {0, "101", "Print not accepted!"},
        {0, "n/a", nullptr},
        {1, "100", "Proof/Print is acceptable!"},
        {1, "101", "Proof/Print not accepted!"},
    };
    const char* const all[] = {"Print is acceptable!", "Print not accepted!", "Proof/Print is acceptable!",
        "Proof/Print not accepted!"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.score);
        label->SetResults(Record({{"0", "Name", "Passed"}, {"0", "Score", c.score}}).c_str());
        label->SetProofType(c.type);
        // Cleared right before the drawing, so that texts of the previous case cannot satisfy this
        // one.
        label->texts.clear();
        MvwxDrawToImage(MvwxLabelPreviewPanel::kWidth, MvwxLabelPreviewPanel::kHeight,
            [label](wxDC& dc) { label->Draw(dc, 1); });
        // All four wordings are checked in each case: the expected one must be there and the other
        // three must not. With a null text none of them may appear.
        for (const char* text : all)
            EXPECT_EQ(label->Wrote(text), c.text && std::string(c.text) == text) << text;
    }
    // Set up only after the cases above, which expect the built-in English wording.
    MvStringsScope strings(StringEntry("PrintIsAcceptable", "Druck ist akzeptabel")
        + StringEntry("PrintNotCertified", "Druck abgelehnt"));
    label->SetProofType(0);
    for (const auto& [score, text] :
        {std::pair{"90", "Druck ist akzeptabel"}, std::pair{"150", "Druck abgelehnt"}}) {
        SCOPED_TRACE(score);
        label->SetResults(Record({{"0", "Name", "Passed"}, {"0", "Score", score}}).c_str());
        label->texts.clear();
        MvwxDrawToImage(MvwxLabelPreviewPanel::kWidth, MvwxLabelPreviewPanel::kHeight,
            [label](wxDC& dc) { label->Draw(dc, 1); });
        EXPECT_TRUE(label->Wrote(text));
    }
    label->Destroy();
}

TEST_F(LabelPreview, OnlyTheFirstTwentyRowsCount)
{
    std::vector<std::vector<std::string>> record;
    for (int n = 0; n < 20; ++n)
        for (auto& f : Category(n, ("Patch" + std::to_string(n)).c_str(), "3", "1", "5"))
            record.push_back(f);
    // The twenty-first category has "-" as its result, which would show as olive dashes if it were
    // drawn.
    for (auto& f : Category(20, "Late", "3", "-", "5"))
        record.push_back(f);
    panel->SetResults(Record(record).c_str());
    panel->SetProofType(1);
    // The late row is still kept in the summary; the limit of twenty applies to the drawing.
    EXPECT_EQ(panel->GetSummaryRows().GetCount(), 21);
    EXPECT_EQ(CountColour(Drawn(), kOlive), 0);
}

TEST_F(LabelPreview, FitTextShortensAndEnds)
{
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(7);
    dc.SetFont(font);
    // Limits are measured with the same DC that FitText uses, so the expected cuts do not depend
    // on the system's font.
    auto width = [&dc](const wxString& t) { return dc.GetTextExtent(t).x; };
    struct FitCase {
        const char* text;
        int maxWidth;
        int mode;
        const char* expected;
    };
    // The limits are one pixel more than the expected text because a fitted text must be narrower
    // than the limit, not equal to it. A width of 0 means no limit, and a colon at the end
    // survives the cut, after the dots.
    const FitCase cases[] = {
        {"Job", 200, 4, "Job"},
        {"", 1, 4, ""},
        {"Printer", 0, 4, "Printer"},
        {"Printing condition:", width("Print...:") + 1, 4, "Print...:"},
        {"Printing condition", width("Print...") + 1, 4, "Print..."},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.text);
        const wxString fitted = panel->FitText(dc, c.text, c.maxWidth, c.mode);
        EXPECT_EQ(fitted, c.expected);
        // The width is not compared where there is no limit or no text.
        if (c.maxWidth > 0 && !fitted.empty()) {
            EXPECT_LT(width(fitted), c.maxWidth);
        }
    }
    // Mode 2 keeps both ends around one cut.
    const wxString both = panel->FitText(dc, "ISO 12647-7 Contract Proof", width("ISO 12...roof") + 1, 2);
    EXPECT_TRUE(both.StartsWith("ISO")) << both;
    EXPECT_TRUE(both.EndsWith("oof")) << both;
    // The source text has no dots of its own, so exactly three prove a single cut.
    EXPECT_EQ(both.Freq('.'), 3) << both;
    EXPECT_LT(width(both), width("ISO 12...roof") + 1);
    // Nothing fits: the shortening still ends, at the colon alone or a short text.
    EXPECT_EQ(panel->FitText(dc, "Substrate:", 1, 4), ":");
    EXPECT_LE(panel->FitText(dc, "Substrate", 1, 2).length(), 3u);
}

} // namespace
