/*
 * Runs the dialog that edits a chart's primaries and packs the result into one text record for the
 * tool. The constructor asks for the data by message, and the replies come in through
 * HandleMessage, which fills the source sets, the current primaries and the substrate and builds
 * the two pick menus. Typed edits live in the row controls until BuildRecord writes the shown rows
 * back into mCurrent and serialises it. A menu event carries just an item id, so OnCommand has to
 * store the clicked row in mCurrentRow before OnMenu leads to TakeEntry.
 */
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"

#include <algorithm>
#include <cstdint>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimarySearchDlg.h"
#include "Projects/MvDorvik/Charts/MvwxPrintOrderCtrl.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

namespace {

// Replaced after the text has been looked up, so a translation has to keep this marker for the
// number to appear.
constexpr const char* kCountKey = "%PRIMARYCOUNT%";
constexpr const char* kOnePrimary = "Resulting chart has %PRIMARYCOUNT% primary";
constexpr const char* kPrimaries = "Resulting chart has %PRIMARYCOUNT% primaries";
// Lightness above which an entry's text is black, below and at it white.
constexpr double kDarkTextLightness = 50.0;

MvString Text(const MvString& key, const MvString& fallback)
{
    return MvLanguage::Get()->GetString(key, fallback, true);
}

// The key doubles as the fallback, so a text without a translation shows its key; the two count
// texts above rely on this.
MvString Text(const MvString& key)
{
    return Text(key, key);
}

// Cuts the fraction and keeps the low eight bits, so 254.9 gives 254 but 256 would wrap to 0.
// Values have to be clipped to the colour range first.
unsigned char ByteOf(double value)
{
    return static_cast<unsigned char>(static_cast<int64_t>(value) & 0xFF);
}

// A Lab text's display colour and lightness; false when it does not read.
bool LabDisplay(const MvString& text, wxColour& colour, double& lightness)
{
    try {
        // Both outputs keep the caller's values when parsing or conversion throws. Callers preset
        // black and lightness 0, so an unreadable text ends up as a black swatch with white text.
        const MvVector lab = MvColors::ColorFromString(MvColorType::Lab, text, true);
        MvVector rgb = ColorConvert(MvColorType::RGB, lab);
        if (rgb.GetDim() < 3)
            return false;
        // Clipping has to come before ByteOf, which wraps out-of-range values instead of limiting
        // them.
        MvColors::ClipToColorRange(rgb, 0.0);
        colour = wxColour(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2]));
        // The first component is a lightness only if the parsed colour really is Lab; another type
        // counts as 0 and so gets white text.
        lightness = lab.GetColorType() == MvColorType::Lab ? lab[0] : 0.0;
        return true;
    } catch (const MvError&) {
        return false;
    }
}

wxBitmap Swatch(const wxColour& colour)
{
    const int side = MvwxEditPrimariesDlg::kSwatchSide;
    return MvwxRgbaBitmap(wxSize(side, side), colour, *wxBLACK, 0).GetBitmap();
}

// Returns an empty record for a missing path, so callers can loop over the result without a null
// test.
MvDataBase SubRecord(const MvDataBase& record, const char* path)
{
    const MvDataBase* sub = record.GetSubDataBase(path);
    return sub ? *sub : MvDataBase();
}

void EnableWindow(wxWindow* parent, int id, bool enable)
{
    MvwxControlAccessor(parent, id).Enable(enable);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxEditPrimariesDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxEditPrimariesDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxEditPrimariesDlg::OnCommand)
    EVT_TEXT(wxID_ANY, MvwxEditPrimariesDlg::OnCommand)
    EVT_TEXT_ENTER(wxID_ANY, MvwxEditPrimariesDlg::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxEditPrimariesDlg::OnCommand)
    EVT_MENU(wxID_ANY, MvwxEditPrimariesDlg::OnMenu)
    EVT_TIMER(wxID_ANY, MvwxEditPrimariesDlg::OnDisplayTimer)
wxEND_EVENT_TABLE()
// clang-format on

MvwxEditPrimariesDlg::MvwxEditPrimariesDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kResizableStyle), mTimer(this)
{
    mCountInfo = new MvwxDorvikInfoPanel(this, ID_EP_COUNT_INFO);
    mSubstrateRow = new MvwxEditPrimaryPanel(this, ID_EP_SUBSTRATE, MvwxEditPrimaryPanel::kSubstrateForm);
    mOriginal = new MvwxPrintOrderCtrl(this, ID_EP_ORIGINAL_ORDER, MvwxToWxString(Text("PrintOrderOriginal")));
    mEdited = new MvwxPrintOrderCtrl(this, ID_EP_EDITED_ORDER, MvwxToWxString(Text("PrintOrderEdited")));
    mRows = new MvwxEditPrimariesPanel(this, ID_EP_ROWS, 0);
    mSubstrateInfo = new MvwxDorvikInfoPanel(this, ID_EP_SUBSTRATE_INFO);
    mSubstrateRow->SetName(Text("EPSubstrateWhite"));

    EditPrimariesDlgFunc(this, true, true, &mSizers);

    // Both labels get the larger width and the larger height, so the two print orders line up.
    // Sizes of 80 x 15 and 95 x 14 give 95 x 15; a height of 0 becomes -1, the wxWidgets default.
    const wxSize first = mOriginal->GetLabelText()->GetSize();
    const wxSize second = mEdited->GetLabelText()->GetSize();
    const int height = std::max(first.GetHeight(), second.GetHeight());
    const wxSize label(std::max(first.GetWidth(), second.GetWidth()), height == 0 ? -1 : height);
    mOriginal->SetLabelSize(label);
    mEdited->SetLabelSize(label);
    // Stays disabled until SetSecondaries receives a list that is not empty.
    EnableWindow(this, ID_EP_SECONDARIES, false);
    LocalizeWindow(this);

    // SetPrimaries updates the count, the Start button and the add button itself, so these are
    // right whether the reply comes before or after the rest of this constructor.
    SendToolMessage(MvDkEditPrimariesData);
    SendToolMessage(MvDkEditPrimariesPrintOrders);
    UpdateChannelInfo();
    Gauge = FindGauge(ID_EP_GAUGE);
    mSubstrateInfo->SetInfoText(Text("EditPrimariesSubstrateInfo"));
    if (mCurrent.GetCount() >= kMaxPrimaries)
        EnableWindow(this, ID_EP_ADD_CHANNEL, false);
    wxWindow::SetName(kWindowName);
    MvCommObject::SetName(kWindowName);
    mTimer.Start(kTimerMs, wxTIMER_CONTINUOUS);
    // Asks whether stored settings exist. The answer comes back as MvSupportsCommand in
    // HandleMessage and switches the restore controls.
    SendToolMessage(MvSupportsCommand, MvString(), MvDkEditPrimariesSettings, MvDkEditPrimaries);
    if (wxWindow* orderInfo = FindWindow(ID_EP_ORDER_INFO))
        orderInfo->SetMinSize(orderInfo->GetSize());
    if (FindWindow(ID_EP_INFO))
        MvwxSetWrappedLabel(this, ID_EP_INFO, wxString(), mSizers.info, false);
}

MvwxEditPrimariesDlg::~MvwxEditPrimariesDlg()
{
    // Stopped first, so no further tick reaches the dialog while its members are torn down.
    mTimer.Stop();
    mSearchMenu.reset();
    mSubstrateMenu.reset();
    mSizers = {};
}

// Whatever topic is asked for, the dialog opens its own help page.
void MvwxEditPrimariesDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}

bool MvwxEditPrimariesDlg::Show(bool show)
{
    const bool changed = MvwxToolDlg::Show(show);
    if (show) {
        // Remembering the display here makes the timer act only on a later move to another one.
        mLastDisplay = MvwxGetDisplayOfWindow(this);
        // Sent with a record, this message passes on the current state; the restore button sends
        // it with an empty text instead. BuildRecord also refreshes mCurrent from the rows.
        SendToolMessage(MvDkEditPrimariesSettings, BuildRecord(), MvDkEditPrimaries);
    }
    return changed;
}

void MvwxEditPrimariesDlg::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    MvwxToolDlg::DoSetSize(x, y, width, height, sizeFlags);
    // The wrapping depends on the width, so it is redone after each size change, provided the
    // label exists already.
    if (FindWindow(ID_EP_ORDER_INFO))
        MvwxSetWrappedLabel(this, ID_EP_ORDER_INFO, wxString(), nullptr, false);
}

// ---- Messages -----------------------------------------------------------------------

void MvwxEditPrimariesDlg::HandleMessage(const MvAppMessage& message)
{
    // An MvError raised while a reply is read is logged and the message dropped, without going to
    // the base class. Ids not handled here do go there, as does MvSupportsCommand when it asks
    // about another command.
    try {
        switch (message.Id) {
        case MvDkEditPrimariesData:
            SetPrimaries(message.Text);
            return;
        case MvDkEditPrimariesSecondaries:
            SetSecondaries(message.Text);
            return;
        case MvDkEditPrimariesPrintOrders:
            // Parameter 0 means the original order and 1 the edited one; other values are ignored.
            if (message.GetParamInt() == 0)
                mOriginal->LoadDetailsText(message.Text);
            else if (message.GetParamInt() == 1)
                mEdited->LoadDetailsText(message.Text);
            return;
        case MvDkEditPrimariesSettings:
            ApplyRecord(message.Text);
            return;
        case MvSupportsCommand:
            if (message.GetParamInt() == MvDkEditPrimariesSettings) {
                const bool stored = message.Text.ToBool();
                EnableWindow(this, ID_EP_RESTORE_LABEL, stored);
                EnableWindow(this, ID_EP_RESTORE, stored);
                return;
            }
            break;
        default:
            break;
        }
    } catch (const MvError& error) {
        DebugPrintf(0, "MvwxEditPrimariesDlg: message %d: %s\n", message.Id, error.GetText().c_str());
        return;
    }
    MvwxToolDlg::HandleMessage(message);
}

void MvwxEditPrimariesDlg::SetPrimaries(const MvString& text)
{
    MvDataBase setup;
    setup.Parse(text);
    // The sources have to be in place before the search menu is built from them, and the same
    // holds for the substrates below. Each menu is built once, with the first reply.
    mSources = SubRecord(setup, "Primaries");
    if (!mSearchMenu)
        BuildSearchMenu();
    mSubstrates = SubRecord(setup, "Substrate");
    if (!mSubstrateMenu)
        BuildSubstrateMenu();
    mCurrentSubstrate = SubRecord(setup, "Current/Substrate");
    mCurrent = SubRecord(setup, "Current/Primaries");
    // Keeps the Ids the primaries started with, so that TakeEntry can tell when a row gets its own
    // patch back.
    for (int i = 0; i < mCurrent.GetCount(); ++i)
        mInitialIds.Append(mCurrent.GetString(MvString::Format("%d/Id", i), MvString()));
    // The number of rows is fixed, so spare ones are hidden: with 4 primaries, rows 0 to 3 are
    // filled and the rows from 4 on disappear. The shown rows thus form an unbroken run from 0,
    // which UpdateStartButton needs.
    for (int i = 0; i < mRows->GetRowCount(); ++i) {
        if (i < mCurrent.GetCount())
            mRows->GetRow(i)->SetFromRecord(mCurrent.GetSubDataBaseAt(i));
        else
            mRows->ShowItem(i, false);
    }
    mRows->Refit();
    // The CIE value is preferred and the RGB value is the fallback. If both are empty, the
    // substrate row stays as it is.
    MvString substrate = mCurrentSubstrate.GetString("CIEVal", MvString());
    if (substrate.IsEmpty())
        substrate = mCurrentSubstrate.GetString("RGBVal", MvString());
    if (!substrate.IsEmpty())
        mSubstrateRow->SetColourText(substrate);
    EnableWindow(this, ID_EP_ISO20654, setup.GetBool("EnableISO20654", false));
    EnableWindow(this, ID_EP_ADD_CHANNEL, mCurrent.GetCount() < kMaxPrimaries);
    Layout();
    UpdateChannelInfo();
}

void MvwxEditPrimariesDlg::SetSecondaries(const MvString& text)
{
    MvDataBase reply;
    reply.Parse(text);
    MvString list;
    if (const MvDataBase* secondaries = reply.GetSubDataBase("Secondaries"))
        for (int i = 0; i < secondaries->GetCount(); ++i)
            list += (i ? "\n" : "") + secondaries->GetValueAt(i);
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(ID_EP_SECONDARIES));
    if (!box)
        return;
    // The tooltip lists the secondaries one per line and is cleared by an empty list.
    box->SetToolTip(MvwxToWxString(list));
    // The tick changes only when the box switches between enabled and disabled. A first list ticks
    // it, while a further list leaves the user's choice alone. IsThisEnabled looks at the box's
    // own flag, so a disabled parent does not disturb this.
    if (!list.IsEmpty() && !box->IsThisEnabled()) {
        box->SetValue(true);
        box->Enable(true);
    } else if (list.IsEmpty() && box->IsThisEnabled()) {
        box->SetValue(false);
        box->Enable(false);
    }
}

// Sections absent from the record leave their part of the dialog untouched, except that a missing
// "Secondaries" reads as "none" and clears the tick.
void MvwxEditPrimariesDlg::ApplyRecord(const MvString& text)
{
    MvDataBase record;
    record.Parse(text);
    if (const MvDataBase* primaries = record.GetSubDataBase("Primaries")) {
        mCurrent = *primaries;
        // Bounded by both counts, since a record may hold more primaries than there are rows.
        for (int i = 0; i < mCurrent.GetCount() && i < mRows->GetRowCount(); ++i) {
            const MvDataBase* primary = mCurrent.GetSubDataBaseAt(i);
            if (!primary)
                continue;
            MvwxEditPrimaryPanel* row = mRows->GetRow(i);
            row->SetName(primary->GetString("Name", MvString()));
            mRows->SetItemColourText(i, primary->GetString("CIEVal", MvString()));
            row->SetStar(primary->GetInt("Properties", 0));
            // A primary without a "Remove" field counts as removed, so its row is disabled.
            mRows->EnableRow(i, !primary->GetBool("Remove", true));
        }
    }
    if (const MvDataBase* substrate = record.GetSubDataBase("Substrate")) {
        mCurrentSubstrate = *substrate;
        mSubstrateRow->SetFromRecord(&mCurrentSubstrate);
    }
    if (const MvDataBase* details = record.GetSubDataBase("OriginalPrintOrderDetails"))
        mOriginal->LoadDetails(*details);
    if (const MvDataBase* details = record.GetSubDataBase("EditedPrintOrderDetails"))
        mEdited->LoadDetails(*details);
    // Comes after the rows and orders are loaded, because the request is built from the controls.
    SendSecondariesRequest();
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(ID_EP_SECONDARIES)))
        box->SetValue(record.GetString("Secondaries", "none") != "none");
}

// Has a side effect besides the text: names, colours and the removed state of the shown rows are
// written into mCurrent, and the substrate colour into mCurrentSubstrate. Callers therefore have
// to update the controls before calling it.
MvString MvwxEditPrimariesDlg::BuildRecord()
{
    for (int i = 0; i < mRows->GetRowCount(); ++i) {
        // Hidden rows have no primary behind them; writing them would add empty primaries to
        // mCurrent and raise the channel count.
        if (!mRows->IsRowShown(i))
            continue;
        MvDataBase* primary = mCurrent.OpenSubDataBase(MvString::Format("%d", i), true);
        primary->SetString("CIEVal", mRows->GetItemColourText(i));
        primary->SetString("Name", mRows->GetItemName(i));
        primary->SetBool("Remove", !mRows->IsItemChecked(i));
    }
    mCurrentSubstrate.SetString("CIEVal", mSubstrateRow->GetColourText());

    MvDataBase record;
    // The record receives copies, so the dialog's own data stays separate from it.
    record.SetSubDataBase("Primaries", new MvDataBase(mCurrent), true);
    record.SetSubDataBase("Substrate", new MvDataBase(mCurrentSubstrate), true);
    record.SetString("OriginalPrintOrder", mOriginal->GetOrderText());
    record.SetString("EditedPrintOrder", mEdited->GetOrderText());
    record.SetSubDataBase("OriginalPrintOrderDetails", new MvDataBase(mOriginal->GetDetails()), true);
    record.SetSubDataBase("EditedPrintOrderDetails", new MvDataBase(mEdited->GetDetails()), true);
    record.SetBool("ApplyISO20654", MvwxControlAccessor(this, ID_EP_ISO20654).GetBool());
    // A disabled box means there is nothing to adopt, so "none" is sent even if it is still
    // ticked.
    const bool adopt = MvwxControlAccessor(this, ID_EP_SECONDARIES).IsEnabled()
        && MvwxControlAccessor(this, ID_EP_SECONDARIES).GetBool();
    record.SetString("Secondaries", adopt ? "all" : "none");
    return record.ToString();
}

void MvwxEditPrimariesDlg::SendSecondariesRequest()
{
    SendToolMessage(MvDkEditPrimariesSecondaries, BuildRecord());
}

// ---- Count and Start ----------------------------------------------------------------

int MvwxEditPrimariesDlg::GetChannelCount() const
{
    // Unticked primaries stay in mCurrent and are just subtracted: 6 primaries with 2 unticked
    // give 4.
    return mCurrent.GetCount() - mRemoved;
}

void MvwxEditPrimariesDlg::UpdateChannelInfo()
{
    const int count = GetChannelCount();
    // The singular is for exactly 1; a count of 0 takes the plural text.
    const char* key = count == 1 ? kOnePrimary : kPrimaries;
    mCountInfo->SetInfoText(Text(key).Replace(kCountKey, MvString::Format("%d", count).c_str()));
    UpdateStartButton();
}

// Start needs a channel left and one of two complete states: every shown row and the substrate
// have a colour, or no row has a colour but every row has a name. With 3 of 4 rows coloured,
// neither holds and Start is disabled. Unticked rows are still shown and so still count.
void MvwxEditPrimariesDlg::UpdateStartButton()
{
    bool allColours = true;
    bool noColours = true;
    bool allNames = true;
    // Stops at the first hidden row, which is enough because the shown rows are contiguous.
    for (int i = 0; i < mRows->GetRowCount() && mRows->IsRowShown(i); ++i) {
        const bool colour = !mRows->GetItemColourText(i).IsEmpty();
        allColours = allColours && colour;
        noColours = noColours && !colour;
        allNames = allNames && !mRows->GetItemName(i).IsEmpty();
    }
    const bool complete
        = (allColours && !mSubstrateRow->GetColourText().IsEmpty()) || (noColours && allNames);
    EnableWindow(this, ID_TOOL_START, GetChannelCount() > 0 && complete);
}

// ---- Controls -----------------------------------------------------------------------

void MvwxEditPrimariesDlg::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxEventType type = event.GetEventType();
    Guarded([&] {
        switch (id) {
        case ID_TOOL_START:
            // Disabled before the run, so a second click cannot send the record again.
            EnableWindow(this, ID_TOOL_START, false);
            RunTool(MvDkEditPrimaries, BuildRecord());
            return;
        case ID_TOOL_CANCEL:
            CancelTool();
            return;
        case ID_EP_ADD_CHANNEL:
            AddChannel();
            return;
        case ID_EP_RESET:
            mOriginal->Reset();
            mEdited->Reset();
            return;
        case ID_EP_RESTORE:
            // The empty text asks for the stored settings; the reply is taken over by ApplyRecord.
            SendToolMessage(MvDkEditPrimariesSettings, MvString(), MvDkEditPrimaries);
            return;
        case ID_EP_SECONDARIES:
        case ID_EP_ISO20654:
            // With -1 no row is current, and TakeEntry then does nothing.
            mCurrentRow = -1;
            UpdateChannelInfo();
            return;
        default:
            break;
        }
        const int row = mRows->IndexOfId(id);
        if (id == ID_EP_SUBSTRATE) {
            mCurrentRow = -1;
            if (type == wxEVT_BUTTON && mSubstrateMenu) {
                const wxWindow* pipette = mSubstrateRow->GetPipette();
                // Places the menu at the pipette's lower edge, in dialog coordinates. A row at
                // (10, 40) with a pipette at (200, 2) and 24 high gives (210, 65).
                const wxPoint at = mSubstrateRow->GetPosition() + pipette->GetPosition()
                    + wxPoint(0, pipette->GetSize().GetHeight() - 1);
                MvwxDorvikPopupMenu(this, mSubstrateMenu.get(), at);
            }
            UpdateStartButton();
            return;
        }
        if (row < 0) {
            // Ids that belong to neither the substrate nor a row are left to the base classes.
            event.Skip();
            return;
        }
        // Kept for the menu opened below, whose events do not say which row they are for.
        mCurrentRow = row;
        if (type == wxEVT_CHECKBOX) {
            // KeepChanged refreshes the Start button through UpdateChannelInfo, so the call at the
            // end is not needed here.
            KeepChanged(row);
            return;
        }
        if (type == wxEVT_TEXT || type == wxEVT_TEXT_ENTER) {
            ColourBothOrders(row, mRows->GetItemColourText(row));
        } else if (type == wxEVT_BUTTON) {
            // Row buttons share the row's id, and the event's integer tells them apart: Rename
            // opens the name dialog, another value the search menu.
            if (event.GetInt() == MvEditPrimaryId::Rename)
                RenameRow(row);
            else if (mSearchMenu)
                MvwxDorvikPopupMenu(this, mSearchMenu.get());
        }
        UpdateStartButton();
    });
}

void MvwxEditPrimariesDlg::AddChannel()
{
    // The old count is the index of the new primary and of the hidden row that will show it. With
    // 4 primaries, the fields go under "4/" and row 4 appears.
    const int n = mCurrent.GetCount();
    if (n >= mRows->GetRowCount())
        return; // no row left to show it
    const MvString key = MvString::Format("%d/", n);
    mCurrent.SetString(key + "Name", kAddedName);
    mCurrent.SetString(key + "CIEVal", kAddedColour);
    mCurrent.SetString(key + "Added", "true");
    mCurrent.SetString(key + "DataSet", "-1");
    mCurrent.SetString(key + "Patch", "-1");
    MvwxEditPrimaryPanel* row = mRows->GetRow(n);
    row->SetName(kAddedName);
    mRows->SetItemColourText(n, kAddedColour);
    mRows->ShowItem(n, true);
    wxColour colour(0, 0, 0);
    double lightness = 0;
    LabDisplay(kAddedColour, colour, lightness);
    // Only the edited order gains the channel, at its end; the original order keeps describing the
    // chart as it was.
    mEdited->AddItem(colour, mEdited->GetItemCount());
    EnableWindow(this, ID_EP_ISO20654, true);
    // Checked after the new primary is stored, so going from 8 to 9 disables the button.
    if (mCurrent.GetCount() >= kMaxPrimaries)
        EnableWindow(this, ID_EP_ADD_CHANNEL, false);
    Layout();
    UpdateChannelInfo();
}

// Keeps mRemoved as a running difference, so it has to run exactly once per toggle of a row's box:
// unticking adds 1, ticking again takes it back. The primary itself stays in mCurrent, and only
// its place in the two orders is hidden or shown.
void MvwxEditPrimariesDlg::KeepChanged(int row)
{
    if (row >= mRows->GetRowCount())
        return;
    const bool kept = mRows->IsItemChecked(row);
    mRemoved += kept ? -1 : 1;
    mOriginal->ShowItem(row, kept);
    mEdited->ShowItem(row, kept);
    UpdateChannelInfo();
}

void MvwxEditPrimariesDlg::ColourBothOrders(int index, const MvString& colourText)
{
    mOriginal->SetItemColour(index, colourText);
    mEdited->SetItemColour(index, colourText);
}

void MvwxEditPrimariesDlg::RenameRow(int row)
{
    MvwxEditPrimaryNameDlg names(
        this, mRows->GetItemName(row), MvwxToWxString(Text("EditPrimaryNameTitle", "Edit Primary Name")));
    // Closing the dialog in another way leaves the old name in place.
    if (names.ShowModal() != ID_TOOL_START)
        return;
    const MvString name = names.GetEnteredName();
    // The name goes to the record and the row alike; OnCommand updates the Start button
    // afterwards.
    mCurrent.SetString(MvString::Format("%d/Name", row), name);
    mRows->GetRow(row)->SetName(name);
}

// ---- Menus --------------------------------------------------------------------------

void MvwxEditPrimariesDlg::BuildSearchMenu()
{
    mSearchMenu = std::make_unique<wxMenu>();
    // Counts on across the data sets so that entry ids stay unique: with sets of 150 and 30
    // entries, the second one starts at offset 150.
    int running = 0;
    for (int d = 0; d < mSources.GetCount(); ++d) {
        const MvString name = mSources.GetKeyAt(d);
        const MvDataBase* set = mSources.GetSubDataBaseAt(d);
        auto* submenu = new wxMenu();
        // OnMenu takes ids from MvDkPrimaryEntryFirst on as entries, so the number of sets must
        // not exceed the gap between the two first ids.
        const int searchId = MvDkPrimarySearchFirst + d;
        submenu->Append(searchId, MvwxToWxString(Text("SearchPrimaryColor")));
        mItemSets[searchId] = d;
        submenu->AppendSeparator();
        const int count = set ? set->GetCount() : 0;
        wxMenu* group = submenu;
        for (int l = 0; l < count; ++l) {
            // Larger sets are split into submenus: 250 entries give "1 - 100", "101 - 200" and
            // "201 - 250". Exactly 100 entries stay directly in the set's menu.
            if (count > kGroupSize && l % kGroupSize == 0) {
                group = new wxMenu();
                const int last = std::min(l + kGroupSize, count);
                submenu->AppendSubMenu(group, MvwxToWxString(MvString::Format("%d - %d", l + 1, last)));
            }
            const MvDataBase* entry = set->GetSubDataBaseAt(l);
            const MvString text = entry ? entry->GetString("Entry", MvString()) : MvString();
            const int id = MvDkPrimaryEntryFirst + running++;
            auto* item = new wxMenuItem(group, id, MvwxToWxString(text));
            wxColour background(0, 0, 0);
            double lightness = 0;
            LabDisplay(entry ? entry->GetString("CIEVal", MvString()) : MvString(), background, lightness);
            const wxColour textColour = lightness > kDarkTextLightness ? *wxBLACK : *wxWHITE;
            item->SetBitmap(Swatch(background));
#if wxUSE_OWNER_DRAWN
            item->SetBackgroundColour(background);
            item->SetTextColour(textColour);
#endif
            // These four maps are filled together for each entry; OnMenu and GetEntryColours look
            // an id up in one and rely on it being in the others.
            mItemSets[id] = d;
            mItemTexts[id] = text;
            mItemBackgrounds[id] = background;
            mItemTextColours[id] = textColour;
            group->Append(item);
        }
        mSearchMenu->AppendSubMenu(submenu, MvwxToWxString(MvString::Format("%d: %s", d + 1, name.c_str())));
    }
}

void MvwxEditPrimariesDlg::BuildSubstrateMenu()
{
    mSubstrateMenu = std::make_unique<wxMenu>();
    for (int i = 0; i < mSubstrates.GetCount(); ++i) {
        // These ids have to stay below MvDkPrimarySearchFirst, where OnMenu starts to read them as
        // search items.
        const int id = MvDkSubstrateFirst + i;
        mSubstrateMenu->Append(id, MvwxToWxString(mSubstrates.GetKeyAt(i)));
        mItemTexts[id] = mSubstrates.GetKeyAt(i);
    }
}

bool MvwxEditPrimariesDlg::GetEntryColours(int id, wxColour& background, wxColour& text) const
{
    // Only patch entries have a background, so search items, substrates and unknown ids return
    // false and leave both colours unchanged.
    const int at = mItemBackgrounds.IndexOf(id);
    if (at < 0)
        return false;
    background = mItemBackgrounds.ValueAt(at);
    text = mItemTextColours.ValueAt(mItemTextColours.IndexOf(id));
    return true;
}

// Sorts items by id range: substrates come first, then one search item per data set, then the
// patch entries. Ids outside these ranges are skipped on to other handlers. For the rest, the
// Start button is checked again and the new state is sent, even if a search was cancelled.
void MvwxEditPrimariesDlg::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    Guarded([&] {
        const int setAt = mItemSets.IndexOf(id);
        if (id >= MvDkPrimarySearchFirst && mSearchMenu) {
            const int dataSet = setAt >= 0 ? mItemSets.ValueAt(setAt) : -1;
            const MvDataBase* set = dataSet >= 0 ? mSources.GetSubDataBaseAt(dataSet) : nullptr;
            if (set && id >= MvDkPrimaryEntryFirst) {
                const MvString text = mItemTexts.ValueAt(mItemTexts.IndexOf(id));
                // The menu id does not hold the entry's position, so the entry is found again by
                // its text; the first match in the set is taken.
                for (int l = 0; l < set->GetCount(); ++l) {
                    const MvDataBase* entry = set->GetSubDataBaseAt(l);
                    if (entry && entry->GetString("Entry", MvString()) == text) {
                        TakeEntry(dataSet, l);
                        break;
                    }
                }
            } else if (set) {
                SearchDataSet(dataSet);
            }
        } else if (id >= MvDkSubstrateFirst && id < MvDkPrimarySearchFirst && mSubstrateMenu) {
            const int textAt = mItemTexts.IndexOf(id);
            const int index = textAt >= 0 ? mSubstrates.IndexOf(mItemTexts.ValueAt(textAt)) : -1;
            if (MvDataBase* substrate = index >= 0 ? mSubstrates.GetSubDataBaseAt(index) : nullptr) {
                mSubstrateRow->SetColourText(substrate->GetString("CIEVal", MvString()));
                mCurrentSubstrate.Merge(substrate, false, false);
            }
        } else {
            event.Skip();
            return;
        }
        UpdateStartButton();
        SendToolMessage(MvDkEditPrimariesSettings, BuildRecord(), MvDkEditPrimaries);
    });
}

void MvwxEditPrimariesDlg::SearchDataSet(int dataSet)
{
    const MvDataBase* set = mSources.GetSubDataBaseAt(dataSet);
    if (!set)
        return;
    MvwxEditPrimarySearchDlg search(this, MvwxToWxString(Text("EditPrimarySearchDlgTitle")));
    search.Fill(*set);
    // The selection is used as an index into the same set; a negative one means nothing was
    // chosen.
    if (search.ShowModal() == ID_TOOL_START && search.GetSelection() >= 0)
        TakeEntry(dataSet, search.GetSelection());
}

// Copies a patch into the current row's primary, then updates the row and both print orders.
// entryIndex is checked here only against the upper end, so callers must not pass a negative one.
// Without a current row or a matching entry nothing changes.
void MvwxEditPrimariesDlg::TakeEntry(int dataSet, int entryIndex)
{
    const int i = mCurrentRow;
    const MvDataBase* set = mSources.GetSubDataBaseAt(dataSet);
    MvDataBase* entry = set && entryIndex < set->GetCount() ? set->GetSubDataBaseAt(entryIndex) : nullptr;
    MvwxEditPrimaryPanel* row = mRows->GetRow(i);
    if (!entry || !row)
        return;
    MvDataBase* primary = mCurrent.OpenSubDataBase(MvString::Format("%d", i), true);
    primary->Merge(entry, false, false);
    row->SetName(primary->GetString("Name", MvString()));
    const MvString colour = primary->GetString("CIEVal", MvString());
    mRows->SetItemColourText(i, colour);
    // The row has its own patch back if the position and the Id both match what it started with,
    // for example entry 2 in row 2 with the first Id of row 2. It then shows star 0 instead of the
    // entry's properties.
    const bool own = entryIndex == i && i < mInitialIds.GetSize()
        && entry->GetString("Id", MvString()) == mInitialIds[i];
    row->SetStar(own ? 0 : primary->GetInt("Properties", 0));
    ColourBothOrders(i, colour);
    // Comes last because the request reads names and colours from the row controls, not from the
    // entry.
    SendSecondariesRequest();
}

// ---- Display ------------------------------------------------------------------------

void MvwxEditPrimariesDlg::OnDisplayTimer(wxTimerEvent& /*event*/)
{
    const int display = MvwxGetDisplayOfWindow(this);
    // Does nothing while the window is on no known display or still on the last one.
    if (display < 0 || display >= static_cast<int>(wxDisplay::GetCount()) || display == mLastDisplay)
        return;
    mLastDisplay = display;
    const wxRect client = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    // Keeps the width and only ever lowers the height: 1200 on a display with 1040 usable pixels
    // becomes 1040, while 800 stays 800.
    const wxSize size(GetSize().GetWidth(), std::min(GetSize().GetHeight(), client.GetHeight()));
    // Set before the size, so that an older, larger minimum cannot keep the dialog too tall.
    SetMinSize(size);
    SetSize(size);
}
