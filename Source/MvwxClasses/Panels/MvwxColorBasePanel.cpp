/*
 * Hosts the 2D patch grid and the 3D colour view in panels that sit between the application's
 * messages and the panes. Incoming messages carry data to the pane, while searches and picked
 * points go back through SendToApp under the panel's CommId. Each panel creates its pane first,
 * then runs its layout, and listens to the pane's input through handlers bound on the pane itself.
 * In the 3D panel the sliders and the pane follow each other: moving a slider sets the pane, and
 * keys, mouse or new data update the sliders.
 */
#include "MvwxClasses/Panels/MvwxColorBasePanel.h"

#include <algorithm>
#include <exception>

#include <wx/event.h>
#include <wx/slider.h>
#include <wx/textdlg.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/GL/Mvwx3DColorPane.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"

namespace {
// The point-size slider holds ten times the size; 3.0 until the library sends points.
constexpr double kPointSizeScale = 10.0;
constexpr int kDefaultPointSizeSlider = 30;
constexpr float kMaxPointSize = 10.0f;
// Polygon fill and grid; the 3D page's field of view in degrees.
constexpr uint32_t k3DPanelFlags = 0x8002;
constexpr double k3DFieldOfView = 20.0;
// Sent as the last parameter of MvColorSelection, so the receiver can tell hovering from a click.
constexpr int kParam2Motion = 0, kParam2LeftDown = 1, kParam2DoubleClick = 2;

MvString Localised(const char* text) { return MvLanguage::Get()->GetString(text, text); }
}  // namespace

MvwxColorBasePanel::MvwxColorBasePanel(wxWindow* parent, uint64_t commId) : MvwxBasePanel(parent, commId) { }

int MvwxColorBasePanel::GetDrawSize(int* width, int* height) { return MvwxBasePanel::GetDrawSize(width, height); }

// ---- 2D panel -----------------------------------------------------------------------

MvwxColor2DPanel::MvwxColor2DPanel(wxWindow* parent, uint64_t commId) : MvwxColorBasePanel(parent, commId)
{
    mPane = new MvwxColorPatchesExPane(this, ID_2D_PANE, wxDefaultSize, commId, 0);
    ExtColor2DExPanelFunc(this, true, true);
    MvwxSetFixedFont(FindWindow(ID_2D_INFO), 0);
    // Handlers added with Bind run before the pane's event table, so this panel sees a key first.
    mPane->Bind(wxEVT_KEY_DOWN, &MvwxColor2DPanel::OnPaneKey, this);
}

MvwxColor2DPanel::~MvwxColor2DPanel()
{
    // The pane is a child window and outlives this destructor body, so the handler must go before
    // the panel it points to does.
    if (mPane)
        mPane->Unbind(wxEVT_KEY_DOWN, &MvwxColor2DPanel::OnPaneKey, this);
}

MvwxColorPatchesExPane* MvwxColor2DPanel::GetPatchPane() const { return static_cast<MvwxColorPatchesExPane*>(mPane); }

void MvwxColor2DPanel::SetCommId(uint64_t id)
{
    // Panel and pane must carry the same id, or messages sent by one would not match those of the
    // other.
    CommId = id;
    if (MvwxColorPatchesExPane* pane = GetPatchPane())
        pane->CommId = id;
}

void MvwxColor2DPanel::HandleMessage(const MvAppMessage& message)
{
    MvwxColorPatchesExPane* pane = GetPatchPane();
    if (message.Id == MvColorSetData && pane)
        pane->SetPatchData(message.Text, message.GetParamInt());
}

void MvwxColor2DPanel::Draw(wxDC& dc, int /*page*/)
{
    if (MvwxColorPatchesExPane* pane = GetPatchPane())
        pane->Draw(dc);
}

int MvwxColor2DPanel::GetDrawSize(int* width, int* height)
{
    MvwxColorPatchesExPane* pane = GetPatchPane();
    // Without a pane the result is 0 and width and height are left untouched.
    return pane ? static_cast<Drawer*>(pane)->GetDrawSize(width, height) : 0;
}

void MvwxColor2DPanel::OnPaneKey(wxKeyEvent& event)
{
    bool passOn = false;
    // Needs Ctrl alone: Ctrl+Shift+F does not open the search. Other Ctrl keys go to the pane
    // below.
    if (event.GetModifiers() == wxMOD_CONTROL) {
        if (event.GetUnicodeKey() == 'F') {
            wxTextEntryDialog ask(this, MvwxToWxString(Localised("Enter search text:")),
                MvwxToWxString(Localised("Find")), wxString(), wxOK | wxCANCEL | wxCENTRE);
            // Cancelling or leaving the text empty sends nothing.
            if (ask.ShowModal() == wxID_OK && !ask.GetValue().empty())
                SendToApp(MvAppMessage(MvFind, CommId, 0, MvwxToMvString(ask.GetValue()), 0));
        } else {
            passOn = true;
        }
    }
    MvwxColorPatchesExPane* pane = GetPatchPane();
    if (!pane)
        return;
    // A key the grid does not zoom on stays skipped, so the grid's own binding sees it.
    if (passOn)
        pane->OnKeyDown(event);
    // Runs after the pane has handled the key, so a mode it has just switched to shows in the
    // control. This only sets the control and never clears it.
    if (pane->GetDisplayMode() == 3)
        MvwxControlAccessor(this, ID_2D_FIT_WIDTH).SetBool(true);
}

// ---- 3D panel -----------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxColor3DPanelEx, wxPanel)
    EVT_BUTTON(wxID_ANY, MvwxColor3DPanelEx::OnSlider)
    EVT_SLIDER(wxID_ANY, MvwxColor3DPanelEx::OnSlider)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// One list for binding and unbinding keeps the two in step.
const wxEventTypeTag<wxMouseEvent>* const kPaneMouseEvents[] = {
    &wxEVT_LEFT_DOWN, &wxEVT_LEFT_DCLICK, &wxEVT_RIGHT_DOWN, &wxEVT_MOTION};
}  // namespace

MvwxColor3DPanelEx::MvwxColor3DPanelEx(wxWindow* parent, uint64_t commId) : MvwxColorBasePanel(parent, commId)
{
    Mvwx3DColorPane* pane = Mvwx3DColorPane::Create(this, ID_3D_PANE, wxDefaultSize, commId);
    mPane = pane;
    // Without a pane no layout is built, and the other methods check for null before using it.
    if (!pane)
        return;
    pane->SetFedByHost(true);
    for (const auto* type : kPaneMouseEvents)
        pane->Bind(*type, &MvwxColor3DPanelEx::OnPaneMouse, this);
    pane->Bind(wxEVT_KEY_DOWN, &MvwxColor3DPanelEx::OnPaneKey, this);
    pane->SetZoomLimited(true);
    pane->AddFlags(k3DPanelFlags, k3DFieldOfView);
    pane->SetMaxPointSize(kMaxPointSize);
    Panel3DFunc(this, true, true);
    // These calls find controls by id, so they have to follow the layout.
    MvwxControlAccessor(this, ID_3D_ZOOM).SetToolTip("Zoom In/Zoom Out");
    MvwxControlAccessor(this, ID_3D_SIZE).SetToolTip("Change Size");
    SetSlider(ID_3D_SIZE, kDefaultPointSizeSlider);
    Layout();
}

MvwxColor3DPanelEx::~MvwxColor3DPanelEx()
{
    if (!mPane)
        return;
    for (const auto* type : kPaneMouseEvents)
        mPane->Unbind(*type, &MvwxColor3DPanelEx::OnPaneMouse, this);
    mPane->Unbind(wxEVT_KEY_DOWN, &MvwxColor3DPanelEx::OnPaneKey, this);
}

Mvwx3DColorPane* MvwxColor3DPanelEx::Get3DPane() const { return static_cast<Mvwx3DColorPane*>(mPane); }

void MvwxColor3DPanelEx::SetCommId(uint64_t id)
{
    CommId = id;
    if (Mvwx3DColorPane* pane = Get3DPane())
        pane->CommId = id;
}

// Does nothing if the id is not a slider. Setting the value from code raises no slider event, so
// syncing does not loop back into OnSlider.
void MvwxColor3DPanelEx::SetSlider(int id, int value)
{
    auto* slider = dynamic_cast<wxSlider*>(FindWindow(id));
    if (!slider)
        return;
    // A value outside the range would leave the slider and its label apart.
    slider->SetValue(std::clamp(value, slider->GetMin(), slider->GetMax()));
}

// Before the pane has drawn it knows neither zoom nor point size (it answers 0); the
// sliders keep what they show until it does.
void MvwxColor3DPanelEx::SyncZoomSlider()
{
    Mvwx3DColorPane* pane = Get3DPane();
    if (pane && pane->GetZoomPercent() > 0.0f)
        SetSlider(ID_3D_ZOOM, static_cast<int>(pane->GetZoomPercent()));
}

void MvwxColor3DPanelEx::SyncPointSizeSlider()
{
    Mvwx3DColorPane* pane = Get3DPane();
    // A point size of 2.5 puts the slider at 25.
    if (pane && pane->GetPointSize() > 0.0f)
        SetSlider(ID_3D_SIZE, static_cast<int>(pane->GetPointSize() * kPointSizeScale));
}

void MvwxColor3DPanelEx::HandleMessage(const MvAppMessage& message)
{
    Mvwx3DColorPane* pane = Get3DPane();
    if (!pane)
        return;
    switch (message.Id) {
    case MvColorSetData:
        // A message the pane accepts reaches it over the bus, so feeding it here as well would
        // load the data twice. The sliders are synced either way.
        if (!pane->Accepts(message))
            pane->SetPointData(message.Text);
        SyncZoomSlider();
        if (message.Text.IsEmpty())
            SetSlider(ID_3D_SIZE, kDefaultPointSizeSlider);
        else
            SyncPointSizeSlider();
        Update();
        break;
    case MvColorSetInfo:
        MvwxControlAccessor(this, ID_3D_INFO).SetText(message.Text);
        break;
    default:
        // The pane takes what it accepts from the bus itself.
        if (!pane->Accepts(message))
            pane->HandleMessage(message);
        break;
    }
}

void MvwxColor3DPanelEx::OnSlider(wxCommandEvent& event)
{
    Mvwx3DColorPane* pane = Get3DPane();
    const int id = event.GetId();
    // The event table catches every button and slider below this panel; those not handled here are
    // skipped so that parent windows still get them.
    if (id != ID_3D_ZOOM && id != ID_3D_SIZE) {
        event.Skip();
        return;
    }
    if (!pane)
        return;
    const int value = MvwxControlAccessor(this, id).GetInt();
    // The zoom slider holds the percentage itself, while the size slider is divided by ten: 45
    // gives 4.5.
    if (id == ID_3D_ZOOM)
        pane->SetZoomPercent(static_cast<float>(value));
    else
        pane->SetPointSize(static_cast<float>(value / kPointSizeScale));
}

void MvwxColor3DPanelEx::OnPaneMouse(wxMouseEvent& event)
{
    // The pane's own handling (rotation, spinning, its hover message) always runs.
    event.Skip();
    Mvwx3DColorPane* pane = Get3DPane();
    if (!pane)
        return;
    if (event.ControlDown() || event.RightIsDown())
        SyncZoomSlider();
    // With Alt held no selection is reported.
    if (event.AltDown())
        return;
    // LeftDown tests the event type, not the button state, so dragging with the left button held
    // counts as motion. A right press also yields 0.
    const int param2 = event.ButtonDClick() ? kParam2DoubleClick : event.LeftDown() ? kParam2LeftDown : kParam2Motion;
    int index = -1;
    // A failed pick counts as no point: -1 is still sent, so the receiver hears about it. It
    // travels as a 64-bit value with all bits set and becomes -1 again when cast back to signed.
    try {
        index = pane->PickAtMouse();
    } catch (const MvError&) {
        index = -1;
    } catch (const std::exception&) {
        index = -1;
    }
    SendToApp(MvAppMessage(MvColorSelection, CommId, uint64_t(int64_t(index)), MvString(), uint64_t(param2)));
}

void MvwxColor3DPanelEx::OnPaneKey(wxKeyEvent& event)
{
    Mvwx3DColorPane* pane = Get3DPane();
    if (!pane)
        return;
    // Calling the pane directly, rather than skipping the event, means its zoom and point size are
    // already updated when the sliders read them. A key the pane skips changes nothing here and
    // travels on.
    pane->OnKeyDown(event);
    if (event.GetSkipped())
        return;
    // With both Ctrl and Alt down only the zoom slider is synced.
    if (event.ControlDown())
        SyncZoomSlider();
    else if (event.AltDown())
        SyncPointSizeSlider();
}
