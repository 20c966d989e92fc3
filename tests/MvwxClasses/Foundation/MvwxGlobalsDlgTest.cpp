// The developer globals dialog on the stand-in library: its pages and tables, the text
// written from each kind of control, refreshes from the library's text and on page
// changes, the guard against its own events, the buttons' messages and unparsable texts.
#include "MvwxClasses/Foundation/MvwxGlobalsDlg.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxTestSupport.h"
#include "QuorvexLoader.h"

namespace {

// The dialog is built with this id; Receive() addresses its texts to it, and the buttons' messages
// must carry it as their target.
constexpr uint64_t kDialogId = 4711;

// Uses the same library path as SetUp(), so the tests steer and read the library that the dialog
// talks to.
const QuorvexLibrary& StandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

// The globals messages the dialog sent to the library.
std::vector<QuorvexTestMessage> GlobalsSent()
{
    std::vector<QuorvexTestMessage> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        // The log can hold other traffic too. The range test relies on the ids of the five button
        // messages lying from MvGlobalsApply to MvGlobalsSave.
        if (m.direction == kQuorvexToApp && m.id >= MvGlobalsApply && m.id <= MvGlobalsSave)
            out.push_back(m);
    }
    return out;
}

// Counts spacers as well as windows, so the result can go to GetItem(), with 1 taken off or added
// for the neighbours. The result is -1 when the window is not in this sizer.
int IndexIn(wxSizer* sizer, wxWindow* window)
{
    int i = 0;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->GetWindow() == window)
            return i;
        ++i;
    }
    return -1;
}

class MvwxGlobals : public ::testing::Test {
protected:
    // The library must be loaded and initialised before the dialog is built. Reset() comes after
    // both, so messages sent during the start do not count in a test.
    void SetUp() override
    {
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        dialog = new MvwxGlobalsDlg(nullptr, kDialogId);
        dialog->Show();
        book = dynamic_cast<wxNotebook*>(dialog->FindWindow(ID_GLOBALS_NOTEBOOK));
        ASSERT_NE(book, nullptr);
        ASSERT_NE(dialog->GetGlobalsText(), nullptr);
        StandIn().Reset();
        MvSystem::ResetBeepCounts();
    }
    // The dialog goes first, while the library is still loaded; the library is shut down before it
    // is released.
    void TearDown() override
    {
        EXPECT_TRUE(MvwxDestroyAndWait(dialog));
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }

    // The library's text as the bus delivers it.
    void Receive(const char* text)
    {
        // Many checks after a Receive() do not wait, so they rely on the broadcast having reached
        // the dialog when this returns.
        BroadcastMessage(MvAppMessage(MvGlobalsText, kDialogId, 0, text, 0));
    }
    MvString Text() const { return MvwxToMvString(dialog->GetGlobalsText()->GetValue()); }
    // Parses the field's text afresh on each call, so checks by key do not depend on the order or
    // spacing of the entries.
    MvDataBase Globals() const
    {
        MvDataBase globals;
        globals.Parse(Text());
        return globals;
    }
    wxCheckBox* Check(int id) const { return dynamic_cast<wxCheckBox*>(dialog->FindWindow(id)); }
    wxTextCtrl* Field(int id) const { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }
    // A click as the toolkit reports it.
    void Click(int id, bool checked)
    {
        wxCheckBox* check = Check(id);
        ASSERT_NE(check, nullptr) << id;
        // wxCheckBox::SetValue() raises no event, so one is sent by hand. The state is set first,
        // because a real click has already changed the box when its event arrives.
        check->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(check);
        event.SetInt(checked ? 1 : 0);
        check->ProcessWindowEvent(event);
    }
    void Press(int id)
    {
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // The notebook page that holds the window.
    int PageOf(wxWindow* window) const
    {
        // Climbs from the window through its parents until a page is met, so nested panels make no
        // difference; -1 means that no page holds it.
        for (size_t page = 0; page < book->GetPageCount(); ++page)
            for (wxWindow* at = window; at; at = at->GetParent())
                if (at == book->GetPage(page))
                    return int(page);
        return -1;
    }

    MvwxGlobalsDlg* dialog = nullptr;
    wxNotebook* book = nullptr;
};

TEST_F(MvwxGlobals, PagesTablesAndLayout)
{
    EXPECT_EQ(dialog->GetTitle(), "Globals");
    EXPECT_EQ(dialog->GetName(), "GlobalsDlg");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    const char* const pages[] = {"Globals", "General", "Devices", "Math", "Test Tool", "Spot colors"};
    ASSERT_EQ(book->GetPageCount(), 6u);
    for (int page = 0; page < 6; ++page)
        EXPECT_EQ(book->GetPageText(page), pages[page]);
    // The row tables name their page by caption, which is turned into an index here to compare
    // with PageOf().
    auto pageIndex = [&](const char* caption) {
        for (int page = 0; page < 6; ++page)
            if (book->GetPageText(page) == caption)
                return page;
        return -1;
    };

    wxTextCtrl* text = dialog->GetGlobalsText();
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_EQ(PageOf(text), 0);
    EXPECT_EQ(text->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_EQ(text->GetFont().GetPointSize(), 12);

    // This loop and the next two run over the dialog's own tables, so a row added there is checked
    // without a change here.
    for (const MvwxGlobalsDeviceRow& row : kMvwxGlobalsDevices) {
        SCOPED_TRACE(row.key);
        ASSERT_NE(Check(row.id), nullptr);
        EXPECT_EQ(Check(row.id)->GetLabel(), row.caption);
        EXPECT_EQ(PageOf(Check(row.id)), pageIndex("Devices"));
    }
    for (const MvwxGlobalsFlagRow& row : kMvwxGlobalsFlags) {
        SCOPED_TRACE(row.key);
        ASSERT_NE(Check(row.id), nullptr);
        EXPECT_EQ(Check(row.id)->GetLabel(), row.caption);
        EXPECT_EQ(PageOf(Check(row.id)), pageIndex(row.page));
    }
    for (const MvwxGlobalsValueRow& row : kMvwxGlobalsValues) {
        SCOPED_TRACE(row.key);
        ASSERT_NE(Field(row.id), nullptr);
        EXPECT_FALSE(Field(row.id)->IsMultiLine());
        EXPECT_EQ(Field(row.id)->GetMinSize().x, 80);
        EXPECT_EQ(PageOf(Field(row.id)), pageIndex(row.page));
        // The label stands left of the field, the hint right of it.
        wxSizer* sizer = Field(row.id)->GetContainingSizer();
        ASSERT_NE(sizer, nullptr);
        const int at = IndexIn(sizer, Field(row.id));
        // The label is read from the item before the field, so the field cannot be the first item.
        ASSERT_GE(at, 1);
        auto* label = dynamic_cast<wxStaticText*>(sizer->GetItem(size_t(at - 1))->GetWindow());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), row.label);
        EXPECT_EQ(label->GetId(), ID_GLOBALS_LABEL);
        // With an empty hint no item is expected after the field, so none is looked up.
        if (*row.hint) {
            auto* hint = dynamic_cast<wxStaticText*>(sizer->GetItem(size_t(at + 1))->GetWindow());
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->GetLabel(), row.hint);
        }
    }

    // The button row: Refresh, a spacer, Save, Reset, Reload, Apply.
    wxSizer* row = dialog->FindWindow(ID_GLOBALS_APPLY)->GetContainingSizer();
    // Id 0 marks the spacer, which has no window to ask for an id or a label.
    const std::vector<int> ids = {ID_GLOBALS_REFRESH, 0, ID_GLOBALS_SAVE, ID_GLOBALS_RESET, ID_GLOBALS_RELOAD,
        ID_GLOBALS_APPLY};
    const char* const captions[] = {"Refresh", "", "Save", "Reset", "Reload", "Apply"};
    ASSERT_EQ(row->GetItemCount(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        wxSizerItem* item = row->GetItem(i);
        if (ids[i] == 0) {
            EXPECT_TRUE(item->IsSpacer());
            EXPECT_EQ(item->GetSpacer(), wxSize(20, 20));
            continue;
        }
        ASSERT_TRUE(item->IsWindow());
        EXPECT_EQ(item->GetWindow()->GetId(), ids[i]);
        EXPECT_EQ(item->GetWindow()->GetLabel(), captions[i]);
    }
}

TEST_F(MvwxGlobals, LibraryTextRefreshesEveryControlWithoutSending)
{
    // The page switch may cause a refresh of its own, so the log is emptied after it. The text
    // below must also reach controls on pages not in view.
    book->SetSelection(2); // "Devices"
    StandIn().Reset();
    Receive("EizoDeviceName = MvEizoSimulatorDevice\n"
            "NECDeviceName = SomethingElse\n"
            "FastTest = TRUE\n"
            "KeepTempFiles = 0\n"
            "SpotColorOptimizerClipLo = 7.5\n");
    EXPECT_TRUE(Check(10004)->GetValue());
    EXPECT_FALSE(Check(10003)->GetValue()); // a third value: unchecked, kept in the text
    EXPECT_FALSE(Check(10001)->GetValue());
    // TRUE checks the box here, as 1 does in other tests.
    EXPECT_TRUE(Check(10024)->GetValue());
    EXPECT_FALSE(Check(10016)->GetValue());
    EXPECT_FALSE(Check(10013)->GetValue()); // missing key
    EXPECT_EQ(Field(10029)->GetValue(), "7.5");
    // A key missing from the text empties its field or unchecks its box, so nothing of an earlier
    // text survives.
    EXPECT_EQ(Field(10030)->GetValue(), "");
    EXPECT_EQ(Globals().GetString("NECDeviceName", ""), "SomethingElse");
    EXPECT_TRUE(GlobalsSent().empty());

    // A later text replaces everything.
    Receive("FastTest = 0\n");
    EXPECT_FALSE(Check(10004)->GetValue());
    EXPECT_FALSE(Check(10024)->GetValue());
    EXPECT_EQ(Field(10029)->GetValue(), "");
    EXPECT_TRUE(GlobalsSent().empty());
}

TEST_F(MvwxGlobals, EachControlKindRewritesTheText)
{
    // The comment line tells whether the text was rewritten, and SomethingElse, which is neither
    // of a device row's two names, whether clicks on other rows leave that entry alone.
    Receive("# typed by hand\nNECDeviceName = SomethingElse\nFastTest = TRUE\n");
    // Device rows: simulator or device class name.
    Click(10004, true);
    EXPECT_EQ(Globals().GetString("EizoDeviceName", ""), "MvEizoSimulatorDevice");
    EXPECT_EQ(Text().Find("# typed by hand"), -1); // the whole text was rewritten
    EXPECT_EQ(Globals().GetString("NECDeviceName", ""), "SomethingElse");
    Click(10004, false);
    EXPECT_EQ(Globals().GetString("EizoDeviceName", ""), "MvEizoDeviceSDK3");

    // Flag rows: "1" or "0"; twice toggled leaves "1".
    Click(10024, false);
    EXPECT_EQ(Globals().GetString("FastTest", ""), "0");
    Click(10024, true);
    EXPECT_EQ(Globals().GetString("FastTest", ""), "1");

    // Value rows: the text as typed; blank or empty removes the key.
    const struct {
        const char* typed;
        bool kept;
    } values[] = {{" 7 ", true}, {"", false}, {"12", true}, {"   ", false}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.typed);
        // wxTextCtrl::SetValue() raises wxEVT_TEXT itself, so no event is sent by hand as in
        // Click(). Kept and removed texts alternate in the table, so each removal finds a key to
        // remove.
        Field(10029)->SetValue(v.typed);
        EXPECT_EQ(Globals().Exists("SpotColorOptimizerClipLo"), v.kept);
        EXPECT_EQ(Text().Find(MvString("SpotColorOptimizerClipLo")) >= 0, v.kept);
    }
    Field(10029)->SetValue(" 7 ");
    // Compared without blanks, so it does not matter whether they survive writing and parsing.
    EXPECT_EQ(MvString(Globals().GetString("SpotColorOptimizerClipLo", "")).Trim(" "), "7");
    EXPECT_TRUE(GlobalsSent().empty());
}

TEST_F(MvwxGlobals, GuardedRefreshesAndTheGlobalsField)
{
    // A rewrite would drop the comment line, so an unchanged text later on proves that setting the
    // controls did not set off their own handlers.
    Receive("# keep me\nFastTest = 1\nSpotColorOptimizerClipHi = 90\n");
    const MvString received = Text();
    // A refresh from a page change sets fields and boxes but never rewrites the text.
    book->SetSelection(5);
    ASSERT_TRUE(MvwxWaitFor([&] { return book->GetSelection() == 5; }, 2000));
    EXPECT_EQ(Text(), received);

    // Typing in the globals field itself changes nothing else.
    dialog->GetGlobalsText()->SetValue("FastTest = 0\nEizoDeviceName = MvEizoSimulatorDevice\n");
    // The boxes and fields still show the received text: 1 for FastTest and 90 for
    // SpotColorOptimizerClipHi. The edited text has to wait for a page change.
    EXPECT_TRUE(Check(10024)->GetValue());
    EXPECT_FALSE(Check(10004)->GetValue());
    EXPECT_EQ(Field(10030)->GetValue(), "90");

    // Switching the page refreshes every control from the current text.
    book->SetSelection(2);
    ASSERT_TRUE(MvwxWaitFor([&] { return book->GetSelection() == 2; }, 2000));
    EXPECT_FALSE(Check(10024)->GetValue());
    EXPECT_TRUE(Check(10004)->GetValue());
    // The typed text has no SpotColorOptimizerClipHi, so the field goes from 90 to empty.
    EXPECT_EQ(Field(10030)->GetValue(), "");
    EXPECT_TRUE(GlobalsSent().empty());
}

TEST_F(MvwxGlobals, ButtonsSendTheirMessages)
{
    Receive("FastTest = 1\n");
    const MvString text = Text();
    const struct {
        int button;
        int32_t message;
        bool withText;
    } buttons[] = {
        {ID_GLOBALS_APPLY, MvGlobalsApply, true},
        {ID_GLOBALS_REFRESH, MvGlobalsRefresh, false},
        {ID_GLOBALS_RELOAD, MvGlobalsReload, false},
        {ID_GLOBALS_RESET, MvGlobalsReset, false},
        {ID_GLOBALS_SAVE, MvGlobalsSave, true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        // Emptied for each button, so a size of 1 means that this press sent one globals message
        // and no more.
        StandIn().Reset();
        Press(b.button);
        const std::vector<QuorvexTestMessage> sent = GlobalsSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, b.message);
        EXPECT_EQ(sent[0].target, kDialogId);
        EXPECT_EQ(sent[0].param, 0u);
        EXPECT_EQ(sent[0].param2, 0u);
        // Apply and Save carry the field's text; the other three send none and leave the text to
        // the library.
        EXPECT_EQ(std::string(sent[0].text), b.withText ? std::string(text.c_str()) : std::string());
    }
}

// The library answers Refresh with the text: the whole road through the bus.
TEST_F(MvwxGlobals, RefreshAnsweredByTheLibrary)
{
    // The reply takes its target from the request, which carries kDialogId, and so comes back to
    // this dialog.
    const QuorvexTestReply reply{MvGlobalsText, kQuorvexReplyTargetFromTarget, 0, 0, 0, "LoadModules = true\n"};
    StandIn().AddResponder(MvGlobalsRefresh, nullptr, &reply, 1);
    Press(ID_GLOBALS_REFRESH);
    // The answer need not be there when Press() returns, hence the wait.
    ASSERT_TRUE(MvwxWaitFor([&] { return Check(10013)->GetValue(); }, 2000));
    EXPECT_EQ(Text(), "LoadModules = true\n");

    // A text that does not parse reaches the field; the bus logs the error and the
    // controls keep their state.
    StandIn().Reset();
    const QuorvexTestReply broken{MvGlobalsText, kQuorvexReplyTargetFromTarget, 0, 0, 0, "LoadModules\n"};
    StandIn().AddResponder(MvGlobalsReload, nullptr, &broken, 1);
    Press(ID_GLOBALS_RELOAD);
    // The wait is on the field, because the box is not expected to change: it keeps the check from
    // the first answer.
    ASSERT_TRUE(MvwxWaitFor([&] { return Text() == "LoadModules\n"; }, 2000));
    EXPECT_TRUE(Check(10013)->GetValue());
}

// Control events during a broadcast are ignored: nothing is sent or rewritten.
TEST_F(MvwxGlobals, EventsDuringABroadcastAreIgnored)
{
    Receive("FastTest = 1\n");
    const MvString text = Text();
    // A second listener on the bus. Acting from its HandleMessage() puts the press and the click
    // in the middle of a broadcast, when the dialog must ignore its controls.
    struct Presser : MvCommObject {
        std::function<void()> action;
        void HandleMessage(const MvAppMessage& message) override
        {
            if (message.Id == 777 && action)
                action();
        }
    } presser;
    presser.action = [&] {
        Press(ID_GLOBALS_APPLY);
        // The box itself does become unchecked; what must not follow is a rewrite to FastTest = 0.
        Click(10024, false);
    };
    StandIn().Reset();
    BroadcastMessage(MvAppMessage(777, 0, 0, MvString(), 0));
    EXPECT_TRUE(GlobalsSent().empty());
    EXPECT_EQ(Text(), text);
}

// A text that does not parse: the control event is refused with a beep and the text
// stays; once the text is valid again the controls work.
TEST_F(MvwxGlobals, UnparsableTextIsRefusedInControlEvents)
{
    dialog->GetGlobalsText()->SetValue("no equals sign here\n");
    Click(10004, true);
    EXPECT_EQ(Text(), "no equals sign here\n");
    // Setting the field raised no beep, so the one counted here is the click's. The page change
    // below parses the same text and makes it 2.
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), 1);
    book->SetSelection(3);
    ASSERT_TRUE(MvwxWaitFor([&] { return book->GetSelection() == 3; }, 2000));
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), 2);
    EXPECT_TRUE(Check(10004)->GetValue()); // the user's click stays

    dialog->GetGlobalsText()->SetValue("FastTest = 1\n");
    Click(10004, false);
    EXPECT_EQ(Globals().GetString("EizoDeviceName", ""), "MvEizoDeviceSDK3");
    // With a valid text the click is written and the count stays at 2.
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), 2);
}

TEST_F(MvwxGlobals, GeometryStoredUnderItsName)
{
    dialog->SetSize(40, 50, 760, 620); // above the minimum size
    std::string stored;
    // The geometry may be stored some time after the change, so the test polls for up to 3000 ms.
    EXPECT_TRUE(MvwxWaitFor([&] {
        char value[256];
        // A negative result means that nothing is stored yet and is read as empty text, which
        // keeps the poll going. The stored form is x, y, width and height, with a blank before
        // each number.
        stored = StandIn().GetStore(1013, "GUI/GlobalsDlg", value, sizeof value) < 0 ? "" : value;
        return stored == " 40 50 760 620";
    }, 3000)) << stored;
}

} // namespace
