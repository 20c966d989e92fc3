/*
 * Tests the colour chart, its table of keywords and patch fields, and the rules that derive row
 * lengths and channel names. The table is tested on an MvColorChartInfo alone; the chart is mostly
 * filled through AddDataSet, whose flags decide what is replaced and whether channel names are
 * derived, and then its info is examined. Matrices hold one channel per row and one patch per
 * column. Layout keywords and the file name must be stored before the data set that uses them.
 * Patch fields take patch before field on the info, but field before patch on the chart.
 */
#include "MvColor/Charts/MvColorCharts.h"

#include <cmath>
#include <string>
#include <vector>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

// Uses the first four characters, so the string needs at least four, and short names carry their
// blank, as in "Lab ".
int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }
std::string S(const MvString& text) { return text.c_str(); }

// A matrix of the given type whose columns are the listed values.
MvMatrix Columns(int type, int rows, const std::vector<std::vector<double>>& columns)
{
    // The outer index is the patch and the inner one the channel. Each inner list needs at least
    // rows values, because the vector index is not checked.
    MvMatrix m(rows, int(columns.size()), type);
    for (size_t c = 0; c < columns.size(); ++c)
        for (int r = 0; r < rows; ++r)
            m.GetValueRef(r, int(c)) = columns[c][size_t(r)];
    return m;
}

MvMatrix Sized(int type, int rows, int cols, double value = 0.0)
{
    MvMatrix m(rows, cols, type);
    m.Fill(value);
    return m;
}

std::vector<int> Types(const MvColorChart& chart)
{
    std::vector<int> types;
    for (int i = 0; i < chart.GetDataSetCount(); ++i)
        types.push_back(chart.GetDataSet(i).GetColorType());
    return types;
}

}  // namespace

TEST(MvColorChartInfo, CodeTables)
{
    struct Row {
        int code;
        const char* keyword;
        const char* field;
    };
    // One number has two meanings: code 0 is LGOROWLENGTH as a keyword and SAMPLE_ID as a patch
    // field. Codes without a name of their own give Info and the number, and -1 shows that this
    // holds below zero too.
    const Row rows[] = {
        {0, "LGOROWLENGTH", "SAMPLE_ID"},        {2, "INSTRUMENT", "SAMPLE_NAME"},
        {5, "MvORIENTATION", "Info5"},           {11, "POLARIZATION", "SpotInkName"},
        {13, "WEIGHTING_FUNCTION", "SpotInkBackground"}, {14, "OBSERVER_ANGLE", "Info14"},
        {23, "SPOT_ID", ".Thickness"}, {18, ".DeviceIllumination", ".SubstrateType"},       {28, ".SpotInkSurfaceFinish", "Info28"},
        {29, "Info29", "Info29"},                {30, "Info30", "Info30"},
        {31, ".FileInfoTags", ".ASEGroup"},      {34, ".Identifier", "Info34"},
        {38, "Mv_COLORANT_CHANGES", "Info38"},   {39, "Info39", "Info39"},
        {32, ".WavelengthStart", "Info32"},      {-1, "Info-1", "Info-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(S(MvColorChartInfo::KeywordName(row.code)), row.keyword);
        EXPECT_EQ(S(MvColorChartInfo::PatchFieldName(row.code)), row.field);
    }
    EXPECT_EQ(S(MvColorChartInfo::IndexedKeywordName(23, 2)), "SPOT_ID/2");
}

TEST(MvColorChartInfo, StoredEmptyValueIsNotTheDefault)
{
    MvColorChartInfo info;
    // GetKeyword falls back on the default for a missing key; a stored empty text is a value and
    // is returned. GetKeywordInt finds no number in an empty text and returns its default 7 in
    // both cases.
    EXPECT_EQ(S(info.GetKeyword(5, "x")), "x");
    EXPECT_EQ(info.GetKeywordInt(5, 7), 7);
    info.SetKeyword(5, "");
    EXPECT_EQ(S(info.GetKeyword(5, "x")), "");
    EXPECT_EQ(info.GetKeywordInt(5, 7), 7);
    info.SetValue("", "ignored");
    EXPECT_EQ(info.GetKeywordCount(), 1);
    info.SetValue("A", "1");
    // Setting a key again replaces its value in place: there are two entries, with A at position 1
    // holding 2.
    info.SetValue("A", "2");
    ASSERT_EQ(info.GetKeywordCount(), 2);
    EXPECT_EQ(S(info.GetKeywords().keys[1]), "A");
    EXPECT_EQ(S(info.GetKeywords().values[1]), "2");
    info.SetKeywordInt(0, -12);
    EXPECT_EQ(info.GetKeywordInt(0, 0), -12);
}

TEST(MvColorChartInfo, IndexedKeywordsTakeTheFirstFreeIndex)
{
    MvColorChartInfo info;
    // Index 1 is left open between 0 and 2. The first added value fills that gap, and the next one
    // goes behind the last as KEYWORD/3.
    info.SetIndexedKeyword(1, 0, "a");
    info.SetIndexedKeyword(1, 2, "c");
    info.AddIndexedKeyword(1, "b");
    EXPECT_EQ(S(info.GetValue("KEYWORD/1")), "b");
    info.AddIndexedKeyword(1, "d");
    EXPECT_EQ(S(info.GetValue("KEYWORD/3")), "d");

    MvNamedValueList list;
    // List keys are keyword codes, and 3 is the index each of them gets on storing. Code 24 is set
    // twice and the later Board wins.
    list.Set(24, "Paper");
    list.Set(22, "Substrate");
    list.Set(24, "Board");
    info.SetIndexedKeywords(3, list);
    EXPECT_EQ(S(info.GetIndexedKeyword(24, 3)), "Board");
    EXPECT_EQ(S(info.GetIndexedKeyword(22, 3)), "Substrate");
    list.keys.SetSize(1);
    EXPECT_MV_ERROR(info.SetIndexedKeywords(4, list), MvErr::IndexError);
}

TEST(MvColorChartInfo, SetChannelInfoFlags)
{
    const MvVector orange(3, MvColorType::Lab, 60.0, 40.0, 70.0);
    struct Case {
        const char* what;
        int flags;
        int deviceType;
        bool publicStored;
        const char* spot;            // SPOT_ID/2 before, null for none
        const char* channelKey;      // where the entry goes
        const char* channelValue;
        const char* spotAfter;       // SPOT_ID/2 after, null for none
    };
    // Flag 2 lets the passed name replace a stored spot name; without it Spot X stays and is also
    // written into the channel entry. Flag 1 directs the entry to the private key, unless a public
    // one exists. For CMYK the spot name plays no part: the entry gets Orange and SPOT_ID/2 is
    // left alone.
    const Case cases[] = {
        {"spot name kept", 0, Code("6CLR"), false, "Spot X", "ChannelInfo2",
            "Spot X,Lab,60.000000 40.000000 70.000000", "Spot X"},
        {"name replaces spot", 2, Code("6CLR"), false, "Spot X", "ChannelInfo2",
            "Orange,Lab,60.000000 40.000000 70.000000", "Orange"},
        {"private without public", 1, Code("6CLR"), false, nullptr, ".ChannelInfo2",
            "Orange,Lab,60.000000 40.000000 70.000000", "Orange"},
        {"public when stored", 1, Code("6CLR"), true, nullptr, "ChannelInfo2",
            "Orange,Lab,60.000000 40.000000 70.000000", "Orange"},
        {"process type has no spot", 0, Code("CMYK"), false, "Spot X", "ChannelInfo2",
            "Orange,Lab,60.000000 40.000000 70.000000", "Spot X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvColorChartInfo info;
        if (c.spot)
            info.SetValue("SPOT_ID/2", c.spot);
        if (c.publicStored)
            info.SetValue("ChannelInfo2", "old");
        // A private entry is there in each case, so the check below shows that writing the public
        // one removes it and does not leave two answers.
        info.SetValue(".ChannelInfo2", "private");
        info.SetChannelInfo(2, "Orange", orange, c.deviceType, c.flags);
        EXPECT_EQ(S(info.GetValue(c.channelKey)), c.channelValue);
        if (std::string(c.channelKey) == "ChannelInfo2") {
            EXPECT_FALSE(info.HasValue(".ChannelInfo2"));
        }
        EXPECT_EQ(info.HasValue("SPOT_ID/2"), c.spotAfter != nullptr);
        if (c.spotAfter) {
            EXPECT_EQ(S(info.GetValue("SPOT_ID/2")), c.spotAfter);
        }
        const MvVector back = info.GetChannelInfo(2);
        EXPECT_EQ(back.GetColorType(), MvColorType::Lab);
        EXPECT_FALSE(back != orange);
    }
    // One-channel n-colour charts keep their name in SPOT_ID/0 for any index.
    MvColorChartInfo one;
    one.SetChannelInfo(3, "Gold", orange, Code("1CLR"), 0);
    EXPECT_EQ(S(one.GetValue("SPOT_ID/0")), "Gold");
    // An empty name removes the entries.
    one.SetChannelInfo(3, "", orange, Code("1CLR"), 0);
    EXPECT_FALSE(one.HasValue("SPOT_ID/0"));
    EXPECT_FALSE(one.HasValue("ChannelInfo3"));
}

TEST(MvColorChartInfo, ChannelNamesAndColoursFromEntries)
{
    MvColorChartInfo info;
    info.SetValue("SPOT_ID/1", "Gold");
    // With no channel entry the spot name serves as the channel name. Once ChannelInfo1 exists,
    // its name Cyan goes before Gold.
    EXPECT_EQ(S(info.GetChannelName(1)), "Gold");
    info.SetValue("ChannelInfo1", " Cyan ; CMYK ; 1 0 0 0");
    EXPECT_EQ(S(info.GetChannelName(1)), "Cyan");
    const MvVector cyan = info.GetChannelInfo(1);
    EXPECT_EQ(cyan.GetColorType(), MvColorType::CMYK);
    ASSERT_EQ(cyan.GetDim(), 4);
    EXPECT_EQ(cyan[0], 1.0);
    EXPECT_EQ(info.GetChannelInfo(0).GetDim(), 0);
    EXPECT_EQ(info.GetChannelInfo(0).GetColorType(), 0);
    // The private entry serves where no public one is stored.
    info.SetValue(".ChannelInfo0", "Red,RGB,255 0 0");
    EXPECT_EQ(S(info.GetChannelName(0)), "Red");
}

TEST(MvColorChartInfo, PatchFieldsGrowAndMerge)
{
    MvColorChartInfo info;
    // A place outside the table reads as empty, but a negative patch is an error.
    EXPECT_EQ(S(info.GetPatchField(4, 2)), "");
    EXPECT_MV_ERROR(info.GetPatchField(-1, 0), MvErr::IndexError);
    // This is field 2 of patch 1. Patch 0 comes into being with it, so the count is 2.
    info.SetPatchField(1, 2, "P1");
    EXPECT_EQ(info.GetPatchCount(), 2);
    EXPECT_EQ(info.FindPatchByField(2, "P1"), 1);
    // Patch 0 has no field 2, and a missing field matches the empty text.
    EXPECT_EQ(info.FindPatchByField(2, ""), 0);
    EXPECT_FALSE(info.HasPatchWithField(0, "P1"));

    // The other table overlaps in patch 1 and reaches on to patch 2, so merging has to fill, keep
    // and grow at once.
    MvColorChartInfo other;
    other.SetPatchField(0, 0, "A0");
    other.SetPatchField(1, 2, "");
    other.SetPatchField(1, 3, "L1");
    other.SetPatchField(2, 2, "P2");
    other.SetValue("K", "v");
    other.SetValue("Empty", "");
    info.SetValue("K", "old");
    info.Merge(other);
    EXPECT_EQ(S(info.GetValue("K")), "v");
    EXPECT_FALSE(info.HasValue("Empty"));
    EXPECT_EQ(info.GetPatchCount(), 3);
    EXPECT_EQ(S(info.GetPatchField(0, 0)), "A0");
    EXPECT_EQ(S(info.GetPatchField(1, 2)), "P1");  // an empty field of the other changes nothing
    EXPECT_EQ(S(info.GetPatchField(1, 3)), "L1");
    EXPECT_EQ(S(info.GetPatchField(2, 2)), "P2");
    info.Clear();
    EXPECT_EQ(info.GetPatchCount(), 0);
    EXPECT_EQ(info.GetKeywordCount(), 0);
}

TEST(MvColorChart, DataSetResolutionByRequest)
{
    const int nm3 = MvColors::NormColorType(3);
    struct Case {
        std::vector<int> sets;
        int request;
        int expected;
    };
    const int refl = MvColorType::Reflectance;
    // Request 0 takes reflectance first, then a CIE type, then a device type: RGB with XYZ gives
    // XYZ, RGB alone gives RGB. A class request stays within its class, and CIEClass counts
    // reflectance in. A single type must match exactly.
    const Case cases[] = {
        {{Code("CMYK"), refl, Code("Lab ")}, 0, refl},
        {{Code("CMYK"), refl, Code("Lab ")}, MvColorType::CIEClass, refl},
        {{Code("CMYK"), refl, Code("Lab ")}, MvColorType::DeviceClass, Code("CMYK")},
        {{Code("CMYK"), refl, Code("Lab ")}, Code("Lab "), Code("Lab ")},
        {{Code("CMYK"), refl, Code("Lab ")}, Code("XYZ "), 0},
        {{Code("RGB "), Code("XYZ ")}, 0, Code("XYZ ")},
        {{Code("RGB ")}, 0, Code("RGB ")},
        {{Code("RGB ")}, MvColorType::CIEClass, 0},
        {{Code("RGB "), Code("LCh ")}, MvColorType::CIEClass, Code("LCh ")},
        {{Code("CMYK"), Code("DENS")}, MvColorType::OtherClass, Code("DENS")},
        {{Code("CMYK"), nm3}, MvColorType::NormClass, nm3},
        {{Code("6CLR"), Code("Lab ")}, MvColorType::DeviceClass, Code("6CLR")},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        MvColorChart chart;
        for (int type : c.sets)
            chart.AddDataSet(Sized(type, MvColors::GetDimension(type), 2), 0);
        EXPECT_EQ(chart.FindColorType(c.request), c.expected);
        // Must agree with FindColorType, including the miss, which gives an empty matrix of type 0
        // rather than an error.
        const MvMatrix m = chart.GetDataSetByType(c.request);
        EXPECT_EQ(m.GetColorType(), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(m.GetCols(), 0);
        }
    }
    // Of two sets of one type the first answers.
    MvColorChart chart;
    chart.AddDataSet(Sized(Code("Lab "), 3, 1, 1.0), 0);
    chart.AddDataSet(Sized(Code("Lab "), 3, 1, 2.0), 0);
    EXPECT_EQ(chart.GetDataSetByType(Code("Lab ")).GetValue(0, 0), 1.0);
    EXPECT_MV_ERROR(chart.GetDataSet(2), MvErr::IndexError);
    EXPECT_MV_ERROR(chart.GetDataSet(-1), MvErr::IndexError);
}

TEST(MvColorChart, RemoveDataSetsByTypeAndClass)
{
    // Each removal starts from a fresh chart of four sets, three of which belong to CIEClass:
    // refl, Lab and XYZ.
    const auto make = [] {
        MvColorChart chart;
        for (const char* type : {"CMYK", "refl", "Lab ", "XYZ "})
            chart.AddDataSet(Sized(Code(type), MvColors::GetDimension(Code(type)), 1), 0);
        return chart;
    };
    MvColorChart a = make();
    // The second argument says what goes, a type or a class, and the first what stays. Keeping Lab
    // while removing CIEClass takes out refl and XYZ.
    a.RemoveDataSets(Code("Lab "), MvColorType::CIEClass);
    EXPECT_EQ(Types(a), (std::vector<int>{Code("CMYK"), Code("Lab ")}));
    MvColorChart b = make();
    b.RemoveDataSets(MvColorType::CIEClass, MvColorType::CIEClass);
    EXPECT_EQ(b.GetDataSetCount(), 4);
    MvColorChart c = make();
    c.RemoveDataSets(0, Code("XYZ "));
    EXPECT_EQ(Types(c), (std::vector<int>{Code("CMYK"), MvColorType::Reflectance, Code("Lab ")}));
}

TEST(MvColorChart, NormalizeReflectanceScalesPercent)
{
    // Values of 50 are taken as percent and become 0.5, while 0.9 is already a fraction and stays.
    // Lab values of 50 stay too, because that matrix is not reflectance.
    MvMatrix percent = Sized(MvColorType::Reflectance, 36, 2, 50.0);
    const MvMatrix scaled = MvColorChart::NormalizeReflectance(percent);
    EXPECT_DOUBLE_EQ(scaled.GetValue(18, 1), 0.5);
    const MvMatrix fraction = Sized(MvColorType::Reflectance, 36, 2, 0.9);
    EXPECT_TRUE(MvColorChart::NormalizeReflectance(fraction) == fraction);
    const MvMatrix lab = Sized(Code("Lab "), 3, 2, 50.0);
    EXPECT_TRUE(MvColorChart::NormalizeReflectance(lab) == lab);
    EXPECT_EQ(MvColorChart::NormalizeReflectance(MvMatrix(36, 0, MvColorType::Reflectance)).GetCols(), 0);
}

TEST(MvColorChart, CopiesShareUntilWritten)
{
    MvColorChart chart;
    chart.SetName("first");
    chart.AddDataSet(Sized(Code("Lab "), 3, 2, 1.0), 0);
    chart.GetInfo().SetValue("K", "v");
    // The copy takes over data, keywords and name but starts with its own count of 1.
    MvColorChart copy(chart);
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(S(copy.GetName()), "first");
    EXPECT_STREQ(copy.GetClassName(), "MvObject");
    // If both charts still used the same storage after this, the first one would show the Lab
    // value 2.0 and, after the next line, K = w.
    copy.AddDataSet(Sized(Code("Lab "), 3, 2, 2.0), kMvDataSetReplaceType);
    copy.GetInfo().SetValue("K", "w");
    EXPECT_EQ(chart.GetDataSet(0).GetValue(0, 0), 1.0);
    EXPECT_EQ(S(chart.GetInfo().GetValue("K")), "v");
    MvColorChart assigned;
    // The extra reference raises the count to 2. Assignment must leave it there, since the count
    // belongs to the object and not to its content.
    assigned.AddRef();
    assigned = chart;
    EXPECT_EQ(assigned.GetRefCount(), 2);
    EXPECT_EQ(assigned.GetDataSetCount(), 1);
    assigned.Release();
}

TEST(MvColorChart, Constructors)
{
    EXPECT_EQ(MvColorChart(MvFileSpec()).GetDataSetCount(), 0);
    EXPECT_EQ(MvColorChart(MvFileSpec(MvString("/tmp/"))).GetInfo().GetKeywordCount(), 0);
    const MvMatrix lab1 = Sized(Code("Lab "), 3, 2, 1.0);
    const MvMatrix lab2 = Sized(Code("Lab "), 3, 2, 2.0);
    MvColorChart same(lab1, lab2);
    ASSERT_EQ(same.GetDataSetCount(), 1);
    EXPECT_EQ(same.GetDataSet(0).GetValue(0, 0), 2.0);
    MvColorChart untyped(MvMatrix(3, 2, 0), lab1);
    EXPECT_EQ(Types(untyped), (std::vector<int>{Code("Lab ")}));
    MvColorChartInfo info;
    info.SetValue("ORIGINATOR", "me");
    info.SetPatchField(1, 2, "P1");
    // Code 0 is LGOROWLENGTH. Its 30 exceeds the 24 patches of the CMYK set and is cut when the
    // chart is built.
    info.SetKeyword(0, "30");
    MvColorChart withInfo(Sized(Code("CMYK"), 4, 24), lab1, &info);
    EXPECT_EQ(S(withInfo.GetInfo().GetValue("ORIGINATOR")), "me");
    EXPECT_EQ(S(withInfo.GetPatchField(2, 1)), "P1");
    // The first data set limits the stored row length to its 24 patches.
    EXPECT_EQ(S(withInfo.GetInfo().GetValue("MvORIENTATION")), "24");
    EXPECT_EQ(S(withInfo.GetInfo().GetValue("LGOROWLENGTH")), "24");
}

TEST(MvColorChart, AddDataSetFlags)
{
    struct Case {
        const char* what;
        std::vector<const char*> before;
        const char* added;
        int flags;
        std::vector<const char*> after;
    };
    // A replacement goes to the end and does not take the old place: Lab, CMYK with a new Lab
    // becomes CMYK, Lab. The type flag removes the same type alone, so XYZ survives it, while the
    // class flag removes XYZ as well.
    const Case cases[] = {
        {"same type replaced", {"Lab ", "CMYK"}, "Lab ", kMvDataSetReplaceType, {"CMYK", "Lab "}},
        {"same class replaced", {"CMYK", "XYZ "}, "Lab ", kMvDataSetReplaceClass, {"CMYK", "Lab "}},
        {"type flag keeps the class", {"CMYK", "XYZ "}, "Lab ", kMvDataSetReplaceType, {"CMYK", "XYZ ", "Lab "}},
        {"no flag keeps both", {"Lab "}, "Lab ", 0, {"Lab ", "Lab "}},
        {"class flag wins over type flag", {"RGB ", "XYZ "}, "Lab ", 3, {"RGB ", "Lab "}},
        {"type 0 not added", {"Lab "}, nullptr, kMvDataSetReplaceClass, {"Lab "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvColorChart chart;
        for (const char* type : c.before)
            chart.AddDataSet(Sized(Code(type), 3, 2), 0);
        // A null name stands for a matrix of type 0. It is not stored and, despite the class flag,
        // removes nothing either.
        chart.AddDataSet(Sized(c.added ? Code(c.added) : 0, 3, 2), c.flags);
        std::vector<int> expected;
        for (const char* type : c.after)
            expected.push_back(Code(type));
        EXPECT_EQ(Types(chart), expected);
    }
}

TEST(MvColorChart, FirstDataSetLimitsTheRowLength)
{
    struct Case {
        const char* keyword;
        const char* value;
        const char* expected;  // null: nothing stored
    };
    // The limit applies to the size and keeps the sign: -30 with 24 patches becomes -24. ROWS
    // serves as a source when the other keywords are missing. The result is stored under both
    // layout keywords, even for 12, which needs no cut.
    const Case cases[] = {
        {"LGOROWLENGTH", "30", "24"},
        {"LGOROWLENGTH", "-30", "-24"},
        {"LGOROWLENGTH", "12", "12"},
        {"ROWS", "-40", "-24"},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        MvColorChart chart;
        if (c.keyword)
            chart.GetInfo().SetValue(c.keyword, c.value);
        chart.AddDataSet(Sized(Code("CMYK"), 4, 24), 0);
        EXPECT_EQ(chart.GetInfo().HasValue("MvORIENTATION"), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(S(chart.GetInfo().GetValue("MvORIENTATION")), c.expected);
            EXPECT_EQ(S(chart.GetInfo().GetValue("LGOROWLENGTH")), c.expected);
        }
    }
}

TEST(MvColorChart, LayoutKeywordsStayDecimal)
{
    MvColorChart chart;
    // The layout keyword is recognised in lower case too but stored as spelled, so no upper-case
    // twin appears. The leading number is kept and the rest dropped.
    chart.SetValue("lgorowlength", "12 rows");
    EXPECT_EQ(S(chart.GetInfo().GetValue("lgorowlength")), "12");
    EXPECT_FALSE(chart.GetInfo().HasValue("LGOROWLENGTH"));
    chart.SetValue("MvORIENTATION", "6");
    EXPECT_EQ(S(chart.GetInfo().GetValue("MvORIENTATION")), "6");
    EXPECT_EQ(S(chart.GetInfo().GetValue("LGOROWLENGTH")), "6");
    // Text without a leading number becomes 0. MvORIENTATION keeps its 6, so the two can differ
    // afterwards.
    chart.SetValue("LGOROWLENGTH", "wide");
    EXPECT_EQ(S(chart.GetInfo().GetValue("LGOROWLENGTH")), "0");
    EXPECT_EQ(S(chart.GetInfo().GetValue("MvORIENTATION")), "6");  // not the reverse
    chart.SetValueInt("mvorientation", -3);
    EXPECT_EQ(S(chart.GetInfo().GetValue("mvorientation")), "-3");
    EXPECT_EQ(S(chart.GetInfo().GetValue("LGOROWLENGTH")), "-3");
    chart.SetKeyword(6, "ref.icc");
    EXPECT_EQ(S(chart.GetInfo().GetValue("REFERENCE_PROFILE")), "ref.icc");
    chart.SetValue("OTHER", "12 rows");
    EXPECT_EQ(S(chart.GetInfo().GetValue("OTHER")), "12 rows");
}

TEST(MvColorChart, SetPatchFieldGrowsTheTable)
{
    MvColorChart chart;
    // This is field 2 of patch 5. The outer array is by patch and grows to 6; patch 5 grows to
    // fields 0 to 2, while patch 0 gets none.
    chart.SetPatchField(2, 5, "name");
    const MvArray<MvArray<MvString>>& fields = chart.GetInfo().GetPatchFields();
    ASSERT_EQ(fields.GetSize(), 6);
    EXPECT_EQ(fields[5].GetSize(), 3);
    EXPECT_EQ(fields[0].GetSize(), 0);
    EXPECT_EQ(S(chart.GetPatchField(2, 5)), "name");
    EXPECT_EQ(S(chart.GetPatchField(0, 5, "dflt")), "dflt");
    EXPECT_EQ(S(chart.GetPatchField(2, 9, "dflt")), "dflt");
    EXPECT_MV_ERROR(chart.SetPatchField(2, -1, "x"), MvErr::IndexError);
}

TEST(MvColorChart, GetRowLength)
{
    MvColorChart chart;
    chart.AddDataSet(Sized(Code("CMYK"), 4, 1617), 0);
    // With false the call just reports: 0 for no stored length, and nothing is written. With true
    // it computes 33 for 1617 patches, which makes 49 full rows, and stores it under both
    // keywords.
    EXPECT_EQ(chart.GetRowLength(false), 0);
    EXPECT_FALSE(chart.GetInfo().HasValue("MvORIENTATION"));
    EXPECT_EQ(chart.GetRowLength(true), 33);
    EXPECT_EQ(S(chart.GetInfo().GetValue("MvORIENTATION")), "33");
    EXPECT_EQ(S(chart.GetInfo().GetValue("LGOROWLENGTH")), "33");
    EXPECT_EQ(chart.GetRowLength(true), 33);
    MvColorChart other;
    other.GetInfo().SetValue("LGOROWLENGTH", "12");
    EXPECT_EQ(other.GetRowLength(false), 12);
    // Going through the info sets this keyword alone, without the copy that SetValue of the chart
    // makes. So LGOROWLENGTH still holds 12, and the -6 shows which of the two goes first.
    other.GetInfo().SetValue("MvORIENTATION", "-6");
    EXPECT_EQ(other.GetRowLength(false), -6);
    MvColorChart empty;
    EXPECT_EQ(empty.GetRowLength(true), 1);  // no device patches
}

// Names of grid places give the row: ColorChecker.cie (argyll-ref) names its 4 rows of 6
// patches A01 ... D06; charts that count the letters along a row, and names that lay no
// grid out, in made-up charts.
TEST(MvColorChart, RowLengthFromPatchNames)
{
    const auto named = [](const std::vector<std::string>& names, int field) {
        MvColorChart chart;
        for (size_t i = 0; i < names.size(); ++i)
            chart.SetPatchField(field, int(i), names[i].c_str());
        return chart;
    };
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int expected;
    };
    // The row length is the run of names up to the first change of row: A1 to A3 gives 3, and A1
    // to D1 gives 4 where the letters run along. The last row may be short, so C01 after two full
    // rows is accepted, but a B row of two before C1 is not. After Z the rows go on with AA. A
    // result of 0 means that no grid was recognised.
    const Case cases[] = {
        {"numbers along", {"A1", "A2", "A3", "B1", "B2", "B3"}, 3},
        {"letters along", {"A1", "B1", "C1", "D1", "A2", "B2", "C2", "D2"}, 4},
        {"a last row short", {"A01", "A02", "B01", "B02", "C01"}, 2},
        {"two-letter rows", {"Z1", "Z2", "AA1", "AA2"}, 2},
        {"a row of another length", {"A1", "A2", "A3", "B1", "B2", "C1"}, 0},
        {"out of order", {"A1", "A2", "B2", "B1"}, 0},
        {"a row repeated", {"A1", "A2", "A1", "A2"}, 0},
        {"plain numbers", {"1", "2", "3", "4"}, 0},
        {"one row", {"A1", "A2", "A3"}, 3},
        {"no grid", {"white", "black"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.names.size());
        EXPECT_EQ(named(c.names, MvPatchField::SampleId).GetRowLengthFromNames(n), c.expected);
    }
    // SAMPLE_LOC holds the places where a chart has both.
    MvColorChart both = named({"1", "2", "3", "4"}, MvPatchField::SampleId);
    for (int i = 0; i < 4; ++i)
        both.SetPatchField(MvPatchField::SampleLoc, i, (std::string(1, char('A' + i / 2)) + std::to_string(i % 2 + 1)).c_str());
    EXPECT_EQ(both.GetRowLengthFromNames(4), 2);
    EXPECT_EQ(both.GetRowLengthFromNames(5), 0) << "more patches than names";

    MvFileSpec file;
    file.SetPath("/usr/share/color/argyll/ref/ColorChecker.cie");
    // GTEST_SKIP leaves the test here, after the checks above have run, so a machine without the
    // file still tests the made-up charts.
    if (!FileExists(file))
        GTEST_SKIP() << "argyll-ref is needed";
    const MvColorChart checker(file);
    EXPECT_EQ(checker.GetRowLengthFromNames(24), 6);
}

TEST(MvColorChart, ComputeRowLengthKnownSizesAndExamples)
{
    // The length need not divide the patch count: 29 gives -15, where two strips of 15 leave one
    // place free, and 53 gives -18, three strips with one place free.
    const std::pair<int, int> cases[] = {
        {41, -41}, {42, -42}, {45, -45}, {46, -23}, {47, -47}, {54, -27}, {62, -31}, {72, -24},
        {90, -30}, {150, -25}, {224, 16}, {288, 18}, {300, -25}, {323, 17}, {364, 52}, {450, 25},
        {500, 25}, {728, 52}, {750, 25}, {1275, 25}, {1757, 33}, {2200, 50}, {2214, 27},
        {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, -2}, {5, -5}, {24, -8}, {29, -15}, {52, -13},
        {53, -18}, {77, -20}, {85, -17}, {151, 12}, {152, 8}, {928, 29}, {1485, 33}, {1617, 33},
        {4000, 50},
    };
    for (const auto& [n, expected] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MvColorChart::ComputeRowLength(n, 0), expected);
    }
    // A second argument other than 0 is a wanted length. It is cut to the patch count with its
    // sign kept, and 7 passes although it does not divide 100.
    EXPECT_EQ(MvColorChart::ComputeRowLength(100, 200), 100);
    EXPECT_EQ(MvColorChart::ComputeRowLength(100, -300), -100);
    EXPECT_EQ(MvColorChart::ComputeRowLength(100, 7), 7);
}

TEST(MvColorChart, ComputeRowLengthSweep)
{
    // Properties of the size rules, checked without the rules themselves: strips up to
    // 149 patches, near-square rows from 150 on.
    for (int n = 4; n <= 6000; ++n) {
        const int r = MvColorChart::ComputeRowLength(n, 0);
        ASSERT_NE(r, 0) << n;
        ASSERT_LE(std::abs(r), n) << n;
        // The loop leaves out sizes below 4 because 1 to 3 patches give 1, a positive length that
        // would break this rule.
        if (n < 150) {
            ASSERT_LT(r, 0) << n;
        }
        if (n > 2214) {
            // For 4000 patches s is 63 and the length is 50, the largest divisor not above 63 and
            // more than half of it. Otherwise the length is s itself, and the last row may stay
            // short. The 1 added under the root makes s 64 for 4095 patches, a square with one
            // place free.
            const int s = int(std::floor(std::sqrt(n + 1.0)));
            ASSERT_GT(r, 0) << n;
            ASSERT_LE(r, s) << n;
            ASSERT_TRUE(r == s || (n % r == 0 && r > s / 2)) << n;
            for (int d = r + 1; d <= s && r != s; ++d)
                ASSERT_NE(n % d, 0) << n << " divisor " << d;
        }
    }
}

TEST(MvColorChart, ChannelNamesFromFileNameLetters)
{
    struct Case {
        const char* file;
        const char* type;
        int channels;
        const char* preset;  // name of channel 0 before, null for none
        std::vector<const char*> names;
    };
    // Letters count in either case, and the x in cmykxog is skipped. With type CMYK the letters
    // are not used, one preset name holds back the names of the other channels too, and letters in
    // the folder, as in /CMY/, do not count.
    const Case cases[] = {
        {"/data/Test_CMYKOG.txt", "6CLR", 6, nullptr, {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}},
        {"/data/test_cmykxog.txt", "6CLR", 6, nullptr, {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}},
        {"/data/Test_6c.txt", "6CLR", 6, nullptr, {"", "", "", "", "", ""}},
        {"/data/Test_CMYKOG.txt", "CMYK", 4, nullptr, {"", "", "", ""}},
        {"/data/Test_CMYKOG.txt", "6CLR", 6, "Spot", {"Spot", "", "", "", "", ""}},
        {"/CMY/Test.txt", "6CLR", 6, nullptr, {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MvColorChart chart;
        // Must come before AddDataSet, which needs the file name while it derives the channel
        // names.
        chart.SetFileSpec(MvFileSpec(MvString(c.file)));
        if (c.preset)
            chart.GetInfo().SetValue("SPOT_ID/0", c.preset);
        chart.AddDataSet(Sized(Code(c.type), c.channels, 8), kMvDataSetDeriveNames);
        for (int i = 0; i < c.channels; ++i)
            EXPECT_EQ(S(chart.GetInfo().GetChannelName(i)), c.names[size_t(i)]) << i;
    }
    MvColorChart chart;
    chart.SetFileSpec(MvFileSpec(MvString("x_CMYKOG.txt")));
    chart.AddDataSet(Sized(Code("6CLR"), 6, 8), kMvDataSetDeriveNames);
    const MvVector orange = chart.GetInfo().GetChannelInfo(4);
    EXPECT_EQ(orange.GetColorType(), MvColorType::RGB);
    EXPECT_FALSE(orange != MvVector(3, MvColorType::RGB, 255.0, 128.0, 0.0));
    // The entries are private: no public channel entry existed.
    EXPECT_TRUE(chart.GetInfo().HasValue(".ChannelInfo4"));
    EXPECT_FALSE(chart.GetInfo().HasValue("ChannelInfo4"));
}

namespace {

// A CMYK chart of paper and the four solids (or the given solids) with Lab measurements.
MvColorChart SolidChart(int type, const std::vector<std::vector<double>>& device,
    const std::vector<std::vector<double>>& lab)
{
    MvColorChart chart;
    // Deriving from measurements needs both sets, so the flag is passed with the second one, when
    // device values are already in place. Column i of one belongs to column i of the other.
    chart.AddDataSet(Columns(type, MvColors::GetDimension(type), device), 0);
    chart.AddDataSet(Columns(MvColorType::Lab, 3, lab), kMvDataSetDeriveNames);
    return chart;
}

}  // namespace

TEST(MvColorChart, ChannelNamesFromMeasuredSolids)
{
    // Typical offset solids (Lab) on white paper.
    MvColorChart chart = SolidChart(MvColorType::CMYK,
        {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 100}},
        {{95, 0, -2}, {55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}});
    const char* expected[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(S(chart.GetInfo().GetChannelName(c)), expected[c]) << c;
    // The colour is the measured XYZ scaled so that the paper becomes the D50 white.
    const MvVector cyan = chart.GetInfo().GetChannelInfo(0);
    EXPECT_EQ(cyan.GetColorType(), MvColorType::XYZ);
    const MvVector paper = ColorConvert(MvColorType::XYZ, MvVector(3, MvColorType::Lab, 95.0, 0.0, -2.0));
    const MvVector measured = ColorConvert(MvColorType::XYZ, MvVector(3, MvColorType::Lab, 55.0, -37.0, -50.0));
    // Paper with L 95 has Y 87.62 and the cyan solid with L 55 has Y 22.93, so the stored Y is
    // about 26.17. X is scaled to 96.42, the X of the D50 white, in the same way.
    EXPECT_NEAR(cyan[1], measured[1] / paper[1] * 100.0, 1e-3);
    EXPECT_NEAR(cyan[0], measured[0] / paper[0] * 96.42, 1e-3);
}

TEST(MvColorChart, ChannelNamesFromMeasurementsEdgeCases)
{
    // Two solids measuring blue: Blue and Blue-2; a solid as light as paper: Untitled.
    MvColorChart blues = SolidChart(MvColorType::CMY, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}},
        {{95, 0, 0}, {30, 20, -60}, {32, 22, -58}, {94, 0, 1}});
    // The first channel keeps the bare name and the repeat gets a number starting at 2, so the two
    // stay distinct.
    EXPECT_EQ(S(blues.GetInfo().GetChannelName(0)), "Blue");
    EXPECT_EQ(S(blues.GetInfo().GetChannelName(1)), "Blue-2");
    EXPECT_EQ(S(blues.GetInfo().GetChannelName(2)), "Untitled");

    // No patch within 20 of a solid: that channel stays unnamed.
    MvColorChart partial = SolidChart(MvColorType::CMY, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 70}},
        {{95, 0, 0}, {55, -37, -50}, {48, 74, -3}, {89, -5, 60}});
    EXPECT_EQ(S(partial.GetInfo().GetChannelName(0)), "Cyan");
    // The nearest patch has 70, which is 30 away from the solid 100. One unnamed channel does not
    // hold back the others.
    EXPECT_EQ(S(partial.GetInfo().GetChannelName(2)), "");

    // A white ink printed on a dark substrate is the media white: named White.
    const int five = Code("5CLR");
    // The bare substrate has L 20 and the fifth ink L 92, so the lightest patch is not the one
    // without ink. The four colours are there twice, over white and straight on the substrate; the
    // first one measures L 55 over white and L 18 without.
    MvColorChart white = SolidChart(five,
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 100}, {100, 0, 0, 0, 100}, {0, 100, 0, 0, 100}, {0, 0, 100, 0, 100},
            {0, 0, 0, 100, 100}, {0, 0, 100, 0, 0}, {100, 0, 0, 0, 0}, {0, 100, 0, 0, 0}, {0, 0, 0, 100, 0}},
        {{20, 0, 0}, {92, 0, 0}, {55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, {20, -2, 10}, {18, -5, -8},
            {17, 8, 0}, {10, 0, 0}});
    EXPECT_EQ(S(white.GetInfo().GetChannelName(4)), "White");
    EXPECT_EQ(S(white.GetInfo().GetChannelName(0)), "Cyan");

    // A media white with a zero component makes naming fail quietly: no names, no error.
    MvLogCapture log;
    MvColorChart chart;
    chart.AddDataSet(Columns(MvColorType::CMY, 3, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}}), 0);
    // The paper has X = 0, and scaling the measurements to the media white would divide by it.
    chart.AddDataSet(Columns(MvColorType::XYZ, 3, {{0, 100, 100}, {10, 20, 60}, {40, 20, 20}, {70, 80, 10}}),
        kMvDataSetDeriveNames);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(S(chart.GetInfo().GetChannelName(c)), "") << c;
    // The caller gets no exception, so this log entry is what tells of the failure.
    EXPECT_NE(log.Text().find("Channel names not derived"), std::string::npos);
}
