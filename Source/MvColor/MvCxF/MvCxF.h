#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvColor/Science/MvChannelNames.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvData/MvDictionary.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"

class MvProgress;
class TiXmlElement;

// The CxF error codes of a load.
namespace MvCxFError {
enum Code : int {
    None = 0,
    NoRootFromMemory = 1,
    NoRootFromFile = 2,
    OldVersionFromMemory = 3,
    OldVersionFromFile = 4,
    NotCxF = 5,
    ProfileWithoutCxF = 6,
};
}  // namespace MvCxFError

// Tags of an object that carry the chart's sample id and name where the Id and Name
// attributes cannot (an Id is an XML name, a Name is always given).
struct MvCxFFieldTag {
    const char* tag;
    int field;
};
constexpr MvCxFFieldTag kMvCxFFieldTags[] = {{"SAMPLE_ID", MvPatchField::SampleId},
    {"SAMPLE_NAME", MvPatchField::SampleName}, {"SAMPLE_LOC", MvPatchField::SampleLoc}};
// The object type of a patch that names none; the reader gives it back as none.
constexpr const char* kMvCxFStandardObjectType = "Standard";
// The attributes of a colour element that belong to the element (its ColorSpecification
// and wavelengths), not to the patch's text fields.
MV_EXPORT bool MvIsCxFColorValueAttribute(const MvString& name);
// A file-information tag that carries a chart keyword: a CGATS keyword name (an upper-case
// letter, then upper-case letters, digits, '_', '.', '/' and '-') or a keyword name of the
// chart header. The writer writes the chart's keywords of such names as tags, the reader
// reads such tags as keywords; tags of other names are the file's own (".FileInfoTags").
MV_EXPORT bool MvIsCxFKeywordTagName(const MvString& name);

// Attribute values and names of one element, same index.
struct MvStringArrayPair {
    MvArray<MvString> values;
    MvArray<MvString> names;
};

// Colour-value counts per colour type, same index.
struct MvArrayPair {
    MvArray<int> counts;
    MvArray<int> types;
};

struct MvCxFAttributedText {
    MvStringArrayPair attributes;
    MvString text;
};

struct MvCxFTristimulusSpec {
    MvCxFAttributedText illuminant;
    MvCxFAttributedText observer;
    MvString method;
};

struct MvCxFDeviceInfo {
    MvString manufacturer;
    MvString model;
    MvString serialNumber;
    bool polarized = false;
    MvString filter;
    MvString illumination;
    bool polarizationGiven = false;  // the Device names its polarization
};

struct MvCxFMeasurementSpec {
    MvString measurementType;
    MvDataBase geometry;  // "SingleAngle/IlluminationAngle", "MEASUREMENT_GEOMETRY" ...
    int32_t startWavelength = -1;  // nm; -1 = not given
    int32_t wavelengthIncrement = -1;
    MvCxFDeviceInfo device;
};

// One ColorSpecification element.
struct MvCxFColorSpecification {
    MvCxFTristimulusSpec tristimulus;
    MvCxFMeasurementSpec measurement;
};

// One colour element of an object (ColorCIELab, ReflectanceSpectrum ...). The value
// refers to its ColorSpecification by index into the reader's ColorSpecification table, so the
// reference survives the table's growth.
struct MvCxFColorValue {
    MvVector values;  // with its colour type; 0 until read
    MvArray<MvString> channelNames;
    MvStringArrayPair attributes;
    MvString elementName;
    MvString specDescriptor;
    int specIndex = -1;  // -1 = none

    // Fills the value from one colour element; the ColorSpecification (may be null) gives the
    // wavelength defaults of spectra. Returns the colour type, 0 for an element of no
    // known kind (the value is then unchanged).
    int Read(const TiXmlElement* element, const MvCxFColorSpecification* colorSpec);
};

// One CxF Object element.
class MV_EXPORT MvCxFObject : public MvObject {
public:
    MvCxFObject() = default;
    MvCxFObject(const MvCxFObject& other) = default;
    MvCxFObject& operator=(const MvCxFObject& other) = default;
    ~MvCxFObject() override;

    MvArray<MvCxFColorValue> colorValues;
    MvArray<MvCxFColorValue> deviceColorValues;
    MvDataBase recipe;
    MvNamedValueList physicalAttributes;  // by patch-field code 16 to 30
    MvDataBase tags;                      // "@Name" = the collection's name, then Tag name = value
    MvStringArrayPair attributes;
    MvString creationDate;
};

// One "sic:Measurement" of a spot ink; holds a reference to the object measured.
struct MvCxFSpotInkMeasurement {
    MvStringArrayPair attributes;
    MvString background;
    MvString tintLevel;
    MvObjectPtr<MvCxFObject> object;
    int objectIndex = -1;  // the object's place in the object collection; -1 without one
};

// One "sic:SpotInkCharacterisation"; its SpotInkName is its key in the reader's table.
struct MvCxFSpotInk {
    MvString name;
    MvStringArrayPair attributes;
    MvArray<MvCxFSpotInkMeasurement> measurements;
};

// The colour types found for one ColorSpecification.
struct MvCxFSpecRecord {
    MvString descriptor;
    MvArray<int> cieTypes;                   // CIE-class types, no duplicates
    MvArray<MvChannelNames> deviceTypes;     // device types with their channel names
};

// The reader's table of ColorSpecifications.
struct MV_EXPORT MvCxFSpecTable {
    MvDictionary<MvCxFColorSpecification> colorSpecs;  // by the "Id" attribute
    MvDictionary<MvArrayPair> colorTypesBySpec;            // by descriptor
    MvArray<MvString> descriptors;                         // document order
    MvArray<MvString> specIds;                             // parallel to descriptors
    MvArray<MvCxFSpecRecord> specRecords;
    int32_t dataSetCount = 0;  // one per ColorSpecification plus one per further CIE type

    // Registers a colour type found under ColorSpecification specIndex; an index outside the
    // records is ignored. A second and every further CIE type adds a data set.
    void AddColorType(int specIndex, int colorType, const MvArray<MvString>& names);
};

// One chart as the writers take it.
struct MvColorChartRecord {
    MvArray<MvMatrix> dataSets;
    MvColorChartInfo header;
};

// One selectable data set of a reader: its key in the name list, its name and what it
// selects. The list keeps document order; names may hold any character.
struct MvCxFDataSetName {
    MvString key;
    MvString name;
    int specIndex = -1;
    int colorType = 0;
};

// The root element names of a CxF3 document: exactly "cc:CxF" or "CxF".
MV_EXPORT bool MvIsCxFRootName(const char* name);

// The ids handed out in one load or save: a repeated id (the empty one included) gets
// the first free suffix "_2", "_3" ...
class MV_EXPORT MvCxFIdSet {
public:
    MvString Unique(const MvString& id);
    void Clear() { mIds.clear(); }

private:
    std::unordered_set<std::string> mIds;
};

// Merges a device colour type and its names into list: an entry of the same type, or
// any n-colour entry when the type is an n-colour type, takes the names it lacks (the
// entry's type follows its name count); a new entry gets the type's default names for
// the channels not named.
MV_EXPORT void AddChannelNames(MvArray<MvChannelNames>& list, int colorType, const MvArray<MvString>& names);
// The device colour type of a matrix (rows = channels) from its channel names: 'CMYK',
// 'CMY ', 'RGB ' or 'GRAY' when the names are those of the type, else the n-colour type.
// Fewer names than rows is MvErr::IndexError.
MV_EXPORT void SetColorTypeFromChannelNames(MvMatrix& values, const MvArray<MvString>& names);

// The base of the CxF reader and writer.
class MV_EXPORT MvCxFBase : public MvObject {
public:
    ~MvCxFBase() override;
    // The fixed text of a CxF error code.
    static MvString GetErrorText(int code);
    // The name with each character of a fixed set (and blanks) replaced by "_", and a
    // "C" before a leading digit, '-' or '.'; an empty name is MvErr::IndexError.
    static MvString MakeValidName(const MvString& name);
};

class MV_EXPORT MvCxFReader : public MvCxFBase {
public:
    MvCxFReader();
    ~MvCxFReader() override;
    MvCxFReader(const MvCxFReader&) = delete;
    MvCxFReader& operator=(const MvCxFReader&) = delete;

    // Loading (MvCxFLoad.cpp). Each load resets the reader, checks the root element and
    // the version and, when they pass, reads FileInformation, the ColorSpecifications, the
    // spot inks and the objects; it returns the CxF error code (MvCxFError), also kept
    // in the reader. Files that cannot be read raise their MvError. An ICC profile gives
    // the document it carries (MvErr::BufferTooSmall without one; the file path is then empty).
    int ReadFile(const MvFileSpec& file, MvProgress* progress);
    int ReadText(const MvString& xml, MvProgress* progress);
    // The document the ICC profile carries, as ReadFile takes a profile; it lives with the
    // profiles (MvColorChartProfile.cpp), which build on the CxF documents.
    int ReadProfileFile(const MvFileSpec& file);
    // A deep copy of the holder's document.
    int ReadDocument(const MvTinyXMLWriter& source, MvProgress* progress);
    // Checks the holder's root element and CxF version, sets the error code.
    bool CheckRoot();
    int GetErrorCode() const { return mErrorCode; }
    bool HasObjects() const { return !mObjects.IsEmpty(); }
    int GetDataSetCount() const { return mSpecTable.dataSetCount; }
    int GetSpecificationCount() const { return mSpecTable.specRecords.GetSize(); }
    // The colour data of the current selection, shared.
    MvArray<MvMatrix> GetColorVectors() const { return mDataSets; }

    // ColorSpecifications and selection (MvCxFColorSpecs.cpp).
    // Reads "Resources/ColorSpecificationCollection": one ColorSpecification record and one
    // entry of the ColorSpecification list per element, each named after its measurement
    // condition (M0 to M3, "Custom n"), "Target" or its Id. progress (may be null) gets
    // 1.0 at the end.
    void ReadColorSpecifications(MvProgress* progress);
    // Loads ColorSpecification entry index; an index beyond the list is MvErr::IndexError, a negative
    // one loads the empty descriptor (MvErr::ArgErr unless an entry has it).
    void SelectColorSpecification(int index);
    // Loads data set index of GetDataSetList; nothing for an index outside it. MvErr::IndexError
    // on a reader without objects.
    void SelectDataSet(int index, MvProgress* progress);
    // A data-set name: the descriptor, optionally "\nCIE = " and the colour type's name,
    // which becomes the requested colour type (else the request is cleared).
    void SelectDataSetByName(const MvString& dataSetName, MvProgress* progress);
    // The colour type the next load takes when a ColorSpecification has several; 0 chooses
    // (the last spectral type, else Lab, else the first CIE type). Returns false.
    bool SetRequestedColorType(int colorType);
    // Fills the colour data, the patch fields and the condition keywords of one
    // ColorSpecification; an unknown descriptor is MvErr::ArgErr.
    void LoadColorSpecification(const MvString& descriptor, MvProgress* progress);
    // Empties everything parsed and the document; the file path, the error code and the
    // requested colour type stay.
    void Reset();

    // The selectable data sets in order: one per ColorSpecification and colour type; spectral
    // sets whose descriptors differ only in "Illu" share one entry (the later one).
    // Empty without objects.
    MvArray<MvCxFDataSetName> GetDataSetList() const;
    // Each entry's name; empty without objects.
    MvArray<MvString> GetDataSetNames() const;
    // Name of data set i; "" outside the list.
    MvString GetDataSetName(int i) const;
    // One name per ColorSpecification (no colour-type suffix); empty without objects.
    MvArray<MvString> GetSpecificationNames() const;
    // The file name the lists belong to: the path after its last '/', "0" from memory.
    MvString GetListName() const;
    // Colour type j of ColorSpecification entry i from its device channel sets, else that of
    // the last "Target" ColorSpecification; 0 for an entry outside the list.
    int GetSpecColorType(int entry, int j) const;
    // The colour type a CxF colour element stands for, by its name.
    static int GetColorElementType(const TiXmlElement* element);
    // Indexes of object's colour values of the descriptor and colour type, ascending.
    static MvArray<int> FindColorValues(const MvCxFObject& object, const MvString& descriptor, int colorType);

    // The first FileInformation element below the root into keywords: description,
    // creation date, creator, the tags PrintOrder and ReferenceProfile, tags of keyword
    // names (MvIsCxFKeywordTagName) as those keywords, which stand over what a selected
    // ColorSpecification says of the same conditions, the other tags as ".FileInfoTags".
    // The sink (may be null) gets 0.025 per element, 0.1 at the end.
    void ReadFileInformation(MvProgress* progress);

    // Objects (MvCxFObjects.cpp). Finds "Resources/ObjectCollection" and
    // "CustomResources" below the root.
    void FindSections();
    // Reads and removes every element of the object collection, appending one object each
    // in document order, and registers the colour types per ColorSpecification.
    void ReadObjects(MvProgress* progress);
    // Fills object from one Object element; the colour type of the last colour element
    // read, 0 for none or a null element (object unchanged).
    static int ReadObject(MvCxFObject& object, const TiXmlElement* element, MvCxFSpecTable& table);
    // The values of a colour element of colorType; channel names found are appended.
    // Spectra are resampled onto 380 to 730 nm in 10 nm steps, the ColorSpecification (may be
    // null) giving the wavelength defaults.
    static MvVector ReadColorElementValues(const TiXmlElement* element, int colorType, MvArray<MvString>& channelNames,
        const MvCxFColorSpecification* colorSpec);
    // The object's attributes, physical attributes, tags and recipe into the text fields
    // of one patch of the chart information, with a default SAMPLE_ID.
    // True when the sample id is the chart's own, kept by the writer's tag.
    bool SetPatchFieldsFromObject(const MvCxFObject& object, int patch);

    // Colour data of one ColorSpecification from the objects (MvCxFObjectData.cpp): one
    // patch per object that has values of colorType (else, when none has, per object with
    // device values), the measured matrix appended to the colour data, then the device
    // matrix in the ColorSpecification's channel order, without channels that are 0
    // throughout, when every patch has device values. Duplicate sample ids get a "_2",
    // "_3" ... suffix. An unknown descriptor or device channel is MvErr::UnexpectedErr.
    void LoadObjectData(const MvString& descriptor, int colorType, int deviceColorType, MvProgress* progress);

    // Spot inks (MvCxFSpotInks.cpp). Reads and removes every SpotInkCharacterisation of
    // the custom resources: its measurement sets and measurements, each measurement
    // with the object it refers to (read from the object collection and appended to
    // the objects), and registers the objects' colour types per ColorSpecification.
    void ReadSpotInkCharacterisation();
    // Colour data of one ColorSpecification from the spot inks: one patch per object that
    // a measurement with a value of colorType refers to, in the order of the object
    // collection, described by the measurement that prints its ink most directly (a tint
    // on the substrate before one over black, a tint before the 0 % the completion of a
    // set refers to); a characterisation without SpotInkName describes the bare substrate
    // and is no ink. The measured matrix is appended to the colour data, then the device
    // matrix over the inks (and a process black); the channel names, solids and ink
    // keywords go into the chart information. No spot ink or measurement is
    // MvErr::IndexError, a first measurement without object or an unknown descriptor
    // MvErr::UnexpectedErr.
    void LoadSpotInkData(const MvString& descriptor, int colorType);
    const MvDictionary<MvCxFSpotInk>& GetSpotInks() const { return mSpotInks; }
    int GetSpotInkMeasurementCount() const { return mSpotInkMeasurementCount; }
    bool HasProcessBlackBackground() const { return mHasProcessBlackBackground; }
    bool HasBlackSpotInk() const { return mHasBlackSpotInk; }

    MvColorChartInfo& GetChartInfo() { return mChartInfo; }
    const MvColorChartInfo& GetChartInfo() const { return mChartInfo; }
    const MvArray<MvMatrix>& GetColorData() const { return mDataSets; }
    MvTinyXMLWriter& GetDocument() { return mDocument; }
    MvFileSpec& GetFileSpec() { return mFileSpec; }
    const MvFileSpec& GetFileSpec() const { return mFileSpec; }
    MvArray<MvCxFObject>& GetObjects() { return mObjects; }
    MvCxFSpecTable& GetSpecTable() { return mSpecTable; }

private:
    // After a root that passed: the sections in their order, then the removal of
    // ColorSpecifications that no value refers to.
    void Parse(MvProgress* progress);
    void DropUnusedSpecifications();
    // Parses text again without DOCTYPE declarations that hold an internal subset, one
    // per pass, until the document has a root.
    void ParseWithoutDoctype(MvString text);

    MvTinyXMLWriter mDocument;
    TiXmlElement* mObjectCollectionNode = nullptr;  // not owned
    TiXmlElement* mCustomResourcesNode = nullptr;   // not owned
    MvFileSpec mFileSpec;  // empty path: the document came from memory
    MvColorChartInfo mChartInfo;
    MvArray<MvMatrix> mDataSets;
    int32_t mPreferredColorType = 0;
    MvArray<MvCxFObject> mObjects;
    MvDictionary<MvCxFSpotInk> mSpotInks;  // by SpotInkName
    int32_t mSpotInkMeasurementCount = 0;
    bool mHasProcessBlackBackground = false;
    bool mHasBlackSpotInk = false;
    MvCxFSpecTable mSpecTable;
    int32_t mErrorCode = MvCxFError::None;
    // The keywords of the file information's tags: they stand over what a selected
    // ColorSpecification would say of the same conditions.
    MvColorChartInfo mFileKeywords;
};

// Writes one chart as a CxF3 document (with the CxF/X-4 spot-ink characterisation for
// spot-ink charts): owns a copy of the chart's data and the XML document (MvCxFWriter.cpp).
class MV_EXPORT MvCxFWriter : public MvCxFBase {
public:
    explicit MvCxFWriter(const MvColorChart& chart);
    ~MvCxFWriter() override;
    MvCxFWriter(const MvCxFWriter&) = delete;
    MvCxFWriter& operator=(const MvCxFWriter&) = delete;

    // One record per chart: its data sets, the measured set the reader takes first (the
    // last spectral one, else Lab, else the first CIE one) leading the other measured
    // sets in chart order, then the device sets, and a copy of its header.
    static MvArray<MvColorChartRecord> MakeChartRecords(const MvArray<MvColorChart>& charts);
    // The largest column count of all data sets; 0 without data sets.
    int GetObjectCount() const;

    // Builds the document into a cleared holder, then writes it to a temporary file in
    // the target's folder that replaces the target when complete.
    void WriteFile(const MvFileSpec& file);
    // Declaration, root, FileInformation (with the chart's keywords as tags), the objects
    // and ColorSpecifications in "cc:Resources", then the spot-ink characterisation. An
    // element that cannot be made is MvErr::MemFullErr.
    void BuildDocument();
    TiXmlElement* WriteHeader(int spotInkMode);
    void WriteFileInformation(TiXmlElement* root, int spotInkMode);

    // One ColorSpecification per chart record from its CGATS keywords (illuminant, observer,
    // geometry, measurement condition), as key/value databases.
    void MakeColorSpecifications();
    void WriteColorSpecifications(TiXmlElement* resources);

    // One object per patch with one colour value per data set.
    void WriteObjects(TiXmlElement* resources);
    void WriteSampleIdentity(TiXmlElement* object, const MvColorChartInfo& header, int patch);
    void WriteColorValue(TiXmlElement* object, const MvMatrix& data, const MvColorChartInfo& header,
        const MvDataBase& colorSpec, int patch);
    static MvString GetColorElementName(int colorType, const MvColorChartInfo& header);

    // Device data whose inked patches all name their spot ink (bare substrate needs none).
    static bool IsSpotInkData(const MvArray<MvArray<MvString>>& patchFields, const MvMatrix& device);
    // The spot-ink characterisation of the records that hold spot-ink data, or nothing.
    void WriteCustomResources(TiXmlElement* root);

    // A chart as CxF/X-4 spot-ink data (MvCxFSpotInkChart.cpp): every patch that prints
    // one ink on the substrate or over solid process black, and the bare substrate, named
    // by its ink, tint and background, the inks listed in SPOT_ID (the process inks of
    // a CMYK chart by their names), and D50 and 2 degrees for colorimetry that names no
    // weighting. Overprints of several inks characterise none and are left out; without
    // the black ramp so are black's tints below the solid. A chart whose patches name
    // their inks already keeps its patches.
    struct SpotInkChart {
        MvColorChart chart;
        int leftOut = 0;            // patches not in the chart
        bool hasBlackRamp = false;  // process black printed alone below the solid
    };
    static SpotInkChart MakeSpotInkChart(const MvColorChart& chart, bool includeBlackRamp);

    const MvArray<MvColorChartRecord>& GetRecords() const { return mRecords; }
    const MvArray<MvDataBase>& GetSpecifications() const { return mSpecifications; }
    MvTinyXMLWriter& GetDocument() { return mDocument; }

private:
    // The Id of patch i's object, unique in the document; the same for its spot-ink
    // measurement.
    MvString ObjectId(int patch) const { return mObjectIds.GetAt(patch, MvString()); }
    void MakeObjectIdentities();

    MvTinyXMLWriter mDocument;
    MvArray<MvColorChartRecord> mRecords;
    MvArray<MvDataBase> mSpecifications;
    MvArray<MvString> mObjectNames;  // per patch, set by BuildDocument
    MvArray<MvString> mObjectIds;
};
