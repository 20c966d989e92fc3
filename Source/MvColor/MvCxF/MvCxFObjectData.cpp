// Colour data and patch fields of one ColorSpecification from the CxF reader's objects.
#include <algorithm>
#include <vector>
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"

namespace {

// The object's device value for the ColorSpecification: the last one of the descriptor, or
// the first one when none is or the first one's ColorSpecification is a "Target".
const MvCxFColorValue* ChooseDeviceValue(const MvCxFObject& object, const MvString& descriptor)
{
    const MvArray<MvCxFColorValue>& values = object.deviceColorValues;
    if (values.IsEmpty())
        return nullptr;
    const MvCxFColorValue* chosen = nullptr;
    for (const MvCxFColorValue& v : values)
        if (v.specDescriptor == descriptor)
            chosen = &v;
    if (!chosen || values[0].specDescriptor.Find("Target") >= 0)
        chosen = &values[0];
    return chosen;
}

// The device values reordered into the channel order of names; channels the value does
// not carry stay 0. carried[j] is set for every channel it carries.
MvVector ReorderDeviceValues(const MvCxFColorValue& d, const MvArray<MvString>& names, std::vector<bool>& carried)
{
    MvVector out(names.GetSize(), MvColors::NColorType(names.GetSize()));
    for (int i = 0; i < d.values.GetDim(); ++i) {
        if (i >= d.channelNames.GetSize())
            MV_RAISE(IndexError, "CxF device value with fewer channel names than values");
        const int j = names.Find(d.channelNames[i]);
        if (j < 0)
            MV_RAISE(UnexpectedErr, MvString::Format("CxF device channel %s is not one of the ColorSpecification",
                d.channelNames[i].c_str()));
        out[j] = d.values[i];
        carried[size_t(j)] = true;
    }
    return out;
}

}  // namespace

// The device colour type follows from the channel names, so deviceColorType is not used.
void MvCxFReader::LoadObjectData(const MvString& descriptor, int colorType, int, MvProgress* progress)
{
    const MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    int entry = 0;
    while (entry < records.GetSize() && records[entry].descriptor != descriptor)
        ++entry;
    if (entry == records.GetSize())
        MV_RAISE(UnexpectedErr, MvString::Format("no CxF ColorSpecification \"%s\"", descriptor.c_str()));
    MvArray<MvString> names;
    if (!records[entry].deviceTypes.IsEmpty())
        names = records[entry].deviceTypes[0].GetNames();
    if (names.IsEmpty()) {
        // The names of the first ColorSpecification that names device channels.
        for (const MvCxFSpecRecord& r : records) {
            if (!r.deviceTypes.IsEmpty() && r.deviceTypes[0].GetCount() > 0) {
                names = r.deviceTypes[0].GetNames();
                break;
            }
        }
    }

    // Patches are objects, whatever their ids: those with measured values of the type,
    // or, when no object has any, those with device values.
    bool anyMeasured = false;
    for (const MvCxFObject& object : mObjects)
        anyMeasured = anyMeasured || !FindColorValues(object, descriptor, colorType).IsEmpty();
    MvArray<MvVector> measured;
    MvArray<MvVector> device;
    int devicePatches = 0;
    MvCxFIdSet ids;
    std::vector<bool> carried(size_t(names.GetSize()), false);
    // The object walk is 0 to 0.8 of the work, about a hundred reports.
    MvSubProgress sub(progress, 0.0, 0.8);
    const int objectCount = mObjects.GetSize();
    const int step = std::max(1, objectCount / 100);
    for (int k = 0; k < objectCount; ++k) {
        if (progress && k % step == 0)
            sub.SetProgress(double(k) / objectCount);
        const MvCxFObject& object = mObjects[k];
        const MvArray<int> found = FindColorValues(object, descriptor, colorType);
        const MvCxFColorValue* d = ChooseDeviceValue(object, descriptor);
        if (anyMeasured ? found.IsEmpty() : !d)
            continue;
        const int patch = device.GetSize();
        // A sample id met before gets the first free suffix, unless it is the id the
        // chart itself held.
        const bool chartId = SetPatchFieldsFromObject(object, patch);
        const MvString id = mChartInfo.GetPatchField(patch, MvPatchField::SampleId);
        const MvString unique = chartId ? id : ids.Unique(id);
        if (unique != id)
            mChartInfo.SetPatchField(patch, MvPatchField::SampleId, unique);
        if (anyMeasured) {
            // Of several values of the type, the last one stands.
            const MvCxFColorValue& v = object.colorValues[found[found.GetSize() - 1]];
            measured.Append(v.values);
            for (int f : found) {
                const MvStringArrayPair& attributes = object.colorValues[f].attributes;
                for (int a = 0; a < attributes.names.GetSize(); ++a) {
                    int field = MvPatchField::MeasurementDate;
                    if (MvIsCxFColorValueAttribute(attributes.names[a]))
                        continue;
                    if (attributes.names[a] != "MeasurementDate" && attributes.names[a] != "MeasureDate")
                        field = mChartInfo.GetPatchField(patch, 14).IsEmpty() ? 14 : 15;
                    mChartInfo.SetPatchField(patch, field, attributes.values[a]);
                }
            }
        }
        MvVector deviceValues;  // empty when the object has none
        if (d && !names.IsEmpty()) {
            deviceValues = ReorderDeviceValues(*d, names, carried);
            ++devicePatches;
        } else if (d && d->values.GetDim() > 0) {
            MV_RAISE(UnexpectedErr, "CxF device values but no ColorSpecification names device channels");
        }
        device.Append(deviceValues);
    }

    if (progress) {
        sub.SetRange(0.8, 1.0);
        sub.SetProgress(1.0);
    }
    const int patches = device.GetSize();
    if (anyMeasured) {
        MvMatrix m(MvColors::GetDimension(colorType), patches, colorType);
        for (int p = 0; p < patches; ++p)
            m.SetColumn(p, measured[p]);
        mDataSets.Append(m);
    }
    // Device data only when every patch has it.
    if (patches == 0 || devicePatches != patches)
        return;
    MvMatrix dev(names.GetSize(), patches, MvColors::NColorType(names.GetSize()));
    for (int p = 0; p < patches; ++p)
        dev.SetColumn(p, device[p]);
    // Channels of the ColorSpecification that no object carries are dropped; a channel
    // written with 0 in every patch (the black of a CMY print) stays, as written.
    for (int i = dev.GetRows() - 1; i >= 0; --i) {
        if (!carried[size_t(i)]) {
            dev.RemoveRow(i);
            names.RemoveAt(i);
        }
    }
    if (dev.GetRows() == 0)
        return;
    for (int i = 0; i < names.GetSize(); ++i)
        mChartInfo.SetIndexedKeyword(MvChartKey::SpotId, i, names[i]);
    SetColorTypeFromChannelNames(dev, names);
    // Lab used as device values keeps its type, which no channel names tell.
    const MvArray<MvChannelNames>& deviceTypes = records[entry].deviceTypes;
    if (!deviceTypes.IsEmpty() && deviceTypes[0].GetStoredColorType() == MvColorType::DLab &&
        dev.GetRows() == MvColors::GetDimension(MvColorType::DLab))
        dev.SetColorType(MvColorType::DLab);
    mDataSets.Append(dev);
}
