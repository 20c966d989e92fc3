#pragma once

// The modal overview of the measurements that the application library holds: the rows
// come from the library, the user chooses some of them and every action is a message
// that carries the identifiers of the chosen rows.
#include <cstdint>

#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxGridCheckboxCtrl;
class wxGridEvent;
class wxHyperlinkEvent;
class wxSizer;

// Bits of the option word, fixed at construction.
namespace MvScExport {
constexpr uint32_t kDeleteButton = 0x001;
constexpr uint32_t kExportButton = 0x002;
constexpr uint32_t kCloseButton = 0x008;
constexpr uint32_t kCheckBoxes = 0x010; // choose by check box, else by grid selection
constexpr uint32_t kActionChoice = 0x020;
constexpr uint32_t kListImported = 0x040;
constexpr uint32_t kListSaved = 0x080;
constexpr uint32_t kAverageBox = 0x100;
constexpr uint32_t kTransmitLabel = 0x200;
constexpr uint32_t kTransmitAndQuit = 0x400;
constexpr uint32_t kListAll = 0x800;
// What the measuring controller passes; it adds kTransmitAndQuit and kListAll by case.
constexpr uint32_t kControllerOptions = 0x229;
} // namespace MvScExport

// One entry text of the library: up to seven lines, the missing ones empty.
struct MvScanletEntry {
    MvString label; // line 0: the identifier
    MvString date; // line 1 written back in the date's text form; now when missing
    MvString description; // parts A, B with ", " and D, C, each on its own line
    MvString state; // line 6

    static MvScanletEntry Parse(const MvString& text);
};

// The identifier of a row label; false for a label that is not a decimal integer, whose
// row is never chosen.
bool MvScanletReadEntryId(const MvString& label, int32_t& id);

class MvwxScanletExportDialog : public MvwxModalDialog {
public:
    MvwxScanletExportDialog(wxWindow* parent, uint64_t commId, const wxString& title, uint32_t options);
    ~MvwxScanletExportDialog() override;

    void HandleMessage(const MvAppMessage& message) override;
    // 2319, then the dialog ends at once; the library is not asked.
    void RequestClose(wxCloseEvent& event) override;

    // One row from an entry text; filter leaves out the states that the options do not list.
    void AddEntry(const MvAppMessage& message, bool filter);
    // The identifiers of the chosen rows in row order, blank-separated.
    MvString GetChosenIds() const;
    void UpdateControls();
    // Column 3 takes the width that the other columns leave.
    void FitContentColumn();

    uint32_t GetOptions() const { return mOptions; }
    MvwxGridCheckboxCtrl* GetGrid() const { return mGrid; }
    wxTimer& GetResizeTimer() { return mResizeTimer; }
    // How often the columns were sized to their contents: once per entry outside a
    // burst of entries, once per burst.
    int GetColumnSizings() const { return mColumnSizings; }

private:
    void OnCommandEvent(wxCommandEvent& event);
    void OnLink(wxHyperlinkEvent& event);
    void OnResize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCellClick(wxGridEvent& event);
    void OnCellDoubleClick(wxGridEvent& event);

    void End(int code);
    void Send(int32_t id, uint64_t param, const MvString& text, uint64_t param2 = 0);
    void SetColumnWidths();
    void SizeColumns();
    // Entries that arrive in a row are added with the grid frozen and sized once at the
    // end: when the request that asked for them returns, or at the next idle time.
    void BeginBurst();
    void EndBurst();
    // The identifier of the row's column 1 when it is a number.
    bool RowId(int row, int32_t& id) const;

    uint32_t mOptions;
    MvwxGridCheckboxCtrl* mGrid = nullptr;
    wxSizer* mSavePathRow = nullptr;
    wxSizer* mInfoRow = nullptr;
    wxTimer mResizeTimer;
    bool mBurst = false;
    int mColumnSizings = 0;
};
