// The SpectroDens conversation request by request.
#include <algorithm>
#include <string>
#include <vector>

#include "MvDevices/MvNetraline/MvTechkonSpectroDensDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvNetralineFixture.h"
#include "MvSystem/MvSleepRecord.h"
#include "MvSystem/MvSystem.h"

namespace {

using P = MvTechkonPeer;

// Open sends five requests in a fixed order. The whole list is compared, so an extra, missing or
// reordered request fails the test.
TEST_F(MvNetralineTest, SpectroDensOpenConnectsAndReadsHardwareEditionAndSerial)
{
    MvScriptSpectroDens(mPeer);
    Make(kSpectroDens)->Open();
    ExpectConversation({
        "Init|Init|MvNetraline-Plugin",
        "Connect|Connect|SpectroDens",
        "GetProperty|HardwareVersion|",
        "GetProperty|DeviceType|",
        "GetProperty|SerialNumber|",
    });
    // Asked after the conversation check, so a request this query might send cannot disturb the
    // list above.
    EXPECT_EQ(Info("SerialNumber"), "SD-104711");
}

// With no connection event, Open has to give up right after Connect: the list ends there and none
// of the property queries follow.
TEST_F(MvNetralineTest, SpectroDensWithoutConnectionEventIsNotFound)
{
    MvScriptSpectroDens(mPeer, MvSpectroDensScript{.connects = false});
    // The device is made outside Catch, so the error caught below can come only from Open.
    Make(kSpectroDens);
    const Caught caught = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(caught.code, MvErr::MeasDeviceNotFound);
    EXPECT_EQ(caught.file, kErrorFile);
    ExpectConversation({"Init|Init|MvNetraline-Plugin", "Connect|Connect|SpectroDens"});
}

// The hardware version is compared as a number against a threshold: 2 still gives class 1 with M0
// alone, while 3 gives class 2 with M0 to M3. The value 12 guards against reading only the first
// digit or comparing text, either of which would place it below 3.
TEST_F(MvNetralineTest, SpectroDensHardwareVersionChoosesTheConditions)
{
    struct Case {
        const char* version;
        const char* names;
        const char* deviceVersion;
    };
    const Case cases[] = {{"1", "M0", "1"}, {"2", "M0", "1"}, {"3", "M0\tM1\tM2\tM3", "2"}, {"12", "M0\tM1\tM2\tM3", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        OpenSpectroDens(MvSpectroDensScript{.hardwareVersion = c.version});
        EXPECT_EQ(Info("GetMeasurementConditionNames"), c.names);
        EXPECT_EQ(Info("GetDeviceVersion"), c.deviceVersion);
        // Answers 1 on class 1 as well, where M0 is the only condition.
        EXPECT_EQ(Info("SupportsMeasurementConditions"), "1");
        // The fixture keeps a single device pointer, so each round gives its device back before
        // the next one is opened on the same peer.
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvNetralineTest, SpectroDensModeIsSentWhileConnected)
{
    MvScriptSpectroDens(mPeer);
    Make(kSpectroDens)->SetMode(kMvModeReflectanceScan);  // before Open: stored, nothing sent
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    EXPECT_EQ(mPeer.Connections(), 0);
    mDevice->Open();
    // Drops the opening requests, so the list below holds only what the two SetMode calls send.
    Forget();
    mDevice->SetMode(kMvModeReflectance);
    mDevice->SetMode(kMvModeReflectanceScan);
    ExpectConversation({"SetProperty|MeasurementMode|Remission", "SetProperty|MeasurementMode|Scan"});
    // An unsupported mode raises an error but still replaces the stored one, so it is the later
    // Measure that refuses to run.
    EXPECT_EQ(Catch([&] { mDevice->SetMode(kMvModeEmission); }).code, MvErr::ArgErr);
    EXPECT_EQ(mDevice->GetMode(), kMvModeEmission);  // stored nevertheless
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::IllegalMeasureMode);
}

// Each condition implies a filter state and an illuminant: M0 wants the filter off and A, M1 and
// M2 want it off and D50, M3 wants it on and D50. Filter and illuminant go out only where the last
// reported value differs. The condition itself is sent on class 2 even if nothing else changes,
// and left out on class 1.
TEST_F(MvNetralineTest, SpectroDensConditionsSendOnlyWhatDiffers)
{
    struct Case {
        const char* what;
        MvSpectroDensScript script;
        const char* condition;
        std::vector<std::string> requests;
    };
    // The lower-case "off" and "on" show that the reported filter state is compared without regard
    // to case: "off" under M1 causes no filter request, and "on" under M0 causes one.
    const Case cases[] = {
        {"M3 on class 2, filter off, D65", {.polarizationFilter = "OFF", .illuminant = "D65"}, "3",
            {"SetProperty|MeasurementCondition|M3", "SetProperty|PolarizationFilter|ON", "SetProperty|Illuminant|D50"}},
        {"M0 on class 2, filter on, D50", {.polarizationFilter = "ON", .illuminant = "D50"}, "0",
            {"SetProperty|MeasurementCondition|M0", "SetProperty|PolarizationFilter|OFF", "SetProperty|Illuminant|A"}},
        {"M1 on class 2, filter off, A", {.polarizationFilter = "off", .illuminant = "A"}, "1",
            {"SetProperty|MeasurementCondition|M1", "SetProperty|Illuminant|D50"}},
        {"M2 on class 2, nothing differs", {.polarizationFilter = "OFF", .illuminant = "D50"}, "2",
            {"SetProperty|MeasurementCondition|M2"}},
        {"M0 on class 1, filter on, D50", {.hardwareVersion = "2", .polarizationFilter = "on", .illuminant = "D50"},
            "0", {"SetProperty|PolarizationFilter|OFF", "SetProperty|Illuminant|A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSpectroDens(c.script);
        // The state as last reported: read once through the host's queries.
        Info("GetFilter");
        Info("GetIlluminant");
        // The two queries above sent requests of their own, which must not count towards the
        // condition change.
        Forget();
        Info("SetMeasurementCondition", c.condition);
        ExpectConversation(c.requests);
        EXPECT_EQ(Info("GetMeasurementCondition"), c.condition);
        mHost.Destroy(mDevice);
    }
}

// Leaves out the GetFilter and GetIlluminant calls made in the test above, so the condition change
// works from the values the device starts with instead of reported ones.
TEST_F(MvNetralineTest, SpectroDensBeforeAnyReplyTheFilterIsAutoAndNotOn)
{
    OpenSpectroDens();
    // AUTO does not read as on: the filter is switched on; the illuminant starts as D50.
    Info("SetMeasurementCondition", "3");
    ExpectConversation({"SetProperty|MeasurementCondition|M3", "SetProperty|PolarizationFilter|ON"});
}

// The spellings 1, true and on switch the filter on, and other text, even "maybe", switches it
// off. Missing data is an error rather than off.
TEST_F(MvNetralineTest, SpectroDensFilterIsSentAsGiven)
{
    OpenSpectroDens();
    const std::pair<const char*, const char*> cases[] = {
        {"1", "ON"}, {"true", "ON"}, {"ON", "ON"}, {"on", "ON"}, {"OFF", "OFF"}, {"off", "OFF"}, {"0", "OFF"},
        {"false", "OFF"}, {"maybe", "OFF"},
    };
    std::vector<std::string> expected;
    for (const auto& [given, sent] : cases) {
        Info("SetFilter", given);
        expected.push_back(std::string("SetProperty|PolarizationFilter|") + sent);
    }
    ExpectConversation(expected);
    EXPECT_EQ(Catch([&] { Info("SetFilter"); }).code, MvErr::ArgErr);
}

TEST_F(MvNetralineTest, SpectroDensPropertyQueriesAnswerTheReportedValues)
{
    // The mixed-case values show how replies are turned into answers: "On" becomes 1 and "Paper"
    // becomes PAPER. In the other direction "Absolute" goes out with its case unchanged.
    OpenSpectroDens(MvSpectroDensScript{.polarizationFilter = "On", .whiteReference = "Paper"});
    EXPECT_EQ(Info("GetFilter"), "1");
    EXPECT_EQ(Info("GetWhiteReference"), "PAPER");
    EXPECT_EQ(Info("GetIlluminant"), "D65");
    EXPECT_EQ(Info("GetObserver"), "O2");
    ExpectConversation({"GetProperty|PolarizationFilter|", "GetProperty|WhiteReference|", "GetProperty|Illuminant|",
        "GetProperty|Observer|"});
    Info("SetWhiteReference", "Absolute");
    Info("SetObserver", "O10");
    // Indexes 0 to 3 are the four queries checked above, so the two settings are at 4 and 5.
    EXPECT_EQ(Conversation(6).at(4), "SetProperty|WhiteReference|Absolute");
    EXPECT_EQ(Conversation(6).at(5), "SetProperty|Observer|O10");
    // A buffer needs room for the terminating zero too: "1" takes 2 bytes and "PAPER" takes 6, so
    // lengths 1 and 5 are each one short.
    EXPECT_EQ(Catch([&] { Info("GetFilter", nullptr, 1); }).code, MvErr::BufferTooSmall);
    EXPECT_EQ(Catch([&] { Info("GetWhiteReference", nullptr, 5); }).code, MvErr::BufferTooSmall);
    EXPECT_EQ(Catch([&] { Info("SetWhiteReference"); }).code, MvErr::ArgErr);
    // Calls the device directly to pass a null output pointer along with a length of 8, which must
    // be refused as a bad argument.
    EXPECT_EQ(Catch([&] { mDevice->GetInfo("GetFilter", nullptr, nullptr, 8); }).code, MvErr::ArgErr);
}

TEST_F(MvNetralineTest, SpectroDensWhiteCalibrationSucceedsOrFailsByTheEvent)
{
    OpenSpectroDens();
    mDevice->WhiteCalibration();
    // The white reference is set to absolute before the calibration is started.
    ExpectConversation({"SetProperty|WhiteReference|ABSOLUTE", "SendMessage|StartCalibration|"});
    mHost.Destroy(mDevice);
    // Only the calibration reply differs in this second script, so the error below comes from the
    // event and not from the request.
    OpenSpectroDens(MvSpectroDensScript{.calibrationFails = true});
    const Caught caught = Catch([&] { mDevice->WhiteCalibration(); });
    EXPECT_EQ(caught.code, MvErr::CalibrationFailed);
    EXPECT_EQ(caught.file, kErrorFile);
    // A calibration error that arrives as an event later fails the Measure that reads it.
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "CalibrationError") +
                  P::Message("SendMessage", "Measurement", "Sample")),
        "1");
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::CalibrationFailed);
    // The failed events are gone: the next Measure does not raise them again.
    mDevice->Measure(MvVector());
}

// Only the measurement event makes Button answer 1. The other events are still taken in, and the
// single GetValues request shows that Measure fetches nothing for them.
TEST_F(MvNetralineTest, SpectroDensButtonAnswersOnlyMeasurementEvents)
{
    OpenSpectroDens();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "ConnectionState", "TRUE")), "0");
    EXPECT_EQ(PushAndPoll(P::Message("GetProperty", "Illuminant", "D50")), "0");
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "CalibrationPaper")), "0");
    EXPECT_EQ(PushAndPoll(P::Message("Init", "measurement", "Sample")), "1");  // any event type, any case
    mDevice->Measure(MvVector());
    ExpectConversation({"GetValues|SampleRemission|"});
}

// The name of the value request is built from the data of the event: Sample leads to
// SampleRemission and ScanSample to ScanSampleRemission. Lower-case "sample" is accepted as well.
TEST_F(MvNetralineTest, SpectroDensMeasureFetchesTheValuesOfTheEvent)
{
    OpenSpectroDens();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "sample")), "1");
    mDevice->Measure(MvVector());
    ExpectPatch(Read(), 0);
    mDevice->SetMode(kMvModeReflectanceScan);
    // Clears the first fetch and the mode request, leaving only the scan fetch to compare.
    Forget();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "ScanSample")), "1");
    mDevice->Measure(MvVector());
    ExpectConversation({"GetValues|ScanSampleRemission|"});
    EXPECT_EQ(ReadAll().size(), 3u);
    // A reference reading has no value layout here: error 10.
    Forget();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Reference")), "1");
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::WrongDataType);
    // The values were requested before the error was raised, so the failure lies in reading the
    // reply and not in recognising the event.
    ExpectConversation({"GetValues|ReferenceRemission|"});
    // An event with other data fetches nothing.
    Forget();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Density")), "1");
    mDevice->Measure(MvVector());
    EXPECT_TRUE(mPeer.Requests().empty());
}

// Button only collects events, and Measure acts on them. The device therefore counts as connected
// until Measure has run, after which setting a mode or condition and closing send nothing.
TEST_F(MvNetralineTest, SpectroDensConnectionLostStopsModeAndDisconnect)
{
    OpenSpectroDens();
    EXPECT_EQ(PushAndPoll(P::Message("SendMessage", "ConnectionState", "FALSE")), "0");
    mDevice->SetMode(kMvModeReflectance);  // collected, not yet dispatched: still connected
    EXPECT_EQ(Conversation(1).size(), 1u);
    mDevice->Measure(MvVector());  // dispatches the connection event
    Forget();
    mDevice->SetMode(kMvModeReflectanceScan);
    Info("SetMeasurementCondition", "1");
    mDevice->Close();
    EXPECT_TRUE(mPeer.Requests().empty());
}

// A whole SpectroDens session: open, a condition, calibration, ten spots, close.
class MvNetralineSessionTest : public MvNetralineTest {
protected:
    // Takes the device as an argument so that the same steps can run on the plug-in's device and
    // on one created in this process.
    void RunSession(MvMeasDevice* device)
    {
        MvScriptSpectroDens(mPeer, MvSpectroDensScript{.polarizationFilter = "ON", .illuminant = "D65"});
        // Empties the record so that Init is request 0, which the indexes in the session tests
        // rely on.
        Forget();
        // Info, PushAndPoll and Read work on mDevice, so it must point to the device under test.
        mDevice = device;
        device->Open();                            // Init 500, Connect 1500, three queries 1500
        device->SetMode(kMvModeReflectance);       // 1500
        EXPECT_EQ(Info("GetFilter"), "1");         // 1500
        EXPECT_EQ(Info("GetIlluminant"), "D65");   // 500
        // The script reports the filter on and D65, while M1 wants it off and D50, so all three
        // requests go out.
        Info("SetMeasurementCondition", "1");      // condition, filter, illuminant: 4500
        device->WhiteCalibration();                // 500 + 5000 + 1500 settling
        for (int i = 0; i < 10; ++i) {             // 10 x 500
            // A failed ASSERT leaves only RunSession, not the test that called it, so the caller
            // still runs its own checks.
            ASSERT_EQ(PushAndPoll(P::Message("SendMessage", "Measurement", "Sample")), "1");
            device->Measure(MvVector());
            ExpectPatch(Read(), 0);
        }
        device->Close();                           // 1500
    }
    // The fixed waits of the session above, in nominal milliseconds.
    static constexpr int64_t kSessionWaitMs = 3500 + 1500 + 1500 + 500 + 4500 + 7000 + 5000 + 1500;
};

TEST_F(MvNetralineSessionTest, SpectroDensSessionEndToEnd)
{
    RunSession(Make(kSpectroDens));
    // The 24 requests are 5 for opening, 1 mode, 2 queries, 3 for the condition, 2 for
    // calibration, 10 value fetches and 1 disconnect.
    const std::vector<std::string> all = Conversation(24);
    ASSERT_EQ(all.size(), 24u);
    EXPECT_EQ(all[5], "SetProperty|MeasurementMode|Remission");
    EXPECT_EQ(all[8], "SetProperty|MeasurementCondition|M1");
    EXPECT_EQ(all[9], "SetProperty|PolarizationFilter|OFF");
    EXPECT_EQ(all[10], "SetProperty|Illuminant|D50");
    EXPECT_EQ(all[11], "SetProperty|WhiteReference|ABSOLUTE");
    EXPECT_EQ(all[12], "SendMessage|StartCalibration|");
    EXPECT_EQ(std::count(all.begin(), all.end(), "GetValues|SampleRemission|"), 10);
    EXPECT_EQ(all.back(), "Disconnect||");
}

// Counted, not timed. The plug-in's sleeps are in its own copy of the platform layer, out
// of this process's reach, so the same device class runs here, on this copy, which reads
// the scale from the same variable: the session asks for its fixed waits in full, and
// the system for a hundredth of them.
TEST_F(MvNetralineSessionTest, SpectroDensSessionWaitsRunOnTheTimeScale)
{
    // The expected scaled time below is worked out from this scale, so a different one would make
    // the comparison meaningless.
    ASSERT_EQ(GetTimeScale(), MvPluginHarness::kTestTimeScale);
    MvMeasDevice* device = CreateTechkonSpectroDensDevice(nullptr);
    ASSERT_NE(device, nullptr);
    // Reset after creation and read before destruction, so the record covers the session alone.
    ResetSleepRecord();
    RunSession(device);
    const MvSleepRecord asked = GetSleepRecord();
    MvDestroyMeasDevice(device);
    // The device is gone, and the fixture must not keep a pointer to it.
    mDevice = nullptr;
    EXPECT_EQ(asked.nominalMs, kSessionWaitMs);
    // The waits add up to 25000 ms, or 2.5e10 ns before scaling. The tolerance is one nanosecond
    // per sleep call, enough for rounding each wait to whole nanoseconds.
    EXPECT_NEAR(double(asked.scaledNs), double(kSessionWaitMs) * 1e6 * MvPluginHarness::kTestTimeScale,
        double(asked.calls));
    EXPECT_EQ(Conversation(24).size(), 24u);
}

}  // namespace
