#pragma once

// The proof label: a fixed 484 x 211 panel that shows the label on screen and draws the same
// content when printed (logo, title, job information, summary table with marks, verdict or
// PSD grade, signature line).
#include <wx/image.h>
#include <wx/panel.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Views/Drawer.h"

class wxDC;

class MvwxLabelPreviewPanel : public wxPanel, public Drawer {
public:
    static constexpr int kWidth = 484;
    static constexpr int kHeight = 211;
    // The most summary rows the label draws.
    static constexpr int kMaxRows = 20;

    MvwxLabelPreviewPanel(wxWindow* parent, wxWindowID id);

    // Rebuilds the summary rows and the five column widths from a result record's text.
    void SetResults(const MvString& resultText);
    // The record without the report's own keys.
    void SetJobInfo(const MvDataBase& settings);
    void SetProofType(int type);
    // An empty path puts the built-in tick or cross back.
    void SetOkImage(const MvString& path);
    void SetNotOkImage(const MvString& path);

    // Drawer: the label in panel pixels; the client size; one page.
    void Draw(wxDC& dc, int page) override;
    int GetDrawSize(int* width, int* height) override;
    int GetPageCount() override { return 1; }

    // Draws a one-pixel framed cell with its text; returns its bottom right corner. An
    // invalid fill leaves the cell unfilled.
    virtual wxPoint DrawCell(wxDC& dc, const wxString& text, int width, int height, int x, int y, int alignment,
        const wxColour& fill);
    virtual wxPoint DrawCellCopy(wxDC& dc, const wxString& text, int width, int height, int x, int y,
        int alignment, wxColour fill);
    // Draws each line of text below the previous one; returns the point below the last.
    virtual wxPoint DrawTextLines(wxDC& dc, const wxString& text, int x, int y);
    // Shortens text until it is narrower than maxWidth (mode 2 keeps both ends, mode 4 the
    // beginning and a trailing colon); ends at one character.
    virtual wxString FitText(wxDC& dc, const wxString& text, int maxWidth, int mode);
    virtual wxPoint GetCellPadding() const { return mCellPadding; }

    const MvDataBase& GetSummaryRows() const { return mSummaryRows; }
    const MvDataBase& GetJobInfo() const { return mJobInfo; }
    const MvArray<int>& GetColumnWidths() const { return mColumnWidths; }
    int GetProofType() const { return mProofType; }
    const wxImage& GetOkImage() const { return mOkImage; }
    const wxImage& GetNotOkImage() const { return mNotOkImage; }

private:
    void OnPaint(wxPaintEvent& event);
    void DrawGradeMark(wxDC& dc, const MvString& grade, int x, int y);
    void DrawNoValueMark(wxDC& dc, int x, int y);
    void DrawMark(wxDC& dc, const wxImage& image, int size, int x, int y);
    // One row of the summary table at y: name, result, limit, unit, mark cell; the x where
    // the mark cell begins.
    int DrawRowCells(wxDC& dc, const wxString& name, const MvString& value, const wxString& unit, int y);
    int DrawHeader(wxDC& dc, const wxString (&texts)[3], int y);

    int mFontSize = 7;
    int mLeftMargin = 5;
    int mTopMargin = 5;
    int mBottomMargin = 10;
    MvDataBase mSummaryRows;
    MvDataBase mJobInfo;
    wxPoint mCellPadding{2, 0};
    int mProofType = 0;
    double mColumnScale = 1.5;
    MvArray<int> mColumnWidths;
    wxImage mOkImage;
    wxImage mNotOkImage;
    // Fonts of the drawing under way.
    wxFont mTextFont;
    wxFont mGradeFont;
    int mLineHeight = 0;

    wxDECLARE_EVENT_TABLE();
};
