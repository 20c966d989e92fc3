// A measurement chart as written, read by Little CMS 2's IT8 reader: the header keywords
// and the Lab columns other programs take from the file.
#include <lcms2.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvMeasurementChart.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvTestSupport.h"

TEST(MvMeasurementChartLcms, LittleCMSReadsTheHeaderAndTheLabColumns)
{
    // Rows are the four ink channels and columns the patches; this order holds for the matrices
    // below too.
    MvMatrix device(4, 3, MvColorType::CMYK);
    const MvVector white = GetConstantSpectrum(MvColorType::Reflectance, 1.0);
    MvMatrix spectra(white.GetDim(), 3, MvColorType::Reflectance);
    // Flat spectra of 1.0, 0.75 and 0.5 for p = 0, 1 and 2 give each patch its own lightness, so
    // swapped rows in the file would show.
    for (int p = 0; p < 3; ++p)
        spectra.SetColumn(p, GetConstantSpectrum(MvColorType::Reflectance, 1.0 - 0.25 * p));
    MvMeasurementHeader header;
    header.originator = "Scanlet";
    header.instrument = "Simulon (printer)";
    header.serialNumber = "SN 17";
    header.condition = "M0";
    // Month and day go in with one digit and must come out padded, as 2026-03-04 with a T before
    // the time.
    header.measured.SetFromString("2026-3-4 05:06:07");
    header.chart = "ECI2002R.ti2";
    header.descriptor = "ECI2002R";
    header.printConditions = "Offset, coated paper";
    const MvColorChart chart = MakeMeasurementChart(device, spectra, nullptr, header);
    MvTempDir dir;
    MvFileSpec file;
    file.SetPath(dir.File("m.txt").c_str());
    chart.WriteFile(file);
    // The expected Lab values come from the chart in memory, so the comparison below tests the
    // writing and not the colour calculation.
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);

    // The deleter frees the handle even when an ASSERT leaves the test early.
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(
        cmsIT8LoadFromFile(nullptr, dir.File("m.txt").c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    const struct {
        const char* key;
        const char* value;
    } properties[] = {{"INSTRUMENTATION", "Simulon (printer)"}, {"INSTRUMENT_SERIAL_NUMBER", "SN 17"},
        {"MEASUREMENT_CONDITION", "M0"}, {"COLOR_REP", "CMYK_LAB"}, {"CREATED", "2026-03-04T05:06:07"},
        {"TARGET_TYPE", "ECI2002R.ti2"}, {"DESCRIPTOR", "ECI2002R"},
        {"PRINT_CONDITIONS", "Offset, coated paper"}};
    for (const auto& p : properties) {
        const char* value = cmsIT8GetProperty(it8.get(), p.key);
        ASSERT_NE(value, nullptr) << p.key;
        EXPECT_STREQ(value, p.value) << p.key;
    }
    ASSERT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), 3);
    const char* fields[] = {"LAB_L", "LAB_A", "LAB_B"};
    for (int k = 0; k < 3; ++k) {
        const int column = cmsIT8FindDataFormat(it8.get(), fields[k]);
        ASSERT_GE(column, 0) << fields[k];
        // The IT8 reader takes the patch first, the matrix the component first. A tolerance of
        // 0.005 lets through values rounded to two decimals.
        for (int p = 0; p < 3; ++p)
            EXPECT_NEAR(cmsIT8GetDataRowColDbl(it8.get(), p, column), lab(k, p), 0.005)
                << fields[k] << " " << p;
    }
}
