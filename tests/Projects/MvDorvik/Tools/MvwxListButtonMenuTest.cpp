// The recent-files menus on the list controls of the CIE conversion, colour editor, ICC and
// tone value tools: a right-button press on each list control asks the library for its
// list and pops the menu up over the dialog; a press elsewhere shows nothing and the menu
// forgets its control.
#include <functional>
#include <string>
#include <vector>

#include <wx/combo.h>
#include <wx/menu.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

namespace {

using namespace MvToolTest;

// Sends right-button presses to four tool dialogs and checks the request for a list and the popup
// that follow. The fixture swaps the popup function for RecordPopup, which stores window and point
// in gPopups instead of opening a menu. A Tool entry puts one dialog class behind the same three
// calls, so both tests are loops over tables. The first test sends the event through the pressed
// window, the second hands it to the dialog's handler directly. gPopups is shared state and has to
// be emptied before a press whose popups are counted.
struct Popup {
    wxWindow* window;
    wxPoint point;
};
std::vector<Popup> gPopups;

void RecordPopup(wxWindow* window, wxMenu*, const wxPoint& point)
{
    gPopups.push_back({window, point});
}

class ListButtonMenu : public ToolDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the recorder is installed only
        // while the base stands.
        ToolDialogTest::SetUp();
        gPopups.clear();
        MvwxSetDorvikPopup(RecordPopup);
    }
    void TearDown() override
    {
        // The popup function is set outside the fixture object and would outlive it; RecordPopup
        // is taken out here so that later tests don't write to gPopups.
        MvwxSetDorvikPopup(nullptr);
        ToolDialogTest::TearDown();
    }
};

struct Tool {
    const char* name;
    std::function<MvwxToolDlg*(wxWindow*)> open;
    // The dialog's menu where the test can see it; null where it is the dialog's own.
    std::function<MvwxRecentFilesMenu*(MvwxToolDlg*)> menu;
    // Calls the dialog's handler without event dispatch, so a press on a control that has no list
    // can be handed to it as well.
    std::function<void(MvwxToolDlg*, wxMouseEvent&)> press;
};

template <class T> T* As(MvwxToolDlg* dialog)
{
    // The result is null when the dialog is of another class, and the callers use it unchecked.
    // The open, menu and press of one Tool must therefore name the same class.
    return dynamic_cast<T*>(dialog);
}

// The menu function returns null here, so both tests skip their Tag checks for this tool and look
// only at the popups and the request.
const Tool kCie{"CIE conversion",
    [](wxWindow* parent) { return new MvwxCIEConversionDlg(kOwner, parent, "CIE"); },
    [](MvwxToolDlg*) -> MvwxRecentFilesMenu* { return nullptr; },
    [](MvwxToolDlg* d, wxMouseEvent& e) { As<MvwxCIEConversionDlg>(d)->OnIlluminantRightClick(e); }};
const Tool kColorEditor{"colour editor",
    [](wxWindow* parent) { return new MvwxColorEditorDlg(kOwner, parent, "Colour Editor"); },
    [](MvwxToolDlg* d) { return As<MvwxColorEditorDlg>(d)->RecentMenu.get(); },
    [](MvwxToolDlg* d, wxMouseEvent& e) { As<MvwxColorEditorDlg>(d)->OnProfileRightClick(e); }};
const Tool kIcc{"ICC", [](wxWindow* parent) { return new MvwxICCDlg(kOwner, parent, "ICC"); },
    [](MvwxToolDlg* d) { return As<MvwxICCDlg>(d)->RecentMenu.get(); },
    [](MvwxToolDlg* d, wxMouseEvent& e) { As<MvwxICCDlg>(d)->OnProfileRightClick(e); }};
const Tool kToneValue{"tone value",
    [](wxWindow* parent) { return new MvwxToneValueDlg(kOwner, parent, "Tone Value"); },
    [](MvwxToolDlg* d) { return As<MvwxToneValueDlg>(d)->RecentMenu.get(); },
    [](MvwxToolDlg* d, wxMouseEvent& e) { As<MvwxToneValueDlg>(d)->OnProfileRightClick(e); }};

wxMouseEvent RightPress(wxWindow* on, int x, int y)
{
    // Built by hand as a real press would arrive: object and id name the pressed window, and the
    // position counts from that window's own corner, not from the dialog's.
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetEventObject(on);
    right.SetId(on->GetId());
    right.m_x = x;
    right.m_y = y;
    return right;
}

// The text part of a combo box where it has one, else the control itself.
wxWindow* PressedPart(wxWindow* control, bool textPart)
{
    // A read-only combo box has no text control and GetTextCtrl gives null; the press then goes to
    // the combo box itself, as it does for a control of another class.
    if (auto* combo = dynamic_cast<wxComboCtrl*>(control); combo && textPart && combo->GetTextCtrl())
        return combo->GetTextCtrl();
    return control;
}

TEST_F(ListButtonMenu, EachListControlAsksForItsListAndPopsUpAtThePress)
{
    struct Case {
        const Tool& tool;
        int id;
        const char* list;
        bool textPart; // the press on the text part of a combo box
    };
    // The combo boxes appear with and without the text part because the two are separate windows.
    // The two ICC boxes ask for different lists, and the second names three in one text, divided
    // by blanks.
    const Case cases[] = {
        {kCie, ID_CIE_ILLUMINANT, "MeasurementData", false},
        {kColorEditor, ID_CE_PROFILE, "OutputProfiles", false},
        {kColorEditor, ID_CE_PROFILE, "OutputProfiles", true},
        {kIcc, ID_ICC_PROFILE0, "Profiles", false},
        {kIcc, ID_ICC_PROFILE1, "OutputProfiles DisplayProfiles AbstractProfiles", true},
        {kToneValue, ID_TV_PROFILE, "OutputProfiles", false},
        {kToneValue, ID_TV_PROFILE, "OutputProfiles", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool.name) + " " + std::to_string(c.id) + (c.textPart ? " text" : ""));
        gPopups.clear();
        MvwxToolDlg* dialog = c.tool.open(mParent);
        wxWindow* control = dialog->FindWindow(c.id);
        ASSERT_NE(control, nullptr);
        wxWindow* pressed = PressedPart(control, c.textPart);
        // Comes after the dialog is open, so that messages sent while opening don't count towards
        // the single request expected below.
        DialogStandIn().Reset();
        wxMouseEvent right = RightPress(pressed, 3, 4);
        // Mouse events don't travel up to the parent window as command events do. This passes only
        // if the pressed window itself, text part included, leads to the handler.
        pressed->GetEventHandler()->ProcessEvent(right);

        const std::vector<QuorvexTestMessage> asked = SentToLibrary(4391);
        // An ASSERT, since the next line reads asked[0] and would run past the end of an empty
        // vector.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_STREQ(asked[0].text, c.list);
        ASSERT_EQ(gPopups.size(), 1u);
        EXPECT_EQ(gPopups[0].window, dialog);
        // The popup point is in the dialog's client coordinates. With the pressed part at (10, 20)
        // in the dialog, a press at (3, 4) gives (13, 24); for a text part its offset inside the
        // combo box counts too.
        EXPECT_EQ(gPopups[0].point, dialog->ScreenToClient(pressed->ClientToScreen(wxPoint(3, 4))));
        if (MvwxRecentFilesMenu* menu = c.tool.menu(dialog)) {
            EXPECT_EQ(menu->Tag, c.id);
        }
        dialog->Destroy();
    }
}

TEST_F(ListButtonMenu, APressOnAnotherControlShowsNothingAndForgetsTheControl)
{
    for (const Tool* tool : {&kCie, &kColorEditor, &kIcc, &kToneValue}) {
        SCOPED_TRACE(tool->name);
        gPopups.clear();
        MvwxToolDlg* dialog = tool->open(mParent);
        MvwxRecentFilesMenu* menu = tool->menu(dialog);
        // Tag starts at a value other than 0; otherwise the check for 0 at the end would pass even
        // if the handler left it alone.
        if (menu)
            menu->Tag = 12345;
        wxWindow* start = dialog->FindWindow(ID_TOOL_START);
        ASSERT_NE(start, nullptr);
        DialogStandIn().Reset();
        wxMouseEvent right = RightPress(start, 1, 1);
        tool->press(dialog, right);
        EXPECT_TRUE(gPopups.empty());
        EXPECT_TRUE(SentToLibrary(4391).empty());
        if (menu) {
            EXPECT_EQ(menu->Tag, 0);
        }
        dialog->Destroy();
    }
}

} // namespace
