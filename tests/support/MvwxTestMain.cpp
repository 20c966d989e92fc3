// The GoogleTest main of the GUI test binaries: the toolkit started without a main loop,
// its assertions turned into test failures, and the binary moved under a virtual X
// server (xvfb-run) when it is started directly.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "MvVirtualDisplay.h"

namespace {

class MvwxTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailTestOnAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion \"" << condition.utf8_str().data() << "\" in " << function.utf8_str().data()
        << ": " << message.utf8_str().data();
}

void SetDefault(const char* name, const std::string& value)
{
    if (!std::getenv(name))
        setenv(name, value.c_str(), 1);
}

// The settings a GUI test runs with, whether CTest or a direct run started it.
void SetTestEnvironment()
{
    setenv("GDK_BACKEND", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1); // no accessibility bus under the virtual server
    setenv("GSETTINGS_BACKEND", "memory", 1); // nor a session bus for the toolkit's settings
    SetDefault("HOME", MV_GUI_HOME);
    SetDefault("XDG_CONFIG_HOME", std::string(MV_GUI_HOME) + "/config");
    SetDefault("XDG_DATA_HOME", std::string(MV_GUI_HOME) + "/data");
    SetDefault("XDG_CACHE_HOME", std::string(MV_GUI_HOME) + "/cache");
    SetDefault("LSAN_OPTIONS", "suppressions=" MV_LSAN_TOOLKIT_SUPPRESSIONS);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(MvwxTestApp);

int main(int argc, char** argv)
{
    SetTestEnvironment();
    MvEnsureVirtualDisplay(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit cannot start (no display?)\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(FailTestOnAssertion);
    wxLog::EnableLogging(false); // no log windows popping up between tests
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
