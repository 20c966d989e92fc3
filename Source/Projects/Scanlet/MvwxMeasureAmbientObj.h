#pragma once

// The ambient-light page of the measuring notebook: the values the library reports for a
// measurement of the room's light, and its "Measure" button (message 10452). Not a
// window; the controller owns it, hands it the page's events and the library's messages.
#include "MvwxClasses/Foundation/MvCommObject.h"

class wxButton;
class wxCommandEvent;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The page's layout into parent (its sizer replaced); returns the top sizer and leaves
// the page column's and the info text's sizers in the two pointers below.
wxSizer* AmbientLightPanelFunc(wxWindow* parent, bool callFit = true);
extern wxSizer* gAmbientPageSizer;
extern wxSizer* gAmbientInfoSizer;

class MvwxMeasureAmbientObj : public MvCommObject {
public:
    enum : int {
        kInfo = 11017, kLuxLabel, kLux, kLuxQualityLabel, kLuxQuality, kKelvinLabel, kKelvin,
        kKelvinQualityLabel, kKelvinQuality, kSpectralLabel, kSpectral, kXYZLabel, kXYZ, kTransmit, kMeasure
    };

    MvwxMeasureAmbientObj() : MvCommObject(0, true) { }
    ~MvwxMeasureAmbientObj() override = default;

    // MvErr::PtrInvalid for a null parent, nothing built then.
    void BuildPanel(wxWindow* parent);
    // 10453, 10454, 10456, 10457: the digits of Param when above 0, else the text, else
    // "-"; 10455 and 10458: the text or "-".
    void HandleMessage(const MvAppMessage& message) override;
    // 11031 sends 10452 with the current comm id.
    void OnButton(wxCommandEvent& event);

    wxWindow* parentWindow = nullptr;
    wxSizer* pageSizer = nullptr;
    wxSizer* infoSizer = nullptr;
    wxTextCtrl* luxValue = nullptr;
    wxTextCtrl* luxQualityValue = nullptr;
    wxTextCtrl* kelvinValue = nullptr;
    wxTextCtrl* kelvinQualityValue = nullptr;
    wxTextCtrl* spectralValue = nullptr;
    wxTextCtrl* xyzValue = nullptr;
    wxStaticText* infoText = nullptr;
    wxStaticText* luxLabel = nullptr;
    wxStaticText* luxQualityLabel = nullptr;
    wxStaticText* kelvinLabel = nullptr;
    wxStaticText* kelvinQualityLabel = nullptr;
    wxStaticText* spectralLabel = nullptr;
    wxStaticText* xyzLabel = nullptr;
    wxButton* measureButton = nullptr;
};
