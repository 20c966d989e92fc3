// The measuring program's start-up, its command line and its exit on the stand-in
// library's test face, each start-up on a program folder of its own.
#include "ScanletUI.h"

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>

#include "MvDorvikTestSupport.h"
#include "MvScanletDialogsTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxScanletBannerPanes.h"
#include "MvwxScanletDlg.h"
#include "MvwxScanletObj.h"

namespace {

// One application object for the process, made before any test; the harness keeps its
// own as the toolkit's application.
ScanletUI* gApp = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxAppConsole* harnessApp = wxApp::GetInstance();
        gApp = new ScanletUI();
        wxApp::SetInstance(harnessApp);
    }
};
[[maybe_unused]] ::testing::Environment* const gEnvironment
    = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Every message box as it opened: "caption|message|style".
class BoxSeen : public wxModalDialogHook {
public:
    BoxSeen() { Register(); }
    ~BoxSeen() override { Unregister(); }
    std::vector<std::string> boxes;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            boxes.push_back(box->GetCaption().utf8_string() + "|" + box->GetMessage().utf8_string() + "|"
                + std::to_string(box->GetMessageDialogStyle() & wxICON_MASK));
        else
            boxes.push_back("other");
        return wxID_OK;
    }
    void Exit(wxDialog*) override { }
};

std::string ReadLog(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages 1113 sent so far, as "target|text".
std::vector<std::string> CommandLines()
{
    std::vector<std::string> out;
    for (const MvSentMessage& m : SentToApp({1113}))
        out.push_back(std::to_string(m.target) + "|" + m.text);
    return out;
}

class ScanletUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(gApp, nullptr);
        ASSERT_EQ(ScanletUI::GetScanlet(), gApp);
        MvwxScanletObj::ResetProcessState();
        gApp->SetArguments(MvArray<MvString>());
        gApp->SetProgramFolder(program.Path().c_str());
        setenv("QUORVEX_LOG", program.File("log.txt").c_str(), 1);
        ReleaseAppLibrary();
        StandIn().Reset();
        StandIn().SelectFace(1);
    }
    void TearDown() override
    {
        gApp->RunExitRoutine();
        DestroyTopLevelWindows();
        StandIn().Reset();
        unsetenv("QUORVEX_LOG");
        MvLanguage::DestroyInstance();
        MvwxSetPictureTable(nullptr);
    }
    // Answers 2310 with a fresh main window id and 2311.
    static void AnswerStart() { StandIn().UsePreset(kQuorvexPresetScanletStart); }
    bool Start(const std::vector<std::string>& args = {})
    {
        MvArray<MvString> all;
        all.Append("/opt/scanlet/Scanlet");
        for (const std::string& a : args)
            all.Append(a.c_str());
        gApp->SetArguments(all);
        const bool result = gApp->OnInit();
        gApp->GetTimer().Stop();
        return result;
    }

    MvTempFolder program;
    MvCurrentFolderScope keepCurrent;
    MvScTest::SizerFlagsAllowed sizerFlags;
};

// The start-up as a table: the library named by a link file beside the program (or not),
// a library without the entry points, and the messages that reach the library.
TEST_F(ScanletUITest, StartUpBindsTheLibraryBesideTheProgram)
{
    struct Case {
        const char* name;
        std::string link; // the first line of the link file beside the program; "" for none
        bool answer; // the stand-in answers 2310 and 2311
        bool result;
        std::vector<std::string> boxes;
        bool appInit;
        bool window;
    };
    const std::string missingBox = "Error|Application library not found - terminating program.|"
        + std::to_string(wxICON_ERROR);
    const Case cases[] = {
        {"link to the stand-in", std::string(MV_QUORVEX_LIBRARY), true, true, {}, true, true},
        {"no link, no library", "", true, false, {missingBox}, false, false},
        {"link to a missing file", "/nowhere/libQuorvex.so", true, false, {missingBox}, false, false},
        // A loadable library without the six entry points: nothing is installed or
        // started, and 2310 goes nowhere.
        {"library without entry points", std::string(MV_SIMULON_PLUGIN), true, true, {}, false, false},
        {"unanswered start", std::string(MV_QUORVEX_LIBRARY), false, true, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvTempFolder folder;
        gApp->SetProgramFolder(folder.Path().c_str());
        setenv("QUORVEX_LOG", folder.File("log.txt").c_str(), 1);
        if (!c.link.empty())
            WriteTextFile(folder.File("libQuorvex.so.link"), c.link + "\n");
        ReleaseAppLibrary();
        StandIn().Reset();
        StandIn().SelectFace(1);
        if (c.answer)
            AnswerStart();
        BoxSeen seen;
        EXPECT_EQ(Start(), c.result);
        EXPECT_EQ(seen.boxes, c.boxes);
        const std::string log = ReadLog(folder.File("log.txt"));
        EXPECT_EQ(log.find("# AppInit \"Scanlet\" (test face)") != std::string::npos, c.appInit) << log;
        if (c.appInit) {
            EXPECT_EQ(SentIds({2310}), std::vector<int32_t>{2310});
        }
        EXPECT_EQ(gApp->GetMainWindow() != nullptr, c.window);
        if (c.window) {
            EXPECT_TRUE(gApp->GetMainWindow()->IsShown()); // 2311 raised it
            EXPECT_NE(gApp->GetMainWindow()->CommId, 0u);
        }
        // No arguments: no 1113.
        EXPECT_TRUE(CommandLines().empty());
        gApp->RunExitRoutine();
        DestroyTopLevelWindows();
        EXPECT_FALSE(IsAppLibraryLoaded());
    }
}

// Beside the data editor, as in a build folder's bin/: both programs' resources in the
// program's folder, the data editor's copied over the measuring program's. The title and
// the bottom banner's program line name the measuring program, from its own string files.
TEST_F(ScanletUITest, TitleAndBannerNameTheMeasuringProgramBesideTheDataEditor)
{
    struct Case {
        const char* name;
        std::string ownStrings; // replaces the measuring program's application strings; "" keeps them
        std::string title;
        std::string info;
    };
    const Case cases[] = {
        {"both programs' resources", "", "Scanlet", "Scanlet v4.0"},
        {"its own application strings changed",
            StringEntry("AppName", "Scanlet Lab") + StringEntry("AppVersion", "4.2"), "Scanlet Lab",
            "Scanlet Lab v4.2"},
    };
    const auto options
        = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvTempFolder folder;
        std::filesystem::copy(MV_SCANLET_RESOURCE_DIR, folder.Path(), options);
        std::filesystem::copy(MV_DORVIK_RESOURCE_DIR, folder.Path(), options);
        ASSERT_TRUE(std::filesystem::exists(folder.File("ApplicationStrings-UTF8.txt")));
        if (!c.ownStrings.empty())
            WriteTextFile(folder.File("ScanletApplicationStrings-UTF8.txt"), c.ownStrings);
        folder.LinkLibrary();
        gApp->SetProgramFolder(folder.Path().c_str());
        setenv("QUORVEX_LOG", folder.File("log.txt").c_str(), 1);
        ReleaseAppLibrary();
        StandIn().Reset();
        StandIn().SelectFace(1);
        AnswerStart();
        ASSERT_TRUE(Start());
        MvwxScanletDlg* window = gApp->GetMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTitle().utf8_string(), c.title);
        EXPECT_EQ(std::string(GetAppInfoText().c_str()), c.info);
        gApp->RunExitRoutine();
        DestroyTopLevelWindows();
    }
}

TEST_F(ScanletUITest, CommandLineGoesToTheMainWindowAfterEachStart)
{
    program.LinkLibrary();
    AnswerStart();
    ASSERT_TRUE(Start({"a", "b c"}));
    MvwxScanletDlg* first = gApp->GetMainWindow();
    ASSERT_NE(first, nullptr);
    const std::string expected = std::to_string(first->CommId) + "|/opt/scanlet/Scanlet\na\nb c";
    EXPECT_EQ(CommandLines(), std::vector<std::string>{expected});
    EXPECT_EQ(std::string(gApp->GetCommandLineText().c_str()), "/opt/scanlet/Scanlet\na\nb c");

    // A second 2310 makes a second window, the remembered one, and the command line is
    // built and sent again, to it.
    MvArray<MvString> other;
    other.Append("/opt/scanlet/Scanlet");
    other.Append("x");
    gApp->SetArguments(other);
    HandleUiCall(2310, 0, "", 4242, 0);
    MvwxScanletDlg* second = gApp->GetMainWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->CommId, 4242u);
    const std::vector<std::string> lines = CommandLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "4242|/opt/scanlet/Scanlet\nx");
}

// The start installs the built-in pictures: a colour-space name shown in a picture control
// gets its icon, not an empty bitmap.
TEST_F(ScanletUITest, StartInstallsTheColourSpaceIcons)
{
    MvwxSetPictureTable(nullptr);
    program.LinkLibrary();
    AnswerStart();
    ASSERT_TRUE(Start());
    ASSERT_NE(gApp->GetMainWindow(), nullptr);
    auto* shown = new wxStaticBitmap(gApp->GetMainWindow(), wxID_ANY, wxBitmap());
    for (const char* space : {"CMYK", "RGB", "GRAY", "6CLR"}) {
        SCOPED_TRACE(space);
        MvwxControlAccessor(shown).SetText(space);
        const wxBitmap icon = shown->GetBitmap();
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetSize(), wxSize(16, 16));
    }
}

TEST_F(ScanletUITest, ShowBeforeStartAndShowAfterExitFindNoWindow)
{
    program.LinkLibrary();
    ASSERT_TRUE(Start());
    // 2311 before any 2310: ignored.
    HandleUiCall(2311, 0, "", 0, 0);
    EXPECT_EQ(gApp->GetMainWindow(), nullptr);
    HandleUiCall(2310, 0, "", 777, 0);
    ASSERT_NE(gApp->GetMainWindow(), nullptr);
    EXPECT_FALSE(gApp->GetMainWindow()->IsShown());
    HandleUiCall(2311, 0, "", 0, 0);
    EXPECT_TRUE(gApp->GetMainWindow()->IsShown());
    // 1101 for the application: the exit is marked, the library stays bound until the
    // exit routine, and a later 2311 finds no main window.
    HandleUiCall(1101, 0, "", 0, 0);
    EXPECT_TRUE(gApp->IsExitRequested());
    EXPECT_TRUE(IsAppLibraryLoaded());
    EXPECT_EQ(gApp->GetMainWindow(), nullptr);
    HandleUiCall(2311, 0, "", 0, 0);
    EXPECT_EQ(gApp->GetMainWindow(), nullptr);
}

// The library answers the close box's 12 with 1101 for the application and for the
// window, inside the call: nothing is unloaded under the library's own stack; the exit
// routine runs later and a second run finds nothing left to do.
TEST_F(ScanletUITest, ExitArrivingInsideALibraryCallUnloadsOnlyAfterIt)
{
    program.LinkLibrary();
    AnswerStart();
    const QuorvexTestReply closing[] = {
        {1101, 0, 0, 0, 0, nullptr},
        {1101, kQuorvexReplyTargetFromTarget, 0, 0, 0, nullptr},
    };
    StandIn().AddResponder(12, nullptr, closing, 2);
    ASSERT_TRUE(Start());
    MvwxScanletDlg* window = gApp->GetMainWindow();
    ASSERT_NE(window, nullptr);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, window->GetId());
    close.SetEventObject(window);
    close.SetCanVeto(true);
    window->ProcessWindowEvent(close);
    EXPECT_TRUE(gApp->IsExitRequested());
    EXPECT_TRUE(IsAppLibraryLoaded());
    EXPECT_TRUE(wxPendingDelete.Member(window));
    const std::string before = ReadLog(program.File("log.txt"));
    EXPECT_EQ(before.find("# AppDeInit"), std::string::npos);

    MvwxPump(50);
    gApp->RunExitRoutine();
    EXPECT_FALSE(IsAppLibraryLoaded());
    const std::string after = ReadLog(program.File("log.txt"));
    EXPECT_NE(after.find("# AppDeInit"), std::string::npos);
    // The second, empty run.
    gApp->RunExitRoutine();
    EXPECT_FALSE(IsAppLibraryLoaded());
    // Messages from the library afterwards reach nobody.
    EXPECT_EQ(ForwardCallUI(2310, 0, "", 99, 0), 0u);
    EXPECT_EQ(gApp->GetMainWindow(), nullptr);
}

// A call of the UI handler from another thread touches no window there: it is run on
// the main thread, later.
TEST_F(ScanletUITest, UiCallFromAnotherThreadIsQueuedToTheMainThread)
{
    program.LinkLibrary();
    ASSERT_TRUE(Start());
    std::thread other([] { ScanletHandleUiCall(2310, 0, "queued", 555, 0); });
    other.join();
    EXPECT_EQ(gApp->GetMainWindow(), nullptr);
    ASSERT_TRUE(MvwxWaitFor([] { return gApp->GetMainWindow() != nullptr; }, 5000));
    EXPECT_EQ(gApp->GetMainWindow()->CommId, 555u);
}

} // namespace
