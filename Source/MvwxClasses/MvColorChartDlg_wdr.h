#pragma once

// Generated-style layouts of the colour panels and the colour comparison window. Each
// function creates its controls as children of parent, returns its top sizer and, with
// setSizer, makes it parent's sizer (with callFit also applying its size hints). Code
// finds the controls by the ids below.
#include "MvCore/MvDefs.h"

class wxSizer;
class wxWindow;

// The comparison window.
constexpr int ID_CMP_SPLITTER = 10000;
constexpr int ID_CMP_REF_CHOICE = 10001;
constexpr int ID_CMP_SAMPLE_CHOICE = 10002;
constexpr int ID_CMP_SAMPLE_PANEL = 10003;
constexpr int ID_CMP_REF_PANE = 10004;
constexpr int ID_CMP_SAMPLE_PANE = 10005;
constexpr int ID_CMP_NOTEBOOK = 10006;
constexpr int ID_CMP_GRAPH = 10032;
constexpr int ID_CMP_STATISTIC = 10033;
constexpr int ID_CMP_SWATCH = 10034;
constexpr int ID_CMP_MODE_LABEL = 10035;
constexpr int ID_CMP_MODE = 10036;
constexpr int ID_CMP_DIFFERENCES = 10037;
constexpr int ID_CMP_FIT_WIDTH = 10038;
constexpr int ID_CMP_FROM_LABEL = 10039;
constexpr int ID_CMP_FROM_SLIDER = 10040;
constexpr int ID_CMP_FROM_TEXT = 10041;
constexpr int ID_CMP_TO_LABEL = 10042;
constexpr int ID_CMP_TO_SLIDER = 10043;
constexpr int ID_CMP_TO_TEXT = 10044;
constexpr int ID_CMP_GROUP_FIRST = 10045; // 10045 to 10057: colour groups
constexpr int ID_CMP_GROUP_LAST = 10057;
constexpr int ID_CMP_INFO = 10058;
constexpr int ID_CMP_PANE = 10059;
constexpr int ID_CMP_SORT = 10125;
constexpr int ID_CMP_EXTRA_FIRST = 10126; // 10126 to 10140: placeholders
constexpr int ID_CMP_EXTRA_LAST = 10140;

// The 2D panel.
constexpr int ID_2D_INFO = 10026;
constexpr int ID_2D_FIT_WIDTH = 10027;
constexpr int ID_2D_PANE = 10030;
constexpr int ID_2D_REDUNDANCIES = 10060;
constexpr int ID_2D_DENSITY = 10061;
constexpr int ID_2D_GROUP_FIRST = 10062; // 10062 to 10074: colour groups
constexpr int ID_2D_GROUP_LAST = 10074;
constexpr int ID_2D_EXTRA_FIRST = 10075; // 10075 to 10089: placeholders
constexpr int ID_2D_EXTRA_LAST = 10089;
constexpr int ID_2D_LINE = 10090;

// The 3D panel.
constexpr int ID_3D_GROUP_FIRST = 10091; // 10091 to 10103: colour groups
constexpr int ID_3D_GROUP_LAST = 10103;
constexpr int ID_3D_EXTRA_FIRST = 10104; // 10104 to 10118: placeholders
constexpr int ID_3D_EXTRA_LAST = 10118;
constexpr int ID_3D_INFO = 10119;
constexpr int ID_3D_PANE = 10120;
constexpr int ID_3D_ZOOM_LABEL = 10121;
constexpr int ID_3D_ZOOM = 10122;
constexpr int ID_3D_SIZE_LABEL = 10123;
constexpr int ID_3D_SIZE = 10124;

// The threshold sliders run over these positions.
constexpr int kCmpSliderPositions = 47;

// The sizers of the last layout of each kind built: the colour-group rows of the 2D and
// 3D options, the right column of the "Colors" page and its row of extra check boxes.
extern MV_EXPORT wxSizer* g2DColorGroupSizer;
extern MV_EXPORT wxSizer* g3DColorGroupSizer;
extern MV_EXPORT wxSizer* gCmpColorsRightSizer;
extern MV_EXPORT wxSizer* gCmpExtraChecksSizer;

// The pane ID_2D_PANE must exist under parent before this runs.
MV_EXPORT wxSizer* ExtColor2DExPanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// The pane ID_3D_PANE must exist under parent before this runs.
MV_EXPORT wxSizer* Panel3DFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* ColorCmpSplitterFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* ColorCmpSelectDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* ColorCmpGraphDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* ColorCmpColorsExDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* ColorCmpStatisticDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
