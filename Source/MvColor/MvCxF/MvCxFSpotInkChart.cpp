// A chart made into CxF/X-4 spot-ink data: the patches that characterise one ink each,
// named so that the writer's spot-ink characterisation takes them.
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"

namespace {

// The process inks of a CMYK chart by the names CxF gives them (the writer's
// ColorCMYK channels).
const char* const kProcessInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
const char* const kSubstrate = "Substrate";
const char* const kProcessBlack = "Process_Black";
// Lab and XYZ of the chart model are D50 colorimetry of the 2 degree observer
// (ISO 13655), which CxF states in its TristimulusSpec.
const char* const kDefaultWeighting = "ILLUMINANT, D50; OBSERVER, 2 degree";
// Device values are percent: 100 is the solid.
constexpr double kSolid = 100;

// Ink k's name: its SPOT_ID, else its channel name, else the process ink's or the
// invented field name.
MvArray<MvString> InkNames(const MvColorChart& chart, int type)
{
    const MvColorChartInfo& info = chart.GetInfo();
    const MvArray<MvString> invented = MvColorChart::GetChannelNames(chart, kMvChannelNamesInvent);
    MvArray<MvString> names;
    for (int k = 0; k < MvColors::GetDimension(type); ++k) {
        MvString name = info.GetIndexedKeyword(MvChartKey::SpotId, k);
        if (name.IsEmpty() && type == MvColorType::CMYK)
            name = kProcessInks[k];
        if (name.IsEmpty())
            name = invented.GetAt(k, MvString::Format("Ink %d", k + 1));
        names.Append(name);
    }
    return names;
}

// Patch p's place in the characterisation: the ink (-1 for the bare substrate) and the
// background, or false for an overprint.
bool Characterise(const MvMatrix& device, int p, int black, int& ink, const char*& background)
{
    ink = -1;
    background = kSubstrate;
    int inked = 0;
    for (int k = 0; k < device.GetRows(); ++k)
        if (device(k, p) > 0) {
            ++inked;
            if (ink < 0 || k != black)
                ink = k;
        }
    if (inked <= 1)
        return true;
    if (inked == 2 && black >= 0 && ink != black && device(black, p) >= kSolid) {
        background = kProcessBlack;
        return true;
    }
    return false;
}

} // namespace

MvCxFWriter::SpotInkChart MvCxFWriter::MakeSpotInkChart(const MvColorChart& chart, bool includeBlackRamp)
{
    SpotInkChart result;
    MvColorChartInfo info = chart.GetInfo();
    if (info.GetKeyword(MvChartKey::WeightingFunction).IsEmpty())
        info.SetKeyword(MvChartKey::WeightingFunction, kDefaultWeighting);
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
    const int type = device.GetColorType();
    if (device.GetCols() == 0 || !(type == MvColorType::CMYK || MvColors::IsNColorType(type))
        || IsSpotInkData(info.GetPatchFields(), device)) {
        // Nothing to name, or named already.
        result.chart = chart;
        result.chart.GetInfo() = info;
        return result;
    }
    const MvArray<MvString> inks = InkNames(chart, type);
    int black = -1;
    for (int k = 0; k < inks.GetSize() && black < 0; ++k)
        if (inks[k].Find("Black") >= 0)
            black = k;

    MvArray<int> kept;
    MvArray<MvArray<MvString>> fields;
    for (int p = 0; p < device.GetCols(); ++p) {
        int ink = -1;
        const char* background = kSubstrate;
        if (!Characterise(device, p, black, ink, background)) {
            ++result.leftOut;
            continue;
        }
        const bool rampStep = ink == black && ink >= 0 && device(ink, p) < kSolid;
        result.hasBlackRamp = result.hasBlackRamp || rampStep;
        if (rampStep && !includeBlackRamp) {
            ++result.leftOut;
            continue;
        }
        kept.Append(p);
        MvArray<MvString> patch = info.GetPatchFields().GetAt(p, MvArray<MvString>());
        // The writer's walk ends at the first patch without an id.
        if (patch.GetAt(MvPatchField::SampleId, MvString()).IsEmpty())
            patch.SetAtGrow(MvPatchField::SampleId, MvString::Format("%d", p + 1));
        patch.SetAtGrow(MvPatchField::SpotInkName, ink < 0 ? MvString() : inks[ink]);
        patch.SetAtGrow(MvPatchField::SpotInkTintLevel, MvString::Format("%.6g", ink < 0 ? 0.0 : device(ink, p)));
        patch.SetAtGrow(MvPatchField::SpotInkBackground, background);
        fields.Append(patch);
    }
    info.GetPatchFields() = fields;
    for (int k = 0; k < inks.GetSize(); ++k)
        info.SetIndexedKeyword(MvChartKey::SpotId, k, inks[k]);
    info.SetKeywordInt(MvChartKey::SpotInkCount, inks.GetSize());

    MvColorChart made;
    made.SetFileSpec(chart.GetFileSpec());
    for (const MvMatrix& set : chart.GetDataSets()) {
        MvMatrix columns(set.GetRows(), kept.GetSize(), set.GetColorType());
        for (int j = 0; j < kept.GetSize(); ++j)
            if (kept[j] < set.GetCols())
                columns.SetColumn(j, set.GetColumn(kept[j]));
        made.AddDataSet(columns, 0);
    }
    made.GetInfo() = info;
    result.chart = made;
    return result;
}
