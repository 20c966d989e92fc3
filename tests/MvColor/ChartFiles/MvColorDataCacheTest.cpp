/*
 * Checks how a handle turns colour measurement text, CGATS tables or CxF XML, into matrices.
 * LoadText or LoadFile comes first and returns a result code; GetData then gives the held object,
 * and GetDataSetAt picks one table by index, returns a matrix for each colour type and fills the
 * passed chart info with keywords and patch fields. A broken number in a CGATS table shows up when
 * that table is asked for, not at loading. What a handle learned from one table serves others with
 * an equal header, which one test checks against handles that have read nothing else.
 */
#include "MvColor/ChartFiles/MvColorDataCache.h"

#include <filesystem>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvTestSupport.h"

namespace {

// Reads four characters, so three-letter names need the trailing blank, as in "Lab ".
int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }
std::string S(const MvString& text) { return text.c_str(); }

// Gives the 36 field names from 380 to 730, (730 - 380) / 10 + 1, each with a blank in front so
// that the list can follow other fields. Callers pair it with Values(36, ...).
std::string Spectral(const char* prefix)
{
    std::string s;
    for (int w = 380; w <= 730; w += 10)
        s += std::string(" ") + prefix + std::to_string(w);
    return s;
}

std::string Values(int n, double v)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " " + std::to_string(v);
    return s;
}

std::vector<int> Types(const MvArray<MvMatrix>& sets)
{
    std::vector<int> types;
    for (const MvMatrix& m : sets)
        types.push_back(m.GetColorType());
    return types;
}

// The first table has device values alone and the second Lab alone, so joining them is visible in
// the types. Both give ORIGINATOR, which shows whose keyword wins.
const std::string kTwoTables =
    "CGATS.17\nORIGINATOR \"first\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\n"
    "BEGIN_DATA\n1 0 0 0 0\n2 100 0 0 0\nEND_DATA\n"
    "CGATS.17\nORIGINATOR \"second\"\nMEASUREMENT_SOURCE \"Illumination=D50\"\nBEGIN_DATA_FORMAT\n"
    "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n1 95 0 -2\n2 55 -37 -50\nEND_DATA\n";

}  // namespace

TEST(MvColorDataCache, TablesNamesAndSecondTable)
{
    MvColorDataHandle handle;
    ASSERT_EQ(handle.LoadText(MvString(kTwoTables.c_str())), kMvLoadOk);
    MvColorDataCache::CachedData* data = handle.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetClassName(), "MvColorDataCache::IT8Data");
    EXPECT_NE(data->Cast("MvColorDataCache::IT8Data"), nullptr);
    EXPECT_EQ(data->GetDataSetCount(), 2);
    // The data set name comes from MEASUREMENT_SOURCE; the first table has none and is listed as
    // Generic. Index 2 is one past the end and gives an empty name.
    EXPECT_EQ(S(data->GetDataSetName(1)), "Name = Illumination=D50");
    EXPECT_EQ(S(data->GetDataSetName(2)), "");
    const std::string names = S(data->GetDataSetNames());
    EXPECT_NE(names.find("IT8Data"), std::string::npos) << names;
    EXPECT_NE(names.find("Name = Generic"), std::string::npos) << names;
    // Text has no path of its own, so a fixed word takes its place.
    EXPECT_EQ(S(data->GetFileSpec().GetPath()), "IT8Data");
    EXPECT_EQ(data->GetErrorCode(), 0);

    MvColorChartInfo info;
    const MvArray<MvMatrix> second = handle.GetDataSetAt(1, info, 0);
    EXPECT_EQ(Types(second), (std::vector<int>{Code("Lab ")}));
    EXPECT_EQ(S(info.GetValue("ORIGINATOR")), "second");

    // With flags 1 a table without device values takes those of table 0 and the keywords
    // it lacks.
    MvColorChartInfo withDevice;
    withDevice.SetValue("EXTRA", "kept");
    const MvArray<MvMatrix> joined = data->GetDataSetAt(1, withDevice, kMvDataSetDeviceFromFirstTable);
    // CMYK is taken from table 0 and comes before the table's own Lab. ORIGINATOR stays "second"
    // because the table has that keyword itself.
    EXPECT_EQ(Types(joined), (std::vector<int>{Code("CMYK"), Code("Lab ")}));
    EXPECT_EQ(S(withDevice.GetValue("ORIGINATOR")), "second");
    EXPECT_EQ(joined[0].GetValue(0, 1), 100.0);

    MvColorChartInfo byName;
    EXPECT_EQ(data->GetDataSet("Name = Illumination=D50", byName, 0).GetSize(), 1);
    // An unknown name raises an error, while an index past the end gives an empty array.
    EXPECT_MV_ERROR(data->GetDataSet("Name = Missing", byName, 0), MvErr::IndexError);
    EXPECT_EQ(handle.GetDataSetAt(5, byName, 0).GetSize(), 0);
    EXPECT_TRUE(data->SetColorType(Code("Lab ")));
}

TEST(MvColorDataCache, ColourTypesOfOneTable)
{
    // ILLUMINATION_NAME decides between emission and reflectance for the same spectral fields, and
    // its value is compared with case.
    const std::string text = "CGATS.17\nILLUMINATION_NAME \"Emission\"\nBEGIN_DATA_FORMAT\nLAB_L LAB_A LAB_B" +
                             Spectral("SPECTRAL_NM_") + "\nEND_DATA_FORMAT\nBEGIN_DATA\n50 1 2" + Values(36, 0.5) +
                             "\nEND_DATA\n";
    MvColorDataHandle handle;
    ASSERT_EQ(handle.LoadText(MvString(text.c_str())), kMvLoadOk);
    MvColorChartInfo info;
    const MvArray<MvMatrix> sets = handle.GetDataSetAt(0, info, 0);
    EXPECT_EQ(Types(sets), (std::vector<int>{Code("Lab "), MvColorType::Emission}));

    // Reflectance in percent is delivered as fractions; lower-case "emission" is no emission.
    const std::string percent = "CGATS.17\nILLUMINATION_NAME \"emission\"\nBEGIN_DATA_FORMAT\n" +
                                Spectral("SPECTRAL_NM_") + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + Values(36, 80) +
                                "\n" + Values(36, 4) + "\nEND_DATA\n";
    MvColorDataHandle second;
    second.LoadText(MvString(percent.c_str()));
    MvColorChartInfo header;
    const MvArray<MvMatrix> refl = second.GetDataSetAt(0, header, 0);
    ASSERT_EQ(Types(refl), (std::vector<int>{MvColorType::Reflectance}));
    // Row 18 is 380 + 18 * 10 = 560 nm. Both patches are divided by 100, also the one at 4, so 80
    // gives 0.8 and 4 gives 0.04.
    EXPECT_NEAR(refl[0].GetValue(18, 0), 0.8, 1e-12);
    EXPECT_NEAR(refl[0].GetValue(18, 1), 0.04, 1e-12);
}

TEST(MvColorDataCache, BrokenTablesRaiseTheFirstError)
{
    // No colour type readable: the first error with its line.
    const std::string broken = "CGATS.17\nBEGIN_DATA_FORMAT\nLAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                               "50 x 0\nEND_DATA\n";
    MvColorDataHandle handle;
    ASSERT_EQ(handle.LoadText(MvString(broken.c_str())), kMvLoadOk);
    MvColorChartInfo info;
    try {
        handle.GetDataSetAt(0, info, 0);
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::FormatErr);
        // The data row is the sixth line: the version, three lines of format and BEGIN_DATA come
        // before it.
        EXPECT_NE(std::string(error.GetMessage()).find("line 6"), std::string::npos) << error.GetMessage();
    }
    // One readable type of two: the table is refused with the other's error, not read as
    // CMYK alone.
    const std::string half = "CGATS.17\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                             "END_DATA_FORMAT\nBEGIN_DATA\n0 0 0 0 50 x 0\nEND_DATA\n";
    MvColorDataHandle second;
    second.LoadText(MvString(half.c_str()));
    try {
        second.GetDataSetAt(0, info, 0);
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        EXPECT_STREQ(error.GetMessage(), "Lab values: line 6: field LAB_A of data row 1: \"x\" is not a number");
    }

    MvColorDataHandle none;
    EXPECT_EQ(none.LoadText("no tables here"), kMvLoadNoData);
    EXPECT_EQ(none.GetDataSetAt(0, info, 0).GetSize(), 0);
    EXPECT_EQ(none.LoadText("<?xml version=\"1.0\"?><cc:CxF3/>"), kMvLoadNoData);
}

TEST(MvColorDataCache, TablesSharingAHeaderReadAsEachAlone)
{
    // Tables whose bytes up to the data agree are read with the types found for the first:
    // each must still give what it gives read first, whatever the order, and a table whose
    // header differs (also only in the byte behind BEGIN_DATA) is read for itself.
    const std::string head = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M LAB_L X1\n"
                             "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n";
    // Channel names, a keyword given twice, a field list that gives a type more channels,
    // spectra with unmeasured ends, a quoted name with an escape.
    const std::string spot = "CGATS.17\nWEIGHTING_FUNCTION \"ILLUMINANT, D50\"\nWEIGHTING_FUNCTION \"OBSERVER, 2\"\n"
                             "INKNAME_1 \"Cyan ink\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_O "
                             "\"A\\\"B\"\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    std::string spectral = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int nm = 400; nm <= 700; nm += 10)
        spectral += " SPECTRAL_NM_" + std::to_string(nm);
    spectral += "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    const std::string bands = Values(31, 0.5);
    // Indices 0, 1, 4, 5 and 11 share one header, 6, 7 and 10 the spot header, 8 and 9 the
    // spectral one; 2 and 3 stand alone, 3 because of the blank behind BEGIN_DATA. Tables 4 and 10
    // have an x in place of a number.
    const std::vector<std::string> tables = {head + "A1 10 20 50 a\nEND_DATA\n", head + "B1 30 40 60 b\nEND_DATA\n",
        "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B X1\nEND_DATA_FORMAT\n"
        "NUMBER_OF_SETS 1\nBEGIN_DATA\nC1 1 2 3 c\nEND_DATA\n",
        head.substr(0, head.size() - 1) + " \nD1 5 6 70 d\nEND_DATA\n", head + "E1 x 0 0 e\nEND_DATA\n",
        head + "F1 50 60 80 f\nEND_DATA\n", spot + "1 one 10 20 30 40 50 q\n2 two 1 2 3 4 5 r\nEND_DATA\n",
        spot + "3 three 11 21 31 41 51 s\nEND_DATA\n", spectral + "S1" + bands + "\nEND_DATA\n",
        spectral + "S2" + bands + "\nS3" + bands + "\nEND_DATA\n", spot + "4 four 1 2 x 4 5 t\nEND_DATA\n",
        head + "G1 1 2 3 4\nG2 4 5 6 7\nEND_DATA\n"};
    std::string all;
    for (const std::string& t : tables)
        all += t;
    struct Read {
        std::vector<MvMatrix> sets;
        std::string keywords;
        std::string fields;
        std::string error;
    };
    const auto read = [](MvColorDataHandle& handle, int index, const char* heldKeyword) {
        Read r;
        MvColorChartInfo info;
        if (heldKeyword)
            info.SetValue(heldKeyword, "held");
        try {
            for (const MvMatrix& m : handle.GetDataSetAt(index, info, 0))
                r.sets.push_back(m);
        } catch (const MvError& error) {
            r.error = error.GetMessage() ? error.GetMessage() : "";
        }
        // Keywords and fields are collected after the catch, so what a failing read had already
        // put into the header is compared too.
        const MvDictionary<MvString>& keywords = info.GetKeywords();
        for (int k = 0; k < keywords.keys.GetSize(); ++k)
            r.keywords += S(keywords.keys[k]) + "=" + S(keywords.values[k]) + ";";
        for (int p = 0; p < info.GetPatchCount(); ++p)
            for (int f = 0; f < kMvOtherFieldFirst + 4; ++f)
                r.fields += S(info.GetPatchField(p, f)) + "|";
        return r;
    };
    // The colour type is compared besides the values, because equal numbers under another type
    // would be a wrong read. The sizes are compared first, which keeps index k valid in b. Errors
    // are left to the caller.
    const auto same = [](const Read& a, const Read& b) {
        if (a.sets.size() != b.sets.size() || a.keywords != b.keywords || a.fields != b.fields)
            return false;
        for (size_t k = 0; k < a.sets.size(); ++k)
            if (!(a.sets[k] == b.sets[k]) || a.sets[k].GetColorType() != b.sets[k].GetColorType())
                return false;
        return true;
    };
    MvColorDataHandle together;
    ASSERT_EQ(together.LoadText(MvString(all.c_str())), kMvLoadOk);
    ASSERT_EQ(together.GetData()->GetDataSetCount(), int(tables.size()));
    // The order matters, since together keeps its state from pass to pass. Tables are read again
    // after ones with another header (2 and 3), after failing ones (4, 11 and 10), and 8 again
    // after 9, which has two rows where 8 has one.
    for (const int index : {0, 1, 2, 3, 4, 5, 1, 0, 5, 4, 11, 0, 6, 7, 10, 7, 8, 9, 8}) {
        // A header that holds a keyword before the read merges the repeated one with it.
        for (const char* held : {static_cast<const char*>(nullptr), "WEIGHTING_FUNCTION"}) {
            SCOPED_TRACE(index);
            SCOPED_TRACE(held ? held : "empty header");
            // The table read first in a handle of its own: nothing read before it.
            MvColorDataHandle fresh;
            // The whole text is loaded here too, so the index and any line number in a message
            // mean the same in both handles.
            fresh.LoadText(MvString(all.c_str()));
            const Read expected = read(fresh, index, held);
            const Read got = read(together, index, held);
            EXPECT_EQ(got.error, expected.error);
            EXPECT_TRUE(same(got, expected)) << got.keywords << " / " << expected.keywords;
        }
    }
    // What the tables give (from a fresh read above, so this only checks the fixture).
    MvColorDataHandle check;
    check.LoadText(MvString(all.c_str()));
    const Read six = read(check, 6, nullptr);
    // The values of a repeated keyword are joined with "; ", and the semicolon at the end is the
    // separator added by read.
    EXPECT_NE(six.keywords.find("WEIGHTING_FUNCTION=ILLUMINANT, D50; OBSERVER, 2;"), std::string::npos);
    EXPECT_NE(six.keywords.find("SPOT_ID/4=Cyan ink;.ChannelInfo4=Cyan ink;SPOT_ID/5=Orange;"), std::string::npos);
    EXPECT_NE(six.keywords.find(".OtherField/0=A\"B;"), std::string::npos);  // the quoted name, unescaped
    EXPECT_NE(six.fields.find("|q|"), std::string::npos);
    EXPECT_NE(read(check, 10, nullptr).error.find("\"x\""), std::string::npos);
    // NUMBER_OF_SETS stands in the shared header, so the two rows of table 11 contradict it
    // although the header equals that of table 0.
    EXPECT_NE(read(check, 11, nullptr).error.find("NUMBER_OF_SETS is 1"), std::string::npos);
    // Loading another text forgets what the last one's tables held.
    ASSERT_EQ(together.LoadText(MvString(tables[2].c_str())), kMvLoadOk);
    MvColorDataHandle alone;
    alone.LoadText(MvString(tables[2].c_str()));
    // Index 0 had CMYK fields before this load and is a Lab table after it, so types kept from the
    // old text would show as a difference.
    EXPECT_TRUE(same(read(together, 0, nullptr), read(alone, 0, nullptr)));
}

TEST(MvColorDataCache, LoadFiles)
{
    MvTempDir dir;
    const std::string path = dir.File("two.txt");
    MvWriteWholeFile(path, kTwoTables);
    MvColorDataHandle handle;
    ASSERT_EQ(handle.LoadFile(MvFileSpec(MvString(path.c_str()))), kMvLoadOk);
    EXPECT_NE(S(handle.GetData()->GetDataSetNames()).find("two.txt"), std::string::npos);
    const std::string empty = dir.File("empty.icc");
    // Content that is no profile counts as no data, though the extension says ICC, and leaves the
    // handle empty.
    MvWriteWholeFile(empty, "not a profile");
    MvColorDataHandle profile;
    EXPECT_EQ(profile.LoadFile(MvFileSpec(MvString(empty.c_str()))), kMvLoadNoData);
    EXPECT_EQ(profile.GetData(), nullptr);
    // A file that cannot be opened raises an exception instead of giving a result code, for text
    // and for CxF alike.
    EXPECT_MV_ERROR(profile.LoadFile(MvFileSpec(MvString(dir.File("missing.txt").c_str()))), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(profile.LoadFile(MvFileSpec(MvString(dir.File("x.cxf").c_str()))), MvErr::FileNotOpen);

    // The multi-table characterisation targets of colord.
    const char* ti1 = "/usr/share/colord/ti1/display-normal.ti1";
    // The checks above have run by now, so the skip drops just the part that needs the installed
    // file.
    if (!std::filesystem::exists(ti1))
        GTEST_SKIP() << ti1 << " not installed";
    MvColorDataHandle target;
    ASSERT_EQ(target.LoadFile(MvFileSpec(MvString(ti1))), kMvLoadOk);
    EXPECT_EQ(target.GetData()->GetDataSetCount(), 3);
    MvColorChartInfo info;
    const MvArray<MvMatrix> sets = target.GetDataSetAt(0, info, 0);
    EXPECT_EQ(Types(sets), (std::vector<int>{Code("RGB "), Code("XYZ ")}));
    EXPECT_EQ(sets[0].GetCols(), 128);
    EXPECT_EQ(S(info.GetValue("COLOR_REP")), "RGB");
}

namespace {

std::string CxFFixture(const char* name) { return std::string(MV_CXF_FIXTURES) + "/" + name; }

}  // namespace

TEST(MvColorDataCache, CxFDataThroughTheHandle)
{
    MvColorDataHandle handle;
    ASSERT_EQ(handle.LoadFile(MvFileSpec(CxFFixture("Kinds.cxf").c_str())), 0);
    auto* data = static_cast<MvColorDataCache::CachedData*>(handle.GetData());
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetClassName(), "MvColorDataCache::CxFData");
    EXPECT_TRUE(data->HasData());
    EXPECT_EQ(data->GetErrorCode(), 0);
    // The text is filled on success too, so an error has to be detected by the code and not by a
    // non-empty text.
    EXPECT_EQ(S(data->GetErrorText()), "CxF: No error occurred");
    EXPECT_FALSE(data->SetColorType(0));
    MvDataBase names;
    // The names come as text that MvDataBase parses, with the file name and the data set index
    // joined by a slash as the key.
    names.Parse(data->GetDataSetNames());
    EXPECT_EQ(S(names.GetString("Kinds.cxf/4", MvString())), S(data->GetDataSetName(4)));

    MvColorChartInfo info;
    const MvArray<MvMatrix> sets = handle.GetDataSetAt(1, info, 0);
    ASSERT_EQ(sets.GetSize(), 1);
    EXPECT_EQ(sets[0].GetColorType(), Code("Lab "));
    EXPECT_EQ(S(info.GetKeyword(MvChartKey::Originator)), "Hand");
    EXPECT_EQ(S(info.GetPatchField(0, MvPatchField::SampleId)), "P0");
    // An index that names no data set gives nothing, not the previous selection.
    MvColorChartInfo none;
    EXPECT_TRUE(handle.GetDataSetAt(99, none, 0).IsEmpty());
    EXPECT_EQ(none.GetKeywordCount(), 0);
    EXPECT_TRUE(data->GetDataSet(S(data->GetDataSetName(0)).c_str(), none, 0).GetSize() >= 1);
}

TEST(MvColorDataCache, CxFLoadFailuresAndTextDispatch)
{
    MvTempDir dir;
    // A CxF file of a former version keeps its data with the code and text.
    MvWriteWholeFile(dir.File("old.cxf"), "<CxF Version=\"2\"/>");
    MvColorDataHandle old;
    // The load returns the error code itself, and GetErrorCode and GetErrorText give the same code
    // and its text afterwards.
    EXPECT_EQ(old.LoadFile(MvFileSpec(dir.File("old.cxf").c_str())), 4);
    EXPECT_EQ(old.GetErrorCode(), 4);
    EXPECT_EQ(S(old.GetErrorText()), S(MvCxFBase::GetErrorText(4)));
    EXPECT_NE(old.GetData(), nullptr);
    // An XML file that is no CxF document is tried as CGATS text.
    MvWriteWholeFile(dir.File("other.xml"), "<other/>");
    MvColorDataHandle xml;
    // Finding no data is a result and not an error: the call returns -1 while the error code stays
    // 0.
    EXPECT_EQ(xml.LoadFile(MvFileSpec(dir.File("other.xml").c_str())), -1);
    EXPECT_EQ(xml.GetErrorCode(), 0);
    EXPECT_EQ(xml.GetData(), nullptr);

    // Here 0 and -1 are the values of kMvLoadOk and kMvLoadNoData, which the same texts give in
    // the tests above. A held object does not mean that the load succeeded: text without tables
    // returns -1 but keeps an IT8Data object, while XML with another root keeps nothing.
    const struct {
        const char* what;
        std::string text;
        int result;
        const char* className;  // nullptr: nothing held
    } cases[] = {
        {"CxF text", "<?xml version=\"1.0\"?><CxF><Resources><ObjectCollection/></Resources></CxF>", 0,
            "MvColorDataCache::CxFData"},
        {"another root", "<?xml version=\"1.0\"?><cc:CxF3/>", -1, nullptr},
        {"CGATS text", kTwoTables, 0, "MvColorDataCache::IT8Data"},
        {"nothing", "no tables here", -1, "MvColorDataCache::IT8Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MvColorDataHandle handle;
        EXPECT_EQ(handle.LoadText(c.text.c_str()), c.result);
        if (c.className) {
            ASSERT_NE(handle.GetData(), nullptr) << c.what;
            EXPECT_STREQ(handle.GetData()->GetClassName(), c.className);
        } else {
            EXPECT_EQ(handle.GetData(), nullptr);
        }
    }
}
