/*
 * Runs the dialog that sets up a custom test chart: colour space or data set, purpose, size, patch
 * count, ink limit and the name and colour of each channel. The library's replies arrive in
 * HandleMessage and fill the lists and channel rows; user changes arrive in OnCommand; Start packs
 * everything into one record, stores it in the preferences and sends it. The lists depend on each
 * other, so the Fill methods compare with mLastSpace, mLastMode and mLastSize, the state applied
 * last. ApplyModeAndSize updates these three and therefore has to run after the fills.
 */
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/CustomChartColorMenu.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

namespace {

constexpr const char* kSpaceKey = "DorvikCustomChart/ColorSpaceIndex";
constexpr const char* kModeKey = "DorvikCustomChart/Mode";
constexpr const char* kSizeKey = "DorvikCustomChart/PatchesChoice";
constexpr const char* kMinPatchesKey = "DorvikCustomChart/MinPatches";
// The %d is the channel row, counted from 0.
constexpr const char* kRecentSamplesKey = "DorvikCustomChart/Recent/CIESamples/%d";
constexpr const char* kRecentNamesKey = "DorvikCustomChart/Recent/ColorNames/%d";
constexpr const char* kRecentKey = "DorvikCustomChart/Recent/";
constexpr const char* kDCSSamplesPart = "DCSSamples/";
// What a stored sample that is missing or has no colour space stands for: a middle grey.
constexpr const char* kDefaultSample = "100 0 0 Lab";
constexpr const char* kSeparatorText = "----------------------"; // 22 dashes
constexpr long kErrorBoxStyle = wxOK | wxICON_ERROR; // 516
// "Mode" of a chart whose colour space has a white ink.
constexpr int kWhiteInkMode = 7;

// Four-character codes of the n-colour types: '1CLR' and each next count 2^24 more.
constexpr int32_t kOneColor = MV_FOURCC('1', 'C', 'L', 'R');
constexpr int32_t kNColorStep = 1 << 24;

struct ColorSpaceEntry {
    int value;
    const char* key;
    int32_t type;
};
// CMY+W has the same type as "4 Color", and CMYK+W the same as "5 Color". Code that has to know
// about the white ink must therefore compare the value, not the type.
constexpr ColorSpaceEntry kColorSpaces[] = {
    {MvwxCustomChartDlg::kGray, "Gray", MV_FOURCC('G', 'R', 'A', 'Y')},
    {MvwxCustomChartDlg::kRGB, "RGB", MV_FOURCC('R', 'G', 'B', ' ')},
    {MvwxCustomChartDlg::kCMYK, "CMYK", MV_FOURCC('C', 'M', 'Y', 'K')},
    {MvwxCustomChartDlg::kCMYW, "CMY+W", MV_FOURCC('4', 'C', 'L', 'R')},
    {MvwxCustomChartDlg::kCMYKW, "CMYK+W", MV_FOURCC('5', 'C', 'L', 'R')},
    {6, "1 Color", kOneColor},
    {7, "2 Color", kOneColor + 1 * kNColorStep},
    {8, "3 Color", kOneColor + 2 * kNColorStep},
    {9, "4 Color", kOneColor + 3 * kNColorStep},
    {10, "5 Color", kOneColor + 4 * kNColorStep},
    {11, "6 Color", kOneColor + 5 * kNColorStep},
    {12, "7 Color", kOneColor + 6 * kNColorStep},
    {13, "8 Color", kOneColor + 7 * kNColorStep},
    {14, "9 Color", kOneColor + 8 * kNColorStep},
};

// Null for 0 and for negative values, which stand for data sets or the separator; callers use that
// to tell the two kinds of entry apart. The result points into the static table.
const ColorSpaceEntry* BuiltinSpace(int64_t value)
{
    for (const ColorSpaceEntry& entry : kColorSpaces)
        if (entry.value == value)
            return &entry;
    return nullptr;
}

// The value is what the choice stores and the preferences keep. It is not the position in the
// table, since 5 comes before 4, so entries are looked up with Mode.
struct ModeEntry {
    int value;
    const char* key;
    const char* infoKey;
};
// In the order the mode list offers them.
constexpr ModeEntry kModes[] = {
    {0, "CustomChartModeProfiling", "ProfilingInfo"},
    {1, "CustomChartModeFlexoProfiling", "ProfilingFlexoInfo"},
    {2, "CustomChartModeProfileUpdate", "ProfileUpdatingInfo"},
    {3, "CustomChartModeLinearization", "LinearizationInfo"},
    {5, "CustomChartModeInkSplitting", "InkSplittingInfo"},
    {4, "CustomChartModeCxFX4Wedge", "CxFX4WedgeInfo"},
};
constexpr int kModeProfileUpdate = 2;
constexpr int kModeLinearization = 3;
constexpr int kModeWedge = 4;
constexpr int kModeInkSplitting = 5;

const ModeEntry* Mode(int64_t value)
{
    for (const ModeEntry& entry : kModes)
        if (entry.value == value)
            return &entry;
    return nullptr;
}

constexpr const char* kSizeKeys[] = {"CustomChartSmall", "CustomChartMedium", "CustomChartLarge", "CustomChartCustom"};

// Patches per mode (0 to 5), size row (Small, Medium, Large) and channel count (1 to 9):
// the chart sizes the library builds for each purpose. Profile update (mode 2) has the
// Small row only.
constexpr int kNoRow[9] = {};
// For example, mode 0, Medium and four channels is [0][1][3], 900 patches. The rows left empty
// hold zeros, which callers read as "no count known".
constexpr int kPatchCounts[6][3][9] = {
    {{10, 50, 200, 300, 500, 700, 900, 1100, 1300}, {10, 80, 500, 900, 1000, 1100, 1300, 2000, 2600},
        {20, 120, 1000, 1800, 2300, 2800, 3300, 4000, 5000}},
    {{10, 70, 280, 500, 500, 700, 900, 1100, 1300}, {20, 100, 500, 1000, 1000, 1100, 1300, 2000, 2600},
        {30, 140, 1000, 1800, 2300, 2800, 3300, 4000, 5000}},
    {{10, 25, 60, 100, 130, 180, 250, 300, 300}, {}, {}},
    {{8, 16, 24, 30, 40, 48, 56, 64, 72}, {13, 26, 39, 50, 65, 78, 91, 104, 117},
        {23, 46, 69, 90, 115, 138, 161, 184, 207}},
    {{9, 15, 21, 27, 33, 39, 45, 51, 57}, {18, 30, 42, 54, 66, 78, 90, 102, 114},
        {33, 55, 77, 99, 121, 143, 165, 187, 209}},
    {{8, 20, 40, 59, 76, 88, 109, 113, 145}, {13, 29, 58, 97, 114, 160, 204, 213, 240},
        {23, 39, 84, 119, 134, 187, 222, 257, 294}},
};

MvString Text(const MvString& key)
{
    return MvLanguage::Get()->GetString(key, key, false);
}

wxString WxText(const MvString& key)
{
    return MvwxToWxString(Text(key));
}

wxChoice* ChoiceOf(wxWindow* dialog, int id)
{
    return dynamic_cast<wxChoice*>(dialog->FindWindow(id));
}

// Whether the choice's entries carry values: the layout's first entries do not, and the
// first fill must replace them even when the last applied values seem to match.
bool HoldsValues(wxWindow* dialog, int id)
{
    const wxChoice* choice = ChoiceOf(dialog, id);
    return choice && choice->GetCount() > 0 && choice->HasClientUntypedData();
}

// The number itself is stored in the pointer, so there is nothing to allocate or free and the
// pointer must never be followed. The signed intptr_t brings negative values back unchanged: -3
// for a data set is read as -3 again.
void* AsClientData(int64_t value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

int64_t FromClientData(void* data)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
}

// A sample as stored: without a colour space it stands for the default; one that does
// not read falls back to the default too.
MvVector StoredSample(MvString text)
{
    if (text.IsEmpty() || text.Find("NoSpace") >= 0)
        text = kDefaultSample;
    try {
        return MvwxParseChannelColour(text);
    } catch (const MvError& error) {
        DebugPrintf(0, "MvwxCustomChartDlg: stored sample \"%s\" does not read: %s\n", text.c_str(),
            error.GetText().c_str());
        return MvwxParseChannelColour(kDefaultSample);
    }
}

} // namespace

// Returns 0 for anything outside the table, so a caller has to test for it before using the count.
// Mode 3, Large and four channels give 90.
int MvCustomChartPatchCount(int mode, int size, int channels)
{
    if (mode < 0 || mode > 5 || size < 0 || size > 2 || channels < 1 || channels > 9)
        return 0;
    return kPatchCounts[mode][size][channels - 1];
}

// The help entries before the catch-all button entry, which would take MvHelpId otherwise.
// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCustomChartDlg, MvwxToolDlg)
    EVT_MENU_RANGE(MvDkChartColorBuiltinFirst, MvDkChartColorBuiltinLast,
        MvwxCustomChartDlg::OnColorMenu)
    EVT_MENU_RANGE(MvDkChartColorGroupFirst, MvDkChartColorGroupLast,
        MvwxCustomChartDlg::OnColorMenu)
    EVT_BUTTON(MvHelpId, MvwxCustomChartDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxCustomChartDlg::OnCommand)
    EVT_TOGGLEBUTTON(wxID_ANY, MvwxCustomChartDlg::OnCommand)
    EVT_CHOICE(wxID_ANY, MvwxCustomChartDlg::OnCommand)
    EVT_SPINCTRL(ID_CC_PATCHES, MvwxCustomChartDlg::OnPatchCount)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCustomChartDlg::MvwxCustomChartDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    // Gives the array its full length at once, since UpdateDCSSamples assigns by index and does
    // not append.
    for (int i = 0; i < kDCSSampleCount; ++i)
        mDCSSamples.Append(MvVector());
    mChannels = std::make_unique<CustomChartChannels>(this);
    mModeInfo = new MvwxDorvikInfoPanel(this, ID_CC_MODE_INFO);
    mModeInfo->SetSize(wxSize(kModeInfoWidth, kModeInfoHeight));
    mDataInfo = new MvwxDorvikInfoPanel(this, ID_CC_DATA_INFO);
    mInkLock = new MvwxBitmapToggleButton(this, ID_CC_INK_LOCK, wxDefaultSize, MvwxToolPicture("lock_closed.png"),
        wxBitmap(), wxBitmap(), MvwxToolPicture("lock_open.png"));

    CustomChartDlgFunc(this, true, true);

    if (wxWindow* patches = FindWindow(ID_CC_PATCHES))
        patches->SetValidator(MvwxIntegerValidator(false));
    // The field starts disabled because the lock starts open; only closing the lock lets the user
    // edit the limit.
    if (auto* ink = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_CC_INK_LIMIT))) {
        ink->SetRange(mInkMinimum, ink->GetMax());
        ink->Enable(false);
    }
    LocalizeWindow(this);

    // The reply ends in SetSetup, which uses mChannels, mModeInfo and mDataInfo without a null
    // test, so these have to be created before this request.
    SendToolMessage(MvDkChartSetup, MvString(), MvDkCustomChart);
    // The menu has to exist before the colour groups are requested below, because HandleMessage
    // drops the groups when there is no menu to add them to.
    mColorMenu.Adopt(CustomChartColorMenu::CreateDefault(CreateDefaultChannelNames()));
    // Sets the start button for the count now in the field; OnPatchCount keeps it up to date on
    // later spin events.
    if (auto* patches = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_CC_PATCHES)))
        MvwxControlAccessor(this, ID_TOOL_START).Enable(patches->GetValue() > 0);
    SendToolMessage(MvDkCustomChartColorGroups);

    mDataInfo->SetInfoText(Text("LinFromFileInfo"));
    mDataInfo->Hide();
    FitToContent();
    if (wxWindow* info = FindWindow(ID_CC_INFO))
        MvwxFitTextHeight(this, ID_CC_INFO, info->GetLabel(), 1);
    // Wrapped at the width it has, with the height of all its lines: the count above
    // does not see the breaks between words.
    WrapInfoText(ID_CC_INFO);
    SetSize(wxSize(GetSize().x, std::max(GetSize().y, GetBestSize().y)));
    Layout();
}

MvwxCustomChartDlg::~MvwxCustomChartDlg() = default;

// The topic passed in is ignored; this dialog has a single help topic.
void MvwxCustomChartDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}

// The old minimum size is cleared before measuring because GetBestSize never returns less than it.
// Without that step the dialog could grow when channel rows appear but not shrink when they are
// hidden.
void MvwxCustomChartDlg::FitToContent()
{
    InvalidateBestSize();
    SetMinSize(wxDefaultSize);
    const wxSize size = GetBestSize();
    SetMinSize(size);
    SetSize(size);
    Layout();
}

// ---- Choices ------------------------------------------------------------------------

int64_t MvwxCustomChartDlg::GetChoiceValue(int id)
{
    // Reading can change the control: with nothing selected, the first entry becomes the
    // selection. The Fill methods rely on this when the value they wanted is no longer listed. A
    // result of 0 is ambiguous, as it stands for a missing or empty choice but also for a real
    // value such as the first mode or the first data set.
    wxChoice* choice = ChoiceOf(this, id);
    if (!choice || choice->GetCount() == 0)
        return 0;
    if (choice->GetSelection() == wxNOT_FOUND)
        choice->SetSelection(0);
    if (!choice->HasClientUntypedData())
        return 0; // the layout's entries carry no values
    return FromClientData(choice->GetClientData(choice->GetSelection()));
}

void MvwxCustomChartDlg::AppendEntry(int id, const MvString& text, int64_t value)
{
    if (wxChoice* choice = ChoiceOf(this, id))
        choice->Append(MvwxToWxString(text), AsClientData(value));
}

// Data sets are stored as their negated position. With three sets, 0, -1 and -2 are valid and -3
// is the separator; with no sets, 0 is not valid either.
bool MvwxCustomChartDlg::IsDataSetValue(int64_t value) const
{
    return value <= 0 && -value < DataSetCount();
}

bool MvwxCustomChartDlg::IsDataSetSelected()
{
    return IsDataSetValue(GetChoiceValue(ID_CC_SPACE));
}

// Translates a position in the list into the index the library knows the data set by. -1 means the
// position is out of range or the set has no index, which ApplyColorSpace reports as a file not
// found.
int MvwxCustomChartDlg::DataIndexAt(int position) const
{
    if (position < 0 || position >= DataSetCount())
        return -1;
    const MvString value = mDataSets.GetValueAt(position);
    return value.IsEmpty() ? -1 : value.ToInt();
}

int MvwxCustomChartDlg::ChannelCount(int colorType) const
{
    if (colorType == 0)
        return 0;
    try {
        return MvColors::GetDimension(colorType);
    } catch (const MvError&) {
        return 0; // a code that names no channel count
    }
}

// A value that names neither a built-in space nor a listed data set, such as the separator or 0
// without any sets, counts as CMYK. 0 is returned for a data set without a "CS" entry, and callers
// treat it as "no colour space".
int MvwxCustomChartDlg::GetColorType()
{
    const int64_t value = GetChoiceValue(ID_CC_SPACE);
    if (value > 0) {
        const ColorSpaceEntry* entry = BuiltinSpace(value);
        return entry ? entry->type : 0;
    }
    const int64_t position = -value;
    if (position >= DataSetCount())
        return MvColorType::CMYK;
    // By position, not by path: a data set's name is a path with separators.
    const MvDataBase* set = mDataSets.GetSubDataBaseAt(static_cast<int>(position));
    return set ? set->GetInt("CS", 0) : 0;
}

MvString MvwxCustomChartDlg::GetColorSpaceName(int64_t value) const
{
    if (const ColorSpaceEntry* entry = BuiltinSpace(value))
        return Text(entry->key);
    return MvString::Format("%d Color", static_cast<int>(value - 6));
}

// Selects the entry with that value and then brings the ink limit controls in line, whichever
// choice was changed. Returns false and changes nothing when the value is not listed or the
// entries carry no values. Negative values are accepted for the colour space only, where they mean
// data sets.
bool MvwxCustomChartDlg::SelectChoiceValue(int id, int64_t value)
{
    wxChoice* choice = ChoiceOf(this, id);
    if (!choice || (value < 0 && id != ID_CC_SPACE) || !choice->HasClientUntypedData())
        return false;
    int found = wxNOT_FOUND;
    for (unsigned int i = 0; i < choice->GetCount() && found == wxNOT_FOUND; ++i)
        if (FromClientData(choice->GetClientData(i)) == value)
            found = static_cast<int>(i);
    if (found == wxNOT_FOUND)
        return false;
    choice->SetSelection(found);

    const int type = GetColorType();
    const int64_t mode = GetChoiceValue(ID_CC_MODE);
    // A total ink limit is offered from three channels on, but not for RGB nor for the
    // linearization, wedge and ink splitting modes.
    const bool applies = ChannelCount(type) >= 3 && type != MvColorType::RGB && mode != kModeLinearization
        && mode != kModeWedge && mode != kModeInkSplitting;
    UpdateInkLimit();
    wxWindow* limit = FindWindow(ID_CC_INK_LIMIT);
    if (!applies) {
        for (int hidden : {ID_CC_INK_LABEL, ID_CC_INK_LIMIT, ID_CC_INK_LOCK})
            if (wxWindow* window = FindWindow(hidden))
                window->Hide();
    } else if (limit && !limit->IsShown()) {
        // Reached only when the controls come back from being hidden, and they then start
        // unlocked. While they stay visible, the user's lock is left alone.
        if (wxWindow* label = FindWindow(ID_CC_INK_LABEL))
            label->Show();
        limit->Show();
        limit->Enable(false);
        if (mInkLock) {
            mInkLock->Show();
            mInkLock->SetValue(0);
        }
    }
    Layout();
    return true;
}

// Rebuilds the list for the current mode and tries to keep value selected. The mode has to be
// settled first, because the white ink spaces are listed for modes 0 to 2 only.
void MvwxCustomChartDlg::FillColorSpaceChoice(int64_t value)
{
    const int64_t mode = GetChoiceValue(ID_CC_MODE);
    if (mode == mLastMode && value == mLastSpace && HoldsValues(this, ID_CC_SPACE))
        return;
    wxChoice* choice = ChoiceOf(this, ID_CC_SPACE);
    if (!choice)
        return;
    choice->Clear();
    for (const ColorSpaceEntry& entry : kColorSpaces) {
        const bool whiteInk = entry.value == kCMYW || entry.value == kCMYKW;
        if (!whiteInk || (mode >= 0 && mode <= kModeProfileUpdate))
            AppendEntry(ID_CC_SPACE, Text(entry.key), entry.value);
    }
    const int sets = DataSetCount();
    if (sets > 0) {
        // One step beyond the last data set: two sets use 0 and -1, so the separator gets -2 and
        // cannot be mistaken for a set.
        mSeparator = -sets;
        AppendEntry(ID_CC_SPACE, kSeparatorText, mSeparator);
        for (int i = 0; i < sets; ++i)
            AppendEntry(ID_CC_SPACE, MvShortenPath(mDataSets.GetKeyAt(i), kShortNameLength), -i);
    }
    if (!SelectChoiceValue(ID_CC_SPACE, value)) {
        // The wanted value is gone, so the first data set is taken. With no sets this call selects
        // nothing, and the next GetChoiceValue picks the first entry, Gray. The new space is
        // applied here because the caller asked for a different one.
        SelectChoiceValue(ID_CC_SPACE, 0);
        ApplyColorSpace();
        ApplyModeAndSize();
    }
}

// Rebuilds the mode list for the current colour space. With a white ink only modes 0 to 2 are
// offered. For a data set this is read from the name of its last channel row, so
// SetDataSetChannels must have filled the rows before.
void MvwxCustomChartDlg::FillModeChoice(int64_t mode)
{
    const int64_t space = GetChoiceValue(ID_CC_SPACE);
    if (space == mLastSpace && mode == mLastMode && HoldsValues(this, ID_CC_MODE))
        return;
    wxChoice* choice = ChoiceOf(this, ID_CC_MODE);
    if (!choice)
        return;
    bool whiteLast = false;
    if (IsDataSetValue(space)) {
        const MvString last = mDataSetChannels > 0 ? mChannels->GetName(mDataSetChannels - 1) : MvString();
        whiteLast = last == "White";
    }
    const bool allModes = !whiteLast && space != kCMYW && space != kCMYKW;
    choice->Clear();
    for (const ModeEntry& entry : kModes)
        if (entry.value <= kModeProfileUpdate || allModes)
            AppendEntry(ID_CC_MODE, Text(entry.key), entry.value);
    // If the mode is no longer listed, nothing is selected and the next GetChoiceValue falls back
    // to the first entry, mode 0.
    SelectChoiceValue(ID_CC_MODE, mode);
}

// The same number can mean different sizes: in profile update mode the list is only Small (0) and
// Custom (1), elsewhere 1 is Medium. The size is translated using mLastMode, which still holds the
// previous mode because ApplyModeAndSize has not run yet.
void MvwxCustomChartDlg::FillSizeChoice(int64_t size)
{
    const int64_t mode = GetChoiceValue(ID_CC_MODE);
    if (mode == mLastMode && size == mLastSize && HoldsValues(this, ID_CC_SIZE))
        return;
    wxChoice* choice = ChoiceOf(this, ID_CC_SIZE);
    if (!choice)
        return;
    choice->Clear();
    if (mode == kModeProfileUpdate) {
        AppendEntry(ID_CC_SIZE, Text(kSizeKeys[kSmall]), 0);
        AppendEntry(ID_CC_SIZE, Text(kSizeKeys[kCustom]), 1);
        // Custom keeps its meaning under its new number 1. Any other size coming from another mode
        // becomes Small, so Medium, also 1, does not turn into Custom.
        if (size == kCustom)
            size = 1;
        else if (mLastMode != kModeProfileUpdate && size >= 0)
            size = 0;
    } else if (mode == kModeWedge) {
        for (int s : {kSmall, kMedium, kLarge})
            AppendEntry(ID_CC_SIZE, Text(kSizeKeys[s]), s);
        // The wedge mode has no Custom size, so that becomes Small. So does a 1 carried over from
        // another mode; while mLastMode is still negative, a Medium is kept.
        if (size == kCustom || (size == kMedium && mLastMode >= 0 && mLastMode != kModeWedge))
            size = kSmall;
    } else {
        for (int s : {kSmall, kMedium, kLarge, kCustom})
            AppendEntry(ID_CC_SIZE, Text(kSizeKeys[s]), s);
        // On leaving profile update mode, 1 meant Custom there and would otherwise be shown as
        // Medium.
        if (mLastMode == kModeProfileUpdate && size == 1)
            size = kCustom;
    }
    SelectChoiceValue(ID_CC_SIZE, size);
}

void MvwxCustomChartDlg::RefreshModeChoice()
{
    FillModeChoice(std::max<int64_t>(GetChoiceValue(ID_CC_MODE), 0));
}

// Follows the numbering of FillSizeChoice: 1 in profile update mode, never in wedge mode, kCustom
// in the others.
bool MvwxCustomChartDlg::IsCustomSelected()
{
    const int64_t mode = GetChoiceValue(ID_CC_MODE);
    const int64_t size = GetChoiceValue(ID_CC_SIZE);
    if (mode == kModeProfileUpdate)
        return size == 1;
    return mode != kModeWedge && size == kCustom;
}

// ---- Applying -------------------------------------------------------------------------

void MvwxCustomChartDlg::ApplyModeAndSize()
{
    const int64_t size = GetChoiceValue(ID_CC_SIZE);
    const int64_t mode = GetChoiceValue(ID_CC_MODE);
    const int64_t space = GetChoiceValue(ID_CC_SPACE);
    // Nothing is done when all three values are the ones applied last, so a patch count the user
    // typed is not overwritten by a repeated call.
    if (mode == mLastMode && size == mLastSize && space == mLastSpace)
        return;
    mLastMode = mode;
    mLastSize = size;
    mLastSpace = space;
    if (const ModeEntry* entry = Mode(mode))
        mModeInfo->SetInfoText(Text(entry->infoKey));
    auto* patches = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_CC_PATCHES));
    if (patches) {
        // Custom opens the field and leaves its number as a starting point. The other sizes put in
        // the table's count and close the field; a count of 0 leaves the old number standing.
        if (IsCustomSelected()) {
            patches->Enable(true);
        } else {
            const int count = MvCustomChartPatchCount(
                static_cast<int>(mode), static_cast<int>(size), ChannelCount(GetColorType()));
            if (count > 0)
                patches->SetValue(count);
            patches->Enable(false);
        }
    }
    Layout();
}

bool MvwxCustomChartDlg::IsInkLocked() const
{
    return mInkLock && mInkLock->GetValue() != 0;
}

// Each channel can add 100 percent, so CMYK allows 400 at most. With the lock closed the user's
// value is kept as far as the new maximum allows: 350 becomes 300 when the space changes to three
// channels. With the lock open the limit returns to the default, or to the maximum where that is
// lower.
void MvwxCustomChartDlg::UpdateInkLimit()
{
    auto* limit = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_CC_INK_LIMIT));
    if (!limit)
        return;
    const int most = 100 * ChannelCount(GetColorType());
    if (IsInkLocked()) {
        // The value is read before SetRange, which may itself move the field's value into the new
        // range.
        const int value = std::min(limit->GetValue(), most);
        limit->SetRange(mInkMinimum, std::max(most, mInkMinimum));
        limit->SetValue(std::max(value, mInkMinimum));
    } else {
        // Never below the field's minimum: a colour space without channels has no limit.
        const int value = std::max(std::min(most, kDefaultInkLimit), mInkMinimum);
        limit->SetRange(mInkMinimum, value);
        limit->SetValue(value);
    }
}

// Fills and shows the first count rows and closes all rows for editing, as these inks are given.
// Rows beyond count are not hidden here; ApplyColorSpace does that.
void MvwxCustomChartDlg::SetFixedChannels(int count, const char* const* names)
{
    MvwxColourTable& table = MvwxColorTable();
    mChannels->EnableAll(false);
    for (int i = 0; i < count; ++i) {
        mChannels->SetColour(i, LookupNamedColour(table, names[i]));
        mChannels->SetName(i, names[i]);
        mChannels->ShowChannel(i, true);
    }
}

// Brings the channel rows, the mode list, the data set notice and the dialog's size in line with
// the selected colour space. It does not touch mLastSpace, which therefore still names the
// previous space and serves as the way back when a data set cannot be used.
void MvwxCustomChartDlg::ApplyColorSpace()
{
    static constexpr const char* kGrayNames[] = {"Gray"};
    static constexpr const char* kRGBNames[] = {"Red", "Green", "Blue"};
    static constexpr const char* kCMYKNames[] = {"Cyan", "Magenta", "Yellow", "Black"};
    static constexpr const char* kCMYWNames[] = {"Cyan", "Magenta", "Yellow", "White"};
    static constexpr const char* kCMYKWNames[] = {"Cyan", "Magenta", "Yellow", "Black", "White"};
    static constexpr struct {
        int count;
        const char* const* names;
    } kFixed[] = {{1, kGrayNames}, {3, kRGBNames}, {4, kCMYKNames}, {4, kCMYWNames}, {5, kCMYKWNames}};

    if (GetColorType() != 0) {
        int64_t value = GetChoiceValue(ID_CC_SPACE);
        // GetColorType answers CMYK for a value that names nothing, so the choice is moved to CMYK
        // as well, to keep both in agreement.
        if (value <= 0 && !IsDataSetValue(value)) {
            SelectChoiceValue(ID_CC_SPACE, kCMYK);
            value = kCMYK;
        }
        wxWindow* choice = FindWindow(ID_CC_SPACE);
        if (choice)
            choice->UnsetToolTip();
        if (const ColorSpaceEntry* entry = BuiltinSpace(value)) {
            const int count = ChannelCount(entry->type);
            // The five fixed spaces have the values 1 to 5, so value - 1 indexes kFixed: CMYK+W,
            // 5, takes the last entry with five names. Higher values are the n-colour spaces,
            // whose rows stay editable.
            if (value <= kCMYKW) {
                SetFixedChannels(kFixed[value - 1].count, kFixed[value - 1].names);
            } else {
                const MvArray<MvString>& names = CreateDefaultChannelNames();
                mChannels->EnableAll(true);
                for (int j = 0; j < count && j < kCcChannelRows; ++j) {
                    mChannels->SetName(j, names[j]);
                    mChannels->SetColour(j, GetDefaultChannelColour(names, j));
                    mChannels->ShowChannel(j, true);
                }
            }
            RefreshModeChoice();
            for (int j = count; j < kCcChannelRows; ++j)
                mChannels->ShowChannel(j, false);
        } else if (IsDataSetValue(value)) {
            const int position = static_cast<int>(-value);
            const MvString name = mDataSets.GetKeyAt(position);
            if (!name.IsEmpty()) {
                const int index = DataIndexAt(position);
                // Returns to the space applied last and leaves the channel rows as they are. The
                // early return also skips the refill of the modes, which SetSetup has to make up
                // for.
                if (index < 0) {
                    MvwxMessageBox(this, Text("Could not find file %FILENAME%").Replace("%FILENAME%", name.c_str()),
                        Text("Error"), kErrorBoxStyle);
                    SelectChoiceValue(ID_CC_SPACE, mLastSpace);
                    return;
                }
                SendToolMessage(MvDkCustomChartDataSet, MvString::Format("DataIndex = %d", index));
                // Comes after the request because FillModeChoice looks at the channel names and
                // count that SetDataSetChannels takes from the reply.
                RefreshModeChoice();
                if (choice)
                    choice->SetToolTip(MvwxToWxString(name));
            }
        }
        mDataInfo->Show(IsDataSetSelected());
    }
    FitToContent();
    UpdateDCSSamples();
}

// Prepares one device colour per channel: sample i has channel i at its maximum, so for CMYK
// sample 1 has full magenta. Samples beyond the channel count get no channel set. Start sends and
// stores them, so this has to follow every change of the colour space.
void MvwxCustomChartDlg::UpdateDCSSamples()
{
    const int type = GetColorType();
    if (type == 0)
        return;
    const int count = ChannelCount(type);
    for (int i = 0; i < kDCSSampleCount; ++i) {
        MvVector sample(count, type);
        if (i < count)
            sample[i] = MvColors::GetChannelMax(type, i);
        mDCSSamples[i] = sample;
    }
}

// ---- Messages -----------------------------------------------------------------------

void MvwxCustomChartDlg::HandleMessage(const MvAppMessage& message)
{
    // An MvError from a malformed message is logged and goes no further, and the message counts as
    // handled. Other message ids are left to the base class outside this block.
    try {
        switch (message.Id) {
        case MvDkChartSetup:
            SetSetup(message.Text);
            return;
        case MvDkCustomChartDataSet:
            SetDataSetChannels(message.Text);
            return;
        case MvDkCustomChartColorGroups: {
            MvDataBase groups;
            groups.Parse(message.Text);
            if (mColorMenu)
                mColorMenu->AddColorGroups(groups);
            return;
        }
        default:
            break;
        }
    } catch (const MvError& error) {
        DebugPrintf(0, "MvwxCustomChartDlg: message %d: %s\n", message.Id, error.GetText().c_str());
        return;
    }
    MvwxToolDlg::HandleMessage(message);
}

// Fills the dialog for the first time. An empty text means the library has nothing to give, and
// the recent samples and names come from the preferences; otherwise the record brings the initial
// channels and the list of data sets.
void MvwxCustomChartDlg::SetSetup(const MvString& text)
{
    MvwxPrefs prefs;
    if (text.IsEmpty()) {
        // The mode goes first, because FillColorSpaceChoice decides by it whether the white ink
        // spaces are listed.
        FillModeChoice(prefs.GetInt(kModeKey, 0));
        FillColorSpaceChoice(prefs.GetInt(kSpaceKey, 0));
        const int count = std::min(ChannelCount(GetColorType()), kCcChannelRows);
        for (int i = 0; i < count; ++i) {
            const MvVector sample = StoredSample(prefs.GetString(MvString::Format(kRecentSamplesKey, i), MvString()));
            MvString name = prefs.GetString(MvString::Format(kRecentNamesKey, i), MvString());
            // A sample stored without a name is named after its hue.
            if (name.IsEmpty())
                name = MvColors::GetHueName(sample);
            mChannels->SetName(i, name);
            if (MvwxCustomChartPanel* row = mChannels->GetRow(i))
                row->SetColorValue(sample);
        }
    } else {
        MvDataBase record;
        record.Parse(text);
        if (const MvDataBase* initial = record.GetSubDataBase("InitVals")) {
            const int count = std::min(initial->GetCount(), kCcChannelRows);
            for (int i = 0; i < count; ++i) {
                const MvString rgbText = initial->GetString(MvString::Format("%d/RGB", i), MvString());
                // The name is set ahead of the colour, so a colour that does not read costs the
                // row only its colour.
                mChannels->SetName(i, initial->GetString(MvString::Format("%d/Name", i), MvString()));
                try {
                    MvVector rgb = MvColors::ColorFromString(MvColorType::RGB, rgbText, true);
                    MvColors::ClipToColorRange(rgb, 0.0);
                    if (MvwxCustomChartPanel* row = mChannels->GetRow(i))
                        row->SetColorValue(rgb);
                } catch (const MvError& error) {
                    DebugPrintf(0, "MvwxCustomChartDlg: initial colour %d: %s\n", i, error.GetText().c_str());
                }
            }
        }
        // The list is replaced as a whole, and a record without "MFiles" empties it. This has to
        // happen before the colour space choice is filled, which reads it.
        mDataSets = MvDataBase();
        if (const MvDataBase* files = record.GetSubDataBase("MFiles"))
            mDataSets = *files;
        FillColorSpaceChoice(prefs.GetInt(kSpaceKey, 0));
    }
    ApplyColorSpace();
    // A data set that cannot be found stops the colour space before it refills the
    // modes; the layout's value-less entries would stay.
    if (!HoldsValues(this, ID_CC_MODE))
        RefreshModeChoice();
    FillSizeChoice(prefs.GetInt(kSizeKey, 0));
    // Last, because it overwrites the state that the fills above compare with.
    ApplyModeAndSize();
}

// The record has one entry per channel, with the keys "0", "1" and so on. Rows without an entry
// are hidden. "Lab" is preferred to "RGB", and a colour that does not read still leaves the row
// visible with its name.
void MvwxCustomChartDlg::SetDataSetChannels(const MvString& text)
{
    MvDataBase record;
    record.Parse(text);
    mChannels->EnableAll(false);
    const int count = record.GetCount();
    for (int i = 0; i < kCcChannelRows; ++i) {
        if (i >= count) {
            mChannels->ShowChannel(i, false);
            continue;
        }
        mChannels->SetName(i, record.GetString(MvString::Format("%d/Name", i), MvString()));
        MvString colour = record.GetString(MvString::Format("%d/Lab", i), MvString());
        if (colour.IsEmpty()) {
            // "RGB" holds three numbers without a type name: read them as RGB, not Lab.
            colour = record.GetString(MvString::Format("%d/RGB", i), MvString());
            if (!colour.IsEmpty() && MvColors::ParseColorType(colour) == 0)
                colour += " RGB";
        }
        try {
            mChannels->SetColorText(i, colour);
        } catch (const MvError& error) {
            DebugPrintf(0, "MvwxCustomChartDlg: channel %d colour: %s\n", i, error.GetText().c_str());
        }
        mChannels->ShowChannel(i, true);
    }
    mDataSetChannels = count;
}

// ---- Events -------------------------------------------------------------------------

void MvwxCustomChartDlg::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    Guarded([&] {
        switch (id) {
        case ID_TOOL_START:
            Start();
            return;
        case ID_TOOL_CANCEL:
            CancelTool();
            return;
        case ID_CC_SPACE:
            // The separator is an ordinary entry to the control, so picking it is undone by going
            // back to the space applied last.
            if (mSeparator < 0 && GetChoiceValue(ID_CC_SPACE) == mSeparator)
                SelectChoiceValue(ID_CC_SPACE, mLastSpace);
            // The order matters. Applying the space can change the mode, and the list of spaces
            // depends on the mode: a data set ending in "White" chosen in linearization mode drops
            // that mode, mode 0 takes over, and the refill lists CMY+W and CMYK+W again. The sizes
            // depend on the new mode, and ApplyModeAndSize records the result last.
            ApplyColorSpace();
            FillColorSpaceChoice(GetChoiceValue(ID_CC_SPACE));
            FillSizeChoice(std::max<int64_t>(GetChoiceValue(ID_CC_SIZE), 0));
            ApplyModeAndSize();
            return;
        case ID_CC_MODE:
            // Refilling with the same value also updates the ink limit controls, since
            // SelectChoiceValue does that for the new mode.
            FillColorSpaceChoice(GetChoiceValue(ID_CC_SPACE));
            FillSizeChoice(std::max<int64_t>(GetChoiceValue(ID_CC_SIZE), 0));
            ApplyModeAndSize();
            return;
        case ID_CC_SIZE:
            ApplyModeAndSize();
            return;
        case ID_CC_INK_LOCK:
            // Opening the lock disables the field, and UpdateInkLimit then puts the default limit
            // back.
            MvwxControlAccessor(this, ID_CC_INK_LIMIT).Enable(IsInkLocked());
            UpdateInkLimit();
            return;
        default:
            break;
        }
        const int row = mChannels->IndexOfId(id);
        // Not a control of a channel row either, so the event is passed on to other handlers.
        if (row < 0) {
            event.Skip();
            return;
        }
        // Remembered for OnColorMenu, whose event carries only the menu id and not the row.
        mCurrentChannel = row;
        // Other events from a row only make it the current one; for a button, the event's integer
        // tells which of the row's buttons was pressed.
        if (event.GetEventType() != wxEVT_BUTTON)
            return;
        if (event.GetInt() == ID_CC_ROW_COLOR && mColorMenu && mColorMenu->GetMenu())
            MvwxDorvikPopupMenu(this, mColorMenu->GetMenu());
        else if (event.GetInt() == ID_CC_ROW_RENAME)
            EditChannelName(row);
    });
}

void MvwxCustomChartDlg::EditChannelName(int index)
{
    MvwxEditPrimaryNameDlg names(this, mChannels->GetName(index), WxText("EditChannelNameTitle"));
    // Any other way of leaving the dialog keeps the old name.
    if (names.ShowModal() == ID_TOOL_START)
        mChannels->SetName(index, names.GetEnteredName());
}

void MvwxCustomChartDlg::OnColorMenu(wxCommandEvent& event)
{
    if (!mColorMenu)
        return;
    try {
        const MvDataBase selection = mColorMenu->GetSelection(event.GetId());
        // An id with no usable colour gives an empty record, and the row then keeps both name and
        // colour.
        if (selection.GetCount() == 0)
            return;
        mChannels->SetName(mCurrentChannel, selection.GetString("Name", MvString()));
        mChannels->SetColorText(mCurrentChannel, selection.GetString("Color", MvString()));
    } catch (const MvError& error) {
        // The name is taken; a colour that does not read leaves the row's colour.
        DebugPrintf(0, "MvwxCustomChartDlg: colour menu %d: %s\n", event.GetId(), error.GetText().c_str());
    }
}

void MvwxCustomChartDlg::OnPatchCount(wxSpinEvent& event)
{
    MvwxControlAccessor(this, ID_TOOL_START).Enable(event.GetPosition() > 0);
}

// Collects the chart's description from the controls, stores the choices for the next time, sends
// the record to the library and ends the dialog. The mode is written twice with different meaning:
// the record may carry the white ink mode, the preferences keep the entry of the mode list.
void MvwxCustomChartDlg::Start()
{
    const int type = GetColorType();
    const int64_t mode = GetChoiceValue(ID_CC_MODE);
    const int64_t size = GetChoiceValue(ID_CC_SIZE);
    const int64_t space = GetChoiceValue(ID_CC_SPACE);
    const int channels = ChannelCount(type);
    auto* patchField = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_CC_PATCHES));
    const int patches = patchField ? patchField->GetValue() : 0;
    const MvString patchText = patchField ? MvwxToMvString(patchField->GetTextValue()) : MvString();
    auto* limit = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_CC_INK_LIMIT));

    MvDataBase record;
    record.SetInt("ColorSpace", type);
    record.SetString("MinPatches", patchText);
    // For the white ink spaces the mode carries what "ColorSpace" cannot, since CMY+W and "4
    // Color" have the same type.
    record.SetInt("Mode", space == kCMYW || space == kCMYKW ? kWhiteInkMode : static_cast<int>(mode));
    // Redundant patches are added for the two profiling modes once the count reaches the Medium
    // size, for CMYK in mode 0 from 900 patches on. The last test rules out channel counts the
    // table does not cover: their 0 would be reached by every patch count.
    const bool redundancies = channels >= 2 && (mode == 0 || mode == 1)
        && patches >= MvCustomChartPatchCount(static_cast<int>(mode), kMedium, channels)
        && MvCustomChartPatchCount(static_cast<int>(mode), kMedium, channels) > 0;
    record.SetBool("AddRedundancies", redundancies);
    // A closed lock counts only while its button is visible; where the limit does not apply, the
    // default is sent whatever the hidden field holds.
    const bool locked = mInkLock && mInkLock->IsShown() && IsInkLocked();
    record.SetInt("InkLimit", locked && limit ? limit->GetValue() : kDefaultInkLimit);

    MvwxPrefs prefs;
    // The colour types from RGB on and every listed data set are kept; Gray (1) only
    // while it also names a listed data set (two or more listed); anything else stands
    // for CMYK.
    const bool keep = (space > kGray && space <= kLastNColor) || std::llabs(space) < DataSetCount();
    prefs.SetInt(kSpaceKey, keep ? static_cast<int>(space) : kCMYK);
    prefs.SetString(kMinPatchesKey, record.GetString("MinPatches", MvString()));
    prefs.SetInt(kModeKey, static_cast<int>(mode));
    prefs.SetInt(kSizeKey, static_cast<int>(size));

    // The library's own index of the data set, or -1 for a built-in space.
    record.SetInt("DataIndex", space < 1 ? DataIndexAt(static_cast<int>(-space)) : -1);
    MvDataBase samples;
    MvDataBase dcsSamples;
    MvDataBase names;
    // Key i is the same channel in all three records. Each value is also stored under the recent
    // keys, where SetSetup looks for the samples and names.
    for (int i = 0; i < channels && i < kDCSSampleCount; ++i) {
        const MvString key = MvString::Format("%d", i);
        const MvwxCustomChartPanel* row = mChannels->GetRow(i);
        const MvString sample = MvwxFormatChannelColour(row ? row->GetColorValue() : MvVector());
        samples.SetString(key, sample);
        prefs.SetString(MvString::Format(kRecentSamplesKey, i), sample);
        const MvString dcs = MvwxFormatChannelColour(mDCSSamples[i]);
        dcsSamples.SetString(key, dcs);
        prefs.SetString(MvString(kRecentKey) + kDCSSamplesPart + key, dcs);
        const MvString name = mChannels->GetName(i);
        names.SetString(key, name);
        prefs.SetString(MvString::Format(kRecentNamesKey, i), name);
    }
    // The three records travel as text inside the main record, so its own level stays a flat list
    // of entries.
    record.SetString("CIESamples", samples.ToString());
    record.SetString("DCSSamples", dcsSamples.ToString());
    record.SetString("ColorNames", names.ToString());

    // The controls have been read by now; disabling them before sending keeps the user from
    // changing or starting anything while the library takes the record.
    DisableControls();
    SendToolMessage(MvDkCustomChart, record.ToString());
    Cancel();
}
