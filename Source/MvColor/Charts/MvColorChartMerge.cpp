// Merging charts: the patches of one chart appended to another, device channels united
// by name on request, the channel queries the merge is built on, the average of several
// charts and the combination of a chart's redundant patches.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"
#include "MvTools/MvProgress.h"

namespace {

// GetFieldName style of the plain channel names ("Cyan", "Red", "MCH_0").
constexpr int kPlainChannelNames = kMvFieldChannelNames | kMvFieldCountFromZero;
// Patch-field codes a merge carries over.
constexpr int kMergedFieldsWithoutDevice = 32;  // 0 to 31
// Patch fields from code 33 up are not carried over when both charts have device values. When
// either chart has none, field 32 is left behind too.
constexpr int kMergedFields = 33;               // 0 to 32

// The device type for a merged channel list: the process types only while their names
// still stand in place.
int MergedDeviceType(const MvArray<MvString>& names)
{
    // With three or four channels, one process name in its own place is enough to keep the process
    // type: Cyan, Orange, Green keeps the type of three channels, while Orange, Green, Violet
    // becomes an n-colour type. Other channel counts take the type DeviceColorType gives without a
    // look at the names.
    const int n = names.GetSize();
    const int type = MvColors::DeviceColorType(n);
    static const char* const kProcess[] = {"Cyan", "Magenta", "Yellow", "Black"};
    if (n == 3 || n == 4) {
        for (int i = 0; i < n; ++i)
            if (names[i] == kProcess[i])
                return type;
        return MvColors::NColorType(n);
    }
    return type;
}

// a with b's columns behind its own, in a's colour type; MvErr::DimMismatch when b has patches of
// another channel count.
MvMatrix AppendColumns(const MvMatrix& a, const MvMatrix& b)
{
    const int rows = a.GetRows();
    const int colsA = a.GetCols();
    const int colsB = b.GetCols();
    // A matrix without columns passes whatever its row count, so an empty set can be appended
    // without having the right number of channels.
    if (colsB > 0 && b.GetRows() != rows)
        MV_RAISE(DimMismatch, "patches of another channel count cannot be merged");
    MvMatrix out(rows, colsA + colsB, a.GetColorType());
    if (rows == 0 || colsA + colsB == 0)
        return out;
    // The values lie row by row, so putting columns side by side means interleaving: row r of the
    // result is row r of a followed by row r of b. The early return above is needed because an
    // empty matrix has no element (0, 0) to point at.
    double* to = &out.GetValueRef(0, 0);
    const int64_t cols = colsA + colsB;
    for (int r = 0; r < rows; ++r) {
        if (colsA > 0)
            std::memcpy(to + r * cols, a.GetData() + int64_t(r) * colsA, sizeof(double) * size_t(colsA));
        if (colsB > 0)
            std::memcpy(to + r * cols + colsA, b.GetData() + int64_t(r) * colsB, sizeof(double) * size_t(colsB));
    }
    return out;
}

bool SameColumnCounts(const MvArray<MvMatrix>& sets)
{
    for (int i = 1; i < sets.GetSize(); ++i)
        if (sets[i].GetCols() != sets[0].GetCols())
            return false;
    return true;
}

// One value of a patch's channel over every chart, by the mode's reduction.
double Reduce(const MvVector& values, int mode)
{
    // A mode that is neither mean nor median falls through to the trimmed mean; no mode is
    // rejected.
    if (mode == kMvCombineMean)
        return values.Mean();
    if (mode == kMvCombineMedian)
        return Median(values);
    return TrimmedMean(values);
}

// The colorimetric types that follow from XYZ or spectra under one light; densities and
// the spectra themselves stand on their own.
bool IsDerivedColorimetry(int type)
{
    static constexpr int kDerived[] = {MvColorType::XYZ, MvColorType::XYZN, MvColorType::Yxy, MvColorType::Yuv,
        MvColorType::Lab, MvColorType::LCh, MvColorType::Luv, MvColorType::LChu};
    return std::find(std::begin(kDerived), std::end(kDerived), type) != std::end(kDerived);
}

// The light source of the chart's colorimetry: the illuminant its weighting function
// names ("ILLUMINANT, D65"), D50 for none or one the library has no spectrum of.
MvVector WeightingLight(const MvColorChartInfo& info)
{
    // The keyword is a list of "name, value" parts split at semicolons. In "ILLUMINANT, D65" the
    // comma is at 10, so the name is the first 10 bytes and the value is what follows, trimmed. An
    // illuminant not handled here does not end the search: later parts are still read before D50
    // is returned.
    MvArray<MvString> parts;
    info.GetKeyword(MvChartKey::WeightingFunction).Split(parts, ';');
    for (const MvString& part : parts) {
        const int comma = part.Find(',', 0);
        if (comma < 0 || part.Mid(0, comma).Trim(" \t").CompareNoCase("ILLUMINANT") != 0)
            continue;
        const MvString name = part.Mid(comma + 1).Trim(" \t");
        if (name.CompareNoCase("D65") == 0)
            return GetD65Spectrum();
        if (name.CompareNoCase("A") == 0)
            return GetIlluminantASpectrum();
        if (name.CompareNoCase("E") == 0)
            return GetEqualEnergySpectrum();
    }
    return GetD50Spectrum();
}

// The transform between the chart's colorimetric types under its light.
MvCIETrafo ColorimetryTrafo(const MvColorChart& chart)
{
    MvCIETrafo trafo(MvColorType::XYZ, MvColorType::Lab);
    trafo.SetIlluminant(WeightingLight(chart.GetInfo()), 100);
    return trafo;
}

// Each patch's colour as XYZ, from the chart's most precise colorimetric data set: Lab
// (files give it to two decimals, which in the darks XYZ to two decimals is not), else
// XYZ, else reflectance spectra. Empty for a chart with one colorimetric data set alone,
// which a reduction leaves as it is.
MvMatrix PatchXYZ(const MvColorChart& chart, const MvCIETrafo& trafo)
{
    // Counts the data sets that describe colour, spectra included. Lab alone gives 1 and an empty
    // result, which turns DeriveColorimetry off; Lab with reflectance gives 2, so the Lab values
    // will be made again from the reduced XYZ.
    int described = 0;
    for (const MvMatrix& data : chart.GetDataSets())
        described += IsDerivedColorimetry(data.GetColorType()) || data.GetColorType() == MvColorType::Reflectance;
    if (described < 2)
        return MvMatrix();
    for (const int type : {int(MvColorType::Lab), int(MvColorType::XYZ), int(MvColorType::Reflectance)}) {
        const MvMatrix data = chart.GetDataSetByType(type);
        // The type is compared again after the lookup, so that a data set of another type is not
        // converted as if it were the one asked for.
        if (data.GetCols() > 0 && data.GetColorType() == type)
            return trafo.ConvertMatrix(MvColorType::XYZ, data);
    }
    return MvMatrix();
}

// After a reduction channel by channel the means of XYZ and of Lab describe different
// colours (Lab is not linear in XYZ): every colorimetric data set is made again from the
// reduced XYZ, so that all of them describe the same colours.
void DeriveColorimetry(MvColorChart& chart, const MvMatrix& xyz, const MvCIETrafo& trafo)
{
    if (xyz.GetCols() == 0)
        return;
    chart = chart.WithChangedDataSets([&](int, MvMatrix& data) {
        // Data sets whose patch count differs from xyz stay as they are, since their columns could
        // not be matched to the reduced colours.
        if (IsDerivedColorimetry(data.GetColorType()) && data.GetCols() == xyz.GetCols())
            data = trafo.ConvertMatrix(data.GetColorType(), xyz);
    });
}

}  // namespace

// Builds a new chart with the same info and file, passing a copy of each data set through change,
// in order and with its index. Average uses the index to find the same data set in the other
// charts, and CombineRedundancies relies on the first call being for the first data set. A
// callback that writes single values calls MakeUnique on the matrix first, so that the writes stay
// out of this chart's own data.
MvColorChart MvColorChart::WithChangedDataSets(const std::function<void(int, MvMatrix&)>& change) const
{
    MvColorChart fresh;
    fresh.mInfo = mInfo;
    fresh.mFile = mFile;
    for (int i = 0; i < mDataSets.GetSize(); ++i) {
        MvMatrix copy = mDataSets[i];
        change(i, copy);
        fresh.AddDataSet(copy, 0);
    }
    return fresh;
}

// The order of the data sets counts: Lab then XYZ does not match XYZ then Lab, because Average
// pairs them by index. Only types and sizes are compared, so charts with different device values
// still pass.
bool MvColorChart::HaveSameDataSets(const MvColorChart& a, const MvColorChart& b)
{
    const MvArray<MvMatrix>& x = a.GetDataSets();
    const MvArray<MvMatrix>& y = b.GetDataSets();
    if (x.GetSize() != y.GetSize())
        return false;
    for (int d = 0; d < x.GetSize(); ++d)
        if (x[d].GetColorType() != y[d].GetColorType() || x[d].GetRows() != y[d].GetRows()
            || x[d].GetCols() != y[d].GetCols())
            return false;
    return true;
}

// Reduces every non-device value over all charts, channel by channel, then replaces the
// colorimetric sets by ones derived from reduced XYZ. The first chart supplies the info, the
// device values and the light used to convert all of the charts.
MvColorChart MvColorChart::Average(const MvArray<MvColorChart>& charts, int mode, MvProgress* progress)
{
    if (charts.GetSize() == 0)
        MV_RAISE(ArgErr, "no charts to average");
    for (int s = 1; s < charts.GetSize(); ++s)
        if (!HaveSameDataSets(charts[0], charts[s]))
            MV_RAISE(DimMismatch, "the charts to average do not hold the same patches and colour data");
    const int count = charts.GetSize();
    const int sets = charts[0].GetDataSetCount();
    MvVector values(count);
    const MvCIETrafo trafo = ColorimetryTrafo(charts[0]);
    MvArray<MvMatrix> colours;
    for (int s = 0; s < count; ++s)
        colours.Append(PatchXYZ(charts[s], trafo));
    // If the charts do not all yield XYZ for the same number of patches, meanXYZ stays empty and
    // the colorimetric sets keep their channel by channel reduction.
    bool colourless = false;
    for (int s = 0; s < count; ++s)
        colourless = colourless || colours[s].GetCols() != colours[0].GetCols();
    MvMatrix meanXYZ = colourless ? MvMatrix() : colours[0];
    // meanXYZ starts as a copy of the first chart's colours and is detached before it is
    // overwritten, so that colours[0] keeps its values.
    meanXYZ.MakeUnique();
    for (int row = 0; row < meanXYZ.GetRows(); ++row)
        for (int p = 0; p < meanXYZ.GetCols(); ++p) {
            for (int s = 0; s < count; ++s)
                values[s] = colours[s](row, p);
            meanXYZ.GetValueRef(row, p) = Reduce(values, mode);
        }
    MvColorChart result = charts[0].WithChangedDataSets([&](int d, MvMatrix& averaged) {
        // Device values are the same in every chart that is averaged patch by patch.
        if (!MvColors::IsDeviceColorType(averaged.GetColorType())) {
            averaged.MakeUnique();
            for (int row = 0; row < averaged.GetRows(); ++row)
                for (int p = 0; p < averaged.GetCols(); ++p) {
                    for (int s = 0; s < count; ++s)
                        values[s] = charts[s].GetDataSets()[d](row, p);
                    averaged.GetValueRef(row, p) = Reduce(values, mode);
                }
        }
        if (progress)
            progress->SetProgress(double(d + 1) / sets);
    });
    // This has to follow the channel by channel pass, whose colorimetric results it overwrites.
    // Under a white of Y 100, patches of Y 0 and Y 100 have L* 0 and 100: averaging L* gives 50,
    // but the mean Y of 50 has an L* of about 76, and that is the value kept.
    DeriveColorimetry(result, meanXYZ, trafo);
    // The first chart's file came along with the copy, but the average is not the content of that
    // file.
    result.SetFileSpec(MvFileSpec());
    return result;
}

// Patches with the same device values get one common measurement, and with remove the repeats are
// dropped as well. The chart is assigned only at the end, from a finished copy.
void MvColorChart::CombineRedundancies(MvColorChart& chart, int mode, bool remove)
{
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
    if (device.GetCols() < 2)
        return;
    MvArray<MvArray<MvString>> fields = chart.GetInfo().GetPatchFields();
    // The fields follow the first data set's removals, and only when they are per patch.
    bool fieldsDone = fields.GetSize() != device.GetCols();
    const MvCIETrafo trafo = ColorimetryTrafo(chart);
    MvMatrix xyz = PatchXYZ(chart, trafo);
    // XYZ goes through the same combining and removal as the data sets below. Its columns then
    // still line up with theirs, which DeriveColorimetry needs. Work is done on a copy of the
    // device values, because each data set must be matched against the full original list.
    if (xyz.GetCols() == device.GetCols()) {
        MvMatrix points = device;
        MvMathTools::CombineRedundantColumns(points, xyz, 0.0, &mode);
        if (remove)
            points.RemoveDuplicateColumns(xyz, 0.0, nullptr);
    }
    MvColorChart fresh = chart.WithChangedDataSets([&](int, MvMatrix& values) {
        MvMatrix points = device;
        values.MakeUnique();
        if (!MvColors::IsDeviceColorType(values.GetColorType()))
            MvMathTools::CombineRedundantColumns(points, values, 0.0, &mode);
        // The patch fields are handed over for the first data set only. With 10 patches of which 3
        // are repeats, that call leaves 7 fields; a second removal would apply positions from the
        // list of 10 to those 7.
        if (remove)
            points.RemoveDuplicateColumns(values, 0.0, fieldsDone ? nullptr : &fields);
        fieldsDone = true;
    });
    fresh.GetInfo().GetPatchFields() = fields;
    DeriveColorimetry(fresh, xyz, trafo);
    chart = fresh;
}

// Only n-colour charts take names from the chart info, so the invent and unique flags have no
// effect on the other types. With the gray flag an RGB or CMY chart gives four names for three
// channels, so the list size is not the channel count.
MvArray<MvString> MvColorChart::GetChannelNames(const MvColorChart& chart, int flags)
{
    MvArray<MvString> names;
    const int type = chart.FindColorType(MvColorType::DeviceClass);
    const int m = type ? MvColors::GetDimension(type) : 0;
    if (MvColors::IsNColorType(type)) {
        for (int i = 0; i < m; ++i) {
            MvString name = chart.GetInfo().GetChannelName(i);
            if (name.IsEmpty() && (flags & kMvChannelNamesInvent))
                name = MvColors::GetFieldName(type, i, 0);
            // Each name is made unique against those before it. MergeChart finds channels by name,
            // and two source channels sharing one would land in the same row, the second
            // overwriting the first.
            if (flags & kMvChannelNamesUnique)
                name = MakeUniqueName(names, name);
            names.Append(name);
        }
        return names;
    }
    for (int i = 0; i < m; ++i)
        names.Append(MvColors::GetFieldName(type, i, kPlainChannelNames));
    if (flags & kMvChannelNamesGray) {
        if (type == MvColorType::RGB)
            names.Append("RGB_Gray");
        else if (type == MvColorType::CMY)
            names.Append("CMY_Gray");
    }
    return names;
}

// A colour stored in the chart info comes first, the primary colour of the device type second. RGB
// and CMY charts get a fourth entry, a mid gray, and a chart without device values gives an empty
// list. An unknown colorType leaves each colour in the type it has.
MvArray<MvVector> MvColorChart::GetChannelColors(const MvColorChart& chart, int colorType)
{
    MvArray<MvVector> colors;
    const int type = chart.FindColorType(MvColorType::DeviceClass);
    const bool withGray = type == MvColorType::RGB || type == MvColorType::CMY;
    const int count = withGray ? 4 : type ? MvColors::GetDimension(type) : 0;
    for (int i = 0; i < count; ++i) {
        MvVector color;
        if (withGray && i == 3) {
            color = MvVector(3, MvColorType::RGB, 127.0, 127.0, 127.0);
        } else {
            color = chart.GetInfo().GetChannelInfo(i);
            if (color.GetDim() == 0)
                color = MvColors::GetPrimaryColor(type, i);
        }
        if (MvColors::IsKnownColorType(colorType)) {
            color = ColorConvert(colorType, color);
            if (colorType == MvColorType::RGB && color.GetDim() > 0) {
                const double largest = color.Max();
                // Scaling all three values keeps their ratios, where clipping alone would shift
                // the hue: 300, 150, 60 becomes 255, 127.5, 51. The clip below then deals with
                // what is still out of range, such as negative values.
                if (largest > 255.0)
                    color *= 255.0 / largest;
            }
        }
        if (MvColors::IsKnownColorType(color.GetColorType()))
            MvColors::ClipToColorRange(color, 0.0);
        colors.Append(color);
    }
    return colors;
}

MvArray<MvNamedValueList> MvColorChart::GetChannelSpotKeywords(const MvColorChart& chart)
{
    MvArray<MvNamedValueList> lists;
    const int channels = chart.GetDataSetByType(MvColorType::DeviceClass).GetRows();
    for (int i = 0; i < channels; ++i) {
        MvNamedValueList list;
        // The loop needs the spot ink key codes between these two to be consecutive, with both
        // ends included.
        for (int code = MvChartKey::SpotInkBackground; code <= MvChartKey::SpotInkSurfaceFinish; ++code)
            list.Set(code, chart.GetInfo().GetIndexedKeyword(code, i));
        lists.Append(list);
    }
    return lists;
}

void MvColorChart::MergeChart(MvColorChart& target, const MvColorChart& source, int flags)
{
    // Built on a copy: a merge that cannot be made leaves the target as it was.
    MvColorChart result(target);
    MvMatrix d = result.GetDataSetByType(MvColorType::DeviceClass);
    MvMatrix c = result.GetDataSetByType(MvColorType::CIEClass);
    MvMatrix d2 = source.GetDataSetByType(MvColorType::DeviceClass);
    MvMatrix c2 = source.GetDataSetByType(MvColorType::CIEClass);
    MvColorChartInfo& info = result.GetInfo();

    if (flags & kMvMergeUniteChannels) {
        MvArray<MvString> names = GetChannelNames(result, kMvChannelNamesInvent | kMvChannelNamesUnique);
        const MvArray<MvString> names2 =
            GetChannelNames(source, kMvChannelNamesInvent | kMvChannelNamesUnique | kMvChannelNamesGray);
        MvArray<MvVector> colors = GetChannelColors(result, 0);
        const MvArray<MvVector> colors2 = GetChannelColors(source, 0);
        MvArray<MvNamedValueList> spots = GetChannelSpotKeywords(result);
        const MvArray<MvNamedValueList> spots2 = GetChannelSpotKeywords(source);
        MvArray<int> map;
        for (int i = 0; i < d2.GetRows(); ++i) {
            // map[i] is the target row for source channel i. For a CMYK target and a source with
            // Cyan and Orange, Cyan maps to 0 and Orange is added as row 4, so names grows to
            // five.
            const int found = names.Find(names2.GetAt(i, MvString()));
            if (found >= 0) {
                map.Append(found);
                continue;
            }
            map.Append(names.GetSize());
            names.Append(names2.GetAt(i, MvString()));
            colors.Append(colors2.GetAt(i, MvVector()));
            spots.Append(spots2.GetAt(i, MvNamedValueList()));
        }
        if (names.GetSize() > d.GetRows()) {
            const int n = names.GetSize();
            d.SetSize(n, d.GetCols());
            d.SetColorType(MergedDeviceType(names));
            // Every channel is written again, not just the new ones, since the colour type has
            // changed for all of them. The spot keywords were collected before and go in after the
            // channel info, so they have the last word.
            for (int i = 0; i < n; ++i) {
                info.SetChannelInfo(i, names[i], colors.GetAt(i, MvVector()), d.GetColorType(),
                    kMvChannelInfoReplaceSpot);
                info.SetIndexedKeywords(i, spots.GetAt(i, MvNamedValueList()));
            }
            info.SetKeywordInt(MvChartKey::SpotInkCount, n);
        }
        // When each source channel already sits in its target row, a change of type is enough.
        // Otherwise the rows are moved by map. Either way d2 ends up with the row count and type
        // of d, as AppendColumns requires.
        bool identity = d2.GetRows() == d.GetRows();
        for (int i = 0; i < map.GetSize(); ++i)
            identity = identity && map[i] == i;
        if (identity) {
            d2.SetColorType(d.GetColorType());
        } else {
            MvMatrix placed(d.GetRows(), d2.GetCols(), d.GetColorType());
            for (int i = 0; i < d2.GetRows(); ++i)
                for (int p = 0; p < d2.GetCols(); ++p)
                    placed.GetValueRef(map[i], p) = d2.GetValue(i, p);
            d2 = placed;
        }
    }

    // Measured colours are merged only if both charts have them for all their device patches. If
    // 100 measured patches meet 20 unmeasured ones, the colours of both are set aside and the
    // device values alone are joined. Two different colour types meet in Lab.
    if (c.GetCols() < d.GetCols() || c2.GetCols() < d2.GetCols()) {
        c = MvMatrix();
        c2 = MvMatrix();
    } else if (c.GetCols() > 0 && c2.GetCols() > 0 && c.GetColorType() != c2.GetColorType()) {
        c = ColorConvert(MvColorType::Lab, c);
        c2 = ColorConvert(MvColorType::Lab, c2);
    }
    const MvColorChartInfo& sourceInfo = source.GetInfo();
    if (d2.GetCols() == 0 || d.GetCols() == 0) {
        const int old = c.GetCols();
        // A target without colours starts from a matrix with no columns but with the source's rows
        // and type, so the append takes on that type.
        if (c2.GetCols() > 0)
            c = AppendColumns(c.GetCols() == 0 ? MvMatrix(c2.GetRows(), 0, c2.GetColorType()) : c, c2);
        for (int i = 0; i < c2.GetCols(); ++i)
            for (int field = 0; field < kMergedFieldsWithoutDevice; ++field) {
                const MvString text = source.GetPatchField(field, i);
                if (!text.IsEmpty())
                    info.SetPatchField(old + i, field, text);
            }
    } else {
        // Taken before d grows: e is the target's old patch count, so source patch i becomes patch
        // e + i.
        const int e = d.GetCols();
        d = AppendColumns(d, d2);
        if (c.GetCols() == e)
            c = AppendColumns(c, c2);
        std::unordered_set<std::string> takenIds;
        std::unordered_set<std::string> takenNames;
        takenIds.reserve(size_t(info.GetPatchCount() + d2.GetCols()));
        takenNames.reserve(size_t(info.GetPatchCount() + d2.GetCols()));
        for (int p = 0; p < info.GetPatchCount(); ++p) {
            takenIds.insert(info.GetPatchField(p, MvPatchField::SampleId).c_str());
            takenNames.insert(info.GetPatchField(p, MvPatchField::SampleName).c_str());
        }
        for (int i = 0; i < d2.GetCols(); ++i) {
            const MvArray<MvString>& sourceFields = sourceInfo.GetPatchFields().GetAt(i, MvArray<MvString>());
            const int fieldCount = std::min(kMergedFields, sourceFields.GetSize());
            for (int field = 0; field < fieldCount; ++field) {
                MvString text = sourceFields[field];
                if (text.IsEmpty())
                    continue;
                if (field == MvPatchField::SampleId || field == MvPatchField::SampleName) {
                    // Ids and names stay unique: "_2", "_3" ... on a text the target has.
                    std::unordered_set<std::string>& taken = field == MvPatchField::SampleId ? takenIds : takenNames;
                    if (taken.count(text.c_str())) {
                        int k = 2;
                        // If the target has A1 and A1_2, an incoming A1 becomes A1_3. The chosen
                        // text is added to the set too, so repeats within the source are told
                        // apart as well: two incoming B1 become B1 and B1_2. Empty texts were
                        // skipped above and get no suffix.
                        while (taken.count((text + MvString::Format("_%d", k)).c_str()))
                            ++k;
                        text = text + MvString::Format("_%d", k);
                    }
                    taken.insert(text.c_str());
                }
                info.SetPatchField(e + i, field, text);
            }
        }
    }
    // United channel names alone make no device data set.
    if (d.GetCols() > 0)
        result.AddDataSet(d, kMvDataSetReplaceClass);
    result.AddDataSet(c, kMvDataSetReplaceClass | kMvDataSetDeriveNames);
    // Catches data sets that did not grow together. If 10 device patches with colours meet 5
    // patches that have colours only, the colours reach 15 columns while the device values stay at
    // 10, and the merge fails with the target unchanged.
    if (!SameColumnCounts(result.GetDataSets()))
        MV_RAISE(DimMismatch, "the measured data of the charts cannot be merged");
    MvArray<MvArray<MvString>>& fields = info.GetPatchFields();
    // Fields beyond the last patch are cut off. The check above has made the column counts equal,
    // so the first data set can stand for all of them.
    if (result.GetDataSetCount() > 0 && fields.GetSize() > result.GetDataSet(0).GetCols())
        fields.SetSize(result.GetDataSet(0).GetCols());
    target = result;
}
