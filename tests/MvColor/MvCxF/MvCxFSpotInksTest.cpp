/*
 * Feeds CxF/X-4 texts to MvCxFReader step by step and checks how spot inks turn into chart data.
 * LoadSpotInks runs the parsing stages in their required order and leaves inks, measurements and
 * objects in the reader. LoadSpotInkData then builds two matrices from them, the measured colours
 * and the device tints, and fills the chart info with ink names, solids and patch fields. The
 * tests cover process black as a background, an ink that is itself called Black, the four process
 * inks, and the errors for incomplete input.
 */
#include <string>
#include <tinyxml.h>
#include <vector>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCxFTestSupport.h"
#include "MvTestSupport.h"

namespace {

// The unnamed namespace keeps this helper local to its source file, so equally named ones
// elsewhere do not clash at link time.
std::string Std(const MvString& s)
{
    return std::string(s.c_str(), size_t(s.GetLength()));
}

// A CxF/X-4 text read as the parse would: spot inks before the objects.
void LoadSpotInks(MvCxFReader& reader, const MvString& text)
{
    // The root check below is a fatal assertion, which gtest allows only in functions returning
    // void. It leaves this helper but not the calling test, so the reader is handed in by
    // reference instead of being returned.
    reader.GetDocument().Parse(text);
    ASSERT_TRUE(reader.CheckRoot());
    // Registers the specification by hand, so a document needs no specification section of its
    // own; the one assembled in ProcessInksKeepTheirColourType has none. CS1 is the descriptor its
    // objects refer to and the tests load by.
    MvCxFAddTestSpecs(reader, {{"CS1", 380, 10}});
    reader.FindSections();
    reader.ReadSpotInkCharacterisation();
    reader.ReadObjects(nullptr);
}

// The source text is taken as const, so one fixture can serve for several altered documents.
MvString Replaced(const MvString& text, const char* from, const char* to)
{
    return text.Replace(from, to);
}

} // namespace

TEST(MvCxFSpotInks, CharacterisationIsReadWithItsObjects)
{
    MvCxFReader reader;
    LoadSpotInks(reader, MvCxFFixtureText("SpotInks.cxf"));
    const MvDictionary<MvCxFSpotInk>& inks = reader.GetSpotInks();
    ASSERT_EQ(MvStdStrings(inks.keys), (std::vector<std::string>{"Orange", "Green"}));
    // Five for Orange and four for Green. The Green one whose reference leads nowhere is counted
    // too.
    EXPECT_EQ(reader.GetSpotInkMeasurementCount(), 9);
    // These two flags decide about the black channel: a background of process black adds one to
    // the inks, while an ink named Black is that channel already.
    EXPECT_TRUE(reader.HasProcessBlackBackground());
    EXPECT_FALSE(reader.HasBlackSpotInk());
    const MvCxFSpotInk& orange = inks.values[0];
    ASSERT_EQ(orange.measurements.GetSize(), 5);
    // Attributes are kept as parallel arrays of names and values, so the position found in one is
    // the index into the other.
    EXPECT_EQ(Std(orange.attributes.values[orange.attributes.names.Find("InventoryID")]), "INV-1");
    // The name reference wins over the name; the name stands in for a missing reference.
    EXPECT_EQ(Std(orange.measurements[1].attributes.values[1]), "RS-O50");
    EXPECT_EQ(Std(orange.measurements[2].attributes.values[1]), "RS-O100");
    EXPECT_EQ(Std(orange.measurements[3].background), "Process_Black");
    EXPECT_EQ(Std(orange.measurements[4].tintLevel), "100");
    ASSERT_TRUE(orange.measurements[4].object);
    // This agrees with the lightness the next test derives for 100 % over black: 90 - 100 / 2 - 30
    // = 10.
    EXPECT_DOUBLE_EQ(orange.measurements[4].object->colorValues[1].values[0], 10.0);
    // The measurement stays in the list with a null object. So eight of the nine have one, and
    // together with the seven objects of the collection they make the 15 expected below.
    EXPECT_FALSE(inks.values[1].measurements[2].object); // ObjectRef "missing"
    // Each referenced object is appended once for its measurement and once more by the
    // object reader; the spot-ink elements are consumed, other custom resources stay.
    EXPECT_EQ(reader.GetObjects().GetSize(), 15);
    const TiXmlElement* custom
        = MvTinyXMLWriter::FindElementByPath(reader.GetDocument().GetRootElement(), "CustomResources");
    ASSERT_NE(custom, nullptr);
    // The helper wants a non-const pointer; nothing is changed through the cast.
    ASSERT_NE(MvTinyXMLWriter::FirstChildElement(const_cast<TiXmlElement*>(custom)), nullptr);
    EXPECT_EQ(
        Std(MvTinyXMLWriter::FirstChildElement(const_cast<TiXmlElement*>(custom))->Value()), "cc:Other");
    // A colour type is registered once per specification, however many objects use it, hence two
    // here.
    EXPECT_EQ(reader.GetSpecTable().specRecords[0].cieTypes.GetSize(), 2);
}

TEST(MvCxFSpotInks, InksOnSubstrateAndProcessBlack)
{
    MvCxFReader reader;
    LoadSpotInks(reader, MvCxFFixtureText("SpotInks.cxf"));
    reader.LoadSpotInkData("CS1", MvColorType::Lab);
    const MvArray<MvMatrix>& data = reader.GetColorData();
    ASSERT_EQ(data.GetSize(), 2);
    const MvMatrix& lab = data[0];
    const MvMatrix& device = data[1];
    // Channels Orange, Green and the process black; one patch per object in the order of
    // the collection: the bare substrate that both inks measure is one patch, and the Green
    // measurement without an object takes none.
    ASSERT_EQ(device.GetRows(), 3);
    EXPECT_EQ(device.GetColorType(), MvColors::NColorType(3));
    ASSERT_EQ(device.GetCols(), 7);
    ASSERT_EQ(lab.GetCols(), 7);
    // Columns are Orange, Green and black. From nine measurements, the substrate shared by both
    // inks and the one without an object are taken off, which leaves seven rows. The fourth, {0,
    // 0, 100}, is solid black without ink.
    const double expected[7][3] = {
        {0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {0, 0, 100}, {100, 0, 100}, {0, 50, 0}, {0, 100, 0}};
    // The tint of the spot ink alone. Patch 3 has 0 although black is at 100, because black's
    // share of the lightness is the separate 30 in the formula below.
    const double tints[7] = {0, 50, 100, 0, 100, 50, 100};
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(device(c, p), expected[p][c]);
        // Lab of the fixture: L = 90 - t / 2, 30 less over black.
        EXPECT_DOUBLE_EQ(lab(0, p), 90 - tints[p] / 2 - (p == 3 || p == 4 ? 30 : 0));
    }
    const MvColorChartInfo& info = reader.GetChartInfo();
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotId, 0)), "Orange");
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotId, 1)), "Green");
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotId, 2)), "Black");
    // Counts the inks characterised in the document, not the channels: the added process black has
    // a SpotId but is not included.
    EXPECT_EQ(info.GetKeywordInt(MvChartKey::SpotInkCount, -1), 2);
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotInkInventoryId, 0)), "INV-1");
    // Green has no inventory id. Its key exists with an empty value, which reading the keyword as
    // text alone would not tell apart from a missing key.
    EXPECT_TRUE(info.HasValue(".SpotInkInventoryID/1")); // stored empty
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotInkPrintProcess, 1)), "Flexography");
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotInkSurfaceFinish, 0)), "Matte");
    // Solids: Orange's first 100 % on substrate, Green's 100 %, black from the 0 % of an
    // ink over process black.
    const struct {
        int channel;
        double l, a, b;
    } solids[] = {{0, 40, 25, 20}, {1, 40, 25, 20}, {2, 60, 0, 0}};
    // The lightness follows from the formula above: 90 - 100 / 2 = 40 for the two inks and 90 - 0
    // - 30 = 60 for black. Orange also has a solid over black with L = 10, which must not be
    // picked.
    for (const auto& s : solids) {
        SCOPED_TRACE(s.channel);
        const MvVector c = info.GetChannelInfo(s.channel);
        ASSERT_EQ(c.GetDim(), 3);
        EXPECT_NEAR(c[0], s.l, 1e-9);
        EXPECT_NEAR(c[1], s.a, 1e-9);
        EXPECT_NEAR(c[2], s.b, 1e-9);
    }
    EXPECT_EQ(Std(info.GetChannelName(2)), "Black");
    // Patch fields of the first patch and of the first Green one.
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SpotInkName)), "Orange");
    // The bare substrate serves both inks but is one patch, and it carries the name of the ink
    // that comes first.
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SpotInkBackground)), "Substrate");
    EXPECT_EQ(Std(info.GetPatchField(3, MvPatchField::SpotInkBackground)), "Process_Black");
    EXPECT_EQ(Std(info.GetPatchField(1, MvPatchField::SpotInkTintLevel)), "50");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::MeasurementDate)), "2024-01-03");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::CreationDate)), "2024-01-02");
    EXPECT_EQ(Std(info.GetPatchField(0, MvPatchField::SampleId)), "O0");
    // Orange and the shared substrate fill patches 0 to 4, so Green's own begin at 5.
    EXPECT_EQ(Std(info.GetPatchField(5, MvPatchField::SampleId)), "G50");
    EXPECT_EQ(Std(info.GetPatchField(5, MvPatchField::SampleName)), "Green 50");
    EXPECT_EQ(Std(info.GetPatchField(6, MvPatchField::SpotInkName)), "Green");
    EXPECT_EQ(info.GetPatchCount(), 7);
}

TEST(MvCxFSpotInks, InkNamedBlackIsTheBlackChannel)
{
    MvCxFReader reader;
    LoadSpotInks(reader, MvCxFFixtureText("SpotInkBlack.cxf"));
    EXPECT_TRUE(reader.HasBlackSpotInk());
    EXPECT_FALSE(reader.HasProcessBlackBackground());
    reader.LoadSpotInkData("CS1", MvColorType::Reflectance);
    const MvMatrix& device = reader.GetColorData()[1];
    ASSERT_EQ(device.GetRows(), 2);
    EXPECT_EQ(device.GetColorType(), MvColors::NColorType(2));
    EXPECT_EQ(device.GetCols(), 4);
    // The last patch is the solid of the ink Black: 100 in its own row and nothing in Orange's.
    EXPECT_DOUBLE_EQ(device(1, 3), 100.0);
    EXPECT_DOUBLE_EQ(device(0, 3), 0.0);
    EXPECT_EQ(reader.GetColorData()[0].GetColorType(), int(MvColorType::Reflectance));
    const MvColorChartInfo& info = reader.GetChartInfo();
    // Black is characterised like another ink here, so it is counted, and the two inks give just
    // two channels.
    EXPECT_EQ(info.GetKeywordInt(MvChartKey::SpotInkCount, -1), 2);
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::SpotId, 1)), "Black");
    // Orange's solid is converted to Lab; the ink Black never gets one by the ink rule.
    EXPECT_EQ(info.GetChannelInfo(0).GetDim(), 3);
    // Dimension 0 means that no colour is stored for the channel.
    EXPECT_EQ(info.GetChannelInfo(1).GetDim(), 0);
}

TEST(MvCxFSpotInks, ProcessInksKeepTheirColourType)
{
    // Four inks named Cyan, Magenta, Yellow, Black in this order are CMYK data.
    std::string doc = "<CxF><Resources><ObjectCollection>";
    std::string inks;
    for (const char* ink : {"Cyan", "Magenta", "Yellow", "Black"}) {
        // Each object takes the ink's name as its Id, which is what the ObjectRef further down
        // points to. One solid per ink gives four patches.
        doc += std::string("<Object Id=\"") + ink
            + "\"><ColorValues><ColorCIELab ColorSpecification=\"CS1\"><L>50</L><A>0</A>"
              "<B>0</B></ColorCIELab></ColorValues></Object>";
        inks += std::string("<sic:SpotInkCharacterisation SpotInkName=\"") + ink
            + "\"><sic:MeasurementSet Background=\"Substrate\"><sic:Measurement TintLevel=\"100\" "
              "ObjectRef=\""
            + ink + "\"/></sic:MeasurementSet></sic:SpotInkCharacterisation>";
    }
    doc += "</ObjectCollection></Resources><CustomResources>" + inks + "</CustomResources></CxF>";
    MvCxFReader reader;
    LoadSpotInks(reader, doc.c_str());
    reader.LoadSpotInkData("CS1", MvColorType::Lab);
    // The names and their order make this CMYK and not a general four-channel type; Black is among
    // the inks, so no fifth channel is added.
    EXPECT_EQ(reader.GetColorData()[1].GetColorType(), int(MvColorType::CMYK));
    EXPECT_EQ(reader.GetColorData()[1].GetCols(), 4);
}

TEST(MvCxFSpotInks, LoadErrors)
{
    const MvString text = MvCxFFixtureText("SpotInks.cxf");
    // The first case breaks the reference of the very first measurement, which is an error,
    // whereas the Green measurement without an object in the unaltered fixture is tolerated. A
    // missing ink or measurement gives the other code, IndexError.
    const struct {
        const char* what;
        MvString doc;
        const char* descriptor;
        int code;
    } cases[] = {
        {"first measurement without object", Replaced(text, "ObjectRef=\"O0\"", "ObjectRef=\"none\""), "CS1",
            MvErr::UnexpectedErr},
        {"unknown descriptor", text, "CS9", MvErr::UnexpectedErr},
        {"no spot inks", Replaced(text, "SpotInkCharacterisation", "Other"), "CS1", MvErr::IndexError},
        {"no measurement", Replaced(text, "MeasurementSet", "Nothing"), "CS1", MvErr::IndexError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh reader per case, so nothing read for one document can satisfy the next.
        MvCxFReader reader;
        LoadSpotInks(reader, c.doc);
        // Catching by hand lets the code be compared, which EXPECT_THROW would not. Parsing stays
        // outside the block: the error has to come from loading the data.
        try {
            reader.LoadSpotInkData(c.descriptor, MvColorType::Lab);
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), c.code);
        }
    }
}
