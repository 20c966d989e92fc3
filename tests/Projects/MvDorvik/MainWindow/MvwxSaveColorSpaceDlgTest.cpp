// The colour-space question: each button's code and the reply a main window makes of it,
// buttons of other ids and the close box.
#include "Projects/MvDorvik/MainWindow/MvwxSaveColorSpaceDlg.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stdpaths.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "MvColor/Science/MvColors.h"

namespace {

using SaveColorSpaceDlg = DialogTest;

// What the main window sends for a result: the code and its colour-class name; nothing
// for any other result.
bool ReplyFor(int result, MvString* text)
{
    // Any other result returns false and leaves text untouched, so the caller reads text only
    // where it expects a reply. wxID_CANCEL from the close box ends here.
    if (result != MvwxSaveColorSpaceDlg::kCieCode && result != MvwxSaveColorSpaceDlg::kDeviceCode)
        return false;
    *text = MvColors::GetColorTypeName(result);
    return true;
}

TEST_F(SaveColorSpaceDlg, EachWayOfEndingGivesItsCode)
{
    struct Case {
        const char* how;
        std::function<void(wxDialog*)> act;
        int result;
        const char* reply; // null: no reply
    };
    const Case cases[] = {
        {"CIE button", [](wxDialog* d) { Click(d, 10000); }, 0x43494520, "CIESpace"},
        {"DCS button", [](wxDialog* d) { Click(d, 10001); }, 0x44435320, "DevSpace"},
        {"other button", [](wxDialog* d) { Click(d, 10002); }, kStillOpen, nullptr},
        {"close box", [](wxDialog* d) { d->Close(); }, wxID_CANCEL, nullptr},
    };
    // Each case builds its own dialog, so no result carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = new MvwxSaveColorSpaceDlg(mParent, wxID_ANY);
        // The comparison goes through std::string because how is a plain pointer. The added button
        // has an id the dialog does not end on, hence the expected kStillOpen.
        if (std::string(c.how) == "other button")
            new wxButton(dialog, 10002, "Other");
        const int result = RunModal(dialog, [&] { c.act(dialog); });
        EXPECT_EQ(result, c.result);
        MvString text;
        EXPECT_EQ(ReplyFor(result, &text), c.reply != nullptr);
        if (c.reply) {
            EXPECT_STREQ(text.c_str(), c.reply);
        }
        // Destroy rather than delete: wxWidgets deletes a top-level window later, once its pending
        // events are done.
        dialog->Destroy();
    }
}

TEST_F(SaveColorSpaceDlg, LayoutShowsKeysWithoutDatabase)
{
    auto* dialog = new MvwxSaveColorSpaceDlg(mParent, wxID_ANY);
    EXPECT_EQ(dialog->GetTitle(), "ChooseColorSpace::Title");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
    auto* cie = dynamic_cast<wxButton*>(dialog->FindWindow(10000));
    auto* device = dynamic_cast<wxButton*>(dialog->FindWindow(10001));
    // The dynamic_cast gives null for a missing window and for one of another class. Stopping here
    // keeps the label checks below from dereferencing it.
    ASSERT_NE(cie, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(cie->GetLabel(), "ChooseColorSpace::CIE");
    EXPECT_EQ(device->GetLabel(), "ChooseColorSpace::DCS");
    // The dialog is not shown in this test, so the sizer is run by hand before the rectangles are
    // compared.
    dialog->Layout();
    // The buttons sit at the right end of their row, CIE first.
    const wxRect client = dialog->GetClientRect();
    EXPECT_LT(cie->GetRect().GetRight(), device->GetRect().GetLeft());
    // The row may end short of the client area's right edge, but by no more than two default
    // borders.
    EXPECT_GE(device->GetRect().GetRight(), client.GetRight() - 2 * wxSizerFlags::GetDefaultBorder());
    // The two names are the wxWidgets defaults for these control classes, which finds the controls
    // without an id.
    EXPECT_NE(dialog->FindWindowByName("staticText", dialog), nullptr);
    EXPECT_NE(dialog->FindWindowByName("staticBitmap", dialog), nullptr);
    dialog->Destroy();
}

TEST_F(SaveColorSpaceDlg, WarningPictureFromTheProgramsFolder)
{
    const wxString before = wxGetCwd();
    // The executable's own folder is the one where the picture is expected; the temporary folder
    // is the counter-case.
    const wxString programFolder = wxPathOnly(wxStandardPaths::Get().GetExecutablePath());
    const struct {
        wxString folder;
        bool shown;
    } cases[] = {{programFolder, true}, {wxFileName::GetTempDir(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.ToStdString());
        ASSERT_TRUE(wxSetWorkingDirectory(c.folder));
        auto* dialog = new MvwxSaveColorSpaceDlg(mParent, wxID_ANY);
        // The working directory matters only while the constructor runs. It is restored at once,
        // before a failing assertion can leave the test.
        wxSetWorkingDirectory(before);
        auto* picture = dynamic_cast<wxStaticBitmap*>(dialog->FindWindowByName("staticBitmap", dialog));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetBitmap().IsOk(), c.shown);
        if (c.shown) {
            EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(32, 32));
        }
        // Without the picture the buttons still answer.
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, 10001); }), MvwxSaveColorSpaceDlg::kDeviceCode);
        dialog->Destroy();
    }
}

} // namespace
