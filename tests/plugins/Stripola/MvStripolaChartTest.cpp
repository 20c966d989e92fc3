// Chart options, the job file the SDK parses and the job record after the parse, and
// the settings that go into the job file.
#include <algorithm>
#include <cstring>

#include "MvStripolaFixture.h"

namespace {

// The lines of a job file that vary with the chart and the settings, in file order.
struct JobLines {
    int x, y, pages, patches;
    const char* width;
    const char* height;
    const char* gapX;
    const char* gapY;
    const char* fast;  // null: no "Fast_Measuring_Mode" line
    int calibration;
    const char* illuminant;
    const char* observer;
    const char* aperture;   // null: no "Measuring_Aperture" line
    const char* condition;
};

std::string ExpectedJob(const std::string& folder, const JobLines& j)
{
    std::string text = "Spectro_xy_version=1\n"
                       "; Linearization target reflection. Do not modify, this file is generated automagically\n"
                       "MR\n";
    text += "Output_File_Name=" + folder + "BarbieriSpectro_Results\n";
    text += "Originator=Morvane GmbH\n";
    text += "Patches_X=" + std::to_string(j.x) + "\n";
    text += "Patches_Y=" + std::to_string(j.y) + "\n";
    text += "Number_of_Pages=" + std::to_string(j.pages) + "\n";
    text += "Number_of_Patches=" + std::to_string(j.patches) + "\n";
    text += std::string("Target_Size_X=") + j.width + "\n";
    text += std::string("Target_Size_Y=") + j.height + "\n";
    text += std::string("Patch_Gap_X=") + j.gapX + "\n";
    text += std::string("Patch_Gap_Y=") + j.gapY + "\n";
    if (j.fast)
        text += std::string("Fast_Measuring_Mode=") + j.fast + "\n";
    text += "Calibration_Frequency=" + std::to_string(j.calibration) + "\n";
    text += std::string("Illuminant=") + j.illuminant + "\n";
    text += std::string("Observer=") + j.observer + "\n";
    if (j.aperture)
        text += std::string("Measuring_Aperture=") + j.aperture + "\n";
    text += std::string("Measurement_Condition=") + j.condition + "\n";
    text += "Save_Spectral=1\nSave_Density=1\nSave_XYZ=1\nSave_Lab=1\n";
    return text;
}

int32_t FieldAt(const StripolaJobRecord* job, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(job) + offset, sizeof(value));
    return value;
}

// The job file for several charts and settings, byte for byte, written in the C
// conventions under a comma-decimal process locale.
TEST_F(MvStripolaTest, JobFileForChartOptionsAndSettings)
{
    const MvCommaLocale comma;
    struct Case {
        const char* label;
        const char* className;
        const char* instrument;
        std::vector<std::pair<const char*, const char*>> settings;  // queries before the chart
        const char* chart;
        JobLines job;
    };
    const Case cases[] = {
        {"LFP, two pages", kLFP, kLFPName, {}, "24 0 0 0 6 2 6 6 1 1",
            {6, 2, 2, 24, "42.000000", "14.000000", "1.000000", "1.000000", "1", 0, "D50", "2", "0", "0"}},
        // Page 1 of 20 patches: rows 3 and 4 hold patches (the fourth two), so the page
        // keeps its 2 rows; of 13 patches only row 3 is left for it.
        {"LFP, second page", kLFP, kLFPName, {{"SetActualPage", "1"}}, "20 0 0 0 6 2 6 6 1 1",
            {6, 2, 2, 20, "42.000000", "14.000000", "1.000000", "1.000000", "1", 0, "D50", "2", "0", "0"}},
        {"LFP, second page of three rows", kLFP, kLFPName, {{"SetActualPage", "1"}}, "13 0 0 0 6 2 6 6 1 1",
            {6, 1, 3, 13, "42.000000", "7.000000", "1.000000", "1.000000", "1", 0, "D50", "2", "0", "0"}},
        // Auto positioning keeps rows to the rows holding patches, the short last one
        // included; the settings of the keys.
        {"LFP, auto positioning and settings", kLFP, kLFPName,
            {{"AutoPositioning", "1"}, {"Illuminant", "1"}, {"Observer", "1"}, {"Aperture", "2"},
                {"ContactlessMode", "2"}, {"CalibrationFrequency", "5"}},
            "25 0 0 0 7 5 5 4 2 3",
            {7, 4, 1, 25, "49.000000", "28.000000", "2.000000", "3.000000", "2", 5, "D65", "10", "6", "0"}},
        {"Spectropad, one row per page", kPad, kPadName, {{"SetMeasurementCondition", "2"}, {"Aperture", "1"}},
            "25 0 0 0 6 3 6 6 1 1",
            {6, 1, 5, 25, "42.000000", "7.000000", "1.000000", "1.000000", nullptr, 0, "D50", "2", "6", "M2"}},
        // Empty options: one patch and the earlier fields; its row is the page's one row.
        {"LFP, empty chart options", kLFP, kLFPName, {{"SetChartOpts", "24 0 0 0 6 2 6 6 1 1"}}, "",
            {6, 1, 1, 1, "42.000000", "7.000000", "1.000000", "1.000000", "1", 0, "D50", "2", "0", "0"}},
        // Last: the job record keeps the corners for the next model, and the qb's offsets
        // of 110 steps would show in an LFP's corners.
        {"LFP qb, condition M3", kQb, kQbName, {{"SetMeasurementCondition", "3"}, {"Illuminant", "2"}},
            "30 0 0 0 10 3 8 8 2 2",
            {10, 3, 1, 30, "100.000000", "30.000000", "2.000000", "2.000000", "1", 9999, "A", "2", "0", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MvSimKit::Reset();
        MakeOpen(c.className, c.instrument);
        for (const auto& [key, value] : c.settings)
            Info(key, value);
        Info("SetChartOpts", c.chart);
        Catch([&] { mDevice->Measure(MvVector()); });  // prepares; an empty chart fails the parse
        EXPECT_EQ(JobFile(), ExpectedJob(SdkFolder(), c.job));
        EXPECT_EQ(MvSimSpeclib::JobText(), std::string(c.job.y > 0 ? JobFile() : ""));  // the SDK refuses 0 rows
        EXPECT_EQ(MvSimSpeclib::JobPath(), SdkFolder() + "BarbieriSpectro.job.txt");
        EXPECT_TRUE(HasLogLine("- Jobfile: " + SdkFolder() + "BarbieriSpectro.job.txt"));
        EXPECT_EQ(HasLogLine("- Warning: No valid target chart size present."), c.job.y <= 0);
        mHost.Destroy(mDevice);
    }
}

// After the parse the SDK's fields stand at their offsets, and the plug-in's corners
// (which a parse clears) are written into the record again.
TEST_F(MvStripolaTest, JobRecordAfterTheParse)
{
    MakeLFP();
    Info("SetTargetCorners", "300\t200\n100\t200\n100\t400");
    Prepare("25 0 0 0 6 5 6 6 1 1");
    const StripolaJobRecord* job = MvSimSpeclib::LastJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(FieldAt(job, 32), 6);   // patches per line
    EXPECT_EQ(FieldAt(job, 36), 5);   // lines per page: the fifth holds one patch
    EXPECT_EQ(FieldAt(job, 40), 25);  // patches
    EXPECT_EQ(FieldAt(job, 44), 1);   // pages
    // Corners 0 to 3 (x at 0..12, y at 16..28), y moved by the LFP's offsets 58, 58, 0, 0.
    const int32_t corners[8] = {300, 100, 100, 300, 258, 258, 400, 400};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FieldAt(job, size_t(4 * i)), corners[i]) << "field " << i;
    // The target size comes from the corners: (x0 - x1 - x2 + x3 + 1) / 2 / 2.84666667
    // steps per mm + 0.5, and the same from the y values (printf of 200.5 / 2.84666667 + 0.5).
    EXPECT_NE(JobFile().find("Target_Size_X=70.933255\nTarget_Size_Y=70.933255\n"), std::string::npos);
    EXPECT_EQ(Info("GetTargetCorners"), "300\t200\n100\t200\n100\t400\n300\t400");
}

// A job the SDK does not take is error 74 saying so: a refused parse, or a chart never
// given its patches per row (as the wizard's settings text alone leaves it), whose job
// the SDK cannot parse.
TEST_F(MvStripolaTest, ParseFailureIsLoggedAndRaises74)
{
    struct Case {
        const char* label;
        bool refused;  // the SDK refuses the parse
        const char* chart;
        const char* message;
    };
    const Case cases[] = {
        {"refused", true, "24 0 0 0 6 2 6 6 1 1", "Error: ParseFile failed."},
        {"no patches per row", false, "12 -1 84 -1 -1 3 -1 -1 0.0 0.0",
            "Error: ParseFile failed. The chart has no patches per row or no rows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MvSimKit::Reset();
        MakeLFP();
        if (c.refused)
            MvSimSpeclib::ScriptResult("Speclib_Ord34", 1, 0);
        Info("SetChartOpts", c.chart);
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::DeviceError);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.file, kErrorFile);
        EXPECT_TRUE(HasLogLine("- Error: ParseFile failed."));
        EXPECT_EQ(Info("GetDeviceState"), "15");
        EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 0);  // no calibration
        mHost.Destroy(mDevice);
    }
}

// Indexes outside the illuminant, observer and aperture lists are refused, so no empty
// name reaches the job file; -1 answers the list, no data the current index.
TEST_F(MvStripolaTest, SettingListsAndTheirIndexes)
{
    MakeLFP();
    struct Case {
        const char* key;
        const char* data;
        const char* answer;  // null: error 3
    };
    const Case cases[] = {
        {"Illuminant", "", "0"},
        {"Illuminant", "-1", "D50\nD65\nA"},
        {"Illuminant", "2", "2"},
        {"Illuminant", nullptr, "2"},
        {"Illuminant", "3", nullptr},
        {"Illuminant", "7", nullptr},
        {"Observer", "-1", "2\n10"},
        {"Observer", "1", "1"},
        {"Observer", "2", nullptr},
        {"Aperture", "-1", "0\n2\n6"},
        {"Aperture", "2", "2"},
        {"ApertureSize", "", "2"},
        {"ApertureSize", "3", nullptr},
        {"ContactlessMode", "-1", "1\n0\n2"},
        {"ContactlessMode", "", "0"},
        {"ContactlessMode", "2", "2"},
        {"CalibrationFrequency", "", "0"},
        {"CalibrationFrequency", "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.data ? c.data : "(null)"));
        const Caught error = Catch([&] { Info(c.key, c.data); });
        if (!c.answer) {
            EXPECT_EQ(error.code, MvErr::ArgErr);
        } else {
            EXPECT_EQ(error.code, 0);
            EXPECT_EQ(Info(c.key, c.data), c.answer);
        }
    }
    // The refused indexes left the last good ones; the aperture went to the SDK once.
    EXPECT_EQ(Info("Illuminant"), "2");
    EXPECT_EQ(Info("Observer"), "1");
    EXPECT_EQ(MvSimSpeclib::Aperture(), 6.0);
    EXPECT_EQ(CallsOf("Speclib_Ord16"), std::vector<std::string>{"Speclib_Ord16(6)"});
    EXPECT_EQ(CallsOf("Speclib_Ord315").back(), "Speclib_Ord315(2)");
    EXPECT_EQ(CallsOf("Speclib_Ord313").back(), "Speclib_Ord313(12)");
}

// Preparing a chart (layout, job file, parse) grows linearly with its patches: four
// times the patches allocate at most six times as many bytes. An unrecognised instrument
// prepares and then refuses the scan (error 1), so only the preparation is counted.
TEST_F(MvStripolaTest, PreparationCostGrowsLinearly)
{
    MakeOpen(kLFP, "Barbieri test unit");
    auto prepare = [&](int patches) {
        const std::string chart = std::to_string(patches) + " 0 0 0 20 " + std::to_string(patches / 200) + " 6 6 1 1";
        MvSimKit::ClearCalls();
        Info("SetChartOpts", chart.c_str());
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::UndefProc);
        EXPECT_EQ(MvSimSpeclib::LastJob()->totalPatches, patches);
    };
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    const auto [small, large] = MvAllocatedBytes(prepare, 2000, 500, 2000);
    EXPECT_LE(large, 6.0 * small) << "500: " << small << " bytes, 2000: " << large << " bytes";
    RecordProperty("PrepareRatio4x", std::to_string(large / small));
}

}  // namespace
