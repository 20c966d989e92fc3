// The colour option panels hosted in a plain frame, over the stand-in library.
#include "MvwxClasses/Panels/MvwxColorBasePanel.h"

#include <array>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "../MvwxColorViewsTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/GL/GLHelper.h"
#include "MvwxClasses/GL/Mvwx3DColorPane.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxGLRecorder.h"

namespace {
constexpr uint64_t kPanelId = 501;

// Counts the command events of one type that reach a window.
struct EventCounter {
    void On(wxCommandEvent& event)
    {
        ++count;
        // Skip lets the event travel on, so counting does not change how it is routed.
        event.Skip();
    }
    int count = 0;
};

// Keeps one frame per test as the parent of the panels. They are created with plain new and not
// deleted here, because wxWidgets destroys child windows together with their parent.
class ColorPanels : public MvwxStandInTest {
protected:
    void SetUp() override
    {
        MvwxStandInTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "panels", wxDefaultPosition, wxSize(1260, 900));
    }
    void TearDown() override
    {
        // Destroying a top-level window may defer the deletion to idle time, so the pump after it
        // lets the frame and its panels go before the base tears down.
        frame->Destroy();
        MvwxPump(50);
        MvwxStandInTest::TearDown();
    }
    // Shows the frame, forces a layout with a size event and waits until the pane has its back
    // end. A wait that fails is recorded but the panel is still returned, so a caller that
    // dereferences the back end has to check it.
    MvwxColor3DPanelEx* Make3D()
    {
        auto* panel = new MvwxColor3DPanelEx(frame, kPanelId);
        frame->Show();
        frame->SendSizeEvent();
        EXPECT_TRUE(MvwxWaitFor([&] { return panel->Get3DPane()->GetBackEnd() != nullptr; }));
        return panel;
    }
    // The id must belong to a wxSlider inside the panel, since neither the lookup nor the cast is
    // checked.
    static int Slider(wxWindow* panel, int id) { return static_cast<wxSlider*>(panel->FindWindow(id))->GetValue(); }
    // Takes the parameter before the target, the reverse of the MvAppMessage constructor, so that
    // the target can default to the panel's id.
    static void Broadcast(int32_t id, uint64_t param, const std::string& text, uint64_t target = kPanelId)
    {
        BroadcastMessage(MvAppMessage(id, target, param, MvString(text.c_str()), 0));
    }

    wxFrame* frame = nullptr;
};

TEST_F(ColorPanels, TwoDPanelOwnsItsPaneAndDrawsTheLibrarysPatches)
{
    auto* panel = new MvwxColor2DPanel(frame, kPanelId);
    MvwxColorPatchesExPane* pane = panel->GetPatchPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panel->GetPane(), pane);
    EXPECT_EQ(pane->GetId(), ID_2D_PANE);
    EXPECT_EQ(pane->GetParent(), panel);
    // Panel and pane carry the same id, so SetCommId has to move both together, as the end of this
    // test checks.
    EXPECT_EQ(pane->CommId, kPanelId);
    EXPECT_EQ(panel->CommId, kPanelId);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_TRUE(IsCommObjectRegistered(panel));
    EXPECT_TRUE(panel->FindWindow(ID_2D_INFO)->GetFont().IsFixedWidth());
    // The drawing below takes its image size from the pane, so the pane needs a real layout first.
    frame->Show();
    frame->SendSizeEvent();
    MvwxPump(30);

    // One row of two patches (layout value 1), sent to the panels' id.
    Broadcast(MvColorSetData, 1, PatchHex({{255, 0, 0}, {0, 0, 255}}));
    EXPECT_EQ(pane->GetPatchCount(), 2);
    EXPECT_EQ(pane->GetRowCount(), 1);
    const wxSize size = pane->GetClientSize();
    ASSERT_GT(size.x, 40);
    ASSERT_GT(size.y, 20);
    Drawer* drawer = panel;
    const wxImage image = MvwxDrawToImage(size.x, size.y, [&](wxDC& dc) { drawer->Draw(dc, 1); });
    MvwxSaveArtefact(image, "MvwxColor2DPanel-draw.png");
    // Two patches in one row take half the width each, so a quarter and three quarters of the
    // width hit their centres. At a width of 400 these are x = 100 in the red patch and x = 300 in
    // the blue one.
    EXPECT_EQ(MvwxPixel(image, size.x / 4, size.y / 2), wxColour(255, 0, 0));
    EXPECT_EQ(MvwxPixel(image, 3 * size.x / 4, size.y / 2), wxColour(0, 0, 255));
    // Starting at -1 shows that GetDrawSize really writes the zeros instead of leaving the
    // variables alone.
    int w = -1, h = -1;
    EXPECT_EQ(drawer->GetDrawSize(&w, &h), 0);  // the page's size
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(drawer->GetPageCount(), 1);

    // Another window's data and other messages leave the grid alone.
    Broadcast(MvColorSetData, 1, PatchHex({{0, 255, 0}}), kPanelId + 1);
    Broadcast(MvColorSetInfo, 0, "info");
    EXPECT_EQ(pane->GetPatchCount(), 2);

    // After the change a message to 77 must reach the pane. Its single patch replaces the two from
    // before, so the count drops to 1.
    panel->SetCommId(77);
    EXPECT_EQ(panel->CommId, 77u);
    EXPECT_EQ(pane->CommId, 77u);
    Broadcast(MvColorSetData, 1, PatchHex({{0, 255, 0}}), 77);
    EXPECT_EQ(pane->GetPatchCount(), 1);
}

TEST_F(ColorPanels, TwoDPanelFindsWithCtrlFOnly)
{
    auto* panel = new MvwxColor2DPanel(frame, kPanelId);
    wxWindow* pane = panel->GetPane();
    // One key press, the answer given to the dialog, and the outcome: whether a dialog opens and
    // which text is sent.
    struct Case {
        const char* name;
        int modifiers;
        const char* typed;  // null: cancelled
        bool expectDialog;
        const char* sent;  // null: nothing
    };
    const Case cases[] = {
        {"confirmed", wxMOD_CONTROL, "Cyan 50", true, "Cyan 50"},
        {"cancelled", wxMOD_CONTROL, nullptr, true, nullptr},
        {"empty", wxMOD_CONTROL, "", true, nullptr},
        {"Ctrl+Shift", wxMOD_CONTROL | wxMOD_SHIFT, "x", false, nullptr},
        {"Alt", wxMOD_ALT, "x", false, nullptr},
        {"plain", wxMOD_NONE, "x", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn().Reset();
        bool shown = false;
        wxString message, caption;
        bool handled = false;
        wxKeyEvent event = KeyDown(pane, 'F', c.modifiers);
        // The dialog is modal and would hold up ProcessEvent, so the expectation answers it from
        // inside the call. It is optional because the last three cases must open no dialog; the
        // shown flag tells whether one appeared.
        wxTEST_DIALOG(handled = pane->GetEventHandler()->ProcessEvent(event),
            AnswerTextEntry([&](wxTextEntryDialog* dialog) {
                shown = true;
                // The prompt is a child label of the dialog and is looked up by its text, so an
                // empty message means that no such label was found.
                message = wxWindow::FindWindowByLabel("Enter search text:", dialog) ? "Enter search text:" : "";
                caption = dialog->GetTitle();
                // Cancelling and confirming an empty text both send nothing but leave the dialog
                // by different ways, so a null and an empty string are separate cases.
                if (!c.typed)
                    return wxID_CANCEL;
                dialog->SetValue(c.typed);
                return wxID_OK;
            }).Optional());
        EXPECT_EQ(shown, c.expectDialog);
        // F counts as handled in the cases without a dialog too, so the panel keeps it from the
        // grid.
        EXPECT_TRUE(handled) << "consumed by the panel";
        if (c.expectDialog) {
            EXPECT_EQ(message, "Enter search text:");
            EXPECT_EQ(caption, "Find");
        }
        const std::vector<SentMessage> sent = SentWithId(MvFind);
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, kPanelId);
        EXPECT_EQ(sent[0].param, 0u);
        EXPECT_EQ(sent[0].param2, 0u);
        EXPECT_EQ(sent[0].text, c.sent);
    }
}

TEST_F(ColorPanels, TwoDPanelPassesCtrlKeysToTheGridAndTicksFitToWidthSilently)
{
    auto* panel = new MvwxColor2DPanel(frame, kPanelId);
    auto* pane = panel->GetPatchPane();
    auto* fit = static_cast<wxCheckBox*>(panel->FindWindow(ID_2D_FIT_WIDTH));
    // Checkbox events are command events and travel up to the frame, where this counter listens. A
    // count of 0 at the end shows that the panel ticked the box without raising an event.
    EventCounter boxes;
    frame->Bind(wxEVT_CHECKBOX, &EventCounter::On, &boxes);

    // Plain plus is consumed by the panel: the grid neither zooms nor sees it.
    wxKeyEvent plain = KeyDown(pane, '+', wxMOD_NONE);
    EXPECT_TRUE(pane->GetEventHandler()->ProcessEvent(plain));
    EXPECT_NE(pane->GetDisplayMode(), 3);
    EXPECT_FALSE(fit->GetValue());

    // A Ctrl key the grid does not use is passed on and stays unhandled.
    wxKeyEvent other = KeyDown(pane, 'G', wxMOD_CONTROL);
    EXPECT_FALSE(pane->GetEventHandler()->ProcessEvent(other));
    EXPECT_FALSE(fit->GetValue());

    wxKeyEvent zoom = KeyDown(pane, '+', wxMOD_CONTROL);
    EXPECT_TRUE(pane->GetEventHandler()->ProcessEvent(zoom));
    // Mode 3 and the ticked box belong together, so both are checked after the zoom key.
    EXPECT_EQ(pane->GetDisplayMode(), 3);
    EXPECT_TRUE(fit->GetValue());
    MvwxPump(20);
    EXPECT_EQ(boxes.count, 0);
    // The counter lives on the stack but the frame lasts until TearDown, so the binding has to go
    // before the test returns.
    frame->Unbind(wxEVT_CHECKBOX, &EventCounter::On, &boxes);
}

TEST_F(ColorPanels, ThreeDPanelSetsUpItsPaneAndSliders)
{
    auto* panel = new MvwxColor3DPanelEx(frame, kPanelId);
    Mvwx3DColorPane* pane = panel->Get3DPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panel->GetPane(), pane);
    EXPECT_EQ(pane->GetId(), ID_3D_PANE);
    EXPECT_EQ(pane->CommId, kPanelId);
    EXPECT_TRUE(pane->IsFedByHost());
    auto* zoom = static_cast<wxSlider*>(panel->FindWindow(ID_3D_ZOOM));
    auto* size = static_cast<wxSlider*>(panel->FindWindow(ID_3D_SIZE));
    // The slider holds ten times the point size, so 30 stands for 3.0.
    EXPECT_EQ(size->GetValue(), 30);
    EXPECT_EQ(zoom->GetToolTipText(), "Zoom In/Zoom Out");
    EXPECT_EQ(size->GetToolTipText(), "Change Size");
    panel->SetCommId(88);
    EXPECT_EQ(pane->CommId, 88u);
    frame->Show();
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetBackEnd() != nullptr; }));
    GLHelper* h = pane->GetBackEnd();
    frame->SendSizeEvent();
    MvwxPump(30);
    EXPECT_GT(pane->GetSize().y, 300) << "the pane takes the spare height";
    // Comparing with the whole mask demands both bits, 0x8000 and 0x2; a test for non-zero would
    // accept one alone.
    EXPECT_EQ(h->GetFlags() & 0x8002, 0x8002u);
    pane->SetPointSize(25.0f);  // above the maximum of 10: refused
    EXPECT_LE(pane->GetPointSize(), 10.0f);
}

TEST_F(ColorPanels, ThreeDPanelFeedsThePaneOnceAndFollowsIt)
{
    MvwxColor3DPanelEx* panel = Make3D();
    Mvwx3DColorPane* pane = panel->Get3DPane();
    GLHelper* h = pane->GetBackEnd();
    ASSERT_NE(h, nullptr);

    Broadcast(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}, {0, 0, 255, 0.2f, 0.3f, 0.4f}}));
    EXPECT_EQ(h->GetPointCount(), 2);
    EXPECT_EQ(Slider(panel, ID_3D_ZOOM), int(pane->GetZoomPercent()));
    // The size is multiplied by 10 and cut to a whole number, so 4.56 would show as 45.
    EXPECT_EQ(Slider(panel, ID_3D_SIZE), int(pane->GetPointSize() * 10.0));

    // The point-size slider drives the pane; an empty 3011 shows 30 whatever the pane keeps.
    auto* size = static_cast<wxSlider*>(panel->FindWindow(ID_3D_SIZE));
    // SetValue raises no slider event, so one is built and sent by hand. Position 45 must give the
    // pane 45 / 10 = 4.5.
    size->SetValue(45);
    wxCommandEvent moved(wxEVT_SLIDER, ID_3D_SIZE);
    moved.SetEventObject(size);
    moved.SetInt(45);
    size->GetEventHandler()->ProcessEvent(moved);
    EXPECT_FLOAT_EQ(pane->GetPointSize(), 4.5f);
    Broadcast(MvColorSetData, 0, "");
    EXPECT_EQ(h->GetPointCount(), 0);
    EXPECT_EQ(Slider(panel, ID_3D_SIZE), 30);
    EXPECT_FLOAT_EQ(pane->GetPointSize(), 4.5f);

    auto* zoom = static_cast<wxSlider*>(panel->FindWindow(ID_3D_ZOOM));
    zoom->SetValue(40);
    // No value is put into this event, unlike the one before, so the panel has to take 40 from the
    // slider itself.
    wxCommandEvent zoomed(wxEVT_SLIDER, ID_3D_ZOOM);
    zoomed.SetEventObject(zoom);
    zoom->GetEventHandler()->ProcessEvent(zoomed);
    EXPECT_NEAR(pane->GetZoomPercent(), 40.0f, 1e-3);

    // Delivered by the bus to the panel's id, each acts once although the pane has it too.
    Broadcast(MvView3DBiggerPoints, 0, "");
    // One step takes 4.5 to 6.75, which is still under the maximum of 10.
    EXPECT_NEAR(pane->GetPointSize(), 4.5f * 1.5f, 1e-4);
    const uint32_t before = h->GetFlags();
    Broadcast(MvView3DToggleOption, kGLFlagGrid, "");
    // Toggling twice would restore the old flags, so this comparison fails if both panel and pane
    // act on the message.
    EXPECT_EQ(h->GetFlags(), before ^ kGLFlagGrid);

    // 3012 labels the info text unchanged.
    Broadcast(MvColorSetInfo, 0, "$Points 2");
    EXPECT_EQ(panel->FindWindow(ID_3D_INFO)->GetLabel(), "$Points 2");
}

TEST_F(ColorPanels, ThreeDPanelSlidersKeepTheirValuesUntilThePaneHasDrawn)
{
    // A 3D page not shown yet: its pane has no back end and knows no zoom or point size.
    auto* panel = new MvwxColor3DPanelEx(frame, kPanelId);
    Mvwx3DColorPane* pane = panel->Get3DPane();
    // The first half of the test means nothing once a back end exists, so it stops here in that
    // case.
    ASSERT_EQ(pane->GetBackEnd(), nullptr);
    const int zoom = Slider(panel, ID_3D_ZOOM);
    const std::string points = MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}, {0, 0, 255, 0.2f, 0.3f, 0.4f}});
    Broadcast(MvColorSetData, 0, points);
    EXPECT_EQ(Slider(panel, ID_3D_SIZE), 30);
    EXPECT_EQ(Slider(panel, ID_3D_ZOOM), zoom);
    // Once shown, the same data bring the pane's own values.
    frame->Show();
    frame->SendSizeEvent();
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetBackEnd() != nullptr; }));
    // The data are sent a second time because their arrival is what makes the panel read the
    // pane's zoom and point size.
    Broadcast(MvColorSetData, 0, points);
    EXPECT_EQ(Slider(panel, ID_3D_SIZE), int(pane->GetPointSize() * 10.0));
    EXPECT_EQ(Slider(panel, ID_3D_ZOOM), int(pane->GetZoomPercent()));
}

TEST_F(ColorPanels, ThreeDPanelSlidersFollowCtrlAndAltKeys)
{
    MvwxColor3DPanelEx* panel = Make3D();
    Mvwx3DColorPane* pane = panel->Get3DPane();
    // From these starting values one step gives 21 and 2.1, so a key handled by both panel and
    // pane would overshoot the tolerances below.
    pane->SetZoomPercent(20.0f);
    pane->SetPointSize(2.0f);
    wxKeyEvent zoomIn = KeyDown(pane, '+', wxMOD_CONTROL);
    pane->GetEventHandler()->ProcessEvent(zoomIn);
    EXPECT_NEAR(pane->GetZoomPercent(), 21.0f, 1e-3) << "zoomed once";
    // The slider is compared with the pane's own value after truncation and not with 21, because a
    // float just under 21 is cut to 20.
    EXPECT_EQ(Slider(panel, ID_3D_ZOOM), int(pane->GetZoomPercent()));
    wxKeyEvent grow = KeyDown(pane, '+', wxMOD_ALT);
    pane->GetEventHandler()->ProcessEvent(grow);
    EXPECT_NEAR(pane->GetPointSize(), 2.1f, 1e-4) << "grown once";
    EXPECT_EQ(Slider(panel, ID_3D_SIZE), int(pane->GetPointSize() * 10.0));
}

TEST_F(ColorPanels, ThreeDPanelSendsItsSelectionBesideThePanesOwn)
{
    MvwxColor3DPanelEx* panel = Make3D();
    Mvwx3DColorPane* pane = panel->Get3DPane();
    struct Case {
        const char* name;
        wxEventType type;
        int modifiers;
        std::vector<uint64_t> param2s;  // the 3013s in order: the panel's, then the pane's
    };
    // The panel's message comes first and tells the kind of event: 1 for a left press, 2 for a
    // double click, 0 for a motion or right press. The pane's message follows and carries 0. With
    // Alt held neither is sent.
    const Case cases[] = {
        {"motion", wxEVT_MOTION, wxMOD_NONE, {0, 0}},
        {"left press", wxEVT_LEFT_DOWN, wxMOD_NONE, {1, 0}},
        {"double click", wxEVT_LEFT_DCLICK, wxMOD_NONE, {2, 0}},
        {"right press", wxEVT_RIGHT_DOWN, wxMOD_NONE, {0, 0}},
        {"motion with Alt", wxEVT_MOTION, wxMOD_ALT, {}},
        {"left press with Alt", wxEVT_LEFT_DOWN, wxMOD_ALT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn().Reset();
        wxMouseEvent event(c.type);
        event.SetEventObject(pane);
        event.SetAltDown(c.modifiers & wxMOD_ALT);
        event.m_x = 10;
        event.m_y = 10;
        // A constructed wxMouseEvent has no button marked as down, so the state that a real press
        // carries is filled in by hand.
        if (c.type == wxEVT_RIGHT_DOWN)
            event.m_rightDown = true;
        if (c.type == wxEVT_LEFT_DOWN)
            event.m_leftDown = true;
        pane->GetEventHandler()->ProcessEvent(event);
        // The motion with Alt is left out, since it expects no message and there is nothing to
        // wait for.
        if (c.type == wxEVT_MOTION && !c.param2s.empty()) {
            // The pane picks for a motion at its next paint and reports after it.
            pane->Refresh();
            // The result of the wait is not used; the size assertion below reports a message that
            // did not come.
            MvwxWaitFor([&] { return SentWithId(MvColorSelection).size() >= c.param2s.size(); });
        }
        const std::vector<SentMessage> sent = SentWithId(MvColorSelection);
        ASSERT_EQ(sent.size(), c.param2s.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].param2, c.param2s[i]) << i;
            EXPECT_EQ(sent[i].target, kPanelId);
            // The parameter is unsigned, so -1 arrives as the largest 64-bit value and is cast
            // back for the comparison.
            EXPECT_EQ(int64_t(sent[i].param), -1) << "the mouse is not over a point";
        }
        // Releases the button, so that a press does not carry over into the next case.
        wxMouseEvent up(c.type == wxEVT_RIGHT_DOWN ? wxEVT_RIGHT_UP : wxEVT_LEFT_UP);
        pane->GetEventHandler()->ProcessEvent(up);
    }

    // Ctrl brings the zoom slider to the pane's zoom.
    pane->SetZoomPercent(33.0f);
    wxMouseEvent ctrlMotion(wxEVT_MOTION);
    ctrlMotion.SetControlDown(true);
    pane->GetEventHandler()->ProcessEvent(ctrlMotion);
    EXPECT_EQ(Slider(panel, ID_3D_ZOOM), 33);
}

TEST_F(ColorPanels, ThreeDPanelPassesOtherSliderEventsOn)
{
    auto* panel = new MvwxColor3DPanelEx(frame, kPanelId);
    // This slider is a child of the panel but has an id the panel does not handle, so its event
    // must pass through the panel to the frame.
    auto* other = new wxSlider(panel, 10999, 5, 0, 10);
    EventCounter sliders;
    frame->Bind(wxEVT_SLIDER, &EventCounter::On, &sliders);
    wxCommandEvent moved(wxEVT_SLIDER, 10999);
    moved.SetEventObject(other);
    other->GetEventHandler()->ProcessEvent(moved);
    // The zoom slider's event is the panel's own and must stop there, which leaves the count at 1
    // after both events.
    wxCommandEvent own(wxEVT_SLIDER, ID_3D_ZOOM);
    own.SetEventObject(panel->FindWindow(ID_3D_ZOOM));
    panel->FindWindow(ID_3D_ZOOM)->GetEventHandler()->ProcessEvent(own);
    EXPECT_EQ(sliders.count, 1) << "only the foreign slider reaches the host";
    frame->Unbind(wxEVT_SLIDER, &EventCounter::On, &sliders);
}
}  // namespace
