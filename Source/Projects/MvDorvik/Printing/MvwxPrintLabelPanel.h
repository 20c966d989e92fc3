#pragma once

// The proof dialog's label page: the label preview above "Print Label..." and "Page
// Setup...". It owns the label's printer object and keeps the printer last used for labels
// in the library's window-state store.
#include <memory>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxLabelPreviewPanel;
class MvwxPrinter;
class wxSizer;

class MvwxPrintLabelPanel : public MvwxBasePanel {
public:
    MvwxPrintLabelPanel(wxWindow* parent, uint64_t commId);
    ~MvwxPrintLabelPanel() override;

    void SetResults(const MvString& resultText);
    void SetJobInfo(const MvDataBase& settings);
    void SetProofType(int type);
    void SetOkImage(const MvString& path);
    void SetNotOkImage(const MvString& path);

    void HandleMessage(const MvAppMessage& message) override;
    virtual void OnButton(wxCommandEvent& event);

    MvwxLabelPreviewPanel* GetPreview() const { return mPreview; }
    MvwxPrinter* GetPrinter() const { return mPrinter; }
    const MvString& GetPrinterName() const { return mPrinterName; }

private:
    MvwxPrinter* mPrinter = nullptr; // owned: destroyed with the panel
    MvwxLabelPreviewPanel* mPreview = nullptr;
    MvString mPrinterName;
    wxSizer* mInnerSizer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
