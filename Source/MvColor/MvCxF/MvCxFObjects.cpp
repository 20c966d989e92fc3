// The CxF reader's objects: Object elements into MvCxFObjects, colour elements into
// colour values (spectra resampled onto the library's 36 wavelengths), patch fields.
// Element names are compared by their local names: real files use any prefix.
#include <algorithm>
#include <cstring>
#include <vector>
#include <tinyxml.h>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"

namespace {

using W = MvTinyXMLWriter;

// The library's spectral grid: 36 samples from 380 nm in 10 nm steps.
constexpr int kGridStart = 380;
constexpr int kGridStep = 10;
// Wavelength attributes beyond this are no spectrum of this world (nm).
constexpr int kMaxWavelength = 100000;

// The match is exact and case-sensitive after the prefix is dropped, so "cc:Name" matches "Name"
// but "name" does not.
bool LocalIs(const char* name, const char* local) { return std::strcmp(W::LocalName(name), local) == 0; }

// This is a looser test than LocalIs: any element whose local name has the part somewhere in it
// matches.
bool LocalContains(const char* name, const char* part) { return std::strstr(W::LocalName(name), part) != nullptr; }

// Every attribute of the element, each name once in first-seen order.
void ReadAttributes(const TiXmlElement* e, MvStringArrayPair& out)
{
    // out is added to and not cleared, so a name it already holds keeps its place and takes the
    // new value. names and values must grow together, because the same index serves both.
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        const int at = out.names.Find(a->Name());
        if (at >= 0) {
            out.values[at] = a->Value();
            continue;
        }
        out.names.Append(a->Name());
        out.values.Append(a->Value());
    }
}

// Looks at direct children only and gives null when none matches. The element itself must not be
// null.
const TiXmlElement* FirstChildLocal(const TiXmlElement* e, const char* local)
{
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        if (LocalIs(c->Value(), local))
            return c;
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An empty range counts as blank. A spectrum element without text therefore passes here with no
// numbers and is refused later by ResampleSpectrum.
bool IsBlankText(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (!IsBlank(*p))
            return false;
    return true;
}

// The word at p of the text is not a number: refused at the element's line.
[[noreturn]] void RaiseNotANumber(const TiXmlElement* e, const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    // The quoted word ends at the next blank or after 40 characters, so a long run of text cannot
    // flood the message. If only blanks remain, the quote is empty.
    const char* word = p;
    while (p < end && !IsBlank(*p) && p - word < 40)
        ++p;
    MV_RAISE(FormatErr, MvString::Format("line %d: %s: \"%.*s\" is not a number", e->Row(), e->Value(),
                            int(p - word), word));
}

// A value element's number, its decimal separator a point or a comma; text that is none
// is refused at its line, not read as 0.
double TextNumber(const TiXmlElement* e)
{
    // The text stays in a local because both the parser and the error message work on pointers
    // into its buffer.
    const MvString text = W::GetText(e);
    const char* const end = text.c_str() + text.GetLength();
    double value = 0.0;
    if (!MvParseNumberText(text.c_str(), end, &value))
        RaiseNotANumber(e, text.c_str(), end);
    return value;
}

// The numbers of a spectrum's text, all of them or an error.
MvVector TextNumbers(const TiXmlElement* e)
{
    // A comma is a decimal sign here, not a separator: "0,5 0,6" becomes "0.5 0.6" and gives two
    // numbers. Values must be set apart by blanks.
    const MvString text = W::GetText(e);
    // A decimal comma reads as a point, as the vector text form takes it.
    const MvString copy = text.Find(',') >= 0 ? text.ReplaceChar(',', '.') : text;
    std::vector<double> numbers;
    const char* p = copy.c_str();
    const char* const end = p + copy.GetLength();
    double value = 0.0;
    // p moves on only after a successful scan, so when the loop ends it stands at the first text
    // that was not read. What is left must be blank, otherwise the error quotes the word found
    // there.
    while (const char* after = MvScanDouble(p, end, &value)) {
        numbers.push_back(value);
        p = after;
    }
    if (!IsBlankText(p, end))
        RaiseNotANumber(e, p, end);
    return MvVector(int(numbers.size()), 0, numbers.data());
}

int IntAttribute(const TiXmlElement* e, const char* name, int fallback)
{
    // An attribute with an empty value counts as not given. The spectral caller passes -1 as the
    // fallback, which its tests for values below 1 then replace.
    const MvString v = W::GetAttribute(e, name);
    return v.IsEmpty() ? fallback : v.ToInt();
}

// P sampled from start in steps of increment (nm) onto the grid. Grid points that fall on
// the samples take them; others between samples are interpolated linearly; grid points
// outside the samples are continued linearly from the two nearest grid values, kept
// between min(0, max P) and max(0, max P).
void ResampleSpectrum(const MvVector& p, int start, int increment, MvVector& r)
{
    // The increment must be at least 1, since it divides below; ReadColorElementValues makes sure
    // of that. r must already have its dimension, because only its entries are filled. For
    // example, 16 samples from 400 nm in 20 nm steps end at 700 nm, so grid entries 2 to 32 come
    // from samples, and 0, 1 and 33 to 35 are continued.
    const int n = p.GetDim();
    const int dim = r.GetDim();
    if (n == 0)
        MV_RAISE(FormatErr, "CxF spectrum without values");
    // The product is taken in 64 bits because the increment may be as large as 100000 and the
    // sample count has no limit here.
    const int64_t last = int64_t(start) + int64_t(increment) * (n - 1);
    int lo = dim;
    int hi = -1;
    for (int j = 0; j < dim; ++j) {
        const int w = kGridStart + kGridStep * j;
        if (w < start || w > last)
            continue;
        // With samples from 400 nm in 20 nm steps, 410 nm gives offset 10, k 0 and rest 10, so the
        // result is halfway between p[0] and p[1]. Reading p[k + 1] stays in range: a rest above 0
        // means that w lies before the last sample.
        const int64_t offset = w - start;
        const int64_t k = offset / increment;
        const int64_t rest = offset % increment;
        r[j] = rest == 0 ? p[int(k)] : p[int(k)] + (p[int(k) + 1] - p[int(k)]) * double(rest) / increment;
        lo = std::min(lo, j);
        hi = std::max(hi, j);
    }
    // hi is still -1 when no grid point lies within the samples. That also happens between two
    // grid points, as with a single sample at 385 nm.
    if (hi < 0)
        MV_RAISE(FormatErr, MvString::Format("CxF spectrum from %d nm misses 380 to 730 nm", start));
    const double m = p.Max(-1, -1);
    const double low = std::min(0.0, m);
    const double high = std::max(0.0, m);
    const auto clamp = [low, high](double v) { return std::clamp(v, low, high); };
    // This runs away from the sampled range, since each step needs the two entries before it. With
    // 0.10 at 400 nm and 0.16 at 410 nm, 390 nm becomes 0.04, and 380 nm would be -0.02 and is
    // held at 0. With only one grid point filled there is no slope, so its value is repeated.
    for (int k = lo - 1; k >= 0; --k)
        r[k] = hi > lo ? clamp(2 * r[k + 1] - r[k + 2]) : r[k + 1];
    for (int k = hi + 1; k < dim; ++k)
        r[k] = hi > lo ? clamp(2 * r[k - 1] - r[k - 2]) : r[k - 1];
}

}  // namespace

int MvCxFColorValue::Read(const TiXmlElement* element, const MvCxFColorSpecification* colorSpec)
{
    // An element of unknown kind returns 0 before any field is set, so the value stays as it was.
    // ReadObject relies on the 0 to skip it.
    const int type = MvCxFReader::GetColorElementType(element);
    if (type == 0)
        return 0;
    values = MvCxFReader::ReadColorElementValues(element, type, channelNames, colorSpec);
    elementName = element->Value();
    ReadAttributes(element, attributes);
    return type;
}

MvVector MvCxFReader::ReadColorElementValues(const TiXmlElement* element, int colorType, MvArray<MvString>& channelNames,
    const MvCxFColorSpecification* colorSpec)
{
    // Without an element or a known type the result is an empty vector and channelNames is left
    // alone. Otherwise there are three ways to read: a spectrum from the element's text, N-colour
    // inks by name, and other types by the order of the child elements.
    if (!element || colorType == 0)
        return MvVector();
    MvVector r(MvColors::GetDimension(colorType), colorType);
    if (MvColors::IsSpectralColorType(colorType)) {
        // Start and increment are settled separately: the element's own attribute first, then the
        // ColorSpecification's measurement, then the grid's 380 and 10. Anything below 1 counts as
        // not given, so an element may state one and inherit the other.
        int start = IntAttribute(element, "StartWL", -1);
        int increment = IntAttribute(element, "Wavelength", -1);
        if (start < 1)
            start = colorSpec && colorSpec->measurement.startWavelength >= 1
                        ? colorSpec->measurement.startWavelength
                        : kGridStart;
        if (increment < 1)
            increment = colorSpec && colorSpec->measurement.wavelengthIncrement >= 1
                            ? colorSpec->measurement.wavelengthIncrement
                            : kGridStep;
        if (increment <= 0 || start > kMaxWavelength || increment > kMaxWavelength)
            MV_RAISE(FormatErr, MvString::Format("CxF spectrum with start %d nm and increment %d nm", start, increment));
        ResampleSpectrum(TextNumbers(element), start, increment, r);
        return r;
    }
    // Past the spectral types the values are in child elements, so an element that is empty or
    // begins with text gives an empty vector. The check also guarantees that the first child
    // element used below is not null.
    const TiXmlNode* firstNode = element->FirstChild();
    if (!firstNode || !firstNode->ToElement())
        return MvVector();
    if (MvColors::IsNColorType(colorType)) {
        int i = 0;
        for (const TiXmlElement* c = element->FirstChildElement(); c && i < r.GetDim(); c = c->NextSiblingElement(), ++i) {
            const char* local = W::LocalName(c->Value());
            // The four process inks carry their number as their own text and are named by their
            // element. Any other ink is an element with a Name child and a Percentage child.
            if (!std::strcmp(local, "Cyan") || !std::strcmp(local, "Magenta") || !std::strcmp(local, "Yellow") ||
                !std::strcmp(local, "Black")) {
                channelNames.Append(local);
                r[i] = TextNumber(c);
                continue;
            }
            const TiXmlElement* name = FirstChildLocal(c, "Name");
            if (!name)
                continue;
            channelNames.Append(W::GetText(name));
            if (const TiXmlElement* percentage = FirstChildLocal(c, "Percentage"))
                r[i] = TextNumber(percentage);
        }
        return r;
    }
    const bool rgb = colorType == MvColorType::RGB;
    const TiXmlElement* first = element->FirstChildElement();
    // A leading MaxRange is a scale and not a channel. It is stepped over here so that the first
    // colour lands in r[0].
    const TiXmlElement* maxRange = rgb && LocalIs(first->Value(), "MaxRange") ? first : nullptr;
    int i = 0;
    for (const TiXmlElement* c = maxRange ? first->NextSiblingElement() : first; c && i < r.GetDim();
         c = c->NextSiblingElement(), ++i) {
        r[i] = TextNumber(c);
        const char* local = W::LocalName(c->Value());
        MvString name = local;
        // Only the first letter decides, so "R" and "Red" both give the channel name "Red".
        if (rgb && (*local == 'B' || *local == 'G' || *local == 'R'))
            name = *local == 'B' ? "Blue" : *local == 'G' ? "Green" : "Red";
        channelNames.Append(name);
    }
    // Brings RGB to the range 0 to 255: with a MaxRange of 1023, a value of 512 becomes about
    // 127.6. A MaxRange of 0 or less leaves the values as read, which also avoids a division by
    // zero.
    if (maxRange && TextNumber(maxRange) > 0) {
        r /= TextNumber(maxRange);
        r *= 255.0;
    }
    return r;
}

// Fills the object and also updates the shared table with specification ids and counts of colour
// types, so reading the same element twice counts its values twice. The result is the type of the
// last value element met, 0 if there was none or its kind is unknown.
int MvCxFReader::ReadObject(MvCxFObject& object, const TiXmlElement* element, MvCxFSpecTable& table)
{
    if (!element)
        return 0;
    ReadAttributes(element, object.attributes);
    int lastType = 0;
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* name = c->Value();
        const bool colorValues = LocalIs(name, "ColorValues");
        const bool deviceValues = LocalIs(name, "DeviceColorValues");
        if (LocalIs(name, "CreationDate")) {
            object.creationDate = W::GetText(c);
        } else if (colorValues || deviceValues) {
            for (const TiXmlElement* v = c->FirstChildElement(); v; v = v->NextSiblingElement()) {
                const MvString key = W::GetAttribute(v, "ColorSpecification");
                int at = table.specIds.Find(key);
                // A specification id that the table lacks is added with an empty descriptor.
                // specIds and descriptors are parallel, so both must be appended for the index to
                // stay valid.
                if (at < 0) {
                    table.specIds.Append(key);
                    table.descriptors.Append(MvString());
                    at = table.specIds.GetSize() - 1;
                }
                const MvString descriptor = table.descriptors[at];
                MvCxFColorValue value;
                int type = value.Read(v, &table.colorSpecs[key]);
                // Lab among the device values is Lab used as device values.
                if (deviceValues && type == MvColorType::Lab) {
                    // The retyping comes before the counting below, so such a value is counted as
                    // DLab and is never mixed with measured Lab.
                    type = MvColorType::DLab;
                    value.values.SetColorType(type);
                }
                lastType = type;
                if (type == 0 || type == MvColorType::OtherClass)
                    continue;  // unknown kinds and colour recipes
                MvArrayPair& counts = table.colorTypesBySpec[descriptor];
                // types and counts are parallel within one descriptor: two Lab values under it
                // give one Lab entry with a count of 2.
                int t = counts.types.Find(type);
                if (t < 0) {
                    counts.types.Append(type);
                    counts.counts.Append(0);
                    t = counts.types.GetSize() - 1;
                }
                ++counts.counts[t];
                value.specDescriptor = descriptor;
                value.specIndex = table.colorSpecs.Find(key);
                (colorValues ? object.colorValues : object.deviceColorValues).Append(value);
            }
        } else if (LocalContains(name, "PhysicalAttributes")) {
            for (const TiXmlElement* p = c->FirstChildElement(); p; p = p->NextSiblingElement()) {
                const char* local = W::LocalName(p->Value());
                for (int code = MvPatchField::TargetType; code <= MvPatchField::Opacity; ++code) {
                    // The element's name only has to occur within the field's name, and the search
                    // goes on after a hit, so one element can fill several fields.
                    if (MvColorChartInfo::PatchFieldName(code).Find(local) < 0)
                        continue;
                    object.physicalAttributes[code] = W::GetText(p);
                    // For these fields the unit is kept as well, under the code 7 above that of
                    // the value. Renumbering the patch fields must keep this distance.
                    if (code >= MvPatchField::Quantity && code <= MvPatchField::Thickness)
                        object.physicalAttributes[code + 7] = W::GetAttribute(p, "Units");
                }
            }
        } else if (LocalContains(name, "TagCollection")) {
            // The collection's own name is stored among the tags under "@Name", even when it is
            // empty. SetPatchFieldsFromObject drops it again if it is the only entry and has no
            // text.
            object.tags.SetString("@Name", W::GetAttribute(c, "Name"));
            for (const TiXmlElement* g = c->FirstChildElement(); g; g = g->NextSiblingElement())
                object.tags.SetString(W::GetAttribute(g, "Name"), W::GetAttribute(g, "Value"));
        }
    }
    return lastType;
}

void MvCxFReader::FindSections()
{
    // Either node may be missing from a document. ReadObjects and ReadSpotInkCharacterisation then
    // return without doing anything, so this has to run before them.
    TiXmlElement* root = mDocument.GetRootElement();
    mObjectCollectionNode = MvTinyXMLWriter::FindElementByPath(root, "Resources/ObjectCollection");
    mCustomResourcesNode = MvTinyXMLWriter::FindElementByPath(root, "CustomResources");
}

void MvCxFReader::ReadObjects(MvProgress*)
{
    if (!mObjectCollectionNode)
        return;
    int count = 0;
    for (TiXmlElement* e = mObjectCollectionNode->FirstChildElement(); e; e = e->NextSiblingElement())
        ++count;
    // The number of objects does not change here; the second argument is the size the array will
    // have once all elements are appended.
    mObjects.SetSize(mObjects.GetSize(), mObjects.GetSize() + count);
    MvArray<MvCxFSpecRecord>& records = mSpecTable.specRecords;
    // Gives the first record with the descriptor, or -1 if there is none.
    const auto recordOf = [&records](const MvString& descriptor) {
        for (int i = 0; i < records.GetSize(); ++i)
            if (records[i].descriptor == descriptor)
                return i;
        return -1;
    };
    // The loop empties the collection: each pass takes the first element and removes it at the
    // end, which is also what makes the loop finish. ReadSpotInkCharacterisation looks up its
    // ObjectRef among these same elements, so it can find them only if it runs earlier.
    while (TiXmlElement* e = mObjectCollectionNode->FirstChildElement()) {
        MvCxFObject object;
        ReadObject(object, e, mSpecTable);
        MvArray<int> specRecords;
        for (const MvCxFColorValue& v : object.colorValues) {
            const int i = recordOf(v.specDescriptor);
            specRecords.Append(i);
            if (i >= 0)
                mSpecTable.AddColorType(i, v.values.GetColorType(), v.channelNames);
        }
        // Device values register with every ColorSpecification of the object's colour
        // values, else with that of the first device value.
        for (const MvCxFColorValue& v : object.deviceColorValues) {
            if (specRecords.IsEmpty())
                specRecords.Append(recordOf(v.specDescriptor));
            for (int i : specRecords)
                mSpecTable.AddColorType(i, v.values.GetColorType(), v.channelNames);
        }
        mObjects.Append(object);
        // Removing deletes the element, so e must not be used after this. Everything needed from
        // it is already in the object.
        mObjectCollectionNode->RemoveChild(e);
    }
}

bool MvCxFReader::SetPatchFieldsFromObject(const MvCxFObject& object, int patch)
{
    // Later steps overwrite earlier ones: attributes first, then a made-up id if none was given,
    // then physical attributes, and identity tags last. The result is true when a tag supplied the
    // sample id; LoadSpotInkData then keeps that id and does not make it unique.
    MvString name;
    for (int i = 0; i < object.attributes.names.GetSize(); ++i) {
        const MvString& key = object.attributes.names[i];
        int field = 14;
        if (key == "Id")
            field = MvPatchField::SampleId;
        else if (key == "Name")
            field = MvPatchField::SampleName;
        else if (key == "GUID")
            field = MvPatchField::Guid;
        else if (key == "ObjectType")
            field = MvPatchField::ObjectType;
        else if (key == "CreationDate")
            field = MvPatchField::CreationDate;
        if (key == "Name")
            name = object.attributes.values[i];
        // "Standard" is the type the writer gives a patch without one.
        if (field == MvPatchField::ObjectType && object.attributes.values[i] == kMvCxFStandardObjectType)
            continue;
        mChartInfo.SetPatchField(patch, field, object.attributes.values[i]);
    }
    // The id is built from the sample name when there is one, otherwise from the patch index, so
    // patch 7 becomes "Mv7".
    if (mChartInfo.GetPatchField(patch, MvPatchField::SampleId).IsEmpty()) {
        const MvString id = !mChartInfo.GetPatchField(patch, MvPatchField::SampleName).IsEmpty()
                                ? MvCxFBase::MakeValidName(name)
                                : MvString::Format("Mv%d", patch);
        mChartInfo.SetPatchField(patch, MvPatchField::SampleId, id);
    }
    // The keys are already patch field codes, including the shifted ones that ReadObject uses for
    // units, so they are passed on unchanged.
    for (int i = 0; i < object.physicalAttributes.keys.GetSize(); ++i)
        mChartInfo.SetPatchField(patch, object.physicalAttributes.keys[i], object.physicalAttributes.texts.GetAt(i, MvString()));
    // The CreationDate element where the attribute gives none.
    if (mChartInfo.GetPatchField(patch, MvPatchField::CreationDate).IsEmpty() && !object.creationDate.IsEmpty())
        mChartInfo.SetPatchField(patch, MvPatchField::CreationDate, object.creationDate);
    // The writer's identity tags restore the chart's sample id and name; they are no
    // tags of the object.
    MvDataBase tags = object.tags;
    bool chartId = false;
    for (const MvCxFFieldTag& kept : kMvCxFFieldTags) {
        for (int at = 0; at < tags.GetCount(); ++at) {
            if (tags.GetKeyAt(at) != kept.tag)
                continue;
            mChartInfo.SetPatchField(patch, kept.field, tags.GetValueAt(at));
            chartId = chartId || kept.field == MvPatchField::SampleId;
            // Only the first tag of each kept name is used. Removing it shifts the later
            // positions, so the inner loop stops here. tags is the method's own copy, and the
            // const object keeps its full set.
            tags.RemoveAt(at);
            break;
        }
    }
    // A lone "@Name" without text says nothing about the patch, so the ObjectTags field is not
    // written for it.
    if (tags.GetCount() == 1 && tags.GetKeyAt(0) == "@Name" && tags.GetValueAt(0).IsEmpty())
        tags.RemoveAll();
    if (tags.GetCount() > 0)
        mChartInfo.SetPatchField(patch, MvPatchField::ObjectTags, tags.ToString());
    if (object.recipe.GetCount() > 0)
        mChartInfo.SetPatchField(patch, MvPatchField::ColorRecipe, object.recipe.ToString());
    return chartId;
}
