#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

// Labels of chart rows and columns, and display texts cut to fit a length. Lengths and
// positions are in bytes.

// Label kinds of MvChartIndexLabel.
constexpr int kMvChartLabelNumber = 0;   // index + 1 through the format
constexpr int kMvChartLabelLetters = 1;  // A .. Z, AA .. ZZ, AAA ..

// Sets output to the label of a 0-based row or column index: letters for
// kMvChartLabelLetters (0 A, 25 Z, 26 AA, 701 ZZ, 702 AAA), otherwise index + 1 formatted
// with format ("%02d": 0 gives 01). A null output or format is MvErr::PtrInvalid, a negative index
// with letters MvErr::ArgErr.
MV_EXPORT void MvChartIndexLabel(int index, MvString* output, int kind, const char* format);

// The path shortened to at most maximum bytes: folders from the middle give way to
// "...", C:/Users/Name/Documents/Projects/file.txt with 30 giving
// C:/Users/Name/.../file.txt; a text still too long keeps its two ends around "...".
// Shortening never splits a UTF-8 character.
MV_EXPORT MvString MvShortenPath(const MvString& path, int maximum);

// Flags of MvAbbreviate.
constexpr int kMvAbbreviateKeepEnd = 1;    // "...jklmnop"
constexpr int kMvAbbreviateKeepEnds = 2;   // "abc...nop"; without a flag "abcdefg..."

// The text cut to at most maximum bytes with "..." marking the cut; texts that fit stay,
// a maximum of 0 or less gives "". No UTF-8 character is cut in half.
MV_EXPORT MvString MvAbbreviate(const MvString& text, int maximum, int flags = 0);
