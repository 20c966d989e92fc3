#pragma once

// The pictures of the option wizards, drawn by the program itself into constant pixel
// arrays on first use. Each list answers to a small ordinal and to a bitmap id (20255 to
// 20275, after the wizard control ids); some entries to one of them only. Any other index
// gives the null bitmap.
#include <cstdint>

#include <wx/bitmap.h>

// MDStatusBitmapsFunc
constexpr int ID_MD_STATUS_BLANK = 20255;       // ordinal 0: 16 x 15, every pixel transparent
constexpr int ID_MD_STATUS_TAUGHT = 20256;      // no ordinal: green check mark
constexpr int ID_MD_STATUS_ERROR = 20257;       // ordinal 3: red prohibition sign
constexpr int ID_MD_STATUS_WARNING = 20258;     // no ordinal: orange warning triangle
constexpr int kMDStatusInfoOrdinal = 5;         // no id: blue information disc
// MDi1iOBitmapsFunc: ordinals 0 to 4, the chart with corner 1 (top left), 2 (bottom left),
// 3 (bottom right) or 4 (top right) marked, then the chart with a check mark.
constexpr int ID_MD_I1IO_CORNER_PICTURE_FIRST = 20260;
constexpr int kMDi1iOPictureCount = 5;
// MDBarbieriSpectroBitmapsFunc: ordinals 0 to 10; keys left, up, right, down, head up and
// down; the head over the top-left, top-right and bottom-right corner; the same for the
// qb head with its pointer light.
constexpr int ID_MD_BARBIERI_PICTURE_FIRST = 20265;
constexpr int kMDBarbieriPictureCount = 11;

wxBitmap MDStatusBitmapsFunc(uint64_t index);
wxBitmap MDi1iOBitmapsFunc(uint64_t index);
wxBitmap MDBarbieriSpectroBitmapsFunc(uint64_t index);
