#pragma once

// The proof evaluation tool: the open data set is evaluated against a reference data set
// or a reference profile with one of four methods. Every change of reference or method
// sends the settings record with 5519 and the library answers with a result record,
// which the result page shows; the job page collects the report's job information and
// saves the report; the label page shows the proof label. The settings record and the
// reference mode are stored on every close and on saving the report.
#include <wx/panel.h>

#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Printing/MvwxPrintLabelPanel.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class wxActivateEvent;
class wxBookCtrlBase;
class wxFocusEvent;
class wxKeyEvent;
class wxSizer;
class wxStaticText;

// A notebook page of the dialog.
class MvwxProofPage : public wxPanel {
public:
    explicit MvwxProofPage(wxWindow* parent);
};

// The label page's panel. The proof label itself is not drawn yet: the panel only keeps
// what the dialog last gave it.
class MvwxProofDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "ProofEvalTitle";
    static constexpr const char* kHelpTopic = "ProofHelp";
    static constexpr const char* kSettingsKey = "DorvikProofReport";
    static constexpr const char* kRefTypeKey = "DorvikProofReport/RefType";
    static constexpr const char* kOkImage = "ok.tif";
    static constexpr const char* kNotOkImage = "notok.tif";
    static constexpr const char* kQualityImage = "quality_pane_bg.tif";
    static constexpr int kQualityReference = 100; // the bar's full scale
    // The proof types of the four methods, in the method choice's order.
    static constexpr int kProofTypes[4] = {1, 3, 6, 7};

    MvwxProofDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxProofDlg() override;

    // ---- Virtual operations, in slot order ----
    virtual void OnCommand(wxCommandEvent& event);
    // Fills the result table from a result record; an empty text changes nothing.
    virtual void ShowResults(const MvString& text);
    // The measurement condition and calibration date rows of the job page.
    virtual void ShowJobRows();
    // The selected entry of control id (10571 or 10573) becomes the reference, when list
    // holds it; then an evaluation is asked for.
    virtual void SelectReference(int id, const MvArray<MvFileSpec>& list);
    virtual void LoadSettings(const MvDataBase& settings);
    virtual void LoadSettingsText(const MvString& text);
    virtual MvDataBase GetSettings();
    virtual MvString GetSettingsText();
    // 1, 3, 6 or 7 by the selected method; -1 when none is selected.
    virtual int GetProofType();
    virtual void BindJobField(wxWindow* window);
    virtual void BindJobFields(wxSizer* sizer);
    virtual void OnJobFieldKillFocus(wxFocusEvent& event);
    virtual void OnActivate(wxActivateEvent& event);
    // Escape closes the window as its close box does: it has no Cancel button to press.
    void OnCharHook(wxKeyEvent& event);

    // ---- Comm side ----
    void HandleMessage(const MvAppMessage& message) override;
    // Stores the settings and the reference mode, then closes.
    void Cancel() override;
    void ShowHelp(const MvString& topic) override;

    const MvArray<MvFileSpec>& GetProfiles() const { return mProfiles; }
    const MvArray<MvFileSpec>& GetReferenceDataSets() const { return mReferenceDataSets; }
    const MvFileSpec& GetReference() const { return mReference; }
    const MvString& GetProfileName() const { return mProfileName; }
    const MvString& GetReferenceDataName() const { return mReferenceDataName; }
    wxBookCtrlBase* GetNotebook() const { return mNotebook; }
    MvwxProofPage* GetPage(int index) const { return mPages[index]; }
    MvwxPrintLabelPanel* GetLabelPanel() const { return mLabelPanel; }

private:
    bool IsDataMode();
    void SendEvaluation(uint64_t param, const MvString& text);
    void StoreSettings(const MvDataBase& settings);
    void RelayoutPages();
    void ChooseDataMode();
    void ChooseProfileMode();
    void RemoveMethod(int type);
    void AddProfile(const MvString& text);

    MvArray<MvFileSpec> mProfiles;
    MvArray<MvFileSpec> mReferenceDataSets;
    MvFileSpec mReference;
    MvString mProfileName;
    MvString mReferenceDataName;
    wxBookCtrlBase* mNotebook = nullptr;
    wxStaticText* mInfoText = nullptr;
    MvwxPrintLabelPanel* mLabelPanel = nullptr;
    MvwxProofPage* mPages[3] = {nullptr, nullptr, nullptr};

    wxDECLARE_EVENT_TABLE();
};
