// The tool dialog layouts: the shared pieces as every later layout builds them, the
// layouts' windows by id, the help picture from the program's folder, and a layout whose
// custom panel is missing.
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxTestSupport.h"

namespace {

// Runs the tool layout functions on real dialogs and finds the resulting windows by id, because a
// layout hands back only its sizer. The fixture supplies one parent dialog for each test, and
// further dialogs are made as its children so that layouts sharing ids stay apart. Panels that a
// layout places but does not create have to exist before it is called. The last test leaves such a
// panel out and reads the resulting assertion from this list.
std::vector<std::string> gAsserts;

// Keeps the function name and the message in one string, so a test can search it for both the
// layout and the id. It returns normally, which lets the code that raised the assertion carry on.
void CollectAssert(const wxString&, int, const wxString& function, const wxString&, const wxString& message)
{
    gAsserts.push_back(std::string(function.utf8_str()) + ": " + std::string(message.utf8_str()));
}

// Each test gets a fresh dialog that is never shown. Windows made below it belong to it and go
// when it is destroyed, so the tests don't delete them.
class ToolLayouts : public ::testing::Test {
protected:
    void SetUp() override { mDialog = new wxDialog(nullptr, wxID_ANY, "Layout"); }
    void TearDown() override { MvwxDestroyAndWait(mDialog); }
    wxDialog* mDialog = nullptr;
};

TEST_F(ToolLayouts, SharedPieces)
{
    wxStaticText* info = MvwxToolInfoText(mDialog, 10104, "AveragingInfo");
    EXPECT_EQ(info->GetLabel(), "AveragingInfo");
    EXPECT_EQ(info->GetSize().GetWidth(), 500);
    EXPECT_TRUE(info->HasFlag(wxST_NO_AUTORESIZE));

    auto* column = new wxBoxSizer(wxVERTICAL);
    MvwxAddToolSeparator(column, mDialog);
    auto* line = dynamic_cast<wxStaticLine*>(column->GetItem(size_t(0))->GetWindow());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetId(), 10102);
    EXPECT_FALSE(line->IsVertical());
    EXPECT_TRUE(column->GetItem(size_t(0))->GetFlag() & wxEXPAND);

    wxGauge* gauge = MvwxToolGauge(mDialog, 10103);
    EXPECT_EQ(gauge->GetRange(), 1000);
    EXPECT_TRUE(gauge->HasFlag(wxGA_SMOOTH));
    EXPECT_GE(gauge->GetMinSize().GetWidth(), 100);

    // The picture comes from the program's folder, not the current one.
    char cwd[4096];
    // The working directory is the root only while the row is built, since that is when the
    // picture is loaded. Keep other fatal checks out from between the two chdir calls: a failure
    // there would leave the whole process in the root directory.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    wxSizer* row = MvwxToolButtonRow(mDialog, gauge);
    ASSERT_EQ(chdir(cwd), 0);
    column->Add(row, 0, wxEXPAND);
    // Fitting gives the dialog its size and places the windows; the positions compared below mean
    // nothing before this.
    mDialog->SetSizerAndFit(column);
    EXPECT_EQ(row->GetItem(size_t(0))->GetWindow(), gauge);
    EXPECT_EQ(row->GetItem(size_t(0))->GetProportion(), 1) << "the gauge takes the free width";
    auto* start = dynamic_cast<wxButton*>(mDialog->FindWindow(5100));
    auto* cancel = dynamic_cast<wxButton*>(mDialog->FindWindow(5101));
    auto* help = dynamic_cast<MvwxBitmapButton*>(mDialog->FindWindow(5009));
    ASSERT_TRUE(start && cancel && help);
    EXPECT_TRUE(start->GetLabel().Contains("OK")) << "stock caption until localised";
    EXPECT_TRUE(cancel->GetLabel().Contains("Cancel"));
    EXPECT_EQ(mDialog->GetDefaultItem(), start);
    const wxSize margins = help->GetMargins(); // the button's own frame around 24 x 24
    // The margins are added twice, once for each side: margins of 3 x 3 would make the minimum 30
    // x 30.
    EXPECT_EQ(help->GetMinSize(), wxSize(24, 24) + margins + margins);
    EXPECT_TRUE(help->GetBitmapNormal().IsOk()) << "HelpBtn.png beside the program";
    EXPECT_LT(help->GetPosition().x, mDialog->GetClientSize().GetWidth());
    EXPECT_GT(help->GetPosition().x, start->GetPosition().x);
    EXPECT_GT(help->GetPosition().x, cancel->GetPosition().x);

    // Without a gauge the row starts with free space.
    auto* other = new wxDialog(mDialog, wxID_ANY, "Plain");
    wxSizer* plain = MvwxToolButtonRow(other, nullptr);
    other->SetSizer(plain);
    EXPECT_TRUE(plain->GetItem(size_t(0))->IsSpacer());
}

// Works in two parts: a table run that asks only whether each layout's ids can be found, then
// single dialogs whose controls are checked for their starting values and styles.
TEST_F(ToolLayouts, EachLayoutHasItsWindows)
{
    struct Case {
        const char* name;
        wxSizer* (*layout)(wxWindow*, bool, bool);
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"AutoDlgFunc", AutoDlgFunc, {10100, 10101, 10102, 10103, 5100, 5101, 5009}},
        {"AverageDlgFunc", AverageDlgFunc, {10104, 10102, 10105, 10106, 5100, 5101, 5009}},
        {"AverageMethodPanelFunc", AverageMethodPanelFunc, {10107, 10108, 10109, 10110, 10111}},
        {"MergeDlgFunc", MergeDlgFunc, {10382, 10102, 10383, 10384, 10385, 10386, 5100, 5101, 5009}},
        {"BlackWhiteDlgFunc", BlackWhiteDlgFunc,
            {10107, 10102, 10112, 10113, 10114, 10115, 10116, 10117, 10118, 5100, 5101, 5009}},
        {"BlackWhitePanelFunc", BlackWhitePanelFunc, {10139, 10140, 10141}},
        {"BlackWhiteOriginalPanelFunc", BlackWhiteOriginalPanelFunc,
            {10131, 10132, 10133, 10134, 10135, 10136, 10137, 10138}},
        {"BlackWhiteEditedPanelFunc", BlackWhiteEditedPanelFunc,
            {10119, 10120, 10121, 10122, 10123, 10124, 10125, 10126, 10127, 10128, 10129, 10130}},
        {"BrightenerDlgFunc", BrightenerDlgFunc, {10142, 10102, 10107, 10143, 10144, 5100, 5101, 5009}},
        {"CIEConversionDlgFunc", CIEConversionDlgFunc,
            {10145, 10102, 10146, 10147, 10148, 10149, 10150, 10151, 5100, 5101, 5009}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps ids that many layouts share, such as 5100, from being
        // found in the windows of the case before.
        auto* dialog = new wxDialog(mDialog, wxID_ANY, c.name);
        // The panels and the pipette that the dialogs make before their layouts.
        for (int id : {10105, 10116, 10117, 10129, 10139, 10141})
            new wxPanel(dialog, id);
        wxSizer* top = c.layout(dialog, true, true);
        // With both flags set, the sizer that is returned must also be the one installed in the
        // dialog, which then owns it.
        EXPECT_EQ(dialog->GetSizer(), top);
        for (int id : c.ids) {
            SCOPED_TRACE(id);
            EXPECT_NE(dialog->FindWindow(id), nullptr);
        }
        dialog->Destroy();
    }
    // The initial states.
    auto* average = new wxDialog(mDialog, wxID_ANY, "Averaging");
    new wxPanel(average, 10105);
    AverageDlgFunc(average, true, true);
    // The averaging dialog is built in two steps: its own layout places the empty panel 10105,
    // then the method layout fills that panel. The lookups below can still start at the dialog,
    // because FindWindow descends through child windows.
    AverageMethodPanelFunc(average->FindWindow(10105), true, true);
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(average->FindWindow(10106))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(average->FindWindow(10108))->GetValue());
    // wxRB_GROUP marks the first button of a group; the radio buttons created after it, up to the
    // next one with the flag, exclude one another.
    EXPECT_TRUE(average->FindWindow(10108)->HasFlag(wxRB_GROUP));
    auto* merge = new wxDialog(mDialog, wxID_ANY, "Black");
    MergeDlgFunc(merge, true, true);
    for (int id : {10383, 10384, 10385})
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(merge->FindWindow(id))->GetValue());
    EXPECT_EQ(merge->FindWindow(10384)->GetLabel(), "Neutral Black (Black is colorimetrically neutral)");

    auto* edited = new wxDialog(mDialog, wxID_ANY, "Edited");
    // The edited layout places panel 10129 without creating it, so the panel comes first.
    new wxPanel(edited, 10129);
    BlackWhiteEditedPanelFunc(edited, true, true);
    for (int id : {10121, 10124, 10127}) {
        auto* slider = dynamic_cast<wxSlider*>(edited->FindWindow(id));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetValue(), 50);
        EXPECT_EQ(slider->GetMax(), 100);
    }
    EXPECT_TRUE(edited->FindWindow(10122)->HasFlag(wxALIGN_RIGHT | wxST_NO_AUTORESIZE));
    auto* original = new wxDialog(mDialog, wxID_ANY, "Original");
    BlackWhiteOriginalPanelFunc(original, true, true);
    EXPECT_NE(dynamic_cast<MvwxCmpColorPatchesPane*>(original->FindWindow(10138)), nullptr);
    EXPECT_EQ(original->FindWindow(10138)->GetSize(), wxSize(100, 100));
    auto* brightener = new wxDialog(mDialog, wxID_ANY, "Brightener");
    BrightenerDlgFunc(brightener, true, true);
    EXPECT_EQ(dynamic_cast<wxSlider*>(brightener->FindWindow(10143))->GetValue(), 50);
    EXPECT_EQ(dynamic_cast<wxGauge*>(brightener->FindWindow(10144))->GetRange(), 1000);
    auto* cie = new wxDialog(mDialog, wxID_ANY, "CIE");
    CIEConversionDlgFunc(cie, true, true);
    auto* illuminant = dynamic_cast<wxChoice*>(cie->FindWindow(10147));
    ASSERT_NE(illuminant, nullptr);
    // The count is a fatal check because entries are read by index next. The dashes at 4 take up
    // an index like any other entry, so code that maps the selection has to count them; 8 is the
    // last valid index.
    ASSERT_EQ(illuminant->GetCount(), 9u);
    EXPECT_EQ(illuminant->GetString(4), "------------");
    EXPECT_EQ(illuminant->GetString(8), "Emission (Measure...)");
    EXPECT_TRUE(cie->FindWindow(10148)->HasFlag(wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(cie->FindWindow(10150))->GetValue());
    auto* bw = new wxDialog(mDialog, wxID_ANY, "BW");
    for (int id : {10116, 10117})
        new wxPanel(bw, id);
    BlackWhiteDlgFunc(bw, true, true);
    auto* model = dynamic_cast<wxChoice*>(bw->FindWindow(10115));
    ASSERT_NE(model, nullptr);
    // The order matters to code that reads the selection as a number: 0 is LCh and 1 is Lab.
    EXPECT_EQ(model->GetString(0), "LCh");
    EXPECT_EQ(model->GetString(1), "Lab");
}

// Calls the averaging layout without making panel 10105 first. The gap must raise exactly one
// assertion, which names the layout and the id, and must cost nothing but the panel's own place.
TEST_F(ToolLayouts, AMissingPanelIsReportedAndTheLayoutGoesOn)
{
    // The list is global and outlives a single test, so it is emptied before the count is relied
    // on.
    gAsserts.clear();
    wxAssertHandler_t previous = wxSetAssertHandler(CollectAssert);
    wxSizer* top = AverageDlgFunc(mDialog, true, true);
    // The earlier handler goes back before the first fatal check, so a failure below cannot leave
    // the collector installed for later tests.
    wxSetAssertHandler(previous);
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_NE(gAsserts[0].find("AverageDlgFunc"), std::string::npos) << gAsserts[0];
    EXPECT_NE(gAsserts[0].find("10105"), std::string::npos) << gAsserts[0];
    EXPECT_EQ(mDialog->GetSizer(), top);
    EXPECT_NE(mDialog->FindWindow(10106), nullptr);
    EXPECT_NE(mDialog->FindWindow(5100), nullptr);
}

} // namespace
