/*
 * Supplies the name checks, channel-name rules and lookup tables on which reading a CxF3 document
 * rests. CheckRoot needs the document and file path in place and sets the error code;
 * ReadFileInformation then turns the header elements into chart keywords. AddColorType collects
 * the colour types found under each ColorSpecification, and GetDataSetList derives the selectable
 * data sets from those records afresh on each call, so its result follows the current state of the
 * table. The list stays empty until objects are loaded.
 */
#include "MvColor/MvCxF/MvCxF.h"

#include <algorithm>
#include <cstring>
#include <tinyxml.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"

namespace {

// The characters MakeValidName replaces: those that break names in CxF, file systems
// and the key paths of text databases, plus the acute accent in UTF-8 (C2 B4).
const char* const kInvalidNameChars[] = {":", ";", ",", "+", "/", "\\", "&", "%", "$", "@", "!", "?", "\"", "'",
    "#", "*", "(", ")", "{", "}", "[", "]", "<", ">", "=", "^", "\xC2\xB4", "`", "|", " "};

// Colour element kinds by a substring of the element name, first match wins. The
// n-colour row's type follows from the element's child count.
constexpr int kNColorByChildren = -1;
// Order matters because part is searched anywhere in the element name: "ColorCMYK" is also found
// in "ColorCMYKPlusN", so the longer name has to stand first or n-colour elements would be taken
// for plain CMYK.
struct ElementKind {
    const char* part;
    int colorType;
};
constexpr ElementKind kElementKinds[] = {
    {"Reflectance", MvColorType::Reflectance},
    {"Emissive", MvColorType::Emission},
    {"Transmittance", MvColorType::Transmission},
    {"ColorCIEXYZ", MvColorType::XYZ},
    {"ColorCIELab", MvColorType::Lab},
    {"ColorCIELCh", MvColorType::LCh},
    {"ColorCIELuv", MvColorType::Luv},
    {"ColorRGB", MvColorType::RGB},
    {"ColorCMYKPlusN", kNColorByChildren},
    {"ColorCustom", kNColorByChildren},
    {"ColorRecipe", MvColorType::OtherClass},
    {"ColorCMYK", MvColorType::CMYK},
};

// Compares position by position, so the right names in another order do not match. The caller must
// make sure that names holds at least count entries.
bool NamesMatch(const MvArray<MvString>& names, int type, int count)
{
    for (int i = 0; i < count; ++i)
        if (names[i] != MvColors::GetFieldName(type, i, kMvFieldChannelNames))
            return false;
    return true;
}

// Takes the descriptor apart as a key/value database and writes it again without "Illu".
// GetDataSetList uses the result just as a comparison key, while the displayed name keeps its
// illuminant.
MvString WithoutIlluminant(const MvString& descriptor)
{
    MvDataBase db;
    db.Parse(descriptor);
    db.Remove("Illu");
    return db.ToString();
}

}  // namespace

bool MvIsCxFRootName(const char* name)
{
    return name && (std::strcmp(name, "cc:CxF") == 0 || std::strcmp(name, "CxF") == 0);
}

// Exact, case-sensitive comparison, so an attribute with any other spelling counts as one of the
// patch's text fields.
bool MvIsCxFColorValueAttribute(const MvString& name)
{
    static const char* const kNames[] = {"ColorSpecification", "StartWL", "Increment", "Wavelength"};
    for (const char* known : kNames)
        if (name == known)
            return true;
    return false;
}

// Two ways to qualify: the spelling of a CGATS name, or equality with a name the chart header
// knows. "SAMPLE_ID" passes by spelling; "MvORIENTATION" fails at the "v" and passes through the
// header's names. A lower-case letter therefore sends a name to the second test.
bool MvIsCxFKeywordTagName(const MvString& name)
{
    const char* p = name.c_str();
    bool cgats = *p >= 'A' && *p <= 'Z';
    // The test of *p in the loop condition also protects strchr, which would find the terminating
    // zero as a member of the set.
    for (; *p && cgats; ++p)
        cgats = (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || std::strchr("_./-", *p) != nullptr;
    if (cgats)
        return true;
    // The header's own names that are no CGATS names ("MvORIENTATION").
    for (int code = 0; code <= MvChartKey::ColorantChanges; ++code) {
        const MvString known = MvColorChartInfo::KeywordName(code);
        // Header names that begin with "." or "Info" are refused even when they match, so tags of
        // such names stay among the file's own.
        if (known == name && known.c_str()[0] != '.' && known.Find("Info") != 0)
            return true;
    }
    return false;
}

MvCxFObject::~MvCxFObject() = default;

// Suffixed ids enter the set too, so they are taken for later callers: "a", "a", "a_2" come back
// as "a", "a_2", "a_2_2". The result depends on the order of calls, and ids stay reserved until
// Clear.
MvString MvCxFIdSet::Unique(const MvString& id)
{
    if (mIds.insert(std::string(id.c_str(), size_t(id.GetLength()))).second)
        return id;
    // The search starts at 2 for each repeated id and ends at the first suffix whose insertion
    // succeeds.
    for (int n = 2;; ++n) {
        const MvString unique = MvString::Format("%s_%d", id.c_str(), n);
        if (mIds.insert(std::string(unique.c_str(), size_t(unique.GetLength()))).second)
            return unique;
    }
}

MvCxFBase::~MvCxFBase() = default;

MvString MvCxFBase::GetErrorText(int code)
{
    // Indexed by MvCxFError::Code, so the texts must keep the order of that enum; a code outside
    // the table gives an empty string.
    static const char* const kTexts[] = {
        "CxF: No error occurred",
        "CxF: The data provided is not in a valid CxF3 format!",
        "CxF: The file loaded is not a valid CxF3 file!",
        "CxF: The data provided is in a former version of the CxF format. Only CxF version >= 3 supported!",
        "CxF: The file loaded is in a former version of the CxF format. Only CxF version >= 3 supported",
        "CxF: The file loaded is not a valid CxF file",
        "CxF: ICC file does not contain CxF data",
    };
    return code >= 0 && code < int(std::size(kTexts)) ? MvString(kTexts[code]) : MvString();
}

// Example: "3 Cyan/50%" becomes "3_Cyan_50_" and then "C3_Cyan_50_". Different names can end up
// equal ("a b" and "a/b" both give "a_b"), so a caller that needs distinct names has to ensure
// that itself.
MvString MvCxFBase::MakeValidName(const MvString& name)
{
    if (name.IsEmpty())
        MV_RAISE(IndexError, "an empty name cannot be made valid");
    MvString result = name;
    // The replacement "_" is not in the set, so the order of the replacements does not matter. The
    // two-byte acute accent becomes a single "_".
    for (const char* c : kInvalidNameChars)
        result = result.Replace(c, "_");
    const char first = result.c_str()[0];
    if ((first >= '0' && first <= '9') || first == '-' || first == '.')
        result = MvString("C") + result;
    return result;
}

// Works on the first entry that fits and appends a new one if none does. For n-colour types the
// entry grows into the union of the names seen: {Cyan, Orange} merged with {Cyan, Green} gives
// {Cyan, Orange, Green} and the three-channel type.
void AddChannelNames(MvArray<MvChannelNames>& list, int colorType, const MvArray<MvString>& names)
{
    const bool nColor = MvColors::IsNColorType(colorType);
    for (int i = 0; i < list.GetSize(); ++i) {
        MvChannelNames& entry = list[i];
        const int entryType = entry.GetStoredColorType();
        // Only equal types or two n-colour types merge: RGB and CMYK of one
        // ColorSpecification are two device sets.
        if (entryType != colorType && !(nColor && MvColors::IsNColorType(entryType)))
            continue;
        // A fixed type such as RGB keeps the names of its first registration; names passed later
        // for the same type are dropped.
        if (!nColor)
            return;
        for (int k = 0; k < names.GetSize(); ++k)
            if (entry.GetNames().Find(names[k]) < 0)
                entry.AddName(names[k]);
        // The type has to be renewed after the names are added, since an n-colour type encodes the
        // channel count.
        entry.SetColorType(MvColors::NColorType(entry.GetCount()));
        return;
    }
    MvChannelNames entry;
    entry.SetNames(names);
    // Fills only the missing tail: RGB with one given name keeps it and gets default names for
    // channels 1 and 2. Surplus names are kept as they are.
    for (int k = names.GetSize(); k < MvColors::GetDimension(colorType); ++k)
        entry.AddName(MvColors::GetFieldName(colorType, k, 0));
    entry.SetColorType(colorType);
    list.Append(entry);
}

// Row count and names must both fit a fixed type. Four rows named cyan, magenta, yellow and black
// in the type's order give CMYK, while four rows with one spot name give the four-channel n-colour
// type. Names beyond the row count are ignored.
void SetColorTypeFromChannelNames(MvMatrix& values, const MvArray<MvString>& names)
{
    const int n = values.GetRows();
    if (names.GetSize() < n)
        MV_RAISE(IndexError, "fewer channel names than channels");
    int type = 0;
    if (n == 4 && NamesMatch(names, MvColorType::CMYK, 4))
        type = MvColorType::CMYK;
    else if (n == 3 && NamesMatch(names, MvColorType::CMY, 3))
        type = MvColorType::CMY;
    else if (n == 3 && NamesMatch(names, MvColorType::RGB, 3))
        type = MvColorType::RGB;
    else if (n == 1 && NamesMatch(names, MvColorType::Gray, 1))
        type = MvColorType::Gray;
    else
        type = MvColors::NColorType(n);
    values.SetColorType(type);
}

void MvCxFSpecTable::AddColorType(int specIndex, int colorType, const MvArray<MvString>& names)
{
    if (specIndex < 0 || specIndex >= specRecords.GetSize())
        return;
    MvCxFSpecRecord& record = specRecords[specIndex];
    if (MvColors::IsCIEColorType(colorType)) {
        if (record.cieTypes.Find(colorType) >= 0)
            return;
        record.cieTypes.Append(colorType);
        // The specification's first CIE type is covered by its own data set, so only later ones
        // count: Lab, XYZ, Lab adds one. Device types leave the count alone.
        if (record.cieTypes.GetSize() > 1)
            ++dataSetCount;
    } else if (MvColors::IsDeviceColorType(colorType)) {
        AddChannelNames(record.deviceTypes, colorType, names);
    }
}

// ---------------------------------------------------------------------------------------
// MvCxFReader

MvCxFReader::MvCxFReader() = default;

MvCxFReader::~MvCxFReader() = default;

bool MvCxFReader::CheckRoot()
{
    // An empty path is the sole sign of a document from memory, so the path must be set or cleared
    // before this check for the error code to fit.
    const bool fromMemory = mFileSpec.GetPath().IsEmpty();
    TiXmlElement* root = mDocument.GetRootElement();
    if (!root) {
        mErrorCode = fromMemory ? MvCxFError::NoRootFromMemory : MvCxFError::NoRootFromFile;
        return false;
    }
    const char* name = root->Value();
    const char* version = root->Attribute("Version");
    // Only the first character of the version is compared: "3.0" passes, "2.0" and an empty value
    // do not, and a missing attribute is accepted. This test runs before the name check, so an
    // unknown root with version "1.0" reports an old version, not NotCxF.
    if (std::strncmp(name, "CxF:CxF", 7) == 0 || (version && version[0] != '3')) {
        mErrorCode = fromMemory ? MvCxFError::OldVersionFromMemory : MvCxFError::OldVersionFromFile;
        return false;
    }
    if (MvIsCxFRootName(name)) {
        mErrorCode = MvCxFError::None;
        return true;
    }
    mErrorCode = MvCxFError::NotCxF;
    return false;
}

void MvCxFReader::ReadFileInformation(MvProgress* progress)
{
    // Searches the name without its namespace prefix, and accepts a part of it, so prefixed and
    // unprefixed elements are treated alike.
    const auto contains = [](const TiXmlElement* e, const char* part) {
        return std::strstr(MvTinyXMLWriter::LocalName(e->Value()), part) != nullptr;
    };
    TiXmlElement* info = MvTinyXMLWriter::FirstChildElement(mDocument.GetRootElement());
    while (info && !contains(info, "FileInformation"))
        info = info->NextSiblingElement();
    if (!info) {
        if (progress)
            progress->SetProgress(0.1);
        return;
    }
    MvDataBase tags;
    int i = 0;
    for (const TiXmlElement* c = info->FirstChildElement(); c; c = c->NextSiblingElement(), ++i) {
        const MvString text = MvTinyXMLWriter::GetText(c);
        if (contains(c, "Description")) {
            mChartInfo.SetKeyword(MvChartKey::FileDescriptor, text);
        } else if (contains(c, "CreationDate")) {
            mChartInfo.SetKeyword(MvChartKey::Created, text);
        } else if (contains(c, "Creator")) {
            mChartInfo.SetKeyword(MvChartKey::Originator, text);
        } else if (contains(c, "Tag")) {
            const MvString name = MvTinyXMLWriter::GetAttribute(c, "Name");
            const MvString value = MvTinyXMLWriter::GetAttribute(c, "Value");
            // These two names contain lower-case letters and need their own branch ahead of the
            // keyword test; besides the value, the name itself is entered in the chart's list of
            // keywords.
            if (name == "PrintOrder" || name == "ReferenceProfile") {
                const int code = name == "PrintOrder" ? MvChartKey::PrintOrder : MvChartKey::ReferenceProfile;
                mChartInfo.AddIndexedKeyword(MvChartKey::Keyword, MvColorChartInfo::KeywordName(code));
                mChartInfo.SetKeyword(code, value);
            } else if (MvIsCxFKeywordTagName(name)) {
                // A chart keyword the writer kept, in its place among the others: it
                // replaces what an element above gave (the creator as ORIGINATOR).
                mChartInfo.RemoveValue(name);
                mChartInfo.SetValue(name, value);
                mFileKeywords.SetValue(name, value);
            } else if (!name.IsEmpty()) {
                tags.SetString(name, value);
            }
        }
        // A fortieth per element, never past the final 0.1.
        if (progress)
            progress->SetProgress(std::min(0.1, i * 0.025));
    }
    // The keyword is set only when such tags were found, so a file without them does not gain an
    // empty entry.
    if (tags.GetCount() > 0)
        mChartInfo.SetKeyword(MvChartKey::FileInfoTags, tags.ToString());
    if (progress)
        progress->SetProgress(0.1);
}

// A valid device set j answers directly. A j outside the sets, or a set whose stored type is 0,
// falls back to the "Target" specifications.
int MvCxFReader::GetSpecColorType(int entry, int j) const
{
    const MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    if (entry < 0 || entry >= records.GetSize())
        return 0;
    const MvArray<MvChannelNames>& devices = records[entry].deviceTypes;
    if (j >= 0 && j < devices.GetSize() && devices[j].GetStoredColorType() != 0)
        return devices[j].GetStoredColorType();
    int type = 0;
    // There is no early exit, so the last "Target" record decides, and one without device sets
    // puts the type back to 0.
    for (const MvCxFSpecRecord& record : records)
        if (record.descriptor.Find("Target") >= 0)
            type = record.deviceTypes.IsEmpty() ? 0 : record.deviceTypes[0].GetStoredColorType();
    return type;
}

// Positions in this list are not positions in specRecords: records without colour types are
// skipped, a record with several CIE types yields several entries, and spectral entries may merge.
// Use specIndex to get back to the record.
MvArray<MvCxFDataSetName> MvCxFReader::GetDataSetList() const
{
    MvArray<MvCxFDataSetName> list;
    if (mObjects.IsEmpty())
        return list;
    const MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    for (int i = 0; i < records.GetSize(); ++i) {
        const MvCxFSpecRecord& record = records[i];
        // Device types count only when the record has no CIE type; otherwise they add no entries
        // of their own.
        int len = record.cieTypes.GetSize();
        if (len == 0)
            len = record.deviceTypes.GetSize();
        if (len == 0)
            continue;
        const bool fromCie = MvColors::IsCIEColorType(record.cieTypes.GetAt(0, 0));
        for (int j = 0; j < len; ++j) {
            MvCxFDataSetName entry;
            entry.specIndex = i;
            entry.colorType = fromCie ? record.cieTypes.GetAt(j, 0) : GetSpecColorType(i, j);
            entry.name = record.descriptor;
            // The type is added to the name only where a record yields several entries, which
            // would otherwise share one name.
            if (len > 1)
                entry.name += MvString("\nCIE = ") + MvColors::GetColorTypeName(entry.colorType, 0);
            // Two reflectance sets whose descriptors differ only in "Illu" get equal keys here,
            // and the entry then carries the name and specIndex of the second. Lab or XYZ sets
            // keep the illuminant in the key and remain separate.
            entry.key = MvColors::IsSpectralColorType(entry.colorType) ? WithoutIlluminant(entry.name) : entry.name;
            // Data sets of one key (spectra that differ only in the illuminant) are one
            // entry holding the later one, in the place of the first.
            int k = 0;
            while (k < list.GetSize() && list[k].key != entry.key)
                ++k;
            if (k < list.GetSize())
                list[k] = entry;
            else
                list.Append(entry);
        }
    }
    return list;
}

MvArray<MvString> MvCxFReader::GetDataSetNames() const
{
    const MvArray<MvCxFDataSetName> list = GetDataSetList();
    MvArray<MvString> names;
    for (const MvCxFDataSetName& entry : list)
        names.Append(entry.name);
    return names;
}

// Builds the whole list for a single name; to go through all names, call GetDataSetNames once.
MvString MvCxFReader::GetDataSetName(int i) const
{
    if (i < 0)
        return MvString();
    const MvArray<MvCxFDataSetName> list = GetDataSetList();
    return i < list.GetSize() ? list[i].name : MvString();
}

// Keeps one name for each record, even for a record without colour types, so the positions match
// specRecords, unlike those of GetDataSetNames.
MvArray<MvString> MvCxFReader::GetSpecificationNames() const
{
    MvArray<MvString> names;
    if (mObjects.IsEmpty())
        return names;
    for (const MvCxFSpecRecord& record : mSpecTable.specRecords)
        names.Append(record.descriptor);
    return names;
}

MvString MvCxFReader::GetListName() const
{
    const MvString path = mFileSpec.GetPath();
    if (path.IsEmpty())
        return MvString("0");
    // A path without "/" comes back whole, which relies on ReverseFind giving -1 when nothing is
    // found.
    return path.Mid(path.ReverseFind('/') + 1);
}

// Searches the full element name, so a namespace prefix does no harm and "ReflectanceSpectrum" is
// found by "Reflectance". A null element or an unknown name gives 0.
int MvCxFReader::GetColorElementType(const TiXmlElement* element)
{
    if (!element)
        return 0;
    const char* name = element->Value();
    for (const ElementKind& kind : kElementKinds) {
        if (!std::strstr(name, kind.part))
            continue;
        if (kind.colorType != kNColorByChildren)
            return kind.colorType;
        // Counts direct child elements of whatever name: a ColorCustom element with six children
        // gets the six-channel type.
        int children = 0;
        for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement())
            ++children;
        // No channel elements: no colour type (there is no 0-channel device type).
        return children > 0 ? MvColors::NColorType(children) : 0;
    }
    return 0;
}

// Looks through colorValues only, not deviceColorValues. The descriptor must match in full,
// illuminant included, and several hits are possible when an object repeats a measurement.
MvArray<int> MvCxFReader::FindColorValues(const MvCxFObject& object, const MvString& descriptor, int colorType)
{
    MvArray<int> found;
    for (int i = 0; i < object.colorValues.GetSize(); ++i) {
        const MvCxFColorValue& value = object.colorValues[i];
        if (value.specDescriptor == descriptor && value.values.GetColorType() == colorType)
            found.Append(i);
    }
    return found;
}

