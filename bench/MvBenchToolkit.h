#pragma once

// The toolkit started once for a benchmark program that builds windows; false without a
// display (run such programs under xvfb-run).
#include <wx/app.h>
#include <wx/init.h>

inline bool MvBenchToolkitUp()
{
    static const bool up = [] {
        wxApp::SetInstance(new wxApp);
        int argc = 1;
        static char name[] = "MvBench";
        char* argv[] = {name, nullptr};
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return up;
}
