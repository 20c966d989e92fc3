// The update check on the stand-in library: scripted version files (2016), stored
// settings and an injected clock; the dialogs it shows are answered by a modal hook.
#include "Projects/MvDorvik/MainWindow/MvwxUpdateCheckDialog.h"

#include <clocale>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "../MvDorvikTestSupport.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

// Expected start of the page when the version file brings no Header entry. The case with its own
// Header and Footer shows neither this tag nor the default closing one.
const char* const kHeader = "<body bgcolor='#f2f2f2' text='#002b47'>";
const char* const kAddress = "https://updates.example/";

// The fixed time of every test here. The last-check dates in the cases are counted back from it,
// so changing it shifts which checks are due.
MvDate gNow(2026, 3, 10, 12, 0, 0);
MvDate Now() { return gNow; }

// What each modal dialog looked like when it opened; answer chooses its result.
class ModalRecorder : public wxModalDialogHook {
public:
    // Texts are copied out of the dialog when it opens, because the dialog may be gone by the time
    // the test looks at them.
    struct Seen {
        bool updateDialog = false;
        std::string title;
        std::string page;
        int flags = 0;
        std::string message; // of a message box
    };
    // The hook is active for exactly the lifetime of the object. mAnswer is set before Register()
    // makes the recorder reachable.
    explicit ModalRecorder(std::function<int(wxDialog*)> answer = nullptr) : mAnswer(std::move(answer)) { Register(); }
    ~ModalRecorder() override { Unregister(); }
    std::vector<Seen> seen;

protected:
    // Returning anything but wxID_NONE makes ShowModal return that value at once without showing
    // the dialog, so no test waits for a user. Without an answer function the result is wxID_OK.
    int Enter(wxDialog* dialog) override
    {
        Seen s;
        s.title = dialog->GetTitle().utf8_string();
        // page and flags are filled only for the update dialog, message only for a message box.
        // For other dialogs just the title is kept.
        if (auto* update = dynamic_cast<MvwxUpdateCheckDialog*>(dialog)) {
            s.updateDialog = true;
            s.page = update->GetPage().c_str();
            s.flags = update->GetFlags();
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            s.message = box->GetMessage().utf8_string();
        seen.push_back(s);
        return mAnswer ? mAnswer(dialog) : wxID_OK;
    }
    // Pure virtual in the base class, so it needs a body even with nothing to do.
    void Exit(wxDialog*) override { }

private:
    std::function<int(wxDialog*)> mAnswer;
};

// Joins the entries in the order given; an empty list gives an empty text.
std::string VersionFile(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text;
    for (const auto& [key, value] : entries)
        text += StringEntry(key, value);
    return text;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock hook and the last error detail outlive a single test, so both are set afresh.
        // A detail left by an earlier test could otherwise turn up on an error page.
        SetLocalDateHook(Now);
        MvwxUpdateCheckDialog::SetLastErrorDetail(MvString());
    }
    void TearDown() override
    {
        // Both hooks are global and are taken out again, so later tests get neither the fixed
        // clock nor the recording launcher.
        SetLocalDateHook(nullptr);
        SetShellLauncher(nullptr);
        DestroyTopLevelWindows();
    }
    // The stand-in's answer to 2016; none: the request goes unanswered.
    static void Reply2016(const std::optional<std::string>& text)
    {
        if (!text)
            return;
        const QuorvexTestReply reply{2016, kQuorvexReplyTargetFromTarget, 0, 0, 0, text->c_str()};
        StandIn().AddResponder(2016, nullptr, &reply, 1);
    }
    // A null argument leaves its setting unstored, which is not the same as storing an empty text.
    // An enabled check with "" as its last time runs without a question, while a store with no
    // settings at all brings up the question whether to enable checks.
    static void SeedSettings(const char* enabled, const char* interval, const char* last)
    {
        if (enabled)
            StandIn().SeedStore(1013, kUpdEnabledKey, enabled);
        if (interval)
            StandIn().SeedStore(1013, kUpdIntervalKey, interval);
        if (last)
            StandIn().SeedStore(1013, kUpdLastCheckKey, last);
    }
};

// Version comparison and the page of each outcome, in the C locale and in one with a
// decimal comma (version texts never go through the locale).
TEST_F(UpdateCheckTest, VersionFilesGiveTheirOutcome)
{
    struct Case {
        const char* name;
        const char* version;
        const char* build;
        bool onDemand;
        // No value means that no answer arrives, an empty string that an empty one does. Both end
        // in kUpdConnectionError.
        std::optional<std::string> reply;
        int result;
        // Depends on the outcome and on onDemand. An up-to-date or malformed answer opens a dialog
        // only on demand; an available update or an empty reply opens one in an automatic check
        // too.
        bool shown;
        // Null where the title is not compared.
        const char* title;
        std::string page; // empty: not compared
    };
    const std::string upToDate = std::string(kHeader)
        + "<p><center><b>Your version is up-to-date.</b></center></p></body>";
    // With an empty build, the fourth part of the program's version serves as the build:
    // 8.1.2.1234 equals Version 8.1.2 with Build 1234, and Build 1235 is newer. A remote 8.1.1 is
    // newer than 8.1 although it has no Build. Line ends in Text become <br>, while a malformed
    // reply is quoted with its markup escaped. Where shown is false, title and page are not
    // compared.
    const Case cases[] = {
        {"8.1 against 8.1.1", "8.1", "44447", false, VersionFile({{"Version", "8.1.1"}, {"Text", "New:\r\nfaster"}}),
            kUpdAvailable, true, "Update available! New version: 8.1.1",
            std::string(kHeader) + "New:<br>faster</body>"},
        {"same build", "8.1.2", "44447", true, VersionFile({{"Version", "8.1.2"}, {"Build", "44447"}}), kUpdUpToDate,
            true, "Info", upToDate},
        {"same build, automatic", "8.1.2", "44447", false, VersionFile({{"Version", "8.1.2"}, {"Build", "44447"}}),
            kUpdUpToDate, false, "Info", upToDate},
        {"newer build", "8.1.2", "44447", false,
            VersionFile({{"Version", "8.1.2"}, {"Build", "44448"}, {"Release", "(spring)"}}), kUpdAvailable, true,
            "Update available! New version: 8.1.2 44448 (spring)", ""},
        {"own build from the version", "8.1.2.1234", "", true, VersionFile({{"Version", "8.1.2"}, {"Build", "1234"}}),
            kUpdUpToDate, true, "Info", ""},
        {"own build from the version, newer remote", "8.1.2.1234", "", false,
            VersionFile({{"Version", "8.1.2"}, {"Build", "1235"}}), kUpdAvailable, true, nullptr, ""},
        {"no Version entry", "8.1.2", "44447", true, VersionFile({{"Text", "x"}}), kUpdUpToDate, true, "Info", ""},
        {"a page of its own", "9.0", "44447", false,
            VersionFile({{"Version", "9.1"}, {"Header", "<html><body bgcolor='#fff'>"}, {"Text", "one\r\ntwo"},
                {"Footer", "</body></html>"}}),
            kUpdAvailable, true, nullptr, "<html><body bgcolor='#fff'>one<br>two</body></html>"},
        {"empty reply", "8.1.2", "44447", false, std::string(), kUpdConnectionError, true, "Connection error",
            std::string(kHeader)
                + "<p><center><b>Could not connect to version server. Please check your connection.</b></center></p>"
                  "</body>"},
        {"no reply, on demand", "8.1.2", "44447", true, std::nullopt, kUpdConnectionError, true, "Connection error",
            ""},
        {"malformed, on demand", "8.1.2", "44447", true, std::string("<html>no db</html>"), kUpdUnexpectedError, true,
            "Warning",
            std::string(kHeader)
                + "<p><center><b>An error has occurred.<br>&lt;html&gt;no db&lt;/html&gt;</b></center></p></body>"},
        {"malformed, automatic", "8.1.2", "44447", false, std::string("<html>no db</html>"), kUpdUnexpectedError,
            false, "Warning", ""},
    };
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // setlocale returns null for a locale that is not installed. Going on would repeat the C
        // run under the other name.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.name);
            MvStandInScope standIn;
            // Enabled, an interval of one day and a last check nine days before gNow: the
            // automatic cases are due and none of them asks first.
            SeedSettings("1", "1", "2026-3-1 12:00:00");
            Reply2016(c.reply);
            standIn.Start();
            MvStringsScope strings(StringEntry("VersionInfoURL", kAddress));
            ModalRecorder modal;
            const int flags = MvwxUpdateCheckDialog::Run("Quillon8", c.version, c.build, c.onDemand, nullptr);
            // The mask cuts the outcome out of the returned flags. The option bits outside it are
            // checked on their own in the next two lines.
            EXPECT_EQ(flags & 0x1E, c.result);
            EXPECT_EQ(flags & kUpdShowAutoRow, kUpdShowAutoRow);
            EXPECT_EQ(flags & kUpdOnDemand, c.onDemand ? kUpdOnDemand : 0);
            const std::vector<MvSentMessage> fetched = SentToApp({2016});
            ASSERT_EQ(fetched.size(), 1u);
            // The address is VersionInfoURL, then the program name given to Run, then ".vdb".
            EXPECT_EQ(fetched[0].text, "https://updates.example/Quillon8.vdb");
            // Must hold before seen[0] is read, since indexing an empty vector is undefined.
            ASSERT_EQ(modal.seen.size(), c.shown ? 1u : 0u);
            if (c.shown) {
                EXPECT_TRUE(modal.seen[0].updateDialog);
                if (c.title) {
                    EXPECT_EQ(modal.seen[0].title, c.title);
                }
                if (!c.page.empty()) {
                    EXPECT_EQ(modal.seen[0].page, c.page);
                }
            }
        }
    }
    // The locale belongs to the whole process, so it goes back to C for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST_F(UpdateCheckTest, AddressesOtherThanHttpsAreRefused)
{
    MvStandInScope standIn;
    SeedSettings("1", "1", "");
    // An answer that would count as an update is ready, so a request sent by mistake would show up
    // as kUpdAvailable.
    Reply2016(VersionFile({{"Version", "99"}}));
    standIn.Start();
    MvStringsScope strings(StringEntry("VersionInfoURL", "http://updates.example/"));
    ModalRecorder modal;
    // Run on demand, because an automatic check ends in kUpdUnexpectedError without a dialog and
    // there would be no page to read.
    const int flags = MvwxUpdateCheckDialog::Run("Quillon8", "8.1.2", "44447", true, nullptr);
    EXPECT_EQ(flags & 0x1E, kUpdUnexpectedError);
    // The address is refused before a request is made, not after its answer.
    EXPECT_TRUE(SentToApp({2016}).empty());
    EXPECT_EQ(std::string(MvwxUpdateCheckDialog::GetLastErrorDetail().c_str()),
        "Version information is fetched from https addresses only: http://updates.example/Quillon8.vdb");
    ASSERT_EQ(modal.seen.size(), 1u);
    EXPECT_NE(modal.seen[0].page.find("https addresses only: http://updates.example/Quillon8.vdb"), std::string::npos);
}

TEST_F(UpdateCheckTest, EmptyVersionKeepsTheEarlierDetail)
{
    MvStandInScope standIn;
    SeedSettings("1", "1", "");
    Reply2016(VersionFile({{"Version", "$EMPTY"}}));
    standIn.Start();
    MvStringsScope strings(StringEntry("VersionInfoURL", kAddress));
    // SetUp cleared the detail, so this text is the only one the page can take over. Its angle
    // brackets show that the detail is escaped on its way into the page.
    MvwxUpdateCheckDialog::SetLastErrorDetail("earlier <failure>");
    ModalRecorder modal;
    const int flags = MvwxUpdateCheckDialog::Run("Quillon8", "8.1.2", "44447", true, nullptr);
    EXPECT_EQ(flags & 0x1E, kUpdUnexpectedError);
    ASSERT_EQ(modal.seen.size(), 1u);
    EXPECT_NE(modal.seen[0].page.find("An error has occurred.<br>earlier &lt;failure&gt;"), std::string::npos);
}

// Whether an automatic check is due, and the three settings every dialog writes when it goes.
TEST_F(UpdateCheckTest, DueChecksFollowTheIntervalAndStoreTheirTime)
{
    struct Case {
        const char* name;
        const char* enabled;
        const char* interval;
        const char* last;
        bool onDemand;
        bool fetched;
        const char* storedLast;
    };
    // gNow in the form in which the last check is stored, with no leading zero in the month. It
    // has to change together with gNow.
    const char* const now = "2026-3-10 12:00:00";
    // From 3 March 13:00 to 10 March 12:00 is 6 days 23 hours, one hour short of 7, so nothing is
    // fetched and the old time stays. From 12:00 it is exactly 7 days, which already counts as
    // due. Interval 0 is due even when the last check was at this very moment. On demand, the
    // disabled setting does not hold the check back.
    const Case cases[] = {
        {"six days 23 hours of 7", "1", "7", "2026-3-3 13:00:00", false, false, "2026-3-3 13:00:00"},
        {"seven days of 7", "1", "7", "2026-3-3 12:00:00", false, true, now},
        {"interval 0", "1", "0", "2026-3-10 12:00:00", false, true, now},
        {"never checked", "1", "30", "", false, true, now},
        {"disabled", "0", "1", "2020-1-1 00:00:00", false, false, "2020-1-1 00:00:00"},
        {"disabled, on demand", "0", "1", "2020-1-1 00:00:00", true, true, now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvStandInScope standIn;
        SeedSettings(c.enabled, c.interval, c.last);
        Reply2016(VersionFile({{"Version", "8.1.2"}, {"Build", "44447"}}));
        standIn.Start();
        MvStringsScope strings(StringEntry("VersionInfoURL", kAddress));
        ModalRecorder modal;
        const int flags = MvwxUpdateCheckDialog::Run("Quillon8", "8.1.2", "44447", c.onDemand, nullptr);
        EXPECT_EQ(SentToApp({2016}).size(), c.fetched ? 1u : 0u);
        // A check that is not due returns no outcome bit at all, which keeps it apart from
        // kUpdUpToDate.
        EXPECT_EQ(flags & 0x1E, c.fetched ? kUpdUpToDate : 0);
        EXPECT_EQ(modal.seen.size(), c.onDemand ? 1u : 0u);
        // Enabled and interval come back as they were seeded; only the time of the last check may
        // move.
        EXPECT_EQ(StoredPref(kUpdEnabledKey), c.enabled);
        EXPECT_EQ(StoredPref(kUpdIntervalKey), c.interval);
        EXPECT_EQ(StoredPref(kUpdLastCheckKey), c.storedLast);
        // The writes, then 1012.
        const std::vector<int32_t> ids = SentIds({1013, 1012});
        // back() on an empty vector is undefined. The cases that fetch nothing must have sent
        // these messages too.
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(ids.back(), 1012);
    }
}

TEST_F(UpdateCheckTest, FirstAutomaticCheckAsksOnce)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // No settings are seeded here, and that is what brings up the question.
        MvStandInScope standIn;
        Reply2016(VersionFile({{"Version", "8.1.2"}, {"Build", "44447"}}));
        standIn.Start();
        MvStringsScope strings(StringEntry("VersionInfoURL", kAddress));
        ModalRecorder modal([&](wxDialog* dialog) {
            // Only the message box gets the yes or no; another dialog would be closed with
            // wxID_OK.
            if (dynamic_cast<wxMessageDialog*>(dialog))
                return yes ? wxID_YES : wxID_NO;
            return wxID_OK;
        });
        MvwxUpdateCheckDialog::Run("Quillon8", "8.1.2", "44447", false, nullptr);
        // One dialog even after yes: the check that follows finds the same version and build, and
        // an automatic check does not show that outcome.
        ASSERT_EQ(modal.seen.size(), 1u);
        EXPECT_EQ(modal.seen[0].message, "Enable automatic update checks at program start?");
        EXPECT_EQ(modal.seen[0].title, "Update checks at program start?");
        EXPECT_EQ(StoredPref(kUpdEnabledKey), yes ? "1" : "0");
        // Yes starts the check in the same run; no ends the run without a request.
        EXPECT_EQ(SentToApp({2016}).size(), yes ? 1u : 0u);

        // Stored now: the next check asks nothing.
        ModalRecorder again;
        // wxWidgets calls the hook registered last first, and its wxID_OK ends the search. A
        // dialog in this run would therefore be recorded in again and not in modal.
        MvwxUpdateCheckDialog::Run("Quillon8", "8.1.2", "44447", false, nullptr);
        EXPECT_TRUE(again.seen.empty());
    }
}

TEST_F(UpdateCheckTest, CheckBoxEnablesTheIntervalRowAndIsSaved)
{
    MvStandInScope standIn;
    SeedSettings("1", "5", "");
    standIn.Start();
    MvStringsScope strings;
    {
        // The inner block ends the dialog's life before the store is read, since the settings are
        // written when the dialog goes.
        MvwxUpdateCheckDialog dialog(nullptr, nullptr, kUpdShowAutoRow | kUpdShowIntervalRow);
        auto* check = dynamic_cast<wxCheckBox*>(dialog.FindWindow(MvDkUpdateAutoCheck));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->IsShown());
        EXPECT_TRUE(check->GetValue());
        EXPECT_TRUE(dialog.FindWindow(MvDkUpdateIntervalSpin)->IsShown());
        EXPECT_TRUE(dialog.FindWindow(MvDkUpdateIntervalSpin)->IsEnabled());
        EXPECT_EQ(MvwxControlAccessor(&dialog, MvDkUpdateIntervalSpin).GetInt(), 5);
        EXPECT_EQ(dialog.GetTitle(), "");

        check->SetValue(false);
        // SetValue changes the box without sending an event, so the click's event is built and
        // processed by hand. Without it the interval row would stay enabled.
        wxCommandEvent toggled(wxEVT_CHECKBOX, MvDkUpdateAutoCheck);
        toggled.SetEventObject(check);
        check->GetEventHandler()->ProcessEvent(toggled);
        for (int id : {MvDkUpdateIntervalText1, MvDkUpdateIntervalText2, MvDkUpdateIntervalSpin})
            EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
        EXPECT_FALSE(dialog.IsAutomaticCheckEnabled());
        // Set while the row is disabled: the interval is still saved below, as 9 in place of the
        // seeded 5.
        MvwxControlAccessor(&dialog, MvDkUpdateIntervalSpin).SetInt(9);
    }
    EXPECT_EQ(StoredPref(kUpdEnabledKey), "0");
    EXPECT_EQ(StoredPref(kUpdIntervalKey), "9");

    // Without the interval flag only the check box row shows.
    MvwxUpdateCheckDialog dialog(nullptr, nullptr, kUpdShowAutoRow);
    EXPECT_TRUE(dialog.FindWindow(MvDkUpdateAutoCheck)->IsShown());
    EXPECT_FALSE(dialog.FindWindow(MvDkUpdateIntervalSpin)->IsShown());
}

// Targets in the order they were opened. The vector outlives a test, so its user clears it first.
std::vector<std::string> gOpened;
// Takes the place of the shell: the target is only noted and nothing is opened.
int RecordOpen(const MvString& target)
{
    gOpened.emplace_back(target.c_str());
    return 33;
}

TEST_F(UpdateCheckTest, OnlyWebLinksLeaveThePage)
{
    MvStandInScope standIn;
    SeedSettings("1", "1", "");
    standIn.Start();
    MvStringsScope strings;
    gOpened.clear();
    SetShellLauncher(RecordOpen);
    MvwxUpdateCheckDialog dialog(nullptr, nullptr, kUpdShowAutoRow);
    auto* html = dynamic_cast<wxHtmlWindow*>(dialog.FindWindow(MvDkUpdateHtml));
    ASSERT_NE(html, nullptr);
    // Only the first two may get through. The first has a query and a space that must arrive
    // unchanged, the second shows that the scheme is matched without regard to case.
    for (const char* link : {"https://updates.example/get?a=1&b=2 x", "HTTP://old.example/", "file:///etc/passwd",
             "javascript:alert(1)", "mailto:a@b", "relative/page.html"}) {
        wxHtmlLinkEvent event(MvDkUpdateHtml, wxHtmlLinkInfo(link));
        event.SetEventObject(html);
        // Processed directly, so the handler has finished before the loop goes on and gOpened is
        // complete when compared.
        html->GetEventHandler()->ProcessEvent(event);
    }
    // Comparing the whole list also proves that the other four links were not opened.
    EXPECT_EQ(gOpened, (std::vector<std::string>{"https://updates.example/get?a=1&b=2 x", "HTTP://old.example/"}));
    // The page stays where it was.
    EXPECT_TRUE(html->GetOpenedPage().empty());
}

TEST_F(UpdateCheckTest, SearchIndicatorShowsWhileTheRequestRuns)
{
    MvStandInScope standIn;
    SeedSettings("1", "1", "");
    standIn.Start();
    MvStringsScope strings;
    for (const bool throbber : {true, false}) {
        SCOPED_TRACE(throbber ? "with throbber.gif" : "without");
        MvTempFolder folder;
        if (throbber)
            folder.CopyResource("throbber.gif");
        // The picture is looked for in the current folder, so the new folder alone decides whether
        // it is found. Declared after folder, this scope is destroyed before it.
        MvCurrentFolderScope current(folder.Path());
        MvwxUpdateCheckDialog dialog(nullptr, nullptr, kUpdShowAutoRow);
        dialog.StartSearchIndicator();
        MvSearchVersionThread* indicator = dialog.GetSearchIndicator();
        ASSERT_NE(indicator, nullptr);
        MvwxSearchProgressDialog* window = indicator->GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->FindWindow(MvDkUpdateSearchText)->GetLabel(), "Searching for update ...");
        // Without the file the indicator still opens, with an invalid animation in a control that
        // keeps its 32 by 32 size.
        EXPECT_EQ(window->GetAnimation()->GetAnimation().IsOk(), throbber);
        EXPECT_EQ(window->GetAnimation()->GetSize(), wxSize(32, 32));
        dialog.StartSearchIndicator(); // one at a time
        // The same pointer as before: a second start while one is running changes nothing.
        EXPECT_EQ(dialog.GetSearchIndicator(), indicator);
        dialog.StopSearchIndicator();
        // The pointer is cleared at once, but the window goes later, hence the wait below. The one
        // top-level window left is then the update dialog itself.
        EXPECT_EQ(dialog.GetSearchIndicator(), nullptr);
        EXPECT_TRUE(MvwxWaitFor([&] { return wxTopLevelWindows.GetCount() == 1; }));
    }
}

} // namespace
