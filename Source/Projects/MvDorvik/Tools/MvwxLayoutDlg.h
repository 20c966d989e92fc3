#pragma once

// The patch layout tool: the columns (width) and rows (height) in which the library lays
// out the open data set's patches. The library reports the patch count and an orientation
// (5545) when the dialog opens; the dialog proposes a pair, keeps the two coupled while
// one is edited so that they always cover every patch, and Start sends {"Width",
// "Height"} with message 5501 and stores them.
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvDataBase;
class wxSpinEvent;

// The proposal for a patch count and orientation: o > 0 gives o rows, o < 0 gives -o
// columns, 0 a near square of isqrt(n) rows; the other side covers every patch.
struct MvPatchLayout {
    int32_t patches = 0; // at least 1
    int32_t columns = 0;
    int32_t rows = 0;

    // From the library's record; a missing count or orientation is 1, counts below 2 are 1.
    static MvPatchLayout Propose(const MvDataBase& record);
    static MvPatchLayout Propose(int64_t count, int64_t orientation);
    // ceil(a / b) for a >= 0 and b >= 1, in 64 bits so a + b - 1 cannot wrap.
    static int32_t CeilDiv(int64_t a, int64_t b);
    // The largest h with h * h <= n, exact in integers.
    static int32_t SquareRoot(int64_t n);
};

class MvwxLayoutDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "LayoutDlgTitle";
    static constexpr const char* kHelpTopic = "LayoutHelp";

    MvwxLayoutDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start sends the pair and closes; every other button closes without it.
    virtual void OnButton(wxCommandEvent& event);
    // A value change of the width or height spin: the other side follows.
    virtual void OnSizeChanged(wxSpinEvent& event);
    // 5545: the layout answer; the rest goes to the base.
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    int32_t PatchTotal = 0;
    int32_t ColumnCount = 0;
    int32_t RowCount = 0;

private:
    // The spin shows value; its range reaches the patch count, so a coupled value is
    // never cut off and Start sends a pair that covers every patch.
    void ShowInSpin(int id, int32_t value);

    wxDECLARE_EVENT_TABLE();
};
