/*
 * Paints one proof mark from a proof type and a state that are set beforehand. The type decides
 * how the state reads: 0 is a failure for an ISO method but grade A for a PSD method. Pictures are
 * loaded and the letter size is fitted ahead of painting, so drawing only reads stored members.
 * Setting the type or state does not repaint by itself; a refresh has to follow.
 */
#include "Projects/MvDorvik/Proof/MvwxProofResultPanel.h"

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>

#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {
constexpr int kBold = 700; // the "--" of a row without value
// Grades A, B and C in lightening greens; "--" in B's.
const wxColour kGradeColours[3] = {wxColour(0, 128, 0), wxColour(0, 160, 0), wxColour(0, 192, 0)};
const wxColour kNoValueColour(0, 160, 0);
const char* const kGradeLetters[3] = {"A", "B", "C"};

bool IsPsdType(int type)
{
    return type == 6 || type == 7;
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxProofResultPanel, wxPanel)
    EVT_PAINT(MvwxProofResultPanel::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

MvwxProofResultPanel::MvwxProofResultPanel(wxWindow* parent, wxWindowID id, const wxSize& size) :
    wxPanel(parent, id, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    // Virtual calls made while the base class is being constructed do not reach this class's
    // DoSetSize, so the first fit is done here.
    FitLetterFont();
}

wxBitmap MvwxProofResultPanel::LoadImage(const MvString& name) const
{
    if (name.IsEmpty())
        return wxBitmap();
    const wxString path = MvwxToWxString(MvFileSpec(name, MvFolder::Program).GetPath());
    if (!wxFileExists(path))
        return wxBitmap();
    // Silences wxWidgets' own error messages until return; a picture that cannot be read just
    // yields an invalid bitmap.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return wxBitmap();
    image.SetMaskColour(255, 255, 255);
    image.SetMask(true);
    // Normal quality copies pixels without blending, so white areas stay exactly the mask colour.
    const wxSize client = GetClientSize();
    if (client.x > 0 && client.y > 0)
        image.Rescale(client.x, client.y, wxIMAGE_QUALITY_NORMAL);
    return wxBitmap(image, -1);
}

// An empty name keeps the picture already held, while a name that fails to load replaces it with
// an invalid bitmap.
void MvwxProofResultPanel::LoadImages(const MvString& okName, const MvString& notOkName)
{
    if (!okName.IsEmpty())
        mOkBitmap = LoadImage(okName);
    if (!notOkName.IsEmpty())
        mNotOkBitmap = LoadImage(notOkName);
}

void MvwxProofResultPanel::FitLetterFont()
{
    wxClientDC dc(this);
    if (!dc.IsOk())
        return;
    const wxSize client = GetClientSize();
    wxFont font = GetFont();
    // An area too small even for 10 points, such as an empty one, ends the loop at once and leaves
    // 10.
    int size = kMinLetterSize;
    for (; size < kMaxLetterSize; ++size) {
        font.SetPointSize(size);
        dc.SetFont(font);
        bool fits = true;
        for (const char* letter : kGradeLetters) {
            const wxSize extent = dc.GetTextExtent(letter);
            fits = fits && extent.x < client.x && extent.y < client.y;
        }
        if (!fits)
            break;
    }
    mLetterSize = size;
    mLetterScale = kLetterScale;
}

void MvwxProofResultPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // The base call comes first because the fit measures the new client size.
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    FitLetterFont();
}

// The font must already be selected into dc, since the extent depends on it. A 28 pixel wide text
// in a 40 pixel client starts at x = 6.
void MvwxProofResultPanel::DrawCentred(wxDC& dc, const wxString& text) const
{
    const wxSize client = GetClientSize();
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, (client.x - extent.x) / 2, (client.y - extent.y) / 2);
}

void MvwxProofResultPanel::Draw(wxDC& dc) const
{
    if (mState == kNoValue) {
        wxFont font = GetFont();
        font.SetNumericWeight(kBold);
        dc.SetFont(font);
        dc.SetTextForeground(kNoValueColour);
        DrawCentred(dc, "--");
        return;
    }
    if (IsPsdType(mProofType)) {
        // The range check also protects the colour and letter arrays, which the state indexes
        // directly.
        if (mState >= kGradeA && mState <= kGradeC) {
            // A fitted size of 23 gives (120 * 23 + 50) / 100 = 28 points.
            wxFont font = GetFont();
            // Rounded to the nearest point.
            font.SetPointSize((mLetterScale * mLetterSize + 50) / 100);
            font.SetFamily(wxFONTFAMILY_DEFAULT);
            font.SetWeight(wxFONTWEIGHT_BOLD);
            dc.SetFont(font);
            dc.SetTextForeground(kGradeColours[mState]);
            DrawCentred(dc, kGradeLetters[mState]);
        } else if (mNotOkBitmap.IsOk()) {
            dc.DrawBitmap(mNotOkBitmap, 0, 0, true); // an ungraded row
        }
        // Must not fall through to the ISO part, where grade A, being 0, would draw the not-OK
        // picture.
        return;
    }
    // An ISO row not yet evaluated shows no mark: no pass before any result.
    if (mState == kUndetermined || !mOkBitmap.IsOk() || !mNotOkBitmap.IsOk())
        return;
    dc.DrawBitmap(mState == kFailed ? mNotOkBitmap : mOkBitmap, 0, 0, true);
}

void MvwxProofResultPanel::OnPaint(wxPaintEvent& /*event*/)
{
    // A paint handler has to create this DC even when nothing is drawn, or Windows keeps sending
    // paint events.
    wxPaintDC dc(this);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    dc.Clear();
    Draw(dc);
}
