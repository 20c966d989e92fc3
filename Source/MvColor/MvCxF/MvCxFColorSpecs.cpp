// The CxF reader's ColorSpecifications: the collection into the ColorSpecification table
// with a descriptor per ColorSpecification, the selection of a data set, and the
// measurement conditions as CGATS keywords. Element names are compared by their local
// names.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <tinyxml.h>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvDebug.h"
#include "MvTools/MvProgress.h"

namespace {

using W = MvTinyXMLWriter;

// Case-sensitive substring test, so a name with extra text around the part matches too:
// "DeviceModel" contains "Model". Chains of these tests therefore depend on their order, since the
// first hit wins.
bool LocalContains(const TiXmlElement* e, const char* part)
{
    return std::strstr(W::LocalName(e->Value()), part) != nullptr;
}

// Looks at direct children only and returns the first match. A null parent gives null, so lookups
// can be chained without a check in between.
const TiXmlElement* ChildLocal(const TiXmlElement* e, const char* local)
{
    for (const TiXmlElement* c = e ? e->FirstChildElement() : nullptr; c; c = c->NextSiblingElement())
        if (std::strcmp(W::LocalName(c->Value()), local) == 0)
            return c;
    return nullptr;
}

// Merges into out instead of replacing it: an attribute name already held gets the new value, a
// new one is appended. Names and values are parallel arrays, so both must grow together. The
// element must not be null.
void ReadAttributes(const TiXmlElement* e, MvStringArrayPair& out)
{
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        const int at = out.names.Find(a->Name());
        if (at >= 0) {
            out.values[at] = a->Value();
        } else {
            out.names.Append(a->Name());
            out.values.Append(a->Value());
        }
    }
}

// A text mapped by a table of pairs; a text not in the table passes unchanged.
struct TextMap {
    const char* from;
    const char* to;
};

// Compares whole texts, and the first matching pair decides: with the filter table below,
// "Filter_UVD65" becomes "d65", while "UVD65" stays "UVD65".
MvString MapText(const MvString& text, std::initializer_list<TextMap> map)
{
    for (const TextMap& m : map)
        if (text == m.from)
            return MvString(m.to);
    return text;
}

// Measurement conditions of ISO 13655 by the device's illumination and filter texts.
struct Condition {
    // Null in a value-initialised Condition, which is how ReadColorSpecifications tells that no
    // measurement condition matched.
    const char* name;
    const char* description;
};

// The keyword codes a ColorSpecification's conditions set; a new selection clears them
// first so that one ColorSpecification's metadata never shows under another.
constexpr int kConditionKeywords[] = {MvChartKey::Instrumentation, MvChartKey::Filter,
    MvChartKey::Polarization, MvChartKey::MeasurementGeometry, MvChartKey::WeightingFunction,
    MvChartKey::MeasurementSource, MvChartKey::WavelengthStart, MvChartKey::WavelengthIncrement};

} // namespace

// Only adds to mSpecTable, so Reset must have run before. Parse calls it ahead of ReadObjects and
// prunes the records by DropUnusedSpecifications afterwards. The descriptor built here is the key
// by which records, colour values and data set selection find each other, so a change to its
// fields or texts changes what callers must pass in.
void MvCxFReader::ReadColorSpecifications(MvProgress* progress)
{
    // Runs over the whole collection, so the unmatched conditions are named "Custom 1", "Custom 2"
    // and so on and stay distinct from each other.
    int customCount = 1;
    const TiXmlElement* collection
        = W::FindElementByPath(mDocument.GetRootElement(), "Resources/ColorSpecificationCollection");
    if (!collection || !collection->FirstChildElement())
        return;
    for (const TiXmlElement* e = collection->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const MvString key = W::GetAttribute(e, "Id");
        // An Id met before skips the condition naming below and uses up no "Custom" number.
        const bool known = mSpecTable.specIds.Find(key) >= 0;
        const TiXmlElement* measurementSpec = ChildLocal(e, "MeasurementSpec");
        const TiXmlElement* tristimulusSpec = ChildLocal(e, "TristimulusSpec");
        MvString illuminant = "D50"; // the CxF3 default of a missing Illuminant
        MvString name;
        MvString description;
        MvString model;
        MvString filter;
        MvString illumination;
        if (tristimulusSpec) {
            // The entry is keyed by Id, so a repeated Id writes into the same one. The "D50"
            // default goes into the descriptor only and is not stored here, which keeps
            // LoadColorSpecification from reporting an illuminant the file does not state.
            MvCxFColorSpecification& colorSpec = mSpecTable.colorSpecs[key];
            if (const TiXmlElement* ill = ChildLocal(tristimulusSpec, "Illuminant")) {
                // An empty Illuminant element replaces the default with an empty text, and the
                // descriptor then carries no "Illu".
                illuminant = W::GetText(ill);
                colorSpec.tristimulus.illuminant.text = illuminant;
                ReadAttributes(ill, colorSpec.tristimulus.illuminant.attributes);
            }
            if (const TiXmlElement* obs = ChildLocal(tristimulusSpec, "Observer")) {
                colorSpec.tristimulus.observer.text = W::GetText(obs);
                ReadAttributes(obs, colorSpec.tristimulus.observer.attributes);
            }
            if (const TiXmlElement* method = ChildLocal(tristimulusSpec, "Method"))
                colorSpec.tristimulus.method = W::GetText(method);
        }
        if (measurementSpec) {
            MvCxFColorSpecification& colorSpec = mSpecTable.colorSpecs[key];
            MvCxFMeasurementSpec& m = colorSpec.measurement;
            if (const TiXmlElement* type = ChildLocal(measurementSpec, "MeasurementType"))
                m.measurementType = W::GetText(type);
            const TiXmlElement* choice = ChildLocal(measurementSpec, "GeometryChoice");
            // Only the first child element of GeometryChoice is considered.
            if (const TiXmlElement* g = choice ? choice->FirstChildElement() : nullptr) {
                if (LocalContains(g, "SingleAngle")) {
                    if (const TiXmlElement* c = ChildLocal(g, "SingleAngleConfiguration"))
                        m.geometry.SetString("SingleAngle/SingleAngleConfiguration", W::GetText(c));
                    const TiXmlElement* ia = ChildLocal(g, "IlluminationAngle");
                    const TiXmlElement* ma = ChildLocal(g, "MeasurementAngle");
                    // The angles are stored only as a pair. The original texts are kept next to
                    // the formatted form: "45" and "0" also give "45.0/0.0".
                    if (ia && ma) {
                        const MvString ill = W::GetText(ia);
                        const MvString meas = W::GetText(ma);
                        m.geometry.SetString("SingleAngle/IlluminationAngle", ill);
                        m.geometry.SetString("SingleAngle/MeasurementAngle", meas);
                        m.geometry.SetString("MEASUREMENT_GEOMETRY",
                            MvString::Format("%.1f/%.1f", ill.ToDouble(), meas.ToDouble()));
                    }
                } else if (LocalContains(g, "UnknownGeometry")) {
                    // The name "Target" lasts only if no Device is evaluated below, because the
                    // condition naming overwrites it.
                    const MvString text = W::GetText(g);
                    m.geometry.SetString("UnknownGeometry", text);
                    if (text == "Target")
                        name = "Target";
                } else if (LocalContains(g, "SphereGeometry") || LocalContains(g, "SphereType")) {
                    m.geometry.SetString("SphereType", W::GetText(g));
                }
            }
            if (const TiXmlElement* range = ChildLocal(measurementSpec, "WavelengthRange")) {
                const MvString start = W::GetAttribute(range, "StartWL");
                // A missing or empty attribute leaves the field as it was; LoadColorSpecification
                // handles a start or an increment that is not positive.
                if (!start.IsEmpty())
                    m.startWavelength = start.ToInt();
                // "Increment" is the CxF3 name; "Wavelength" is accepted as well.
                MvString increment = W::GetAttribute(range, "Increment");
                if (increment.IsEmpty())
                    increment = W::GetAttribute(range, "Wavelength");
                if (!increment.IsEmpty())
                    m.wavelengthIncrement = increment.ToInt();
            }
            const TiXmlElement* device = ChildLocal(measurementSpec, "Device");
            if (device) {
                for (const TiXmlElement* c = device->FirstChildElement(); c; c = c->NextSiblingElement()) {
                    const MvString text = W::GetText(c);
                    if (LocalContains(c, "Manufacturer")) {
                        m.device.manufacturer = text;
                    } else if (LocalContains(c, "Model")) {
                        m.device.model = text;
                        model = text;
                    } else if (LocalContains(c, "SerialNumber")) {
                        m.device.serialNumber = text;
                    } else if (LocalContains(c, "DeviceFilter")) {
                        m.device.filter = text;
                        filter = text;
                    } else if (LocalContains(c, "DeviceIllumination")) {
                        m.device.illumination = text;
                        illumination = text;
                    } else if (LocalContains(c, "DevicePolarization")) {
                        // polarizationGiven separates a stated "not polarized" from no statement
                        // at all: the first becomes the keyword value "none", the second writes no
                        // keyword.
                        m.device.polarized = text.ToBool();
                        m.device.polarizationGiven = true;
                    }
                }
            }
            // The order of the tests decides when illumination and filter disagree: "M1_Daylight"
            // with "Filter_UVExcluded" becomes M2, since M2 is tested before M1. Polarization goes
            // before them all. Without an illumination text, an absent, "Filter_None" or
            // "Filter_Custom" filter counts as M0; an unrecognised illumination with "Filter_None"
            // matches nothing and gets a "Custom" name.
            if (device && !known) {
                const auto has = [](const MvString& s, const char* part) { return s.Find(part) >= 0; };
                Condition c{};
                if (m.device.polarized || has(illumination, "M3"))
                    c = {"M3", "Polarized"};
                else if (has(illumination, "M2") || filter == "Filter_UVExcluded")
                    c = {"M2", "UV excluded"};
                else if (has(illumination, "M1") || filter == "Filter_UVD65")
                    c = {"M1", "Daylight"};
                else if (has(illumination, "M0")
                    || (illumination.IsEmpty()
                        && (filter.IsEmpty() || filter == "Filter_None" || filter == "Filter_Custom")))
                    c = {"M0", "Incandescent"};
                if (c.name) {
                    name = c.name;
                    description = c.description;
                } else {
                    name = MvString::Format("Custom %d", customCount++);
                }
            }
        }
        // Reached without a name when there is no Device and no "Target" geometry, or when the Id
        // was met before.
        if (name.IsEmpty())
            name = key;
        MvDataBase record;
        record.SetString("Name", name);
        // Names taken from "Target" or from the Id stand alone in the descriptor. A condition name
        // needs the other fields to tell it apart: two M1 specifications with illuminants "D50"
        // and "D65" differ only by "Illu".
        if (name != "Target" && name != key) {
            if (!illuminant.IsEmpty())
                record.SetString("Illu", illuminant);
            if (!description.IsEmpty())
                record.SetString("Spec", description);
            if (!model.IsEmpty())
                record.SetString("Model", model);
        }
        const MvString descriptor = record.ToString();
        // specIds and descriptors are parallel, one place per Id, so a repeated Id replaces its
        // descriptor in place.
        const int at = mSpecTable.specIds.Find(key);
        if (at >= 0) {
            mSpecTable.descriptors[at] = descriptor;
        } else {
            mSpecTable.specIds.Append(key);
            mSpecTable.descriptors.Append(descriptor);
        }
        // specRecords has its own indexing: DropUnusedSpecifications later removes records from it
        // and lowers dataSetCount, but leaves specIds and descriptors alone. An index into one
        // must not be used for the other.
        MvCxFSpecRecord entry;
        entry.descriptor = descriptor;
        mSpecTable.specRecords.Append(entry);
        ++mSpecTable.dataSetCount;
    }
    if (progress)
        progress->SetProgress(1.0);
}

// The index counts specRecords as left after loading. The colour type set earlier by
// SetRequestedColorType or by a data set selection still applies. A negative index passes an empty
// descriptor, which raises ArgErr if no record has it.
void MvCxFReader::SelectColorSpecification(int index)
{
    if (index >= mSpecTable.specRecords.GetSize()) {
        DebugPrintf(3, "Color specification index %d is out of bounds, for file \"%s\"\n", index,
            mFileSpec.GetPath().c_str());
        MV_RAISE(IndexError, "Color specification index out of bounds");
    }
    LoadColorSpecification(index < 0 ? MvString() : mSpecTable.specRecords[index].descriptor, nullptr);
}

// Goes through the name, so the list entry supplies both the ColorSpecification and the colour
// type. A negative index, or one past the end of the list, leaves the current selection untouched;
// a document without objects raises IndexError.
void MvCxFReader::SelectDataSet(int index, MvProgress* progress)
{
    if (index < 0)
        return;
    if (mObjects.IsEmpty())
        MV_RAISE(IndexError, "CxF document without objects has no data sets");
    const MvArray<MvCxFDataSetName> list = GetDataSetList();
    if (index < list.GetSize())
        SelectDataSetByName(list[index].name, progress);
}

void MvCxFReader::SelectDataSetByName(const MvString& dataSetName, MvProgress* progress)
{
    // A name without "CIE = " is taken as a bare descriptor, and type 0 lets
    // LoadColorSpecification choose the colour type.
    const int p = dataSetName.Find("CIE = ");
    if (p < 0) {
        mPreferredColorType = 0;
        LoadColorSpecification(dataSetName, progress);
        return;
    }
    // A name of the list carries its type; other names are split at "CIE = ".
    for (const MvCxFDataSetName& entry : GetDataSetList()) {
        if (entry.name == dataSetName) {
            mPreferredColorType = entry.colorType;
            LoadColorSpecification(mSpecTable.specRecords[entry.specIndex].descriptor, progress);
            return;
        }
    }
    // Drops the one separator character before "CIE = " and skips the six characters of the
    // marker: with the marker at 20, the descriptor is characters 0 to 18 and the rest starts at
    // 26.
    const MvString descriptor = dataSetName.Mid(0, p > 0 ? p - 1 : 0);
    const MvString rest = dataSetName.Mid(p + 6).Trim(" \t\r\n");
    // The type name is the last word of the rest. With no blank, cut stays -1 and Mid(0) takes the
    // whole text.
    int cut = -1;
    for (char blank : {' ', '\t', '\r', '\n'})
        cut = std::max(cut, rest.ReverseFind(blank));
    const MvString typeName = rest.Mid(cut + 1);
    int type = 0;
    // Short names are tried as a four-character code padded with blanks, so "Lab" becomes 'L',
    // 'a', 'b', ' '. The code counts only if its type name reads back as the same text; otherwise
    // ParseColorType decides. The length limit also keeps the copy inside the array.
    if (typeName.GetLength() >= 1 && typeName.GetLength() <= 4) {
        char code[4] = {' ', ' ', ' ', ' '};
        std::memcpy(code, typeName.c_str(), size_t(typeName.GetLength()));
        type = MV_FOURCC(code[0], code[1], code[2], code[3]);
        if (MvColors::GetColorTypeName(type, 0) != typeName)
            type = 0;
    }
    if (type == 0)
        type = MvColors::ParseColorType(typeName, 0);
    mPreferredColorType = type;
    LoadColorSpecification(descriptor, progress);
}

// Only stores the type; data already loaded stays as it is until the next selection.
// SelectDataSetByName overwrites the stored type, while SelectColorSpecification uses it.
bool MvCxFReader::SetRequestedColorType(int colorType)
{
    mPreferredColorType = colorType;
    return false;
}

void MvCxFReader::LoadColorSpecification(const MvString& descriptor, MvProgress* progress)
{
    // Cleared before the descriptor is checked, so a failed selection leaves no data sets of the
    // previous one.
    mDataSets = MvArray<MvMatrix>();
    const MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    int entry = 0;
    while (entry < records.GetSize() && records[entry].descriptor != descriptor)
        ++entry;
    if (entry == records.GetSize())
        MV_RAISE(ArgErr, "Color specification does not exist");
    // The loaders number patches from 0 again; fields of a longer earlier selection would
    // otherwise remain behind the new ones.
    mChartInfo.GetPatchFields().SetSize(0);

    int type = mPreferredColorType;
    if (type == 0) {
        const MvArrayPair& found = mSpecTable.colorTypesBySpec[descriptor];
        // The first CIE type is a fallback, Lab replaces any type that is not spectral, and a
        // spectral type replaces whatever was chosen. XYZ, Lab, spectral ends at spectral, and a
        // Lab after it changes nothing. With none of these, type stays 0.
        for (int t : found.types) {
            const bool spectral = MvColors::IsSpectralColorType(t);
            if ((MvColors::IsCIEColorType(t) && type == 0) || spectral
                || (!MvColors::IsSpectralColorType(type) && t == MvColorType::Lab))
                type = t;
        }
    }
    const int deviceType = GetSpecColorType(entry, 0);
    if (mSpotInks.values.IsEmpty()) {
        LoadObjectData(descriptor, type, deviceType, progress);
    } else {
        try {
            // Only the dimension mismatch gets a message of its own; other errors pass on
            // unchanged.
            LoadSpotInkData(descriptor, type);
        } catch (const MvError& e) {
            if (e.GetCode() == MvErr::DimMismatch)
                MV_RAISE(DimMismatch, "CxFX4: Data exceeds channel limit");
            throw;
        }
    }

    // The file information's own keywords stay in their places.
    for (int code : kConditionKeywords)
        if (!mFileKeywords.HasValue(MvColorChartInfo::KeywordName(code)))
            mChartInfo.RemoveValue(MvColorChartInfo::KeywordName(code));
    bool ownInstrument = false;
    // Several Ids can share one descriptor, so every match is applied and a later one overwrites
    // the keywords of an earlier one.
    for (int j = 0; j < mSpecTable.descriptors.GetSize(); ++j) {
        if (mSpecTable.descriptors[j] != descriptor)
            continue;
        const MvCxFColorSpecification& colorSpec = mSpecTable.colorSpecs[mSpecTable.specIds[j]];
        const MvCxFTristimulusSpec& t = colorSpec.tristimulus;
        const MvCxFMeasurementSpec& m = colorSpec.measurement;
        // Illuminant "D50" and observer "2_Degree" give "ILLUMINANT, D50; 2_Degree"; an observer
        // alone is written without prefix or separator.
        MvString weighting;
        if (!t.illuminant.text.IsEmpty())
            weighting = MvString("ILLUMINANT, ") + t.illuminant.text;
        if (!t.observer.text.IsEmpty())
            weighting += (weighting.IsEmpty() ? MvString() : MvString("; ")) + t.observer.text;
        if (!weighting.IsEmpty())
            mChartInfo.SetKeyword(MvChartKey::WeightingFunction, weighting);
        // The source and the polarization only as the ColorSpecification states them: a
        // file that names neither says nothing of them.
        if (!m.device.illumination.IsEmpty())
            mChartInfo.SetKeyword(MvChartKey::MeasurementSource,
                MapText(m.device.illumination,
                    {{"M0_Incandescent", "incandescent"}, {"M1_Daylight", "daylight"},
                        {"M2_UVExcluded", "uvexcluded"}, {"M3_Polarized", "polarized"}}));
        if (m.device.polarizationGiven)
            mChartInfo.SetKeyword(MvChartKey::Polarization, m.device.polarized ? "yes" : "none");
        if (!m.device.filter.IsEmpty())
            mChartInfo.SetKeyword(MvChartKey::Filter,
                MapText(m.device.filter,
                    {{"Filter_None", "no"}, {"Filter_UVExcluded", "uv"}, {"Filter_UVD65", "d65"},
                        {"Filter_Partial", "partial"}, {"Filter_Custom", "custom"}}));
        // Empty parts are skipped before the separator is added, so a model and a serial number
        // without a manufacturer do not start with a comma.
        MvString instrument;
        for (const MvString* part : {&m.device.manufacturer, &m.device.model, &m.device.serialNumber}) {
            if (part->IsEmpty())
                continue;
            if (!instrument.IsEmpty())
                instrument += ", ";
            instrument += *part;
        }
        // The ColorSpecification's own instrument stands over the file's.
        if (!instrument.IsEmpty()) {
            mChartInfo.SetKeyword(MvChartKey::Instrumentation, instrument);
            ownInstrument = true;
        }
        // Uses the texts as read, so "45" and "0" give "45/0" and not the formatted "45.0/0.0".
        const MvString ia = m.geometry.GetString("SingleAngle/IlluminationAngle", MvString());
        const MvString ma = m.geometry.GetString("SingleAngle/MeasurementAngle", MvString());
        if (!ia.IsEmpty() && !ma.IsEmpty())
            mChartInfo.SetKeyword(MvChartKey::MeasurementGeometry, ia + "/" + ma);
        // Without a positive start, neither keyword is written, even if an increment is known. An
        // increment below 1 becomes 10: start 380 with increment 0 gives 380 and 10.
        if (m.startWavelength > 0) {
            mChartInfo.SetKeywordInt(MvChartKey::WavelengthStart, m.startWavelength);
            mChartInfo.SetKeywordInt(
                MvChartKey::WavelengthIncrement, m.wavelengthIncrement >= 1 ? m.wavelengthIncrement : 10);
        }
    }
    // The conditions as the file information's keywords give them, in the words of the
    // chart they were written from; the instrument where the ColorSpecification names
    // none.
    for (int code : kConditionKeywords) {
        const MvString name = MvColorChartInfo::KeywordName(code);
        if (mFileKeywords.HasValue(name) && !(code == MvChartKey::Instrumentation && ownInstrument))
            mChartInfo.SetValue(name, mFileKeywords.GetValue(name));
    }
    if (progress)
        progress->SetProgress(1.0);
}

// ReadText, ReadDocument and ReadFile for non-profiles call this before loading, and they set
// mFileSpec themselves afterwards. The parts of mSpecTable refer to each other by index and
// descriptor, so they have to be emptied together.
void MvCxFReader::Reset()
{
    mObjects = MvArray<MvCxFObject>();
    mSpecTable.colorSpecs = MvDictionary<MvCxFColorSpecification>();
    mSpotInks = MvDictionary<MvCxFSpotInk>();
    mSpotInkMeasurementCount = 0;
    mHasProcessBlackBackground = false;
    mHasBlackSpotInk = false;
    mChartInfo.Clear();
    mDataSets = MvArray<MvMatrix>();
    mSpecTable.colorTypesBySpec = MvDictionary<MvArrayPair>();
    mSpecTable.specIds = MvArray<MvString>();
    mSpecTable.descriptors = MvArray<MvString>();
    mSpecTable.specRecords = MvArray<MvCxFSpecRecord>();
    mSpecTable.dataSetCount = 0;
    // The node pointers refer to elements of the document, so they must not outlive the
    // mDocument.Clear() below.
    mObjectCollectionNode = nullptr;
    mCustomResourcesNode = nullptr;
    mFileKeywords.Clear();
    mDocument.Clear();
}
