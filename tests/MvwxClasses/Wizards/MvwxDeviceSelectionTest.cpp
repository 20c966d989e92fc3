// The option wizards on the stand-in library: the factory by device name, the base's
// message handling, modal runs and closing, the routing of every wizard class's event
// table, the owner's reference, the i1Pro wizard and its extended options view.
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsBarbieriSpectroDlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsFD9Dlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsTechkonDlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionseXactDlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iODlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iSis2Dlg.h"
#include "../MvwxWizardTestSupport.h"

namespace {

// A wizard of the base's own form: what reaches its operations is recorded.
class ProbeWizard : public MvwxDeviceOptionsBaseDlg {
public:
    // Passes its arguments straight on, so what the tests see of title, style and registration is
    // the base's own doing.
    ProbeWizard(wxWindow* parent, uint64_t commId, const MvString& name) : MvwxDeviceOptionsBaseDlg(parent, commId, name) { }
    // Counted in a static because the object is gone by the time a test asks. It tells a single
    // destruction from a double one and from none.
    ~ProbeWizard() override { ++sDestroyed; }
    // Keeps the text as it arrived, empty ones included, so a test can tell an empty record that
    // was delivered from one that was not.
    void OnDeviceAttributes(const MvAppMessage& message) override { attributes.push_back(message.Text.c_str()); }
    void OnWizardButton(wxCommandEvent& event) override { routed.push_back(event.GetEventType()); }
    // Uses the base's form of a run, which reports its result even when the wizard is already
    // shown and no run starts.
    int ShowModal() override { return ShowModalAndReport(); }

    std::vector<std::string> attributes;
    std::vector<wxEventType> routed;
    static int sDestroyed;
};
// Shared by all probes and carried from test to test, so the fixture's SetUp sets it back to 0.
int ProbeWizard::sDestroyed = 0;

// Adds the probe and the i1Pro wizard to the common fixture. Both makers leave the wizard with the
// holder, so a test uses the returned pointer but does not delete it, apart from the shutdown case
// that does so on purpose.
class WizardTest : public WizardFixture {
protected:
    void SetUp() override
    {
        // The common set-up comes first, so the counter is cleared after anything that it may do.
        WizardFixture::SetUp();
        ProbeWizard::sDestroyed = 0;
    }

    MvwxDeviceOptionsi1ProDlg* MakeI1Pro(const char* extendedView = nullptr)
    {
        return MakeWizard<MvwxDeviceOptionsi1ProDlg>("eye-one pro 2", extendedView);
    }
    // The holder takes over the reference that the new probe starts with. Making a second probe
    // therefore gives the first one back, which the ownership test relies on.
    ProbeWizard* MakeProbe(wxWindow* parent = nullptr)
    {
        auto* probe = new ProbeWizard(parent, kWizardId, "probe");
        holder.Adopt(probe);
        return probe;
    }
};

// ---- Factory ------------------------------------------------------------------------------

TEST_F(WizardTest, FactoryMatchesWholeNamesExactly)
{
    // One value for each wizard class the factory can make, and kNone for a null result. The
    // i1iSis 2 and the i1iO are kinds of their own, although their names start like the i1Pro's.
    enum Kind { kNone, kI1Pro, kI1iO, kI1iSis2, kBarbieri, kTechkon, kExact, kFD9 };
    struct Case {
        // A std::string, not a char pointer, because one name has a zero byte in the middle.
        std::string name;
        Kind kind;
    };
    // A name matches in full or not at all: case, a leading or trailing blank and a missing word
    // each make it unknown. The zero-byte entry is 14 characters long, and a comparison that
    // stopped at the zero would see the 11 of "eye-one pro" and wrongly find a wizard.
    const Case cases[] = {
        {"eye-one pro", kI1Pro},
        {"eye-one pro 2", kI1Pro},
        {"eye-one pro 2 (SIM)", kI1Pro},
        {"eye-one iO", kI1iO},
        {"eye-one iSis 2", kI1iSis2},
        {"barbieri Spectro LFP/Spectropad", kBarbieri},
        {"barbieri Spectro LFP", kBarbieri},
        {"barbieri Spectro LFP qb", kBarbieri},
        {"barbieri Spectro LFP (SIM)", kBarbieri},
        {"barbieri Spectro LFP qb (SIM)", kBarbieri},
        {"barbieri Spectro LFP qb spectral unit", kBarbieri},
        {"barbieri Spectropad", kBarbieri},
        {"barbieri Spectropad (SIM)", kBarbieri},
        {"Barbieri Spectro LFP", kNone},
        {"barbieri Spectro LFP qb spectral", kNone},
        {"barbieri Spectropad (sim)", kNone},
        {"Eye-one pro", kNone},
        {"EYE-ONE PRO 2", kNone},
        {"eye-one pro 2 (sim)", kNone},
        {"eye-one pro 3", kNone},
        {"eye-one pro ", kNone},
        {" eye-one pro", kNone},
        {"eye-one", kNone},
        {std::string("eye-one pro\0 2", 14), kNone},
        {"eye-one iO 3", kI1iO},
        {"eye-one iO 2", kNone},
        {"eye-one iO 3 ", kNone},
        {"eye-one io", kNone},
        {"eye-one iSis", kNone},
        {"eye-one iSis 2 ", kNone},
        {"", kNone},
        {"TECHKON SpectroDens", kTechkon},
        {"TECHKON SpectroJet", kTechkon},
        {"TECHKON spectrojet", kNone},
        {"eXact", kExact},
        {"exact", kNone},
        {"Konica Minolta FD-9", kFD9},
        {"MYIRO-9", kFD9},
        {"Konica Minolta FD-9 ", kNone},
        // The default set's instruments have no wizard.
        {"Simulon", kNone},
        {"Simulon (spectral)", kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.name + "]");
        // The length is passed on explicitly so that the zero byte and what follows it reach the
        // factory.
        const MvString name(c.name.data(), int(c.name.size()));
        MvwxDeviceOptionsBaseDlg* wizard = CreateDeviceOptionsDialog(nullptr, kWizardId, name);
        // The assertion comes before the casts, so a missing wizard stops the test here, and the
        // rows that expect none move on to the next name.
        ASSERT_EQ(wizard != nullptr, c.kind != kNone);
        if (!wizard)
            continue;
        // A holder of its own inside the loop body, so wizards made for different names do not
        // pile up under the same id.
        MvwxWizardHolder owner;
        owner.Adopt(wizard);
        // Seven checks in both directions: the expected class must match and the other six must
        // not, so a wizard class that derived from another one would be noticed as well.
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionsi1ProDlg*>(wizard) != nullptr, c.kind == kI1Pro);
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionsi1iODlg*>(wizard) != nullptr, c.kind == kI1iO);
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionsi1iSis2Dlg*>(wizard) != nullptr, c.kind == kI1iSis2);
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionsBarbieriSpectroDlg*>(wizard) != nullptr, c.kind == kBarbieri);
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionsTechkonDlg*>(wizard) != nullptr, c.kind == kTechkon);
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionseXactDlg*>(wizard) != nullptr, c.kind == kExact);
        EXPECT_EQ(dynamic_cast<MvwxDeviceOptionsFD9Dlg*>(wizard) != nullptr, c.kind == kFD9);
        // The wizard keeps the full name it was made for. "eye-one pro 2 (SIM)" is not shortened
        // to the family that chose the class.
        EXPECT_EQ(wizard->GetDeviceName(), name);
        EXPECT_EQ(wizard->CommId, kWizardId);
        EXPECT_FALSE(wizard->IsShown());
        EXPECT_FALSE(wizard->IsModal());
    }
}

TEST_F(WizardTest, BaseConstructionTitleStyleAndMembers)
{
    ProbeWizard* probe = MakeProbe();
    EXPECT_EQ(probe->GetTitle(), "Setup Wizard");
    EXPECT_EQ(probe->GetName(), "dialog");
    // The toolkit adds tab traversal to every dialog.
    EXPECT_EQ(probe->GetWindowStyleFlag() & ~long(wxTAB_TRAVERSAL), long(wxDEFAULT_DIALOG_STYLE));
    // Checked apart from the style comparison above, to state outright that the wizard cannot be
    // resized.
    EXPECT_FALSE(probe->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(IsCommObjectRegistered(probe));
    // The value starts at 1, and the negative one set next shows that it is kept as a signed
    // number.
    EXPECT_EQ(probe->GetWizardValue(), 1);
    probe->SetWizardValue(-7);
    EXPECT_EQ(probe->GetWizardValue(), -7);
    EXPECT_FALSE(probe->IsBusy());
    EXPECT_EQ(probe->GetSettings().GetCount(), 0);
    EXPECT_EQ(probe->GetDeviceName(), "probe");
    // The title's key is recorded as missing.
    const MvLanguage* db = MvLanguage::Get();
    // A negative index would mean that there is no missing-strings file yet, and the lookup below
    // would then have nothing to open.
    ASSERT_GE(db->GetMissingStringsIndex(), 0);
    EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists("Setup Wizard/eng"));

    // A small language file in the database's own text form, giving the title's key a text that
    // differs from the key. That way the test can tell a translation from the fallback.
    const char file[] = "_DBInfo =\n{\n\tLanguage = eng\n}\n\"Setup Wizard\" =\n{\n\teng = \"Assistent\"\n}\n";
    MvLanguage::Get()->LoadText(file, true);
    MvLanguage::Get()->SetLanguage(0);
    // The title is looked up during construction, so a second wizard is made after the file is
    // loaded. It has an id of its own because the first probe is still registered under kWizardId.
    ProbeWizard translated(nullptr, kWizardId + 1, "other");
    EXPECT_EQ(translated.GetTitle(), "Assistent");
}

// ---- Base message handling ----------------------------------------------------------------

TEST_F(WizardTest, AttributeRecordAndSettingsTextReachTheWizardShownOrHidden)
{
    ProbeWizard* probe = MakeProbe();
    // Selector 0 brings a device attribute record and goes to OnDeviceAttributes. Selector 1
    // brings the settings text, which the base parses and keeps itself. The wizard is still hidden
    // here, so neither depends on being shown.
    FromLibrary(4612, 0, "Rows = 4");
    FromLibrary(4612, 1, "A = 1\nB = 2");
    EXPECT_EQ(probe->attributes, std::vector<std::string>({"Rows = 4"}));
    ASSERT_EQ(probe->GetSettings().GetCount(), 2);

    // A second settings text replaces the record, it does not merge.
    probe->Show(true);
    FromLibrary(4612, 1, "C = 3");
    ASSERT_EQ(probe->GetSettings().GetCount(), 1);
    EXPECT_EQ(probe->GetSettings().GetKeyAt(0), "C");
    EXPECT_EQ(probe->GetSettings().GetValueAt(0), "3");
    // An empty attribute text is still delivered. Whether it means anything is left to the wizard
    // class, and the i1Pro and i1iSis 2 wizards ignore it.
    FromLibrary(4612, 0, "");
    EXPECT_EQ(probe->attributes, std::vector<std::string>({"Rows = 4", ""}));

    // Other selectors and other targets change nothing.
    for (int64_t param : {2, -1, 111}) {
        SCOPED_TRACE(param);
        FromLibrary(4612, param, "D = 4");
        // The count of 1 and the two attribute texts are what the messages before the loop left,
        // so a stray parse of "D = 4" or a stray delivery would show.
        EXPECT_EQ(probe->GetSettings().GetCount(), 1);
        EXPECT_EQ(probe->attributes.size(), 2u);
    }
    // Addressed to another id, so this wizard must not take it although the selector is one it
    // handles.
    FromLibrary(4612, 1, "E = 5", 0, kWizardId + 1);
    EXPECT_EQ(probe->GetSettings().GetKeyAt(0), "C");

    // Empty settings text does count: it replaces the record with an empty one.
    FromLibrary(4612, 1, "");
    EXPECT_EQ(probe->GetSettings().GetCount(), 0);
}

TEST_F(WizardTest, WindowMessagesOnlyWhileShown)
{
    ProbeWizard* probe = MakeProbe();
    // Hidden: a service request and a close request are dropped.
    FromLibrary(MvShowInfo, 0, "hello");
    FromLibrary(MvCloseWindow, 0);
    EXPECT_TRUE(gForwarded.empty());
    // A close request acted on while hidden could have taken the wizard off the bus, so the
    // registration is checked too.
    EXPECT_TRUE(IsCommObjectRegistered(probe));

    probe->Show(true);
    // The same message as before, now with the window shown, so the visibility alone makes the
    // difference.
    FromLibrary(MvShowInfo, 0, "hello");
    ASSERT_EQ(gForwarded.size(), 1u);
    EXPECT_EQ(gForwarded[0].Text, "hello");
    FromLibrary(MvCloseWindow, 0);
    EXPECT_FALSE(probe->IsShown());
    // Closing hides the window and leaves the reference with the holder.
    EXPECT_EQ(holder.Get(), probe);
}

// ---- Modal runs and closing ---------------------------------------------------------------

TEST_F(WizardTest, ShowModalOnAShownWizardReturnsAtOnceAndStillReports)
{
    ProbeWizard* probe = MakeProbe();
    probe->Show(true);
    // A shown window cannot start a modal run, so the result is 0 and nothing blocks. No queued
    // click is needed to get out of this call.
    EXPECT_EQ(probe->ShowModal(), 0);
    EXPECT_TRUE(probe->IsShown());
    EXPECT_FALSE(probe->IsModal());
    // The probe's form of the run reports that 0. The i1iSis 2 wizard's own ShowModal returns the
    // same value without any report.
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
}

TEST_F(WizardTest, RunEndsWithTheWizardsResultSignExtended)
{
    ProbeWizard* probe = MakeProbe();
    // The -1 checks the widening to 64 bits: it must arrive as -1 and not as 4294967295. The
    // largest 32-bit value checks that the positive side is not cut off.
    for (int32_t result : {1, -1, 0x7fffffff}) {
        SCOPED_TRACE(result);
        StandIn().Reset();
        bool wasModal = false;
        // Queued before ShowModal, which blocks. The lambda runs in the modal loop, where IsModal
        // can be seen to be true, and then ends the run that it is running in.
        probe->CallAfter([probe, result, &wasModal] {
            wasModal = probe->IsModal();
            probe->EndWizard(result);
        });
        EXPECT_EQ(probe->ShowModal(), result);
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(probe->IsShown());
        EXPECT_EQ(RunResults(), std::vector<int64_t>({int64_t(result)}));
    }
    // Not modal: EndWizard hides.
    probe->Show(true);
    // With no modal loop to leave, the result has nowhere to go and the call just takes the window
    // off the screen.
    probe->EndWizard(5);
    EXPECT_FALSE(probe->IsShown());
}

TEST_F(WizardTest, CloseBoxEndsTheRunWithZeroAndKeepsTheWizard)
{
    ProbeWizard* probe = MakeProbe();
    // Starts as true so that the false expected below can only come from the queued Close having
    // run.
    bool closed = true;
    probe->CallAfter([probe, &closed] { closed = probe->Close(false); });
    EXPECT_EQ(probe->ShowModal(), 0);
    EXPECT_FALSE(closed);  // vetoed
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
    // A destruction put off to the event loop would not be visible yet, so the pending events are
    // run before the wizard is looked at again.
    MvwxPump(20);
    ASSERT_EQ(holder.Get(), probe);
    EXPECT_EQ(ProbeWizard::sDestroyed, 0);
    // Reading a member shows that the object is still usable after its close box was pressed.
    EXPECT_EQ(probe->GetDeviceName(), "probe");
    // The end is reported as a run result, and no close message goes to the library.
    EXPECT_TRUE(SentWithId(MvCloseWindow).empty());
}

// ---- Ownership ----------------------------------------------------------------------------

TEST_F(WizardTest, OwnersReleaseDestroysTheWizardOnce)
{
    ProbeWizard* probe = MakeProbe();
    // The weak reference turns null when the toolkit destroys the window, so the test can wait for
    // that without touching the object.
    wxWeakRef<ProbeWizard> watch(probe);
    // A second reference handed to the holder of the same wizard is given back.
    probe->AddRef();
    // The count was 1 from creation and 2 after AddRef. Adopting a wizard already held drops the
    // extra reference, which brings it back to 1; without that step the Reset below would leave
    // one reference behind.
    holder.Adopt(probe);
    EXPECT_EQ(probe->GetRefCount(), 1);
    EXPECT_EQ(holder.Get(), probe);
    // The last reference goes here. The bus lets go of the wizard at once, but the window is
    // destroyed later from the event loop, hence the wait below.
    holder.Reset();
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_FALSE(IsCommObjectRegistered(probe));  // off the bus at once
    EXPECT_TRUE(MvwxWaitFor([&] { return watch.get() == nullptr; }));
    EXPECT_EQ(ProbeWizard::sDestroyed, 1);
    // Running the loop again would bring out a second destruction queued by mistake.
    MvwxPump(20);
    EXPECT_EQ(ProbeWizard::sDestroyed, 1);

    // Adopting a new wizard gives the previous one back.
    ProbeWizard* first = MakeProbe();
    // The watch is set before the second probe is made, because making it hands the holder a new
    // wizard and starts the end of the first.
    wxWeakRef<ProbeWizard> watchFirst(first);
    ProbeWizard* second = MakeProbe();
    EXPECT_EQ(holder.Get(), second);
    EXPECT_TRUE(MvwxWaitFor([&] { return watchFirst.get() == nullptr; }));
    // The counter still has the 1 from the first part of the test. The first of the two new probes
    // makes it 2, and the second stays alive in the holder.
    EXPECT_EQ(ProbeWizard::sDestroyed, 2);
}

TEST_F(WizardTest, ReleaseDuringTheRunWaitsForTheRunToReturn)
{
    ProbeWizard* probe = MakeProbe();
    wxWeakRef<ProbeWizard> watch(probe);
    // Drops the last reference from inside the wizard's own modal loop. ShowModal is still on the
    // stack and goes on using the object, so destruction has to wait until it has returned.
    probe->CallAfter([this] { holder.Reset(); });
    EXPECT_EQ(probe->ShowModal(), 0);
    // Back from the run but with the event loop not yet pumped, the wizard still exists. The count
    // rises to 1 only in the wait further down.
    EXPECT_EQ(ProbeWizard::sDestroyed, 0);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
    // The number of results equals the number of 4613 messages, so ending the run this way sent
    // its result and no other report.
    EXPECT_EQ(RunResults().size(), SentWithId(4613).size());
    EXPECT_TRUE(MvwxWaitFor([&] { return watch.get() == nullptr; }));
    EXPECT_EQ(ProbeWizard::sDestroyed, 1);
}

TEST_F(WizardTest, ToolkitDeletingTheWizardLeavesNoOwnerPointer)
{
    struct Case {
        const char* how;
        // Each ending gets both windows, because one works through the parent alone and the other
        // deletes the wizard first and the parent afterwards.
        std::function<void(ProbeWizard*, wxFrame*)> end;
    };
    const Case cases[] = {
        {"parent destroyed", [](ProbeWizard*, wxFrame* parent) { EXPECT_TRUE(MvwxDestroyAndWait(parent)); }},
        // Program shutdown: a close that cannot be vetoed, then the toolkit deletes what
        // top-level windows are left.
        {"shutdown", [](ProbeWizard* probe, wxFrame* parent) {
             probe->Show(true);
             // A forced close cannot be vetoed, so Close returns true. The wizard still only
             // hides, and deleting it is left to the next step.
             EXPECT_TRUE(probe->Close(true));
             EXPECT_FALSE(probe->IsShown());
             // Deleted directly and not through a reference, as the toolkit does at exit. The
             // holder must notice this by itself.
             delete probe;
             EXPECT_TRUE(MvwxDestroyAndWait(parent));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Cleared in each round so that the expected count is 1 for both cases.
        ProbeWizard::sDestroyed = 0;
        auto* parent = new wxFrame(nullptr, wxID_ANY, "main");
        ProbeWizard* probe = MakeProbe(parent);
        c.end(probe, parent);
        EXPECT_EQ(ProbeWizard::sDestroyed, 1);
        // The holder's pointer has to be null once the window is gone, or the Reset that follows
        // would release a destroyed object.
        EXPECT_EQ(holder.Get(), nullptr);
        holder.Reset();  // nothing left to release
        MvwxPump(20);
        EXPECT_EQ(ProbeWizard::sDestroyed, 1);
    }
}

// ---- Event tables -------------------------------------------------------------------------

// Each wizard class with the abstract operation filled in and its routing recorded.
template <class Wizard>
class Routed : public Wizard {
public:
    // Built without a parent or a holder. The helper below gives the wizard back itself.
    Routed() : Wizard(nullptr, kWizardId, "routed") { }
    void OnDeviceAttributes(const MvAppMessage&) override { }
    // Overrides the common handler, so an event counts as routed only if the class's event table
    // leads it here. The wizard's real handling does not run.
    void OnWizardButton(wxCommandEvent& event) override { routed.push_back(event.GetEventType()); }
    std::vector<wxEventType> routed;
};

// Sends one event of each of five kinds to a new wizard and returns the kinds that reached
// OnWizardButton, in the order sent. A kind that two chained table entries both passed on would be
// listed twice.
template <class Wizard>
std::vector<wxEventType> RoutedKinds()
{
    auto* wizard = new Routed<Wizard>;
    const wxEventType kinds[] = {wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON, wxEVT_TEXT};
    for (wxEventType kind : kinds) {
        // The id is the same for all five events, so differences in the result come from the event
        // kind alone.
        wxCommandEvent event(kind, 20999);
        event.SetEventObject(wizard);
        wizard->ProcessWindowEvent(event);
    }
    // Copied before the release, since the wizard may not be used once its last reference is gone.
    std::vector<wxEventType> routed = wizard->routed;
    wizard->Release();
    return routed;
}

TEST_F(WizardTest, EveryWizardClassRoutesItsControlEventsToOnWizardButton)
{
    // The base's table covers button and choice, so a class chained to it starts from these two.
    // The other list is shared by three wizards that also take check boxes and text.
    const std::vector<wxEventType> base{wxEVT_BUTTON, wxEVT_CHOICE};
    const std::vector<wxEventType> tableWizards{wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_CHECKBOX, wxEVT_TEXT};
    struct Case {
        const char* wizard;
        std::vector<wxEventType> routed;  // each once, in the order sent
        std::vector<wxEventType> expected;
    };
    // The lists are filled while this table is built, so all eight wizards have already been made
    // and released when the loop starts comparing.
    const Case cases[] = {
        {"base", RoutedKinds<MvwxDeviceOptionsBaseDlg>(), base},
        {"Barbieri", RoutedKinds<MvwxDeviceOptionsBarbieriSpectroDlg>(),
            {wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON}},
        // Chained to the base's table: button and choice come from the base's entries.
        {"Techkon", RoutedKinds<MvwxDeviceOptionsTechkonDlg>(), {wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_TEXT}},
        {"eXact", RoutedKinds<MvwxDeviceOptionseXactDlg>(), {wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_TEXT}},
        // Chained to the modal dialog's table: only their own entries route.
        {"i1iO", RoutedKinds<MvwxDeviceOptionsi1iODlg>(), tableWizards},
        {"i1Pro", RoutedKinds<MvwxDeviceOptionsi1ProDlg>(), tableWizards},
        {"i1iSis 2", RoutedKinds<MvwxDeviceOptionsi1iSis2Dlg>(), tableWizards},
        {"FD-9", RoutedKinds<MvwxDeviceOptionsFD9Dlg>(), {wxEVT_BUTTON, wxEVT_CHOICE, wxEVT_RADIOBUTTON, wxEVT_TEXT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wizard);
        EXPECT_EQ(c.routed, c.expected);
    }
    // The released wizards are destroyed from the event loop. Running it here finishes them within
    // this test and keeps them out of the next one.
    MvwxPump(20);
}

// ---- i1Pro wizard -------------------------------------------------------------------------

TEST_F(WizardTest, I1ProConstructionReadsTheSettingAndSetsUpTheView)
{
    struct Case {
        const char* setting;  // null: not stored
        bool shown;
    };
    // Both "true" and "1" turn the view on; a stored "false" and a value that is not stored leave
    // it off.
    for (const Case& c : {Case{"true", true}, Case{"1", true}, Case{"false", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        StandIn().Reset();
        if (c.setting)
            StandIn().SeedStore(MvGlobalDataValue, "MDExtendedOptionsView", c.setting);
        auto* wizard = dynamic_cast<MvwxDeviceOptionsi1ProDlg*>(Make("eye-one pro"));
        ASSERT_NE(wizard, nullptr);
        const std::vector<SentMessage> asked = SentWithId(MvGlobalDataValue);
        ASSERT_EQ(asked.size(), 1u);
        // The setting is asked for once, by name and with parameter 0.
        EXPECT_EQ(asked[0].param, 0u);
        EXPECT_EQ(asked[0].text, "MDExtendedOptionsView");

        // The setting decides only about 20211. The two windows checked next stay hidden and the
        // Ok button stays visible in all four cases.
        EXPECT_EQ(wizard->FindWindow(20211)->IsShown(), c.shown);
        EXPECT_FALSE(wizard->FindWindow(20212)->IsShown());
        EXPECT_FALSE(wizard->FindWindow(20213)->IsShown());
        EXPECT_TRUE(wizard->FindWindow(20214)->IsShown());
        EXPECT_EQ(wizard->FindWindow(20214)->GetLabel(), "Ok");
        EXPECT_EQ(wizard->FindWindow(20215)->GetLabel(), "Measurement Condition");
        EXPECT_EQ(wizard->FindWindow(20217)->GetLabel(), "Use Zebra Ruler");
        // The global pointer belongs to the layout built last, which is this round's wizard.
        auto* box = dynamic_cast<wxStaticBoxSizer*>(gi1ProMeasureOptionsSizer);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Measurement Options");
        EXPECT_NE(wizard->GetSizer(), nullptr);

        // Set up in every case: row labels, no check-box column, "Value" and "R/W".
        MvwxGridCheckboxCtrl* grid = wizard->GetGrid();
        // This wizard has its grid even with the view switched off, whereas the i1iSis 2 wizard
        // returns null in that case. Code that uses GetGrid on both has to allow for the
        // difference.
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetId(), 20218);
        EXPECT_EQ(grid->GetFixedColumns(), 0);
        ASSERT_EQ(grid->GetNumberCols(), 2);
        EXPECT_EQ(grid->GetColLabelValue(0), "Value");
        EXPECT_EQ(grid->GetColLabelValue(1), "R/W");
        // The columns are ready but no row exists until a settings text arrives.
        EXPECT_EQ(grid->GetNumberRows(), 0);
        EXPECT_TRUE(SentWithId(4613).empty());
    }
    const MvLanguage* db = MvLanguage::Get();
    for (const char* key : {"MDi1ProMeasureOptionsSizer", "MDi1ProMeasCondLabel", "MDi1ProUseRulerCheck", "Ok"})
        EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists(MvString(key) + "/eng")) << key;
}

TEST_F(WizardTest, I1ProAttributeRecordsSetTheRulerAndCondition)
{
    struct Case {
        const char* record;
        bool shown, checked, enabled;
        int items, selected;
        const char* report;
    };
    // The ruler is on when the device supports it and the record asks for it, or when the
    // condition at index 1 is selected. What counts is the selection and not the number in the
    // record: with MeasurementCondition = 1 but no names nothing is selected, so the ruler stays
    // off and free. Index 7 in a list of two falls back to item 0, which does not force it either.
    const Case cases[] = {
        {"SupportsRuler = true\nUseRuler = true\nMeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 0",
            true, true, true, 3, 0, "SetUseRuler=1;"},
        {"SupportsRuler = TRUE\nUseRuler = 1\nMeasurementConditionNames = M0\tM1\nMeasurementCondition = 0", true,
            true, true, 2, 0, "SetUseRuler=1;"},
        // Without ruler support the box is hidden and stays unchecked.
        {"SupportsRuler = false\nUseRuler = true\nMeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 2",
            false, false, true, 3, 2, "SetUseRuler=0;"},
        {"UseRuler = true\nMeasurementConditionNames = M0", false, false, true, 1, 0, "SetUseRuler=0;"},
        // The condition at index 1 forces the ruler on, supported or not.
        {"SupportsRuler = 1\nUseRuler = 0\nMeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 1", true,
            true, false, 3, 1, "SetUseRuler=1;"},
        {"SupportsRuler = 0\nMeasurementConditionNames = M0\tM1\nMeasurementCondition = 1", false, true, false, 2, 1,
            "SetUseRuler=1;"},
        // No names: no selection; an index the list lacks keeps the first item.
        {"SupportsRuler = true\nMeasurementCondition = 1", true, false, true, 0, -1, "SetUseRuler=0;"},
        {"SupportsRuler = true\nMeasurementConditionNames = M0\tM1\nMeasurementCondition = 7", true, false, true, 2,
            0, "SetUseRuler=0;"},
    };
    // One wizard takes all the rows, because here a record replaces the one before. The row
    // without names empties the list although the previous row had named two, where the i1iSis 2
    // wizard would have merged them.
    MvwxDeviceOptionsi1ProDlg* wizard = MakeI1Pro();
    ASSERT_NE(wizard, nullptr);
    auto* ruler = dynamic_cast<wxCheckBox*>(wizard->FindWindow(20217));
    auto* choice = dynamic_cast<wxChoice*>(wizard->FindWindow(20216));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Clears the log so that the report checked below belongs to this row alone.
        StandIn().Reset();
        FromLibrary(4612, 0, c.record);
        EXPECT_EQ(ruler->IsShown(), c.shown);
        EXPECT_EQ(ruler->GetValue(), c.checked);
        EXPECT_EQ(ruler->IsEnabled(), c.enabled);
        EXPECT_EQ(int(choice->GetCount()), c.items);
        EXPECT_EQ(choice->GetSelection(), c.selected);
        // The list stays enabled even with one name or none; the i1iSis 2 wizard disables its list
        // in those cases.
        EXPECT_TRUE(choice->IsEnabled());
        // Loading a record sends the resulting ruler state exactly once, also when it is the same
        // as in the row before.
        EXPECT_EQ(Reports(107), std::vector<std::string>({c.report}));
        EXPECT_FALSE(wizard->IsChanged());
    }
    EXPECT_EQ(choice->GetString(0), "M0");

    // An empty record changes nothing and sends nothing.
    StandIn().Reset();
    FromLibrary(4612, 0, "");
    // The two items are M0 and M1 from the last row of the table.
    EXPECT_EQ(int(choice->GetCount()), 2);
    EXPECT_TRUE(SentWithId(4613).empty());
}

TEST_F(WizardTest, I1ProUserChoicesAndOk)
{
    MvwxDeviceOptionsi1ProDlg* wizard = MakeI1Pro();
    auto* ruler = dynamic_cast<wxCheckBox*>(wizard->FindWindow(20217));
    // No MeasurementCondition is given, so the list starts at its first item, which leaves the
    // ruler unchecked and free to change.
    FromLibrary(4612, 0,
        "SupportsRuler = true\nUseRuler = false\nMeasurementConditionNames = M0\tM1\tM2");
    StandIn().Reset();

    // Index 1 forces the ruler; another condition afterwards frees it, still checked.
    Choose(wizard, 20216, 1);
    EXPECT_TRUE(ruler->GetValue());
    EXPECT_FALSE(ruler->IsEnabled());
    EXPECT_TRUE(wizard->IsChanged());
    // Leaving index 1 unlocks the box but does not bring back the unchecked state from before,
    // because forcing the ruler overwrote it.
    Choose(wizard, 20216, 2);
    EXPECT_TRUE(ruler->GetValue());
    EXPECT_TRUE(ruler->IsEnabled());
    // Both choices report the ruler, the second one with an unchanged value. The condition itself
    // is held back until Ok, which is why 109 is still empty.
    EXPECT_EQ(Reports(107), std::vector<std::string>({"SetUseRuler=1;", "SetUseRuler=1;"}));
    EXPECT_TRUE(Reports(109).empty());

    // Ok reports the condition once, then the run's result.
    wizard->CallAfter([wizard] { Click(wizard, 20214); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    // The condition goes out as its index in the list, so the third name is "2".
    EXPECT_EQ(Reports(109), std::vector<std::string>({"2"}));
    EXPECT_EQ(RunResults(), std::vector<int64_t>({wxID_OK}));
    // Ok has sent the change and clears the mark. The second run below depends on this to send no
    // condition.
    EXPECT_FALSE(wizard->IsChanged());

    // The ruler box reports at once; Ok without a condition change reports no condition.
    StandIn().Reset();
    Check(wizard, 20217, false);
    EXPECT_EQ(Reports(107), std::vector<std::string>({"SetUseRuler=0;"}));
    // The ruler has been sent at once, so it leaves nothing for Ok to report.
    EXPECT_FALSE(wizard->IsChanged());
    wizard->CallAfter([wizard] { Click(wizard, 20214); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    EXPECT_TRUE(Reports(109).empty());

    // Text changes and other controls do nothing.
    StandIn().Reset();
    wxCommandEvent text(wxEVT_TEXT, 20216);
    wizard->ProcessWindowEvent(text);
    // 20212 is one of the buttons hidden at construction, and an event for it must pass without
    // effect.
    Click(wizard, 20212);
    EXPECT_TRUE(SentWithId(4613).empty());
}

TEST_F(WizardTest, I1ProConditionListAndSelectionMessages)
{
    MvwxDeviceOptionsi1ProDlg* wizard = MakeI1Pro();
    // The label and the list are checked for their own visibility below, and the wizard is put on
    // screen as it would be when these messages arrive.
    wizard->Show(true);
    auto* choice = dynamic_cast<wxChoice*>(wizard->FindWindow(20216));
    wxWindow* label = wizard->FindWindow(20215);
    struct Step {
        int64_t param;
        const char* text;
        int items;
        bool rowShown;
    };
    // The steps build on one another. A parameter from 0 up sets the item at that index and fills
    // any gap, so index 3 after two items makes four. -2 cuts the list to the number in the text,
    // -5 replaces it with the text's lines and -1 empties it. After the cut to 0 the row stays
    // hidden through the -5 step although two items are back, and the cut to 1 shows it again.
    const Step steps[] = {
        {0, "A", 1, true},
        {1, "B", 2, true},
        {3, "D", 4, true},   // item 2 filled with " "
        {-2, "0", 0, false}, // truncated to nothing: the row goes
        {-5, "X\nY", 2, false},
        {-2, "1", 1, true},  // one left: the row is back
        {-1, "", 0, true},   // only a truncation decides the row
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.param) + " " + s.text);
        FromLibrary(7007, s.param, s.text);
        EXPECT_EQ(int(choice->GetCount()), s.items);
        EXPECT_EQ(label->IsShown(), s.rowShown);
        EXPECT_EQ(choice->IsShown(), s.rowShown);
    }

    // 7008 selects and reports the ruler, but is no change of the user's.
    FromLibrary(7007, -5, "M0\nM1\nM2");
    StandIn().Reset();
    // Index 1 has the same effect as the user choosing it: the ruler is forced on, locked and
    // reported.
    FromLibrary(7008, 1);
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_FALSE(wizard->FindWindow(20217)->IsEnabled());
    EXPECT_EQ(Reports(107), std::vector<std::string>({"SetUseRuler=1;"}));
    EXPECT_FALSE(wizard->IsChanged());
    // Hidden first, because ShowModal on a shown window returns 0 at once and the queued click
    // would not end any run.
    wizard->Show(false);
    wizard->CallAfter([wizard] { Click(wizard, 20214); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    // The condition was selected by the library, so it is not a pending change and Ok does not
    // send it back.
    EXPECT_TRUE(Reports(109).empty());
}

TEST_F(WizardTest, I1ProRunStartedAndEndedByTheLibrary)
{
    MvwxDeviceOptionsi1ProDlg* wizard = MakeI1Pro();
    bool wasModal = false;
    // The library's 4613 {Param 119} during the run ends it with 1.
    wizard->CallAfter([wizard, &wasModal] {
        // Read inside the run, since IsModal is false again by the time the test could ask from
        // outside.
        wasModal = wizard->IsModal();
        FromLibrary(4613, 119);
    });
    // Does not return until the run has ended, so the queued lambda above has to be in place
    // before it.
    FromLibrary(4613, 111);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(wizard->IsShown());
    // Showing reported 4613 {Param 111} first; the end 4613 {Param 119} with 1, from inside
    // the library's call that started the run.
    std::vector<SentMessage> sent = SentWithId(4613);
    std::vector<uint64_t> params;
    for (const SentMessage& s : sent)
        params.push_back(s.param);
    // Comparing the whole list also shows that neither a condition nor a ruler report was sent:
    // the library's end skips what Ok would do.
    EXPECT_EQ(params, std::vector<uint64_t>({111, 119}));
    EXPECT_EQ(RunResults(), std::vector<int64_t>({1}));
    QuorvexTestMessage last{};
    // Messages are numbered from 0, so the last one is at the count minus 1, and a return value of
    // 0 means that it was found.
    ASSERT_EQ(StandIn().GetMessage(StandIn().GetCount() - 1, &last), 0);
    EXPECT_EQ(last.id, 4613);
    EXPECT_EQ(last.depth, 2);

    // Shown already: the run returns 0 at once and the wizard stays open.
    wizard->Show(true);
    StandIn().Reset();
    FromLibrary(4613, 111);
    EXPECT_TRUE(wizard->IsShown());
    // This wizard does report the refused run, with 0, as the base's form does.
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
    // Other selectors are ignored, shown or hidden.
    FromLibrary(4613, 107, "x");
    wizard->Show(false);
    FromLibrary(4613, 112);
    // The one message is the 0 reported above; neither selector 107 nor 112 added another.
    EXPECT_EQ(SentWithId(4613).size(), 1u);
}

TEST_F(WizardTest, I1ProDropsServiceBoxesAndPassesWindowMessages)
{
    MvwxDeviceOptionsi1ProDlg* wizard = MakeI1Pro();
    // Shown first, because the base drops window messages to a hidden wizard and the check would
    // then pass for the wrong reason.
    wizard->Show(true);
    for (int32_t id : {int32_t(MvShowInfo), int32_t(MvShowAlert), int32_t(MvShowError), int32_t(MvShowNotification), 4603}) {
        SCOPED_TRACE(id);
        FromLibrary(id, 0, "text");
    }
    EXPECT_TRUE(gForwarded.empty());
    EXPECT_TRUE(wizard->IsShown());
    FromLibrary(MvAskYesNo, 0, "question");
    // A question is passed on to the base while the plain notices are not, so the recorder is
    // known to work.
    EXPECT_EQ(gForwarded.size(), 1u);
    FromLibrary(MvCloseWindow, 0);
    EXPECT_FALSE(wizard->IsShown());
}

TEST_F(WizardTest, I1ProExtendedViewListsTheSettingsRecord)
{
    // The view is switched off on purpose: the grid is filled all the same, so it is up to date
    // even when it cannot be seen.
    MvwxDeviceOptionsi1ProDlg* wizard = MakeI1Pro("false");
    MvwxGridCheckboxCtrl* grid = wizard->GetGrid();
    ASSERT_NE(grid, nullptr);
    FromLibrary(4612, 1, "Aperture = M0;M2\nFilter = UV");
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetRowLabelValue(0), "Aperture");
    EXPECT_EQ(grid->GetRowLabelValue(1), "Filter");
    // The value is split at the semicolon into two lines of one cell, while "UV" stays as it is.
    EXPECT_EQ(grid->GetCellValue(0, 0), "M0\nM2");
    EXPECT_EQ(grid->GetCellValue(1, 0), "UV");
    // Both columns of both rows are read-only, so the grid shows the settings but does not let the
    // user edit them.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->GetCellValue(row, 1), "NO");
        EXPECT_TRUE(grid->IsReadOnly(row, 0));
        EXPECT_TRUE(grid->IsReadOnly(row, 1));
    }
    // The keys stand in the row labels and not in a column, so a label width of 0 would hide them.
    EXPECT_GT(grid->GetRowLabelSize(), 0);
    // The first row is as tall as its two lines.
    EXPECT_GT(grid->GetRowSize(0), grid->GetRowSize(1));

    FromLibrary(4612, 1, "Mode = 2");
    // The new text replaces the list: the two earlier rows are gone and the record holds the same
    // single entry as the grid.
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(grid->GetRowLabelValue(0), "Mode");
    EXPECT_EQ(grid->GetCellValue(0, 0), "2");
    EXPECT_EQ(wizard->GetSettings().GetCount(), 1);

    // An empty settings text clears the grid, where an empty attribute record would have changed
    // nothing.
    FromLibrary(4612, 1, "");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    // Attribute records leave the view alone.
    FromLibrary(4612, 0, "SupportsRuler = true");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    // The settings travel one way: showing them sends no 4612 message back to the library.
    EXPECT_TRUE(SentWithId(4612).empty());
}

}  // namespace
