// The spectrum window on the stand-in library, owned by a small frame of the test: the
// layout, message 4691, the emitted plot, the scale option, closing and help.
#include "Projects/MvDorvik/MainWindow/MvwxMiniSpectrumDlg.h"

#include <string>
#include <vector>

#include <wx/checkbox.h>

#include "../MvDorvikChromeSupport.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "QuorvexLoader.h"

namespace {

// The two ids differ so that a message can reach the spectrum window without its frame; offsets
// from the second give a free id for another window (+1) and an address where no window of the
// test listens (+5).
constexpr uint64_t kOwnerId = 7001;
constexpr uint64_t kSpectrumId = 7002;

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

std::vector<std::string> gOpened;
// Takes the place of the shell launcher during a test: the address is kept for comparison and
// nothing is opened.
int RecordOpen(const MvString& target)
{
    gOpened.emplace_back(target.c_str());
    return 42;
}

// The 36 steps of 380 to 730 nm, rising to 0.8 at 560 nm.
std::string ThirtySixValues()
{
    std::string text;
    for (int i = 0; i < 36; ++i) {
        // The peak sits at i = 18, which is 380 + 18 * 10 = 560 nm. The ends are 0.8 - 18 * 0.04 =
        // 0.08 and 0.8 - 17 * 0.04 = 0.12, so every value is positive and the maximum is unique.
        const double v = 0.8 - std::abs(i - 18) * 0.04;
        text += (i ? " " : "") + std::to_string(v);
    }
    return text;
}

// Builds the message body as one "key = value" line per entry. An empty patch id leaves its line
// out altogether rather than sending an empty value.
MvString SpectrumText(const std::string& values, const std::string& patchId = "")
{
    std::string text = "Spectrum = \"" + values + "\"\n";
    if (!patchId.empty())
        text += "PatchId = " + patchId + "\n";
    return MvString(text.c_str());
}

int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    // The search resumes one character after the last hit, so overlapping hits count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

class MvwxMiniSpectrumDlgTest : public MvChromeTest {
protected:
    void SetUp() override
    {
        MvChromeTest::SetUp();
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        // A failed assertion leaves SetUp here and skips the test body, but TearDown still runs,
        // with owner still null.
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        // The list is global and outlives a test, so it is emptied before the launcher can add to
        // it.
        gOpened.clear();
        SetShellLauncher(RecordOpen);
        owner = new MvwxFrame(kOwnerId, nullptr, wxID_ANY, "view", wxPoint(20, 20), wxSize(300, 200));
        owner->Show();
    }
    void TearDown() override
    {
        SetShellLauncher(nullptr);
        // A frame that is no longer registered is gone already and must not be destroyed a second
        // time.
        if (IsCommObjectRegistered(owner))
            owner->Destroy();
        // Destroying a top-level window just queues it in wxPendingDelete. The wait lets the
        // destructors finish while the library is still loaded; the steps after it take that
        // library away.
        MvwxWaitFor([] { return wxPendingDelete.IsEmpty(); });
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
        MvChromeTest::TearDown();
    }
    MvwxMiniSpectrumDlg* Open() { return new MvwxMiniSpectrumDlg(owner, kSpectrumId); }
    void Send(int param, const MvString& text)
    {
        // The parameter is unsigned, so -1 travels as 2^64 - 1; the dialog's patch index is
        // expected to read -1 again.
        BroadcastMessage(MvAppMessage(MvSpectrumData, kSpectrumId, uint64_t(int64_t(param)), text, 0));
    }
    static std::string Commands(MvwxMiniSpectrumDlg* dialog) { return dialog->GetGraphPane()->GetCommands().c_str(); }
    // Setting a wxCheckBox from code raises no event, so the event is built and processed by hand.
    // ProcessEvent returns after the handlers have run, and the caller can read the new plot at
    // once.
    static void SetScale(MvwxMiniSpectrumDlg* dialog, bool on)
    {
        auto* box = static_cast<wxCheckBox*>(dialog->FindWindow(MvDkSpectrumScale));
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, MvDkSpectrumScale);
        event.SetEventObject(box);
        event.SetInt(on);
        box->GetEventHandler()->ProcessEvent(event);
    }

    MvwxFrame* owner = nullptr;
};

TEST_F(MvwxMiniSpectrumDlgTest, ConstructionLaysOutThePlotAndRestoresGeometry)
{
    MvPictureFolder folder({"Spectrum380-730.png", "HelpBtn.png"});
    // Seeded before the dialog opens, since the geometry is restored during construction. The
    // first two numbers come back as the position 140, 160; the 700 by 500 is ignored.
    StandIn().SeedStore(1013, "GUI/SpectrumDlgMini", "140 160 700 500");
    MvwxMiniSpectrumDlg* dialog = Open();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Spectrum");
    EXPECT_EQ(dialog->GetName(), "SpectrumDlgMini");
    EXPECT_EQ(dialog->GetPosition(), wxPoint(140, 160));
    EXPECT_EQ(dialog->GetSize(), dialog->GetMinSize());  // the fitting size, not the stored one
    MvwxGraphPane* pane = dialog->GetGraphPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetId(), 10387);
    EXPECT_EQ(pane->GetMinSize(), wxSize(450, 165));
    EXPECT_TRUE(pane->HasBackgroundImage());
    // No spectrum has arrived yet, so the whole command text is the pane's set-up, without frame,
    // labels or curve.
    EXPECT_EQ(std::string(pane->GetCommands().c_str()), " domain 55 125 450 20 2 bo 255 bc 255 255 255");
    auto* scale = dynamic_cast<wxCheckBox*>(dialog->FindWindow(10388));
    ASSERT_NE(scale, nullptr);
    EXPECT_FALSE(scale->GetValue());
    EXPECT_EQ(scale->GetLabel(), "Scale to maximal relative spectral power");
    auto* help = dynamic_cast<MvwxBitmapButton*>(dialog->FindWindow(5009));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->GetBitmapNormal().IsOk());
    EXPECT_NE(dialog->Cast("MvwxMiniSpectrumDlg"), nullptr);

    // A second one takes the next free name.
    MvwxMiniSpectrumDlg* second = new MvwxMiniSpectrumDlg(owner, kSpectrumId + 1);
    EXPECT_EQ(second->GetName(), "SpectrumDlgMini-2");
}

TEST_F(MvwxMiniSpectrumDlgTest, WorksWithoutItsPictures)
{
    MvPictureFolder folder({});
    MvwxMiniSpectrumDlg* dialog = Open();
    ASSERT_NE(dialog->GetGraphPane(), nullptr);
    EXPECT_FALSE(dialog->GetGraphPane()->HasBackgroundImage());
    // The plot is drawn from the message alone, so a missing background image must not stop it.
    Send(3, SpectrumText(ThirtySixValues(), "A1"));
    EXPECT_NE(Commands(dialog).find("grid off"), std::string::npos);
}

TEST_F(MvwxMiniSpectrumDlgTest, SpectrumMessageSetsTitleAndVisibility)
{
    MvwxMiniSpectrumDlg* dialog = Open();
    struct Step {
        int param;
        std::string values, patchId;
        std::string title;
        bool shown;
    };
    // The rows build on each other: the first leaves the window visible, -1 hides it, and patch 4
    // then finds it hidden. The last row shows that a negative index still stores the values and
    // the patch id, though the title leaves the id out.
    const Step steps[] = {
        {12, ThirtySixValues(), "A5", "Spectrum - Patch A5", true},
        {-1, "", "", "Spectrum", false},
        {4, "0.1 0.2", "B7", "Spectrum - Patch B7", false},  // hidden stays hidden
        {-1, "0.3 0.4", "C1", "Spectrum", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.title);
        Send(s.param, SpectrumText(s.values, s.patchId));
        EXPECT_EQ(dialog->GetTitle(), s.title);
        EXPECT_EQ(dialog->IsShown(), s.shown);
        EXPECT_EQ(dialog->GetPatchIndex(), s.param);
        EXPECT_EQ(std::string(dialog->GetSpectrumText().c_str()), s.values);
        EXPECT_EQ(std::string(dialog->GetPatchIdText().c_str()), s.patchId);
    }
    // Addressed to another window: untouched.
    BroadcastMessage(MvAppMessage(MvSpectrumData, kSpectrumId + 5, 9, SpectrumText("", "Z9"), 0));
    // The index is still the -1 of the last row, not the 9 of the misaddressed message.
    EXPECT_EQ(dialog->GetPatchIndex(), -1);
    // The translated placeholder text.
    strings.Add({{"Spectrum - Patch %PATCHID%", "Spektrum %PATCHID% (%PATCHID%)"}});
    // The title is composed when the message arrives, so a translation added after opening takes
    // effect. Both placeholders in it must be replaced.
    Send(2, SpectrumText("0.5 0.6", "D4"));
    EXPECT_EQ(dialog->GetTitle(), "Spektrum D4 (D4)");
}

TEST_F(MvwxMiniSpectrumDlgTest, PlotScalesAndLabelsFollowTheOption)
{
    MvCommaLocale comma;  // labels stay in the C locale
    MvwxMiniSpectrumDlg* dialog = Open();
    const wxSize size = dialog->GetGraphPane()->GetClientSize();
    Send(5, SpectrumText(ThirtySixValues(), "E2"));
    struct Case {
        bool scale;
        const char* range;
        const char* half;
        const char* full;
    };
    // Unscaled, the range ends at 1, with labels at 0.50 and 1.00. Scaled, it ends at the maximum
    // 0.8, so the half label becomes 0.40. The third row switches back, to show that nothing of
    // the scaling sticks. The 35 is the index of the last of 36 values.
    const Case cases[] = {
        {false, "r 0.000000 0.000000 35.000000 1.000000", "\"0.50\"", "\"1.00\""},
        {true, "r 0.000000 0.000000 35.000000 0.800000", "\"0.40\"", "\"0.80\""},
        {false, "r 0.000000 0.000000 35.000000 1.000000", "\"0.50\"", "\"1.00\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        SetScale(dialog, c.scale);  // redrawn from the stored text
        const std::string text = Commands(dialog);
        EXPECT_EQ(Count(text, c.range), 1) << text;
        EXPECT_EQ(Count(text, c.half), 1);
        EXPECT_EQ(Count(text, c.full), 1);
        EXPECT_EQ(Count(text, "\"0.00\""), 1);
        // A hit at position 0 means that the text begins with the frame: a redraw replaces the old
        // commands instead of adding to them. The bottom edge is the client height less one.
        EXPECT_EQ(text.find(" lw 1 m 49.000000 -39.000000 l 49.000000 " + std::to_string(size.y - 1) + ".000000"), 0u)
            << text;
        for (const char* label : {"\"400\"", "\"500\"", "\"600\"", "\"700\"", "\"Wavelength (nm)\"",
                 "\"Rel. Spectral Power\"", "rot 90", "rot 0", "grid off"})
            EXPECT_EQ(Count(text, label), 1) << label;
        // The curve: from the first value through the other 35.
        const size_t curve = text.rfind("lw 2 m 0.000000 0.080000");
        ASSERT_NE(curve, std::string::npos);
        // The first of the 36 values is a move, which leaves 35 line commands, and no other line
        // may follow the curve.
        EXPECT_EQ(Count(text.substr(curve), " l "), 35);
        // The peak keeps its raw value in each row: the option changes the range, not the points.
        EXPECT_NE(text.find("l 18.000000 0.800000", curve), std::string::npos);
    }
}

TEST_F(MvwxMiniSpectrumDlgTest, ShortOrFlatSpectraKeepTheDefaultScale)
{
    MvwxMiniSpectrumDlg* dialog = Open();
    SetScale(dialog, true);
    struct Case {
        std::string values;
        bool curve;
    };
    // 35 zeros with a space each and a last one without make 36 values.
    const std::string zeros = MvRepeatText("0 ", 35) + "0";
    // A curve needs at least two values. A maximum of zero or less gives no usable range, so those
    // rows fall back to 35 by 1 even with the option on, also when there are just three values.
    const Case cases[] = {{"", false}, {"0.7", false}, {zeros, true}, {"-1 -2 -3", true}, {"x 0.5 nan", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        dialog->Show();
        Send(1, SpectrumText(c.values, "F1"));
        const std::string text = Commands(dialog);
        if (c.values == "x 0.5 nan") {
            // Unreadable values read as 0: the maximum is 0.5 over three steps.
            EXPECT_EQ(Count(text, "r 0.000000 0.000000 2.000000 0.500000"), 1) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos);
        } else {
            EXPECT_EQ(Count(text, "r 0.000000 0.000000 35.000000 1.000000"), 1) << text;
        }
        // The curve comes after the last "rot 0". Without one, the last hit for the line command
        // must lie before it. An absent hit gives npos, the largest size_t, and would count as a
        // curve.
        EXPECT_EQ(text.rfind("lw 2 m 0.000000 ") > text.rfind("rot 0"), c.curve) << text;
    }
}

TEST_F(MvwxMiniSpectrumDlgTest, TinyPaneDrawsOnlyItsFrame)
{
    MvwxMiniSpectrumDlg* dialog = Open();
    MvwxGraphPane* pane = dialog->GetGraphPane();
    // Construction sets a minimum of 450 by 165, so the minimum is lowered before the small size
    // is set.
    pane->SetMinSize(wxSize(40, 15));
    pane->SetSize(40, 15);
    Send(1, SpectrumText(ThirtySixValues(), "G1"));
    // The right and bottom edges are 40 - 1 = 39 and 15 - 1 = 14. The left edge at 49 already lies
    // beyond the right one, so there is no room to plot in; the exact comparison rules out labels
    // and curve.
    EXPECT_EQ(Commands(dialog), " lw 1 m 49.000000 -39.000000 l 49.000000 14.000000 l 39.000000 14.000000 "
                                "l 39.000000 -39.000000 l 49.000000 -39.000000");
}

TEST_F(MvwxMiniSpectrumDlgTest, CancelAndCloseBoxSendCloseAndDestroy)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        StandIn().Reset();
        // The preset is chosen again after each Reset, so that both rounds close under the same
        // conditions.
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        MvwxMiniSpectrumDlg* dialog = Open();
        if (closeBox) {
            dialog->Close();
        } else {
            wxCommandEvent cancel(wxEVT_MENU, 5101);
            dialog->GetEventHandler()->ProcessEvent(cancel);
        }
        const auto closes = SentWithId(MvCloseWindow);
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0].target, kSpectrumId);
        EXPECT_EQ(closes[0].param, 0u);
        EXPECT_STREQ(closes[0].text, "");
        // Destruction is deferred, hence the wait. The pointer may dangle by then and is used here
        // just as a key for the lookup.
        EXPECT_TRUE(MvwxWaitFor([&] { return !IsCommObjectRegistered(dialog); }));
        // The owner's reference is stale now; the owner stays.
        EXPECT_TRUE(IsCommObjectRegistered(owner));
    }
    // Other commands do nothing.
    MvwxMiniSpectrumDlg* dialog = Open();
    // Cleared after opening, so whatever is recorded from here on comes from the command below.
    StandIn().Reset();
    wxCommandEvent other(wxEVT_MENU, 5100);
    dialog->GetEventHandler()->ProcessEvent(other);
    // Gives a deferred destruction time to happen, so that the check after it would notice one.
    MvwxPump(20);
    EXPECT_TRUE(IsCommObjectRegistered(dialog));
    EXPECT_TRUE(SentWithId(MvCloseWindow).empty());
}

TEST_F(MvwxMiniSpectrumDlgTest, HelpOpensOnlyWebAndFileAddresses)
{
    MvwxMiniSpectrumDlg* dialog = Open();
    struct Case {
        const char* prefix;
        const char* opened;  // null: nothing
    };
    const Case cases[] = {
        {"https://help.example/", "https://help.example/spectrum.html"},
        {"HTTP://help.example/", "HTTP://help.example/spectrum.html"},
        {"file:///usr/share/doc/", "file:///usr/share/doc/spectrum.html"},
        {"javascript:", nullptr},
        {"/tmp/", nullptr},
        {"", nullptr},
    };
    bool viaButton = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Dropped before each row's strings are added, so that no row is answered with the prefix
        // of the one before.
        MvLanguage::DestroyInstance();
        strings.Add({{"HelpPrefix", c.prefix}, {"SpectrumHelp", "spectrum"}, {"HelpPostfix", ".html"}});
        gOpened.clear();
        // Alternately the help button and the help menu command.
        wxCommandEvent event(viaButton ? wxEVT_BUTTON : wxEVT_MENU, viaButton ? 5009 : 5020);
        viaButton = !viaButton;
        dialog->GetEventHandler()->ProcessEvent(event);
        if (c.opened) {
            EXPECT_EQ(gOpened, std::vector<std::string>{c.opened});
        } else {
            EXPECT_TRUE(gOpened.empty());
        }
    }
}

}  // namespace
