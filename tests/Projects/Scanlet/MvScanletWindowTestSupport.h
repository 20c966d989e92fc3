#pragma once

// The main window of the measuring program on the stand-in's test face, for the tests of
// the window, its controller, menus and panels.
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/menu.h>

#include "MvScanletDialogsTestSupport.h"
#include "MvwxScanletDlg.h"
#include "MvwxScanletDlg_wdr.h"
#include "MvwxScanletObj.h"

class ScanletWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        MvwxScanletObj::ResetProcessState();
        window = new MvwxScanletDlg(MvScTest::kMain);
        window->Show();
        DialogStandIn().Reset();
    }
    void TearDown() override
    {
        MvwxScanletObj::SetPopupHandler(nullptr);
        if (window && !window->IsBeingDeleted())
            window->Destroy();
        window = nullptr;
        DialogTest::TearDown();
    }
    MvwxScanletObj& Controller() { return window->GetController(); }
    // A menu command as the frame delivers it.
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        window->OnMenuEvent(event);
    }
    bool Enabled(int id) const
    {
        wxWindow* control = window->FindWindow(id);
        return control && control->IsThisEnabled();
    }
    bool Shown(int id) const
    {
        wxWindow* control = window->FindWindow(id);
        return control && control->IsShown();
    }

    // Destroy was called: a top-level window waits in the pending-delete list.
    static bool Deleting(wxWindow* w) { return w->IsBeingDeleted() || wxPendingDelete.Member(w); }

    MvwxScanletDlg* window = nullptr;
    MvScTest::SizerFlagsAllowed sizerFlags;
};
