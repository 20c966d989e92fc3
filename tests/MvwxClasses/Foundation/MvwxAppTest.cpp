// The application object on the stand-in library: heartbeat, queue, service requests
// answered through the modal hook, text commands.
#include "MvwxClasses/Foundation/Mvwx.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/apptrait.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"
#include "QuorvexLoader.h"

namespace {

// Opens the library under the same path constant that the fixture hands to LoadAppLibrary, so the
// record read by the helpers below is the one the application object writes to.
const QuorvexLibrary& StandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

std::vector<QuorvexTestMessage> SentWithId(int32_t id)
{
    std::vector<QuorvexTestMessage> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction == kQuorvexToApp && m.id == id)
            out.push_back(m);
    }
    return out;
}

// Gives the ids of everything sent to the library, in order. Comparing this whole list also proves
// that nothing else was sent in between, which a search for one id can't show.
std::vector<int32_t> SentIds()
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction == kQuorvexToApp)
            out.push_back(m.id);
    }
    return out;
}

class LookAtBox : public wxExpectModalBase<wxMessageDialog, LookAtBox> {
public:
    // The function's return value becomes the result of ShowModal, with no box on screen.
    // OnInvoked is const, so whatever a test learns from the box has to leave through references
    // captured by its lambda.
    explicit LookAtBox(std::function<int(wxMessageDialog*)> look) : mLook(std::move(look)) { }

protected:
    int OnInvoked(wxMessageDialog* box) const override { return mLook(box); }

private:
    std::function<int(wxMessageDialog*)> mLook;
};

// Answers any modal dialog through a function of the test.
class Answer : public wxExpectModalBase<wxDialog, Answer> {
public:
    explicit Answer(std::function<int(wxDialog*)> answer) : mAnswer(std::move(answer)) { }

protected:
    int OnInvoked(wxDialog* dialog) const override { return mAnswer(dialog); }

private:
    std::function<int(wxDialog*)> mAnswer;
};

class PressOk : public wxExpectModalBase<MvwxRadioBoxDialog, PressOk> {
protected:
    // Accepts the dialog without touching the selection, so the answer shows which entry the
    // request itself had preselected.
    int OnInvoked(MvwxRadioBoxDialog*) const override { return wxID_OK; }
};

// Counts the modal dialogs that would be shown, showing none.
class CountModal : public wxModalDialogHook {
public:
    // The hook acts from construction to destruction, so the enclosing block in a test marks
    // exactly the stretch in which dialogs are counted.
    CountModal() { Register(); }
    ~CountModal() override { Unregister(); }
    int count = 0;

protected:
    int Enter(wxDialog*) override
    {
        // A result other than wxID_NONE makes ShowModal return it at once without showing the
        // dialog. Exit isn't called for such a dialog; it's overridden below only because the base
        // class declares it pure virtual.
        ++count;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }
};

class MvwxAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library has to be loaded before anything else here, since the remaining steps and
        // the tests talk to it. The assertion ends the set-up if that failed.
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        // The application object lives for the whole process; it sits on the bus, where it
        // answers every request with Target 0, only while a test of it runs.
        app = MvwxApp::Get();
        // TearDown takes the object off the bus while the object itself lives on, so a later test
        // has to put it back before any broadcast can reach it.
        if (!IsCommObjectRegistered(app))
            RegisterCommObject(app);
        // Comes last so that messages sent during start-up don't count in a test that compares the
        // full list of sent ids.
        StandIn().Reset();
    }
    void TearDown() override
    {
        // The timer stops and the object leaves the bus first, then the pump runs what is still
        // pending, such as windows marked by Destroy, while the handler and the library are still
        // in place. Unloading before the pump would let that late work run without them.
        app->GetTimer().Stop();
        UnregisterCommObject(app);
        MvwxPump(20);
        // Both counters belong to the class, not to one test. A request left counted here would
        // silence the heartbeat in the tests that follow.
        EXPECT_EQ(MvwxApp::GetRequestCount(), 0);
        EXPECT_EQ(MvwxApp::GetBusyCursorCount(), 0);
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }
    // Calls the timer's handler directly with an event made up on the spot, so a test decides when
    // a heartbeat happens and needs neither a running timer nor an event loop.
    void Tick()
    {
        wxTimer timer;
        wxTimerEvent tick(timer);
        app->OnTick(tick);
    }
    MvwxApp* app = nullptr;
};

TEST_F(MvwxAppTest, HeartbeatSendsTheQueueOrAnIdleTick)
{
    EXPECT_EQ(app->CommId, 0u);
    EXPECT_EQ(MvwxApp::Get(), app);
    // With an empty queue, one tick sends exactly one message with id 0.
    Tick();
    EXPECT_EQ(SentIds(), (std::vector<int32_t>{0}));
    StandIn().Reset();
    app->QueueMessage(MvAppMessage(6, 3, 0, "/tmp/a", 0));
    app->QueueMessage(MvAppMessage(6, 3, 0, "/tmp/b", 0));
    // One tick empties the whole queue in the order of queueing and then leaves out the idle
    // message, as the check for id 0 below shows.
    Tick();
    const std::vector<QuorvexTestMessage> sent = SentWithId(6);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_STREQ(sent[0].text, "/tmp/a");
    EXPECT_STREQ(sent[1].text, "/tmp/b");
    EXPECT_TRUE(SentWithId(0).empty());
    EXPECT_EQ(app->GetQueueSize(), 0);

    // Nothing while a box is open; the message queued then goes first afterwards.
    StandIn().Reset();
    wxTEST_DIALOG(BroadcastMessage(MvAppMessage(1003, 0, 8, "Go on?", 0)), LookAtBox([&](wxMessageDialog*) {
        EXPECT_GT(MvwxApp::GetRequestCount(), 0);
        // The first tick in the box meets an empty queue and the second a filled one, so both the
        // idle message and the queue are shown to be held back while a request is counted.
        Tick();
        app->QueueMessage(MvAppMessage(4393, 0, 0, "late", 0));
        Tick();
        return wxID_YES;
    }));
    // Only the answer to the box is on record; neither of the two ticks inside it added anything.
    EXPECT_EQ(SentIds(), (std::vector<int32_t>{1006}));
    EXPECT_EQ(MvwxApp::GetRequestCount(), 0);
    // The request count is back at zero, so this tick delivers the held message, again without an
    // idle message beside it.
    Tick();
    EXPECT_EQ(SentIds(), (std::vector<int32_t>{1006, 4393}));
}

TEST_F(MvwxAppTest, TimerAndSendIdleRunTheTick)
{
    app->OnInit();
    EXPECT_TRUE(app->GetTimer().IsRunning());
    EXPECT_EQ(app->GetTimer().GetInterval(), 250);
    // At 250 ms per tick two messages need about half a second; the 5 s limit only leaves room for
    // a slow machine.
    EXPECT_TRUE(MvwxWaitFor([] { return SentWithId(0).size() >= 2; }, 5000));
    // Stopping the timer and draining the loop before the reset leaves SendIdle as the only
    // possible source of the next message with id 0.
    app->GetTimer().Stop();
    MvwxPump(20);
    StandIn().Reset();
    BroadcastMessage(MvAppMessage(1112, 0, 0, "SendIdle", 0));
    EXPECT_TRUE(SentWithId(0).empty()) << "the tick runs from the event loop, not inside the call";
    EXPECT_TRUE(MvwxWaitFor([] { return SentWithId(0).size() == 1; }, 2000));
    // A null locale only queries the setting. OnInit must leave the numeric category at "C",
    // because printf and strtod take their decimal separator from it for the whole process.
    char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_STREQ(numeric, "C");
}

TEST_F(MvwxAppTest, ServiceRequestsAnswerTheRequester)
{
    // The low 32 bits of Param name the requester and come back sign-extended as the answer's
    // Target: 0x80000005 returns as 0xFFFFFFFF80000005. The answer is 1 for Yes or OK, 0 for No,
    // and all bits set for Cancel. A third text field such as Keep|Drop turns the OK/Cancel box of
    // 1004 into a Yes/No box, and wxID_CLOSE then counts as No because that box has no Cancel.
    struct Case {
        int32_t id;
        uint64_t param;
        const char* text;
        int button;
        long style;
        uint64_t target;
        uint64_t answer;
    } cases[] = {
        {1003, 0x80000005u, "Go on?", wxID_YES, wxYES_NO | wxICON_QUESTION, 0xFFFFFFFF80000005u, 1},
        {1022, 7, "Go on?", wxID_YES, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, 7, 1},
        {1022, 7, "Go on?", wxID_NO, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, 7, 0},
        {1004, 7, "Sure?", wxID_CANCEL, wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, 7, ~uint64_t(0)},
        {1004, 7, "Sure?\tTitle\tKeep|Drop", wxID_YES, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, 7, 1},
        {1026, 7, "Sure?", wxID_OK, wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING, 7, 1},
        {1023, 0xFFFFFFFFu, "Save?", wxID_CANCEL, wxYES_NO | wxCANCEL | wxICON_QUESTION, ~uint64_t(0), ~uint64_t(0)},
        {1024, 7, "Save?", wxID_NO, wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION, 7, 0},
        {1025, 7, "Save?", wxID_YES, wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, 7, 1},
        // Ended some other way (the close box of a box without Cancel).
        {1023, 7, "Save?", wxID_CLOSE, wxYES_NO | wxCANCEL | wxICON_QUESTION, 7, ~uint64_t(0)},
        {1004, 7, "Sure?\tTitle\tKeep|Drop", wxID_CLOSE, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.text << " " << c.button);
        StandIn().Reset();
        wxTEST_DIALOG(BroadcastMessage(MvAppMessage(c.id, 0, c.param, c.text, 0)), LookAtBox([&](wxMessageDialog* box) {
            // wxCENTRE only affects placement, so it's masked out; every other style bit must
            // match, including the default button and the icon.
            EXPECT_EQ(box->GetMessageDialogStyle() & ~wxCENTRE, c.style);
            return c.button;
        }));
        const std::vector<QuorvexTestMessage> sent = SentWithId(1006);
        // Each request gets exactly one answer, whichever way its box ended.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, c.target);
        EXPECT_EQ(sent[0].param, c.answer);
    }
    // Empty fields between tabs stay fields: the labels never become the caption.
    wxTEST_DIALOG(BroadcastMessage(MvAppMessage(1004, 0, 7, "Sure?\t\tKeep|Drop", 0)), LookAtBox([](wxMessageDialog* box) {
        // The third field is split at the bar and its first part labels the Yes button. The empty
        // second field leaves the caption at its default, Question.
        EXPECT_EQ(box->GetYesLabel(), "Keep");
        EXPECT_EQ(box->GetTitle(), "Question");
        return wxID_YES;
    }));
    EXPECT_EQ(MvwxApp::GetRequestCount(), 0);
}

TEST_F(MvwxAppTest, MessageBoxesAndNotifications)
{
    // With an empty text the box shows the number from Param instead, here 10005.
    wxTEST_DIALOG(BroadcastMessage(MvAppMessage(1002, 0, 10005, "", 0)), LookAtBox([](wxMessageDialog* box) {
        EXPECT_EQ(box->GetMessage(), "10005");
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_ERROR);
        return wxID_OK;
    }));
    {
        // The same two ids can stay silent depending on Param: 1002 shows a box for 10005 but none
        // for 5, and 1017 shows one for 1001 but none for 1003.
        CountModal none;
        BroadcastMessage(MvAppMessage(1002, 0, 5, "", 0));
        BroadcastMessage(MvAppMessage(1017, 0, 1003, "Careful", 0));
        BroadcastMessage(MvAppMessage(1000, 9, 0, "for a window", 0));  // left to the window
        EXPECT_EQ(none.count, 0);
    }
    wxTEST_DIALOG(BroadcastMessage(MvAppMessage(1017, 0, 1001, "Careful", 0)), LookAtBox([](wxMessageDialog* box) {
        EXPECT_EQ(box->GetMessage(), "Careful");
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_WARNING);
        return wxID_OK;
    }));
    // These boxes only inform, so none of them may send an answer to a requester.
    EXPECT_TRUE(SentWithId(1006).empty());

    // Addressed to a window: it hands the request on with itself as parent.
    auto* frame = new MvwxFrame(90, nullptr, wxID_ANY, "Owner");
    // The flag is set so the test can see it taken off while the box is open and put back after
    // the box has closed.
    frame->SetWindowStyleFlag(frame->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    frame->Show();  // a hidden window is no parent for a modal box
    wxTEST_DIALOG(BroadcastMessage(MvAppMessage(1003, 90, 4, "Over the frame?", 0)), LookAtBox([&](wxMessageDialog* box) {
        EXPECT_EQ(box->GetParent(), frame);
        EXPECT_FALSE(frame->HasFlag(wxSTAY_ON_TOP));
        return wxID_NO;
    }));
    EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
    ASSERT_EQ(SentWithId(1006).size(), 1u);
    // The answer goes to the requester named in Param, 4, and not to the window 90 that passed the
    // request on.
    EXPECT_EQ(SentWithId(1006)[0].target, 4u);
    frame->Destroy();
}

TEST_F(MvwxAppTest, ChoiceRequest)
{
    // The choices start at the third tab-separated field and count from 0, so red is 0 and green
    // is 1. Param2 preselects entry 1, and accepting unchanged answers with its text and its
    // index, while the answer's Param of 1 stands for OK.
    wxTEST_DIALOG(BroadcastMessage(MvAppMessage(1015, 0, 12, "Pick\tOne of\tred\tgreen", 1)),
        PressOk());
    const std::vector<QuorvexTestMessage> sent = SentWithId(1006);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, 12u);
    EXPECT_EQ(sent[0].param, 1u);
    EXPECT_STREQ(sent[0].text, "green");
    EXPECT_EQ(sent[0].param2, 1u);
}

// What the user picked in the chooser that the test answers.
MvwxChooserChoice gPicked;
// A dialog answered by the hook is never shown and has no user selection to read, so this reader
// supplies the one the test has put into gPicked.
MvwxChooserChoice ReadPicked(wxDialog*) { return gPicked; }

TEST_F(MvwxAppTest, ChoosersAnswerPathsAndFilter)
{
    // The reader is shared state outside the fixture, so the old one is kept and put back at the
    // end of the test.
    const MvwxChooserReader old = MvwxSetChooserReader(ReadPicked);
    // Tabs separate the fields, and the filter list has only bars inside, so it reaches the dialog
    // as one piece.
    const std::string request = "\tchart.txt\tText (*.txt)|*.txt|Profiles (*.icc)|*.icc\t/tmp";
    struct Case {
        int32_t id;
        long style;
        std::vector<const char*> picked;
        int filter;
        const char* text;
        uint64_t param2;
    } cases[] = {
        {1007, kMvwxSaveDialogStyle, {"/tmp/new.icc"}, 1, "/tmp/new.icc", 1},
        {1008, kMvwxOpenDialogStyle, {"/tmp/b.txt"}, 0, "/tmp/b.txt", 0},
        {1009, kMvwxOpenFilesDialogStyle, {"/tmp/a.txt", "/tmp/b c.icc"}, 1, "/tmp/a.txt;/tmp/b c.icc", 1},
        {1009, kMvwxOpenFilesDialogStyle, {"/tmp/a.txt"}, 0, "/tmp/a.txt", 0},
        {1027, kMvwxDirDialogStyle, {"/tmp/out"}, 3, "/tmp/out", 0},  // a folder has no filter
    };
    for (const Case& c : cases) {
        for (bool ok : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.id << " " << c.text << (ok ? " OK" : " cancelled"));
            StandIn().Reset();
            // Cleared for every round, since the paths are appended below and would otherwise pile
            // up from case to case.
            gPicked = MvwxChooserChoice();
            wxTEST_DIALOG(BroadcastMessage(MvAppMessage(c.id, 0, 0x80000003u, MvString(request.c_str()), 0)),
                Answer([&](wxDialog* d) {
                    // Only the expected bits are required; the dialog may carry others of its own.
                    EXPECT_EQ(d->GetWindowStyle() & c.style, c.style);
                    EXPECT_GT(MvwxApp::GetRequestCount(), 0);
                    if (auto* files = dynamic_cast<wxFileDialog*>(d))
                        EXPECT_EQ(files->GetWildcard(), "Text (*.txt)|*.txt|Profiles (*.icc)|*.icc");
                    else
                        EXPECT_NE(dynamic_cast<wxDirDialog*>(d), nullptr) << "not a chooser";
                    // The selection is filled in even when the round ends in Cancel. The empty
                    // text and zero filter expected then prove that a cancelled chooser's
                    // selection is ignored.
                    for (const char* path : c.picked)
                        gPicked.paths.Add(wxString::FromUTF8(path));
                    gPicked.filterIndex = c.filter;
                    return ok ? wxID_OK : wxID_CANCEL;
                }));
            const std::vector<QuorvexTestMessage> sent = SentWithId(1006);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].target, 0xFFFFFFFF80000003u);
            EXPECT_EQ(sent[0].param, ok ? 1u : 0u);
            // Several paths are joined with semicolons and not quoted, so "/tmp/b c.icc" keeps its
            // space as it is.
            EXPECT_STREQ(sent[0].text, ok ? c.text : "");
            EXPECT_EQ(sent[0].param2, ok ? c.param2 : 0u);
        }
    }
    MvwxSetChooserReader(old);
    MvwxPump(20);
}

// A one-shot timer that runs a function.
class After : public wxTimer {
public:
    explicit After(std::function<void()> run) : mRun(std::move(run)) { }
    // Overriding Notify replaces the sending of a timer event, so no owner or event handler is
    // needed. Firing just once comes from StartOnce at the caller, not from this class.
    void Notify() override { mRun(); }

private:
    std::function<void()> mRun;
};

TEST_F(MvwxAppTest, QuitEndsOnlyTheActiveMainLoop)
{
    BroadcastMessage(MvAppMessage(12, 0, 0, "", 0));  // no main loop: nothing
    bool modalStillOpen = false;
    bool mainLoopWentOn = false;
    bool guardFired = false;
    wxDialog* dialog = nullptr;
    // Never left hanging: ends whatever runs after 20 s and fails the test.
    After guard([&] {
        // A modal dialog runs a loop of its own inside the main loop, so it has to be ended as
        // well; leaving the main loop alone would not close it.
        guardFired = true;
        if (dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        app->ExitMainLoop();
    });
    After goOn([&] {
        // This flag can only be set if the main loop survived the message sent inside the dialog.
        // The broadcast after it is the one that should end the loop.
        mainLoopWentOn = true;
        BroadcastMessage(MvAppMessage(12, 0, 0, "", 0));
    });
    // Queued before MainLoop starts, so it runs as the loop's first work and the dialog opens with
    // a main loop beneath it.
    app->CallAfter([&] {
        dialog = new wxDialog(nullptr, wxID_ANY, "Modal");
        // Queued before ShowModal, which blocks until the dialog ends, so this runs inside the
        // dialog's own loop.
        dialog->CallAfter([&] {
            // Inside the dialog's own loop the message does nothing.
            BroadcastMessage(MvAppMessage(12, 0, 0, "", 0));
            // Read before EndModal, since afterwards the dialog would no longer be modal whatever
            // the message had done.
            modalStillOpen = dialog->IsModal();
            dialog->EndModal(wxID_OK);
        });
        dialog->ShowModal();
        dialog->Destroy();
        // The guard tests this pointer, so it must not keep pointing to a dialog that is being
        // destroyed.
        dialog = nullptr;
        // Back in the main loop, which must still run to fire this timer.
        goOn.StartOnce(100);
    });
    guard.StartOnce(20000);
    app->MainLoop();
    // Both timers capture locals of this test and are stopped before the final pump, so neither
    // can fire there.
    guard.Stop();
    goOn.Stop();
    EXPECT_FALSE(guardFired);
    EXPECT_TRUE(modalStillOpen);
    EXPECT_TRUE(mainLoopWentOn);
    MvwxPump(20);
}

// An application object whose toolkit assertion box only counts.
class AssertProbe : public MvwxApp {
public:
    AssertProbe()
    {
        // Traits made while the base was being constructed are the toolkit's own.
        delete m_traits;
        // With the pointer cleared, the next request for traits calls CreateTraits again. By then
        // the object is fully built and the call reaches the override below, which it can't do
        // from within the base constructor.
        m_traits = nullptr;
    }
    int shown = 0;

protected:
    wxAppTraits* CreateTraits() override
    {
        struct Traits : wxGUIAppTraits {
            explicit Traits(AssertProbe* probe) : probe(probe) { }
            bool ShowAssertDialog(const wxString&) override
            {
                ++probe->shown;
                // False keeps later assertions coming. True would tell the toolkit to suppress
                // them, and the following cases would count nothing.
                return false;
            }
            AssertProbe* probe;
        };
        // The application object owns the traits it gets here and deletes them in its destructor.
        return new Traits(this);
    }
};

TEST_F(MvwxAppTest, SizerAlignmentAssertionsAreDropped)
{
    // The toolkit asks the traits of its current instance: the probe stands in for the
    // time of the test and is no application instance of ours.
    wxAppConsole* const instance = wxApp::GetInstance();
    // Constructing an application object makes it the toolkit's current instance, so the old
    // instance has to be saved before this line.
    auto* probe = new AssertProbe;
    wxApp::SetInstance(probe);
    EXPECT_EQ(MvwxApp::Get(), app);
    // The short texts must match exactly: a final full stop or a lower-case first letter is enough
    // for the box to appear. A null message is passed on to the box too.
    struct Case {
        const wchar_t* message;
        bool dropped;
    } cases[] = {
        {L"Vertical alignment flags are ignored in vertical sizers", true},
        {L"Horizontal alignment flags are ignored in horizontal sizers", true},
        {L"Vertical alignment flags are ignored with wxEXPAND", true},
        {L"Horizontal alignment flags are ignored with wxEXPAND", true},
        // The toolkit's own form of these reports.
        {L"wxALIGN_RIGHT will be ignored in this sizer: only vertical alignment flags can be used in horizontal "
         L"sizers\n\nDO NOT PANIC !!\n\nYou may also set WXSUPPRESS_SIZER_FLAGS_CHECK environment variable to "
         L"suppress all such checks when running this program.",
            true},
        {L"Vertical alignment flags are ignored in vertical sizers.", false},
        {L"vertical alignment flags are ignored in vertical sizers", false},
        {L"invalid window", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? wxString(c.message).ToStdString() : std::string("no message"));
        probe->shown = 0;
        probe->OnAssertFailure(L"sizer.cpp", 10, L"DoInsert", L"!(flags & wxALIGN_MASK)", c.message);
        EXPECT_EQ(probe->shown, c.dropped ? 0 : 1);
    }
    // The destructor clears the toolkit's current instance, so the saved one is restored after the
    // delete and not before it.
    delete probe;
    wxApp::SetInstance(instance);
    EXPECT_EQ(MvwxApp::Get(), app);
    // The probe is an MvwxApp as well, and its coming and going must not take the real object off
    // the bus.
    EXPECT_TRUE(IsCommObjectRegistered(app));
}

TEST_F(MvwxAppTest, IdleTickYieldsWithoutUserInput)
{
    bool ran = false;
    bool yielding = false;
    // Starts as true, the opposite of what is expected, so a timer that never fires can't pass the
    // check by accident.
    bool userInput = true;
    bool other = false;
    // A timer due while the library's tick is handled fires inside the yield, which lets
    // no user input through.
    After probe([&] {
        ran = true;
        // Looks at the loop from inside the timer callback, the only moment at which the yield is
        // in progress and its event filter can be asked.
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        yielding = loop && loop->IsYielding();
        userInput = loop && loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_USER_INPUT);
        other = loop && loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_UI) &&
                loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_TIMER);
    });
    After guard([&] { app->ExitMainLoop(); });
    app->CallAfter([&] {
        probe.StartOnce(1);
        // Sleeping blocks the thread without handling events, so the 1 ms timer is overdue but has
        // not fired when the message is sent.
        wxMilliSleep(30);
        BroadcastMessage(MvAppMessage(0, 0, 0, "", 0));
        // Checked before control returns to the main loop, which would fire the timer even without
        // a yield.
        EXPECT_TRUE(ran) << "the yield lets the timer fire";
        app->ExitMainLoop();
    });
    guard.StartOnce(20000);
    app->MainLoop();
    guard.Stop();
    probe.Stop();
    EXPECT_TRUE(yielding);
    EXPECT_FALSE(userInput);
    EXPECT_TRUE(other);
    MvwxPump(20);
}

TEST_F(MvwxAppTest, TextCommandsAndErrors)
{
    BroadcastMessage(MvAppMessage(1112, 0, 0, "BeginBusyCursor", 0));
    BroadcastMessage(MvAppMessage(1112, 0, 0, "BeginBusyCursor", 0));
    // Two begins and one end leave the count at 1, so the cursor is still busy.
    BroadcastMessage(MvAppMessage(1112, 0, 0, "EndBusyCursor", 0));
    EXPECT_TRUE(wxIsBusy());
    // Commands are case-sensitive: this spelling is ignored and the count stays at 1.
    BroadcastMessage(MvAppMessage(1112, 0, 0, "endbusycursor", 0));
    EXPECT_EQ(MvwxApp::GetBusyCursorCount(), 1);
    BroadcastMessage(MvAppMessage(1112, 0, 0, "EndBusyCursor", 0));
    EXPECT_FALSE(wxIsBusy());
    // An end without a begin leaves the count at 0 and does not push it below.
    BroadcastMessage(MvAppMessage(1112, 0, 0, "EndBusyCursor", 0));
    EXPECT_EQ(MvwxApp::GetBusyCursorCount(), 0);
    EXPECT_FALSE(wxIsBusy());

    // A key without a translation comes back as its own text, in a message with the same id and
    // Target 0.
    BroadcastMessage(MvAppMessage(1014, 0, 0, "SomeUntranslatedKey", 0));
    const std::vector<QuorvexTestMessage> sent = SentWithId(1014);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].text, "SomeUntranslatedKey");
    EXPECT_EQ(sent[0].target, 0u);

    try {
        // The handler is called inside the catch block because only there is an exception current
        // that it could rethrow and examine. Its result of true tells the toolkit to go on with
        // the main loop.
        throw std::runtime_error("handler failed");
    } catch (...) {
        EXPECT_TRUE(app->OnExceptionInMainLoop());
    }
}

}  // namespace

namespace {

TEST_F(MvwxAppTest, DroppedFilesAreQueuedInOrderAndSentWithTheNextTick)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Drop");
    MvwxSetFileDropTarget(frame, 6, 33, 4, 5);
    // A null window is accepted, and the target set on the frame just before stays in place.
    MvwxSetFileDropTarget(nullptr, 6, 33, 4, 5);
    auto* target = dynamic_cast<MvwxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString paths;
    // The last literal is split because a hex escape takes every hex digit that follows: the e of
    // the file name would otherwise become part of the escape.
    for (const char* p : {"/tmp/one.txt", "/tmp/two.cgats", "/tmp/Gr\xC3\xBC\xC3\x9F" "e.txt"})
        paths.Add(wxString::FromUTF8(p));
    // Dropping only queues, one message per file, and sends nothing by itself. The position 1, 2
    // doesn't appear in the messages.
    EXPECT_TRUE(target->OnDropFiles(1, 2, paths));
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(SentWithId(6).empty());
    EXPECT_EQ(app->GetQueueSize(), 3);
    wxTimer timer;
    wxTimerEvent tick(timer);
    app->OnTick(tick);
    const std::vector<QuorvexTestMessage> sent = SentWithId(6);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_STREQ(sent[0].text, "/tmp/one.txt");
    EXPECT_STREQ(sent[1].text, "/tmp/two.cgats");
    EXPECT_STREQ(sent[2].text, "/tmp/Gr\xC3\xBC\xC3\x9F" "e.txt");
    // The numbers given with the drop target come back in every message: 6 as id, 33 as Target, 4
    // as Param and 5 as Param2.
    EXPECT_EQ(sent[2].target, 33u);
    EXPECT_EQ(sent[2].param, 4u);
    EXPECT_EQ(sent[2].param2, 5u);
    frame->Destroy();
}

}  // namespace

namespace {

TEST_F(MvwxAppTest, RequestCounterIsRestoredWhenADialogThrows)
{
    bool thrown = false;
    // The exception leaves the box, passes through the broadcast and is caught here. The lambda
    // names its return type because a body that only throws would be deduced as void and not fit
    // the function type.
    wxTEST_DIALOG(
        try { BroadcastMessage(MvAppMessage(1003, 0, 8, "Go on?", 0)); } catch (const std::runtime_error&) {
            thrown = true;
        },
        LookAtBox([](wxMessageDialog*) -> int { throw std::runtime_error("box failed"); }));
    EXPECT_TRUE(thrown);
    EXPECT_EQ(MvwxApp::GetRequestCount(), 0);
    StandIn().Reset();
    wxTimer timer;
    wxTimerEvent tick(timer);
    app->OnTick(tick);
    // The idle message is the practical proof: with a request still counted, the tick would have
    // sent nothing.
    EXPECT_EQ(SentWithId(0).size(), 1u);
}

}  // namespace

namespace {

// A burst of 42 setting reads answered synchronously by the stand-in, as a window's
// command-state update sends; run by hand with --gtest_also_run_disabled_tests.
TEST_F(MvwxAppTest, DISABLED_RequestBurstTime)
{
    // Every key gets the value 7, which differs from the default of 0 used when reading.
    for (int i = 0; i < 42; ++i)
        StandIn().SeedStore(1013, MvString::Format("Burst/%d", i).c_str(), "7");
    MvwxPrefs prefs;
    const int rounds = 50;
    const auto start = std::chrono::steady_clock::now();
    int32_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < 42; ++i)
            sum += prefs.GetInt(MvString::Format("Burst/%d", i), 0);
    // The total is divided by the number of rounds only, so the result is the time for a burst of
    // 42 reads, including the formatting of their keys.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
    // 7 * 42 * 50 is 14700. A read that fell back to the default would lower the sum, so the time
    // only counts if every read was answered.
    EXPECT_EQ(sum, 7 * 42 * rounds);
    std::printf("42 synchronous requests: %.3f ms\n", ms);
}

}  // namespace

