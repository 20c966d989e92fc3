// Swatch and colour table files, and charts as ICC profiles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvICCTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/Science/MvColors.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

MvFileSpec FileSpecOf(const std::string& path) { return MvFileSpec(MvString(path.c_str())); }

// One swatch colour record.
void Color(MvBEBytes& b, unsigned space, unsigned w, unsigned x, unsigned y, unsigned z)
{
    // Five words of two bytes each make a record of 10 bytes. The components are unsigned, so a
    // negative Lab value has to be passed as its 16-bit two's complement.
    b.U16(space).U16(w).U16(x).U16(y).U16(z);
}

// The length goes first, as a 32-bit count of UTF-16 units that includes the closing zero: u"c" is
// written as 2, 'c', 0.
void Name(MvBEBytes& b, const std::u16string& name)
{
    b.U32(uint32_t(name.size() + 1));
    for (char16_t unit : name)
        b.U16(unit);
    b.U16(0);
}

std::string Str(const MvBEBytes& b) { return std::string(b.Bytes().begin(), b.Bytes().end()); }

// Each inner list is one colour and becomes one column, so patch i stands in column i. The type is
// set on the matrix and on each vector, so the two agree when the column goes in.
MvMatrix Columns(int type, const std::vector<std::vector<double>>& columns)
{
    MvMatrix m(0, 0, type);
    for (const auto& column : columns) {
        MvVector v;
        v.SetData(int(column.size()), column.data());
        v.SetColorType(type);
        m.InsertColumn(-1, v);
    }
    return m;
}

// The replace flag works per colour type: adding a set of another type to the chart returned here
// leaves it with both.
MvColorChart ChartOf(const MvMatrix& data)
{
    MvColorChart chart;
    chart.AddDataSet(data, kMvDataSetReplaceType);
    return chart;
}

}  // namespace

TEST(MvColorChartSwatches, AcoVersionsNamesAndSpaces)
{
    MvTempDir dir;
    // Version 1 with ten RGB colours, then version 2 with the same and their names.
    MvBEBytes both;
    // Both sections go into one file, the second directly behind the first. The reader has to
    // deliver ten colours and not twenty, and the names exist in the second section alone. The
    // largest red word is 9 * 6553 = 58977, which still fits 16 bits.
    for (int version = 1; version <= 2; ++version) {
        both.U16(version).U16(10);
        for (int i = 0; i < 10; ++i) {
            Color(both, 0, unsigned(i * 6553), 0, 65535, 0);
            if (version == 2)
                Name(both, u"Swatch " + std::u16string(1, char16_t(u'0' + i)));
        }
    }
    MvWriteWholeFile(dir.File("both.aco"), Str(both));
    MvColorChart chart(FileSpecOf(dir.File("both.aco")));
    ASSERT_EQ(chart.GetDataSetCount(), 1);
    const MvMatrix rgb = chart.GetDataSet(0);
    EXPECT_EQ(rgb.GetColorType(), MvColorType::RGB);
    ASSERT_EQ(rgb.GetCols(), 10);
    EXPECT_NEAR(rgb(2, 3), 255.0, 1e-9);
    EXPECT_STREQ(chart.GetPatchField(MvPatchField::SampleName, 7).c_str(), "Swatch 7");

    // Mixed RGB and Lab colours meet in Lab, none lost; unknown spaces are dropped; 0%
    // code is full ink.
    MvBEBytes mixed;
    // Of the four records the one with space 3 is dropped, so the columns are white at 0, the Lab
    // colour at 1 and cyan at 2.
    mixed.U16(1).U16(4);
    Color(mixed, 0, 65535, 65535, 65535, 0);
    // Lab words are hundredths: 5000 is L* 50 and -2000 is a* -20, stored as 63536 after the cast.
    Color(mixed, 7, 5000, uint16_t(-2000), 0, 0);
    Color(mixed, 3, 1, 2, 3, 4);
    Color(mixed, 2, 0, 65535, 65535, 65535);
    MvWriteWholeFile(dir.File("mixed.aco"), Str(mixed));
    MvColorChart mixedChart(FileSpecOf(dir.File("mixed.aco")));
    const MvMatrix lab = mixedChart.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(lab.GetCols(), 3);
    EXPECT_NEAR(lab(0, 0), 100.0, 0.5);
    EXPECT_NEAR(lab(1, 1), -20.0, 1e-9);
    EXPECT_LT(lab(1, 2), -20.0);  // 100 % cyan: a clearly negative a*

    // Colours of a single space stay in it: one CMYK record gives a CMYK data set without the
    // detour over Lab.
    MvBEBytes cmyk;
    cmyk.U16(1).U16(1);
    Color(cmyk, 2, 0, 65535, 65535, 65535);
    MvWriteWholeFile(dir.File("cmyk.aco"), Str(cmyk));
    const MvMatrix ink = MvColorChart(FileSpecOf(dir.File("cmyk.aco"))).GetDataSet(0);
    EXPECT_EQ(ink.GetColorType(), MvColorType::CMYK);
    EXPECT_NEAR(ink(0, 0), 100.0, 1e-9);
    EXPECT_NEAR(ink(3, 0), 0.0, 1e-9);
}

TEST(MvColorChartSwatches, MalformedAcoFiles)
{
    MvTempDir dir;
    MvBEBytes cut;
    cut.U16(1).U16(3);
    Color(cut, 0, 1, 2, 3, 0);
    cut.U16(0);  // the second colour ends early
    MvBEBytes hugeName;
    hugeName.U16(2).U16(1);
    Color(hugeName, 0, 1, 2, 3, 0);
    // The name claims 2147483647 units and one follows. In bytes that is 4294967294, beyond a
    // signed 32-bit int, so a length doubled in int arithmetic would overflow here.
    hugeName.U32(0x7FFFFFFF).U16('a');
    MvBEBytes oddVersion;
    // Version 9 is passed over without an error, which leaves the chart empty; the one record
    // announced here is not even present.
    oddVersion.U16(9).U16(1);
    const std::pair<const char*, const MvBEBytes*> cases[] = {{"cut.aco", &cut}, {"huge.aco", &hugeName}};
    for (const auto& [name, bytes] : cases) {
        MvWriteWholeFile(dir.File(name), Str(*bytes));
        SCOPED_TRACE(name);
        EXPECT_MV_ERROR(MvColorChart(FileSpecOf(dir.File(name))), MvErr::FormatErr);
    }
    MvWriteWholeFile(dir.File("odd.aco"), Str(oddVersion));
    EXPECT_EQ(MvColorChart(FileSpecOf(dir.File("odd.aco"))).GetDataSetCount(), 0);
}

// The largest file the format holds, 65,535 named colours in both versions, of mixed
// spaces: the data set is sized once, not grown a column at a time.
TEST(MvColorChartSwatches, AcoOfTheMostColoursReads)
{
    // The highest value of the 16-bit colour count. A colour takes 10 bytes in the first section
    // and 18 in the second, where the name length, one letter and the closing zero are added.
    const int count = 65535;
    MvBEBytes bytes;
    for (int version : {1, 2}) {
        bytes.U16(unsigned(version)).U16(count);
        for (int i = 0; i < count; ++i) {
            if (i % 2)
                Color(bytes, 7, 5000, 0, 0, 0);
            else
                Color(bytes, 0, 65535, 0, 0, 0);
            if (version == 2)
                Name(bytes, u"c");
        }
    }
    MvColorChart chart;
    // The length is passed because the bytes contain zeros. The temporary string behind data()
    // lives until the call is over.
    chart.ReadACOBytes(MvString(Str(bytes).data(), int(bytes.Bytes().size())));
    ASSERT_EQ(chart.GetDataSetCount(), 1);
    const MvMatrix lab = chart.GetDataSet(0);
    EXPECT_EQ(lab.GetColorType(), MvColorType::Lab);
    EXPECT_EQ(lab.GetCols(), count);
    EXPECT_NEAR(lab.GetValue(0, 1), 50.0, 1e-9);
    EXPECT_EQ(chart.GetInfo().GetPatchCount(), count);
}

TEST(MvColorChartSwatches, AcoWritingRoundTrip)
{
    MvTempDir dir;
    // FOGRA39L's a* of -0.29 is -28.999... hundredths in binary, which truncation made -28.
    MvColorChart chart = ChartOf(Columns(MvColorType::Lab, {{50.0, -12.347, 7.0}, {90.0, -0.29, 400.0}}));
    // The chart now holds both Lab and CMYK; the writer takes Lab, as the space word 7 checked
    // below shows.
    chart.AddDataSet(Columns(MvColorType::CMYK, {{10.0, 0.0, 0.0, 0.0}, {0.0, 20.0, 0.0, 0.0}}), kMvDataSetReplaceType);
    chart.SetPatchField(MvPatchField::SampleName, 0, "\"Quoted\"");
    chart.WriteFile(FileSpecOf(dir.File("out.aco")));
    const std::string bytes = MvReadWholeFile(dir.File("out.aco"));
    ASSERT_GE(bytes.size(), 4u + 2 * 10);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\2", 4));  // version 1, two colours
    EXPECT_EQ(uint8_t(bytes[5]), 7);                           // Lab records

    MvColorChart back(FileSpecOf(dir.File("out.aco")));
    const MvMatrix lab = back.GetDataSet(0);
    // The column count guards the indexing below. -12.347 is -1234.7 hundredths, which rounds to
    // -1235 and reads as -12.35.
    ASSERT_EQ(lab.GetCols(), 2);
    // To the nearest hundredth, within the signed word.
    EXPECT_NEAR(lab(1, 0), -12.35, 1e-9);
    EXPECT_NEAR(lab(1, 1), -0.29, 1e-9);
    // 400 would be 40000 hundredths; the signed word ends at 32767, so b* comes back as 327.67.
    EXPECT_NEAR(lab(2, 1), 327.67, 1e-9);
    // Written again, the file is the same.
    back.WriteFile(FileSpecOf(dir.File("again.aco")));
    EXPECT_EQ(MvReadWholeFile(dir.File("again.aco")), bytes);
    // The quotes around the name are gone after the trip. Patch 1 was given no name and gets one
    // made from its index.
    EXPECT_STREQ(back.GetPatchField(MvPatchField::SampleName, 0).c_str(), "Quoted");
    EXPECT_STREQ(back.GetPatchField(MvPatchField::SampleName, 1).c_str(), "COLOR_1");

    // One more column than the 16-bit count can express, so the writer refuses the chart instead
    // of wrapping the count to 0.
    MvMatrix many(3, 65536, MvColorType::Lab);
    EXPECT_MV_ERROR(ChartOf(many).WriteFile(FileSpecOf(dir.File("many.aco"))), MvErr::ArgErr);
}

TEST(MvColorChartSwatches, ActReading)
{
    MvTempDir dir;
    // 256 entries of three bytes. Red is the index, so the red value of the last column read tells
    // whether the count is right and the order kept.
    std::string table(768, '\0');
    for (int i = 0; i < 256; ++i)
        table[size_t(3 * i)] = char(i);
    struct Case {
        std::string bytes;
        int count;  // -1: error 19
    };
    // Four bytes may stand behind the table, the first two being the big-endian colour count:
    // 0x0010 gives 16, while 0x012C is 300, more than the table holds, and is an error. Without
    // them the size decides: 768 / 3 = 256 and 600 / 3 = 200.
    const Case cases[] = {
        {table, 256},
        {table + std::string("\0\x10\xFF\xFF", 4), 16},
        {table + std::string("\x01\x2C\0\0", 4), -1},
        {table.substr(0, 600), 200},
    };
    for (const Case& c : cases) {
        MvWriteWholeFile(dir.File("t.act"), c.bytes);
        if (c.count < 0) {
            EXPECT_MV_ERROR(MvColorChart(FileSpecOf(dir.File("t.act"))), MvErr::FormatErr);
            continue;
        }
        MvColorChart chart(FileSpecOf(dir.File("t.act")));
        ASSERT_EQ(chart.GetDataSetCount(), 1);
        const MvMatrix rgb = chart.GetDataSet(0);
        EXPECT_EQ(rgb.GetColorType(), MvColorType::RGB);
        ASSERT_EQ(rgb.GetCols(), c.count);
        EXPECT_EQ(rgb(0, c.count - 1), double(c.count - 1));
    }
}

TEST(MvColorChartSwatches, ActWriting)
{
    MvTempDir dir;
    std::vector<std::vector<double>> colors;
    for (int i = 0; i < 300; ++i)
        colors.push_back({254.4, 254.5, -3.0});
    ChartOf(Columns(MvColorType::RGB, colors)).WriteFile(FileSpecOf(dir.File("big.act")));
    const std::string big = MvReadWholeFile(dir.File("big.act"));
    // 768 bytes of table and the four bytes behind it, so 44 of the 300 colours are dropped
    // without an error. Values are rounded and clamped: 254.4 gives 254, 254.5 gives 255 and -3
    // gives 0.
    ASSERT_EQ(big.size(), 772u);
    EXPECT_EQ(uint8_t(big[0]), 254);
    EXPECT_EQ(uint8_t(big[1]), 255);
    EXPECT_EQ(uint8_t(big[2]), 0);
    EXPECT_EQ(big.substr(768), std::string("\x01\x00\xFF\xFF", 4));  // 256, no transparent entry

    // Lab data is converted; a chart without colours is refused.
    ChartOf(Columns(MvColorType::Lab, {{100.0, 0.0, 0.0}})).WriteFile(FileSpecOf(dir.File("lab.act")));
    const std::string lab = MvReadWholeFile(dir.File("lab.act"));
    EXPECT_GE(uint8_t(lab[0]), 250);
    EXPECT_EQ(lab.substr(768, 2), std::string("\0\1", 2));
    EXPECT_MV_ERROR(MvColorChart().WriteFile(FileSpecOf(dir.File("none.act"))), MvErr::WrongDataType);
}

TEST(MvColorChartSwatches, NamedColorProfileRoundTrip)
{
    MvTempDir dir;
    // The settings are global to the process, so they are reset before the test changes one and
    // again after the file is written. The creator read back later can then come from the file
    // alone.
    ResetGlobalSettings();
    // The returned string is not needed; the call is made so that the writer finds "AB" as
    // creator. The header field has four characters, hence the two blanks in the check.
    GetGlobalString(kMvGlobalProfileCreator.name, "AB", true);
    MvColorChart chart = ChartOf(Columns(MvColorType::CMYK, {{100.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 100.0}}));
    chart.AddDataSet(Columns(MvColorType::Lab, {{55.0, -37.0, -50.0}, {16.0, 0.0, 0.0}}), kMvDataSetReplaceType);
    chart.SetPatchField(MvPatchField::SampleName, 0, "Cyan");
    chart.SetPatchField(MvPatchField::SampleName, 1, "Black");
    chart.SetKeyword(MvChartKey::ReferenceProfile, "FOGRA39L");
    chart.WriteFile(FileSpecOf(dir.File("patches.icc")));
    ResetGlobalSettings();

    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(FileSpecOf(dir.File("patches.icc")), 2);
    EXPECT_EQ(profile->GetHeader().creator, Sig('A', 'B', ' ', ' '));
    EXPECT_EQ(profile->GetDeviceClass(), Sig('n', 'm', 'c', 'l'));
    MvICCTag* desc = profile->GetTag(Sig('d', 'e', 's', 'c'), true);
    ASSERT_NE(desc, nullptr);
    // The description is the name of the file. Older profiles hold it in a text description tag
    // and newer ones in a multi-language tag, so the test reads whichever type it finds.
    EXPECT_STREQ((desc->GetType() == MvICCSig::Desc ? DescToString(*desc) : MLUCToString(*desc)).c_str(), "patches.icc");

    MvColorChart back(FileSpecOf(dir.File("patches.icc")));
    EXPECT_STREQ(back.GetInfo().GetKeyword(MvChartKey::ReferenceProfile).c_str(), "FOGRA39L");
    const MvMatrix cmyk = back.GetDataSetByType(MvColorType::CMYK);
    ASSERT_EQ(cmyk.GetCols(), 2);
    // Device values pass through 16-bit words, whose step is 100 / 65535, about 0.0015 %, hence
    // the tolerance.
    EXPECT_NEAR(cmyk(3, 1), 100.0, 0.01);
    EXPECT_STREQ(back.GetPatchField(MvPatchField::SampleName, 1).c_str(), "Black");

    // Without a reference profile there is no sequence tag; without device data the
    // space is CMYK.
    ChartOf(Columns(MvColorType::Lab, {{50.0, 0.0, 0.0}})).WriteFile(FileSpecOf(dir.File("lab.icc")));
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(FileSpecOf(dir.File("lab.icc")), 2);
    EXPECT_EQ(profile->GetTag(Sig('p', 's', 'i', 'd'), false), nullptr);
    EXPECT_EQ(profile->GetColorSpaceType(), uint32_t(MvColorType::CMYK));
    EXPECT_EQ(profile->GetPCSType(), uint32_t(MvColorType::Lab));
}

TEST(MvColorChartSwatches, ProfileTargetDataAsChart)
{
    MvTempDir dir;
    // For an output profile the chart names the file itself as its reference profile; for an input
    // profile the keyword stays empty.
    for (const uint32_t deviceClass : {Sig('p', 'r', 't', 'r'), Sig('s', 'c', 'n', 'r')}) {
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->GetHeader().deviceClass = deviceClass;
        profile->GetHeader().colorSpace = Sig('C', 'M', 'Y', 'K');
        profile->GetHeader().pcs = Sig('L', 'a', 'b', ' ');
        MvObjectPtr<MvICCTag> targ;
        targ.Adopt(NewICCTag(MvICCSig::Text, Sig('t', 'a', 'r', 'g')));
        targ->SetType(MvICCSig::Text);
        targ->SetFromText("CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                          "END_DATA_FORMAT\nBEGIN_DATA\n1 0 0 0 0 95 0 -2\n2 100 0 0 0 55 -37 -50\nEND_DATA\n");
        profile->AddTag(targ.Get(), false);
        profile->WriteFile(FileSpecOf(dir.File("target.icc")), 0, true);

        MvColorChart chart(FileSpecOf(dir.File("target.icc")));
        EXPECT_EQ(chart.GetDataSetByType(MvColorType::CMYK).GetCols(), 2);
        EXPECT_EQ(chart.GetDataSetByType(MvColorType::Lab).GetCols(), 2);
        EXPECT_STREQ(chart.GetInfo().GetKeyword(MvChartKey::ReferenceProfile).c_str(),
            deviceClass == Sig('p', 'r', 't', 'r') ? "target.icc" : "");
    }
}

TEST(MvColorChartSwatches, NamedColorProfilesOfColordReadAsCharts)
{
    const std::string crayons = "/usr/share/color/icc/colord/Crayons.icc";
    MvColorChart chart(FileSpecOf(crayons));
    ASSERT_GT(chart.GetDataSetCount(), 0);
    EXPECT_GT(chart.GetDataSet(0).GetCols(), 10);
    EXPECT_FALSE(chart.GetPatchField(MvPatchField::SampleName, 0).IsEmpty());
}

TEST(MvColorChartSwatches, NamedColorNamesRoundTrip)
{
    // Blanks become "_" on reading; every other name comes back as written, up to the 31
    // bytes a named-colour entry holds, cut on a character boundary beyond them.
    MvTempDir dir;
    const std::string longest(31, 'n');
    // A cut at 31 bytes would fall between the two bytes of é, so the character goes as a whole
    // and 30 bytes remain.
    const std::string tooLong = std::string(30, 'a') + "\xC3\xA9" + "z";  // 30 + é + z: 33 bytes
    struct Case {
        std::string name;
        std::string back;
    };
    const Case cases[] = {
        {"Patch One", "Patch_One"},
        {"Gr\xC3\xBCn \xC3\x96l", "Gr\xC3\xBCn_\xC3\x96l"},
        {"\xE6\xB7\xA1\xE3\x81\x84\xE8\x89\xB2", "\xE6\xB7\xA1\xE3\x81\x84\xE8\x89\xB2"},
        {"a/b:c;d,e+f&g%h$i@j!k?", "a/b:c;d,e+f&g%h$i@j!k?"},
        {"'m#n*o(p)q{r}s[t]u<v>w=x^y`z|~", "'m#n*o(p)q{r}s[t]u<v>w=x^y`z|~"},
        {"back\\slash \"inner\" quote", "back\\slash_\"inner\"_quote"},
        {longest, longest},
        {tooLong, std::string(30, 'a')},
    };
    const int n = int(sizeof(cases) / sizeof(cases[0]));
    // L* rises by 10 from patch to patch, 0 to 70 for these eight; more than eleven cases would
    // pass 100.
    MvMatrix lab(3, n, MvColorType::Lab);
    for (int i = 0; i < n; ++i)
        lab.GetValueRef(0, i) = 10.0 * i;
    MvColorChart chart = ChartOf(lab);
    for (int i = 0; i < n; ++i)
        chart.SetPatchField(MvPatchField::SampleName, i, cases[i].name.c_str());
    chart.WriteFile(FileSpecOf(dir.File("names.icc")));
    const MvColorChart back(FileSpecOf(dir.File("names.icc")));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(std::string(back.GetPatchField(MvPatchField::SampleName, i).c_str()), cases[i].back);
        EXPECT_EQ(back.GetPatchField(MvPatchField::SampleName, i).CountInvalidUTF8(), 0);
    }
}
