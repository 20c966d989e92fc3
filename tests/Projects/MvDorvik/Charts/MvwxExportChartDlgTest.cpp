// The export chart dialog: the length unit with its symbols, ranges and gap items, the
// set-up reply and the ink-limit row, paging across the size replies, the presets and
// their records, Enter against focus loss in the size fields, the preview request and
// answer, the export with its file choice and reference-file question, and the ways out.
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/generic/animate.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/tglbtn.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvPixMap/MvChartPreview.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"

namespace {

using namespace MvToolTest;

// The colour space arrives as a number of four ASCII characters, first character in the highest
// byte. Names shorter than four are padded with a space, so the RGB and gray values end in 0x20.
constexpr uint64_t kCMYK = 0x434D594B;
constexpr uint64_t kRGB = 0x52474220;
constexpr uint64_t kGray = 0x47524159;
constexpr uint64_t kSevenColours = 0x37434C52; // "7CLR"

// A message from the library with both parameters.
void Reply(int32_t id, int64_t param, int64_t param2, const std::string& text = std::string())
{
    // HandleUiCall takes the second parameter before the text and the first one after it, so the
    // two are swapped here. Negative values wrap to large unsigned ones and must come back as
    // negatives in the dialog; the heading ids and the list operations -1 and -2 depend on that.
    HandleUiCall(id, uint64_t(param2), text.c_str(), uint64_t(param), kOwner);
}

// What the dialog sent of its own messages, as comparable lines.
std::vector<std::string> ExportSent()
{
    // Sent() holds every recorded message; what remains keeps its order, so a comparison also
    // checks which message went first. The space after each id keeps 5496 from matching a longer
    // number that starts with the same digits.
    std::vector<std::string> out;
    for (const std::string& line : Sent())
        for (const char* id : {"5496 ", "5509 ", "5542 ", "5595 ", "5596 ", "5597 ", "5598 ", "13001 "})
            if (line.rfind(id, 0) == 0)
                out.push_back(line);
    return out;
}

// The text of the last message with that id.
std::string LastText(int32_t id)
{
    const std::vector<QuorvexTestMessage> sent = SentToLibrary(id);
    return sent.empty() ? std::string("<none>") : std::string(sent.back().text ? sent.back().text : "");
}

// The id must belong to a control of the dialog, since the result of FindWindow is used without a
// check. The same holds for Enabled and the field helpers below.
std::string Label(wxWindow* dialog, int id)
{
    return std::string(dialog->FindWindow(id)->GetLabel().utf8_str());
}

std::string Value(wxWindow* dialog, int id)
{
    // The accessor reads the control's text as it stands, so number formats are compared as text:
    // "210" and "210.0" differ.
    return MvwxControlAccessor(dialog, id).GetValue().c_str();
}

// IsThisEnabled reads the control's own flag and ignores disabled parents. IsEnabled would also
// turn false whenever a parent is disabled and would hide what the dialog did to this one control.
bool Enabled(wxWindow* dialog, int id)
{
    return dialog->FindWindow(id)->IsThisEnabled();
}

// The cast gives null for a control that is no text field, and the callers use the pointer
// straight away.
wxTextCtrl* Field(wxWindow* dialog, int id)
{
    return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
}

// ChangeValue sets the text without a text event, so whatever the dialog sends comes from the key
// alone. The event is handled before ProcessWindowEvent returns, and the messages can be checked
// right after the call.
void PressEnter(wxWindow* dialog, int id, const char* text)
{
    wxTextCtrl* field = Field(dialog, id);
    field->ChangeValue(text);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    // wxKeyEvent has no setter for the key code, hence the public member.
    key.m_keyCode = WXK_RETURN;
    key.SetId(id);
    key.SetEventObject(field);
    field->ProcessWindowEvent(key);
}

// The focus event is made by hand, so the field need not have the real focus and no other window
// takes it. As with Enter, the text itself raises no event.
void LeaveField(wxWindow* dialog, int id, const char* text)
{
    wxTextCtrl* field = Field(dialog, id);
    field->ChangeValue(text);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(field);
    field->ProcessWindowEvent(lost);
}

// Common ground of the tests: the string file is loaded before a dialog is built, because
// captions, tool tips and error texts are looked up by key.
class ExportChartDlg : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        MvLanguage::Get()->LoadFile((MvDorvikTest::TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    }
    // The constructor already sends the set-up request 5542. Resetting afterwards removes it from
    // the record, so a test sees only what its own steps cause. Tests that need a set-up reply
    // register it first and construct the dialog themselves.
    MvwxExportChartDlg* Open()
    {
        auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
        DialogStandIn().Reset();
        return dialog;
    }
    // The constructor reads the length unit, so a setting has to be seeded before the dialog is
    // built; seeding it later leaves the unit unchanged.
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }
};

TEST_F(ExportChartDlg, UnitSymbolsRangesAndGapItems)
{
    // One row per stored unit setting, with everything the dialog derives from it on construction.
    // Ranges are in the shown unit, not converted to millimetres.
    struct Case {
        const char* setting; // null: missing
        int unit;
        const char* symbol;
        double chartLow, chartHigh, patchLow, patchHigh;
        std::vector<std::string> gaps;
        // A4 and 5 mm patches in the unit: width, height, patch (25.4 mm to the inch).
        std::vector<std::string> sizes;
    };
    const std::vector<std::string> mmGaps = {"Auto", "0.5", "1.0", "2.0", "None"};
    const std::vector<std::string> mmSizes = {"210", "297", "5"};
    // The inch texts are the metric values divided by 25.4 and rounded to three decimals: 210 /
    // 25.4 = 8.2677 gives "8.268", and the 0.5 mm gap gives 0.0197, so "0.020". A missing setting
    // and an unknown name both fall back to millimetres, unit 103.
    const Case cases[] = {
        {"Millimeter", 103, "mm", 30, 10000, 1, 30, mmGaps, mmSizes},
        {"Inch", 108, "in", 1, 400, 0.001, 1, {"Auto", "0.020", "0.039", "0.079", "None"},
            {"8.268", "11.693", "0.197"}},
        {"Centimeter", 102, "cm", 30, 10000, 1, 30, mmGaps, {"21.0", "29.7", "0.5"}},
        {nullptr, 103, "mm", 30, 10000, 1, 30, mmGaps, mmSizes},
        {"Parsec of sorts", 103, "mm", 30, 10000, 1, 30, mmGaps, mmSizes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        // The reset comes before the seed, so that each row starts without the messages of the
        // dialog before it and at(0) below is this dialog's request.
        DialogStandIn().Reset();
        if (c.setting)
            Seed("GeneralSettings/LengthUnitStr", c.setting);
        auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
        EXPECT_EQ(dialog->GetUnit(), c.unit);
        // The set-up request passes 5509 as its parameter, the same id under which the export is
        // sent later.
        EXPECT_EQ(Describe(SentToLibrary(5542).at(0)), "5542 4711 5509 0 ");
        for (int id : ID_EC_UNIT_LABELS)
            EXPECT_EQ(Label(dialog, id), c.symbol) << id;
        for (int id : {ID_EC_CHART_WIDTH, ID_EC_CHART_HEIGHT, ID_EC_PATCH_WIDTH, ID_EC_PATCH_HEIGHT}) {
            SCOPED_TRACE(id);
            // The window owns the validator it returns; the cast fails when a field has none or
            // one of another kind, and ASSERT_NE then stops before the limits are read through a
            // null pointer.
            auto* validator
                = dynamic_cast<MvwxFloatingPointRangeValidator*>(dialog->FindWindow(id)->GetValidator());
            ASSERT_NE(validator, nullptr);
            const bool chart = id == ID_EC_CHART_WIDTH || id == ID_EC_CHART_HEIGHT;
            EXPECT_DOUBLE_EQ(validator->GetMinimum(), chart ? c.chartLow : c.patchLow);
            EXPECT_DOUBLE_EQ(validator->GetMaximum(), chart ? c.chartHigh : c.patchHigh);
            EXPECT_EQ(validator->GetDecimals(), 3);
            // Both bits of 0x11 have to be set; further style bits are allowed.
            EXPECT_EQ(validator->GetStyle() & 0x11, 0x11);
        }
        // Without a validator a margin also accepts negative numbers and text that is no number.
        // The focus-loss tests below rely on this when they type "-0.2" and "x" into margins.
        for (int id : {ID_EC_LEFT_MARGIN, ID_EC_RIGHT_MARGIN, ID_EC_TOP_MARGIN, ID_EC_BOTTOM_MARGIN})
            EXPECT_EQ(dialog->FindWindow(id)->GetValidator(), nullptr) << "margins take any number";
        const MvwxControlAccessor gap(dialog, ID_EC_GAP);
        std::vector<std::string> items;
        for (int i = 0; i < gap.GetCount(); ++i)
            items.push_back(gap.GetItemString(i).c_str());
        EXPECT_EQ(items, c.gaps);
        EXPECT_EQ(Value(dialog, ID_EC_CHART_WIDTH), c.sizes[0]);
        EXPECT_EQ(Value(dialog, ID_EC_CHART_HEIGHT), c.sizes[1]);
        EXPECT_EQ(Value(dialog, ID_EC_PATCH_WIDTH), c.sizes[2]);
        EXPECT_EQ(Value(dialog, ID_EC_PATCH_HEIGHT), c.sizes[2]);
        // The start sizes cover only chart and patches. Margins remain blank until a record from
        // the library fills them.
        EXPECT_EQ(Value(dialog, ID_EC_LEFT_MARGIN), "") << "an empty margin stays empty";
        // Destroy only marks a dialog for deletion, which happens once events are processed.
        // Nothing may use the pointer after this call.
        dialog->Destroy();
    }
}

// The library gives no answer to the set-up request here, so these are the values the dialog
// chooses alone: an ink limit of 200 between 100 and 400, locked, and no page text, presets or
// selected options.
TEST_F(ExportChartDlg, InitialStateWithoutASetUpReply)
{
    MvwxExportChartDlg* dialog = Open();
    auto* spin = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(ID_EC_INK_LIMIT));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMin(), 100);
    EXPECT_EQ(spin->GetMax(), 400);
    EXPECT_EQ(spin->GetValue(), 200);
    EXPECT_FALSE(spin->IsThisEnabled());
    EXPECT_EQ(dynamic_cast<MvwxBitmapToggleButton*>(dialog->FindWindow(ID_EC_INK_LOCK))->GetValue(), 0);
    // Escape is mapped to 5001, the same result that the Close button and the close box return in
    // the last test.
    EXPECT_EQ(dialog->GetEscapeId(), 5001);
    ASSERT_NE(dialog->GetBusyAnimation(), nullptr);
    EXPECT_FALSE(dialog->GetBusyAnimation()->IsShown());
    // The animation lies on the preview panel and stays hidden until a preview is requested.
    EXPECT_EQ(dialog->GetBusyAnimation()->GetParent(), dialog->GetPreviewPanel());
    EXPECT_EQ(Label(dialog, ID_EC_PAGE), "");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_PRESETS).GetCount(), 0);
    // -1 is a choice without a selection. It differs from 0, which is the first item.
    for (int id : {ID_EC_GAP, ID_EC_DIST, ID_EC_AUTOPOS})
        EXPECT_EQ(MvwxControlAccessor(dialog, id).GetInt(), -1) << id;
    // No size is remembered yet. A field compared before the first record or focus loss is
    // therefore compared with 0.
    EXPECT_EQ(dialog->GetValueTable().GetSize(), 0);
    // The two label columns of the upper boxes end equally wide.
    for (const std::vector<int>& column :
        {std::vector<int>{10240, 10247, 10253, 10258}, {10243, 10250, 10256}}) {
        // The first label's minimum width serves as the measure for its column. It must be above
        // 0, otherwise a column in which no width was set at all would pass as equal.
        const int width = dialog->FindWindow(column[0])->GetMinSize().GetWidth();
        EXPECT_GT(width, 0);
        for (int id : column)
            EXPECT_EQ(dialog->FindWindow(id)->GetMinSize().GetWidth(), width) << id;
    }
    // The tool tips are the preset buttons' English texts.
    EXPECT_EQ(dialog->FindWindow(ID_EC_SAVE_PRESET)->GetToolTipText(), "Save Preset");
    EXPECT_EQ(dialog->FindWindow(ID_EC_CLEANUP_PRESETS)->GetToolTipText(), "Cleanup Presets");
    dialog->Destroy();
}

TEST_F(ExportChartDlg, SetUpReplyShowsTheInkRowByChannels)
{
    struct Case {
        const char* how;
        uint64_t type;
        bool shown;
        int limit;
    };
    // The limit is 100 per channel: four channels give 400, seven give 700, gray gives 100. The
    // row is shown for four and seven channels and hidden for one and three, but the spin gets its
    // limit even while hidden.
    const Case cases[] = {
        {"CMYK", kCMYK, true, 400},
        {"RGB", kRGB, false, 300},
        {"seven colours", kSevenColours, true, 700},
        {"gray", kGray, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The reply has to be registered before construction, because the dialog asks for it in
        // its constructor and the file name and wildcard are expected right after it.
        Respond(5542,
            {{5542, kQuorvexReplyTargetFromTarget, 0, c.type, 0,
                "Filename = Target\r\nWildcard = CGATS text (*.txt)|*.txt\r\n"}});
        auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
        DialogStandIn().Reset();
        EXPECT_EQ(dialog->GetFileName(), "Target");
        // The library's wildcard is appended after the two fixed filters, so TIFF stays at index 0
        // and PDF at 1, and the library's own filter follows at 2. Stored filter indices count on
        // this order.
        EXPECT_EQ(dialog->GetWildcard(),
            "TIFF image (*.tif)|*.tif|PDF document (*.pdf)|*.pdf|CGATS text (*.txt)|*.txt");
        for (int id : {ID_EC_INK_LABEL, ID_EC_INK_LIMIT, ID_EC_INK_LOCK})
            EXPECT_EQ(dialog->FindWindow(id)->IsShown(), c.shown) << id;
        auto* spin = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(ID_EC_INK_LIMIT));
        EXPECT_EQ(spin->GetValue(), c.limit);
        EXPECT_EQ(spin->GetMax(), c.limit);
        EXPECT_FALSE(spin->IsThisEnabled());

        // The lock: open enables the spin, closed sets the limit back; each reports it.
        spin->SetValue(150);
        auto* lock = dynamic_cast<MvwxBitmapToggleButton*>(dialog->FindWindow(ID_EC_INK_LOCK));
        // The handler reads the button's state, so the state is set before the event is sent.
        // Setting it alone sends nothing.
        lock->SetValue(1);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, ID_EC_INK_LOCK);
        toggle.SetEventObject(lock);
        lock->ProcessWindowEvent(toggle);
        EXPECT_TRUE(spin->IsThisEnabled());
        // 150 stays as it is under the higher limits, but for gray the spin cuts it to its maximum
        // of 100. Unlocking keeps the value that is in the spin.
        EXPECT_EQ(spin->GetValue(), std::min(150, c.limit));
        lock->SetValue(0);
        lock->ProcessWindowEvent(toggle);
        EXPECT_FALSE(spin->IsThisEnabled());
        const std::string unit = "5596 4711 0 1 Unit = Millimeter\nInkLimit = ";
        // Opening the lock reports the current value and closing it reports the limit. For CMYK
        // these are 150 and then 400. No 5595 follows, so the ink limit causes no recalculation of
        // the sizes.
        EXPECT_EQ(ExportSent(),
            (std::vector<std::string>{unit + std::to_string(std::min(150, c.limit)) + "\n",
                unit + std::to_string(c.limit) + "\n"}));
        dialog->Destroy();
    }
}

TEST_F(ExportChartDlg, PagesAcrossTheSizeReplies)
{
    MvwxExportChartDlg* dialog = Open();
    // A size reply may carry any part of the record. The page count sets the range for the two
    // page buttons, and the dialog starts on page 1, so going back is disabled.
    Reply(5595, 0, 0, "ChartWidth = 210\r\nChartHeight = 297\r\nPages = 3\r\n");
    EXPECT_EQ(dialog->GetPageCount(), 3);
    EXPECT_FALSE(Enabled(dialog, ID_EC_PREVIOUS));
    EXPECT_TRUE(Enabled(dialog, ID_EC_NEXT));
    for (int expected : {2, 3}) {
        Click(dialog, ID_EC_NEXT);
        EXPECT_EQ(dialog->GetCurrentPage(), expected);
        EXPECT_EQ(Label(dialog, ID_EC_PAGE), std::to_string(expected) + "/3");
    }
    EXPECT_FALSE(Enabled(dialog, ID_EC_NEXT));
    EXPECT_TRUE(Enabled(dialog, ID_EC_PREVIOUS));
    // The third click arrives at the last page. It must neither move the page nor ask for another
    // preview, which is why two requests are counted after three clicks.
    Click(dialog, ID_EC_NEXT);
    EXPECT_EQ(dialog->GetCurrentPage(), 3) << "no page beyond the last";
    EXPECT_EQ(SentToLibrary(5598).size(), 2u) << "a preview per page turned";
    // The request is a record whose "Params" entry is itself a record in text form, so it is
    // parsed twice. The page shown counts from 1, PageIndex from 0: page 3 goes out as 2.
    MvDataBase request;
    request.Parse(LastText(5598).c_str());
    MvDataBase params;
    params.Parse(request.GetString("Params", MvString()));
    EXPECT_EQ(params.GetInt("PageIndex", -1), 2);

    // With fewer pages than before the current page is pulled back to the last one, from 3 to 2.
    // Without that the label would read "3/2" and the preview would ask for a page that no longer
    // exists.
    Reply(5595, 0, 0, "Pages = 2\r\n");
    EXPECT_EQ(dialog->GetCurrentPage(), 2);
    EXPECT_EQ(Label(dialog, ID_EC_PAGE), "2/2");
    EXPECT_FALSE(Enabled(dialog, ID_EC_NEXT));
    EXPECT_TRUE(Enabled(dialog, ID_TOOL_START));
    Click(dialog, ID_EC_PREVIOUS);
    EXPECT_EQ(dialog->GetCurrentPage(), 1);
    EXPECT_FALSE(Enabled(dialog, ID_EC_PREVIOUS));
    EXPECT_TRUE(Enabled(dialog, ID_EC_NEXT));

    // A negative page count marks a layout that cannot be made. ErrStr names a string key, whose
    // text takes the place of the page number, and starting and paging are blocked until a usable
    // count arrives.
    Reply(5595, 0, 0, "Pages = -1\r\nErrStr = ECPresetsLbl\r\n");
    EXPECT_EQ(Label(dialog, ID_EC_PAGE), "Preset:") << "the error key's text";
    for (int id : {ID_TOOL_START, ID_EC_PREVIOUS, ID_EC_NEXT})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    Reply(5595, 0, 0, "Pages = 1\r\n");
    EXPECT_TRUE(Enabled(dialog, ID_TOOL_START)) << "a later page count frees Start";
    dialog->Destroy();
}

// The preset list: "--[" headings with negative ids, entries with their own.
void FillPresets()
{
    // Only the first heading gets a text, so that the second one shows what happens to a key
    // without a translation.
    LoadStrings("--[Factory|--[ Factory presets ]");
    // The second parameter selects the list operation: -2 empties the list and -1 adds an entry,
    // with the id in the first parameter. Emptying first keeps entries of an earlier fill from
    // staying in the list.
    Reply(5596, 0, -2);
    const std::pair<int, const char*> entries[] = {{-1, "--[Factory"}, {1, "Standard (edited)"}, {2, "A4"},
        {-2, "--[User"}, {3, "Mine (imported) (edited)"}};
    for (const auto& [id, label] : entries)
        Reply(5596, id, -1, label);
}

// Each line joins the id stored with the item and its shown text, in list order, so a comparison
// covers ids, texts and positions together.
std::vector<std::string> Entries(wxWindow* dialog)
{
    std::vector<std::string> out;
    const MvwxControlAccessor presets(dialog, ID_EC_PRESETS);
    for (int i = 0; i < presets.GetCount(); ++i)
        out.push_back(std::to_string(presets.GetItemData(i)) + " " + presets.GetItemString(i).c_str());
    return out;
}

TEST_F(ExportChartDlg, PresetListSelectionAndHeadings)
{
    MvwxExportChartDlg* dialog = Open();
    FillPresets();
    EXPECT_EQ(Entries(dialog),
        (std::vector<std::string>{"-1 --[ Factory presets ]", "1 Standard (edited)", "2 A4", "-2 --[User",
            "3 Mine (imported) (edited)"}))
        << "headings show their texts, or their keys without one";
    struct Select {
        int64_t id;
        int index;
    };
    // Operation 0 selects by id, not by position: id 3 sits at index 4 because two headings and
    // two entries precede it. An unknown id, 99, and a heading's id, -1, both end at index 1, the
    // first real entry.
    for (const Select& s : {Select{2, 2}, Select{3, 4}, Select{99, 1}, Select{-1, 1}}) {
        SCOPED_TRACE(s.id);
        Reply(5596, s.id, 0);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_PRESETS).GetInt(), s.index);
        EXPECT_EQ(dialog->GetSelectedPreset(), s.index);
    }
    // 7 is no known operation; the list must keep its five lines.
    Reply(5596, 2, 7);
    EXPECT_EQ(Entries(dialog).size(), 5u) << "other operations are ignored";

    // Choosing a heading takes the entry after it.
    struct Choice {
        int chosen;
        int selected;
        std::vector<std::string> sent;
    };
    // Index 3 is the heading "--[User", so the selection moves to index 4 and the message names id
    // 3. The library never sees a heading's negative id in these cases. An ordinary entry such as
    // index 2 is taken as it is.
    const Choice choices[] = {
        {3, 4, {"5596 4711 3 0 "}},
        {0, 1, {"5596 4711 1 0 "}},
        {2, 2, {"5596 4711 2 0 "}},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.chosen);
        DialogStandIn().Reset();
        Choose(dialog, ID_EC_PRESETS, c.chosen);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_PRESETS).GetInt(), c.selected);
        EXPECT_EQ(ExportSent(), c.sent);
    }
    dialog->Destroy();
}

// Answers the name entry with a name, or cancels it when the name is empty.
struct NameAnswer {
    // The lambda runs when the name entry is about to be shown. It copies the texts first, because
    // the entry is gone once the call that opened it returns, and the checks come after that.
    explicit NameAnswer(const std::string& name) :
        hook([this, name](wxTextEntryDialog* entry) {
            proposed = entry->GetValue().utf8_str();
            message = wxWindow::FindWindowByLabel("Enter Name:", entry) != nullptr;
            caption = entry->GetTitle().utf8_str();
            if (wxWindow* button = entry->FindWindow(wxID_CANCEL))
                cancel = button->GetLabel().utf8_str();
            if (name.empty())
                return int(wxID_CANCEL);
            // The caller reads the name from the entry after OK, so the answer has to be put into
            // the field and not just returned.
            entry->SetValue(wxString::FromUTF8(name));
            return int(wxID_OK);
        })
    {
    }
    std::string proposed, caption, cancel;
    bool message = false;
    // Declared last, the hook is created after the strings it fills and removed before they are
    // destroyed. It answers as long as this object lives, so each answer needs its own scope.
    ModalAnswer<wxTextEntryDialog> hook;
};

TEST_F(ExportChartDlg, PresetNameProposals)
{
    struct Case {
        const char* current;
        const char* proposed;
    };
    // A trailing " (edited)" is removed first and then a trailing " (imported)", each at most
    // once. "Mine (imported) (edited)" becomes "Mine", while "A (edited) (edited)" keeps one mark
    // and becomes "A (edited)".
    for (const Case& c : {Case{"Standard (edited)", "Standard"}, Case{"Mine (imported) (edited)", "Mine"},
             Case{"Plain", "Plain"}, Case{"A (edited) (edited)", "A (edited)"}}) {
        SCOPED_TRACE(c.current);
        NameAnswer answer("Given");
        EXPECT_EQ(AskPresetName(mParent, c.current), "Given");
        EXPECT_EQ(answer.proposed, c.proposed);
        EXPECT_TRUE(answer.message);
        EXPECT_EQ(answer.caption, "Configuration Name");
        EXPECT_EQ(answer.cancel, "Cancel");
    }
    // A cancelled entry returns the empty string, which the caller takes as a sign to save
    // nothing.
    NameAnswer cancel("");
    EXPECT_EQ(AskPresetName(mParent, "Standard"), "");
}

// Answers a message box with the answer and keeps its texts.
struct YesNoAnswer {
    // The texts are copied while the box exists; the return value stands for the button pressed.
    // The hook also counts how often a box was shown, so a test can check that none appeared.
    explicit YesNoAnswer(int answer) :
        hook([this, answer](wxMessageDialog* box) {
            message = box->GetMessage().utf8_str();
            caption = box->GetCaption().utf8_str();
            return answer;
        })
    {
    }
    std::string message, caption;
    ModalAnswer<wxMessageDialog> hook;
};

TEST_F(ExportChartDlg, SaveDeleteAndCleanUp)
{
    MvwxExportChartDlg* dialog = Open();
    FillPresets();
    // act runs the clicks while its answer object is still in scope, and sent lists what the
    // library must receive. The lambdas refer to the local dialog pointer, so they are valid only
    // inside this test.
    struct Case {
        const char* how;
        int selected;
        std::function<void()> act;
        std::vector<std::string> sent;
    };
    // In message 5596 the second parameter is the operation: 3 saves under the name in the text, 2
    // deletes the id, 0 selects. Deleting index 2 also selects the entry above it, id 1. With a
    // heading above, as for index 1, no selection follows, and a selected heading deletes nothing.
    const Case cases[] = {
        {"save under a name", 1,
            [&] {
                NameAnswer answer("Kept");
                Click(dialog, ID_EC_SAVE_PRESET);
                EXPECT_EQ(answer.proposed, "Standard");
            },
            {"5596 4711 0 3 Kept"}},
        {"save cancelled", 1,
            [&] {
                NameAnswer answer("");
                Click(dialog, ID_EC_SAVE_PRESET);
            },
            {}},
        {"delete with an entry above", 2, [&] { Click(dialog, ID_EC_DELETE_PRESET); },
            {"5596 4711 2 2 ", "5596 4711 1 0 "}},
        {"delete below a heading only", 1, [&] { Click(dialog, ID_EC_DELETE_PRESET); }, {"5596 4711 1 2 "}},
        {"delete with a heading selected", 0, [&] { Click(dialog, ID_EC_DELETE_PRESET); }, {}},
        {"clean up, yes", 1,
            [&] {
                YesNoAnswer answer(wxID_YES);
                Click(dialog, ID_EC_CLEANUP_PRESETS);
                EXPECT_EQ(answer.message, "Modified but unsaved presets will be deleted on exit. Continue?");
                EXPECT_EQ(answer.caption, "Cleanup modified presets");
            },
            {"5597 4711 1 0 1"}},
        {"clean up, no", 1,
            [&] {
                YesNoAnswer answer(wxID_NO);
                Click(dialog, ID_EC_CLEANUP_PRESETS);
                EXPECT_EQ(answer.hook.shown, 1);
            },
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // SetSelection on a wxChoice raises no event, so the selection itself is not reported and
        // the messages compared below come from the action.
        dynamic_cast<wxChoice*>(dialog->FindWindow(ID_EC_PRESETS))->SetSelection(c.selected);
        DialogStandIn().Reset();
        c.act();
        EXPECT_EQ(ExportSent(), c.sent);
    }
    // The first entry deleted: the selection request names it again.
    Reply(5596, 0, -2);
    Reply(5596, 5, -1, "Only");
    Reply(5596, 5, 0);
    DialogStandIn().Reset();
    Click(dialog, ID_EC_DELETE_PRESET);
    EXPECT_EQ(ExportSent(), (std::vector<std::string>{"5596 4711 5 2 ", "5596 4711 5 0 "}));
    // Message 5597 carries two kinds of content: with 1 as first parameter the text is the
    // clean-up flag, with 0 it is a preset record, as in the next test.
    Reply(5597, 1, 0, "true");
    EXPECT_TRUE(dialog->GetCleanupFlag());
    dialog->Destroy();
}

TEST_F(ExportChartDlg, PresetRecordsMergeAndApply)
{
    Respond(5542, {{5542, kQuorvexReplyTargetFromTarget, 0, kCMYK, 0, "Filename = Chart\r\n"}});
    auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
    DialogStandIn().Reset();
    // The record leaves out BottomMargin on purpose of the check below and contains LibraryOnly, a
    // key that no control shows. AutoPos is missing too, so the mode has to come from
    // BarbieriAutoPos.
    Reply(5597, 0, 0,
        "ReadOnly = true\r\nInkLimit = -1\r\nChartWidth = 297\r\nChartHeight = 420\r\nPatchWidth = 6.35\r\n"
        "PatchHeight = 6\r\nLeftMargin = 5\r\nRightMargin = 5\r\nTopMargin = 10\r\nGap = 2\r\nDist = 1\r\n"
        "AddLabels = true\r\nBarbieriAutoPos = true\r\nLibraryOnly = 42\r\n");
    EXPECT_FALSE(Enabled(dialog, ID_EC_SAVE_PRESET));
    EXPECT_FALSE(Enabled(dialog, ID_EC_DELETE_PRESET));
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_INK_LIMIT).GetInt(), 400) << "-1: four channels x 100";
    EXPECT_EQ(Value(dialog, ID_EC_CHART_WIDTH), "297.0");
    // 6.35 is stored in binary slightly below its decimal value, so one decimal gives "6.3" and
    // not "6.4". The value table keeps 6.35; only the field is rounded.
    EXPECT_EQ(Value(dialog, ID_EC_PATCH_WIDTH), "6.3");
    EXPECT_EQ(Value(dialog, ID_EC_BOTTOM_MARGIN), "-1.0") << "a missing size key";
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["BottomMargin"], -1);
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["PatchWidth"], 6.35);
    // Gap is the index of the list item, not a length: 2 is the item "1.0". Items 0 and 4 are the
    // words "Auto" and "None", which have no unit, as the second record shows with 4.
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_GAP).GetInt(), 2);
    EXPECT_TRUE(dialog->FindWindow(ID_EC_GAP_UNIT)->IsShown()) << "a numeric gap shows its unit";
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_DIST).GetInt(), 1);
    EXPECT_TRUE(MvwxControlAccessor(dialog, ID_EC_LABELS).GetBool());
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_AUTOPOS).GetInt(), 1);
    EXPECT_TRUE(Enabled(dialog, ID_EC_LEFT_MARGIN)) << "applied presets free the margins";

    // The next preset, without the read-only mark, in the third auto-position mode.
    Reply(5597, 0, 0, "ReadOnly = false\r\nAutoPos = iSisAutoPos\r\nBarbieriAutoPos = false\r\nGap = 4\r\n");
    EXPECT_TRUE(Enabled(dialog, ID_EC_SAVE_PRESET));
    EXPECT_TRUE(Enabled(dialog, ID_EC_DELETE_PRESET));
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EC_AUTOPOS).GetInt(), 2);
    EXPECT_FALSE(dialog->FindWindow(ID_EC_GAP_UNIT)->IsShown());
    // The third mode locks margins, gaps and page options together with their labels. The first
    // record, in the second mode, left the margin open.
    for (int id : {ID_EC_LEFT_MARGIN, ID_EC_TOP_MARGIN_LABEL, ID_EC_GAP, ID_EC_GAP_LABEL, ID_EC_VGAPS,
             ID_EC_CHART2PAGE, ID_EC_LABELS_LABEL})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_EQ(Value(dialog, ID_EC_CHART_WIDTH), "297.0") << "the merged record keeps the earlier sizes";

    // The record sent next carries the library's own entries back, and only the chosen
    // auto-position mode's sub-record.
    MvDataBase sent = dialog->GetSettingsRecord();
    EXPECT_EQ(sent.GetInt("LibraryOnly", 0), 42);
    EXPECT_EQ(sent.GetString("AutoPos", MvString()), "iSisAutoPos");
    EXPECT_FALSE(sent.Exists("BarbieriAutoPos"));
    EXPECT_EQ(sent.GetString("SkipBackground", MvString()), "false");
    EXPECT_EQ(sent.GetString("Unit", MvString()), "Millimeter");
    EXPECT_EQ(sent.GetString("InkLimit", MvString()), "400");
    dialog->Destroy();
}

TEST_F(ExportChartDlg, EnterComparesExactlyFocusLossAboveATenth)
{
    MvwxExportChartDlg* dialog = Open();
    // All eight sizes are set first, so every field has a remembered value and the steps below
    // change one thing at a time.
    Reply(5595, 0, 0,
        "ChartWidth = 210\r\nChartHeight = 297\r\nPatchWidth = 5\r\nPatchHeight = 5\r\n"
        "LeftMargin = 0\r\nRightMargin = 0\r\nTopMargin = 0\r\nBottomMargin = 0\r\nPages = 1\r\n");
    EXPECT_EQ(Value(dialog, ID_EC_CHART_WIDTH), "210.0");
    DialogStandIn().Reset();
    const std::string changed = "5596 4711 0 1 Unit = Millimeter\nChartWidth = ";
    struct Step {
        const char* how;
        bool enter;
        const char* text;
        std::vector<std::string> sent;
    };
    // The base of each comparison is the last value taken over. 210.05 is only 0.05 from 210 and
    // stays silent on focus loss; 210.2 is reported. Enter then reports 210.25 although it is just
    // 0.05 away. A comma reads as a decimal point, but the text is sent as typed.
    const Step steps[] = {
        {"focus lost at 210.05", false, "210.05", {}},
        {"focus lost at 210.2", false, "210.2", {changed + "210.2\n", "5595 4711 0 0 "}},
        {"focus lost again unchanged", false, "210.2", {}},
        {"Enter at 210.25", true, "210.25", {changed + "210.25\n", "5595 4711 0 0 "}},
        {"Enter unchanged", true, "210.25", {}},
        {"Enter with a decimal comma", true, "210,5", {changed + "210,5\n", "5595 4711 0 0 "}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        DialogStandIn().Reset();
        if (s.enter)
            PressEnter(dialog, ID_EC_CHART_WIDTH, s.text);
        else
            LeaveField(dialog, ID_EC_CHART_WIDTH, s.text);
        EXPECT_EQ(ExportSent(), s.sent);
    }
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["ChartWidth"], 210.5);

    // Focus loss reports every moved field in one message, in visiting order.
    DialogStandIn().Reset();
    // These two fields change without an event and wait for the focus loss of a third one, which
    // compares every size field. The message lists them in the dialog's order and not in the order
    // of typing, followed by a single recalculation.
    Field(dialog, ID_EC_BOTTOM_MARGIN)->ChangeValue("3");
    Field(dialog, ID_EC_PATCH_HEIGHT)->ChangeValue("6");
    LeaveField(dialog, ID_EC_LEFT_MARGIN, "2");
    EXPECT_EQ(ExportSent(),
        (std::vector<std::string>{"5596 4711 0 1 Unit = Millimeter\nPatchHeight = 6\n"
                                  "LeftMargin = 2\nBottomMargin = 3\n",
            "5595 4711 0 0 "}));
    // Enter reports only the last field it visited among several changes.
    DialogStandIn().Reset();
    // TopMargin comes after PatchWidth in the visiting order, so its line is the one sent. The
    // width of 7 is still taken over into the value table, as the last check shows.
    Field(dialog, ID_EC_PATCH_WIDTH)->ChangeValue("7");
    PressEnter(dialog, ID_EC_TOP_MARGIN, "4");
    EXPECT_EQ(ExportSent(),
        (std::vector<std::string>{"5596 4711 0 1 Unit = Millimeter\nTopMargin = 4\n", "5595 4711 0 0 "}));
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["PatchWidth"], 7);
    dialog->Destroy();
}

TEST_F(ExportChartDlg, FocusLossAgainstTheLastValues)
{
    MvwxExportChartDlg* dialog = Open();
    // A first visit: every field is compared with 0, the text goes as typed.
    const char* texts[] = {"0.05", "0", "0,2", "0", "-0.2", "0", "0", "abc"};
    for (int i = 0; i < MvwxExportChartDlg::kSizeFieldCount; ++i)
        Field(dialog, MvwxExportChartDlg::kSizeFields[i])->ChangeValue(texts[i]);
    wxTextCtrl* top = Field(dialog, ID_EC_TOP_MARGIN);
    // The event is built here instead of through LeaveField because its skipped flag is needed
    // afterwards. The handler must skip it, or the native field would miss its own focus handling.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, ID_EC_TOP_MARGIN);
    lost.SetEventObject(top);
    top->ProcessWindowEvent(lost);
    EXPECT_TRUE(lost.GetSkipped()) << "the field loses the focus as usual";
    // The distance counts without its sign, so -0.2 is reported as well as 0.2, while 0.05 is not.
    EXPECT_EQ(ExportSent(),
        (std::vector<std::string>{"5596 4711 0 1 Unit = Millimeter\nChartWidth = 0,2\nLeftMargin = -0.2\n",
            "5595 4711 0 0 "}));
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["PatchWidth"], 0) << "0.05 is not more than a tenth from 0";
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["ChartWidth"], 0.2);
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["BottomMargin"], 0) << "a text that is no number reads 0";

    // From 10 on, whichever field is left.
    Reply(5595, 0, 0, "LeftMargin = 10\r\n");
    const std::string line = "5596 4711 0 1 Unit = Millimeter\nLeftMargin = ";
    struct Step {
        const char* text;
        std::vector<std::string> sent;
    };
    // An unreported text does not move the base. After 10.2 the text "10,25" is 0.05 away and
    // silent; "10,4" is 0.2 from 10.2 and is sent. "x" reads 0, which is 10.4 away, so it goes out
    // as typed. "0,1" is then exactly a tenth from 0, not more, and stays silent.
    const Step steps[] = {
        {"10.05", {}},
        {"10.2", {line + "10.2\n", "5595 4711 0 0 "}},
        {"10,25", {}},
        {"10,4", {line + "10,4\n", "5595 4711 0 0 "}},
        {"x", {line + "x\n", "5595 4711 0 0 "}},
        {"0,1", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        DialogStandIn().Reset();
        Field(dialog, ID_EC_LEFT_MARGIN)->ChangeValue(s.text);
        // Another field loses the focus with an unchanged value, so the left margin can be the
        // only line in the message.
        LeaveField(dialog, ID_EC_RIGHT_MARGIN, "0"); // a margin has no validator to correct it
        EXPECT_EQ(ExportSent(), s.sent);
    }
    EXPECT_DOUBLE_EQ(dialog->GetValueTable()["LeftMargin"], 0);
    // The value table and the record may differ here: the table keeps the last value taken over,
    // 0, while the record reads the field itself.
    EXPECT_EQ(dialog->GetSettingsRecord().GetString("LeftMargin", MvString()), "0,1") << "the text as typed";
    dialog->Destroy();
}

TEST_F(ExportChartDlg, TheFullRecordInItsOrderWithTheModesSubRecord)
{
    // The order is part of what is checked. Unit comes first, and each later key has a fixed place
    // whatever was changed before.
    const std::vector<std::string> keys = {"Unit", "AutoPos", "PatchWidth", "PatchHeight", "ChartWidth",
        "ChartHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin", "Gap", "PreventVGaps", "Dist",
        "InkLimit", "Chart2Page", "AddLabels", "AddControlPatches", "SkipBackground"};
    Seed("GeneralSettings/LengthUnitStr", "Inch");
    {
        MvwxExportChartDlg* dialog = Open();
        // Changes reported before put their keys in first: the record still keeps its order.
        Field(dialog, ID_EC_PATCH_WIDTH)->ChangeValue("0,25");
        // Choose and Check fire the controls' events, so Gap, AutoPos and AddLabels enter the kept
        // record in this order, which is not the order expected above.
        Choose(dialog, ID_EC_GAP, 2);
        Choose(dialog, ID_EC_AUTOPOS, 0);
        Check(dialog, ID_EC_LABELS, true);
        MvwxControlAccessor(dialog, ID_EC_INK_LIMIT).SetInt(280);
        const MvDataBase record = dialog->GetSettingsRecord();
        std::vector<std::string> got;
        for (int i = 0; i < record.GetCount(); ++i)
            got.push_back(record.GetKeyAt(i).c_str());
        // Comparing the whole list also catches a key that is missing, doubled or added.
        EXPECT_EQ(got, keys);
        EXPECT_EQ(record.GetString("Unit", MvString()), "Inch");
        EXPECT_EQ(record.GetString("AutoPos", MvString()), "AutoPosNone");
        EXPECT_EQ(record.GetString("PatchWidth", MvString()), "0,25");
        EXPECT_EQ(record.GetString("Gap", MvString()), "2");
        EXPECT_EQ(record.GetString("AddLabels", MvString()), "true");
        EXPECT_EQ(record.GetString("InkLimit", MvString()), "280");
        EXPECT_EQ(record.GetString("SkipBackground", MvString()), "false");
        dialog->Destroy();
    }

    // The two sub-records as a preset brings them, then each mode keeps its own.
    MvDataBase preset;
    // A slash in the key opens a sub-record, so each mode gets its own Rows entry. The two numbers
    // differ to show that one mode's data is not taken for the other's.
    preset.SetString("BarbieriAutoPos/Rows", "3");
    preset.SetString("iSisAutoPos/Rows", "4");
    struct Case {
        int mode;
        const char* autoPos;
        bool barbieri, isis;
    };
    const Case cases[] = {
        {0, "AutoPosNone", false, false},
        {1, "BarbieriAutoPos", true, false},
        {2, "iSisAutoPos", false, true},
        {-1, "", true, true}, // no selection: all three left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MvwxExportChartDlg* dialog = Open();
        Reply(5597, 0, 0, preset.ToString().c_str());
        // Setting the selection without an event leaves the stored record untouched. The choice of
        // sub-record must therefore happen when the full record is built.
        dynamic_cast<wxChoice*>(dialog->FindWindow(ID_EC_AUTOPOS))->SetSelection(c.mode);
        const MvDataBase record = dialog->GetSettingsRecord();
        EXPECT_EQ(record.GetString("AutoPos", MvString()), c.autoPos);
        EXPECT_EQ(record.GetString("BarbieriAutoPos/Rows", MvString()), c.barbieri ? "3" : "");
        EXPECT_EQ(record.GetString("iSisAutoPos/Rows", MvString()), c.isis ? "4" : "");
        EXPECT_EQ(record.Exists("BarbieriAutoPos"), c.barbieri);
        EXPECT_EQ(record.Exists("iSisAutoPos"), c.isis);
        // A control line treats "no selection" as the first mode and gives AutoPosNone, whereas
        // the full record leaves AutoPos empty for -1.
        EXPECT_EQ(dialog->GetControlLine(ID_EC_AUTOPOS),
            std::string("AutoPos = ") + (c.mode > 0 ? c.autoPos : "AutoPosNone"));
        dialog->Destroy();
    }
}

// GetControlLine has two effects: it returns the text of one entry and stores that entry in the
// kept record. The stored part is observed through the full record before and after.
TEST_F(ExportChartDlg, AControlLineStoresItsEntryWithTheUnit)
{
    MvwxExportChartDlg* dialog = Open();
    struct Case {
        int id;
        const char* line;
    };
    Field(dialog, ID_EC_BOTTOM_MARGIN)->ChangeValue("7,5");
    Check(dialog, ID_EC_VGAPS, true);
    // A label has no key of its own. It must give an empty line and must not create an entry under
    // an empty key.
    const Case cases[] = {
        {ID_EC_BOTTOM_MARGIN, "BottomMargin = 7,5"},
        {ID_EC_VGAPS, "PreventVGaps = true"},
        {ID_EC_PATCH_WIDTH_LABEL, ""}, // no entry of the record: nothing stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MvDataBase before = dialog->GetSettingsRecord();
        EXPECT_EQ(dialog->GetControlLine(c.id), MvString(c.line));
        MvDataBase after = dialog->GetSettingsRecord();
        // The full record already holds each known key, so storing one again replaces its value
        // and the count stays the same.
        EXPECT_EQ(after.GetCount(), before.GetCount());
        EXPECT_LT(after.IndexOf(""), 0);
    }
    dialog->Destroy();
}

// Each change sends its own entry first and then the recalculation request 5595, so the library
// works with the new value. No preview request is among the messages; an option change alone does
// not ask for one.
TEST_F(ExportChartDlg, OptionChangesAreReportedWithARecalculation)
{
    MvwxExportChartDlg* dialog = Open();
    Choose(dialog, ID_EC_GAP, 3);
    Check(dialog, ID_EC_VGAPS, true);
    Choose(dialog, ID_EC_AUTOPOS, 1);
    Check(dialog, ID_EC_CONTROL_PATCHES, false);
    const std::string unit = "5596 4711 0 1 Unit = Millimeter\n";
    const std::string recalc = "5595 4711 0 0 ";
    EXPECT_EQ(ExportSent(),
        (std::vector<std::string>{unit + "Gap = 3\n", recalc, unit + "PreventVGaps = true\n", recalc,
            unit + "AutoPos = BarbieriAutoPos\n", recalc, unit + "AddControlPatches = false\n", recalc}));
    dialog->Destroy();
}

TEST_F(ExportChartDlg, SizesAppliedInTheUnitsFormat)
{
    struct Case {
        const char* unit;
        const char* value;
        const char* shown;
        double table;
    };
    // Inches are shown with three decimals and millimetres with one. The table takes the rounded
    // number: 210.04 is shown and remembered as 210.0. Enter compares exactly, so remembering
    // 210.04 would make an untouched field look changed.
    for (const Case& c :
        {Case{"Inch", "8.2677", "8.268", 8.268}, Case{"Millimeter", "210.04", "210.0", 210.0},
            Case{"Millimeter", "209.96", "210.0", 210.0}, Case{"Inch", "11,5", "11.500", 11.5}}) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.value);
        DialogStandIn().Reset();
        Seed("GeneralSettings/LengthUnitStr", c.unit);
        auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
        // The height is read before the record is applied, because its start value depends on the
        // unit.
        const std::string height = Value(dialog, ID_EC_CHART_HEIGHT);
        dialog->ApplySizes(MvString::Format("ChartWidth = %s\r\nPages = 1\r\n", c.value));
        EXPECT_EQ(Value(dialog, ID_EC_CHART_WIDTH), c.shown);
        EXPECT_DOUBLE_EQ(dialog->GetValueTable()["ChartWidth"], c.table);
        EXPECT_EQ(Value(dialog, ID_EC_CHART_HEIGHT), height) << "keys not in the record stay";
        dialog->Destroy();
    }
}

TEST_F(ExportChartDlg, PreviewRequestAndAnswer)
{
    Respond(5542, {{5542, kQuorvexReplyTargetFromTarget, 0, kCMYK, 0, "Filename = Chart\r\n"}});
    auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
    DialogStandIn().Reset();
    Field(dialog, ID_EC_CHART_WIDTH)->ChangeValue("297");
    Field(dialog, ID_EC_CHART_HEIGHT)->ChangeValue("210");
    dialog->RequestPreview();
    MvDataBase request;
    request.Parse(LastText(5598).c_str());
    // The preview box is 560 wide for this landscape chart, and the height follows the
    // proportions: 560 x 210 / 297 = 395.96, cut to 395.
    EXPECT_EQ(request.GetString("Sizes", MvString()), "Width = 560\nHeight = 395\nChannels = 3\n");
    MvDataBase params;
    params.Parse(request.GetString("Params", MvString()));
    // Until an export file is chosen, the destination is the file name from the set-up reply. The
    // sizes in Params come straight from the fields, without a focus loss or Enter before.
    EXPECT_EQ(params.GetString("Dst", MvString()), "Chart");
    EXPECT_EQ(params.GetInt("PageIndex", -1), 0);
    EXPECT_EQ(params.GetString("ChartWidth", MvString()), "297");
    EXPECT_TRUE(dialog->GetBusyAnimation()->IsShown());

    // No request for a chart without a positive width or height.
    for (const char* width : {"0", "-5", "", "abc"}) {
        SCOPED_TRACE(width);
        DialogStandIn().Reset();
        Field(dialog, ID_EC_CHART_WIDTH)->ChangeValue(width);
        dialog->RequestPreview();
        EXPECT_TRUE(SentToLibrary(5598).empty());
    }

    wxStaticBitmap* picture = dialog->GetPreviewPanel()->mStaticBitmap;
    // Four by three pixels with three bytes each make 36 bytes, all of one gray.
    const std::vector<uint8_t> rgb(size_t(4) * 3 * 3, 200);
    Reply(5598, 0, 0, MvChartPreview::MakeAnswer(4, 3, rgb).c_str());
    ASSERT_TRUE(picture->GetBitmap().IsOk());
    EXPECT_EQ(picture->GetBitmap().GetWidth(), 4);
    EXPECT_EQ(picture->GetBitmap().GetHeight(), 3);
    // The first parameter tells whether the preview is finished: 0 brings a picture and leaves the
    // animation running, 1 brings one and hides it.
    EXPECT_TRUE(dialog->GetBusyAnimation()->IsShown()) << "Param 0 keeps the animation";
    // The library's answer by address alone: its bytes are the picture.
    std::vector<uint8_t> page(size_t(8) * 2 * 3, 0);
    page[0] = 255; // the top left pixel red
    // The message holds only the address of the pixels as a decimal number, so the vector must
    // stay alive and unmoved while the dialog builds its picture. Eight pixels of three bytes make
    // a row of 24 bytes, and the red byte comes first.
    Reply(5598, 1, 0,
        ("Width = 8\r\nHeight = 2\r\nChannels = 3\r\nPtr = "
            + std::to_string(reinterpret_cast<uintptr_t>(page.data())) + "\r\n").c_str());
    ASSERT_EQ(picture->GetBitmap().GetWidth(), 8);
    EXPECT_EQ(picture->GetBitmap().GetHeight(), 2);
    const wxImage shown = picture->GetBitmap().ConvertToImage();
    EXPECT_EQ(shown.GetRed(0, 0), 255);
    EXPECT_EQ(shown.GetRed(1, 0), 0);
    EXPECT_FALSE(dialog->GetBusyAnimation()->IsShown());
    dialog->Destroy();
}

// Answers the export's file chooser with a path and filter, or cancels it.
struct SaveAnswer {
    // The lambda reads mPath only when a chooser opens, which is after the constructor has
    // finished, although the hook is declared before mPath. An empty path means cancel.
    SaveAnswer(std::string path, int filter) :
        hook([this](wxFileDialog* chooser) {
            name = chooser->GetName().utf8_str();
            folder = chooser->GetDirectory().utf8_str();
            proposal = chooser->GetFilename().utf8_str();
            wildcard = chooser->GetWildcard().utf8_str();
            filterShown = chooser->GetFilterIndex();
            style = chooser->GetWindowStyle();
            return mPath.empty() ? int(wxID_CANCEL) : int(wxID_OK);
        }),
        mPath(std::move(path)), mFilter(filter)
    {
        // The chooser reader is a plain function and cannot carry an object, so it finds the
        // current answer through the static pointer. Only one SaveAnswer may exist at a time.
        gAnswer = this;
        mOld = MvwxSetChooserReader(Read);
    }
    ~SaveAnswer()
    {
        // The earlier reader is put back before the pointer is cleared, so no chooser can reach
        // Read without an answer behind it.
        MvwxSetChooserReader(mOld);
        gAnswer = nullptr;
    }
    // The hook's lambda and gAnswer both hold this object's address; a copy would leave them
    // pointing at the first one.
    SaveAnswer(const SaveAnswer&) = delete;
    SaveAnswer& operator=(const SaveAnswer&) = delete;

    ModalAnswer<wxFileDialog> hook;
    std::string name, folder, proposal, wildcard;
    int filterShown = -1;
    long style = 0;

private:
    // This takes the place of reading path and filter from the chooser, which was never really
    // shown and has no choice made by a user.
    static MvwxChooserChoice Read(wxDialog*)
    {
        MvwxChooserChoice choice;
        choice.paths.Add(wxString::FromUTF8(gAnswer->mPath));
        choice.filterIndex = gAnswer->mFilter;
        return choice;
    }
    static inline SaveAnswer* gAnswer = nullptr;
    std::string mPath;
    int mFilter;
    MvwxChooserReader mOld = nullptr;
};

TEST_F(ExportChartDlg, ExportAsksForTheFileAndTheReferenceFile)
{
    MvTempDir dir;
    // The reference file's name is the export path without its extension plus "-Reference.txt".
    // Both old.pdf and old.tif lead to this file, while new.pdf finds none.
    std::ofstream(dir.File("old-Reference.txt")) << "kept";
    struct Case {
        const char* how;
        std::string chosen; // empty: the chooser is cancelled
        int filter;
        int box; // the overwrite question's answer; 0 when none is expected
        std::string dst; // empty: nothing is exported
    };
    // In the first row the chosen name ends in .txt but filter 1 is PDF, so the extension is
    // exchanged and the file goes to new.pdf. The two "old" rows differ in the answer to the
    // question: cancelling exports nothing, OK exports.
    const Case cases[] = {
        {"new file, the filter's extension given", dir.File("new.txt"), 1, 0, dir.File("new.pdf")},
        {"chooser cancelled", "", 0, 0, ""},
        {"reference file exists, cancelled", dir.File("old.pdf"), 1, wxID_CANCEL, ""},
        {"reference file exists, replaced", dir.File("old.tif"), 0, wxID_OK, dir.File("old.tif")},
    };
    Respond(5542, {{5542, kQuorvexReplyTargetFromTarget, 0, kCMYK, 0, "Filename = Chart\r\n"}});
    Seed("ExportChartFilterIndex", "1");
    Seed("DorvikExportChart/Dst", dir.File("earlier.pdf").c_str());
    auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        SaveAnswer chooser(c.chosen, c.filter);
        // The answer is installed even when no question is expected. An unexpected box is then
        // counted and fails the check below.
        YesNoAnswer answer(c.box ? c.box : wxID_OK);
        const int result = RunModal(dialog, [&] {
            Choose(dialog, ID_EC_AUTOPOS, 1);
            // Showing the dialog and choosing the mode send messages of their own; the reset
            // leaves only those of the click on Start.
            DialogStandIn().Reset();
            Click(dialog, ID_TOOL_START);
        });
        EXPECT_EQ(result, kStillOpen) << "the dialog stays open after an export";
        EXPECT_EQ(chooser.hook.shown, 1);
        EXPECT_EQ(chooser.name, "filedlg");
        EXPECT_TRUE(chooser.style & wxFD_SAVE);
        // The chooser does not ask about overwriting. The one question that may follow concerns
        // the reference file.
        EXPECT_FALSE(chooser.style & wxFD_OVERWRITE_PROMPT);
        EXPECT_EQ(answer.hook.shown, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(answer.message,
                "The reference file of this export exists already and will be replaced:\n\""
                    + dir.File("old-Reference.txt") + "\"");
            EXPECT_EQ(answer.caption, "Replace the reference file?");
        }
        // The number of exports is asserted before exports[0] is read; a cancelled chooser and a
        // refused question must both give none.
        const std::vector<QuorvexTestMessage> exports = SentToLibrary(5509);
        ASSERT_EQ(exports.size(), c.dst.empty() ? 0u : 1u);
        if (!c.dst.empty()) {
            MvDataBase record;
            record.Parse(exports[0].text);
            EXPECT_EQ(record.GetString("Dst", MvString()), c.dst.c_str());
            // Dst is added to the settings record without taking the first place, which stays with
            // Unit.
            EXPECT_EQ(record.GetKeyAt(0), "Unit");
            EXPECT_EQ(record.GetString("AutoPos", MvString()), "BarbieriAutoPos");
            // Folder and filter are stored with an export, so the next chooser can start from
            // them.
            EXPECT_EQ(StoredSetting("DorvikExportChart/Dst"), c.dst);
            EXPECT_EQ(StoredSetting("ExportChartFilterIndex"), std::to_string(c.filter));
        }
        // 5496 is the closing message, and the dialog remains open here.
        EXPECT_TRUE(SentToLibrary(5496).empty());
        // The controls are back, less the margins of the second auto-position mode.
        EXPECT_TRUE(Enabled(dialog, ID_TOOL_START));
        EXPECT_TRUE(Enabled(dialog, ID_EC_GAP));
        EXPECT_FALSE(Enabled(dialog, ID_EC_LEFT_MARGIN));
        EXPECT_FALSE(Enabled(dialog, ID_EC_INK_LIMIT)) << "the spin follows its lock";
    }
    dialog->Destroy();
}

TEST_F(ExportChartDlg, ExportProposesTheStoredFilter)
{
    MvTempDir dir;
    Respond(5542,
        {{5542, kQuorvexReplyTargetFromTarget, 0, kCMYK, 0,
            "Filename = Chart\r\nWildcard = CGATS text (*.txt)|*.txt\r\n"}});
    Seed("ExportChartFilterIndex", "2");
    Seed("DorvikExportChart/Dst", dir.File("earlier.pdf").c_str());
    auto* dialog = new MvwxExportChartDlg(kOwner, mParent, "Export Chart");
    SaveAnswer chooser("", 0);
    RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
    // The proposal joins the set-up file name with the extension of the stored filter: index 2 is
    // the library's CGATS filter, so "Chart" becomes "Chart.txt". The stored destination adds only
    // its folder, not its name "earlier".
    EXPECT_EQ(chooser.proposal, "Chart.txt");
    EXPECT_EQ(chooser.filterShown, 2);
    EXPECT_EQ(chooser.folder, dir.Path().string() + "/") << "the stored destination's folder";
    EXPECT_EQ(
        chooser.wildcard, "TIFF image (*.tif)|*.tif|PDF document (*.pdf)|*.pdf|CGATS text (*.txt)|*.txt");
    dialog->Destroy();
}

TEST_F(ExportChartDlg, FilterExtensions)
{
    const char* wildcard = "TIFF (*.tif;*.tiff)|*.tif;*.tiff|PDF (*.pdf)|*.pdf|All (*)|*";
    struct Case {
        const char* path;
        int index;
        const char* result;
    };
    // The index counts from 0, and of several patterns the first one gives the extension, so
    // filter 0 gives .tif. A pattern without an extension and an index outside the list leave the
    // path alone. 0x40000001 is so large that doubling it, to step over pairs of description and
    // pattern, would leave the range of a 32-bit int.
    for (const Case& c : {Case{"/a/chart", 0, "/a/chart.tif"}, Case{"/a/chart.txt", 1, "/a/chart.pdf"},
             Case{"/a/chart.tif", 0, "/a/chart.tif"}, Case{"/a/chart.txt", 2, "/a/chart.txt"},
             Case{"/a/chart.txt", 3, "/a/chart.txt"}, Case{"/a/chart.txt", 0x40000001, "/a/chart.txt"},
             Case{"/a/chart.txt", -1, "/a/chart.txt"}}) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.index));
        EXPECT_EQ(PathWithFilterExtension(c.path, wildcard, c.index), c.result);
    }
}

TEST_F(ExportChartDlg, WaysOutAndDestruction)
{
    struct Way {
        const char* how;
        std::function<void(wxDialog*)> act;
    };
    const Way ways[] = {
        {"Close button", [](wxDialog* d) { Click(d, MvCloseId); }},
        {"close box", [](wxDialog* d) { d->Close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        MvwxExportChartDlg* dialog = Open();
        // Both ways end with the Escape id, so a caller cannot and need not tell them apart.
        EXPECT_EQ(RunModal(dialog, [&] { way.act(dialog); }), 5001);
        // The preview text is compared with itself, so this checks the number and order of the
        // messages and not the request's content.
        EXPECT_EQ(
            ExportSent(), (std::vector<std::string>{"5598 4711 0 0 " + LastText(5598), "5496 4711 0 0 "}))
            << "showing asks for the preview; closing tells the library once";
        DialogStandIn().Reset();
        BoxRecorder boxes;
        // Replies may still arrive between closing and destruction. Neither a foreign id nor 5493
        // may open a box or send anything, which the last comparison confirms.
        Reply(1000, 0, 0, "not for this dialog");
        Reply(5493, 0, 0, "no warning box either");
        EXPECT_TRUE(boxes.boxes.empty());
        dialog->Destroy();
        // The dialog is deleted only when events are processed, so its farewell 13001 appears
        // after pumping and not directly after Destroy.
        MvwxPump(50);
        EXPECT_EQ(ExportSent(), std::vector<std::string>{"13001 4711 0 0 "});
    }
}

} // namespace
