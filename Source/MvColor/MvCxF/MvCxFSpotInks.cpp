// The CxF/X-4 spot-ink characterisation: the SpotInkCharacterisation elements of the
// custom resources into the reader's spot-ink table, and the colour data built from it
// (one patch per measurement, one device channel per ink plus a process black).
// Element names are compared by their local names: real files use any prefix.
#include <cstring>
#include <map>
#include <string>
#include <tinyxml.h>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // The Object elements by Id with their places in the collection, built on the first
    // reference: the first element of an id wins, as a search in document order would
    // find it.
    std::unordered_map<std::string, std::pair<const TiXmlElement*, int>> objectsById;
    bool indexed = false;
    const auto findObject = [&](const MvString& id, int& index) -> const TiXmlElement* {
        index = -1;
        if (!mObjectCollectionNode)
            return nullptr;
        if (!indexed) {
            int at = 0;
            for (const TiXmlElement* e = mObjectCollectionNode->FirstChildElement(); e;
                 e = e->NextSiblingElement(), ++at)
                if (const char* v = e->Attribute("Id"))
                    objectsById.emplace(v, std::make_pair(e, at));
            indexed = true;
        }
        const auto it = objectsById.find(Key(id));
        if (it == objectsById.end())
            return nullptr;
        index = it->second.second;
        return it->second.first;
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
                if (const TiXmlElement* e = findObject(ref, measurement.objectIndex)) {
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

    // The channels: one per named characterisation in table order; the one without a name
    // is the bare substrate's.
    const int entries = mSpotInks.values.GetSize();
    std::vector<int> channelOf(size_t(entries), -1);
    int inks = 0;
    int black = -1;
    for (int k = 0; k < entries; ++k) {
        if (mSpotInks.keys[k].IsEmpty())
            continue;
        if (mSpotInks.keys[k] == kBlack)
            black = inks;
        channelOf[size_t(k)] = inks++;
    }
    if (black < 0 && mHasProcessBlackBackground)
        black = inks;
    const int channels = black == inks ? inks + 1 : inks;
    const int deviceType = MvColors::NColorType(channels);
    const int dim = MvColors::GetDimension(colorType);

    // Every measurement with a value of the type, by its object: the description of an
    // object measured more than once (the substrate at the 0 % of every ink, solid black
    // under the inks over black) is its most direct one, the first of the best rank.
    struct Taken {
        int entry = -1;
        const MvCxFSpotInkMeasurement* measurement = nullptr;
        const MvCxFColorValue* value = nullptr;
        int rank = 0;
        MvVector device;
    };
    // Ranks, best first: an ink's tint on the substrate, over black, the bare substrate's
    // own characterisation, an ink's 0 % on the substrate, over black.
    const auto rankOf = [](bool ink, double tint, bool overBlack) {
        return !ink ? 2 : tint > 0 ? (overBlack ? 1 : 0) : (overBlack ? 4 : 3);
    };
    std::map<int, Taken> byObject;  // by the object's place in the collection
    int unplaced = -1;              // objects without a place keep theirs apart
    bool blackDone = false;
    for (int k = 0; k < entries; ++k) {
        const MvString& name = mSpotInks.keys[k];
        const int j = channelOf[size_t(k)];
        bool inkDone = false;
        for (const MvCxFSpotInkMeasurement& m : mSpotInks.values[k].measurements) {
            if (!m.object) {
                DebugPrintf(0, "CxF spot ink %s: measurement without object skipped", name.c_str());
                continue;
            }
            const MvCxFColorValue* value = nullptr;
            for (const MvCxFColorValue& v : m.object->colorValues) {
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
            const bool overBlack = m.background == kProcessBlack;
            MvVector device = MvColors::GetWhiteColor(deviceType);
            if (j >= 0)
                device[j] = tint;
            if (overBlack && black >= 0)
                device[black] = kSolid;

            // The ink's solid is its first 100 % not over black; black's is a 0 % of an
            // ink over process black.
            const double blackValue = black >= 0 ? device[black] : 0.0;
            if (j >= 0 && !inkDone && tint >= kSolid && (black < 0 || blackValue <= 0)) {
                mChartInfo.SetChannelInfo(j, name, ColorConvert(MvColorType::Lab, value->values), deviceType, 0);
                inkDone = true;
            } else if (!blackDone && tint <= 0 && black >= 0 && blackValue >= kSolid) {
                mChartInfo.SetChannelInfo(
                    black, kBlack, ColorConvert(MvColorType::Lab, value->values), deviceType, 0);
                blackDone = true;
            }

            const int place = m.objectIndex >= 0 ? m.objectIndex : unplaced--;
            const int rank = rankOf(j >= 0, tint, overBlack);
            const auto found = byObject.find(place);
            if (found != byObject.end() && found->second.rank <= rank)
                continue;
            Taken& t = byObject[place];
            t = Taken{k, &m, value, rank, device};
        }
    }
    for (int k = 0; k < entries; ++k) {
        const int j = channelOf[size_t(k)];
        if (j < 0)
            continue;
        const MvCxFSpotInk& ink = mSpotInks.values[k];
        mChartInfo.SetIndexedKeyword(MvChartKey::SpotId, j, mSpotInks.keys[k]);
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

    // The patches in the order of the objects: objects without a place (negative keys)
    // after them, in the order met.
    std::vector<const Taken*> order;
    order.reserve(byObject.size());
    for (const auto& [place, taken] : byObject)
        if (place >= 0)
            order.push_back(&taken);
    for (int place = -1; place > unplaced; --place)
        order.push_back(&byObject[place]);
    const int patches = int(order.size());
    MvMatrix measured(dim, patches, colorType);
    MvMatrix device(channels, patches, deviceType);
    MvCxFIdSet ids;
    for (int patch = 0; patch < patches; ++patch) {
        const Taken& t = *order[size_t(patch)];
        const MvCxFSpotInkMeasurement& m = *t.measurement;
        const MvCxFObject& object = *m.object;
        measured.SetColumn(patch, t.value->values);
        device.SetColumn(patch, t.device);
        // The object's own fields, its sample id, name and location as the writer's tags
        // keep them; a repeated id gets a suffix unless it is the chart's own.
        const bool chartId = SetPatchFieldsFromObject(object, patch);
        const MvString id = mChartInfo.GetPatchField(patch, MvPatchField::SampleId);
        if (!chartId)
            mChartInfo.SetPatchField(patch, MvPatchField::SampleId, ids.Unique(id));
        mChartInfo.SetPatchField(patch, MvPatchField::SpotInkName, mSpotInks.keys[t.entry]);
        mChartInfo.SetPatchField(patch, MvPatchField::SpotInkBackground, m.background);
        mChartInfo.SetPatchField(patch, MvPatchField::SpotInkTintLevel, m.tintLevel);
        MvString date = Attribute(t.value->attributes, "MeasureDate");
        if (date.IsEmpty())
            date = Attribute(t.value->attributes, "MeasurementDate");
        mChartInfo.SetPatchField(patch, MvPatchField::MeasurementDate, date);
        mChartInfo.SetPatchField(patch, 5, Attribute(object.attributes, "RSName"));
    }
    MvArray<MvString> names;
    for (int i = 0; i < channels; ++i)
        names.Append(mChartInfo.GetChannelName(i));
    SetColorTypeFromChannelNames(device, names);
    mDataSets.Append(measured);
    mDataSets.Append(device);
}
