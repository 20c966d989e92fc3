// The data editor's merging tools in the default mode: averaging of the open data sets
// with the library's reductions, the result listed as a new data set, and the combination
// of a set's redundant patches.
#include <string>
#include <string_view>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvProgress.h"
#include "QuorvexEditor.h"
#include "QuorvexTools.h"

namespace {

enum CombineMode { kLink = 0, kMergeCieDcs = 1, kChannelNameMerge = 2 };

enum AveragingMode { kAutomatic = 0, kArithmetic = 1, kMedian = 2, kWeighted = 3 };

const char* ModeName(int mode)
{
    switch (mode) {
    case kArithmetic:
        return "arithmetic mean";
    case kMedian:
        return "median";
    default:
        return "automatic";
    }
}

// The gauge of the tool dialog at target, moved by the library's progress.
class Gauge : public MvProgress {
public:
    Gauge(QvContext& c, uint64_t target) : mContext(c), mTarget(target) { }
    void SetProgress(double fraction) override
    {
        mContext.Send({QvId::ToolProgress, mTarget, uint64_t(kQvGaugeRange * fraction + 1e-9), 0, {}});
    }

private:
    QvContext& mContext;
    uint64_t mTarget;
};

// The data sets of every chart, patch by patch and channel by channel, reduced to one.
// The charts must hold the same data sets (type and channels) with the same patches.
MvColorChart AverageCharts(const std::vector<const QvDataSet*>& sets, int mode, QvContext& c, uint64_t target)
{
    MvArray<MvColorChart> charts;
    for (const QvDataSet* set : sets) {
        if (!MvColorChart::HaveSameDataSets(set->chart, sets.front()->chart))
            throw QvToolText{"The data sets cannot be averaged: %1 does not hold the patches and colour "
                             "data of %2.",
                {set->name, sets.front()->name}};
        charts.Append(set->chart);
    }
    Gauge gauge(c, target);
    const int reduction = mode == kArithmetic ? kMvCombineMean
        : mode == kMedian                     ? kMvCombineMedian
                                              : kMvCombineTrimmedMean;
    return MvColorChart::Average(charts, reduction, &gauge);
}

// The result's header: the first set's keywords that every averaged set shares (a
// printing condition that only one of them names is not the result's), its descriptor
// what the result is.
void DescribeAverage(MvColorChart& average, const std::vector<const QvDataSet*>& sets, const std::string& what)
{
    MvColorChartInfo& info = average.GetInfo();
    const MvDictionary<MvString> keywords = info.GetKeywords();
    for (int i = 0; i < keywords.keys.GetSize(); ++i)
        for (const QvDataSet* set : sets)
            if (set->chart.GetInfo().GetValue(keywords.keys[i]) != keywords.values[i]) {
                info.RemoveValue(keywords.keys[i]);
                break;
            }
    info.SetValue("DESCRIPTOR", what.c_str());
}

// The tools whose work the colour library has no function for, by start message, with
// their boxes' texts.
struct Unavailable {
    int32_t id;
    const char* text;
};
constexpr Unavailable kUnavailable[] = {
    {QvId::AutomaticProcessing, "Automatic Processing is not available in this version."},
    {QvId::Correction, "Correction is not available in this version."},
    {QvId::Smoothing, "Smoothing is not available in this version."},
    {QvId::Brightener, "Optical Brightener Correction is not available in this version."},
    {QvId::ToneValueTool, "Tone Value is not available in this version."},
    {QvId::CustomChart, "Custom Chart is not available in this version."},
    // The pixel-map modules write images but read none, and the library has no way of
    // choosing an image's representative colours.
    {QvId::PatchesFromImage, "Patches from Image is not available in this version."},
    // The editor's colours come from the library, which keeps no colour list to edit.
    {QvId::ColorEditor, "Colour Editor is not available in this version."},
    // The PDF reader takes no file apart for writing: a source PDF chosen for embedding
    // (5615) and the embedding itself (5517) are answered alike.
    {QvId::EmbedSourcePdf, "Embedding CxF/X-4 in a PDF is not available in this version."},
    {QvId::EmbedCxFX4, "Embedding CxF/X-4 in a PDF is not available in this version."},
};

// The proof evaluation (5519: Param 0 evaluates, 1 saves its report) and the quality
// report (5518 from the report dialog, Param 0): the library has no tolerances of the
// proof methods and writes no report documents.
constexpr uint64_t kProofSaveReport = 1;
constexpr const char* kProofUnavailable = "Proof Evaluation is not available in this version.";

class Tools : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        for (const Unavailable& tool : kUnavailable)
            if (m.id == tool.id) {
                QvToolBox(c, m.target, {tool.text, {}});
                return true;
            }
        if (m.id == QvId::ProofEvaluate) {
            // Every change of the dialog asks again: the dialog's own line says it, the
            // report's button gets the box.
            if (m.param == kProofSaveReport)
                QvToolBox(c, m.target, {kProofUnavailable, {}});
            else
                c.SendText({QvId::ProofDialogInfo, m.target, 0, 0, kProofUnavailable});
            return true;
        }
        if (m.id == QvId::Report && m.param == 0) {
            QvToolBox(c, m.target, {"Report is not available in this version.", {}});
            return true;
        }
        if (m.id == QvId::Average)
            Average(m, c, s);
        else if (m.id == QvId::Redundancies)
            Redundancies(m, c, s);
        else if (m.id == QvId::Combine && m.text.rfind("Mode", 0) == 0)
            Combine(m, c, s);
        else if (m.id == QvId::PatchLayout)
            LayOut(m, c, s);
        else
            return false;
        return true;
    }
    void Refresh(QvContext&, QvEditorState&) override { }

private:
    // 5501 {"Width", "Height"}: the chosen set's patches laid out in rows of that width,
    // the chart model's row length; the rows must hold every patch.
    static void LayOut(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int index = s.ToolTarget();
        const QvDataSet* set = s.Set(index);
        if (!set)
            return;
        const int64_t width = record.GetInt("Width", 0);
        const int64_t height = record.GetInt("Height", 0);
        if (width < 1 || height < 1 || width > set->patches || width * height < set->patches) {
            QvToolBox(c, m.target,
                {"The layout of %1 x %2 does not hold the %3 patches of %4.",
                    {std::to_string(width), std::to_string(height), std::to_string(set->patches),
                        set->name}});
            return;
        }
        MvColorChart chart = set->chart;
        chart.SetValueInt(MvColorChartInfo::KeywordName(MvChartKey::Orientation), static_cast<int>(width));
        c.Send({QvId::ToolProgress, m.target, kQvGaugeRange, 0, {}});
        s.change(index, chart,
            "Patch layout of " + set->name + ": " + std::to_string(width) + " x " + std::to_string(height),
            c);
    }

    // 5534 {"Mode"}: the selected sets linked into one (their patches one after another, the
    // channels united by name for mode 2), or the device values of the first set with the
    // measurements of the second (mode 1); a new set.
    static void Combine(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int mode = record.GetInt("Mode", kLink);
        auto refuse = [&](const char* key, std::vector<std::string> args = {}) {
            QvToolBox(c, m.target, {key, std::move(args)});
        };
        if (s.sets.size() < 2)
            return refuse("Combining needs at least two open data sets.");
        const std::vector<const QvDataSet*> sets = s.ToolSets();
        if (sets.size() < 2)
            return refuse("Select at least two data sets in the data list to combine them.");
        try {
            QvDataSet result;
            std::string entry;
            if (mode == kMergeCieDcs) {
                const QvDataSet& first = *sets[0];
                const QvDataSet& second = *sets[1];
                const MvMatrix device = first.chart.GetDataSetByType(MvColorType::DeviceClass);
                const MvMatrix measured = second.chart.GetDataSetByType(MvColorType::CIEClass);
                if (device.GetCols() == 0 || measured.GetCols() != device.GetCols())
                    return refuse("The device values of %1 and the measurements of %2 do not belong to "
                                  "the same patches.",
                        {first.name, second.name});
                result.chart = MvColorChart(device, measured, &first.chart.GetInfo());
                entry = "Device values of " + first.name + " with the measurements of " + second.name;
            } else {
                result.chart = sets[0]->chart;
                for (size_t i = 1; i < sets.size(); ++i) {
                    MvColorChart::MergeChart(
                        result.chart, sets[i]->chart, mode == kChannelNameMerge ? kMvMergeUniteChannels : 0);
                    c.Send({QvId::ToolProgress, m.target, uint64_t(kQvGaugeRange * i / (sets.size() - 1)), 0,
                        {}});
                }
                entry = "Link of " + std::to_string(sets.size()) + " data sets"
                    + (mode == kChannelNameMerge ? " by channel names" : "");
            }
            result.name = "Combination of " + sets[0]->name;
            s.add(std::move(result), entry, c);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The data sets were not combined.");
        }
    }

    // 5521 {"RedundancyMode", "RedundancyRemove"}: the chosen set's redundant patches
    // combined, and removed when asked.
    static void Redundancies(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int mode = record.GetInt("RedundancyMode", kAutomatic);
        const bool remove = record.GetBool("RedundancyRemove", false);
        const int index = s.ToolTarget();
        const QvDataSet* set = s.Set(index);
        if (!set)
            return;
        if (mode == kWeighted) {
            QvToolBox(c, m.target,
                {"Combining redundant patches by weighted mean is not available in this version.", {}});
            return;
        }
        try {
            MvColorChart chart = set->chart;
            QvCombineRedundancies(chart, mode, remove);
            c.Send({QvId::ToolProgress, m.target, kQvGaugeRange, 0, {}});
            s.change(index, chart,
                std::string("Redundant patches of ") + set->name + " combined (" + ModeName(mode)
                    + (remove ? ", duplicates removed)" : ")"),
                c);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The patches were not combined.");
        }
    }

    // 5533 {"AveragingMode", "AveragingRemoveRedundancies"}: the data sets selected in the
    // main window averaged into a new one.
    static void Average(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        MvDataBase record;
        if (!QvParseRecord(m.text, record))
            return;
        const int mode = record.GetInt("AveragingMode", kAutomatic);
        const bool redundancies = record.GetBool("AveragingRemoveRedundancies", true);
        if (mode == kWeighted) {
            QvToolBox(c, m.target, {"Averaging by weighted mean is not available in this version.", {}});
            return;
        }
        if (s.sets.size() < 2) {
            QvToolBox(c, m.target, {"Averaging needs at least two open data sets.", {}});
            return;
        }
        const std::vector<const QvDataSet*> sets = s.ToolSets();
        if (sets.size() < 2) {
            QvToolBox(c, m.target, {"Select at least two data sets in the data list to average them.", {}});
            return;
        }
        try {
            QvDataSet average;
            average.chart = AverageCharts(sets, mode, c, m.target);
            if (redundancies)
                QvCombineRedundancies(average.chart, mode, true);
            average.name = "Average of " + sets.front()->name;
            std::string entry = "Average of " + std::to_string(sets.size()) + " data sets (" + ModeName(mode);
            entry += redundancies ? ", redundancies removed)" : ")";
            std::string what = "Average (" + std::string(ModeName(mode)) + ") of";
            for (size_t i = 0; i < sets.size(); ++i)
                what += (i == 0 ? " " : i + 1 == sets.size() ? " and " : ", ") + sets[i]->name;
            DescribeAverage(average.chart, sets, what);
            s.add(std::move(average), entry, c);
        } catch (const QvToolText& text) {
            QvToolBox(c, m.target, text);
        } catch (const MvError& e) {
            QvLibraryError(c, m.target, e, "The data sets were not averaged.");
        }
    }
};

} // namespace

void QvToolBox(QvContext& c, uint64_t target, const QvToolText& text)
{
    // A function this version lacks is no error of the user's: an information box says so.
    static constexpr std::string_view kUnavailable = "is not available in this version";
    const bool unavailable = std::string_view(text.key).find(kUnavailable) != std::string_view::npos;
    c.SendText({unavailable ? int32_t(QvId::ShowInfo) : int32_t(QvId::ShowError), target, 0, 0, text.key}, text.args);
}

void QvLibraryError(QvContext& c, uint64_t target, const MvError& error, const char* fallback)
{
    if (error.GetMessage() && *error.GetMessage())
        c.Send({QvId::ShowError, target, 0, 0, error.GetMessage()});
    else
        QvToolBox(c, target, {fallback, {}});
}

// The measurements of patches with equal device values combined by the mode (the
// automatic choice by the mean); with remove, each group becomes its first patch.
void QvCombineRedundancies(MvColorChart& chart, int mode, bool remove)
{
    MvColorChart::CombineRedundancies(
        chart, mode == kQvRedundancyMedian ? kMvCombineMedian : kMvCombineMean, remove);
}

std::unique_ptr<QvWindowPart> QvMakeTools()
{
    return std::make_unique<Tools>();
}
