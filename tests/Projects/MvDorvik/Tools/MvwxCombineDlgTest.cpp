// The combine dialog: the mode request at opening and the library's answers that enable
// and choose the modes, the mode Start sends, and the ways out.
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Tools/MvwxCombineMethodPanel.h"

namespace {

using namespace MvToolTest;
using CombineDlg = ToolDialogTest;

// The order is the numbering: a button's position here is its index in the library's answers and
// the mode that Start sends, so channel names are 2.
constexpr int kModes[] = {ID_COMBINE_LINK, ID_COMBINE_MERGE_CIE_DCS, ID_COMBINE_CHANNEL_NAME_MERGE};

// "E" for an enabled mode, "-" for a disabled one, "*" marking the checked button.
std::string Modes(wxWindow* dialog)
{
    // Each button adds one or two characters: with link chosen and merge disabled the result is
    // "E*-E".
    std::string out;
    for (int id : kModes) {
        auto* radio = dynamic_cast<wxRadioButton*>(dialog->FindWindow(id));
        out += radio->IsThisEnabled() ? "E" : "-";
        if (radio->GetValue())
            out += "*";
    }
    return out;
}

struct Answer {
    const char* index;
    uint64_t possible;
};

TEST_F(CombineDlg, TheLibrarysAnswersEnableAndChooseTheModes)
{
    // Bit 32 alone is 4294967296, whose low 32 bits are all 0, so the mode counts as not possible;
    // a check of the whole value would enable it.
    const uint64_t high = uint64_t(1) << 32; // only the low 32 bits count
    struct Case {
        const char* how;
        std::vector<Answer> answers;
        const char* modes;
        int mode;
    };
    // The choice ends on the first mode still possible: 1 when 0 is refused, 2 when 0 and 1 are.
    // With all three refused there is nowhere left to go, so mode 2 stays checked though disabled.
    // A later yes for link brings the choice back to it. Indexes 3, -1 and 17 have no button and
    // change nothing.
    const Case cases[] = {
        {"no answer", {}, "E*EE", 0},
        {"all possible", {{"0", 1}, {"1", 1}, {"2", 1}}, "E*EE", 0},
        {"merge not possible", {{"1", 0}}, "E*-E", 0},
        {"link not possible", {{"0", 0}, {"1", 1}}, "-E*E", 1},
        {"only the last", {{"0", 0}, {"1", 0}}, "--E*", 2},
        {"none possible: the last choice stays", {{"0", 0}, {"1", 0}, {"2", 0}}, "---*", 2},
        {"disabled again after enabling", {{"0", 0}, {"0", 1}}, "E*EE", 0},
        {"outside the buttons", {{"3", 0}, {"-1", 0}, {"17", 0}}, "E*EE", 0},
        {"a high Param2 bit alone is no", {{"0", high}}, "-E*E", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        std::vector<QuorvexTestReply> replies;
        for (const Answer& a : c.answers)
            replies.push_back(LibraryReply(3, a.index, MvDkLink, a.possible));
        // Opening the dialog already sends the request for the modes, so the replies must be in
        // place before it is created.
        Respond(3, replies, -1, MvDkLink);
        auto* dialog = new MvwxCombineDlg(kOwner, mParent, "Combine");
        EXPECT_EQ(Sent(), std::vector<std::string>{"3 4711 5534 0 Modes"});
        EXPECT_EQ(Modes(dialog), c.modes);
        EXPECT_EQ(dialog->MethodPanel->Mode, c.mode);
        DialogStandIn().Reset();
        // Start does not depend on the chosen mode being enabled: with none possible it still
        // sends "Mode = 2".
        RunModal(dialog, [&] { Click(dialog, wxID_OK); });
        EXPECT_EQ(Sent(),
            (std::vector<std::string>{"5534 4711 0 0 Mode = " + std::to_string(c.mode), "5496 4711 0 0 "}));
        dialog->Destroy();
    }
}

TEST_F(CombineDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start without changes", [](wxDialog* d) { Click(d, wxID_OK); },
        {"5534 4711 0 0 Mode = 0", closed}});
    actions.push_back({"channel names chosen",
        [](wxDialog* d) {
            Select(d, ID_COMBINE_CHANNEL_NAME_MERGE);
            Click(d, wxID_OK);
            EXPECT_FALSE(d->FindWindow(ID_COMBINE_METHODS)->IsThisEnabled()) << "the panel locks with Start";
        },
        {"5534 4711 0 0 Mode = 2", closed}});
    actions.push_back({"merge chosen, then link again",
        [](wxDialog* d) {
            Select(d, ID_COMBINE_MERGE_CIE_DCS);
            Select(d, ID_COMBINE_LINK);
            Click(d, wxID_OK);
        },
        {"5534 4711 0 0 Mode = 0", closed}});
    // A button with an id unknown to the dialog sends the closing record twice, where Start sends
    // its mode and then the closing record once.
    actions.push_back({"any other button closes",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {closed, closed}});
    ExpectActions([this] { return new MvwxCombineDlg(kOwner, mParent, "Combine"); }, actions);
}

// Other messages go on to the base: progress and the library's close.
TEST_F(CombineDlg, OtherMessagesReachTheBase)
{
    auto* dialog = new MvwxCombineDlg(kOwner, mParent, "Combine");
    DialogStandIn().Reset();
    // Message 12 ends the modal run with 5001 and sends the closing record once, leaving the modes
    // as they were.
    EXPECT_EQ(RunModal(dialog, [] { FromLibrary(12); }), 5001);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5496 4711 0 0 "});
    EXPECT_EQ(Modes(dialog), "E*EE");
    dialog->Destroy();
}

} // namespace
