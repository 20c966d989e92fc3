#pragma once

// Generated-style layouts of the monitor measuring dialogs: the patch pane (made by the
// dialog before its layout and found by id), the interval field, the Repeat box (windowed
// only), the progress gauge and the Start button. Each takes (parent, call fit, set
// sizer) and returns the top sizer; the dialogs set no size hints.
#include "MvCore/MvDefs.h"

class wxSizer;
class wxWindow;

constexpr int ID_MONI_PANE = 11011;
constexpr int ID_MONI_INTERVAL_LABEL = 11012;
constexpr int ID_MONI_INTERVAL = 11013;
constexpr int ID_MONI_REPEAT = 11014;
constexpr int ID_MONI_GAUGE = 11015;
constexpr int ID_MONI_START = 11016;
constexpr int kMoniGaugeRange = 1000;

// Windowed: the pane kept square and centred above the interval row and the gauge row.
MV_EXPORT wxSizer* MoniMeasureDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
// Full screen: the pane filling the dialog above one row without the Repeat box.
MV_EXPORT wxSizer* MoniFullMeasureDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
