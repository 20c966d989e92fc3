// The CxF/X-4 spot-ink characterisation: the SpotInkCharacterisation elements of the
// custom resources into the reader's spot-ink table, and the colour data built from it
// (one patch per measurement, one device channel per ink plus a process black).
// Element names are compared by their local names: real files use any prefix.
#include <cstring>
#include <string>
#include <tinyxml.h>
#include <unordered_map>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvDebug.h"

namespace {

using W = MvTinyXMLWriter;

// The background of a measurement set printed over process black (ISO 17972-4).
const char* const kProcessBlack = "Process_Black";
const char* const kBlack = "Black";
constexpr double kSolid = 100.0; // tint and black value of a solid, percent

bool LocalIs(const TiXmlElement* e, const char* local)
{
    return std::strcmp(W::LocalName(e->Value()), local) == 0;
}

const TiXmlElement* NextLocal(const TiXmlElement* e, const char* local)
{
    while (e && !LocalIs(e, local))
        e = e->NextSiblingElement();
    return e;
}

const TiXmlElement* FirstChildLocal(const TiXmlElement* parent, const char* local)
{
    return NextLocal(parent->FirstChildElement(), local);
}

std::string Key(const MvString& s)
{
    return std::string(s.c_str(), size_t(s.GetLength()));
}

// The attribute's value, "" when the pair has no such name.
MvString Attribute(const MvStringArrayPair& pair, const char* name)
{
    const int i = pair.names.Find(name);
    return i >= 0 ? pair.values.GetAt(i, MvString()) : MvString();
}

void SetAttribute(MvStringArrayPair& pair, const MvString& name, const MvString& value)
{
    const int i = pair.names.Find(name);
    if (i >= 0) {
        pair.values[i] = value;
        return;
    }
    pair.names.Append(name);
    pair.values.Append(value);
}

} // namespace

void MvCxFReader::ReadSpotInkCharacterisation()
{
    if (!mCustomResourcesNode)
        return;
    // The Object elements by Id, built on the first reference: the first element of an
    // id wins, as a search in document order would find it.
    std::unordered_map<std::string, const TiXmlElement*> objectsById;
    bool indexed = false;
    const auto findObject = [&](const MvString& id) -> const TiXmlElement* {
        if (!mObjectCollectionNode)
            return nullptr;
        if (!indexed) {
            for (const TiXmlElement* e = mObjectCollectionNode->FirstChildElement(); e;
                 e = e->NextSiblingElement())
                if (const char* v = e->Attribute("Id"))
                    objectsById.emplace(v, e);
            indexed = true;
        }
        const auto it = objectsById.find(Key(id));
        return it == objectsById.end() ? nullptr : it->second;
    };
    const MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    const auto recordOf = [&records](const MvString& descriptor) {
        for (int i = 0; i < records.GetSize(); ++i)
            if (records[i].descriptor == descriptor)
                return i;
        return -1;
    };

    while (TiXmlElement* si
        = const_cast<TiXmlElement*>(FirstChildLocal(mCustomResourcesNode, "SpotInkCharacterisation"))) {
        const MvString inkName = W::GetAttribute(si, "SpotInkName");
        MvCxFSpotInk& ink = mSpotInks[inkName];
        ink.attributes = MvStringArrayPair();
        for (const TiXmlAttribute* a = si->FirstAttribute(); a; a = a->Next())
            SetAttribute(ink.attributes, a->Name(), a->Value());
        for (const TiXmlElement* set = FirstChildLocal(si, "MeasurementSet"); set;
             set = NextLocal(set->NextSiblingElement(), "MeasurementSet")) {
            const MvString background = W::GetAttribute(set, "Background");
            const bool overBlack = background == kProcessBlack;
            for (const TiXmlElement* m = FirstChildLocal(set, "Measurement"); m;
                 m = NextLocal(m->NextSiblingElement(), "Measurement")) {
                MvCxFSpotInkMeasurement measurement;
                const MvString ref = W::GetAttribute(m, "ObjectRef");
                const MvString spectrum = m->Attribute("ReflectanceSpectrumNameRef")
                    ? W::GetAttribute(m, "ReflectanceSpectrumNameRef")
                    : W::GetAttribute(m, "ReflectanceSpectrumName");
                measurement.attributes.names.Append("ObjectRef");
                measurement.attributes.values.Append(ref);
                measurement.attributes.names.Append("RSNameRef");
                measurement.attributes.values.Append(spectrum);
                measurement.tintLevel = W::GetAttribute(m, "TintLevel");
                measurement.background = background;
                if (const TiXmlElement* e = findObject(ref)) {
                    MvObjectPtr<MvCxFObject> object;
                    object.Adopt(new MvCxFObject);
                    ReadObject(*object, e, mSpecTable);
                    for (const MvCxFColorValue& v : object->colorValues) {
                        MvArray<MvString> names = v.channelNames;
                        if (overBlack && names.Find(kBlack) < 0)
                            names.Append(kBlack);
                        mSpecTable.AddColorType(recordOf(v.specDescriptor), v.values.GetColorType(), names);
                    }
                    mObjects.Append(*object);
                    measurement.object = object;
                }
                ink.measurements.Append(measurement);
                ++mSpotInkMeasurementCount;
                mHasProcessBlackBackground = mHasProcessBlackBackground || overBlack;
                mHasBlackSpotInk = mHasBlackSpotInk || inkName == kBlack;
            }
        }
        mCustomResourcesNode->RemoveChild(si);
    }
}

void MvCxFReader::LoadSpotInkData(const MvString& descriptor, int colorType)
{
    if (!MvColors::IsSpectralColorType(colorType))
        DebugPrintf(0, "Non-spectral CxF/X-4 data loaded: %s", mFileSpec.GetPath().c_str());
    if (mSpotInks.values.IsEmpty())
        MV_RAISE(IndexError, "CxF document without spot inks");
    if (mSpotInks.values[0].measurements.IsEmpty())
        MV_RAISE(IndexError, "CxF spot ink without measurements");
    if (!mSpotInks.values[0].measurements[0].object)
        MV_RAISE(UnexpectedErr, "Spot ink characterization with no associated object reference found");
    bool known = false;
    for (const MvCxFSpecRecord& record : mSpecTable.specRecords)
        known = known || record.descriptor == descriptor;
    if (!known)
        MV_RAISE(UnexpectedErr, MvString::Format("no CxF ColorSpecification \"%s\"", descriptor.c_str()));

    const int inks = mSpotInks.values.GetSize();
    int black = mSpotInks.Find(kBlack);
    if (black < 0 && mHasProcessBlackBackground)
        black = inks;
    const int channels = black == inks ? inks + 1 : inks;
    const int deviceType = MvColors::NColorType(channels);
    const int dim = MvColors::GetDimension(colorType);

    // Only measurements with a value of the type become patches, so the matrices hold
    // no unmeasured columns.
    MvArray<MvVector> measuredColumns;
    MvArray<MvVector> deviceColumns;
    measuredColumns.SetSize(0, mSpotInkMeasurementCount);
    deviceColumns.SetSize(0, mSpotInkMeasurementCount);
    MvCxFIdSet ids;
    bool blackDone = false;
    for (int j = 0; j < inks; ++j) {
        const MvString& name = mSpotInks.keys[j];
        const MvCxFSpotInk& ink = mSpotInks.values[j];
        mChartInfo.SetIndexedKeyword(MvChartKey::SpotId, j, name);
        bool inkDone = false;
        for (const MvCxFSpotInkMeasurement& m : ink.measurements) {
            if (!m.object) {
                DebugPrintf(0, "CxF spot ink %s: measurement without object skipped", name.c_str());
                continue;
            }
            const MvCxFObject& object = *m.object;
            const MvCxFColorValue* value = nullptr;
            for (const MvCxFColorValue& v : object.colorValues) {
                if (v.specDescriptor == descriptor && v.values.GetColorType() == colorType) {
                    value = &v;
                    break;
                }
            }
            if (!value) {
                DebugPrintf(0,
                    "CxF spot ink %s: measurement of object %s without a value of the data set skipped",
                    name.c_str(), Attribute(m.attributes, "ObjectRef").c_str());
                continue;
            }
            if (value->values.GetDim() != dim)
                MV_RAISE(IndexError,
                    MvString::Format("CxF spot ink %s: value of %d channels, %d expected", name.c_str(),
                        value->values.GetDim(), dim));
            const double tint = m.tintLevel.ToDouble();
            MvVector device = MvColors::GetWhiteColor(deviceType);
            device[j] = tint;
            if (m.background == kProcessBlack)
                device[black] = kSolid;
            const int patch = measuredColumns.GetSize();
            measuredColumns.Append(value->values);
            deviceColumns.Append(device);

            // The ink's solid is its first 100 % not over black; black's is a 0 % of an
            // ink over process black.
            const double blackValue = black >= 0 ? device[black] : 0.0;
            if (!inkDone && tint >= kSolid && (black < 0 || blackValue <= 0)) {
                mChartInfo.SetChannelInfo(
                    j, name, ColorConvert(MvColorType::Lab, value->values), deviceType, 0);
                inkDone = true;
            } else if (!blackDone && tint <= 0 && black >= 0 && blackValue >= kSolid) {
                mChartInfo.SetChannelInfo(
                    black, kBlack, ColorConvert(MvColorType::Lab, value->values), deviceType, 0);
                blackDone = true;
            }

            mChartInfo.SetPatchField(patch, MvPatchField::SpotInkName, name);
            mChartInfo.SetPatchField(patch, MvPatchField::SpotInkBackground, m.background);
            mChartInfo.SetPatchField(patch, MvPatchField::SpotInkTintLevel, m.tintLevel);
            MvString date = Attribute(value->attributes, "MeasureDate");
            if (date.IsEmpty())
                date = Attribute(value->attributes, "MeasurementDate");
            mChartInfo.SetPatchField(patch, MvPatchField::MeasurementDate, date);
            const MvString objectName = Attribute(object.attributes, "Name");
            mChartInfo.SetPatchField(patch, MvPatchField::SampleName, objectName);
            // Two measurements of one object, or objects without Id, stay two patches
            // with ids of their own.
            MvString id = Attribute(object.attributes, "Id");
            if (id.IsEmpty())
                id = objectName.IsEmpty() ? MvString::Format("Mv%d", patch)
                                          : MvCxFBase::MakeValidName(objectName);
            mChartInfo.SetPatchField(patch, MvPatchField::SampleId, ids.Unique(id));
            mChartInfo.SetPatchField(patch, MvPatchField::Guid, Attribute(object.attributes, "GUID"));
            mChartInfo.SetPatchField(
                patch, MvPatchField::ObjectType, Attribute(object.attributes, "ObjectType"));
            MvString created = Attribute(object.attributes, "CreationDate");
            if (created.IsEmpty())
                created = object.creationDate;
            mChartInfo.SetPatchField(patch, MvPatchField::CreationDate, created);
            mChartInfo.SetPatchField(patch, 5, Attribute(object.attributes, "RSName"));
            for (int i = 0; i < object.physicalAttributes.keys.GetSize(); ++i)
                mChartInfo.SetPatchField(patch, object.physicalAttributes.keys[i],
                    object.physicalAttributes.texts.GetAt(i, MvString()));
            if (object.tags.GetCount() > 0)
                mChartInfo.SetPatchField(patch, MvPatchField::ObjectTags, object.tags.ToString());
        }
        mChartInfo.SetIndexedKeyword(
            MvChartKey::SpotInkInventoryId, j, Attribute(ink.attributes, "InventoryID"));
        mChartInfo.SetIndexedKeyword(
            MvChartKey::SpotInkPrintProcess, j, Attribute(ink.attributes, "PrintProcess"));
        mChartInfo.SetIndexedKeyword(
            MvChartKey::SpotInkSubstrateName, j, Attribute(ink.attributes, "SubstrateName"));
        mChartInfo.SetIndexedKeyword(
            MvChartKey::SpotInkSubstrateType, j, Attribute(ink.attributes, "SubstrateType"));
        mChartInfo.SetIndexedKeyword(
            MvChartKey::SpotInkSurfaceFinish, j, Attribute(ink.attributes, "SurfaceFinish"));
    }
    if (black >= 0)
        mChartInfo.SetIndexedKeyword(MvChartKey::SpotId, black, kBlack);
    mChartInfo.SetKeywordInt(MvChartKey::SpotInkCount, inks);

    const int patches = measuredColumns.GetSize();
    MvMatrix measured(dim, patches, colorType);
    MvMatrix device(channels, patches, deviceType);
    for (int p = 0; p < patches; ++p) {
        measured.SetColumn(p, measuredColumns[p]);
        device.SetColumn(p, deviceColumns[p]);
    }
    MvArray<MvString> names;
    for (int i = 0; i < channels; ++i)
        names.Append(mChartInfo.GetChannelName(i));
    SetColorTypeFromChannelNames(device, names);
    mDataSets.Append(measured);
    mDataSets.Append(device);
}
