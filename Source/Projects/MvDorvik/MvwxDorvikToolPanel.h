#pragma once

// The main window's column of tool buttons under four section headers, with a
// "Preferences" link in its footer. Clicks travel up to the owner as wxEVT_BUTTON (the
// tool's button id) and wxEVT_HYPERLINK (kIdToolPanelPreferences).
#include <cstdint>
#include <functional>

#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/string.h>

#include "MvCore/MvString.h"

class wxSizer;

constexpr int kIdToolPanel = 10323;  // the panel in the main window
constexpr int kIdToolHeader1 = 10335;
constexpr int kIdToolHeader2 = 10337;
constexpr int kIdToolHeader3 = 10347;
constexpr int kIdToolHeader4 = 10365;
constexpr int kIdToolFooter = 10374;
constexpr int kIdToolShadow = 10375;
constexpr int kIdToolPanelPreferences = 10204;
constexpr int kToolButtonSide = 43;

// One tool: its section (1 to 4), button, picture file, caption and the number under
// which the main window knows it (dispatch, launcher and the enabling message 18).
struct DorvikTool {
    int section;
    int buttonId;
    const char* picture;
    int captionId;
    const char* captionKey;
    int command;
};

// In layout order.
inline constexpr DorvikTool kDorvikTools[] = {
    {1, 10336, "automatic.png", 10100, "AutoLbl", 5500},
    {2, 10201, "chart.png", 10338, "CustomChartLbl", 5506},
    {2, 10339, "export.png", 10340, "ExportChartLbl", 5509},
    {2, 10341, "measure.png", 10342, "MeasureLbl", 2008},
    {2, 10343, "report.png", 10344, "ReportLbl", 5518},
    {2, 10345, "embedCxF.png", 10346, "EmbedCxFLbl", 5517},
    {3, 10348, "redund.png", 10349, "RedundanciesLbl", 5521},
    {3, 10350, "correct.png", 10351, "CorrectionLbl", 5522},
    {3, 10352, "smooth.png", 10353, "SmoothingLbl", 5523},
    {3, 10354, "whtcorrect.png", 10355, "WhiteCorrectionLbl", 5524},
    {3, 10356, "brt.png", 10142, "BrightenerLbl", 5525},
    {3, 10357, "tv.png", 10358, "ToneValueLbl", 5526},
    {3, 10359, "rescale.png", 10360, "RescaleLbl", 5527},
    {3, 10361, "primary.png", 10362, "EditPrimariesLbl", 5530},
    {3, 10363, "editColors.png", 10364, "EditColorsLbl", 5531},
    {4, 10366, "average.png", 10367, "AveragingLbl", 5533},
    {4, 10368, "link.png", 10369, "LinkLbl", 5534},
    {4, 10370, "icctrans.png", 10371, "ICCTransLbl", 5536},
    {4, 10372, "cieconv.png", 10373, "CIEConvLbl", 5537},
};

// The tool of a command number; null when none has it.
const DorvikTool* FindDorvikToolByCommand(int command);

class MvwxDorvikToolPanel : public wxPanel {
public:
    MvwxDorvikToolPanel(wxWindow* parent, wxWindowID id);

private:
    void BuildFooter();
    void LocalizeCaptions();
    void FitToContent();
};

// The tool buttons and captions as children of parent, arranged with the headers, the
// footer and the shadow strip, which must exist already. setSizer gives the root sizer
// to parent; callFit as well makes its size hints parent's.
wxSizer* DorvikToolPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// The size of a caption whose text has a line break: the part after the later of the
// first CR and the first LF, unless the part before it has more UTF-8 bytes, measured,
// at twice its height. (-1, -1) for a text without a break.
wxSize DorvikCaptionSize(const MvString& text, const std::function<wxSize(const wxString&)>& measure);
