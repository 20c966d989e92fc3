// The Handrex deliverable as a host drives it: loaded through the module manager from
// its folder, "eye-one pro 3" made by name, driven through its slots and ended by the
// plug-in's destroy function, over the simulated i1Pro 3 SDK. The checks read the SDK's
// call log, the errors that reach the host and the plug-in's log lines.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MvHandrexFixture.h"

// The suite gets the address of kHandrex, not a copy, so the object must live until the last
// parameterised test has run.
INSTANTIATE_TEST_SUITE_P(Handrex, MvHandheldSuiteTest, ::testing::Values(&kHandrex), MvHandheldParamName);

// The quiet reads only log: a refused flag is false.
TEST_F(MvHandrexTest, QuietReadOfARefusedFlagIsFalse)
{
    // One refusal is queued, so the first read takes it and answers "0". The second read reaches
    // the simulated option and answers "1", which shows that a refusal is not remembered as the
    // value.
    MakeOpen();
    MvSimKit::FailNext("I1PRO3_GetOption", 1, 3);
    EXPECT_EQ(Info("SupportsRuler"), "0");
    EXPECT_EQ(Info("SupportsRuler"), "1");
}

// Each row runs Open on a device of its own and compares the error the host sees, the simulated
// SDK's own open state and the stored "LastError" text. Code 0 stands for an Open that raises
// nothing.
TEST_F(MvHandrexTest, OpenOutcomes)
{
    const struct {
        const char* name;
        int devices;
        bool connected;
        // The number of I1PRO3_OpenDevice calls refused in a row. Open survives one refusal and
        // reports the second, so the rows with 2 use up the repeated attempt and the last row with
        // 1 ends open.
        int openFailures;
        int failCode;
        bool leavesClosed;
        int code;
        const char* message;
    } cases[] = {
        {"no instrument", 0, true, 0, 0, false, MvErr::MeasDeviceNotFound, ""},
        {"two instruments", 2, true, 0, 0, false, MvErr::MeasDeviceNotFound, "MDi1ProMultipleDevicesMsg"},
        {"listed, not connected", 1, false, 0, 0, false, MvErr::MeasDeviceNotFound, "i1Pro:eDeviceNotOpen"},
        {"USB failure twice", 1, true, 2, 52, false, MvErr::MeasDeviceNotFound, "MDi1ProUSBErrorMsg"},
        {"in use twice", 1, true, 2, 51, false, MvErr::MeasDeviceNotFound, "i1Pro:eDeviceAlreadyInUse"},
        {"open leaves it closed", 1, true, 0, 0, true, MvErr::MeasDeviceNotFound, ""},
        {"first open fails", 1, true, 1, 52, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset comes before the settings of the row. After them it would wipe them out, and
        // without it a failure or device count of the row before would carry over.
        MvSimKit::Reset();
        MvSimI1Pro3::SetDeviceCount(c.devices);
        MvSimI1Pro3::SetConnected(0, c.connected);
        MvSimI1Pro3::SetOpenLeavesClosed(c.leavesClosed);
        if (c.openFailures)
            MvSimKit::FailNext("I1PRO3_OpenDevice", c.openFailures, c.failCode);
        MvMeasDevice* device = mHost.Create(kName);
        const Caught error = Catch([&] { device->Open(); });
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(MvSimI1Pro3::IsOpen(0), c.code == 0);
        // With two instruments the plug-in can't tell which one is meant, so it has to give up
        // after listing them, before it opens either.
        if (c.devices > 1) {
            EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_OpenDevice"), 0);
        }
        if (c.code != 0) {
            // "LastError" answers the failure once.
            EXPECT_EQ(MvPluginHarness::Info(device, "LastError"), c.message);
            EXPECT_EQ(MvPluginHarness::Info(device, "LastError"), "");
        }
        mHost.Destroy(device);
    }
}

// One device is opened three times with the simulator changed in between: with the indicator LED,
// without it, and with an option the SDK refuses. A change made while the device is closed has to
// show at the next Open.
TEST_F(MvHandrexTest, OpenSetsItsOptionsAndLogs)
{
    Make()->Open();
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, OnMeasurementSuccessNoLedIndication, 0"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, PrecisionCalibration, 1"), 1);
    EXPECT_TRUE(mHost.HasLogLine("- OpenDevice was successful"));
    EXPECT_TRUE(MvSimKit::HasEventSink(MvSimI1Pro3::kChannel));
    // The log is emptied so that the count below belongs to the second Open alone. No
    // I1PRO3_GetDevices call means it returned before it even looked for instruments.
    MvSimKit::ClearCalls();
    mDevice->Open();  // open already: nothing
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_GetDevices"), 0);
    mDevice->Close();

    // Without the indicator LED only the precision calibration is set.
    MvSimI1Pro3::SetOption("HasIndicatorLed", "0");
    MvSimKit::ClearCalls();
    mDevice->Open();
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, OnMeasurementSuccessNoLedIndication, 0"), 0);
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, PrecisionCalibration, 1"), 1);

    // A refused option closes the instrument again.
    mDevice->Close();
    // "HasIndicatorLed" is still "0" here, so the one queued refusal falls on the precision
    // calibration. By then the instrument is open in the SDK, and Open has to close it before the
    // error goes to the host.
    MvSimKit::FailNext("I1PRO3_SetOption", 1, 10);
    const Caught error = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "i1Pro:eInvalidArgument");
    EXPECT_FALSE(MvSimI1Pro3::IsOpen(0));
}

// The head decides which measurement conditions the device offers and can also override the mode
// the host chose. The table covers the four head names accepted by Open, the part after it the two
// special cases.
TEST_F(MvHandrexTest, HeadDetection)
{
    const struct {
        const char* sensor;
        const char* dataSets;  // the conditions the head delivers
        int mode;              // the mode after Open (from mode 1)
    } cases[] = {
        {"Standard", "M0\tM1\tM2", 1},
        {"Standard (UV)", "M0\tM1\tM2", 1},
        {"M3 Polarized", "M3", 1},
        {"Ambient Light", "M3", 4},  // the ambient head switches to ambient light
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensor);
        MvSimKit::Reset();
        MvSimI1Pro3::SetOption("DeviceHeadSensorKey", c.sensor);
        MvMeasDevice* device = mHost.Create(kName);
        // The mode is set on the closed device, so Open finds mode 1 and has to decide whether the
        // head allows it. Three heads keep it, while the ambient head turns it into 4.
        device->SetMode(kMvModeReflectance);
        device->Open();
        EXPECT_EQ(MvPluginHarness::Info(device, "DataSets"), c.dataSets);
        EXPECT_EQ(device->GetMode(), c.mode);
        mHost.Destroy(device);
    }

    // "None" keeps the head known before; any other text is error 74, and Open fails closed.
    MakeOpen("M3 Polarized");
    MvSimI1Pro3::SetOption("DeviceHeadSensorKey", "None");
    EXPECT_EQ(Info("DataSets"), "M3");
    MvSimI1Pro3::SetOption("DeviceHeadSensorKey", "Bogus");
    mDevice->SetMode(kMvModeReflectance);
    // The device is still open, so the unknown head is noticed only when a request reads the head
    // again. "GetFilter" does so and lets the error through to the host.
    const Caught error = Catch([&] { Info("GetFilter"); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "No head sensor mounted!?");
    mDevice->Close();
    // "Bogus" is still set, so this Open gets as far as the head check and fails there. The check
    // below makes sure the SDK handle is not left open behind the error.
    EXPECT_EQ(Catch([&] { mDevice->Open(); }).message, "No head sensor mounted!?");
    EXPECT_FALSE(MvSimI1Pro3::IsOpen(0));
}

// The checks follow each ChangeHead directly. That works only because ChangeHead comes back after
// the plug-in's handler has run on the SDK's thread, otherwise they would race with it.
TEST_F(MvHandrexTest, HeadChangedEventRereadsTheHead)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), "ReflectanceSpot");
    MvSimI1Pro3::ChangeHead(MvSimI1Pro3::kM3Head);  // event on the SDK's thread
    EXPECT_TRUE(mHost.HasLogLine("\t- Head changed (eI1Pro3HeadChanged)."));
    EXPECT_TRUE(mHost.HasLogLine("- changed head sensor type to: 1 (M3 Polarized)"));
    EXPECT_EQ(Info("DataSets"), "M3");
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M3");

    // The host set reflectance and makes no further SetMode call. The event handler alone moves
    // the device to ambient light and sends the matching mode to the SDK, so both sides agree
    // afterwards.
    MvSimI1Pro3::ChangeHead(MvSimI1Pro3::kAmbientHead);
    EXPECT_EQ(mDevice->GetMode(), kMvModeAmbient);
    EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), "AmbientLightSpot");

    // An unknown head in the callback is logged, nothing unwinds into the SDK.
    MvSimI1Pro3::ChangeHead("Bogus");
    EXPECT_TRUE(mHost.HasLogLine("No head sensor mounted!?"));
    EXPECT_TRUE(MvSimI1Pro3::IsOpen(0));
}

TEST_F(MvHandrexTest, DeviceEventsAndUnplugging)
{
    MakeOpen();
    ASSERT_TRUE(MvSimI1Pro3::FireEvent(eI1Pro3ButtonPressed));
    EXPECT_TRUE(mHost.HasLogLine("\t- Button pressed (eI1Pro3ButtonPressed)."));
    ASSERT_TRUE(MvSimI1Pro3::FireEvent(eI1Pro3ScanReadyToMove));
    ASSERT_TRUE(MvSimI1Pro3::FireEvent(eI1Pro3ScanReadyToMove));
    EXPECT_EQ(mHost.CountLogLines("Beep: default"), 2);  // every ready-to-move event
    ASSERT_TRUE(MvSimI1Pro3::FireEvent(eI1Pro3Arrival));
    ASSERT_TRUE(MvSimI1Pro3::FireEvent(99));  // ignored
    EXPECT_TRUE(MvSimI1Pro3::IsOpen(0));

    // The button is read once while the instrument is there, so that the same request failing
    // after the unplugging can only come from the departure.
    MvSimI1Pro3::SetButtonPressed(true);
    EXPECT_EQ(Info("Button"), "1");
    MvSimI1Pro3::Unplug();  // departure on the SDK's thread
    EXPECT_TRUE(mHost.HasLogLine("\t- Device disconnected from USB (eI1Pro3Departure)."));
    // The departure handler closes the device itself: one close call, and the event sink is gone.
    // The host's later Close must not add a second one.
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_CloseDevice"), 1);
    EXPECT_FALSE(MvSimKit::HasEventSink(MvSimI1Pro3::kChannel));
    EXPECT_EQ(Catch([&] { Info("Button"); }).code, MvErr::MeasDeviceNotFound);
    // Emptied first, because a Close line written during the departure would make the check after
    // the host's Close fail.
    mHost.ClearLog();
    mDevice->Close();  // nothing left to close
    EXPECT_FALSE(mHost.HasLogLine("MvHandrex::Close"));
}

// A second thread plays the host and reads without pause while head changes and finally a
// departure arrive on the SDK's side. The test asks that nothing deadlocks or crashes and that the
// instrument is closed exactly once.
TEST_F(MvHandrexTest, HeadChangesAndDepartureWhileTheHostTalksToTheSdk)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread host([&] {
        while (!stop) {
            try {
                char out[64];
                mDevice->GetInfo("SerialNumber", nullptr, out, int(sizeof out));
                mDevice->GetInfo("GetFilter", nullptr, out, int(sizeof out));
                // Counted only when both reads went through, so the counter measures real traffic
                // on an open device and not calls that failed.
                ++answered;
            } catch (const MvError&) {
                // closed under it: the handle is gone, the call fails cleanly
            }
        }
    });
    for (int i = 0; i < 10; ++i) {
        // Change number i waits for 2 * i answered rounds, for example 6 rounds before i = 3 and
        // 18 before i = 9. This keeps reads running between the changes; without the wait all ten
        // could be over before the host thread starts. It relies on the reads succeeding until the
        // unplugging.
        while (answered < 2 * i)
            std::this_thread::yield();
        MvSimI1Pro3::ChangeHead(i % 2 ? MvSimI1Pro3::kStandardHead : MvSimI1Pro3::kM3Head);
    }
    // The stop flag is set only after the unplugging, so the departure can meet a host thread that
    // is still in the middle of a call. The join comes before the checks because they need both
    // threads at rest.
    MvSimI1Pro3::Unplug();
    stop = true;
    host.join();
    EXPECT_FALSE(MvSimI1Pro3::IsOpen(0));
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_CloseDevice"), 1);
}

TEST_F(MvHandrexTest, DestroyingADeviceWhoseInstrumentVanishedUnregistersTheHandler)
{
    MakeOpen();
    // No departure event means the plug-in still counts itself as open with its handler
    // registered. Destroy has to remove the handler even so, or the SDK would later call into a
    // destroyed object.
    MvSimI1Pro3::SetConnected(0, false);  // gone without a departure event
    mHost.Destroy(mDevice);
    mDevice = nullptr;
    EXPECT_FALSE(MvSimKit::HasEventSink(MvSimI1Pro3::kChannel));
}

// The same host mode has a different SDK name under each head: reflectance is "ReflectanceSpot"
// with the standard head and "ReflectanceM3Spot" with the M3 head, while emission keeps one name.
// GetMode still answers the host's number.
TEST_F(MvHandrexTest, HostModesBecomeSdkModesByHead)
{
    const struct {
        const char* head;
        int mode;
        const char* sdkMode;
    } cases[] = {
        {MvSimI1Pro3::kStandardHead, kMvModeReflectance, "ReflectanceSpot"},
        {MvSimI1Pro3::kStandardHead, kMvModeReflectanceScan, "ReflectanceScan"},
        {MvSimI1Pro3::kStandardHead, kMvModeEmission, "EmissionSpot"},
        {MvSimI1Pro3::kStandardHead, kMvModeAmbient, "AmbientLightSpot"},
        {MvSimI1Pro3::kM3Head, kMvModeReflectance, "ReflectanceM3Spot"},
        {MvSimI1Pro3::kM3Head, kMvModeReflectanceScan, "ReflectanceM3Scan"},
        {MvSimI1Pro3::kM3Head, kMvModeEmission, "EmissionSpot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " " + std::to_string(c.mode));
        MvSimKit::Reset();
        MakeOpen(c.head)->SetMode(c.mode);
        EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), c.sdkMode);
        EXPECT_EQ(mDevice->GetMode(), c.mode);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvHandrexTest, SetModeRefusesOtherModesAndAlwaysSends)
{
    // The scan mode is set first, so that a refused mode that was stored anyway, or a fall back to
    // some default, would show in GetMode.
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    for (int mode : {0, 3, 6, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_MV_ERROR(mDevice->SetMode(mode), MvErr::IllegalMeasureMode);
        EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    }
    mHost.ClearLog();
    mDevice->SetMode(kMvModeReflectanceScan);
    EXPECT_TRUE(mHost.HasLogLine("MvHandrex::SendMode"));
    EXPECT_TRUE(mHost.HasLogLine("- equal mode: ReflectanceScan"));
    // A mode the SDK does not list is logged, then the SDK's refusal is the error.
    MvSimI1Pro3::SetOption("AvailableMeasurementModes", "ReflectanceSpot;ReflectanceScan");
    // The shortened mode list is picked up by closing and opening again. A mode missing from it is
    // still sent, so the host gets the SDK's error and the log holds the readable reason.
    mDevice->Close();
    mDevice->Open();
    const Caught error = Catch([&] { mDevice->SetMode(kMvModeEmission); });
    EXPECT_TRUE(mHost.HasLogLine("The device does not support 'EmissionSpot' mode. (Emission)"));
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "i1Pro:eInvalidArgument");
}

TEST_F(MvHandrexTest, CalibrationOrderAndStatusPerHeadAndMode)
{
    const struct {
        const char* head;
        int mode;
        const char* available;  // null: the default list
        std::vector<std::string> calibrated;
        // The values add up by calibrated mode: the M3 spot alone gives 8, M3 scan and spot
        // together 24, so the scan contributes 16. Emission gives 1 and ambient light 2.
        int status;  // the last "mStatus" logged; -1: nothing calibrated
        // Calibrating switches the SDK through the modes of the list, scan before spot. The mode
        // the host had set must be back at the end, as in the scan rows, where the spot mode is
        // calibrated last.
        const char* endMode;
    } cases[] = {
        {MvSimI1Pro3::kStandardHead, kMvModeReflectance, nullptr, {"ReflectanceScan", "ReflectanceSpot"}, 96,
            "ReflectanceSpot"},
        {MvSimI1Pro3::kStandardHead, kMvModeReflectanceScan, nullptr, {"ReflectanceScan", "ReflectanceSpot"}, 96,
            "ReflectanceScan"},
        {MvSimI1Pro3::kM3Head, kMvModeReflectanceScan, nullptr, {"ReflectanceM3Scan", "ReflectanceM3Spot"}, 24,
            "ReflectanceM3Scan"},
        {MvSimI1Pro3::kStandardHead, kMvModeEmission, nullptr, {"EmissionSpot"}, 1, "EmissionSpot"},
        {MvSimI1Pro3::kM3Head, kMvModeEmission, nullptr, {}, -1, "EmissionSpot"},
        {MvSimI1Pro3::kStandardHead, kMvModeAmbient, nullptr, {"AmbientLightSpot"}, 2, "AmbientLightSpot"},
        {MvSimI1Pro3::kAmbientHead, kMvModeAmbient, nullptr, {"AmbientLightSpot"}, 2, "AmbientLightSpot"},
        // Whole entries only, and the mode tested is the mode calibrated: an SDK that lists
        // "ReflectanceScan" but not "ReflectanceM3Scan" gets only the M3 spot calibration.
        {MvSimI1Pro3::kM3Head, kMvModeReflectance, "ReflectanceScan;ReflectanceM3Spot", {"ReflectanceM3Spot"}, 8,
            "ReflectanceM3Spot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " " + std::to_string(c.mode));
        MvSimKit::Reset();
        if (c.available)
            MvSimI1Pro3::SetOption("AvailableMeasurementModes", c.available);
        MakeOpen(c.head);
        // The ambient head has already moved the device to ambient light during Open, so that row
        // needs no SetMode. The other heads get their mode here.
        if (c.mode != mDevice->GetMode())
            mDevice->SetMode(c.mode);
        MvSimKit::ClearCalls();
        const Caught error = Catch([&] { mDevice->WhiteCalibration(); });
        EXPECT_EQ(CalibratedModes(), c.calibrated);
        if (c.status >= 0) {
            EXPECT_TRUE(mHost.HasLogLine("- Done! mStatus: " + std::to_string(c.status)));
        }
        EXPECT_EQ(error.code, 0);
        EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), c.endMode);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvHandrexTest, CalibrationValidity)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info("Calibrated"), "0");
    EXPECT_EQ(Info("NeedsWhiteCalibration"), "1");
    mDevice->WhiteCalibration();
    EXPECT_EQ(Info("Calibrated"), "1");
    EXPECT_EQ(Info("NeedsWhiteCalibration"), "0");
    // More than 60 s must remain; one failed test forgets every calibration.
    for (const auto& [seconds, valid] : {std::pair{61, "1"}, {60, "0"}, {5400, "0"}}) {
        SCOPED_TRACE(seconds);
        // The three values build on each other. 61 passes, 60 fails and drops the stored
        // calibrations, and 5400 then still answers "0" although it is far above the limit.
        MvSimI1Pro3::SetCalibrationExpiry(seconds);
        EXPECT_EQ(Info("Calibrated"), valid);
    }
    mDevice->WhiteCalibration();
    EXPECT_EQ(Info("Calibrated"), "1");
    mDevice->SetMode(kMvModeReflectanceScan);  // calibrated with the spot mode
    EXPECT_EQ(Info("Calibrated"), "1");
    mDevice->SetMode(kMvModeEmission);
    EXPECT_EQ(Info("Calibrated"), "0");

    // Emission with the M3 head needs no calibration of its own, but a valid SDK expiry.
    mHost.Destroy(mDevice);
    MakeOpen(MvSimI1Pro3::kM3Head)->SetMode(kMvModeEmission);
    EXPECT_EQ(Info("Calibrated"), "1");
    MvSimI1Pro3::SetCalibrationExpiry(30);
    EXPECT_EQ(Info("Calibrated"), "0");
}

TEST_F(MvHandrexTest, OnlyTheTwoDeviceTypesEverCalibrate)
{
    MvSimI1Pro3::SetOption("DeviceTypeKey", "i1Pro3(XL)");
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info("DeviceModel"), "0");
    EXPECT_EQ(Info("NeedsWhiteCalibration"), "1");
    // Not wrapped in Catch, so the call itself must raise nothing for the unknown type. The
    // refusal shows later: "Calibrated" stays "0" and Measure stops before it triggers the
    // instrument.
    mDevice->WhiteCalibration();
    EXPECT_EQ(Info("Calibrated"), "0");
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(error.message, "Calibration not valid! Please recalibrate the device.");
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_TriggerMeasurement"), 0);
}

TEST_F(MvHandrexTest, CalibrationFailuresBecomeError41)
{
    MakeOpen();  // mode 0: nothing to calibrate
    Caught error = Catch([&] { mDevice->WhiteCalibration(); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(error.message, "Measure Mode not supported!");

    mDevice->SetMode(kMvModeReflectance);
    // Reflectance would calibrate two modes, scan and then spot. The failure hits the first, and
    // the count of 1 below shows that the second is not tried. ClearCalls empties the call log but
    // leaves the queued failure in place.
    MvSimKit::FailNext("I1PRO3_Calibrate", 1, 54);
    MvSimKit::ClearCalls();
    error = Catch([&] { mDevice->WhiteCalibration(); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(error.message, "i1Pro:eNotOnWhiteTile");
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_Calibrate"), 1);  // the loop stops
}

TEST_F(MvHandrexTest, RevisionSupplierAndModel)
{
    MakeOpen();
    EXPECT_EQ(Info("RevisionVersion"), "A");
    EXPECT_EQ(Info("DeviceModel"), "1");
    EXPECT_EQ(Info("Instrumentation"), "X-Rite i1Pro3(SA) Rev. A, Illuminant: D50, Geometry: 45/0, Serial: 3012345");
    MvSimI1Pro3::SetOption("SupplierName", "");
    MvSimI1Pro3::SetOption("HWRevision", "");
    MvSimI1Pro3::SetOption("DeviceTypeKey", "i1Pro3(LA)");
    mDevice->Close();
    mDevice->Open();
    EXPECT_EQ(Info("DeviceModel"), "2");
    // rfind with position 0 can match only at the start, so this tests a prefix. Without supplier
    // and revision the text has to begin directly with the device type.
    EXPECT_EQ(Info("Instrumentation").rfind("i1Pro3(LA), Illuminant: D50", 0), 0u);
}

TEST_F(MvHandrexTest, TimeScaleShortensTheInstrumentsWaits)
{
    MvSimKit::ResetWaitTotal();
    MakeOpen()->SetMode(kMvModeReflectance);
    mDevice->WhiteCalibration();
    // One open and two calibrations, because reflectance calibrates the scan and the spot mode.
    // The total is reset at the top, or waits from earlier tests would be added to it.
    const int64_t nominalMs = MvSimI1Pro3::kOpenMs + 2 * MvSimI1Pro3::kCalibrateMs;
    EXPECT_EQ(MvSimKit::NominalWaitMs(), nominalMs);
    EXPECT_DOUBLE_EQ(MvSimKit::TimeScale(), MvPluginHarness::kTestTimeScale);
    // Milliseconds times 1e6 are nanoseconds, then shortened by the scale. The margin of 10 ns
    // leaves room for rounding.
    EXPECT_NEAR(double(MvSimKit::ScaledWaitNs()), double(nominalMs) * 1e6 * MvPluginHarness::kTestTimeScale, 10.0);
}
