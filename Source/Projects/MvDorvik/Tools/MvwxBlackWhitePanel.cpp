/*
 * Keeps one point of the correction consistent between its controls, its colour list and the
 * dialog. Commands of the child windows travel up to the point panel, which dispatches them by
 * control id. Typed text passes through a restartable timer into the sliders, and the sliders then
 * rewrite the field before the dialog is asked to send. The colour list is converted into the
 * panel's colour space, and one index links entry, readable flag and menu item. SetColorSpace
 * gives the sliders their ranges and must come before values, which are clamped to them.
 */
#include "Projects/MvDorvik/Tools/MvwxBlackWhitePanel.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"

namespace {

constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER; // 0x280000
constexpr int kBorder = 5;
// Position 5234 stands for 52.34, so a hundredth is the finest step a slider can hold. Reading a
// slider back divides by the same factor.
constexpr int kSliderScale = 100; // slider steps per channel unit
constexpr int kShortFieldNames = kMvFieldChannelNames | kMvFieldShortNames; // "L", "a", "b"
// The trailing blank keeps the channels apart, so 50, -3 and 7 become "50.00 -3.00 7.00 ", which
// Tokens can split again.
constexpr const char* kValueFormat = "%.2f ";
constexpr const char* kPipettePicture = "Pipette.png";

MvString Text(const MvString& key)
{
    return MvLanguage::Get()->GetString(key, key, true);
}

// The first three blank-separated tokens.
MvArray<MvString> Tokens(const MvString& text)
{
    MvArray<MvString> tokens;
    int pos = 0;
    // A fourth token is fetched and dropped, because the count is tested after the read. An empty
    // text gives an empty array.
    for (MvString token = text.NextToken(pos, false, " "); !token.IsEmpty() && tokens.GetSize() < kBwChannels;
         token = text.NextToken(pos, false, " "))
        tokens.Append(token);
    return tokens;
}

// A token's number times 100, truncated toward zero and kept inside the slider's range.
int SliderPosition(const wxSlider& slider, const MvString& token)
{
    // "52.347" becomes 5234.7 and ends as 5234; "-3.217" becomes -321.7 and ends as -321, or as 0
    // when the slider starts at 0.
    double position = token.ToDouble() * kSliderScale;
    // NaN compares false with both bounds, so std::clamp would hand it on, and converting it to
    // int is undefined.
    if (std::isnan(position))
        position = 0;
    // Clamped while still a double: a huge typed number would not fit an int.
    position = std::clamp(position, double(slider.GetMin()), double(slider.GetMax()));
    return static_cast<int>(std::trunc(position));
}

// Searches below the given parent only, since the edited panels of both points use the same slider
// ids. Callers must test for null and pass a channel below kBwChannels, which is not checked here.
wxSlider* Slider(wxWindow* parent, int channel)
{
    return dynamic_cast<wxSlider*>(parent->FindWindow(ID_BW_SLIDERS[channel]));
}

void SetLabelText(wxWindow* parent, int id, const MvString& text)
{
    if (wxWindow* label = parent->FindWindow(id))
        label->SetLabel(MvwxToWxString(text));
}

void SetChannelNames(wxWindow* parent, const int (&ids)[kBwChannels], int32_t code)
{
    for (int i = 0; i < kBwChannels; ++i)
        SetLabelText(parent, ids[i], MvColors::GetFieldName(code, i, kShortFieldNames));
}

// A colour-list entry's colour: its spectrum when it has a usable one, else its CIE value,
// which must hold a whole value of its type.
MvVector EntryColor(const MvDataBase& entry)
{
    MvVector color;
    const MvString spectral = entry.GetString("Spectral", MvString());
    if (!spectral.IsEmpty())
        color = MvColors::ColorFromString(MvColorType::Reflectance, spectral, false);
    // A spectral text that yields no channels is no error; the CIE value gets its chance instead.
    if (color.GetDim() > 0)
        return color;
    const int type = MvColors::ParseColorType(entry.GetString("CIEType", MvString()));
    // Both errors below end in ConvertColorList, which leaves out this one entry and goes on with
    // the next.
    if (type == 0)
        throw MvError(MvErr::WrongDataType, "the colour's CIEType names no colour type");
    color = MvColors::ColorFromString(type, entry.GetString("CIEVal", MvString()), true);
    if (color.GetDim() == 0)
        throw MvError(MvErr::WrongDataType, "the colour's CIEVal holds no value");
    return color;
}

} // namespace

// ---- Original panel -------------------------------------------------------------------

MvwxBlackWhiteOriginalPanel::MvwxBlackWhiteOriginalPanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel")
{
    BlackWhiteOriginalPanelFunc(this, true, true);
    mPatches = dynamic_cast<MvwxCmpColorPatchesPane*>(FindWindow(ID_BW_PATCHES));
    if (mPatches) {
        mPatches->SetFlags(kMvPatchOutline);
        mPatches->SetInteractive(false);
    }
}

void MvwxBlackWhiteOriginalPanel::SetColorSpace(int32_t code)
{
    SetChannelNames(this, ID_BW_ORIGINAL_NAMES, code);
}

void MvwxBlackWhiteOriginalPanel::SetValues(const MvString& text)
{
    // With fewer than three tokens the later labels keep their old text; an empty text changes
    // nothing.
    const MvArray<MvString> tokens = Tokens(text);
    for (int i = 0; i < tokens.GetSize(); ++i)
        SetLabelText(this, ID_BW_ORIGINAL_VALUES[i], tokens[i]);
}

void MvwxBlackWhiteOriginalPanel::SetPatches(const MvString& text)
{
    if (mPatches)
        mPatches->SetPatchData(text, 1);
}

void MvwxBlackWhiteOriginalPanel::SetComparePatches(const MvString& text)
{
    if (mPatches)
        mPatches->SetSecondColours(text);
}

// ---- Edited panel ---------------------------------------------------------------------

MvwxBlackWhiteEditedPanel::MvwxBlackWhiteEditedPanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel")
{
    const wxString picture = MvwxToWxString(MvFileSpec(kPipettePicture, MvFolder::Program).GetPath());
    mPipette
        = new MvwxColorButton(this, ID_BW_PIPETTE, wxSize(kBwPipetteSide, kBwPipetteSide), picture, *wxBLACK);
    BlackWhiteEditedPanelFunc(this, true, true);
    ShowSwatch();
}

void MvwxBlackWhiteEditedPanel::SetColorSpace(int32_t code)
{
    // Nothing shown is converted: the field and the value labels keep their old numbers until new
    // values arrive. Call it before SetValues, because SliderPosition clamps to the range the
    // slider has at that moment.
    mColorSpace = code;
    SetChannelNames(this, ID_BW_EDITED_NAMES, code);
    const int channels = std::min(MvColors::GetDimension(code), kBwChannels);
    for (int i = 0; i < channels; ++i) {
        wxSlider* slider = Slider(this, i);
        if (!slider)
            continue;
        // Bounds of -128 and 127.5 give a slider from -12800 to 12750 with a tick every 2555
        // steps. The casts cut off what is finer than a hundredth.
        const int max = static_cast<int>(MvColors::GetChannelMax(code, i) * kSliderScale);
        const int min = static_cast<int>(MvColors::GetChannelMin(code, i) * kSliderScale);
        slider->SetRange(min, max);
        slider->SetTickFreq((max - min) / 10);
    }
}

void MvwxBlackWhiteEditedPanel::SetValues(const MvString& text)
{
    // ChangeValue raises no text event. With one, OnCommand would start the edit timer and values
    // set by the program would be committed as if typed.
    MvwxControlAccessor(this, ID_BW_VALUE).ChangeValue(text);
    // "52.347 -3 7" moves the sliders to 5234, -300 and 700, given ranges that hold them, while
    // the labels show the tokens as written. With two tokens the third slider and its label stay,
    // and a later commit still includes that slider.
    const MvArray<MvString> tokens = Tokens(text);
    for (int i = 0; i < tokens.GetSize(); ++i) {
        if (wxSlider* slider = Slider(this, i))
            slider->SetValue(SliderPosition(*slider, tokens[i]));
        SetLabelText(this, ID_BW_EDITED_VALUES[i], tokens[i]);
    }
}

MvString MvwxBlackWhiteEditedPanel::GetValueText() const
{
    if (!mSpectral.IsEmpty())
        return mSpectral;
    const auto* field = dynamic_cast<const wxTextCtrl*>(FindWindow(ID_BW_VALUE));
    return field ? MvwxToMvString(field->GetValue()) : MvString();
}

void MvwxBlackWhiteEditedPanel::SetPickedColor(const MvDataBase* entry)
{
    // Null stands for a typed value: only the spectral text goes, so that GetValueText answers
    // with the field. Values and swatch stay as they are.
    if (!entry) {
        mSpectral = MvString();
        return;
    }
    MvVector spectrum = MvColors::ColorFromString(MvColorType::Reflectance, mSpectral, false);
    if (spectrum.GetDim() > 0)
        SetValues(CIEConvert(mColorSpace, spectrum).ToString(kValueFormat));
    else
        SetValues(entry->GetString("CIEVal", MvString()));
    SetSwatch(entry->GetString("RGBVal", MvString()));
}

void MvwxBlackWhiteEditedPanel::SetSwatch(const MvString& text)
{
    MvVector rgb;
    rgb.SetColorType(MvColorType::RGB);
    rgb.FromString(text);
    // Sized after parsing, so that three channels can be indexed however many numbers the text
    // held.
    rgb.SetDim(3);
    // Must precede the cast to a byte: the mask keeps the low eight bits only, so 256 would wrap
    // to 0. Fractions are cut, 127.9 to 127.
    MvColors::ClipToColorRange(rgb, 0.0);
    auto channel = [&](int i) { return static_cast<unsigned char>(static_cast<int>(rgb[i]) & 0xFF); };
    // Stored before it is shown, so GetSwatch reports the new colour even when the button cannot
    // take it.
    mSwatch = wxColour(channel(0), channel(1), channel(2), 255);
    ShowSwatch();
}

void MvwxBlackWhiteEditedPanel::ShowSwatch()
{
    try {
        mPipette->SetColour(mSwatch);
    } catch (const MvError& error) {
        // Without its picture the button has nothing to colour.
        DebugWriteString(0, "MvwxBlackWhiteEditedPanel: " + error.GetText() + "\n");
    }
}

// ---- Point panel ----------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxBlackWhitePanel, wxPanel)
    EVT_TEXT(wxID_ANY, MvwxBlackWhitePanel::OnCommand)
    EVT_TEXT_ENTER(wxID_ANY, MvwxBlackWhitePanel::OnCommand)
    EVT_BUTTON(wxID_ANY, MvwxBlackWhitePanel::OnCommand)
    EVT_SLIDER(wxID_ANY, MvwxBlackWhitePanel::OnCommand)
    EVT_TIMER(wxID_ANY, MvwxBlackWhitePanel::OnEditTimer)
    EVT_MENU(wxID_ANY, MvwxBlackWhitePanel::OnPipetteMenu)
wxEND_EVENT_TABLE()
// clang-format on

MvwxBlackWhitePanel::MvwxBlackWhitePanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel"),
    mTimer(this)
{
    // The base constructor has already set the window id, so IsWhite and Name can be used from
    // here on. Any id but MvDkBlackWhiteBlack counts as white.
    mOriginal = new MvwxBlackWhiteOriginalPanel(this, ID_BW_ORIGINAL);
    mEdited = new MvwxBlackWhiteEditedPanel(this, ID_BW_EDITED);
    wxSizer* top = BlackWhitePanelFunc(this, IsWhite(), IsWhite());
    // Relies on the layout's top sizer having a first item; the title is set only if that item is
    // a static box sizer.
    if (auto* group = dynamic_cast<wxStaticBoxSizer*>(top->GetItem(size_t(0))->GetSizer()))
        group->GetStaticBox()->SetLabel(MvwxToWxString(Text(Name() + "Title")));
    if (!IsWhite()) {
        // The note joins a finished layout, so the sizer and the size hints are set again to make
        // room for its row.
        auto* info = new MvwxDorvikInfoPanel(this, ID_BW_ISO_INFO);
        top->Add(info, 0, wxEXPAND | wxALL, kBorder);
        SetSizer(top);
        top->SetSizeHints(this);
        info->SetInfoText(Text("BWBlackCorrectionISO13655Info"));
    }
    MvwxControlAccessor(this, ID_BW_PIPETTE).Show(IsWhite());
    SetLabelText(this, ID_BW_ORIGINAL_TITLE, Text(Name() + "Original"));
    SetLabelText(this, ID_BW_EDITED_TITLE, Text(Name() + "Edited"));
    MvwxPrefs prefs;
    // Both points read the same preference and so start in the same model. Only the code is stored
    // here; channel names and slider ranges wait for SetColorSpace.
    mColorSpace = ColorModel(prefs.GetInt("WhiteColorSpace", 0));
    Fit();
}

MvwxBlackWhitePanel::~MvwxBlackWhitePanel()
{
    // An edit still waiting for the timer is dropped with the panel, not committed.
    mTimer.Stop();
}

int32_t MvwxBlackWhitePanel::ColorModel(int32_t code)
{
    return code == MvColorType::Lab ? MvColorType::Lab : MvColorType::LCh;
}

MvString MvwxBlackWhitePanel::Name() const
{
    return IsWhite() ? "White" : "Black";
}

void MvwxBlackWhitePanel::CommitEditedValues()
{
    // The sliders are the source, not the typed text: "52.347" went in as 5234 and comes back into
    // the field as 52.34.
    MvVector values;
    values.SetDim(kBwChannels);
    for (int i = 0; i < kBwChannels; ++i)
        if (wxSlider* slider = Slider(mEdited, i))
            values[i] = double(slider->GetValue()) / kSliderScale;
    MvwxControlAccessor(mEdited, ID_BW_VALUE).ChangeValue(values.ToString(kValueFormat));
    // The cast succeeds only while the panel is a direct child of the dialog; under another parent
    // the field is rewritten and nothing is sent.
    if (auto* dialog = dynamic_cast<MvwxBlackWhiteDlg*>(GetParent()))
        dialog->SendEditedColors();
}

void MvwxBlackWhitePanel::SetColorSpace(int32_t code)
{
    // Stored first because ConvertColorList reads it. The pipette menu is not rebuilt here, so
    // OnPipetteMenu has to ask IsReadable again.
    mColorSpace = code;
    ConvertColorList();
    mOriginal->SetColorSpace(code);
    mEdited->SetColorSpace(code);
}

void MvwxBlackWhitePanel::SetColorList(const MvString& text)
{
    mColorList.Parse(text);
    ConvertColorList();
    // Each list gets a menu of its own: a pick goes by index, so the items of an older
    // list would name one colour and pick another.
    auto menu = std::make_unique<wxMenu>();
    // Item ids follow the list index and leave gaps: if entry 1 of three is unreadable, the items
    // are MvDkPipetteFirst + 0 and + 2. Entries of the same name stay distinct this way.
    // Ampersands are escaped because a wxMenu label takes a single one as the mark of a shortcut
    // letter.
    for (int i = 0; i < mColorList.GetCount(); ++i)
        if (IsReadable(i))
            menu->Append(MvDkPipetteFirst + i, MvwxToWxString(MvwxEscapeAmpersands(mColorList.GetKeyAt(i))));
    mMenu = std::move(menu);
}

void MvwxBlackWhitePanel::ConvertColorList()
{
    const int count = mColorList.GetCount();
    // The flags start afresh with each conversion and match the list in length, which IsReadable
    // depends on.
    mUnreadable.assign(size_t(count), false);
    for (int i = 0; i < count; ++i) {
        MvDataBase* entry = mColorList.GetSubDataBaseAt(i);
        if (!entry) {
            mUnreadable[size_t(i)] = true;
            continue;
        }
        try {
            // Reading and converting finish before the first write, so an error leaves the old
            // value with its old type. An entry without a usable spectrum is converted from its
            // own two-decimal text at each change of space and is rounded again; one with a
            // spectrum starts from the spectrum each time.
            const MvVector color = CIEConvert(mColorSpace, EntryColor(*entry));
            entry->SetString("CIEVal", color.ToString(kValueFormat));
            entry->SetString("CIEType", MvColors::GetColorTypeName(mColorSpace));
        } catch (const MvError& error) {
            mUnreadable[size_t(i)] = true;
            DebugWriteString(0,
                "MvwxBlackWhitePanel: colour \"" + mColorList.GetKeyAt(i) + "\" left out: " + error.GetText()
                    + "\n");
        }
    }
}

bool MvwxBlackWhitePanel::IsReadable(int index) const
{
    // Before the first conversion there are no flags, and no index counts as readable.
    return index >= 0 && size_t(index) < mUnreadable.size() && !mUnreadable[size_t(index)];
}

void MvwxBlackWhitePanel::SetEntry(const MvDataBase* record)
{
    if (!record)
        return;
    // A field missing from the record reads as empty and leaves its part of the panel untouched.
    const MvString edited = record->GetString("Edited", MvString());
    const MvString original = record->GetString("Original", MvString());
    const MvString rgb = record->GetString("RGB", MvString());
    if (!edited.IsEmpty())
        mEdited->SetValues(edited);
    if (!original.IsEmpty())
        mOriginal->SetValues(original);
    if (!rgb.IsEmpty())
        mEdited->SetSwatch(rgb);
}

void MvwxBlackWhitePanel::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    for (int i = 0; i < kBwChannels; ++i) {
        // A slider event updates the label beside it and ends here: the field keeps its text and
        // nothing is sent until CommitEditedValues runs.
        if (id == ID_BW_SLIDERS[i]) {
            if (wxSlider* slider = Slider(mEdited, i))
                SetLabelText(mEdited, ID_BW_EDITED_VALUES[i],
                    MvString().SetDouble(double(slider->GetValue()) / kSliderScale, "%.2f"));
            return;
        }
    }
    if (id == ID_BW_PIPETTE) {
        if (mMenu)
            MvwxDorvikPopupMenu(this, mMenu.get());
    } else if (id == ID_BW_VALUE && event.GetEventType() == wxEVT_TEXT) {
        // Each change starts the wait again: changes at 0 and 1000 ms lead to a single commit at
        // 2500 ms.
        mTimer.Stop();
        mTimer.StartOnce(kEditDelayMs);
    } else if (id == ID_BW_VALUE && event.GetEventType() == wxEVT_TEXT_ENTER) {
        // Enter commits what was typed without waiting for the timer.
        mTimer.Stop();
        CommitTypedValue();
    }
}

void MvwxBlackWhitePanel::OnPipetteMenu(wxCommandEvent& event)
{
    // Undoes the offset SetColorList added. Ids below MvDkPipetteFirst are no colours and are
    // skipped, so that other handlers can see them.
    const int index = event.GetId() - MvDkPipetteFirst;
    if (!mMenu || index < 0) {
        event.Skip();
        return;
    }
    // Readability is asked again too, since a change of colour space sets the flags anew under an
    // existing menu.
    if (index >= mColorList.GetCount() || !IsReadable(index)) {
        // A later list may be shorter than the one the menu was built from.
        DebugWrite(0, "MvwxBlackWhitePanel: the picked colour is no longer in the list\n");
        return;
    }
    // The message carries the colour's name, not its index. An MvError while the colour is taken
    // over prevents the message.
    Guarded([&] {
        mEdited->SetPickedColor(mColorList.GetSubDataBaseAt(index));
        if (auto* dialog = dynamic_cast<MvwxBlackWhiteDlg*>(GetParent()))
            dialog->SendToApp(
                MvAppMessage(MvDkBlackWhitePicked, dialog->CommId, 0, mColorList.GetKeyAt(index), 0));
    });
}

void MvwxBlackWhitePanel::OnEditTimer(wxTimerEvent& /*event*/)
{
    CommitTypedValue();
}

void MvwxBlackWhitePanel::CommitTypedValue()
{
    // The order matters: SetValues moves the sliders that CommitEditedValues reads back, and the
    // spectral text is cleared before the dialog sends, so GetValueText gives the typed value by
    // then.
    Guarded([&] {
        // The typed tokens into sliders and labels; the field keeps the text until the commit.
        mEdited->SetValues(MvwxControlAccessor(mEdited, ID_BW_VALUE).GetValue());
        mEdited->SetPickedColor(nullptr);
        CommitEditedValues();
    });
}

void MvwxBlackWhitePanel::Guarded(const std::function<void()>& work)
{
    // Stops MvError only; other exceptions pass through. What the work did before the error stays
    // done.
    try {
        work();
    } catch (const MvError& error) {
        DebugWriteString(0, "MvwxBlackWhitePanel: " + error.GetText() + "\n");
    }
}
