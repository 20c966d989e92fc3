#pragma once

// The colour option panels of the data view: a window, an endpoint of the bus and a
// printable drawing, each owning one pane that it creates with its own comm id. The
// option check boxes are not handled here: their command events travel up to the host.
#include <cstdint>

#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Views/Drawer.h"

class wxCommandEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxWindow;
class Mvwx3DColorPane;
class MvwxColorPatchesExPane;

class MV_EXPORT MvwxColorBasePanel : public MvwxBasePanel, public Drawer {
public:
    MvwxColorBasePanel(wxWindow* parent, uint64_t commId);

    // The pane, or null when it could not be made.
    wxWindow* GetPane() const { return mPane; }
    // Drawer's and the panel base's: 0 into each given output.
    int GetDrawSize(int* width, int* height) override;

protected:
    wxWindow* mPane = nullptr;
};

// The "2D" page: a patch grid (10030) under the 2D option boxes.
class MV_EXPORT MvwxColor2DPanel : public MvwxColorBasePanel {
public:
    MvwxColor2DPanel(wxWindow* parent, uint64_t commId);
    ~MvwxColor2DPanel() override;

    // The panel's and the pane's.
    void SetCommId(uint64_t id);
    MvwxColorPatchesExPane* GetPatchPane() const;

    void HandleMessage(const MvAppMessage& message) override;
    // The whole patch grid; nothing without a pane.
    void Draw(wxDC& dc, int page) override;
    int GetDrawSize(int* width, int* height) override;

    // Ctrl+F asks for a search text and sends 30; other Ctrl keys reach the pane's zoom;
    // every other key is consumed. A zoomed grid ticks "Fit to width" (no event).
    void OnPaneKey(wxKeyEvent& event);
};

// The "3D" page: the 3D view (10120) with its zoom (10122) and point-size (10124) sliders.
// The panel hands the pane the data and display messages itself, once each; the pane
// leaves those on the bus.
class MV_EXPORT MvwxColor3DPanelEx : public MvwxColorBasePanel {
public:
    MvwxColor3DPanelEx(wxWindow* parent, uint64_t commId);
    ~MvwxColor3DPanelEx() override;

    void SetCommId(uint64_t id);
    Mvwx3DColorPane* Get3DPane() const;

    void HandleMessage(const MvAppMessage& message) override;

    virtual void OnPaneKey(wxKeyEvent& event);
    // Sends 3013 (Param2 0 motion and right button, 1 left button, 2 double click)
    // unless Alt is held; always passed on to the pane's own handling.
    virtual void OnPaneMouse(wxMouseEvent& event);
    void OnSlider(wxCommandEvent& event);

private:
    void SyncZoomSlider();
    void SyncPointSizeSlider();
    void SetSlider(int id, int value);

    wxDECLARE_EVENT_TABLE();
};
