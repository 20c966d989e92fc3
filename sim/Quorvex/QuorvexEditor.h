#pragma once

// The data editor's default mode inside: the open data sets, the ids of the windows that
// show them, and the parts that answer one window each (comparison, view pages, profiles).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvMath/MvMatrix.h"
#include "QuorvexCore.h"

struct QvDataSet {
    std::string name; // file name without the folder
    std::string folder; // the folder it was opened from or last saved in; empty for a tool's result
    MvColorChart chart;
    int patches = 0;
    std::string deviceSpace;
    std::string cieSpace;
    MvMatrix spectra; // 36 x patches, 380 to 730 nm; empty without spectral data
    bool madeByTool = false; // a tool's result, not a file opened
    bool unsaved = false; // changed by an edit or a tool since it was opened or saved
};

struct QvEditorState {
    std::vector<QvDataSet> sets;
    int chosen = -1; // the set the data view shows
    // The indexes the main window's data list has selected, ascending: after every refill
    // the last set alone, then as its 5492 messages report.
    std::vector<int> selected;
    uint64_t main = 0;
    uint64_t view = 0;
    uint64_t panels = 0;
    // Opens a chart file as the main window's Open does and lists it; its index, or -1
    // after an error box.
    std::function<int(const std::string& path, QvContext& c)> open;
    // Lists a data set a tool made, chosen, with its history entry.
    std::function<void(QvDataSet set, const std::string& entry, QvContext& c)> add;
    // Gives the set at index the tool's new chart, with its history entry.
    std::function<void(int index, const MvColorChart& chart, const std::string& entry, QvContext& c)> change;

    // Null outside the open sets.
    const QvDataSet* Set(int64_t index) const
    {
        return index >= 0 && index < static_cast<int64_t>(sets.size()) ? &sets[size_t(index)] : nullptr;
    }
    const QvDataSet* Chosen() const { return Set(chosen); }
    // The set a tool works on: the first one selected in the main window, else the one
    // the view shows, else the last opened; -1 with none open.
    int ToolTarget() const
    {
        if (!selected.empty())
            return selected.front();
        return chosen >= 0 ? chosen : static_cast<int>(sets.size()) - 1;
    }
    // The sets a tool of several sets works on: those selected in the main window, else
    // every open one.
    std::vector<const QvDataSet*> ToolSets() const
    {
        std::vector<const QvDataSet*> chosenSets;
        for (int index : selected)
            if (const QvDataSet* set = Set(index))
                chosenSets.push_back(set);
        if (selected.empty())
            for (const QvDataSet& set : sets)
                chosenSets.push_back(&set);
        return chosenSets;
    }
};

// The answers to one window's requests.
class QvWindowPart {
public:
    virtual ~QvWindowPart() = default;
    // False for messages the part does not serve.
    virtual bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) = 0;
    // The open sets or the chosen one changed: the window shows them again.
    virtual void Refresh(QvContext& c, QvEditorState& s) = 0;
};

std::unique_ptr<QvWindowPart> QvMakeComparison();
std::unique_ptr<QvWindowPart> QvMakeViewPages();

class MvDataBase;

// A message's record text; false when it does not parse.
bool QvParseRecord(const std::string& text, MvDataBase& record);
// Text helpers of the parts: a number in the C form whatever the locale (not finite: 0),
// and the device and Lab values of patch p as one line.
void QvAppendNumber(std::string& out, double value, int decimals);
std::string QvPatchLine(const QvDataSet& set, int patch);
// The chart's device values (rows channels), empty when it has none.
MvMatrix QvChartDevice(const MvColorChart& chart);
// Whether the patch's device values fall in one of the patch classes (the colour
// library's Classify bits); every patch for 0.
bool QvInClasses(const MvMatrix& device, int patch, uint32_t classes);
// The text of 3014 that marks the patches of those classes in the colour ("r g b"); empty
// (no marks) for 0.
std::string QvClassMarks(const MvMatrix& device, uint32_t classes, const char* colour);
