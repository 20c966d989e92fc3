/*
 * Exercises the CxF writer from three sides: what it derives from a chart (records,
 * specifications, element names), the document it builds, and the charts the reader gets back from
 * its files. A typical test fills a small chart through the helpers below, hands it to a writer
 * and compares the text, the parsed tree or the chart read back. The clock and the element failure
 * hook are shared by the whole process, so each is installed inside a test and taken out by a
 * destructor. Where the text must be reproducible, the clock is fixed before anything is built.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCxFTestSupport.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "MvTools/MvDate.h"

namespace {

// Copies by pointer and length rather than up to the first zero byte, so two strings that differ
// after an embedded zero still compare as different. The std::string result also gives readable
// output when an expectation fails.
std::string Std(const MvString& s)
{
    return std::string(s.c_str(), size_t(s.GetLength()));
}

// Month and day have different values, as do hour, minute and second, so a swapped field shows up
// in the text: this date is written as 2024-05-31T14:07:09.
MvDate FixedDate()
{
    return MvDate(2024, 5, 31, 14, 7, 9);
}

// Fixes the writer's clock while it lives.
struct FixedClock {
    // The hook is global, so two of these must not overlap: the first to be destroyed would remove
    // the hook for the other as well.
    FixedClock() { SetLocalDateHook(&FixedDate); }
    // Runs also when a fatal assertion leaves the test early, so later tests don't inherit the
    // fixed date.
    ~FixedClock() { SetLocalDateHook(nullptr); }
};

// Each inner list is one patch and becomes one column; its entries are the channels. {{50, 0, 0},
// {60, 0, 0}} with type Lab gives 3 rows by 2 columns. The row count comes from the first list
// alone, so there must be at least one list and the others must have the same length.
MvMatrix Matrix(int type, std::vector<std::vector<double>> columns)
{
    MvMatrix m(int(columns[0].size()), int(columns.size()), type);
    for (size_t c = 0; c < columns.size(); ++c) {
        MvVector v(int(columns[c].size()), type);
        for (size_t r = 0; r < columns[c].size(); ++r)
            v[int(r)] = columns[c][r];
        m.SetColumn(int(c), v);
    }
    return m;
}

// Calls BuildDocument every time, so calling this twice on one writer tests a rebuild and not just
// a second serialisation. The byte-for-byte test relies on that.
MvString Built(MvCxFWriter& writer)
{
    writer.BuildDocument();
    return writer.GetDocument().ToString();
}

// The document of a writer, parsed again for element lookups.
struct Doc {
    // Owns the parsed tree. Element pointers taken from At, or reached from them, are valid only
    // while this object lives, so tests keep it as a local beside the pointers.
    MvTinyXMLWriter holder;
    // Going through the text means that the lookups see what a reader of the file would see, with
    // escaping applied and undone, not the nodes the writer holds in memory.
    explicit Doc(MvCxFWriter& writer) { holder.Parse(Built(writer)); }
    // Paths start below the root and leave out the namespace prefix, as in
    // "Resources/ObjectCollection". TinyXML's own FirstChildElement compares the full name, so
    // calls on the returned elements need "cc:" in front.
    TiXmlElement* At(const char* path)
    {
        return MvTinyXMLWriter::FindElementByPath(holder.GetRootElement(), path);
    }
};

// A null element gives a marker text instead of a crash, so lookups can be nested and a missing
// element appears as a failed comparison. To check that an attribute is absent, the tests ask
// TinyXML's Attribute for nullptr instead.
std::string Attr(const TiXmlElement* e, const char* name)
{
    return e ? Std(MvTinyXMLWriter::GetAttribute(e, name)) : "(no element)";
}
std::string Text(const TiXmlElement* e)
{
    return e ? Std(MvTinyXMLWriter::GetText(e)) : "(no element)";
}

// Tests that the file is well-formed XML; no schema is given, so the CxF structure itself is not
// checked. The xmllint program must be on the search path: without it the shell returns a non-zero
// status and the result is false, just as for a broken file.
bool XmllintAccepts(const std::string& path)
{
    const std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace

// The sets go in as CMYK, Lab, Reflectance and must come out in the opposite order, so neither
// insertion order nor a missing sort can pass by chance.
TEST(MvCxFWriter, RecordsPutMeasurementsFirst)
{
    MvColorChart chart;
    chart.AddDataSet(Matrix(MvColorType::CMYK, {{0, 0, 0, 0}}), 0);
    chart.AddDataSet(Matrix(MvColorType::Lab, {{50, 0, 0}, {60, 0, 0}}), 0);
    chart.AddDataSet(Matrix(MvColorType::Reflectance, {std::vector<double>(36, 0.5)}), 0);
    MvCxFWriter writer(chart);
    // Three sets of different types share one record. The assertion is fatal because the next line
    // indexes element 0.
    ASSERT_EQ(writer.GetRecords().GetSize(), 1);
    const MvArray<MvMatrix>& sets = writer.GetRecords()[0].dataSets;
    ASSERT_EQ(sets.GetSize(), 3);
    EXPECT_EQ(sets[0].GetColorType(), int(MvColorType::Reflectance));
    EXPECT_EQ(sets[1].GetColorType(), int(MvColorType::Lab));
    EXPECT_EQ(sets[2].GetColorType(), int(MvColorType::CMYK));
    // The Lab set has two patches and the other two have one each, so the object count follows the
    // longest set, not the first set or the sum of four.
    EXPECT_EQ(writer.GetObjectCount(), 2);
    EXPECT_EQ(MvCxFWriter(MvColorChart()).GetObjectCount(), 0);
}

// Maps chart keywords to specification values, one small chart per row. The rows also pin the
// defaults: a weighting function that names only an observer gets D50 as illuminant, and one that
// names only an illuminant keyword without a value gets D50 too.
TEST(MvCxFWriter, SpecificationsFromKeywords)
{
    // Matching differs by keyword, and the rows fix where. The source "A" selects illuminant A
    // with Id M0, while "a" is an unknown source and gives Custom; yet "Illumination=d65" is
    // accepted in lower case and written as D65. An observer angle outside the named ones, such as
    // 15, becomes Custom_CMF and keeps its number in an Angle entry.
    const struct {
        const char* what;
        std::vector<std::pair<int, const char*>> keywords;
        std::vector<std::pair<const char*, const char*>> expected; // key path, value ("" = absent)
    } cases[] = {
        // A chart that names no conditions gets none: no 45/0, no incandescent source.
        {"nothing", {},
            {{"Id", "M0"}, {"TristimulusSpec", ""},
                {"MeasurementSpec/MeasurementType", "Colorimetric_Reflectance"},
                {"MeasurementSpec/GeometryChoice/SingleAngle", ""},
                {"MeasurementSpec/GeometryChoice/UnknownGeometry", "Unknown"},
                {"MeasurementSpec/Device", ""}}},
        {"not polarised", {{MvChartKey::Polarization, "none"}},
            {{"MeasurementSpec/Device/DevicePolarization", "false"}}},
        {"D65 and 10 degree", {{MvChartKey::WeightingFunction, "ILLUMINANT, D65; OBSERVER, 10 degree"}},
            {{"TristimulusSpec/Illuminant", "D65"}, {"TristimulusSpec/Observer", "10_Degree"},
                {"TristimulusSpec/Method", "unknown"}}},
        {"observer as a number", {{MvChartKey::WeightingFunction, "OBSERVER, 10 degree 2012"}},
            {{"TristimulusSpec/Observer", "10_Degree"}, {"TristimulusSpec/Illuminant", "D50"}}},
        // As the CxF reader gives the keyword back: the observer by its CxF name.
        {"CxF's observer names", {{MvChartKey::WeightingFunction, "ILLUMINANT, D65; 10_Degree"}},
            {{"TristimulusSpec/Illuminant", "D65"}, {"TristimulusSpec/Observer", "10_Degree"}}},
        {"CxF's custom observer", {{MvChartKey::WeightingFunction, "Custom_CMF"}},
            {{"TristimulusSpec/Observer", "Custom_CMF"}, {"TristimulusSpec/Illuminant", "D50"}}},
        {"F11", {{MvChartKey::WeightingFunction, "ILLUMINANT, F11"}},
            {{"TristimulusSpec/Illuminant", "F11"}}},
        {"illuminant alone", {{MvChartKey::WeightingFunction, "ILLUMINANT"}},
            {{"TristimulusSpec/Illuminant", "D50"}}},
        {"M1", {{MvChartKey::MeasurementSource, "M1"}},
            {{"Id", "M1"}, {"MeasurementSpec/Device/DeviceIllumination", "M1_Daylight"}}},
        {"A", {{MvChartKey::MeasurementSource, "A"}},
            {{"Id", "M0"}, {"TristimulusSpec/Illuminant", "A"}, {"TristimulusSpec/Observer", "Custom_CMF"}}},
        {"a", {{MvChartKey::MeasurementSource, "a"}}, {{"Id", "Custom"}}},
        {"illumination and angle",
            {{MvChartKey::MeasurementSource, "Illumination=d65\tObserverAngle=10 deg"}},
            {{"TristimulusSpec/Illuminant", "D65"}, {"TristimulusSpec/Observer", "10_Degree"},
                {"Id", "Custom"}, {"MeasurementSpec/Device/DeviceIllumination", "M0_Incandescent"}}},
        {"target", {{MvChartKey::MeasurementSource, "Target"}},
            {{"Id", "Target"}, {"MeasurementSpec/Device/DeviceIllumination", ""}}},
        {"target polarised", {{MvChartKey::MeasurementSource, "Target"}, {MvChartKey::Polarization, "1"}},
            {{"Id", "M3"}, {"MeasurementSpec/Device/DevicePolarization", "true"}}},
        {"polarisation alone", {{MvChartKey::Polarization, "true"}}, {{"Id", "M3"}}},
        {"UV cut", {{MvChartKey::MeasurementSource, "UV Cut"}}, {{"Id", "M2"}}},
        {"unknown illuminant", {{MvChartKey::MeasurementSource, "Illumination=D93\tx"}},
            {{"TristimulusSpec/Illuminant", "Custom"}}},
        {"angle 15", {{MvChartKey::MeasurementSource, "Illumination=D50\tObserverAngle=15"}},
            {{"TristimulusSpec/Observer", "Custom_CMF"}, {"TristimulusSpec/Observer/Angle", "15"}}},
        {"0/45", {{MvChartKey::MeasurementGeometry, "0/45"}},
            {{"MeasurementSpec/GeometryChoice/SingleAngle/IlluminationAngle", "0"},
                {"MeasurementSpec/GeometryChoice/SingleAngle/MeasurementAngle", "45"}}},
        {"d/8", {{MvChartKey::MeasurementGeometry, "d/8"}},
            {{"MeasurementSpec/GeometryChoice/SphereGeometry", "Diffuse"},
                {"MeasurementSpec/GeometryChoice/SingleAngle", ""}}},
        {"d/8 specular included", {{MvChartKey::MeasurementGeometry, "d/8 specular included"}},
            {{"MeasurementSpec/GeometryChoice/SphereGeometry", "Specular_Included"}}},
        {"sphere excluded", {{MvChartKey::MeasurementGeometry, "sphere SCE excluded"}},
            {{"MeasurementSpec/GeometryChoice/SphereGeometry", "Specular_Excluded"}}},
        {"Generic", {{MvChartKey::MeasurementGeometry, "Generic"}},
            {{"MeasurementSpec/GeometryChoice/UnknownGeometry", "Generic"}}},
        {"unknown token", {{MvChartKey::MeasurementGeometry, "ring"}},
            {{"MeasurementSpec/GeometryChoice/UnknownGeometry", "ring"}}},
        {"blank geometry", {{MvChartKey::MeasurementGeometry, "   "}},
            {{"MeasurementSpec/GeometryChoice/UnknownGeometry", "Unknown"}}},
        {"filter no", {{MvChartKey::Filter, "no"}}, {{"MeasurementSpec/Device/DeviceFilter", "Filter_None"}}},
        {"filter None", {{MvChartKey::Filter, "None"}},
            {{"MeasurementSpec/Device/DeviceFilter", "Filter_None"}}},
        {"filter D65", {{MvChartKey::Filter, "UV-cut D65"}},
            {{"MeasurementSpec/Device/DeviceFilter", "Filter_UVD65"}}},
        {"filter UVExcl", {{MvChartKey::Filter, "UVExcl"}},
            {{"MeasurementSpec/Device/DeviceFilter", "Filter_UVExcluded"}}},
    };
    for (const auto& c : cases) {
        // Names the row in the failure output; the inner trace adds the path, so a failure reads
        // as row plus key.
        SCOPED_TRACE(c.what);
        MvColorChart chart;
        // A single Lab set leads to exactly one specification, which is why index 0 can be used
        // below without a search.
        chart.AddDataSet(Matrix(MvColorType::Lab, {{50, 0, 0}}), 0);
        for (const auto& [code, value] : c.keywords)
            chart.GetInfo().SetKeyword(code, value);
        MvCxFWriter writer(chart);
        // Fills the specifications without building the document, so the values are checked before
        // any XML exists. The later Built call then runs on the same writer and must cope with
        // specifications made beforehand.
        writer.MakeColorSpecifications();
        ASSERT_EQ(writer.GetSpecifications().GetSize(), 1);
        const MvDataBase& colorSpec = writer.GetSpecifications()[0];
        for (const auto& [path, value] : c.expected) {
            SCOPED_TRACE(path);
            // An empty expected value demands that the path does not exist at all; an entry that
            // exists with empty text fails here. For the other rows the "(absent)" default makes a
            // missing path visible in the message.
            if (*value)
                EXPECT_EQ(Std(colorSpec.GetString(path, "(absent)")), value);
            else
                EXPECT_FALSE(colorSpec.Exists(path));
        }
        // Every geometry writes.
        EXPECT_NO_THROW(Built(writer));
    }
}

// Pins indentation, element order, number format and escaping together. A deliberate change of the
// output format needs the literal below edited to match.
TEST(MvCxFWriter, SmallDocumentByteForByte)
{
    // Must be in place before the build, because the creation date in the expected text comes from
    // the clock.
    FixedClock clock;
    MvColorChart chart;
    chart.AddDataSet(Matrix(MvColorType::Lab, {{50, 10, -20}}), 0);
    chart.AddDataSet(Matrix(MvColorType::RGB, {{255, 0, 51}}), 0);
    // The name is escaped in the Name attribute, but the Id replaces characters one by one: space,
    // ampersand and space become three underscores, giving Red___Co. No sample id is set, so the
    // SAMPLE_ID tag appears with an empty value.
    chart.SetPatchField(MvPatchField::SampleName, 0, "Red & Co");
    // Ends up in two places: in the Description, followed by the format label, and as a
    // FILE_DESCRIPTOR tag.
    chart.GetInfo().SetKeyword(MvChartKey::FileDescriptor, "Proof");
    chart.GetInfo().SetKeyword(MvChartKey::ReferenceProfile, "FOGRA39");
    MvCxFWriter writer(chart);
    // The raw string starts right after the parenthesis, so the XML declaration is the first byte,
    // and it ends with the line break after the closing root tag. Moving either delimiter to its
    // own line would change the comparison.
    const std::string expected = R"(<?xml version="1.0" encoding="UTF-8" ?>
<cc:CxF xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:cc="http://colorexchangeformat.com/CxF3-core">
    <cc:FileInformation>
        <cc:Creator>Morvane GmbH</cc:Creator>
        <cc:CreationDate>2024-05-31T14:07:09</cc:CreationDate>
        <cc:Description>Proof (CxF/X ISO17972-1)</cc:Description>
        <cc:Tag Name="FILE_DESCRIPTOR" Value="Proof" />
        <cc:Tag Name="ReferenceProfile" Value="FOGRA39" />
    </cc:FileInformation>
    <cc:Resources>
        <cc:ObjectCollection>
            <cc:Object ObjectType="Standard" Name="Red &amp; Co" Id="Red___Co">
                <cc:ColorValues>
                    <cc:ColorCIELab ColorSpecification="M0">
                        <cc:L>50.000000</cc:L>
                        <cc:A>10.000000</cc:A>
                        <cc:B>-20.000000</cc:B>
                    </cc:ColorCIELab>
                </cc:ColorValues>
                <cc:DeviceColorValues>
                    <cc:ColorRGB ColorSpecification="M0">
                        <cc:R>255.000000</cc:R>
                        <cc:G>0.000000</cc:G>
                        <cc:B>51.000000</cc:B>
                    </cc:ColorRGB>
                </cc:DeviceColorValues>
                <cc:TagCollection>
                    <cc:Tag Name="SAMPLE_ID" Value="" />
                </cc:TagCollection>
            </cc:Object>
        </cc:ObjectCollection>
        <cc:ColorSpecificationCollection>
            <cc:ColorSpecification Id="M0">
                <cc:MeasurementSpec>
                    <cc:MeasurementType>Colorimetric_Reflectance</cc:MeasurementType>
                    <cc:GeometryChoice>
                        <cc:UnknownGeometry>Unknown</cc:UnknownGeometry>
                    </cc:GeometryChoice>
                </cc:MeasurementSpec>
            </cc:ColorSpecification>
        </cc:ColorSpecificationCollection>
    </cc:Resources>
</cc:CxF>
)";
    EXPECT_EQ(Std(Built(writer)), expected);
    // A second build gives the same document, not a second root.
    EXPECT_EQ(Std(Built(writer)), expected);
}

// The element name depends on the colour type and, for n-colour data, on the channel names in the
// chart's header, so the cases pair a type with a header.
TEST(MvCxFWriter, ColourElementNames)
{
    MvColorChartInfo cmyk;
    const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    for (int k = 0; k < 6; ++k)
        cmyk.SetIndexedKeyword(MvChartKey::SpotId, k, inks[k]);
    // A copy that differs in one letter's case. With "cyan" instead of "Cyan" the six channels no
    // longer count as CMYK plus spot colours and the element falls back to ColorCustom, as it does
    // with no names at all.
    MvColorChartInfo lower = cmyk;
    lower.SetIndexedKeyword(MvChartKey::SpotId, 0, "cyan");
    const MvColorChartInfo none;
    // Headers are held by pointer to the locals above, which therefore have to outlive the table.
    const struct {
        int type;
        const MvColorChartInfo* header;
        const char* name;
    } cases[] = {
        {MvColorType::CMYK, &none, "ColorCMYK"},
        {MvColorType::DLab, &none, "ColorCIELab"},
        {MvColorType::LCh, &none, "ColorCIELCh"},
        {MvColorType::Lab, &none, "ColorCIELab"},
        {MvColorType::Luv, &none, "ColorCIELuv"},
        {MvColorType::RGB, &none, "ColorRGB"},
        {MvColorType::XYZ, &none, "ColorCIEXYZ"},
        {MvColorType::Emission, &none, "EmissiveSpectrum"},
        {MvColorType::Reflectance, &none, "ReflectanceSpectrum"},
        {MvColorType::Transmission, &none, "TransmittanceSpectrum"},
        {MvColorType::Yuv, &none, "CustomColorSpace"},
        {MvColors::NColorType(6), &cmyk, "ColorCMYKPlusN"},
        {MvColors::NColorType(6), &lower, "ColorCustom"},
        {MvColors::NColorType(6), &none, "ColorCustom"},
        {MvColorType::Density, &none, "ColorCustom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Std(MvCxFWriter::GetColorElementName(c.type, *c.header)), c.name);
        // The reader takes the element for the same type.
        if (c.type != MvColorType::Yuv && c.type != MvColorType::Density && c.type != MvColorType::DLab) {
            // The element needs its "cc:" prefix here, since GetColorElementName returns the bare
            // name. The three excluded types have no one-to-one name: DLab, for example, shares
            // ColorCIELab with Lab, so the name alone can't bring DLab back.
            TiXmlElement e((std::string("cc:") + c.name).c_str());
            // N-colour elements get one child per channel, six for NColorType(6), because the name
            // ColorCustom says nothing about the dimension. The children are all called cc:Cyan,
            // so the expected type can't depend on distinct child names. Other types skip the loop
            // through the second condition.
            for (int k = 0; k < MvColors::GetDimension(c.type) && MvColors::IsNColorType(c.type); ++k)
                e.InsertEndChild(TiXmlElement("cc:Cyan"));
            EXPECT_EQ(MvCxFReader::GetColorElementType(&e), c.type);
        }
    }
}

// Packs the per-patch rules into one chart: names and unique Ids, dates, tags, physical
// attributes, and sets of unequal length.
TEST(MvCxFWriter, ObjectsIdsDatesAndFields)
{
    FixedClock clock;
    MvColorChart chart;
    // Seven spectra of 36 bands against only two Lab columns, so patches 2 to 6 have a spectrum
    // and no Lab value.
    std::vector<std::vector<double>> columns(7, std::vector<double>(36, 0.25));
    chart.AddDataSet(Matrix(MvColorType::Reflectance, columns), 0);
    chart.AddDataSet(Matrix(MvColorType::Lab, {{50, 0, 0}, {50, 0, 0}}), 0);
    MvColorChartInfo& info = chart.GetInfo();
    // Sample ids are given to the first four patches only. The other three are named by their
    // position counted from one, so index 4 becomes "5".
    info.SetPatchField(0, MvPatchField::SampleId, "A1");
    info.SetPatchField(1, MvPatchField::SampleId, "1A");
    info.SetPatchField(2, MvPatchField::SampleId, "A1"); // repeated
    info.SetPatchField(3, MvPatchField::SampleId, "A1");
    info.SetPatchField(0, MvPatchField::MeasurementDate, "2023-01-02T03:04:05");
    // Not a date, so the attribute must be left out instead of being written as it stands.
    info.SetPatchField(1, MvPatchField::MeasurementDate, "yesterday");
    info.SetPatchField(0, MvPatchField::TargetType, "Print");
    info.SetPatchField(0, MvPatchField::Height, "5");
    info.SetPatchField(0, MvPatchField::Guid, "g-1");
    // One field holds several lines of the form key = value. The Name line becomes the Name
    // attribute of the TagCollection, and the Row line becomes a Tag whose Value is 3.
    info.SetPatchField(0, MvPatchField::ObjectTags, "Name = T\nRow = 3\n");
    // These two keywords disagree with the data on purpose. The written range must still be 380
    // with steps of 10, which for 36 bands ends at 380 + 35 * 10 = 730.
    info.SetKeyword(MvChartKey::WavelengthStart, "400");
    info.SetKeyword(MvChartKey::WavelengthIncrement, "20");
    MvCxFWriter writer(chart);
    Doc doc(writer);
    std::vector<TiXmlElement*> objects;
    for (TiXmlElement* o = doc.At("Resources/ObjectCollection")->FirstChildElement(); o;
         o = o->NextSiblingElement())
        objects.push_back(o);
    // Fatal, because the loop and the checks after it index up to seven pointers.
    ASSERT_EQ(objects.size(), 7u);
    const char* names[] = {"A1", "1A", "A1", "A1", "5", "6", "7"};
    // An Id in XML may not begin with a digit, so "1A" turns into C1A and the unnamed patches into
    // C5 to C7. Repeats get a counter starting at 2: the second and third A1 become A1_2 and A1_3.
    // Name keeps the original text, duplicates included.
    const char* ids[] = {"A1", "C1A", "A1_2", "A1_3", "C5", "C6", "C7"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Attr(objects[i], "Name"), names[i]);
        EXPECT_EQ(Attr(objects[i], "Id"), ids[i]);
        EXPECT_EQ(Attr(objects[i], "ObjectType"), "Standard");
    }
    EXPECT_EQ(Attr(objects[0], "GUID"), "g-1");
    // Spectra on the model's grid, with valid dates kept and others left out. The measured
    // set the reader takes first leads: the spectrum, then Lab.
    EXPECT_EQ(Std(objects[0]->FirstChildElement("cc:ColorValues")->FirstChildElement()->Value()),
        "cc:ReflectanceSpectrum");
    TiXmlElement* spectrum
        = objects[0]->FirstChildElement("cc:ColorValues")->FirstChildElement("cc:ReflectanceSpectrum");
    EXPECT_EQ(Std(spectrum->Value()), "cc:ReflectanceSpectrum");
    EXPECT_EQ(Attr(spectrum, "StartWL"), "380");
    EXPECT_EQ(Attr(spectrum, "MeasureDate"), "2023-01-02T03:04:05");
    // Eighteen characters cover two values with their separators: eight digits and point, a space,
    // and the same again.
    EXPECT_EQ(Text(spectrum).substr(0, 18), "0.250000 0.250000 ");
    EXPECT_EQ(spectrum->Attribute("MeasureDate") ? 1 : 0, 1);
    EXPECT_EQ(objects[1]
                  ->FirstChildElement("cc:ColorValues")
                  ->FirstChildElement("cc:ReflectanceSpectrum")
                  ->Attribute("MeasureDate"),
        nullptr);
    // A patch without a measurement date gets none, nor a creation date.
    EXPECT_EQ(objects[2]->FirstChildElement("cc:ColorValues")->FirstChildElement()->Attribute("MeasureDate"),
        nullptr);
    EXPECT_EQ(objects[2]->FirstChildElement("cc:CreationDate"), nullptr);
    // The Lab set is shorter: objects beyond it have the spectrum alone.
    EXPECT_EQ(
        objects[2]->FirstChildElement("cc:ColorValues")->FirstChildElement()->NextSiblingElement(), nullptr);
    TiXmlElement* range
        = doc.At("Resources/ColorSpecificationCollection/ColorSpecification/MeasurementSpec/WavelengthRange");
    EXPECT_EQ(Attr(range, "StartWL"), "380");
    EXPECT_EQ(Attr(range, "Increment"), "10");
    // Tags and physical attributes.
    TiXmlElement* tags = objects[0]->FirstChildElement("cc:TagCollection");
    EXPECT_EQ(Attr(tags, "Name"), "T");
    EXPECT_EQ(Attr(tags ? tags->FirstChildElement("cc:Tag") : nullptr, "Value"), "3");
    TiXmlElement* physical = objects[0]->FirstChildElement("cc:PhysicalAttributes");
    ASSERT_NE(physical, nullptr);
    EXPECT_EQ(Text(physical->FirstChildElement("cc:TargetType")), "Print");
    EXPECT_EQ(Text(physical->FirstChildElement("cc:Height")), "5");
}

// Builds a two-ink chart whose measurement sets are incomplete and checks what the writer adds. An
// ink's set on the substrate needs the bare substrate as its 0 % step, and a set over black needs
// the solid black in that place.
TEST(MvCxFWriter, SpotInkCharacterisationWithCompletion)
{
    FixedClock clock;
    // Orange and Black: bare substrate, Orange 50/100 on substrate, Orange 50 over black,
    // solid black, Black 50.
    MvColorChart chart;
    // Rows are the channels Orange and Black, so {50, 100} is half-tone Orange printed over solid
    // black. The columns must stay in step with the Lab columns and with the patch rows further
    // down.
    const std::vector<std::vector<double>> device = {{0, 0}, {50, 0}, {100, 0}, {50, 100}, {0, 100}, {0, 50}};
    chart.AddDataSet(Matrix(MvColors::NColorType(2), device), 0);
    chart.AddDataSet(Matrix(MvColorType::Lab,
                         {{95, 0, 0}, {70, 30, 40}, {60, 50, 60}, {20, 5, 5}, {15, 0, 0}, {50, 0, 0}}),
        0);
    MvColorChartInfo& info = chart.GetInfo();
    // The SpotId index is the channel's row in the device matrix. It also decides the order of the
    // inks in the output, so swapping the two names would change which element comes first.
    info.SetIndexedKeyword(MvChartKey::SpotId, 0, "Orange");
    info.SetIndexedKeyword(MvChartKey::SpotId, 1, "Black");
    info.SetKeywordInt(MvChartKey::SpotInkCount, 2);
    info.SetIndexedKeyword(MvChartKey::SpotInkInventoryId, 0, "INV-1");
    info.SetKeyword(MvChartKey::FileDescriptor, "Inks");
    // Row p describes column p of both matrices. The bare substrate has no ink name, tint 0 and
    // the background Substrate. Its id "12" starts with a digit, so references to it read C12.
    const struct {
        const char* id;
        const char* ink;
        const char* tint;
        const char* background;
    } patches[] = {{"12", "", "0", "Substrate"}, {"O50", "Orange", "50", "Substrate"},
        {"O100", "Orange", "100", "Substrate"}, {"OB50", "Orange", "50", "Process_Black"},
        {"K100", "Black", "100", "Substrate"}, {"K50", "Black", "50", "Substrate"}};
    for (int p = 0; p < 6; ++p) {
        info.SetPatchField(p, MvPatchField::SampleId, patches[p].id);
        info.SetPatchField(p, MvPatchField::SpotInkName, patches[p].ink);
        info.SetPatchField(p, MvPatchField::SpotInkTintLevel, patches[p].tint);
        info.SetPatchField(p, MvPatchField::SpotInkBackground, patches[p].background);
    }
    // Takes the patch texts together with the device set, which is set 0 here. Fatal, since the
    // later checks make sense only when the chart counts as spot-ink data.
    ASSERT_TRUE(MvCxFWriter::IsSpotInkData(info.GetPatchFields(), chart.GetDataSet(0)));
    MvCxFWriter writer(chart);
    Doc doc(writer);
    EXPECT_EQ(Attr(doc.holder.GetRootElement(), "xmlns:sic"),
        "http://colorexchangeformat.com/CxF3-SpotInkCharacterisation");
    // The format label changes with the content: plain charts are marked ISO17972-1, as in the
    // byte-for-byte test, and spot-ink charts ISO17972-4.
    EXPECT_NE(Text(doc.At("FileInformation/Description")).find("(CxF/X-4 ISO17972-4)"), std::string::npos);
    // The device values stay out of the objects.
    EXPECT_EQ(doc.At("Resources/ObjectCollection/Object/DeviceColorValues"), nullptr);
    TiXmlElement* custom = doc.At("CustomResources");
    // Fatal, because the following loop dereferences the pointer.
    ASSERT_NE(custom, nullptr);
    std::vector<TiXmlElement*> inks;
    for (TiXmlElement* e = custom->FirstChildElement(); e; e = e->NextSiblingElement())
        inks.push_back(e);
    // The inks in the order of their channels, whatever the order of the patches, and the
    // bare substrate after them.
    ASSERT_EQ(inks.size(), 3u);
    EXPECT_EQ(Attr(inks[0], "SpotInkName"), "Orange");
    EXPECT_EQ(Attr(inks[0], "InventoryID"), "INV-1");
    EXPECT_EQ(Attr(inks[1], "SpotInkName"), "Black");
    // The substrate entry is recognised by having no SpotInkName attribute at all, not by an empty
    // one. The chart names no substrate, so the name and type below are defaults.
    EXPECT_EQ(inks[2]->Attribute("SpotInkName"), nullptr);
    EXPECT_EQ(Attr(inks[2], "SubstrateName"), "Generic");
    EXPECT_EQ(Attr(inks[2], "SubstrateType"), "Coated Paper");
    EXPECT_EQ(Attr(inks[2]->FirstChildElement()->FirstChildElement(), "ObjectRef"), "C12");
    // Orange's substrate set starts at 50 %: the bare substrate goes first; its set over
    // black starts at 50 %: the solid black goes first at 0 %.
    const auto measurements = [](TiXmlElement* set) {
        // Turns a measurement set into short texts such as "O50@50", object reference then tint
        // level, so one comparison covers the order, the references and the tints.
        std::vector<std::string> out;
        for (TiXmlElement* m = set->FirstChildElement(); m; m = m->NextSiblingElement())
            out.push_back(Attr(m, "ObjectRef") + "@" + Attr(m, "TintLevel"));
        return out;
    };
    TiXmlElement* orangeSubstrate = inks[0]->FirstChildElement();
    EXPECT_EQ(Attr(orangeSubstrate, "Background"), "Substrate");
    // The chart lists only 50 and 100 for Orange on substrate; C12@0 is the added step. It refers
    // to the object already written for the bare substrate.
    EXPECT_EQ(measurements(orangeSubstrate), (std::vector<std::string>{"C12@0", "O50@50", "O100@100"}));
    TiXmlElement* orangeBlack = orangeSubstrate->NextSiblingElement();
    EXPECT_EQ(Attr(orangeBlack, "Background"), "Process_Black");
    // K100 appears as 0 % because the tint counts Orange, not Black: a solid black patch carries
    // no Orange, so it is where the ramp over black begins.
    EXPECT_EQ(measurements(orangeBlack), (std::vector<std::string>{"K100@0", "OB50@50"}));
    // The ink Black gets the bare substrate; its solid is measured already, so no copy
    // of it is appended.
    EXPECT_EQ(measurements(inks[1]->FirstChildElement()),
        (std::vector<std::string>{"C12@0", "K100@100", "K50@50"}));

    // ".SpotInkCount" alone switches the namespace on; without spot names nothing is
    // characterised.
    MvColorChart counted;
    // Holds a Lab set and no spot names or patch texts, so the namespace can come only from the
    // count keyword set next.
    counted.AddDataSet(Matrix(MvColorType::Lab, {{50, 0, 0}}), 0);
    counted.GetInfo().SetKeyword(MvChartKey::SpotInkCount, "3");
    MvCxFWriter countedWriter(counted);
    Doc countedDoc(countedWriter);
    EXPECT_EQ(Attr(countedDoc.holder.GetRootElement(), "xmlns:sic"),
        "http://colorexchangeformat.com/CxF3-SpotInkCharacterisation");
    EXPECT_EQ(countedDoc.At("CustomResources"), nullptr);
    // Zero and a text that isn't a number both leave the namespace out, so the mere presence of
    // the keyword is not enough.
    for (const char* count : {"0", "abc"}) {
        counted.GetInfo().SetKeyword(MvChartKey::SpotInkCount, count);
        MvCxFWriter off(counted);
        Doc offDoc(off);
        EXPECT_EQ(offDoc.holder.GetRootElement()->Attribute("xmlns:sic"), nullptr) << count;
    }
}

// Sends charts from different sources through the writer and back through the reader, and compares
// them with a tolerance for numbers and exactly for texts.
TEST(MvCxFWriter, WrittenFilesReadBack)
{
    MvTempDir dir;
    // The name "M & Y" needs escaping in XML, and its patch uses four different-purpose inks with
    // a Black of 20, so lost escaping or mixed-up channels would show.
    const std::string cgats
        = "CGATS.17\nORIGINATOR \"test\"\nMEASUREMENT_GEOMETRY \"45/0\"\nBEGIN_DATA_FORMAT\n"
          "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
          "BEGIN_DATA\n1 White 0 0 0 0 95 0 -2\n2 Cyan 100 0 0 0 55 -37 -50\n3 \"M & Y\" 0 100 100 20 47 68 "
          "48\n"
          "END_DATA\n";
    MvWriteWholeFile(dir.File("chart.txt"), cgats);
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"CGATS text", dir.File("chart.txt")},
        {"CxF fixture", MvCxFFixture("Kinds.cxf")},
        {"spot-ink fixture", MvCxFFixture("SpotInks.cxf")},
        {"spot inks with black", MvCxFFixture("SpotInkBlack.cxf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MvColorChart chart{MvFileSpec(MvString(c.source.c_str()))};
        // Without this a source that yields no data would pass, since the loops below would have
        // nothing to compare.
        ASSERT_GT(chart.GetDataSetCount(), 0);
        const std::string out = dir.File("out.cxf");
        chart.WriteFile(MvFileSpec(MvString(out.c_str())));
        EXPECT_TRUE(XmllintAccepts(out));
        const MvColorChart back{MvFileSpec(MvString(out.c_str()))};
        // The same data sets (measured ones first), patches and names.
        ASSERT_EQ(back.GetDataSetCount(), chart.GetDataSetCount());
        // Sets are matched by type, not by index, because the writer puts measured sets first and
        // the order may differ after reading.
        for (int k = 0; k < chart.GetDataSetCount(); ++k) {
            const MvMatrix a = chart.GetDataSet(k);
            const MvMatrix b = back.GetDataSetByType(a.GetColorType());
            SCOPED_TRACE(k);
            // The size checks are fatal so that the element loop can't index outside the matrix
            // read back. The tolerance of 1e-6 leaves room for output with six decimals, where
            // rounding costs at most 0.0000005.
            ASSERT_EQ(b.GetRows(), a.GetRows());
            ASSERT_EQ(b.GetCols(), a.GetCols());
            for (int p = 0; p < a.GetCols(); ++p)
                for (int r = 0; r < a.GetRows(); ++r)
                    EXPECT_NEAR(b(r, p), a(r, p), 1e-6);
        }
        for (int p = 0; p < chart.GetInfo().GetPatchCount(); ++p)
            EXPECT_EQ(Std(back.GetPatchField(MvPatchField::SampleName, p)),
                Std(chart.GetPatchField(MvPatchField::SampleName, p)));
        // The keywords the chart has come back; the reader may add its own.
        for (const char* keyword : {"SPOT_ID/0", "SPOT_ID/1", "SPOT_ID/2", ".SpotInkCount", "PRINTORDER",
                 "MEASUREMENT_GEOMETRY", "WEIGHTING_FUNCTION", "MEASUREMENT_SOURCE", "FILTER"})
            if (chart.GetInfo().HasValue(keyword)) {
                // Compared only when the source chart has the keyword, so one list serves sources
                // with different contents.
                EXPECT_EQ(Std(back.GetInfo().GetValue(keyword)), Std(chart.GetInfo().GetValue(keyword)))
                    << keyword;
            }
    }
}

TEST(MvCxFWriter, WrittenChartReadsBackAsItWas)
{
    // Keywords of a CGATS file, conditions the chart states and those it does not,
    // measured, Lab-as-device and device values, and patch texts of every kind the objects
    // keep: written, read back as they were, and written again as the same file.
    FixedClock clock;
    MvTempDir dir;
    // The last case replaces CMYK with DLab. DLab and Lab share an element name, so reading it
    // back as DLab shows that the two sets are still told apart.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keywords;
        int device;  // the device data set's type
    } cases[] = {
        {"descriptive keywords and a stated source",
            {{"KEYWORD/0", "DEVICE_CLASS"}, {"DEVICE_CLASS", "OUTPUT"}, {"ORIGINATOR", "Argyll CMS"},
                {"DESCRIPTOR", "ColorChecker 24"}, {"CREATED", "September 2003"}, {"FILE_DESCRIPTOR", "Proof"},
                {"COPYRIGHT", "Copyright 2007"}, {"MANUFACTURER", "X-Rite"}, {"TARGET_TYPE", "ANSI IT8.7/4"},
                {"SAMPLE_BACKING", "White"}, {"PRINT_CONDITIONS", "Offset,  paper type 1"},
                {"INSTRUMENTATION", "Spectro 1"}, {"MEASUREMENT_SOURCE", "GAS-FILLED TUNGSTEN"},
                {"MEASUREMENT_GEOMETRY", "0/45"}, {"POLARIZATION", "none"},
                {"WEIGHTING_FUNCTION", "ILLUMINANT, D50; OBSERVER, 2 degree"}},
            MvColorType::CMYK},
        {"nothing stated", {}, MvColorType::CMYK},
        {"Lab as device values", {{"CREATED", "2020-01-02T03:04:05"}}, MvColorType::DLab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MvColorChart chart;
        chart.AddDataSet(
            Matrix(MvColorType::Reflectance, {std::vector<double>(36, 0.5), std::vector<double>(36, 0.25)}), 0);
        // The measured Lab values differ from the DLab values set below for the first patch, so
        // mistaking one set for the other fails the comparison.
        chart.AddDataSet(Matrix(MvColorType::Lab, {{95, 0.5, -2}, {50, 10, -20}}), 0);
        chart.AddDataSet(c.device == MvColorType::DLab ? Matrix(MvColorType::DLab, {{95, 0, 0}, {50, 10, -20}})
                                                       : Matrix(MvColorType::CMYK, {{0, 0, 0, 0}, {100, 0, 0, 50}}),
            0);
        MvColorChartInfo& info = chart.GetInfo();
        // Set by their file names instead of codes, so the same strings can be looked up after
        // reading.
        for (const auto& [key, value] : c.keywords)
            info.SetValue(key.c_str(), value.c_str());
        info.SetPatchField(0, MvPatchField::SampleId, "1");
        info.SetPatchField(1, MvPatchField::SampleId, "2");
        info.SetPatchField(0, MvPatchField::SampleName, "White");
        // One patch gets a measurement date and the other a creation date. A writer or reader that
        // swapped them, or filled in the missing one, would fail the field loop at the end.
        info.SetPatchField(0, MvPatchField::MeasurementDate, "2023-01-02T03:04:05");
        info.SetPatchField(1, MvPatchField::CreationDate, "2022-12-01T00:00:00");
        info.SetPatchField(1, MvPatchField::Height, "5");
        info.SetPatchField(1, MvPatchField::Height + 7, "mm");
        info.SetPatchField(1, MvPatchField::Opacity, "0.9");
        const std::string first = dir.File("first.cxf");
        chart.WriteFile(MvFileSpec(MvString(first.c_str())));
        const MvColorChart back{MvFileSpec(MvString(first.c_str()))};

        // The casts make all three entries int, as the device type already is; a braced list in a
        // range loop needs one element type.
        for (int type : {int(MvColorType::Reflectance), int(MvColorType::Lab), c.device}) {
            SCOPED_TRACE(MvColors::GetColorTypeName(type).c_str());
            const MvMatrix a = chart.GetDataSetByType(type);
            const MvMatrix b = back.GetDataSetByType(type);
            // Stops before the element loops if the reader returns a set of another type.
            ASSERT_EQ(b.GetColorType(), type);
            ASSERT_EQ(b.GetCols(), a.GetCols());
            for (int p = 0; p < a.GetCols(); ++p)
                for (int r = 0; r < a.GetRows(); ++r)
                    EXPECT_NEAR(b(r, p), a(r, p), 1e-6);
        }
        // Every keyword as it was; the reader adds none of the conditions the chart does
        // not state, and only the file information a chart lacks and the channel names.
        const MvColorChartInfo& r = back.GetInfo();
        // The default text keeps a lost keyword distinct from one that came back empty.
        for (const auto& [key, value] : c.keywords)
            EXPECT_EQ(Std(r.GetValue(key.c_str(), "(absent)")), value) << key;
        // The opposite direction: walks what was read back and rejects additions. Tolerated are
        // three file information keys, names beginning with SPOT_ID and keys beginning with a dot,
        // so a measurement condition that appears unasked is reported by name.
        for (int i = 0; i < r.GetKeywordCount(); ++i) {
            const MvString key = r.GetKeywords().keys[i];
            const bool own = key == "ORIGINATOR" || key == "CREATED" || key == "FILE_DESCRIPTOR" ||
                             key.Find("SPOT_ID") == 0 || key.c_str()[0] == '.';
            EXPECT_TRUE(info.HasValue(key) || own) << "new keyword " << key.c_str();
        }
        // Every patch text the objects carry, no other.
        for (int p = 0; p < 2; ++p)
            for (int field = 0; field < 32; ++field) {
                // Patch and field in one number: 105 means field 5 of patch 1.
                SCOPED_TRACE(p * 100 + field);
                EXPECT_EQ(Std(back.GetPatchField(field, p)), Std(chart.GetPatchField(field, p)));
            }
        // Both files are written under the same fixed clock, so the time that passes between the
        // writes can't make them differ. Equal bytes also catch changes that the separate
        // comparisons above don't look at.
        const std::string second = dir.File("second.cxf");
        back.WriteFile(MvFileSpec(MvString(second.c_str())));
        EXPECT_EQ(MvReadWholeFile(second), MvReadWholeFile(first));
    }
}

namespace {

// The element name whose making fails while the hook is set.
std::string gFailingElement;
// The hook receives only the element's name, so the name to fail passes through the global string.
// The match is exact, prefix included, which is why the cases list both "cc:Tag" and the bare
// "Value". An empty string matches no named element.
bool FailsElement(const char* name) { return gFailingElement == name; }

}  // namespace

// Makes element creation fail at one name after another. An element the chart never produces would
// let the write succeed and the case fail, so the two charts have to contain each element listed.
TEST(MvCxFWriter, ElementsThatCannotBeMadeAreMemoryErrors)
{
    // Every part of the document, made while memory runs out at one element: MemFullErr
    // with the writer's message for it, and no file.
    MvColorChart plain;
    // The sets are chosen for the elements they bring: the spectrum and Lab values go under
    // ColorValues, and the six channels with CMYK names first give an element with SpotColor
    // entries.
    plain.AddDataSet(Matrix(MvColorType::Reflectance, {std::vector<double>(36, 0.5)}), 0);
    plain.AddDataSet(Matrix(MvColorType::Lab, {{50, 0, 0}}), 0);
    plain.AddDataSet(Matrix(MvColorType::Yuv, {{0.2, 0.3, 0.4}}), 0);
    plain.AddDataSet(Matrix(MvColors::NColorType(6), {{10, 20, 30, 40, 50, 60}}), 0);
    const char* const names[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    for (int k = 0; k < 6; ++k)
        plain.GetInfo().SetIndexedKeyword(MvChartKey::SpotId, k, names[k]);
    // These keywords bring out the optional parts: the weighting function a TristimulusSpec, 45/0
    // a SingleAngle and the filter a Device. Without them those cases would have nothing to fail
    // on.
    plain.GetInfo().SetKeyword(MvChartKey::WeightingFunction, "ILLUMINANT, D50; OBSERVER, 2 degree");
    plain.GetInfo().SetKeyword(MvChartKey::MeasurementGeometry, "45/0");
    plain.GetInfo().SetKeyword(MvChartKey::Filter, "no");
    plain.GetInfo().SetKeyword(MvChartKey::PrintOrder, "CMYKOG");
    MvColorChart inks;
    // The smallest spot-ink chart: bare substrate and solid Orange in one channel. It is needed
    // for the last two cases, whose elements belong to the ink description.
    inks.AddDataSet(Matrix(MvColors::NColorType(1), {{0}, {100}}), 0);
    inks.AddDataSet(Matrix(MvColorType::Lab, {{95, 0, 0}, {60, 50, 60}}), 0);
    inks.GetInfo().SetIndexedKeyword(MvChartKey::SpotId, 0, "Orange");
    inks.GetInfo().SetKeywordInt(MvChartKey::SpotInkCount, 1);
    for (int p = 0; p < 2; ++p) {
        inks.SetPatchField(MvPatchField::SampleId, p, p == 0 ? "S" : "O100");
        inks.SetPatchField(MvPatchField::SpotInkName, p, p == 0 ? "" : "Orange");
        inks.SetPatchField(MvPatchField::SpotInkTintLevel, p, p == 0 ? "0" : "100");
        inks.SetPatchField(MvPatchField::SpotInkBackground, p, "Substrate");
    }
    // A null message means that the error must carry the code alone. Some messages name the
    // element with its prefix and some without; the texts are compared exactly.
    const struct {
        const char* element;
        const MvColorChart* chart;
        const char* message;  // null: none
    } cases[] = {
        {"cc:TristimulusSpec", &plain, "Could not create XML element \"TristimulusSpec\""},
        {"cc:MeasurementSpec", &plain, "Could not create XML element \"MeasurementSpec\""},
        {"cc:GeometryChoice", &plain, "Could not create XML element \"GeometryChoice\""},
        {"cc:SingleAngle", &plain, "Could not create XML element \"SingleAngle\""},
        {"cc:Device", &plain, "Could not create XML element \"Device\""},
        {"cc:ColorValues", &plain, "Could not create XML element \"cc:ColorValues\""},
        {"cc:DeviceColorValues", &plain, "Could not create XML element \"cc:DeviceColorValues\""},
        {"cc:ReflectanceSpectrum", &plain, "Could not create XML element \"cc:ReflectanceSpectrum\""},
        {"cc:ColorCIELab", &plain, "Could not create XML element \"cc:ColorCIELab\""},
        {"cc:SpotColor", &plain, "Could not create XML element \"SpotColor\""},
        {"Value", &plain, "Could not create XML element \"Value\""},
        {"cc:Tag", &plain, "Could not allocate memory for CxF element 'Tag'"},
        {"cc:CustomResources", &inks, nullptr},
        {"sic:Measurement", &inks, nullptr},
    };
    MvTempDir dir;
    const std::string target = dir.File("out.cxf");
    // Declared before the hook is installed, so its destructor removes the hook on any way out of
    // the test. A hook left behind would act on the tests that follow.
    struct HookReset {
        ~HookReset() { MvTinyXMLWriter::SetElementFailureHook(nullptr); }
    } reset;
    MvTinyXMLWriter::SetElementFailureHook(&FailsElement);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        gFailingElement = c.element;
        try {
            // The writer is made inside the try block, so an error thrown while constructing it is
            // checked in the same way as one from the write.
            MvCxFWriter(*c.chart).WriteFile(MvFileSpec(MvString(target.c_str())));
            // Reached only when the write returned normally, which means the chosen element was
            // never requested or its failure was ignored.
            ADD_FAILURE() << "written";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::MemFullErr);
            // Both sides turn a null pointer into "(none)", so an error without a message can be
            // compared with a row that expects none.
            EXPECT_STREQ(e.GetMessage() ? e.GetMessage() : "(none)", c.message ? c.message : "(none)");
        }
        // The cases share one target path and none may create it, so a file left by any case is
        // noticed at once.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Made again, every element is there.
    gFailingElement.clear();
    // The hook is still installed, but the cleared name no longer matches. This shows that the
    // failures above came from the hook and not from the charts.
    for (const MvColorChart* chart : {&plain, &inks})
        EXPECT_NO_THROW(MvCxFWriter(*chart).WriteFile(MvFileSpec(MvString(target.c_str()))));
}

TEST(MvCxFWriter, WriteFileReplacesTheTargetWhole)
{
    MvTempDir dir;
    MvColorChart chart;
    chart.AddDataSet(Matrix(MvColorType::Lab, {{50, 10, -20}}), 0);
    const std::string target = dir.File("out.cxf");
    // Old content shorter than the new document, so a write that appended to the file or left it
    // alone would not pass the XML check.
    MvWriteWholeFile(target, "old");
    MvCxFWriter writer(chart);
    writer.WriteFile(MvFileSpec(MvString(target.c_str())));
    writer.WriteFile(MvFileSpec(MvString(target.c_str())));  // one root, also the second time
    EXPECT_TRUE(XmllintAccepts(target));
    std::vector<std::string> files;
    // Lists the whole folder instead of probing for a certain name, so a leftover is found
    // whatever it is called.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"out.cxf"});  // no temporary file left
    // A folder that does not exist: an error, and nothing is written.
    const std::string missing = dir.File("none/out.cxf");
    // The same writer has just written twice successfully, so the error comes from the path. The
    // folder must not be created on the way.
    EXPECT_THROW(writer.WriteFile(MvFileSpec(MvString(missing.c_str()))), MvError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
}
