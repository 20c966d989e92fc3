#pragma once

// Generated-style layouts of the instrument option wizards. The wizard controls are
// numbered in one sequence from 20000 upwards, each wizard taking the next block. The
// layouts create windows and sizers only; the wizards look the controls up by id and
// replace the English default texts.
#include "MvwxClasses/MvwxDeviceSelectionBitmaps.h"

class wxSizer;
class wxWindow;

// ---- i1Pro wizard -----------------------------------------------------------------------
constexpr int ID_MD_I1PRO_BOOK = 20210;
constexpr int ID_MD_I1PRO_EXTENDED_PANEL = 20211;
constexpr int ID_MD_I1PRO_REFRESH = 20212;
constexpr int ID_MD_I1PRO_BACK = 20213;
constexpr int ID_MD_I1PRO_NEXT = 20214;
constexpr int ID_MD_I1PRO_CONDITION_LABEL = 20215;
constexpr int ID_MD_I1PRO_CONDITION = 20216;
constexpr int ID_MD_I1PRO_USE_RULER = 20217;

// Sizers of the i1Pro layouts built last; not owned.
extern wxSizer* gi1ProExtendedOptionsSizer;  // the body's row of the panel 20211
extern wxSizer* gi1ProMeasureOptionsSizer;   // box "Measure Options"
extern wxSizer* gi1ProConditionRowSizer;     // row of 20215 and 20216

// The book 20210 with its page "i1Pro", the panel 20211 and the button row; the top sizer,
// by default not installed on the parent.
wxSizer* MDi1ProPanelFunc(wxWindow* parent, bool callFit = false, bool setSizer = false);
// The page: box "Measure Options" with the condition row and the ruler check box.
wxSizer* MDi1ProOptionsFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);

// ---- Extended options view --------------------------------------------------------------
constexpr int ID_MD_EXTENDED_OPTIONS_GRID = 20218;

// The grid 20218 filling the parent panel; with callFit the panel's size hints follow.
wxSizer* MDExtendedOptionsFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- i1iO wizard --------------------------------------------------------------------------
constexpr int ID_MD_I1IO_BOOK = 20140;
constexpr int ID_MD_I1IO_STATUS = 20141;
constexpr int ID_MD_I1IO_REFRESH = 20142;
constexpr int ID_MD_I1IO_BACK = 20143;
constexpr int ID_MD_I1IO_NEXT = 20144;
constexpr int ID_MD_I1IO_COLUMNS_LABEL = 20145;
constexpr int ID_MD_I1IO_COLUMNS = 20146;
constexpr int ID_MD_I1IO_ROWS_LABEL = 20147;
constexpr int ID_MD_I1IO_ROWS = 20148;
constexpr int ID_MD_I1IO_GAP_LABEL = 20149;
constexpr int ID_MD_I1IO_GAP = 20150;
constexpr int ID_MD_I1IO_PATCH_WIDTH_LABEL = 20151;
constexpr int ID_MD_I1IO_PATCH_WIDTH = 20152;
constexpr int ID_MD_I1IO_PAGES_LABEL = 20153;
constexpr int ID_MD_I1IO_PAGES = 20154;
constexpr int ID_MD_I1IO_CONDITION_LABEL = 20155;
constexpr int ID_MD_I1IO_CONDITION = 20156;
constexpr int ID_MD_I1IO_PATCH_BY_PATCH = 20157;
constexpr int ID_MD_I1IO_FOUR_CORNERS = 20158;
// Corner n (1 to 4): caption 20156 + 3n, taught position 20157 + 3n, state icon 20158 + 3n.
constexpr int MDi1iOCornerLabelId(int corner) { return 20156 + 3 * corner; }
constexpr int MDi1iOCornerTextId(int corner) { return 20157 + 3 * corner; }
constexpr int MDi1iOCornerIconId(int corner) { return 20158 + 3 * corner; }
constexpr int ID_MD_I1IO_PICTURE = 20171;
constexpr int ID_MD_I1IO_RESET_CORNERS = 20172;
constexpr int ID_MD_I1IO_PAGE_BACK = 20173;
constexpr int ID_MD_I1IO_PAGE_INFO = 20174;
constexpr int ID_MD_I1IO_PAGE_FORWARD = 20175;

// Sizers of the i1iO pages built last; not owned.
extern wxSizer* gi1iOScanOptionsSizer;     // box "Scan Options"
extern wxSizer* gi1iOColumnsRowSizer;      // row of 20145 and 20146
extern wxSizer* gi1iOPatchWidthRowSizer;   // row of 20151 and 20152
extern wxSizer* gi1iOMeasureOptionsSizer;  // box "Measure Options"
extern wxSizer* gi1iOConditionRowSizer;    // row of 20155 and 20156
extern wxSizer* gi1iOChartCornersSizer;    // box "Chart Corners"
extern wxSizer* gi1iOCorner4RowSizer;      // row of 20168 to 20170

// The book 20140 with the pages "i1iO" and "Corners", the status box and the button row;
// the top sizer, not installed on the parent.
wxSizer* MDi1iODlgFunc(wxWindow* parent);
wxSizer* MDi1iOOptionsPageFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);
wxSizer* MDi1iOCornersPageFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);

// ---- i1iSis 2 wizard ----------------------------------------------------------------------
constexpr int ID_MD_SLASH = 20191;  // the "/" texts; looked up by nobody
constexpr int ID_MD_I1ISIS2_BOOK = 20232;
constexpr int ID_MD_I1ISIS2_REFRESH = 20233;
constexpr int ID_MD_I1ISIS2_BACK = 20234;
constexpr int ID_MD_I1ISIS2_NEXT = 20235;
constexpr int ID_MD_I1ISIS2_CONDITION_LABEL = 20236;
constexpr int ID_MD_I1ISIS2_CONDITION = 20237;
constexpr int ID_MD_I1ISIS2_PAGE_LABEL = 20238;
constexpr int ID_MD_I1ISIS2_PAGE = 20239;
constexpr int ID_MD_I1ISIS2_PAGE_COUNT = 20240;
constexpr int ID_MD_I1ISIS2_ROWS_LABEL = 20241;
constexpr int ID_MD_I1ISIS2_ROWS = 20242;
constexpr int ID_MD_I1ISIS2_COLUMNS_LABEL = 20243;
constexpr int ID_MD_I1ISIS2_COLUMNS = 20244;
constexpr int ID_MD_I1ISIS2_PATCH_SIZE_LABEL = 20245;
constexpr int ID_MD_I1ISIS2_PATCH_WIDTH = 20246;
constexpr int ID_MD_I1ISIS2_PATCH_HEIGHT = 20247;
constexpr int ID_MD_I1ISIS2_CHART_WIDTH_LABEL = 20248;
constexpr int ID_MD_I1ISIS2_CHART_WIDTH = 20249;
constexpr int ID_MD_I1ISIS2_BARCODE_NONE = 20250;
constexpr int ID_MD_I1ISIS2_BARCODE_WORKFLOW = 20251;
constexpr int ID_MD_I1ISIS2_BARCODE_CHART_INFO = 20252;
constexpr int ID_MD_I1ISIS2_STATUS_ICON = 20253;
constexpr int ID_MD_I1ISIS2_STATUS = 20254;

// Sizers of the i1iSis 2 page built last; not owned.
extern wxSizer* gi1iSis2DataOptionsSizer;     // box "Data Options"
extern wxSizer* gi1iSis2ChartOptionsSizer;    // box "Chart Options"
extern wxSizer* gi1iSis2ColumnsRowSizer;      // row of 20243 and 20244
extern wxSizer* gi1iSis2ChartWidthRowSizer;   // row of 20248 and 20249
extern wxSizer* gi1iSis2BarcodeOptionsSizer;  // box "Barcode Options"
extern wxSizer* gi1iSis2StatusInfoSizer;      // box "Status Info"

// The book 20232 with the pages "i1iSis2Options" and "Device Options" (the extended
// options view) and the button row; the top sizer, not installed on the parent.
wxSizer* MDi1iSis2PanelFunc(wxWindow* parent);
wxSizer* MDi1iSis2OptionsFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);

// ---- Barbieri wizard ----------------------------------------------------------------------
constexpr int ID_MD_BARBIERI_INFO_LINE = 11;
constexpr int ID_MD_BARBIERI_BOOK = 20007;
constexpr int ID_MD_BARBIERI_START_AUTOPOS = 20008;
constexpr int ID_MD_BARBIERI_USE_AUTOPOS = 20009;
constexpr int ID_MD_BARBIERI_RECALIBRATE = 20010;
constexpr int ID_MD_BARBIERI_BACK = 20011;
constexpr int ID_MD_BARBIERI_NEXT = 20012;
constexpr int ID_MD_BARBIERI_LINE = 20013;  // both static lines; looked up by nobody
// Commands that entering corner 1, 2 or 3 dispatches to drive the head to the stored corner.
constexpr int ID_MD_BARBIERI_GOTO_CORNER1 = 20017;
constexpr int ID_MD_BARBIERI_GOTO_CORNER2 = 20021;
constexpr int ID_MD_BARBIERI_GOTO_CORNER3 = 20025;
constexpr int ID_MD_BARBIERI_PAD_HOME = 20030;
constexpr int ID_MD_BARBIERI_PAD_UP = 20031;
constexpr int ID_MD_BARBIERI_PAD_END = 20032;
constexpr int ID_MD_BARBIERI_PAD_LEFT = 20033;
constexpr int ID_MD_BARBIERI_PAD_RIGHT = 20034;
constexpr int ID_MD_BARBIERI_PAD_HEAD_UP = 20035;
constexpr int ID_MD_BARBIERI_PAD_DOWN = 20036;
constexpr int ID_MD_BARBIERI_PAD_HEAD_DOWN = 20037;
constexpr int ID_MD_BARBIERI_POSITION_LABEL = 20038;
constexpr int ID_MD_BARBIERI_CORNER_PICTURE = 20040;
constexpr int ID_MD_BARBIERI_USE_MARKERS = 20041;
constexpr int ID_MD_BARBIERI_USE_MARKERS_LABEL = 20042;
constexpr int ID_MD_BARBIERI_HEAD_TOGGLE = 20043;
constexpr int ID_MD_BARBIERI_STEP_LABEL = 20044;
constexpr int ID_MD_BARBIERI_STEP_1 = 20045;
constexpr int ID_MD_BARBIERI_STEP_5 = 20046;
constexpr int ID_MD_BARBIERI_STEP_20 = 20047;
constexpr int ID_MD_BARBIERI_STEP_100 = 20048;
constexpr int ID_MD_BARBIERI_POSITION_X = 20049;
constexpr int ID_MD_BARBIERI_POSITION_SLASH = 20050;
constexpr int ID_MD_BARBIERI_POSITION_Y = 20051;
constexpr int ID_MD_BARBIERI_ROWS_LABEL = 20052;
constexpr int ID_MD_BARBIERI_ROWS = 20053;
constexpr int ID_MD_BARBIERI_ROWS_UNIT = 20054;
constexpr int ID_MD_BARBIERI_WIDTH_LABEL = 20055;
constexpr int ID_MD_BARBIERI_WIDTH = 20056;
constexpr int ID_MD_BARBIERI_WIDTH_UNIT = 20057;
constexpr int ID_MD_BARBIERI_HGAP_LABEL = 20058;
constexpr int ID_MD_BARBIERI_HGAP = 20059;
constexpr int ID_MD_BARBIERI_HGAP_UNIT = 20060;
constexpr int ID_MD_BARBIERI_VGAP_LABEL = 20061;
constexpr int ID_MD_BARBIERI_VGAP = 20062;
constexpr int ID_MD_BARBIERI_VGAP_UNIT = 20063;
constexpr int ID_MD_BARBIERI_OBSERVER_LABEL = 20064;
constexpr int ID_MD_BARBIERI_OBSERVER = 20065;
constexpr int ID_MD_BARBIERI_ILLUMINANT_LABEL = 20066;
constexpr int ID_MD_BARBIERI_ILLUMINANT = 20067;
constexpr int ID_MD_BARBIERI_CONDITION_LABEL = 20068;
constexpr int ID_MD_BARBIERI_CONDITION_WARNING = 20069;
constexpr int ID_MD_BARBIERI_CONDITION = 20070;
constexpr int ID_MD_BARBIERI_APERTURE_LABEL = 20071;
constexpr int ID_MD_BARBIERI_APERTURE = 20072;
constexpr int ID_MD_BARBIERI_CALIBRATION_LABEL = 20073;
constexpr int ID_MD_BARBIERI_CALIBRATION = 20074;
constexpr int ID_MD_BARBIERI_MEASURE_MODE_LABEL = 20075;
constexpr int ID_MD_BARBIERI_MEASURE_MODE = 20076;
constexpr int ID_MD_BARBIERI_PAGE_PROMPT = 20219;

// Sizers of the Barbieri layouts built last; not owned.
extern wxSizer* gBarbieriDlgSizer;
extern wxSizer* gBarbieriOptionsPageSizer;
extern wxSizer* gBarbieriTargetOptionsBoxSizer;
extern wxSizer* gBarbieriRowsPerPageSizer;
extern wxSizer* gBarbieriChartWidthSizer;
extern wxSizer* gBarbieriHorizontalGapSizer;
extern wxSizer* gBarbieriVerticalGapSizer;
extern wxSizer* gBarbieriMeasureOptionsBoxSizer;
extern wxSizer* gBarbieriObserverSizer;
extern wxSizer* gBarbieriIlluminantSizer;
extern wxSizer* gBarbieriMeasConditionSizer;
extern wxSizer* gBarbieriApertureSizer;
extern wxSizer* gBarbieriCalibrationModeSizer;
extern wxSizer* gBarbieriMeasureModeSizer;
extern wxSizer* gBarbieriPositioningBoxSizer;
extern wxSizer* gBarbieriPositioningRowSizer;   // the whole content of the box "Positioning"
extern wxSizer* gBarbieriPictureColumnSizer;    // corner picture and marker row
extern wxSizer* gBarbieriInfoBoxSizer;

// The book 20007 with the pages "Options", "Positioning" and "Info" (0 to 2), the button
// row, a line and the info line 11; "Next" is the default button.
wxSizer* MDBarbieriSpectroDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
wxSizer* MDBarbieriSpectroOptionsDlgFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);
wxSizer* MDBarbieriSpectroPositioningDlgFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);
// Always installed on the page, never fitted.
wxSizer* MDBarbieriSpectroInfoDlgFunc(wxWindow* parent);

// ---- Techkon wizard -----------------------------------------------------------------------
constexpr int ID_MD_TECHKON_NOTEBOOK = 20087;
constexpr int ID_MD_TECHKON_REFRESH = 20088;
constexpr int ID_MD_TECHKON_PATCH_WIDTH_LABEL = 20089;
constexpr int ID_MD_TECHKON_PATCH_WIDTH = 20090;
constexpr int ID_MD_TECHKON_PATCH_WIDTH_UNIT = 20091;
constexpr int ID_MD_TECHKON_GAP_WIDTH_LABEL = 20092;
constexpr int ID_MD_TECHKON_GAP_WIDTH = 20093;
constexpr int ID_MD_TECHKON_GAP_WIDTH_UNIT = 20094;
constexpr int ID_MD_TECHKON_SCAN_LENGTH_LABEL = 20095;
constexpr int ID_MD_TECHKON_SCAN_LENGTH = 20096;
constexpr int ID_MD_TECHKON_SCAN_LENGTH_UNIT = 20097;
constexpr int ID_MD_TECHKON_BOUNDARIES_LABEL = 20098;
constexpr int ID_MD_TECHKON_BOUNDARIES = 20099;
constexpr int ID_MD_TECHKON_CONDITION_LABEL = 20100;
constexpr int ID_MD_TECHKON_CONDITION = 20101;
constexpr int ID_MD_TECHKON_POLFILTER_LABEL = 20102;
constexpr int ID_MD_TECHKON_POLFILTER = 20103;
constexpr int ID_MD_TECHKON_ILLUMINANT_LABEL = 20104;
constexpr int ID_MD_TECHKON_ILLUMINANT = 20105;
constexpr int ID_MD_TECHKON_OBSERVER_LABEL = 20106;
constexpr int ID_MD_TECHKON_OBSERVER = 20107;
constexpr int ID_MD_TECHKON_APPLY = 5102;  // the toolkit's apply id
constexpr int ID_MD_TECHKON_OK = 5100;     // the toolkit's OK id

// Sizers of the Techkon page built last; not owned.
extern wxSizer* gTechkonOptionsPageSizer;  // the page's top sizer
extern wxSizer* gTechkonSpacerRowSizer1;   // the two cells of the spacer row
extern wxSizer* gTechkonSpacerRowSizer2;

// The notebook 20087 with its page "SpectroJet" and the buttons Refresh, Apply and OK; the
// top sizer, not installed on the parent.
wxSizer* MDTechkonDlgFunc(wxWindow* parent);
// The page, installed on the panel, not fitted.
wxSizer* MDTechkonOptionsDlgFunc(wxWindow* parent, bool callFit = false, bool setSizer = true);

// ---- eXact wizard -------------------------------------------------------------------------
constexpr int ID_MD_EXACT_BOOK = 20122;
constexpr int ID_MD_EXACT_REFRESH = 20123;
constexpr int ID_MD_EXACT_APPLY = 20124;
constexpr int ID_MD_EXACT_OK = 20125;
constexpr int ID_MD_EXACT_CONDITION_LABEL = 20126;
constexpr int ID_MD_EXACT_CONDITION = 20127;
constexpr int ID_MD_EXACT_PATCH_COUNT_LABEL = 20128;
constexpr int ID_MD_EXACT_PATCH_COUNT = 20129;
constexpr int ID_MD_EXACT_PATCH_WIDTH_LABEL = 20130;
constexpr int ID_MD_EXACT_PATCH_WIDTH = 20131;
constexpr int ID_MD_EXACT_GAP_WIDTH_LABEL = 20132;
constexpr int ID_MD_EXACT_GAP_WIDTH = 20133;
constexpr int ID_MD_EXACT_CHART_WIDTH_LABEL = 20134;
constexpr int ID_MD_EXACT_CHART_WIDTH = 20135;
constexpr int ID_MD_EXACT_PAPER_WHITE = 20136;
constexpr int ID_MD_EXACT_MEASURE = 20137;
constexpr int ID_MD_EXACT_DEVICE_INFO = 20138;
constexpr int ID_MD_EXACT_STATUS = 20139;

// Sizers of the eXact page built last; not owned.
extern wxSizer* geXactMeasureOptionsBoxSizer;
extern wxSizer* geXactScanOptionsBoxSizer;
extern wxSizer* geXactPatchCountSizer;     // the row of the number of patches
extern wxSizer* geXactPaperWhiteBoxSizer;
extern wxSizer* geXactInfoBoxSizer;
extern wxSizer* geXactStatusSizer;         // the status line's column

// The book 20122 with its page "eXact" and the buttons Refresh, Apply and OK (the default);
// the top sizer, not installed on the parent.
wxSizer* MDeXactDlgFunc(wxWindow* parent);
// The page, installed on the panel, not fitted.
wxSizer* MDeXactOptionsDlgFunc(wxWindow* parent);

// ---- FD-9 wizard --------------------------------------------------------------------------
constexpr int ID_MD_FD9_BOOK = 20176;
constexpr int ID_MD_FD9_INFO = 20177;
constexpr int ID_MD_FD9_REFRESH = 20178;
constexpr int ID_MD_FD9_BACK = 20179;
constexpr int ID_MD_FD9_NEXT = 20180;
constexpr int ID_MD_FD9_CONDITION_LABEL = 20181;
constexpr int ID_MD_FD9_CONDITION = 20182;
constexpr int ID_MD_FD9_ROWS_LABEL = 20183;
constexpr int ID_MD_FD9_ROWS = 20184;
constexpr int ID_MD_FD9_COLS_LABEL = 20185;
constexpr int ID_MD_FD9_COLS = 20186;
constexpr int ID_MD_FD9_PAGE_COUNT_LABEL = 20187;
constexpr int ID_MD_FD9_PAGE_COUNT = 20188;
constexpr int ID_MD_FD9_CHART_WIDTH_LABEL = 20189;
constexpr int ID_MD_FD9_CHART_WIDTH = 20190;
constexpr int ID_MD_FD9_UNIT = 20191;  // every "mm" label
constexpr int ID_MD_FD9_CHART_HEIGHT_LABEL = 20192;
constexpr int ID_MD_FD9_CHART_HEIGHT = 20193;
constexpr int ID_MD_FD9_MODE_LABEL = 20194;
constexpr int ID_MD_FD9_FREEFORM = 20195;
constexpr int ID_MD_FD9_CHART_DEFINITION = 20196;
constexpr int ID_MD_FD9_PATCH_WIDTH_LABEL = 20197;
constexpr int ID_MD_FD9_PATCH_WIDTH = 20198;
constexpr int ID_MD_FD9_PATCH_HEIGHT_LABEL = 20199;
constexpr int ID_MD_FD9_PATCH_HEIGHT = 20200;
constexpr int ID_MD_FD9_GAP_WIDTH_LABEL = 20201;
constexpr int ID_MD_FD9_GAP_WIDTH = 20202;
constexpr int ID_MD_FD9_GAP_HEIGHT_LABEL = 20203;
constexpr int ID_MD_FD9_GAP_HEIGHT = 20204;
constexpr int ID_MD_FD9_TOP_LEFT_X_LABEL = 20205;
constexpr int ID_MD_FD9_TOP_LEFT_X = 20206;
constexpr int ID_MD_FD9_TOP_LEFT_Y_LABEL = 20207;
constexpr int ID_MD_FD9_TOP_LEFT_Y = 20208;
constexpr int ID_MD_FD9_INFO_TEXT = 20209;
constexpr int ID_MD_FD9_LINE = 20013;

// Sizers of the FD-9 page built last; not owned.
extern wxSizer* gFD9MeasureOptionsBoxSizer;
extern wxSizer* gFD9MeasConditionSizer;
extern wxSizer* gFD9PageOptionsBoxSizer;
extern wxSizer* gFD9ColumnsSizer;
extern wxSizer* gFD9ChartWidthSizer;
extern wxSizer* gFD9ChartHeightSizer;
extern wxSizer* gFD9ChartOptionsBoxSizer;
extern wxSizer* gFD9ChartDefinitionSizer;  // the six rows from Patch width to TopLeft Y
extern wxSizer* gFD9TopLeftXSizer;
extern wxSizer* gFD9TopLeftYSizer;

// The book 20176 with the pages "Title" and "Information", the information field and the
// buttons Refresh, Back and Next (the default); the top sizer, not installed.
wxSizer* MDFD9DlgFunc(wxWindow* parent);
// The settings page, installed on the panel, not fitted.
wxSizer* MDFD9OptionsDlgFunc(wxWindow* parent);
// The information page, installed on the panel.
wxSizer* MDFD9InfoDlgFunc(wxWindow* parent);
