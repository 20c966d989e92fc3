// The text validators on real text and spin controls under the virtual X server: the
// patterns (also through the C library's POSIX engine), typing, pasting, focus loss,
// Validate with its message box, transfers and copies.
#include "MvwxClasses/Foundation/MvwxValidators.h"

#include <regex.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "MvSystem/MvSystem.h"
#include "MvwxTestSupport.h"

namespace {

// Checks the text validators first as bare patterns and then attached to controls in a shown
// frame. Key, paste and focus events are built by hand: the validator notes the text and caret
// before the change, and SetValue then plays the control's own insertion, whose change event makes
// the validator accept the text or restore the old one. Beeps are counted, assertion messages go
// into a global list, and message boxes are answered by a callback, so no test waits for a user.
class InspectBox : public wxExpectModalBase<wxMessageDialog, InspectBox> {
public:
    explicit InspectBox(std::function<int(wxMessageDialog*)> look) : mLook(std::move(look)) { }

protected:
    // The callback can read the box before it closes, and its return value becomes the result of
    // the modal call.
    int OnInvoked(wxMessageDialog* box) const override { return mLook(box); }

private:
    std::function<int(wxMessageDialog*)> mLook;
};

// Collects assertion messages instead of failing the test.
std::vector<std::string> gAsserts;
// The toolkit takes a plain function pointer as its handler, so the messages have to go into a
// global list.
void CollectAssert(const wxString&, int, const wxString&, const wxString&, const wxString& msg)
{
    gAsserts.push_back(msg.ToStdString());
}

// Installs the collector for the length of a scope and empties the list first, so messages of an
// earlier test do not count. The previous handler returns at the end of the scope.
class AssertCollector {
public:
    AssertCollector() : mPrevious(wxSetAssertHandler(CollectAssert)) { gAsserts.clear(); }
    ~AssertCollector() { wxSetAssertHandler(mPrevious); }

private:
    wxAssertHandler_t mPrevious;
};

bool PosixFullMatch(const std::string& pattern, const std::string& text)
{
    regex_t re;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED) != 0)
        return false;
    regmatch_t m;
    // regexec also accepts a match inside the text, so the match must start at 0 and end at the
    // last character. The offsets are read only after a match, since they are not set otherwise.
    const bool ok = regexec(&re, text.c_str(), 1, &m, 0) == 0 && m.rm_so == 0 && size_t(m.rm_eo) == text.size();
    regfree(&re);
    return ok;
}

int Beeps()
{
    return MvSystem::GetBeepCount(MvBeepKind::Default);
}

class MvwxValidators : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The beep counts are static and outlast a test, so they start from zero here.
        MvSystem::ResetBeepCounts();
        frame = new wxFrame(nullptr, wxID_ANY, "validators");
        text = new wxTextCtrl(frame, 101, "");
        frame->Show();
    }
    void TearDown() override { EXPECT_TRUE(MvwxDestroyAndWait(frame)); }

    // The control stores a clone, so later changes to the argument have no effect on it. The
    // returned pointer belongs to the control and is valid until another validator is set.
    MvwxRegExValidator* Attach(const MvwxRegExValidator& validator)
    {
        text->SetValidator(validator);
        return static_cast<MvwxRegExValidator*>(text->GetValidator());
    }
    // Sends the key event to the handlers only. The tests change the text themselves afterwards.
    void Char(int code, wxChar unicode)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.m_uniChar = unicode;
        event.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(event);
    }
    void Focus(wxEventType type)
    {
        wxFocusEvent event(type, text->GetId());
        event.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxTextCtrl* text = nullptr;
};

TEST(MvwxValidatorPatterns, ExactTextsAndTheirMatches)
{
    EXPECT_EQ(MvwxIntegerValidator(false).GetExpression(), "^[0-9]*$");
    EXPECT_EQ(MvwxIntegerValidator(true).GetExpression(), "^\\-?[0-9]*$");
    // The bounds may come in either order. 100 has the larger absolute value and gives three
    // digits, the negative bound allows a minus sign, and 2 limits the decimals.
    EXPECT_EQ(MvwxFloatingPointRangeValidator(100, -5, 2).GetExpression(),
        "^\\-?[0-9]{0,3}([.,]{1}[0-9]{0,2}|[.,]{0})$");
    EXPECT_EQ(MvwxFloatingPointRangeValidator(30, 10000, 3).GetExpression(),
        "^[0-9]{0,5}([.,]{1}[0-9]{0,3}|[.,]{0})$");
    // A bound below 1 still leaves room for one digit before the separator.
    EXPECT_EQ(MvwxFloatingPointRangeValidator::BuildPattern(0, 0.001, 1), "^[0-9]{0,1}([.,]{1}[0-9]{0,1}|[.,]{0})$");
    // The larger absolute value gives the digits, whatever its sign.
    EXPECT_EQ(MvwxFloatingPointRangeValidator::BuildPattern(-12345.9, 2, 0), "^\\-?[0-9]{0,5}([.,]{1}[0-9]{0,0}|[.,]{0})$");

    // Half-typed numbers such as "12," and ".5" must pass, or they could not be typed on. "20"
    // passes although it lies below 30, because the pattern limits the form and not the value.
    struct Case {
        int kind; // 0 positive integers, 1 signed integers, 2 range 30..10000 with 3 decimals
        const char* text;
        bool valid;
    } cases[] = {
        {0, "", true}, {0, "0123", true}, {0, "-1", false}, {0, "12a", false}, {0, " 1", false},
        {0, "1.5", false}, {1, "-12", true}, {1, "1-2", false}, {1, "--1", false}, {1, "", true},
        {2, "", true}, {2, "12,5", true}, {2, "12,", true}, {2, ".5", true}, {2, "20", true},
        {2, "1.2345", false}, {2, "123456", false}, {2, "-1", false}, {2, "1.2.3", false},
    };
    MvwxIntegerValidator positive(false), signedInts(true);
    MvwxFloatingPointRangeValidator range(30, 10000, 3);
    MvwxRegExValidator* validators[] = {&positive, &signedInts, &range};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " '" << c.text << "'");
        EXPECT_EQ(validators[c.kind]->IsValid(c.text), c.valid);
        // The same expression goes through a second engine, so a pattern that means something else
        // there is noticed.
        EXPECT_EQ(PosixFullMatch(validators[c.kind]->GetExpression().ToStdString(), c.text), c.valid);
    }
}

TEST(MvwxValidatorPatterns, RangeCheckAndMustNotMatch)
{
    // Bounds given the wrong way round are swapped, so the minimum is 30.
    MvwxFloatingPointRangeValidator range(10000, 30, 3);
    EXPECT_EQ(range.GetMinimum(), 30);
    EXPECT_EQ(range.GetMaximum(), 10000);
    EXPECT_EQ(range.GetDisplayFormat(), "%.3f");
    EXPECT_EQ(range.GetStyle(), 14);
    EXPECT_TRUE(range.IsValid("20"));
    // The default style does not compare values with the bounds; "20" is refused only once this
    // flag is set.
    range.SetStyle(range.GetStyle() | MvwxRegExValidator::kCheckRange);
    EXPECT_FALSE(range.IsValid("20"));
    EXPECT_TRUE(range.IsValid("30"));
    // The comma is read as a decimal separator and the bounds belong to the range, so "10000,0"
    // passes and "10000,5" does not.
    EXPECT_TRUE(range.IsValid("10000,0"));
    EXPECT_FALSE(range.IsValid("10000,5"));

    // With false the sense is reversed: "42" matches the expression and is refused, while "4x2"
    // does not match and passes.
    MvwxRegExValidator notDigits(false);
    notDigits.SetExpression("^[0-9]+$");
    EXPECT_FALSE(notDigits.IsValid("42"));
    EXPECT_TRUE(notDigits.IsValid("4x2"));
}

TEST(MvwxValidatorPatterns, BadExpressionAssertsAndEmptiesThePattern)
{
    AssertCollector collect;
    MvwxRegExValidator validator;
    // The bracket is left open. The error is reported as a toolkit assertion and not as an
    // exception, so the collector has to be in place before this call.
    validator.SetExpression("([0-9");
    EXPECT_EQ(validator.GetExpression(), "");
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_EQ(gAsserts[0], "the regular expression is not valid!");
}

TEST(MvwxValidatorPatterns, CreatedByNameAndCopies)
{
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("MvwxRegExValidator"));
    auto* byName = dynamic_cast<MvwxRegExValidator*>(made.get());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetStyle(), 7);
    EXPECT_EQ(byName->GetMode(), MvwxRegExValidator::kMustMatch);
    EXPECT_EQ(byName->GetTarget(), nullptr);
    EXPECT_EQ(byName->GetExpression(), "");

    MvwxIntegerValidator integer(true);
    integer.SetStyle(0x0f);
    EXPECT_STREQ(integer.GetClassInfo()->GetClassName(), L"MvwxRegExValidator");
    // An integer validator clones to the plain base class. Nothing is lost by that here, as the
    // expression and the style travel with the copy.
    std::unique_ptr<wxObject> copy(integer.Clone());
    auto* plain = dynamic_cast<MvwxRegExValidator*>(copy.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<MvwxIntegerValidator*>(copy.get()), nullptr);
    EXPECT_EQ(plain->GetExpression(), "^\\-?[0-9]*$");
    EXPECT_EQ(plain->GetStyle(), 0x0f);
    EXPECT_FALSE(plain->IsValid("x"));

    MvwxFloatingPointRangeValidator range(-5, 100, 2);
    EXPECT_STREQ(range.GetClassInfo()->GetClassName(), L"MvwxRegExValidator");
    // The range validator has bounds and decimals to carry, so its clone keeps the derived type,
    // although its class info names the base.
    std::unique_ptr<wxObject> rangeCopy(range.Clone());
    auto* r = dynamic_cast<MvwxFloatingPointRangeValidator*>(rangeCopy.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMinimum(), -5);
    EXPECT_EQ(r->GetMaximum(), 100);
    EXPECT_EQ(r->GetDecimals(), 2);
    EXPECT_EQ(r->GetDisplayFormat(), "%.2f");
    EXPECT_EQ(r->GetExpression(), range.GetExpression());
}

TEST_F(MvwxValidators, TypedLetterBeepsTwiceAndTextReturns)
{
    Attach(MvwxIntegerValidator(false));
    // ChangeValue sends no change event, unlike SetValue, so the starting text goes in without
    // being checked.
    text->ChangeValue("12");
    text->SetInsertionPoint(1);
    // The key is checked with the text "12" and the caret at 1, and both are noted. They are what
    // the control gets back when the change event finds "1a2".
    Char('a', 'a');
    EXPECT_EQ(Beeps(), 1);
    // The control's insertion of the letter, with its change event.
    text->SetValue("1a2");
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(text->GetValue(), "12");
    EXPECT_EQ(text->GetInsertionPoint(), 1);

    Char('7', '7');
    text->SetValue("172");
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(text->GetValue(), "172");
}

TEST_F(MvwxValidators, RealTypingThroughTheInputSimulator)
{
    Attach(MvwxIntegerValidator(false));
    text->SetFocus();
    // The simulated keys go to whichever window has the focus, and the focus arrives only after
    // some events have run.
    ASSERT_TRUE(MvwxWaitFor([&] { return wxWindow::FindFocus() == text; }, 3000));
    wxUIActionSimulator sim;
    sim.Text("4x2");
    ASSERT_TRUE(MvwxWaitFor([&] { return text->GetValue() == "42"; }, 3000)) << text->GetValue();
    // The refused "x" accounts for both beeps, one for the key and one for the change; the digits
    // add none.
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(text->GetInsertionPoint(), 2);
}

TEST_F(MvwxValidators, ControlKeysPassUncheckedArrowsUpAndDownDoNot)
{
    Attach(MvwxIntegerValidator(false));
    text->ChangeValue("5");
    const int unchecked[] = {WXK_BACK, WXK_RETURN, WXK_DELETE, WXK_END, WXK_HOME, WXK_LEFT, WXK_RIGHT};
    for (int code : unchecked)
        Char(code, code < 128 ? wxChar(code) : 0);
    EXPECT_EQ(Beeps(), 0);
    Char(WXK_UP, 0);
    Char(WXK_DOWN, 0);
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(MvwxValidators, CaretAtTheEndWhenNoneWasRecorded)
{
    Attach(MvwxIntegerValidator(false));
    text->SetValue("x"); // no key yet: last text empty, caret negative
    // There was no key event, so the change is the only thing checked and beeps once.
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(text->GetValue(), "");
    EXPECT_EQ(text->GetInsertionPoint(), 0);
}

TEST_F(MvwxValidators, PasteRecordsAndChecks)
{
    Attach(MvwxIntegerValidator(false));
    text->ChangeValue("34");
    text->SetInsertionPointEnd();
    wxClipboardTextEvent paste(wxEVT_TEXT_PASTE, text->GetId());
    paste.SetEventObject(text);
    // The paste event is checked like a key: it notes "34" with the caret at 2 and beeps for the
    // "x". Setting "344x" then plays the insertion, which is undone.
    paste.SetString("4x");
    text->GetEventHandler()->ProcessEvent(paste);
    EXPECT_EQ(Beeps(), 1);
    text->SetValue("344x");
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(text->GetValue(), "34");
    EXPECT_EQ(text->GetInsertionPoint(), 2);
}

TEST_F(MvwxValidators, SilentValidatorsDoNotBeep)
{
    Attach(MvwxIntegerValidator(false));
    wxValidator::SuppressBellOnError(true);
    Char('a', 'a');
    text->SetValue("a");
    // The switch is static and holds for all validators, so it must be reset or the later tests
    // would count no beeps.
    wxValidator::SuppressBellOnError(false);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(text->GetValue(), "");
}

TEST_F(MvwxValidators, RangeCorrectionsOnFocusLoss)
{
    MvwxFloatingPointRangeValidator range(30, 10000, 3);
    // The flag has to be set before Attach, because the control gets a copy.
    range.SetStyle(range.GetStyle() | MvwxRegExValidator::kNoZero);
    Attach(range);
    // The text at focus gain is what returns when the field is left empty or with a zero. "20" and
    // "12,5" lie below 30 and become the minimum in the display format, "30.000"; "99999" becomes
    // the maximum. "400" is in range and is not reformatted.
    struct Case {
        const char* focusText;
        const char* typed;
        const char* after;
    } cases[] = {
        {"50", "20", "30.000"},
        {"50", "99999", "10000.000"},
        {"50", "12,5", "30.000"},
        {"50", "", "50"},      // no empty text
        {"75,5", "0", "75,5"}, // no zero
        {"50", "400", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        text->ChangeValue(c.focusText);
        Focus(wxEVT_SET_FOCUS);
        text->ChangeValue(c.typed);
        Focus(wxEVT_KILL_FOCUS);
        EXPECT_EQ(text->GetValue(), c.after);
    }
    // Corrections on focus loss are silent, unlike refused typing.
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(MvwxValidators, ValidateReportsInAMessageBox)
{
    MvwxRegExValidator notDigits(false);
    notDigits.SetExpression("^[0-9]+$");
    auto* validator = Attach(notDigits);
    text->ChangeValue("abc");
    EXPECT_TRUE(validator->Validate(frame));
    text->ChangeValue("123");
    wxString message, caption;
    bool result = true;
    // The macro runs the statement with a hook that answers the box. The result starts as true, so
    // the false checked below must come from Validate.
    wxTEST_DIALOG(result = validator->Validate(frame), InspectBox([&](wxMessageDialog* box) {
        message = box->GetMessage();
        caption = box->GetTitle();
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_EXCLAMATION);
        return wxID_OK;
    }));
    EXPECT_FALSE(result);
    EXPECT_EQ(message, "'123' does match the given regular expression.");
    EXPECT_EQ(caption, "Validation conflict");
    // Validate reports the conflict but leaves the text alone.
    EXPECT_EQ(text->GetValue(), "123");

    Attach(MvwxIntegerValidator(false));
    text->ChangeValue("1x");
    // Setting the new validator deleted the old one, so the pointer has to be fetched again.
    validator = static_cast<MvwxRegExValidator*>(text->GetValidator());
    wxTEST_DIALOG(result = validator->Validate(frame), InspectBox([&](wxMessageDialog* box) {
        message = box->GetMessage();
        return wxID_OK;
    }));
    EXPECT_FALSE(result);
    EXPECT_EQ(message, "'1x' does not match the given regular expression.");

    // A disabled control, or one under a disabled parent, passes whatever its text.
    text->Disable();
    // The text is still "1x", which was refused a moment ago, so the pass comes from the disabled
    // state alone.
    EXPECT_TRUE(validator->Validate(frame));
    text->Enable();
    frame->Disable();
    EXPECT_TRUE(validator->Validate(frame));
    frame->Enable();
}

TEST_F(MvwxValidators, TransfersWithAndWithoutTarget)
{
    wxString target = "42";
    // The clone in the control keeps the pointer to the local string, so that string must live as
    // long as transfers can happen.
    auto* validator = Attach(MvwxRegExValidator(true, &target));
    text->ChangeValue("7");
    EXPECT_TRUE(validator->TransferToWindow());
    EXPECT_EQ(text->GetValue(), "42");
    text->ChangeValue("x9");
    EXPECT_TRUE(validator->TransferFromWindow());
    EXPECT_EQ(target, "x9");

    // Without a target both transfers succeed and leave the control's text as it was.
    validator = Attach(MvwxRegExValidator(true, nullptr));
    EXPECT_TRUE(validator->TransferToWindow());
    EXPECT_TRUE(validator->TransferFromWindow());
    EXPECT_EQ(text->GetValue(), "x9");
}

TEST_F(MvwxValidators, SpinControlsAndWrongControls)
{
    auto* spin = new wxSpinCtrl(frame, 102, "5");
    wxString target = "17";
    MvwxRegExValidator base(true, &target);
    base.SetExpression("^[0-9]*$");
    spin->SetValidator(base);
    auto* validator = static_cast<MvwxRegExValidator*>(spin->GetValidator());
    // The target is a text also for a spin control: "17" is set as the number 17 and read back as
    // "17".
    EXPECT_TRUE(validator->TransferToWindow());
    EXPECT_EQ(spin->GetValue(), 17);
    EXPECT_TRUE(validator->TransferFromWindow());
    EXPECT_EQ(target, "17");

    // Collecting starts here, so the three assertions below are the whole list: two for the
    // button, which is the wrong kind of control, and one for the validator without a window.
    AssertCollector collect;
    auto* button = new wxButton(frame, 103, "b");
    button->SetValidator(base);
    auto* wrong = static_cast<MvwxRegExValidator*>(button->GetValidator());
    EXPECT_FALSE(wrong->Validate(frame));
    EXPECT_FALSE(wrong->TransferToWindow());
    MvwxRegExValidator alone;
    // This validator was never attached, so the transfer fails before there is a control to look
    // at.
    EXPECT_FALSE(alone.TransferFromWindow());
    ASSERT_EQ(gAsserts.size(), 3u);
    EXPECT_EQ(gAsserts[0], "MvwxRegExValidator is only for wxTextCtrl's and wxSpinCtrl's");
    EXPECT_EQ(gAsserts[2], "No window associated with validator");
}

} // namespace
