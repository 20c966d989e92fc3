#pragma once

// Shared by the option wizard tests: the stand-in library as the wizards' peer (messages
// sent to a wizard from inside a library call, as the library sends them), the reports a
// wizard sent, the owner's holder, and the user's actions on controls.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"
#include "MvwxColorViewsTestSupport.h"

inline constexpr uint64_t kWizardId = 4711;
// A request of the test's own that the stand-in answers with the message under test, so
// that it arrives from inside a library call as the library's messages do.
inline constexpr int32_t kTrigger = 99001;

inline int gSizerReports = 0;
inline void FailOtherAssertions(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    // The layouts keep the designed flags, alignments a sizer ignores included.
    if (MvwxIsSizerFlagsAssertion(message)) {
        ++gSizerReports;
        return;
    }
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion \"" << condition.utf8_str().data()
                                                 << "\" in " << function.utf8_str().data();
}

inline std::vector<MvAppMessage> gForwarded;
inline void RecordRequest(const MvAppMessage& message, wxWindow*) { gForwarded.push_back(message); }

class WizardFixture : public MvwxStandInTest {
protected:
    void SetUp() override
    {
        gSizerReports = 0;
        mPreviousAssert = wxSetAssertHandler(FailOtherAssertions);
        MvLanguage::DestroyInstance();
        MvwxStandInTest::SetUp();
        gForwarded.clear();
        mPreviousRequests = MvwxGetAppRequestHandler();
        MvwxSetAppRequestHandler(RecordRequest);
    }
    void TearDown() override
    {
        holder.Reset();
        MvwxSetAppRequestHandler(mPreviousRequests);
        MvwxStandInTest::TearDown();
        MvLanguage::DestroyInstance();
        wxSetAssertHandler(mPreviousAssert);
    }

    // The wizard for the name, held by the test's holder as the controller holds it.
    MvwxDeviceOptionsBaseDlg* Make(const char* name)
    {
        holder.Adopt(CreateDeviceOptionsDialog(nullptr, kWizardId, name));
        return holder.Get();
    }
    // The wizard of that class for the name, with "MDExtendedOptionsView" stored first
    // when given; the construction's messages are dropped from the record.
    template <class Wizard>
    Wizard* MakeWizard(const char* name, const char* extendedView = nullptr)
    {
        if (extendedView)
            StandIn().SeedStore(MvGlobalDataValue, "MDExtendedOptionsView", extendedView);
        auto* wizard = dynamic_cast<Wizard*>(Make(name));
        StandIn().Reset();
        return wizard;
    }

    // The message as the library sends it: the reply to a request of the test's own.
    static void FromLibrary(int32_t id, int64_t param, const char* text = "", int64_t param2 = 0,
        uint64_t target = kWizardId)
    {
        static int serial = 0;
        const std::string tag = "deliver " + std::to_string(++serial);
        const QuorvexTestMatch match{kQuorvexMatchText, 0, 0, 0, tag.c_str()};
        const QuorvexTestReply reply{id, 0, target, uint64_t(param), uint64_t(param2), text};
        StandIn().AddResponder(kTrigger, &match, &reply, 1);
        MvCommObject sender(0, false);
        sender.SendToApp(MvAppMessage(kTrigger, 0, 0, tag.c_str(), 0));
    }
    // The texts of the 4613 reports under one selector.
    static std::vector<std::string> Reports(int32_t selector)
    {
        std::vector<std::string> out;
        for (const SentMessage& s : SentWithId(4613)) {
            EXPECT_EQ(s.target, kWizardId);
            if (s.param == uint64_t(selector))
                out.push_back(s.text);
        }
        return out;
    }
    // The Param2 of every 4613 {Param 119}.
    static std::vector<int64_t> RunResults()
    {
        std::vector<int64_t> out;
        for (const SentMessage& s : SentWithId(4613))
            if (s.param == uint64_t(119))
                out.push_back(int64_t(s.param2));
        return out;
    }
    // Every message the wizard sent, as "id/param/param2/text", in order.
    static std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
            QuorvexTestMessage m{};
            StandIn().GetMessage(i, &m);
            if (m.direction == kQuorvexToApp && m.target == kWizardId)
                out.push_back(std::to_string(m.id) + "/" + std::to_string(int64_t(m.param)) + "/" +
                    std::to_string(int64_t(m.param2)) + "/" + (m.text ? m.text : ""));
        }
        return out;
    }

    MvwxWizardHolder holder;

private:
    wxAssertHandler_t mPreviousAssert = nullptr;
    MvwxAppRequestFn mPreviousRequests = nullptr;
};

// A user's action, as the toolkit reports it: the control takes the value, then sends.
template <class Control>
void Act(wxWindow* wizard, int id, wxEventType kind, int value, void (*set)(Control*, int))
{
    auto* control = dynamic_cast<Control*>(wizard->FindWindow(id));
    ASSERT_NE(control, nullptr) << id;
    if (set)
        set(control, value);
    wxCommandEvent event(kind, id);
    event.SetEventObject(control);
    event.SetInt(value);
    control->ProcessWindowEvent(event);
}
// Any kind of button: plain, bitmap or custom.
inline void Click(wxWindow* wizard, int id) { Act<wxWindow>(wizard, id, wxEVT_BUTTON, 0, nullptr); }
inline void Check(wxWindow* wizard, int id, bool on)
{
    Act<wxCheckBox>(wizard, id, wxEVT_CHECKBOX, on, [](wxCheckBox* box, int v) { box->SetValue(v != 0); });
}
inline void Choose(wxWindow* wizard, int id, int index)
{
    Act<wxChoice>(wizard, id, wxEVT_CHOICE, index, [](wxChoice* choice, int v) { choice->SetSelection(v); });
}
// Typing: the field's value changes with its text event.
inline void Type(wxWindow* wizard, int id, const char* text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(wizard->FindWindow(id));
    ASSERT_NE(field, nullptr) << id;
    field->SetValue(text);
}
// A spin control's arrows: the value, then the spin event.
inline void Spin(wxWindow* wizard, int id, int value)
{
    auto* spin = dynamic_cast<wxSpinCtrl*>(wizard->FindWindow(id));
    ASSERT_NE(spin, nullptr) << id;
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, id);
    event.SetEventObject(spin);
    event.SetPosition(spin->GetValue());
    spin->ProcessWindowEvent(event);
}

