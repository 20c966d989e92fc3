#pragma once

// One primary of the primaries editor, or in substrate form the substrate: the pipette
// (a colour button that shows the row's colour), the name, an editable colour field and,
// for primaries, a keep box, a star mark and a rename button. Every command of its
// controls is posted to the parent with the row's window id.
#include <wx/panel.h>

#include "MvCore/MvString.h"

class MvDataBase;
class MvwxBitmapButton;
class MvwxColorButton;
class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace MvEditPrimaryId {
enum : int {
    Keep = 10229,
    Pipette = 10230,
    Colour = 10231,
    Star = 10232,
    Rename = 10233,
    Name = 10227,
};
} // namespace MvEditPrimaryId

class MvwxEditPrimaryPanel : public wxPanel {
public:
    static constexpr int kSubstrateForm = 1;
    static constexpr int kFieldWidth = 200;
    static constexpr int kButtonSide = 22;
    static constexpr const char* kStarPicture = "Star_16x16.png";
    static constexpr const char* kGrayStarPicture = "Star_Gray_16x16.png";

    MvwxEditPrimaryPanel(wxWindow* parent, wxWindowID id, int form);

    // An empty name does not replace a non-empty one; the label shows it cut to fit.
    void SetName(const MvString& name);
    const MvString& GetPrimaryName() const { return mName; }
    // A text with "RGB" empties the field and only colours the pipette; any other text
    // shows in the field and, when it reads as Lab, colours the pipette too. No text
    // event results.
    void SetColourText(const MvString& text);
    MvString GetColourText() const;
    // "Name", "CIEVal" and, for a primary given only as RGB, "RGBVal" on the pipette.
    void SetFromRecord(const MvDataBase* record);
    // The coloured star for either of the two lowest bits, the grey one otherwise.
    void SetStar(int properties);
    bool IsStarred() const { return mStarred; }
    bool IsSubstrate() const { return (mForm & kSubstrateForm) != 0; }
    bool IsKept() const;

    wxCheckBox* GetKeepBox() const { return mKeep; }
    wxStaticText* GetNameLabel() const { return mNameLabel; }
    wxTextCtrl* GetColourField() const { return mColourField; }
    wxStaticBitmap* GetStar() const { return mStar; }
    MvwxColorButton* GetPipette() const { return mPipette; }
    MvwxBitmapButton* GetRenameButton() const { return mRename; }
    // The pipette's last colour (black at first).
    const wxColour& GetPipetteColour() const { return mPipetteColour; }

private:
    void OnCommand(wxCommandEvent& event);
    void OnColourText(wxCommandEvent& event);
    void ColourPipette(const wxColour& colour);
    void Post(const wxCommandEvent& event, int integer);
    void Refit();

    wxCheckBox* mKeep = nullptr;
    wxStaticText* mNameLabel = nullptr;
    wxTextCtrl* mColourField = nullptr;
    wxStaticBitmap* mStar = nullptr;
    MvwxColorButton* mPipette = nullptr;
    MvwxBitmapButton* mRename = nullptr;
    MvString mName;
    int mForm = 0;
    bool mStarred = false;
    wxColour mPipetteColour;
};
