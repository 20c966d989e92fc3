/*
 * Tests how charts are merged, averaged, freed of repeated patches and copied with changed data
 * sets. In the matrices a row is a channel and a column a patch, and column p of each data set
 * belongs to the same patch, so the operations must keep columns, patch fields and patch count in
 * step. Small charts with computed values make the origin of a result recognisable; the last test
 * reads two measured charts from the system's colour folder and needs them installed. Several
 * tests also check that a source, an earlier copy or a refused target is left unchanged.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvMathTools.h"
#include "MvTestSupport.h"
#include "MvTools/MvProgress.h"

namespace {

// Reads exactly four characters, so shorter type names are padded with a blank, as in "Lab ".
int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }
std::string S(const MvString& text) { return text.c_str(); }

// Each value tells its place: with base 5, channel 1 of patch 2 holds 5 + 20 + 1 = 26. This is
// unique as long as there are fewer than eleven rows.
MvMatrix Filled(int type, int rows, int cols, double base)
{
    MvMatrix m(rows, cols, type);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.GetValueRef(r, c) = base + 10.0 * c + r;
    return m;
}

// A chart of device and Lab data with the named channels (n-colour types) and patch names.
MvColorChart Chart(int deviceType, int patches, const std::vector<const char*>& channels, const char* prefix,
    int labPatches = -1)
{
    MvColorChart chart;
    // The channel index in the keyword counts from 0, while the patch names and numbers below
    // count from 1.
    for (size_t i = 0; i < channels.size(); ++i)
        chart.GetInfo().SetValue(MvString::Format("SPOT_ID/%d", int(i)), channels[i]);
    // Type 0 leaves the device data out, and the Lab data then become data set 0 instead of 1.
    if (deviceType)
        chart.AddDataSet(Filled(deviceType, MvColors::GetDimension(deviceType), patches, 5.0), 0);
    // A negative labPatches means as many as the device data; another count builds a chart whose
    // data sets disagree.
    chart.AddDataSet(Filled(Code("Lab "), 3, labPatches < 0 ? patches : labPatches, 20.0), 0);
    for (int p = 0; p < patches; ++p) {
        chart.SetPatchField(MvPatchField::SampleName, p, MvString::Format("%s%d", prefix, p + 1));
        chart.SetPatchField(MvPatchField::SampleNo, p, MvString::Format("%d", p + 1));
    }
    return chart;
}

}  // namespace

// Merging 1 spot channel into 4 process channels gives 5 channels, and 3 + 2 patches give 5
// columns. The new channel follows the target's own, and the new patches follow the target's
// patches.
TEST(MvColorChartMerge, SpotChartIntoProcessChart)
{
    MvColorChart target = Chart(Code("CMYK"), 3, {}, "T");
    const MvColorChart source = Chart(Code("1CLR"), 2, {"Orange"}, "S");
    MvColorChart::MergeChart(target, source, kMvMergeUniteChannels);
    const MvMatrix device = target.GetDataSetByType(MvColorType::DeviceClass);
    EXPECT_EQ(device.GetColorType(), Code("5CLR"));
    ASSERT_EQ(device.GetCols(), 5);
    // The source knows no Cyan or Black, so its patches get 0 there.
    EXPECT_EQ(device.GetValue(0, 3), 0.0);
    EXPECT_EQ(device.GetValue(3, 4), 0.0);
    // The source's single row lands in row 4: 5 for its first patch and 5 + 10 for its second.
    EXPECT_EQ(device.GetValue(4, 3), 5.0);
    EXPECT_EQ(device.GetValue(4, 4), 15.0);
    EXPECT_EQ(device.GetValue(1, 2), 26.0);  // the target's own values stay
    EXPECT_EQ(target.GetDataSetByType(Code("Lab ")).GetCols(), 5);
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange"};
    for (int c = 0; c < 5; ++c) {
        // The united chart must name its process channels in the header too, since the type 5CLR
        // no longer implies them.
        EXPECT_TRUE(target.GetInfo().HasValue(MvString::Format("ChannelInfo%d", c))) << c;
        EXPECT_EQ(S(target.GetInfo().GetChannelName(c)), names[c]) << c;
    }
    // Counts all five channels, not just Orange.
    EXPECT_EQ(S(target.GetInfo().GetValue(".SpotInkCount")), "5");
    EXPECT_EQ(S(target.GetPatchField(MvPatchField::SampleName, 3)), "S1");
    EXPECT_EQ(target.GetInfo().GetPatchCount(), 5);
    EXPECT_EQ(S(source.GetPatchField(MvPatchField::SampleName, 0)), "S1");  // the source is not changed
}

// Channels are matched by name, so two charts with Gold and Silver stay at two rows and just gain
// columns.
TEST(MvColorChartMerge, SameChannelsAppendPatchesWithUniqueNames)
{
    MvColorChart target = Chart(Code("2CLR"), 2, {"Gold", "Silver"}, "P");
    const MvColorChart source = Chart(Code("2CLR"), 2, {"Gold", "Silver"}, "P");
    MvColorChart::MergeChart(target, source, kMvMergeUniteChannels);
    EXPECT_EQ(target.GetDataSetByType(MvColorType::DeviceClass).GetColorType(), Code("2CLR"));
    EXPECT_EQ(target.GetDataSetByType(MvColorType::DeviceClass).GetRows(), 2);
    // No channel was added, so the header gets no ink count, unlike in the merge of a spot chart
    // into CMYK.
    EXPECT_FALSE(target.GetInfo().HasValue(".SpotInkCount"));
    // P1 is already taken in the target, so the copy gets the suffix _2.
    EXPECT_EQ(S(target.GetPatchField(MvPatchField::SampleName, 2)), "P1_2");
    EXPECT_EQ(S(target.GetPatchField(MvPatchField::SampleName, 3)), "P2_2");
    EXPECT_EQ(S(target.GetPatchField(MvPatchField::SampleNo, 2)), "1");  // numbers copied unchanged
    // Now both P1 and P1_2 are taken, so the next P1 becomes P1_3. It is patch 4, after 2 + 2
    // others.
    MvColorChart::MergeChart(target, Chart(Code("2CLR"), 1, {"Gold", "Silver"}, "P"), kMvMergeUniteChannels);
    EXPECT_EQ(S(target.GetPatchField(MvPatchField::SampleName, 4)), "P1_3");
    EXPECT_EQ(target.GetDataSet(0).GetCols(), 5);
}

TEST(MvColorChartMerge, MeasuredDataRules)
{
    // A source whose Lab data cover fewer patches than its device data cannot be merged:
    // error 23 and the target as it was.
    MvColorChart target = Chart(Code("CMYK"), 3, {}, "T");
    const MvColorChart before(target);
    // The source has 3 device patches but 2 Lab patches.
    EXPECT_MV_ERROR(MvColorChart::MergeChart(target, Chart(Code("CMYK"), 3, {}, "S", 2), kMvMergeUniteChannels),
        MvErr::DimMismatch);
    // Both data sets are checked, because appending the device data before noticing the short Lab
    // data would leave columns that no longer belong to the same patch.
    EXPECT_EQ(target.GetDataSet(0).GetCols(), 3);
    EXPECT_EQ(target.GetDataSet(1).GetCols(), 3);
    EXPECT_EQ(target.GetInfo().GetPatchCount(), before.GetInfo().GetPatchCount());

    // Without uniting, device data of another channel count cannot be appended.
    EXPECT_MV_ERROR(MvColorChart::MergeChart(target, Chart(Code("6CLR"), 2, {}, "S"), 0), MvErr::DimMismatch);
    // The refused merge has neither added rows for the six channels nor appended columns.
    EXPECT_EQ(target.GetDataSet(0).GetRows(), 4);
    EXPECT_EQ(target.GetDataSet(0).GetCols(), 3);

    // Lab and XYZ measured data merge as Lab.
    MvColorChart lab = Chart(Code("CMYK"), 2, {}, "A");
    MvColorChart xyzSource;
    xyzSource.AddDataSet(Filled(Code("CMYK"), 4, 2, 1.0), 0);
    xyzSource.AddDataSet(Filled(Code("XYZ "), 3, 2, 30.0), 0);
    // Both charts have the four CMYK channels, so no uniting flag is needed.
    MvColorChart::MergeChart(lab, xyzSource, 0);
    // Asks for the class rather than a type, so the test finds the measured data whether they are
    // Lab or XYZ and can then check which.
    const MvMatrix measured = lab.GetDataSetByType(MvColorType::CIEClass);
    EXPECT_EQ(measured.GetColorType(), Code("Lab "));
    ASSERT_EQ(measured.GetCols(), 4);
    // The source's first patch is 30, 31, 32 by the fill rule. It becomes column 2, after the
    // target's two patches.
    const MvVector expected = ColorConvert(Code("Lab "), MvVector(3, Code("XYZ "), 30.0, 31.0, 32.0));
    EXPECT_NEAR(measured.GetValue(0, 2), expected[0], 1e-9);

    // A target without device data: measured data and patch fields only.
    MvColorChart onlyLab = Chart(0, 2, {}, "L");
    MvColorChart::MergeChart(onlyLab, Chart(Code("CMYK"), 2, {}, "M"), kMvMergeUniteChannels);
    // The source's CMYK data are dropped, not added as a new data set, since the target's first
    // two patches would have no device values.
    EXPECT_EQ(onlyLab.GetDataSetCount(), 1);
    EXPECT_EQ(onlyLab.GetDataSet(0).GetCols(), 4);
    EXPECT_EQ(S(onlyLab.GetPatchField(MvPatchField::SampleName, 3)), "M2");
}

TEST(MvColorChartMerge, UnitedTypeKeepsProcessNamesInPlace)
{
    struct Case {
        std::vector<const char*> first;
        std::vector<const char*> second;
        int type;
    };
    // The united channels are the first list followed by the second. In the three- and
    // four-channel cases a process name in its usual place gives CMY or CMYK: Orange, Magenta,
    // Green has Magenta second, and Cyan, Red, Gold, Black has Cyan first and Black last. Red and
    // Blue are no process names here, so that case stays 4CLR.
    const Case cases[] = {
        {{"Orange"}, {"Magenta", "Green"}, Code("CMY ")},
        {{"Orange"}, {"Green", "Violet"}, Code("3CLR")},
        {{"Cyan", "Red"}, {"Gold", "Black"}, Code("CMYK")},
        {{"Red", "Gold"}, {"Silver", "Blue"}, Code("4CLR")},
        {{"A", "B"}, {"C", "D", "E"}, Code("5CLR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MvColorChart target = Chart(MvColors::NColorType(int(c.first.size())), 2, c.first, "T");
        const MvColorChart source = Chart(MvColors::NColorType(int(c.second.size())), 2, c.second, "S");
        MvColorChart::MergeChart(target, source, kMvMergeUniteChannels);
        EXPECT_EQ(target.GetDataSetByType(MvColorType::DeviceClass).GetColorType(), c.type);
    }
}

TEST(MvColorChartMerge, ChannelQueries)
{
    MvColorChart rgb;
    rgb.AddDataSet(Filled(Code("RGB "), 3, 2, 0.0), 0);
    // The gray flag adds one name after the three channels.
    EXPECT_EQ(MvStdStrings(MvColorChart::GetChannelNames(rgb, kMvChannelNamesGray)),
        (std::vector<std::string>{"Red", "Green", "Blue", "RGB_Gray"}));
    const MvArray<MvVector> colors = MvColorChart::GetChannelColors(rgb, Code("RGB "));
    // Four colours come back although no flag asks for the gray, so they line up with the names
    // fetched with the gray flag.
    ASSERT_EQ(colors.GetSize(), 4);
    EXPECT_FALSE(colors[3] != MvVector(3, Code("RGB "), 127.0, 127.0, 127.0));

    // One empty and one repeated name, to tell the two naming flags apart.
    MvColorChart spots = Chart(Code("3CLR"), 1, {"Gold", "", "Gold"}, "x");
    spots.GetInfo().SetIndexedKeyword(MvChartKey::SpotInkSubstrateName, 1, "Board");
    // Without flags the names come back as stored, gaps and duplicates included.
    EXPECT_EQ(MvStdStrings(MvColorChart::GetChannelNames(spots, 0)), (std::vector<std::string>{"Gold", "", "Gold"}));
    // An invented name joins the colour type and the channel's position counted from 1. A
    // duplicate gets a hyphen and a number, whereas merged patch names use an underscore.
    EXPECT_EQ(MvStdStrings(MvColorChart::GetChannelNames(spots, kMvChannelNamesInvent | kMvChannelNamesUnique)),
        (std::vector<std::string>{"Gold", "3CLR_2", "Gold-2"}));
    const MvArray<MvNamedValueList> keywords = MvColorChart::GetChannelSpotKeywords(spots);
    ASSERT_EQ(keywords.GetSize(), 3);
    // The list holds seven keys although just an empty name and the substrate were set for this
    // channel.
    EXPECT_EQ(keywords[1].keys.GetSize(), 7);
    // Keys and texts are parallel arrays: the position found in one is the index into the other.
    EXPECT_EQ(S(keywords[1].texts[keywords[1].keys.Find(MvChartKey::SpotInkSubstrateName)]), "Board");
}

namespace {

// The fractions a computation reports.
struct RecordedProgress : MvProgress {
    // Collects the fractions in the order of the calls, so a test can compare the whole series at
    // once.
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

// A chart of three CMYK patches and their Lab, the L* of patch 1 given, the header
// naming its origin.
MvColorChart LabChart(double lightness, const char* origin)
{
    MvColorChart chart;
    // Each inner list is one patch, that is, one column of the matrix.
    chart.AddDataSet(Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {50, 0, 0, 0}, {100, 0, 0, 0}}), 0);
    chart.AddDataSet(Columns(MvColorType::Lab, {{95, 0, -2}, {lightness, -20, -30}, {55, -37, -50}}), 0);
    chart.GetInfo().SetValue("ORIGINATOR", origin);
    return chart;
}

}  // namespace

// Five measurements of one patch, L* 10, 20, 30, 60 and 100: the mean 44, the median 30,
// the trimmed mean (lowest and highest fifth dropped) (20 + 30 + 60) / 3.
TEST(MvColorChartAverage, EveryMeasuredValueIsReducedByTheMode)
{
    MvArray<MvColorChart> charts;
    const char* origins[] = {"first", "b", "c", "d", "e"};
    // Deliberately unsorted: the chart in the middle has 100, so a median that took the middle
    // chart instead of the middle value would fail.
    const double lightness[] = {60, 10, 100, 30, 20};
    for (int i = 0; i < 5; ++i)
        charts.Append(LabChart(lightness[i], origins[i]));
    // Gives the first chart a file, to show below that the average takes over its header but not
    // its path.
    charts[0].SetFileSpec(MvFileSpec(MvString("/tmp/first.txt")));
    const struct {
        int mode;
        double lightness;
    } cases[] = {{kMvCombineMean, 44.0}, {kMvCombineMedian, 30.0}, {kMvCombineTrimmedMean, 110.0 / 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new recorder for each mode, or the fractions of earlier runs would pile up.
        RecordedProgress progress;
        const MvColorChart average = MvColorChart::Average(charts, c.mode, &progress);
        const MvMatrix lab = average.GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(lab.GetCols(), 3);
        EXPECT_NEAR(lab(0, 1), c.lightness, 1e-12);
        // All five charts agree on this value, so no mode may move it.
        EXPECT_NEAR(lab(1, 1), -20.0, 1e-12);
        EXPECT_NEAR(lab(0, 0), 95.0, 1e-12);
        EXPECT_EQ(average.GetDataSetByType(MvColorType::CMYK)(0, 1), 50.0);
        EXPECT_EQ(S(average.GetInfo().GetValue("ORIGINATOR")), "first");
        EXPECT_TRUE(average.GetFileSpec().GetPath().IsEmpty());
        // Two reports for five charts with two data sets each, so the progress does not advance
        // chart by chart.
        EXPECT_EQ(progress.fractions, (std::vector<double>{0.5, 1.0}));
    }
    // The charts averaged stay as they were.
    EXPECT_EQ(charts[0].GetDataSetByType(MvColorType::Lab)(0, 1), 60.0);
}

TEST(MvColorChartAverage, ChartsOfOtherDataSetsAreRefused)
{
    // An empty list has no first chart to take the header from and is refused as a bad argument,
    // not as a mismatch.
    EXPECT_MV_ERROR(MvColorChart::Average(MvArray<MvColorChart>(), kMvCombineMean, nullptr), MvErr::ArgErr);
    // Same types as LabChart, but two patches instead of three.
    MvColorChart other;
    other.AddDataSet(Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {50, 0, 0, 0}}), 0);
    other.AddDataSet(Columns(MvColorType::Lab, {{95, 0, -2}, {50, -20, -30}}), 0);
    // Same sizes as LabChart, but XYZ in place of Lab. Averaging refuses this, whereas MergeChart
    // converts it.
    MvColorChart xyz;
    xyz.AddDataSet(Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {50, 0, 0, 0}, {100, 0, 0, 0}}), 0);
    xyz.AddDataSet(Columns(MvColorType::XYZ, {{90, 95, 80}, {30, 35, 60}, {15, 20, 50}}), 0);
    // Values and headers may differ.
    EXPECT_TRUE(MvColorChart::HaveSameDataSets(LabChart(50, "a"), LabChart(70, "b")));
    for (const MvColorChart& unlike : {other, xyz}) {
        // HaveSameDataSets and Average must agree: what the first rejects, the second refuses.
        EXPECT_FALSE(MvColorChart::HaveSameDataSets(LabChart(50, "a"), unlike));
        MvArray<MvColorChart> charts;
        charts.Append(LabChart(50, "a"));
        charts.Append(unlike);
        EXPECT_MV_ERROR(MvColorChart::Average(charts, kMvCombineMean, nullptr), MvErr::DimMismatch);
    }
}

// Patches 0, 2 and 3 print the same device values; measured L* 10, 20 and 60: the mean
// 30, the median 20.
TEST(MvColorChartAverage, RedundantPatchesAreCombinedAndRemovedWithTheirFields)
{
    // Builds a new chart for each case, because CombineRedundancies changes its argument in place.
    auto chart = [] {
        MvColorChart c;
        c.AddDataSet(
            Columns(MvColorType::CMYK, {{20, 0, 0, 0}, {0, 0, 0, 0}, {20, 0, 0, 0}, {20, 0, 0, 0}}), 0);
        c.AddDataSet(Columns(MvColorType::Lab, {{10, 1, 2}, {95, 0, 0}, {20, 3, 4}, {60, 5, 6}}), 0);
        for (int p = 0; p < 4; ++p)
            c.SetPatchField(MvPatchField::SampleName, p, MvString::Format("P%d", p + 1));
        return c;
    };
    // The mean is (10 + 20 + 60) / 3 = 30 and the median 20. With removal the first patch of the
    // group stands for all three, so P1 and the unrelated P2 remain.
    const struct {
        int mode;
        bool remove;
        double lightness;
        std::vector<std::string> names;
    } cases[] = {
        {kMvCombineMean, false, 30.0, {"P1", "P2", "P3", "P4"}},
        {kMvCombineMedian, false, 20.0, {"P1", "P2", "P3", "P4"}},
        {kMvCombineMean, true, 30.0, {"P1", "P2"}},
        {kMvCombineMedian, true, 20.0, {"P1", "P2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.remove ? " removed" : " kept"));
        MvColorChart combined = chart();
        const MvColorChart before = combined;
        MvColorChart::CombineRedundancies(combined, c.mode, c.remove);
        const MvMatrix lab = combined.GetDataSetByType(MvColorType::Lab);
        const MvMatrix device = combined.GetDataSetByType(MvColorType::CMYK);
        // The sizes are asserted first, since the lines below read single columns.
        ASSERT_EQ(lab.GetCols(), int(c.names.size()));
        ASSERT_EQ(device.GetCols(), int(c.names.size()));
        EXPECT_NEAR(lab(0, 0), c.lightness, 1e-12);
        // Patch 1 shares its device values with no other and keeps its measurement.
        EXPECT_EQ(lab(0, 1), 95.0);
        EXPECT_EQ(device(0, 0), 20.0);
        EXPECT_EQ(device(0, 1), 0.0);
        // When nothing is removed, the last member of the group carries the combined value as
        // well.
        if (!c.remove)
            EXPECT_NEAR(lab(0, 3), c.lightness, 1e-12);
        for (int p = 0; p < int(c.names.size()); ++p)
            EXPECT_EQ(S(combined.GetPatchField(MvPatchField::SampleName, p)), c.names[size_t(p)]);
        // The count must follow the removed columns, or the fields and the data would cover
        // different numbers of patches.
        EXPECT_EQ(combined.GetInfo().GetPatchCount(), int(c.names.size()));
        // The chart copied before keeps its patches.
        EXPECT_EQ(before.GetDataSetByType(MvColorType::Lab)(0, 0), 10.0);
        EXPECT_EQ(before.GetInfo().GetPatchCount(), 4);
    }
    // One device patch: nothing to combine.
    MvColorChart single;
    single.AddDataSet(Columns(MvColorType::CMYK, {{20, 0, 0, 0}}), 0);
    single.AddDataSet(Columns(MvColorType::Lab, {{10, 1, 2}}), 0);
    // Removal is switched on, yet the only patch has to survive.
    MvColorChart::CombineRedundancies(single, kMvCombineMean, true);
    EXPECT_EQ(single.GetDataSetByType(MvColorType::Lab)(0, 0), 10.0);
}

TEST(MvColorChartAverage, ChangedDataSetsLeaveTheSourceAndKeepHeaderAndFile)
{
    MvColorChart chart = LabChart(50, "origin");
    chart.SetFileSpec(MvFileSpec(MvString("/tmp/chart.txt")));
    chart.SetPatchField(MvPatchField::SampleName, 1, "B");
    std::vector<int> seen;
    // The callback gets each data set's index and a copy to change, in ascending order. Taking the
    // same column from both keeps the two sets at equal patch counts.
    const MvColorChart changed = chart.WithChangedDataSets([&](int index, MvMatrix& copy) {
        seen.push_back(index);
        copy.RemoveColumn(0);
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    ASSERT_EQ(changed.GetDataSetCount(), 2);
    EXPECT_EQ(changed.GetDataSets()[1].GetCols(), 2);
    // The patch with L* 50 has moved from column 1 to column 0.
    EXPECT_EQ(changed.GetDataSets()[1](0, 0), 50.0);
    EXPECT_EQ(chart.GetDataSets()[1].GetCols(), 3);
    EXPECT_EQ(chart.GetDataSets()[0].GetCols(), 3);
    EXPECT_EQ(S(changed.GetInfo().GetValue("ORIGINATOR")), "origin");
    // Patch fields are copied by index and do not follow the columns: B is still at 1 although its
    // data are now at 0.
    EXPECT_EQ(S(changed.GetPatchField(MvPatchField::SampleName, 1)), "B");
    // The path is kept here, whereas Average returns a chart without one.
    EXPECT_EQ(S(changed.GetFileSpec().GetPath()), "/tmp/chart.txt");
}

namespace {

// CIELAB of XYZ (CIE 15), the white of D50 for the 2° observer as ISO 13655 gives it.
MvMatrix LabOf(const MvMatrix& xyz)
{
    // The white has Y = 100, so the XYZ data must use the same scale.
    const double white[] = {96.42, 100.0, 82.49};
    // Cube root above 216 / 24389 and a straight line below. The two meet at that point: the line
    // gives (8 + 16) / 116 = 6 / 29, which is also the cube root.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    MvMatrix lab(3, xyz.GetCols(), MvColorType::Lab);
    for (int p = 0; p < xyz.GetCols(); ++p) {
        const double fx = f(xyz(0, p) / white[0]), fy = f(xyz(1, p) / white[1]), fz = f(xyz(2, p) / white[2]);
        // The white itself gives f = 1 three times and so Lab 100, 0, 0.
        lab.GetValueRef(0, p) = 116 * fy - 16;
        lab.GetValueRef(1, p) = 500 * (fx - fy);
        lab.GetValueRef(2, p) = 200 * (fy - fz);
    }
    return lab;
}

// Takes its loop bounds from a, so b must be at least as large. An a without columns yields 0,
// which would pass any upper limit, so callers should check the size first.
double LargestDifference(const MvMatrix& a, const MvMatrix& b)
{
    double largest = 0;
    for (int p = 0; p < a.GetCols(); ++p)
        for (int k = 0; k < a.GetRows(); ++k)
            largest = std::max(largest, std::abs(a(k, p) - b(k, p)));
    return largest;
}

}  // namespace

// Two printing conditions averaged, and one with itself: the result's Lab is the Lab of
// its XYZ, the colour of the mean of the patches' XYZ; a set averaged with itself keeps
// its Lab. The patches measured twice in FOGRA39 combined: their Lab and XYZ agree too.
TEST(MvColorChartAverage, LabAndXYZOfTheResultDescribeTheSameColours)
{
    const MvColorChart fogra39(MvFileSpec(MvString("/usr/share/color/icc/FOGRA39L.ti3")));
    const MvColorChart fogra40(MvFileSpec(MvString("/usr/share/color/icc/FOGRA40L.ti3")));
    // Stops if the file gave no XYZ data, since the comparisons below would then have nothing to
    // compare.
    ASSERT_GT(fogra39.GetDataSetByType(MvColorType::XYZ).GetCols(), 0);
    for (const int mode : {kMvCombineMean, kMvCombineMedian}) {
        SCOPED_TRACE(mode);
        MvArray<MvColorChart> two;
        two.Append(fogra39);
        two.Append(fogra40);
        const MvColorChart average = MvColorChart::Average(two, mode, nullptr);
        const MvMatrix xyz = average.GetDataSetByType(MvColorType::XYZ);
        const MvMatrix lab = average.GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(lab.GetCols(), 1617);
        // Lab depends on XYZ through a cube root, so averaging Lab on its own would not give the
        // Lab of the mean XYZ. This check would expose two data sets reduced independently.
        EXPECT_LT(LargestDifference(lab, LabOf(xyz)), 0.005);
        // The mean colour: XYZ within the rounding of the files' XYZ to two decimals.
        const MvMatrix x39 = fogra39.GetDataSetByType(MvColorType::XYZ);
        const MvMatrix x40 = fogra40.GetDataSetByType(MvColorType::XYZ);
        // Adds and halves in place on a copy, giving the plain mean of the two charts as a
        // reference.
        MvMatrix mean = x39;
        mean += x40;
        mean *= 0.5;
        if (mode == kMvCombineMean)
            EXPECT_LT(LargestDifference(xyz, mean), 0.02);
    }
    MvArray<MvColorChart> same;
    same.Append(fogra39);
    same.Append(fogra39);
    const MvColorChart itself = MvColorChart::Average(same, kMvCombineMean, nullptr);
    // Much tighter than 0.005: Lab recomputed from XYZ values rounded to two decimals would miss
    // this limit.
    EXPECT_LT(LargestDifference(itself.GetDataSetByType(MvColorType::Lab), fogra39.GetDataSetByType(MvColorType::Lab)),
        1e-9);

    MvColorChart combined = fogra39;
    MvColorChart::CombineRedundancies(combined, kMvCombineMean, true);
    const MvMatrix lab = combined.GetDataSetByType(MvColorType::Lab);
    // Proves that the chart did hold repeated patches and that some were removed; otherwise the
    // next check would say nothing about combining.
    ASSERT_LT(lab.GetCols(), 1617);
    EXPECT_LT(LargestDifference(lab, LabOf(combined.GetDataSetByType(MvColorType::XYZ))), 0.005);
}
