#pragma once

// The primaries editor: which primaries of the current data set remain, their names and
// colours (picked from a patch of any open data set, searched, or typed as Lab), added
// channels, the substrate, the adoption of secondaries, ISO 20654, and the edited print
// order. Start sends the whole state as one record with 5530; the library does the work.
#include <cstdint>
#include <memory>

#include <wx/timer.h>

#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include <wx/colour.h>

#include "MvData/MvMap.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxDorvikInfoPanel;
class MvwxEditPrimariesPanel;
class MvwxEditPrimaryPanel;
class MvwxPrintOrderCtrl;
class wxMenu;

class MvwxEditPrimariesDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "EditPrimariesDlgTitle";
    static constexpr const char* kHelpTopic = "EditPrimariesHelp";
    static constexpr const char* kWindowName = "MvwxEditPrimariesDlg";
    static constexpr int kMaxPrimaries = 9; // "Add Channel" stops here
    static constexpr int kTimerMs = 500;
    static constexpr int kGroupSize = 100;
    static constexpr int kSwatchSide = 16;
    static constexpr const char* kAddedName = "Auto";
    static constexpr const char* kAddedColour = "50.00 0.00 0.00 Lab";

    MvwxEditPrimariesDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxEditPrimariesDlg() override;

    bool Show(bool show = true) override;
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    // The edit record's text; writes the rows into the current primaries and substrate.
    MvString BuildRecord();
    void ApplyRecord(const MvString& text);
    void SendSecondariesRequest();
    void UpdateStartButton();
    void UpdateChannelInfo();
    // Primaries less the removed ones.
    int GetChannelCount() const;

    void OnCommand(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnDisplayTimer(wxTimerEvent& event);

    MvwxEditPrimariesPanel* GetRows() const { return mRows; }
    MvwxEditPrimaryPanel* GetSubstrateRow() const { return mSubstrateRow; }
    MvwxPrintOrderCtrl* GetOriginalOrder() const { return mOriginal; }
    MvwxPrintOrderCtrl* GetEditedOrder() const { return mEdited; }
    MvwxDorvikInfoPanel* GetCountInfo() const { return mCountInfo; }
    wxMenu* GetSearchMenu() const { return mSearchMenu.get(); }
    wxMenu* GetSubstrateMenu() const { return mSubstrateMenu.get(); }
    const MvDataBase& GetCurrentPrimaries() const { return mCurrent; }
    const MvDataBase& GetCurrentSubstrate() const { return mCurrentSubstrate; }
    const MvArray<MvString>& GetInitialIds() const { return mInitialIds; }
    int GetRemovedCount() const { return mRemoved; }
    int GetCurrentRow() const { return mCurrentRow; }
    const wxTimer& GetDisplayTimer() const { return mTimer; }
    const MvEditPrimariesSizers& GetLayoutSizers() const { return mSizers; }
    // The colours an entry of the search menu is drawn with; false for another id.
    bool GetEntryColours(int id, wxColour& background, wxColour& text) const;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void SetPrimaries(const MvString& text);
    void SetSecondaries(const MvString& text);
    void BuildSearchMenu();
    void BuildSubstrateMenu();
    void AddChannel();
    void KeepChanged(int row);
    void RenameRow(int row);
    void TakeEntry(int dataSet, int entry);
    void SearchDataSet(int dataSet);
    void ColourBothOrders(int index, const MvString& colourText);

    MvwxDorvikInfoPanel* mCountInfo = nullptr;
    MvwxDorvikInfoPanel* mSubstrateInfo = nullptr;
    MvEditPrimariesSizers mSizers;
    int mCurrentRow = 0;
    int mRemoved = 0;
    MvDataBase mSources;
    MvDataBase mCurrent;
    MvDataBase mSubstrates;
    MvDataBase mCurrentSubstrate;
    MvArray<MvString> mInitialIds;
    std::unique_ptr<wxMenu> mSearchMenu;
    std::unique_ptr<wxMenu> mSubstrateMenu;
    wxTimer mTimer;
    int mLastDisplay = -1;
    MvwxEditPrimariesPanel* mRows = nullptr;
    MvwxEditPrimaryPanel* mSubstrateRow = nullptr;
    MvwxPrintOrderCtrl* mOriginal = nullptr;
    MvwxPrintOrderCtrl* mEdited = nullptr;
    // Per menu id: the data set (search and entry items), the entry text, the substrate
    // name, and the entry colours.
    MvMap<int, int> mItemSets;
    MvMap<int, MvString> mItemTexts;
    MvMap<int, wxColour> mItemBackgrounds;
    MvMap<int, wxColour> mItemTextColours;

    wxDECLARE_EVENT_TABLE();
};
