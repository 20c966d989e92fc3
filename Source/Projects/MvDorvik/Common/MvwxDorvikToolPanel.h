#pragma once

// The main window's column of tool buttons under four section headers, with a
// "Preferences" link in its footer. Clicks travel up to the owner as wxEVT_BUTTON (the
// tool's button id) and wxEVT_HYPERLINK (MvDkToolPanelPreferences).
#include <cstdint>
#include <functional>

#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/string.h>

#include "MvCore/MvString.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

class wxSizer;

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
    {1, MvDkAutoButton, "automatic.png", MvDkAutoCaption, "AutoLbl", MvDkAuto},
    {2, MvDkCustomChartButton, "chart.png", MvDkCustomChartCaption, "CustomChartLbl", MvDkCustomChart},
    {2, MvDkExportChartButton, "export.png", MvDkExportChartCaption, "ExportChartLbl", MvDkExportChart},
    {2, MvDkMeasureButton, "measure.png", MvDkMeasureCaption, "MeasureLbl", MvDorvikMeasure},
    {2, MvDkReportButton, "report.png", MvDkReportCaption, "ReportLbl", MvDkReport},
    {2, MvDkEmbedCxFButton, "embedCxF.png", MvDkEmbedCxFCaption, "EmbedCxFLbl", MvDkEmbedCxFX4},
    {3, MvDkRedundanciesButton, "redund.png", MvDkRedundanciesCaption, "RedundanciesLbl", MvDkRedundancies},
    {3, MvDkCorrectionButton, "correct.png", MvDkCorrectionCaption, "CorrectionLbl", MvDkCorrection},
    {3, MvDkSmoothingButton, "smooth.png", MvDkSmoothingCaption, "SmoothingLbl", MvDkSmoothing},
    {3, MvDkWhiteCorrectionButton, "whtcorrect.png", MvDkWhiteCorrectionCaption, "WhiteCorrectionLbl",
        MvDkWhiteCorrection},
    {3, MvDkBrightenerButton, "brt.png", MvDkBrightenerCaption, "BrightenerLbl", MvDkBrightener},
    {3, MvDkToneValueButton, "tv.png", MvDkToneValueCaption, "ToneValueLbl", MvDkToneValue},
    {3, MvDkRescaleButton, "rescale.png", MvDkRescaleCaption, "RescaleLbl", MvDkRescale},
    {3, MvDkEditPrimariesButton, "primary.png", MvDkEditPrimariesCaption, "EditPrimariesLbl",
        MvDkEditPrimaries},
    {3, MvDkEditColorsButton, "editColors.png", MvDkEditColorsCaption, "EditColorsLbl", MvDkColorEditor},
    {4, MvDkAveragingButton, "average.png", MvDkAveragingCaption, "AveragingLbl", MvDkAveraging},
    {4, MvDkLinkButton, "link.png", MvDkLinkCaption, "LinkLbl", MvDkLink},
    {4, MvDkICCTransButton, "icctrans.png", MvDkICCTransCaption, "ICCTransLbl", MvDkICCTrans},
    {4, MvDkCIEConvButton, "cieconv.png", MvDkCIEConvCaption, "CIEConvLbl", MvDkCIEConv},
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
