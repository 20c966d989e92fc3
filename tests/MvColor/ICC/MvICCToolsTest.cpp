/*
 * Checks the helpers that read and fill whole ICC profiles: colorant names, characterization data
 * stored as CGATS text or CxF, swatch records, named-colour profiles and black-point compensation.
 * Most tests build a small profile in memory from three header fields and the tags a helper looks
 * for, then compare the vectors, names or error codes that come back. Two of them go further, one
 * through temporary files and one with a CMYK profile installed on the system. The test with
 * compressed CxF also changes the global module registry and has to put in and take out the
 * decoder in the right order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "../MvICCTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvPDF/MvHostModules.h"
#include "MvTools/MvModuleMgr.h"

namespace {

// Sets just the header fields that the helpers decide by: device class, colour space and PCS. The
// profile has no tags until a test adds them.
MvObjectPtr<MvICCProfile> NewProfile(uint32_t deviceClass, uint32_t space, uint32_t pcs)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->GetHeader().deviceClass = deviceClass;
    profile->GetHeader().colorSpace = space;
    profile->GetHeader().pcs = pcs;
    return profile;
}

void AddTextTag(MvICCProfileBasic& profile, uint32_t signature, const std::string& text)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(NewICCTag(MvICCSig::Text, signature));
    tag->SetType(MvICCSig::Text);
    tag->SetFromText(MvString(text.c_str()));
    // The local pointer lets go of the tag on return, so the tag has to be complete before it is
    // added and is not touched afterwards.
    profile.AddTag(tag.Get(), false);
}

void AddBytesTag(MvICCProfileBasic& profile, uint32_t signature, uint32_t type, const std::string& bytes)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(NewICCTag(type, signature));
    // NewICCTag gives a type it does not know, such as 'ZXML', a generic tag that reports the
    // Binary type. The requested type is therefore set again.
    tag->SetType(type);
    // Pointer and length are passed, not a C string, because compressed data contains NUL bytes.
    tag->SetData(bytes.data(), int32_t(bytes.size()), kICCFileOrder);
    profile.AddTag(tag.Get(), false);
}

// A colorant table of the names (PCS values zero).
void AddColorantTable(MvICCProfileBasic& profile, uint32_t signature, const std::vector<std::string>& names)
{
    MvBEBytes bytes;
    // The count comes first, then 38 bytes for each name: a 32-byte field and three 16-bit PCS
    // values.
    bytes.U32(uint32_t(names.size()));
    for (const std::string& name : names)
        bytes.Text(name, 32).U16(0).U16(0).U16(0);
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::ColorantTable, signature, bytes);
    tag->SetType(MvICCSig::ColorantTable);
    profile.AddTag(tag.Get(), false);
}

// A CGATS table of three CMYK patches with their Lab values.
const char* const kCmykLab =
    "CGATS.17\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
    "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
    "NUMBER_OF_SETS 3\nBEGIN_DATA\n"
    "1 0 0 0 0 95 0 -2\n2 100 0 0 0 55 -37 -50\n3 0 0 0 100 16 0 0\nEND_DATA\n";

// Makes a table with one patch and a flat spectrum. The bands run from 380 to 730 nm in steps of
// 10, which gives 36 values and with SAMPLE_ID the 37 fields declared. A scale of 100 writes 50 in
// each band, a scale of 1 writes 0.5.
std::string Spectral(double scale)
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int nm = 380; nm <= 730; nm += 10)
        text += " SPECTRAL_NM" + std::to_string(nm);
    text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1";
    for (int i = 0; i < 36; ++i)
        text += " " + std::to_string(0.5 * scale);
    return text + "\nEND_DATA\n";
}

std::string Deflate(const std::string& text)
{
    // compressBound gives the largest size the result can have. compress then puts the real size
    // into the same variable, and the buffer is cut to it, as trailing zeros would otherwise
    // follow the stream.
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
        uLong(text.size()));
    out.resize(size);
    return out;
}

}  // namespace

TEST(MvICCTools, ColorantNamesBySpace)
{
    struct Case {
        uint32_t space;
        std::vector<std::string> names;
        // The colour type stored with the names; 0 where the helper gives names without a type, as
        // for CMY and gray.
        int colorType;
    };
    const Case cases[] = {
        {Sig('C', 'M', 'Y', 'K'), {"Cyan", "Magenta", "Yellow", "Black"}, MvColorType::CMYK},
        {Sig('C', 'M', 'Y', ' '), {"Cyan", "Magenta", "Yellow"}, 0},
        {Sig('G', 'R', 'A', 'Y'), {"Black"}, 0},
        {Sig('R', 'G', 'B', ' '), {"RGB_R", "RGB_G", "RGB_B"}, MvColorType::RGB},
    };
    for (const Case& c : cases) {
        auto profile = NewProfile(Sig('p', 'r', 't', 'r'), c.space, Sig('L', 'a', 'b', ' '));
        const MvChannelNames names = GetColorantNames(*profile, false, true);
        EXPECT_EQ(MvStdStrings(names.GetNames()), c.names);
        EXPECT_EQ(names.GetStoredColorType(), c.colorType);
    }

    auto unknown = NewProfile(Sig('s', 'p', 'a', 'c'), Sig('X', 'Y', 'Z', ' '), Sig('X', 'Y', 'Z', ' '));
    // The last argument decides what an unnamed space means: an error when it is true, an empty
    // list when it is false.
    EXPECT_MV_ERROR(GetColorantNames(*unknown, false, true), MvErr::WrongDataType);
    EXPECT_EQ(GetColorantNames(*unknown, false, false).GetCount(), 0);
}

TEST(MvICCTools, ColorantNamesOfNColorSpacesAndLinkOutputs)
{
    auto sixColor = NewProfile(Sig('p', 'r', 't', 'r'), Sig('6', 'C', 'L', 'R'), Sig('L', 'a', 'b', ' '));
    // An n-colour space is known but has no standard names, so a profile without a colorant table
    // gives an empty list and no error, even in strict mode.
    EXPECT_EQ(GetColorantNames(*sixColor, false, true).GetCount(), 0);  // no table
    AddColorantTable(*sixColor, Sig('c', 'l', 'r', 't'), {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"});
    EXPECT_EQ(MvStdStrings(GetColorantNames(*sixColor, false, true).GetNames()),
        (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}));

    // A link's output side comes from the PCS field and the 'clot' table.
    auto link = NewProfile(Sig('l', 'i', 'n', 'k'), Sig('C', 'M', 'Y', 'K'), Sig('5', 'C', 'L', 'R'));
    // The input table holds a name that would show up at once if the output side were read from
    // it.
    AddColorantTable(*link, Sig('c', 'l', 'r', 't'), {"wrong"});
    AddColorantTable(*link, Sig('c', 'l', 'o', 't'), {"C", "M", "Y", "K", "Violet"});
    EXPECT_EQ(MvStdStrings(GetColorantNames(*link, true, true).GetNames()),
        (std::vector<std::string>{"C", "M", "Y", "K", "Violet"}));
    // The input side is CMYK, whose four names are built in. The single entry of 'clrt' does not
    // replace them.
    EXPECT_EQ(GetColorantNames(*link, false, true).GetCount(), 4);
}

TEST(MvICCTools, TargetDataByFlagsAndTagOrder)
{
    auto profile = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    AddTextTag(*profile, Sig('t', 'a', 'r', 'g'), kCmykLab);

    MvColorChartInfo info;
    const MvMatrix device = ReadProfileTargetData(*profile, kMvTargetTrg2First, &info);
    EXPECT_EQ(device.GetColorType(), MvColorType::CMYK);
    ASSERT_EQ(device.GetCols(), 3);
    // Rows are channels and columns are patches, so (0, 1) is the cyan of the second patch. In the
    // Lab matrix below, (1, 1) is the a* of that same patch.
    EXPECT_DOUBLE_EQ(device(0, 1), 100.0);

    // The same tag serves both requests. The CIE flag selects the measured columns of the table
    // instead of the device columns.
    const MvMatrix lab = ReadProfileTargetData(*profile, kMvTargetTrg2First | kMvTargetCIEData, nullptr);
    EXPECT_EQ(lab.GetColorType(), MvColorType::Lab);
    ASSERT_EQ(lab.GetCols(), 3);
    EXPECT_DOUBLE_EQ(lab(1, 1), -37.0);

    // 'trg2' wins only with flag 1.
    AddTextTag(*profile, Sig('t', 'r', 'g', '2'),
        "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y CMYK_K SAMPLE_ID\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n10 20 30 40 1\nEND_DATA\n");
    // The two tables differ in their number of patches, so the column count tells which tag was
    // read: 1 for 'trg2', 3 for 'targ'.
    EXPECT_EQ(ReadProfileTargetData(*profile, kMvTargetTrg2First, nullptr).GetCols(), 1);
    EXPECT_EQ(ReadProfileTargetData(*profile, 0, nullptr).GetCols(), 3);
}

TEST(MvICCTools, SpectralPercentBecomesFractions)
{
    // Measuring files give reflectance as percent or as fractions. Values of 50 and of 0.5 must
    // both end as 0.5, so the percent table is divided by 100 and the other is left alone.
    for (double scale : {100.0, 1.0}) {
        auto profile = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
        AddTextTag(*profile, Sig('t', 'a', 'r', 'g'), Spectral(scale));
        const MvMatrix data = ReadProfileTargetData(*profile, kMvTargetCIEData, nullptr);
        ASSERT_EQ(data.GetColorType(), MvColorType::Reflectance) << scale;
        // Row 18 is the band at 380 + 18 * 10 = 560 nm.
        EXPECT_NEAR(data(18, 0), 0.5, 1e-9) << scale;
    }
}

TEST(MvICCTools, DeviceAndMeasuredDataTagsAndBadText)
{
    auto profile = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    // Even with the three lowest flag bits set, a profile without tags gives an empty matrix and
    // not an error.
    EXPECT_EQ(ReadProfileTargetData(*profile, 7, nullptr).GetCols(), 0);  // nothing at all
    AddTextTag(*profile, Sig('C', 'I', 'E', 'D'), kCmykLab);
    // 'CIED' holds measured data, so it does not answer a request for device values, although this
    // text has CMYK columns too. The same tag answers the CIE request below.
    EXPECT_EQ(ReadProfileTargetData(*profile, 0, nullptr).GetCols(), 0);  // no device tag
    EXPECT_EQ(ReadProfileTargetData(*profile, kMvTargetCIEData, nullptr).GetColorType(), MvColorType::Lab);

    // The format block is not closed and a single field is faced with two values. A tag that is
    // there but cannot be parsed throws, unlike an absent one.
    AddTextTag(*profile, Sig('t', 'a', 'r', 'g'), "CGATS.17\nBEGIN_DATA_FORMAT\nCMYK_C\nBEGIN_DATA\n1 2\n");
    EXPECT_THROW(ReadProfileTargetData(*profile, 0, nullptr), MvError);
}

TEST(MvICCTools, EmbeddedCxFPlainAndCompressed)
{
    const std::string document = "<?xml version=\"1.0\"?><cc:CxF xmlns:cc=\"x\"/>";
    auto plain = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    // Without the tag the result is an empty text, so callers can ask without looking for the tag
    // first.
    EXPECT_TRUE(GetEmbeddedCxFText(*plain).IsEmpty());
    AddBytesTag(*plain, Sig('C', 'x', 'F', ' '), Sig('t', 'e', 'x', 't'), document);
    EXPECT_EQ(std::string(GetEmbeddedCxFText(*plain).c_str()), document);

    // A few bytes stand before the zlib stream.
    auto packed = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    // The tag type 'ZXML' marks compressed content. The explicit length 3 keeps the leading NUL
    // bytes, which the string constructor would otherwise take as the end.
    AddBytesTag(*packed, Sig('C', 'x', 'F', ' '), Sig('Z', 'X', 'M', 'L'), std::string("\0\0\1", 3) + Deflate(document));
    MvModuleMgr* manager = MvModuleMgr::Get();
    // The decoder is looked up in the module registry when the text is asked for. Taking it out
    // first makes the failure certain, whatever ran before. Registering the host modules then
    // makes the same call succeed.
    manager->UnregisterModule("FlateDecode");
    EXPECT_MV_ERROR(GetEmbeddedCxFText(*packed), MvErr::CreateObjectErr);
    MvRegisterHostModules();
    EXPECT_EQ(std::string(GetEmbeddedCxFText(*packed).c_str()), document);
    // The registry is shared by the whole process, so the decoder is removed again before the next
    // test.
    manager->UnregisterModule("FlateDecode");
}

TEST(MvICCTools, InfoDataBase)
{
    auto profile = NewProfile(Sig('m', 'n', 't', 'r'), Sig('R', 'G', 'B', ' '), Sig('X', 'Y', 'Z', ' '));
    // A profile without the 'Info' tag gives an empty database, so lookups can go on with their
    // defaults.
    EXPECT_EQ(GetInfoDataBase(*profile).GetCount(), 0);
    AddTextTag(*profile, Sig('I', 'n', 'f', 'o'), "Maker = \"Test\"\nModel = \"A1\"\n");
    const MvDataBase db = GetInfoDataBase(*profile);
    EXPECT_STREQ(db.GetString("Model", "").c_str(), "A1");
}

TEST(MvICCTools, SwatchRecords)
{
    struct Case {
        uint16_t space;
        uint16_t values[4];
        int type;
        std::vector<double> expected;
    };
    // The scale depends on the space. RGB maps 65535 to 255, so 32768 gives about 127.502. CMYK is
    // inverted: 0 is full ink and 65535 is none. Lab counts hundredths, with a* and b* signed
    // although the field is unsigned, so -2000 is -20. Gray 4250 is 42.5 percent.
    const Case cases[] = {
        {0, {65535, 0, 32768, 0}, MvColorType::RGB, {255.0, 0.0, 32768 * 255.0 / 65535}},
        {2, {0, 65535, 65535, 65535}, MvColorType::CMYK, {100.0, 0.0, 0.0, 0.0}},
        {7, {5000, uint16_t(-2000), 1234, 0}, MvColorType::Lab, {50.0, -20.0, 12.34}},
        {8, {4250, 0, 0, 0}, MvColorType::Gray, {42.5}},
    };
    for (const Case& c : cases) {
        MvSwatchRecord record;
        record.space = c.space;
        std::copy(std::begin(c.values), std::end(c.values), record.values);
        const MvVector v = SwatchRecordToVector(record);
        // The dimension follows the space, three for RGB and Lab, four for CMYK and one for gray.
        // Record values beyond it are not compared, on the way back either.
        ASSERT_EQ(v.GetDim(), int(c.expected.size())) << c.space;
        EXPECT_EQ(v.GetColorType(), c.type);
        for (int i = 0; i < v.GetDim(); ++i)
            EXPECT_NEAR(v[i], c.expected[size_t(i)], 1e-9) << c.space << " " << i;
        // Back to the same record.
        MvSwatchRecord back;
        // The way back has to round and not truncate, because a value such as 32768 * 255 / 65535
        // is not exact in binary and could otherwise come out one too low.
        VectorToSwatchRecord(back, v);
        EXPECT_EQ(back.space, c.space);
        for (int i = 0; i < v.GetDim(); ++i)
            EXPECT_EQ(back.values[i], c.values[i]) << c.space << " " << i;
    }
    MvSwatchRecord hsbUnknown;
    hsbUnknown.space = 3;
    // A space that is not converted is reported by a vector without elements, so callers have to
    // check the dimension.
    EXPECT_EQ(SwatchRecordToVector(hsbUnknown).GetDim(), 0);

    // Lab to the nearest hundredth: -0.29 is -28.999... hundredths in binary.
    MvVector lab;
    lab.SetValues(3, 50.0, -12.347, -0.29);
    lab.SetColorType(MvColorType::Lab);
    MvSwatchRecord record;
    VectorToSwatchRecord(record, lab);
    // -12.347 is -1234.7 hundredths and rounds away from zero to -1235. Cutting off the decimals
    // would give -1234 here and -28 for the next value.
    EXPECT_EQ(int16_t(record.values[1]), -1235);
    EXPECT_EQ(int16_t(record.values[2]), -29);

    MvVector xyz;
    xyz.SetValues(3, 41.24, 21.26, 1.93);
    xyz.SetColorType(MvColorType::XYZ);
    // The record still holds the Lab values from above, so the conversion has to replace the space
    // as well as the values.
    VectorToSwatchRecord(record, xyz);
    EXPECT_EQ(record.space, 2);  // written as CMYK
}

TEST(MvICCTools, NamedColorProfileFromChart)
{
    MvMatrix cmyk(4, 2, MvColorType::CMYK);
    MvMatrix lab(3, 2, MvColorType::Lab);
    // The colour values do not matter here; the names and the types of the two matrices do.
    MvColorChart chart(cmyk, lab);
    chart.SetPatchField(MvPatchField::SampleName, 0, "First");
    chart.SetPatchField(MvPatchField::SampleName, 1, "Second");
    // The profile starts as an RGB monitor profile with an XYZ PCS, so the header checks below can
    // pass only if all three fields are rewritten.
    auto profile = NewProfile(Sig('m', 'n', 't', 'r'), Sig('R', 'G', 'B', ' '), Sig('X', 'Y', 'Z', ' '));
    MakeNamedColorProfile(*profile, chart);
    EXPECT_EQ(profile->GetDeviceClass(), Sig('n', 'm', 'c', 'l'));
    EXPECT_EQ(profile->GetColorSpaceType(), uint32_t(MvColorType::CMYK));
    EXPECT_EQ(profile->GetPCSType(), uint32_t(MvColorType::Lab));
    auto* tag = dynamic_cast<MvNamedColor2TypeTag*>(profile->GetTag(Sig('n', 'c', 'l', '2'), true));
    ASSERT_NE(tag, nullptr);
    MvNamedColors colors;
    tag->GetNamedColors(colors);
    // The names travel from the chart's SampleName field through the 'ncl2' tag and keep the order
    // of the patches.
    EXPECT_EQ(MvStdStrings(colors.names), (std::vector<std::string>{"First", "Second"}));
}

// The CxF document is written by the chart class itself and then put into a profile, so the writer
// and both ways of reading it are checked against each other.
TEST(MvICCTools, EmbeddedCxFAsTargetDataAndThroughTheReader)
{
    MvTempDir dir;
    MvColorChart chart;
    MvMatrix cmyk(4, 2, MvColorType::CMYK);
    MvMatrix lab(3, 2, MvColorType::Lab);
    MvVector v;
    v.SetValues(4, 100.0, 10.0, 20.0, 30.0);
    // The vector is used again with other values and another length, so its type is set each time
    // before it becomes a column.
    v.SetColorType(MvColorType::CMYK);
    cmyk.SetColumn(0, v);
    v.SetValues(4, 0.0, 50.0, 60.0, 70.0);
    v.SetColorType(MvColorType::CMYK);
    cmyk.SetColumn(1, v);
    v.SetValues(3, 55.0, -37.0, -50.0);
    v.SetColorType(MvColorType::Lab);
    lab.SetColumn(0, v);
    lab.SetColumn(1, v);
    chart.AddDataSet(cmyk, kMvDataSetReplaceType);
    chart.AddDataSet(lab, kMvDataSetReplaceType);
    chart.WriteFile(MvFileSpec(MvString(dir.File("chart.cxf").c_str())));
    const std::string document = MvReadWholeFile(dir.File("chart.cxf"));
    ASSERT_FALSE(document.empty());

    auto profile = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    AddBytesTag(*profile, Sig('C', 'x', 'F', ' '), Sig('t', 'e', 'x', 't'), document);
    EXPECT_EQ(ReadProfileTargetData(*profile, 0, nullptr).GetCols(), 0);  // only with flag 4
    // With no CGATS tag in the profile, the flag lets the helper read the device values from the
    // CxF document instead.
    const MvMatrix device = ReadProfileTargetData(*profile, kMvTargetCxFFallback, nullptr);
    EXPECT_EQ(device.GetColorType(), MvColorType::CMYK);
    EXPECT_EQ(device.GetCols(), 2);
    const MvMatrix measured = ReadProfileTargetData(*profile, kMvTargetCxFFallback | kMvTargetCIEData, nullptr);
    // Any CIE type is accepted here, as the test depends on measured values coming back for both
    // patches and not on their being Lab.
    EXPECT_TRUE(MvColors::IsCIEColorType(measured.GetColorType()));
    EXPECT_EQ(measured.GetCols(), 2);

    // A broken document gives no data; the reader finds the document in the profile file.
    auto broken = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    AddBytesTag(*broken, Sig('C', 'x', 'F', ' '), Sig('t', 'e', 'x', 't'), "<nothing/>");
    // Unlike CGATS text that cannot be parsed, which throws, an unusable CxF document is treated
    // as no data.
    EXPECT_EQ(ReadProfileTargetData(*broken, kMvTargetCxFFallback, nullptr).GetCols(), 0);
    // The reader works on files, so the profile is saved first. It has to notice that the file is
    // a profile and take the document out of the tag.
    profile->WriteFile(MvFileSpec(MvString(dir.File("with.icc").c_str())), 0, true);
    MvCxFReader reader;
    EXPECT_EQ(reader.ReadFile(MvFileSpec(MvString(dir.File("with.icc").c_str())), nullptr), 0);
    // The path stays empty because the document came out of a profile and has no CxF file of its
    // own.
    EXPECT_TRUE(reader.GetFileSpec().GetPath().IsEmpty());
    auto plain = NewProfile(Sig('p', 'r', 't', 'r'), Sig('C', 'M', 'Y', 'K'), Sig('L', 'a', 'b', ' '));
    plain->WriteFile(MvFileSpec(MvString(dir.File("without.icc").c_str())), 0, true);
    // The same reader is used again. A profile without a document gets its own error code, so
    // callers can tell it from a damaged CxF file.
    EXPECT_EQ(reader.ReadFile(MvFileSpec(MvString(dir.File("without.icc").c_str())), nullptr),
        MvCxFError::ProfileWithoutCxF);
}

// Black-point compensation scales each XYZ channel from [black point, white] onto
// [0, white]; the device colours darker than the detected black point (the ghostscript
// CMYK profile's deepest overprints) would land below zero light. They are held at black:
// no L* below 0 leaves the conversion, and the colours above the black point keep the
// linear scaling (ordered as before, the white untouched).
TEST(MvICCTools, CompensatedBlackHoldsColoursDarkerThanTheBlackPointAtBlack)
{
    const char* path = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    try {
        // The profile belongs to a system package and may be absent. A failed read skips the test,
        // so a machine without it shows no failure.
        profile->ReadFile(MvFileSpec(MvString(path)), 2);
    } catch (const MvError&) {
        GTEST_SKIP() << path << " is needed (libgs-common)";
    }
    // 1 is the ICC number of the relative colorimetric intent, where paper white maps to L* 100
    // and can serve as the fixed upper end.
    const int relative = 1;
    MvMatrix cmyk(4, 5, MvColorType::CMYK);
    // Paper white, half and full black ink, then two overprints with 400 and 320 percent ink. The
    // overprints can be darker than the black point, which is where a purely linear scaling would
    // go below zero.
    const double inks[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 50}, {0, 0, 0, 100}, {100, 100, 100, 100}, {80, 70, 70, 100}};
    for (int p = 0; p < 5; ++p)
        cmyk.SetColumn(p, MvVector(4, MvColorType::CMYK, inks[p][0], inks[p][1], inks[p][2], inks[p][3]));
    const MvMatrix plain = ConvertThroughProfile(*profile, relative, false, cmyk);
    const MvMatrix compensated = ConvertThroughProfile(*profile, relative, true, cmyk);
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_GE(compensated(0, p), 0.0);
        // Compensation stretches the range downwards, so L* may fall or stay but not rise. The
        // small margin is for rounding.
        EXPECT_LE(compensated(0, p), plain(0, p) + 1e-9);
    }
    EXPECT_NEAR(compensated(0, 0), plain(0, 0), 1e-6);
    // Solid black must stay strictly darker than half black. If colours above the black point were
    // held at zero as well, the two could become equal.
    EXPECT_LT(compensated(0, 2), compensated(0, 1));
}
