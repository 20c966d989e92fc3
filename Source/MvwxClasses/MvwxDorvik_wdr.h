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
