/*
 * Keeps a colour chart in memory: a record of named texts and per-patch fields, and beside it a
 * list of typed matrices whose columns are the patches. Adding a matrix first drops the sets it
 * replaces, then may name the ink channels, either from the measured colours of the solids or from
 * letters in the file name. The row length is read from keywords or computed from the patch count
 * and stored back as a keyword. Both steps read and write the record, so keywords belong in it
 * before the matrices are added, as the constructor taking two matrices does.
 */
#include "MvColor/Charts/MvColorCharts.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <cmath>
#include <vector>

#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvMediaWhite.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr int kLogError = 3;  // the "Error" log category, on from the start
// SetValues compares up to this many names one by one instead of hashing them.
constexpr int kLinearNames = 16;

// Keyword names by code; null marks a code without a name.
constexpr const char* kKeywordNames[] = {
    "LGOROWLENGTH", "KEYWORD", "INSTRUMENT", "INSTRUMENTATION", "PURPOSE", "MvORIENTATION",
    "REFERENCE_PROFILE", "CREATED", "ORIGINATOR", "FILE_DESCRIPTOR", "FILTER", "POLARIZATION",
    "MEASUREMENT_GEOMETRY", "WEIGHTING_FUNCTION", "OBSERVER_ANGLE", "MEASUREMENT_SOURCE",
    "SAMPLE_BACKING", ".MeasurementType", ".DeviceIllumination", ".SingleAngleConfiguration",
    "PRINTORDER", ".SpotInkCount", ".SpotInkBackground", "SPOT_ID", ".SpotInkSubstrateName",
    ".SpotInkSubstrateType", ".SpotInkInventoryID", ".SpotInkPrintProcess", ".SpotInkSurfaceFinish",
    nullptr, nullptr, ".FileInfoTags", ".WavelengthStart", ".WavelengthIncrement", ".Identifier",
    "MvCHARTDEFINITION", "TABLE_DESCRIPTOR", "TABLE_NAME", "Mv_COLORANT_CHANGES",
};

// The position in the table is the field code, so SAMPLE_ID is 0 and .ASEGroup is 31. Removing a
// null or inserting an entry would shift the codes of the names behind it.
constexpr const char* kPatchFieldNames[] = {
    "SAMPLE_ID", "SAMPLE_NO", "SAMPLE_NAME", "SAMPLE_LOC", ".GUID", nullptr, ".ObjectType",
    ".CreationDate", ".ObjectTags", ".MeasurementDate", ".ColorRecipe", "SpotInkName",
    "SpotInkTintLevel", "SpotInkBackground", nullptr, nullptr, ".TargetType", ".FinishType",
    ".SubstrateType", ".Quantity", ".Height", ".Width", ".Length", ".Thickness", ".Gloss",
    ".Opacity", nullptr, nullptr, nullptr, nullptr, nullptr, ".ASEGroup",
};

// The names of a table as strings, made once per table and shared (copies only count
// references): readers ask for them once per table read. Never freed, so objects
// destroyed at exit may still hold them.
template <size_t N>
const std::vector<MvString>* MakeNames(const char* const (&table)[N])
{
    auto* names = new std::vector<MvString>(N);
    // A null entry leaves an empty string at its index, which keeps indexes equal to codes.
    // TableName tests the character table before it reads this vector, so such an empty string is
    // not handed out as a name.
    for (size_t i = 0; i < N; ++i)
        if (table[i])
            (*names)[i] = table[i];
    return names;
}

// Gives the shared string for a named code and a made-up one otherwise, so the result is not empty
// even for a negative or too large code. Keyword code 29 is null in its table and becomes
// "Info29"; patch field code 5 becomes "Info5".
template <size_t N>
MvString TableName(const char* const (&table)[N], const std::vector<MvString>& names, int code)
{
    if (code >= 0 && size_t(code) < N && table[code])
        return names[size_t(code)];
    return MvString::Format("Info%d", code);
}

// One channel entry can be held under two keys, for channel 4 "ChannelInfo4" or ".ChannelInfo4".
// Readers try the form without the dot first, and SetChannelInfo leaves at most one of the two in
// the record.
MvString ChannelKey(int channel) { return MvString::Format("ChannelInfo%d", channel); }
MvString PrivateChannelKey(int channel) { return MvString::Format(".ChannelInfo%d", channel); }

// The three parts of a channel entry "name,type,values" (',' or ';' between them).
void SplitChannelEntry(const MvString& entry, MvString* parts)
{
    // parts must have room for three strings. Only the first two separators split, so
    // "Cyan,XYZ,10;20;30" gives "Cyan", "XYZ" and "10;20;30".
    const char* s = entry.c_str();
    int part = 0;
    int start = 0;
    const int n = entry.GetLength();
    for (int i = 0; i < n && part < 2; ++i) {
        if (s[i] == ',' || s[i] == ';') {
            parts[part++] = entry.Mid(start, i - start);
            start = i + 1;
        }
    }
    // The rest goes whole into the part reached so far, and separators among the values stay in
    // it. An entry without separators, such as "Cyan", fills parts[0] only; the later parts keep
    // what the caller passed in, apart from the trimming.
    parts[part] = entry.Mid(start);
    for (int k = 0; k <= 2; ++k)
        parts[k] = parts[k].Trim(" \t");
}

// Upper-cased letters after "CMY" that name channels, with their 'RGB ' colours.
struct LetterChannel {
    char letter;
    const char* name;
    double r, g, b;
};
// Searched from the start until the first match, so a second entry for a letter would have no
// effect. A letter without an entry, such as 'A', names nothing and uses up no channel.
constexpr LetterChannel kLetterChannels[] = {
    {'B', "Blue", 0, 0, 255},       {'C', "Cyan", 0, 255, 255},    {'D', "GoldenYellow", 255, 215, 0},
    {'E', "Beige", 203, 190, 150},  {'G', "Green", 0, 255, 0},     {'I', "Pink", 255, 192, 203},
    {'K', "Black", 0, 0, 0},        {'M', "Magenta", 255, 0, 255}, {'N', "Brown", 139, 90, 20},
    {'O', "Orange", 255, 128, 0},   {'R', "Red", 255, 0, 0},       {'T', "Mint", 152, 255, 152},
    {'V', "Violet", 100, 0, 255},   {'W', "White", 255, 255, 255}, {'Y', "Yellow", 255, 255, 0},
};

constexpr double kFilterTolerance = 0.01;
// A solid counts as found when a patch lies within this device distance of it.
constexpr double kMaxSolidDistance = 20.0;
// Channels named at most.
constexpr int kMaxNamedChannels = 32;
// Coinciding patches are averaged: naming needs no outlier test, whose interpolation over
// all measurements would cost more than reading the file.
constexpr int kCombineMode = kMvCombineMean;

}  // namespace

// ---------------------------------------------------------------------------------------
// MvNamedValueList

MvString& MvNamedValueList::operator[](int key)
{
    // keys[i] and texts[i] belong together. An unknown key is appended and gets its text slot at
    // the same index, so even reading through this operator adds the key to the list.
    int i = keys.Find(key);
    if (i < 0) {
        keys.Append(key);
        i = keys.GetSize() - 1;
    }
    return texts.AtGrow(i);
}

// Replaces the text of a known key in place and appends an unknown one, so a key keeps the
// position it first got, and SetIndexedKeywords later writes in that order.
void MvNamedValueList::Set(int key, const MvString& text)
{
    const int i = keys.Find(key);
    if (i >= 0) {
        texts.SetAtGrow(i, text);
        return;
    }
    keys.Append(key);
    texts.SetAtGrow(keys.GetSize() - 1, text);
}

// ---------------------------------------------------------------------------------------
// MvColorChartInfo

MvString MvColorChartInfo::KeywordName(int code)
{
    // Built at the first call; the language guarantees that a local static is initialised once
    // even when several threads arrive together.
    static const std::vector<MvString>* const kNames = MakeNames(kKeywordNames);
    return TableName(kKeywordNames, *kNames, code);
}

MvString MvColorChartInfo::PatchFieldName(int code)
{
    static const std::vector<MvString>* const kNames = MakeNames(kPatchFieldNames);
    return TableName(kPatchFieldNames, *kNames, code);
}

MvString MvColorChartInfo::IndexedKeywordName(int code, int index)
{
    // Joins name and index with a slash, so keyword code 23 with index 2 gives "SPOT_ID/2". This
    // is the form in which a keyword can occur several times in a record whose names are unique.
    return KeywordName(code) + MvString::Format("/%d", index);
}

namespace {

MvString FormatOtherFieldKey(int index)
{
    // The prefix has 12 characters, so the digits start at key + 12 and overwrite the terminating
    // zero. The 20 bytes left hold any 32-bit int with its sign, and the length is passed on
    // because to_chars writes no terminator.
    char key[32] = ".OtherField/";
    const std::to_chars_result end = std::to_chars(key + 12, key + sizeof key, index);
    return MvString(key, int(end.ptr - key));
}

}  // namespace

MvString MvColorChartInfo::OtherFieldKey(int index)
{
    // A table of thousands of unknown fields asks for one key per field: the keys a chart
    // can hold are made once and shared (copies only count references). Never freed, so
    // charts destroyed at exit may still hold them.
    static const std::vector<MvString>* const kKeys = [] {
        auto* keys = new std::vector<MvString>();
        keys->reserve(size_t(kMvMaxOtherFields));
        for (int k = 0; k < kMvMaxOtherFields; ++k)
            keys->push_back(FormatOtherFieldKey(k));
        return keys;
    }();
    // An index outside the prepared range still gets a correct key; it is just formatted anew for
    // each call.
    return index >= 0 && index < kMvMaxOtherFields ? (*kKeys)[size_t(index)] : FormatOtherFieldKey(index);
}

MvString MvColorChartInfo::GetValue(const MvString& name, const MvString& defaultValue) const
{
    // defaultValue stands in for a missing name only. A name held with an empty value returns that
    // empty value, unlike in GetKeywordInt, where empty counts as missing.
    const int i = mKeywords.Find(name);
    return i >= 0 ? mKeywords.values[i] : defaultValue;
}

void MvColorChartInfo::SetValue(const MvString& name, const MvString& value)
{
    // Empty names are ignored, and a known name has its value replaced in place. This keeps each
    // name once in the record and keeps names in the order of their first appearance.
    if (name.IsEmpty())
        return;
    const int i = mKeywords.Find(name);
    if (i >= 0) {
        mKeywords.values[i] = value;
        return;
    }
    mKeywords.keys.Append(name);
    mKeywords.values.Append(value);
}

// Has the effect of calling SetValue for each pair in turn, but works in two passes: first each
// name gets its target index, then the arrays are grown once and filled. values needs an entry for
// every non-empty name. When a name occurs twice in names, both get the same target and the later
// value wins.
void MvColorChartInfo::SetValues(const MvArray<MvString>& names, const MvArray<MvString>& values)
{
    const MvArray<MvString>& keys = mKeywords.keys;
    const int held = keys.GetSize();
    const auto view = [](const MvString& t) { return std::string_view(t.c_str(), size_t(t.GetLength())); };
    // Where each name goes: an index of the record, held or new (-1: an empty name).
    std::vector<int> target(size_t(names.GetSize()), -1);
    int count = held;
    if (held + names.GetSize() <= kLinearNames) {
        // A few names (the header of one table) are compared one by one.
        for (int k = 0; k < names.GetSize(); ++k) {
            if (names[k].IsEmpty())
                continue;
            // Held names are searched first, then the new names before this one. The test target
            // >= held skips earlier names that matched a held one, which the first loop has
            // already compared. With A held and names B, A, B the targets become 1, 0, 1.
            int t = -1;
            for (int i = 0; i < held && t < 0; ++i)
                if (view(keys[i]) == view(names[k]))
                    t = i;
            for (int j = 0; j < k && t < 0; ++j)
                if (target[size_t(j)] >= held && view(names[j]) == view(names[k]))
                    t = target[size_t(j)];
            target[size_t(k)] = t >= 0 ? t : count++;
        }
    } else {
        // An open-addressing table of record indexes (-1 free), at most half full: no
        // allocation per name. Indexes below held name keys[i], the others the name that
        // first took them.
        std::vector<const MvString*> record(size_t(held), nullptr);
        size_t slots = 16;
        // The slot count stays a power of two because place uses slots - 1 as a bit mask. For 20
        // names in all, 40 slots are needed and the doubling stops at 64. Since at least half the
        // slots stay free, the probing loop always meets a free one and ends.
        while (slots < 2 * size_t(held + names.GetSize()))
            slots *= 2;
        std::vector<int> table(slots, -1);
        // The record index of name, entered as next when new; returns it and whether it was new.
        const auto place = [&](const MvString& name, int next) {
            size_t slot = std::hash<std::string_view>()(view(name)) & (slots - 1);
            for (;; slot = (slot + 1) & (slots - 1)) {
                const int i = table[slot];
                if (i < 0) {
                    table[slot] = next;
                    return std::pair<int, bool>(next, true);
                }
                if (view(*record[size_t(i)]) == view(name))
                    return std::pair<int, bool>(i, false);
            }
        };
        for (int i = 0; i < held; ++i) {
            record[size_t(i)] = &keys[i];
            place(keys[i], i);
        }
        for (int k = 0; k < names.GetSize(); ++k) {
            if (names[k].IsEmpty())
                continue;
            // The name is entered before the lookup and taken back if it was a duplicate, so
            // record has exactly count entries after each round and record[i] is the name for
            // index i. The pointers lead into keys and names, so neither array may change until
            // the last place call is done.
            record.push_back(&names[k]);
            const auto [index, added] = place(names[k], count);
            if (!added)
                record.pop_back();
            target[size_t(k)] = index;
            count += added ? 1 : 0;
        }
    }
    // With nothing held, count equals the number of names only if none was empty or repeated. The
    // names then already stand at their target indexes and both arrays can be taken over whole.
    if (held == 0 && count == names.GetSize() && values.GetSize() == count) {
        // Distinct names into an empty record (a table's header): the arrays are shared.
        mKeywords.keys = names;
        mKeywords.values = values;
        return;
    }
    // Grown once: appending one by one copies the arrays again and again once they are large.
    mKeywords.keys.SetSize(count);
    mKeywords.values.SetSize(count);
    for (int k = 0; k < names.GetSize(); ++k) {
        // Targets below held keep their stored name and get only a new value; -1 marks an empty
        // name whose value is dropped.
        const int t = target[size_t(k)];
        if (t < 0)
            continue;
        if (t >= held)
            mKeywords.keys[t] = names[k];
        mKeywords.values[t] = values[k];
    }
}

void MvColorChartInfo::SetDistinctValues(const MvArray<MvString>& names, const MvArray<MvString>& values)
{
    // Takes the arrays over without looking for duplicates, so the caller must guarantee names
    // that are distinct and not empty. If the record already holds something or the two lengths
    // differ, SetValues does the matching instead.
    if (mKeywords.keys.GetSize() > 0 || values.GetSize() != names.GetSize()) {
        SetValues(names, values);
        return;
    }
    mKeywords.keys = names;
    mKeywords.values = values;
}

bool MvColorChartInfo::RemoveValue(const MvString& name)
{
    const int i = mKeywords.Find(name);
    if (i < 0)
        return false;
    // Name and value go together, since the two arrays are matched by index alone.
    mKeywords.keys.RemoveAt(i);
    mKeywords.values.RemoveAt(i);
    return true;
}

MvString MvColorChartInfo::GetKeyword(int code, const MvString& defaultValue) const
{
    return GetValue(KeywordName(code), defaultValue);
}

void MvColorChartInfo::SetKeyword(int code, const MvString& value) { SetValue(KeywordName(code), value); }

MvString MvColorChartInfo::GetIndexedKeyword(int code, int index, const MvString& defaultValue) const
{
    return GetValue(IndexedKeywordName(code, index), defaultValue);
}

void MvColorChartInfo::SetIndexedKeyword(int code, int index, const MvString& value)
{
    SetValue(IndexedKeywordName(code, index), value);
}

void MvColorChartInfo::AddIndexedKeyword(int code, const MvString& value)
{
    // Takes the first free index counting from 0, so gaps are filled: with "/0" and "/2" present
    // the value goes to "/1".
    int index = 0;
    while (HasValue(IndexedKeywordName(code, index)))
        ++index;
    SetIndexedKeyword(code, index, value);
}

void MvColorChartInfo::SetIndexedKeywords(int index, const MvNamedValueList& list)
{
    // The whole list is stored under one index, each entry with its own keyword code, so the texts
    // that describe one item can be found again by that index.
    for (int j = 0; j < list.texts.GetSize(); ++j)
        SetIndexedKeyword(list.keys[j], index, list.texts[j]);
}

int MvColorChartInfo::GetKeywordInt(int code, int defaultValue) const
{
    const MvString value = GetKeyword(code);
    // A keyword that is absent and one that is held with an empty text both give defaultValue.
    return value.IsEmpty() ? defaultValue : value.ToInt();
}

void MvColorChartInfo::SetKeywordInt(int code, int value) { SetKeyword(code, MvString::Format("%d", value)); }

MvVector MvColorChartInfo::GetChannelInfo(int channel) const
{
    // Without an entry under either key the returned vector is the default-constructed one, so
    // callers can tell a missing colour from a stored one. The type name in the second part is
    // parsed separately and set after the values have been read.
    MvVector color;
    MvString entry = GetValue(ChannelKey(channel));
    if (entry.IsEmpty())
        entry = GetValue(PrivateChannelKey(channel));
    if (entry.IsEmpty())
        return color;
    MvString parts[3];
    SplitChannelEntry(entry, parts);
    const int type = MvColors::ParseColorType(parts[1]);
    color.FromString(parts[2]);
    color.SetColorType(type);
    return color;
}

MvString MvColorChartInfo::GetChannelName(int channel) const
{
    MvString entry = GetValue(ChannelKey(channel));
    if (entry.IsEmpty())
        entry = GetValue(PrivateChannelKey(channel));
    if (!entry.IsEmpty()) {
        MvString parts[3];
        SplitChannelEntry(entry, parts);
        return parts[0];
    }
    // Reached only if neither channel key has a text; an entry that exists but has an empty name
    // part returns that empty name. The fallback is the keyword SetChannelInfo writes for n-colour
    // types.
    return GetIndexedKeyword(MvChartKey::SpotId, channel);
}

void MvColorChartInfo::SetChannelInfo(int channel, const MvString& name, const MvVector& color, int deviceType,
    int flags)
{
    MvString key = ChannelKey(channel);
    // With kMvChannelInfoPublicIfStored the entry goes under the dotted key unless the undotted
    // one is already in use. In the other cases the undotted key is written and the dotted one
    // removed, because readers would otherwise find two entries for one channel.
    const MvString privateKey = PrivateChannelKey(channel);
    if ((flags & kMvChannelInfoPublicIfStored) && !HasValue(key))
        key = privateKey;
    else
        RemoveValue(privateKey);
    MvString spotKey;
    // Only n-colour types keep a spot name beside the channel entry. A type with a single channel
    // stores it under index 0, whatever channel number was passed.
    if (MvColors::IsNColorType(deviceType))
        spotKey = IndexedKeywordName(MvChartKey::SpotId, MvColors::GetDimension(deviceType) == 1 ? 0 : channel);
    // An empty name deletes the channel: its entry and, for n-colour types, its spot name too, as
    // GetChannelName would otherwise still return the latter.
    if (name.IsEmpty()) {
        RemoveValue(key);
        if (!spotKey.IsEmpty())
            RemoveValue(spotKey);
        return;
    }
    MvString text = name;
    // A spot name already held wins over the name passed in, unless kMvChannelInfoReplaceSpot is
    // set. Derived names therefore do not displace a spot name that came with the chart.
    if (!(flags & kMvChannelInfoReplaceSpot)) {
        const MvString spot = spotKey.IsEmpty() ? MvString() : GetValue(spotKey);
        if (!spot.IsEmpty())
            text = spot;
    }
    if (!spotKey.IsEmpty())
        SetValue(spotKey, text);
    // The order name, type, values is what SplitChannelEntry takes apart again. Commas inside the
    // values do no harm there, since only the first two separators count.
    SetValue(key, text + "," + MvColors::GetColorTypeName(color.GetColorType()) + "," + color.ToString());
}

MvString MvColorChartInfo::GetPatchField(int patch, int field) const
{
    // Negative indexes raise an error, while indexes beyond the stored patches or fields give an
    // empty text. Rows may differ in length, so the field is checked against its own patch.
    if (patch < 0 || field < 0)
        MV_RAISE(IndexError, "negative patch or field index");
    if (patch >= mPatchFields.GetSize())
        return MvString();
    const MvArray<MvString>& fields = mPatchFields[patch];
    return field < fields.GetSize() ? fields[field] : MvString();
}

void MvColorChartInfo::SetPatchField(int patch, int field, const MvString& text)
{
    if (patch < 0 || field < 0)
        MV_RAISE(IndexError, "negative patch or field index");
    // Grows the patch list and this patch's fields as needed, so fields can be set in any order.
    mPatchFields.AtGrow(patch).SetAtGrow(field, text);
}

int MvColorChartInfo::FindPatchByField(int field, const MvString& text) const
{
    const int count = mPatchFields.GetSize();
    for (int p = 0; p < count; ++p) {
        const MvArray<MvString>& fields = mPatchFields[p];
        // A field beyond the end of its row counts as empty. Searching for an empty text thus
        // finds the first patch that lacks the field; -1 means that no stored patch matched.
        const MvString value = field < fields.GetSize() ? fields[field] : MvString();
        if (value == text)
            return p;
    }
    return -1;
}

void MvColorChartInfo::Merge(const MvColorChartInfo& other)
{
    // Texts of other win where they are not empty; empty ones leave what is here. Keywords are
    // matched by name, patch fields by patch and field index.
    MergeKeywords(other);
    MergePatchFields(other);
}

void MvColorChartInfo::MergeKeywords(const MvColorChartInfo& other)
{
    const MvDictionary<MvString> keywords = other.mKeywords;  // other may be this header
    for (int i = 0; i < keywords.keys.GetSize(); ++i)
        if (!keywords.values[i].IsEmpty())
            SetValue(keywords.keys[i], keywords.values[i]);
}

void MvColorChartInfo::MergePatchFields(const MvColorChartInfo& other)
{
    // Works on a copy, as other may be this record. ours is read before the loop, so patches
    // appended here are not taken for old ones. With 3 patches here and 5 in other, patches 0 to 2
    // are merged field by field and 3 and 4 are appended whole, empty fields included.
    const MvArray<MvArray<MvString>> fields = other.mPatchFields;
    const int ours = mPatchFields.GetSize();
    for (int p = 0; p < fields.GetSize(); ++p) {
        const MvArray<MvString>& theirs = fields[p];
        if (p < ours) {
            for (int f = 0; f < theirs.GetSize(); ++f)
                if (!theirs[f].IsEmpty())
                    mPatchFields[p].SetAtGrow(f, theirs[f]);
        } else {
            mPatchFields.Append(theirs);
        }
    }
}

void MvColorChartInfo::Clear()
{
    mPatchFields.RemoveAll();
    mKeywords.keys.RemoveAll();
    mKeywords.values.RemoveAll();
}

// ---------------------------------------------------------------------------------------
// MvColorChart: construction and data sets

MvColorChart::MvColorChart(const MvFileSpec& file)
{
    if (file.HasFileName())
        ReadFile(file);
}

MvColorChart::MvColorChart(const MvMatrix& first, const MvMatrix& second) : MvColorChart(first, second, nullptr) {}

MvColorChart::MvColorChart(const MvMatrix& first, const MvMatrix& second, const MvColorChartInfo* info)
{
    // The keywords go in first because adding a matrix looks up the row length and existing
    // channel names. Names are derived with the second matrix, when device values and measurements
    // can both be present; if that one has type 0, AddDataSet returns before deriving any.
    if (info)
        mInfo.Merge(*info);
    AddDataSet(first, kMvDataSetReplaceType);
    AddDataSet(second, kMvDataSetReplaceType | kMvDataSetDeriveNames);
}

MvColorChart::~MvColorChart() = default;

MvMatrix MvColorChart::GetDataSet(int index) const { return mDataSets.At(index); }

MvMatrix MvColorChart::GetDataSetByType(int typeOrClass) const
{
    return MvColors::GetMatrixOfType(mDataSets, typeOrClass);
}

int MvColorChart::FindColorType(int typeOrClass) const { return MvColors::FindColorType(mDataSets, typeOrClass); }

void MvColorChart::RemoveDataSets(int keep, int remove)
{
    // A request is either an exact type or a colour class that covers several types. A set that
    // fits both requests stays, so a whole class can be removed except for one type. The loop runs
    // backwards so that RemoveAt does not shift sets still to be visited.
    const auto belongs = [](int type, int request) {
        if (type == request)
            return true;
        return MvColors::IsColorClass(request) && MvColors::GetColorClass(type) == request;
    };
    for (int i = mDataSets.GetSize() - 1; i >= 0; --i) {
        const int type = mDataSets[i].GetColorType();
        if (belongs(type, remove) && !belongs(type, keep))
            mDataSets.RemoveAt(i);
    }
}

void MvColorChart::AddDataSet(const MvMatrix& data, int flags)
{
    // A matrix of type 0 is ignored and removes nothing. If both replace flags are set, the class
    // rule decides; with neither, sets of the same type may stand side by side.
    const int type = data.GetColorType();
    if (type == 0)
        return;
    for (int i = mDataSets.GetSize() - 1; i >= 0; --i) {
        const int other = mDataSets[i].GetColorType();
        const bool drop = (flags & kMvDataSetReplaceClass) ? MvColors::IsSameColorClass(other, type)
                          : (flags & kMvDataSetReplaceType) ? other == type
                                                            : false;
        if (drop)
            mDataSets.RemoveAt(i);
    }
    mDataSets.Append(data);
    if (flags & kMvDataSetDeriveNames)
        DeriveChannelNames();
    if (mDataSets.GetSize() == 1) {
        // Only for a chart's sole set: a row length from the keywords is limited to the patch
        // count, with its sign kept. For 10 patches, 25 becomes 10 and -25 becomes -10. Zero means
        // no row length is stored, and none is computed here.
        int rowLength = GetRowLength(false);
        const int cols = mDataSets[0].GetCols();
        if (rowLength != 0 && cols != 0) {
            if (rowLength > cols)
                rowLength = cols;
            if (rowLength < -cols)
                rowLength = -cols;
            SetValueInt(MvColorChartInfo::KeywordName(MvChartKey::Orientation), rowLength);
        }
    }
}

namespace {

// Reflectance factors stay near 0..1; a middle-band value above 5 can only be percent.
bool IsPercentReflectance(const MvMatrix& m)
{
    if (m.GetColorType() != MvColorType::Reflectance || m.GetCols() < 1 || m.GetRows() < 1)
        return false;
    constexpr double kLargestFraction = 5.0;
    // Looks at one band only, the middle row, over all patches. Values lie row by row, so band r
    // starts at r * cols; the 64-bit product cannot overflow for large matrices.
    const int row = m.GetRows() / 2;
    const int cols = m.GetCols();
    const double* v = m.GetData() + int64_t(row) * cols;
    double largest = v[0];
    for (int c = 1; c < cols; ++c)
        if (v[c] > largest)
            largest = v[c];
    return largest > kLargestFraction;
}

}  // namespace

// With a largest middle-band value of 85 the whole matrix is scaled and that value becomes 0.85.
// At 5 or below, and for types other than reflectance, the matrix is returned as it is.
MvMatrix MvColorChart::NormalizeReflectance(const MvMatrix& m) { return IsPercentReflectance(m) ? m * 0.01 : m; }

// Values whose middle band exceeds 5 (spectral power, say) are written times 100: their
// middle band then still exceeds 5, and reading divides them by 100 once.
MvMatrix MvColorChart::ReflectanceForText(const MvMatrix& m) { return IsPercentReflectance(m) ? m * 100.0 : m; }

// ---------------------------------------------------------------------------------------
// Keywords, patch fields and layout

MvString MvColorChart::GetPatchField(int field, int patch, const MvString& defaultValue) const
{
    // The chart takes field before patch, while the record takes patch before field. Both are
    // plain ints, so the compiler does not notice a mix-up.
    const MvString text = mInfo.GetPatchField(patch, field);
    return text.IsEmpty() ? defaultValue : text;
}

void MvColorChart::SetPatchField(int field, int patch, const MvString& text) { mInfo.SetPatchField(patch, field, text); }

void MvColorChart::SetValue(const MvString& name, const MvString& value)
{
    // The two layout keywords, compared without regard to case, are stored as integers through
    // SetValueInt, which keeps them in step. Other names go straight to the record.
    if (name.CompareNoCase(MvColorChartInfo::KeywordName(MvChartKey::Orientation)) == 0 ||
        name.CompareNoCase(MvColorChartInfo::KeywordName(MvChartKey::RowLength)) == 0) {
        SetValueInt(name, value.ToInt());
        return;
    }
    mInfo.SetValue(name, value);
}

void MvColorChart::SetValueInt(const MvString& name, int value)
{
    const MvString text = MvString::Format("%d", value);
    // Writing the orientation also writes the row length keyword. It does not work the other way
    // round: a row length written alone leaves the orientation untouched, and GetRowLength reads
    // the orientation first.
    if (name.CompareNoCase(MvColorChartInfo::KeywordName(MvChartKey::Orientation)) == 0)
        mInfo.SetKeyword(MvChartKey::RowLength, text);
    mInfo.SetValue(name, text);
}

// Goes through SetValue and not directly to the record, so that the layout keywords get their
// special treatment here too.
void MvColorChart::SetKeyword(int code, const MvString& value) { SetValue(MvColorChartInfo::KeywordName(code), value); }

int MvColorChart::GetRowLength(bool compute)
{
    // The first source that is not 0 wins: orientation, row length, then "ROWS". With compute set,
    // a value derived from the number of device patches is stored, so the next call finds it;
    // without compute, 0 tells the caller that none is stored.
    int rowLength = mInfo.GetKeywordInt(MvChartKey::Orientation, 0);
    if (rowLength == 0)
        rowLength = mInfo.GetKeywordInt(MvChartKey::RowLength, 0);
    if (rowLength == 0)
        rowLength = mInfo.GetValue("ROWS").ToInt();
    if (rowLength != 0 || !compute)
        return rowLength;
    rowLength = ComputeRowLength(GetDataSetByType(MvColorType::DeviceClass).GetCols(), 0);
    SetValueInt(MvColorChartInfo::KeywordName(MvChartKey::Orientation), rowLength);
    return rowLength;
}

namespace {

// Row lengths of known chart sizes; negative values are strips.
struct KnownLayout {
    int patches;
    int rowLength;
};
// These sizes take precedence over the rules in RowLengthBySize: 46 patches give -23 and 288 give
// 18. Each patch count appears once, which the search in ComputeRowLength relies on, since it does
// not stop at a match.
constexpr KnownLayout kKnownLayouts[] = {
    {41, -41}, {42, -42}, {45, -45}, {46, -23}, {47, -47}, {54, -27}, {62, -31}, {72, -24},
    {90, -30}, {150, -25}, {224, 16}, {288, 18}, {300, -25}, {323, 17}, {364, 52}, {450, 25},
    {500, 25}, {728, 52}, {750, 25}, {1275, 25}, {1757, 33}, {2200, 50}, {2214, 27},
};

// Rounds up for positive numbers: 53 patches in 3 strips need 18 places each.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

int RowLengthBySize(int n)
{
    // Small charts become strips (negative), and an uneven count is rounded up so that only the
    // last strip is short. Examples: 12 gives -4, 13 gives -13, 14 gives -7, 29 gives -15, 52
    // gives -13, 53 gives -18, 77 gives -20.
    if (n <= 3)
        return 1;
    if (n <= 25)
        return n % 3 == 0 ? -(n / 3) : n % 2 == 1 ? -n : -(n / 2);
    if (n <= 50)
        return n % 2 == 0 ? -(n / 2) : n % 3 == 0 ? -(n / 3) : -((n + 1) / 2);
    if (n <= 75)
        return n % 3 == 0 ? -(n / 3) : n % 4 == 0 ? -(n / 4) : -CeilDiv(n, 3);
    if (n < 150)
        return n % 4 == 0 ? -(n / 4) : n % 5 == 0 ? -(n / 5) : -CeilDiv(n, 4);
    // Near-square sheets: the largest divisor in (s/2, s], else s.
    const int s = int(std::floor(std::sqrt(double(n) + 1.0)));
    for (int d = s; d > s / 2; --d)
        if (n % d == 0)
            return d;
    return s;
}

}  // namespace

namespace {

// A grid place "A01": one or more letters, then a decimal number; false for other names.
bool SplitPlace(const MvString& name, std::string& letters, int& number)
{
    // "A01" gives "A" and 1, the same place as "A1". "12", "A" and "A1b" are rejected, as is a
    // number too large for int. The casts are needed because isalpha and isdigit are undefined for
    // negative char values.
    const char* text = name.c_str();
    size_t k = 0;
    while (std::isalpha(static_cast<unsigned char>(text[k])))
        ++k;
    if (k == 0 || !std::isdigit(static_cast<unsigned char>(text[k])))
        return false;
    letters.assign(text, k);
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text + k, end, number);
    return error == std::errc() && stop == end;
}

}  // namespace

// Finds the row length from grid names, or 0 if the names of the first n patches form no regular
// grid. A1 A2 A3 B1 B2 B3 gives 3, and so does A1 B1 C1 A2 B2, as the last row may be short.
int MvColorChart::GetRowLengthFromNames(int n) const
{
    if (n < 2 || n > GetInfo().GetPatchCount())
        return 0;
    // The first patch decides for all: if it has a location, locations are used throughout, else
    // the sample ids. A single name that is no grid place ends the attempt.
    const int field = GetPatchField(MvPatchField::SampleLoc, 0).IsEmpty() ? MvPatchField::SampleId : MvPatchField::SampleLoc;
    std::vector<std::string> letters(static_cast<size_t>(n));
    std::vector<int> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!SplitPlace(GetPatchField(field, i), letters[size_t(i)], numbers[size_t(i)]))
            return 0;
    // Along a row one part changes from patch to patch and the other stays.
    const bool numbersAlong = letters[0] == letters[1];
    const auto sameRow = [&](int a, int b) {
        return numbersAlong ? letters[size_t(a)] == letters[size_t(b)] : numbers[size_t(a)] == numbers[size_t(b)];
    };
    // The first row ends where the part that should stay constant changes. A1 B2 gives length 1,
    // which is no row, so the result is 0.
    int length = 1;
    while (length < n && sameRow(0, length))
        ++length;
    if (length < 2)
        return 0;
    // No place twice in the first row; every row counts along as it does, and no row
    // repeats the one before.
    std::unordered_set<std::string> places;
    for (int a = 0; a < length; ++a)
        if (!places.insert(numbersAlong ? std::to_string(numbers[size_t(a)]) : letters[size_t(a)]).second)
            return 0;
    for (int i = length; i < n; ++i) {
        // Patch i must share the constant part with the start of its row and the running part with
        // the patch above it in the first row. The last test, made only at a row start, needs an
        // earlier row; i begins at length, so start - length is never negative.
        const int start = i / length * length;
        const int along = i - start;
        const bool sameAlong = numbersAlong ? numbers[size_t(i)] == numbers[size_t(along)]
                                            : letters[size_t(i)] == letters[size_t(along)];
        if (!sameRow(start, i) || !sameAlong || (along == 0 && sameRow(start - length, i)))
            return 0;
    }
    return length;
}

int MvColorChart::ComputeRowLength(int n, int preferred)
{
    if (n < 0)
        n = 0;
    // Order of choice: preferred if not 0, then the table of known sizes, then the rule by size.
    // The result is held within -n to n and is never 0, so callers can divide by it. For n = 0 the
    // rule gives 1, the limit makes it 0 and the last line returns 1.
    int candidate = preferred;
    if (candidate == 0) {
        for (const KnownLayout& layout : kKnownLayouts)
            if (layout.patches == n)
                candidate = layout.rowLength;
    }
    if (candidate == 0)
        candidate = RowLengthBySize(n);
    if (candidate > n)
        candidate = n;
    if (candidate < -n)
        candidate = -n;
    return candidate == 0 ? 1 : candidate;
}

// ---------------------------------------------------------------------------------------
// Channel names

void MvColorChart::DeriveChannelNames()
{
    MvMatrix device = GetDataSetByType(MvColorType::DeviceClass);
    MvMatrix measured = GetDataSetByType(MvColorType::CIEClass);
    // Works on local matrices, thinning them to the patches useful for naming. Columns of device
    // and measured belong together by index, so naming from measurements needs equal counts,
    // tested before the thinning and again after it.
    try {
        if (device.GetCols() > 0 && device.GetCols() == measured.GetCols()) {
            MvPatchFilter first(&device, &measured);
            first.SelectByClass(kPatchOneChannel | kPatchWhite | kPatch2C, 0, kFilterTolerance);
            MvMathTools::CombineRedundantColumns(device, measured, 0.0, &kCombineMode);
            MvPatchFilter second(&device, &measured);
            second.SelectByClass(kPatchAllExtreme, 0, kFilterTolerance);
            device.RemoveDuplicateColumns(measured, 0.0);
        }
        if (device.GetCols() > 0 && device.GetCols() == measured.GetCols())
            DeriveChannelNamesFromMeasurements(device, measured);
    } catch (const MvError& error) {
        // Naming is a heuristic: a chart with odd measurements loads without names.
        DebugPrintf(kLogError, "Channel names not derived: %s", error.GetText().c_str());
        return;
    }
    // The file name is the second choice, for charts whose device patches have no matching
    // measurements. An error above returns before this point, so it does not lead to names from
    // the file name.
    if (device.GetRows() > 3 && device.GetColorType() != MvColorType::CMYK && measured.GetCols() != device.GetCols())
        DeriveChannelNamesFromFileName(device);
}

void MvColorChart::DeriveChannelNamesFromMeasurements(const MvMatrix& device, const MvMatrix& measured)
{
    const int deviceType = device.GetColorType();
    MvVector white;       // the media white as XYZ, empty when none was found
    MvVector whiteDevice; // its device values when they are not the nominal white
    // A white is looked for only if there are more patches than channels. The filter runs on the
    // copies d and c, so the loop below still searches the full set it was given.
    if (device.GetRows() < device.GetCols()) {
        MvMatrix d = device;
        MvMatrix c = measured;
        MvPatchFilter filter(&d, &c);
        filter.SelectByClass(kPatchOneChannel | kPatchWhite, 0, kFilterTolerance);
        if (d.GetRows() < d.GetCols()) {
            MvVector color;
            MvVector xyz;
            int k = -1;
            // k is the column of the white patch, and -1 if none is reported. If color has type 0,
            // white stays empty and the scaling to D50 below is skipped.
            FindMediaWhite(c, color, xyz, kMvMediaWhiteBrightest, &k);
            if (color.GetColorType() != 0)
                white = xyz;
            if (deviceType != MvColorType::RGB && k >= 0) {
                const MvVector values = d.GetColumn(k);
                // Remembered only if the white patch differs from the nominal white of the device
                // type, for example when the substrate is reached with a white ink.
                if (values != MvColors::GetWhiteColor(deviceType))
                    whiteDevice = values;
            }
        }
    }
    const MvVector d50 = MvColors::XYZWhiteD50();
    struct Named {
        int channel;
        MvString name;
        MvVector color;
    };
    std::vector<Named> named;
    MvArray<MvString> names;
    for (int c = 0; c < kMaxNamedChannels && c < device.GetRows(); ++c) {
        // The solid of a channel is its primary plus the device values of a non-nominal white. If
        // the primary is itself that white, adding would double it, so it is left alone. An empty
        // whiteDevice has another dimension and adds nothing.
        MvVector solid = MvColors::GetPrimaryColor(deviceType, c);
        if (whiteDevice.GetDim() == solid.GetDim() && whiteDevice != solid)
            solid += whiteDevice;
        double distance = 0.0;
        const int n = device.FindNearestColumn(solid, &distance);
        // Written as a negated "less than" so that a distance that is not a number is rejected
        // too. A skipped channel leaves a gap, which is why Named carries the channel number.
        if (n < 0 || !(distance < kMaxSolidDistance))
            continue;
        MvVector xyz = ColorConvert(MvColorType::XYZ, measured.GetColumn(n));
        bool negative = false;
        for (int i = 0; i < xyz.GetDim(); ++i)
            negative = negative || xyz[i] < 0.0;
        // Tristimulus values below zero belong to no real colour, so the channel stays unnamed.
        if (negative)
            continue;
        if (white.GetColorType() == MvColorType::XYZ) {
            for (int i = 0; i < 3; ++i) {
                if (white[i] == 0.0)
                    MV_RAISE(DivZero, "media white with a zero component");
                // Scales each component so that the media white lands on the D50 white, and a
                // patch with half the white's values lands on half of D50. The hue name is thus
                // judged relative to the substrate.
                xyz[i] = xyz[i] / white[i] * d50[i];
            }
        }
        MvString name = MvColors::GetHueName(xyz);
        // "White" only for the ink that prints the media white itself (a white ink on a
        // dark substrate); any other solid that light is no useful name.
        const bool isMediaWhite = whiteDevice.GetDim() > 0 && device.GetColumn(n).Distance(whiteDevice) == 0.0;
        if (isMediaWhite)
            name = "White";
        else if (name == "White")
            name = "Untitled";
        // Two channels may get the same hue name, or both "Untitled"; the names given so far are
        // passed in to keep them apart.
        name = MakeUniqueName(names, name);
        names.Append(name);
        named.push_back({c, name, xyz});
    }
    // Stored only after the loop, so an error raised midway, such as the one for a zero white
    // component, leaves the record without half of the names.
    for (const Named& entry : named)
        mInfo.SetChannelInfo(entry.channel, entry.name, entry.color, deviceType, kMvChannelInfoPublicIfStored);
}

void MvColorChart::DeriveChannelNamesFromFileName(const MvMatrix& device)
{
    // Upper-casing lets "cmyk" in a file name match both the search text and the letter table.
    const MvString fileName = mFile.GetFileName().ToUpper();
    int j = fileName.Find("CMY");
    if (j < 0)
        return;
    const int deviceType = device.GetColorType();
    for (int channel = 0; j < fileName.GetLength() && j < kMaxNamedChannels && channel < device.GetRows(); ++j) {
        if (!mInfo.GetChannelName(channel).IsEmpty())
            continue;
        // With no channel named yet, "CMYKOG" gives channels 0 to 5 the names Cyan, Magenta,
        // Yellow, Black, Orange and Green. The channel number advances only on a match, so the
        // underscore in "CMYK_OG" changes nothing.
        for (const LetterChannel& letter : kLetterChannels) {
            if (letter.letter == fileName[j]) {
                mInfo.SetChannelInfo(channel, letter.name, MvVector(3, MvColorType::RGB, letter.r, letter.g, letter.b),
                    deviceType, kMvChannelInfoPublicIfStored);
                ++channel;
                break;
            }
        }
    }
}
