#pragma once

#include <cstdint>
#include <functional>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDictionary.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"

class MvTinyXMLWriter;
class MvColorDataHandle;
class MvProgress;

// Keyword codes of the chart header: the vocabulary that the CGATS, CGATS-XML, CxF and
// ASE code share. Codes without a name (29, 30, 39 and on, negative ones) are "Info%d".
namespace MvChartKey {
enum Code : int {
    RowLength = 0,  // "LGOROWLENGTH"
    Keyword = 1,
    Instrument = 2,
    Instrumentation = 3,
    Purpose = 4,
    Orientation = 5,  // "MvORIENTATION": the signed row length
    ReferenceProfile = 6,
    Created = 7,
    Originator = 8,
    FileDescriptor = 9,
    Filter = 10,
    Polarization = 11,
    MeasurementGeometry = 12,
    WeightingFunction = 13,
    ObserverAngle = 14,
    MeasurementSource = 15,
    SampleBacking = 16,
    MeasurementType = 17,
    DeviceIllumination = 18,
    SingleAngleConfiguration = 19,
    PrintOrder = 20,
    SpotInkCount = 21,
    SpotInkBackground = 22,
    SpotId = 23,
    SpotInkSubstrateName = 24,
    SpotInkSubstrateType = 25,
    SpotInkInventoryId = 26,
    SpotInkPrintProcess = 27,
    SpotInkSurfaceFinish = 28,
    FileInfoTags = 31,
    WavelengthStart = 32,
    WavelengthIncrement = 33,
    Identifier = 34,
    ChartDefinition = 35,
    TableDescriptor = 36,
    TableName = 37,
    ColorantChanges = 38,
};
}  // namespace MvChartKey

// Per-patch text field codes; codes without a name are "Info%d".
namespace MvPatchField {
enum Code : int {
    SampleId = 0,
    SampleNo = 1,
    SampleName = 2,
    SampleLoc = 3,
    Guid = 4,
    ObjectType = 6,
    CreationDate = 7,
    ObjectTags = 8,
    MeasurementDate = 9,
    ColorRecipe = 10,
    SpotInkName = 11,
    SpotInkTintLevel = 12,
    SpotInkBackground = 13,
    TargetType = 16,
    FinishType = 17,
    SubstrateType = 18,
    Quantity = 19,
    Height = 20,
    Width = 21,
    Length = 22,
    Thickness = 23,
    Gloss = 24,
    Opacity = 25,
    AseGroup = 31,
};
}  // namespace MvPatchField

// CGATS fields the reader gives no meaning (RGB_I of a calibration file, 1 nm bands) keep
// their texts per patch: field k under patch-field code kMvOtherFieldFirst + k, its name
// under the keyword MvColorChartInfo::OtherFieldKey(k). The CGATS text and CGATS-XML writers
// give them back, and the CGATS-XML reader keeps the fields it gives no meaning alike.
constexpr int kMvOtherFieldFirst = 64;
constexpr int kMvMaxOtherFields = 4096;

// MvColorChartInfo::SetChannelInfo flags.
constexpr int kMvChannelInfoPublicIfStored = 1;  // the public entry only when it exists, else the private one
constexpr int kMvChannelInfoReplaceSpot = 2;     // the name replaces the spot identifier

// MvColorChart::AddDataSet flags.
constexpr int kMvDataSetReplaceClass = 1;  // drop the data sets of the new one's colour class
constexpr int kMvDataSetReplaceType = 2;   // drop those of its exact type (without bit 1)
constexpr int kMvDataSetDeriveNames = 4;   // derive the channel names afterwards

// MvColorChart::GetChannelNames flags.
constexpr int kMvChannelNamesInvent = 1;  // field names for unnamed n-colour channels
constexpr int kMvChannelNamesUnique = 2;  // "-2", "-3" ... on repeated names
constexpr int kMvChannelNamesGray = 4;    // the grey pseudo-channel of RGB and CMY

// MvColorChart::MergeChart flags.
constexpr int kMvMergeUniteChannels = 1;  // unite the device channels by name

// Texts with an integer key each (same index): spot-ink keyword values by keyword code,
// CxF physical attributes by patch-field code.
struct MvNamedValueList {
    MvArray<MvString> texts;
    MvArray<int> keys;

    // Sets the text of key, appending the pair when the key is new.
    void Set(int key, const MvString& text);
    // The text of key, appended empty when the key is new.
    MvString& operator[](int key);
};

// The header of one colour data set: keywords (name and value, in the order names were
// first stored, names unique and case-sensitive) and the text fields of every patch
// (element p of the table belongs to column p of the chart's data sets). Copies share
// the three arrays until one of them writes.
class MV_EXPORT MvColorChartInfo {
public:
    static MvString KeywordName(int code);
    static MvString PatchFieldName(int code);
    // The name, "/" and the decimal index: "SPOT_ID/2".
    static MvString IndexedKeywordName(int code, int index);
    // ".OtherField/<index>": the keyword that names other field index (kMvOtherFieldFirst).
    static MvString OtherFieldKey(int index);

    // The stored value, also when empty; the default only for a name not stored.
    MvString GetValue(const MvString& name, const MvString& defaultValue = MvString()) const;
    bool HasValue(const MvString& name) const { return mKeywords.Find(name) >= 0; }
    // An empty name stores nothing; a new name is appended, an existing one replaced.
    void SetValue(const MvString& name, const MvString& value);
    // SetValue for each pair in order, in time linear in the keys held and given.
    void SetValues(const MvArray<MvString>& names, const MvArray<MvString>& values);
    // SetValues for names the caller knows to be distinct and not empty (a reader's
    // header): into an empty record the arrays are shared without comparing names.
    void SetDistinctValues(const MvArray<MvString>& names, const MvArray<MvString>& values);
    // Removes the name and its value; false when it was not stored.
    bool RemoveValue(const MvString& name);

    MvString GetKeyword(int code, const MvString& defaultValue = MvString()) const;
    void SetKeyword(int code, const MvString& value);
    MvString GetIndexedKeyword(int code, int index, const MvString& defaultValue = MvString()) const;
    void SetIndexedKeyword(int code, int index, const MvString& value);
    // Stores under the indexed name with the smallest free index from 0 on.
    void AddIndexedKeyword(int code, const MvString& value);
    // Every entry j: SetIndexedKeyword(list.keys[j], index, list.texts[j]); a missing key
    // is MvErr::IndexError.
    void SetIndexedKeywords(int index, const MvNamedValueList& list);
    // ToInt of the value; the default when it is absent or empty.
    int GetKeywordInt(int code, int defaultValue) const;
    void SetKeywordInt(int code, int value);

    // Channel i's colour from "ChannelInfo%d" (else ".ChannelInfo%d"): "name,type,values"
    // with ',' or ';' between the parts. An empty untyped vector when there is none.
    MvVector GetChannelInfo(int channel) const;
    // The first part of the channel entry, else the value of "SPOT_ID/%d"; "" when none.
    MvString GetChannelName(int channel) const;
    // Writes (or with an empty name removes) the channel's entries; kMvChannelInfo flags.
    void SetChannelInfo(int channel, const MvString& name, const MvVector& color, int deviceType, int flags);

    // The keyword dictionary, walked by the writers: keys[i] and values[i].
    const MvDictionary<MvString>& GetKeywords() const { return mKeywords; }
    int GetKeywordCount() const { return mKeywords.keys.GetSize(); }

    MvArray<MvArray<MvString>>& GetPatchFields() { return mPatchFields; }
    const MvArray<MvArray<MvString>>& GetPatchFields() const { return mPatchFields; }
    int GetPatchCount() const { return mPatchFields.GetSize(); }
    // "" when the patch or field is absent; a negative index is MvErr::IndexError.
    MvString GetPatchField(int patch, int field) const;
    // Grows the table and the patch's field list as needed; a negative index is MvErr::IndexError.
    void SetPatchField(int patch, int field, const MvString& text);
    // The first patch whose field equals the text byte for byte, or -1.
    int FindPatchByField(int field, const MvString& text) const;
    bool HasPatchWithField(int field, const MvString& text) const { return FindPatchByField(field, text) >= 0; }

    // MergeKeywords, then MergePatchFields.
    void Merge(const MvColorChartInfo& other);
    // Every keyword of other whose value is not empty, in order.
    void MergeKeywords(const MvColorChartInfo& other);
    // Non-empty fields of other's patches overwrite ours; patches beyond ours are appended.
    void MergePatchFields(const MvColorChartInfo& other);
    void Clear();

private:
    MvDictionary<MvString> mKeywords;         // values, then names
    MvArray<MvArray<MvString>> mPatchFields;  // destroyed first
};

// The ISO 28178 element names the CGATS-XML preamble reader upper-cases (ASCII case
// ignored).
MV_EXPORT bool IsISO28178ElementName(const MvString& name);

struct MvColorChartRecord;

// ASE swatch files: the swatches of the file into record (one data set, names, groups
// as the layout), and data set 0 of record as swatches. Malformed files are MvErr::FormatErr.
MV_EXPORT void ReadASE(MvColorChartRecord& record, const MvFileSpec& file);
MV_EXPORT void WriteASE(const MvColorChartRecord& record, const MvFileSpec& file);
// The same over bytes in memory.
MV_EXPORT void ReadASEBytes(MvColorChartRecord& record, const uint8_t* data, int64_t size);
MV_EXPORT MvArray<uint8_t> WriteASEBytes(const MvColorChartRecord& record);

class MvChannelNames;
class MvColorChart;
class PDFInfo;

// The reader of PDF files, whose code lives above the chart code: installed by the host
// (MvRegisterHostModules). Without it PDF files are not read (MvErr::UndefProc).
using MvChartPDFReader = void (*)(MvColorChart& chart, const MvFileSpec& file);
MV_EXPORT void SetChartPDFReader(MvChartPDFReader reader);
// The writer of image files, one pixel per patch, whose code lives above the chart code
// too: installed by the host (MvRegisterHostModules). Without it image files are not
// written (MvErr::PtrInvalid).
using MvChartImageWriter = void (*)(const MvColorChart& chart, const MvFileSpec& file);
MV_EXPORT void SetChartImageWriter(MvChartImageWriter writer);

// One colour chart or measurement data set: typed data sets (rows = channels, columns =
// patches, column p of every set and patch-field entry p belong to patch p), the file it
// came from and its header. Copies share the data-set array and the header arrays.
// GetClassName answers "MvObject": the chart adds no class name of its own.
class MV_EXPORT MvColorChart : public MvObject {
public:
    MvColorChart() = default;
    // Reads the file when a file name is given; otherwise the chart stays empty.
    explicit MvColorChart(const MvFileSpec& file);
    // AddDataSet(first, kMvDataSetReplaceType), then AddDataSet(second, type | names).
    MvColorChart(const MvMatrix& first, const MvMatrix& second);
    // As above after merging info (when given) into the empty header.
    MvColorChart(const MvMatrix& first, const MvMatrix& second, const MvColorChartInfo* info);
    MvColorChart(const MvColorChart&) = default;
    MvColorChart& operator=(const MvColorChart&) = default;
    ~MvColorChart() override;

    // Data sets.
    int GetDataSetCount() const { return mDataSets.GetSize(); }
    const MvArray<MvMatrix>& GetDataSets() const { return mDataSets; }
    // A copy sharing the values; MvErr::IndexError outside the data sets.
    MvMatrix GetDataSet(int index) const;
    // The first data set of the type a request resolves to (concrete type, 0, 'CIE ',
    // 'DCS ', 'OTHR', the spectral class), or an empty 0 x 0 matrix.
    MvMatrix GetDataSetByType(int typeOrClass) const;
    int FindColorType(int typeOrClass) const;
    // Removes, from the last to the first, sets of type remove (or of its class for a
    // class code) unless they are of type keep (or of its class).
    void RemoveDataSets(int keep, int remove);
    // kMvDataSet flags; a matrix of colour type 0 is not added.
    void AddDataSet(const MvMatrix& data, int flags);
    // 'refl' data whose middle row exceeds 5 is percent: the copy is scaled by 0.01.
    static MvMatrix NormalizeReflectance(const MvMatrix& m);
    // The inverse for CGATS text written from a chart: reflectance that reading would take
    // as percent is written in percent, so that it reads back unchanged.
    static MvMatrix ReflectanceForText(const MvMatrix& m);

    // Header.
    MvColorChartInfo& GetInfo() { return mInfo; }
    const MvColorChartInfo& GetInfo() const { return mInfo; }
    const MvFileSpec& GetFileSpec() const { return mFile; }
    void SetFileSpec(const MvFileSpec& file) { mFile = file; }
    // The field's text, or the default when the patch or field is absent or empty.
    MvString GetPatchField(int field, int patch, const MvString& defaultValue = MvString()) const;
    void SetPatchField(int field, int patch, const MvString& text);
    // Keyword by name with the layout rule: "MvORIENTATION" and "LGOROWLENGTH" (any
    // letter case) hold a decimal integer, and setting "MvORIENTATION" sets
    // "LGOROWLENGTH" to the same value.
    void SetValue(const MvString& name, const MvString& value);
    void SetValueInt(const MvString& name, int value);
    void SetKeyword(int code, const MvString& value);

    // Layout: the signed row length from "MvORIENTATION", "LGOROWLENGTH" or "ROWS";
    // with compute, a missing one is computed from the device patch count and stored.
    int GetRowLength(bool compute);
    // A signed row length for n patches (negative: strips), preferred when not 0; the
    // result lies in -n..n and is never 0.
    static int ComputeRowLength(int n, int preferred);
    // The row length that the first n patches' names give when they name grid places
    // ("A01" ... "D06": letters and a number; SAMPLE_LOC, else SAMPLE_ID) in file order,
    // one part counting along a row and the other row by row: the patches of a row; 0
    // when the names do not lay such a grid out.
    int GetRowLengthFromNames(int n) const;

    // Names the device channels from the measured solids, else from the letters after
    // "CMY" in the file name. A naming failure is logged and leaves the channels unnamed.
    void DeriveChannelNames();

    // Files: dispatch by the file type (MvColorChartFiles.cpp). Text kinds (and
    // files of no known kind below 5,000,000 bytes that are UTF-8 text) are examined by
    // content; kinds whose readers are not built are MvErr::UndefProc.
    void ReadFile(const MvFileSpec& file);
    // Fills the chart from text; fileType is that of the file it came from, 0 for none.
    void ReadText(const MvString& text, int fileType);
    // The sectioned text form: one 36-band 'refl' data set with patch names; from a file
    // or from its text.
    void ReadSectionedText(const MvFileSpec& file);
    void ReadSectionedTextString(const MvString& text);
    // CGATS text of every data set for the text types and every type without a writer of
    // its own; CSC from data sets 0 and 1; CSV and PSN are refused (MvErr::UndefProc).
    void WriteFile(const MvFileSpec& file) const;
    // CGATS text of the first three data sets; more than three is MvErr::UndefProc.
    MvString& ToIT8Text(MvString& out, int options) const;

    // ICC profiles (MvColorChartProfile.cpp): a named-colour profile's colours, or the
    // characterization data of any other profile (else through the colour data cache).
    void ReadICCProfile(const MvFileSpec& file);
    // The chart as a named-colour profile with copyright, creator and description, and
    // a sequence identifier naming the chart's reference profile when it has one.
    void WriteICCProfile(const MvFileSpec& file) const;
    // Colour swatch and colour table files (MvColorChartSwatches.cpp). Swatches: one data
    // set (colours of mixed types in Lab) with the names of version 2; a file that ends
    // inside a colour or name is MvErr::FormatErr. A table replaces the data sets and the header
    // by its RGB colours; more than 256 entries is MvErr::FormatErr.
    void ReadACOFile(const MvFileSpec& file);
    void ReadACTFile(const MvFileSpec& file);
    // The same from the bytes of such a file.
    void ReadACOBytes(const MvString& bytes);
    void ReadACTBytes(const MvString& bytes);
    // The data set of colorType (0: the preferred one) or every data set, CIE data as
    // Lab, in both versions; more than 65,535 colours is MvErr::ArgErr.
    void WriteACO(const MvFileSpec& file, int colorType, bool allDataSets) const;
    // 256 RGB entries (the RGB data set, else the preferred one converted), the count and
    // no transparent entry; a chart without convertible colours is MvErr::WrongDataType.
    void WriteACT(const MvFileSpec& file) const;

    // CGATS-XML (MvColorChartXML.cpp). Adds the keywords, patch fields and data sets of
    // the held document; no root element is MvErr::FormatErr, a set with fewer values than
    // fields MvErr::IndexError. The chart changes only when the whole document was read.
    void ReadCGATSXML(MvTinyXMLWriter& holder);
    // Builds the chart's document into an empty holder; data sets of unequal patch
    // counts are MvErr::DimMismatch. Every keyword but the table counts and the file's
    // standard reads back as it was (one that is no XML name comes back declared, as a
    // KEYWORD entry), and so do the text columns and other fields.
    void WriteCGATSXML(MvTinyXMLWriter& holder) const;

    // A CxF document held by the holder: data set 0 and its header; a document that
    // fails to load is MvErr::FormatErr with the CxF error text.
    void ReadCxFDocument(MvTinyXMLWriter& holder);
    // ASE swatch files (MvColorChartASE.cpp): the swatches replace data sets and header.
    void ReadASEFile(const MvFileSpec& file);
    // The measured (CIE) data set, else the device one, as ASE swatches.
    void WriteASEFile(const MvFileSpec& file) const;

    // Merging (MvColorChartMerge.cpp). Appends the source's patches to the target, its
    // device channels united by name with kMvMergeUniteChannels, SAMPLE_ID and
    // SAMPLE_NAME kept unique ("_2", "_3" ...). Measured data that cannot be merged is
    // MvErr::DimMismatch and leaves the target as it was.
    static void MergeChart(MvColorChart& target, const MvColorChart& source, int flags);
    static MvArray<MvString> GetChannelNames(const MvColorChart& chart, int flags);
    static MvArray<MvVector> GetChannelColors(const MvColorChart& chart, int colorType);
    static MvArray<MvNamedValueList> GetChannelSpotKeywords(const MvColorChart& chart);

    // A chart with this one's header and file whose data sets are copies of this one's, in
    // order, each given to change(index, copy) before it is added (AddDataSet, flags 0).
    // The copies share their values until changed.
    MvColorChart WithChangedDataSets(const std::function<void(int index, MvMatrix& copy)>& change) const;
    // Both charts hold data sets of the same types and sizes in the same order.
    static bool HaveSameDataSets(const MvColorChart& a, const MvColorChart& b);
    // The charts reduced to one, patch by patch and channel by channel, by the mode of
    // MvMathTools::CombineRedundantColumns (kMvCombineMean, kMvCombineMedian, any other
    // the trimmed mean); device data sets, alike in every chart, and the header are the
    // first chart's, the file none. Where a chart holds several colorimetric data sets
    // (XYZ, Lab, LCh, reflectance, ...), those derived from XYZ are made again from the
    // reduced XYZ of the charts' colours (from their Lab, else XYZ, else reflectance)
    // under the light the first chart's weighting function names (D50 by default), so
    // that they describe the same colours. No chart is error 3, a chart whose data sets
    // differ from the first one's (HaveSameDataSets) error 23. Progress, when given, after
    // each data set.
    static MvColorChart Average(const MvArray<MvColorChart>& charts, int mode, MvProgress* progress);
    // The measurements of patches with equal device values combined by the mode of
    // MvMathTools::CombineRedundantColumns; with remove, each group becomes its first
    // patch, the patch fields following when there is one entry per patch; the
    // colorimetric data sets follow from the combined XYZ, as in Average. A chart with
    // fewer than two device patches stays as it is; errors of the combination leave the
    // chart as it was.
    static void CombineRedundancies(MvColorChart& chart, int mode, bool remove);

private:
    // One row of the reading dispatch: the reader of one file type.
    struct ReadBranch;
    static const ReadBranch* FindReadBranch(int fileType);
    void SetDataSets(const MvArray<MvMatrix>& sets) { mDataSets = sets; }
    // Data set 0 of a loaded CxF handle and the further measured types of its objects.
    void SetCxFDataSets(MvColorDataHandle& handle);
    void ReadWholeText(const MvFileSpec& file);
    void ReadUnknownKind(const MvFileSpec& file);
    void ReadNotYet(const MvFileSpec& file);
    // Through the reader the host installed (SetChartPDFReader).
    void ReadPDF(const MvFileSpec& file);

public:
    // Charts from PDF files (MvPDF/MvColorChartPDF.cpp): one chart per
    // ColorSpecification of the CxF/X-4 data of the output intents, and charts of the spot
    // colours (flag 1: one chart for all). A document that is encrypted without a key
    // is pdfErrNoKey.
    static MvArray<MvColorChart> ChartsFromOutputIntents(const MvFileSpec& file);
    static MvArray<MvColorChart> ChartsFromSeparations(const MvFileSpec& file, int flags);
    // Patches named after the spot colours, in type (colours of other types converted
    // and marked in the patch text); filter not 0 keeps only colours of that type.
    static MvColorChart BuildSpotChart(const PDFInfo& info, const MvChannelNames& names, int type, int filter);

private:
    void ReadXmlFile(const MvFileSpec& file);
    void ReadCxFFile(const MvFileSpec& file);
    // A CxF document or CGATS-XML; false when the holder has no root.
    bool ReadXmlDocument(MvTinyXMLWriter& holder);
    void ReadThroughCache(const MvString& text);
    // The two matrices of a CSC or PSN reader, reflectance normalised, names derived.
    void AddReadPair(const MvMatrix& device, const MvMatrix& measured);
    // False, adding nothing, when the text holds no CSC row.
    bool ReadCscText(const MvString& text);
    void ReadPsnFile(const MvFileSpec& file);
    void DeriveChannelNamesFromMeasurements(const MvMatrix& device, const MvMatrix& measured);
    void DeriveChannelNamesFromFileName(const MvMatrix& device);

    MvArray<MvMatrix> mDataSets;
    MvFileSpec mFile;
    MvColorChartInfo mInfo;  // destroyed first
};

// One colour of a colour swatch file: the colour space id (0 RGB, 1 HSB, 2 CMYK, 7 Lab,
// 8 Gray) and four 16-bit values.
struct MvSwatchRecord {
    uint16_t space = 0;
    uint16_t values[4] = {0, 0, 0, 0};
};

// A swatch colour as a vector (dimension 0 for an unknown space), and back (other colour
// types are written as CMYK).
MV_EXPORT MvVector SwatchRecordToVector(const MvSwatchRecord& record);
MV_EXPORT void VectorToSwatchRecord(MvSwatchRecord& record, const MvVector& vector);
inline MvVector ACOColorToVector(const MvSwatchRecord& record) { return SwatchRecordToVector(record); }
inline void ToPhotoshopColor(MvSwatchRecord& record, const MvVector& vector) { VectorToSwatchRecord(record, vector); }
