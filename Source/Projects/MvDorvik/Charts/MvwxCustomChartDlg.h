#pragma once

// The custom chart tool: the user picks a colour space (a built-in one or that of an open
// data set), a chart mode, a chart size or a patch count, an ink limit and, for n-colour
// charts, each channel's name and display colour. Start sends it all with 5506; the
// library builds the chart. Every choice entry carries an integer value (its client
// data) and the logic works on those values; the last applied colour-space, mode and size
// values make the fill and apply operations do nothing when nothing changed.
#include <cstdint>
#include <memory>

#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvVector.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartPanel.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class CustomChartColorMenu;
class MvwxBitmapToggleButton;
class MvwxDorvikInfoPanel;
class wxSpinEvent;

// The patch count a size stands for in a mode for a channel count (1 to 9); 0 where the
// table has no row (mode 2 beyond Small, modes above 5, sizes above Large).
int MvCustomChartPatchCount(int mode, int size, int channels);

class MvwxCustomChartDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "CustomChartDlgTitle";
    static constexpr const char* kHelpTopic = "CustomChartHelp";
    static constexpr int kInkLimitMinimum = 100;
    static constexpr int kDCSSampleCount = 15;
    static constexpr int kModeInfoWidth = 445;
    static constexpr int kModeInfoHeight = 32;
    // An unlocked ink limit never goes above this, and Start sends it.
    static constexpr int kDefaultInkLimit = 400;
    static constexpr int kShortNameLength = 50;
    // Built-in colour-space values; data sets are 0, -1, -2, ... and the separator minus
    // their number.
    enum : int { kGray = 1, kRGB = 2, kCMYK = 3, kCMYW = 4, kCMYKW = 5, kFirstNColor = 6, kLastNColor = 14 };
    enum : int { kSmall = 0, kMedium = 1, kLarge = 2, kCustom = 3 };

    MvwxCustomChartDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxCustomChartDlg() override;

    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    // The value of a choice's selected entry; 0 for a missing window, no choice or an
    // entry without value. With no selection entry 0 is selected first.
    int64_t GetChoiceValue(int id);
    // The colour type of the selected colour-space entry; 0 when it has none.
    int GetColorType();
    // The localised entry text of a built-in value; "%d Color" of value - 6 otherwise.
    MvString GetColorSpaceName(int64_t value) const;
    // Selects the first entry with value and updates the ink-limit controls; false when
    // the choice is missing, no entry has the value, or a negative value is asked of
    // another choice than the colour space.
    bool SelectChoiceValue(int id, int64_t value);
    void FillColorSpaceChoice(int64_t value);
    void FillModeChoice(int64_t mode);
    void FillSizeChoice(int64_t size);
    void RefreshModeChoice();
    void ApplyModeAndSize();
    void ApplyColorSpace();
    void UpdateInkLimit();
    void UpdateDCSSamples();
    void SetFixedChannels(int count, const char* const* names);

    void OnCommand(wxCommandEvent& event);
    void OnColorMenu(wxCommandEvent& event);
    void OnPatchCount(wxSpinEvent& event);

    CustomChartChannels& GetChannels() { return *mChannels; }
    CustomChartColorMenu* GetColorMenu() const { return mColorMenu.Get(); }
    const MvDataBase& GetDataSets() const { return mDataSets; }
    const MvArray<MvVector>& GetDCSSamples() const { return mDCSSamples; }
    MvwxDorvikInfoPanel* GetModeInfo() const { return mModeInfo; }
    MvwxDorvikInfoPanel* GetDataInfo() const { return mDataInfo; }
    int64_t GetSeparatorValue() const { return mSeparator; }
    int GetCurrentChannel() const { return mCurrentChannel; }
    int GetDataSetChannelCount() const { return mDataSetChannels; }
    int64_t GetLastSpace() const { return mLastSpace; }
    int64_t GetLastMode() const { return mLastMode; }
    int64_t GetLastSize() const { return mLastSize; }

private:
    int DataSetCount() const { return mDataSets.GetCount(); }
    // Whether value names a listed data set (0 or less, magnitude below their number).
    bool IsDataSetValue(int64_t value) const;
    bool IsDataSetSelected();
    // The data index of the data set at position; -1 when absent or empty.
    int DataIndexAt(int position) const;
    int ChannelCount(int colorType) const;
    bool IsCustomSelected();
    bool IsInkLocked() const;
    void FitToContent();
    void SetSetup(const MvString& text);
    void SetDataSetChannels(const MvString& text);
    void Start();
    void EditChannelName(int index);
    void AppendEntry(int id, const MvString& text, int64_t value);

    int mInkMinimum = kInkLimitMinimum;
    MvArray<MvVector> mDCSSamples;
    std::unique_ptr<CustomChartChannels> mChannels;
    MvwxDorvikInfoPanel* mDataInfo = nullptr;
    MvwxDorvikInfoPanel* mModeInfo = nullptr;
    MvwxBitmapToggleButton* mInkLock = nullptr;
    MvDataBase mDataSets;
    MvObjectPtr<CustomChartColorMenu> mColorMenu; // deleted first
    int64_t mSeparator = 0;
    int mCurrentChannel = 0;
    int64_t mLastSpace = 0;
    int64_t mLastMode = -1;
    int64_t mLastSize = -1;
    int mDataSetChannels = 0;

    wxDECLARE_EVENT_TABLE();
};
