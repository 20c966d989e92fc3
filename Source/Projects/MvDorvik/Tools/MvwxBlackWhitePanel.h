#pragma once

// The point panels of the white and black correction: on the left the measured value with
// its patches, on the right the edited value as three sliders, their values and a value
// field. A typed value is committed 1500 ms after the last change: the sliders follow, the
// field is rewritten with two decimals and the dialog sends both edited values. The white
// panel's pipette offers the colours of the library's colour list.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "MvData/MvDataBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

class MvwxCmpColorPatchesPane;
class MvwxColorButton;
class wxMenu;

// The measured value: three channel values and the comparison patch view.
class MvwxBlackWhiteOriginalPanel : public wxPanel {
public:
    MvwxBlackWhiteOriginalPanel(wxWindow* parent, wxWindowID id);

    // The channel names of the colour type ("L", "a", "b" or "L", "C", "h").
    virtual void SetColorSpace(int32_t code);
    // The first three blank-separated tokens, unchanged, into the value labels.
    virtual void SetValues(const MvString& text);
    virtual void SetPatches(const MvString& text);
    virtual void SetComparePatches(const MvString& text);

    // Null when the layout's 10138 is missing or of another class.
    MvwxCmpColorPatchesPane* GetPatchView() const { return mPatches; }

private:
    MvwxCmpColorPatchesPane* mPatches = nullptr;
};

// The edited value: sliders at a hundred steps per unit, their values, the value field and
// the pipette button, which shows the point's display colour.
class MvwxBlackWhiteEditedPanel : public wxPanel {
public:
    MvwxBlackWhiteEditedPanel(wxWindow* parent, wxWindowID id);

    // Channel names and slider ranges: the type's channel bounds times 100, ticks at a
    // tenth of the span.
    virtual void SetColorSpace(int32_t code);
    // The field gets the text without a text event; the first three tokens set the
    // sliders (times 100, truncated, kept in range) and go unchanged into the value labels.
    virtual void SetValues(const MvString& text);
    // The spectral text when there is one, else the value field.
    virtual MvString GetValueText() const;
    // A colour-list entry (null: none) into the values and the swatch.
    virtual void SetPickedColor(const MvDataBase* entry);
    // Three numbers 0 to 255: the pipette button's colour.
    virtual void SetSwatch(const MvString& text);

    int32_t GetColorSpace() const { return mColorSpace; }
    const wxColour& GetSwatch() const { return mSwatch; }
    const MvString& GetSpectralText() const { return mSpectral; }

private:
    // The pipette button in the swatch colour.
    void ShowSwatch();

    MvwxColorButton* mPipette = nullptr;
    int32_t mColorSpace = 0;
    MvString mSpectral;
    wxColour mSwatch{0, 0, 0, 255};
};

class MvwxBlackWhitePanel : public wxPanel {
public:
    static constexpr int kEditDelayMs = 1500;

    // Lab and LCh are the points' two models; any other code is taken as LCh.
    static int32_t ColorModel(int32_t code);

    // id 10116 makes the white panel, 10117 the black one.
    MvwxBlackWhitePanel(wxWindow* parent, wxWindowID id);
    ~MvwxBlackWhitePanel() override;

    // ---- Virtual operations, in slot order ----
    // The sliders into the value field (two decimals), then the dialog sends both values.
    virtual void CommitEditedValues();
    // Converts the colour list, then renames both panels' channels.
    virtual void SetColorSpace(int32_t code);
    // Replaces and converts the colour list and builds the pipette menu of its colours.
    virtual void SetColorList(const MvString& text);
    // Sliders, the pipette button and the value field.
    virtual void OnCommand(wxCommandEvent& event);
    virtual void OnPipetteMenu(wxCommandEvent& event);
    // The value field's text into sliders and labels, then the commit.
    virtual void OnEditTimer(wxTimerEvent& event);
    // What the timer does, at once: Enter in the value field.
    void CommitTypedValue();

    // Each colour-list entry in the panel's colour space ("CIEVal", "CIEType"), each on its
    // own: an entry whose value cannot be read stays as it was and is marked unreadable.
    void ConvertColorList();
    // One point's "Edited", "Original" and "RGB"; nothing for a null record.
    void SetEntry(const MvDataBase* record);

    bool IsWhite() const { return GetId() != MvDkBlackWhiteBlack; }
    int32_t GetColorSpace() const { return mColorSpace; }
    MvwxBlackWhiteOriginalPanel* GetOriginalPanel() const { return mOriginal; }
    MvwxBlackWhiteEditedPanel* GetEditedPanel() const { return mEdited; }
    const MvDataBase& GetColorList() const { return mColorList; }
    wxMenu* GetPipetteMenu() const { return mMenu.get(); }
    wxTimer& GetEditTimer() { return mTimer; }

private:
    // "White" or "Black".
    MvString Name() const;
    bool IsReadable(int index) const;
    // An event's work; an error goes to the debug log and no further.
    void Guarded(const std::function<void()>& work);

    MvwxBlackWhiteOriginalPanel* mOriginal = nullptr;
    MvwxBlackWhiteEditedPanel* mEdited = nullptr;
    wxTimer mTimer;
    MvDataBase mColorList;
    std::vector<bool> mUnreadable; // by colour-list index
    std::unique_ptr<wxMenu> mMenu;
    int32_t mColorSpace = 0;

    wxDECLARE_EVENT_TABLE();
};
