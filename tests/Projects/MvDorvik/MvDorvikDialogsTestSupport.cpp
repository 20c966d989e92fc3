#include "MvDorvikDialogsTestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxTestSupport.h"

const QuorvexLibrary& DialogStandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

std::vector<QuorvexTestMessage> SentToLibrary(int32_t id)
{
    std::vector<QuorvexTestMessage> out;
    for (int32_t i = 0; i < DialogStandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        DialogStandIn().GetMessage(i, &m);
        if (m.direction == kQuorvexToApp && (id < 0 || m.id == id))
            out.push_back(m);
    }
    return out;
}

std::string Describe(const QuorvexTestMessage& m)
{
    // The signed casts print an unsigned 64-bit value with all bits set as -1; a null text becomes
    // empty, leaving the trailing space of "5496 4711 0 0 ".
    return std::to_string(m.id) + " " + std::to_string(static_cast<int64_t>(m.target)) + " " +
        std::to_string(static_cast<int64_t>(m.param)) + " " + std::to_string(static_cast<int64_t>(m.param2)) + " " +
        (m.text ? m.text : "");
}

std::vector<std::string> SentWithoutReads()
{
    std::vector<std::string> out;
    // Just param 0 marks a read, so a 1013 message with param 1 stays in the list.
    for (const QuorvexTestMessage& m : SentToLibrary())
        if (!((m.id == 1013 || m.id == 1016 || m.id == 1018) && m.param == 0))
            out.push_back(Describe(m));
    return out;
}

std::string StoredSetting(const char* key)
{
    char value[1024];
    return DialogStandIn().GetStore(1013, key, value, sizeof value) < 0 ? std::string("<missing>")
                                                                           : std::string(value);
}

void Respond(int32_t id, const std::vector<QuorvexTestReply>& replies, int64_t param2, int64_t param)
{
    // A negative argument leaves its bit out of fields and so matches any value; 0 is compared.
    QuorvexTestMatch match{};
    if (param2 >= 0) {
        match.fields |= kQuorvexMatchParam2;
        match.param2 = static_cast<uint64_t>(param2);
    }
    if (param >= 0) {
        match.fields |= kQuorvexMatchParam;
        match.param = static_cast<uint64_t>(param);
    }
    DialogStandIn().AddResponder(id, &match, replies.data(), static_cast<int32_t>(replies.size()));
}

int RunModal(wxDialog* dialog, const std::function<void()>& step)
{
    // Queued before ShowModal, so it runs once the modal loop does; IsModal is false if step ended
    // the dialog, whose own result is then kept.
    dialog->CallAfter([dialog, step] {
        step();
        if (dialog->IsModal())
            dialog->EndModal(kStillOpen);
    });
    return dialog->ShowModal();
}

void Click(wxWindow* parent, int id)
{
    wxWindow* control = parent->FindWindow(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(control);
    control->ProcessWindowEvent(click);
}

void Check(wxWindow* parent, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(parent->FindWindow(id));
    ASSERT_NE(box, nullptr) << "no check box " << id;
    // SetValue raises no event, so the one a user's click would cause is sent by hand.
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->ProcessWindowEvent(event);
}

void Choose(wxWindow* parent, int id, int index)
{
    auto* choice = dynamic_cast<wxChoice*>(parent->FindWindow(id));
    ASSERT_NE(choice, nullptr) << "no choice " << id;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    event.SetString(choice->GetString(index));
    choice->ProcessWindowEvent(event);
}

int BoxRecorder::Enter(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // wxID_NONE lets the dialog run as usual; another value becomes ShowModal's result and the box
    // is not shown.
    if (!box)
        return wxID_NONE;
    boxes.push_back({std::string(box->GetCaption().utf8_str()), std::string(box->GetMessage().utf8_str()),
        box->GetMessageDialogStyle(), box->GetParent()});
    if (look)
        look();
    return mAnswer;
}

void DialogTest::SetUp()
{
    LoadAppLibrary(MV_QUORVEX_LIBRARY);
    ASSERT_TRUE(IsAppLibraryLoaded());
    DialogStandIn().SelectFace(mFace);
    InstallUIHandler(HandleUiCall);
    CallAppInit("Quillon8");
    mParent = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(20, 20), wxSize(300, 200));
    mParent->Show();
}

void DialogTest::TearDown()
{
    // SetUp may have stopped before making the frame, and gtest runs TearDown all the same.
    if (mParent)
        mParent->Destroy();
    // Destroy just queues the deletion; the loop must run before the library is released.
    MvwxWaitFor([] { return wxTopLevelWindows.IsEmpty(); }, 2000);
    MvwxPump(20);
    InstallUIHandler(nullptr);
    CallAppDeInit();
    ReleaseAppLibrary();
}
