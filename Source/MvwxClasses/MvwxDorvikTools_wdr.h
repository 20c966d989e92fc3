#pragma once

// Generated-style layouts of the data editor's tool dialogs, and the pieces they all
// share: info text, separator line, progress gauge and the row of Start, Cancel and help.
// A layout function takes (parent, call fit, set sizer) and returns the top sizer; the
// custom panels a dialog creates before its layout are looked up by id and placed.
#include "MvCore/MvDefs.h"

class wxBitmap;
class wxGauge;
class wxSizer;
class wxStaticText;
class wxWindow;

// ---- Shared pieces ------------------------------------------------------------------
constexpr int ID_TOOL_START = 5100; // labelled "Start" by the dialog's localisation
constexpr int ID_TOOL_CANCEL = 5101;
constexpr int ID_TOOL_HELP = 5009; // also the F1 command
constexpr int ID_TOOL_SEPARATOR = 10102; // every separator line
constexpr int kToolInfoWidth = 500;
constexpr int kToolGaugeRange = 1000;
constexpr int kToolHelpSide = 24;
constexpr const char* kToolHelpPicture = "HelpBtn.png";

// The info text: the key as caption, 500 pixels wide, never resized to its text.
MV_EXPORT wxStaticText* MvwxToolInfoText(wxWindow* parent, int id, const char* key);
// A horizontal line 10102, stretched across the sizer.
MV_EXPORT void MvwxAddToolSeparator(wxSizer* sizer, wxWindow* parent);
// A smooth horizontal gauge of range 1000, 100 pixels wide at least.
MV_EXPORT wxGauge* MvwxToolGauge(wxWindow* parent, int id);
// The button row: leading (the gauge, or null for an empty stretch) takes the free width,
// then the standard row of Start 5100 (the default button) and Cancel 5101 with the
// toolkit's stock captions, then the 24 x 24 help button with the program's picture.
MV_EXPORT wxSizer* MvwxToolButtonRow(wxWindow* parent, wxWindow* leading);
// Adds the child window id of parent to sizer. A missing child raises the toolkit's
// assertion naming function and id, and the layout goes on without it (false).
MV_EXPORT bool MvwxPlaceToolChild(
    wxSizer* sizer, wxWindow* parent, int id, const char* function, int proportion, int flags, int border);

// ---- Automatic processing -------------------------------------------------------------
constexpr int ID_AUTO_INFO = 10100;
constexpr int ID_AUTO_STATUS = 10101;
constexpr int ID_AUTO_GAUGE = 10103;

// Info, an empty status line, separator, the gauge row.
MV_EXPORT wxSizer* AutoDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Averaging ----------------------------------------------------------------------
constexpr int ID_AVERAGE_INFO = 10104;
constexpr int ID_AVERAGE_METHODS = 10105; // the method panel, made before the layout
constexpr int ID_AVERAGE_REDUNDANCIES = 10106;
constexpr int ID_AVERAGE_METHOD_INFO = 10107;
constexpr int ID_AVERAGE_AUTOMATIC = 10108; // methods 0 to 3 in id order
constexpr int ID_AVERAGE_ARITHMETIC = 10109;
constexpr int ID_AVERAGE_MEDIAN = 10110;
constexpr int ID_AVERAGE_WEIGHTED = 10111;

// Info, separator, the method panel, the redundancy check box (checked), separator, the
// button row.
MV_EXPORT wxSizer* AverageDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The method panel's group: its info text and the four radio buttons, automatic selected.
MV_EXPORT wxSizer* AverageMethodPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Black correction ---------------------------------------------------------------
constexpr int ID_MERGE_INFO = 10382;
constexpr int ID_MERGE_GRAY = 10383;
constexpr int ID_MERGE_NEUTRAL = 10384;
constexpr int ID_MERGE_PERFECT = 10385;
constexpr int ID_MERGE_GAUGE = 10386;

// Info, separator, the three unchecked check boxes, separator, the gauge row.
MV_EXPORT wxSizer* MergeDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- White and black correction -------------------------------------------------------
constexpr int ID_WHITE_INFO = 10107;
constexpr int ID_WHITE_METHOD_LABEL = 10112;
constexpr int ID_WHITE_METHOD = 10113;
constexpr int ID_WHITE_MODEL_LABEL = 10114;
constexpr int ID_WHITE_MODEL = 10115; // "LCh", "Lab"
constexpr int ID_WHITE_PANEL = 10116; // the two point panels, made before the layout
constexpr int ID_BLACK_PANEL = 10117;
constexpr int ID_WHITE_RESET = 10118;
// Inside each point panel.
constexpr int ID_BW_EDITED_TITLE = 10119;
constexpr int ID_BW_PIPETTE = 10129; // made by the edited panel before its layout
constexpr int ID_BW_VALUE = 10130;
constexpr int ID_BW_ORIGINAL_TITLE = 10131;
constexpr int ID_BW_PATCHES = 10138;
constexpr int ID_BW_ORIGINAL = 10139;
constexpr int ID_BW_DIVIDER = 10140;
constexpr int ID_BW_EDITED = 10141;
constexpr int ID_BW_ISO_INFO = 10499; // the black panel's info line
constexpr int kBwChannels = 3;
constexpr int ID_BW_ORIGINAL_NAMES[kBwChannels] = {10132, 10134, 10136};
constexpr int ID_BW_ORIGINAL_VALUES[kBwChannels] = {10133, 10135, 10137};
constexpr int ID_BW_EDITED_NAMES[kBwChannels] = {10120, 10123, 10126};
constexpr int ID_BW_SLIDERS[kBwChannels] = {10121, 10124, 10127};
constexpr int ID_BW_EDITED_VALUES[kBwChannels] = {10122, 10125, 10128};
constexpr int kBwPatchSide = 100;
constexpr int kBwPipetteSide = 22;

// Info, separator, the method and colour model row, the white and the black panel,
// separator, the button row with Reset.
MV_EXPORT wxSizer* BlackWhiteDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The point panel's group around its original panel, a vertical line and its edited panel.
MV_EXPORT wxSizer* BlackWhitePanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Title, the channel names and values beside the 100 x 100 comparison patch view.
MV_EXPORT wxSizer* BlackWhiteOriginalPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Title, a row per channel (name, slider 0 to 100 at 50, value), the pipette and the
// value field.
MV_EXPORT wxSizer* BlackWhiteEditedPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Optical brightener ---------------------------------------------------------------
constexpr int ID_BRIGHTENER_INFO = 10142;
constexpr int ID_BRIGHTENER_FACTOR_LABEL = 10107;
constexpr int ID_BRIGHTENER_SLIDER = 10143;
constexpr int ID_BRIGHTENER_GAUGE = 10144;

// Info, separator, the amount slider (0 to 100 at 50, showing its value), separator, the
// gauge row.
MV_EXPORT wxSizer* BrightenerDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- CIE conversion -------------------------------------------------------------------
constexpr int ID_CIE_INFO = 10145;
constexpr int ID_CIE_ILLUMINATION_LABEL = 10146;
constexpr int ID_CIE_ILLUMINANT = 10147;
constexpr int ID_CIE_VALUE = 10148; // Enter sends an event, Tab stays in the field
constexpr int ID_CIE_OBSERVER_LABEL = 10149;
constexpr int ID_CIE_TWO_DEGREES = 10150;
constexpr int ID_CIE_TEN_DEGREES = 10151;
constexpr int kCieInfoWidth = 400;
constexpr int kCieIlluminantCount = 9;
// The illuminant choice's entries, in order; entry 4 is a separator.
constexpr const char* kCieIlluminants[kCieIlluminantCount]
    = {"Default (D50)", "D65", "A", "Equal Energy Spectrum", "------------", "Kelvin", "XYZ",
        "Emission (Open File...)", "Emission (Measure...)"};

// Info, separator, the illuminant choice with its value field and the observer radio
// buttons, separator, the button row.
MV_EXPORT wxSizer* CIEConversionDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- ICC transformation -------------------------------------------------------------
constexpr int ID_ICC_INFO = 10295;
constexpr int ID_ICC_FROM_LAB = 10680;
constexpr int ID_ICC_FROM_LAB_TEXT = 10681;
constexpr int ID_ICC_FROM_LAB_INTENT = 10682;
constexpr int ID_ICC_ACTIVE0 = 10683;
constexpr int ID_ICC_PROFILE0 = 10684; // filtered combo box
constexpr int ID_ICC_INTENT0 = 10685;
constexpr int ID_ICC_ACTIVE1 = 10686;
constexpr int ID_ICC_PROFILE1 = 10687;
constexpr int ID_ICC_INTENT1 = 10688;
constexpr int ID_ICC_TO_LAB = 10689;
constexpr int ID_ICC_TO_LAB_TEXT = 10690;
constexpr int ID_ICC_SPACE_CHANGE = 10691;
constexpr int ID_ICC_INFO_PANEL = 10305; // the info panel, made before the layout
constexpr int ID_ICC_GAUGE = 10306;

// Info, separator, the grid of the four steps (check box and caption or profile box left,
// the intent choice with its first four entries right), the colour-space line, the info
// panel, separator, the gauge row.
MV_EXPORT wxSizer* ICCDlg3Func(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Tone value ---------------------------------------------------------------------
constexpr int ID_TV_INFO = 10358;
constexpr int ID_TV_REFERENCE = 10468;
constexpr int ID_TV_PROFILE = 10469; // filtered combo box
constexpr int ID_TV_AIM = 10470;
constexpr int ID_TV_AIM_CHOICE = 10471;
constexpr int ID_TV_MANUAL = 10472;
constexpr int ID_TV_ROWS = 10473; // the rows panel, made before the layout
constexpr int ID_TV_GRAPH = 10474; // the graph pane, made before the layout
constexpr int ID_TV_PROTECT_TEXT = 10475;
constexpr int ID_TV_PROTECT = 10476;
constexpr int ID_TV_SAVE_ACV = 10477;
constexpr int ID_TV_SAVE_XML = 10478;
constexpr int ID_TV_GAUGE = 10479;
// The controls of a curve row.
constexpr int ID_TV_ROW_CURVE = 10480;
constexpr int ID_TV_ROW_PENCIL = 10357;
constexpr int ID_TV_ROW_TRASH = 10481; // made by the row before its layout

// Info, separator, the options with the profile box, the aim choice and the rows left,
// the graph right, separator, the lights slider and the two save boxes, separator, the
// gauge row.
MV_EXPORT wxSizer* ToneValueDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// One curve row: the choice (one item "Custom"), the pencil and the trash button.
MV_EXPORT wxSizer* ToneValuePanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Custom tone value --------------------------------------------------------------
constexpr int ID_CTV_GRAPH = 10204;
constexpr int ID_CTV_GRID = 10205;
constexpr int ID_CTV_ADD = 10206;
constexpr int ID_CTV_DELETE = 10207;
constexpr int ID_CTV_SMOOTH = 10208;
constexpr int ID_CTV_SAVE = 10209;

// The graph and the point table side by side, the row of Add, Delete, Smooth and
// "Save as...", separator, the button row.
MV_EXPORT wxSizer* CustomToneValueDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Export chart ---------------------------------------------------------------------
constexpr int ID_EC_INFO = 10234;
constexpr int ID_EC_PRESETS_LABEL = 10235;
constexpr int ID_EC_PRESETS = 10236;
// The preset buttons, the lock toggle, the info lines and the preview panel are made
// before the layout.
constexpr int ID_EC_SAVE_PRESET = 10237;
constexpr int ID_EC_DELETE_PRESET = 10238;
constexpr int ID_EC_CLEANUP_PRESETS = 10239;
constexpr int ID_EC_CHART_WIDTH_LABEL = 10240;
constexpr int ID_EC_CHART_WIDTH = 10241;
constexpr int ID_EC_CHART_WIDTH_UNIT = 10242;
constexpr int ID_EC_CHART_HEIGHT_LABEL = 10243;
constexpr int ID_EC_CHART_HEIGHT = 10244;
constexpr int ID_EC_CHART_HEIGHT_UNIT = 10245;
constexpr int ID_EC_CHART_INFO = 10246;
constexpr int ID_EC_PATCH_WIDTH_LABEL = 10247;
constexpr int ID_EC_PATCH_WIDTH = 10248;
constexpr int ID_EC_PATCH_WIDTH_UNIT = 10249;
constexpr int ID_EC_PATCH_HEIGHT_LABEL = 10250;
constexpr int ID_EC_PATCH_HEIGHT = 10251;
constexpr int ID_EC_PATCH_HEIGHT_UNIT = 10252;
constexpr int ID_EC_GAP_LABEL = 10253;
constexpr int ID_EC_GAP = 10254; // "Auto", "0.5", "1.0", "2.0", "None"
constexpr int ID_EC_GAP_UNIT = 10255;
constexpr int ID_EC_VGAPS_LABEL = 10256;
constexpr int ID_EC_VGAPS = 10257;
constexpr int ID_EC_DIST_LABEL = 10258;
constexpr int ID_EC_DIST = 10259; // "Normal", "Randomize", "Sorted"
constexpr int ID_EC_PATCH_INFO = 10260;
// Label, field and unit of each margin, in steps of three.
constexpr int ID_EC_LEFT_MARGIN_LABEL = 10261;
constexpr int ID_EC_LEFT_MARGIN = 10262;
constexpr int ID_EC_TOP_MARGIN_LABEL = 10264;
constexpr int ID_EC_TOP_MARGIN = 10265;
constexpr int ID_EC_BOTTOM_MARGIN_LABEL = 10267;
constexpr int ID_EC_BOTTOM_MARGIN = 10268;
constexpr int ID_EC_RIGHT_MARGIN_LABEL = 10270;
constexpr int ID_EC_RIGHT_MARGIN = 10271;
constexpr int ID_EC_MARGIN_INFO = 10273;
constexpr int ID_EC_INK_LABEL = 10274;
constexpr int ID_EC_INK_LIMIT = 10275; // 0 to 400 at 200
constexpr int ID_EC_INK_LOCK = 10276;
constexpr int ID_EC_CHART2PAGE_LABEL = 10277;
constexpr int ID_EC_CHART2PAGE = 10278;
constexpr int ID_EC_LABELS_LABEL = 10279;
constexpr int ID_EC_LABELS = 10280;
constexpr int ID_EC_AUTOPOS_LABEL = 10281;
constexpr int ID_EC_AUTOPOS = 10282; // "AutoPosNone", "AutoPosBarbieri", "AutoPosiSis"
constexpr int ID_EC_CONTROL_PATCHES_LABEL = 10283;
constexpr int ID_EC_CONTROL_PATCHES = 10284;
constexpr int ID_EC_OPTIONS_INFO = 10285;
constexpr int ID_EC_PREVIEW = 10286;
constexpr int ID_EC_PREVIOUS = 10287;
constexpr int ID_EC_PAGE = 10288;
constexpr int ID_EC_NEXT = 10289;
constexpr int ID_EC_BOTTOM_INFO = 10290;
constexpr int ID_EC_CLOSE = 5001;
constexpr int kEcFieldWidth = 80;
constexpr int kEcUnitLabels = 9;
constexpr int ID_EC_UNIT_LABELS[kEcUnitLabels]
    = {10252, 10249, 10245, 10242, 10255, 10263, 10266, 10269, 10272};

// Header, the preset row, the four option boxes beside the preview box, a line and the
// row of the bottom info line, Start, Close and help.
MV_EXPORT wxSizer* ExportChartDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// A PNG picture of the program's folder; empty when it is missing or does not load.
MV_EXPORT wxBitmap MvwxToolPicture(const char* name);

// ---- Proof evaluation -----------------------------------------------------------------
constexpr int ID_PROOF_NOTEBOOK = 10569;
// Results page: reference and method.
constexpr int ID_PROOF_REF_DATA = 10570; // radio: a reference data set
constexpr int ID_PROOF_REF_DATA_CHOICE = 10571;
constexpr int ID_PROOF_REF_PROFILE = 10572; // radio: a reference profile
constexpr int ID_PROOF_REF_PROFILE_COMBO = 10573; // a filtered combo box
constexpr int ID_PROOF_METHOD_LABEL = 10574;
constexpr int ID_PROOF_METHOD = 10575;
// Results page: the table's header, the relative-section row and the summary.
constexpr int ID_PROOF_HEADER_CATEGORY = 10576;
constexpr int ID_PROOF_HEADER_RESULT = 10581;
constexpr int ID_PROOF_REL_LABEL = 10594;
constexpr int ID_PROOF_REL_FIRST_PANEL = 10595; // five empty panels, 10595 to 10599
constexpr int kProofRelPanels = 5;
constexpr int ID_PROOF_SUMMARY_PANEL = 10660; // a result panel, made before the layout
constexpr int ID_PROOF_SUMMARY_TEXT = 10661;
// Job page.
constexpr int ID_PROOF_SAVE_REPORT = 10678;
constexpr int ID_PROOF_SAVE_LABEL = 10679; // hidden by the dialog
// Label page.
constexpr int ID_PROOF_LABEL_PANEL = 10693;

constexpr int kProofCategories = 24; // result categories 0 to 23
constexpr int kProofMethodCount = 4;
constexpr const char* kProofMethods[kProofMethodCount] = {"ISO 12647-7 (Contract Proof)",
    "ISO 12647-8 (Validation Print)", "PSD Evaluation (FOGRA Side by Side)",
    "PSD Evaluation (FOGRA Media Relative)"};
constexpr int kProofQualityWidth = 282;
constexpr int kProofQualityHeight = 16;
constexpr int kProofRowPanelSide = 16;
constexpr int kProofSummaryPanelSide = 32;

// A row of the result table: its label key, the one or two categories it shows and six
// consecutive window ids: name text, quality pane, result text, limit field, delta kind
// text and result panel (the pane and the panel made before the layout).
struct MvProofResultRow {
    const char* key;
    int category;
    int sharedCategory; // -1, or the second category of a shared row
    int firstId;
    const char* deltaKey;
};
enum : int { kProofName, kProofPane, kProofResult, kProofLimit, kProofDelta, kProofPanel, kProofRowControls };
constexpr int kProofRowCount = 12;
// In the table's order; the relative-section row stands between the second and third.
constexpr MvProofResultRow kProofResultRows[kProofRowCount] = {
    {"ProofPaper", 0, -1, 10582, "DeltaE-2000"},
    {"ProofDarkestBlack", 17, -1, 10588, "Delta-L"},
    {"ProofMaximum", 1, -1, 10600, "DeltaE-2000"},
    {"ProofAverage", 2, 3, 10606, "DeltaE-2000"},
    {"Proof95%", 4, 5, 10612, "DeltaE-2000"},
    {"ProofPrimaries Solid", 6, -1, 10618, "DeltaE-2000"},
    {"ProofPrimaries Avg dE", 7, -1, 10624, "DeltaE-2000"},
    {"ProofPrimaries Solid (Tone)", 8, -1, 10630, "Delta-H"},
    {"ProofCMYKRGBMax", 9, -1, 10636, "Delta-H"},
    {"ProofComposite Gray Max dH", 14, -1, 10642, "Delta-Ch"},
    {"ProofComposite Gray Avg dH", 15, -1, 10648, "Delta-Ch"},
    {"ProofSpotColors", 18, -1, 10654, "DeltaE-2000"},
};
// The row showing a category; null for one without a row.
MV_EXPORT const MvProofResultRow* ProofResultRow(int category);
// The quality pane and the result panel of a category; -1 without a row.
MV_EXPORT int ProofQualityPaneId(int category);
MV_EXPORT int ProofResultPanelId(int category);

// The notebook 10569 above the help button.
MV_EXPORT wxSizer* ProofEvalDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The reference and method grid, the result table and the summary row.
MV_EXPORT wxSizer* ProofEvalResultsPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The eight job fields and the two save buttons.
constexpr int kProofJobFieldCount = 8;
struct MvProofJobField {
    const char* label; // the label's key
    int labelId;
    int fieldId;
    const char* key; // in the settings record
};
constexpr MvProofJobField kProofJobFields[kProofJobFieldCount] = {
    {"ProofJob:", 10662, 10663, "ProofJob"},
    {"ProofPrinter:", 10664, 10665, "ProofPrinter"},
    {"ProofSubstrate:", 10666, 10667, "ProofSubstrate"},
    {"ProofPrintCondition:", 10668, 10669, "ProofPrintCondition"},
    {"ProofCreationDate:", 10670, 10671, "ProofCreationDate"},
    {"ProofMeasCondition:", 10672, 10673, "ProofMeasCondition"},
    {"ProofCalibrationDate:", 10674, 10675, "ProofCalibrationDate"},
    {"ProofNotes:", 10676, 10677, "ProofNotes"},
};
MV_EXPORT wxSizer* ProofEvalReportPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Report ---------------------------------------------------------------------------
constexpr int ID_REPORT_INFO = 10107;
constexpr int ID_REPORT_QUALITY = 10434;
constexpr int ID_REPORT_PRINT_STANDARD = 10435;
constexpr int ID_REPORT_STANDARD_LIST = 10436; // a filtered combo box
constexpr int ID_REPORT_FIND_PROFILE = 10437;
constexpr int ID_REPORT_BEST_MATCH = 10438;
constexpr int ID_REPORT_TVI = 10439;
constexpr int ID_REPORT_LIN = 10440;
constexpr int ID_REPORT_G7 = 10441;
constexpr int ID_REPORT_MATCH_COLORS = 10442;
constexpr int ID_REPORT_GAUGE = 10443;

// Info, separator, the quality check, the print standard and best-match rows, the four
// sections, separator, the gauge row.
MV_EXPORT wxSizer* ReportDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Combine, patch layout, patches from image, redundancies, correction, smoothing,
// ---- rescale --------------------------------------------------------------------------
constexpr int ID_COMBINE_INFO = 10152;
constexpr int ID_COMBINE_METHODS = 10153; // the mode panel, made before the layout
constexpr int ID_COMBINE_LINK = 10515; // modes 0 to 2 in id order
constexpr int ID_COMBINE_MERGE_CIE_DCS = 10516;
constexpr int ID_COMBINE_CHANNEL_NAME_MERGE = 10517;

constexpr int ID_LAYOUT_INFO = 10524;
constexpr int ID_LAYOUT_LINE_TOP = 10525;
constexpr int ID_LAYOUT_WIDTH_LABEL = 10526;
constexpr int ID_LAYOUT_WIDTH = 10527;
constexpr int ID_LAYOUT_HEIGHT_LABEL = 10528;
constexpr int ID_LAYOUT_HEIGHT = 10529;
constexpr int ID_LAYOUT_LINE_BOTTOM = 10530;
constexpr int kLayoutInfoWidth = 300;
constexpr int kLayoutSpinMax = 1000; // the layout's range; the dialog widens it to the patch count

constexpr int ID_PI_INFO = 10564;
constexpr int ID_PI_COUNT_LABEL = 10565;
constexpr int ID_PI_COUNT = 10566; // 1 to 10000
constexpr int ID_PI_CORNERS_LABEL = 10567;
constexpr int ID_PI_CORNERS = 10568;
constexpr int kPiCountMax = 10000;

constexpr int ID_REMOVE_INFO = 10431;
constexpr int ID_REMOVE_MODE = 10432; // automatic, arithmetic mean, median, weighted mean
constexpr int ID_REMOVE_DUPLICATES = 10433;
constexpr int kRemoveModeCount = 4;

constexpr int ID_CORRECT_INFO = 10154;
constexpr int ID_CORRECT_ERRORS = 10155;
constexpr int ID_CORRECT_OVERPRINTS = 10156;
constexpr int ID_CORRECT_LIGHTS_LABEL = 10157;
constexpr int ID_CORRECT_LIGHTS = 10158; // 0 to 50
constexpr int ID_CORRECT_GAUGE = 10159;

constexpr int ID_SMOOTH_INFO = 10448;
constexpr int ID_SMOOTH_METHOD_LABEL = 10449;
constexpr int ID_SMOOTH_METHOD = 10450;
constexpr int ID_SMOOTH_AMOUNT_LABEL = 10107;
constexpr int ID_SMOOTH_AMOUNT = 10451; // 0 to 100
constexpr int ID_SMOOTH_LIGHTS_LABEL = 10452;
constexpr int ID_SMOOTH_LIGHTS = 10453; // 0 to 50
constexpr int ID_SMOOTH_GAUGE = 10454;

constexpr int ID_RESCALE_INFO = 10360;
constexpr int ID_RESCALE_INFO_EX = 10107;
constexpr int ID_RESCALE_DATA_SET = 10444;
constexpr int ID_RESCALE_USE_PROFILE = 10445;
constexpr int ID_RESCALE_PROFILE = 10446; // filtered combo box
constexpr int ID_RESCALE_GAUGE = 10447;

// Info, separator, the mode panel, separator, the button row.
MV_EXPORT wxSizer* CombineDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The mode panel's untitled group of the three radio buttons, "Link" selected.
MV_EXPORT wxSizer* CombineMethodPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info (300 wide), line, the width and height spins (1 to 1000, at 0), line, the button row.
MV_EXPORT wxSizer* LayoutDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info, separator, the patch count spin and the corner-point box, separator, the button row.
MV_EXPORT wxSizer* PatchesFromImageDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info, separator, the untitled one-column radio box of the modes, the duplicates box,
// separator, the button row.
MV_EXPORT wxSizer* RemoveDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info, separator, the two correction boxes, the light protection slider, separator, the
// gauge row.
MV_EXPORT wxSizer* CorrectDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info, separator, the grid of method, amount and light protection, separator, the gauge row.
MV_EXPORT wxSizer* SmoothDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info, separator, the data-set choice, the reference profile box and its switch,
// separator, the gauge row.
MV_EXPORT wxSizer* RescaleDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Colour editor --------------------------------------------------------------------
constexpr int ID_CE_INFO = 10531;
constexpr int ID_CE_INFO_LINE = 10532;
constexpr int ID_CE_LIST = 10389; // report list view, several rows selectable
constexpr int ID_CE_SEARCH = 10533; // search control
constexpr int ID_CE_ADD = 10391;
constexpr int ID_CE_INVERT = 10534;
constexpr int ID_CE_DELETE = 10392;
constexpr int ID_CE_NAME_LABEL = 10393;
constexpr int ID_CE_NAME = 10394; // Enter sends an event
constexpr int ID_CE_NAME_SPACE = 10535;
constexpr int ID_CE_CIE_LABEL = 10396;
constexpr int ID_CE_CIE = 10397; // Enter sends an event
constexpr int ID_CE_CIE_SPACE = 10398; // the CIE value's colour space
constexpr int ID_CE_DCS_LABEL = 10399;
constexpr int ID_CE_DCS = 10400;
constexpr int ID_CE_DCS_SPACE = 10401; // the device values' colour space
constexpr int ID_CE_PROFILE_LABEL = 10402;
constexpr int ID_CE_PROFILE = 10403; // filtered combo box
constexpr int ID_CE_MODE_LABEL = 10404;
constexpr int ID_CE_OPTION = 10405;
constexpr int ID_CE_DE_LIMIT_LABEL = 10406;
constexpr int ID_CE_DE_LIMIT = 10407;
// Channel k (0 to 8): label, check box and value field at these ids plus 3k.
constexpr int ID_CE_CHANNEL_LABEL = 10536;
constexpr int ID_CE_CHANNEL_CHECK = 10537;
constexpr int ID_CE_CHANNEL_VALUE = 10538; // Enter sends an event
constexpr int kCeChannels = 9;
constexpr int kCeChannelStep = 3;
constexpr int ID_CE_REVERT = 10408;
constexpr int ID_CE_AUTOMATIC = 10409;
constexpr int ID_CE_DE76 = 10410;
constexpr int ID_CE_DE00 = 10411;
// The information box: four column heads, then the reference, profile and current rows
// of head, Lab text, dE-76 and dE-00.
constexpr int ID_CE_HEAD_COLOR = 10412;
constexpr int ID_CE_HEAD_LAB = 10413;
constexpr int ID_CE_HEAD_DE76 = 10414;
constexpr int ID_CE_HEAD_DE00 = 10415;
constexpr int ID_CE_REFERENCE = 10416;
constexpr int ID_CE_REFERENCE_LAB = 10417;
constexpr int ID_CE_REFERENCE_DE76 = 10418;
constexpr int ID_CE_REFERENCE_DE00 = 10419;
constexpr int ID_CE_PROFILE_HEAD = 10420;
constexpr int ID_CE_PROFILE_LAB = 10421;
constexpr int ID_CE_PROFILE_DE76 = 10422;
constexpr int ID_CE_PROFILE_DE00 = 10423;
constexpr int ID_CE_CURRENT = 10424;
constexpr int ID_CE_CURRENT_LAB = 10425;
constexpr int ID_CE_CURRENT_DE76 = 10426;
constexpr int ID_CE_CURRENT_DE00 = 10427;
constexpr int ID_CE_PANE = 10428; // colour pane, 80 x 80
constexpr int ID_CE_PAPER_WHITE = 10429; // checked
constexpr int ID_CE_SPOT_REPORT = 10390;
constexpr int ID_CE_CANCEL_REPORT = 10563;
constexpr int ID_CE_GAUGE = 10430; // range 100 in the layout
constexpr int kCeOptionCount = 6;
constexpr const char* kCeOptions[kCeOptionCount] = {"ColorEditor::Option::PreciseMatch",
    "ColorEditor::Option::VisualMatch", "ColorEditor::Option::LeastChannels", "ColorEditor::Option::1Channel",
    "ColorEditor::Option::2Channels", "ColorEditor::Option::3Channels"};
// The group titles; the controls of a group are children of its static box.
constexpr const char* kCeInfoBox = "ColorEditor::Info";

// Info text and line; the list with the search control and the list buttons left; the
// colour, settings, optimisation and information groups right; a line; the report
// buttons, the gauge, Start, Cancel and help.
MV_EXPORT wxSizer* ColorEditorDlgFunc_bak(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Custom chart ---------------------------------------------------------------------
constexpr int ID_CC_INFO = 10178;
constexpr int ID_CC_SPACE_LABEL = 10179;
constexpr int ID_CC_SPACE = 10180; // the colour space; refilled by mode
constexpr int ID_CC_MODE_LABEL = 10181;
constexpr int ID_CC_MODE = 10182;
constexpr int ID_CC_PATCHES_LABEL = 10183;
constexpr int ID_CC_SIZE = 10184; // the patch-count preset
constexpr int ID_CC_PATCHES = 10185; // 1 to 10000 at 1000
constexpr int ID_CC_INK_LABEL = 10186;
constexpr int ID_CC_INK_LIMIT = 10187; // 0 to 100 at 0 until the dialog widens it
// The lock, the channel rows and the info lines are made before the layout.
constexpr int ID_CC_INK_LOCK = 10188;
constexpr int ID_CC_FIRST_CHANNEL = 10189; // ten rows, 10189 to 10198
constexpr int kCcChannelRows = 10;
constexpr int ID_CC_MODE_INFO = 10199;
constexpr int ID_CC_DATA_INFO = 10200;
// Inside each channel row.
constexpr int ID_CC_ROW_COLOR = 10201;
constexpr int ID_CC_ROW_NAME = 10202;
constexpr int ID_CC_ROW_RENAME = 10203;
constexpr int kCcLabelWidth = 130;
constexpr int kCcChoiceWidth = 100;
constexpr int kCcInkWidth = 80;
constexpr int kCcRowsBorder = 10;

// Header, separator, the grid of colour space, mode, patch count and ink limit, the box
// of channel rows, the two info lines, separator, the button row.
MV_EXPORT wxSizer* CustomChartDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Primary name ---------------------------------------------------------------------
constexpr int ID_PRIMARY_NAME_LABEL = 10227;
constexpr int ID_PRIMARY_NAME = 10228; // 200 wide
constexpr int kPrimaryNameWidth = 200;

// The label and the name field in a row, then OK (5100, the default) and Cancel (5101).
MV_EXPORT wxSizer* EditPrimaryNameDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- CxF/X-4 export and embedding -----------------------------------------------------
constexpr int ID_CXF_INFO = 10291;
constexpr int ID_CXF_SPOT_INKS = 10292; // the scrolled spot-ink container, made before the layout
constexpr int ID_CXF_REDUNDANT = 10293;
constexpr int ID_CXF_K_GRADIENT = 10294;
// Inside each spot-ink panel: labels and fields in pairs.
constexpr int ID_SPOT_INVENTORY_LABEL = 10456;
constexpr int ID_SPOT_INVENTORY = 10457;
constexpr int ID_SPOT_NAME_LABEL = 10458;
constexpr int ID_SPOT_NAME = 10459;
constexpr int ID_SPOT_SUBSTRATE_LABEL = 10460;
constexpr int ID_SPOT_SUBSTRATE = 10461;
constexpr int ID_SPOT_SUBSTRATE_TYPE_LABEL = 10462;
constexpr int ID_SPOT_SUBSTRATE_TYPE = 10463;
constexpr int ID_SPOT_PROCESS_LABEL = 10464;
constexpr int ID_SPOT_PROCESS = 10465;
constexpr int ID_SPOT_FINISH_LABEL = 10466;
constexpr int ID_SPOT_FINISH = 10467;
constexpr int kSpotSubstrateTypeCount = 18;
constexpr int kSpotProcessCount = 8;
constexpr int kSpotFinishCount = 6;
constexpr int ID_SPOT_INK_FIRST = 15000; // spot-ink panel n has the id 15000 + n

constexpr int ID_EMBED_INFO = 10518;
constexpr int ID_EMBED_SOURCE = 10519; // the source PDF's path; takes a dropped file
constexpr int ID_EMBED_SELECT = 10520; // takes a dropped file as well
constexpr int ID_EMBED_INFO_PANEL = 10521; // the info panel, made before the layout
constexpr int ID_EMBED_LIST = 10522;
constexpr int ID_EMBED_REPLACE = 10523;
constexpr int kEmbedListWidth = 500;
constexpr int kEmbedListHeight = 200;

// Info, line, the spot-ink container in an untitled box (taking the extra space), the two
// option boxes, line, the button row.
MV_EXPORT wxSizer* ExportCxFX4DlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The grid of one spot ink: inventory id, name, substrate name, then the substrate type,
// print process and surface finish choices with 18, 8 and 6 items.
MV_EXPORT wxSizer* SpotInkPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Info, line, the PDF selection box (path field, "Select...", info panel, the spot colour
// list, the replace box checked), line, the button row.
MV_EXPORT wxSizer* EmbedCxFDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Edit primaries -------------------------------------------------------------------
constexpr int ID_EP_INFO = 10212;
// The rows list, the info lines, the substrate row and the print orders are made before
// the layout.
constexpr int ID_EP_ROWS = 10213;
constexpr int ID_EP_COUNT_INFO = 10214;
constexpr int ID_EP_ADD_CHANNEL = 10215;
constexpr int ID_EP_SECONDARIES = 10216;
constexpr int ID_EP_ISO20654 = 10217;
constexpr int ID_EP_SUBSTRATE = 10218;
constexpr int ID_EP_SUBSTRATE_INFO = 10219;
constexpr int ID_EP_ORDER_INFO = 10220;
constexpr int ID_EP_ORIGINAL_ORDER = 10221;
constexpr int ID_EP_EDITED_ORDER = 10222;
constexpr int ID_EP_RESET = 10223;
constexpr int ID_EP_RESTORE_LABEL = 10224;
constexpr int ID_EP_RESTORE = 10225;
constexpr int ID_EP_GAUGE = 10226;

// The sizers the dialog keeps: the info text's, the primaries box and the print-order
// info row.
struct MvEditPrimariesSizers {
    wxSizer* info = nullptr;
    wxSizer* primaries = nullptr;
    wxSizer* orderInfo = nullptr;
};
// Info, separator, the primaries box beside the substrate and print-order boxes,
// separator, the restore row with the gauge and the buttons.
MV_EXPORT wxSizer* EditPrimariesDlgFunc(
    wxWindow* parent, bool callFit = true, bool setSizer = true, MvEditPrimariesSizers* sizers = nullptr);
