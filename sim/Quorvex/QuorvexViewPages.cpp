// The data view's pages: the tone-value channels and curves of the TVI page, the patch
// info line, the reference profile with its list, and the list of sets to compare with.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvTools/MvStatistics.h"
#include "QuorvexEditor.h"
#include "QuorvexGraphs.h"
#include "QuorvexProfiles.h"

namespace {

constexpr uint64_t kToneValueRequest = 0x8000;
constexpr uint64_t kYRangeAnswer = 0x200;
constexpr int kReferenceCurve = 16; // "16 + i" in the active list: channel i's reference
constexpr int kViewChannels = 15;
constexpr uint64_t kRgbNotSupported = 1; // status bit of an empty curve answer
constexpr uint32_t kShowRedundancies = 0x80000000; // a display flag, not a patch class
constexpr const char* kMarkColour = "255 0 0";
// The radio box of the tone-value methods: only Murray-Davies (item 0) is in the library.
constexpr int kUnavailableMethods[] = {1, 2};
// A profile list entry that cannot be chosen begins with fifteen hyphens.

// Tone values of one channel: nominal and printed, in percent, by rising nominal value;
// the increase is their difference.
using ToneCurve = MvToneValueCurve;

// The tone values of the ramp of channel k, the colours taken from measured (one per
// patch); empty without a paper patch and a solid.
ToneCurve ChannelCurve(
    const MvMatrix& device, const MvMatrix& measured, int k, MvToneValueFunction toneValue = ToneValue)
{
    return ToneValueCurve(device, measured, k, toneValue);
}

// A curve section of the multi-curve text: the name, two words the pane skips, the inner
// points as support points and every point as the curve; a channel without a curve is
// reported missing.
void AppendSection(std::string& out, const std::string& name, const ToneCurve& curve)
{
    out += " \"" + name + "\" 0 0 ";
    if (curve.nominal.empty()) {
        out += "0 true";
        return;
    }
    out += std::to_string(curve.nominal.size());
    for (size_t i = 0; i < curve.nominal.size(); ++i) {
        out += ' ';
        QvAppendNumber(out, curve.nominal[i], 2);
        out += '/';
        QvAppendNumber(out, curve.increase[i], 2);
    }
    out += ' ' + std::to_string(curve.nominal.size());
    for (size_t i = 0; i < curve.nominal.size(); ++i) {
        out += ' ';
        QvAppendNumber(out, curve.nominal[i], 2);
        out += ' ';
        QvAppendNumber(out, curve.increase[i], 2);
    }
}

std::string ColourText(const MvVector& rgb)
{
    const std::array<int, 3> bytes = MvColors::RGBBytes(rgb);
    return std::to_string(bytes[0]) + ' ' + std::to_string(bytes[1]) + ' ' + std::to_string(bytes[2]);
}

// The channel indexes of an active list ("0|2|16|").
std::vector<int> ActiveCurves(const std::string& list)
{
    std::vector<int> curves;
    MvArray<MvString> words;
    MvString(list.c_str()).Tokenize(words, "|");
    for (int i = 0; i < words.GetSize(); ++i)
        if (!words[i].IsEmpty())
            curves.push_back(words[i].ToInt());
    return curves;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class ViewPages : public QvWindowPart {
public:
    bool Handle(const QvMessage& m, QvContext& c, QvEditorState& s) override
    {
        if (ToneValueDialog(m, c, s))
            return true;
        if (s.view == 0)
            return false;
        if (m.id == QvId::PatchCommand && m.target == s.panels && s.panels != 0 && m.param2 <= 1) {
            PatchInfo(m, c, s);
            return true;
        }
        // Ctrl+F in the 2D pane and the pane's menu ask from the panels' endpoint.
        if (m.id == QvId::Find && m.target == s.panels && s.panels != 0) {
            Find(m, c, s);
            return true;
        }
        if (m.target != s.view)
            return false;
        switch (m.id) {
        case QvId::ReferenceList:
            ProfileList(c, s);
            return true;
        case QvId::ReferenceProfile:
            Reference(m, c, s);
            return true;
        case QvId::ToneValueMethod:
            for (int item : kUnavailableMethods)
                c.Send({QvId::SupportsCommand, s.view, QvId::ToneValueMethod, uint64_t(item), "false"});
            return true;
        case QvId::ToneValueChannels:
            if (m.param == kToneValueRequest)
                Channels(c, s);
            return m.param == kToneValueRequest;
        case QvId::ToneValueCurves:
            if (m.param == kToneValueRequest)
                Curves(m, c, s, false);
            return m.param == kToneValueRequest;
        case QvId::ToneValueRange:
            Curves(m, c, s, true);
            return true;
        case QvId::ViewOptions: {
            // The option boxes mark the patches of their classes on the 2D page.
            const QvDataSet* set = s.Chosen();
            const uint32_t classes = static_cast<uint32_t>(m.param) & ~kShowRedundancies;
            c.Send({QvId::MarkPatches, s.panels, 0, 0,
                set ? QvClassMarks(QvChartDevice(set->chart), classes, kMarkColour) : std::string()});
            return true;
        }
        case QvId::ColorSetInfo:
            // "Show Density" switched on (Param2 "DENS"); off sends Target 0.
            if (m.param == 1 && m.param2 != 0)
                c.SendText(
                    {QvId::ShowInfo, s.main, 0, 0, "Showing the patches as densities is not available."});
            return true;
        case QvId::Find:
            Find(m, c, s);
            return true;
        case QvId::GraphCommands:
            if (m.param == 0)
                SpiderWeb(m, c, s);
            else
                CurvesPage(m, c, s);
            return true;
        default:
            return false;
        }
    }

    // The other open sets, for the comparison choice.
    void Refresh(QvContext& c, QvEditorState& s) override
    {
        if (s.view == 0)
            return;
        c.Send({QvId::CompareList, s.view, QvSigned(-1), 0, {}});
        for (size_t i = 0; i < s.sets.size(); ++i)
            if (static_cast<int>(i) != s.chosen)
                c.Send({QvId::CompareList, s.view, 0, i, s.sets[i].name});
        c.Send({QvId::CompareList, s.view, QvSigned(-2), 0, {}});
    }

private:
    // A heading that cannot be chosen, then the installed profiles for the chosen set's
    // device colours.
    void ProfileList(QvContext& c, QvEditorState& s)
    {
        const QvDataSet* set = s.Chosen();
        c.Send({QvId::ReferenceList, s.view, 0, 0, {}});
        if (!set)
            return;
        for (const std::string& entry : QvReferenceProfiles(QvChartDevice(set->chart), set->deviceSpace))
            c.Send({QvId::ReferenceList, s.view, 0, 0, entry});
    }

    // 5591 before every page request: the profile's colours for the chosen set's device
    // values, and the set's difference from them in the info line.
    void Reference(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        const bool wanted = static_cast<int32_t>(m.param) != -1 && !m.text.empty() && m.text.rfind(kQvProfileHeading, 0) != 0;
        const std::string path = wanted ? m.text : std::string();
        if (path == mProfile && s.chosen == mProfileSet)
            return;
        // The box answers the choice of a profile; a set chosen later that the profile does
        // not fit says so in its info line, once per choice, not in a box each time.
        const bool newProfile = path != mProfile;
        mProfile = path;
        mProfileSet = s.chosen;
        mProfileLab = MvMatrix();
        const QvDataSet* set = s.Chosen();
        if (path.empty() || !set)
            return;
        std::string error;
        if (!QvProfileLab(path, QvChartDevice(set->chart), mProfileLab, error)) {
            mProfileLab = MvMatrix();
            if (newProfile)
                c.SendText({QvId::ShowError, s.main, 0, 0, "The profile %1 is not available: %2"},
                    {FileName(path), error});
            else
                c.SendText({QvId::ColorSetInfo, s.panels, 0, 0, "The profile %1 is not available: %2"},
                    {FileName(path), error});
            return;
        }
        const MvMatrix lab = QvChartLab(set->chart);
        MvVector deltaE;
        MvColorDifference(MvColorDiffMethod::DeltaE2000).DeltaEVector(deltaE, lab, mProfileLab);
        MvStatistics statistics;
        for (int p = 0; p < deltaE.GetDim(); ++p)
            statistics.Add(deltaE[p]);
        std::string text = "Profile " + FileName(path) + ": DeltaE-2000 mean ";
        QvAppendNumber(text, statistics.GetMean(), 2);
        text += ", maximum ";
        QvAppendNumber(text, statistics.GetMax(), 2);
        text += " over " + std::to_string(statistics.GetCount()) + " patches";
        c.Send({QvId::ColorSetInfo, s.panels, 0, 0, text});
    }

    // One entry per device channel, with its reference curve while a profile is chosen.
    void Channels(QvContext& c, QvEditorState& s)
    {
        const QvDataSet* set = s.Chosen();
        MvDataBase record;
        if (set) {
            const MvArray<MvString> names = MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent);
            const MvArray<MvVector> colours = MvColorChart::GetChannelColors(set->chart, MvColorType::RGB);
            const int count = std::min({names.GetSize(), QvChartDevice(set->chart).GetRows(), kViewChannels});
            for (int i = 0; i < count; ++i) {
                const std::string colour = i < colours.GetSize() ? ColourText(colours[i]) : "0 0 0";
                record.SetString(MvString::Format("%d/Name", i), names[i]);
                record.SetString(MvString::Format("%d/Color", i), colour.c_str());
                if (mProfileLab.GetCols() > 0) {
                    record.SetString(MvString::Format("%d/Reference/Name", i), names[i] + " Reference");
                    record.SetString(MvString::Format("%d/Reference/Color", i), "128 128 128");
                }
            }
        }
        c.Send({QvId::ToneValueChannels, s.view, kToneValueRequest, 0, record.ToString().c_str()});
    }

    // The curves of the active list (5575), or the y range that holds them (5577).
    void Curves(const QvMessage& m, QvContext& c, QvEditorState& s, bool range)
    {
        const QvDataSet* set = s.Chosen();
        const MvMatrix device = set ? QvChartDevice(set->chart) : MvMatrix();
        if (!set || device.GetCols() == 0 || device.GetColorType() == MvColorType::RGB) {
            if (!range)
                c.Send({QvId::ToneValueCurves, s.view, kToneValueRequest, set && device.GetCols() ? kRgbNotSupported : 0,
                    {}});
            return;
        }
        const MvMatrix measured = set->spectra.GetCols() > 0 ? set->spectra : QvChartLab(set->chart);
        const MvArray<MvString> names = MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent);
        std::string text;
        int sections = 0;
        double low = 0;
        double high = 0;
        for (int curve : ActiveCurves(m.text)) {
            const bool reference = curve >= kReferenceCurve;
            const int k = reference ? curve - kReferenceCurve : curve;
            if (k < 0 || k >= device.GetRows() || (reference && mProfileLab.GetCols() == 0))
                continue;
            const ToneCurve tones = ChannelCurve(device, reference ? mProfileLab : measured, k);
            std::string name = k < names.GetSize() ? names[k].c_str() : std::to_string(k + 1);
            AppendSection(text, reference ? name + " Reference" : name, tones);
            ++sections;
            for (double increase : tones.increase) {
                low = std::min(low, increase);
                high = std::max(high, increase);
            }
        }
        if (range) {
            // Whole tens around the curves, at least 0 to 10.
            const int from = static_cast<int>(std::floor(low / 10.0)) * 10;
            const int to = std::max(10, static_cast<int>(std::ceil(high / 10.0)) * 10);
            c.Send({QvId::ToneValueRange, s.view, kYRangeAnswer, 0, std::to_string(from) + "/" + std::to_string(to)});
            return;
        }
        c.Send({QvId::ToneValueCurves, s.view, kToneValueRequest, 0,
            sections == 0 ? std::string() : std::to_string(sections) + text});
    }

    // The spider web of the chosen set, the comparison set named by "H=..,D=.." in the
    // second line and the reference profile's colours.
    void SpiderWeb(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        const QvDataSet* set = s.Chosen();
        std::vector<QvSpiderSet> sets;
        if (set)
            sets.push_back({set->name, QvChartLab(set->chart), "0 0 192"});
        const size_t line = m.text.find('\n');
        const size_t at = line == std::string::npos ? line : m.text.find("D=", line);
        if (set && m.param2 == 1 && at != std::string::npos) {
            const QvDataSet* other = s.Set(MvString(m.text.substr(at + 2).c_str()).ToInt());
            if (other)
                sets.push_back({other->name, QvChartLab(other->chart), "192 0 0"});
        }
        if (set && s.chosen == mProfileSet && mProfileLab.GetCols() > 0)
            sets.push_back({FileName(mProfile), mProfileLab, "96 96 96"});
        const std::vector<int> corners =
            set ? QvWebCorners(QvChartDevice(set->chart), sets.front().lab) : std::vector<int>();
        c.Send({QvId::GraphCommands, s.view, 0, 0, {}});
        c.Send({QvId::GraphCommands, s.view, 0, 0, QvSpiderWeb(sets, corners)});
    }

    // The curve boxes name the channels; the ticked ones (bits of Param) are drawn as tone
    // values by the method of Param2: 0 by densities where the set has spectra, 26
    // colorimetric, 33 (ISO 20654) not in the colour library.
    void CurvesPage(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        constexpr int64_t kCurveBoxes = 1;
        constexpr uint64_t kColorimetric = 26;
        constexpr uint64_t kSpotToneValue = 33;
        const QvDataSet* set = s.Chosen();
        const MvMatrix device = set ? QvChartDevice(set->chart) : MvMatrix();
        const MvArray<MvString> names =
            set ? MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent) : MvArray<MvString>();
        const int count = std::min({names.GetSize(), device.GetRows(), kViewChannels});
        c.Send({QvId::GraphCommands, s.view, QvSigned(-1), kCurveBoxes, {}});
        for (int k = 0; k < count; ++k)
            c.Send({QvId::GraphCommands, s.view, uint64_t(k + 1), kCurveBoxes, names[k].c_str()});
        c.Send({QvId::GraphCommands, s.view, 1, 0, {}});
        if (!set || device.GetCols() == 0)
            return;
        if (m.param2 == kSpotToneValue) {
            if (!mToldNoSpotToneValue)
                c.SendText({QvId::ShowInfo, s.main, 0, 0, "The ISO 20654 tone value is not available."});
            mToldNoSpotToneValue = true;
            return;
        }
        const MvMatrix measured = set->spectra.GetCols() > 0 && m.param2 != kColorimetric ? set->spectra
                                                                                          : QvChartLab(set->chart);
        const MvArray<MvVector> colours = MvColorChart::GetChannelColors(set->chart, MvColorType::RGB);
        std::vector<QvCurve> curves;
        for (int k = 0; k < count; ++k) {
            if ((m.param & (uint64_t(1) << k)) == 0)
                continue;
            const ToneCurve tones = ChannelCurve(device, measured, k,
                m.param2 == kColorimetric ? ColorimetricToneValue : ToneValue);
            curves.push_back({names[k].c_str(), k < colours.GetSize() ? ColourText(colours[k]) : "0 0 0", tones.nominal,
                tones.tone});
        }
        c.Send({QvId::GraphCommands, s.view, 1, 0, QvCurveGraph(curves)});
    }

    // The find dialog's text: the first patch of that id or name, scrolled to and
    // highlighted.
    void Find(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        const QvDataSet* set = s.Chosen();
        int patch = -1;
        for (int field : {MvPatchField::SampleId, MvPatchField::SampleName})
            if (set && patch < 0)
                patch = set->chart.GetInfo().FindPatchByField(field, MvString(m.text.c_str()));
        if (patch < 0) {
            c.SendText({QvId::ShowInfo, s.main, 0, 0, "No patch named %1 was found."}, {m.text});
            return;
        }
        // 1112 carries the panes' commands as well as the save dialogs' file types.
        c.Send({QvId::Wildcards, s.panels, 0, 0, "ScrollToPatch " + std::to_string(patch)});
        c.Send({QvId::PatchCommand, s.panels, uint64_t(patch), 0, {}});
        c.Send({QvId::ColorSetInfo, s.panels, 0, 0, QvPatchLine(*set, patch)});
    }

    // Hover (Param2 0) and click (1) on the 2D patches: the patch's values, and its
    // difference from the reference profile's colour while one is chosen.
    void PatchInfo(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        const QvDataSet* set = s.Chosen();
        const int patch = static_cast<int32_t>(m.param);
        if (!set || patch < 0 || patch >= set->patches)
            return;
        std::string text = QvPatchLine(*set, patch);
        const MvMatrix lab = QvChartLab(set->chart);
        if (s.chosen == mProfileSet && patch < mProfileLab.GetCols() && patch < lab.GetCols()) {
            text += "  |  " + FileName(mProfile) + " DeltaE-2000 ";
            QvAppendNumber(text,
                MvColorDifference(MvColorDiffMethod::DeltaE2000).DeltaE(lab.GetColumn(patch), mProfileLab.GetColumn(patch)),
                2);
        }
        c.Send({QvId::ColorSetInfo, s.panels, 0, 0, text});
    }

    // The tone value dialogs (they ask with Param 19, the view with 0x8000): the channels
    // of the set the tools work on (the main window's first selected), each with a
    // reference; the curves of the rows asked for by densities where the set has spectra
    // (5575), their colorimetric tone values as the reference set (5579), and the range
    // that holds both (5577) for the rows last asked for, every channel as the dialog
    // opens (it asks for the range before the curves).
    bool ToneValueDialog(const QvMessage& m, QvContext& c, QvEditorState& s)
    {
        constexpr uint64_t kDialogRequest = 19;
        constexpr uint64_t kOpeningRange = 16; // the range asked for as the dialog opens
        if (m.target == 0 || (m.target == s.view && s.view != 0))
            return false;
        const bool asks = m.param == kDialogRequest && (m.id == QvId::ToneValueChannels || m.id == QvId::ToneValueCurves);
        if (asks && m.id == QvId::ToneValueChannels)
            mToneDialogs.insert(m.target);
        if (mToneDialogs.count(m.target) == 0 || !(asks || m.id == QvId::ToneValueRange))
            return false;
        const QvDataSet* set = s.Set(s.ToolTarget());
        const MvMatrix device = set ? QvChartDevice(set->chart) : MvMatrix();
        const MvArray<MvString> names =
            set ? MvColorChart::GetChannelNames(set->chart, kMvChannelNamesInvent) : MvArray<MvString>();
        const int count = std::min({names.GetSize(), device.GetRows(), kViewChannels});
        if (m.id == QvId::ToneValueChannels) {
            const MvArray<MvVector> colours =
                set ? MvColorChart::GetChannelColors(set->chart, MvColorType::RGB) : MvArray<MvVector>();
            MvDataBase record;
            for (int i = 0; i < count; ++i) {
                record.SetString(MvString::Format("%d/Name", i), names[i]);
                record.SetString(
                    MvString::Format("%d/Color", i), (i < colours.GetSize() ? ColourText(colours[i]) : "0 0 0").c_str());
                record.SetString(MvString::Format("%d/Reference/Name", i), names[i] + " Reference");
                record.SetString(MvString::Format("%d/Reference/Color", i), "128 128 128");
            }
            c.Send({QvId::ToneValueChannels, m.target, m.param, 0, record.ToString().c_str()});
            return true;
        }
        // The custom dialog asks for one channel ("2" or "2 "), the tone value dialog for
        // its visible rows ("0|1|"); the range for the rows last asked for, or for every
        // channel as the dialog opens.
        const auto asked = mToneRows.find(m.target);
        const bool opening = m.id == QvId::ToneValueRange && m.param == kOpeningRange;
        std::vector<int> rows;
        for (int k = 0; k < count; ++k)
            if (opening || asked == mToneRows.end()
                || std::find(asked->second.begin(), asked->second.end(), k) != asked->second.end())
                rows.push_back(k);
        if (m.id == QvId::ToneValueCurves) {
            rows.clear();
            for (int k : ActiveCurves(m.text))
                if (k >= 0 && k < count)
                    rows.push_back(k);
            mToneRows[m.target] = rows;
        }
        const bool usable = count > 0 && device.GetColorType() != MvColorType::RGB;
        const MvMatrix measured = !set ? MvMatrix() : set->spectra.GetCols() > 0 ? set->spectra : QvChartLab(set->chart);
        const MvMatrix lab = set ? QvChartLab(set->chart) : MvMatrix();
        std::string first, second;
        double low = 0, high = 0;
        for (int k : usable ? rows : std::vector<int>()) {
            const ToneCurve tones = ChannelCurve(device, measured, k);
            const ToneCurve reference = ChannelCurve(device, lab, k, ColorimetricToneValue);
            AppendSection(first, names[k].c_str(), tones);
            AppendSection(second, std::string(names[k].c_str()) + " Reference", reference);
            for (const ToneCurve* curve : {&tones, &reference})
                for (double increase : curve->increase) {
                    low = std::min(low, increase);
                    high = std::max(high, increase);
                }
        }
        if (m.id == QvId::ToneValueRange) {
            const int from = static_cast<int>(std::floor(low / 10.0)) * 10;
            const int to = std::max(10, static_cast<int>(std::ceil(high / 10.0)) * 10);
            c.Send({QvId::ToneValueRange, m.target, 0, 0, std::to_string(from) + "/" + std::to_string(to)});
            return true;
        }
        const std::string sections = std::to_string(first.empty() ? 0 : rows.size());
        // An empty answer for an RGB set says why: it is complete, but has no tone values.
        const bool rgb = count > 0 && !usable;
        c.Send({QvId::ToneValueCurves, m.target, 0, rgb ? kRgbNotSupported : 0,
            first.empty() ? std::string() : sections + first});
        c.Send({QvId::ToneValueSecondCurves, m.target, 0, 0,
            second.empty() ? std::string() : sections + second});
        return true;
    }

    std::set<uint64_t> mToneDialogs; // comm ids of the tone value dialogs seen
    std::map<uint64_t, std::vector<int>> mToneRows; // the rows each of them asked for last
    std::string mProfile; // the reference profile's path, empty for none
    int mProfileSet = -1; // the set whose device values mProfileLab holds
    MvMatrix mProfileLab;
    bool mToldNoSpotToneValue = false;
};

} // namespace

std::unique_ptr<QvWindowPart> QvMakeViewPages()
{
    return std::make_unique<ViewPages>();
}
