// A tiny front end for the black-box runner's self-test: loads the stand-in library
// named by its first argument, opens its window on 5482, takes its title from 1103,
// closes on 1101 and 12, and sends an idle tick every 250 ms.
#include <dlfcn.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "Quorvex.h"

namespace {

QuorvexCallFn gCallApp = nullptr;
QuorvexSetCommFn gSetUICommFunc = nullptr;
QuorvexDeInitFn gAppDeInit = nullptr;
wxFrame* gFrame = nullptr;
// Taken from param of the 5482 call that opened the window; 1103 and 1101 act only when their
// target equals it.
uint64_t gMain = 0;

uint32_t HandleUi(int32_t id, uint64_t, const char* text, uint64_t param, uint64_t target)
{
    // A repeated 5482 while the frame exists matches no branch and is ignored, so gMain keeps its
    // value.
    if (id == 5482 && !gFrame) {
        gMain = param;
        gFrame = new wxFrame(nullptr, wxID_ANY, "Tiny", wxPoint(100, 100), wxSize(400, 300));
        auto* panel = new wxPanel(gFrame);
        panel->SetBackgroundColour(wxColour(30, 160, 60));
        new wxStaticText(panel, wxID_ANY, "Tiny front end", wxPoint(20, 20));
        // Skip lets the default handler destroy the frame, so the pointer is cleared first and
        // later calls cannot reach a dying window.
        gFrame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
            gFrame = nullptr;
            event.Skip();
        });
        gFrame->Show();
    } else if (id == 1103 && gFrame && target == gMain) {
        // A null text gives an empty title.
        gFrame->SetTitle(wxString::FromUTF8(text ? text : ""));
    } else if ((id == 1101 && target == gMain) || id == 12) {
        if (gFrame)
            gFrame->Close(true);
    }
    return 0;
}

class TinyApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc < 2)
            return false;
        mLibrary = dlopen(argv[1].utf8_str().data(), RTLD_NOW | RTLD_LOCAL);
        if (!mLibrary)
            return false;
        auto init = reinterpret_cast<QuorvexInitFn>(dlsym(mLibrary, "AppInit"));
        gAppDeInit = reinterpret_cast<QuorvexDeInitFn>(dlsym(mLibrary, "AppDeInit"));
        gSetUICommFunc = reinterpret_cast<QuorvexSetCommFn>(dlsym(mLibrary, "SetUICommFunc"));
        gCallApp = reinterpret_cast<QuorvexCallFn>(dlsym(mLibrary, "CallApp"));
        if (!init || !gAppDeInit || !gSetUICommFunc || !gCallApp)
            return false;
        // The callback goes in before the first calls, since the frame is made only in HandleUi.
        gSetUICommFunc(HandleUi);
        init("Tiny");
        gCallApp(1011, 0, "", 0, 0);
        gCallApp(5482, 0, "", 0, 0);
        mTimer.Bind(wxEVT_TIMER, [](wxTimerEvent&) { gCallApp(0, 0, "", 0, 0); });
        mTimer.Start(250);
        // HandleUi must have opened the frame by now; otherwise false ends the program before the
        // event loop starts.
        return gFrame != nullptr;
    }

    int OnExit() override
    {
        // OnExit runs only after OnInit succeeded, so the pointers are set. The timer stops first,
        // so no tick calls the library after AppDeInit.
        mTimer.Stop();
        gSetUICommFunc(nullptr);
        gAppDeInit();
        return wxApp::OnExit();
    }

private:
    void* mLibrary = nullptr;
    wxTimer mTimer;
};

} // namespace

wxIMPLEMENT_APP(TinyApp);
