/*
 * Runs a frame whose notebook shows colour data as 2D patches, a 3D scene, tone value curves, a
 * spider web and curves. User actions go out as messages through Send, and HandleMessage puts the
 * answers into lists, boxes and graph panes. RequestPageData asks for the data of the page in
 * front, so a change of data set, profile or page ends there. The 2D and 3D panels share one set
 * of display flags and one channel mask, and their boxes are kept equal. After construction the
 * owner and the spectrum window are reached through Owner() and GetSpectrumWindow(), which forget
 * a window that is no longer registered.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDorvikViewDlg.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/GL/Mvwx3DColorPane.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "MvwxClasses/Panels/MvwxColorBasePanel.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxMiniSpectrumDlg.h"
#include "Projects/MvDorvik/Printing/MvwxPrinter.h"

namespace {

// Pages of the notebook.
enum Page { k2DPage = 0, k3DPage = 1, kTviPage = 2, kSpiderPage = 3, kCurvesPage = 4 };

constexpr long kViewStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER;
// Fifteen channels take bits 0 to 14 of a mask, which leaves bit 15 free for kCurveRequest. A
// sixteenth channel would collide with it.
constexpr int kChannels = 15;
constexpr uint32_t kCurveRequest = 0x8000;
constexpr uint32_t kYRangeBit = 0x200;
// 784 is 0x310 and so contains kYRangeBit (0x200), the bit HandleMessage looks for before it takes
// a range.
constexpr int kYRangeRequest = 784;
// Lives in mDisplayFlags beside the option bits. No row of kOptions uses this bit, so the option
// boxes leave it alone.
constexpr uint32_t kShowRedundancies = 0x80000000u;
// RequestPageData compares the first 15 characters of a path with this text; a change of its
// length needs a change there too.
const char* const kProfileSeparator = "---------------"; // fifteen hyphens

// One option of the colour panels, present in both: the bits its box sets or clears,
// the one bit the library's 3046 reads for it, and the options that follow it.
struct OptionBox {
    int id2D;
    int id3D;
    // What a click changes in mDisplayFlags. It can include the bits of the followers: 0x105 for
    // Secondaries is 0x4 of its own, 0x1 of Primaries and 0x100 of White.
    uint32_t bits;
    // What tells whether the box is ticked when flags come in. It must be unique to the row.
    uint32_t ownBit;
    int followers[2]; // indices into kOptions, -1 for none
};
// Followers are positions in this table, so a row inserted before them shifts what they mean. Row
// 0 also serves HandleMessage to find the sizer that holds the option boxes of each panel.
const OptionBox kOptions[] = {
    {ID_2D_GROUP_FIRST + 0, ID_3D_GROUP_FIRST + 0, 0x100, 0x100, {-1, -1}}, // White
    {ID_2D_GROUP_FIRST + 1, ID_3D_GROUP_FIRST + 1, 0x4000, 0x4000, {-1, -1}}, // Black
    {ID_2D_GROUP_FIRST + 2, ID_3D_GROUP_FIRST + 2, 0x800, 0x800, {-1, -1}}, // Full Primaries
    {ID_2D_GROUP_FIRST + 3, ID_3D_GROUP_FIRST + 3, 0x101, 0x1, {0, -1}}, // Primaries: White
    {ID_2D_GROUP_FIRST + 4, ID_3D_GROUP_FIRST + 4, 0x105, 0x4, {3, 0}}, // Secondaries: Primaries, White
    {ID_2D_GROUP_FIRST + 5, ID_3D_GROUP_FIRST + 5, 0x8000, 0x8000, {-1, -1}}, // 2C
    {ID_2D_GROUP_FIRST + 6, ID_3D_GROUP_FIRST + 6, 0x10000, 0x10000, {-1, -1}}, // 3C
    {ID_2D_GROUP_FIRST + 7, ID_3D_GROUP_FIRST + 7, 0x20000, 0x20000, {-1, -1}}, // 4C
    {ID_2D_GROUP_FIRST + 8, ID_3D_GROUP_FIRST + 8, 0x40000, 0x40000, {-1, -1}}, // 5C
    {ID_2D_GROUP_FIRST + 9, ID_3D_GROUP_FIRST + 9, 0x80000, 0x80000, {-1, -1}}, // 6C
    {ID_2D_GROUP_FIRST + 10, ID_3D_GROUP_FIRST + 10, 0x100000, 0x100000, {-1, -1}}, // 1C+K
    {ID_2D_GROUP_FIRST + 11, ID_3D_GROUP_FIRST + 11, 0x200000, 0x200000, {-1, -1}}, // 2C+K
    {ID_2D_GROUP_FIRST + 12, ID_3D_GROUP_FIRST + 12, 0x20, 0x20, {-1, -1}}, // Limits
};

// Either panel's id gives the same index. The -1 for other ids is how OnControlCommand tells
// option boxes from the rest.
int OptionIndex(int id)
{
    for (size_t i = 0; i < sizeof kOptions / sizeof kOptions[0]; ++i)
        if (kOptions[i].id2D == id || kOptions[i].id3D == id)
            return static_cast<int>(i);
    return -1;
}

// A missing parent, a missing window or another kind of control is passed over. SetValue of a
// wxCheckBox sends no event, so a box can be mirrored to the other panel without a second run of
// OnControlCommand.
void SetCheck(wxWindow* parent, int id, bool state)
{
    if (auto* box = parent ? dynamic_cast<wxCheckBox*>(parent->FindWindow(id)) : nullptr)
        box->SetValue(state);
}

// A box that cannot be found counts as not ticked.
bool IsChecked(wxWindow* parent, int id)
{
    auto* box = parent ? dynamic_cast<wxCheckBox*>(parent->FindWindow(id)) : nullptr;
    return box && box->GetValue();
}

// The key is the default text as well, so a caller passes readable English or a key such as
// CurveMethodDefault.
wxString Lang(const char* key, bool addMissing)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, addMissing));
}

// Takes the label now on the control as the key. That works while the control still shows its
// layout text, so a window should be localised once.
wxString LangOf(const wxString& label)
{
    const MvString key = MvwxToMvString(label);
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, false));
}

// Keeps negative values intact through the unsigned message field: -1 becomes 0xFFFFFFFFFFFFFFFF,
// which reads as -1 again when taken as a signed 32-bit number.
uint64_t Signed(int64_t value) { return static_cast<uint64_t>(value); }

// The innermost static-box group under sizer that holds window, else null.
wxStaticBoxSizer* GroupIn(wxSizer* sizer, wxWindow* window)
{
    // The recursive GetItem prunes branches that do not hold the window. The null test also covers
    // items that are plain windows, whose GetSizer() is null.
    if (!sizer || !window || !sizer->GetItem(window, true))
        return nullptr;
    // Children are asked first, so the deepest group wins over the ones around it.
    for (wxSizerItem* item : sizer->GetChildren())
        if (wxStaticBoxSizer* inner = GroupIn(item->GetSizer(), window))
            return inner;
    // A plain sizer gives null here, and the search falls back to the group one level further out.
    return dynamic_cast<wxStaticBoxSizer*>(sizer);
}

// The option group of a colour panel: the sizer that holds its option boxes.
wxSizer* OptionGroup(wxWindow* panel, int id)
{
    wxWindow* box = panel ? panel->FindWindow(id) : nullptr;
    return box ? box->GetContainingSizer() : nullptr;
}

} // namespace

// Command events climb from a control to its parents in wxWidgets, so the wildcard entries also
// catch the boxes and choices inside the notebook pages. The handlers sort them by id.
wxBEGIN_EVENT_TABLE(MvwxDorvikViewDlg, MvwxFrame) EVT_ACTIVATE(MvwxDorvikViewDlg::OnActivate)
    EVT_MENU(wxID_ANY, MvwxDorvikViewDlg::OnMenuCommand)
        EVT_BUTTON(MvHelpId, MvwxDorvikViewDlg::OnHelpCommand)
            EVT_CHOICE(wxID_ANY, MvwxDorvikViewDlg::OnControlCommand)
                EVT_COMBOBOX(wxID_ANY, MvwxDorvikViewDlg::OnControlCommand)
                    EVT_CHECKBOX(wxID_ANY, MvwxDorvikViewDlg::OnControlCommand)
                        EVT_RADIOBOX(ID_TVI_METHOD, MvwxDorvikViewDlg::OnControlCommand)
                            EVT_NOTEBOOK_PAGE_CHANGED(ID_VIEW_NOTEBOOK, MvwxDorvikViewDlg::OnPageChanged)
                                EVT_TIMER(wxID_ANY, MvwxDorvikViewDlg::OnTimer) wxEND_EVENT_TABLE()

MvwxDorvikViewDlg::MvwxDorvikViewDlg(MvwxDorvikViewOwner* owner, uint64_t commId) :
    MvwxFrame(commId, nullptr, wxID_ANY, MvwxToWxString(MvLanguage::Get()->GetString("ViewWindowTitle", "View", false)),
        wxDefaultPosition, wxDefaultSize, kViewStyle, "frame"),
    mOwner(owner), mOwnerComm(owner ? owner->GetOwnerEndpoint() : nullptr),
    mOwnerWindow(owner ? owner->GetOwnerWindow() : nullptr), mTimer(this, wxID_ANY)
{
    mProfileFiles.SetGrowBy(10000);
    // Creates the controls, so it must run before the FindWindow calls below.
    DorvikViewFunc(this, true, true);
    SetUniqueName(kClassName);

    if (auto* alert = dynamic_cast<wxStaticBitmap*>(FindWindow(ID_VIEW_PROFILE_ALERT))) {
        if (wxFileExists("blue_info16x16.gif"))
            alert->SetBitmap(wxBitmap("blue_info16x16.gif", wxBITMAP_TYPE_GIF));
    }
    if (wxWindow* profile = FindWindow(ID_VIEW_PROFILE))
        profile->Bind(wxEVT_RIGHT_DOWN, &MvwxDorvikViewDlg::OnProfileRightDown, this);
    Bind(wxEVT_KEY_DOWN, &MvwxDorvikViewDlg::OnKeyDown, this);

    // Without a notebook the page and panel pointers stay unset, which is why later code tests
    // them before use.
    mNotebook = dynamic_cast<wxNotebook*>(FindWindow(ID_VIEW_NOTEBOOK));
    if (mNotebook) {
        auto makePage = [this]() {
            return new wxPanel(mNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                "panel");
        };
        mTviPage = makePage();
        mSpiderPage = makePage();
        mCurvesPage = makePage();
        TviPageFunc(mTviPage, false, true);
        SpiderPageFunc(mSpiderPage, false, true);
        CurvePageFunc(mCurvesPage, false, true);
        // Both panels start with the view's own id; MvDorvikCreateView later gives them the id
        // they share, through SetPanelCommIds.
        m2DPanel = new MvwxColor2DPanel(mNotebook, CommId);
        m3DPanel = new MvwxColor3DPanelEx(mNotebook, CommId);
        // Pages must be added in the order of the Page enum, because the numbers from
        // GetSelection() are compared with it.
        mNotebook->AddPage(m2DPanel, Lang("2D", false), false);
        mNotebook->AddPage(m3DPanel, Lang("3D", false), false);
        mNotebook->AddPage(mTviPage, Lang("TVI", false), false);
        mNotebook->AddPage(mSpiderPage, Lang("Spider Web", false), false);
        mNotebook->AddPage(mCurvesPage, Lang("Curves", false), false);
        // ChangeSelection sends no page event, unlike SetSelection, so OnPageChanged does not send
        // requests from a half-built window.
        mNotebook->ChangeSelection(k2DPage);
        LocalizeWindowChildren(this, true);
    }

    if (mTviPage)
        mTviGraph = dynamic_cast<MvwxTVIGraphPane*>(mTviPage->FindWindow(ID_TVI_GRAPH));
    if (mTviGraph) {
        mTviGraph->SetMultiCurveMode(true);
        mTviGraph->SetBackgroundColour(242, 242, 242, 255);
        // An empty record names no channel, so the channel and reference boxes are hidden until
        // the library answers with names.
        ApplyToneValueChannels(MvString());
        LocalizeWindowChildren(mTviPage, false);
    }

    // The channel boxes of both colour panels and the curve boxes show once the library
    // names them (5569, 3019): fifteen placeholders in a row are wider than the window.
    for (int i = 0; i < kChannels; ++i)
        for (int id : {ID_2D_EXTRA_FIRST + i, ID_3D_EXTRA_FIRST + i, ID_CURVE_CHECK_FIRST + i})
            if (wxWindow* box = FindWindow(id))
                box->Hide();
    if (m2DPanel) {
        m2DPanel->Bind(wxEVT_KEY_DOWN, &MvwxDorvikViewDlg::OnKeyDown, this);
        LocalizeWindowChildren(m2DPanel, false);
        // The layout's placeholder is no information; the library's text (3012) comes.
        MvwxControlAccessor(m2DPanel, ID_2D_INFO).SetText(MvString());
        // SetDropTarget gives the target to the pane, which deletes it; a fresh one must be made
        // for each pane.
        if (auto* pane = dynamic_cast<MvwxColorPatchesExPane*>(m2DPanel->GetPane())) {
            if (mOwner)
                if (wxDropTarget* target = mOwner->MakeFileDropTarget(this))
                    pane->SetDropTarget(target);
            pane->SetFlags(16);
            pane->Bind(wxEVT_RIGHT_DOWN, &MvwxDorvikViewDlg::On2DPaneMouse, this);
            pane->Bind(wxEVT_LEFT_DCLICK, &MvwxDorvikViewDlg::On2DPaneMouse, this);
        }
    }
    if (m3DPanel) {
        LocalizeWindowChildren(m3DPanel, false);
        if (auto* pane = dynamic_cast<Mvwx3DColorPane*>(m3DPanel->GetPane())) {
            // Kept by the pane until its first paint makes a GL context current.
            pane->AddFlags(0x8202, 20.0);
            pane->Bind(wxEVT_LEFT_DCLICK, &MvwxDorvikViewDlg::On3DPaneDoubleClick, this);
        }
    }
    if (mSpiderPage)
        LocalizeWindowChildren(mSpiderPage, false);
    if (mCurvesPage)
        LocalizeWindowChildren(mCurvesPage, false);
    // The first four curves start ticked. HandleCurveBoxes leaves these four ticks alone when it
    // resets the row and clears the others.
    for (int id = ID_CURVE_CHECK_FIRST; id <= ID_CURVE_CHECK_FIRST + 3; ++id)
        SetCheck(this, id, true);

    if (auto* spider = dynamic_cast<MvwxGraphPane*>(FindWindow(ID_SPIDER_GRAPH))) {
        spider->SetMinSize(wxSize(326, 326));
        spider->SetBackgroundColour(242, 242, 242, 255);
    }
    if (auto* curves = dynamic_cast<MvwxGraphPane*>(FindWindow(ID_CURVE_GRAPH))) {
        curves->SetMinSize(wxSize(305, 305));
        curves->SetBackgroundColour(242, 242, 242, 255);
    }

    SetCheck(this, ID_VIEW_PROFILE_CHECK, false);
    SetCheck(this, ID_VIEW_COMPARE_CHECK, false);
    // The 2D page is in front at the start and uses neither a profile nor a comparison.
    // OnPageChanged enables these controls for the pages that do.
    for (int id : {ID_VIEW_PROFILE_CHECK, ID_VIEW_PROFILE, ID_VIEW_COMPARE_CHECK, ID_VIEW_COMPARE})
        if (wxWindow* control = FindWindow(id))
            control->Disable();

    // The position of an entry is its meaning: RequestPageData turns positions 1 and 2 into method
    // codes and treats the rest as the default. Existing entries are renamed in place and missing
    // ones are appended.
    if (auto* method = dynamic_cast<wxChoice*>(FindWindow(ID_CURVE_METHOD))) {
        const char* const keys[] = {"CurveMethodDefault", "CurveMethodISO20654", "CurveMethodToneValue"};
        for (int i = 0; i < 3; ++i) {
            const wxString text = Lang(keys[i], true);
            if (i < static_cast<int>(method->GetCount()))
                method->SetString(i, text);
            else
                method->Append(text);
        }
        if (method->GetSelection() == wxNOT_FOUND)
            method->SetSelection(0);
    }

    SetMinSize(wxSize(512, 512));
    SetIcon(MvDorvikGetFrameIcon());
    SetBackgroundColour(wxDialog::GetClassDefaultAttributes().colBg);
    if (mNotebook)
        mNotebook->SetBackgroundColour(GetBackgroundColour());

    // Asks for the two saved modes; SetChildGeometry applies them under these same names.
    Send(MvGUISettings, 1, "ColorPaneMode");
    Send(MvGUISettings, 1, "TVIPaneMode");

    // With a sizer, the size that fits its contents replaces the 512 by 512 set above.
    if (GetSizer())
        SetMinSize(GetSizer()->ComputeFittingWindowSize(this));
    // Comes last because it reads the minimum size just set and may show the window.
    RestoreViewGeometry();
}

namespace {
// The main window as the view's owner.
class MainWindowOwner : public MvwxDorvikViewOwner {
public:
    // The main window is held by a plain pointer without a test here. Calls are expected to come
    // through Owner(), which checks that the main window is still registered.
    explicit MainWindowOwner(MvwxDorvikMainDlg* main) : mMain(main) { }
    bool HasToolDialog() override { return mMain->IsToolDialogOpen(); }
    void DispatchCommand(wxCommandEvent& event) override { mMain->DispatchCommand(event); }
    wxDropTarget* MakeFileDropTarget(MvwxWinBase* receiver) override
    {
        return new MvwxDorvikMainDlg::FileDropTarget(receiver);
    }
    MvCommObject* GetOwnerEndpoint() override { return mMain; }
    wxWindow* GetOwnerWindow() override { return mMain; }

private:
    MvwxDorvikMainDlg* mMain;
};

// A null main window gives a null owner, so the other constructor runs without one.
MvwxDorvikViewOwner* AdapterFor(MvwxDorvikMainDlg* main) { return main ? new MainWindowOwner(main) : nullptr; }
} // namespace

// The adapter is made while the arguments are evaluated, since the other constructor needs an
// owner from its first line.
MvwxDorvikViewDlg::MvwxDorvikViewDlg(MvwxDorvikMainDlg* owner, uint64_t commId) :
    MvwxDorvikViewDlg(AdapterFor(owner), commId)
{
    // Takes over the adapter that the delegated constructor stored in mOwner. It then lives as
    // long as the view, even after Owner() has set mOwner to null.
    mOwnerAdapter.reset(mOwner);
}

MvwxDorvikViewDlg::~MvwxDorvikViewDlg()
{
    // A one-shot timer may still be pending from OnActivate.
    mTimer.Stop();
    // The preview printer is the only one kept after its call, so it is destroyed here; the other
    // printers go at the end of PrintCurrentPane.
    if (mPreviewPrinter)
        mPreviewPrinter->Destroy();
    Unbind(wxEVT_KEY_DOWN, &MvwxDorvikViewDlg::OnKeyDown, this);
    if (m2DPanel)
        m2DPanel->Unbind(wxEVT_KEY_DOWN, &MvwxDorvikViewDlg::OnKeyDown, this);
}

// ---- Comm side ----------------------------------------------------------------------

void* MvwxDorvikViewDlg::Cast(const char* className)
{
    // The void pointer is made from this exact type, so the caller must cast it back to
    // MvwxDorvikViewDlg and not to a base class.
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvwxFrame::Cast(className);
}

const char* MvwxDorvikViewDlg::GetClassName() const { return kClassName; }

bool MvwxDorvikViewDlg::Accepts(const MvAppMessage& message)
{
    // Target 0 addresses every receiver.
    if (message.Target == 0 || message.Target == CommId)
        return true;
    // Messages to the shared id of the colour panels are taken here too, yet the cases in
    // HandleMessage that compare Target with CommId still pass over them.
    if (mPanelCommId != 0 && message.Target == mPanelCommId)
        return true;
    return MvwxFrame::Accepts(message);
}

void MvwxDorvikViewDlg::Send(int32_t id, int64_t param, const MvString& text, int64_t param2)
{
    // Puts the view's CommId into the message. Code that needs 0 or the 2D panel's id in that
    // place builds the MvAppMessage itself.
    SendToApp(MvAppMessage(id, CommId, Signed(param), text, Signed(param2)));
}

MvwxDorvikViewOwner* MvwxDorvikViewDlg::Owner()
{
    // Looks the saved comm pointer up among the registered objects before anything is called on
    // the owner. All three pointers are cleared together, so mOwnerWindow may be used only after a
    // call to this method.
    if (mOwner && !(mOwnerComm && IsCommObjectRegistered(mOwnerComm))) {
        mOwner = nullptr;
        mOwnerComm = nullptr;
        mOwnerWindow = nullptr;
    }
    return mOwner;
}

MvwxWinBase* MvwxDorvikViewDlg::GetSpectrumWindow()
{
    // The window can be closed by the user at any time, so its pointer is checked at each use and
    // dropped once it is no longer registered.
    if (mSpectrum && !IsCommObjectRegistered(mSpectrum))
        mSpectrum = nullptr;
    return mSpectrum;
}

// Without a notebook the result is -1, which matches no page.
int MvwxDorvikViewDlg::CurrentPage() const { return mNotebook ? mNotebook->GetSelection() : -1; }

wxWindow* MvwxDorvikViewDlg::PatchesPane() const { return m2DPanel ? m2DPanel->GetPane() : nullptr; }

void MvwxDorvikViewDlg::HandleMessage(const MvAppMessage& message)
{
    // The parameter as a signed number; many senders use negative values as commands.
    const int32_t param = message.GetParamInt();
    switch (message.Id) {
    // The parameter names the message being asked about, and the text says whether it is
    // supported.
    case MvSupportsCommand: {
        const bool flag = message.Text.ToBool();
        if (param == MvColorSetInfo) {
            if (wxWindow* density = FindWindow(ID_2D_DENSITY))
                density->Show(flag);
        } else if (param == MvSpectrumData) {
            // Decides whether BuildPatchMenu offers the spectrum entry.
            mSpectralData = flag;
        } else if (param == MvDkToneValueMethod) {
            HandleMethodRadio(message);
        }
        return;
    }
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
    case 18:
    case MvClearRecentMenu:
    case MvAddRecentFileToMenu:
    case MvDorvikPredefinedList:
        return; // no message boxes and no menu bar in this window
    case 25:
    case 26:
    case 27:
        PrintCurrentPane(message.Id);
        return;
    // Passed on whatever its target, while the default case passes on only messages addressed to
    // CommId.
    case MvGUISettings:
        MvwxFrame::HandleMessage(message);
        return;
    case MvShowNotification: {
        if (auto* alert = dynamic_cast<wxStaticBitmap*>(FindWindow(ID_VIEW_PROFILE_ALERT))) {
            const bool show = message.Text.ToBool();
            alert->Show(show);
            alert->SetToolTip(show ? Lang("RefProfileAlert", true) : wxString());
        }
        // Showing or hiding the icon changes the space its neighbours have.
        Layout();
        return;
    }
    case MvDkProfileListEntry:
        HandleProfileEntry(message.Text);
        return;
    case MvDorvikCreateView:
        SetPanelCommIds(message.Param);
        return;
    case MvColorSetInfo:
        if (m2DPanel)
            MvwxControlAccessor(m2DPanel, ID_2D_INFO).SetText(message.Text);
        return;
    case MvColorSelection:
        // Only the variant with 3 as second parameter opens the input dialog, and only when it is
        // sent to this window itself; otherwise a message to the panels could open it as well.
        if (message.GetParam2Int() == 3 && message.Target == CommId)
            HandleColorValues(message);
        return;
    case MvDkGraphCommand:
        HandleGraphCommands(message);
        return;
    case MvDkColorOptionsEnable: {
        const bool enable = param != 0;
            if (wxSizer* group = OptionGroup(m2DPanel, kOptions[0].id2D))
            MvwxEnableSizer(group, enable);
        if (wxSizer* group = OptionGroup(m3DPanel, kOptions[0].id3D))
            MvwxEnableSizer(group, enable);
        return;
    }
    // Only ticks the boxes to match the given flags; mDisplayFlags changes with MvDkOptionState
    // instead.
    case MvColorFilterStatus:
        ApplyOptionFlags(static_cast<uint32_t>(message.Param));
        return;
    case MvSpectrumWindow:
        HandleSpectrumWindow(message);
        return;
    case MvDkDataSetList:
        HandleDataSetList(message, ID_VIEW_DATASET, mPendingDataSets);
        return;
    case MvDkCompareList:
        HandleDataSetList(message, ID_VIEW_COMPARE, mPendingCompare);
        return;
    case MvDkDataSetChosen:
        HandleChosenDataSet(message);
        return;
    // The answer repeats the value of the request. Answers with another parameter are not for this
    // window's graph and are left alone.
    case MvDkToneValueChannels:
        if (static_cast<uint32_t>(param) == kCurveRequest)
            ApplyToneValueChannels(message.Text);
        return;
    case MvDkOptionState:
        ApplyOptionState(message);
        return;
    case MvDkToneValueCurves:
        if (static_cast<uint32_t>(param) == kCurveRequest)
            HandleToneValueCurves(message);
        return;
    case MvDkYRange:
        if ((static_cast<uint32_t>(param) & kYRangeBit) && mTviGraph) {
            // The text is "low/high". For "0/25" the slash is at 1, so Mid(0, 1) gives 0 and
            // Mid(2) gives 25. Without a slash the whole text is the low end.
            const int slash = message.Text.Find('/');
            const MvString low = slash < 0 ? message.Text : message.Text.Mid(0, slash);
            const MvString high = slash < 0 ? MvString() : message.Text.Mid(slash + 1);
            mTviGraph->SetYRange(low.ToInt(), high.ToInt());
        }
        return;
    case MvDkYAxisTitle:
        if (mTviGraph)
            mTviGraph->SetYAxisTitle(message.Text);
        return;
    case MvGamutView3DProfileData:
        if (m3DPanel) {
            if (auto* pane = dynamic_cast<Mvwx3DColorPane*>(m3DPanel->GetPane()))
                pane->SetScene(message.Text);
            m3DPanel->Update();
        }
        return;
    default:
        if (message.Target == CommId)
            MvwxFrame::HandleMessage(message);
        return;
    }
}

void MvwxDorvikViewDlg::SetChildGeometry(const MvString& name, const MvString& value)
{
    // The two values are written differently by OnControlCommand, as 0 or 1 here and as true or
    // false for TVIPaneMode, so they are read differently too.
    if (name == "ColorPaneMode") {
        const bool fit = value.ToInt() != 0;
        if (auto* pane = dynamic_cast<MvwxColorPatchesPane*>(PatchesPane()))
            pane->SetDisplayMode(fit ? 1 : 0);
        SetCheck(this, ID_2D_FIT_WIDTH, fit);
    } else if (name == "TVIPaneMode") {
        SetCheck(this, ID_TVI_KEEP_SCALING, value.ToBool());
    }
    MvwxFrame::SetChildGeometry(name, value);
}

void MvwxDorvikViewDlg::SetPanelCommIds(uint64_t commId)
{
    // Kept so that Accepts recognises messages to the panels. Both panels get the same id.
    mPanelCommId = commId;
    if (m2DPanel)
        m2DPanel->SetCommId(commId);
    if (m3DPanel)
        m3DPanel->SetCommId(commId);
}

void MvwxDorvikViewDlg::PrintCurrentPane(int32_t id)
{
    // Only the two colour panels are printed. On the tone value, spider and curves pages the 2D
    // panel is taken.
    Drawer* drawer = m2DPanel;
    if (CurrentPage() == 1 && m3DPanel)
        drawer = m3DPanel;
    if (!drawer)
        return;
    if (id == 26) {
        // One preview is kept at a time: an earlier one is destroyed before the new one opens, and
        // the destructor removes the last.
        if (mPreviewPrinter)
            mPreviewPrinter->Destroy();
        mPreviewPrinter = new MvwxPrinter(drawer, wxString(), nullptr, false);
        mPreviewPrinter->Preview();
        return;
    }
    auto* printer = new MvwxPrinter(drawer, wxString(), nullptr, false);
    // 25 prints, and what is left, 27, opens the page setup.
    if (id == 25)
        printer->Print(true);
    else
        printer->PageSetup();
    printer->Destroy();
}

void MvwxDorvikViewDlg::HandleDataSetList(const MvAppMessage& message, int choiceId, MvArray<PendingEntry>& pending)
{
    // A list arrives as a series of messages: -1 with an empty text clears the control, -2 ends
    // the series, and anything else is one entry. Entries wait in pending until the end, so the
    // control is filled by a single Append.
    const int32_t param = message.GetParamInt();
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(choiceId));
    if (param == -1 && message.Text.IsEmpty()) {
        if (choice)
            choice->Clear();
        return;
    }
    if (param == -2) {
        if (choice && pending.GetSize() > 0) {
            wxArrayString texts;
            // Texts and keys run in step, because Append reads one client object for each text.
            // The control then owns the objects and deletes them.
            std::vector<wxClientData*> keys;
            for (int i = 0; i < pending.GetSize(); ++i) {
                texts.Add(MvwxToWxString(pending[i].text));
                keys.push_back(new ViewDataObject(pending[i].h, pending[i].d));
            }
            choice->Append(texts, keys.data());
        }
        // Emptied even if the control was not found, so the entries cannot turn up in the next
        // list.
        pending.SetSize(0);
        return;
    }
    // An entry with text may also carry -1 as its parameter. If both indices are -1,
    // OnControlCommand treats it as a line that cannot be chosen.
    pending.Append(PendingEntry{message.Text, param, message.GetParam2Int()});
}

void MvwxDorvikViewDlg::HandleProfileEntry(const MvString& path)
{
    // An empty path starts a new list. File array and combo box are cleared together, since their
    // positions must agree.
    if (path.IsEmpty()) {
        mProfileFiles.SetSize(0);
        MvwxControlAccessor(this, ID_VIEW_PROFILE).Clear();
        return;
    }
    MvFileSpec file(path);
    // Item i belongs to profile file i.
    MvwxControlAccessor(this, ID_VIEW_PROFILE).SetItemString(mProfileFiles.GetSize(), file.GetFileName());
    // Appended after the item is set, because the size before the append is the new item's
    // position: the first path goes to item 0, the second to item 1.
    mProfileFiles.Append(file);
}

void MvwxDorvikViewDlg::HandleGraphCommands(const MvAppMessage& message)
{
    const int32_t param = message.GetParamInt();
    const int32_t param2 = message.GetParam2Int();
    // The second parameter sorts the message: -1 or 0 carries drawing commands, 1 concerns the
    // curve boxes.
    if (param2 == -1 || param2 == 0) {
        if (!mNotebook)
            return;
        // A parameter of 0 means the spider graph and -1 the graph of the page in front; in other
        // cases the curve graph is taken.
        const bool spider = param == 0 || (param == -1 && CurrentPage() == kSpiderPage);
        auto* pane = dynamic_cast<MvwxGraphPane*>(FindWindow(spider ? ID_SPIDER_GRAPH : ID_CURVE_GRAPH));
        if (pane) {
            // An empty text wipes the graph; other texts add to what is already there.
            if (message.Text.IsEmpty()) {
                pane->Clear();
            } else {
                pane->AddCommand(message.Text);
                if (param2 == -1 && MvwxControlAccessor(this, ID_VIEW_DATASET).GetCount() >= 2) {
                    pane->SetFontSize(16);
                    pane->SetFontWeight(700);
                    pane->SetTextAlignment(2, 3);
                    pane->SetFontWeight(400);
                    pane->SetFontSize(0);
                }
                pane->Redraw();
            }
        }
        Refresh(true);
        return;
    }
    if (param2 == 1)
        HandleCurveBoxes(param, message.Text);
}

void MvwxDorvikViewDlg::HandleCurveBoxes(int32_t param, const MvString& text)
{
    if (param == 0)
        return;
    // Must be tested before kCurveRequest, because a negative number such as -1 has that bit set
    // as well.
    if (param < 0) {
        // Hides the whole row before new names arrive. Ticks are cleared from the fifth box on;
        // the first four keep theirs.
        for (int k = 1; k <= kChannels; ++k) {
            wxWindow* box = FindWindow(ID_CURVE_CHECK_FIRST - 1 + k);
            if (box)
                box->Hide();
            if (k >= 5)
                SetCheck(this, ID_CURVE_CHECK_FIRST - 1 + k, false);
        }
    } else if (param & kCurveRequest) {
        // Bit k - 1 is the state of box k. With 0x8005 bits 0 and 2 are set below the request bit,
        // so boxes 1 and 3 are ticked and the others are cleared.
        if (text.IsEmpty())
            for (int k = 1; k <= kChannels; ++k)
                SetCheck(this, ID_CURVE_CHECK_FIRST - 1 + k, (param >> (k - 1)) & 1);
    } else {
        // From here the parameter is a box number from 1 to 15, and its box is shown. An empty
        // text keeps the label it has.
        if (param > kChannels)
            return;
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(ID_CURVE_CHECK_FIRST - 1 + param))) {
            box->Show();
            if (!text.IsEmpty())
                box->SetLabel(MvwxToWxString(text));
        }
    }
    // Boxes that were shown, hidden or renamed need new positions.
    if (mCurvesPage)
        mCurvesPage->Layout();
    Refresh();
}

void MvwxDorvikViewDlg::HandleMethodRadio(const MvAppMessage& message)
{
    auto* radio = dynamic_cast<wxRadioBox*>(FindWindow(ID_TVI_METHOD));
    if (!radio)
        return;
    // A selected third method that has been disabled gives way to the first. SetSelection of a
    // wxRadioBox sends no event, so the library is told here.
    if (radio->GetSelection() == 2 && !radio->IsItemEnabled(2)) {
        radio->SetSelection(0);
        Send(MvDkToneValueMethod, ToneValueMethodBit());
    }
    // The second parameter is the position of the method and the text tells whether it may be
    // chosen. Positions outside the box are left alone.
    const int item = message.GetParam2Int();
    if (item >= 0 && item < static_cast<int>(radio->GetCount()))
        radio->Enable(item, message.Text.ToBool());
}

void MvwxDorvikViewDlg::HandleColorValues(const MvAppMessage& message)
{
    MvwxWinBase* spectrum = GetSpectrumWindow();
    // Noted before the modal dialog opens: if the spectrum window is visible now, OnInternalIdle
    // shows it again should it be found hidden.
    mPendingSpectrumShow = spectrum && !spectrum->GetWindow()->IsBeingDeleted() && spectrum->GetWindow()->IsShown();
    wxTextEntryDialog dialog(this, Lang("Enter color values:", true), Lang("Color values", true),
        MvwxToWxString(message.Text), wxOK | wxCANCEL | wxCENTRE);
    LocalizeDialogButtons(&dialog);
    dialog.Centre();
    const int result = dialog.ShowModal();
    if (result != wxID_OK)
        return;
    const MvString text = MvwxToMvString(dialog.GetValue());
    // An empty input sends nothing. Otherwise the text goes back with the parameter of the request
    // and the same 3 that asked for it.
    if (!text.IsEmpty() && PatchesPane())
        Send(MvColorSelection, message.GetParamInt(), text, 3);
}

void MvwxDorvikViewDlg::HandleSpectrumWindow(const MvAppMessage& message)
{
    MvwxWinBase* spectrum = GetSpectrumWindow();
    // An existing window is reused and takes the new id if that is positive, so there is one
    // spectrum window per view.
    if (spectrum) {
        if (message.GetParamInt() > 0)
            spectrum->CommId = message.Param;
        mPendingSpectrumShow = true;
        return;
    }
    // Created without being shown. The next idle pass shows it, provided it has received a
    // spectrum by then.
    SetSpectrumWindow(new MvwxMiniSpectrumDlg(this, message.Param));
    mPendingSpectrumShow = true;
}

void MvwxDorvikViewDlg::HandleChosenDataSet(const MvAppMessage& message)
{
    // Sets the same flag as the MvSupportsCommand answer for spectral data, here from the colour
    // type of the new data set.
    mSpectralData = MvColors::IsSpectralColorType(message.GetParamInt());
    MvwxControlAccessor dataSets(this, ID_VIEW_DATASET);
    // The library made this choice, so the entry is only selected and no MvDkDataSetChosen is sent
    // back, which would start the exchange again. ApplyDataSetSelection is the counterpart for
    // choices made in this window.
    dataSets.SelectString(message.Text, false);
    mDataSetSelection = dataSets.GetInt();
    Send(MvDkToneValueMethod, ToneValueMethodBit());
    Send(MvDkToneValueChannels, kCurveRequest);
    RequestPageData();
    LinkSpectrumWindow();
}

void MvwxDorvikViewDlg::HandleToneValueCurves(const MvAppMessage& message)
{
    if (!mTviGraph)
        return;
    mTviGraph->SetData(message.Text);
    // No curves while the list holds two or more entries means that they could not be drawn, so
    // the graph says why. Bit 0 of the second parameter picks the RGB text.
    if (message.Text.IsEmpty() && MvwxControlAccessor(this, ID_VIEW_DATASET).GetCount() >= 2) {
        const char* key = (message.GetParam2Int() & 1) ? "RGB data is not supported for TVI"
                                                      : "Curves could not be calculated, measurement data incomplete!";
        mTviGraph->SetMessage(MvLanguage::Get()->GetString(key, key, true), 30, 30);
    }
}

void MvwxDorvikViewDlg::ApplyToneValueChannels(const MvString& text)
{
    if (!mTviPage)
        return;
    MvDataBase record;
    // Channel i has its name under "i/Name" and its reference under "i/Reference", for example
    // "2/Name" for the third channel.
    record.Parse(text);
    const int n = record.GetCount();
    bool referenceShown = false;
    const bool reference = IsChecked(this, ID_VIEW_PROFILE_CHECK);
    // Found by way of its first box, since the group itself has no id here.
    wxStaticBoxSizer* group = GroupIn(mTviPage->GetSizer(), mTviPage->FindWindow(ID_TVI_COMPARE_CHECK_FIRST));
    for (int i = 0; i < kChannels; ++i) {
        auto* channel = dynamic_cast<wxCheckBox*>(mTviPage->FindWindow(ID_TVI_CHECK_FIRST + i));
        auto* ref = dynamic_cast<wxCheckBox*>(mTviPage->FindWindow(ID_TVI_COMPARE_CHECK_FIRST + i));
        const MvString prefix = MvString::Format("%d/", i);
        const bool has = record.Exists(prefix + "Name");
        if (channel) {
            channel->Show(has);
            channel->Enable(has);
            if (has)
                channel->SetLabel(MvwxToWxString(record.GetString(prefix + "Name", MvString())));
            // With an unchanged number of channels the user's ticks stay. If the number differs,
            // say 6 after 4, all boxes are ticked, the hidden ones too; RequestToneValueData
            // therefore asks whether a box is shown.
            channel->SetValue(channel->GetValue() || n != mChannelCount);
        }
        const bool refHas = record.Exists(prefix + "Reference");
        // The group's frame; its boxes are shown one by one below.
        if (refHas && group && !group->GetStaticBox()->IsShown())
            group->GetStaticBox()->Show();
        if (ref) {
            // A reference box needs both a reference in the record and the ticked profile box.
            if (reference && refHas) {
                ref->Show();
                ref->Enable();
                ref->SetLabel(MvwxToWxString(record.GetString(prefix + "Reference/Name", MvString())));
                referenceShown = true;
            } else {
                ref->Hide();
                ref->Disable();
            }
            ref->SetValue(ref->GetValue() || n != mChannelCount);
        }
    }
    // No reference box was shown, so the frame goes as well, even if the loop has just shown it.
    if (!referenceShown && group)
        group->ShowItems(false);
    // Stored after the loop, which still compares with the previous number.
    mChannelCount = n;
    mTviPage->Layout();
    if (mTviGraph)
        mTviGraph->SetChannelColours(record);
}

void MvwxDorvikViewDlg::ApplyOptionState(const MvAppMessage& message)
{
    // The incoming side of SendOptionState: flags in the first parameter, channel mask in the
    // second, and the channel names in the text, separated by tabs. The boxes for White, Black and
    // the other options are not touched here; ApplyOptionFlags sets those.
    mDisplayFlags = static_cast<uint32_t>(message.Param);
    mChannelMask = static_cast<uint32_t>(message.Param2);
    MvArray<MvString> names;
    message.Text.Split(names, '\t');
    for (int i = 0; i < kChannels; ++i) {
        for (int id : {ID_2D_EXTRA_FIRST + i, ID_3D_EXTRA_FIRST + i}) {
            auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
            if (!box)
                continue;
            // The number of names decides how many boxes appear. With four names and a mask of 11
            // (binary 1011), four boxes are shown and the third is not ticked.
            const bool shown = i < names.GetSize();
            box->Show(shown);
            if (shown) {
                box->SetLabel(MvwxToWxString(names[i]));
                box->SetValue((mChannelMask >> i) & 1);
            }
        }
    }
    // Twice: the wrapping rows of check boxes find their lines for the boxes now shown in
    // the first pass, and their box takes the height of those lines in the second.
    for (int pass = 0; pass < 2; ++pass) {
        if (m2DPanel)
            m2DPanel->Layout();
        if (m3DPanel)
            m3DPanel->Layout();
    }
}

void MvwxDorvikViewDlg::ApplyOptionFlags(uint32_t flags)
{
    // Tests ownBit and not bits. With flags 0x100 only White is on; the wider 0x101 of Primaries
    // would match as well and tick its box wrongly.
    for (const OptionBox& option : kOptions) {
        SetCheck(this, option.id2D, (flags & option.ownBit) != 0);
        SetCheck(this, option.id3D, (flags & option.ownBit) != 0);
    }
}

// ---- Requests -----------------------------------------------------------------------

uint32_t MvwxDorvikViewDlg::ToneValueMethodBit()
{
    auto* radio = dynamic_cast<wxRadioBox*>(FindWindow(ID_TVI_METHOD));
    const int selection = radio ? radio->GetSelection() : 0;
    // Positions 0, 1 and 2 become 1, 2 and 4. A missing box or no selection counts as the first
    // method.
    return 1u << (selection < 0 ? 0 : selection);
}

void MvwxDorvikViewDlg::ApplyDataSetSelection()
{
    // Stay at -1 with an empty text if no entry is selected or the entry carries no key, and are
    // sent like that.
    int32_t h = -1, d = -1;
    MvString text;
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_VIEW_DATASET))) {
        const int c = choice->GetSelection();
        auto* key = c >= 0 ? dynamic_cast<ViewDataObject*>(choice->GetClientObject(c)) : nullptr;
        if (key) {
            h = key->HistoryIndex;
            d = key->DataIndex;
            text = MvwxToMvString(choice->GetString(c));
        }
        // Remembered so that OnControlCommand can go back to it when a line that cannot be chosen
        // is picked.
        mDataSetSelection = c;
    }
    Send(MvDkDataSetChosen, h, text, d);
    // The method and the request for channels go out before the page data is asked for, as in
    // HandleChosenDataSet; keep the two sequences alike.
    Send(MvDkToneValueMethod, ToneValueMethodBit());
    Send(MvDkToneValueChannels, kCurveRequest);
    RequestPageData();
    LinkSpectrumWindow();
}

void MvwxDorvikViewDlg::SelectDataSet(int32_t history, int32_t dataSet)
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_VIEW_DATASET));
    // Negative indices are refused, so lines with the key -1, -1 can never be selected this way.
    if (!choice || choice->GetCount() == 0 || history < 0 || dataSet < 0)
        return;
    for (unsigned int i = 0; i < choice->GetCount(); ++i) {
        auto* key = dynamic_cast<ViewDataObject*>(choice->GetClientObject(i));
        if (key && key->HistoryIndex == history && key->DataIndex == dataSet) {
            choice->SetSelection(static_cast<int>(i));
            // SetSelection of a wxChoice sends no event, so the change has to be applied by hand.
            ApplyDataSetSelection();
            return;
        }
    }
}

void MvwxDorvikViewDlg::SelectDataSetByName(const MvString& text)
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_VIEW_DATASET));
    if (!choice)
        return;
    for (unsigned int i = 0; i < choice->GetCount(); ++i) {
        // The text may stand anywhere in the entry and the first match wins, so a short text can
        // pick an earlier entry than expected.
        if (MvwxToMvString(choice->GetString(i)).Find(text.c_str(), 0, true) >= 0) {
            choice->SetSelection(static_cast<int>(i));
            ApplyDataSetSelection();
            return;
        }
    }
}

void MvwxDorvikViewDlg::LinkSpectrumWindow()
{
    MvwxWinBase* spectrum = GetSpectrumWindow();
    // Sent under the 2D panel's id, not the view's, with the spectrum window's id as the
    // parameter.
    if (spectrum && m2DPanel)
        SendToApp(MvAppMessage(MvColorSelection, m2DPanel->CommId, spectrum->CommId, MvString(), 1));
}

void MvwxDorvikViewDlg::RequestPageData()
{
    if (!mNotebook)
        return;
    const bool ref = IsChecked(this, ID_VIEW_PROFILE_CHECK);
    const bool cmp = IsChecked(this, ID_VIEW_COMPARE_CHECK);
    MvString path;
    if (ref) {
        MvwxControlAccessor combo(this, ID_VIEW_PROFILE);
        int i = combo.GetInt();
        // Entry 0 and no selection both count as no profile, and entry 1 is used in their place.
        if (i < 1) {
            if (combo.GetCount() > 1)
                combo.SetInt(1);
            i = 1;
        }
        if (i < mProfileFiles.GetSize()) {
            path = mProfileFiles[i].GetPath();
            // The list contains separator lines. If one is selected, the last chosen profile is
            // taken, or entry 1 if that is no longer in the list.
            if (path.Mid(0, 15) == kProfileSeparator) {
                // A separator names no profile: the entry selected instead is sent.
                int chosen = combo.FindString(mChosenProfile, false);
                if (chosen < 0)
                    chosen = 1;
                if (chosen < combo.GetCount())
                    combo.SetInt(chosen);
                const int now = combo.GetInt();
                // Read again from the combo box, because SetInt may have been left out. A second
                // separator ends in an empty path instead of being sent as a file.
                path = now >= 0 && now < mProfileFiles.GetSize() ? mProfileFiles[now].GetPath() : MvString();
                if (path.Mid(0, 15) == kProfileSeparator)
                    path = MvString();
            }
            // Kept for later, so that OnPageChanged and the profile check box can select the same
            // entry again.
            mChosenProfile = combo.GetValue();
        }
        Send(MvDkReferenceRequest, ToneValueMethodBit(), path);
    } else {
        // -1 as the parameter says that no reference is wanted. The reference goes out ahead of
        // the page's own request in both branches.
        Send(MvDkReferenceRequest, -1);
    }

    // Only the page in front is served; the 2D page needs no request of its own.
    switch (CurrentPage()) {
    case k3DPage:
        Send(MvDk3DPageRequest, 0, path, -2);
        break;
    case kTviPage:
        RequestToneValueData();
        break;
    case kSpiderPage:
        if (cmp) {
            auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_VIEW_COMPARE));
            if (!choice)
                return;
            int g = choice->GetSelection();
            // Unlike the profile list, this one has a real entry at 0, so no selection falls back
            // to it.
            if (g < 1) {
                if (choice->GetCount() > 0)
                    choice->SetSelection(0);
                g = 0;
            }
            if (g < static_cast<int>(choice->GetCount())) {
                // The second data set travels in the same text on a line of its own: history 0 and
                // data set 2 add "H=0,D=2" after the path.
                if (auto* key = dynamic_cast<ViewDataObject*>(choice->GetClientObject(g)))
                    path += MvString::Format("\nH=%d,D=%d", key->HistoryIndex, key->DataIndex);
                mChosenComparison = MvwxToMvString(choice->GetStringSelection());
            }
        }
        Send(MvDkGraphCommand, 0, path, cmp ? 1 : 0);
        break;
    case kCurvesPage: {
        // Ticked boxes fill the low bits: with the first four ticked the mask is 0x800F.
        uint32_t mask = kCurveRequest;
        for (int k = 0; k < kChannels; ++k)
            if (IsChecked(this, ID_CURVE_CHECK_FIRST + k))
                mask |= 1u << k;
        const int method = MvwxControlAccessor(this, ID_CURVE_METHOD).GetInt();
        Send(MvDkGraphCommand, mask, path, method == 1 ? 33 : method == 2 ? 26 : 0);
        break;
    }
    default:
        break;
    }
}

void MvwxDorvikViewDlg::RequestToneValueData()
{
    // With no data set loaded there is nothing to ask for.
    if (MvwxControlAccessor(this, ID_VIEW_DATASET).GetCount() < 1)
        return;
    Send(MvDkToneValueMethod, ToneValueMethodBit());
    Send(MvDkToneValueChannels, kCurveRequest);
    MvString list;
    // The visibility test matters because ApplyToneValueChannels also ticks hidden boxes.
    auto shownAndChecked = [this](int id) {
        auto* box = mTviPage ? dynamic_cast<wxCheckBox*>(mTviPage->FindWindow(id)) : nullptr;
        return box && box->IsShown() && box->GetValue();
    };
    // Each wanted curve adds its number and a bar. Channels 0 and 1 with the reference of channel
    // 0 give "0|1|16|"; references start at 16 and so cannot meet the channel numbers 0 to 14.
    for (int i = 0; i < kChannels; ++i)
        if (shownAndChecked(ID_TVI_CHECK_FIRST + i))
            list += MvString::Format("%d|", i);
    if (IsChecked(this, ID_VIEW_PROFILE_CHECK))
        for (int i = 0; i < kChannels; ++i)
            if (shownAndChecked(ID_TVI_COMPARE_CHECK_FIRST + i))
                list += MvString::Format("%d|", 16 + i);
    {
        MvwxGlobalData global;
        global.SetString("TviActive", list);
    }
    // With the box ticked no new range is requested, and the graph keeps the one it has while the
    // curves change.
    if (!IsChecked(this, ID_TVI_KEEP_SCALING))
        Send(MvDkYRange, kYRangeRequest, list);
    Layout();
    Send(MvDkToneValueCurves, kCurveRequest, list, 1);
    if (mTviGraph) {
        // The graph numbers its modes differently from the radio box: positions 0, 1 and 2 become
        // 0, 2 and 3, and other positions become 0.
        static const int modes[] = {0, 2, 3};
        const int selection = MvwxControlAccessor(this, ID_TVI_METHOD).GetInt();
        mTviGraph->SetDifferenceMode(selection >= 0 && selection < 3 ? modes[selection] : 0);
    }
}

// ---- Option controls ----------------------------------------------------------------

void MvwxDorvikViewDlg::SendOptionState()
{
    // Sends the whole state at once, so both members must be up to date before the call.
    Send(MvDkOptionState, mDisplayFlags, MvString(), mChannelMask);
}

void MvwxDorvikViewDlg::OnOptionBox(int id, bool state)
{
    // The id must belong to kOptions, since the index is used without a test; OnControlCommand
    // checks this first.
    const int index = OptionIndex(id);
    const OptionBox& option = kOptions[index];
    SetCheck(this, option.id2D, state);
    SetCheck(this, option.id3D, state);
    // Followers of followers are not visited, so a row lists them all itself: Secondaries names
    // Primaries and White.
    for (int follower : option.followers) {
        if (follower < 0)
            continue;
        SetCheck(this, kOptions[follower].id2D, state);
        SetCheck(this, kOptions[follower].id3D, state);
    }
    // Follows the boxes just set. Ticking Secondaries adds 0x105, and clearing it takes all three
    // bits away, just as its two followers lose their ticks.
    if (state)
        mDisplayFlags |= option.bits;
    else
        mDisplayFlags &= ~option.bits;
    SendOptionState();
    // The 3D scene has to be requested again; on the other pages the option state alone is sent.
    if (CurrentPage() == k3DPage)
        RequestPageData();
}

void MvwxDorvikViewDlg::OnChannelBox(int id, bool state)
{
    // Works only while the ids of the 3D boxes lie above those of the 2D boxes. For the third box
    // of either panel k is 2.
    const int k = id >= ID_3D_EXTRA_FIRST ? id - ID_3D_EXTRA_FIRST : id - ID_2D_EXTRA_FIRST;
    // The matching box on the other panel follows, because both stand for the same bit of
    // mChannelMask.
    SetCheck(this, id >= ID_3D_EXTRA_FIRST ? ID_2D_EXTRA_FIRST + k : ID_3D_EXTRA_FIRST + k, state);
    if (state)
        mChannelMask |= 1u << k;
    else
        mChannelMask &= ~(1u << k);
    SendOptionState();
    RequestPageData();
}

void MvwxDorvikViewDlg::SelectItemNoCase(wxWindow* parent, int id, const MvString& text, int fallback)
{
    MvwxControlAccessor control(parent, id);
    const int found = control.FindString(text, false);
    // The fallback is a position, used when the text is not in the list. A position outside the
    // list changes nothing, which covers an empty list.
    const int index = found >= 0 ? found : fallback;
    if (index >= 0 && index < control.GetCount())
        control.SetInt(index);
}

void MvwxDorvikViewDlg::OnControlCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Meaningful for check boxes only; for choices and combo boxes GetInt() is the position of the
    // entry.
    const bool state = event.GetInt() != 0;
    if (id == ID_2D_FIT_WIDTH) {
        if (auto* pane = dynamic_cast<MvwxColorPatchesPane*>(PatchesPane())) {
            // Sent with target 0 as one text of name and value, the form in which SetChildGeometry
            // gets the setting back in two parts.
            SendToApp(MvAppMessage(MvGUISettings, 0, 0, MvString::Format("ColorPaneMode %d", state ? 1 : 0), 0));
            pane->SetDisplayMode(state ? 1 : 0);
            Refresh();
        }
    } else if (id == ID_2D_REDUNDANCIES) {
        if (state)
            mDisplayFlags |= kShowRedundancies;
        else
            mDisplayFlags &= ~kShowRedundancies;
        SendOptionState();
    } else if (id == ID_2D_DENSITY) {
        if (state) {
            Send(MvColorSetInfo, 1, MvString(), MvColorType::Density);
        } else {
            // Leaving density mode returns to the colour space stored in the preferences.
            MvString space;
            {
                MvwxPrefs prefs;
                space = prefs.GetString("GeneralSettings/DefaultColorSpaceStr", MvString());
            }
            SendToApp(MvAppMessage(MvColorSetInfo, 0, 1, space, 0));
        }
    } else if (OptionIndex(id) >= 0) {
        OnOptionBox(id, state);
    } else if ((id >= ID_2D_EXTRA_FIRST && id < ID_2D_EXTRA_FIRST + kChannels)
        || (id >= ID_3D_EXTRA_FIRST && id < ID_3D_EXTRA_FIRST + kChannels)) {
        OnChannelBox(id, state);
    } else if (id >= ID_CURVE_CHECK_FIRST && id <= ID_CURVE_CHECK_LAST) {
        // A curve box first sends the method and the request for channels, while the other boxes
        // and choices of the next branch only ask for the page data again.
        Send(MvDkToneValueMethod, ToneValueMethodBit());
        Send(MvDkToneValueChannels, kCurveRequest);
        RequestPageData();
    } else if (id == ID_CURVE_METHOD || (id >= ID_TVI_CHECK_FIRST && id <= ID_TVI_CHECK_LAST)
        || id == ID_VIEW_PROFILE || id == ID_VIEW_COMPARE) {
        RequestPageData();
    } else if (id == ID_VIEW_DATASET) {
        auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_VIEW_DATASET));
        const int index = choice ? choice->GetSelection() : -1;
        auto* key = index >= 0 ? dynamic_cast<ViewDataObject*>(choice->GetClientObject(index)) : nullptr;
        if (!key)
            return;
        // A line with the key -1, -1 is no data set, so the choice jumps back to the last real
        // entry and nothing is requested.
        if (key->HistoryIndex == -1 && key->DataIndex == -1) {
            if (mDataSetSelection >= 0 && mDataSetSelection < static_cast<int>(choice->GetCount()))
                choice->SetSelection(mDataSetSelection);
            return;
        }
        mDataSetSelection = index;
        ApplyDataSetSelection();
    } else if (id == ID_VIEW_PROFILE_CHECK) {
        Send(MvDkProfileListEntry, MvDkGraphCommand, MvString(), -1);
        // The combo box can be used only while its check box is ticked; its last profile is
        // selected again, or entry 0 if that is not in the list.
        if (wxWindow* combo = FindWindow(ID_VIEW_PROFILE))
            combo->Enable(state);
        SelectItemNoCase(this, ID_VIEW_PROFILE, mChosenProfile, 0);
        RequestPageData();
    } else if (id == ID_VIEW_COMPARE_CHECK) {
        if (wxWindow* choice = FindWindow(ID_VIEW_COMPARE))
            choice->Enable(state);
        SelectItemNoCase(this, ID_VIEW_COMPARE, mChosenComparison, 0);
        RequestPageData();
    } else if (id == ID_TVI_KEEP_SCALING) {
        // Clearing the box asks for the data at once, since RequestToneValueData then requests the
        // range that was held back. wxWidgets has already updated the box when the event arrives,
        // so IsChecked sees the new state.
        if (!state)
            RequestPageData();
        SendToApp(MvAppMessage(MvGUISettings, 0, 0,
            MvString::Format("TVIPaneMode %s", state ? "true" : "false"), 0));
    } else if (id == ID_TVI_METHOD) {
        Send(MvDkToneValueMethod, ToneValueMethodBit());
        RequestPageData();
    } else {
        // Lets other handlers see events from controls not known here.
        event.Skip();
    }
}

void MvwxDorvikViewDlg::OnPageChanged(wxBookCtrlEvent& event)
{
    // The event can come without a page number, so the notebook is asked in that case.
    const int page = event.GetSelection() >= 0 ? event.GetSelection() : CurrentPage();
    if (wxWindow* check = FindWindow(ID_VIEW_PROFILE_CHECK))
        check->Enable(page != k2DPage);
    if (wxWindow* combo = FindWindow(ID_VIEW_PROFILE)) {
        // A profile can be used on every page except 2D, and only while its box is ticked.
        const bool on = page != k2DPage && IsChecked(this, ID_VIEW_PROFILE_CHECK);
        combo->Enable(on);
        if (on) {
            MvwxControlAccessor accessor(this, ID_VIEW_PROFILE);
            const int found = accessor.FindString(mChosenProfile, false);
            if (found >= 0)
                accessor.SetInt(found);
        }
    }
    // A comparison is possible only on the spider page and only if there is something to compare
    // with.
    const bool comparable = page == kSpiderPage && MvwxControlAccessor(this, ID_VIEW_COMPARE).GetCount() > 0;
    if (wxWindow* check = FindWindow(ID_VIEW_COMPARE_CHECK))
        check->Enable(comparable);
    if (wxWindow* choice = FindWindow(ID_VIEW_COMPARE)) {
        const bool on = comparable && IsChecked(this, ID_VIEW_COMPARE_CHECK);
        choice->Enable(on);
        if (on) {
            MvwxControlAccessor accessor(this, ID_VIEW_COMPARE);
            const int found = accessor.FindString(mChosenComparison, false);
            if (found >= 0)
                accessor.SetInt(found);
        }
    }
    Layout();
    // Pages are filled only when they come to the front, so the new one may hold old data until
    // this request is answered.
    RequestPageData();
}

// ---- Geometry, closing, preferences -------------------------------------------------

void MvwxDorvikViewDlg::SaveViewGeometry()
{
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    MvwxPrefs prefs;
    // Two numbers with a space between them, such as "100 80"; RestoreViewGeometry splits them at
    // white space.
    prefs.SetString("GUI/ViewPos", MvString::Format("%d %d", position.x, position.y));
    prefs.SetString("GUI/ViewSize", MvString::Format("%d %d", size.x, size.y));
}

void MvwxDorvikViewDlg::RestoreViewGeometry()
{
    MvString position, size;
    bool show = false;
    {
        MvwxPrefs prefs;
        position = prefs.GetString("GUI/ViewPos", MvString());
        size = prefs.GetString("GUI/ViewSize", MvString());
        show = prefs.GetBool("GUI/ShowView", false);
    }
    // Gives the number at a position in the text, and 0 if there is none, so missing settings look
    // like zeros.
    auto word = [](const MvString& text, int index) {
        const MvString token = text.GetTokenAt(index, false, " \t\r\n");
        return token.IsEmpty() ? 0 : token.ToInt();
    };
    int x = word(position, 0), y = word(position, 1);
    int w = word(size, 0), h = word(size, 1);
    // A missing value and a stored 0 both become -1, which SetSize takes as "leave this coordinate
    // as it is".
    if (x == 0)
        x = -1;
    if (y == 0)
        y = -1;
    const wxSize minimum = GetMinSize();
    // A stored size below the minimum is raised to it, so the controls always have room.
    w = std::max(w, minimum.x);
    if (x + w > 0) {
        h = std::max(h, minimum.y);
        if (y + h != 0)
            SetSize(x, y, w, h, wxSIZE_AUTO);
    }
    bool onMonitor = false;
    if (MvMonitorMgr* monitors = GetMonitorMgr(); monitors && monitors->GetCount() > 0) {
        const MvMonitorInfo& info = monitors->GetMonitorInfo(monitors->MonitorFromPoint(x, y));
        const MvRect& area = info.mWorkRect;
        // Only the top left corner is tested, with the right and bottom edges outside. On a single
        // monitor whose work area starts at 0, 0, a first start gives -1, -1, which is outside,
        // and the window is centred.
        onMonitor = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    }
    if (!onMonitor)
        MvwxCentreOnMonitor(this, 0);
    // The stored setting decides whether the window appears; otherwise it exists hidden.
    Show(show);
}

void MvwxDorvikViewDlg::RequestClose(wxCloseEvent& event)
{
    // Saved first, while the window still has its size and position.
    SaveViewGeometry();
    if (MvwxWinBase* spectrum = GetSpectrumWindow())
        spectrum->GetWindow()->Close(false);
    // Owner() has to be called before mOwnerWindow is read, since it clears that pointer for an
    // owner that is gone. The owner's view box then shows that the window is closed.
    if (Owner() && mOwnerWindow)
        MvwxControlAccessor(mOwnerWindow, ID_DORVIK_VIEW).SetBool(false);
    MvwxFrame::RequestClose(event);
}

bool MvwxDorvikViewDlg::IsToolDialogOpen()
{
    MvwxDorvikViewOwner* owner = Owner();
    return owner && owner->HasToolDialog();
}

void MvwxDorvikViewDlg::ApplyPreferences()
{
    // Sent whichever page is in front, so the tone value graph is current when the user turns to
    // it.
    RequestToneValueData();
    if (m3DPanel) {
        if (auto* pane = dynamic_cast<Mvwx3DColorPane*>(m3DPanel->GetPane())) {
            pane->ReloadTrackingSetting();
            pane->ReloadPolygonModeSetting();
            pane->ReloadSphereSlicesSetting();
        }
    }
}

void MvwxDorvikViewDlg::OnInternalIdle()
{
    if (mPendingSpectrumShow) {
        if (MvwxWinBase* spectrum = GetSpectrumWindow()) {
            wxWindow* window = spectrum->GetWindow();
            // Cast gives null if the window is of another class, which the test below catches.
            auto* dialog = static_cast<MvwxMiniSpectrumDlg*>(spectrum->Cast(MvwxMiniSpectrumDlg::kClassName));
            if (!window->IsShown() && dialog && !dialog->GetSpectrumText().IsEmpty()) {
                window->Show();
                window->Raise();
            }
        }
        // Cleared even if nothing was shown: without a spectrum text the window stays hidden until
        // another message sets the flag.
        mPendingSpectrumShow = false;
    }
    // The base class must run on every idle pass, because wxWidgets does its own window updates
    // there.
    MvwxFrame::OnInternalIdle();
}

// ---- Localisation -------------------------------------------------------------------

void MvwxDorvikViewDlg::LocalizeWindowChildren(wxWindow* window, bool fit)
{
    if (!window)
        return;
    // Only direct children are visited, which is why the constructor calls this for each page and
    // panel as well as for the frame.
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            // ChangeValue sends no text event, unlike SetValue.
            text->ChangeValue(LangOf(text->GetValue()));
        } else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child)
            || dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxStaticBox*>(child)) {
            child->SetLabel(LangOf(child->GetLabel()));
        } else if (auto* radio = dynamic_cast<wxRadioBox*>(child)) {
            // The entries of a radio box are no windows of their own, so they are renamed one by
            // one.
            for (unsigned int i = 0; i < radio->GetCount(); ++i)
                radio->SetString(i, LangOf(radio->GetString(i)));
        }
    }
    // New labels need new sizes: without fitting, the controls are laid out again in the
    // window's present size (a longer label would keep the width of the key).
    if (fit)
        window->Fit();
    else
        window->Layout();
}

void MvwxDorvikViewDlg::LocalizeDialogButtons(wxWindow* dialog)
{
    if (!dialog)
        return;
    // To be called before ShowModal, while the buttons carry their standard labels, which serve as
    // keys.
    for (wxWindow* child : dialog->GetChildren()) {
        if (dynamic_cast<wxButton*>(child)) {
            const MvString key = MvwxToMvString(child->GetLabel());
            child->SetLabel(MvwxToWxString(MvLanguage::Get()->GetString(key, key, true)));
        }
    }
}

// ---- User interaction ---------------------------------------------------------------

void MvwxDorvikViewDlg::OnActivate(wxActivateEvent& event)
{
    // Taking the focus while another window becomes active would pull it back here.
    const int page = event.GetActive() ? CurrentPage() : -1;
    if (page < 0) {
        event.Skip();
        return;
    }
    // With the focus on the 2D panel, key presses reach OnKeyDown.
    if (page == k2DPage) {
        if (m2DPanel)
            m2DPanel->SetFocus();
        return;
    }
    if (page == k3DPage && m3DPanel)
        if (wxWindow* pane = m3DPanel->GetPane())
            pane->SetFocus();
    // Half a second later OnTimer looks whether the profile box has lost its text. The 2D page has
    // returned above, so this concerns the other pages only.
    if (IsChecked(this, ID_VIEW_PROFILE_CHECK))
        mTimer.StartOnce(500);
}

void MvwxDorvikViewDlg::OnTimer(wxTimerEvent& /*event*/)
{
    const int page = CurrentPage();
    auto* combo = dynamic_cast<MvwxFilteredComboBox*>(FindWindow(ID_VIEW_PROFILE));
    // Leaves the box alone if it has text or its list is open, so the user's input is not
    // disturbed. The page test covers the 2D page and a missing notebook (-1).
    if (page < k3DPage || !combo || !combo->GetValue().empty() || combo->IsPopupShown())
        return;
    Send(MvDkProfileListEntry, -MvDkGraphCommand, MvString(), -1);
    // The list shows bare file names, so a path in mChosenProfile is cut down to its name before
    // the search.
    const MvString name = MvFileSpec(mChosenProfile).GetFileName();
    MvwxControlAccessor accessor(this, ID_VIEW_PROFILE);
    const int found = accessor.FindString(name, false);
    if (found >= 0)
        accessor.SetInt(found);
}

void MvwxDorvikViewDlg::OnKeyDown(wxKeyEvent& event)
{
    // Keys belong to the patches only while these are visible; otherwise they go on to the focused
    // control.
    if (!m2DPanel || !m2DPanel->IsShownOnScreen()) {
        event.Skip();
        return;
    }
    // The modifiers must be Ctrl alone: Ctrl+Shift+F stops here just like a plain key.
    if (event.GetModifiers() != wxMOD_CONTROL)
        return; // consumed
    if (event.GetKeyCode() == 'F') {
        // Takes the same way as the menu entry, so the search dialog exists in one place.
        wxCommandEvent find(wxEVT_MENU, MvFindId);
        OnMenuCommand(find);
        return;
    }
    m2DPanel->OnPaneKey(event);
}

void MvwxDorvikViewDlg::On2DPaneMouse(wxMouseEvent& event)
{
    auto* pane = dynamic_cast<MvwxColorPatchesPane*>(PatchesPane());
    // Stored before the menu opens, because OnMenuCommand sends this patch with the chosen
    // command.
    mCurrentPatch = pane ? pane->HitTestAtPointer() : -1;
    if (event.GetEventType() == wxEVT_LEFT_DCLICK) {
        Send(MvColorSelection, mCurrentPatch, MvString(), 2);
        return;
    }
    // PopupMenu returns after the menu has closed and does not take the menu over, so it is freed
    // here.
    std::unique_ptr<wxMenu> menu(BuildPatchMenu());
    if (pane)
        PopupAt(pane, menu.get(), event.GetPosition());
}

wxMenu* MvwxDorvikViewDlg::BuildPatchMenu() const
{
    // The caller owns the menu. Its ids must stay within the range from MvDkViewPopupEdit to
    // MvDkViewPopupSpectrum, apart from Find, or OnMenuCommand would not treat them as patch
    // commands.
    auto* menu = new wxMenu;
    auto add = [menu](int id, const char* key) { menu->Append(id, Lang(key, true)); };
    add(MvFindId, "Find...");
    menu->AppendSeparator();
    add(MvDkViewPopupEdit, "Edit...");
    add(MvDkViewPopupAdd, "Add");
    add(MvDkViewPopupDelete, "Delete");
    add(MvDkViewPopupCopy, "Copy");
    add(MvDkViewPopupCut, "Cut");
    add(MvDkViewPopupPaste, "Paste");
    if (mSpectralData) {
        menu->AppendSeparator();
        add(MvDkViewPopupSpectrum, "Spectrum dialog");
    }
    return menu;
}

void MvwxDorvikViewDlg::PopupAt(wxWindow* window, wxMenu* menu, const wxPoint& point)
{
    window->PopupMenu(menu, point);
}

void MvwxDorvikViewDlg::On3DPaneDoubleClick(wxMouseEvent& /*event*/)
{
    auto* pane = m3DPanel ? dynamic_cast<Mvwx3DColorPane*>(m3DPanel->GetPane()) : nullptr;
    // The same member as for the 2D panel, so the last patch picked on either panel is the current
    // one. Without a pane it is -1.
    mCurrentPatch = pane ? pane->PickAtMouse() : -1;
    Send(MvColorSelection, mCurrentPatch, MvString(), 2);
}

void MvwxDorvikViewDlg::OnProfileRightDown(wxMouseEvent& event)
{
    try {
        // Marks the menu as opened for the profile box; OnMenuCommand selects a file only while
        // this tag is set.
        mProfileMenu.Tag = ID_VIEW_PROFILE;
        mProfileMenu.SetList("InputProfiles OutputProfiles DisplayProfiles", MvString());
        if (wxMenu* menu = mProfileMenu.BuildMenu(true))
            if (wxWindow* combo = FindWindow(ID_VIEW_PROFILE))
                PopupAt(combo, menu, event.GetPosition());
    } catch (const MvError&) {
        // the window stays usable without the menu
    }
}

void MvwxDorvikViewDlg::OnMenuCommand(wxCommandEvent& event)
{
    // Indexed by the distance from MvDkViewPopupEdit: the third id has distance 2 and sends 4. The
    // ids must stay consecutive and the table must have one code for each of them.
    static const int kPatchCodes[] = {3, 5, 4, 7, 6, 8, 9}; // 20000 to 20006
    const int id = event.GetId();
    if (id == MvCloseWindow) {
        Close(false);
    } else if (id == MvFindId) {
        wxTextEntryDialog dialog(this, Lang("Enter search text:", true), Lang("Find", true), wxString(),
            wxOK | wxCANCEL | wxCENTRE);
        LocalizeDialogButtons(&dialog);
        // Cancel and an empty text both send nothing.
        if (dialog.ShowModal() == wxID_OK && !dialog.GetValue().empty())
            Send(30, 0, MvwxToMvString(dialog.GetValue()), 0);
    } else if (id >= MvDkViewPopupEdit && id <= MvDkViewPopupSpectrum) {
        Send(MvColorSelection, mCurrentPatch, MvString(), kPatchCodes[id - MvDkViewPopupEdit]);
        // A spectrum window that already exists is brought to the front as well.
        if (id == MvDkViewPopupSpectrum)
            if (MvwxWinBase* spectrum = GetSpectrumWindow())
                spectrum->GetWindow()->Raise();
    } else if (mProfileMenu.IsFileId(id)) {
        // The menu was opened for something else, so the tag is reset and the choice is dropped.
        if (mProfileMenu.Tag != ID_VIEW_PROFILE) {
            mProfileMenu.Tag = 0;
            return;
        }
        const MvString name = mProfileMenu.GetFileForId(id).GetFileName();
        MvwxControlAccessor combo(this, ID_VIEW_PROFILE);
        // Selecting from code sends no event, so the page data is requested here. A profile that
        // is not in the list only gives a beep.
        if (!name.IsEmpty() && combo.SelectString(name, false))
            RequestPageData();
        else
            MvSystem::Beep(0);
    } else if (MvwxDorvikViewOwner* owner = Owner()) {
        // Commands that are not handled here belong to the main window, for example those from its
        // menus; without a registered owner they have no effect.
        owner->DispatchCommand(event);
    }
}

void MvwxDorvikViewDlg::OnHelpCommand(wxCommandEvent& /*event*/) { RequestHelp(MvString()); }

void MvwxDorvikViewDlg::ShowHelp(const MvString& /*topic*/)
{
    try {
        MvLanguage* strings = MvLanguage::Get();
        // The address is put together from three language strings, each empty if missing. A Find
        // result of 0 below means that the address begins with the scheme; anything else is not
        // opened.
        const MvString address = strings->GetString("HelpPrefix", MvString(), true)
            + strings->GetString("ViewHelp", MvString(), true) + strings->GetString("HelpPostfix", MvString(), true);
        // Only web and file addresses: the string files are outside input.
        const bool addressOk = address.Find("http://", 0, true) == 0 || address.Find("https://", 0, true) == 0
            || address.Find("file://", 0, true) == 0;
        if (addressOk)
            MvSystem::ShellOpen(address);
    } catch (const MvError&) {
        // no help page; nothing else to do
    }
}
