#include "Projects/MvDorvik/Common/MvwxFittedLabel.h"

#include <wx/dcclient.h>
#include <wx/window.h>

namespace {
const wxString kEllipsis = "...";
} // namespace

void MvwxSetFittedLabel(wxWindow* window, const wxString& text)
{
    if (!window)
        return;
    const int available = window->GetEffectiveMinSize().GetWidth();
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    if (dc.GetTextExtent(text).GetWidth() <= available) {
        window->SetLabel(text);
        return;
    }
    // Widths of the leading parts, then the longest part that leaves room for the
    // ellipsis; measured again whole, since the pieces need not add up exactly.
    wxArrayInt widths;
    dc.GetPartialTextExtents(text, widths);
    const int room = available - dc.GetTextExtent(kEllipsis).GetWidth();
    size_t count = widths.size();
    while (count > 0 && widths[count - 1] > room)
        --count;
    while (count > 0 && dc.GetTextExtent(text.Left(count) + kEllipsis).GetWidth() > available)
        --count;
    window->SetLabel(text.Left(count) + kEllipsis);
}
