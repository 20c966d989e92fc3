#pragma once

// The data editor's tools in the default mode, one part per tool family.
#include <memory>
#include <string>
#include <vector>

#include "QuorvexEditor.h"

class MvDataBase;
class MvError;

// A tool's box text: the key of the data editor's string files, which is its English
// text, "%1" to "%9" in it standing for args. The tools' helpers throw it for a refusal.
struct QvToolText {
    std::string key;
    std::vector<std::string> args;
};
// The error box of the tool dialog at target, its text looked up in the string files.
void QvToolBox(QvContext& c, uint64_t target, const QvToolText& text);
// An error of the colour library: its own text when it has one, else the fallback.
void QvLibraryError(QvContext& c, uint64_t target, const MvError& error, const char* fallback);

// Averaging (5533), redundancies (5521), combine (5534) and patch layout (5501); the
// message that the other data-set tools are not available.
std::unique_ptr<QvWindowPart> QvMakeTools();
// CIE conversion (5537) and ICC transformation (5536).
std::unique_ptr<QvWindowPart> QvMakeColorTools();
// White and black correction (5524, its points 5544), rescale (5527, its charts 5574)
// and black correction (5538).
std::unique_ptr<QvWindowPart> QvMakeCorrectionTools();
// CxF/X-4 export (5516) and chart export (5509): the chosen set written with the
// library's CxF and chart writers.
std::unique_ptr<QvWindowPart> QvMakeFileTools();
// The edit primaries dialog (5530, its requests 5602 to 5604 and 5619): the set's ink
// channels, changed as the dialog's record gives.
std::unique_ptr<QvWindowPart> QvMakePrimaries();
// The full scale of a tool dialog's progress gauge (5495).
constexpr int kQvGaugeRange = 1000;
// The chart export's pages in pixels per inch: print resolution for patches of a few
// millimetres, small enough for a page to stay a few megabytes.
constexpr double kQvChartResolution = 150;
// The box of a chart layout whose printable area holds not one patch.
constexpr const char* kQvNoPatchFits = "Not one patch fits the printable area of the page.";
// The chart's spot inks for the CxF/X-4 export's panels (5605), one sub-record of inks
// each with the descriptions the chart holds; the bare substrate names no ink.
void QvAddSpotInks(const MvColorChart& chart, MvDataBase& inks);

// The redundancy mode that combines by the median; every other mode takes the mean.
constexpr int kQvRedundancyMedian = 2;
// The measurements of the chart's patches with equal device values combined by the mode;
// with remove, each group becomes its first patch.
void QvCombineRedundancies(MvColorChart& chart, int mode, bool remove);
