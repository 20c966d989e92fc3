// The history log window: one instance, its page and index from the library, the export
// through its owner and the ways of closing it.
#include "Projects/MvDorvik/MainWindow/MvwxDorvikLogDlg.h"

#include <wx/button.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

// The arguments of one export request, copied so that they can be checked after the call has
// returned.
struct Export {
    wxWindow* parent;
    std::string name;
    int index;
};

class RecordingOwner : public MvwxDorvikLogOwner {
public:
    void ExportHistoryLog(wxWindow* parent, const MvString& defaultName, int historyIndex) override
    {
        exports.push_back({parent, defaultName.c_str(), historyIndex});
    }
    std::vector<Export> exports;
};

class LogDlg : public DialogTest {
protected:
    // The log window is held statically and would otherwise outlive the test, keeping a pointer to
    // an mOwner that no longer exists.
    void TearDown() override
    {
        MvwxDorvikLogDlg::DestroyInstance();
        DialogTest::TearDown();
    }
    RecordingOwner mOwner;
};

bool IsGone(wxWindow* window)
{
    // The pointer is just compared with the list of top-level windows and never followed, so this
    // may be asked after the window has been deleted.
    return !wxTopLevelWindows.Member(window);
}

TEST_F(LogDlg, SecondPageReusesTheWindow)
{
    EXPECT_EQ(MvwxDorvikLogDlg::FindInstance(), nullptr);
    MvwxDorvikLogDlg* first = MvwxDorvikLogDlg::ShowLog(&mOwner, 1, "<p>first entry</p>");
    // 0x100000002 has 2 in its low half and a set bit above it. An index of 2 shows that the upper
    // half is cut off.
    MvwxDorvikLogDlg* second = MvwxDorvikLogDlg::ShowLog(&mOwner, 0x100000002ull, "<p>second entry</p>");
    EXPECT_EQ(first, second);
    EXPECT_EQ(MvwxDorvikLogDlg::FindInstance(), second);
    EXPECT_EQ(second->GetHistoryIndex(), 2) << "the low 32 bits of Param";
    EXPECT_TRUE(second->IsShown());
    EXPECT_EQ(second->GetView()->ToText().Strip(wxString::both), "second entry");
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(second->GetTitle(), "Log");
    EXPECT_EQ(second->GetName(), "frame");
    EXPECT_EQ(second->GetView()->GetId(), 10200);
    EXPECT_EQ(second->GetView()->GetName(), "htmlWindow");
    EXPECT_GE(second->GetView()->GetSize().x, 480);
    EXPECT_GE(second->GetView()->GetSize().y, 320);
    auto* save = dynamic_cast<wxButton*>(second->FindWindow(5004));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetLabel(), "SaveLog");
    EXPECT_FALSE(second->HasFlag(wxMINIMIZE_BOX));
    // An all-ones Param is the index -1; an empty page shows nothing and keeps the index.
    MvwxDorvikLogDlg::ShowLog(&mOwner, 0xFFFFFFFFull, "");
    // The low 32 bits are all ones, which read as a signed number give -1.
    EXPECT_EQ(second->GetHistoryIndex(), -1);
    EXPECT_EQ(second->GetView()->ToText().Strip(wxString::both), "");
}

TEST_F(LogDlg, ExportUsesTheShownIndex)
{
    MvwxDorvikLogDlg* window = MvwxDorvikLogDlg::ShowLog(&mOwner, 4, "<p>four</p>");
    Click(window, 5004);
    // This button exists so that a click with an unhandled id can be sent. The single export
    // recorded below must come from 5004.
    new wxButton(window, 5005, "other");
    Click(window, 5005); // no entry: nothing
    ASSERT_EQ(mOwner.exports.size(), 1u);
    EXPECT_EQ(mOwner.exports[0].parent, window);
    EXPECT_EQ(mOwner.exports[0].name, "Quillon_History_Log.pdf");
    EXPECT_EQ(mOwner.exports[0].index, 4);
    EXPECT_TRUE(window->IsShown());
    // An owner that has gone is not called.
    MvwxDorvikLogDlg::ForgetOwner(&mOwner);
    Click(window, 5004);
    EXPECT_EQ(mOwner.exports.size(), 1u);
}

// Whichever way the window is closed, FindInstance must stop returning it immediately, although
// the window itself is deleted a little later.
TEST_F(LogDlg, EveryWayOfClosingClearsTheInstance)
{
    struct Case {
        const char* how;
        std::function<void(MvwxDorvikLogDlg*)> close;
    };
    const Case cases[] = {
        {"close box", [](MvwxDorvikLogDlg* w) { w->Close(); }},
        {"5001", [](MvwxDorvikLogDlg* w) { Click(w, 5001); }},
        {"5006", [](MvwxDorvikLogDlg* w) { Click(w, 5006); }},
        {"5101", [](MvwxDorvikLogDlg* w) { Click(w, 5101); }},
        {"clear history", [](MvwxDorvikLogDlg*) { MvwxDorvikLogDlg::DestroyInstance(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxDorvikLogDlg* window = MvwxDorvikLogDlg::ShowLog(&mOwner, 3, "<p>three</p>");
        // The commands come from buttons of their own on the window.
        for (int id : {5001, 5006, 5101})
            new wxButton(window, id, "x");
        c.close(window);
        // Checked before waiting: between the close and the real deletion, a new page must not be
        // put into the dying window.
        EXPECT_EQ(MvwxDorvikLogDlg::FindInstance(), nullptr) << "still handed out";
        EXPECT_TRUE(MvwxWaitFor([window] { return IsGone(window); }, 2000));
        MvwxPump(10);
    }
    // The next page opens a new window with that page's index.
    MvwxDorvikLogDlg* next = MvwxDorvikLogDlg::ShowLog(&mOwner, 6, "<p>six</p>");
    EXPECT_EQ(next->GetHistoryIndex(), 6);
    EXPECT_EQ(MvwxDorvikLogDlg::FindInstance(), next);
}

} // namespace
