#pragma once

// Generated-style layouts of the data editor's windows.
#include "MvCore/MvDefs.h"

class wxSizer;
class wxWindow;

constexpr int ID_TVI_CHECK_FIRST = 10482;   // 10482 to 10511: channel check boxes
constexpr int ID_TVI_CHECK_LAST = 10511;
constexpr int ID_TVI_KEEP_SCALING = 10512;
constexpr int ID_TVI_METHOD = 10513;
constexpr int ID_TVI_GRAPH = 10514;

// The sizer of the "TVICmpICCTitle" group of the last TVI page built.
extern MV_EXPORT wxSizer* gTviCmpIccSizer;

// The controls of the tone-value page; the top sizer.
MV_EXPORT wxSizer* TviPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Data view window ---------------------------------------------------------------
constexpr int ID_VIEW_NOTEBOOK = 1;
constexpr int ID_VIEW_HELP = 5009;
constexpr int ID_VIEW_DATASET = 10376;
constexpr int ID_VIEW_PROFILE_CHECK = 10377;
constexpr int ID_VIEW_PROFILE = 10378;
constexpr int ID_VIEW_PROFILE_ALERT = 10379;
constexpr int ID_VIEW_COMPARE_CHECK = 10380;
constexpr int ID_VIEW_COMPARE = 10381;
constexpr int ID_CURVE_CHECK_FIRST = 10160;  // 10160 to 10174: curve check boxes
constexpr int ID_CURVE_CHECK_LAST = 10174;
constexpr int ID_CURVE_METHOD_LABEL = 10175;
constexpr int ID_CURVE_METHOD = 10176;
constexpr int ID_CURVE_GRAPH = 10177;
constexpr int ID_SPIDER_GRAPH = 10455;

// The sizer of the "CurveGraphOptionsSizer" group of the last curves page built.
extern MV_EXPORT wxSizer* gCurveOptionsSizer;

// The rows of the data view frame: data-set choice and help, reference and comparison
// controls, the notebook and an empty row; the top sizer.
MV_EXPORT wxSizer* DorvikViewFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The curve options group, the method row and the square curves graph.
MV_EXPORT wxSizer* CurvePageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The square spider graph.
MV_EXPORT wxSizer* SpiderPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

class wxBitmap;
constexpr int kDorvikBitmapCount = 22;
// Built-in picture index (0 to 21); the null bitmap for any other index.
MV_EXPORT wxBitmap DorvikBitmapsFunc(int index);

// ---- Main window of the data editor ------------------------------------------------
// Children the main window creates before the layouts run; the layouts look them up.
constexpr int ID_DORVIK_HISTORY_LIST = 10318;
constexpr int ID_DORVIK_DATA_LIST = 10319;
constexpr int ID_DORVIK_INFO_PANEL = 10320;
constexpr int ID_DORVIK_GEAR = 10321;
constexpr int ID_DORVIK_TOP_BANNER = 10322;
constexpr int ID_DORVIK_TOOL_PANEL = 10323;
constexpr int ID_DORVIK_SPLITTER = 10324;
constexpr int ID_DORVIK_COMPARE = 10325;
constexpr int ID_DORVIK_COMPARE_LBL = 10326;
constexpr int ID_DORVIK_VIEW = 10327;
constexpr int ID_DORVIK_VIEW_LBL = 10328;
constexpr int ID_DORVIK_EVALUATE = 10329;
constexpr int ID_DORVIK_EVALUATE_LBL = 10330;
constexpr int ID_DORVIK_SAVE_LOG = 10331;
constexpr int ID_DORVIK_SAVE_LOG_LBL = 10332;
constexpr int ID_DORVIK_BOTTOM_BANNER = 10333;
constexpr int ID_DORVIK_HELP = 5009;

// The three group sizers of the last DorvikSkelFunc3 run (compare, view, save log).
extern MV_EXPORT wxSizer* gDorvikCompareSizer;
extern MV_EXPORT wxSizer* gDorvikViewSizer;
extern MV_EXPORT wxSizer* gDorvikSaveLogSizer;

// The main window's frame: banners, tool panel, splitter and the row of toggles.
MV_EXPORT wxSizer* DorvikSkelFunc3(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The upper splitter pane: the data-set list with the info line and the gear button.
MV_EXPORT wxSizer* DorvikLoadFunc3(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The lower splitter pane: the history list.
MV_EXPORT wxSizer* DorvikHistoryFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// ---- Diagnostic dialog ----------------------------------------------------------------
constexpr int ID_DIAG_REPORTS = 10038;   // the report kinds (a combo box with item data)
constexpr int ID_DIAG_PARAMETER = 10039;
constexpr int ID_DIAG_UPDATE = 10040;
constexpr int ID_DIAG_AUTO = 10041;
constexpr int ID_DIAG_LINE = 10042;
constexpr int ID_DIAG_RESET = 10043;
constexpr int ID_DIAG_FILTER_LABEL = 10044;
constexpr int ID_DIAG_FILTER = 10045;
constexpr int ID_DIAG_OUTPUT = 10046;

// Report list, parameter, "Update", "Auto", "Reset"; the filter; the output area.
MV_EXPORT wxSizer* DiagnosticDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
