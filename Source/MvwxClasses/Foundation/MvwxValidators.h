#pragma once

// Validators of text and spin controls: a regular-expression validator and its integer
// and decimal-range forms. While the user types, pastes and leaves the control they beep
// and restore the previous text; on Validate a failing text opens a message box.
#include <wx/regex.h>
#include <wx/string.h>
#include <wx/validate.h>
#include <wx/valtext.h>

#include "MvCore/MvString.h"

class wxClipboardTextEvent;
class wxCommandEvent;
class wxFocusEvent;
class wxKeyEvent;

class MvwxRegExValidatorBase {
};

class MvwxRegExValidator : public MvwxRegExValidatorBase, public wxValidator {
public:
    // Style bits.
    enum : int32_t {
        kCheckChar = 0x01,  // each typed character on its own
        kCheckText = 0x02,  // the whole text after each change, restored on failure
        kCheckPaste = 0x04, // the pasted text
        kNoEmpty = 0x08,    // an emptied control gets its focus text back
        kNoZero = 0x10,     // a control reading as 0 gets its focus text back
        kCheckRange = 0x20, // range validator: the value within the range
    };
    enum : int32_t { kMustMatch = 1, kMustNotMatch = 2 };

    explicit MvwxRegExValidator(bool mustMatch = true, wxString* target = nullptr);
    MvwxRegExValidator(const MvwxRegExValidator& other);
    MvwxRegExValidator& operator=(const MvwxRegExValidator&) = delete;

    // An expression that does not compile leaves the pattern empty and asserts.
    void SetExpression(const wxString& pattern);
    const wxString& GetExpression() const { return mPattern; }
    int32_t GetStyle() const { return mStyle; }
    void SetStyle(int32_t style) { mStyle = style; }
    int32_t GetMode() const { return mMode; }
    wxString* GetTarget() const { return mTarget; }

    wxObject* Clone() const override;
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    virtual void OnChar(wxKeyEvent& event);
    virtual void OnText(wxCommandEvent& event);
    virtual void OnTextPaste(wxCommandEvent& event);
    virtual void OnKillFocus(wxFocusEvent& event);
    virtual void OnSetFocus(wxFocusEvent& event);
    virtual bool IsValid(const wxString& text);

protected:
    // False with an assertion without a control or on a control of another kind.
    bool CheckValidator() const;
    wxString GetControlText() const;
    // Without a change notification.
    void SetControlText(const wxString& text);
    void Beep() const;

    int32_t mStyle = 7;
    int32_t mMode = kMustMatch;
    wxString* mTarget = nullptr; // owned by the caller
    wxString mLastText;
    int32_t mLastCaret = -1;     // negative: at the end
    wxString mFocusText;
    wxString mPattern;
    wxRegEx mRegEx;

private:
    void HandleChar(wxKeyEvent& event);
    void HandleText(wxCommandEvent& event);
    void HandleTextPaste(wxClipboardTextEvent& event);
    void HandleKillFocus(wxFocusEvent& event);
    void HandleSetFocus(wxFocusEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MvwxRegExValidator);
    wxDECLARE_EVENT_TABLE();
};

// Digits only, with a leading minus sign when negatives are allowed. Its copy is a plain
// MvwxRegExValidator.
class MvwxIntegerValidator : public MvwxRegExValidator {
public:
    explicit MvwxIntegerValidator(bool allowNegative);
};

// A decimal number with at most the digits of the larger bound and the given decimals; a
// point or a comma separates them. On focus loss the value is clamped to the range.
class MvwxFloatingPointRangeValidator : public MvwxRegExValidator {
public:
    MvwxFloatingPointRangeValidator(double a, double b, int32_t decimals);
    MvwxFloatingPointRangeValidator(const MvwxFloatingPointRangeValidator& other) = default;

    wxObject* Clone() const override;
    void OnKillFocus(wxFocusEvent& event) override;
    bool IsValid(const wxString& text) override;

    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    int32_t GetDecimals() const { return mDecimals; }
    const MvString& GetDisplayFormat() const { return mDisplayFormat; }

    // The pattern for a range and a count of decimals.
    static wxString BuildPattern(double minimum, double maximum, int32_t decimals);

private:
    double mMinimum;
    double mMaximum;
    int32_t mDecimals;
    MvString mDisplayFormat;
};

// The toolkit's text validator under the program's own name, so that a window can tell
// the fields it gave one apart from those with another validator.
class MvwxTextValidator : public wxTextValidator {
public:
    explicit MvwxTextValidator(long style = wxFILTER_NONE) : wxTextValidator(style) { }
    MvwxTextValidator(const MvwxTextValidator& other) = default;

    wxObject* Clone() const override { return new MvwxTextValidator(*this); }
    // The toolkit's own check of a text: an empty text when it passes, else the reason.
    wxString CheckText(const wxString& text) const { return IsValid(text); }
};
