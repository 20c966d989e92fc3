// The chart a measuring program writes: what took the readings, Lab beside the spectra,
// the colour representation of the columns, and none of the reference's own header.
#include "MvColor/Charts/MvMeasurementChart.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvTestSupport.h"

namespace {

// Takes the type first, while the constructor wants it last. No values are set, as the test below
// needs only types and sizes.
MvMatrix Matrix(int type, int rows, int cols)
{
    MvMatrix m(rows, cols, type);
    return m;
}

TEST(MvMeasurementChart, ColorRepresentationNamesTheColumns)
{
    // The name does not follow the order of the sets: CMYK, XYZ, Lab gives CMYK_LAB_XYZ, with Lab
    // ahead of XYZ. Reflectance adds nothing to it, so a chart of spectra alone has an empty
    // representation.
    const struct {
        std::vector<int> types;
        const char* rep;
    } cases[] = {
        {{MvColorType::CMYK, MvColorType::Reflectance, MvColorType::Lab}, "CMYK_LAB"},
        {{MvColorType::RGB, MvColorType::Lab}, "RGB_LAB"},
        {{MvColorType::CMYK, MvColorType::XYZ, MvColorType::Lab}, "CMYK_LAB_XYZ"},
        {{MvColorType::CMYK}, "CMYK"},
        {{MvColorType::Reflectance}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rep);
        MvArray<MvMatrix> sets;
        // The row count has to fit the type, so it is looked up; the two columns stand for two
        // patches.
        for (int type : c.types)
            sets.Append(Matrix(type, MvColors::GetDimension(type), 2));
        EXPECT_EQ(std::string(ColorRepresentation(sets).c_str()), c.rep);
    }
}

// A reference as a chart file gives it: its own originator, date and representation.
MvColorChartInfo Reference()
{
    // The originator and date are values the written file must not contain, while the patch names
    // must reach it. The header test searches for both.
    MvColorChartInfo info;
    info.SetKeyword(MvChartKey::Originator, "Press lab");
    info.SetKeyword(MvChartKey::Created, "December 2006");
    info.SetValue("COLOR_REP", "CMYK_LAB");
    info.SetKeyword(MvChartKey::RowLength, "2");
    info.SetPatchField(0, MvPatchField::SampleName, "White");
    info.SetPatchField(1, MvPatchField::SampleName, "Grey");
    return info;
}

TEST(MvMeasurementChart, HeaderNamesTheMeasurementAndLabStandsBesideTheSpectra)
{
    MvMatrix device(4, 2, MvColorType::CMYK);
    // Sets the fourth channel of the second patch, the one device value that is checked after
    // reading back.
    device.GetValueRef(3, 1) = 50;
    MvMatrix spectra(
        GetConstantSpectrum(MvColorType::Reflectance, 1.0).GetDim(), 2, MvColorType::Reflectance);
    spectra.SetColumn(0, GetConstantSpectrum(MvColorType::Reflectance, 1.0));
    spectra.SetColumn(1, GetConstantSpectrum(MvColorType::Reflectance, 0.5));
    MvMeasurementHeader header;
    header.originator = "Scanlet";
    header.instrument = "Simulon (printer)";
    header.serialNumber = "SN 17";
    header.condition = "M1";
    header.measured.SetFromString("2026-3-4 05:06:07");
    header.chart = "Press chart.ti3";
    header.descriptor = "Proof run 3";
    // The inner quotes are there to test that a quoted header value survives both writing and
    // reading.
    header.printConditions = "Offset, coated \"art\" paper";
    const MvColorChartInfo reference = Reference();
    const MvColorChart chart = MakeMeasurementChart(device, spectra, &reference, header);

    MvTempDir dir;
    MvFileSpec file;
    file.SetPath(dir.File("m.txt").c_str());
    chart.WriteFile(file);
    std::ifstream in(dir.File("m.txt"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each entry includes its separator and line end, so a changed layout fails too: ORIGINATOR
    // and CREATED are followed by a blank, the other values by a tab. The serial number is also
    // expected to have its KEYWORD declaration. The order of the lines is not tested. A failure
    // prints the first 900 characters of the file.
    for (const char* line : {"ORIGINATOR \"Scanlet\"\n", "CREATED \"2026-03-04T05:06:07\"\n",
             "INSTRUMENTATION\t\"Simulon (printer)\"\n", "KEYWORD \"INSTRUMENT_SERIAL_NUMBER\"\n",
             "INSTRUMENT_SERIAL_NUMBER\t\"SN 17\"\n", "MEASUREMENT_CONDITION\t\"M1\"\n",
             "WEIGHTING_FUNCTION\t\"ILLUMINANT, D50\"\n", "OBSERVER_ANGLE\t\"2\"\n",
             "COLOR_REP\t\"CMYK_LAB\"\n", "TARGET_TYPE\t\"Press chart.ti3\"\n",
             "DESCRIPTOR\t\"Proof run 3\"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text.substr(0, 900);
    // The reference's originator and date may appear nowhere in the text, not even beside the new
    // ones.
    for (const char* gone : {"Press lab", "December 2006"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    // Read back: the names, the spectra as measured, Lab of white and of a flat 50 % grey
    // (L* = 116 * 0.5^(1/3) - 16 with a* = b* = 0).
    const MvColorChart back(file);
    // The names were set only in the reference, so finding Grey for patch 1 shows that patch
    // fields are carried over although the header values are replaced.
    EXPECT_EQ(std::string(back.GetPatchField(MvPatchField::SampleName, 1).c_str()), "Grey");
    EXPECT_EQ(
        std::string(back.GetInfo().GetValue("PRINT_CONDITIONS").c_str()), "Offset, coated \"art\" paper");
    EXPECT_EQ(std::string(back.GetInfo().GetValue("TARGET_TYPE").c_str()), "Press chart.ti3");
    const MvMatrix lab = back.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(lab.GetCols(), 2);
    // One row per patch here, but one column per patch in the chart, hence the swapped indices
    // below.
    const double expected[2][3] = {{100, 0, 0}, {76.0693, 0, 0}};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(lab(k, p), expected[p][k], 0.01) << p << " " << k;
    // Adding Lab must not replace the spectra or disturb the device values.
    EXPECT_EQ(back.GetDataSetByType(MvColorType::Reflectance).GetCols(), 2);
    EXPECT_EQ(back.GetDataSetByType(MvColorType::CMYK)(3, 1), 50);
}

TEST(MvMeasurementChart, ColorimetricReadingsGetNoSecondSetAndCountsMustAgree)
{
    MvMatrix device(3, 2, MvColorType::RGB);
    MvMatrix lab(3, 2, MvColorType::Lab);
    // The readings are Lab already, so the chart keeps two sets, device and readings, with no Lab
    // computed on top. A null reference is allowed.
    const MvColorChart chart = MakeMeasurementChart(device, lab, nullptr, MvMeasurementHeader());
    EXPECT_EQ(chart.GetDataSetCount(), 2);
    EXPECT_EQ(std::string(chart.GetInfo().GetValue("COLOR_REP").c_str()), "RGB_LAB");
    // Header fields left unset must leave their keywords out altogether, not write them with empty
    // values.
    for (const char* key : {"MEASUREMENT_CONDITION", "TARGET_TYPE", "DESCRIPTOR", "PRINT_CONDITIONS"})
        EXPECT_FALSE(chart.GetInfo().HasValue(key)) << key;
    // Two device patches against three readings: the column counts differ, which is an argument
    // error.
    EXPECT_MV_ERROR(
        MakeMeasurementChart(device, MvMatrix(3, 3, MvColorType::Lab), nullptr, MvMeasurementHeader()),
        MvErr::ArgErr);
    // Two default matrices agree in their count, yet a chart without patches is refused as well.
    EXPECT_MV_ERROR(
        MakeMeasurementChart(MvMatrix(), MvMatrix(), nullptr, MvMeasurementHeader()), MvErr::ArgErr);
}

} // namespace
