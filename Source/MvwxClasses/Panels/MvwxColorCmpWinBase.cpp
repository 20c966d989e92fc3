/*
 * Carries changes between the comparison controls and the library as messages. OnCommand turns a
 * change in a control into a message, and HandleMessage writes what comes back into the controls
 * and panes, partly under the same ids. The constructor runs CreateControls first, because the key
 * bindings work on the pane pointers filled there. A threshold exists twice, as slider position
 * and as text, and ValueToSliderPos and SliderPosToValue convert between the two. A missing pane
 * is tolerated: its pointer stays null and its share of a message is skipped.
 */
#include "MvwxClasses/Panels/MvwxColorCmpWinBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"

namespace {
// One key for three places: the constructor's request, the message the check box sends and the
// name SetChildGeometry tests. They must stay equal.
constexpr const char* kPaneModeKey = "ComparePaneMode";
// Message 3's Param that tells whether sorting is available.
constexpr int kParamSortAvailable = 3054;
// 3038's Param2 that disables the compare options.
constexpr int kOptionsDisabled = -2;
constexpr int kParamDifferences = 1, kParamCompareMode = 2;
constexpr int kInfoFontPoints = 8;
// The reference and sample grids are centred.
constexpr int kSelectPaneFlags = kMvPatchCentred;
constexpr int kSashMinimum = 50, kSashPosition = 50;
// wxWidgets gives the first pane this share of a resize: 100 more pixels add 30 to it and 70 to
// the second.
constexpr double kSashGravity = 0.3;
// Light grey behind the library's graph.
constexpr int kGraphGrey = 242, kGraphOpacity = 255;

// The bits of the colour-group check boxes 10045 to 10057, as the library reads them.
constexpr uint32_t kGroupBits[] = {0x100, 0x4000, 0x800, 0x1, 0x4, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000,
    0x100000, 0x200000, 0x20};
// OnCommand indexes the table with the id minus the first id, so an id without an entry would read
// past the end.
static_assert(std::size(kGroupBits) == ID_CMP_GROUP_LAST - ID_CMP_GROUP_FIRST + 1);

// The decade scale: 0.01 per step below position 11, then nine steps per decade.
constexpr double kFirstStep = 0.01;
constexpr int kStepsPerDecade = 9;
// Absorbs the rounding of value / step, so 0.3 / 0.1 (2.9999999999999996) counts as 3.
constexpr double kQuotientTolerance = 1e-9;

MvString Localised(const char* text) { return MvLanguage::Get()->GetString(text, text); }
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxColorCmpWinBase, MvwxFrame)
    EVT_CHOICE(ID_CMP_REF_CHOICE, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_CHOICE(ID_CMP_SAMPLE_CHOICE, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_CHOICE(ID_CMP_MODE, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_CHECKBOX(wxID_ANY, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_SLIDER(ID_CMP_FROM_SLIDER, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_TEXT(ID_CMP_FROM_TEXT, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_SLIDER(ID_CMP_TO_SLIDER, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_TEXT(ID_CMP_TO_TEXT, MvwxColorCmpWinBase::OnCommandEvent)
    EVT_LEAVE_WINDOW(MvwxColorCmpWinBase::OnLeaveEvent)
wxEND_EVENT_TABLE()
// clang-format on

MvwxColorCmpWinBase::MvwxColorCmpWinBase(wxWindow* parent, uint64_t commId, long style) :
    MvwxFrame(commId, parent, wxID_ANY, MvwxToWxString(Localised("Color Comparison")), wxDefaultPosition,
        wxDefaultSize, style, "frame")
{
    // CreateControls is virtual, but a call from a constructor runs this class's version, so an
    // override in a derived window is not reached here. It has to come first: the lookups and
    // bindings below need the controls.
    CreateControls(parent, commId, style);
    MvwxSetFixedFont(FindWindow(ID_CMP_INFO), kInfoFontPoints);
    MvwxSetFixedFont(FindWindow(ID_CMP_STATISTIC), kInfoFontPoints);
    if (auto* statistic = dynamic_cast<wxTextCtrl*>(FindWindow(ID_CMP_STATISTIC)))
        statistic->SetEditable(false);
    // Messages addressed to the window must not reach the graph: the window feeds it 3034.
    mGraphPane = dynamic_cast<MvwxGraphPane*>(FindWindow(ID_CMP_GRAPH));
    if (mGraphPane)
        mGraphPane->CommId = ~uint64_t(0);
    BindPaneKey(mComparePane);
    BindPaneKey(mReferencePane);
    BindPaneKey(mSamplePane);
    BindPaneKey(FindWindow(ID_CMP_SWATCH));
    if (auto* book = dynamic_cast<wxNotebook*>(FindWindow(ID_CMP_NOTEBOOK))) {
        BindPaneKey(book);
        if (book->GetPageCount() > 0)
            BindPaneKey(book->GetPage(0));
    }
    SendToApp(MvAppMessage(MvGUISettings, CommId, 1, kPaneModeKey, 0));
}

// The child windows outlive this body, since wxWidgets destroys them in its own base destructor.
// Unbinding keeps a late key event from reaching a half-destroyed window. The list holds plain
// pointers, so its windows must still exist here.
MvwxColorCmpWinBase::~MvwxColorCmpWinBase()
{
    for (wxWindow* window : mKeyWindows)
        window->Unbind(wxEVT_KEY_DOWN, &MvwxColorCmpWinBase::OnPaneKey, this);
}

// Binds a window once: the list is searched first, since a second binding could run OnPaneKey
// twice for one key. Null is accepted, so callers pass FindWindow results and splitter halves
// unchecked.
void MvwxColorCmpWinBase::BindPaneKey(wxWindow* window)
{
    if (!window || std::find(mKeyWindows.begin(), mKeyWindows.end(), window) != mKeyWindows.end())
        return;
    window->Bind(wxEVT_KEY_DOWN, &MvwxColorCmpWinBase::OnPaneKey, this);
    mKeyWindows.push_back(window);
}

void MvwxColorCmpWinBase::CreateControls(wxWindow* /*parent*/, uint64_t commId, long /*style*/)
{
    wxSizer* top = ColorCmpSplitterFunc(this, false, false);
    // The derived window shows the extra boxes it uses one by one.
    if (gCmpColorsRightSizer && gCmpExtraChecksSizer)
        gCmpColorsRightSizer->Hide(gCmpExtraChecksSizer);

    mComparePane = dynamic_cast<MvwxCmpColorPatchesPane*>(FindWindow(ID_CMP_PANE));
    mReferencePane = dynamic_cast<MvwxColorPatchesPane*>(FindWindow(ID_CMP_REF_PANE));
    mSamplePane = dynamic_cast<MvwxColorPatchesPane*>(FindWindow(ID_CMP_SAMPLE_PANE));
    if (mComparePane) {
        mComparePane->CommId = commId;
        mComparePane->SetSwatchId(ID_CMP_SWATCH);
    }
    if (mReferencePane)
        mReferencePane->SetFlags(kSelectPaneFlags);
    if (mSamplePane)
        mSamplePane->SetFlags(kSelectPaneFlags);

    MvwxSetFileDropTarget(FindWindow(ID_CMP_REF_CHOICE), MvOpen, commId, 0, 0);
    MvwxSetFileDropTarget(mReferencePane, MvOpen, commId, 0, 0);
    MvwxSetFileDropTarget(FindWindow(ID_CMP_SAMPLE_CHOICE), MvColorOpenCmpFile, commId, 0, 0);
    MvwxSetFileDropTarget(mSamplePane, MvColorOpenCmpFile, commId, 0, 0);

    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(FindWindow(ID_CMP_SPLITTER))) {
        splitter->SetMinimumPaneSize(kSashMinimum);
        splitter->SetSashGravity(kSashGravity);
        splitter->SetSashPosition(kSashPosition, true);
        BindPaneKey(splitter);
        BindPaneKey(splitter->GetWindow1());
        BindPaneKey(splitter->GetWindow2());
    }
    if (top) {
        SetSizer(top, true);
        top->SetSizeHints(this);
    }
}

void MvwxColorCmpWinBase::SetCommId(uint64_t id)
{
    CommId = id;
    if (mComparePane)
        mComparePane->CommId = id;
}

// Any mode but 0 ticks the box. The setting is not sent from here; the check box branch of
// OnCommand does that before it calls this.
void MvwxColorCmpWinBase::SetPaneMode(int mode)
{
    if (mComparePane)
        mComparePane->SetDisplayMode(mode);
    MvwxControlAccessor(this, ID_CMP_FIT_WIDTH).SetBool(mode != 0);
}

void MvwxColorCmpWinBase::SetChildGeometry(const MvString& name, const MvString& value)
{
    // A number other than 0 becomes mode 3, so the 1 that stands for a ticked box in the settings
    // is not itself a display mode.
    if (name == kPaneModeKey)
        SetPaneMode(value.ToInt() != 0 ? 3 : 0);
    MvwxFrame::SetChildGeometry(name, value);
}

int MvwxColorCmpWinBase::ValueToSliderPos(double value)
{
    double step = kFirstStep;
    int position = 0;
    while (value / step > 10.0 + kQuotientTolerance && position < kCmpSliderPositions) {
        step *= 10.0;
        position += kStepsPerDecade;
    }
    const double quotient = value / step + kQuotientTolerance;
    position += quotient > 0 ? static_cast<int>(quotient) : 0;
    // The last decade can run past the scale: 5000 stops at step 1000 and position 45, and adding
    // 5 makes 50, which is cut to 46.
    return std::clamp(position, 0, kCmpSliderPositions - 1);
}

double MvwxColorCmpWinBase::SliderPosToValue(int position)
{
    if (position <= 10)
        return position * kFirstStep;
    const int decade = (position - 11) / kStepsPerDecade + 1;
    return (position - kStepsPerDecade * decade) * kFirstStep * std::pow(10.0, decade);
}

MvString MvwxColorCmpWinBase::FormatThreshold(double value)
{
    // "%g" without the locale's decimal separator.
    char text[32];
    // Six significant digits drop the rounding of the decade arithmetic, so 0.30000000000000004
    // shows as 0.3. to_chars writes no terminator; the size passed leaves one byte for it.
    const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 6);
    *result.ptr = '\0';
    return MvString(text);
}

// The position is read from the control, not from the event, and the formatted value is what goes
// out, so the library gets just what the field shows.
void MvwxColorCmpWinBase::ThresholdMoved(int sliderId, int textId, int param)
{
    const MvString text = FormatThreshold(SliderPosToValue(MvwxControlAccessor(this, sliderId).GetInt()));
    // Shown without a change event: one move sends one 3037.
    MvwxControlAccessor(this, textId).ChangeValue(text);
    SendToApp(MvAppMessage(MvColorCmpMark, CommId, uint64_t(param), text, 0));
}

void MvwxColorCmpWinBase::ThresholdTyped(const wxString& typed, int sliderId, int param)
{
    const MvString text = MvwxToMvString(typed);
    MvwxControlAccessor(this, sliderId).SetInt(ValueToSliderPos(text.ToDouble()));
    SendToApp(MvAppMessage(MvColorCmpMark, CommId, uint64_t(param), text, 0));
}

// The event table enters through OnCommandEvent, which calls this virtual, so an override in a
// derived window sees the events first.
void MvwxColorCmpWinBase::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const bool ticked = event.GetInt() != 0;
    switch (id) {
    case ID_CMP_REF_CHOICE:
    case ID_CMP_SAMPLE_CHOICE:
        SendToApp(MvAppMessage(id == ID_CMP_REF_CHOICE ? MvColorCmpSetRefData : MvColorCmpSetCmpData, CommId,
            uint64_t(int64_t(event.GetSelection())), MvString(), 0));
        return;
    case ID_CMP_MODE:
        SendToApp(MvAppMessage(MvColorCmpOptions, CommId, kParamCompareMode, MvwxToMvString(event.GetString()),
            uint64_t(int64_t(event.GetSelection()))));
        return;
    case ID_CMP_DIFFERENCES:
        SendToApp(MvAppMessage(MvColorCmpOptions, CommId, ticked ? 1 : 0, MvString(), 0));
        return;
    case ID_CMP_FIT_WIDTH:
        SendToApp(MvAppMessage(MvGUISettings, 0, 0, MvString(kPaneModeKey) + (ticked ? " 1" : " 0"), 0));
        SetPaneMode(ticked ? 3 : 0);
        return;
    case ID_CMP_FROM_SLIDER:
        ThresholdMoved(ID_CMP_FROM_SLIDER, ID_CMP_FROM_TEXT, 0);
        return;
    case ID_CMP_FROM_TEXT:
        ThresholdTyped(event.GetString(), ID_CMP_FROM_SLIDER, 0);
        return;
    case ID_CMP_TO_SLIDER:
        ThresholdMoved(ID_CMP_TO_SLIDER, ID_CMP_TO_TEXT, 1);
        return;
    case ID_CMP_TO_TEXT:
        ThresholdTyped(event.GetString(), ID_CMP_TO_SLIDER, 1);
        return;
    case ID_CMP_SORT:
        SendToApp(MvAppMessage(MvDorvikSort, CommId, ticked ? 1 : 0, MvString(), 0));
        return;
    default:
        break;
    }
    if (id >= ID_CMP_GROUP_FIRST && id <= ID_CMP_GROUP_LAST) {
        // The bits gather in mGroupFlags and the whole set is sent each time. Ticking 10046 and
        // then 10045 sends 0x4000 and then 0x4100.
        const uint32_t bit = kGroupBits[id - ID_CMP_GROUP_FIRST];
        mGroupFlags = ticked ? (mGroupFlags | bit) : (mGroupFlags & ~bit);
        SendToApp(MvAppMessage(MvColorCmpGroupFlags, CommId, mGroupFlags, MvString(), mExtraGroupMask));
        return;
    }
    MvwxFrame::OnCommand(event);
}

void MvwxColorCmpWinBase::OnPaneKey(wxKeyEvent& event)
{
    if (!mComparePane) {
        event.Skip();
        return;
    }
    // Called directly, so the pane handles the key without having focus. The skip flag tells
    // whether it used the key: left unset, the key was consumed and the box is ticked.
    mComparePane->OnKeyDown(event);
    if (!event.GetSkipped())
        MvwxControlAccessor(this, ID_CMP_FIT_WIDTH).SetBool(true);
}

void MvwxColorCmpWinBase::OnLeaveWindow(wxMouseEvent& event)
{
    if (!event.AltDown())
        SendToApp(MvAppMessage(MvColorSelection, CommId, uint64_t(int64_t(-1)), MvString(), 0));
}

// A disabling message changes no values, as its Param is not read. Any other one enables all six
// controls again, even with a Param that matches neither branch.
void MvwxColorCmpWinBase::HandleOptions(const MvAppMessage& message)
{
    const bool enable = message.GetParam2Int() != kOptionsDisabled;
    if (enable) {
        const int param = message.GetParamInt();
        if (param == 0 || param == kParamDifferences)
            MvwxControlAccessor(this, ID_CMP_DIFFERENCES).SetBool(param == kParamDifferences);
        else if (param == kParamCompareMode)
            MvwxControlAccessor(this, ID_CMP_MODE).SetItemString(message.GetParam2Int(), message.Text);
    }
    for (int id : {ID_CMP_MODE, ID_CMP_DIFFERENCES, ID_CMP_FROM_SLIDER, ID_CMP_TO_SLIDER, ID_CMP_FROM_TEXT,
             ID_CMP_TO_TEXT})
        MvwxControlAccessor(this, id).Enable(enable);
}

void MvwxColorCmpWinBase::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvSupportsCommand:
        if (message.GetParamInt() == kParamSortAvailable)
            MvwxControlAccessor(this, ID_CMP_SORT).Enable(message.Text.ToBool());
        return;
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
        return; // no boxes over the comparison
    // The reference data also forms the base of the comparison grid; the sample adds only second
    // colours there, and the difference data only override colours.
    case MvColorSetData:
        if (mReferencePane)
            mReferencePane->SetPatchData(message.Text, message.GetParamInt());
        if (mComparePane)
            mComparePane->SetPatchData(message.Text, message.GetParamInt());
        return;
    case MvColorSetInfo:
        MvwxControlAccessor(this, ID_CMP_INFO).SetText(message.Text);
        return;
    case MvColorSetCmpData:
        if (mSamplePane)
            mSamplePane->SetPatchData(message.Text, message.GetParamInt());
        if (mComparePane)
            mComparePane->SetSecondColours(message.Text);
        return;
    case MvColorSetDiffData:
        if (mComparePane)
            mComparePane->SetOverrideColours(message.Text);
        return;
    case MvColorCmpStatistics:
        if (message.GetParamInt() == 0) {
            MvwxControlAccessor(this, ID_CMP_STATISTIC).ChangeValue(message.Text);
        } else if (message.GetParamInt() == 1 && mGraphPane) {
            mGraphPane->SetBackgroundColour(kGraphGrey, kGraphGrey, kGraphGrey, kGraphOpacity);
            mGraphPane->AddCommand(message.Text);
            mGraphPane->Redraw();
        }
        return;
    case MvColorCmpSetRefData:
    case MvColorCmpSetCmpData:
        MvwxControlAccessor(this, message.Id == MvColorCmpSetRefData ? ID_CMP_REF_CHOICE : ID_CMP_SAMPLE_CHOICE)
            .SetItemString(message.GetParamInt(), message.Text);
        return;
    case MvColorCmpMark: {
        const int param = message.GetParamInt();
        if (param != 0 && param != 1)
            return;
        // Set without events: the library's value is not sent back to it.
        MvwxControlAccessor(this, param == 0 ? ID_CMP_FROM_SLIDER : ID_CMP_TO_SLIDER)
            .SetInt(ValueToSliderPos(message.Text.ToDouble()));
        MvwxControlAccessor(this, param == 0 ? ID_CMP_FROM_TEXT : ID_CMP_TO_TEXT).ChangeValue(message.Text);
        return;
    }
    case MvColorCmpOptions:
        HandleOptions(message);
        return;
    default:
        MvwxFrame::HandleMessage(message);
    }
}
