// The colour comparison window's answers: the data-set choices, the two patch grids, the
// colour difference of every patch pair and its statistics, the compare-mode choice, the
// patches painted by their difference and the patch under the mouse.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvTools/MvStatistics.h"
#include "QuorvexEditor.h"
#include "QuorvexGraphs.h"

namespace {

// The compare-mode choice: methods over Lab, by the names the colour library parses.
constexpr const char* kMethodNames[] = {
    "DeltaE-76", "DeltaE-94", "DeltaE-2000", "DeltaE-DIN99", "Delta-CMC 1:1", "Delta-CMC 2:1"};
// The preferences' report choice stores 8 for dE2000 and 2 for dE76; any other value is dE76.
constexpr int kDefaultMethod = MvColorDiffMethod::DeltaE76;
constexpr const char* kGroupColour = "0 0 255";
constexpr const char* kDifferenceColour = "255 0 0";

const char* MethodName(int method)
{
    for (const char* name : kMethodNames)
        if (ParseColorDifferenceMethod(name) == method)
            return name;
    return kMethodNames[0];
}

// One difference of the comparison: the patch and its colour difference.
struct PatchDifference {
    int patch;
    double deltaE;
};

// Param2 of a pick the comparison makes itself.
constexpr uint64_t kLibraryPick = 1;
// Param of the statistics message that carries the graph's drawing commands.
constexpr uint64_t kGraphPage = 1;

class Comparison : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (m.id == QvId::CreateCompare) {
            mWindow = c.NewId();
            mMethod = StoredMethod(c);
            mShowDifferences = mPaneShowsDifferences = false; // the new window's box is clear
            c.Send({QvId::CreateCompare, s.main, mWindow, 0, {}});
            SendMethods(c);
            Refresh(c, s);
            return true;
        }
        if (mWindow == 0 || m.target != mWindow)
            return false;
        switch (m.id) {
        case QvId::CmpReference:
        case QvId::CmpSample:
            Pick(m, c, s);
            return true;
        case QvId::GroupFlags:
            mGroups = static_cast<uint32_t>(m.param);
            Update(c, s);
            return true;
        case QvId::CmpOptions:
            if (m.param == 2) {
                // The chosen item's text names the method.
                const int method = ParseColorDifferenceMethod(m.text.c_str());
                if (method >= 0)
                    mMethod = method;
                Update(c, s);
            } else if (m.param == 0 || m.param == 1) {
                // "Display Differences": the compare pane paints each patch by its difference.
                mShowDifferences = m.param == 1;
                SendDifferenceColours(c, s);
            }
            return true;
        case QvId::PatchCommand:
            PatchInfo(m, c, s);
            return true;
        case QvId::Open:
        case QvId::OpenCmpFile: {
            // A file dropped on the reference or the sample side becomes that side.
            const int index = s.open(m.text, c);
            if (index >= 0)
                Pick({m.id == QvId::Open ? int32_t(QvId::CmpReference) : int32_t(QvId::CmpSample), mWindow,
                         uint64_t(index), kLibraryPick, {}},
                    c, s);
            return true;
        }
        case QvId::CmpMark:
            (m.param == 0 ? mMarkFrom : mMarkTo) = MvString(m.text.c_str()).ToDouble();
            SendMarks(c, s);
            return true;
        case QvId::Report: // Ctrl+R in the window: computed again
            Update(c, s);
            return true;
        case QvId::Sort:
            if (m.param == 1)
                c.SendText({QvId::ShowInfo, s.main, 0, 0,
                    "Sorting the patches by their difference is not available."});
            return true;
        case QvId::Wildcards: // the compare pane's copy commands
            c.SendText(
                {QvId::ShowInfo, s.main, 0, 0, "Copying the marked data (%1) is not available."}, {m.text});
            return true;
        case QvId::CloseWindow:
            c.Send({QvId::CloseWindow, mWindow, 0, 0, {}});
            mWindow = 0;
            return true;
        default:
            return false;
        }
    }

    // Both choices list every open set; a choice beyond the sets falls back to the first
    // two sets.
    void Refresh(QvContext& c, QvEditorState& s) override
    {
        if (mWindow == 0)
            return;
        if (!s.Set(mReference))
            mReference = s.sets.empty() ? -1 : 0;
        if (!s.Set(mSample) || mSample == mReference)
            mSample = s.sets.size() > 1 ? (mReference == 0 ? 1 : 0) : -1;
        for (int32_t id : {int32_t(QvId::CmpReference), int32_t(QvId::CmpSample)}) {
            c.Send({id, mWindow, QvSigned(-1), 0, {}});
            for (size_t i = 0; i < s.sets.size(); ++i)
                c.Send({id, mWindow, i, 0, s.sets[i].name});
            c.Send({id, mWindow, QvSigned(-2), 0, {}});
            const int chosen = id == QvId::CmpReference ? mReference : mSample;
            if (chosen >= 0)
                c.Send({id, mWindow, uint64_t(chosen), 0, {}});
        }
        Update(c, s);
    }

private:
    static int StoredMethod(QvContext& c)
    {
        std::string value;
        if (c.GetStore(QvId::PrefsValue, "ReportDeltaEMethod", value) && MvString(value.c_str()).ToInt() == 8)
            return MvColorDiffMethod::DeltaE2000;
        return kDefaultMethod;
    }

    void SendMethods(QvContext& c)
    {
        std::string items;
        for (const char* name : kMethodNames)
            items += (items.empty() ? "" : "\n") + std::string(name);
        c.Send({QvId::CmpOptions, mWindow, 2, QvSigned(-5), items});
        c.Send({QvId::CmpOptions, mWindow, 2, QvSigned(-3), MethodName(mMethod)});
    }

    // The user's pick by index, or the main window's "DataIdx" of its two selected sets;
    // a pick of the library (an opened file) is shown in the choice.
    void Pick(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        int64_t index = static_cast<int32_t>(m.param);
        const bool fromMain = !m.text.empty();
        const bool fromLibrary = fromMain || m.param2 == kLibraryPick;
        if (fromMain) {
            MvDataBase record;
            index = QvParseRecord(m.text, record) ? record.GetInt("DataIdx", -1) : -1;
        }
        if (!s.Set(index))
            return;
        (m.id == QvId::CmpReference ? mReference : mSample) = static_cast<int>(index);
        if (fromLibrary)
            c.Send({m.id, mWindow, uint64_t(index), 0, {}});
        Update(c, s);
    }

    // The two grids, then the statistics of the patches in the chosen groups.
    void Update(QvContext& c, QvEditorState& s)
    {
        const QvDataSet* reference = s.Set(mReference);
        const QvDataSet* sample = s.Set(mSample);
        mDifferences.clear();
        if (!reference || !sample) {
            Statistics(c, "Open two data sets to compare them.");
            SendDifferenceColours(c, s);
            return;
        }
        MvColorChart referenceChart = reference->chart;
        MvColorChart sampleChart = sample->chart;
        const MvMatrix referenceLab = QvChartLab(referenceChart);
        const MvMatrix sampleLab = QvChartLab(sampleChart);
        c.Send({QvId::ColorSetData, mWindow, QvSigned(QvLayoutParam(referenceChart, referenceLab.GetCols())), 0,
            QvPatchHex(referenceLab)});
        c.Send({QvId::ColorSetCmpData, mWindow, QvSigned(QvLayoutParam(sampleChart, sampleLab.GetCols())), 0,
            QvPatchHex(sampleLab)});
        std::string text = "Reference: " + reference->name + "\nSample:    " + sample->name + "\n";
        if (referenceLab.GetCols() == 0 || sampleLab.GetCols() == 0) {
            Statistics(c, text + "\nA data set holds no colour measurements: nothing is compared.");
            SendDifferenceColours(c, s);
            return;
        }
        if (referenceLab.GetCols() != sampleLab.GetCols()) {
            Statistics(c, text + "\nThe data sets hold " + std::to_string(referenceLab.GetCols()) + " and " +
                    std::to_string(sampleLab.GetCols()) + " patches: they are not compared patch by patch.");
            SendDifferenceColours(c, s);
            return;
        }
        mComparedPatches = referenceLab.GetCols();
        MvVector deltaE;
        try {
            MvColorDifference(mMethod).DeltaEVector(deltaE, referenceLab, sampleLab);
        } catch (const MvError& e) {
            Statistics(c, text + "\n" + (e.GetMessage() ? e.GetMessage() : "The colour difference failed."));
            SendDifferenceColours(c, s);
            return;
        }
        const MvMatrix device = QvChartDevice(reference->chart);
        MvStatistics statistics;
        for (int p = 0; p < deltaE.GetDim(); ++p) {
            if (!QvInClasses(device, p, mGroups))
                continue;
            mDifferences.push_back({p, deltaE[p]});
            statistics.Add(deltaE[p]);
        }
        text += "Method:    " + std::string(MethodName(mMethod)) + "\nPatches:   " +
            std::to_string(statistics.GetCount()) + " of " + std::to_string(deltaE.GetDim()) + "\n";
        if (statistics.GetCount() > 0) {
            text += "\nMean:      ";
            QvAppendNumber(text, statistics.GetMean(), 2);
            text += "\nRMS:       ";
            QvAppendNumber(text, statistics.GetRMS(), 2);
            AppendExtreme(text, "\nMaximum:   ", statistics.GetMax(), statistics.GetMaxIndex(), *reference);
            AppendExtreme(text, "\nMinimum:   ", statistics.GetMin(), statistics.GetMinIndex(), *reference);
        }
        Statistics(c, text);
        SendMarks(c, s);
        SendDifferenceColours(c, s);
    }

    // While "Display Differences" is ticked each compared patch is painted from green (no
    // difference) to red (the largest of the comparison), the others grey; cleared, or
    // with nothing compared, the pane shows both sets again.
    void SendDifferenceColours(QvContext& c, const QvEditorState& s)
    {
        if (!mShowDifferences || !s.Set(mReference) || mDifferences.empty()) {
            if (mPaneShowsDifferences)
                c.Send({QvId::ColorSetDiffData, mWindow, 0, 0, {}});
            mPaneShowsDifferences = false;
            return;
        }
        MvArray<int> patches;
        MvVector deltaE(static_cast<int>(mDifferences.size()));
        for (size_t i = 0; i < mDifferences.size(); ++i) {
            patches.Append(mDifferences[i].patch);
            deltaE[int(i)] = mDifferences[i].deltaE;
        }
        c.Send({QvId::ColorSetDiffData, mWindow, 0, 0,
            QvPatchHex(DifferenceRampColors(mComparedPatches, patches, deltaE))});
        mPaneShowsDifferences = true;
    }

    // The compare pane marks the patches of the chosen groups, and in a second colour those
    // whose difference lies between the two thresholds ("Mark From", "Mark To").
    void SendMarks(QvContext& c, QvEditorState& s)
    {
        const QvDataSet* reference = s.Set(mReference);
        c.Send({QvId::MarkPatches, mWindow, 0, 0, {}});
        if (!reference)
            return;
        if (mGroups != 0)
            c.Send({QvId::MarkPatches, mWindow, 0, 0, QvClassMarks(QvChartDevice(reference->chart), mGroups, kGroupColour)});
        if (mMarkTo <= mMarkFrom)
            return;
        std::string marks = kDifferenceColour;
        for (const PatchDifference& d : mDifferences)
            if (d.deltaE >= mMarkFrom && d.deltaE <= mMarkTo)
                marks += " " + std::to_string(d.patch);
        c.Send({QvId::MarkPatches, mWindow, 0, 0, marks});
    }

    void AppendExtreme(std::string& text, const char* label, double value, int index, const QvDataSet& set) const
    {
        text += label;
        QvAppendNumber(text, value, 2);
        if (index >= 0 && index < static_cast<int>(mDifferences.size())) {
            const int patch = mDifferences[size_t(index)].patch;
            text += " (patch " + std::string(set.chart
                                                  .GetPatchField(MvPatchField::SampleId, patch,
                                                      MvString::Format("%d", patch + 1))
                                                  .c_str()) +
                ")";
        }
    }

    // The statistics text, and the graph of the differences behind it (a lone "clear"
    // empties the graph pane first; with nothing compared it stays empty).
    void Statistics(QvContext& c, const std::string& text)
    {
        c.Send({QvId::CmpStatistics, mWindow, 0, 0, text});
        c.Send({QvId::CmpStatistics, mWindow, kGraphPage, 0, "clear"});
        if (mDifferences.empty())
            return;
        std::vector<int> patches;
        std::vector<double> deltaE;
        MvStatistics statistics;
        for (const PatchDifference& d : mDifferences) {
            patches.push_back(d.patch);
            deltaE.push_back(d.deltaE);
            statistics.Add(d.deltaE);
        }
        c.Send({QvId::CmpStatistics, mWindow, kGraphPage, 0,
            QvDifferenceGraph(patches, deltaE, statistics.GetMean(), MethodName(mMethod))});
    }

    // The patch under the mouse: both colours and their difference in the info line.
    void PatchInfo(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        const int patch = static_cast<int32_t>(m.param);
        const QvDataSet* reference = s.Set(mReference);
        const QvDataSet* sample = s.Set(mSample);
        if (patch < 0 || !reference || !sample || m.param2 > 1)
            return;
        std::string text = QvPatchLine(*reference, patch) + "  |  " + QvPatchLine(*sample, patch);
        for (const PatchDifference& d : mDifferences)
            if (d.patch == patch) {
                text += std::string("  |  ") + MethodName(mMethod) + " ";
                QvAppendNumber(text, d.deltaE, 2);
            }
        c.Send({QvId::ColorSetInfo, mWindow, 0, 0, text});
    }

    uint64_t mWindow = 0;
    int mReference = -1;
    int mSample = -1;
    uint32_t mGroups = 0; // patch class bits; 0 for every patch
    int mMethod = kDefaultMethod;
    bool mShowDifferences = false; // "Display Differences" ticked
    bool mPaneShowsDifferences = false; // the compare pane holds difference colours
    double mMarkFrom = 0; // thresholds of the marked differences; none while To <= From
    double mMarkTo = 0;
    std::vector<PatchDifference> mDifferences; // of the patches in the statistics
    int mComparedPatches = 0; // of both sets when mDifferences is not empty
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakeComparison()
{
    return std::make_unique<Comparison>();
}
