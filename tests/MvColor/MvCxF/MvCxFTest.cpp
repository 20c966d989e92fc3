/*
 * Checks the building blocks of CxF reading one at a time, mostly on hand-made input: root check
 * and error texts, the table of specifications with its colour types, channel names, element
 * kinds, names and file information. No document is read from disk; text is parsed directly into
 * the reader, or its tables and objects are filled in by the test. The later tests show how these
 * parts combine, above all how registered types and objects become the list of data sets.
 */
#include "MvColor/MvCxF/MvCxF.h"

#include <string>
#include <tinyxml.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace {

std::string Std(const MvString& s) { return std::string(s.c_str(), size_t(s.GetLength())); }

// Lets the tests write channel names as a braced list; an empty MvArray, used further down, stands
// for names that are not given.
MvArray<MvString> Names(std::initializer_list<const char*> names)
{
    MvArray<MvString> out;
    for (const char* n : names)
        out.Append(n);
    return out;
}

}  // namespace

TEST(MvCxF, CheckRootCodes)
{
    struct Case {
        const char* doc;
        // Chooses between the codes for a file and for a text in memory. It sets the reader's file
        // specification and nothing else; no file is opened.
        bool fromFile;
        int code;
    };
    // An empty document gives 2 for a file and 1 for memory, a refused root version 4 and 3, a
    // foreign root 5 in both. Version "3", "3.0" and a missing version pass. The root named with
    // the prefix CxF is refused with 4 although it says 3.0, and "CxFx" shows that the local name
    // must match in full.
    const Case cases[] = {
        {"<cc:CxF xmlns:cc=\"u\" Version=\"3.0\"/>", true, 0},
        {"<cc:CxF xmlns:cc=\"u\" Version=\"3\"/>", false, 0},
        {"<cc:CxF xmlns:cc=\"u\" Version=\"2.0\"/>", true, 4},
        {"<cc:CxF xmlns:cc=\"u\" Version=\"2.0\"/>", false, 3},
        {"<CxF:CxF xmlns:CxF=\"u\" Version=\"3.0\"/>", true, 4},
        {"<CxF/>", false, 0},
        {"<cc:CxFx xmlns:cc=\"u\"/>", false, 5},
        {"<other/>", true, 5},
        {"", true, 2},
        {"", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + (c.fromFile ? " file" : " memory"));
        MvCxFReader reader;
        reader.GetDocument().Parse(c.doc);
        if (c.fromFile)
            reader.GetFileSpec() = MvFileSpec(MvString("/tmp/x.cxf"));
        EXPECT_EQ(reader.CheckRoot(), c.code == 0);
        EXPECT_EQ(reader.GetErrorCode(), c.code);
        // The codes used in the table, 0 included, have a text.
        EXPECT_FALSE(MvCxFBase::GetErrorText(c.code).IsEmpty());
    }
    // Codes outside the known range give an empty text and no error.
    EXPECT_TRUE(MvCxFBase::GetErrorText(7).IsEmpty());
    EXPECT_TRUE(MvCxFBase::GetErrorText(-1).IsEmpty());
}

TEST(MvCxF, ColorTypeRegistrationPerSpecification)
{
    MvCxFSpecTable table;
    table.specRecords.SetSize(1);
    // The count is preset to one for the one record, and the first type registered there does not
    // raise it. Adding Lab, Lab, XYZ and Reflectance gives 1, 1, 2 and 3: a repeated type changes
    // nothing, and a further one counts as another data set.
    table.dataSetCount = 1;
    table.AddColorType(0, MvColorType::Lab, MvArray<MvString>());
    table.AddColorType(0, MvColorType::Lab, MvArray<MvString>());
    EXPECT_EQ(table.specRecords[0].cieTypes.GetSize(), 1);
    EXPECT_EQ(table.dataSetCount, 1);
    table.AddColorType(0, MvColorType::XYZ, MvArray<MvString>());
    EXPECT_EQ(table.dataSetCount, 2);
    table.AddColorType(0, MvColorType::Reflectance, MvArray<MvString>());
    EXPECT_EQ(table.dataSetCount, 3);
    table.AddColorType(5, MvColorType::Lab, MvArray<MvString>());  // ignored
    // Indexes beyond the end and below zero are both ignored, so the count stays at 3.
    table.AddColorType(-1, MvColorType::Lab, MvArray<MvString>());
    EXPECT_EQ(table.dataSetCount, 3);
}

TEST(MvCxF, AddChannelNamesMergesOnlyLikeTypes)
{
    MvArray<MvChannelNames> list;
    AddChannelNames(list, MvColorType::CMYK, Names({"Cyan", "Magenta", "Yellow", "Black"}));
    // A second CMYK description joins the entry that is there, even with a shorter list of other
    // names.
    AddChannelNames(list, MvColorType::CMYK, Names({"C"}));
    ASSERT_EQ(list.GetSize(), 1);
    // RGB and CMYK descriptions of one ColorSpecification are both kept.
    AddChannelNames(list, MvColorType::RGB, Names({"R", "G", "B"}));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[1].GetColorType(), MvColorType::RGB);

    MvArray<MvChannelNames> n;
    // Lists of N-colour types are merged by name although their types differ in the number of
    // channels.
    AddChannelNames(n, MvColors::NColorType(2), Names({"Orange", "Green"}));
    // Green is known already, so names and type stay as they were.
    AddChannelNames(n, MvColors::NColorType(1), Names({"Green"}));
    ASSERT_EQ(n.GetSize(), 1);
    EXPECT_EQ(n[0].GetCount(), 2);
    EXPECT_EQ(n[0].GetColorType(), MvColors::NColorType(2));
    // A new name goes to the end and the type grows with the count, from two channels to three.
    // The order of the names must hold, as it is the order of the channels.
    AddChannelNames(n, MvColors::NColorType(1), Names({"Violet"}));
    EXPECT_EQ(n[0].GetColorType(), MvColors::NColorType(3));
    EXPECT_EQ(MvStdStrings(n[0].GetNames()), (std::vector<std::string>{"Orange", "Green", "Violet"}));

    MvArray<MvChannelNames> defaults;
    // Without names the entry takes the usual ones of its colour type, four for CMYK.
    AddChannelNames(defaults, MvColorType::CMYK, MvArray<MvString>());
    ASSERT_EQ(defaults.GetSize(), 1);
    EXPECT_EQ(defaults[0].GetCount(), 4);
    EXPECT_EQ(Std(defaults[0].GetName(3)), Std(MvColors::GetFieldName(MvColorType::CMYK, 3, 0)));
}

TEST(MvCxF, ColorTypeFromChannelNames)
{
    const auto names = [](int type, int n) {
        // Takes the names from MvColors itself, so the expectations do not depend on their
        // spelling.
        MvArray<MvString> out;
        for (int i = 0; i < n; ++i)
            out.Append(MvColors::GetFieldName(type, i, kMvFieldChannelNames));
        return out;
    };
    struct Case {
        int rows;
        MvArray<MvString> names;
        int type;
    };
    // CMY and RGB both have three rows, so the names alone decide between them. Names that fit no
    // known type lead to the N-colour type with as many channels as there are rows.
    const Case cases[] = {
        {4, names(MvColorType::CMYK, 4), MvColorType::CMYK},
        {3, names(MvColorType::CMY, 3), MvColorType::CMY},
        {3, names(MvColorType::RGB, 3), MvColorType::RGB},
        {1, names(MvColorType::Gray, 1), MvColorType::Gray},
        {3, Names({"a", "b", "c"}), MvColors::NColorType(3)},
        {4, Names({"a", "b", "c", "d"}), MvColors::NColorType(4)},
        {6, Names({"a", "b", "c", "d", "e", "f"}), MvColors::NColorType(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The matrix starts with colour type 0, so the type checked afterwards comes from the
        // call.
        MvMatrix m(c.rows, 1, 0);
        SetColorTypeFromChannelNames(m, c.names);
        EXPECT_EQ(m.GetColorType(), c.type);
    }
    MvMatrix m(3, 1, 0);
    // Three rows and one name do not fit together, which is an error and not a guess.
    EXPECT_THROW(SetColorTypeFromChannelNames(m, Names({"a"})), MvError);
}

TEST(MvCxF, DictionaryAndNamedValueFindOrInsert)
{
    MvDictionary<MvArrayPair> d;
    // The access by key inserts an entry if there is none and returns a reference, so it can be
    // appended to directly.
    d["a"].counts.Append(1);
    // The mere access already creates the entry, which stays empty.
    d["b"];
    d["a"].types.Append(2);
    ASSERT_EQ(d.keys.GetSize(), 2);
    // Both appends to "a" reached the same value: one count and one type, with the other key
    // inserted in between. Entries keep the order of insertion.
    EXPECT_EQ(d.values[0].counts.GetSize(), 1);
    EXPECT_EQ(d.values[0].types.GetSize(), 1);
    EXPECT_TRUE(d.values[1].counts.IsEmpty());

    MvNamedValueList list;
    // The same rule with integer keys. Adding to key 20, not set before, starts from an empty
    // text, and key 16 ends as "Gloss" + "y".
    list[16] = "Gloss";
    list[20] += "x";
    list[16] += "y";
    EXPECT_EQ(list.keys.GetSize(), 2);
    EXPECT_EQ(Std(list.texts[0]), "Glossy");
}

TEST(MvCxF, ColorElementKinds)
{
    MvTinyXMLWriter h;
    h.Parse(
        "<r><ReflectanceSpectrum/><cc:EmissiveSpectrum/><TransmittanceSpectrum/><ColorCIEXYZ/><cc:ColorCIELab/>"
        "<ColorCIELCh/><ColorCIELCH/><ColorCIELuv/><ColorRGB/><ColorCMYK/>"
        "<cc:ColorCMYKPlusN><a/><b/><c/><d/><e/><f/></cc:ColorCMYKPlusN><ColorCustom><a/><b/></ColorCustom>"
        "<ColorCMYKPlusN/><ColorRecipe/><Other/></r>");
    // One entry per child above, in document order. The prefix "cc:" is ignored but case is not:
    // ColorCIELCh is LCh, ColorCIELCH is unknown. For ColorCMYKPlusN and ColorCustom the number of
    // children gives the channels, 6 and 2, and without children the result is 0.
    const int expected[] = {MvColorType::Reflectance, MvColorType::Emission, MvColorType::Transmission,
        MvColorType::XYZ, MvColorType::Lab, MvColorType::LCh, 0, MvColorType::Luv, MvColorType::RGB,
        MvColorType::CMYK, MvColors::NColorType(6), MvColors::NColorType(2), 0, MvColorType::OtherClass, 0};
    int i = 0;
    for (TiXmlElement* e = h.GetRootElement()->FirstChildElement(); e; e = e->NextSiblingElement(), ++i) {
        SCOPED_TRACE(e->Value());
        // Guards the index against more elements than expectations; the comparison after the loop
        // catches too few.
        ASSERT_LT(i, int(std::size(expected)));
        EXPECT_EQ(MvCxFReader::GetColorElementType(e), expected[i]);
    }
    EXPECT_EQ(i, int(std::size(expected)));
    EXPECT_EQ(MvCxFReader::GetColorElementType(nullptr), 0);
}

TEST(MvCxF, MakeValidName)
{
    // A digit, hyphen or dot at the start gets a "C" in front, while a hyphen further in stays.
    // Colon, space, slash and equals sign each become an underscore, and the two bytes of one
    // UTF-8 character become a single one.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"3-Colour", "C3-Colour"}, {"-x", "C-x"}, {".x", "C.x"}, {"a:b", "a_b"}, {"a b/c=d", "a_b_c_d"},
        {"x\xC2\xB4y", "x_y"}, {"Plain_Name", "Plain_Name"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Std(MvCxFBase::MakeValidName(c.in)), c.out);
    }
    // There is nothing to build a name from, so an empty input throws.
    EXPECT_THROW(MvCxFBase::MakeValidName(""), MvError);
}

TEST(MvCxF, FindColorValuesBySpecificationAndType)
{
    MvCxFObject object;
    const struct {
        const char* colorSpec;
        int type;
    } values[] = {{"A", MvColorType::Lab}, {"B", MvColorType::Lab}, {"A", MvColorType::Reflectance},
        {"A", MvColorType::Lab}};
    for (const auto& v : values) {
        MvCxFColorValue cv;
        cv.specDescriptor = v.colorSpec;
        // The vector carries the colour type; no other member set here holds it, so the search has
        // to compare with this.
        cv.values = MvVector(3, v.type);
        object.colorValues.Append(cv);
    }
    // Both the specification and the type must match: index 1 fails on the first, index 2 on the
    // second. Duplicates are all returned, in their order.
    const MvArray<int> found = MvCxFReader::FindColorValues(object, "A", MvColorType::Lab);
    ASSERT_EQ(found.GetSize(), 2);
    EXPECT_EQ(found[0], 0);
    EXPECT_EQ(found[1], 3);
    EXPECT_TRUE(MvCxFReader::FindColorValues(MvCxFObject(), "A", MvColorType::Lab).IsEmpty());
}

TEST(MvCxF, DataSetNamesAndSpecColorTypes)
{
    MvCxFReader reader;
    MvCxFSpecTable& table = reader.GetSpecTable();
    // Descriptors are text databases; names hold characters that would make key paths.
    const auto descriptor = [](const char* name, const char* illu) {
        // A null illuminant leaves the key out of the descriptor instead of storing an empty one.
        MvDataBase db;
        db.SetString("Name", name);
        if (illu)
            db.SetString("Illu", illu);
        return db.ToString();
    };
    // Returns the index of the new record. Indexes stay valid while the array grows, which
    // references to its records might not.
    const auto addSpec = [&table](const MvString& text) {
        MvCxFSpecRecord record;
        record.descriptor = text;
        table.specRecords.Append(record);
        return table.specRecords.GetSize() - 1;
    };
    const MvString d50 = descriptor("M1/a = b", "D50");
    const int spectral = addSpec(d50);
    const int spectral2 = addSpec(descriptor("M2", "D50"));
    const int spectral3 = addSpec(descriptor("M2", "D65"));
    const int target = addSpec(descriptor("Target", nullptr));
    const int device = addSpec(descriptor("Dev", nullptr));
    // The five records lead to five data sets: two for the first, one shared by the M2 pair, one
    // for Target and one for Dev.
    table.AddColorType(spectral, MvColorType::Reflectance, MvArray<MvString>());
    table.AddColorType(spectral, MvColorType::Lab, MvArray<MvString>());
    table.AddColorType(spectral2, MvColorType::Reflectance, MvArray<MvString>());
    table.AddColorType(spectral3, MvColorType::Reflectance, MvArray<MvString>());
    table.AddColorType(target, MvColorType::CMYK, MvArray<MvString>());
    // Put straight into the record, past AddColorType, because a custom list has a channel name
    // but no colour type of its own.
    table.specRecords[device].deviceTypes.Append(MvChannelNames(MvString("Orange")));  // custom list

    EXPECT_TRUE(reader.GetDataSetNames().IsEmpty());  // no objects
    // Specifications alone give no data sets. One object is enough, even an empty one.
    reader.GetObjects().Append(MvCxFObject());
    const MvArray<MvCxFDataSetName> list = reader.GetDataSetList();
    // Spectra that differ only in the illuminant share one entry: the later one.
    ASSERT_EQ(list.GetSize(), 5);
    // Measured data has the descriptor followed by a line with its type, which keeps the two sets
    // of one specification apart. Device data, as in entry 3, has the bare descriptor.
    EXPECT_EQ(Std(list[0].name), Std(d50) + "\nCIE = " + Std(MvColors::GetColorTypeName(MvColorType::Reflectance, 0)));
    EXPECT_EQ(Std(list[1].name), Std(d50) + "\nCIE = Lab");
    EXPECT_EQ(list[0].colorType, MvColorType::Reflectance);
    EXPECT_EQ(list[2].specIndex, spectral3);
    EXPECT_EQ(Std(list[3].name), Std(descriptor("Target", nullptr)));
    EXPECT_EQ(list[3].colorType, MvColorType::CMYK);
    // A custom device set takes the type of the last Target ColorSpecification.
    EXPECT_EQ(reader.GetSpecColorType(device, 0), MvColorType::CMYK);
    EXPECT_EQ(list[4].colorType, MvColorType::CMYK);
    EXPECT_EQ(reader.GetSpecColorType(99, 0), 0);
    EXPECT_EQ(Std(reader.GetDataSetName(3)), Std(descriptor("Target", nullptr)));
    // With five sets, 5 is the first index past the end; like a negative one it gives an empty
    // name.
    EXPECT_EQ(Std(reader.GetDataSetName(5)), "");
    EXPECT_EQ(Std(reader.GetDataSetName(-1)), "");
    // Counts the specifications, so the M2 pair is two here although it shares one data set.
    EXPECT_EQ(reader.GetSpecificationNames().GetSize(), 5);
    EXPECT_EQ(Std(reader.GetListName()), "0");
}

TEST(MvCxF, FileInformationBecomesKeywords)
{
    MvCxFReader reader;
    reader.GetDocument().Parse(
        "<cc:CxF xmlns:cc=\"u\"><cc:FileInformation><cc:Creator>Me</cc:Creator><cc:CreationDate>2021-02-03</cc:CreationDate>"
        "<cc:Description>Test</cc:Description><cc:Tag Name=\"PrintOrder\" Value=\"CMYK\"/>"
        "<cc:Tag Name=\"ReferenceProfile\" Value=\"p.icc\"/><cc:Tag Name=\"Other\" Value=\"x\"/></cc:FileInformation></cc:CxF>");
    // Works on the parsed document directly, without the root check or the section search before
    // it.
    reader.ReadFileInformation(nullptr);
    const MvColorChartInfo& info = reader.GetChartInfo();
    EXPECT_EQ(Std(info.GetKeyword(MvChartKey::Originator)), "Me");
    EXPECT_EQ(Std(info.GetKeyword(MvChartKey::Created)), "2021-02-03");
    EXPECT_EQ(Std(info.GetKeyword(MvChartKey::FileDescriptor)), "Test");
    EXPECT_EQ(Std(info.GetKeyword(MvChartKey::PrintOrder)), "CMYK");
    EXPECT_EQ(Std(info.GetKeyword(MvChartKey::ReferenceProfile)), "p.icc");
    // The two tags with a keyword of their own are also listed by name under Keyword, numbered
    // from 0 in document order.
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::Keyword, 0)), Std(MvColorChartInfo::KeywordName(MvChartKey::PrintOrder)));
    EXPECT_EQ(Std(info.GetIndexedKeyword(MvChartKey::Keyword, 1)),
        Std(MvColorChartInfo::KeywordName(MvChartKey::ReferenceProfile)));
    // A tag without a matching keyword is not lost: it is collected in the text of FileInfoTags.
    EXPECT_NE(Std(info.GetKeyword(MvChartKey::FileInfoTags)).find("Other"), std::string::npos);
}
