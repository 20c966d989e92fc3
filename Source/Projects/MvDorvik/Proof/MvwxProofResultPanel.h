#pragma once

// The pass mark of a proof result row and of the summary: an OK or not-OK picture for the
// ISO methods, the grade letter A, B or C for the PSD methods, "--" for a row without a
// value. The proof dialog sets the proof type and the state, then refreshes the panel.
#include <wx/bitmap.h>
#include <wx/panel.h>

#include "MvCore/MvString.h"

class wxDC;

class MvwxProofResultPanel : public wxPanel {
public:
    enum : int { kNoValue = -2, kUndetermined = -1, kFailed = 0, kPassed = 1, kGradeC = 2 };
    static constexpr int kGradeA = kFailed;
    static constexpr int kGradeB = kPassed;
    static constexpr int kMinLetterSize = 10; // points
    static constexpr int kMaxLetterSize = 48;
    static constexpr int kLetterScale = 120; // percent of the fitted size the letters take

    MvwxProofResultPanel(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Each picture of the program's folder, when its name is not empty and it reads:
    // white masked, scaled to the client size, at the screen's depth.
    void LoadImages(const MvString& okName, const MvString& notOkName);
    // The largest point size from 10 up at which "A", "B" and "C" stay inside the client
    // area; the first that does not fit, or 48 when all up to 47 do.
    void FitLetterFont();
    // What the panel shows, on dc at its client origin.
    void Draw(wxDC& dc) const;

    // Set directly before a refresh: 1 or 3 an ISO method, 6 or 7 a PSD method.
    void SetProofType(int type) { mProofType = type; }
    void SetState(int state) { mState = state; }
    int GetProofType() const { return mProofType; }
    int GetState() const { return mState; }

    int GetLetterSize() const { return mLetterSize; }
    int GetLetterScale() const { return mLetterScale; }
    const wxBitmap& GetOkBitmap() const { return mOkBitmap; }
    const wxBitmap& GetNotOkBitmap() const { return mNotOkBitmap; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void OnPaint(wxPaintEvent& event);

private:
    wxBitmap LoadImage(const MvString& name) const;
    void DrawCentred(wxDC& dc, const wxString& text) const;

    int mProofType = 1;
    int mState = kUndetermined;
    wxBitmap mOkBitmap;
    wxBitmap mNotOkBitmap;
    int mLetterSize = kMinLetterSize;
    int mLetterScale = kLetterScale;

    wxDECLARE_EVENT_TABLE();
};
