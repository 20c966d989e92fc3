// The fitted label: texts that fit stay, longer ones keep the longest beginning that fits
// with "...", measured against the window's effective minimum width.
#include "Projects/MvDorvik/Common/MvwxFittedLabel.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "../MvwxToolDlgTestSupport.h"

namespace {

using FittedLabel = MvToolTest::ToolDialogTest;

// Checks the shown label text against text widths measured here independently. Both tests use this
// helper as their yardstick, since it takes the extent in the label's own font. One test runs a
// table of texts over fixed widths, the other takes a single label from its best width to a
// minimum width.
int Width(wxWindow* window, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(text).GetWidth();
}

TEST_F(FittedLabel, CutsToTheLongestBeginningThatFits)
{
    struct Case {
        const char* what;
        wxString text;
        int width;
    };
    const Case cases[] = {
        {"fits", "Short", 300},
        {"exactly too wide", wxString('M', 60), 200},
        {"narrow letters", wxString('i', 200), 120},
        {"non-ASCII", wxString::FromUTF8("Größenänderung der Farbmessdaten für jede Messung"), 150},
        {"nothing fits", "Wide text", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without wxST_NO_AUTORESIZE the label would resize itself to each new text and the width
        // under test would be lost.
        auto* label = new wxStaticText(
            mParent, wxID_ANY, "", wxDefaultPosition, wxSize(c.width, -1), wxST_NO_AUTORESIZE);
        MvwxSetFittedLabel(label, c.text);
        const wxString shown = label->GetLabel();
        if (Width(label, c.text) <= c.width) {
            EXPECT_EQ(shown, c.text);
        } else {
            // Must stop here on failure: the length is unsigned, so subtracting 3 from a shorter
            // text would wrap around.
            ASSERT_TRUE(shown.EndsWith("..."));
            const wxString head = shown.Left(shown.length() - 3);
            EXPECT_TRUE(c.text.StartsWith(head));
            // At width 4 even the dots alone may be too wide, so an empty beginning is accepted
            // without a width check.
            if (!head.empty()) {
                EXPECT_LE(Width(label, shown), c.width);
            }
            // One more character would not fit.
            EXPECT_GT(Width(label, c.text.Left(head.length() + 1) + "..."), c.width);
        }
        label->Destroy();
    }
}

TEST_F(FittedLabel, MeasuresTheMinimumWidthOrElseTheBestWidth)
{
    // Without a minimum size the label's best width (its text at creation) counts.
    auto* label = new wxStaticText(mParent, wxID_ANY, "A label of some width");
    // Read before the text changes, because the best size follows the current text.
    const int best = label->GetBestSize().GetWidth();
    MvwxSetFittedLabel(label, wxString('M', 100));
    EXPECT_TRUE(label->GetLabel().EndsWith("..."));
    EXPECT_LE(Width(label, label->GetLabel()), best);
    // 2000 pixels leave 20 for each of the 100 letters, so the whole text must come back after the
    // earlier cut.
    label->SetMinSize(wxSize(2000, -1));
    MvwxSetFittedLabel(label, wxString('M', 100));
    EXPECT_EQ(label->GetLabel(), wxString('M', 100));
    label->Destroy();
    MvwxSetFittedLabel(nullptr, "nothing happens");
}

} // namespace
