#pragma once

#include <cstdint>

#include "MvColor/MvChannelNames.h"
#include "MvColor/MvColorCharts.h"
#include "MvColor/MvTinyXMLWriter.h"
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
    int Read(const TiXmlElement* element, const MvCxFColorSpecification* specification);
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
    MvDictionary<MvCxFColorSpecification> specifications;  // by the "Id" attribute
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

// Merges a device colour type and its names into list: an entry of the same type, or
// any n-colour entry when the type is an n-colour type, takes the names it lacks (the
// entry's type follows its name count); a new entry gets the type's default names for
// the channels not named.
MV_EXPORT void AddChannelNames(MvArray<MvChannelNames>& list, int colorType, const MvArray<MvString>& names);
// The device colour type of a matrix (rows = channels) from its channel names: 'CMYK',
// 'CMY ', 'RGB ' or 'GRAY' when the names are those of the type, else the n-colour type.
// Fewer names than rows is error 7.
MV_EXPORT void SetColorTypeFromChannelNames(MvMatrix& values, const MvArray<MvString>& names);

// The base of the CxF reader and writer.
class MV_EXPORT MvCxFBase : public MvObject {
public:
    ~MvCxFBase() override;
    // The fixed text of a CxF error code.
    static MvString GetErrorText(int code);
    // The name with each character of a fixed set (and blanks) replaced by "_", and a
    // "C" before a leading digit, '-' or '.'; an empty name is error 7.
    static MvString MakeValidName(const MvString& name);
};

class MV_EXPORT MvCxFReader : public MvCxFBase {
public:
    MvCxFReader();
    ~MvCxFReader() override;
    MvCxFReader(const MvCxFReader&) = delete;
    MvCxFReader& operator=(const MvCxFReader&) = delete;

    // Checks the holder's root element and CxF version, sets the error code.
    bool CheckRoot();
    int GetErrorCode() const { return mErrorCode; }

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
    // creation date, creator, the tags PrintOrder and ReferenceProfile, the other tags
    // as ".FileInfoTags". The sink is not called (the library reports no progress here).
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
        const MvCxFColorSpecification* specification);
    // The object's attributes, physical attributes, tags and recipe into the text fields
    // of one patch of the chart information, with a default SAMPLE_ID.
    void SetPatchFieldsFromObject(const MvCxFObject& object, int patch);

    // Colour data of one ColorSpecification from the objects (MvCxFObjectData.cpp): one
    // patch per object that has values of colorType (else, when none has, per object with
    // device values), the measured matrix appended to the colour data, then the device
    // matrix in the ColorSpecification's channel order, without channels that are 0
    // throughout, when every patch has device values. Duplicate sample ids get a "_2",
    // "_3" ... suffix. An unknown descriptor or device channel is error 2.
    void LoadObjectData(const MvString& descriptor, int colorType, int deviceColorType, MvProgress* progress);

    MvColorChartInfo& GetChartInfo() { return mChartInfo; }
    const MvArray<MvMatrix>& GetColorData() const { return mDataSets; }
    MvTinyXMLWriter& GetDocument() { return mDocument; }
    MvFileSpec& GetFileSpec() { return mFileSpec; }
    MvArray<MvCxFObject>& GetObjects() { return mObjects; }
    MvCxFSpecTable& GetSpecTable() { return mSpecTable; }

private:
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
};

// Holds a chart's data and one XML document for writing one CxF file.
class MV_EXPORT MvCxFWriter : public MvCxFBase {
public:
    explicit MvCxFWriter(const MvColorChart& chart);
    ~MvCxFWriter() override;
    MvCxFWriter(const MvCxFWriter&) = delete;
    MvCxFWriter& operator=(const MvCxFWriter&) = delete;

    const MvColorChartRecord& GetRecord() const { return mRecord; }
    MvTinyXMLWriter& GetDocument() { return mDocument; }

private:
    MvTinyXMLWriter mDocument;
    MvColorChartRecord mRecord;
    MvArray<MvCxFColorSpecification> mSpecifications;
};
