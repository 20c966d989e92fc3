#include "MvColor/Charts/MvColorCharts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvImageFiles.h"
#include "MvPDF/MvHostModules.h"
#include "MvPixMap/MvPixMapTools.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "MvTools/MvDate.h"

namespace {

int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }
std::string S(const MvString& text) { return text.c_str(); }

const std::string kLabTable = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                              "BEGIN_DATA\n1 95 0 -2\n2 50 10 20\nEND_DATA\n";

std::vector<int> Types(const MvColorChart& chart)
{
    std::vector<int> types;
    for (int i = 0; i < chart.GetDataSetCount(); ++i)
        types.push_back(chart.GetDataSet(i).GetColorType());
    return types;
}

MvFileSpec FileSpecOf(const std::string& path) { return MvFileSpec(MvString(path.c_str())); }

MvColorChart ReadChart(const std::string& path) { return MvColorChart(FileSpecOf(path)); }

// CGATS text of exactly n bytes: the Lab table, then a comment that fills up.
std::string CgatsOfSize(size_t n)
{
    std::string text = kLabTable + "#";
    text += std::string(n - text.size() - 1, 'x');
    return text + "\n";
}

}  // namespace

TEST(MvColorChartFiles, UnknownKindLimits)
{
    MvTempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        int code;  // 0: read as CGATS text
    };
    std::string broken99 = kLabTable + "NOTE \"";
    for (int i = 0; i < 99; ++i)
        broken99 += "a\x80";
    broken99 += "\"\n";
    std::string broken100 = broken99;
    broken100.insert(broken100.size() - 2, "a\x80");
    const auto pad = [](std::string s) {
        s += "#";
        s += std::string(10000 - s.size() - 1, 'x');
        return s + "\n";
    };
    const Case cases[] = {
        {"just below the size limit", CgatsOfSize(4999999), 0},
        {"at the size limit", CgatsOfSize(5000000), MvErr::FormatErr},
        {"empty", "", MvErr::FormatErr},
        {"99 broken places in 10000 bytes", pad(broken99), 0},
        {"100 broken places in 10000 bytes", pad(broken100), MvErr::FormatErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("x.dat");
        MvWriteWholeFile(path, c.bytes);
        if (c.code == 0) {
            const MvColorChart chart = ReadChart(path);
            EXPECT_EQ(Types(chart), (std::vector<int>{Code("Lab ")}));
        } else {
            EXPECT_MV_ERROR(ReadChart(path), c.code);
        }
    }
    EXPECT_EQ(ReadChart(dir.Path().string() + "/").GetDataSetCount(), 0);
    EXPECT_MV_ERROR(ReadChart(dir.File("missing.txt")), MvErr::FileNotOpen);
}

TEST(MvColorChartFiles, TextKindsByContent)
{
    MvTempDir dir;
    // "L;a;b" at character 99 makes a CSC file, at 100 it is a comment of CGATS text.
    std::string csc = "% CSC gammut file\n%";
    csc += std::string(99 - csc.size() - 1, ' ') + " L;a;b;Cyan;Magenta;Yellow;Black\n10;0;0;0;0;0;100\n";
    ASSERT_EQ(csc.find("L;a;b"), 99u);
    std::string late = "CGATS.17\n#";
    late += std::string(100 - late.size(), ' ') + "L;a;b\n" + kLabTable;
    ASSERT_EQ(late.find("L;a;b"), 100u);
    // Its rows begin with a sample name: no CSC row among them.
    const std::string cscAboveCgats = "% L;a;b\nCGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_NAME LAB_L LAB_A LAB_B\n"
                                       "END_DATA_FORMAT\nBEGIN_DATA\nA1 95 0 -2\nA2 50 10 20\nEND_DATA\n";
    struct Case {
        const char* what;
        const char* file;
        std::string text;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"CSC at index 99", "a.txt", csc, {Code("CMYK"), Code("Lab ")}},
        {"CSC names at index 100", "b.txt", late, {Code("Lab ")}},
        {"CSV commas", "c.csv", "CGATS.17,\n# L;a;b\nBEGIN_DATA_FORMAT\nSAMPLE_ID,LAB_L,LAB_A,LAB_B\nEND_DATA_FORMAT\n"
                                "BEGIN_DATA\n1,95.5,0,-2\nEND_DATA\n", {Code("Lab ")}},
        {"XML without root element falls through", "d.txt", "<?xml version=\"1.0\"?>\n" + kLabTable, {Code("Lab ")}},
        {"csc extension", "e.csc", csc, {Code("CMYK"), Code("Lab ")}},
        // CSC column names in a CGATS file are no CSC header.
        {"L;a;b in a descriptor", "f.txt", "CGATS.17\nDESCRIPTOR \"L;a;b\"\n" + kLabTable.substr(9), {Code("Lab ")}},
        {"X;Y;Z in a descriptor", "g.it8", "CGATS.17\nDESCRIPTOR \"X;Y;Z\"\n" + kLabTable.substr(9), {Code("Lab ")}},
        {"red;green;blue in a descriptor", "h.dat", "CGATS.17\nDESCRIPTOR \"red;green;blue\"\n" + kLabTable.substr(9),
            {Code("Lab ")}},
        {"CMYK names in a keyword", "i.ti3",
            "CGATS.17\nCOLOR_REP \"Cyan;Magenta;Yellow;Black\"\n" + kLabTable.substr(9), {Code("Lab ")}},
        // A CSC header over no CSC rows: the CGATS table the text holds is read.
        {"CSC header above a CGATS table", "j.txt", cscAboveCgats, {Code("Lab ")}},
        // An XML declaration inside CGATS text: neither the XML reader nor its errors.
        {"XML declaration in a Latin-1 descriptor", "k.txt",
            "CGATS.17\nDESCRIPTOR \"<?xml version=\\\"1.0\\\"?> caf\xe9\"\n" + kLabTable.substr(9), {Code("Lab ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvWriteWholeFile(dir.File(c.file), c.text);
        const MvColorChart chart = ReadChart(dir.File(c.file));
        EXPECT_EQ(Types(chart), c.types);
        EXPECT_EQ(S(chart.GetFileSpec().GetPath()), dir.File(c.file));
    }
    const MvColorChart csv = ReadChart(dir.File("c.csv"));
    EXPECT_EQ(csv.GetDataSet(0).GetValue(0, 0), 95.5);
    EXPECT_EQ(ReadChart(dir.File("j.txt")).GetDataSet(0).GetValue(0, 1), 50.0);
    const MvColorChart described = ReadChart(dir.File("f.txt"));
    EXPECT_EQ(described.GetDataSet(0).GetCols(), 2);
    EXPECT_EQ(S(described.GetInfo().GetValue("DESCRIPTOR")), "L;a;b");
    // A CSC header without rows, in a text without a table, stays an empty chart.
    MvColorChart emptyCsc;
    emptyCsc.ReadText("% CSC gammut file\n% Version: 2\n\n% L;a;b\n", 0);
    EXPECT_EQ(emptyCsc.GetDataSetCount(), 0);
    // CSC text handed over without a file is parsed from the text itself.
    MvColorChart fromText;
    fromText.ReadText(MvString(csc.c_str()), 0);
    EXPECT_EQ(Types(fromText), (std::vector<int>{Code("CMYK"), Code("Lab ")}));
    // Profiles, CxF and ASE files that are none are format errors.
    for (const char* name : {"x.icc", "x.cxf", "x.ase"}) {
        MvWriteWholeFile(dir.File(name), "data");
        EXPECT_MV_ERROR(ReadChart(dir.File(name)), MvErr::FormatErr);
    }
    // PDF files go to the PDF reader the host installs: no PDF header here.
    MvRegisterHostModules();
    MvWriteWholeFile(dir.File("x.pdf"), "data");
    EXPECT_MV_ERROR(ReadChart(dir.File("x.pdf")), MvErr::PDFError);
}

// Text that holds no CGATS table is an error, not a chart without data sets.
TEST(MvColorChartFiles, TextWithoutATableIsAnError)
{
    MvTempDir dir;
    const std::string cut = kLabTable.substr(0, kLabTable.find("BEGIN_DATA\n"));
    const struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"hello.txt", "hello world"},
        {"cut.txt", cut},
        {"cut-in-data.ti3", kLabTable.substr(0, kLabTable.find("END_DATA"))},
        {"hello.csv", "a,b,c\n1,2,3\n"},
        {"hello.dat", "hello world\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MvWriteWholeFile(dir.File(c.file), c.text);
        try {
            ReadChart(dir.File(c.file));
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
            EXPECT_NE(std::string(e.GetMessage()).find(c.file), std::string::npos) << e.GetMessage();
        }
    }
    MvColorChart fromText;
    EXPECT_MV_ERROR(fromText.ReadText("hello world", 0), MvErr::FormatErr);
}

TEST(MvColorChartFiles, CharacterisationSetThroughTheFileConstructor)
{
    const char* path = "/usr/share/color/icc/FOGRA39L.ti3";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " not installed";
    const MvColorChart chart = ReadChart(path);
    EXPECT_EQ(Types(chart), (std::vector<int>{Code("CMYK"), Code("XYZ "), Code("Lab ")}));
    EXPECT_EQ(chart.GetDataSet(0).GetCols(), 1617);
    EXPECT_EQ(S(chart.GetInfo().GetValue("ORIGINATOR")), "Fogra, www.fogra.org");
    EXPECT_EQ(S(chart.GetPatchField(MvPatchField::SampleId, 1616)), "1617");
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(S(chart.GetInfo().GetChannelName(c)), names[c]) << c;
}

TEST(MvColorChartFiles, WritingDispatch)
{
    MvTempDir dir;
    MvColorChart chart;
    MvMatrix cmyk(4, 3, Code("CMYK"));
    MvMatrix lab(3, 3, Code("Lab "));
    MvMatrix refl(36, 3, MvColorType::Reflectance);
    MvMatrix xyz(3, 3, Code("XYZ "));
    for (int p = 0; p < 3; ++p) {
        for (int r = 0; r < 4; ++r)
            cmyk.GetValueRef(r, p) = 10.0 * p + r;
        for (int r = 0; r < 3; ++r) {
            lab.GetValueRef(r, p) = 50.0 + p - r;
            xyz.GetValueRef(r, p) = 20.0 + p + r;
        }
        for (int r = 0; r < 36; ++r)
            refl.GetValueRef(r, p) = 0.01 * (p + 1) + 0.001 * r;
    }
    for (const MvMatrix* m : {&cmyk, &lab, &refl, &xyz})
        chart.AddDataSet(*m, 0);
    chart.SetPatchField(MvPatchField::SampleName, 1, "P2");

    // CGATS text keeps all four data sets.
    chart.WriteFile(FileSpecOf(dir.File("four.ti3")));
    const MvColorChart back = ReadChart(dir.File("four.ti3"));
    EXPECT_EQ(Types(back), Types(chart));
    EXPECT_TRUE(back.GetDataSet(0) == cmyk);
    EXPECT_TRUE(back.GetDataSet(3) == xyz);
    EXPECT_NEAR(back.GetDataSet(2).GetValue(35, 2), refl.GetValue(35, 2), 1e-9);
    EXPECT_EQ(S(back.GetPatchField(MvPatchField::SampleName, 1)), "P2");
    chart.WriteFile(FileSpecOf(dir.File("four.unknownext")));
    EXPECT_EQ(MvReadWholeFile(dir.File("four.unknownext")).substr(0, 9), "CGATS.17\n");

    for (const char* name : {"x.csv", "x.psn"}) {
        SCOPED_TRACE(name);
        EXPECT_MV_ERROR_AT(chart.WriteFile(FileSpecOf(dir.File(name))), MvErr::UndefProc, "ColorCharts", 1886);
        EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
    }

    MvString text = "unchanged";
    EXPECT_MV_ERROR(chart.ToIT8Text(text, 0), MvErr::UndefProc);
    EXPECT_EQ(S(text), "unchanged");
    MvColorChart three(chart);
    three.RemoveDataSets(0, Code("XYZ "));
    three.ToIT8Text(text, kMvIT8WriteNoIdent);
    EXPECT_NE(S(text).find("CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L"), std::string::npos);
    EXPECT_EQ(S(text).find("XYZ_X"), std::string::npos);
}

// Ten RGB patches have the row length -5 (strips of five): the image is five pixels
// wide and two high, patches row by row.
TEST(MvColorChartFiles, ImageExport)
{
    MvTempDir dir;
    MvHostModulesScope modules;
    MvColorChart chart;
    MvMatrix rgb(3, 10, MvColorType::RGB);
    MvMatrix cmyk(4, 10, Code("CMYK"));
    for (int p = 0; p < 10; ++p) {
        rgb.GetValueRef(0, p) = 20.0 * p;
        rgb.GetValueRef(2, p) = 255.0 - 20.0 * p;
        cmyk.GetValueRef(3, p) = 10.0 * p;
    }
    chart.AddDataSet(rgb, 0);
    chart.AddDataSet(cmyk, 0);
    const auto expectPatches = [&](const MvDecodedImage& image, int tolerance) {
        ASSERT_TRUE(image.ok) << image.error;
        ASSERT_EQ(image.cols, 5);
        ASSERT_EQ(image.rows, 2);
        ASSERT_EQ(image.channels, 3);
        for (int p = 0; p < 10; ++p) {
            const uint8_t* pixel = image.Pixel(p / 5, p % 5);
            EXPECT_NEAR(pixel[0], 20 * p, tolerance) << p;
            EXPECT_NEAR(pixel[2], 255 - 20 * p, tolerance) << p;
        }
    };

    chart.WriteFile(FileSpecOf(dir.File("c.ppm")));
    const std::string ppm = MvReadWholeFile(dir.File("c.ppm"));
    EXPECT_EQ(ppm.substr(0, 11), "P6\n5 2\n255\n");
    expectPatches(MvReadPPM(ppm), 0);
    chart.WriteFile(FileSpecOf(dir.File("c.pnm")));
    EXPECT_EQ(MvReadWholeFile(dir.File("c.pnm")), ppm);
    chart.WriteFile(FileSpecOf(dir.File("c.tif")));
    expectPatches(MvReadTiff(dir.File("c.tif")), 0);
    // Lossy: hard edges between one-pixel patches ring a little.
    chart.WriteFile(FileSpecOf(dir.File("c.jpg")));
    expectPatches(MvReadJpeg(MvReadWholeFile(dir.File("c.jpg"))), 12);

    // Image types without a registered module.
    for (const char* name : {"c.png", "c.psd", "c.jp2", "c.gif", "c.icns", "c.pct"}) {
        SCOPED_TRACE(name);
        EXPECT_MV_ERROR(chart.WriteFile(FileSpecOf(dir.File(name))), MvErr::PtrInvalid);
        EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
    }

    // Without the image writer the host installs, a type with a module is refused alike.
    SetChartImageWriter(nullptr);
    EXPECT_MV_ERROR(chart.WriteFile(FileSpecOf(dir.File("w.ppm"))), MvErr::PtrInvalid);
    SetChartImageWriter(&WriteChartImage);
    EXPECT_FALSE(std::filesystem::exists(dir.File("w.ppm")));

    // A measured chart exports its preferred (spectral) data set, converted for the file.
    MvColorChart measured;
    MvMatrix refl(36, 7, MvColorType::Reflectance);
    for (int p = 0; p < 7; ++p)
        for (int r = 0; r < 36; ++r)
            refl.GetValueRef(r, p) = 0.1 + 0.1 * p;
    measured.AddDataSet(cmyk, 0);
    measured.AddDataSet(refl, 0);
    measured.WriteFile(FileSpecOf(dir.File("m.tif")));
    const MvDecodedImage image = MvReadTiff(dir.File("m.tif"));
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_GE(image.rows * image.cols, 7);
    EXPECT_EQ(image.photometric, PHOTOMETRIC_RGB);
    EXPECT_LT(image.Pixel(0, 0)[1], image.Pixel(0, 1)[1]);  // lighter grey for the next patch

    // No patches: nothing to write.
    EXPECT_MV_ERROR(MvColorChart().WriteFile(FileSpecOf(dir.File("e.ppm"))), MvErr::ArgErr);
    EXPECT_FALSE(std::filesystem::exists(dir.File("e.ppm")));
}

TEST(MvColorChartFiles, PsnFiles)
{
    MvTempDir dir;
    struct Case {
        const char* what;
        std::string text;
        int code;
        int devicePatches;
        int labPatches;
    };
    const std::string head = "numPatches 2 PatchesColorspace 1129142603\n";
    const Case cases[] = {
        {"device and Lab", head + "Patches1 a 255 0 0 0\nPatches2 b 0 127.5 0 255\nnumAcquiredPatches 2 95 0 -2 50 60 70\n",
            0, 2, 2},
        {"no measurements", head + "Patches a 255 0 0 0 Patches b 0 0 0 0\n", 0, 2, 0},
        {"fewer entries than announced", head + "Patches a 255 0 0 0\n", MvErr::FormatErr, 0, 0},
        {"entry one value short", head + "Patches a 255 0 0 0 Patches b 0 0 0\n", MvErr::FormatErr, 0, 0},
        {"value not a number", head + "Patches a 255 0 0 0\nPatches b 0 x 0 255\n", MvErr::FormatErr, 0, 0},
        {"Lab not a number", head + "Patches a 255 0 0 0 Patches b 0 0 0 0\nnumAcquiredPatches 2 95 0 -2 50 - 70\n",
            MvErr::FormatErr, 0, 0},
        {"measurements of fewer patches", head + "Patches a 255 0 0 0 Patches b 0 0 0 0\nnumAcquiredPatches 1 95 0 -2\n",
            MvErr::FormatErr, 0, 0},
        {"entry before the colour space", "numPatches 1 Patches a 1 2 3 4\n", MvErr::FormatErr, 0, 0},
        {"huge patch count", "numPatches 2000000000 PatchesColorspace 1129142603 Patches a 1 2 3 4\n",
            MvErr::FormatErr, 0, 0},
        {"huge measurement count", head + "numAcquiredPatches 2000000000 1 2 3\n", MvErr::FormatErr, 0, 0},
        {"more entries than announced", head + "Patches a 1 2 3 4 Patches b 1 2 3 4 Patches c 1 2 3 4\n",
            MvErr::IndexError, 0, 0},
        // Found by fuzzing: measurements of no patches, and of another count than the patches read.
        {"empty measurement block", "numPatches 1 PatchesColorspace 1129142603\nPatches a 255 0 0 0\nnumAcquiredPatches '",
            0, 1, 0},
        {"measurements for fewer entries", head + "Patches a 255 0 0 0\nnumAcquiredPatches 2 95 0 -2 50 60 70\n",
            MvErr::FormatErr, 0, 0},
        {"colour space after the patches", head + "Patches a 255 0 0 0 PatchesColorspace 11291426\n",
            MvErr::FormatErr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("m.psn");
        MvWriteWholeFile(path, c.text);
        if (c.code) {
            EXPECT_MV_ERROR(ReadChart(path), c.code);
            continue;
        }
        const MvColorChart chart = ReadChart(path);
        const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
        EXPECT_EQ(device.GetColorType(), Code("CMYK"));
        EXPECT_EQ(device.GetCols(), c.devicePatches);
        EXPECT_EQ(device.GetValue(0, 0), 100.0);  // 0..255 in the file, percent in the chart
        EXPECT_EQ(chart.GetDataSetByType(Code("Lab ")).GetCols(), c.labPatches);
        if (c.labPatches) {
            EXPECT_EQ(chart.GetDataSetByType(Code("Lab ")).GetValue(2, 1), 70.0);
        }
    }
    MvWriteWholeFile(dir.File("rgb.psn"), "numPatches 1 PatchesColorspace 1380401696 Patches a 255 0 10\n");
    EXPECT_EQ(ReadChart(dir.File("rgb.psn")).GetDataSet(0).GetValue(0, 0), 255.0);
}

TEST(MvColorChartFiles, SectionedText)
{
    MvTempDir dir;
    std::string values;
    for (int i = 0; i < 32; ++i)
        values += " " + std::to_string(i == 0 ? 7 : 40 + i);
    const std::string sample = "[STANDARD]\nNAME = Patch 1 \n[MEASUREMENT]\nANGL =" + values + "\n";
    const std::string text = sample + "\n[STANDARD]\nNAME= Patch 2\r\n[MEASUREMENT]\nANGL=" + values + "\n" +
                             "[STANDARD]\nNAME = Short\n[MEASUREMENT]\nANGL = 1 2 3\n";
    MvWriteWholeFile(dir.File("s.mif"), text);
    const MvColorChart chart = ReadChart(dir.File("s.mif"));
    ASSERT_EQ(Types(chart), (std::vector<int>{MvColorType::Reflectance}));
    const MvMatrix refl = chart.GetDataSet(0);
    ASSERT_EQ(refl.GetCols(), 2);
    ASSERT_EQ(refl.GetRows(), 36);
    EXPECT_EQ(S(chart.GetPatchField(MvPatchField::SampleName, 0)), "Patch 1");  // first name kept at index 0
    EXPECT_EQ(S(chart.GetPatchField(MvPatchField::SampleName, 1)), "Patch 2");
    EXPECT_NEAR(refl.GetValue(2, 0), 0.41, 1e-12);   // 400 nm
    EXPECT_NEAR(refl.GetValue(32, 0), 0.71, 1e-12);  // 700 nm
    EXPECT_NEAR(refl.GetValue(1, 0), 0.40, 1e-12);   // the slope continued to 390 nm
    EXPECT_NEAR(refl.GetValue(33, 0), 0.71, 1e-12);  // bounded by the largest value

    MvWriteWholeFile(dir.File("none.mif"), "[STANDARD]\nNAME = x\n");
    const MvColorChart empty = ReadChart(dir.File("none.mif"));
    ASSERT_EQ(empty.GetDataSetCount(), 1);
    EXPECT_EQ(empty.GetDataSet(0).GetCols(), 0);
    MvWriteWholeFile(dir.File("anon.mif"), "x\n[MEASUREMENT]\nANGL =" + values + "\n");
    EXPECT_EQ(S(ReadChart(dir.File("anon.mif")).GetPatchField(MvPatchField::SampleName, 0, "none")), "none");
}

TEST(MvColorChartFiles, TextsInLatin1SaveAsXmlThatOpensAgain)
{
    // ISO-8859-1 in the name and value of a CGATS keyword and in the sample names of the
    // sectioned text form (FC is u-umlaut, D6 O-umlaut): the readers take them as Latin-1,
    // and the chart saved as CGATS-XML and as CxF opens again with the same texts.
    MvTempDir dir;
    const std::string utf8Value = "Gr\xC3\xBCn";
    MvWriteWholeFile(dir.File("latin.txt"), "CGATS.17\nKEYWORD \"T\xD6NUNG\"\nT\xD6NUNG \"Gr\xFCn\"\n"
                                            "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                                            "BEGIN_DATA\n1 95 0 -2\nEND_DATA\n");
    std::string values;
    for (int i = 0; i < 32; ++i)
        values += " " + std::to_string(40 + i);
    MvWriteWholeFile(dir.File("latin.mif"), "[STANDARD]\nNAME=Gr\xFCn\n[MEASUREMENT]\nANGL=" + values + "\n");

    const MvColorChart cgats = ReadChart(dir.File("latin.txt"));
    EXPECT_EQ(S(cgats.GetInfo().GetValue("T\xC3\x96NUNG")), utf8Value);
    const MvColorChart mif = ReadChart(dir.File("latin.mif"));
    EXPECT_EQ(S(mif.GetPatchField(MvPatchField::SampleName, 0)), utf8Value);
    for (const char* ext : {".xml", ".cxf"}) {
        SCOPED_TRACE(ext);
        try {
            cgats.WriteFile(FileSpecOf(dir.File(std::string("cgats") + ext)));
            const MvColorChart back = ReadChart(dir.File(std::string("cgats") + ext));
            // CxF keeps keywords of CGATS names (ASCII) alone.
            if (std::string(ext) == ".xml") {
                EXPECT_EQ(S(back.GetInfo().GetValue("T\xC3\x96NUNG")), utf8Value);
            }
            mif.WriteFile(FileSpecOf(dir.File(std::string("mif") + ext)));
            EXPECT_EQ(S(ReadChart(dir.File(std::string("mif") + ext)).GetPatchField(MvPatchField::SampleName, 0)),
                utf8Value);
        } catch (const MvError& error) {
            ADD_FAILURE() << error.GetText().c_str();
        }
    }
}

// 100,000 sections: every marker is looked for once over the text, and the data set is
// built once.
TEST(MvColorChartFiles, SectionedTextOfManySamples)
{
    std::string values;
    for (int i = 0; i < 32; ++i)
        values += " " + std::to_string(i == 0 ? 7 : 40 + i);
    std::string text;
    const int samples = 100000;
    for (int i = 0; i < samples; ++i)
        text += "[STANDARD]\nNAME=P" + std::to_string(i) + "\n[MEASUREMENT]\nANGL=" + values + "\n";
    // Sections whose markers are missing further on: the last ones find no name.
    text += MvRepeatText("[MEASUREMENT]\nANGL=" + values + "\n", 1000);
    MvColorChart chart;
    chart.ReadSectionedTextString(MvString(text.c_str(), int(text.size())));
    ASSERT_EQ(chart.GetDataSetCount(), 1);
    EXPECT_EQ(chart.GetDataSet(0).GetCols(), samples + 1000);
    EXPECT_EQ(S(chart.GetPatchField(MvPatchField::SampleName, samples - 1)), "P99999");
    EXPECT_EQ(S(chart.GetPatchField(MvPatchField::SampleName, samples, "none")), "none");
    EXPECT_NEAR(chart.GetDataSet(0).GetValue(2, samples - 1), 0.41, 1e-12);
}

TEST(MvColorChartFiles, EveryInstalledMeasurementFileLoads)
{
    // The CGATS sets of icc-profiles-free and the targets, references and spectra of
    // argyll-ref and colord-data, opened as a new user would open them.
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/argyll/ref", "/usr/share/colord/ti1"}) {
        if (!std::filesystem::exists(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".ti1" || ext == ".ti2" || ext == ".ti3" || ext == ".cie" || ext == ".sp")
                files.push_back(entry.path());
        }
    }
    if (files.empty())
        GTEST_SKIP() << "no measurement files installed";
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        try {
            const MvColorChart chart = ReadChart(file.string());
            ASSERT_GE(chart.GetDataSetCount(), 1);
            for (int i = 0; i < chart.GetDataSetCount(); ++i) {
                EXPECT_EQ(chart.GetDataSet(i).GetCols(), chart.GetDataSet(0).GetCols());
                EXPECT_GT(chart.GetDataSet(i).GetCols(), 0);
            }
        } catch (const MvError& error) {
            ADD_FAILURE() << error.GetText().c_str();
        }
    }
}

namespace {

std::string CxFFixture(const char* name) { return std::string(MV_CXF_FIXTURES) + "/" + name; }

int ErrorCode(const std::string& path, std::string* message = nullptr)
{
    try {
        ReadChart(path);
    } catch (const MvError& e) {
        if (message)
            *message = e.GetMessage() ? e.GetMessage() : "";
        return e.GetCode();
    }
    return 0;
}

}  // namespace

TEST(MvColorChartFiles, CxFFilesAndXmlDispatch)
{
    // A CxF file: data set 0 (the M1 spectra with the RGB device values of the target,
    // blue written as 0 throughout) and the LCh and XYZ values M1 gives the same objects,
    // its header, and the channel names derived.
    const MvColorChart kinds = ReadChart(CxFFixture("Kinds.cxf"));
    EXPECT_EQ(Types(kinds), (std::vector<int>{Code("refl"), Code("RGB "), Code("LCh "), Code("XYZ ")}));
    EXPECT_EQ(S(kinds.GetInfo().GetKeyword(MvChartKey::FileDescriptor)), "Colour element kinds");
    EXPECT_EQ(S(kinds.GetPatchField(MvPatchField::SampleId, 2)), "P2");

    // A spot-ink document: the spectra with the inks' tints, and the Lab of the same patches.
    const MvColorChart inks = ReadChart(CxFFixture("SpotInks.cxf"));
    EXPECT_EQ(Types(inks), (std::vector<int>{Code("refl"), MvColors::NColorType(3), Code("Lab ")}));
    EXPECT_EQ(inks.GetDataSet(1).GetRows(), 3);
    EXPECT_EQ(S(inks.GetInfo().GetIndexedKeyword(MvChartKey::SpotId, 0)), "Orange");

    MvTempDir dir;
    const std::string cxf = MvReadWholeFile(CxFFixture("Kinds.cxf"));
    const std::string cgatsXml = "<?xml version=\"1.0\"?>\n<iso28178/>\n";
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
        std::vector<int> types;
    } cases[] = {
        {"CxF in an xml file", "a.xml", cxf, {Code("refl"), Code("RGB "), Code("LCh "), Code("XYZ ")}},
        {"CxF text in a txt file", "a.txt", cxf, {Code("refl"), Code("RGB "), Code("LCh "), Code("XYZ ")}},
        {"another root: CGATS-XML", "b.txt", cgatsXml, {}},
        {"no root: CGATS text", "c.txt", "<?xml version=\"1.0\"?>\n" + kLabTable, {Code("Lab ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MvWriteWholeFile(dir.File(c.file), c.bytes);
        EXPECT_EQ(Types(ReadChart(dir.File(c.file))), c.types);
    }

    // Failures are errors, not empty charts.
    std::string message;
    MvWriteWholeFile(dir.File("text.xml"), "just text");
    EXPECT_EQ(ErrorCode(dir.File("text.xml"), &message), MvErr::WrongDataType);
    EXPECT_NE(message.find(dir.File("text.xml")), std::string::npos);
    MvWriteWholeFile(dir.File("old.cxf"), "<CxF:CxF Version=\"3\"/>");
    EXPECT_EQ(ErrorCode(dir.File("old.cxf"), &message), MvErr::FormatErr);
    EXPECT_EQ(message, S(MvCxFBase::GetErrorText(4)));
    MvWriteWholeFile(dir.File("other.cxf"), "<NotCxF/>");
    EXPECT_EQ(ErrorCode(dir.File("other.cxf"), &message), MvErr::FormatErr);
    EXPECT_EQ(message, S(MvCxFBase::GetErrorText(5)));
    MvColorChart fromText;
    EXPECT_THROW(fromText.ReadText("<?xml version=\"1.0\"?><CxF Version=\"2\"/>", 0), MvError);
}

namespace {

// The chart files of icc-profiles-free, argyll-ref and colord-data.
std::vector<std::filesystem::path> InstalledChartFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/argyll/ref", "/usr/share/colord/ti1",
             "/usr/share/colord/illuminant", "/usr/share/colord/ref", "/usr/share/colord/cmf"}) {
        if (!std::filesystem::exists(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            for (const char* chart : {".ti1", ".ti2", ".ti3", ".cie", ".sp", ".cal", ".cmf", ".gam"})
                if (ext == chart)
                    files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

namespace {

// The text with line `line` (1-based) changed: field `field` (0-based, blank-separated)
// replaced by `cell`, or removed when `cell` is null.
std::string WithCell(const std::string& text, int line, int field, const char* cell)
{
    size_t begin = 0;
    for (int l = 1; l < line; ++l)
        begin = text.find('\n', begin) + 1;
    const size_t end = text.find('\n', begin);
    std::vector<std::string> words;
    std::string word;
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || text[i] == ' ' || text[i] == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += text[i];
        }
    }
    if (cell)
        words.at(size_t(field)) = cell;
    else
        words.erase(words.begin() + field);
    std::string joined;
    for (const std::string& w : words)
        joined += (joined.empty() ? "" : " ") + w;
    return text.substr(0, begin) + joined + text.substr(end);
}

}  // namespace

TEST(MvColorChartFiles, BrokenCellsAndCountsAreRefusedWithTheirPlace)
{
    // FOGRA39L.ti3: the field list on line 15 (SAMPLE_ID, CMYK, XYZ, Lab), NUMBER_OF_SETS
    // 1617 on line 17, patch n on line 18 + n.
    const char* const path = "/usr/share/color/icc/FOGRA39L.ti3";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " not installed";
    const std::string fogra = MvReadWholeFile(path);
    struct Case {
        const char* what;
        std::string text;
        const char* ext;
        std::vector<const char*> message;  // parts of the message
    };
    std::string commas = WithCell(fogra, 27, 8, "-");
    std::replace(commas.begin(), commas.end(), ' ', ',');
    const Case cases[] = {
        // XYZ_Y of patch 5 and LAB_L of patch 9: the first bad cell, not CMYK alone.
        {"cells not numbers", WithCell(WithCell(fogra, 23, 6, "n/a"), 27, 8, "-"), ".ti3",
            {"line 23: field XYZ_Y of data row 5: \"n/a\" is not a number"}},
        {"cell not a number in CSV", commas, ".csv",
            {"line 27: field LAB_L of data row 9"}},
        {"set count too high", WithCell(fogra, 17, 1, "1618"), ".ti3",
            {"line 17: NUMBER_OF_SETS is 1618, the table has 1617 data rows"}},
        {"set count too low", WithCell(fogra, 17, 1, "40"), ".ti3", {"line 17: NUMBER_OF_SETS is 40"}},
        {"row one field short", WithCell(fogra, 25, 4, nullptr), ".ti3",
            {"line 25: data row 7 has 10 of 11 fields"}},
        {"field removed from the list", WithCell(fogra, 15, 10, nullptr), ".ti3",
            {"line 19: data row 1 has more than 10 fields"}},
    };
    MvTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File(std::string("broken") + c.ext);
        MvWriteWholeFile(file, c.text);
        try {
            ReadChart(file);
            ADD_FAILURE() << "read without an error";
        } catch (const MvError& error) {
            const std::string message = error.GetMessage() ? error.GetMessage() : "";
            EXPECT_EQ(error.GetCode(), MvErr::FormatErr);
            EXPECT_NE(message.find(file), std::string::npos) << message;
            for (const char* part : c.message)
                EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
    // The file itself keeps every colour type.
    MvWriteWholeFile(dir.File("whole.ti3"), fogra);
    EXPECT_EQ(Types(ReadChart(dir.File("whole.ti3"))), (std::vector<int>{Code("CMYK"), Code("XYZ "), Code("Lab ")}));
}

namespace {

// The formats a chart is saved in, with what each keeps of it. This table is the one list of
// what a format cannot hold; the comparison leaves out exactly that.
struct Format {
    const char* ext;  // nullptr: the file's own CGATS text
    enum Keeps { All, Swatches } keeps;
    // Value tolerance of the format for a value of a colour type.
    double (*tolerance)(int type, double value);
    // Keywords and patch fields the format does not give back as they were.
    bool (*keywordNotHeld)(const MvColorChartInfo& source, const MvString& key);
    bool (*fieldNotHeld)(int field);
    int maxPatches;  // 0: any number
    // The range a format's codes hold, a value beyond it written as its end; null: any value.
    double (*clamp)(int type, int row, double value);
    bool namesChannels;  // the format names every device channel, also those a chart leaves unnamed
    const char* limits;
};

bool IsDeviceDescription(const MvString& key) { return key.Find("ChannelInfo") >= 0; }
bool IsTableCount(const MvString& key) { return key == "NUMBER_OF_FIELDS" || key == "NUMBER_OF_SETS"; }
// Half a step of a 16-bit code over a type's range: what 16-bit formats round to.
double HalfStep16(int type)
{
    // Lab a* and b* of ICC profiles: 256 units in 65536 codes.
    const double range = type == MvColorType::CMYK ? 100.0 : type == MvColorType::XYZ ? 200.0
                         : type == MvColorType::Lab                                 ? 256.0 * 65535 / 65536
                                                                                    : 255.0;
    return range / 65535 / 2 * (1 + 1e-9);
}
double ClampTo(double v, double low, double high) { return std::clamp(v, low, high); }
double ClampDevice(int type, double v)
{
    return type == MvColorType::RGB ? ClampTo(v, 0, 255) : type == MvColorType::CMYK ? ClampTo(v, 0, 100) : v;
}

const Format kFormats[] = {
    {nullptr, Format::All,
        // Five decimals for reflectance, six significant digits for device curves in 0..1,
        // three decimals for the rest.
        [](int type, double v) {
            return type == MvColorType::Reflectance ? 5e-6 + 1e-15 : (5e-6 * std::fabs(v) + 5e-4 + 1e-12);
        },
        [](const MvColorChartInfo& source, const MvString& key) {
            return IsTableCount(key) ||
                   ((key == "FILE_DESCRIPTOR" || key == "ORIGINATOR" || key == "CREATED") && !source.HasValue(key));
        },
        [](int) { return false; }, 0, nullptr, false,
        "CGATS text: the writer's FILE_DESCRIPTOR, ORIGINATOR and CREATED where the chart has none, the table "
        "counts of its table"},
    {".xml", Format::All, [](int, double) { return 5e-7 * (1 + 1e-9); },
        [](const MvColorChartInfo&, const MvString& key) { return IsTableCount(key) || key == "ISO28178"; },
        [](int) { return false; }, 0, nullptr, false,
        "CGATS-XML: the standard's keyword ISO28178 and the table counts of its table"},
    {".cxf", Format::All, [](int, double) { return 5e-7 * (1 + 1e-9); },
        [](const MvColorChartInfo& source, const MvString& key) {
            // The file information a chart lacks is the writer's; channel names are named
            // by the device values; a CGATS identifier has no value to keep.
            return IsTableCount(key) || key.Find("SPOT_ID") == 0 || key.Find(".OtherField/") == 0 ||
                   source.GetValue(key).IsEmpty() ||
                   ((key == "FILE_DESCRIPTOR" || key == "ORIGINATOR" || key == "CREATED") && !source.HasValue(key));
        },
        [](int field) {
            return field == MvPatchField::SampleNo || field == 5 || field == 14 || field == 15 ||
                   field == MvPatchField::AseGroup || field >= kMvOtherFieldFirst;
        },
        0, nullptr, true,
        "CxF: keywords without a value, the table counts, SPOT_ID (the device values name their channels), "
        "the file information a chart lacks (description, originator, creation date), sample numbers, STRING "
        "columns and other fields; the device values name every channel"},
    {".ase", Format::Swatches, [](int, double v) { return 1e-6 * std::max(1.0, std::fabs(v)); }, nullptr, nullptr,
        0, nullptr, false,
        "ASE: one data set (the measured one, as Lab, else the device one) and the swatch names"},
    {".aco", Format::Swatches,
        [](int type, double) {
            return type == MvColorType::Lab || type == MvColorType::Gray ? 0.005 * (1 + 1e-9) : HalfStep16(type);
        },
        nullptr, nullptr, 0,
        [](int type, int row, double v) {
            return type != MvColorType::Lab ? ClampDevice(type, v) : row == 0 ? ClampTo(v, 0, 655.35)
                                                                              : ClampTo(v, -327.68, 327.67);
        },
        false, "ACO: the preferred data set (measured ones as Lab) in 16-bit codes and the names"},
    {".act", Format::Swatches, [](int, double) { return 0.5; }, nullptr, nullptr, 256,
        [](int type, int, double v) { return ClampDevice(type, v); }, false,
        "ACT: 256 RGB colours of 8 bits, no names"},
    {".csc", Format::Swatches,
        [](int type, double) { return (type == MvColorType::RGB ? 2.55 : 1.0) * 0.005 * (1 + 1e-9); }, nullptr,
        nullptr, 0, nullptr, false,
        "CSC: the device and one measured data set (Lab before XYZ) to two decimals, no names; spectra without "
        "device values are refused"},
    {".icc", Format::Swatches, [](int type, double) { return HalfStep16(type); }, nullptr, nullptr, 0,
        [](int type, int row, double v) {
            // The 16-bit Lab of named colours: L* up to 100 x 65535 / 65280.
            return type == MvColorType::Lab ? (row == 0 ? ClampTo(v, 0, 100.0 * 65535 / 65280)
                                                        : ClampTo(v, -128, 127 + 255.0 / 256))
                   : type == MvColorType::XYZ ? ClampTo(v, 0, 100 * (1 + 32767.0 / 32768))
                                              : ClampDevice(type, v);
        },
        false, "ICC named colours: the device and one measured data set in 16-bit codes and the names"},
};

// The creation times a save writes (the CxF objects' and file's dates, the profile header's
// date and the profile ID made over it) blanked, the rest as written.
std::string WithoutCreationTimes(std::string bytes, const char* ext)
{
    if (ext && std::string(ext) == ".icc" && bytes.size() >= 100) {
        std::fill(bytes.begin() + 24, bytes.begin() + 36, '\0');
        std::fill(bytes.begin() + 84, bytes.begin() + 100, '\0');
    }
    for (size_t at = bytes.find("<cc:CreationDate>"); at != std::string::npos;
         at = bytes.find("<cc:CreationDate>", at + 1)) {
        const size_t end = bytes.find("</cc:CreationDate>", at);
        bytes.erase(at + 17, end - at - 17);
    }
    return bytes;
}

MvDate gSaveClock;
MvDate SaveClock() { return gSaveClock; }

// The chart as read back compared with what it was written from, on what the format holds.
void ExpectHeldAsWritten(const Format& format, const MvColorChart& a, const MvColorChart& b)
{
    if (format.keeps == Format::All) {
        std::vector<int> types = Types(a);
        std::vector<int> back = Types(b);
        std::sort(types.begin(), types.end());
        std::sort(back.begin(), back.end());
        ASSERT_EQ(back, types);
    } else {
        ASSERT_GE(b.GetDataSetCount(), 1);
    }
    for (const MvMatrix& y : b.GetDataSets()) {
        // The data set of the type, else the preferred one converted as the writers do.
        MvMatrix x = a.GetDataSetByType(y.GetColorType());
        if (x.GetColorType() != y.GetColorType()) {
            MvMatrix preferred = a.GetDataSetByType(MvColorType::CIEClass);
            if (preferred.GetColorType() == 0)
                preferred = a.GetDataSetByType(0);
            x = ColorConvert(y.GetColorType(), preferred);
        }
        const int cols = format.maxPatches > 0 ? std::min(x.GetCols(), format.maxPatches) : x.GetCols();
        ASSERT_EQ(y.GetRows(), x.GetRows()) << MvColors::GetColorTypeName(y.GetColorType()).c_str();
        ASSERT_GE(y.GetCols(), cols);
        for (int r = 0; r < x.GetRows(); ++r)
            for (int c = 0; c < cols; ++c) {
                const double raw = x.GetValue(r, c);
                const double v = format.clamp ? format.clamp(x.GetColorType(), r, raw) : raw;
                ASSERT_NEAR(y.GetValue(r, c), v, format.tolerance(x.GetColorType(), v))
                    << MvColors::GetColorTypeName(y.GetColorType()).c_str() << " row " << r << " patch " << c;
            }
    }
    const MvColorChartInfo& ai = a.GetInfo();
    const MvColorChartInfo& bi = b.GetInfo();
    if (format.keeps == Format::Swatches) {
        // The names a swatch format keeps: the sample names, which the ASE writer takes from
        // the sample ids where a patch has no name.
        const bool named = std::string(format.ext) != ".act" && std::string(format.ext) != ".csc";
        for (int p = 0; named && p < ai.GetPatchCount(); ++p) {
            MvString name = ai.GetPatchField(p, MvPatchField::SampleName).Unquote();
            if (name.IsEmpty() && std::string(format.ext) == ".ase")
                name = ai.GetPatchField(p, MvPatchField::SampleId);
            if (!name.IsEmpty()) {
                ASSERT_EQ(S(bi.GetPatchField(p, MvPatchField::SampleName)), S(name)) << "patch " << p;
            }
        }
        return;
    }
    // Keywords: the public ones and the names of other fields, both ways.
    const auto compared = [&](const MvString& key) {
        return (key.c_str()[0] != '.' || key.Find(".OtherField/") == 0) && !IsDeviceDescription(key) &&
               !format.keywordNotHeld(ai, key);
    };
    for (int i = 0; i < ai.GetKeywordCount(); ++i) {
        const MvString& key = ai.GetKeywords().keys[i];
        if (compared(key)) {
            EXPECT_EQ(S(bi.GetValue(key, "(absent)")), S(ai.GetKeywords().values[i])) << key.c_str();
        }
    }
    for (int i = 0; i < bi.GetKeywordCount(); ++i) {
        const MvString& key = bi.GetKeywords().keys[i];
        if (compared(key)) {
            EXPECT_TRUE(ai.HasValue(key)) << "new keyword " << key.c_str();
        }
    }
    // Patch fields, patches without texts beyond the last one included.
    const int patches = std::max(ai.GetPatchCount(), bi.GetPatchCount());
    for (int p = 0; p < patches; ++p) {
        const int fields = std::max(p < ai.GetPatchCount() ? ai.GetPatchFields()[p].GetSize() : 0,
            p < bi.GetPatchCount() ? bi.GetPatchFields()[p].GetSize() : 0);
        for (int code = 0; code < fields; ++code) {
            if (!format.fieldNotHeld(code)) {
                ASSERT_EQ(S(bi.GetPatchField(p, code)), S(ai.GetPatchField(p, code)))
                    << "patch " << p << " field " << code;
            }
        }
    }
    // Channel names of the device data set.
    const MvMatrix device = a.GetDataSetByType(MvColorType::DeviceClass);
    for (int ch = 0; ch < device.GetRows(); ++ch) {
        if (!format.namesChannels || !ai.GetChannelName(ch).IsEmpty()) {
            EXPECT_EQ(S(bi.GetChannelName(ch)), S(ai.GetChannelName(ch))) << "channel " << ch;
        }
    }
}

}  // namespace

TEST(MvColorChartFiles, EveryInstalledChartFileRoundTripsInEveryFormat)
{
    // Every chart file of the colour packages, saved in every format the library writes and
    // read back: what the format holds comes back (kFormats lists the rest), and saving what
    // was read gives the same file but for the creation times. Images (PPM, TIFF, JPEG) are
    // written but not read as charts.
    const std::vector<std::filesystem::path> files = InstalledChartFiles();
    if (files.empty())
        GTEST_SKIP() << "no chart files installed";
    struct ClockReset {
        ~ClockReset() { SetLocalDateHook(nullptr); }
    } clockReset;
    SetLocalDateHook(&SaveClock);
    MvTempDir dir;
    std::filesystem::create_directory(dir.Path() / "first");
    std::filesystem::create_directory(dir.Path() / "second");
    for (const std::filesystem::path& file : files) {
        const MvColorChart source = ReadChart(file.string());
        for (const Format& format : kFormats) {
            const std::string ext = format.ext ? format.ext : file.extension().string();
            SCOPED_TRACE(file.filename().string() + " as " + ext + " (not held: " + format.limits + ")");
            // The same name in two folders: a profile describes itself by its file name.
            const std::string first = (dir.Path() / "first" / ("chart" + ext)).string();
            const std::string second = (dir.Path() / "second" / ("chart" + ext)).string();
            try {
                gSaveClock.SetFromISOString("2021-03-04T05:06:07");
                source.WriteFile(FileSpecOf(first));
            } catch (const MvError& error) {
                // A CSC file holds no spectra without device values beside them.
                EXPECT_TRUE(ext == ".csc" && error.GetCode() == MvErr::WrongDataType &&
                            MvColors::IsSpectralColorType(source.GetDataSet(0).GetColorType()))
                    << error.GetText().c_str();
                continue;
            }
            try {
                const MvColorChart back = ReadChart(first);
                ExpectHeldAsWritten(format, source, back);
                gSaveClock.SetFromISOString("2022-05-06T07:08:09");
                back.WriteFile(FileSpecOf(second));
                EXPECT_TRUE(WithoutCreationTimes(MvReadWholeFile(first), format.ext) ==
                            WithoutCreationTimes(MvReadWholeFile(second), format.ext))
                    << "the second save differs";
            } catch (const MvError& error) {
                ADD_FAILURE() << error.GetText().c_str();
            }
        }
    }
}

TEST(MvColorChartFiles, CxFValuesThatAreNoNumbersAreRefused)
{
    // FOGRA39L.ti3 written as CxF3 with the L* of patch 9 made text, and a chart of spectra
    // with the third band of patch 2 made text.
    const char* const path = "/usr/share/color/icc/FOGRA39L.ti3";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " not installed";
    MvTempDir dir;
    ReadChart(path).WriteFile(FileSpecOf(dir.File("fogra.cxf")));
    MvColorChart spectra;
    MvMatrix refl(36, 2, MvColorType::Reflectance);
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 36; ++r)
            refl.GetValueRef(r, p) = 0.25 + 0.01 * r;
    spectra.AddDataSet(refl, 0);
    spectra.WriteFile(FileSpecOf(dir.File("spectra.cxf")));
    struct Case {
        const char* file;
        const char* element;  // the n-th of them gets "n/a" for its word-th number
        int n;
        int word;
    };
    const Case cases[] = {{"fogra.cxf", "cc:L", 9, 0}, {"spectra.cxf", "cc:ReflectanceSpectrum", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string text = MvReadWholeFile(dir.File(c.file));
        size_t at = 0;
        for (int k = 0; k < c.n; ++k)
            at = text.find(std::string("<") + c.element, at + 1);
        ASSERT_NE(at, std::string::npos);
        size_t begin = text.find('>', at) + 1;
        for (int w = 0; w < c.word; ++w)
            begin = text.find(' ', begin) + 1;
        const size_t end = text.find_first_of(" <", begin);
        text.replace(begin, end - begin, "n/a");
        const int line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n')) + 1;
        MvWriteWholeFile(dir.File("broken.cxf"), text);
        try {
            ReadChart(dir.File("broken.cxf"));
            ADD_FAILURE() << "read without an error";
        } catch (const MvError& error) {
            const std::string message = error.GetMessage() ? error.GetMessage() : "";
            EXPECT_NE(message.find("line " + std::to_string(line) + ": " + c.element + ": \"n/a\" is not a number"),
                std::string::npos) << message;
        }
    }
}

TEST(MvColorChartFiles, ReflectanceRoundTripDividesOnce)
{
    // Middle bands above 5 are read as percent; what is written from them must not be
    // divided again.
    MvTempDir dir;
    struct Case {
        const char* what;
        double raw;  // every band in the file
        double loaded;
    };
    const Case cases[] = {
        {"percent", 80.0, 0.8},
        {"loads as 5.5", 550.0, 5.5},
        {"loads as 5", 500.0, 5.0},
        {"fractions", 0.25, 0.25},
        {"spectral power", 3945.0, 39.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fields;
        std::string row;
        for (int j = 0; j < 36; ++j) {
            fields += " SPECTRAL_NM_" + std::to_string(380 + 10 * j);
            row += MvString::Format(" %g", c.raw).c_str();
        }
        MvWriteWholeFile(dir.File("s.ti3"), "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID" + fields +
                                                 "\nEND_DATA_FORMAT\nBEGIN_DATA\n1" + row + "\nEND_DATA\n");
        MvColorChart chart = ReadChart(dir.File("s.ti3"));
        EXPECT_NEAR(chart.GetDataSet(0).GetValue(18, 0), c.loaded, 1e-9);
        for (int round = 0; round < 2; ++round) {
            chart.WriteFile(FileSpecOf(dir.File("back.ti3")));
            chart = ReadChart(dir.File("back.ti3"));
            EXPECT_NEAR(chart.GetDataSet(0).GetValue(18, 0), c.loaded, 1e-9) << round;
        }
    }
    const char* argyll = "/usr/share/color/argyll/ref/3dap5k.sp";
    if (std::filesystem::exists(argyll)) {
        const MvColorChart first = ReadChart(argyll);
        first.WriteFile(FileSpecOf(dir.File("3dap5k.sp")));
        EXPECT_NEAR(ReadChart(dir.File("3dap5k.sp")).GetDataSet(0).GetValue(0, 0), first.GetDataSet(0).GetValue(0, 0),
            1e-7);
    }
}

TEST(MvColorChartFiles, CxFKeepsTheDeviceChannelsWritten)
{
    // Written by the CxF3 writer and read again: black 0 in every patch stays a channel.
    MvTempDir dir;
    struct Case {
        const char* what;
        double black;
        bool spectra;
    };
    const Case cases[] = {
        {"CMYK with K = 0", 0.0, false},
        {"CMYK with K > 0", 40.0, false},
        {"CMYK with K = 0 and spectra", 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvColorChart chart;
        MvMatrix cmyk(4, 3, Code("CMYK"));
        MvMatrix refl(36, 3, MvColorType::Reflectance);
        for (int p = 0; p < 3; ++p) {
            for (int r = 0; r < 3; ++r)
                cmyk.GetValueRef(r, p) = 10.0 * p + r + 1;
            cmyk.GetValueRef(3, p) = c.black;
            for (int r = 0; r < 36; ++r)
                refl.GetValueRef(r, p) = 0.1 + 0.2 * p + 0.001 * r;
        }
        chart.AddDataSet(cmyk, 0);
        if (c.spectra)
            chart.AddDataSet(refl, 0);
        chart.WriteFile(FileSpecOf(dir.File("chart.cxf")));
        const MvColorChart back = ReadChart(dir.File("chart.cxf"));
        const MvMatrix device = back.GetDataSetByType(MvColorType::DeviceClass);
        ASSERT_EQ(device.GetColorType(), Code("CMYK"));
        EXPECT_TRUE(device == cmyk);
        const char* names[] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(S(back.GetInfo().GetChannelName(ch)), names[ch]) << ch;
        if (c.spectra) {
            const MvMatrix spectra = back.GetDataSetByType(MvColorType::Reflectance);
            ASSERT_EQ(spectra.GetCols(), 3);
            EXPECT_NEAR(spectra.GetValue(20, 2), refl.GetValue(20, 2), 1e-6);
        }
    }
}

// Numbers written with a decimal comma read as with a point, in the C locale.
TEST(MvColorChartFiles, DecimalCommasReadAsPoints)
{
    MvTempDir dir;
    MvWriteWholeFile(dir.File("c.psn"), "numPatches 2 PatchesColorspace 1129142603\nPatches1 a 255 0 0 0\n"
                                        "Patches2 b 0 127,5 0 255\nnumAcquiredPatches 2 95,5 0 -2 50 -0,25 70\n");
    const MvColorChart psn = ReadChart(dir.File("c.psn"));
    EXPECT_EQ(psn.GetDataSetByType(MvColorType::DeviceClass).GetValue(1, 1), 50.0);  // 127.5 of 255
    const MvMatrix psnLab = psn.GetDataSetByType(Code("Lab "));
    ASSERT_EQ(psnLab.GetCols(), 2);
    EXPECT_EQ(psnLab.GetValue(0, 0), 95.5);
    EXPECT_EQ(psnLab.GetValue(1, 1), -0.25);

    // A CxF3 file whose Lab values are written with commas.
    MvMatrix lab(3, 2, MvColorType::Lab);
    const double values[] = {95.5, -0.5, 2.25, 50.125, 10, -20.75};
    for (int i = 0; i < 6; ++i)
        lab.GetValueRef(i % 3, i / 3) = values[i];
    MvColorChart chart;
    chart.AddDataSet(lab, 0);
    chart.WriteFile(FileSpecOf(dir.File("points.cxf")));
    std::string text = MvReadWholeFile(dir.File("points.cxf"));
    int commas = 0;
    for (const char* element : {"<cc:L>", "<cc:A>", "<cc:B>"})
        for (size_t at = text.find(element); at != std::string::npos; at = text.find(element, at + 1))
            for (size_t i = at; text[i] != '<' || i == at; ++i)
                if (text[i] == '.') {
                    text[i] = ',';
                    ++commas;
                }
    ASSERT_GE(commas, 5);
    MvWriteWholeFile(dir.File("commas.cxf"), text);
    const MvMatrix back = ReadChart(dir.File("commas.cxf")).GetDataSetByType(Code("Lab "));
    EXPECT_TRUE(back == lab);
}
