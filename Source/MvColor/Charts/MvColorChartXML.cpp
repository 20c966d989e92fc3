// CGATS-XML (ISO 28178) documents: reading into a chart and writing a chart, both over
// an XML document holder.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <tinyxml.h>
#include <unordered_map>
#include <unordered_set>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

namespace {

// Namespace URIs the writer declares; the reader ignores namespaces.
constexpr const char* kSchemaInstanceUri = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kIso28178Uri = "http://www.iso.org/iso28178/1.0";

// The colour types a field name is looked up in, in this order: the first type with a
// channel of that field name wins.
constexpr int32_t kFieldTypes[] = {MvColorType::Reflectance, MvColorType::Emission, MvColorType::Transmission,
    MvColorType::Kelvin, MvColorType::XYZ, MvColorType::Lab, MvColorType::LCh, MvColorType::Luv, MvColorType::Yxy,
    MvColorType::JCh, MvColorType::Jab, MvColorType::RGB, MvColorType::HSV, MvColorType::HLS, MvColorType::CMY,
    MvColorType::CMYK, MvColorType::Gray, MV_FOURCC('1', 'C', 'L', 'R'), MV_FOURCC('2', 'C', 'L', 'R'),
    MV_FOURCC('3', 'C', 'L', 'R'), MV_FOURCC('4', 'C', 'L', 'R'), MV_FOURCC('5', 'C', 'L', 'R'),
    MV_FOURCC('6', 'C', 'L', 'R'), MV_FOURCC('7', 'C', 'L', 'R'), MV_FOURCC('8', 'C', 'L', 'R'),
    MV_FOURCC('9', 'C', 'L', 'R'), MV_FOURCC('A', 'C', 'L', 'R'), MV_FOURCC('B', 'C', 'L', 'R'),
    MV_FOURCC('C', 'C', 'L', 'R'), MV_FOURCC('D', 'C', 'L', 'R'), MV_FOURCC('E', 'C', 'L', 'R'),
    MV_FOURCC('F', 'C', 'L', 'R'), MvColorType::Lcs, MvColorType::Lcsh, MvColorType::Density, MvColorType::LabX};

struct FieldChannel {
    int32_t colorType;
    int channel;
};

// Upper-cased field name -> the channel it names; built once.
const std::unordered_map<std::string, FieldChannel>& FieldChannels()
{
    static const std::unordered_map<std::string, FieldChannel> table = [] {
        std::unordered_map<std::string, FieldChannel> t;
        for (int32_t type : kFieldTypes) {
            const int n = MvColors::GetDimension(type);
            for (int c = 0; c < n; ++c)
                t.emplace(std::string(MvColors::GetFieldName(type, c, 0).ToUpper().c_str()), FieldChannel{type, c});
        }
        return t;
    }();
    return table;
}

const char* const kIsoNames[] = {"originator", "file_descriptor", "created", "instrumentation", "measurement_source",
    "measurement_geometry", "polarization", "print_conditions", "sample_backing", "filter", "weighting_function",
    "computational_parameter", "manufacturer", "material", "target_type", "colorant", "prod_date", "serial",
    "processcolor_id", "spot_id", "copyright", "keyword", "data_format_identifier", "table_descriptor", "table_name"};

// Header element names the reader takes apart: a keyword of such a name is written as
// a keyword element so that it reads back unchanged.
const char* const kSpecialHeaderNames[] = {"keyword", "data_format_identifier", "spot_id", "processcolor_id",
    "computational_parameter", "weighting_function", "prod_date", "comment", "instrumentation"};

// Spot colours are numbered from 1 in the file and indexed from 0 in the keys, whose
// indexes are ints: numbers are taken in the range that maps onto them, and the step
// between the two is made in 64 bits, so the extreme ones neither overflow nor move.
int SpotIndexOfNumber(const MvString& number)
{
    return int(std::clamp<int64_t>(number.ToInt64(), int64_t(INT32_MIN) + 1, int64_t(INT32_MAX) + 1) - 1);
}
int64_t SpotNumberOfKey(const MvString& key)
{
    const int slash = key.ReverseFind('/');
    return (slash < 0 ? 0 : int64_t(key.Mid(slash + 1).ToInt())) + 1;
}

bool IsSpecialHeaderName(const MvString& name)
{
    for (const char* special : kSpecialHeaderNames)
        if (name == special)
            return true;
    return false;
}

// An element name the reader turns back into the same keyword: upper-case ASCII letters,
// digits, '_', '.' and '-', starting with a letter or '_', and no "XML" start.
bool WritableAsElement(const MvString& key)
{
    const char* p = key.c_str();
    if (!((*p >= 'A' && *p <= 'Z') || *p == '_') || std::strncmp(p, "XML", 3) == 0)
        return false;
    for (; *p; ++p)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_' || *p == '.' || *p == '-'))
            return false;
    return !IsSpecialHeaderName(key.ToLower());
}

// A key the preamble reader gives back as it is: an XML name (ASCII letters, digits, '_',
// '.' and '-', starting with a letter or '_', no "xml" start) other than the two the
// preamble reads in its own way, and upper-case where the reader upper-cases it.
bool WritableInPreamble(const MvString& key)
{
    const char* p = key.c_str();
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!(letter(*p) || *p == '_') || key.Mid(0, 3).CompareNoCase("xml") == 0)
        return false;
    for (; *p; ++p)
        if (!(letter(*p) || (*p >= '0' && *p <= '9') || *p == '_' || *p == '.' || *p == '-'))
            return false;
    if (key == "standard" || key == "created")
        return false;
    return !IsISO28178ElementName(key) || key == key.ToUpper();
}

// "KEYWORD/" followed by decimal digits only.
bool IsKeywordIndexKey(const MvString& key)
{
    if (std::strncmp(key.c_str(), "KEYWORD/", 8) != 0 || key.GetLength() == 8)
        return false;
    for (const char* p = key.c_str() + 8; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// "KEYWORD/<n>/DataType".
bool IsKeywordDataTypeKey(const MvString& key)
{
    const int n = key.GetLength() - 9;
    return n > 0 && key.Mid(n) == "/DataType" && IsKeywordIndexKey(key.Mid(0, n));
}

// The channels written of a data set: those its colour type names.
int WrittenChannels(const MvMatrix& m) { return std::min(m.GetRows(), MvColors::GetDimension(m.GetColorType())); }

// C-locale number of a cell; a decimal comma and the other forms ToDouble reads go the
// slower way.
double CellValue(const char* text)
{
    double value = 0.0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && ptr == end)
        return value;
    return MvString(text).ToDouble();
}

// The child elements of parent, in order.
MvArray<TiXmlElement*> ChildElements(TiXmlElement* parent)
{
    MvArray<TiXmlElement*> out;
    for (TiXmlElement* e = MvTinyXMLWriter::FirstChildElement(parent); e; e = e->NextSiblingElement())
        out.Append(e);
    return out;
}

// The text columns, in column order: those of ISO 28178, then the sample number and the
// spot-ink fields that CGATS text keeps as columns too.
constexpr int kTextColumnFields[] = {MvPatchField::SampleId, MvPatchField::SampleName, MvPatchField::SampleLoc, 14, 15,
    MvPatchField::SampleNo, MvPatchField::SpotInkName, MvPatchField::SpotInkTintLevel, MvPatchField::SpotInkBackground};
constexpr const char* kTextColumnNames[] = {
    "SAMPLE_ID", "SAMPLE_NAME", "SAMPLE_LOC", "STRING", "STRING", "SAMPLE_NO", "SpotInkName", "SpotInkTintLevel",
    "SpotInkBackground"};

// A field of the data section: a text column (patch field code) or a colour channel.
struct FieldTarget {
    int patchField = -1;
    int dataSet = -1;  // index into the document's new data sets
    int channel = 0;
};

void ReadHeaderElement(MvColorChart& chart, TiXmlElement* e, int& keywordCount, int& parameterCount)
{
    using W = MvTinyXMLWriter;
    const MvString name = e->Value();
    const auto attr = [e](const char* a) { return W::GetAttribute(e, a); };
    if (name == "instrumentation") {
        MvString text = W::GetText(e);
        if (text.IsEmpty()) {
            // The parts that are there, so no "(null)" or empty parts appear.
            for (const char* part : {"manufacturer", "model", "serial_number"}) {
                const MvString v = attr(part);
                if (v.IsEmpty())
                    continue;
                if (!text.IsEmpty())
                    text += ", ";
                text += v;
            }
        }
        chart.SetValue("INSTRUMENTATION", text);
    } else if (name == "keyword") {
        MvString keyName = attr("name");
        if (keyName.IsEmpty())
            keyName = W::GetText(e);
        const MvString index = MvString::Format("KEYWORD/%d", keywordCount++);
        chart.SetValue(index, keyName);
        const MvString dataType = attr("data_type");
        if (!dataType.IsEmpty())
            chart.SetValue(index + "/DataType", dataType);
        const MvString value = attr("value");
        if (!value.IsEmpty())
            chart.SetValue(keyName, value);
    } else if (name == "data_format_identifier") {
        chart.SetValue("DATA_FORMAT_IDENTIFIER/0", attr("name"));
    } else if (name == "spot_id") {
        chart.SetValue(MvString::Format("SPOT_ID/%d", SpotIndexOfNumber(attr("number"))), attr("color"));
    } else if (name == "processcolor_id") {
        chart.SetValue(MvString::Format("SPOT_ID/%d", SpotIndexOfNumber(attr("color_number"))), attr("color"));
    } else if (name == "computational_parameter") {
        chart.SetValue(MvString::Format("COMPUTATIONAL_PARAMETER/%d", parameterCount++),
            MvString::Format("%s, %s, %s", attr("name").c_str(), attr("parameter").c_str(), attr("value").c_str()));
    } else if (name == "weighting_function") {
        chart.SetValue("WEIGHTING_FUNCTION/0", MvString::Format("%s, %s", attr("name").c_str(), attr("value").c_str()));
    } else if (name == "prod_date") {
        const MvString year = attr("year");
        const MvString month = attr("month");
        // The month as a two-digit number.
        if (!year.IsEmpty() || !month.IsEmpty())
            chart.SetValue("PROD_DATE", MvString::Format("%s:%02d", year.c_str(), month.ToInt()));
    } else if (name != "comment") {
        chart.SetValue(name.ToUpper(), W::GetText(e));
    }
}

}  // namespace

bool IsISO28178ElementName(const MvString& name)
{
    const MvString lower = name.ToLower();
    for (const char* iso : kIsoNames)
        if (lower == iso)
            return true;
    return false;
}

void MvColorChart::ReadCGATSXML(MvTinyXMLWriter& holder)
{
    using W = MvTinyXMLWriter;
    TiXmlElement* root = holder.GetRootElement();
    if (!root)
        MV_RAISE(FormatErr, "the XML document has no root element");
    // Read into a copy: the chart changes only when the whole document was read.
    MvColorChart work;
    work.mInfo = mInfo;
    work.mInfo.GetPatchFields().MakeUnique();

    MvString prefix = MvString(root->Value()) + ".";
    TiXmlElement* preamble = holder.FindElement(root, prefix + "preamble", false);
    for (const char* fallback : {"cgats17.", "iso28178."}) {
        if (preamble)
            break;
        prefix = fallback;
        preamble = holder.FindElement(root, prefix + "preamble", false);
    }
    for (TiXmlElement* e = W::FirstChildElement(preamble); e; e = e->NextSiblingElement()) {
        const MvString name = e->Value();
        if (name == "standard")
            work.SetValue(W::GetText(e), MvString());
        else if (name == "created") {
            // The date attribute, else the element's text (the form the writer uses).
            const MvString date = W::GetAttribute(e, "date");
            work.SetValue("CREATED", date.IsEmpty() ? W::GetText(e) : date);
        }
        else
            work.SetValue(IsISO28178ElementName(name) ? name.ToUpper() : name, W::GetText(e));
    }

    MvArray<MvMatrix> newSets;
    TiXmlElement* section = holder.FindElement(root, prefix + "data_section", false);
    TiXmlElement* data = nullptr;
    if (section) {
        int keywordCount = 0;
        int parameterCount = 0;
        TiXmlElement* header = holder.FindElement(section, prefix + "data_section_header", false);
        for (TiXmlElement* e = W::FirstChildElement(header); e; e = e->NextSiblingElement())
            ReadHeaderElement(work, e, keywordCount, parameterCount);
        data = holder.FindElement(section, prefix + "data_section_data", false);
    }
    if (data) {
        for (const char* count : {"number_of_fields", "number_of_sets"})
            if (TiXmlElement* e = data->FirstChildElement(count))
                work.SetValue(MvString(count).ToUpper(), W::GetText(e));
        TiXmlElement* table = data->FirstChildElement("table");
        if (table) {
            const MvArray<TiXmlElement*> fields = ChildElements(data->FirstChildElement("data_format"));
            const MvArray<TiXmlElement*> rows = ChildElements(table);
            const int fieldCount = fields.GetSize();
            const int setCount = rows.GetSize();
            if (work.mInfo.GetValue("NUMBER_OF_FIELDS", "-1").ToInt() != fieldCount)
                work.SetValue("NUMBER_OF_FIELDS", MvString().SetInt(fieldCount));
            if (work.mInfo.GetValue("NUMBER_OF_SETS", "-1").ToInt() != setCount)
                work.SetValue("NUMBER_OF_SETS", MvString().SetInt(setCount));

            // Where each field goes: by the channel its name names, so fields in any
            // order fill the right rows. Fields of no channel keep their texts as other
            // fields, as the CGATS text reader keeps them.
            MvArray<FieldTarget> targets(fieldCount, FieldTarget{});
            int strings = 0;
            int otherField = 0;
            while (work.mInfo.HasValue(MvColorChartInfo::OtherFieldKey(otherField)))
                ++otherField;
            for (int i = 0; i < fieldCount; ++i) {
                MvString name = W::GetAttribute(fields[i], "name");
                if (name.IsEmpty())
                    name = W::GetText(fields[i]);
                if (name == "SampleID")
                    name = "SAMPLE_ID";
                else if (name == "SampleName")
                    name = "SAMPLE_NAME";
                FieldTarget& t = targets[i];
                if (name == "STRING") {
                    if (strings < 2)
                        t.patchField = 14 + strings++;
                } else {
                    for (size_t c = 0; c < std::size(kTextColumnFields) && t.patchField < 0; ++c)
                        if (name == kTextColumnNames[c])
                            t.patchField = kTextColumnFields[c];
                }
                if (t.patchField >= 0)
                    continue;
                const auto found = FieldChannels().find(std::string(name.ToUpper().c_str()));
                if (found == FieldChannels().end()) {
                    if (otherField < kMvMaxOtherFields) {
                        work.mInfo.SetValue(MvColorChartInfo::OtherFieldKey(otherField), name);
                        t.patchField = kMvOtherFieldFirst + otherField++;
                    }
                    continue;
                }
                const int32_t type = found->second.colorType;
                int set = 0;
                while (set < newSets.GetSize() && newSets[set].GetColorType() != type)
                    ++set;
                if (set == newSets.GetSize())
                    newSets.Append(MvMatrix(MvColors::GetDimension(type), setCount, type));
                t.dataSet = set;
                t.channel = found->second.channel;
            }

            for (int j = 0; j < setCount; ++j) {
                MvArray<TiXmlElement*> cells;
                TiXmlElement* first = rows[j]->FirstChildElement("td");
                for (TiXmlElement* e = first; e; e = e->NextSiblingElement())
                    cells.Append(e);
                for (int i = 0; i < fieldCount; ++i) {
                    const FieldTarget& t = targets[i];
                    if (t.patchField < 0 && t.dataSet < 0)
                        continue;
                    if (i >= cells.GetSize())
                        MV_RAISE(IndexError, MvString::Format("CGATS-XML set %d has %d values for %d fields", j + 1,
                            cells.GetSize(), fieldCount));
                    const char* text = cells[i]->GetText();
                    if (t.patchField >= 0)
                        work.mInfo.SetPatchField(j, t.patchField, text ? text : "");
                    else
                        newSets[t.dataSet].GetValueRef(t.channel, j) = text ? CellValue(text) : 0.0;
                }
            }
        }
    }
    mInfo = work.mInfo;
    for (int k = 0; k < newSets.GetSize(); ++k)
        mDataSets.Append(newSets[k]);
}

void MvColorChart::WriteCGATSXML(MvTinyXMLWriter& holder) const
{
    using W = MvTinyXMLWriter;
    int count = 0;
    for (int k = 0; k < mDataSets.GetSize(); ++k) {
        if (k > 0 && mDataSets[k].GetCols() != count)
            MV_RAISE(DimMismatch, MvString::Format("data sets of %d and %d patches in one CGATS-XML file", count,
                mDataSets[k].GetCols()));
        count = mDataSets[k].GetCols();
    }

    holder.AddDeclaration("1.0", "UTF-8", MvString());
    TiXmlElement* root = holder.CreateRootElement("iso28178");
    W::SetAttribute("std_version", "1.0", root);
    W::SetAttribute("schema_version", "1.0", root);
    W::SetAttribute("xmlns:xsi", kSchemaInstanceUri, root);
    W::SetAttribute("xmlns:iso28178", kIso28178Uri, root);

    TiXmlElement* preamble = W::AddElement("iso28178.preamble", root);
    W::AddTextElement("standard", "ISO28178", preamble);
    for (const char* key : {"ORIGINATOR", "FILE_DESCRIPTOR", "CREATED"}) {
        const MvString value = mInfo.GetValue(key);
        if (!value.IsEmpty())
            W::AddTextElement(MvString(key).ToLower(), value, preamble);
    }

    TiXmlElement* section = W::AddElement("iso28178.data_section", root);
    TiXmlElement* header = W::AddElement("iso28178.data_section_header", section);
    const MvDictionary<MvString>& keywords = mInfo.GetKeywords();
    static const char* const kNotWritten[] = {"CREATED", "FILE_DESCRIPTOR", "ORIGINATOR", "CGATS.17", "ISO28178",
        "ISOS28178", "IS12642", "NUMBER_OF_FIELDS", "NUMBER_OF_SETS"};
    // A keyword that only a keyword element can carry is written with its declaration
    // when it has one, so that it reads back declared once.
    const auto onlyAsKeywordElement = [](const MvString& key) {
        return !WritableAsElement(key) && !WritableInPreamble(key) && !IsKeywordIndexKey(key) &&
               !IsKeywordDataTypeKey(key) && key.Find("SPOT_ID") < 0 && key != "INSTRUMENTATION";
    };
    const auto notWritten = [](const MvString& key) {
        bool skip = key.c_str()[0] == '.';
        for (const char* name : kNotWritten)
            skip = skip || key == name;
        return skip;
    };
    std::unordered_set<std::string> withDeclaration;
    for (int i = 0; i < keywords.keys.GetSize(); ++i) {
        const MvString& name = keywords.values[i];
        if (IsKeywordIndexKey(keywords.keys[i]) && onlyAsKeywordElement(name) && !notWritten(name) &&
            !mInfo.GetValue(name).IsEmpty())
            withDeclaration.insert(name.c_str());
    }
    for (int i = 0; i < keywords.keys.GetSize(); ++i) {
        const MvString& key = keywords.keys[i];
        const MvString& value = keywords.values[i];
        if (notWritten(key))
            continue;
        if (IsKeywordIndexKey(key)) {
            // The keyword's name with its data type, read back as the same two entries.
            TiXmlElement* e = W::AddElement("keyword", header);
            W::SetAttribute("name", value, e);
            if (withDeclaration.count(value.c_str()))
                W::SetAttribute("value", mInfo.GetValue(value), e);
            const MvString dataType = mInfo.GetValue(key + "/DataType");
            if (!dataType.IsEmpty())
                W::SetAttribute("data_type", dataType, e);
        } else if (IsKeywordDataTypeKey(key)) {
            continue;  // written with its keyword
        } else if (key.Find("SPOT_ID") >= 0) {
            TiXmlElement* e = W::AddElement("spot_id", header);
            W::SetAttribute("number", MvString::Format("%lld", (long long)SpotNumberOfKey(key)), e);
            W::SetAttribute("color", value, e);
        } else if (key == "PROD_DATE" && value.Find(':') > 0) {
            const int colon = value.Find(':');
            TiXmlElement* e = W::AddElement("prod_date", header);
            W::SetAttribute("year", value.Mid(0, colon), e);
            W::SetAttribute("month", value.Mid(colon + 1), e);
        } else if (key == "INSTRUMENTATION" || WritableAsElement(key)) {
            W::AddTextElement(key.ToLower(), value, header);
        } else if (WritableInPreamble(key)) {
            // Names the header takes apart (WEIGHTING_FUNCTION) or would upper-case: the
            // preamble gives them back as they are.
            W::AddTextElement(IsISO28178ElementName(key) ? key.ToLower() : key, value, preamble);
        } else if (withDeclaration.count(key.c_str())) {
            continue;  // written with its declaration
        } else if (value.IsEmpty()) {
            // A name alone, as the identifier line of CGATS text gives it: the preamble's
            // standard element reads back as a name with an empty value.
            W::AddTextElement("standard", key, preamble);
        } else {
            // Indexed keys, blanks: no element name reads back as the key, so name and
            // value go into attributes, which read back declared.
            TiXmlElement* e = W::AddElement("keyword", header);
            W::SetAttribute("name", key, e);
            W::SetAttribute("value", value, e);
        }
    }

    TiXmlElement* data = W::AddElement("iso28178.data_section_data", section);
    // The columns of texts: those of the table above that a patch holds, then the other
    // fields of the CGATS text reader under their own names.
    MvArray<int> textFields;
    MvArray<MvString> textNames;
    const auto held = [this](int field) {
        for (int p = 0; p < mInfo.GetPatchCount(); ++p)
            if (!mInfo.GetPatchField(p, field).IsEmpty())
                return true;
        return false;
    };
    for (size_t c = 0; c < std::size(kTextColumnFields); ++c) {
        if (held(kTextColumnFields[c])) {
            textFields.Append(kTextColumnFields[c]);
            textNames.Append(kTextColumnNames[c]);
        }
    }
    for (int k = 0; k < kMvMaxOtherFields; ++k) {
        const MvString name = mInfo.GetValue(MvColorChartInfo::OtherFieldKey(k));
        if (name.IsEmpty())
            break;
        if (held(kMvOtherFieldFirst + k)) {
            textFields.Append(kMvOtherFieldFirst + k);
            textNames.Append(name);
        }
    }
    int fieldCount = textFields.GetSize();
    for (int k = 0; k < mDataSets.GetSize(); ++k)
        fieldCount += WrittenChannels(mDataSets[k]);
    W::AddTextElement("number_of_fields", MvString().SetInt(fieldCount), data);
    TiXmlElement* format = W::AddElement("data_format", data);
    int pos = 0;
    const auto addField = [&](const MvString& name) {
        TiXmlElement* e = W::AddElement("field_info", format);
        W::SetAttribute("pos", MvString().SetInt(++pos), e);
        W::SetAttribute("name", name, e);
    };
    for (const MvString& name : textNames)
        addField(name);
    for (int k = 0; k < mDataSets.GetSize(); ++k) {
        const int type = mDataSets[k].GetColorType();
        for (int ch = 0; ch < WrittenChannels(mDataSets[k]); ++ch)
            addField(MvColors::GetFieldName(type, ch, 0).ToUpper());
    }
    W::AddTextElement("number_of_sets", MvString().SetInt(count), data);
    TiXmlElement* table = W::AddElement("table", data);
    for (int p = 0; p < count; ++p) {
        TiXmlElement* row = W::AddElement("tr", table);
        for (int field : textFields)
            W::AddTextElement("td", mInfo.GetPatchField(p, field), row);
        for (int k = 0; k < mDataSets.GetSize(); ++k) {
            const MvMatrix& m = mDataSets[k];
            for (int ch = 0; ch < WrittenChannels(m); ++ch)
                W::AddTextElement("td", MvString::Format("%f", m(ch, p)), row);
        }
    }
}
