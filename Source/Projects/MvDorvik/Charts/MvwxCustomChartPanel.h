#pragma once

// The channel rows of the custom chart dialog: one row per ink channel with a colour
// button, the channel's name and a rename button, the set of ten rows the dialog owns,
// and the fixed names and display colours behind them.
#include <wx/colour.h>
#include <wx/window.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvMap.h"
#include "MvMath/MvVector.h"

class MvwxBitmapButton;
class MvwxColorButton;
class wxStaticText;

using MvwxColourTable = MvMap<MvString, wxColour>;

// The 20 named display colours, appended to table in their fixed order.
void FillNamedColours(MvwxColourTable& table);
// The colour stored for name; a name not in the table is appended with an unset colour.
wxColour LookupNamedColour(MvwxColourTable& table, const MvString& name);
// The process's shared table of the named colours, filled on first use (main thread).
MvwxColourTable& MvwxColorTable();
// The 18 default channel names of n-colour charts, in channel order, made once.
const MvArray<MvString>& CreateDefaultChannelNames();
// The named colour of the default name at index; white beyond the list.
wxColour GetDefaultChannelColour(const MvArray<MvString>& names, int index);

// One channel row. Its button clicks reach the parent, queued, as button events whose id
// is the row's id and whose integer is the pressed child's id.
class MvwxCustomChartPanel : public wxWindow {
public:
    static constexpr int kButtonSide = 22;
    static constexpr int kNameWidth = 300;

    MvwxCustomChartPanel(wxWindow* parent, wxWindowID id);

    // Keeps the colour as given; the button shows it converted to clipped RGB.
    void SetColorValue(const MvVector& color);
    const MvVector& GetColorValue() const { return mColorValue; }
    // The name whole; the label shows it cut to fit.
    void SetName(const MvString& name);
    const MvString& GetChannelName() const { return mName; }

    // Enables the colour button and shows the rename button exactly when enabled; the row
    // itself and its label stay as they are. The result is the rename button's.
    bool Enable(bool enable = true) override;

    MvwxColorButton* GetColorButton() const { return mColorButton; }
    MvwxBitmapButton* GetRenameButton() const { return mRenameButton; }
    wxStaticText* GetNameLabel() const { return mNameLabel; }
    // The colour the button was last given (black at first).
    const wxColour& GetButtonColour() const { return mButtonColour; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnButton(wxCommandEvent& event);

    MvwxColorButton* mColorButton = nullptr;
    MvwxBitmapButton* mRenameButton = nullptr;
    wxStaticText* mNameLabel = nullptr;
    MvVector mColorValue;
    MvString mName;
    wxColour mButtonColour = *wxBLACK;

    wxDECLARE_EVENT_TABLE();
};

// The ten channel rows of a dialog, ids 10189 to 10198, made before its layout. The rows
// are the dialog's child windows; the set holds only pointers.
class CustomChartChannels {
public:
    explicit CustomChartChannels(wxWindow* parent);
    virtual ~CustomChartChannels() = default;
    CustomChartChannels(const CustomChartChannels&) = delete;
    CustomChartChannels& operator=(const CustomChartChannels&) = delete;

    virtual bool ContainsId(int id) const;
    // True for an index of count or more.
    virtual bool EnableChannel(int index, bool enable);
    // The result of the last row.
    virtual bool EnableAll(bool enable);
    virtual void ShowChannel(int index, bool show);

    int GetCount() const { return mRows.GetSize(); }
    // Null outside the rows.
    MvwxCustomChartPanel* GetRow(int index) const;
    // The index of the row with that window id; -1 when none has it.
    int IndexOfId(int id) const;

    // Indices of count or more read an empty name and change nothing.
    MvString GetName(int index) const;
    void SetName(int index, const MvString& name);
    // The RGB vector of the colour's red, green and blue.
    void SetColour(int index, const wxColour& colour);
    // Parsed strictly: as RGB when the text holds "RGB", else as Lab, a type name in the
    // text deciding first. A text that does not parse raises MvError and changes nothing.
    void SetColorText(int index, const MvString& text);

private:
    MvArray<MvwxCustomChartPanel*> mRows;
};

// The colour vector of a colour text as the rows read it (see SetColorText).
MvVector MvwxParseChannelColour(const MvString& text);
// The colour text of a vector: "%.2f " per value and the type's name; "NoSpace" for none.
MvString MvwxFormatChannelColour(const MvVector& color);
