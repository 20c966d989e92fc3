#pragma once

// The embedding of CxF/X-4 spot colour data into a PDF: the user picks a PDF (or drops
// one), the library reports its spot colours (5615), the list shows whether each carries
// CxF data and whether it will be embedded, and Start asks for the target and sends
// {"NeedsReplaceExisting", "ReplaceExisting", "SrcFile", "DstFile"} with message 5517.
#include <memory>

#include <wx/colour.h>

#include "MvData/MvDataBase.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxDorvikInfoPanel;
class wxImageList;

class MvwxEmbedCxFX4Dlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "EmbedCxF_X-4Title";
    static constexpr const char* kHelpTopic = "EmbedCxFX4Help";
    static constexpr int kColumnWidth = 200;
    static constexpr int kSwatchSide = 16;

    MvwxEmbedCxFX4Dlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxEmbedCxFX4Dlg() override;

    // Start, Cancel, "Select..." and the replace box.
    virtual void OnCommand(wxCommandEvent& event);
    // 5615 {Param 0}: the source; {Param 1}: the PDF report. The rest goes to the base.
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    int GetSpotInkCount() const;
    bool HasCxF(int index) const;
    bool CanEmbedCxF(int index) const;
    // "%d/RGB", each component clamped to 0 to 255; white without three numbers.
    wxColour GetSpotInkColour(int index) const;
    // Yes when the colour can take CxF data and has none, or the replace box is ticked.
    bool WillEmbed(int index) const;
    // Start while some colour will be embedded; the replace box while some colour can
    // take CxF data and has it; both disabled without an output intent.
    void UpdateButtons();

    MvwxDorvikInfoPanel* InfoPanel = nullptr; // 10521
    MvFileSpec SourceFile;
    MvDataBase PdfInfo;
    std::unique_ptr<wxImageList> Images; // the rows' swatches; the list does not own it

private:
    void ShowReport(const MvString& text);
    void RefreshEmbedColumn();
    void SelectSource();
    void Start();
    bool HasOutputIntent() const { return PdfInfo.GetBool("HasOI", false); }

    wxDECLARE_EVENT_TABLE();
};
