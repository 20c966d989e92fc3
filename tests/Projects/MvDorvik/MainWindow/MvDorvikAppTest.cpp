// The data editor's start-up and its application-level requests on the stand-in library,
// each start-up on a program folder of its own.
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "MvCore/MvError.h"
#include "MvSystem/MvMonitorMgr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "../MvDorvikTestSupport.h"

namespace {

// The application object of these tests: its main window can fail or open off-screen.
class TestDorvikApp : public MvDorvikApp {
public:
    bool failMainWindow = false;
    bool offScreen = false;

protected:
    MvwxFrame* CreateMainWindow(uint64_t commId) override
    {
        // Raised before the base class is called, so a failing case leaves no half-built frame
        // behind.
        if (failMainWindow)
            MV_RAISE(UnexpectedErr, "main window could not be built");
        MvwxFrame* frame = MvDorvikApp::CreateMainWindow(commId);
        // The frame is moved once it is built, so whatever brings it back to a monitor has to run
        // after this method returns.
        if (offScreen)
            frame->Move(5000, 5000);
        return frame;
    }
};

// One application object for the process, made before any test; the harness keeps its
// own as the toolkit's application.
TestDorvikApp* gApp = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The constructor of a wxApp makes itself the current instance, so the harness's object is
        // remembered first and put back afterwards.
        wxAppConsole* harnessApp = wxApp::GetInstance();
        gApp = new TestDorvikApp();
        wxApp::SetInstance(harnessApp);
    }
};
// Registered during static initialisation, before the tests are run; googletest then owns the
// environment and calls its SetUp ahead of the first test. The variable exists only to make that
// call happen.
[[maybe_unused]] ::testing::Environment* const gEnvironment
    = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Every modal dialog as it opened: its class, caption, message and style.
class ModalRecorder : public wxModalDialogHook {
public:
    struct Seen {
        std::string kind;
        std::string caption;
        std::string message;
        long style = 0;
        uint64_t commId = 0;
        bool splashGone = false;
    };
    // The hook is active exactly as long as the object lives, so a recorder has to exist before
    // the call that may open a dialog.
    ModalRecorder() { Register(); }
    ~ModalRecorder() override { Unregister(); }
    std::vector<Seen> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        Seen s;
        s.caption = dialog->GetTitle().utf8_string();
        // Sampled at the moment the dialog opens, which proves the order: true means the splash
        // was already gone by then.
        s.splashGone = MvwxDorvikSplashDlg::GetExisting() == nullptr;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            s.kind = "box";
            s.caption = box->GetCaption().utf8_string();
            s.message = box->GetMessage().utf8_string();
            s.style = box->GetMessageDialogStyle();
        } else if (auto* about = dynamic_cast<MvwxDorvikAboutDlg*>(dialog)) {
            s.kind = "about";
            // Copied now, because the About window is destroyed before the test looks at the
            // record.
            s.commId = about->CommId;
        } else {
            s.kind = "other";
        }
        seen.push_back(s);
        // A result other than wxID_NONE makes ShowModal return it at once without showing the
        // dialog, so no test blocks waiting for a user.
        return wxID_OK;
    }
    void Exit(wxDialog*) override { }
};

// A file that does not exist gives an empty string rather than an error; the start-up without the
// library relies on that.
std::string ReadLog(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DorvikAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(gApp, nullptr);
        gApp->failMainWindow = false;
        gApp->offScreen = false;
        gApp->SetArguments(MvArray<MvString>());
        // Strings loaded by an earlier test would otherwise still be there and hide a missing
        // file.
        MvLanguage::DestroyInstance();
        setenv("QUORVEX_LOG", folder.File("log.txt").c_str(), 1);
    }
    void TearDown() override
    {
        // The timer goes first so that no tick runs during the teardown. Windows are destroyed
        // while the library is still loaded, and the library is released only after its de-init
        // call. This also cleans up when an ASSERT left a test early.
        gApp->GetTimer().Stop();
        MvwxDorvikSplashDlg::DestroyInstance();
        DestroyTopLevelWindows();
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
        StandIn().Reset();
        unsetenv("QUORVEX_LOG");
        MvLanguage::DestroyInstance();
    }
    // The stand-in's test face for the start-up; editorStart answers 1011 and 5482.
    static void PrepareStandIn(bool answerSplash)
    {
        // Starts from nothing, so that responders and recorded messages of the previous case can
        // neither answer nor be counted in this one.
        ReleaseAppLibrary();
        StandIn().Reset();
        StandIn().SelectFace(1);
        const QuorvexTestReply main{5482, kQuorvexReplyParamNewId, 0, 0, 0, nullptr};
        StandIn().AddResponder(5482, nullptr, &main, 1);
        // Without this responder 1011 is still sent but brings no splash, and the start-up has
        // nothing to hold for.
        if (answerSplash) {
            const QuorvexTestReply splash{1011, kQuorvexReplyParamNewId, 0, 0, 0, nullptr};
            StandIn().AddResponder(1011, nullptr, &splash, 1);
        }
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        StandIn().SeedStore(1013, "UpdateCheck/UpdateIntervalEnabled", "0");
    }
    // Returns the text from "# AppInit " up to the line's end without the newline, or an empty
    // string when the log or the line is absent. If the newline is missing, the count is larger
    // than what is left and substr stops at the end of the log.
    static std::string AppInitLine(const MvTempFolder& where)
    {
        const std::string log = ReadLog(where.File("log.txt"));
        const size_t at = log.find("# AppInit ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    }

    MvTempFolder folder; // the program's folder of each start-up
    MvCurrentFolderScope keepCurrent;
};

// The start-up as a table: string files present or not, the library missing, the splash
// unanswered, the main window failing, and the command line.
TEST_F(DorvikAppTest, StartUpSteps)
{
    struct Case {
        const char* name;
        std::vector<std::string> files; // copied from the program's resources
        std::vector<std::pair<std::string, std::string>> written; // string files of the case
        bool library;
        bool splash;
        bool failMain;
        std::vector<std::string> args;
        bool result;
        std::vector<std::string> boxes; // "caption|message|style"
        const char* appInit;
        std::vector<int32_t> startIds;
    };
    // The toolkit's box always has its OK button: 512 shows as 516.
    const std::string languageBox = "Error|Language support not loaded|516";
    // The init line joins name and version: "Fallback" and "9" appear as "Fallback9", while a
    // start without these entries shows "Quillon8".
    const std::string fallback = StringEntry("AppName", "Fallback");
    const std::string ownVersion = StringEntry("IntlVer", "9");
    // Each file argument adds one 6, and 5504 follows once after the last: two files give 1011,
    // 5482, 6, 6, 5504. Without arguments the list ends at 5482, and without the library it is
    // empty.
    const Case cases[] = {
        {"the program's files", {"MvStrings-UTF8.txt", "ApplicationStrings-UTF8.txt", "Splash.jpg"}, {}, true, true,
            false, {}, true, {}, "# AppInit \"Quillon8\" (test face)", {1011, 5482}},
        {"fallback string file", {}, {{"Strings-UTF8.txt", fallback}, {"ApplicationStrings-UTF8.txt", ownVersion}},
            true, false, false, {}, true, {}, "# AppInit \"Fallback9\" (test face)", {1011, 5482}},
        {"application file missing", {}, {{"MvStrings-UTF8.txt", fallback + ownVersion}}, true, false, false, {},
            true, {languageBox}, "# AppInit \"Fallback9\" (test face)", {1011, 5482}},
        {"no string files", {}, {}, true, false, false, {"a.ti3"}, true, {languageBox},
            "# AppInit \"Quillon8\" (test face)", {1011, 5482, 6, 5504}},
        {"two files", {"MvStrings-UTF8.txt", "ApplicationStrings-UTF8.txt"}, {}, true, false, false,
            {"rel/a.ti3", "/data/b c.ti3"}, true, {}, "# AppInit \"Quillon8\" (test face)", {1011, 5482, 6, 6, 5504}},
        {"library missing", {"MvStrings-UTF8.txt", "ApplicationStrings-UTF8.txt"}, {}, false, true, false, {"a.ti3"},
            false, {"Error|Application library not found - terminating program.|516"}, "", {}},
        {"main window fails", {"MvStrings-UTF8.txt", "ApplicationStrings-UTF8.txt", "Splash.jpg"}, {}, true, true,
            true, {}, true, {"main window could not be built"}, "# AppInit \"Quillon8\" (test face)",
            {1011, 5482}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvTempFolder program;
        // Points the log at this case's own folder, so that AppInitLine cannot find the line of an
        // earlier case.
        setenv("QUORVEX_LOG", program.File("log.txt").c_str(), 1);
        for (const std::string& file : c.files)
            program.CopyResource(file);
        for (const auto& [name, text] : c.written)
            WriteTextFile(program.File(name), text);
        if (c.library)
            program.LinkLibrary();
        MvLanguage::DestroyInstance();
        PrepareStandIn(c.splash);
        gApp->failMainWindow = c.failMain;
        gApp->SetProgramFolder(program.Path().c_str());
        MvArray<MvString> args;
        for (const std::string& a : c.args)
            args.Append(a.c_str());
        gApp->SetArguments(args);

        char here[4096];
        // Taken before OnInit, which changes the current folder. It is needed later to work out
        // the expected full paths and to return at the end of the case.
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ModalRecorder modal;
        const bool result = gApp->OnInit();
        // Stopped before the checks so that no tick adds messages while they are counted; the
        // interval stays readable and is compared below.
        gApp->GetTimer().Stop();

        EXPECT_EQ(result, c.result);
        std::vector<std::string> boxes;
        // The mask keeps just the OK and error icon bits, 4 + 512 = 516, so other style bits
        // cannot upset the comparison.
        for (const ModalRecorder::Seen& s : modal.seen)
            boxes.push_back(s.caption + "|" + s.message + "|" + std::to_string(s.style & (wxOK | wxICON_ERROR)));
        ASSERT_EQ(boxes.size(), c.boxes.size());
        // Searched as a part of the text, which lets the failing main window's row give the
        // message alone, without caption or style.
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NE(boxes[i].find(c.boxes[i]), std::string::npos) << boxes[i];
        EXPECT_EQ(AppInitLine(program), c.appInit);
        EXPECT_EQ(SentIds({1011, 5482, 6, 5504}), c.startIds);
        if (!c.library) {
            EXPECT_EQ(StandIn().GetCount(), 0); // nothing was sent
        }
        // The files before the update check reads its settings.
        if (c.library) {
            // The main window's own requests run nested inside 5482: the top level counts.
            std::vector<int32_t> all;
            for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
                QuorvexTestMessage m{};
                StandIn().GetMessage(i, &m);
                if (m.direction == kQuorvexToApp && m.depth == 1)
                    all.push_back(m.id);
            }
            // Guards the next line, where begin() plus the expected size would run past the end of
            // a shorter list.
            ASSERT_GE(all.size(), c.startIds.size());
            // Just the beginning is compared: nothing else may come between the start-up messages
            // at the top level, but others may follow them.
            EXPECT_EQ(std::vector<int32_t>(all.begin(), all.begin() + c.startIds.size()), c.startIds);
        }
        const std::vector<MvSentMessage> opened = SentToApp({6});
        for (size_t i = 0; i < opened.size() && i < c.args.size(); ++i) {
            // An absolute path is passed on unchanged. A relative one is resolved against the
            // folder the start was made from, not the program's folder: "rel/a.ti3" becomes here +
            // "/rel/a.ti3".
            const std::string expected = c.args[i][0] == '/' ? c.args[i] : std::string(here) + "/" + c.args[i];
            EXPECT_EQ(opened[i].text, expected);
            EXPECT_EQ(opened[i].target, 0u);
        }
        if (c.library && !c.failMain) {
            ASSERT_NE(gApp->GetMainWindow(), nullptr);
            EXPECT_TRUE(gApp->GetMainWindow()->IsShown());
        } else {
            EXPECT_EQ(gApp->GetMainWindow(), nullptr);
        }
        // A failed main window does not fail OnInit, which still returns true after its box.
        // Neither the window nor the splash may be left over, though this case had its splash
        // answered.
        if (c.failMain) {
            EXPECT_EQ(MvwxDorvikSplashDlg::GetExisting(), nullptr);
        } else if (c.splash && c.library) {
            // Held at least 3000 ms from its construction, then hidden.
            MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetExisting();
            ASSERT_NE(splash, nullptr);
            EXPECT_FALSE(splash->IsShown());
            EXPECT_GE(MvwxDorvikSplashDlg::GetAge(), kDorvikSplashMinimumMs);
            EXPECT_NE(splash->CommId, 0u);
        } else {
            // No splash: nothing to hold for, the hold's condition is met at once.
            EXPECT_EQ(MvwxDorvikSplashDlg::GetExisting(), nullptr);
            EXPECT_GE(MvwxDorvikSplashDlg::GetAge(), kDorvikSplashMinimumMs);
        }
        // The program's folder is current from now on.
        char now[4096];
        ASSERT_NE(getcwd(now, sizeof now), nullptr);
        if (c.library) {
            EXPECT_EQ(std::string(now), program.Path());
            EXPECT_EQ(gApp->GetTimer().GetInterval(), 250);
        }

        // The next case calls OnInit on the same object, so everything TearDown would clear has to
        // go here, in the same order.
        MvwxDorvikSplashDlg::DestroyInstance();
        DestroyTopLevelWindows();
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
        // Back to the starting folder before the case's own folder goes out of scope, and so that
        // the next case reads the same folder into here.
        ASSERT_EQ(chdir(here), 0);
    }
}

// The library's requests of the application once it runs.
TEST_F(DorvikAppTest, RequestsOfTheLibrary)
{
    MvStandInScope standIn;
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    standIn.Start();
    MvStringsScope strings(StringEntry("AppName", "Quillon"));

    // 1011: the splash with its comm id, shown.
    BroadcastMessage(MvAppMessage(1011, 0, 41, MvString(), 0));
    MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetExisting();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->CommId, 41u);
    EXPECT_EQ(splash->GetPane()->GetCommId(), 41u);

    // A box request clears the splash away first; a second one finds none and makes none.
    {
        ModalRecorder modal;
        BroadcastMessage(MvAppMessage(1001, 0, 7, "Careful", 0));
        // Counted after the first box, when the splash is already gone. The later check allows a
        // smaller number, since windows awaiting deletion may disappear meanwhile, but not a
        // larger one.
        const size_t windows = wxTopLevelWindows.GetCount();
        BroadcastMessage(MvAppMessage(1000, 0, 7, "Noted", 0));
        ASSERT_EQ(modal.seen.size(), 2u);
        EXPECT_EQ(modal.seen[0].message, "Careful");
        EXPECT_TRUE(modal.seen[0].splashGone);
        EXPECT_EQ(modal.seen[1].message, "Noted");
        EXPECT_EQ(MvwxDorvikSplashDlg::GetExisting(), nullptr);
        EXPECT_LE(wxTopLevelWindows.GetCount(), windows);
    }

    // 1010 twice: two About windows one after the other, each destroyed when it closes.
    {
        ModalRecorder modal;
        BroadcastMessage(MvAppMessage(1010, 0, 77, MvString(), 0));
        BroadcastMessage(MvAppMessage(1010, 0, 78, MvString(), 0));
        ASSERT_EQ(modal.seen.size(), 2u);
        EXPECT_EQ(modal.seen[0].kind, "about");
        EXPECT_EQ(modal.seen[0].commId, 77u);
        EXPECT_EQ(modal.seen[1].commId, 78u);
    }

    // 5482: the main window with its comm id, titled with the application's name; its
    // quit command closes it through the library.
    BroadcastMessage(MvAppMessage(5482, 0, 90, MvString(), 0));
    wxFrame* main = gApp->GetMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsShown());
    EXPECT_EQ(main->GetTitle(), "Quillon");
    EXPECT_EQ(main->GetIcon().GetWidth(), 32); // the compiled-in "FrameIcon"
    EXPECT_EQ(dynamic_cast<MvwxFrame*>(main)->CommId, 90u);
    // Forgets the messages so far, so that a 1101 found below can come only from the quit key. The
    // reset also drops the preset, which is therefore chosen again.
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    // The simulator sends real key events to whatever has the focus, so the window must be on the
    // screen, raised and focused before Ctrl+Q is typed.
    ASSERT_TRUE(MvwxWaitFor([&] { return main->IsShownOnScreen(); }));
    main->Raise();
    ASSERT_FALSE(main->GetChildren().empty());
    main->GetChildren().front()->SetFocus();
    MvwxPump(100);
    wxUIActionSimulator().Char('q', wxMOD_CONTROL);
    ASSERT_TRUE(MvwxWaitFor([] { return !SentToApp({1101}).empty(); }, 2000));
    ASSERT_EQ(SentToApp({1101}).size(), 1u);
    EXPECT_EQ(SentToApp({1101})[0].target, 90u);
    // Waits because a wxWidgets top-level window is deleted later from the event loop, not within
    // the close itself.
    EXPECT_TRUE(MvwxWaitFor([] { return gApp->GetMainWindow() == nullptr; }));

    // A main window that opens on no monitor is centred on monitor 0.
    gApp->offScreen = true;
    BroadcastMessage(MvAppMessage(5482, 0, 91, MvString(), 0));
    main = gApp->GetMainWindow();
    ASSERT_NE(main, nullptr);
    const MvRect rect = GetMonitorMgr()->GetMonitorRect(0);
    const wxPoint at = main->GetPosition();
    // The right and bottom edges are exclusive. Just the top left corner is checked, which is
    // enough to tell it from the position 5000, 5000.
    EXPECT_GE(at.x, rect.left);
    EXPECT_LT(at.x, rect.right);
    EXPECT_GE(at.y, rect.top);
    EXPECT_LT(at.y, rect.bottom);
}

TEST_F(DorvikAppTest, ExitDetachesAndKeepsTheLibrary)
{
    folder.LinkLibrary();
    folder.CopyResource("MvStrings-UTF8.txt");
    folder.CopyResource("ApplicationStrings-UTF8.txt");
    // No splash is answered, which spares this test the minimum time a splash is held.
    PrepareStandIn(false);
    gApp->SetProgramFolder(folder.Path().c_str());
    ModalRecorder modal;
    ASSERT_TRUE(gApp->OnInit());
    EXPECT_TRUE(modal.seen.empty());
    // Shows that strings were loaded, so that the count of 0 after OnExit means they were dropped
    // and not that they were never there.
    EXPECT_GT(MvLanguage::Get()->GetFileCount(), 0);
    gApp->OnExit();
    EXPECT_FALSE(gApp->GetTimer().IsRunning());
    EXPECT_TRUE(IsAppLibraryLoaded());
    EXPECT_EQ(MvLanguage::Get()->GetFileCount(), 0);
    const std::string log = ReadLog(folder.File("log.txt"));
    EXPECT_NE(log.find("# AppDeInit"), std::string::npos);
    // The library's calls reach no window any more.
    MvMessageCollector collector;
    // Compared with the count just before the call, so messages the collector may already hold do
    // not matter. The collector is alive and addressed by its own id, so an unchanged count shows
    // that the call was not passed on.
    const int before = collector.GetCount();
    ForwardCallUI(1103, 0, "title", 0, collector.CommId);
    EXPECT_EQ(collector.GetCount(), before);
}

} // namespace
