/*
 * Checks how CxF3 XML becomes colour data, from a single colour element up to the matrices of a
 * whole chart. The first tests pass one element at a time to MvCxFColorValue::Read; the later ones
 * take an MvCxFReader through parsing, adding ColorSpecification records, FindSections,
 * ReadObjects and then either SetPatchFieldsFromObject or LoadObjectData. Those steps share the
 * reader's state: its document, spec table, objects, chart info and colour data. The helpers in
 * the anonymous namespaces run the steps up to ReadObjects, so that a test states only what it
 * loads and expects.
 */
#include <cmath>
#include <string>
#include <vector>
#include <tinyxml.h>

#include "MvColor/Science/MvColors.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvError.h"
#include "MvTestSupport.h"
#include "MvTools/MvProgress.h"
#include "MvCxFTestSupport.h"

namespace {

// Copies by length into a standard string, so that comparisons with literals work and a failed
// check prints readable text.
std::string Std(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

// count values from first in steps of step, as text.
std::string Series(double first, double step, int count)
{
    // Each value is computed from its index, so no rounding error builds up along the series.
    // std::to_string writes six decimals, which is why the checks on these values allow 1e-6:
    // Series(0.05, 0.03, 2) gives "0.050000 0.080000 ".
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(first + step * i) + " ";
    return text;
}

// Parses one colour element as a document of its own and returns the values read from its root.
// The check on Read is not fatal, so a refused element marks the test as failed and the values are
// still returned. The channel names are copied out only if the caller passes an array; colorSpec
// supplies spectral settings that the element itself leaves out.
MvVector ReadValue(const std::string& xml, MvArray<MvString>* names = nullptr,
    const MvCxFColorSpecification* colorSpec = nullptr)
{
    MvTinyXMLWriter h;
    h.Parse(xml.c_str());
    MvCxFColorValue value;
    EXPECT_NE(value.Read(h.GetRootElement(), colorSpec), 0);
    if (names)
        *names = value.channelNames;
    return value.values;
}

// A small CxF3 document: two objects with the same Id, one without Id, spectra on two
// ColorSpecifications, prefixed and unprefixed names.
const char* const kDoc = R"(<?xml version="1.0" encoding="UTF-8"?>
<cc:CxF xmlns:cc="http://colorexchangeformat.com/CxF3-core">
 <cc:Resources>
  <cc:ObjectCollection>
   <cc:Object ObjectType="Standard" Name="3 Cyan/100" Id="a">
    <cc:CreationDate>2020-01-01</cc:CreationDate>
    <cc:ColorValues>
     <cc:ReflectanceSpectrum ColorSpecification="CS1" StartWL="380">0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9</cc:ReflectanceSpectrum>
     <cc:ColorCIELab ColorSpecification="CS1"><cc:L>50</cc:L><cc:A>1</cc:A><cc:B>-2</cc:B></cc:ColorCIELab>
    </cc:ColorValues>
    <cc:DeviceColorValues><cc:ColorCMYK ColorSpecification="CS1"><cc:Cyan>100</cc:Cyan><cc:Magenta>0</cc:Magenta><cc:Yellow>0</cc:Yellow><cc:Black>0</cc:Black></cc:ColorCMYK></cc:DeviceColorValues>
    <cc:TagCollection Name="T"><cc:Tag Name="k" Value="v"/></cc:TagCollection>
    <cc:PhysicalAttributes><cc:Height Units="mm">5</cc:Height><cc:Opacity>1</cc:Opacity></cc:PhysicalAttributes>
   </cc:Object>
   <Object Name="Second" Id="a">
    <ColorValues><ColorCIELab ColorSpecification="CS2"><L>60</L><A>0</A><B>0</B></ColorCIELab><ColorRecipe/></ColorValues>
   </Object>
   <x:Object xmlns:x="u"><x:ColorValues><x:ColorCIELab ColorSpecification="CS1"><x:L>70</x:L><x:A>0</x:A><x:B>0</x:B></x:ColorCIELab></x:ColorValues></x:Object>
  </cc:ObjectCollection>
 </cc:Resources>
</cc:CxF>)";

}  // namespace

// The grid has 36 points from 380 to 730 nm in steps of 10, so index j stands for 380 + 10 * j nm
// and a wavelength w is found at (w - 380) / 10.
TEST(MvCxFObjects, SpectraAreResampledOntoTheGrid)
{
    // Reflectance rising 0.01 per nm from the start: the expected value at w is known.
    struct Case {
        // Label that SCOPED_TRACE adds to a failure, since the same checks run for each case;
        // start and increment are in nm.
        const char* what;
        int start;
        int increment;
        int count;
    };
    // The cases cover a source equal to the grid, finer and coarser ones, one that starts below
    // the grid, and one whose samples all fall between grid points.
    const Case cases[] = {
        {"10 nm from 380", 380, 10, 36},
        {"5 nm from 360", 360, 5, 80},
        {"20 nm from 380", 380, 20, 18},
        {"odd start 375, 10 nm", 375, 10, 37},
        {"1 nm from 380", 380, 1, 351},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A step of 0.001 * increment per sample makes the slope 0.001 per nm whatever the
        // sampling, so one formula serves every case.
        const std::string xml = "<ReflectanceSpectrum StartWL=\"" + std::to_string(c.start) + "\" Wavelength=\"" +
                                std::to_string(c.increment) + "\">" +
                                Series(0.0, 0.001 * c.increment, c.count) + "</ReflectanceSpectrum>";
        const MvVector r = ReadValue(xml);
        ASSERT_EQ(r.GetDim(), 36);
        EXPECT_EQ(r.GetColorType(), MvColorType::Reflectance);
        for (int j = 0; j < 36; ++j) {
            const int w = 380 + 10 * j;
            // Wavelength of the last sample. Grid points beyond it are extrapolated and not
            // compared here: 20 nm from 380 with 18 samples ends at 720, so 730 is skipped.
            const int64_t last = c.start + int64_t(c.increment) * (c.count - 1);
            if (w <= last) {
                // From 375 nm the grid point 380 lies halfway between the samples 0 at 375 and
                // 0.01 at 385, so 0.005 is expected.
                EXPECT_NEAR(r[j], 0.001 * (w - c.start), 1e-6) << w;
            }
        }
    }
    // 400 to 700 nm: the ends continue linearly, kept between 0 and the largest value.
    const MvVector r = ReadValue("<cc:ReflectanceSpectrum StartWL=\"400\">" + Series(0.05, 0.03, 31) + "</cc:ReflectanceSpectrum>");
    // Index 2 is 400 nm, the first sample. One step down the line gives 0.05 - 0.03 = 0.02 at 390
    // nm, and a second gives the -0.01 that is clamped at 380 nm.
    EXPECT_NEAR(r[2], 0.05, 1e-6);
    EXPECT_NEAR(r[1], 0.02, 1e-6);
    EXPECT_NEAR(r[0], 0.0, 1e-6);  // -0.01 clamped
    // 700 nm is the last of the 31 samples: 0.05 + 30 * 0.03 = 0.95. Continued unclamped, the line
    // would reach 1.04 at 730 nm.
    EXPECT_NEAR(r[32], 0.95, 1e-6);
    EXPECT_NEAR(r[35], 0.95, 1e-6);  // beyond the largest value read
    // No StartWL: the ColorSpecification's start applies.
    MvCxFColorSpecification colorSpec;
    // The increment has to come from here as well: 16 samples at 20 nm span 400 to 700 nm.
    colorSpec.measurement.startWavelength = 400;
    colorSpec.measurement.wavelengthIncrement = 20;
    const MvVector s = ReadValue("<ReflectanceSpectrum>" + Series(0.1, 0.02, 16) + "</ReflectanceSpectrum>", nullptr, &colorSpec);
    EXPECT_NEAR(s[2], 0.1, 1e-6);
    // Mean of the neighbouring samples 0.10 and 0.12.
    EXPECT_NEAR(s[3], 0.11, 1e-6);  // 410 nm between 400 and 420
}

TEST(MvCxFObjects, BadSpectraAreErrors)
{
    // In turn: a spectrum that starts above the grid's last point of 730 nm, one without values,
    // and one whose second sample would lie at 4000000000 nm, more than a 32-bit int can hold.
    const char* const docs[] = {
        "<ReflectanceSpectrum StartWL=\"800\">0.1 0.2</ReflectanceSpectrum>",
        "<ReflectanceSpectrum></ReflectanceSpectrum>",
        "<ReflectanceSpectrum StartWL=\"2000000000\" Wavelength=\"2000000000\">0.1 0.2</ReflectanceSpectrum>",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        MvTinyXMLWriter h;
        h.Parse(doc);
        MvCxFColorValue value;
        // Only an MvError passes; another exception type, or a normal return, fails the check.
        EXPECT_THROW(value.Read(h.GetRootElement(), nullptr), MvError);
    }
}

TEST(MvCxFObjects, DeviceAndColorimetricElements)
{
    MvArray<MvString> names;
    // MaxRange gives the scale of the file's numbers, and the result is on 0 to 255: 0.5 of 1
    // becomes 127.5.
    MvVector rgb = ReadValue("<cc:ColorRGB><cc:MaxRange>1</cc:MaxRange><cc:R>0.5</cc:R><cc:G>1</cc:G><cc:B>0</cc:B></cc:ColorRGB>", &names);
    EXPECT_EQ(rgb.GetColorType(), MvColorType::RGB);
    EXPECT_DOUBLE_EQ(rgb[0], 127.5);
    EXPECT_DOUBLE_EQ(rgb[1], 255.0);
    EXPECT_EQ(MvStdStrings(names), (std::vector<std::string>{"Red", "Green", "Blue"}));

    // The spot colour becomes a fifth channel after the four process colours, with its Name as
    // channel name and its Percentage as value. The prefix differs from the "cc:" above and must
    // make no difference.
    MvVector n = ReadValue(
        "<x:ColorCMYKPlusN xmlns:x=\"u\"><x:Cyan>1</x:Cyan><x:Magenta>2</x:Magenta><x:Yellow>3</x:Yellow><x:Black>4</x:Black>"
        "<x:Spot><x:Name>Orange</x:Name><x:Percentage>40</x:Percentage></x:Spot></x:ColorCMYKPlusN>", &names);
    EXPECT_EQ(n.GetColorType(), MvColors::NColorType(5));
    EXPECT_DOUBLE_EQ(n[4], 40.0);
    EXPECT_EQ(MvStdStrings(names), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange"}));

    // One element for each remaining kind, with its expected colour type and first component. The
    // 36 emission values have no StartWL, and the first of them must land on the first grid point
    // unchanged.
    const struct {
        const char* xml;
        int type;
        double v0;
    } kinds[] = {{"<ColorCIEXYZ><X>96.4</X><Y>100</Y><Z>82.5</Z></ColorCIEXYZ>", MvColorType::XYZ, 96.4},
        {"<cc:ColorCIELCh><cc:L>50</cc:L><cc:C>10</cc:C><cc:h>90</cc:h></cc:ColorCIELCh>", MvColorType::LCh, 50},
        {"<ColorCMYK><Cyan>10</Cyan><Magenta>0</Magenta><Yellow>0</Yellow><Black>0</Black></ColorCMYK>", MvColorType::CMYK, 10},
        {"<EmissiveSpectrum>" "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36</EmissiveSpectrum>",
            MvColorType::Emission, 1}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.xml);
        const MvVector v = ReadValue(k.xml);
        EXPECT_EQ(v.GetColorType(), k.type);
        EXPECT_DOUBLE_EQ(v[0], k.v0);
    }
}

TEST(MvCxFObjects, ObjectsAreReadInOrderAndConsumed)
{
    // Follows one document from parsing to patch fields. The spec record has to be in the table
    // before ReadObjects runs, because reading an object also registers its colour types there.
    MvCxFReader reader;
    reader.GetDocument().Parse(kDoc);
    ASSERT_TRUE(reader.CheckRoot());
    MvCxFSpecTable& table = reader.GetSpecTable();
    MvCxFSpecRecord record;  // the ColorSpecification list has one entry for the empty descriptor
    table.specRecords.Append(record);
    reader.FindSections();
    reader.ReadObjects(nullptr);
    MvArray<MvCxFObject>& objects = reader.GetObjects();
    // Objects with one Id, or without one, stay separate objects.
    ASSERT_EQ(objects.GetSize(), 3);
    // The spectrum and the Lab value; the CMYK set is kept apart in deviceColorValues.
    EXPECT_EQ(objects[0].colorValues.GetSize(), 2);
    EXPECT_EQ(objects[0].deviceColorValues.GetSize(), 1);
    EXPECT_EQ(Std(objects[0].creationDate), "2020-01-01");
    EXPECT_EQ(objects[1].colorValues.GetSize(), 1);  // the recipe is dropped
    // This object uses a prefix bound to another namespace, so elements are recognised by their
    // local name.
    EXPECT_DOUBLE_EQ(objects[2].colorValues[0].values[0], 70.0);
    // ReadObjects takes the Object elements out of the document as it reads them. The collection
    // element itself stays, but has no child left.
    EXPECT_EQ(MvTinyXMLWriter::FindElementByPath(reader.GetDocument().GetRootElement(), "Resources/ObjectCollection")
                  ->FirstChildElement(),
        nullptr);
    // Registration under the empty descriptor: refl and Lab, and the CMYK device set.
    EXPECT_EQ(table.specRecords[0].cieTypes.GetSize(), 2);
    EXPECT_EQ(table.specRecords[0].deviceTypes.GetSize(), 1);
    EXPECT_EQ(table.specIds.GetSize(), 3);  // CS1, CS2 and the recipe's empty key
    const MvArrayPair& counts = table.colorTypesBySpec.values[0];
    // Confirms that Find returned the position of Lab before the count at that position is
    // checked.
    EXPECT_EQ(counts.types[counts.types.Find(MvColorType::Lab)], MvColorType::Lab);
    // One Lab value from each of the three objects, although they name two different
    // ColorSpecifications.
    EXPECT_EQ(counts.counts[counts.types.Find(MvColorType::Lab)], 3);

    // The second argument is the patch number, independent of the object's position. Object 2 goes
    // to patch 7 so that its generated id "Mv7" shows which of the two numbers is used.
    reader.SetPatchFieldsFromObject(objects[0], 0);
    reader.SetPatchFieldsFromObject(objects[2], 7);
    const MvColorChartInfo& info = reader.GetChartInfo();
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SampleId)), "a");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SampleName)), "3 Cyan/100");
    // "Standard" is the type the writer gives a patch without one: no type of the patch.
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::ObjectType)), "");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::Height)), "5");
    // The unit of a size field is stored seven fields after the value.
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::Height + 7)), "mm");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::Opacity)), "1");
    EXPECT_FALSE(info.GetPatchField(0, MvPatchField::ObjectTags).IsEmpty());
    EXPECT_EQ(Std(info.GetPatchField(7, MvPatchField::SampleId)), "Mv7");

    // Without an Id the sample id is built from the Name. It may not start with a digit or contain
    // a space or slash here, so "3 Cyan/100" gets a leading C and underscores.
    MvCxFObject named;
    named.attributes.names.Append("Name");
    named.attributes.values.Append("3 Cyan/100");
    reader.SetPatchFieldsFromObject(named, 1);
    EXPECT_EQ(Std(info.GetPatchField(1, MvPatchField::SampleId)), "C3_Cyan_100");
}

namespace {

// Three objects, each with a Lab value and a device set of only Cyan and Magenta, in that order.
// The first two share an Id and the third has just a Name.
const char* const kDeviceDoc = R"(<CxF><Resources><ObjectCollection>
 <Object Id="a"><ColorValues><ColorCIELab><L>50</L><A>0</A><B>0</B></ColorCIELab></ColorValues>
  <DeviceColorValues><ColorCMYKPlusN><Cyan>10</Cyan><Magenta>20</Magenta></ColorCMYKPlusN></DeviceColorValues></Object>
 <Object Id="a"><ColorValues><ColorCIELab><L>60</L><A>0</A><B>0</B></ColorCIELab></ColorValues>
  <DeviceColorValues><ColorCMYKPlusN><Cyan>30</Cyan><Magenta>0</Magenta></ColorCMYKPlusN></DeviceColorValues></Object>
 <Object Name="N"><ColorValues><ColorCIELab><L>70</L><A>0</A><B>0</B></ColorCIELab></ColorValues>
  <DeviceColorValues><ColorCMYKPlusN><Cyan>5</Cyan><Magenta>6</Magenta></ColorCMYKPlusN></DeviceColorValues></Object>
</ObjectCollection></Resources></CxF>)";

// Loads a document against one spec record whose channels are Magenta, Cyan, Yellow. That order
// differs from the documents' own, and Yellow has no data, so both reordering and removal of a
// channel can be seen in the result.
void LoadDeviceDoc(MvCxFReader& reader, const char* doc)
{
    reader.GetDocument().Parse(doc);
    MvCxFSpecRecord record;  // the ColorSpecification's own channel order
    MvChannelNames names;
    for (const char* n : {"Magenta", "Cyan", "Yellow"})
        names.AddName(n);
    // The colour type has to agree with the number of names added, here three.
    names.SetColorType(MvColors::NColorType(3));
    record.deviceTypes.Append(names);
    reader.GetSpecTable().specRecords.Append(record);
    reader.FindSections();
    reader.ReadObjects(nullptr);
}

}  // namespace

TEST(MvCxFObjects, ObjectDataKeepsEveryObjectAndReordersDeviceChannels)
{
    MvCxFReader reader;
    LoadDeviceDoc(reader, kDeviceDoc);
    // Fills the colour data with the measured matrix first and the device matrix second. In both,
    // rows are channels and columns are patches.
    reader.LoadObjectData(MvString(), MvColorType::Lab, 0, nullptr);
    const MvArray<MvMatrix>& data = reader.GetColorData();
    ASSERT_EQ(data.GetSize(), 2);
    const MvMatrix& lab = data[0];
    ASSERT_EQ(lab.GetCols(), 3);  // the two objects with one id stay two patches
    EXPECT_DOUBLE_EQ(lab(0, 0), 50.0);
    EXPECT_DOUBLE_EQ(lab(0, 1), 60.0);
    EXPECT_DOUBLE_EQ(lab(0, 2), 70.0);
    const MvColorChartInfo& info = reader.GetChartInfo();
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SampleId)), "a");
    // A repeated id gets a numbered suffix, which keeps the sample ids distinct while both patches
    // stay.
    EXPECT_EQ(Std(info.GetPatchField(1, MvPatchField::SampleId)), "a_2");
    EXPECT_EQ(Std(info.GetPatchField(2, MvPatchField::SampleId)), "N");
    // Magenta, Cyan in the ColorSpecification's order; Yellow, which no object carries, is
    // removed.
    const MvMatrix& dev = data[1];
    ASSERT_EQ(dev.GetRows(), 2);
    // The type follows the channels that remain, two instead of the record's three.
    EXPECT_EQ(dev.GetColorType(), MvColors::NColorType(2));
    // The first object is written as Cyan 10, Magenta 20; in the record's order, row 0 is Magenta
    // with 20 and row 1 is Cyan with 10.
    EXPECT_DOUBLE_EQ(dev(0, 0), 20.0);
    EXPECT_DOUBLE_EQ(dev(1, 0), 10.0);
    EXPECT_DOUBLE_EQ(dev(1, 1), 30.0);
    // The channel names are stored as indexed keywords in row order, so they must be reordered and
    // shortened together with the matrix.
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotId, 0)), "Magenta");
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotId, 1)), "Cyan");
    EXPECT_FALSE(info.HasValue("SPOT_ID/2"));
}

TEST(MvCxFObjects, ObjectDataWithoutMeasurementsOrWithGaps)
{
    MvCxFReader deviceOnly;
    LoadDeviceDoc(deviceOnly, kDeviceDoc);
    // No object has an XYZ value, so there is no measured matrix and the device matrix moves to
    // index 0.
    deviceOnly.LoadObjectData(MvString(), MvColorType::XYZ, 0, nullptr);
    ASSERT_EQ(deviceOnly.GetColorData().GetSize(), 1);
    EXPECT_EQ(deviceOnly.GetColorData()[0].GetCols(), 3);
    EXPECT_EQ(deviceOnly.GetColorData()[0].GetRows(), 2);

    // One patch without device values: the measured matrix alone.
    std::string doc = kDeviceDoc;
    // Cuts the first device block, that of the first object, including its closing tag, which is
    // 20 characters long. The other two objects keep theirs.
    const size_t cut = doc.find("<DeviceColorValues>");
    doc.erase(cut, doc.find("</DeviceColorValues>") + 20 - cut);
    MvCxFReader gap;
    LoadDeviceDoc(gap, doc.c_str());
    gap.LoadObjectData(MvString(), MvColorType::Lab, 0, nullptr);
    ASSERT_EQ(gap.GetColorData().GetSize(), 1);
    // With the device matrix left out, its channel names must not be written either.
    EXPECT_FALSE(gap.GetChartInfo().HasValue("SPOT_ID/0"));

    MvCxFReader unknown;
    LoadDeviceDoc(unknown, kDeviceDoc);
    // Caught by hand instead of with EXPECT_THROW, so that the error code can be checked too.
    // ADD_FAILURE is reached only if nothing is thrown.
    try {
        unknown.LoadObjectData("no such", MvColorType::Lab, 0, nullptr);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::UnexpectedErr);
    }
}

namespace {

// Kinds.cxf read as the parse would, its ColorSpecifications set up by hand.
void LoadKinds(MvCxFReader& reader)
{
    // ASSERT_TRUE returns from the function that contains it, so this helper has to return void
    // and takes the reader by reference.
    reader.GetDocument().Parse(MvCxFFixtureText("Kinds.cxf"));
    ASSERT_TRUE(reader.CheckRoot());
    // The position in this list is the record index that the tests use: CS-M1 is record 0 and
    // CS-Target record 3.
    MvCxFAddTestSpecs(reader, {{"CS-M1", 380, 10}, {"CS-5nm", 360, 5}, {"CS-20nm", 400, 20}, {"CS-Target", -1, -1}});
    reader.FindSections();
    reader.ReadObjects(nullptr);
}

// The fixture's reflectance of object k at w nm.
double KindsReflectance(int k, int w) { return 0.1 * k + w / 2000.0; }

}  // namespace

TEST(MvCxFObjects, FixtureColourElementsOfEveryKind)
{
    MvCxFReader reader;
    LoadKinds(reader);
    const MvArray<MvCxFObject>& objects = reader.GetObjects();
    ASSERT_EQ(objects.GetSize(), 4);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);  // objects 0 and 1 prefixed "cc:", object 2 without prefix
        const MvCxFObject& o = objects[k];
        // Three spectra at 0 to 2, then Lab, LCh and XYZ at 3 to 5; the checks below rely on this
        // order.
        ASSERT_EQ(o.colorValues.GetSize(), 6);
        ASSERT_EQ(o.deviceColorValues.GetSize(), 2);
        EXPECT_EQ(Std(o.creationDate), "2024-05-0" + std::to_string(k + 1) + "T10:00:00");
        // The 10 nm, 5 nm and 20 nm spectra all land on the 10 nm grid from 380 nm; the
        // 20 nm one is continued linearly below 400 nm and held at its largest value
        // above 720 nm.
        for (int s = 0; s < 3; ++s) {
            const MvVector& r = o.colorValues[s].values;
            ASSERT_EQ(r.GetColorType(), int(MvColorType::Reflectance));
            ASSERT_EQ(r.GetDim(), 36);
            for (int j = 0; j < 36; ++j) {
                const int w = 380 + 10 * j;
                // The 20 nm spectrum has no sample above 720 nm, so 730 repeats the value there:
                // 0.46 instead of 0.465 for object 1. Below 400 nm no exception is needed, because
                // the fixture's reflectance is itself a straight line.
                const double expected = s == 2 && w == 730 ? KindsReflectance(k, 720) : KindsReflectance(k, w);
                EXPECT_NEAR(r[j], expected, 1e-4) << "spectrum " << s << " at " << w << " nm";
            }
        }
        const int types[] = {MvColorType::Lab, MvColorType::LCh, MvColorType::XYZ};
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(o.colorValues[3 + t].values.GetColorType(), types[t]);
        EXPECT_DOUBLE_EQ(o.colorValues[3].values[0], 40.0 + 10 * k);
        // Index 2 of LCh is the hue, and index 1 of the XYZ below is Y.
        EXPECT_DOUBLE_EQ(o.colorValues[4].values[2], 100.0 + 10 * k);
        EXPECT_DOUBLE_EQ(o.colorValues[5].values[1], 21.0 + k);
        // RGB on 0..100 scaled to 0..255; CMYK with one named spot colour.
        const MvCxFColorValue& rgb = o.deviceColorValues[0];
        EXPECT_EQ(rgb.values.GetColorType(), int(MvColorType::RGB));
        // Object 2 has the full 100, which becomes 255; object 0 has 0.
        EXPECT_DOUBLE_EQ(rgb.values[0], 50.0 * k * 2.55);
        EXPECT_EQ(MvStdStrings(rgb.channelNames), (std::vector<std::string>{"Red", "Green", "Blue"}));
        const MvCxFColorValue& spot = o.deviceColorValues[1];
        EXPECT_EQ(spot.values.GetColorType(), MvColors::NColorType(5));
        EXPECT_EQ(MvStdStrings(spot.channelNames),
            (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange"}));
        EXPECT_DOUBLE_EQ(spot.values[4], 25.0 * k);
    }
    EXPECT_EQ(objects[3].colorValues.GetSize(), 1);  // the colour recipe is not a value
    // Registration: refl, Lab, LCh and XYZ under CS-M1, with its device sets RGB and the
    // five-colour set.
    const MvCxFSpecRecord& m1 = reader.GetSpecTable().specRecords[0];
    EXPECT_EQ(m1.cieTypes.GetSize(), 4);
    ASSERT_EQ(m1.deviceTypes.GetSize(), 2);
    // The device sets are registered in the order in which the objects list them.
    EXPECT_EQ(m1.deviceTypes[0].GetStoredColorType(), int(MvColorType::RGB));
    EXPECT_EQ(m1.deviceTypes[1].GetStoredColorType(), MvColors::NColorType(5));
    // CS-Target has no measured values, so nothing is registered for it on that side.
    EXPECT_TRUE(reader.GetSpecTable().specRecords[3].cieTypes.IsEmpty());
}

TEST(MvCxFObjects, FixtureObjectDataAndPatchFields)
{
    MvCxFReader reader;
    LoadKinds(reader);
    reader.LoadObjectData("CS-M1", MvColorType::Lab, 0, nullptr);
    const MvColorChartInfo& info = reader.GetChartInfo();
    // Paper white has no device values: the Lab data set stands alone.
    ASSERT_EQ(reader.GetColorData().GetSize(), 1);
    const MvMatrix& lab = reader.GetColorData()[0];
    ASSERT_EQ(lab.GetCols(), 4);
    // Column 3 is the fourth object, the paper white, with L = 95.
    EXPECT_DOUBLE_EQ(lab(0, 3), 95.0);
    EXPECT_DOUBLE_EQ(lab(2, 1), 17.0);
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SampleId)), "P0");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::Guid)), "g-0");
    EXPECT_EQ(Std(info.GetPatchField(2, MvPatchField::SampleName)), "Patch 2");
    // Differs from the object's creation date, which is 2024-05-02 for this patch, so the two
    // dates cannot be confused unnoticed.
    EXPECT_EQ(Std(info.GetPatchField(1, MvPatchField::MeasurementDate)), "2024-06-02");
    EXPECT_EQ(Std(info.GetPatchField(1, MvPatchField::Height)), "6");
    EXPECT_FALSE(info.GetPatchField(3, MvPatchField::SampleId).IsEmpty());

    // The 5 nm spectra: three patches, each with the RGB device value of the "Target"
    // ColorSpecification; blue, written as 0 throughout, stays.
    MvCxFReader spectra;
    // A second reader keeps the patch fields and keywords of the Lab load out of these checks.
    LoadKinds(spectra);
    spectra.LoadObjectData("CS-5nm", MvColorType::Reflectance, 0, nullptr);
    ASSERT_EQ(spectra.GetColorData().GetSize(), 2);
    // The fourth object has no 5 nm spectrum and so gives no patch. Every remaining patch has
    // device values, which is why a second matrix appears here but not in the Lab load.
    EXPECT_EQ(spectra.GetColorData()[0].GetCols(), 3);
    const MvMatrix& rgb = spectra.GetColorData()[1];
    ASSERT_EQ(rgb.GetRows(), 3);
    EXPECT_EQ(rgb.GetColorType(), MvColorType::RGB);
    EXPECT_DOUBLE_EQ(rgb(0, 2), 255.0);
    EXPECT_DOUBLE_EQ(rgb(1, 2), 80.0 * 2.55);
    // A channel is removed only if no object carries it, as with Yellow in kDeviceDoc; zeros that
    // are written in the file count as data.
    EXPECT_DOUBLE_EQ(rgb(2, 2), 0.0);
    EXPECT_EQ(Std(spectra.GetChartInfo().GetIndexedKeyword(MvChartKey::SpotId, 1)), "Green");
    EXPECT_EQ(Std(spectra.GetChartInfo().GetIndexedKeyword(MvChartKey::SpotId, 2)), "Blue");
}

TEST(MvCxFObjects, ObjectDataReportsProgress)
{
    // Records each progress value, so that the whole sequence can be checked after the load.
    struct Sink : MvProgress {
        std::vector<double> values;
        void SetProgress(double x) override { values.push_back(x); }
    } sink;
    MvCxFReader reader;
    LoadKinds(reader);
    reader.LoadObjectData("CS-M1", MvColorType::Lab, 0, &sink);
    // Fatal, because back() below must not be called on an empty vector.
    ASSERT_FALSE(sink.values.empty());
    // Progress may repeat a value but never go back; the comparison starts at the second entry,
    // since each is compared with the one before.
    for (size_t i = 1; i < sink.values.size(); ++i)
        EXPECT_GE(sink.values[i], sink.values[i - 1]);
    // The last report has to be exactly 1, so that a display driven by it ends as complete.
    EXPECT_DOUBLE_EQ(sink.values.back(), 1.0);
}
