/*
 * Checks control text against a regular expression, first during editing and again when a dialog
 * validates. The private Handle methods receive the events, pass them to the virtual On methods
 * and then skip them, so the control still gets its own processing. OnChar stores the text and
 * caret from before a keystroke, and OnText puts them back when the new text fails; OnSetFocus and
 * OnKillFocus do the same with the text the field had on entry. IsValid is the shared, overridable
 * test, which the range validator extends with its bounds.
 */
#include "MvwxClasses/Foundation/MvwxValidators.h"

#include <cmath>

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(MvwxRegExValidator, wxValidator);

wxBEGIN_EVENT_TABLE(MvwxRegExValidator, wxValidator)
    EVT_CHAR(MvwxRegExValidator::HandleChar)
    EVT_TEXT(wxID_ANY, MvwxRegExValidator::HandleText)
    EVT_TEXT_PASTE(wxID_ANY, MvwxRegExValidator::HandleTextPaste)
    EVT_SET_FOCUS(MvwxRegExValidator::HandleSetFocus)
    EVT_KILL_FOCUS(MvwxRegExValidator::HandleKillFocus)
wxEND_EVENT_TABLE()

namespace {

double ReadNumber(const wxString& text)
{
    return MvwxToMvString(text).ToDouble();
}

} // namespace

MvwxRegExValidator::MvwxRegExValidator(bool mustMatch, wxString* target)
    : mMode(mustMatch ? kMustMatch : kMustNotMatch), mTarget(target)
{
}

// The copy points at the same target string, so that string must outlive every clone. The compiled
// expression is not copied; IsValid and Validate compile mPattern again before they use mRegEx,
// and the focus text is filled at the next OnSetFocus.
MvwxRegExValidator::MvwxRegExValidator(const MvwxRegExValidator& other)
    : MvwxRegExValidatorBase(), wxValidator(), mStyle(other.mStyle), mMode(other.mMode),
      mTarget(other.mTarget), mLastText(other.mLastText), mLastCaret(other.mLastCaret),
      mPattern(other.mPattern)
{
    wxValidator::Copy(other);
}

void MvwxRegExValidator::SetExpression(const wxString& pattern)
{
    mPattern = pattern;
    wxLogNull quiet; // the failure is reported below
    if (!mRegEx.Compile(mPattern, wxRE_EXTENDED)) {
        mPattern.clear();
        wxFAIL_MSG("the regular expression is not valid!");
    }
}

wxObject* MvwxRegExValidator::Clone() const
{
    return new MvwxRegExValidator(*this);
}

bool MvwxRegExValidator::CheckValidator() const
{
    wxWindow* window = GetWindow();
    if (!window) {
        wxFAIL_MSG("No window associated with validator");
        return false;
    }
    if (!dynamic_cast<wxTextCtrl*>(window) && !dynamic_cast<wxSpinCtrl*>(window)) {
        wxFAIL_MSG("MvwxRegExValidator is only for wxTextCtrl's and wxSpinCtrl's");
        return false;
    }
    return true;
}

wxString MvwxRegExValidator::GetControlText() const
{
    wxWindow* window = GetWindow();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text->GetValue();
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(window))
        return spin->GetTextValue();
    return window ? window->GetLabel() : wxString();
}

void MvwxRegExValidator::SetControlText(const wxString& text)
{
    wxWindow* window = GetWindow();
    if (auto* textCtrl = dynamic_cast<wxTextCtrl*>(window))
        textCtrl->ChangeValue(text);
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window))
        spin->SetValue(text); // sends no change event
}

void MvwxRegExValidator::Beep() const
{
    if (!wxValidator::IsSilent())
        MvSystem::Beep(int(MvBeepKind::Default));
}

bool MvwxRegExValidator::IsValid(const wxString& text)
{
    wxLogNull quiet;
    // A pattern that does not compile rejects every text in must-match mode and accepts every text
    // in must-not-match mode.
    const bool compiled = mRegEx.Compile(mPattern, wxRE_EXTENDED);
    if (mMode == kMustMatch) {
        if (!compiled || !mRegEx.Matches(text))
            return false;
        // A match of only part of the text fails: [0-9]+ finds two characters in "12a", whose
        // length is 3.
        size_t start = 0;
        size_t length = 0;
        return mRegEx.GetMatch(&start, &length) && start == 0 && length == text.length();
    }
    return !(compiled && mRegEx.Matches(text));
}

void MvwxRegExValidator::OnChar(wxKeyEvent& event)
{
    wxWindow* window = GetWindow();
    if (!window)
        return;
    const wxString current = GetControlText();
    // With kNoEmpty an empty field is not remembered, so a failing text goes back to the last
    // non-empty one and its caret.
    if (!((mStyle & kNoEmpty) && current.empty())) {
        mLastText = current;
        if (auto* text = dynamic_cast<wxTextCtrl*>(window))
            mLastCaret = int32_t(text->GetInsertionPoint());
    }
    if (mStyle & kCheckChar) {
        const int code = event.GetKeyCode();
        if (code < 32 || code == WXK_DELETE || code == WXK_END || code == WXK_HOME || code == WXK_LEFT
            || code == WXK_RIGHT)
            return;
        // A failing character only beeps; the event is skipped afterwards and OnText judges the
        // resulting text.
        if (!IsValid(wxString(wxUniChar(event.GetUnicodeKey()))))
            Beep();
    }
}

void MvwxRegExValidator::OnText(wxCommandEvent& event)
{
    wxWindow* window = GetWindow();
    if (!(mStyle & kCheckText) || !window)
        return;
    if (IsValid(event.GetString()))
        return;
    Beep();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
        // ChangeValue raises no text event; SetValue would re-enter OnText from here.
        text->ChangeValue(mLastText);
        if (mLastCaret < 0)
            text->SetInsertionPointEnd();
        else
            text->SetInsertionPoint(mLastCaret);
    }
}

void MvwxRegExValidator::OnTextPaste(wxCommandEvent& event)
{
    wxWindow* window = GetWindow();
    if (!(mStyle & kCheckPaste) || !window)
        return;
    mLastText = GetControlText();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        mLastCaret = int32_t(text->GetInsertionPoint());
    if (!IsValid(event.GetString()))
        Beep();
}

void MvwxRegExValidator::OnSetFocus(wxFocusEvent&)
{
    if (GetWindow())
        mFocusText = GetControlText();
}

// The text from the last OnSetFocus returns, whatever it was; a field that was empty on entry
// stays empty.
void MvwxRegExValidator::OnKillFocus(wxFocusEvent&)
{
    if (!GetWindow())
        return;
    const wxString text = GetControlText();
    if (((mStyle & kNoEmpty) && text.empty()) || ((mStyle & kNoZero) && ReadNumber(text) == 0.0))
        SetControlText(mFocusText);
}

bool MvwxRegExValidator::Validate(wxWindow* parent)
{
    if (!CheckValidator())
        return false;
    wxWindow* window = GetWindow();
    // A control that is disabled itself or through a parent passes unchecked, since the user could
    // not correct it.
    for (wxWindow* w = window; w; w = w->GetParent())
        if (!w->IsEnabled())
            return true;
    const wxString value = GetControlText();
    wxString message;
    bool compiled;
    {
        wxLogNull quiet;
        compiled = mRegEx.Compile(mPattern, wxRE_EXTENDED);
    }
    if (!compiled) {
        message = wxString::Format(wxGetTranslation("'%s' is not a valid regular expression."), mPattern);
    } else {
        if (IsValid(value))
            return true;
        message = wxString::Format(mMode == kMustMatch
                                       ? wxGetTranslation("'%s' does not match the given regular expression.")
                                       : wxGetTranslation("'%s' does match the given regular expression."),
            value);
    }
    window->SetFocus();
    wxMessageBox(message, wxGetTranslation("Validation conflict"), wxOK | wxICON_EXCLAMATION, parent);
    return false;
}

bool MvwxRegExValidator::TransferToWindow()
{
    if (!CheckValidator())
        return false;
    if (mTarget)
        SetControlText(*mTarget);
    return true;
}

bool MvwxRegExValidator::TransferFromWindow()
{
    if (!CheckValidator())
        return false;
    if (mTarget)
        *mTarget = GetControlText();
    return true;
}

void MvwxRegExValidator::HandleChar(wxKeyEvent& event)
{
    OnChar(event);
    event.Skip();
}

void MvwxRegExValidator::HandleText(wxCommandEvent& event)
{
    OnText(event);
    event.Skip();
}

void MvwxRegExValidator::HandleTextPaste(wxClipboardTextEvent& event)
{
    OnTextPaste(event);
    event.Skip();
}

void MvwxRegExValidator::HandleKillFocus(wxFocusEvent& event)
{
    OnKillFocus(event);
    event.Skip();
}

void MvwxRegExValidator::HandleSetFocus(wxFocusEvent& event)
{
    OnSetFocus(event);
    event.Skip();
}

MvwxIntegerValidator::MvwxIntegerValidator(bool allowNegative) : MvwxRegExValidator(true, nullptr)
{
    // Both patterns accept an empty text, and the first also a lone minus, so each step of typing
    // -5 passes the check on the whole text.
    SetExpression(allowNegative ? "^\\-?[0-9]*$" : "^[0-9]*$");
}

wxString MvwxFloatingPointRangeValidator::BuildPattern(double minimum, double maximum, int32_t decimals)
{
    const double larger = std::fabs(minimum) > std::fabs(maximum) ? minimum : maximum;
    // Truncation keeps 99.9 at two digits; %.0f alone would round it to 100 and allow three.
    const wxString digits = wxString::Format("%.0f", std::trunc(std::fabs(larger)));
    wxString pattern = "^";
    if (minimum < 0)
        pattern += "\\-?";
    // For -10 to 250.5 with 2 decimals, 250 has three digits, so up to three digits may precede
    // the separator and two may follow: "-250.5" matches, "1000" does not, and "999" matches
    // although it is out of range.
    pattern += wxString::Format("[0-9]{0,%d}([.,]{1}[0-9]{0,%d}|[.,]{0})$", int(digits.length()), int(decimals));
    return pattern;
}

MvwxFloatingPointRangeValidator::MvwxFloatingPointRangeValidator(double a, double b, int32_t decimals)
    : MvwxRegExValidator(true, nullptr), mMinimum(std::fmin(a, b)), mMaximum(std::fmax(a, b)),
      mDecimals(decimals), mDisplayFormat(MvString::Format("%%.%df", int(decimals)))
{
    // kCheckRange is left out, so typing is judged by shape alone: in a range of 20 to 100 the
    // first digit of 50 would already fail a range check. OnKillFocus applies the bounds.
    mStyle = kCheckText | kCheckPaste | kNoEmpty;
    SetExpression(BuildPattern(mMinimum, mMaximum, mDecimals));
}

// Without this override the base Clone would return a plain MvwxRegExValidator, without bounds.
wxObject* MvwxFloatingPointRangeValidator::Clone() const
{
    return new MvwxFloatingPointRangeValidator(*this);
}

bool MvwxFloatingPointRangeValidator::IsValid(const wxString& text)
{
    if (!MvwxRegExValidator::IsValid(text))
        return false;
    if (!(mStyle & kCheckRange))
        return true;
    const double value = ReadNumber(text);
    return value >= mMinimum && value <= mMaximum;
}

void MvwxFloatingPointRangeValidator::OnKillFocus(wxFocusEvent& event)
{
    if (!GetWindow())
        return;
    // The base runs first, so an emptied field has its old text back before the number is read.
    MvwxRegExValidator::OnKillFocus(event);
    const double value = ReadNumber(GetControlText());
    const double corrected = value < mMinimum ? mMinimum : (value > mMaximum ? mMaximum : value);
    // Text within the range keeps its spelling. For 0 to 100, 250 is replaced by 100 in the
    // display format.
    if (corrected != value) {
        MvString formatted;
        formatted.SetDouble(corrected, mDisplayFormat.c_str());
        mFocusText = MvwxToWxString(formatted);
        SetControlText(mFocusText);
    }
}
