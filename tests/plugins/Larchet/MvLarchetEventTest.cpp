// Chart measurements driven by the SDK's events: capture, job and barcode checks, patch
// recognition with its second pass and its failures, the device states the host polls.
#include <thread>

#include "MvLarchetFixture.h"

namespace {

// A freeform 2 x 3 chart of six announced patches on an open device.
class MvLarchetEventTest : public MvLarchetTest {
protected:
    // Opens the device, describes the chart and announces the patches, then empties both logs so
    // that a test sees only what its events cause. Tests that need a fresh simulator call
    // MvSimKit::Reset before this, and queue scripts and failures after it.
    void StartChart(int patches = 6)
    {
        MakeOpen();
        SetupGrid(2, 3, true);
        Announce(patches);
        MvSimKit::ClearCalls();
        mHost.ClearLog();
    }
    // Answers whether the plug-in takes a measurement to be running. It empties the SDK call log,
    // so calls have to be checked or copied before it is used.
    bool Busy()
    {
        // A cancel stops the instrument only while a measurement is running; the probe
        // leaves the busy mark and the device state as they were (the data it clears).
        const std::string state = Info("DeviceState");
        MvSimKit::ClearCalls();
        Info("Cancel");
        const bool busy = MvSimKit::CountCalls("FD9_StopMeasurement") == 1;
        if (busy)
            Info("DeviceState", "1");  // sets the mark again
        // Restored last, because both the cancel and the setting of the mark change the device
        // state.
        Info("DeviceState", state.c_str());
        MvSimKit::ClearCalls();
        return busy;
    }
};

// Delivers a whole measurement one event at a time and checks state, event code and patch count
// after each. The test posts only events 2 and 3; the simulated instrument adds the others in
// answer to the plug-in's calls.
TEST_F(MvLarchetEventTest, CleanMeasurementStepByStep)
{
    StartChart();
    // One recognition pass with no reliability bit set and one area of 2 rows, 3 columns and 6
    // patches, which is just what was announced. Nothing calls for a second pass.
    MvSimFd9::ScriptRecognition({{0, MvSimFd9::MakeResult({{2, 3, 6}})}});
    MvSimFd9::Post(2);
    MvSimFd9::Post(3);
    // Each event and the device state after it; events 4 to 9 are the instrument's own.
    const std::pair<int, const char*> steps[] = {{2, "2"}, {3, "3"},  {4, "10"}, {5, "5"},
                                                 {6, "5"}, {7, "5"},  {8, "5"},  {11, "7"}, {9, "8"}};
    for (const auto& [event, state] : steps) {
        SCOPED_TRACE(event);
        ASSERT_FALSE(MvSimFd9::Pending().empty());
        EXPECT_EQ(MvSimFd9::Pending().front().code, event);
        // Pump(1) hands over a single event, so the state read next belongs to that event and not
        // to a later one.
        EXPECT_EQ(MvSimFd9::Pump(1), 1);
        EXPECT_EQ(Info("DeviceState"), state);
        EXPECT_EQ(Info("LastEventCode"), std::to_string(event));
        const bool counted = event == 8 || event == 11;
        EXPECT_EQ(Info("LastPatch"), counted ? "6;6;" : "");  // count; target; the spot vector (empty)
    }
    EXPECT_TRUE(MvSimFd9::Pending().empty());
    const std::vector<std::string> steps2 = {"FD9_StartCapture()", "FD9_GetCaptureResult(1, 0, null)",
                                             "FD9_StartPatchRecognition(0, null, 6, 0, 0)",
                                             "FD9_GetPatchRecognitionResult2()", "FD9_GetMeasurePoint(6)",
                                             "FD9_StartMeasurement2(1, 1)"};
    const std::vector<std::string> calls = MvSimKit::CallTexts();
    // Guards the range below: with fewer calls than expected, the end iterator would lie behind
    // the end of the list.
    ASSERT_GE(calls.size(), steps2.size());
    // Only the start of the list is compared, since more calls follow once the measurement runs.
    // The last call is checked on its own.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(steps2.size())), steps2);
    EXPECT_EQ(calls.back(), "FD9_ExitMeasurement(0, 0)");
    EXPECT_TRUE(mHost.HasLogLine("Capture..."));
    EXPECT_TRUE(mHost.HasLogLine("Start patch recognition..."));
    EXPECT_TRUE(mHost.HasLogLine("Measurement start (use result of autorecog)..."));
    EXPECT_TRUE(mHost.HasLogLine("Save measurement data."));
    // The calls were copied before this, as the probe empties the log. The data of a finished
    // measurement stays readable after the busy mark is gone.
    EXPECT_FALSE(Busy());
    EXPECT_EQ(ReadAll().size(), 6u);
}

TEST_F(MvLarchetEventTest, JobCaptures)
{
    struct Case {
        uint32_t job;
        bool found;
    };
    for (const Case& c : {Case{7, true}, Case{8, false}}) {
        SCOPED_TRACE(c.job);
        MvSimKit::Reset();
        StartChart();
        MvSimFd9::SetJobs({{3, "Other"}, {7, "Chart A"}});
        MvSimFd9::Post(1);  // the job list is read on standby
        MvSimKit::SetInt("FD9/CaptureJob", int(c.job));
        // With automatic events off, the simulator adds none of its own, and the events posted
        // here are all the plug-in gets.
        MvSimKit::SetInt("FD9/AutoEvents", 0);
        MvSimFd9::Post(3);
        MvSimFd9::Post(5, c.job, 1);
        MvSimFd9::Pump();
        // Job 7 is in the list read on standby, so its chart is known and recognition starts. Job
        // 8 is not, the barcode check finds nothing either, and the measurement ends.
        if (c.found) {
            EXPECT_TRUE(mHost.HasLogLine("\t- Job name: Chart A"));
            EXPECT_TRUE(mHost.HasLogLine("Chart coordinate data found. (Job measurement)"));
            EXPECT_EQ(MvSimKit::CountCalls("FD9_StartPatchRecognition"), 1);
            EXPECT_EQ(Info("DeviceState"), "5");
            // Recognition was started but its result event never comes, so the measurement is
            // still running.
            EXPECT_TRUE(Busy());
        } else {
            EXPECT_TRUE(mHost.HasLogLine("- ERROR (-1): Chart coordinate data not found. (Job measurement)"));
            EXPECT_TRUE(mHost.HasLogLine("- ERROR (-1): Barcode data not found."));
            EXPECT_TRUE(mHost.HasLogLine("ERROR: Chart capturing completion, JobID: 8, Page: 1, Counts: 0"));
            EXPECT_EQ(MvSimKit::CountCalls("FD9_StartPatchRecognition"), 0);
            EXPECT_EQ(Info("DeviceState"), "11");
            EXPECT_EQ(Info("LastError"), "Barcode data not found.");
            EXPECT_FALSE(Busy());
        }
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvLarchetEventTest, BarcodeCaptureEndsWithAWarningAndKeepsTheBusyMark)
{
    StartChart();
    FD9_CaptureData capture{};
    std::memcpy(capture.deviceName, "FD9 ", 4);
    std::memcpy(capture.vendorId, "KMSE", 4);
    std::strcpy(capture.jobName, "QR job");
    capture.sheets = 2;
    capture.currentSheet = 1;
    capture.areaCount = 1;
    // Row, column and patch count in this order, while the log line names the column first.
    capture.areas[0] = FD9_AreaLayout{4, 5, 20};
    capture.measCondition = 0x1a;
    std::strcpy(capture.uniqueData, "unique");
    MvSimFd9::SetCapture(capture);
    MvSimKit::SetInt("FD9/CaptureKind", 0);
    FeedChart();
    EXPECT_TRUE(mHost.HasLogLine("- Barcode data found."));
    EXPECT_TRUE(mHost.HasLogLine("\t- DeviceName\t\t: FD9 "));
    EXPECT_TRUE(mHost.HasLogLine("\t- VendorID\t\t\t: KMSE"));
    EXPECT_TRUE(mHost.HasLogLine("\t- JobName\t\t\t: QR job"));
    EXPECT_TRUE(mHost.HasLogLine("\t- AreaLayout[0]\t: Column=  5, Row=  4, PatchCount=  20"));
    EXPECT_TRUE(mHost.HasLogLine("\t- AreaLayout[49]\t: Column=  0, Row=  0, PatchCount=   0"));
    // The log lists all 50 places of the layout table, although areaCount is 1; the unused ones
    // show zeros.
    EXPECT_EQ(mHost.CountLogLines("\t- AreaLayout["), 50);
    EXPECT_TRUE(mHost.HasLogLine("\t- MeasCondition\t: 1A"));
    EXPECT_TRUE(mHost.HasLogLine("\t- UniqueData\t\t: unique"));
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (-2): Chart coordinate data not found. (QRcode measurement)"));
    EXPECT_TRUE(mHost.HasLogLine("WARNING: Chart capturing completion, JobID: 0, Page: 1, Counts: 0"));
    EXPECT_EQ(MvSimKit::CountCalls("FD9_StartPatchRecognition"), 0);
    EXPECT_EQ(Info("DeviceState"), "11");
    EXPECT_EQ(Info("LastError"), "Barcode data not found.");
    // The state is 11 and an error text is set, as for a missing job, but this end is logged as a
    // warning with code -2 and leaves the busy mark. The job case is logged as an error and clears
    // it.
    EXPECT_TRUE(Busy());
}

TEST_F(MvLarchetEventTest, WarningsLeadToASecondPassMatchedAgainstTheSelectedArea)
{
    struct Case {
        uint32_t secondReliability;
        const char* startLine;
    };
    for (const Case& c : {Case{1u << 1, "Measurement start (RECOG_COMBINE, use result of matching)..."},
                          Case{0, "Measurement start (use result of autorecog)..."}}) {
        SCOPED_TRACE(c.secondReliability);
        MvSimKit::Reset();
        StartChart();
        // The chart has 2 rows and 3 columns, so the second area is the one selected. Placing it
        // at index 1 shows that its data really moves to the front of the definition for the next
        // pass.
        const FD9_ChartDefinition first = MvSimFd9::MakeResult({{1, 1, 1}, {2, 3, 6}});
        MvSimFd9::ScriptRecognition({{1u << 0, first}, {c.secondReliability, MvSimFd9::MakeResult({{2, 3, 6}})}});
        FeedChart();
        EXPECT_TRUE(mHost.HasLogLine(
            "- ERROR (-2): Maximum deviation in a patch interval (horizontal direction) is big."));
        const std::vector<MvSimFd9::Received> passes = MvSimFd9::Recognitions();
        ASSERT_EQ(passes.size(), 2u);
        // Mode 0 recognises the patches without a definition. Mode 4 matches them against the
        // definition built from the first result.
        EXPECT_EQ(passes[0].mode, 0);
        EXPECT_EQ(passes[1].mode, 4);
        ASSERT_TRUE(passes[1].hasDefinition);
        const std::vector<uint8_t>& d = passes[1].definition;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&first);
        // Sizes are in hundredths of a millimetre: 21000 is the 210.0 read back from the chart
        // settings below. The count of areas follows at 8 and the count of patches at 12.
        EXPECT_EQ(Int32At(d, 0), 21000);
        EXPECT_EQ(Int32At(d, 4), 29700);
        EXPECT_EQ(Int32At(d, 8), 1);
        EXPECT_EQ(Int32At(d, 12), 6);
        // Area records take 12 bytes from offset 16, so bytes 28 to 40 of the first result are
        // area 1, now in place 0.
        EXPECT_EQ(std::vector<uint8_t>(d.begin() + 16, d.begin() + 28), std::vector<uint8_t>(bytes + 28, bytes + 40));
        EXPECT_EQ(Int32At(d, 28), 0);  // area 1 of the definition stays empty
        // The second table starts at 616 with 24 bytes for each area, so area 1 lies at 640 in the
        // source and goes to 616. From 1816 on the two blocks are equal.
        EXPECT_EQ(std::vector<uint8_t>(d.begin() + 616, d.begin() + 640),
                  std::vector<uint8_t>(bytes + 640, bytes + 664));
        EXPECT_EQ(std::vector<uint8_t>(d.begin() + 1816, d.end()), std::vector<uint8_t>(bytes + 1816, bytes + 3448));
        // The second pass decides the kind of start: a remaining warning leads to the combined
        // start, a clean result to the plain one. In both cases the measurement is started only
        // once.
        EXPECT_TRUE(mHost.HasLogLine(c.startLine));
        EXPECT_EQ(MvSimKit::CountCalls("FD9_StartMeasurement2"), 1);
        EXPECT_EQ(Info("DeviceState"), "8");
        // The chart settings took the selected area's sizes.
        MvDataBase setup;
        setup.Parse(MvString(Info("ChartSetup", nullptr, 4096).c_str()));
        EXPECT_DOUBLE_EQ(setup.GetDouble("ChartWidth", -1), 210.0);
        EXPECT_DOUBLE_EQ(setup.GetDouble("ChartHeight", -1), 297.0);
        EXPECT_DOUBLE_EQ(setup.GetDouble("PatchWidth", -1), 6.01);
        EXPECT_DOUBLE_EQ(setup.GetDouble("PatchHeight", -1), 5.01);
        mHost.Destroy(mDevice);
    }
}

// With a chart definition of the plug-in's own the first pass already matched: warnings
// start the measurement on that result, and the definition is used up.
TEST_F(MvLarchetEventTest, WarningsOnADefinedChartStartTheMeasurement)
{
    // StartChart can't be used, as it sets up a freeform chart; the false below asks for one with
    // a definition. That is why the first and only pass already runs in mode 4.
    MakeOpen();
    SetupGrid(2, 3, false);
    Announce(6);
    MvSimFd9::ScriptRecognition({{1u << 9, MvSimFd9::MakeResult({{2, 3, 6}})}});
    FeedChart();
    const std::vector<MvSimFd9::Received> passes = MvSimFd9::Recognitions();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].mode, 4);
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (-2): White row or column outside the area was eliminated."));
    EXPECT_TRUE(mHost.HasLogLine("Measurement start (RECOG_COMBINE, use result of matching)..."));
    EXPECT_EQ(Info("DeviceState"), "8");
}

TEST_F(MvLarchetEventTest, FailedRecognitionEndsTheMeasurement)
{
    struct Case {
        const char* name;
        // One bit for each finding. The first row sets an error bit, 14, and a warning bit, 0: the
        // error ends the measurement, but both texts appear in "LastError", the lower bit first.
        uint32_t reliability;
        // An area must match in rows, columns and patch count. {2, 3, 5} has the right shape but
        // one patch too few, while {3, 2, 6} and {2, 4, 6} have the count but not the shape.
        std::vector<FD9_AreaLayout> areas;
        int resultCode;  // of FD9_GetPatchRecognitionResult2
        const char* lastError;
    };
    const Case cases[] = {
        {"error bit", (1u << 14) | (1u << 0), {{2, 3, 6}}, 0,
         "Maximum deviation in a patch interval (horizontal direction) is big.\nA position adjustment of definition "
         "data and an image is failed (It's judged by color information.)"},
        {"patch count", 0, {{2, 3, 5}}, 0, "Patch count does not match!"},
        {"no area of the chart's rows and columns", 0, {{3, 2, 6}, {2, 4, 6}}, 0, "No valid area found!"},
        {"no result", 0, {{2, 3, 6}}, 1111, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvSimKit::Reset();
        StartChart();
        if (c.resultCode)
            MvSimKit::FailNext("FD9_GetPatchRecognitionResult2", 1, c.resultCode);
        MvSimFd9::ScriptRecognition({{c.reliability, MvSimFd9::MakeResult(c.areas)}});
        FeedChart();
        EXPECT_EQ(Info("DeviceState"), "11");
        EXPECT_EQ(Info("LastError"), c.lastError);
        EXPECT_EQ(Info("LastError"), "");  // answered once
        // At least one stop is asked for, not an exact number. What matters is that the instrument
        // does not go on and that no measurement start follows.
        EXPECT_GE(MvSimKit::CountCalls("FD9_StopMeasurement"), 1);
        EXPECT_EQ(MvSimKit::CountCalls("FD9_StartMeasurement2"), 0);
        EXPECT_TRUE(mHost.HasLogLine("- ERROR (-1): ProcessPatchRecognition()"));
        EXPECT_TRUE(mHost.HasLogLine("ERROR: Patch recognition completion, JobID: 0, Page: 0, Counts: 0"));
        EXPECT_FALSE(Busy());
        mHost.Destroy(mDevice);
    }
}

// Refuses one by one the calls the plug-in makes from its event handler. Each part ends in state
// 11, and the log line names the event during which the call failed. Reset between the parts
// removes scripts and failures left over.
TEST_F(MvLarchetEventTest, FailedStartsStopTheInstrument)
{
    // The measurement start after a clean recognition.
    StartChart();
    // A clean recognition, so that the plug-in gets as far as starting the measurement and the
    // refusal falls there.
    MvSimFd9::ScriptRecognition({{0, MvSimFd9::MakeResult({{2, 3, 6}})}});
    MvSimKit::FailNext("FD9_StartMeasurement2", 1, 1104);
    FeedChart();
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1104): Couldn't use with the current SDK status. - FD9_StartMeasurement2()"));
    EXPECT_TRUE(mHost.HasLogLine("ERROR: Patch recognition completion, JobID: 0, Page: 0, Counts: 0"));
    EXPECT_EQ(MvSimKit::CountCalls("FD9_StopMeasurement"), 1);
    EXPECT_EQ(Info("DeviceState"), "11");
    EXPECT_FALSE(Busy());

    // The capture.
    MvSimKit::Reset();
    StartChart();
    MvSimKit::FailNext("FD9_StartCapture", 1, 1101);
    FeedChart();
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1101): Busy (being processed)."));
    EXPECT_TRUE(mHost.HasLogLine("ERROR: Chart feeding completion, JobID: 0, Page: 0, Counts: 0"));
    EXPECT_EQ(MvSimKit::CountCalls("FD9_StopMeasurement"), 1);
    EXPECT_EQ(Info("DeviceState"), "11");

    // Reading the capture.
    MvSimKit::Reset();
    StartChart();
    MvSimKit::FailNext("FD9_GetCaptureResult", 1, 1111);
    FeedChart();
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1111): Couldn't get measurement result. - Barcode data not found."));
    EXPECT_EQ(MvSimKit::CountCalls("FD9_StopMeasurement"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("FD9_StartPatchRecognition"), 0);
    EXPECT_EQ(Info("DeviceState"), "11");

    // The recognition.
    MvSimKit::Reset();
    StartChart();
    MvSimKit::FailNext("FD9_StartPatchRecognition", 1, 1008);
    FeedChart();
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1008): Patch recognition failure in the clip region. - FD9_StartPatchRecognition()"));
    EXPECT_EQ(Info("DeviceState"), "11");
}

TEST_F(MvLarchetEventTest, SingleEvents)
{
    StartChart();
    MvSimKit::SetInt("FD9/AutoEvents", 0);
    // Posts one event for job 0, page 1 and delivers it before returning, so the state can be
    // checked directly after each call.
    auto send = [](int event, uint32_t count = 0) {
        MvSimFd9::Post(event, 0, 1, count);
        MvSimFd9::Pump();
    };
    // State 4 is set by hand. Event 6 must leave it alone, while its code still becomes the last
    // event.
    Info("DeviceState", "4");
    send(6);
    EXPECT_EQ(Info("DeviceState"), "4");
    EXPECT_EQ(Info("LastEventCode"), "6");
    send(8, 17);
    // The count is passed on as the event gives it: 17 is not cut down to the 6 announced patches.
    EXPECT_EQ(Info("LastPatch"), "17;6;");
    send(6);
    EXPECT_EQ(Info("LastPatch"), "");  // any other event resets the count
    send(11, 3);
    EXPECT_EQ(Info("DeviceState"), "7");
    EXPECT_EQ(Info("LastPatch"), "3;6;");
    // An open cover and a jam are only warnings: the state stays at 7 and the measurement goes on,
    // although their texts begin with "ERROR".
    for (int event : {101, 102}) {
        mHost.ClearLog();
        send(event, 2);
        EXPECT_EQ(Info("DeviceState"), "7");
        EXPECT_TRUE(mHost.HasLogLine("WARNING: " + std::string(event == 101 ? "ERROR: Cover open" : "ERROR: JAM") +
                                     ", JobID: 0, Page: 1, Counts: 2"));
        EXPECT_TRUE(Busy());
    }
    MvSimKit::ClearCalls();
    // This event ends the measurement: the instrument leaves it, the collected patches are dropped
    // and the busy mark is cleared. The log line says "ERROR" twice, once from the plug-in and
    // once from the event's own text.
    send(205);
    EXPECT_EQ(CallsOf("FD9_ExitMeasurement"), std::vector<std::string>{"FD9_ExitMeasurement(0, 0)"});
    EXPECT_EQ(Info("DeviceState"), "11");
    EXPECT_EQ(Info("LastError"), "ERROR: Chart is too long");
    EXPECT_TRUE(mHost.HasLogLine("ERROR: ERROR: Chart is too long, JobID: 0, Page: 1, Counts: 0"));
    EXPECT_FALSE(Busy());
    EXPECT_EQ(Info("PatchColor", "0"), "-1;-1;");  // the collected data is gone
    // The same event gave state 7 above, while the measurement was running. After the end it gives
    // 9.
    send(11, 4);
    EXPECT_EQ(Info("DeviceState"), "9");  // no measurement running
    send(0);
    EXPECT_EQ(Info("DeviceState"), "10");
    EXPECT_EQ(MvSimKit::CountCalls("FD9_GetJobList"), 1);
}

// The SDK delivers its events on a thread of its own while the host polls the state, as
// the instrument does.
TEST_F(MvLarchetEventTest, EventsOnTheSdkThreadWhileTheHostPolls)
{
    StartChart(24);
    MvSimFd9::ScriptRecognition({{0, MvSimFd9::MakeResult({{2, 3, 24}})}});
    Setup({{"Rows", "2"}, {"Cols", "3"}, {"MaxRows", "2"}, {"Page", "0"}});
    MvSimFd9::Post(2);
    MvSimFd9::Post(3);
    // Pump delivers events until the queue is empty, including those the plug-in's own calls add,
    // so the handler runs on this thread while the main thread reads the same data.
    std::thread sdk([] { MvSimFd9::Pump(); });
    std::string state;
    // The polls are limited so that the test ends even if neither the finished state, "8", nor the
    // failed one, "11", is ever reached.
    for (int polls = 0; polls < 100000 && state != "8" && state != "11"; ++polls) {
        state = Info("DeviceState");
        Info("LastPatch");
        Info("PatchColor");
    }
    // Joined before the final checks, because the loop may stop at its limit or see "8" before the
    // last handler has returned.
    sdk.join();
    EXPECT_EQ(Info("DeviceState"), "8");
    EXPECT_EQ(ReadAll().size(), 24u);
}

}  // namespace
