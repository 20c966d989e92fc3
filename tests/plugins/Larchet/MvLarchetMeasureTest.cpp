// Announcing a chart and starting its measurement: the reference data and the chart
// definition as patch recognition receives them, byte for byte.
#include <algorithm>
#include <ctime>
#include <functional>

#include <time.h>

#include "MvLarchetFixture.h"

namespace {

// Processor time of the calling thread.
double ThreadCpuSeconds()
{
    timespec now{};
    // Counts the time this thread runs, so waiting and other processes do not blur the cost
    // comparison further down.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The chart is fed and captured; the recognition this starts is the last one received.
MvSimFd9::Received FeedAndReceive()
{
    FeedChart();
    const std::vector<MvSimFd9::Received> received = MvSimFd9::Recognitions();
    // An EXPECT does not leave the function, so an empty list gets as far as the return. Calling
    // front() on it would be undefined, hence the default record there, which lets the caller's
    // own checks go on.
    EXPECT_FALSE(received.empty());
    return received.empty() ? MvSimFd9::Received{} : received.front();
}

// Measure works in two phases: a call with values stores a patch, and a call with an empty vector
// closes the list and starts the measurement. The recognition, and with it the reference data
// checked here, comes only after the chart's events are pumped.
TEST_F(MvLarchetTest, AnnouncedCmykPatchesBecomeTheReferenceData)
{
    MakeOpen();
    SetupGrid(1, 3, true);
    MvSimKit::ClearCalls();
    const MvVector patches[] = {MvVector(4, MvColorType::CMYK, 100.0, 0.0, 0.0, 0.0),
                                MvVector(4, MvColorType::CMYK, 0.0, 50.5, 0.0, 0.0),
                                MvVector(4, MvColorType::CMYK, 1.0, 2.0, 3.0, 4.25)};
    for (const MvVector& patch : patches)
        mDevice->Measure(patch);
    mDevice->Measure(MvVector());
    EXPECT_EQ(Info("DeviceState"), "10");
    EXPECT_TRUE(MvSimKit::Calls().empty());  // the instrument is not asked yet

    const MvSimFd9::Received received = FeedAndReceive();
    EXPECT_EQ(received.mode, 0);  // freeform: automatic recognition without a definition
    EXPECT_FALSE(received.hasDefinition);
    EXPECT_EQ(received.colorKind, 0);
    ASSERT_EQ(received.count, 3);
    ASSERT_EQ(received.patches.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const FD9_PatchRecord& record = received.patches[size_t(i)];
        EXPECT_EQ(record.area, 0u);
        EXPECT_EQ(record.row, 0u);
        EXPECT_EQ(record.column, uint32_t(i));
        // The doubles become floats; the values used here, such as 50.5 and 4.25, are exact in
        // both, so no tolerance is needed.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(record.values[k], float(patches[i][k]));
    }
    EXPECT_TRUE(mHost.HasLogLine("Auto recognition..."));
}

// The expected cells follow i / cols for the row and i % cols for the column: with 2 columns patch
// 4 lands in row 2, column 0. Zero columns must not lead to a division by zero and count as one
// column, so patch 4 goes to row 4. With 7 columns the five patches stay in row 0.
TEST_F(MvLarchetTest, PatchRowsAndColumnsFollowTheChartColumns)
{
    struct Case {
        int cols;
        std::vector<std::pair<uint32_t, uint32_t>> cells;
    };
    const Case cases[] = {
        {2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
        {0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {7, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        MvSimKit::Reset();
        MakeOpen();
        Setup({{"ModeFreeform", "true"}, {"Cols", std::to_string(c.cols)}});
        for (int i = 0; i < 5; ++i)
            mDevice->Measure(MvVector(3, MvColorType::RGB, 10.0 * i, 1.0, 2.0));
        mDevice->Measure(MvVector());
        const MvSimFd9::Received received = FeedAndReceive();
        EXPECT_EQ(received.colorKind, 1);
        ASSERT_EQ(received.patches.size(), c.cells.size());
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(received.patches[i].row, c.cells[i].first) << i;
            EXPECT_EQ(received.patches[i].column, c.cells[i].second) << i;
            EXPECT_EQ(received.patches[i].values[0], float(10 * i));
            EXPECT_EQ(received.patches[i].values[3], 0.0f);  // RGB has no fourth value
        }
        mHost.Destroy(mDevice);
    }
}

// RGB needs three values and CMYK four; Lab is refused even with three. Storing the patch raises
// nothing: type and count are judged when the empty vector starts the measurement.
TEST_F(MvLarchetTest, ReferenceValuesMustFitTheirColourType)
{
    MakeOpen();
    const MvVector bad[] = {MvVector(4, MvColorType::RGB, 1.0, 2.0, 3.0, 4.0),
                            MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0),
                            MvVector(3, MvColorType::CMYK, 1.0, 2.0, 3.0)};
    for (const MvVector& patch : bad) {
        SCOPED_TRACE(patch.GetColorType());
        mDevice->Measure(patch);
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::WrongDataType);
        EXPECT_EQ(error.file, kErrorFile);
    }
    // The failed start left the scan index at 0: the next chart starts afresh.
    Announce(2);
    // A count of 2 and not 5 shows that the three refused patches were dropped, although the
    // device is the same.
    EXPECT_EQ(FeedAndReceive().count, 2);

    // An empty Measure without announced patches starts a measurement with no references.
    MvSimKit::Reset();
    MakeOpen();
    mDevice->Measure(MvVector());
    EXPECT_EQ(Info("DeviceState"), "10");
    const MvSimFd9::Received none = FeedAndReceive();
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.patches.empty());
}

// The two cases end the earlier chart differently, one by a start that failed and one by a chart
// that ran to its recognition. References of neither may leak into the next chart.
TEST_F(MvLarchetTest, AnEmptyMeasureAloneStartsWithoutReferencesWhateverCameBefore)
{
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"a refused chart", [&] {
             mDevice->Measure(MvVector(4, MvColorType::RGB, 1.0, 2.0, 3.0, 4.0));
             EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::WrongDataType);
         }},
        {"a measured CMYK chart", [&] {
             Announce(3);
             EXPECT_EQ(FeedAndReceive().count, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvSimKit::Reset();
        MakeOpen();
        c.before();
        mDevice->Measure(MvVector());
        EXPECT_EQ(Info("DeviceState"), "10");
        FeedChart();
        // In the CMYK case the earlier chart has left a recognition of 3 patches in the list, so
        // the newest entry is taken from the back.
        const std::vector<MvSimFd9::Received> received = MvSimFd9::Recognitions();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().count, 0);  // the recognition this chart started
        EXPECT_TRUE(received.back().patches.empty());
        mHost.Destroy(mDevice);
    }
}

// Fields of a chart definition, by byte offset.
struct Definition {
    int32_t width, height, areas, patches, rows, cols, areaPatches, left, top, patchWidth, patchHeight, pitchX,
        pitchY;
};

Definition ReadDefinition(const std::vector<uint8_t>& bytes)
{
    // Two runs of consecutive int32 fields: seven at offsets 0 to 24 and six at 616 to 636.
    return Definition{Int32At(bytes, 0),   Int32At(bytes, 4),   Int32At(bytes, 8),   Int32At(bytes, 12),
                      Int32At(bytes, 16),  Int32At(bytes, 20),  Int32At(bytes, 24),  Int32At(bytes, 616),
                      Int32At(bytes, 620), Int32At(bytes, 624), Int32At(bytes, 628), Int32At(bytes, 632),
                      Int32At(bytes, 636)};
}

// Rows counts per page, MaxRows for the whole chart, and Page starts at 0. On page 2 that leaves
// 25 - 2 x 10 = 5 rows, so the height is (7 x 5 + 8) x 100 = 4300. Positions are scaled by 100 and
// truncated as well: 3.257 gives 325. The patch count is the number announced, not rows x columns,
// as the case with 12 patches on a 10 x 12 grid shows.
TEST_F(MvLarchetTest, ChartDefinitionFromTheChartSettings)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> setup;
        int patches;
        Definition expected;
    };
    const std::vector<std::pair<std::string, std::string>> base = {
        {"ModeFreeform", "false"}, {"Rows", "10"},      {"MaxRows", "25"},    {"Cols", "12"},
        {"PatchWidth", "6"},       {"GapWidth", "1"},   {"PatchHeight", "6"}, {"GapHeight", "1"},
        {"TopLeftX", "12.5"},      {"TopLeftY", "3.257"}};
    auto with = [&](std::vector<std::pair<std::string, std::string>> extra) {
        std::vector<std::pair<std::string, std::string>> all = base;
        // Extra keys come after the base and Setup sets them in order, so a repeated key such as
        // PatchWidth takes the later value.
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Width (7 x 12 + 8) x 100; height (7 x rows on the page + 8) x 100.
    const Case cases[] = {
        {"last page of three, 5 rows left", with({{"Page", "2"}}), 60,
         {9200, 4300, 1, 60, 5, 12, 60, 1250, 325, 600, 600, 700, 700}},
        {"first page, all rows", with({{"Page", "0"}}), 120, {9200, 7800, 1, 120, 10, 12, 120, 1250, 325, 600, 600, 700, 700}},
        {"second page", with({{"Page", "1"}}), 100, {9200, 7800, 1, 100, 10, 12, 100, 1250, 325, 600, 600, 700, 700}},
        // (6.25 x 12 + 8) x 100 and (4.125 x 10 + 8) x 100; 412.5 truncates to 412.
        {"fractional sizes truncate", with({{"Page", "0"}, {"PatchWidth", "5.75"}, {"GapWidth", "0.5"},
                                            {"PatchHeight", "4.125"}, {"GapHeight", "0"}}),
         12, {8300, 4925, 1, 12, 10, 12, 12, 1250, 325, 575, 412, 625, 412}},
        {"no patch width: no sizes", with({{"Page", "0"}, {"PatchWidth", "0"}, {"PatchHeight", "0"}}), 4,
         {0, 0, 1, 4, 10, 12, 4, 1250, 325, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvSimKit::Reset();
        MakeOpen();
        Setup(c.setup);
        Announce(c.patches);
        EXPECT_TRUE(mHost.HasLogLine("MvLarchet::PrepareMeasurement()"));
        const MvSimFd9::Received received = FeedAndReceive();
        EXPECT_EQ(received.mode, 4);  // matching against the definition
        // Asserted, because the copy below is written at offsets up to 639, which a shorter record
        // might not hold.
        ASSERT_EQ(received.definition.size(), 3448u);
        const Definition d = ReadDefinition(received.definition);
        const Definition& e = c.expected;
        EXPECT_EQ(d.width, e.width);
        EXPECT_EQ(d.height, e.height);
        EXPECT_EQ(d.areas, e.areas);
        EXPECT_EQ(d.patches, e.patches);
        EXPECT_EQ(d.rows, e.rows);
        EXPECT_EQ(d.cols, e.cols);
        EXPECT_EQ(d.areaPatches, e.areaPatches);
        EXPECT_EQ(d.left, e.left);
        EXPECT_EQ(d.top, e.top);
        EXPECT_EQ(d.patchWidth, e.patchWidth);
        EXPECT_EQ(d.patchHeight, e.patchHeight);
        EXPECT_EQ(d.pitchX, e.pitchX);
        EXPECT_EQ(d.pitchY, e.pitchY);
        // Every other byte is zero: the definition started from a zeroed record.
        std::vector<uint8_t> rest = received.definition;
        // The 13 fields checked above are blanked; if the count of zero bytes then equals the full
        // 3448, nothing else was set.
        for (size_t offset : {0, 4, 8, 12, 16, 20, 24, 616, 620, 624, 628, 632, 636})
            std::memset(rest.data() + offset, 0, 4);
        EXPECT_EQ(std::count(rest.begin(), rest.end(), 0), 3448);
        EXPECT_EQ(received.count, c.patches);
        mHost.Destroy(mDevice);
    }
}

// Rows left on the page are computed without wrapping: a page at or beyond the end of
// the chart is refused when the measurement starts, and nothing runs.
TEST_F(MvLarchetTest, APageBeyondTheChartIsRefused)
{
    // With 25 rows at 10 per page the valid pages are 0 to 2. Page 3 leaves 25 - 30 = -5 rows,
    // which as an unsigned number would look like a huge count.
    for (const char* page : {"3", "4", "100000000"}) {
        SCOPED_TRACE(page);
        MvSimKit::Reset();
        MakeOpen();
        Setup({{"ModeFreeform", "false"}, {"Rows", "10"}, {"MaxRows", "25"}, {"Page", page}, {"Cols", "12"},
               {"PatchWidth", "6"}, {"PatchHeight", "6"}});
        mDevice->Measure(Cmyk(0));
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::ArgErr);
        EXPECT_EQ(error.file, kErrorFile);
        EXPECT_NE(Info("DeviceState"), "10");
        mHost.Destroy(mDevice);
    }
}

// Both charts are started before any event is fed, and the recognition must be that of the second:
// mode 0 instead of the 4 used with a definition, and 3 references rather than 4 or 7. The second
// setup changes the freeform flag alone, so Rows and Cols still describe the old grid.
TEST_F(MvLarchetTest, ANewChartClearsTheDefinitionOfThePreviousOne)
{
    MakeOpen();
    SetupGrid(2, 2, false);
    Announce(4);
    Setup({{"ModeFreeform", "true"}});
    Announce(3);
    const MvSimFd9::Received received = FeedAndReceive();
    EXPECT_EQ(received.mode, 0);
    EXPECT_EQ(received.count, 3);
}

// Announcing 40,000 patches and building the chart definition costs at most 6 times
// 10,000 (best of seven rounds of thread processor time): the reference matrix grows
// geometrically, not by one column per patch. Both sizes outgrow the caches, so the
// ratio shows the algorithm rather than where the data lives.
TEST_F(MvLarchetTest, AnnouncingCostGrowsLinearly)
{
    MakeOpen();
    Setup({{"ModeFreeform", "false"}, {"Rows", "100"}, {"MaxRows", "100"}, {"Page", "0"}, {"Cols", "200"},
           {"PatchWidth", "6"}, {"PatchHeight", "6"}});
    const MvVector patch = Cmyk(3);
    auto timeAnnounce = [&](int patches) {
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < patches; ++i)
            mDevice->Measure(patch);
        // The start belongs to the timed part because it prepares the references and the
        // definition. It also ends the list, so the next round begins with no patches.
        mDevice->Measure(MvVector());
        return ThreadCpuSeconds() - start;
    };
    const auto [small, large] = MvBestCosts(timeAnnounce, 40000, 10000, 40000, 7);
    RecordProperty("ratio", std::to_string(large / small));
    RecordProperty("small", std::to_string(small));
    RecordProperty("large", std::to_string(large));
    // Four times the patches cost about 4 times as much if the cost is linear and about 16 times
    // if each patch copies the whole matrix; 6 lies between and leaves room for noise.
    EXPECT_LE(large, 6.0 * small) << "10000: " << small << " s, 40000: " << large << " s";
}

}  // namespace
