#pragma once

// Generated-style layouts of the instrument option wizards. The wizard controls are
// numbered in one sequence from 20000 upwards, each wizard taking the next block. The
// layouts create windows and sizers only; the wizards look the controls up by id and
// replace the English default texts.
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
