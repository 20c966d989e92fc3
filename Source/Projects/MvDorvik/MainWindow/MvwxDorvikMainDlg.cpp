/*
 * Builds and runs a wxWidgets main frame whose splitter holds an info panel and data list above a
 * history list, and links it to the application through messages. The constructor sets up the
 * controls first, then localises them, fits the minimum size and restores the saved layout,
 * because each step depends on the one before. Later work is driven by events: size events share
 * out the column widths and refresh the info line, and idle passes complete a pending row
 * activation in the view window. The view and compare windows are held as plain pointers owned
 * elsewhere, so they are checked for life before use.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"

#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikToolPanel.h"
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCompanions.h"

namespace {

constexpr int kMainWidth = 1024;
constexpr int kMainHeight = 768;
// OnSize restarts this one-shot timer, so during a drag it fires only after the column work has
// paused for 200 ms.
constexpr int kColumnTimerMs = 200;
// Sizes both column tables and bounds the loops over them. Column 0 is the elastic one: OnSize
// gives it whatever width columns 1 to 3 leave.
constexpr int kColumnCount = 4;
// Captions (string keys) and start widths of the data list's columns.
constexpr const char* kColumnKeys[kColumnCount] = {"Measurement files", "Patches", "DCS", "CIE"};
constexpr int kColumnWidths[kColumnCount] = {200, 60, 60, 60};
// The captions under the lists and the icons they stand beside.
constexpr std::pair<int, int> kCaptionButtons[] = {{ID_DORVIK_COMPARE_LBL, ID_DORVIK_COMPARE},
    {ID_DORVIK_VIEW_LBL, ID_DORVIK_VIEW}, {ID_DORVIK_EVALUATE_LBL, ID_DORVIK_EVALUATE},
    {ID_DORVIK_SAVE_LOG_LBL, ID_DORVIK_SAVE_LOG}};

MvString Text(const char* key, const char* defaultText, bool record = true)
{
    return MvLanguage::Get()->GetString(key, defaultText, record);
}

// Decides whether a stored companion pointer may still be used, and whether it is of the expected
// class according to its own Cast.
bool IsAlive(MvwxWinBase* window, const char* className)
{
    // The registry check comes first: only a registered endpoint may be called.
    if (!window || !IsCommObjectRegistered(window))
        return false;
    // wxWidgets can delete a top-level window some time after it was told to close. In that
    // interval the object still exists, but it counts as gone here.
    wxWindow* w = window->GetWindow();
    if (!w || w->IsBeingDeleted() || (wxTheApp && wxTheApp->IsScheduledForDestruction(w)))
        return false;
    return window->Cast(className) != nullptr;
}

void LocalizeChildControl(wxWindow* control)
{
    MvLanguage* strings = MvLanguage::Get();
    // The present label serves as both lookup key and default text. A second pass would therefore
    // look up the already translated text, so controls should still carry their original labels
    // when this runs.
    auto localized = [strings](const wxString& label) {
        const MvString key = MvwxToMvString(label);
        return MvwxToWxString(strings->GetString(key, key, false));
    };
    // ChangeValue, unlike SetValue, sends no text event, so localising does not look like typing
    // by the user.
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
        text->ChangeValue(localized(text->GetValue()));
    } else if (auto* box = dynamic_cast<wxRadioBox*>(control)) {
        for (unsigned i = 0; i < box->GetCount(); ++i)
            box->SetString(i, localized(box->GetString(i)));
    } else if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxButton*>(control)
        || dynamic_cast<wxCheckBox*>(control) || dynamic_cast<wxRadioButton*>(control)
        || dynamic_cast<wxStaticBox*>(control)) {
        control->SetLabel(localized(control->GetLabel()));
    }
}

// Recursion descends through splitter panes only. Another container is handed to
// LocalizeChildControl as a single control, so labels nested inside a plain child panel are not
// reached.
void LocalizeChildren(wxWindow* window)
{
    const wxWindowList children = window->GetChildren(); // a copy: labels may relayout
    for (wxWindow* child : children) {
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(child)) {
            // Either pane pointer can be null, for instance while the splitter is not split.
            if (splitter->GetWindow1())
                LocalizeChildren(splitter->GetWindow1());
            if (splitter->GetWindow2())
                LocalizeChildren(splitter->GetWindow2());
        } else {
            LocalizeChildControl(child);
        }
    }
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxDorvikMainDlg, MvwxFrame)
    EVT_MENU(MvHelpId, MvwxDorvikMainDlg::OnMainHelpCommand)
    EVT_BUTTON(MvHelpId, MvwxDorvikMainDlg::OnMainHelpCommand)
    EVT_MENU(wxID_ANY, MvwxDorvikMainDlg::OnMainMenuCommand)
    EVT_HYPERLINK(wxID_ANY, MvwxDorvikMainDlg::OnToolPanelLink)
    EVT_BUTTON(wxID_ANY, MvwxDorvikMainDlg::OnToolButton)
    EVT_CHECKBOX(wxID_ANY, MvwxDorvikMainDlg::OnToolButton)
    EVT_TOGGLEBUTTON(wxID_ANY, MvwxDorvikMainDlg::OnToolButton)
    EVT_LISTBOX(ID_DORVIK_HISTORY_LIST, MvwxDorvikMainDlg::HistoryListEvent)
    EVT_LISTBOX_DCLICK(ID_DORVIK_HISTORY_LIST, MvwxDorvikMainDlg::HistoryListEvent)
    EVT_LIST_ITEM_SELECTED(ID_DORVIK_DATA_LIST, MvwxDorvikMainDlg::DataListSelectionChanged)
    EVT_LIST_ITEM_DESELECTED(ID_DORVIK_DATA_LIST, MvwxDorvikMainDlg::DataListSelectionChanged)
    EVT_LIST_ITEM_ACTIVATED(ID_DORVIK_DATA_LIST, MvwxDorvikMainDlg::DataListActivated)
    wx__DECLARE_EVT1(wxEVT_LIST_ITEM_RIGHT_CLICK, ID_DORVIK_DATA_LIST,
        wxCommandEventHandler(MvwxDorvikMainDlg::DataListRightClick))
    EVT_COMMAND_RIGHT_CLICK(ID_DORVIK_DATA_LIST, MvwxDorvikMainDlg::DataListRightClick)
    EVT_TIMER(wxID_ANY, MvwxDorvikMainDlg::DataListColumnTimer)
    EVT_ACTIVATE(MvwxDorvikMainDlg::OnMainActivate)
wxEND_EVENT_TABLE()
// clang-format on

MvwxDorvikMainDlg::MvwxDorvikMainDlg(wxWindow* parent, uint64_t commId) :
    MvwxFrame(commId, parent, wxID_ANY, MvwxToWxString(Text("Dorvik", "Dorvik")), wxDefaultPosition,
        wxSize(kMainWidth, kMainHeight), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER, "frame"),
    mToolMenu(std::make_unique<wxMenu>())
{
    // The event table accepts any timer id, so the id 0 given here needs no match elsewhere.
    mColumnTimer.SetOwner(this, 0);
    MvwxSetDoubleBuffered(this, true);
    MvwxAppData().SetInt("PredefinedDataMax", 100);

    // The frame is the parent of these panes and destroys them with itself. The members are plain
    // pointers and the destructor must not delete them.
    mTopBanner = new MvwxBannerTopPane(this, ID_DORVIK_TOP_BANNER);
    mBottomBanner = new MvwxBannerBottomPane(this, ID_DORVIK_BOTTOM_BANNER);
    mToolPanel = new MvwxDorvikToolPanel(this, ID_DORVIK_TOOL_PANEL);

    // SetActiveTarget returns the previous target and leaves its ownership to the caller, hence
    // the delete. From here on log output goes to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr());

    wxMenuBar* menuBar = CreateMenuBar();
    Bind(wxEVT_MENU_OPEN, &MvwxDorvikMainDlg::RecentMenuOpened, this);
    SetMenuBar(menuBar);

    // The lookups by id further down, for captions, splitter and lists, need the controls to
    // exist, so they must stay after this call.
    DorvikSkelFunc3(this, true, true);
    // A click on a caption beside its icon is a click on the icon.
    for (const auto& [caption, button] : kCaptionButtons)
        if (wxWindow* label = FindWindow(caption))
            label->Bind(wxEVT_LEFT_UP, [this, id = button](wxMouseEvent& event) {
                // The icon is looked up at the time of the click, not captured as a pointer. If it
                // is absent or of another type, the click does nothing more.
                if (auto* icon = dynamic_cast<MvwxCustomButton*>(FindWindow(id)))
                    icon->Press();
                event.Skip();
            });
    mViewSizer = gDorvikViewSizer;
    mCompareSizer = gDorvikCompareSizer;
    mSaveLogSizer = gDorvikSaveLogSizer;

    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(FindWindow(ID_DORVIK_SPLITTER))) {
        mSplitter = splitter;
        auto* lower = new wxPanel(
            splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        auto* upper = new wxPanel(
            splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        new MvwxDorvikInfoPanel(upper, ID_DORVIK_INFO_PANEL);
        DorvikLoadFunc3(upper, true, true);
        DorvikHistoryFunc(lower, true, true);
        upper->Fit();
        // A sash position of 0 asks wxWidgets for its default, half of the height.
        splitter->SplitHorizontally(upper, lower, 0);
    }
    if (GetSizer())
        SetMinSize(GetSizer()->ComputeFittingWindowSize(this));
    // A window takes ownership of its drop target, so the two lists cannot share one and each gets
    // a new object.
    if (auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST)))
        history->SetDropTarget(new FileDropTarget(this));
    if (auto* list = dynamic_cast<wxListView*>(FindWindow(ID_DORVIK_DATA_LIST))) {
        mDataList = list;
        for (int i = 0; i < kColumnCount; ++i)
            list->InsertColumn(i, MvwxToWxString(Text(kColumnKeys[i], kColumnKeys[i])));
        for (int i = 0; i < kColumnCount; ++i)
            list->SetColumnWidth(i, kColumnWidths[i]);
        list->SetDropTarget(new FileDropTarget(this));
        list->Bind(wxEVT_KEY_DOWN, &MvwxDorvikMainDlg::DataListKeyDown, this);
        // The rows take the clicks in a window of their own inside the list.
        for (wxWindow* child : list->GetChildren())
            child->Bind(wxEVT_LEFT_DOWN, &MvwxDorvikMainDlg::DataListLeftDown, this);
    }
    // Whether the library saves history logs does not change with the data sets: asked once.
    SendToApp(MvAppMessage(MvSupportsCommand, CommId, MvDorvikSaveHistoryLog, MvString(), 0));
    UpdateCommandStates();
    LocalizeWindow();
    SetUniqueName(kClassName);
    SetTitle(MvwxToWxString(Text("AppName", "AppName")));
    // Must follow the localisation, since translated labels change the fitting size, and it
    // replaces the provisional minimum set earlier.
    FitMinimumSize();
    RestoreLayout();
    SetIcon(MvDorvikGetFrameIcon());
    {
        // This dialog is never shown. It exists only to read the default dialog background, which
        // the frame then adopts, and it is destroyed at the end of the block.
        wxDialog probe(nullptr, wxID_ANY, wxString());
        SetBackgroundColour(probe.GetBackgroundColour());
    }
    FillToolMenu();
    SendToApp(MvAppMessage(MvDorvikPredefinedList, CommId, MvDorvikChartAppend, MvString(), 0));
}

MvwxDorvikMainDlg::~MvwxDorvikMainDlg()
{
    // The log window exports through its owner: it must not keep this one.
    MvwxDorvikLogDlg::ForgetOwner(this);
    delete mReadProgress;
    mColumnTimer.Stop();
    if (mDataList) {
        // The list and its children outlive this destructor body, as the base class destroys them
        // later. Unbinding keeps their events from reaching handlers of an object already partly
        // destroyed.
        mDataList->Unbind(wxEVT_KEY_DOWN, &MvwxDorvikMainDlg::DataListKeyDown, this);
        for (wxWindow* child : mDataList->GetChildren())
            child->Unbind(wxEVT_LEFT_DOWN, &MvwxDorvikMainDlg::DataListLeftDown, this);
    }
    UnregisterCommObject(this);
}

// The name is compared by content, not by address. The result points to the MvCommObject part, so
// a caller must turn the void pointer back into MvCommObject first; with several base classes, a
// direct cast to this class could give a wrong address.
void* MvwxDorvikMainDlg::Cast(const char* className)
{
    if (className && MvString(className) == kClassName)
        return static_cast<MvCommObject*>(this);
    return MvCommObject::Cast(className);
}

const char* MvwxDorvikMainDlg::GetClassName() const
{
    return kClassName;
}

// ---- Idle, size, info line ----

void MvwxDorvikMainDlg::OnInternalIdle()
{
    FinishPendingActivation();
    // The base's idle work stays (wxGTK sizes and focuses windows there); only the
    // update-UI pass from idle is switched off (UpdateWindowUI below).
    MvwxFrame::OnInternalIdle();
}

// Explicit calls without the idle flag still reach the base class.
void MvwxDorvikMainDlg::UpdateWindowUI(long flags)
{
    if (flags & wxUPDATE_UI_FROMIDLE)
        return;
    MvwxFrame::UpdateWindowUI(flags);
}

void MvwxDorvikMainDlg::FinishPendingActivation()
{
    // If the view window is not alive yet, the activation stays pending and the next idle pass
    // tries again.
    if (!mPendingActivation || !mDataList || !IsViewWindowAlive())
        return;
    auto* link = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow);
    if (link) {
        const wxListEvent& event = *mPendingActivation;
        // With a key the data set is chosen by its history and data indexes. Without one only the
        // row's text is left to identify it.
        auto* key = dynamic_cast<MvwxDorvikViewDataObject*>(event.GetClientObject());
        if (key)
            link->SelectDataSet(key->HistoryIndex, key->DataIndex);
        else
            link->SelectDataSetByName(MvwxToMvString(event.GetItem().GetText()));
    }
    MvwxControlAccessor(this, ID_DORVIK_VIEW).SetBool(true);
    wxWindow* view = mViewWindow->GetWindow();
    view->Show(true);
    view->SetFocus();
    view->Raise();
    // The event refers to the key as its client data, so the event is dropped before the key.
    mPendingActivation.reset();
    mPendingKey.reset();
}

void MvwxDorvikMainDlg::FitMinimumSize()
{
    if (!GetSizer())
        return;
    mMinimumClient = GetSizer()->ComputeFittingClientSize(this) + wxSize(0, 20);
    ApplyMinimumSize();
}

// Example: a client minimum of 900 x 620 and a frame adding 2 x 30 give a window minimum of 902 x
// 650. The decoration is remembered so that OnSize can tell when it changes.
void MvwxDorvikMainDlg::ApplyMinimumSize()
{
    mMinimumDecoration = GetSize() - GetClientSize();
    SetMinSize(mMinimumClient + mMinimumDecoration);
}

void MvwxDorvikMainDlg::OnSize(wxSizeEvent& event)
{
    // The window manager's frame came or changed: the minimum fitted without it is short.
    if (GetSizer() && GetSize() - GetClientSize() != mMinimumDecoration) {
        // This stores the new decoration before SetSize below can raise another size event, so the
        // nested event finds no difference and does not repeat the adjustment.
        ApplyMinimumSize();
        const wxSize size = GetSize();
        const wxSize minimum = GetMinSize();
        // Each axis grows on its own: 800 x 700 against a minimum of 902 x 650 becomes 902 x 700.
        if (size.x < minimum.x || size.y < minimum.y)
            SetSize(std::max(size.x, minimum.x), std::max(size.y, minimum.y));
    }
    if (mDataList && !mInSize) {
        // Marks the column work as running, so a size event arriving during it skips this block.
        mInSize = 1;
        mColumnTimer.Stop();
        mColumnTimer.StartOnce(kColumnTimerMs);
        int rest = mDataList->GetSize().GetWidth();
        for (int i = 1; i < kColumnCount; ++i)
            rest -= mDataList->GetColumnWidth(i);
        // A list 500 wide with three columns of 60 leaves 320 for column 0. At 150 the remainder
        // is -30 and is raised to 0, since negative widths have special meanings in wxWidgets.
        mDataList->SetColumnWidth(0, std::max(rest, 0));
    }
    mInSize = 0;
    MvwxFrame::OnSize(event);
    UpdateInfoLine();
}

// Looks among the frame's direct children first, then in the splitter's upper pane, where the
// constructor puts the panel. The result is null when neither has it.
wxWindow* MvwxDorvikMainDlg::FindInfoPanel()
{
    for (wxWindow* child : GetChildren())
        if (child->GetId() == ID_DORVIK_INFO_PANEL)
            return child;
    if (mSplitter && mSplitter->GetWindow1())
        return mSplitter->GetWindow1()->FindWindow(ID_DORVIK_INFO_PANEL);
    return nullptr;
}

void MvwxDorvikMainDlg::UpdateInfoLine()
{
    auto* panel = dynamic_cast<MvwxDorvikInfoPanel*>(FindInfoPanel());
    if (!panel)
        return;
    MvString text;
    if (mDataList) {
        const int selected = mDataList->GetSelectedItemCount();
        text = mInfoText;
        // A text in mInfoText takes precedence over the hint. With at most one row the line stays
        // empty; with five rows and two selected the key is SelectedFilesAffected.
        if (text.IsEmpty() && mDataList->GetItemCount() > 1) {
            const char* key = selected == 0
                ? "AllFilesAffected"
                : (selected == 1 ? "SelectedFileAffected" : "SelectedFilesAffected");
            text += Text(key, key);
        }
    }
    panel->SetInfoText(text);
    panel->InvalidateBestSize();
    panel->SetMinSize(panel->GetEffectiveMinSize());
    if (mSplitter) {
        mSplitter->Layout();
        wxWindow* upper = mSplitter->GetWindow1();
        if (upper && upper->GetSizer() && mDataList)
            mDataList->CacheBestSize(upper->GetSizer()->ComputeFittingClientSize(upper));
        if (upper)
            upper->Layout();
    }
}

// ---- Localisation, help ----

void MvwxDorvikMainDlg::LocalizeWindow()
{
    // A failure leaves the remaining labels as they were and is only logged. The help step and the
    // Fit below still run, so the window stays usable.
    try {
        LocalizeChildren(this);
    } catch (...) {
        DebugWrite(0, "MvwxDorvikMainDlg: localising the window failed\n");
    }
    MvDorvikDisableDeadHelp(this, "MainHelp");
    Fit();
}

void MvwxDorvikMainDlg::ShowHelp(const MvString& topic)
{
    try {
        MvLanguage* strings = MvLanguage::Get();
        // The three parts are joined without separators, so any slash or suffix must come from the
        // strings themselves.
        const MvString address = strings->GetString("HelpPrefix", MvString(), true)
            + strings->GetString(topic.IsEmpty() ? MvString("MainHelp") : topic, MvString(), true)
            + strings->GetString("HelpPostfix", MvString(), true);
        if (address.IsEmpty())
            return;
        if (!MvDorvikIsOpenableAddress(address)) {
            DebugWrite(0, "MvwxDorvikMainDlg: a help address that is no web or file address is not opened\n");
            return;
        }
        MvSystem::ShellOpen(address);
    } catch (...) {
        // Help never disturbs the window.
    }
}

// ---- Companion windows ----

bool MvwxDorvikMainDlg::IsViewWindowAlive()
{
    return IsAlive(mViewWindow, MvwxDorvikViewLink::kClassName);
}

bool MvwxDorvikMainDlg::IsCompareWindowAlive()
{
    return IsAlive(mCompareWindow, MvwxDorvikCmpLink::kClassName);
}

bool MvwxDorvikMainDlg::IsViewDensityShown()
{
    if (!IsViewWindowAlive())
        return false;
    // Created only after the life check, because it calls through the stored pointer. A control of
    // kind kNone counts as not shown, as does any value other than 1.
    MvwxControlAccessor density(mViewWindow->GetWindow(), 10061);
    return density.GetKind() != MvwxControlAccessor::kNone && density.GetInt() == 1;
}

void MvwxDorvikMainDlg::OpenFile(const MvString& path)
{
    MvwxApp::Get()->QueueMessage(MvAppMessage(MvOpen, CommId, 0, path, 0));
}

// The event is neither vetoed nor skipped here; closing is left entirely to CloseMainWindow.
void MvwxDorvikMainDlg::RequestClose(wxCloseEvent& /*event*/)
{
    CloseMainWindow();
}
