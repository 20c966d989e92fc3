/*
 * Checks how a colour chart is read from and written to CGATS XML, in memory and through chart
 * files. The reading tests build a small document as a string, parse it into a holder, pass that
 * to ReadCGATSXML and look at the resulting keywords, patch fields and data sets. The writing
 * tests fill a chart, write it, parse the written text and compare the chart read back with the
 * first one. Refused input is checked by the code of the thrown MvError.
 */
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

#include "../MvXmlTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace {

// Passing the length keeps a zero character inside the text, which a conversion from the bare
// pointer would cut off.
std::string Std(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

// Returns the chart by value, so the document may end with the function. An MvError from
// ReadCGATSXML passes through to the test.
MvColorChart ReadXml(const std::string& text)
{
    MvTinyXMLWriter holder;
    holder.Parse(text.c_str());
    MvColorChart chart;
    chart.ReadCGATSXML(holder);
    return chart;
}

// A document with the given header children and data part.
std::string Doc(const std::string& root, const std::string& prefix, const std::string& header,
    const std::string& fields, const std::string& rows)
{
    // The prefix goes on the preamble and the three data section elements; standard, table and the
    // others stay bare. number_of_sets claims 10 in each document, while the tests pass one or two
    // rows, so a reader that believed the number would show it.
    return "<?xml version=\"1.0\"?><" + root + "><" + prefix + "preamble><standard>CGATS.17</standard>" +
           "<originator>me</originator><created date=\"2020-01-02\"/><custom>c</custom></" + prefix + "preamble><" +
           prefix + "data_section><" + prefix + "data_section_header>" + header + "</" + prefix +
           "data_section_header><" + prefix + "data_section_data><number_of_sets>10</number_of_sets><data_format>" +
           fields + "</data_format><table>" + rows + "</table></" + prefix + "data_section_data></" + prefix +
           "data_section></" + root + ">";
}

const std::string kLabFields =
    "<field_info pos=\"1\" name=\"SampleID\"/><field_info pos=\"2\" name=\"LAB_L\"/>"
    "<field_info pos=\"3\" name=\"LAB_A\"/><field_info pos=\"4\" name=\"LAB_B\"/>";
const std::string kLabFieldsReversed =
    "<field_info pos=\"1\" name=\"SampleID\"/><field_info pos=\"2\" name=\"LAB_B\"/>"
    "<field_info pos=\"3\" name=\"LAB_A\"/><field_info pos=\"4\" name=\"LAB_L\"/>";

}  // namespace

TEST(MvColorChartXML, ReadsPreambleHeaderAndData)
{
    // The number of a spot_id is one above its key index: number 1 becomes SPOT_ID/0, and an
    // element without a number ends up as SPOT_ID/-1. The keyword element yields three entries:
    // KEYWORD/0, its DataType and ROWS itself.
    const std::string header =
        "<keyword name=\"ROWS\" value=\"12\" data_type=\"int\"/><spot_id number=\"1\" color=\"Orange\"/>"
        "<spot_id color=\"X\"/><prod_date month=\"5\" year=\"2021\"/><instrumentation model=\"M\"/>"
        "<computational_parameter name=\"a\" parameter=\"b\" value=\"c\"/><comment>gone</comment>"
        "<measurement_source>D50</measurement_source>";
    const MvColorChart chart = ReadXml(Doc("iso28178", "iso28178.", header, kLabFields,
        "<tr><td>A1</td><td>50</td><td>1,5</td><td>-2</td></tr><tr><td>A2</td><td>60</td><td>3</td><td>4</td></tr>"));
    const MvColorChartInfo& info = chart.GetInfo();
    // NUMBER_OF_FIELDS is the four field_info elements, NUMBER_OF_SETS the two rows and not the 10
    // in the document.
    const struct {
        const char* key;
        const char* value;
    } expected[] = {{"CGATS.17", ""}, {"ORIGINATOR", "me"}, {"CREATED", "2020-01-02"}, {"custom", "c"},
        {"KEYWORD/0", "ROWS"}, {"KEYWORD/0/DataType", "int"}, {"ROWS", "12"}, {"SPOT_ID/0", "Orange"},
        {"SPOT_ID/-1", "X"}, {"PROD_DATE", "2021:05"}, {"INSTRUMENTATION", "M"},
        {"COMPUTATIONAL_PARAMETER/0", "a, b, c"}, {"MEASUREMENT_SOURCE", "D50"}, {"NUMBER_OF_FIELDS", "4"},
        {"NUMBER_OF_SETS", "2"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        // Needed beside the value check because CGATS.17 is expected to be empty, and an empty
        // value alone does not show that the key exists.
        EXPECT_TRUE(info.HasValue(e.key));
        EXPECT_EQ(Std(info.GetValue(e.key)), e.value);
    }
    // The comment element of the header leaves no keyword, unlike a COMMENT keyword written by a
    // chart, which the round trip below gets back.
    EXPECT_FALSE(info.HasValue("COMMENT"));
    ASSERT_EQ(chart.GetDataSetCount(), 1);
    // Rows are channels and columns are patches, so lab(2, 1) is the LAB_B cell of patch A2.
    const MvMatrix lab = chart.GetDataSet(0);
    EXPECT_EQ(lab.GetColorType(), MvColorType::Lab);
    ASSERT_EQ(lab.GetCols(), 2);
    EXPECT_DOUBLE_EQ(lab(1, 0), 1.5);  // decimal comma accepted
    EXPECT_DOUBLE_EQ(lab(2, 1), 4.0);
    EXPECT_EQ(Std(info.GetPatchField(1, MvPatchField::SampleId)), "A2");
}

TEST(MvColorChartXML, FieldsFillTheChannelTheyName)
{
    // The cells carry B = 3, A = 2 and L = 1 in that order. A reader that filled channels by
    // position would put 3 into L.
    const MvColorChart chart = ReadXml(Doc("iso28178", "iso28178.", "", kLabFieldsReversed,
        "<tr><td>A1</td><td>3</td><td>2</td><td>1</td></tr>"));
    const MvMatrix lab = chart.GetDataSet(0);
    EXPECT_DOUBLE_EQ(lab(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(lab(1, 0), 2.0);
    EXPECT_DOUBLE_EQ(lab(2, 0), 3.0);
}

TEST(MvColorChartXML, PrefixFallbacksAndUnknownPrefix)
{
    const MvColorChart cgats = ReadXml(Doc("cgats17.cgats", "cgats17.", "", kLabFields,
        "<tr><td>A1</td><td>1</td><td>2</td><td>3</td></tr>"));
    EXPECT_EQ(cgats.GetDataSetCount(), 1);
    // An unknown prefix is no error: the chart just stays empty, so a caller must look at the data
    // set count.
    const MvColorChart other = ReadXml(Doc("x", "other.", "", kLabFields, "<tr><td>A1</td><td>1</td><td>2</td><td>3</td></tr>"));
    EXPECT_EQ(other.GetDataSetCount(), 0);
    EXPECT_EQ(other.GetInfo().GetKeywordCount(), 0);
}

TEST(MvColorChartXML, BadDocumentsAreErrorsAndLeaveTheChart)
{
    MvTinyXMLWriter empty;
    MvColorChart chart;
    chart.GetInfo().SetValue("KEEP", "1");
    try {
        chart.ReadCGATSXML(empty);
        // Reached only when nothing was thrown. ADD_FAILURE records the failure and goes on.
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
    }
    MvTinyXMLWriter shortRow;
    // The row has two cells for four fields, while the preamble before it is good. This shows
    // whether a half-read document gets into the chart.
    shortRow.Parse(Doc("iso28178", "iso28178.", "", kLabFields, "<tr><td>A1</td><td>1</td></tr>").c_str());
    try {
        chart.ReadCGATSXML(shortRow);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::IndexError);
    }
    // Still just KEEP. Had ORIGINATOR or CREATED been stored before the short row was refused, the
    // count would be above 1.
    EXPECT_EQ(chart.GetInfo().GetKeywordCount(), 1);
    EXPECT_EQ(chart.GetDataSetCount(), 0);
}

TEST(MvColorChartXML, WrittenDocumentReadsBackAndIsWellFormed)
{
    MvMatrix lab(3, 2, MvColorType::Lab);
    lab.GetValueRef(0, 0) = 50.5;
    lab.GetValueRef(2, 1) = -3.25;
    MvMatrix cmyk(4, 2, MvColorType::CMYK);
    cmyk.GetValueRef(3, 1) = 100;
    MvColorChart chart;
    chart.AddDataSet(cmyk, 0);
    chart.AddDataSet(lab, 0);
    MvColorChartInfo& info = chart.GetInfo();
    info.SetValue("ORIGINATOR", "me & you");
    // One declared keyword takes three entries: its name, its data type under the same index, and
    // its value under its own name.
    info.SetValue("KEYWORD/0", "ROWS");
    info.SetValue("KEYWORD/0/DataType", "int");
    info.SetValue("ROWS", "12");
    info.SetValue("DATA_FORMAT_IDENTIFIER/0", "x");
    // A blank cannot stand in an XML element name, so this key needs the name attribute of a
    // keyword element.
    info.SetValue("My Key", "v");
    info.SetValue("COMMENT", "kept");
    info.SetValue("PROD_DATE", "2021:05");
    info.SetValue("SPOT_ID/0", "Orange");
    // Keys beginning with a dot stay out of the document. The search for the word private below
    // relies on no other entry containing it.
    info.SetValue(".private", "no");
    // A wrong count on purpose: the chart read back must show the 2 patches of the table instead.
    info.SetValue("NUMBER_OF_SETS", "99");
    info.SetPatchField(1, MvPatchField::SampleName, "second");  // only patch 1 has a name

    MvTinyXMLWriter holder;
    chart.WriteCGATSXML(holder);
    const MvString text = holder.ToString();
    EXPECT_TRUE(MvXmlLintAccepts(text));
    // Patch 0 has no name, and a null text pointer put through a formatter could show up as this
    // string.
    EXPECT_EQ(Std(text).find("(null)"), std::string::npos);
    EXPECT_EQ(Std(text).find("private"), std::string::npos);

    MvTinyXMLWriter back;
    back.Parse(text);
    MvColorChart read;
    read.ReadCGATSXML(back);
    ASSERT_EQ(read.GetDataSetCount(), 2);
    EXPECT_EQ(read.GetDataSet(0).GetColorType(), MvColorType::CMYK);
    EXPECT_DOUBLE_EQ(read.GetDataSet(0)(3, 1), 100.0);
    EXPECT_DOUBLE_EQ(read.GetDataSet(1)(0, 0), 50.5);
    EXPECT_DOUBLE_EQ(read.GetDataSet(1)(2, 1), -3.25);
    const MvColorChartInfo& r = read.GetInfo();
    // The 8 fields are four CMYK channels, three Lab channels and one sample name column.
    const struct {
        const char* key;
        const char* value;
    } expected[] = {{"ORIGINATOR", "me & you"}, {"ROWS", "12"}, {"DATA_FORMAT_IDENTIFIER/0", "x"}, {"My Key", "v"},
        {"COMMENT", "kept"}, {"PROD_DATE", "2021:05"}, {"SPOT_ID/0", "Orange"}, {"NUMBER_OF_SETS", "2"},
        {"NUMBER_OF_FIELDS", "8"}, {"ISO28178", ""}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(Std(r.GetValue(e.key, "absent")), e.value);
    }
    // The keyword and its data type stay together.
    bool found = false;
    // The index of the declaration is not assumed, so it is searched by its value; rfind with
    // position 0 is a prefix test. If KEYWORD/0 is found, the type is looked up as
    // KEYWORD/0/DataType.
    for (int i = 0; i < r.GetKeywordCount(); ++i) {
        const MvString key = r.GetKeywords().keys[i];
        if (Std(r.GetKeywords().values[i]) == "ROWS" && Std(key).rfind("KEYWORD/", 0) == 0) {
            found = true;
            EXPECT_EQ(Std(r.GetValue(key + "/DataType")), "int");
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Std(r.GetPatchField(1, MvPatchField::SampleName)), "second");
}

TEST(MvColorChartXML, WrittenDocumentKeepsEveryKeywordAndText)
{
    // Keywords of every form, texts with blanks that XML parsers condense, the text
    // columns of CGATS text and its other fields: read back as they were, and written again
    // as the same document.
    MvMatrix lab(3, 2, MvColorType::Lab);
    lab.GetValueRef(0, 1) = 42.125;
    MvColorChart chart;
    chart.AddDataSet(lab, 0);
    MvColorChartInfo& info = chart.GetInfo();
    const std::vector<std::pair<std::string, std::string>> keywords = {
        {"IT8.7/2", ""},                                         // a CGATS identifier line
        {"ORIGINATOR", "Manualy created for FOGRA strip #2 "},   // a trailing blank
        {"CREATED", "Mon Sep  7 08:33:21 2009"},                 // two blanks
        {"WEIGHTING_FUNCTION", "ILLUMINANT, D50; OBSERVER, 2 degree"},  // a name the header takes apart
        {"ChannelInfo0", "Orange,Lab,50 10 20"},                 // lower-case letters
        {"KEYWORD/0", "IT8/X"},                                  // declared, no element name
        {"IT8/X", "v  w"},
        {"COMMENT", "kept"},
        {"CTI3", ""},
    };
    for (const auto& [key, value] : keywords)
        info.SetValue(key.c_str(), value.c_str());
    info.SetPatchField(0, MvPatchField::SampleId, "1");
    info.SetPatchField(1, MvPatchField::SampleId, "2");
    // SampleName is set for patch 0 and SampleNo for patch 1, so the empty cells of a partly
    // filled column must come back empty.
    info.SetPatchField(0, MvPatchField::SampleName, "Patch  one");
    info.SetPatchField(1, MvPatchField::SampleNo, "7");
    info.SetPatchField(1, MvPatchField::SpotInkName, "Orange");
    // The key of other field k holds the column name, and the cells sit in patch field
    // kMvOtherFieldFirst + k.
    info.SetValue(MvColorChartInfo::OtherFieldKey(0), "RGB_I");
    info.SetValue(MvColorChartInfo::OtherFieldKey(1), "SPEC_355");
    info.SetPatchField(0, kMvOtherFieldFirst, "0.25");
    info.SetPatchField(1, kMvOtherFieldFirst + 1, " 3.5");

    MvTinyXMLWriter holder;
    chart.WriteCGATSXML(holder);
    const MvString text = holder.ToString();
    EXPECT_TRUE(MvXmlLintAccepts(text));
    MvTinyXMLWriter parsed;
    parsed.Parse(text);
    MvColorChart back;
    back.ReadCGATSXML(parsed);
    const MvColorChartInfo& r = back.GetInfo();
    for (const auto& [key, value] : keywords) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Std(r.GetValue(key.c_str(), "(absent)")), value);
    }
    for (int k = 0; k < 2; ++k) {
        const MvString key = MvColorChartInfo::OtherFieldKey(k);
        EXPECT_EQ(Std(r.GetValue(key)), Std(info.GetValue(key)));
    }
    for (int p = 0; p < 2; ++p)
        for (int field : {int(MvPatchField::SampleId), int(MvPatchField::SampleName), int(MvPatchField::SampleNo),
                 int(MvPatchField::SpotInkName), kMvOtherFieldFirst, kMvOtherFieldFirst + 1}) {
            SCOPED_TRACE(p * 1000 + field);
            EXPECT_EQ(Std(r.GetPatchField(p, field)), Std(info.GetPatchField(p, field)));
        }
    EXPECT_DOUBLE_EQ(back.GetDataSet(0)(0, 1), 42.125);
    // Nothing else came with it but the standard of the file, the counts of its table and
    // no second declaration of a declared keyword.
    for (int i = 0; i < r.GetKeywordCount(); ++i) {
        const MvString key = r.GetKeywords().keys[i];
        // A second declaration, say KEYWORD/1 for IT8/X, would be a key that info lacks and would
        // fail here.
        EXPECT_TRUE(info.HasValue(key) || key == "ISO28178" || key == "NUMBER_OF_FIELDS" || key == "NUMBER_OF_SETS")
            << key.c_str();
    }
    MvTinyXMLWriter again;
    back.WriteCGATSXML(again);
    // The standard and the counts gained by reading must not be written a second time as ordinary
    // keywords, or the two texts would differ.
    EXPECT_EQ(Std(again.ToString()), Std(text));

    // A keyword that only a keyword element can carry comes back declared.
    MvColorChart undeclared;
    undeclared.AddDataSet(lab, 0);
    undeclared.GetInfo().SetValue("My Key", "v");
    MvTinyXMLWriter written;
    undeclared.WriteCGATSXML(written);
    const MvColorChart declared = ReadXml(Std(written.ToString()));
    EXPECT_EQ(Std(declared.GetInfo().GetValue("My Key")), "v");
    EXPECT_EQ(Std(declared.GetInfo().GetValue("KEYWORD/0")), "My Key");
}

TEST(MvColorChartXML, ExtremeSpotIndexesWriteAndReadBack)
{
    // Found by fuzzing: the number of the largest index overflowed on writing.
    for (const char* key : {"SPOT_ID/2147483647", "SPOT_ID/-2147483648", "SPOT_ID/7"}) {
        SCOPED_TRACE(key);
        MvColorChart chart;
        chart.AddDataSet(MvMatrix(3, 1, MvColorType::Lab), 0);
        chart.GetInfo().SetValue(key, "Blue");
        MvTinyXMLWriter holder;
        chart.WriteCGATSXML(holder);
        MvTinyXMLWriter back;
        back.Parse(holder.ToString());
        MvColorChart read;
        read.ReadCGATSXML(back);
        EXPECT_EQ(Std(read.GetInfo().GetValue(key, "absent")), "Blue");
    }
}

TEST(MvColorChartXML, UnequalDataSetsAreRefused)
{
    MvColorChart chart;
    // One table row holds a patch of each set, so 5 and 3 patches cannot share a table.
    chart.AddDataSet(MvMatrix(3, 5, MvColorType::Lab), 0);
    chart.AddDataSet(MvMatrix(4, 3, MvColorType::CMYK), 0);
    MvTinyXMLWriter holder;
    try {
        chart.WriteCGATSXML(holder);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::DimMismatch);
    }
}

TEST(MvColorChartXML, XmlFilesGoThroughTheDispatch)
{
    MvTempDir dir;
    MvColorChart chart;
    chart.AddDataSet(MvMatrix(3, 2, MvColorType::Lab), 0);
    const MvFileSpec file(MvString(dir.File("c.xml").c_str()));
    chart.WriteFile(file);
    const MvColorChart read(file);
    ASSERT_EQ(read.GetDataSetCount(), 1);
    EXPECT_EQ(read.GetDataSet(0).GetCols(), 2);
    // The same document as text in a .txt file.
    MvWriteWholeFile(dir.File("c.txt"), MvReadWholeFile(dir.File("c.xml")));
    // The extension says nothing about XML here, so the reader has to recognise the content.
    const MvColorChart fromText(MvFileSpec(MvString(dir.File("c.txt").c_str())));
    EXPECT_EQ(fromText.GetDataSetCount(), 1);

    // Text without any markup is the wrong kind of file rather than a broken document, so the code
    // differs from the FormatErr of an empty holder.
    MvWriteWholeFile(dir.File("bad.xml"), "just text");
    try {
        MvColorChart bad(MvFileSpec(MvString(dir.File("bad.xml").c_str())));
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::WrongDataType);
        EXPECT_NE(Std(e.GetMessage()).find("bad.xml"), std::string::npos);
    }
}

// Deep nesting behind a processing instruction is refused by every chart kind that reads XML.
TEST(MvColorChartXML, DeepDocumentsAreRefusedByEveryKind)
{
    MvTempDir dir;
    // The 100000 elements are opened and never closed. A reader that recursed once per level could
    // run out of stack, so the refusal has to come before such a walk.
    const std::string text = "<?xml version=\"1.0\"?><?x>" + MvRepeatText("<a>", 100000);
    for (const char* name : {"deep.xml", "deep.cxf", "deep.txt"}) {
        SCOPED_TRACE(name);
        MvWriteWholeFile(dir.File(name), text);
        MvColorChart chart;
        try {
            chart.ReadFile(MvFileSpec(MvString(dir.File(name).c_str())));
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
        }
    }
}
