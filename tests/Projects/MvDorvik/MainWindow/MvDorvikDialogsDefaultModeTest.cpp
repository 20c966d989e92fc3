// The diagnostic dialog and the preferences against the stand-in's default mode: the
// message log report, and the report title and logo kept by the library.
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/MainWindow/MvwxDiagnosticDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxQuillonPrefsDlg.h"

namespace {

// Fixture that gives each test a shown owner frame and a configuration directory of its own, so
// settings written by one test cannot reach another.
class DefaultMode : public DialogTest {
protected:
    // Assigned in the constructor, so the value is already in place when DialogTest::SetUp() runs.
    DefaultMode() { mFace = 0; }
    void SetUp() override
    {
        // The default mode keeps its settings in a file: one of this test's own.
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        DialogTest::SetUp();
        mOwner = new MvwxFrame(kOwnerId, nullptr, wxID_ANY, "Main", wxPoint(10, 10), wxSize(300, 200));
        mOwner->Show();
    }
    void TearDown() override
    {
        mOwner->Destroy();
        DialogTest::TearDown();
    }
    static void Send(const MvAppMessage& message)
    {
        MvCommObject sender(0, false);
        sender.SendToApp(message);
    }

    static constexpr uint64_t kOwnerId = 91;
    MvTempDir mDir;
    // Declared after mDir and therefore destroyed before it; it is also constructed before SetUp()
    // overwrites the variable.
    MvEnvScope mEnv{"XDG_CONFIG_HOME"};
    MvwxFrame* mOwner = nullptr;
};

TEST_F(DefaultMode, DiagnosticShowsTheMessageLog)
{
    Send(MvAppMessage(5592, kOwnerId, 0, "Quarterly", 0));
    auto* dialog = new MvwxDiagnosticDlg(mOwner, 0);
    auto* reports = dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_DIAG_REPORTS));
    ASSERT_EQ(reports->GetCount(), 1u);
    EXPECT_STREQ(reports->GetItemString(0).c_str(), "Message log");
    Click(dialog, ID_DIAG_UPDATE);
    auto* output = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_DIAG_OUTPUT));
    // The report writes the message's numbers first and its text last, with the owner's id, 91, in
    // second place.
    EXPECT_NE(output->GetValue().Find("5592 91 0 0 Quarterly"), wxNOT_FOUND) << output->GetValue();
    Click(dialog, ID_DIAG_RESET);
    // The second update asks for a fresh report, so the empty text shows that the log itself was
    // emptied and not just the output control.
    Click(dialog, ID_DIAG_UPDATE);
    EXPECT_EQ(output->GetValue(), "");
    dialog->Destroy();
}

TEST_F(DefaultMode, PreferencesKeepTitleAndLogoInTheLibrary)
{
    auto* dialog = new MvwxQuillonPrefsDlg(mOwner);
    EXPECT_EQ(dialog->mTitleText->GetValue(), "");
    // Taken before anything is changed, as the reference for the logo checks below.
    const MvString defaultLogo = dialog->GetLogoFile().GetPath();
    const int result = RunModal(dialog, [&] {
        // A throwaway title, there so that the reset has something to clear.
        dialog->mTitleText->SetValue("Draft");
        Click(dialog, MvDkPrefsTitleReset);
        EXPECT_EQ(dialog->mTitleText->GetValue(), "") << "the library's reset";
        // Entered after the title reset and before the logo reset, so the value stored on OK also
        // shows that resetting the logo leaves the title alone.
        dialog->mTitleText->SetValue("Quarterly");
        Click(dialog, MvDkPrefsLogoReset);
        EXPECT_STREQ(dialog->GetLogoFile().GetPath().c_str(), defaultLogo.c_str());
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    dialog->Destroy();
    MvwxPrefs prefs;
    // The fallback "?" differs from the expected title, so a key that was never stored fails here.
    EXPECT_STREQ(prefs.GetString("ReportTitle", "?").c_str(), "Quarterly");
    EXPECT_STREQ(prefs.GetString("ReportLogoPath", "?").c_str(), defaultLogo.c_str());
    // The next dialog shows what the library keeps, and tells it nothing new.
    auto* again = new MvwxQuillonPrefsDlg(mOwner);
    EXPECT_EQ(again->mTitleText->GetValue(), "Quarterly");
    EXPECT_STREQ(again->GetLogoFile().GetPath().c_str(), defaultLogo.c_str());
    again->Destroy();
}

} // namespace
