#pragma once

// The spectrum window of the data view: the spectrum of one patch from 380 to 730 nm
// (relative spectral power) drawn over a wavelength strip by its graph pane.
#include <functional>

#include "MvCore/MvString.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxGraphPane;
class wxSizer;

class MvwxMiniSpectrumDlg : public MvwxModalDialog {
public:
    static constexpr const char* kClassName = "MvwxMiniSpectrumDlg";

    // Modeless and shown; the data view keeps a reference, never ownership.
    MvwxMiniSpectrumDlg(wxWindow* parent, uint64_t commId);
    ~MvwxMiniSpectrumDlg() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    // 4691: the spectrum of a patch; everything else as the dialog base handles it.
    void HandleMessage(const MvAppMessage& message) override;
    // The close box: 1101 to the library, then the dialog goes.
    void RequestClose(wxCloseEvent& event) override;
    // Opens "HelpPrefix" + "SpectrumHelp" + "HelpPostfix" when that is a web or file
    // address.
    virtual void ShowHelp(const MvString& topic);

    // The plot of the stored spectrum as graph-pane commands; nothing without a pane.
    void DrawSpectrum();

    const MvString& GetSpectrumText() const { return mSpectrum; }
    const MvString& GetPatchIdText() const { return mPatchId; }
    int GetPatchIndex() const { return mPatchIndex; }
    MvwxGraphPane* GetGraphPane() const { return mGraph; }

protected:
    virtual void OnDialogCommand(wxCommandEvent& event);
    virtual void OnHelpCommand(wxCommandEvent& event);
    void OnScaleOption(wxCommandEvent& event);

private:
    void CloseAndDestroy();

    MvwxGraphPane* mGraph = nullptr;
    MvString mSpectrum;
    MvString mPatchId;
    int32_t mPatchIndex = -1;

    wxDECLARE_EVENT_TABLE();
};

// The dialog's controls: the graph pane over the scale option and the help button.
wxSizer* MiniSpectrumDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
