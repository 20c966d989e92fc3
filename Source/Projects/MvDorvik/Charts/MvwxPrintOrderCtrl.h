#pragma once

// A print order: a caption followed by a row of colour swatches, one per primary, in the
// order the inks are printed. The user drags swatches to reorder them; the primaries
// editor hides the swatch of a removed primary, recolours, appends and reads the order
// back as a text ("2 0 1") and as a details record.
#include <wx/panel.h>
#include <wx/sizer.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"

class wxStaticText;

// One swatch: a colour button on "PrintOrder.png", id 10500 + its index.
class MvwxPrintOrderItem : public MvwxColorButton {
public:
    static constexpr int kSide = 22;

    MvwxPrintOrderItem(wxWindow* parent, int index, const wxColour& colour);

    void SetColour(const wxColour& colour);
    const wxColour& GetColour() const { return mColour; }
    int GetIndex() const { return mIndex; }
    const MvString& GetItemName() const { return mName; }
    bool IsDragging() const { return mDragging; }
    // Marks the drag and gives the swatch the hand cursor.
    void SetDragging(bool dragging);

private:
    void OnMouse(wxMouseEvent& event);

    bool mDragging = false;
    int mIndex = -1;
    MvString mName;
    wxColour mColour;
};

class MvwxPrintOrderCtrl : public wxPanel {
public:
    // The swatches in display order.
    class Sizer : public wxBoxSizer {
    public:
        Sizer() : wxBoxSizer(wxHORIZONTAL) { }
        // The position of the first window entry whose screen rectangle holds the point;
        // -1 when none does.
        int HitTest(const wxPoint& screenPoint) const;
    };

    MvwxPrintOrderCtrl(wxWindow* parent, wxWindowID id, const wxString& label);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override;
    // The caption's size and minimum size, so that two controls' swatches line up.
    void SetLabelSize(const wxSize& size);
    wxStaticText* GetLabelText() const { return mLabel; }

    void AddItem(const wxColour& colour, int index);
    // Replaces every swatch by one per entry: index from the key, colour from "RGB".
    void LoadDetails(const MvDataBase& details);
    void LoadDetailsText(const MvString& text);
    // The visible swatches' indices, each less the removed indices not above it.
    MvString GetOrderText() const;
    // {"<index>" {Idx, Name, RGB}} per visible swatch in display order.
    MvDataBase GetDetails() const;
    void ShowItem(int index, bool show);
    // The text read as Lab, converted to RGB and clipped; a text that does not read
    // changes nothing.
    void SetItemColour(int index, const MvString& colourText);
    // Puts the swatches back at the positions they were appended at.
    void Reset();
    // The swatch with that index nearest the end; null when none has it.
    MvwxPrintOrderItem* FindItem(int index) const;
    // The swatch at a sizer position; null for anything else.
    MvwxPrintOrderItem* GetItemAt(int position) const;
    int GetItemCount() const { return static_cast<int>(mItems->GetItemCount()); }
    Sizer* GetItemSizer() const { return mItems; }
    const MvArray<int>& GetRemovedIndices() const { return mRemoved; }
    int GetDragPosition() const { return mDragPosition; }

    // Left button down, motion and up of every swatch, by the pointer's screen position.
    void OnItemMouse(wxMouseEvent& event);

private:
    void Refit();
    void InsertAt(MvwxPrintOrderItem* item, int position);

    wxStaticText* mLabel = nullptr;
    Sizer* mItems = nullptr;
    int mDragPosition = -1;
    MvwxPrintOrderItem* mDragged = nullptr;
    MvArray<int> mRemoved;
    MvArray<int> mRecorded;
};
