#pragma once

// The toolkit started once for a benchmark program that builds windows; false without a
// display (run such programs under xvfb-run).
#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>

#include "MvwxClasses/Foundation/Mvwx.h"

// The layouts keep their sizer flags as designed: the toolkit's reports of them are
// dropped, others printed (a box would stop the run).
inline void MvBenchReportAssertion(
    const wxString& file, int line, const wxString&, const wxString& condition, const wxString& message)
{
    if (!MvwxIsSizerFlagsAssertion(message))
        std::fprintf(stderr, "%s:%d: %s %s\n", file.utf8_str().data(), line, condition.utf8_str().data(),
            message.utf8_str().data());
}

inline bool MvBenchToolkitUp()
{
    static const bool up = [] {
        wxSetAssertHandler(MvBenchReportAssertion);
        wxApp::SetInstance(new wxApp);
        int argc = 1;
        static char name[] = "MvBench";
        char* argv[] = {name, nullptr};
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return up;
}
