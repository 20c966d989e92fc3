/*
 * Edits one patch across all data sets of a chart, so that column n keeps meaning the same patch
 * in each of them. Removal and insertion also shift the patch's text fields, which may cover fewer
 * patches than the columns do. Only the chart is changed here: the caller refreshes the patch
 * count, spectra and other values derived from it.
 */
#include "QuorvexEditing.h"

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "QuorvexEditor.h"

namespace {

// The chart rebuilt from changed copies of its data sets: a chart's copies share them.
template <class Change> void Rebuild(QvDataSet& set, Change change)
{
    set.chart = set.chart.WithChangedDataSets(change);
}

} // namespace

QvPatchCopy QvCopyPatch(const QvDataSet& set, int patch)
{
    QvPatchCopy copy;
    for (const MvMatrix& data : set.chart.GetDataSets())
        copy.columns.push_back(data.GetColumn(patch));
    const MvArray<MvArray<MvString>>& fields = set.chart.GetInfo().GetPatchFields();
    if (patch < fields.GetSize())
        copy.fields = fields[patch];
    return copy;
}

void QvRemovePatch(QvDataSet& set, int patch)
{
    Rebuild(set, [patch](int, MvMatrix& data) { data.RemoveColumn(patch); });
    // Taken after Rebuild, which assigns a new chart to the set.
    MvArray<MvArray<MvString>>& fields = set.chart.GetInfo().GetPatchFields();
    if (patch < fields.GetSize())
        fields.RemoveAt(patch);
}

bool QvInsertPatch(QvDataSet& set, int at, const QvPatchCopy& copy)
{
    const MvArray<MvMatrix>& sets = set.chart.GetDataSets();
    if (static_cast<int>(copy.columns.size()) != sets.GetSize())
        return false;
    // Every column is checked before the first insertion, so a refused copy leaves the chart
    // unchanged.
    for (int i = 0; i < sets.GetSize(); ++i)
        if (copy.columns[size_t(i)].GetDim() != sets[i].GetRows() ||
            copy.columns[size_t(i)].GetColorType() != sets[i].GetColorType())
            return false;
    Rebuild(set, [&](int i, MvMatrix& data) { data.InsertColumn(at, copy.columns[size_t(i)]); });
    MvArray<MvArray<MvString>>& fields = set.chart.GetInfo().GetPatchFields();
    // An index equal to the size appends; with 0 field rows and at 3, the fields stay as they are.
    if (at <= fields.GetSize())
        fields.InsertAt(at, copy.fields);
    return true;
}

bool QvSetPatchLab(QvDataSet& set, int patch, const std::string& text, std::string& error)
{
    try {
        MvVector lab(3, MvColorType::Lab, 0.0, 0.0, 0.0);
        lab.FromString(MvString(text.c_str()));
        if (lab.GetDim() != 3)
            MV_RAISE(FormatErr, "three numbers are needed: L*, a* and b*");
        // Every colorimetric data set takes the colour; spectra cannot.
        const MvArray<MvMatrix>& sets = set.chart.GetDataSets();
        // Decided before Rebuild, so a purely spectral chart is refused untouched.
        bool any = false;
        for (int i = 0; i < sets.GetSize(); ++i)
            any = any || MvColors::IsCIEColorType(sets[i].GetColorType());
        if (!any)
            MV_RAISE(ArgErr, "editing colour values is not available for a data set without Lab or XYZ data");
        // Each matrix gets the colour in its own type: an XYZ set stores the converted values, not
        // L*a*b*.
        Rebuild(set, [&](int, MvMatrix& data) {
            if (MvColors::IsCIEColorType(data.GetColorType()))
                data.SetColumn(patch, ColorConvert(data.GetColorType(), lab));
        });
        return true;
    } catch (const MvError& e) {
        error = e.GetMessage() ? e.GetMessage() : "the colour values were not taken";
    }
    return false;
}
