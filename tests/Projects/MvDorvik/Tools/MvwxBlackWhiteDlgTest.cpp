// The white and black correction dialog and its point panels: slider ranges by colour
// model, a typed value committed by the edit timer, the library's values and patches, the
// pipette's colours picked by index, the method and model choices, Reset, Start and the
// ways out.
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvBuffer.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhitePanel.h"

namespace {

using namespace MvToolTest;

// The colour space codes as decimal text, the form in which they stand in the setting
// WhiteColorSpace and as the first parameter of 5544.
constexpr const char* kLab = "1281450528";
constexpr const char* kLCh = "1279485984";

class BlackWhiteDlg : public ToolDialogTest {
protected:
    void TearDown() override
    {
        // The pop-up function is set for the whole process. Without this line PickFromMenu would
        // still answer the menus of later tests.
        MvwxSetDorvikPopup(nullptr);
        ToolDialogTest::TearDown();
    }

    // Settings must be seeded before this call, since the dialog reads them while it is built. The
    // test destroys the dialog itself.
    MvwxBlackWhiteDlg* Open()
    {
        auto* dialog = new MvwxBlackWhiteDlg(kOwner, mParent, "White and Black Correction");
        mDialogs.push_back(dialog);
        return dialog;
    }
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }

    std::vector<MvwxBlackWhiteDlg*> mDialogs;
};

wxSlider* SliderOf(MvwxBlackWhitePanel* panel, int channel)
{
    return dynamic_cast<wxSlider*>(panel->FindWindow(ID_BW_SLIDERS[channel]));
}

std::string LabelOf(wxWindow* parent, int id)
{
    wxWindow* window = parent->FindWindow(id);
    return window ? std::string(window->GetLabel().utf8_str()) : "<none>";
}

wxTextCtrl* FieldOf(MvwxBlackWhitePanel* panel)
{
    return dynamic_cast<wxTextCtrl*>(panel->FindWindow(ID_BW_VALUE));
}

std::string FieldText(MvwxBlackWhitePanel* panel)
{
    return std::string(FieldOf(panel)->GetValue().utf8_str());
}

// Slider positions are hundredths of the channel's value: 95 stands at 9500 and -1 at -100.
std::vector<int> Positions(MvwxBlackWhitePanel* panel)
{
    std::vector<int> out;
    for (int i = 0; i < kBwChannels; ++i)
        out.push_back(SliderOf(panel, i)->GetValue());
    return out;
}

std::vector<std::string> EditedLabels(MvwxBlackWhitePanel* panel)
{
    std::vector<std::string> out;
    for (int id : ID_BW_EDITED_VALUES)
        out.push_back(LabelOf(panel, id));
    return out;
}

// wxSlider::SetValue raises no event, so the event that a user's drag would cause is built and
// sent by hand, with the position in it.
void MoveSlider(wxSlider* slider, int position)
{
    slider->SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(position);
    slider->ProcessWindowEvent(event);
}

// The messages with that id, as sent.
std::vector<std::string> SentWith(int id)
{
    std::vector<std::string> out;
    // The space closes the number, so that 554 does not match a line beginning "5544 ". Searching
    // backwards from position 0 tests the start of the line only.
    const std::string prefix = std::to_string(id) + " ";
    for (const std::string& line : Sent())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// The record of a sent line "id target param param2 text".
MvDataBase RecordOf(const std::string& line)
{
    // Each round steps behind the next space. For "5544 4711 1279485984 0 White..." pos goes 0, 5,
    // 10, 21, 23, and the record begins at 23. The line must hold all four spaces.
    size_t pos = 0;
    for (int i = 0; i < 4; ++i)
        pos = line.find(' ', pos) + 1;
    MvDataBase record;
    record.Parse(line.substr(pos).c_str());
    return record;
}

// The debug log's lines while it lives.
class DebugCapture {
public:
    // The old stream and the state of category 0 are saved before the body replaces them.
    // Construct it before the code whose log lines are wanted.
    DebugCapture() : mPrevious(GetDebugStream()), mWasOn(IsDebugCategoryOn(0))
    {
        mBuffer.Adopt(new MvBuffer());
        SetDebugStream(mBuffer.Get());
        SetDebugCategory(0, true);
    }
    // The body runs before the members are destroyed, so the log has its old stream back before
    // mBuffer lets go of the buffer.
    ~DebugCapture()
    {
        SetDebugCategory(0, mWasOn);
        SetDebugStream(mPrevious.Get());
    }
    // A copy would put the old stream back a second time, perhaps in the middle of another
    // capture.
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    std::string Text()
    {
        // The length comes from the buffer, so the text needs no closing zero. No data gives an
        // empty string.
        uint64_t size = 0;
        const char* data = mBuffer->GetData(&size);
        return data ? std::string(data, size) : std::string();
    }

private:
    MvObjectPtr<MvStream> mPrevious;
    MvObjectPtr<MvBuffer> mBuffer;
    bool mWasOn;
};

QuorvexTestReply Reply(int32_t id, const char* text)
{
    return {id, kQuorvexReplyTargetFromTarget, 0, 0, 0, text};
}

// Lab 60 30 40 is LCh 60, 50, 53.13 (C = sqrt(30² + 40²), h = atan2(40, 30) in degrees).
// The spectrum is a flat 50 % reflectance: Lab 76.07 0 0 under D50.
const char* kColorList
    = "\"Paper/White\" =\r\n{\r\n\tCIEType = Lab\r\n\tCIEVal = \"60 30 40\"\r\n"
      "\tRGBVal = \"250 240 230\"\r\n}\r\n"
      "\"Ink & Toner\" =\r\n{\r\n\tCIEType = LCh\r\n\tCIEVal = \"40 20 180\"\r\n"
      "\tRGBVal = \"10 20 300\"\r\n}\r\n"
      "Broken =\r\n{\r\n\tCIEType = Lab\r\n\tCIEVal = \"12 abc\"\r\n}\r\n"
      "Flat =\r\n{\r\n\tSpectral = \"0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 "
      "0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 "
      "0.5 0.5 0.5\"\r\n\tRGBVal = \"128 128 128\"\r\n}\r\n";

// The test's pop-up: records the menu's entries and chooses gPick, as a user would.
int gPick = 0;
std::vector<std::pair<int, std::string>> gShown;
// Stands in for the real pop-up, which would wait for a user. It sends gPick whether or not the
// menu has such an entry, which lets a test pick an id that is not offered. gShown holds the last
// menu only.
void PickFromMenu(wxWindow* window, wxMenu* menu, const wxPoint&)
{
    gShown.clear();
    for (wxMenuItem* item : menu->GetMenuItems())
        gShown.push_back({item->GetId(), std::string(item->GetItemLabelText().utf8_str())});
    wxCommandEvent choose(wxEVT_MENU, gPick);
    choose.SetEventObject(menu);
    window->GetEventHandler()->ProcessEvent(choose);
}

// The stored model decides the names and ranges of both panels. Ranges are in hundredths: L runs
// to 100, C to 255, h to 360, and a and b from -128 to 128.
TEST_F(BlackWhiteDlg, SliderRangesAndChannelNamesFollowTheColorModel)
{
    struct Case {
        const char* stored; // "WhiteColorSpace", null: none
        int entry; // of the colour model choice
        const char* names[3];
        int min[3], max[3];
    };
    const Case cases[] = {
        {nullptr, 0, {"L", "C", "h"}, {0, 0, 0}, {10000, 25500, 36000}},
        {kLCh, 0, {"L", "C", "h"}, {0, 0, 0}, {10000, 25500, 36000}},
        {kLab, 1, {"L", "a", "b"}, {0, -12800, -12800}, {10000, 12800, 12800}},
        {"1398030676", 0, {"L", "C", "h"}, {0, 0, 0}, {10000, 25500, 36000}}, // another type: LCh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none stored");
        // Clears the messages of the previous round, so that Sent() below holds only what this
        // dialog sends while opening.
        DialogStandIn().Reset();
        if (c.stored)
            Seed("WhiteColorSpace", c.stored);
        MvwxBlackWhiteDlg* dialog = Open();
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_WHITE_MODEL).GetInt(), c.entry);
        for (MvwxBlackWhitePanel* panel : {dialog->GetWhitePanel(), dialog->GetBlackPanel()}) {
            for (int i = 0; i < kBwChannels; ++i) {
                SCOPED_TRACE(testing::Message() << panel->GetId() << " channel " << i);
                EXPECT_EQ(LabelOf(panel, ID_BW_ORIGINAL_NAMES[i]), c.names[i]);
                EXPECT_EQ(LabelOf(panel, ID_BW_EDITED_NAMES[i]), c.names[i]);
                EXPECT_EQ(SliderOf(panel, i)->GetMin(), c.min[i]);
                EXPECT_EQ(SliderOf(panel, i)->GetMax(), c.max[i]);
                // Ten steps over the range: 1000 for L, 2550 for C, 3600 for h, and 25600 / 10 =
                // 2560 for a and b.
                EXPECT_EQ(SliderOf(panel, i)->GetTickFreq(), (c.max[i] - c.min[i]) / 10);
            }
        }
        // For a stored code of another type the dialog sends the LCh code, not the one it found.
        const std::string code = c.entry == 1 ? kLab : kLCh;
        // Opening asks for the values first, with the colour space as parameter, and then for the
        // colour list of the pipette.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"5544 4711 " + code + " 0 ", "5609 4711 0 0 "}));
        dialog->Destroy();
    }
}

TEST_F(BlackWhiteDlg, ATypedValueIsCommittedByTheEditTimer)
{
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    // ChangeValue raises no text event, so the black panel gets a value without starting its own
    // timer. The value must turn up in the commit of the white one.
    FieldOf(dialog->GetBlackPanel())->ChangeValue("1.50 0.00 0.00");
    DialogStandIn().Reset();
    // Each keystroke restarts the timer; only the last text is committed.
    for (const char* text : {"9", "95", "95 0", "95 0 2"}) {
        // SetValue raises the text event that typing would. The timer is one-shot with 1500 ms, so
        // a pause in typing ends in a single commit.
        FieldOf(white)->SetValue(text);
        EXPECT_TRUE(white->GetEditTimer().IsRunning());
        EXPECT_TRUE(white->GetEditTimer().IsOneShot());
        EXPECT_EQ(white->GetEditTimer().GetInterval(), 1500);
    }
    EXPECT_EQ(Positions(white), (std::vector<int>{50, 50, 50})) << "nothing moves before the timer";
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    // Notify runs the commit at once instead of after 1.5 seconds. The timer is stopped first so
    // that it cannot fire a second time by itself.
    white->GetEditTimer().Stop();
    white->GetEditTimer().Notify();
    // "95 0 2" becomes 9500, 0 and 200. The labels keep the tokens as typed, while the field is
    // rewritten with two decimals.
    EXPECT_EQ(Positions(white), (std::vector<int>{9500, 0, 200}));
    EXPECT_EQ(EditedLabels(white), (std::vector<std::string>{"95", "0", "2"}));
    EXPECT_EQ(FieldText(white), "95.00 0.00 2.00");
    EXPECT_FALSE(white->GetEditTimer().IsRunning()) << "the rewrite raises no text event";
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind(std::string("5544 4711 ") + kLCh + " 0 ", 0), 0u) << sent[0];
    // One message carries the edited values of both points, although only the white one was typed.
    const MvDataBase record = RecordOf(sent[0]);
    EXPECT_STREQ(record.GetString("White/Edited", "").c_str(), "95.00 0.00 2.00");
    EXPECT_STREQ(record.GetString("Black/Edited", "").c_str(), "1.50 0.00 0.00");
    dialog->Destroy();
}

// Three places show a typed value differently: the slider stops at its range, the field is
// rewritten from the slider, and the label keeps the typed token. In Lab 200 for a gives position
// 12800, field 128.00 and label 200.
TEST_F(BlackWhiteDlg, ValuesBeyondTheRangeStopTheSliderAndKeepTheTypedLabel)
{
    struct Case {
        const char* typed;
        std::vector<int> positions;
        const char* field;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"50 200 0", {5000, 12800, 0}, "50.00 128.00 0.00", {"50", "200", "0"}},
        {"-5 -300 12,5", {0, -12800, 1250}, "0.00 -128.00 12.50", {"-5", "-300", "12,5"}}, // comma point
        {"0.579 1e300 nan", {57, 12800, 0}, "0.57 128.00 0.00", {"0.579", "1e300", "nan"}}, // truncated
        {"70", {7000, 50, 50}, "70.00 0.50 0.50", {"70", "", ""}}, // fewer tokens: the rest stay
    };
    Seed("WhiteColorSpace", kLab);
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every channel starts at 50 with an empty label, so a channel the text does not reach is
        // recognisable: after "70" the other two still read 0.50 and have no label. Truncation
        // shows in 0.579, which gives 57 and not 58.
        for (int i = 0; i < kBwChannels; ++i)
            SliderOf(white, i)->SetValue(50);
        for (int id : ID_BW_EDITED_VALUES)
            white->FindWindow(id)->SetLabel("");
        FieldOf(white)->SetValue(c.typed);
        white->GetEditTimer().Notify();
        EXPECT_EQ(Positions(white), c.positions);
        EXPECT_EQ(FieldText(white), c.field);
        EXPECT_EQ(EditedLabels(white), c.labels);
    }
    // Notify was called by hand, so a timer started by SetValue could still be pending. It is
    // stopped before the dialog goes.
    white->GetEditTimer().Stop();
    dialog->Destroy();
}

// The only test here that waits for the timer itself. Both changes come within one interval, so
// "95 0" must never be committed.
TEST_F(BlackWhiteDlg, TheRealTimerCommitsOnceAfterTheLastChange)
{
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    DialogStandIn().Reset();
    FieldOf(white)->SetValue("95 0");
    FieldOf(white)->SetValue("95 0 2");
    // The limit of 10 seconds is far above the interval of 1.5, so a slow machine does not fail
    // the test. The further 100 ms give a wrong second commit time to show.
    EXPECT_TRUE(MvwxWaitFor([] { return !SentWith(5544).empty(); }, 10000)) << "no commit";
    MvwxPump(100);
    EXPECT_EQ(SentWith(5544).size(), 1u);
    EXPECT_EQ(FieldText(white), "95.00 0.00 2.00");
    dialog->Destroy();
}

TEST_F(BlackWhiteDlg, TheLibrarysValuesAndPatchesFillThePanels)
{
    // The answer must be ready before Open, because the dialog sends 5544 while opening.
    Respond(5544,
        {Reply(5544,
            "White =\r\n{\r\n\tEdited = \"95.5 -1 2\"\r\n\tOriginal = \"94.1 0.3 2.2\"\r\n"
            "\tRGB = \"250 251 252\"\r\n}\r\nBlack =\r\n{\r\n\tEdited = \"5 1 -3\"\r\n"
            "\tOriginal = \"7.25 0.5 1\"\r\n\tRGB = \"300 -4 12.9\"\r\n}\r\n")});
    Seed("WhiteColorSpace", kLab);
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    MvwxBlackWhitePanel* black = dialog->GetBlackPanel();
    // Values from the library stand in the field as they were sent. Only a committed text is
    // rewritten with two decimals.
    EXPECT_EQ(FieldText(white), "95.5 -1 2");
    EXPECT_EQ(Positions(white), (std::vector<int>{9550, -100, 200}));
    EXPECT_EQ(EditedLabels(white), (std::vector<std::string>{"95.5", "-1", "2"}));
    EXPECT_EQ(LabelOf(white, ID_BW_ORIGINAL_VALUES[0]), "94.1");
    EXPECT_EQ(LabelOf(white, ID_BW_ORIGINAL_VALUES[2]), "2.2");
    EXPECT_EQ(white->GetEditedPanel()->GetSwatch(), wxColour(250, 251, 252));
    EXPECT_EQ(Positions(black), (std::vector<int>{500, 100, -300}));
    EXPECT_EQ(LabelOf(black, ID_BW_ORIGINAL_VALUES[0]), "7.25");
    // The black RGB "300 -4 12.9" is out of range on both sides: 300 becomes 255, -4 becomes 0,
    // and 12.9 loses its fraction.
    EXPECT_EQ(black->GetEditedPanel()->GetSwatch(), wxColour(255, 0, 12)) << "clipped, truncated";
    EXPECT_FALSE(white->GetEditTimer().IsRunning()) << "values set by the program start no commit";

    // Only the points an answer holds change; a broken answer changes nothing.
    FromLibrary(5544, 0, "Black =\r\n{\r\n\tEdited = \"6 0 0\"\r\n}\r\n");
    EXPECT_EQ(FieldText(white), "95.5 -1 2");
    EXPECT_EQ(FieldText(black), "6 0 0");
    // The first record lacks its closing brace and is dropped whole. The second is well formed:
    // its empty Edited is skipped, yet its Original is still taken, so the two values are handled
    // separately.
    FromLibrary(5544, 0, "White =\r\n{\r\n\tEdited = \"1 2 3\"\r\n");
    FromLibrary(5544, 0, "White =\r\n{\r\n\tEdited = \"\"\r\n\tOriginal = \"1\"\r\n}\r\n");
    EXPECT_EQ(FieldText(white), "95.5 -1 2") << "an empty value changes nothing";
    EXPECT_EQ(LabelOf(white, ID_BW_ORIGINAL_VALUES[0]), "1");

    // Patches: six 32-bit floats a patch, R, G and B first.
    const float patch[] = {200, 100, 50, 0, 0, 0, 10, 20, 30, 0, 0, 0};
    MvString two;
    // SetHex writes the bytes as hexadecimal text, the form in which the messages carry patches.
    // Twelve floats make two patches, half the array makes one.
    two.SetHex(patch, sizeof patch);
    MvString one;
    one.SetHex(patch, sizeof patch / 2);
    MvwxCmpColorPatchesPane* whiteView = white->GetOriginalPanel()->GetPatchView();
    MvwxCmpColorPatchesPane* blackView = black->GetOriginalPanel()->GetPatchView();
    ASSERT_TRUE(whiteView && blackView);
    EXPECT_EQ(whiteView->GetFlags(), kMvPatchOutline);
    // The view shows the patches that both sets have.
    FromLibrary(5546, 0, two.c_str());
    // 5546 and 5547 feed the white view, 5548 and 5549 the black one. Here white has only its
    // first set and black only its second, so black counts one second patch but shows none.
    FromLibrary(5549, 0, one.c_str());
    EXPECT_EQ(whiteView->GetSecondCount(), 0);
    EXPECT_EQ(blackView->GetSecondCount(), 1);
    EXPECT_EQ(blackView->GetPatchCount(), 0);
    FromLibrary(5547, 0, two.c_str());
    FromLibrary(5548, 0, one.c_str());
    EXPECT_EQ(whiteView->GetPatchCount(), 2);
    EXPECT_EQ(blackView->GetPatchCount(), 1);
    wxColour colour;
    // Index 1 is the second patch, whose floats begin 10, 20, 30.
    whiteView->GetPatchColour(1, &colour);
    EXPECT_EQ(colour, wxColour(10, 20, 30));
    dialog->Destroy();
}

// A menu id is 10500 plus the colour's place in the list. Finding colours by place matters because
// a name may hold a slash, which in a record path such as "White/Edited" separates levels:
// "Paper/White" would be read as a path.
TEST_F(BlackWhiteDlg, PicksFindTheirColorByIndexWhateverItsName)
{
    Respond(5609, {Reply(5609, kColorList)});
    // The capture must exist before Open, since the list arrives and is converted during the
    // opening, and that is when the left-out colour is logged.
    DebugCapture log;
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    ASSERT_NE(white->GetPipetteMenu(), nullptr);
    EXPECT_NE(log.Text().find("\"Broken\" left out"), std::string::npos) << log.Text();
    const MvDataBase& list = white->GetColorList();
    EXPECT_STREQ(list.GetSubDataBaseAt(0)->GetString("CIEVal", "").c_str(), "60.00 50.00 53.13");
    EXPECT_STREQ(list.GetSubDataBaseAt(0)->GetString("CIEType", "").c_str(), "LCh");
    // The unreadable colour keeps its place in the list though it gets no menu entry. Without it
    // "Flat" would move from place 3 to 2, and id 10503 would no longer find it.
    EXPECT_STREQ(list.GetSubDataBaseAt(2)->GetString("CIEVal", "").c_str(), "12 abc") << "left as it was";

    MvwxSetDorvikPopup(PickFromMenu);
    struct Case {
        int id;
        const char* name; // sent with 5610
        const char* field;
        wxColour swatch;
    };
    const Case cases[] = {
        {10501, "Ink & Toner", "40.00 20.00 180.00", wxColour(10, 20, 255)},
        {10500, "Paper/White", "60.00 50.00 53.13", wxColour(250, 240, 230)},
        {10503, "Flat", "76.07 0.00 0.00", wxColour(128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogStandIn().Reset();
        gPick = c.id;
        Click(white, ID_BW_PIPETTE);
        // The gap in the ids is the left-out colour. GetItemLabelText drops a single ampersand as
        // a mnemonic mark, so "Ink & Toner" comes back whole only if the menu escaped it.
        EXPECT_EQ(gShown,
            (std::vector<std::pair<int, std::string>>{
                {10500, "Paper/White"}, {10501, "Ink & Toner"}, {10503, "Flat"}}));
        // A pick sends the colour's name with 5610. It fills field and swatch by program, so it
        // must neither start the edit timer nor commit with 5544.
        EXPECT_EQ(Sent(), std::vector<std::string>{std::string("5610 4711 0 0 ") + c.name}) << "no 5544";
        EXPECT_EQ(FieldText(white), c.field);
        EXPECT_EQ(white->GetEditedPanel()->GetSwatch(), c.swatch);
        EXPECT_FALSE(white->GetEditTimer().IsRunning());
    }
    // The left-out colour and an id beyond the list pick nothing.
    for (int id : {10502, 10504}) {
        DialogStandIn().Reset();
        gPick = id;
        Click(white, ID_BW_PIPETTE);
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        EXPECT_EQ(FieldText(white), "76.07 0.00 0.00");
    }

    // A second list brings its own menu: the item a user picks names the colour he
    // gets. A colour-model change converts the list again.
    FromLibrary(5609, 0, "Other =\r\n{\r\n\tCIEType = Lab\r\n\tCIEVal = \"50 0 0\"\r\n}\r\n");
    EXPECT_EQ(white->GetPipetteMenu()->GetMenuItemCount(), 1u);
    EXPECT_EQ(white->GetPipetteMenu()->FindItem(10500)->GetItemLabelText(), "Other");
    // The list was turned into LCh when it arrived. Choosing entry 1 turns it back into Lab, type
    // and values together, so a later pick fits the sliders.
    Choose(dialog, ID_WHITE_MODEL, 1);
    EXPECT_STREQ(white->GetColorList().GetSubDataBaseAt(0)->GetString("CIEType", "").c_str(), "Lab");
    EXPECT_STREQ(
        white->GetColorList().GetSubDataBaseAt(0)->GetString("CIEVal", "").c_str(), "50.00 0.00 0.00");
    DialogStandIn().Reset();
    gPick = 10500;
    Click(white, ID_BW_PIPETTE);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5610 4711 0 0 Other"});
    dialog->Destroy();
}

TEST_F(BlackWhiteDlg, OnlyTheWhitePanelHasAPipetteOnlyTheBlackOneAnInfoLine)
{
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    MvwxBlackWhitePanel* black = dialog->GetBlackPanel();
    EXPECT_TRUE(white->FindWindow(ID_BW_PIPETTE)->IsShown());
    EXPECT_FALSE(black->FindWindow(ID_BW_PIPETTE)->IsShown());
    // The two differ in kind: the white panel has no info line at all, while the black one has a
    // pipette that is only hidden.
    EXPECT_EQ(white->FindWindow(ID_BW_ISO_INFO), nullptr);
    EXPECT_NE(black->FindWindow(ID_BW_ISO_INFO), nullptr);
    EXPECT_EQ(white->GetPipetteMenu(), nullptr) << "no list yet";
    // The test's pop-up is set before the click, so an empty gShown means that no menu was opened,
    // not that nobody was recording.
    MvwxSetDorvikPopup(PickFromMenu);
    gShown.clear();
    Click(white, ID_BW_PIPETTE);
    EXPECT_TRUE(gShown.empty()) << "no menu without a list";
    // The two panels' columns line up.
    EXPECT_EQ(white->GetEditedPanel()->GetPosition().x, black->GetEditedPanel()->GetPosition().x);
    EXPECT_EQ(
        white->GetOriginalPanel()->GetSize().GetWidth(), black->GetOriginalPanel()->GetSize().GetWidth());
    EXPECT_EQ(LabelOf(white, ID_BW_ORIGINAL_TITLE), "WhiteOriginal");
    EXPECT_EQ(LabelOf(black, ID_BW_EDITED_TITLE), "BlackEdited");
    dialog->Destroy();
}

// Method 2 locks the black panel, 0 frees it, and 1 frees it and shows the info line. The steps go
// from 1 to 2 and back, so both the lock and the info must be undone as well as set.
TEST_F(BlackWhiteDlg, TheMethodLocksTheBlackPanelOrShowsItsInfo)
{
    struct Step {
        int method;
        bool enabled;
        bool info;
    };
    const Step steps[]
        = {{2, false, false}, {0, true, false}, {1, true, true}, {2, false, false}, {1, true, true}};
    Seed("WhiteMode", "2");
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* black = dialog->GetBlackPanel();
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_WHITE_METHOD).GetValue(), "Relative colorimetric");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_WHITE_METHOD).GetCount(), 3);
    DialogStandIn().Reset();
    bool first = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method);
        // The first step is not chosen: it checks that the stored method 2 already takes effect
        // when the dialog opens.
        if (!first)
            Choose(dialog, ID_WHITE_METHOD, step.method);
        first = false;
        // IsThisEnabled asks for the panel's own state and leaves out that of its parents.
        EXPECT_EQ(black->IsThisEnabled(), step.enabled);
        EXPECT_TRUE(dialog->GetWhitePanel()->IsThisEnabled());
        EXPECT_EQ(black->FindWindow(ID_BW_ISO_INFO)->IsShown(), step.info);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the method sends nothing";
    dialog->Destroy();

    // A stored method the choice does not have opens the first.
    Seed("WhiteMode", "7");
    MvwxBlackWhiteDlg* other = Open();
    EXPECT_EQ(MvwxControlAccessor(other, ID_WHITE_METHOD).GetInt(), 0);
    EXPECT_TRUE(other->GetBlackPanel()->IsThisEnabled());
    other->Destroy();
}

// Both actions send 5544 without a record: the second parameter is 1 after a change of model and 0
// after Reset.
TEST_F(BlackWhiteDlg, ModelChangeAndResetAskForTheValuesAgain)
{
    MvwxBlackWhiteDlg* dialog = Open();
    MvwxBlackWhitePanel* white = dialog->GetWhitePanel();
    FieldOf(white)->ChangeValue("95 0 2");
    FieldOf(dialog->GetBlackPanel())->ChangeValue("3 0 0");
    DialogStandIn().Reset();
    Choose(dialog, ID_WHITE_MODEL, 1);
    EXPECT_EQ(dialog->GetColorSpace(), MvColorType::Lab);
    EXPECT_EQ(LabelOf(white, ID_BW_EDITED_NAMES[1]), "a");
    EXPECT_EQ(FieldText(white), "95 0 2") << "the values stay until the library answers";
    Click(dialog, ID_WHITE_RESET);
    // Reset empties the white field only; the black values stay until the answer comes. Emptying
    // must not start the timer, or an empty text would be committed 1.5 seconds later.
    EXPECT_EQ(FieldText(white), "");
    EXPECT_EQ(FieldText(dialog->GetBlackPanel()), "3 0 0");
    EXPECT_FALSE(white->GetEditTimer().IsRunning());
    Choose(dialog, ID_WHITE_MODEL, 0);
    // Reset goes out with Lab, the model chosen just before, and the last change with LCh.
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{std::string("5544 4711 ") + kLab + " 1 ",
            std::string("5544 4711 ") + kLab + " 0 ", std::string("5544 4711 ") + kLCh + " 1 "}));
    // The library's answer to a Reset refreshes both panels.
    FromLibrary(5544, 0,
        "White =\r\n{\r\n\tEdited = \"90 1 1\"\r\n}\r\nBlack =\r\n{\r\n\tEdited = \"4 0 0\"\r\n}\r\n");
    EXPECT_EQ(FieldText(white), "90 1 1");
    EXPECT_EQ(FieldText(dialog->GetBlackPanel()), "4 0 0");
    dialog->Destroy();
}

TEST_F(BlackWhiteDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start with a moved slider",
        [](wxDialog* d) {
            auto* dialog = static_cast<MvwxBlackWhiteDlg*>(d);
            // Position 1234 is 12.34. The field keeps "95 0 2", and Start takes WhiteColor from
            // the field, so the moved slider does not reach the record.
            MoveSlider(SliderOf(dialog->GetWhitePanel(), 1), 1234);
            EXPECT_EQ(LabelOf(dialog->GetWhitePanel(), ID_BW_EDITED_VALUES[1]), "12.34");
            EXPECT_EQ(FieldText(dialog->GetWhitePanel()), "95 0 2") << "the slider changes only its label";
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 WhiteMode = 1", std::string("1013 -1 1 0 WhiteColorSpace = ") + kLab,
            std::string("5524 4711 0 0 WhiteMode = 1\r\nWhiteColorSpace = ") + kLab
                + "\r\nWhiteColor = \"95 0 2\"\r\nBlackColor = \"3 0 0\"\r\n",
            closed}});
    // The change of model sends its own 5544, which Reset drops here to leave the messages of
    // Start. The numbers go out unchanged under the new code, as no answer has replaced them.
    actions.push_back({"Start after ISO 13655 and LCh",
        [](wxDialog* d) {
            Choose(d, ID_WHITE_METHOD, 0);
            Choose(d, ID_WHITE_MODEL, 0);
            DialogStandIn().Reset();
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 WhiteMode = 0", std::string("1013 -1 1 0 WhiteColorSpace = ") + kLCh,
            std::string("5524 4711 0 0 WhiteMode = 0\r\nWhiteColorSpace = ") + kLCh
                + "\r\nWhiteColor = \"95 0 2\"\r\nBlackColor = \"3 0 0\"\r\n",
            closed}});
    // Unlike in the averaging and brightener dialogs, an unknown button sends nothing and leaves
    // this one open.
    actions.push_back({"another button does nothing",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {}, kStillOpen});
    ExpectActions(
        [this] {
            // Start stores the method and the model, so both are seeded again for each new dialog.
            // Otherwise an action would open with what the one before it had stored.
            Seed("WhiteMode", "1");
            Seed("WhiteColorSpace", kLab);
            MvwxBlackWhiteDlg* dialog = Open();
            FieldOf(dialog->GetWhitePanel())->ChangeValue("95 0 2");
            FieldOf(dialog->GetBlackPanel())->ChangeValue("3 0 0");
            return dialog;
        },
        actions);
}

} // namespace
