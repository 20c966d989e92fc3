// The custom chart dialog: construction and its layout, the colour-space, mode and size
// lists with the values of their entries, the patch-count table, the ink limit, the
// set-up reply in its three forms, data sets and their channel reply, the colour menu
// and the rename of a row, the Start record with its settings, and the ways out.
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/CustomChartColorMenu.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

namespace {

using namespace MvToolTest;

// Colour types by their four characters, written out as the library sends them.
constexpr int kGrayType = 1196573017; // 'GRAY'
constexpr int kRGBType = 1380401696; // 'RGB '
// The first character is the highest byte: 'C' 0x43, 'M' 0x4D, 'Y' 0x59 and 'K' 0x4B make
// 0x434D594B, which is 1129142603. The CS entries of the data sets use the same form.
constexpr int kCMYKType = 1129142603; // 'CMYK'
constexpr int kCMYWType = 876825682; // '4CLR'
constexpr int kFiveColorType = 893602898; // '5CLR'

// The client data pointers carry plain integers, not addresses, and the cast through intptr_t
// keeps negative values such as -3. A missing control, another kind of control or a list without
// such data gives an empty vector.
std::vector<int64_t> Values(wxWindow* dialog, int id)
{
    std::vector<int64_t> out;
    auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
    for (unsigned i = 0; choice && choice->HasClientUntypedData() && i < choice->GetCount(); ++i)
        out.push_back(reinterpret_cast<intptr_t>(choice->GetClientData(i)));
    return out;
}

// The visible texts in list order, in UTF-8. A window that is no choice gives an empty vector, so
// callers check the size before they index.
std::vector<std::string> Texts(wxWindow* dialog, int id)
{
    std::vector<std::string> out;
    auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
    for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
        out.push_back(std::string(choice->GetString(i).utf8_str()));
    return out;
}

// Chooses the entry with that value as a user does.
void ChooseValue(wxWindow* dialog, int id, int64_t value)
{
    // The list is read afresh at each call, because choosing a mode or a space can rebuild it and
    // move an entry to another position. Choose takes the position, not the value.
    const std::vector<int64_t> values = Values(dialog, id);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) {
            Choose(dialog, id, static_cast<int>(i));
            return;
        }
    }
    ADD_FAILURE() << "choice " << id << " has no entry of value " << value;
}

// Gives null when the id belongs to no spin control; the callers use the result unchecked, so a
// missing field ends the test program.
wxSpinCtrl* Spin(wxWindow* dialog, int id)
{
    return dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(id));
}

// IsShown reports the control's own flag, whether or not the dialog around it is on the screen.
// That lets tests ask about dialogs they never showed.
bool Shown(wxWindow* dialog, int id)
{
    return dialog->FindWindow(id)->IsShown();
}

std::string Name(MvwxCustomChartDlg* dialog, int row)
{
    return dialog->GetChannels().GetName(row).c_str();
}

std::string RowColour(MvwxCustomChartDlg* dialog, int row)
{
    return MvwxFormatChannelColour(dialog->GetChannels().GetRow(row)->GetColorValue()).c_str();
}

// Returns row indexes, not ids, so a gap in the shown rows would be visible in the result.
std::vector<int> ShownRows(MvwxCustomChartDlg* dialog)
{
    std::vector<int> out;
    for (int i = 0; i < kCcChannelRows; ++i)
        if (dialog->GetChannels().GetRow(i)->IsShown())
            out.push_back(i);
    return out;
}

std::string LastText(int32_t id)
{
    const std::vector<QuorvexTestMessage> sent = SentToLibrary(id);
    return sent.empty() ? std::string("<none>") : std::string(sent.back().text ? sent.back().text : "");
}

// Three data sets: a CMYK set, a seven-colour one and an RGB one.
constexpr const char* kThreeSets = "MFiles = \r\n{\r\n"
                                   "\"/work/jobs/press/Sheet A.txt\" = 4\r\n{\r\nCS = 1129142603\r\n}\r\n"
                                   "/work/jobs/press/Seven.txt = 5\r\n{\r\nCS = 927157330\r\n}\r\n"
                                   "Screen.txt = 6\r\n{\r\nCS = 1380401696\r\n}\r\n}\r\n";

// SetUpWith and Seed prepare what the dialog finds while it is being built, so they have to come
// before Open or OpenAt. Replies to messages sent later, such as 5599, are set after Open.
class CustomChartDlg : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        MvLanguage::Get()->LoadFile((MvDorvikTest::TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    }
    // The pop-up function is global and would otherwise stay set for the tests that follow, so it
    // is taken back before the base class cleans up.
    void TearDown() override
    {
        MvwxSetDorvikPopup(nullptr);
        ToolDialogTest::TearDown();
    }
    // The set-up reply of the next dialog: a record, or the empty text.
    void SetUpWith(const char* record) { mSetUp = record ? record : ""; }
    // The constructor sends 5542, so the reply must be in place before the dialog is made. mSetUp
    // is a member, which keeps the reply's text alive beyond this call. The reset afterwards drops
    // the messages of the construction, so tests see what was sent later.
    MvwxCustomChartDlg* Open()
    {
        Respond(5542, {{5542, kQuorvexReplyTargetFromTarget, 0, 0, 0, mSetUp.c_str()}}, -1, 5506);
        auto* dialog = new MvwxCustomChartDlg(kOwner, mParent, "Custom Chart");
        DialogStandIn().Reset();
        return dialog;
    }
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }
    // A dialog at a colour space, mode and size, each chosen by the user.
    MvwxCustomChartDlg* OpenAt(int64_t space, int64_t mode, int64_t size)
    {
        MvwxCustomChartDlg* dialog = Open();
        // The mode comes first because it decides which spaces are listed: 4 and 5 are missing in
        // modes 3, 4 and 5. The size comes last because its list and the patch count depend on the
        // earlier choices.
        ChooseValue(dialog, ID_CC_MODE, mode);
        ChooseValue(dialog, ID_CC_SPACE, space);
        ChooseValue(dialog, ID_CC_SIZE, size);
        return dialog;
    }
    // Start in the modal loop; the chart record sent.
    MvDataBase StartRecord(MvwxCustomChartDlg* dialog)
    {
        // The click happens inside the modal loop, where Start can end the dialog as it does for a
        // user. The record is then read from the last 5506 message, so a dialog is started once
        // per call.
        RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
        MvDataBase record;
        record.Parse(LastText(5506).c_str());
        return record;
    }

    // The text answered to 5542 by the next Open. It stays as it is until SetUpWith is called
    // again, so a loop with differing cases has to set it in each pass.
    std::string mSetUp;
};

// Builds the dialog directly instead of through Open: no reply to 5542 is prepared, and the
// messages of the construction stay on record for the first check.
TEST_F(CustomChartDlg, ConstructionSendsSetUpThenColoursAndBuildsTheLayout)
{
    auto* dialog = new MvwxCustomChartDlg(kOwner, mParent, "Custom Chart");
    // Each line begins with the message id and ends with the text. The blank at the end stands
    // before an empty text and belongs to the comparison.
    EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{"5542 4711 5506 0 ", "5600 4711 0 0 "}));
    for (int id : {ID_CC_SPACE, ID_CC_MODE, ID_CC_SIZE})
        EXPECT_TRUE(Values(dialog, id).empty()) << "no set-up reply, no fill: " << id;
    for (int id : {10178, 10102, 10179, 10180, 10181, 10182, 10183, 10184, 10185, 10186, 10187, 10188, 10199,
             10200, 5100, 5101, 5009})
        EXPECT_NE(dialog->FindWindow(id), nullptr) << id;
    // Row i has the id 10189 + i. The three child ids are the same in all rows, so they have to be
    // looked up from the row and not from the dialog.
    for (int i = 0; i < kCcChannelRows; ++i) {
        MvwxCustomChartPanel* row = dialog->GetChannels().GetRow(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetId(), 10189 + i);
        EXPECT_EQ(row->GetParent(), dialog);
        for (int id : {10201, 10202, 10203})
            EXPECT_NE(row->FindWindow(id), nullptr) << id;
    }
    // One index past the last row gives null, so callers can detect the end.
    EXPECT_EQ(dialog->GetChannels().GetRow(kCcChannelRows), nullptr);
    // 10198 is the last id that counts as a row; 10199 belongs to another control of the dialog,
    // which was looked up above.
    EXPECT_TRUE(dialog->GetChannels().ContainsId(10198));
    EXPECT_FALSE(dialog->GetChannels().ContainsId(10199));

    // Without a set-up reply the ink limit keeps its field's minimum, locked and disabled.
    wxSpinCtrl* ink = Spin(dialog, ID_CC_INK_LIMIT);
    EXPECT_EQ(ink->GetMin(), 100);
    EXPECT_EQ(ink->GetValue(), 100);
    EXPECT_FALSE(ink->IsThisEnabled());
    // A window keeps its own clone of the validator it is given, so the expressions are compared
    // and not the objects.
    auto* validator = dynamic_cast<MvwxRegExValidator*>(dialog->FindWindow(ID_CC_PATCHES)->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->GetExpression(), MvwxIntegerValidator(false).GetExpression());
    EXPECT_TRUE(dialog->FindWindow(ID_TOOL_START)->IsThisEnabled());
    EXPECT_EQ(dialog->FindWindow(ID_TOOL_START)->GetLabel(), "Start");
    EXPECT_FALSE(dialog->GetDataInfo()->IsShown());
    EXPECT_EQ(dialog->GetDataInfo()->GetLabel(), "The channels come from the chosen data set.");
    EXPECT_EQ(dialog->FindWindow(ID_CC_SPACE_LABEL)->GetLabel(), "Colour space:");
    // Nothing has been chosen yet. The last mode starts at -1 because 0 is a real mode.
    EXPECT_EQ(dialog->GetLastSpace(), 0);
    EXPECT_EQ(dialog->GetLastMode(), -1);
    EXPECT_EQ(dialog->GetSeparatorValue(), 0);
    EXPECT_EQ(dialog->GetDCSSamples().GetSize(), 15);
    ASSERT_NE(dialog->GetColorMenu(), nullptr);
    dialog->Destroy();
}

TEST_F(CustomChartDlg, ColourSpaceListPerModeWithAndWithoutDataSets)
{
    // The two lists differ by 4 and 5, the spaces with white ink, which are listed in modes 0 to
    // 2.
    const std::vector<int64_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const std::vector<int64_t> noWhite = {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (const bool sets : {false, true}) {
        SCOPED_TRACE(sets ? "three data sets" : "no data sets");
        DialogStandIn().Reset();
        SetUpWith(sets ? kThreeSets : nullptr);
        // With the stored index 3 the dialog opens on CMYK and not on one of the data sets.
        if (sets)
            Seed("DorvikCustomChart/ColorSpaceIndex", "3");
        MvwxCustomChartDlg* dialog = Open();
        // This is the order of the mode list itself, in which 5 stands before 4. Mode 4 is thus
        // the last one chosen, and the texts below are those of its list.
        for (int64_t mode : {0, 1, 2, 3, 5, 4}) {
            SCOPED_TRACE(mode);
            ChooseValue(dialog, ID_CC_MODE, mode);
            std::vector<int64_t> expected = mode <= 2 ? all : noWhite;
            // Data set i has the value -i, so three sets take 0, -1 and -2. The separator before
            // them takes the next free value, -3, and so depends on the number of sets.
            if (sets)
                expected.insert(expected.end(), {-3, 0, -1, -2});
            EXPECT_EQ(Values(dialog, ID_CC_SPACE), expected);
        }
        EXPECT_EQ(Values(dialog, ID_CC_MODE), (std::vector<int64_t>{0, 1, 2, 3, 5, 4}));
        const std::vector<std::string> texts = Texts(dialog, ID_CC_SPACE);
        if (sets) {
            EXPECT_EQ(dialog->GetSeparatorValue(), -3);
            // Mode 4 lists 12 built-in spaces at positions 0 to 11. The separator follows at 12
            // and the three data sets at 13 to 15, which makes 16 entries.
            ASSERT_EQ(texts.size(), 16u);
            EXPECT_EQ(texts[12], std::string(22, '-'));
            EXPECT_EQ(texts[13], MvShortenPath("/work/jobs/press/Sheet A.txt", 50).c_str());
            EXPECT_EQ(texts[15], "Screen.txt");
        } else {
            EXPECT_EQ(texts.front(), "Gray");
            EXPECT_EQ(texts.back(), "9 Color");
        }
        dialog->Destroy();
    }
}

TEST_F(CustomChartDlg, PatchCountTableForEveryModeSizeAndChannelCount)
{
    // The table of the chart sizes, rows Small, Medium, Large, by channel count 1 to 9.
    const int table[6][3][9] = {
        {{10, 50, 200, 300, 500, 700, 900, 1100, 1300}, {10, 80, 500, 900, 1000, 1100, 1300, 2000, 2600},
            {20, 120, 1000, 1800, 2300, 2800, 3300, 4000, 5000}},
        {{10, 70, 280, 500, 500, 700, 900, 1100, 1300}, {20, 100, 500, 1000, 1000, 1100, 1300, 2000, 2600},
            {30, 140, 1000, 1800, 2300, 2800, 3300, 4000, 5000}},
        {{10, 25, 60, 100, 130, 180, 250, 300, 300}, {}, {}},
        {{8, 16, 24, 30, 40, 48, 56, 64, 72}, {13, 26, 39, 50, 65, 78, 91, 104, 117},
            {23, 46, 69, 90, 115, 138, 161, 184, 207}},
        {{9, 15, 21, 27, 33, 39, 45, 51, 57}, {18, 30, 42, 54, 66, 78, 90, 102, 114},
            {33, 55, 77, 99, 121, 143, 165, 187, 209}},
        {{8, 20, 40, 59, 76, 88, 109, 113, 145}, {13, 29, 58, 97, 114, 160, 204, 213, 240},
            {23, 39, 84, 119, 134, 187, 222, 257, 294}},
    };
    // One dialog serves all combinations, so each count must also be right after a change from any
    // earlier mode, size and space in the loops.
    MvwxCustomChartDlg* dialog = Open();
    wxSpinCtrl* patches = Spin(dialog, ID_CC_PATCHES);
    for (int mode = 0; mode <= 5; ++mode) {
        ChooseValue(dialog, ID_CC_MODE, mode);
        // Mode 2 has a single fixed size; its value 1 is already Custom, which has no table count.
        // The two empty rows in the table above are there to keep its shape.
        const int rows = mode == 2 ? 1 : 3;
        for (int channels = 1; channels <= 9; ++channels) {
            ChooseValue(dialog, ID_CC_SPACE, 5 + channels); // "1 Color" is 6
            for (int size = 0; size < rows; ++size) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " size " << size << " channels " << channels);
                ChooseValue(dialog, ID_CC_SIZE, size);
                // The field and the function behind it are checked against the same cell. Mode 0,
                // size 2 and four channels, for example, must give 1800 in both.
                EXPECT_EQ(patches->GetValue(), table[mode][size][channels - 1]);
                EXPECT_EQ(MvCustomChartPatchCount(mode, size, channels), table[mode][size][channels - 1]);
                // With a size from the table the count is not open to editing; Custom unlocks it,
                // as the next test shows.
                EXPECT_FALSE(patches->IsThisEnabled());
            }
        }
    }
    // Each argument is taken out of range in turn: a second size in mode 2, a mode 6, the Custom
    // size 3, and ten channels. The answer is 0, not a read beyond the table.
    for (const auto& [mode, size, channels] :
        {std::tuple{2, 1, 4}, std::tuple{6, 0, 4}, std::tuple{0, 3, 4}, std::tuple{0, 0, 10}})
        EXPECT_EQ(MvCustomChartPatchCount(mode, size, channels), 0) << mode << " " << size << " " << channels;
    dialog->Destroy();
}

// The steps form one chain on one dialog. Each starts from the size the step before it left, so
// their order matters and a new step has to fit the state at its place.
TEST_F(CustomChartDlg, ModeAndSizeTransitions)
{
    MvwxCustomChartDlg* dialog = OpenAt(3, 0, 2);
    wxSpinCtrl* patches = Spin(dialog, ID_CC_PATCHES);
    EXPECT_EQ(patches->GetValue(), 1800) << "CMYK, profiling, large";
    EXPECT_FALSE(patches->IsThisEnabled());
    ChooseValue(dialog, ID_CC_SIZE, 3);
    EXPECT_TRUE(patches->IsThisEnabled());
    EXPECT_EQ(patches->GetValue(), 1800) << "Custom keeps the count";

    // The expected values describe the state after the mode and, where one is given, the size have
    // been chosen.
    struct Step {
        int64_t mode;
        int64_t size; // -1: no choice
        std::vector<int64_t> sizes;
        int64_t selected;
    };
    // Custom is 3 in the lists of four and 1 in the list of mode 2, so its value has to be
    // translated at each change: 3 becomes 1, then 3 again. Medium is also 1, but it must not turn
    // into Custom; the last step goes from Medium in mode 3 to 0 in mode 2.
    const Step steps[] = {
        {2, -1, {0, 1}, 1}, // Custom goes along into the profile update
        {0, -1, {0, 1, 2, 3}, 3}, // and back
        {0, 1, {0, 1, 2, 3}, 1},
        {4, -1, {0, 1, 2}, 0}, // Medium falls back to Small; no Custom
        {4, 1, {0, 1, 2}, 1},
        {3, -1, {0, 1, 2, 3}, 1},
        {2, -1, {0, 1}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "mode " << step.mode << " size " << step.size);
        ChooseValue(dialog, ID_CC_MODE, step.mode);
        // The size is chosen after the mode, since the mode change has just rebuilt the list it is
        // taken from.
        if (step.size >= 0)
            ChooseValue(dialog, ID_CC_SIZE, step.size);
        EXPECT_EQ(Values(dialog, ID_CC_SIZE), step.sizes);
        EXPECT_EQ(dialog->GetChoiceValue(ID_CC_SIZE), step.selected);
        EXPECT_EQ(dialog->GetLastMode(), step.mode);
    }
    // The mode info line names the purpose.
    ChooseValue(dialog, ID_CC_MODE, 3);
    EXPECT_TRUE(dialog->GetModeInfo()->GetLabel().Contains("linearization"));
    dialog->Destroy();
}

TEST_F(CustomChartDlg, WhiteInkSpacesOfferTheProfilingModesOnly)
{
    // Space 4 has four channels and space 5 adds black. In both, white is the last row, which the
    // colour check below relies on.
    for (int64_t space : {4, 5}) {
        SCOPED_TRACE(space);
        MvwxCustomChartDlg* dialog = OpenAt(space, 0, 0);
        EXPECT_EQ(Values(dialog, ID_CC_MODE), (std::vector<int64_t>{0, 1, 2}));
        const std::vector<std::string> names = space == 4
            ? std::vector<std::string>{"Cyan", "Magenta", "Yellow", "White"}
            : std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "White"};
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(Name(dialog, int(i)), names[i]);
            MvwxCustomChartPanel* row = dialog->GetChannels().GetRow(int(i));
            // The channels of these spaces are fixed: the colour button stays visible but
            // disabled, while the rename button is hidden.
            EXPECT_FALSE(row->GetColorButton()->IsThisEnabled());
            EXPECT_FALSE(row->GetRenameButton()->IsShown());
        }
        EXPECT_EQ(RowColour(dialog, int(names.size()) - 1), "255.00 255.00 255.00 RGB");
        EXPECT_EQ(ShownRows(dialog).size(), names.size());
        // The dialog was opened in mode 0, but for the white-ink spaces the record carries 7. The
        // value sent is therefore not always the value of the mode list.
        EXPECT_EQ(StartRecord(dialog).GetInt("Mode", -1), 7);
        dialog->Destroy();
    }
}

// These spaces start with default names and colours, which the user may change. The value of an
// n-colour space is 5 + n, so 10 stands for five channels.
TEST_F(CustomChartDlg, NColourSpacesNameAndColourTheirEditableRows)
{
    MvwxCustomChartDlg* dialog = OpenAt(10, 0, 0); // "5 Color"
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange"};
    const char* colours[]
        = {"0.00 255.00 255.00 RGB", "255.00 0.00 255.00 RGB", "255.00 255.00 0.00 RGB", "0.00 0.00 0.00 RGB",
            "255.00 128.00 0.00 RGB"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Name(dialog, i), names[i]);
        EXPECT_EQ(RowColour(dialog, i), colours[i]);
        EXPECT_TRUE(dialog->GetChannels().GetRow(i)->GetColorButton()->IsThisEnabled());
        EXPECT_TRUE(dialog->GetChannels().GetRow(i)->GetRenameButton()->IsShown());
    }
    // Rows beyond the channel count are hidden, and going to a smaller space hides further ones:
    // five rows here, three after the change to RGB.
    EXPECT_EQ(ShownRows(dialog), (std::vector<int>{0, 1, 2, 3, 4}));
    // The built-in spaces take their fixed names and lock the rows.
    ChooseValue(dialog, ID_CC_SPACE, 2);
    EXPECT_EQ(ShownRows(dialog), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Name(dialog, 0), "Red");
    EXPECT_FALSE(dialog->GetChannels().GetRow(0)->GetColorButton()->IsThisEnabled());
    EXPECT_EQ(dialog->GetColorSpaceName(2), "RGB");
    EXPECT_EQ(dialog->GetColorSpaceName(20), "14 Color");
    dialog->Destroy();
}

TEST_F(CustomChartDlg, InkLimitByChannelsModeAndLock)
{
    // The limit is 100 per channel. Unlocked it stops at 400, so seven colours give 400, while the
    // open field allows up to 700. Three colours give 300 either way.
    struct Case {
        int64_t space;
        int64_t mode;
        bool shown;
        int limit; // unlocked
        int lockedMax;
    };
    const Case cases[] = {
        {3, 0, true, 400, 400}, // CMYK
        {8, 0, true, 300, 300}, // "3 Color"
        {12, 1, true, 400, 700}, // "7 Color"
        {1, 0, false, 100, 100}, // Gray
        {2, 0, false, 300, 300}, // RGB
        {3, 3, false, 400, 400},
        {3, 4, false, 400, 400},
        {3, 5, false, 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " mode " << c.mode);
        MvwxCustomChartDlg* dialog = OpenAt(c.space, c.mode, 0);
        // The label, the field and the lock appear and vanish together. They are shown for the ink
        // spaces in modes 0 and 1 here, and hidden for Gray, RGB and the modes 3 to 5.
        for (int id : {ID_CC_INK_LABEL, ID_CC_INK_LIMIT, ID_CC_INK_LOCK})
            EXPECT_EQ(Shown(dialog, id), c.shown) << id;
        wxSpinCtrl* ink = Spin(dialog, ID_CC_INK_LIMIT);
        EXPECT_EQ(ink->GetValue(), c.limit);
        EXPECT_FALSE(ink->IsThisEnabled());
        auto* lock = dynamic_cast<MvwxBitmapToggleButton*>(dialog->FindWindow(ID_CC_INK_LOCK));
        // The button's value is set first and the event is then sent by hand, so that the dialog's
        // handler finds the new state when it runs.
        lock->SetValue(1);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, ID_CC_INK_LOCK);
        toggle.SetEventObject(lock);
        lock->ProcessWindowEvent(toggle);
        EXPECT_TRUE(ink->IsThisEnabled());
        EXPECT_EQ(ink->GetMax(), c.lockedMax);
        // Takes a value that differs from the maximum where there is room: 400 gives 350 and 700
        // gives 650. Gray would fall to 50, below the field's minimum, so it stays at 100.
        ink->SetValue(c.lockedMax - 50 < 100 ? 100 : c.lockedMax - 50);
        // Read back from the field, so the record is compared with what the control really kept.
        const int locked = ink->GetValue();
        const MvDataBase record = StartRecord(dialog);
        EXPECT_EQ(record.GetInt("InkLimit", -1), c.shown ? locked : 400) << "a hidden lock sends the default";
        dialog->Destroy();
    }
    // Unlocked, Start sends 400 whatever the field shows.
    MvwxCustomChartDlg* dialog = OpenAt(8, 0, 0);
    // The lock was not touched, so this value must not reach the record.
    Spin(dialog, ID_CC_INK_LIMIT)->SetValue(250);
    EXPECT_EQ(StartRecord(dialog).GetInt("InkLimit", -1), 400);
    dialog->Destroy();
}

// The flag begins exactly at the Medium count of the table for the same mode and channel count.
// CMYK in mode 0 has 900 there, so 900 sets it and 899 does not; in mode 1 the border is 1000.
TEST_F(CustomChartDlg, AddRedundanciesFromTheMediumSize)
{
    struct Case {
        int64_t space;
        int64_t mode;
        int patches;
        bool redundancies;
    };
    // Two channels have their border at 80. A single channel and the modes 2, 3 and 5 never set
    // the flag here, not even with 10000 patches.
    const Case cases[] = {
        {3, 0, 900, true}, {3, 0, 899, false}, {9, 0, 2000, true}, // "4 Color"
        {3, 1, 1000, true}, {3, 1, 999, false}, {6, 0, 10000, false}, // one channel
        {7, 0, 80, true}, {3, 2, 10000, false}, {3, 3, 10000, false}, {3, 5, 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " mode " << c.mode << " " << c.patches);
        // Custom is 1 in mode 2 and 3 in the other modes used here. It is needed so that the count
        // can be set freely.
        MvwxCustomChartDlg* dialog = OpenAt(c.space, c.mode, c.mode == 2 ? 1 : 3);
        Spin(dialog, ID_CC_PATCHES)->SetValue(c.patches);
        const MvDataBase record = StartRecord(dialog);
        // The flag travels as the word "true" or "false", so it is compared as text.
        EXPECT_STREQ(record.GetString("AddRedundancies", "").c_str(), c.redundancies ? "true" : "false");
        dialog->Destroy();
    }
}

TEST_F(CustomChartDlg, StartRecordInKeyOrderWithItsSettings)
{
    MvwxCustomChartDlg* dialog = OpenAt(3, 0, 2);
    // StartRecord would return the chart alone; here the messages around it matter too, so the
    // modal loop is run directly.
    RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
    // Settings first, the chart, then the close.
    std::vector<std::string> order;
    // Cuts each line at its first blank, which leaves the message id.
    for (const std::string& line : Sent())
        order.push_back(line.substr(0, line.find(' ')));
    ASSERT_FALSE(order.empty());
    // The close is last and the chart directly before it. Settings that were sent after the chart
    // would break this.
    EXPECT_EQ(order.back(), "5496");
    EXPECT_EQ(order[order.size() - 2], "5506");
    EXPECT_EQ(SentToLibrary(5506).at(0).param, 0u);

    MvDataBase record;
    record.Parse(LastText(5506).c_str());
    // The keys are collected by position, because the order in which they are written is part of
    // the check; lookups by name would not notice a change.
    std::vector<std::string> keys;
    for (int i = 0; i < record.GetCount(); ++i)
        keys.push_back(record.GetKeyAt(i).c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"ColorSpace", "MinPatches", "Mode", "AddRedundancies", "InkLimit",
                        "DataIndex", "CIESamples", "DCSSamples", "ColorNames"}));
    EXPECT_EQ(record.GetInt("ColorSpace", 0), kCMYKType);
    EXPECT_STREQ(record.GetString("MinPatches", "").c_str(), "1800");
    EXPECT_EQ(record.GetInt("Mode", -1), 0);
    EXPECT_STREQ(record.GetString("AddRedundancies", "").c_str(), "true");
    EXPECT_EQ(record.GetInt("InkLimit", 0), 400);
    // -1 stands for a built-in space. For a data set the record has that set's own index from the
    // set-up reply instead.
    EXPECT_EQ(record.GetInt("DataIndex", 0), -1);
    // These three entries are records packed as text within the record, so each is parsed a second
    // time. Their keys are the channel numbers, counted from 0.
    MvDataBase samples, dcs, names;
    samples.Parse(record.GetString("CIESamples", ""));
    dcs.Parse(record.GetString("DCSSamples", ""));
    names.Parse(record.GetString("ColorNames", ""));
    EXPECT_STREQ(samples.GetString("0", "").c_str(), "0.00 255.00 255.00 RGB");
    EXPECT_STREQ(samples.GetString("3", "").c_str(), "0.00 0.00 0.00 RGB");
    // One sample per shown channel is sent, four for CMYK, not one for each row the dialog owns.
    EXPECT_EQ(samples.GetCount(), 4);
    // Sample i is the full tone of channel i alone, so 0 is pure cyan and 3 pure black.
    EXPECT_STREQ(dcs.GetString("0", "").c_str(), "100.00 0.00 0.00 0.00 CMYK");
    EXPECT_STREQ(dcs.GetString("3", "").c_str(), "0.00 0.00 0.00 100.00 CMYK");
    EXPECT_STREQ(names.GetString("2", "").c_str(), "Yellow");

    // The channel entries end with the channels in use: CMYK writes the names 0 to 3, and 4 must
    // be absent from the store.
    const std::pair<const char*, const char*> settings[] = {
        {"DorvikCustomChart/ColorSpaceIndex", "3"},
        {"DorvikCustomChart/MinPatches", "1800"},
        {"DorvikCustomChart/Mode", "0"},
        {"DorvikCustomChart/PatchesChoice", "2"},
        {"DorvikCustomChart/Recent/CIESamples/1", "255.00 0.00 255.00 RGB"},
        {"DorvikCustomChart/Recent/DCSSamples/1", "0.00 100.00 0.00 0.00 CMYK"},
        {"DorvikCustomChart/Recent/ColorNames/3", "Black"},
        {"DorvikCustomChart/Recent/ColorNames/4", "<missing>"},
    };
    for (const auto& [key, value] : settings)
        EXPECT_EQ(StoredSetting(key), value) << key;
    dialog->Destroy();
}

TEST_F(CustomChartDlg, StoredColourSpaceIndexDropsGrayUnlessDataSetsAreListed)
{
    // The column stored is the text expected in the settings after Start, which is not always the
    // space that was chosen.
    struct Case {
        const char* sets; // the set-up reply, null: none
        int64_t space;
        const char* stored;
    };
    const Case cases[] = {
        {nullptr, 1, "3"}, // Gray is stored as CMYK without two or more data sets
        {nullptr, 2, "2"},
        {nullptr, 14, "14"},
        {kThreeSets, 1, "1"},
        {kThreeSets, -2, "-2"},
        {kThreeSets, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space << (c.sets ? " with data sets" : ""));
        DialogStandIn().Reset();
        SetUpWith(c.sets);
        if (c.sets)
            Seed("DorvikCustomChart/ColorSpaceIndex", "3");
        MvwxCustomChartDlg* dialog = Open();
        // Choosing a data set makes the dialog ask for its channels with 5599, so the reply has to
        // be ready before the choice below.
        if (c.sets)
            Respond(5599, {{5599, kQuorvexReplyTargetFromTarget, 0, 0, 0, "0 = \r\n{\r\nName = Red\r\n}\r\n"}});
        ChooseValue(dialog, ID_CC_SPACE, c.space);
        const MvDataBase record = StartRecord(dialog);
        EXPECT_EQ(StoredSetting("DorvikCustomChart/ColorSpaceIndex"), c.stored);
        // Values of 0 or less are data sets. Value 0 is the first set, with index 4 in the set-up
        // reply, and -2 is the third, with index 6.
        if (c.space <= 0) {
            EXPECT_EQ(record.GetInt("DataIndex", 0), c.space == 0 ? 4 : 6);
        }
        dialog->Destroy();
    }
}

TEST_F(CustomChartDlg, DCSSamplesFollowTheColourType)
{
    struct Case {
        int64_t space;
        const char* first;
        const char* last; // sample 14
    };
    const Case cases[] = {
        {3, "100.00 0.00 0.00 0.00 CMYK", "0.00 0.00 0.00 0.00 CMYK"},
        {2, "255.00 0.00 0.00 RGB", "0.00 0.00 0.00 RGB"},
        {1, "100.00 GRAY", "0.00 GRAY"},
    };
    // All cases share one dialog, so the samples must be rebuilt at each change of space and none
    // may remain from the space before.
    MvwxCustomChartDlg* dialog = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        ChooseValue(dialog, ID_CC_SPACE, c.space);
        EXPECT_EQ(MvwxFormatChannelColour(dialog->GetDCSSamples()[0]), c.first);
        EXPECT_EQ(MvwxFormatChannelColour(dialog->GetDCSSamples()[14]), c.last);
    }
    // Returning to CMYK must bring its samples back; sample 2 is full yellow.
    ChooseValue(dialog, ID_CC_SPACE, 3);
    EXPECT_EQ(MvwxFormatChannelColour(dialog->GetDCSSamples()[2]), "0.00 0.00 100.00 0.00 CMYK");
    dialog->Destroy();
}

TEST_F(CustomChartDlg, SetUpFromTheStoredSettings)
{
    // The seeds are the stored settings; the other fields describe the dialog right after opening,
    // before any choice.
    struct Case {
        const char* how;
        std::vector<std::pair<const char*, const char*>> seeds;
        int64_t space, mode, size;
        int patches;
        std::vector<std::string> names;
    };
    // The seven-colour case has the value 12, which is 5 + 7, and its Large size in mode 1 gives
    // 3300. Its stored colours cannot be read, and the default names appear instead of the stored
    // "Mine". In the last case the stored size 3 becomes 1, Custom in mode 2, with 1000 patches
    // where the table has 100 for CMYK.
    const Case cases[] = {
        {"empty store", {}, 1, 0, 0, 10, {"Gray"}},
        {"seven colours, flexo, large",
            {{"DorvikCustomChart/ColorSpaceIndex", "12"}, {"DorvikCustomChart/Mode", "1"},
                {"DorvikCustomChart/PatchesChoice", "2"},
                {"DorvikCustomChart/Recent/CIESamples/0", "NoSpace"},
                {"DorvikCustomChart/Recent/CIESamples/1", "50 20 NoSpace"},
                {"DorvikCustomChart/Recent/CIESamples/2", "abc"},
                {"DorvikCustomChart/Recent/ColorNames/0", "Mine"}},
            12, 1, 2, 3300, {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green", "Violet"}},
        // Mode 3 offers no white ink: nothing is selected, which reads as Gray.
        {"a white-ink space in a mode without it",
            {{"DorvikCustomChart/ColorSpaceIndex", "4"}, {"DorvikCustomChart/Mode", "3"}}, 1, 3, 0, 8, {"Gray"}},
        {"profile update, custom",
            {{"DorvikCustomChart/ColorSpaceIndex", "3"}, {"DorvikCustomChart/Mode", "2"},
                {"DorvikCustomChart/PatchesChoice", "3"}},
            3, 2, 1, 1000, {"Cyan", "Magenta", "Yellow", "Black"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        for (const auto& [key, value] : c.seeds)
            Seed(key, value);
        MvwxCustomChartDlg* dialog = Open();
        EXPECT_EQ(dialog->GetChoiceValue(ID_CC_SPACE), c.space);
        EXPECT_EQ(dialog->GetChoiceValue(ID_CC_MODE), c.mode);
        EXPECT_EQ(dialog->GetChoiceValue(ID_CC_SIZE), c.size);
        // The value read above could also come from a list without client data, so the values
        // themselves are checked as well.
        EXPECT_FALSE(Values(dialog, ID_CC_SIZE).empty()) << "the size list carries values";
        EXPECT_EQ(Spin(dialog, ID_CC_PATCHES)->GetValue(), c.patches);
        std::vector<std::string> names;
        // Hidden rows are passed over, so the number of names also tells the number of channels.
        for (int row : ShownRows(dialog))
            names.push_back(Name(dialog, row));
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(dialog->GetDataInfo()->IsShown());
        dialog->Destroy();
    }
}

TEST_F(CustomChartDlg, SetUpRecordWithInitialValuesAndAMissingDataSet)
{
    SetUpWith("InitVals = \r\n{\r\n0 = \r\n{\r\nRGB = 300 10 20\r\nName = Spot Red\r\n}\r\n"
              "1 = \r\n{\r\nRGB = 0 0 255\r\nName = Deep Blue\r\n}\r\n}\r\n"
              "MFiles = \r\n{\r\n/jobs/gone.txt = -1\r\n{\r\nCS = 1129142603\r\n}\r\n}\r\n");
    // The error box comes up while the dialog is being built, so the recorder has to exist before
    // Open.
    BoxRecorder boxes;
    MvwxCustomChartDlg* dialog = Open();
    // Fatal, because the first box is read by index right below.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, "Could not find the file /jobs/gone.txt.");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].style, 516);
    EXPECT_EQ(SentToLibrary(5599).size(), 0u) << "no channel request for a missing data set";
    // A data set whose file is gone, marked by the index -1, stays in the list and can still be
    // chosen.
    EXPECT_EQ(dialog->GetDataSets().GetCount(), 1);
    EXPECT_EQ(Name(dialog, 0), "Spot Red");
    EXPECT_EQ(RowColour(dialog, 0), "255.00 10.00 20.00 RGB") << "clipped to the RGB range";
    EXPECT_EQ(Name(dialog, 1), "Deep Blue");
    // The failed data set must not stop the set-up half way: the mode and size lists have to be
    // filled all the same.
    EXPECT_EQ(Values(dialog, ID_CC_MODE), (std::vector<int64_t>{0, 1, 2, 3, 5, 4})) << "the modes are filled";
    EXPECT_EQ(Values(dialog, ID_CC_SIZE), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_FALSE(dialog->GetDataInfo()->IsShown());

    // Choosing CMYK and the data set again asks once more and puts CMYK back.
    ChooseValue(dialog, ID_CC_SPACE, 3);
    ChooseValue(dialog, ID_CC_SPACE, 0);
    // The recorder counts on from the box at opening, so two means exactly one new box for this
    // choice.
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(dialog->GetChoiceValue(ID_CC_SPACE), 3);
    // Even an explicit choice sends no channel request when the file is missing.
    EXPECT_EQ(SentToLibrary(5599).size(), 0u);
    dialog->Destroy();
}

TEST_F(CustomChartDlg, DataSetChannelsFromTheirReply)
{
    SetUpWith(kThreeSets);
    Seed("DorvikCustomChart/ColorSpaceIndex", "3");
    MvwxCustomChartDlg* dialog = Open();
    EXPECT_EQ(dialog->GetChoiceValue(ID_CC_SPACE), 3);
    // Four channels of differing form: one with Lab, one with RGB, one whose colour cannot be
    // read, and a white one at the end. The reply is set before the data set is chosen.
    Respond(5599, {{5599, kQuorvexReplyTargetFromTarget, 0, 0, 0,
                      "0 = \r\n{\r\nName = Cyan\r\nLab = 55 -37 -50\r\n}\r\n"
                      "1 = \r\n{\r\nName = Pantone 485\r\nRGB = 218 41 28\r\n}\r\n"
                      "2 = \r\n{\r\nName = Varnish\r\nLab = no colour\r\n}\r\n"
                      "3 = \r\n{\r\nName = White\r\nLab = 95 0 -2\r\n}\r\n"}});
    ChooseValue(dialog, ID_CC_SPACE, -1);
    // The value -1 is the second data set. The request names it by its index from the set-up
    // reply, 5, not by its position in the list.
    EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{"5599 4711 0 0 DataIndex = 5"}));
    // The channel with the unreadable colour counts like the others; it is not dropped, which
    // would shift the rows after it.
    EXPECT_EQ(dialog->GetDataSetChannelCount(), 4);
    EXPECT_EQ(ShownRows(dialog), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Name(dialog, 1), "Pantone 485");
    // A colour stays in the space it was sent in: Lab remains Lab and RGB remains RGB, without
    // conversion.
    EXPECT_EQ(RowColour(dialog, 0), "55.00 -37.00 -50.00 Lab");
    EXPECT_EQ(RowColour(dialog, 1), "218.00 41.00 28.00 RGB");
    // The channels of a data set are fixed by that set, so the user cannot change their colours.
    EXPECT_FALSE(dialog->GetChannels().GetRow(0)->GetColorButton()->IsThisEnabled());
    EXPECT_TRUE(dialog->GetDataInfo()->IsShown());
    // The list shows a shortened path, so the tooltip carries the whole one. It is emptied again
    // when a built-in space is chosen.
    EXPECT_EQ(dialog->FindWindow(ID_CC_SPACE)->GetToolTipText(), "/work/jobs/press/Seven.txt");
    EXPECT_EQ(Values(dialog, ID_CC_MODE), (std::vector<int64_t>{0, 1, 2})) << "a white last channel";
    // The colour type is the CS entry of the data set and is not derived from the four channels in
    // the reply.
    EXPECT_EQ(dialog->GetColorType(), 927157330);

    // The separator puts the data set back without asking again.
    DialogStandIn().Reset();
    // The separator can be clicked like an entry but stands for no space, so the dialog returns to
    // the previous choice.
    ChooseValue(dialog, ID_CC_SPACE, -3);
    EXPECT_EQ(dialog->GetChoiceValue(ID_CC_SPACE), -1);
    EXPECT_EQ(SentToLibrary(5599).size(), 1u) << "applied again";
    ChooseValue(dialog, ID_CC_SPACE, 3);
    EXPECT_FALSE(dialog->GetDataInfo()->IsShown());
    EXPECT_EQ(dialog->FindWindow(ID_CC_SPACE)->GetToolTipText(), "");
    dialog->Destroy();
}

// The test's pop-up: chooses gPick from the menu.
int gPick = 0;
// The ids offered by the latest pop-up. It is global, like gPick, because the pop-up hook is a
// plain function that can carry no state.
std::vector<int> gShownIds;
void PickFromMenu(wxWindow* window, wxMenu* menu, const wxPoint&)
{
    // Cleared at each pop-up, so the list does not grow over the picks.
    gShownIds.clear();
    // The colours sit one level down, in the groups' submenus; items without a submenu are
    // ignored.
    for (wxMenuItem* item : menu->GetMenuItems())
        if (wxMenu* sub = item->GetSubMenu())
            for (wxMenuItem* colour : sub->GetMenuItems())
                gShownIds.push_back(colour->GetId());
    // No menu is really opened. The choice goes to the window's handler as an event, and the
    // handler has run by the time this function returns.
    wxCommandEvent choose(wxEVT_MENU, gPick);
    choose.SetEventObject(menu);
    window->GetEventHandler()->ProcessEvent(choose);
}

TEST_F(CustomChartDlg, ColourMenuGroupsAndPicks)
{
    // The constructor asks for the colours with 5600, so the reply must be set before the dialog
    // is opened.
    Respond(5600, {{5600, kQuorvexReplyTargetFromTarget, 0, 0, 0,
                      "Press = \r\n{\r\nPaper = \r\n{\r\nRGB = 250 250 245\r\n}\r\n"
                      "Broken = \r\n{\r\nRGB = red\r\n}\r\n"
                      "Rubine = \r\n{\r\nRGB = 200 0 80\r\nLab = 45 70 5\r\n}\r\n"
                      "\"Process Blue\" = \r\n{\r\nRGB = 0 133 202\r\n}\r\n}\r\n"
                      "Spots = \r\n{\r\nGold = \r\n{\r\nRGB = 212 175 55\r\n}\r\n"
                      "Silver = \r\n{\r\nRGB = 192 192 192\r\n}\r\n}\r\n"}});
    MvwxCustomChartDlg* dialog = OpenAt(10, 0, 0);
    MvwxSetDorvikPopup(PickFromMenu);

    struct Case {
        int id;
        const char* name;
        const char* colour;
    };
    // The built-in colours have the ids 10450 to 10467, those from the reply start at 10500 and
    // run on across the groups. "Broken" uses up no id, so Rubine directly follows Paper with
    // 10501 and Gold is 10503.
    const Case cases[] = {
        {10454, "Orange", "255.00 128.00 0.00 RGB"},
        {10457, "Red", "255.00 0.00 0.00 RGB"},
        {10467, "LightLight Black", "224.00 224.00 224.00 RGB"},
        {10500, "Paper", "250.00 250.00 245.00 RGB"},
        {10501, "Rubine", "45.00 70.00 5.00 Lab"}, // the Lab text first
        {10503, "Gold", "212.00 175.00 55.00 RGB"},
        {10504, "Silver", "192.00 192.00 192.00 RGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gPick = c.id;
        // Row 2 is used for all picks, so each case replaces the name and colour left by the one
        // before.
        const wxWindow* colourButton = dialog->GetChannels().GetRow(2)->GetColorButton();
        wxCommandEvent click(wxEVT_BUTTON, ID_CC_ROW_COLOR);
        click.SetEventObject(const_cast<wxWindow*>(colourButton));
        const_cast<wxWindow*>(colourButton)->ProcessWindowEvent(click);
        dialog->GetEventHandler()->ProcessPendingEvents(); // the row posts it to the dialog
        EXPECT_EQ(dialog->GetCurrentChannel(), 2);
        EXPECT_EQ(Name(dialog, 2), c.name);
        EXPECT_EQ(RowColour(dialog, 2), c.colour);
    }
    // The expected ids: the 18 built-in colours, then the five readable ones of the reply.
    std::vector<int> ids;
    for (int id = 10450; id <= 10467; ++id)
        ids.push_back(id);
    ids.insert(ids.end(), {10500, 10501, 10502, 10503, 10504});
    EXPECT_EQ(gShownIds, ids) << "the unreadable colour alone is left out";
    wxMenu* menu = dialog->GetColorMenu()->GetMenu();
    // The built-in group "Colors" comes first, followed by the two groups of the reply in their
    // order.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Colors");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Spots");
    EXPECT_EQ(menu->FindItem(10450)->GetItemLabelText(), "Cyan");
    EXPECT_EQ(menu->FindItem(10502)->GetItemLabelText(), "Process Blue");
    EXPECT_EQ(menu->FindItem(10502)->GetBitmap().GetSize(), wxSize(16, 16));
    // 10449 lies just below the first range and 10505 just above the last. Both give an empty
    // selection.
    EXPECT_EQ(dialog->GetColorMenu()->GetSelection(10449).GetCount(), 0);
    EXPECT_EQ(dialog->GetColorMenu()->GetSelection(10505).GetCount(), 0);

    // An unknown id leaves the row as it was.
    gPick = 10499;
    // 10499 lies in the gap between the two ranges. The event is sent to the dialog directly,
    // without a pop-up, and row 2 keeps the last pick of the loop.
    wxCommandEvent none(wxEVT_MENU, 10499);
    dialog->GetEventHandler()->ProcessEvent(none);
    EXPECT_EQ(Name(dialog, 2), "Silver");
    dialog->Destroy();
}

TEST_F(CustomChartDlg, RenameThroughTheNameDialog)
{
    MvwxCustomChartDlg* dialog = OpenAt(8, 0, 0);
    struct Case {
        int answer;
        const char* typed;
        const char* name;
    };
    // The second case builds on the first: the cancelled dialog must leave the name that the
    // accepted one has set.
    const Case cases[] = {{wxID_OK, "Spot Green", "Spot Green"}, {wxID_CANCEL, "Ignored", "Spot Green"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shownName, title;
        // Created before the click, because the name dialog is modal and has to be answered from
        // within.
        ModalAnswer<MvwxEditPrimaryNameDlg> answer([&](MvwxEditPrimaryNameDlg* names) {
            // Read before the text is replaced, so this is the name the dialog offered: "Magenta"
            // at first and "Spot Green" the second time.
            shownName = names->GetEnteredName().c_str();
            title = names->GetTitle().utf8_str();
            dynamic_cast<wxTextCtrl*>(names->FindWindow(ID_PRIMARY_NAME))->SetValue(c.typed);
            return c.answer;
        });
        Click(dialog->GetChannels().GetRow(1), ID_CC_ROW_RENAME);
        // The row posts the click to the dialog, so nothing happens until the pending events are
        // run.
        dialog->GetEventHandler()->ProcessPendingEvents();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(title, "Channel Name");
        EXPECT_EQ(shownName, c.answer == wxID_OK ? "Magenta" : "Spot Green");
        EXPECT_EQ(Name(dialog, 1), c.name);
        EXPECT_EQ(dialog->GetCurrentChannel(), 1);
    }
    dialog->Destroy();
}

TEST_F(CustomChartDlg, LongNamesAreCutInTheLabelAndSentWhole)
{
    MvwxCustomChartDlg* dialog = OpenAt(8, 0, 0);
    MvwxCustomChartPanel* row = dialog->GetChannels().GetRow(0);
    // A font of fixed size and a row of 80 wide letters make sure that the name does not fit its
    // label.
    row->GetNameLabel()->SetFont(
        wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "DejaVu Sans"));
    const std::string name(80, 'W');
    dialog->GetChannels().SetName(0, name.c_str());
    const wxString shown = row->GetNameLabel()->GetLabel();
    EXPECT_TRUE(shown.EndsWith("...")) << shown;
    EXPECT_LT(shown.length(), name.length());
    // The cut applies to the label alone; the channel keeps the whole name and gives it back.
    EXPECT_EQ(Name(dialog, 0), name);
    // Ten pixels more are still far too few for the name, so it must be cut again and not appear
    // whole.
    row->SetSize(wxSize(row->GetSize().GetWidth() + 10, row->GetSize().GetHeight()));
    EXPECT_TRUE(row->GetNameLabel()->GetLabel().EndsWith("...")) << "a new size refits it";
    dialog->GetChannels().SetName(0, "Short");
    EXPECT_EQ(row->GetNameLabel()->GetLabel(), "Short");
    // The long name is set again after the short one, so that the record is checked while the
    // label shows a cut text.
    dialog->GetChannels().SetName(0, name.c_str());
    MvDataBase names;
    names.Parse(StartRecord(dialog).GetString("ColorNames", ""));
    EXPECT_EQ(names.GetString("0", "").c_str(), name);
    dialog->Destroy();
}

TEST_F(CustomChartDlg, PatchCountOfZeroDisablesStart)
{
    MvwxCustomChartDlg* dialog = OpenAt(3, 0, 3);
    // The field itself is not changed; the value travels in the event, so the Start button must
    // follow the event's position. Counts below 1 disable it, and 1 enables it again after the 0.
    for (const auto& [value, enabled] : {std::pair{0, false}, std::pair{1, true}, std::pair{-5, false}}) {
        wxSpinEvent change(wxEVT_SPINCTRL, ID_CC_PATCHES);
        change.SetPosition(value);
        change.SetEventObject(dialog->FindWindow(ID_CC_PATCHES));
        dialog->FindWindow(ID_CC_PATCHES)->ProcessWindowEvent(change);
        EXPECT_EQ(dialog->FindWindow(ID_TOOL_START)->IsThisEnabled(), enabled) << value;
    }
    dialog->Destroy();
}

TEST_F(CustomChartDlg, WaysOutTellTheLibrary)
{
    // The helper gets a function that opens a dialog, not a finished one. Open drops the messages
    // of the construction, so the check sees those sent on the way out.
    ExpectActions([this] { return Open(); }, WaysOut());
}

} // namespace
