/*
 * Edits a white and a black point in two matching panels and starts the correction with the chosen
 * method and colour model. The constructor restores both choices from the preferences, sets up the
 * panels and then asks the application for values and colours. Replies come in through
 * HandleMessage, which spreads them over the two panels. mColorSpace is the shared state: both
 * panels must be switched to it whenever it changes, because it also goes out with the requests
 * for values.
 */
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"

#include <wx/choice.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhitePanel.h"

namespace {

// The position in this array is the method number that is stored and sent, and it must agree with
// kIsoMethod (1) and kRelativeMethod (2) in the class.
constexpr const char* kMethods[] = {"Morvane Default", "ISO 13655", "Relative colorimetric"};
constexpr int kMethodCount = 3;
constexpr int kLChEntry = 0; // entries of the colour model choice
constexpr int kLabEntry = 1;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxBlackWhiteDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxBlackWhiteDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxBlackWhiteDlg::OnCommand)
    EVT_CHOICE(wxID_ANY, MvwxBlackWhiteDlg::OnCommand)
wxEND_EVENT_TABLE()
// clang-format on

MvwxBlackWhiteDlg::MvwxBlackWhiteDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    // Both panels have to exist before BlackWhiteDlgFunc builds the layout around them, and the
    // later steps use them without a null check.
    mWhite = new MvwxBlackWhitePanel(this, ID_WHITE_PANEL);
    mBlack = new MvwxBlackWhitePanel(this, ID_BLACK_PANEL);
    BlackWhiteDlgFunc(this, true, true);
    LocalizeWindow(this);
    WrapInfoText(ID_WHITE_INFO);
    Fit();
    Layout();

    MvwxControlAccessor model(this, ID_WHITE_MODEL);
    model.SetInt(kLChEntry);
    MvwxPrefs prefs;
    int method = prefs.GetInt("WhiteMode", 0);
    // The stored number goes through ColorModel before use, and the choice and both panels are
    // then set from that one result.
    mColorSpace = MvwxBlackWhitePanel::ColorModel(prefs.GetInt("WhiteColorSpace", 0));
    model.SetInt(mColorSpace == MvColorType::Lab ? kLabEntry : kLChEntry);
    mWhite->SetColorSpace(mColorSpace);
    mBlack->SetColorSpace(mColorSpace);

    if (auto* methods = dynamic_cast<wxChoice*>(FindWindow(ID_WHITE_METHOD))) {
        methods->Clear();
        for (const char* entry : kMethods)
            methods->Append(MvwxToWxString(MvLanguage::Get()->GetString(entry, entry, true)));
        // A stored 3 or -1 becomes 0, so the selection and the later ShowMethod call agree on an
        // existing entry.
        if (method < 0 || method >= kMethodCount)
            method = 0; // the choice has no such entry
        methods->SetSelection(method);
    }
    // Needs the widths produced by the Fit above. The second Fit below takes in what ShowMethod
    // shows or hides.
    AlignBlackPanel();
    ShowMethod(method);
    Fit();

    // Sent last, so that a reply meets panels that are already set up. The cast through uint32_t
    // keeps the upper half of the parameter zero.
    SendToolMessage(MvDkBlackWhiteValues, MvString(), uint64_t(uint32_t(mColorSpace)));
    SendToolMessage(MvDkBlackWhiteColorList);
}

void MvwxBlackWhiteDlg::AlignBlackPanel()
{
    const int whiteWidth = mWhite->GetSize().GetWidth();
    // Guards the division below; a panel without a width gives no proportion to copy.
    if (whiteWidth <= 0)
        return;
    // The share of the white panel taken by its original part: 240 of 400 gives 0.6, and a black
    // panel 400 wide then gets an original part of 240.
    const double ratio = double(mWhite->GetOriginalPanel()->GetSize().GetWidth()) / whiteWidth;
    if (ratio <= 0)
        return;
    const wxSize black = mBlack->GetSize();
    mBlack->GetOriginalPanel()->SetSize(static_cast<int>(black.GetWidth() * ratio), black.GetHeight());
    mBlack->GetEditedPanel()->SetSize(static_cast<int>(black.GetWidth() / ratio), black.GetHeight());
    mBlack->Layout();
}

// Method 0 leaves the black panel usable without the info line, 1 adds the line, and 2 locks the
// panel and hides the line.
void MvwxBlackWhiteDlg::ShowMethod(int method)
{
    mBlack->Enable(method != kRelativeMethod);
    if (wxWindow* info = mBlack->FindWindow(ID_BW_ISO_INFO))
        info->Show(method == kIsoMethod);
    mBlack->Layout();
}

void MvwxBlackWhiteDlg::ForwardWhitePatches(const MvString& text, int32_t id)
{
    // Just the comparison id is tested; any other id is treated as ordinary patches.
    if (id == MvDkBlackWhiteWhiteComparePatches)
        mWhite->GetOriginalPanel()->SetComparePatches(text);
    else
        mWhite->GetOriginalPanel()->SetPatches(text);
}

void MvwxBlackWhiteDlg::ForwardBlackPatches(const MvString& text, int32_t id)
{
    if (id == MvDkBlackWhiteBlackComparePatches)
        mBlack->GetOriginalPanel()->SetComparePatches(text);
    else
        mBlack->GetOriginalPanel()->SetPatches(text);
}

void MvwxBlackWhiteDlg::ChangeColorModel(uint64_t param2)
{
    // The model is parsed from the text of the selected entry, not from its index, so the entries
    // must stay readable for ParseColorType.
    mColorSpace = MvwxBlackWhitePanel::ColorModel(
        MvColors::ParseColorType(MvwxControlAccessor(this, ID_WHITE_MODEL).GetValue()));
    // Both panels switch before the values are requested, so a reply in the new model does not
    // meet a panel still in the old one.
    mWhite->SetColorSpace(mColorSpace);
    mBlack->SetColorSpace(mColorSpace);
    SendToApp(
        MvAppMessage(MvDkBlackWhiteValues, CommId, uint64_t(uint32_t(mColorSpace)), MvString(), param2));
    Layout();
}

void MvwxBlackWhiteDlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START: {
            const int method = MvwxControlAccessor(this, ID_WHITE_METHOD).GetInt();
            MvwxPrefs prefs;
            // Preferences are written on Start alone, so cancelling keeps the earlier method and
            // model.
            prefs.SetInt("WhiteMode", method);
            prefs.SetInt("WhiteColorSpace", mColorSpace);
            MvDataBase record;
            record.SetInt("WhiteMode", method);
            record.SetInt("WhiteColorSpace", mColorSpace);
            record.SetString("WhiteColor", mWhite->GetEditedPanel()->GetValueText());
            record.SetString("BlackColor", mBlack->GetEditedPanel()->GetValueText());
            RunTool(MvDkWhiteCorrection, record.ToString());
            break;
        }
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_WHITE_METHOD:
            ShowMethod(event.GetSelection());
            break;
        case ID_WHITE_RESET:
            // Without a text event, so the panel's edit timer stays idle.
            MvwxControlAccessor(this, ID_BW_VALUE).ChangeValue(MvString());
            // Reset sends 0 and a change of model sends 1, which is how the receiver can tell the
            // two requests apart.
            ChangeColorModel(0);
            break;
        case ID_WHITE_MODEL:
            ChangeColorModel(1);
            break;
        default:
            break;
        }
    });
}

// Uses the same message id as the plain request for values, but with a filled text, and leaves the
// panels as they are.
void MvwxBlackWhiteDlg::SendEditedColors()
{
    MvDataBase record;
    record.SetString("White/Edited", mWhite->GetEditedPanel()->GetValueText());
    record.SetString("Black/Edited", mBlack->GetEditedPanel()->GetValueText());
    SendToolMessage(MvDkBlackWhiteValues, record.ToString(), uint64_t(uint32_t(mColorSpace)));
}

void MvwxBlackWhiteDlg::HandleMessage(const MvAppMessage& message)
{
    try {
        switch (message.Id) {
        case MvDkBlackWhiteValues: {
            MvDataBase record;
            record.Parse(message.Text);
            // Either half may be missing, and the panel without an entry keeps what it shows.
            if (record.Exists("White"))
                mWhite->SetEntry(record.GetSubDataBase("White"));
            if (record.Exists("Black"))
                mBlack->SetEntry(record.GetSubDataBase("Black"));
            break;
        }
        case MvDkBlackWhiteWhitePatches:
        case MvDkBlackWhiteWhiteComparePatches:
            ForwardWhitePatches(message.Text, message.Id);
            break;
        case MvDkBlackWhiteBlackPatches:
        case MvDkBlackWhiteBlackComparePatches:
            ForwardBlackPatches(message.Text, message.Id);
            break;
        case MvDkBlackWhiteColorList:
            mWhite->SetColorList(message.Text);
            break;
        default:
            MvwxToolDlg::HandleMessage(message);
        }
    } catch (const MvError& error) {
        // A message that raises an MvError is logged and dropped, and the dialog stays open for
        // the next one.
        DebugWriteString(0,
            "MvwxBlackWhiteDlg: message " + MvString().SetInt(message.Id) + " dropped: " + error.GetText()
                + "\n");
    }
}

void MvwxBlackWhiteDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
