// The manual colour entry constructed with the main window's comm id beside the
// program's pictures, driven by the stand-in's test face and by a user.
#include "MvwxScanletColorInputDialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "MvDorvikTestSupport.h"
#include "MvScanletDialogsTestSupport.h"
#include "MvScanletMessageIds.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxScanletDlg_wdr.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

// The dialog shares the main window's comm id, so messages sent without naming a target reach it.
// Dialogs are collected in mDialogs for TearDown; a test that destroys one itself must take it off
// the list first, or it would be destroyed twice.
class ColorInputDialogTest : public DialogTest {
protected:
    void TearDown() override
    {
        for (wxDialog* dialog : mDialogs)
            dialog->Destroy();
        DialogTest::TearDown();
    }
    // Neither shows the dialog nor resets the record, so a test can still check what construction
    // sent.
    MvwxScanletColorInputDialog* Make()
    {
        auto* dialog = new MvwxScanletColorInputDialog(mParent, kMain);
        mDialogs.push_back(dialog);
        return dialog;
    }
    // An empty field counts as fully selected, since the selection and the last position are then
    // all 0.
    static bool AllSelected(wxWindow* d)
    {
        auto* field = dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_SC_INPUT_TEXT));
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        return from == 0 && to == field->GetLastPosition();
    }
    static bool NextEnabled(wxWindow* d) { return d->FindWindow(ID_SC_INPUT_NEXT)->IsEnabled(); }
    // ChangeValue raises no text event, unlike SetValue. That is enough here because the text is
    // read when Next is pressed.
    static void Type(wxWindow* d, const char* text)
    {
        dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_SC_INPUT_TEXT))->ChangeValue(text);
    }

    // As a member it is in force before a test body runs, so the icon can be loaded while the
    // dialog is being constructed.
    MvCurrentFolderScope mFolder{TestBinaryFolder()}; // the program's pictures lie beside it
    SizerFlagsAllowed mSizerFlags;
    std::vector<wxDialog*> mDialogs;
};

TEST_F(ColorInputDialogTest, ConstructionCaptionsAndFirstState)
{
    MvwxScanletColorInputDialog* d = Make();
    // The expected title is the string's key itself, as this test loads no text for it.
    EXPECT_EQ(d->GetTitle(), "ScColorInputDlg::TitleCaption");
    EXPECT_FALSE(d->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(d->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(d->IsModal());
    EXPECT_TRUE(d->GetIcon().IsOk());
    EXPECT_EQ(d->GetIcon().GetWidth(), 32); // FrameIcon.png beside the program
    EXPECT_EQ(d->GetName(), "dialog");
    EXPECT_TRUE(d->IsTracking());
    EXPECT_EQ(Label(d, ID_SC_INPUT_PATCH_LABEL), "Patch:");
    EXPECT_EQ(Label(d, ID_SC_INPUT_REFERENCE_LABEL), "Reference:");
    EXPECT_EQ(Label(d, ID_SC_INPUT_LABEL), "Enter Lab:");
    EXPECT_EQ(Label(d, ID_SC_INPUT_NEXT), "Next");
    EXPECT_EQ(Label(d, ID_SC_INPUT_TEXT), "100 0 0");
    EXPECT_TRUE(AllSelected(d));
    EXPECT_EQ(d->GetPatchCount(), 0);
    EXPECT_EQ(d->GetCurrentPatch(), 0);
    // A patch count of 0: Next is disabled from the start.
    EXPECT_FALSE(NextEnabled(d));
    // Construction sends a single 3013 carrying the comm id and zeros.
    EXPECT_EQ(Sent(), std::vector<std::string>{"3013 4711 0 0 "});
    std::vector<std::string> reads;
    // Only the 1013 messages with parameter 0 are collected. A null text is turned into an empty
    // one, because std::string must not be built from a null pointer. The one read expected ends
    // in the dialog's name.
    for (const QuorvexTestMessage& m : SentToLibrary(1013))
        if (m.param == 0)
            reads.push_back(m.text ? m.text : "");
    EXPECT_EQ(reads, std::vector<std::string>{"GUI/dialog"});
}

TEST_F(ColorInputDialogTest, PatchInformationFromTheLibrary)
{
    MvwxScanletColorInputDialog* d = Make();
    struct Step {
        int64_t param;
        const char* text;
        int id; // the control that changes; 0 none
        const char* shown;
    };
    // The parameter picks the control: 0 the patch name, 4 the reference, 5 the input field. 1 and
    // 3 must change none of them; 2, the colour type, has its own test below.
    const Step steps[] = {
        {0, "B7/C12", ID_SC_INPUT_PATCH, "B7/C12"},
        {4, "52.1 -3.0 10.2 (Lab)", ID_SC_INPUT_REFERENCE, "52.1 -3.0 10.2 (Lab)"},
        {5, "50 1 2", ID_SC_INPUT_TEXT, "50 1 2"},
        {1, "ignored", 0, nullptr},
        {3, "ignored", 0, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.param);
        // Taken before the message goes out, so the steps without a control can show that all
        // three texts stayed as they were.
        const std::vector<std::string> before
            = {Label(d, ID_SC_INPUT_PATCH), Label(d, ID_SC_INPUT_REFERENCE), Label(d, ID_SC_INPUT_TEXT)};
        FromLibrary(MvScPatchInfo, s.param, s.text);
        if (s.id)
            EXPECT_EQ(Label(d, s.id), s.shown);
        else
            EXPECT_EQ(before,
                (std::vector<std::string>{Label(d, ID_SC_INPUT_PATCH), Label(d, ID_SC_INPUT_REFERENCE),
                    Label(d, ID_SC_INPUT_TEXT)}));
    }
    EXPECT_TRUE(AllSelected(d));
    // 3013 with Param2 3 rewrites the field; other Param2 values leave it.
    FromLibrary(MvScPatchCommand, 4, "60 0 0", 3);
    EXPECT_EQ(Label(d, ID_SC_INPUT_TEXT), "60 0 0");
    EXPECT_TRUE(AllSelected(d));
    FromLibrary(MvScPatchCommand, 4, "70 0 0", 2);
    EXPECT_EQ(Label(d, ID_SC_INPUT_TEXT), "60 0 0");
    // The 4 in both messages was not taken as the current patch; that needs Param2 1, as the Next
    // test shows.
    EXPECT_EQ(d->GetCurrentPatch(), 0);
}

TEST_F(ColorInputDialogTest, ReferenceSampleFollowsTheColourTypeOfEachDialog)
{
    MvwxScanletColorInputDialog* d = Make();
    // The sample has one value per channel, four for CMYK and three for RGB, and replaces the
    // reference only when the type differs from the last one.
    FromLibrary(MvScPatchInfo, 2, "CMYK");
    EXPECT_EQ(Label(d, ID_SC_INPUT_REFERENCE), "100.0 100.0 100.0 100.0");
    // The dialog was refitted to the shorter text.
    EXPECT_EQ(d->GetSize(), d->GetBestSize());
    FromLibrary(MvScPatchInfo, 4, "10.0 20.0 30.0 40.0 (CMYK)");
    // The same type again keeps the values of the patch.
    FromLibrary(MvScPatchInfo, 2, "CMYK");
    EXPECT_EQ(Label(d, ID_SC_INPUT_REFERENCE), "10.0 20.0 30.0 40.0 (CMYK)");
    FromLibrary(MvScPatchInfo, 2, "RGB");
    EXPECT_EQ(Label(d, ID_SC_INPUT_REFERENCE), "100.0 100.0 100.0");

    // A new dialog starts without a type: its first RGB chart gets the RGB sample, not
    // the layout's CMYK text.
    d->Destroy();
    // Emptied so that TearDown does not destroy the first dialog again. Pumping then lets the
    // pending deletion happen before the second one is made, as both would listen on the same comm
    // id.
    mDialogs.clear();
    MvwxPump(20);
    MvwxScanletColorInputDialog* second = Make();
    EXPECT_EQ(Label(second, ID_SC_INPUT_REFERENCE), "100.0 100.0 100.0 100.0 (CMYK)");
    FromLibrary(MvScPatchInfo, 2, "RGB");
    EXPECT_EQ(Label(second, ID_SC_INPUT_REFERENCE), "100.0 100.0 100.0");
}

TEST_F(ColorInputDialogTest, NextSendsTheTextAsTypedAndFollowsTheLibrary)
{
    MvwxScanletColorInputDialog* d = Make();
    d->SetPatchCount(2);
    // Next is enabled while the current patch is below the count, here 0 < 2. UpdateState works
    // this out.
    d->UpdateState();
    ASSERT_TRUE(NextEnabled(d));
    struct Press {
        const char* typed;
        std::vector<std::string> sent;
        int32_t current;
        bool next;
    };
    // Each press sends the typed text unchecked, with the current patch and Param2 3, and then a
    // second 3013. By then the answer has moved the current patch, so the second message carries
    // the new number: 0 then 1, and 1 then 2. With 2 of 2 reached, Next goes off.
    const Press presses[] = {
        {"", {"3013 4711 0 3 ", "3013 4711 1 0 "}, 1, true},
        {"not three numbers", {"3013 4711 1 3 not three numbers", "3013 4711 2 0 "}, 2, false},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.typed);
        DialogStandIn().Reset();
        // The library answers the value with the next current patch and its name.
        Respond(MvScPatchCommand,
            {ToMain(MvScPatchCommand, p.current, nullptr, 1), ToMain(MvScPatchInfo, 0, "A2")}, 3);
        Type(d, p.typed);
        Click(d, ID_SC_INPUT_NEXT);
        EXPECT_EQ(Sent(), p.sent);
        EXPECT_EQ(d->GetCurrentPatch(), p.current);
        EXPECT_EQ(NextEnabled(d), p.next);
        // The answer brings a patch number and a name but no value, so the typed text stays and is
        // only selected again for overtyping.
        EXPECT_EQ(Label(d, ID_SC_INPUT_TEXT), p.typed);
        EXPECT_EQ(Label(d, ID_SC_INPUT_PATCH), "A2");
        EXPECT_TRUE(AllSelected(d));
    }
    // The library's current patch alone does not re-evaluate Next.
    FromLibrary(MvScPatchCommand, 0, "", 1);
    EXPECT_EQ(d->GetCurrentPatch(), 0);
    EXPECT_FALSE(NextEnabled(d));
    d->UpdateState();
    EXPECT_TRUE(NextEnabled(d));
}

TEST_F(ColorInputDialogTest, HidingKeepsTheDialogAndItsTexts)
{
    struct Way {
        const char* how;
        std::function<void(MvwxScanletColorInputDialog*)> hide;
    };
    // Whichever way it is dismissed, the dialog must be hidden and not destroyed, because it is
    // shown again below with its texts.
    const Way ways[] = {
        {"close box", [](MvwxScanletColorInputDialog* d) { d->Close(); }},
        {"button 5006",
            [](MvwxScanletColorInputDialog* d) {
                // The event is handed straight to the dialog, so no button with this id has to be
                // pressed.
                wxCommandEvent event(wxEVT_BUTTON, MvExitId);
                d->ProcessWindowEvent(event);
            }},
        {"12 from the library", [](MvwxScanletColorInputDialog*) { FromLibrary(12); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.how);
        MvwxScanletColorInputDialog* d = Make();
        FromLibrary(MvScPatchInfo, 0, "C4");
        d->Show();
        // Waits until the dialog is really on screen, so that the hidden state checked later comes
        // from the dismissal.
        EXPECT_TRUE(MvwxWaitFor([d] { return d->IsShownOnScreen(); }));
        MvwxPump(20);
        DialogStandIn().Reset();
        w.hide(d);
        MvwxPump(10);
        EXPECT_FALSE(d->IsShown());
        EXPECT_TRUE(Sent().empty()); // the library is not asked
        d->Show();
        EXPECT_EQ(Label(d, ID_SC_INPUT_PATCH), "C4");
        // Taken off the list and destroyed inside the loop, so the next way has a single dialog
        // listening and TearDown does not meet this one again.
        mDialogs.pop_back();
        EXPECT_TRUE(MvwxDestroyAndWait(d));
    }
}

TEST_F(ColorInputDialogTest, ServiceRequestsAreLeftToTheController)
{
    Make();
    // Records any message box that would open. These requests carry the comm id the dialog shares
    // with the controller, so it receives them too and must not answer them with a box of its own.
    BoxRecorder boxes(wxID_OK);
    for (int id : {1000, 1001, 1002, 1003, 1004, 1017, 1022})
        FromLibrary(id, 0, "for the controller");
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
