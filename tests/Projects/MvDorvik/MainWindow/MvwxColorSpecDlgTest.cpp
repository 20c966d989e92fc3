// The measurement-condition choice: title, labels, the "All" button and the result text.
#include "Projects/MvDorvik/MainWindow/MvwxColorSpecDlg.h"

#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

using ColorSpecDlg = DialogTest;

// A request as the library sends it: the source, then one condition text per key.
MvString Request(const char* source, const std::vector<MvString>& conditions)
{
    MvDataBase request;
    // The conditions go into a sub-database named after the source, because the dialog reads its
    // title from that name as well as its buttons from the entries.
    MvDataBase* list = request.OpenSubDataBase(source, true);
    // The keys are "0", "1", "2" in the order of the vector, so the index of a condition here is
    // also the index of its radio button.
    for (size_t i = 0; i < conditions.size(); ++i)
        list->SetString(MvString::Format("%d", int(i)), conditions[i]);
    // Each condition is already a serialised database, stored here as a plain string value. It is
    // therefore text within text, and GetResult() must return the inner text unchanged.
    return request.ToString();
}

// Serialises one condition. The label is made from these fields: the name, then the other values
// in parentheses, separated by "; ".
MvString Condition(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    MvDataBase c;
    for (const auto& [key, value] : fields)
        c.SetString(key, value);
    return c.ToString();
}

// The three cover full, partial and bare conditions. An absent field leaves no gap in the label,
// as in "M1 (D65; XYZ)", and a name alone gets no parentheses. They live at namespace scope, so
// the c_str() pointers kept in the case tables stay valid.
const MvString kM0 = Condition({{"Name", "M0"}, {"Illu", "D50"}, {"Spec", "2"}, {"Model", "Refl"}, {"CIE", "Lab"}});
const MvString kM1 = Condition({{"Name", "M1"}, {"Illu", "D65"}, {"CIE", "XYZ"}});
const MvString kM2 = Condition({{"Name", "M2"}});

TEST_F(ColorSpecDlg, TitleNamesTheSource)
{
    const struct {
        const char* source;
        const char* title;
    } cases[] = {{"0", "Import CxF"}, {"CGATS", "Import CGATS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The last argument asks for the "All" button; 0 leaves it out.
        auto* dialog = new MvwxColorSpecDlg(mParent, wxID_ANY, Request(c.source, {kM0}), 1);
        EXPECT_EQ(dialog->GetTitle(), c.title);
        auto* box = dynamic_cast<wxStaticBox*>(dialog->FindWindowByName("groupBox", dialog));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetLabel(), "Select Measurement Condition");
        dialog->Destroy();
    }
}

TEST_F(ColorSpecDlg, ThreeConditionsAndAll)
{
    auto* dialog = new MvwxColorSpecDlg(mParent, wxID_ANY, Request("0", {kM0, kM1, kM2}), 1);
    // Three conditions plus "All" make four buttons, with "All" at index 3.
    ASSERT_EQ(dialog->GetButtonCount(), 4);
    const char* labels[] = {"M0 (D50; 2; Refl; Lab)", "M1 (D65; XYZ)", "M2", "All available color specifications"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog->GetButton(i)->GetLabel(), labels[i]);
        // Only the first condition is checked at the start, so OK without a choice returns kM0.
        EXPECT_EQ(dialog->GetButton(i)->GetValue(), i == 0);
    }
    // The line stands between the last condition and "All".
    auto* line = dynamic_cast<wxStaticLine*>(dialog->FindWindowByName("staticLine", dialog));
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->GetPosition().y, dialog->GetButton(2)->GetPosition().y);
    EXPECT_LT(line->GetPosition().y, dialog->GetButton(3)->GetPosition().y);
    EXPECT_STREQ(dialog->GetResult().c_str(), kM0.c_str());
    // The dialog takes the size its layout needs, and no less.
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
    EXPECT_GE(dialog->GetClientSize().x, dialog->GetButton(0)->GetBestSize().x);
    dialog->Destroy();
}

TEST_F(ColorSpecDlg, OkReturnsTheCheckedCondition)
{
    struct Case {
        int check; // -1: none changed
        const char* expected;
    };
    const Case cases[] = {{-1, kM0.c_str()}, {1, kM1.c_str()}, {3, "all"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        auto* dialog = new MvwxColorSpecDlg(mParent, wxID_ANY, Request("0", {kM0, kM1, kM2}), 1);
        const int result = RunModal(dialog, [&] {
            if (c.check >= 0) {
                wxRadioButton* button = dialog->GetButton(c.check);
                // SetValue() sends no event in wxWidgets, so the event of a real click is built
                // and dispatched by hand.
                button->SetValue(true);
                wxCommandEvent chosen(wxEVT_RADIOBUTTON, button->GetId());
                chosen.SetEventObject(button);
                button->ProcessWindowEvent(chosen);
                EXPECT_TRUE(dialog->IsModal()) << "a radio button ended the dialog";
            }
            Click(dialog, MvDkColorSpecOk);
        });
        EXPECT_EQ(result, wxID_OK);
        // The result is read after the modal loop has ended but before Destroy(), while the
        // buttons still exist.
        EXPECT_STREQ(dialog->GetResult().c_str(), c.expected);
        dialog->Destroy();
    }
}

TEST_F(ColorSpecDlg, CloseBoxCancels)
{
    auto* dialog = new MvwxColorSpecDlg(mParent, wxID_ANY, Request("0", {kM0, kM1}), 1);
    // Closing must give wxID_CANCEL even though the first condition is checked from the start.
    EXPECT_EQ(RunModal(dialog, [&] { dialog->Close(); }), wxID_CANCEL);
    dialog->Destroy();
}

TEST_F(ColorSpecDlg, UnreadableOrOddRequests)
{
    // Conditions keyed out of order: each button answers with the text its label shows.
    MvDataBase shuffled;
    MvDataBase* list = shuffled.OpenSubDataBase("CxF", true);
    // "1" is stored before "0", yet M0 is expected as the first button: the order follows the
    // keys, not the insertion.
    list->SetString("1", kM1);
    list->SetString("0", kM0);
    const struct {
        const char* name;
        MvString request;
        int all;
        std::vector<std::string> labels;
        std::vector<std::string> results;
    } cases[] = {
        {"no parse", "} {", 1, {"All available color specifications"}, {"all"}},
        {"no parse, no all", "}", 0, {}, {}},
        {"without all", Request("0", {kM2, kM1}), 0, {"M2", "M1 (D65; XYZ)"}, {kM2.c_str(), kM1.c_str()}},
        {"keys out of order", shuffled.ToString(), 0, {"M0 (D50; 2; Refl; Lab)", "M1 (D65; XYZ)"},
            {kM0.c_str(), kM1.c_str()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new MvwxColorSpecDlg(mParent, wxID_ANY, c.request, c.all);
        ASSERT_EQ(dialog->GetButtonCount(), int(c.labels.size()));
        EXPECT_EQ(dialog->GetTitle(), "Import CxF");
        // The line depends on the "All" flag alone. In the "no parse" case it is there although no
        // condition stands above it.
        EXPECT_EQ(dialog->FindWindowByName("staticLine", dialog) != nullptr, c.all != 0);
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(dialog->GetButton(int(i))->GetLabel(), c.labels[i]);
            // No event is sent here, so GetResult() has to follow the buttons' present state and
            // not a value remembered by a handler.
            dialog->GetButton(int(i))->SetValue(true);
            EXPECT_EQ(std::string(dialog->GetResult().c_str()), c.results[i]);
        }
        // With no button to check, the result falls back to "all".
        if (c.labels.empty()) {
            EXPECT_STREQ(dialog->GetResult().c_str(), "all");
        }
        dialog->Destroy();
    }
}

} // namespace
