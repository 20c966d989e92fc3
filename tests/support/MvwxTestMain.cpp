// The GoogleTest main of the GUI test binaries: the toolkit started without a main loop,
// its assertions turned into test failures, and the binary moved under a virtual X
// server (xvfb-run) when it is started directly.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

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
    SetDefault("HOME", MV_GUI_HOME);
    SetDefault("XDG_CONFIG_HOME", std::string(MV_GUI_HOME) + "/config");
    SetDefault("XDG_DATA_HOME", std::string(MV_GUI_HOME) + "/data");
    SetDefault("XDG_CACHE_HOME", std::string(MV_GUI_HOME) + "/cache");
    SetDefault("LSAN_OPTIONS", "suppressions=" MV_LSAN_TOOLKIT_SUPPRESSIONS);
}

// Run directly, the binary runs itself again under xvfb-run (never on the desktop's
// display); CTest starts it under xvfb-run with MV_XVFB_CHILD set. The server number
// search starts at a number of its own so that parallel binaries rarely meet.
void EnsureVirtualDisplay(int argc, char** argv)
{
    if (std::getenv("MV_XVFB_CHILD"))
        return;
    setenv("MV_XVFB_CHILD", "1", 1);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = 0;
    std::string server = std::to_string(100 + getpid() % 800);
    std::vector<std::string> args{"xvfb-run", "-a", "-n", server, "-s", "-screen 0 1280x1024x24", self};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::vector<char*> raw;
    for (std::string& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    execvp("xvfb-run", raw.data());
    std::perror("xvfb-run");
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(MvwxTestApp);

int main(int argc, char** argv)
{
    SetTestEnvironment();
    EnsureVirtualDisplay(argc, argv);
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
