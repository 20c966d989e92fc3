/*
 * Tests how MvCxFReader loads CxF documents and turns their ColorSpecification elements into
 * descriptors, chart keywords and selectable data sets. Most tests build a small XML text, load it
 * with ReadText and then inspect the specification table or the chart info; others use fixture
 * files or a document already parsed. Loading comes first, and a selection by specification, data
 * set index or name then fills the colour vectors and the chart info. The load tests cover the
 * returned error codes, DOCTYPE removal, dropped specifications and progress reports.
 */
#include <string>
#include <tinyxml.h>
#include <vector>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCxFTestSupport.h"
#include "MvTestSupport.h"
#include "MvTools/MvProgress.h"

namespace {

// Builds the copy from the stored length, not from the terminating null.
std::string Std(const MvString& s)
{
    return std::string(s.c_str(), size_t(s.GetLength()));
}

// A document with one ColorSpecification "S" (inner XML as given) and one object that
// uses it, so that it is not dropped.
std::string OneSpec(const std::string& inner)
{
    return "<cc:CxF xmlns:cc=\"u\"><cc:Resources><cc:ObjectCollection><cc:Object Id=\"1\"><cc:ColorValues>"
           "<cc:ColorCIELab "
           "ColorSpecification=\"S\"><cc:L>50</cc:L><cc:A>1</cc:A><cc:B>2</cc:B></cc:ColorCIELab>"
           "</cc:ColorValues></cc:Object></cc:ObjectCollection><cc:ColorSpecificationCollection>"
           "<cc:ColorSpecification Id=\"S\">"
        + inner + "</cc:ColorSpecification></cc:ColorSpecificationCollection></cc:Resources></cc:CxF>";
}

// Wraps the given elements as the device of a measurement specification. An empty argument still
// yields a Device element, which the reader treats differently from having none.
std::string Device(const std::string& children)
{
    return "<cc:MeasurementSpec><cc:Device>" + children + "</cc:Device></cc:MeasurementSpec>";
}

// A descriptor is itself a small key and value text, so it is parsed to read one entry. The
// "(none)" result tells a missing key from one that is present but empty.
std::string Entry(const MvString& descriptor, const char* key)
{
    MvDataBase db;
    db.Parse(descriptor);
    return db.Exists(key) ? Std(db.GetString(key, MvString())) : std::string("(none)");
}

int Code(const MvError& e)
{
    return e.GetCode();
}

} // namespace

TEST(MvCxFColorSpecs, MeasurementConditionsNameTheSpecification)
{
    // Several conditions can compete for the name. Polarization beats the illumination, so
    // M1_Daylight with polarization becomes M3, and the UV-excluded filter beats M0_Incandescent
    // and gives M2. An empty device counts as M0 with D50. Without any device the name falls back
    // to the Id and no illuminant is recorded, even when the tristimulus part names D65.
    const struct {
        const char* what;
        std::string inner;
        const char* name;
        const char* illu;
        const char* colorSpec;
        const char* model;
    } cases[] = {
        {"M1 with D65 and a model",
            "<cc:TristimulusSpec><cc:Illuminant>D65</cc:Illuminant></cc:TristimulusSpec>"
                + Device("<cc:Model>X1</cc:Model><cc:DeviceIllumination>M1_Daylight</cc:DeviceIllumination>"),
            "M1", "D65", "Daylight", "X1"},
        {"UV-excluded filter before M0",
            Device("<cc:DeviceIllumination>M0_Incandescent</cc:DeviceIllumination>"
                   "<cc:DeviceFilter>Filter_UVExcluded</cc:DeviceFilter>"),
            "M2", "D50", "UV excluded", "(none)"},
        {"D65 filter", Device("<cc:DeviceFilter>Filter_UVD65</cc:DeviceFilter>"), "M1", "D50", "Daylight",
            "(none)"},
        {"polarisation wins",
            Device("<cc:DeviceIllumination>M1_Daylight</cc:DeviceIllumination>"
                   "<cc:DevicePolarization>true</cc:DevicePolarization>"),
            "M3", "D50", "Polarized", "(none)"},
        {"polarisation 1", Device("<cc:DevicePolarization>1</cc:DevicePolarization>"), "M3", "D50",
            "Polarized", "(none)"},
        {"empty device", Device(""), "M0", "D50", "Incandescent", "(none)"},
        {"partial filter", Device("<cc:DeviceFilter>Filter_Partial</cc:DeviceFilter>"), "Custom 1", "D50",
            "(none)", "(none)"},
        {"no device: the Id", "<cc:TristimulusSpec><cc:Illuminant>D65</cc:Illuminant></cc:TristimulusSpec>",
            "S", "(none)", "(none)", "(none)"},
        {"target geometry",
            "<cc:MeasurementSpec><cc:GeometryChoice><cc:UnknownGeometry>Target</cc:UnknownGeometry>"
            "</cc:GeometryChoice></cc:MeasurementSpec>",
            "Target", "(none)", "(none)", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh reader for each case keeps the conditions of one document out of the next.
        MvCxFReader reader;
        ASSERT_EQ(reader.ReadText(OneSpec(c.inner).c_str(), nullptr), 0);
        ASSERT_EQ(reader.GetSpecificationCount(), 1);
        // The document has a single specification, so its record is the first.
        const MvString d = reader.GetSpecTable().specRecords[0].descriptor;
        EXPECT_EQ(Entry(d, "Name"), c.name);
        EXPECT_EQ(Entry(d, "Illu"), c.illu);
        EXPECT_EQ(Entry(d, "Spec"), c.colorSpec);
        EXPECT_EQ(Entry(d, "Model"), c.model);
        // The object's value refers to the ColorSpecification by this descriptor.
        EXPECT_EQ(Std(reader.GetObjects()[0].colorValues[0].specDescriptor), Std(d));
    }
}

TEST(MvCxFColorSpecs, ConditionsBecomeKeywords)
{
    // Each row checks one keyword. The increment defaults to 10 and may also come from a
    // Wavelength attribute, but without StartWL it is not set at all, even when Increment is 20.
    // Parts that are missing leave no separators behind: manufacturer, model and serial number
    // give "A, B, 7", and a model alone gives "B". An observer alone likewise appears without the
    // ILLUMINANT prefix. M2_UVExcluded becomes "uvexcluded", while LED passes unchanged.
    const struct {
        const char* what;
        std::string inner;
        const char* keyword;
        const char* value; // nullptr: not set
    } cases[] = {
        {"wavelength range",
            "<cc:MeasurementSpec><cc:WavelengthRange StartWL=\"400\" Increment=\"20\"/></cc:MeasurementSpec>",
            ".WavelengthIncrement", "20"},
        {"start",
            "<cc:MeasurementSpec><cc:WavelengthRange StartWL=\"400\" Increment=\"20\"/></cc:MeasurementSpec>",
            ".WavelengthStart", "400"},
        {"Wavelength accepted",
            "<cc:MeasurementSpec><cc:WavelengthRange StartWL=\"400\" Wavelength=\"5\"/></cc:MeasurementSpec>",
            ".WavelengthIncrement", "5"},
        {"default increment",
            "<cc:MeasurementSpec><cc:WavelengthRange StartWL=\"400\"/></cc:MeasurementSpec>",
            ".WavelengthIncrement", "10"},
        {"no start", "<cc:MeasurementSpec><cc:WavelengthRange Increment=\"20\"/></cc:MeasurementSpec>",
            ".WavelengthIncrement", nullptr},
        {"single angle",
            "<cc:MeasurementSpec><cc:GeometryChoice><cc:SingleAngle><cc:IlluminationAngle>45</"
            "cc:IlluminationAngle>"
            "<cc:MeasurementAngle>0</cc:MeasurementAngle></cc:SingleAngle></cc:GeometryChoice></"
            "cc:MeasurementSpec>",
            "MEASUREMENT_GEOMETRY", "45/0"},
        {"illuminant and observer",
            "<cc:TristimulusSpec><cc:Illuminant>D50</cc:Illuminant><cc:Observer>2_Degree</cc:Observer>"
            "</cc:TristimulusSpec>",
            "WEIGHTING_FUNCTION", "ILLUMINANT, D50; 2_Degree"},
        {"observer alone", "<cc:TristimulusSpec><cc:Observer>10_Degree</cc:Observer></cc:TristimulusSpec>",
            "WEIGHTING_FUNCTION", "10_Degree"},
        {"neither", "<cc:TristimulusSpec/>", "WEIGHTING_FUNCTION", nullptr},
        {"source", Device("<cc:DeviceIllumination>M2_UVExcluded</cc:DeviceIllumination>"),
            "MEASUREMENT_SOURCE", "uvexcluded"},
        {"other source", Device("<cc:DeviceIllumination>LED</cc:DeviceIllumination>"), "MEASUREMENT_SOURCE",
            "LED"},
        // A device that names neither source nor polarization says nothing of them.
        {"no source", Device(""), "MEASUREMENT_SOURCE", nullptr},
        {"no polarisation", Device(""), "POLARIZATION", nullptr},
        {"filter", Device("<cc:DeviceFilter>Filter_UVD65</cc:DeviceFilter>"), "FILTER", "d65"},
        {"no filter", Device(""), "FILTER", nullptr},
        {"not polarised", Device("<cc:DevicePolarization>0</cc:DevicePolarization>"), "POLARIZATION", "none"},
        {"polarised true", Device("<cc:DevicePolarization>True</cc:DevicePolarization>"), "POLARIZATION",
            "yes"},
        {"instrument",
            Device("<cc:Manufacturer>A</cc:Manufacturer><cc:Model>B</cc:Model><cc:SerialNumber>7</"
                   "cc:SerialNumber>"),
            "INSTRUMENTATION", "A, B, 7"},
        {"model only", Device("<cc:Model>B</cc:Model>"), "INSTRUMENTATION", "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MvCxFReader reader;
        ASSERT_EQ(reader.ReadText(OneSpec(c.inner).c_str(), nullptr), 0);
        // Chart info describes the selected specification, so the selection must come before the
        // keywords are read.
        reader.SelectColorSpecification(0);
        const MvColorChartInfo& info = reader.GetChartInfo();
        // A null value means that the keyword must be absent. It needs its own branch, because
        // comparing a std::string with a null pointer is undefined.
        if (c.value)
            EXPECT_EQ(Std(info.GetValue(c.keyword, "(none)")), c.value);
        else
            EXPECT_FALSE(info.HasValue(c.keyword));
    }
}

TEST(MvCxFColorSpecs, RecordsOfPrefixedAndPlainElements)
{
    // The text mixes elements with and without the cc prefix, even a prefixed child inside a plain
    // parent, and all of them must reach the record.
    MvCxFReader reader;
    ASSERT_EQ(
        reader.ReadText(
            OneSpec(
                "<cc:TristimulusSpec><cc:Illuminant Type=\"x\">D50</cc:Illuminant><cc:Method>E308</cc:Method>"
                "</cc:TristimulusSpec><MeasurementSpec><GeometryChoice><SphereGeometry>Included"
                "</SphereGeometry></GeometryChoice><cc:MeasurementType>Spectrum_Reflectance"
                "</cc:MeasurementType></MeasurementSpec>")
                .c_str(),
            nullptr),
        0);
    const MvCxFColorSpecification& colorSpec = reader.GetSpecTable().colorSpecs.values[0];
    EXPECT_EQ(Std(colorSpec.tristimulus.method), "E308");
    // Attributes are kept beside the element text; this is the Type attribute of the illuminant.
    EXPECT_EQ(Std(colorSpec.tristimulus.illuminant.attributes.values[0]), "x");
    EXPECT_EQ(Std(colorSpec.measurement.measurementType), "Spectrum_Reflectance");
    // The content of SphereGeometry is stored in the geometry under the key SphereType.
    EXPECT_EQ(Std(colorSpec.measurement.geometry.GetString("SphereType", MvString())), "Included");

    // Two elements with one Id: two entries, the second descriptor named after the Id.
    std::string twice = OneSpec(Device("<cc:DeviceFilter>Filter_UVD65</cc:DeviceFilter>"));
    // The second element goes in just before the closing tag, with the same Id and no content.
    twice.insert(twice.find("</cc:ColorSpecificationCollection>"), "<cc:ColorSpecification Id=\"S\"/>");
    MvCxFReader same;
    ASSERT_EQ(same.ReadText(twice.c_str(), nullptr), 0);
    // One descriptor remains for the shared Id, and it belongs to the later element. The first has
    // a D65 filter and would be named M1, while the bare second one falls back to its Id S.
    EXPECT_EQ(same.GetSpecTable().descriptors.GetSize(), 1);
    EXPECT_EQ(Entry(same.GetSpecTable().descriptors[0], "Name"), "S");
}

TEST(MvCxFColorSpecs, SelectionByIndexAndByName)
{
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(MvFileSpec(MvCxFFixture("Kinds.cxf").c_str()), nullptr), 0);
    // CS-M1 with four colour types, CS-5nm, CS-20nm, CS-Target (device values only);
    // CS-Unused is dropped.
    EXPECT_EQ(reader.GetSpecificationCount(), 4);
    // The count is one higher than the length of the list below. CS-M1 fills list entries 0 to 3
    // with its four colour types, which is why index 4 in the cases further down is the 5 nm
    // spectra.
    EXPECT_EQ(reader.GetDataSetCount(), 7);
    const MvArray<MvCxFDataSetName> list = reader.GetDataSetList();
    ASSERT_EQ(list.GetSize(), 6);
    const MvString m1 = reader.GetSpecTable().specRecords[0].descriptor;
    EXPECT_EQ(Entry(m1, "Name"), "M1");
    EXPECT_EQ(Entry(m1, "Model"), "Spectro 1");
    // A list name is the descriptor, a line break and the colour type as a CIE entry. The same
    // form is accepted by SelectDataSetByName.
    EXPECT_EQ(Std(list[1].name), Std(m1) + "\nCIE = " + Std(MvColors::GetColorTypeName(MvColorType::Lab, 0)));

    // A non-negative index selects by position and leaves the name unused; -1 selects by name.
    struct Case {
        const char* what;
        int index; // SelectDataSet, or -1 for the name
        std::string name;
        int type;
        int patches;
    };
    // Patches are counted for each colour type, so M1 gives three spectra but four Lab values. The
    // bare descriptor names no type and selects the spectra, while an added CIE entry picks the
    // type explicitly.
    const Case cases[] = {
        {"index 0: spectra of M1", 0, "", MvColorType::Reflectance, 3},
        {"index 1: Lab of M1", 1, "", MvColorType::Lab, 4},
        {"index 4: 5 nm spectra", 4, "", MvColorType::Reflectance, 3},
        {"descriptor alone: the spectral type", -1, Std(m1), MvColorType::Reflectance, 3},
        {"name with Lab", -1, Std(m1) + "\nCIE = Lab", MvColorType::Lab, 4},
        {"name of the list", -1, Std(list[3].name), list[3].colorType, 3},
    };
    // One reader serves all cases, so each selection must fully replace the data of the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.index >= 0)
            reader.SelectDataSet(c.index, nullptr);
        else
            reader.SelectDataSetByName(c.name.c_str(), nullptr);
        const MvArray<MvMatrix> data = reader.GetColorVectors();
        ASSERT_GE(data.GetSize(), 1);
        EXPECT_EQ(data[0].GetColorType(), c.type);
        EXPECT_EQ(data[0].GetCols(), c.patches);
        // The chart info has to follow the selection as well, not only the matrices.
        EXPECT_EQ(reader.GetChartInfo().GetPatchCount(), c.patches);
    }

    // The conditions of M1 do not stay with the next ColorSpecification.
    reader.SelectColorSpecification(0);
    EXPECT_EQ(Std(reader.GetChartInfo().GetKeyword(MvChartKey::Instrumentation)), "Maker, Spectro 1, 123");
    EXPECT_EQ(Std(reader.GetChartInfo().GetKeyword(MvChartKey::MeasurementSource)), "daylight");
    reader.SelectColorSpecification(1);
    EXPECT_FALSE(reader.GetChartInfo().HasValue("INSTRUMENTATION"));
    EXPECT_FALSE(reader.GetChartInfo().HasValue("MEASUREMENT_GEOMETRY"));
    // The wavelength keywords are replaced by those of the second specification, whereas the
    // instrument and geometry are removed because it has none.
    EXPECT_EQ(reader.GetChartInfo().GetKeywordInt(MvChartKey::WavelengthStart, 0), 360);
    EXPECT_EQ(reader.GetChartInfo().GetKeywordInt(MvChartKey::WavelengthIncrement, 0), 5);
    EXPECT_EQ(Std(reader.GetChartInfo().GetKeyword(MvChartKey::Originator)), "Hand"); // FileInformation stays

    // Four specifications exist, so index 4 is one past the end and raises an index error. A
    // negative index is handled differently: it stands for the empty descriptor, which no
    // specification has, and so gives an argument error.
    const struct {
        const char* what;
        int index;
        int code;
        const char* message;
    } errors[] = {
        {"beyond the list", 4, MvErr::IndexError, "Color specification index out of bounds"},
        {"negative: the empty descriptor", -1, MvErr::ArgErr, "Color specification does not exist"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.what);
        // Caught by hand because both the code and the message are checked; reaching ADD_FAILURE
        // means that nothing was thrown.
        try {
            reader.SelectColorSpecification(e.index);
            ADD_FAILURE();
        } catch (const MvError& error) {
            EXPECT_EQ(Code(error), e.code);
            EXPECT_STREQ(error.GetMessage(), e.message);
        }
    }
    // The failed selections must not leave the colour data of an earlier successful one behind.
    EXPECT_TRUE(reader.GetColorVectors().IsEmpty());
}

TEST(MvCxFColorSpecs, AutomaticColourTypeChoice)
{
    // The choice does not follow document order: reflectance wins although it comes last, and Lab
    // wins although XYZ stands before it. XYZ is preferred to LCh.
    const struct {
        const char* what;
        std::vector<std::string> elements;
        int type;
    } cases[] = {
        {"Lab, XYZ, refl", {"ColorCIELab", "ColorCIEXYZ", "ReflectanceSpectrum"}, MvColorType::Reflectance},
        {"XYZ, Lab", {"ColorCIEXYZ", "ColorCIELab"}, MvColorType::Lab},
        {"XYZ, LCh", {"ColorCIEXYZ", "ColorCIELCh"}, MvColorType::XYZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string values;
        for (const std::string& e : c.elements) {
            // A spectrum is one text of 36 numbers, while the other types hold three child
            // elements. Their values do not matter, since only the chosen type is checked.
            if (e == "ReflectanceSpectrum")
                values += "<ReflectanceSpectrum ColorSpecification=\"S\">" + MvRepeatText("0.5 ", 36)
                    + "</ReflectanceSpectrum>";
            else
                values += "<" + e + " ColorSpecification=\"S\"><a>1</a><b>2</b><c>3</c></" + e + ">";
        }
        const std::string doc = "<CxF><Resources><ObjectCollection><Object><ColorValues>" + values
            + "</ColorValues></Object></ObjectCollection><ColorSpecificationCollection>"
              "<ColorSpecification Id=\"S\"/></ColorSpecificationCollection></Resources></CxF>";
        MvCxFReader reader;
        ASSERT_EQ(reader.ReadText(doc.c_str(), nullptr), 0);
        // No data set or type is named here, so the reader has to pick the colour type itself.
        reader.SelectColorSpecification(0);
        EXPECT_EQ(reader.GetColorVectors()[0].GetColorType(), c.type);
    }
}

TEST(MvCxFLoad, ErrorCodesAndTexts)
{
    MvTempDir dir;
    // The same content can give different codes by source: unusable data is 1 from text and 2 from
    // a file, and a former version is 3 or 4. A wrong root element is 5 for both. A missing
    // Version is accepted, but a root with the CxF prefix counts as a former version even when it
    // states 3.
    const struct {
        const char* xml;
        int fromText;
        int fromFile;
    } cases[] = {
        {"<cc:CxF/>", 0, 0},
        {"<CxF/>", 0, 0},
        {"<CxF Version=\"3\"/>", 0, 0},
        {"<CxF Version=\"3.0\"/>", 0, 0},
        {"<CxF Version=\"30\"/>", 0, 0},
        {"<cc:CxF3/>", 5, 5},
        {"<xx:CxF/>", 5, 5},
        {"<Other/>", 5, 5},
        {"", 1, 2},
        {"just text", 1, 2},
        {"<CxF:CxF Version=\"3\"/>", 3, 4},
        {"<CxF Version=\"2.0\"/>", 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        MvCxFReader text;
        EXPECT_EQ(text.ReadText(c.xml, nullptr), c.fromText);
        // The code is both returned and kept in the reader, and the two must agree.
        EXPECT_EQ(text.GetErrorCode(), c.fromText);
        // Every case overwrites the same file, so it has to be written before the reader opens it.
        MvWriteWholeFile(dir.File("doc.cxf"), c.xml);
        MvCxFReader file;
        EXPECT_EQ(file.ReadFile(MvFileSpec(dir.File("doc.cxf").c_str()), nullptr), c.fromFile);
    }
    // Ordered by error code, because the loop below uses the code as the index.
    const char* const texts[] = {"CxF: No error occurred",
        "CxF: The data provided is not in a valid CxF3 format!",
        "CxF: The file loaded is not a valid CxF3 file!",
        "CxF: The data provided is in a former version of the CxF format. Only CxF version >= 3 supported!",
        "CxF: The file loaded is in a former version of the CxF format. Only CxF version >= 3 supported",
        "CxF: The file loaded is not a valid CxF file"};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(Std(MvCxFBase::GetErrorText(code)), texts[code]);
    EXPECT_EQ(Std(MvCxFBase::GetErrorText(7)), "");
    EXPECT_EQ(Std(MvCxFBase::GetErrorText(-1)), "");

    // A file that does not exist raises an exception instead of giving one of the codes above.
    MvCxFReader missing;
    EXPECT_THROW(missing.ReadFile(MvFileSpec(dir.File("none.cxf").c_str()), nullptr), MvError);
}

TEST(MvCxFLoad, DoctypeObjectsAndUnusedSpecifications)
{
    // An internal DOCTYPE subset is cut out, one declaration per pass.
    const std::string body
        = "<CxF><Resources><ObjectCollection><Object Id=\"a\"><ColorValues><ColorCIELab "
          "ColorSpecification=\"S\"><L>1</L><A>2</A><B>3</B></ColorCIELab></ColorValues></Object>"
          "</ObjectCollection><ColorSpecificationCollection><ColorSpecification Id=\"S\"/>"
          "<ColorSpecification Id=\"T\"/></ColorSpecificationCollection></Resources></CxF>";
    // The subset holds two declarations, so a single pass is not enough to clear it.
    const std::string doctype = "<!DOCTYPE CxF [ <!ELEMENT CxF ANY> <!ATTLIST CxF Version CDATA #IMPLIED> ]>";
    // With n = 0 the text has no DOCTYPE, and with n = 2 it has two whole blocks, four
    // declarations in all. The result must be the same each time.
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        std::string doc = "<?xml version=\"1.0\"?>\n";
        for (int i = 0; i < n; ++i)
            doc += doctype + "\n";
        MvCxFReader reader;
        ASSERT_EQ(reader.ReadText((doc + body).c_str(), nullptr), 0);
        EXPECT_TRUE(reader.HasObjects());
        // T is used by no value.
        EXPECT_EQ(reader.GetSpecificationCount(), 1);
        EXPECT_EQ(reader.GetDataSetCount(), 1);
    }

    // Without objects nothing uses S, so it is dropped. Loading still succeeds with code 0, and
    // only the later selection throws.
    MvCxFReader empty;
    ASSERT_EQ(empty.ReadText("<CxF><Resources><ColorSpecificationCollection><ColorSpecification Id=\"S\"/>"
                             "</ColorSpecificationCollection></Resources></CxF>",
                  nullptr),
        0);
    EXPECT_FALSE(empty.HasObjects());
    EXPECT_EQ(empty.GetSpecificationCount(), 0);
    EXPECT_THROW(empty.SelectDataSet(0, nullptr), MvError);

    // A held document is copied: the source keeps its objects.
    MvTinyXMLWriter holder;
    holder.Parse(body.c_str());
    MvCxFReader copy;
    ASSERT_EQ(copy.ReadDocument(holder, nullptr), 0);
    EXPECT_TRUE(copy.HasObjects());
    // Had the reader taken over the nodes instead of copying them, the collection in the holder
    // would now be empty.
    EXPECT_NE(MvTinyXMLWriter::FindElementByPath(holder.GetRootElement(), "Resources/ObjectCollection")
                  ->FirstChildElement(),
        nullptr);
    MvTinyXMLWriter none;
    // Uses the reader that already holds a document: an empty one gives code 1 and also clears the
    // earlier objects.
    EXPECT_EQ(copy.ReadDocument(none, nullptr), 1);
    EXPECT_FALSE(copy.HasObjects());
}

TEST(MvCxFLoad, ProgressRisesToTheEnd)
{
    // Keeps every report, so that the order can be checked after loading.
    struct Sink : MvProgress {
        std::vector<double> values;
        void SetProgress(double x) override { values.push_back(x); }
    } sink;
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(MvFileSpec(MvCxFFixture("Kinds.cxf").c_str()), &sink), 0);
    ASSERT_FALSE(sink.values.empty());
    // Each report must be at least as high as the one before, and the first is compared with 0.
    // Equal neighbours pass, so a step may report the same value twice.
    for (size_t i = 0; i < sink.values.size(); ++i) {
        EXPECT_GE(sink.values[i], i > 0 ? sink.values[i - 1] : 0.0);
        EXPECT_LE(sink.values[i], 1.0);
    }
}

TEST(MvCxFLoad, SpotInkDocumentSelectsThroughTheSpotInks)
{
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(MvFileSpec(MvCxFFixture("SpotInks.cxf").c_str()), nullptr), 0);
    reader.SelectDataSet(0, nullptr);
    const MvArray<MvMatrix> data = reader.GetColorVectors();
    // One selection gives two matrices for this document, spectra first and then a matrix of three
    // rows. The size is asserted because the lines below index both.
    ASSERT_EQ(data.GetSize(), 2);
    EXPECT_EQ(data[0].GetColorType(), int(MvColorType::Reflectance));
    EXPECT_EQ(data[1].GetRows(), 3);
    // One column for each of the seven patches.
    EXPECT_EQ(data[1].GetCols(), 7);
    EXPECT_EQ(Std(reader.GetChartInfo().GetKeyword(MvChartKey::MeasurementSource)), "incandescent");
}
