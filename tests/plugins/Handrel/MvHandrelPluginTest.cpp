// The Handrel deliverable as a host drives it: loaded through the module manager from
// its folder, "eye-one pro 2" made by name, driven through its slots and ended by the
// plug-in's destroy function, over the simulated i1Pro SDK. The checks read the SDK's
// call log, the errors that reach the host and the plug-in's log lines.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MvHandrelFixture.h"

// The shared suite receives the description by address. That is sound because kHandrel has static
// storage and lives as long as the tests run.
INSTANTIATE_TEST_SUITE_P(Handrel, MvHandheldSuiteTest, ::testing::Values(&kHandrel), MvHandheldParamName);

// Opening is tried at most twice. A single failure stays hidden from the host, while a second one
// ends in the USB message whatever the SDK's error code was, as the rows with 51 and 52 show.
TEST_F(MvHandrelTest, OpenOutcomes)
{
    const struct {
        const char* what;
        // The script prepares the simulated SDK and runs after the reset but before the device is
        // made, so an armed failure meets the first open call.
        std::function<void()> script;
        int code;
        const char* message;
        // 0 means that the device was refused before any attempt to open it, 1 a single attempt
        // and 2 a retry after a failure.
        int openCalls;
        bool openAfter;
    } cases[] = {
        {"one instrument", [] {}, 0, "", 1, true},
        {"none", [] { MvSimI1Pro::SetDeviceCount(0); }, MvErr::MeasDeviceNotFound, "", 0, false},
        {"two", [] { MvSimI1Pro::SetDeviceCount(2); }, MvErr::MeasDeviceNotFound, "MDi1ProMultipleDevicesMsg", 0,
            false},
        {"not connected", [] { MvSimI1Pro::SetConnected(0, false); }, MvErr::MeasDeviceNotFound, "", 0, false},
        {"first open fails", [] { MvSimKit::FailNext("I1_OpenDevice", 1, 51); }, 0, "", 2, true},
        {"USB failure twice", [] { MvSimKit::FailNext("I1_OpenDevice", 2, 52); }, MvErr::MeasDeviceNotFound,
            "MDi1ProUSBErrorMsg", 2, false},
        {"other failure twice", [] { MvSimKit::FailNext("I1_OpenDevice", 2, 51); }, MvErr::MeasDeviceNotFound,
            "MDi1ProUSBErrorMsg", 2, false},
        {"opened but not open", [] { MvSimI1Pro::SetOpenLeavesClosed(true); }, MvErr::MeasDeviceNotFound, "", 1,
            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Failures, device counts and call counts of one case must not reach the next, so the SDK
        // and the log start afresh each time.
        MvSimKit::Reset();
        mHost.ClearLog();
        c.script();
        MvMeasDevice* device = Make();
        const Caught error = Catch([&] { device->Open(); });
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(MvSimKit::CountCalls("I1_OpenDevice"), c.openCalls);
        EXPECT_EQ(MvSimI1Pro::IsOpen(0), c.openAfter);
        // The success line follows the real state and not the SDK's return value: in the "opened
        // but not open" case the call succeeds, and still the line must not appear.
        EXPECT_EQ(mHost.HasLogLine("- OpenDevice was successful"), c.openAfter);
        // Only the cases that failed on both attempts have a handle to clean up in this way, and
        // the log has to show it.
        if (c.openCalls == 2 && c.code != 0) {
            EXPECT_TRUE(mHost.HasLogLine("- Closed device handle and set to NULL"));
        }
        mHost.Destroy(device);
    }
    // The device of the last case is already destroyed, so the fixture must not keep a pointer to
    // it.
    mDevice = nullptr;
}

// The host sees no error when the retry succeeds, so the log is the place where the first failure
// can be noticed.
TEST_F(MvHandrelTest, OpenLogsRetriedFailuresAndTheDeviceOptions)
{
    MvSimKit::FailNext("I1_OpenDevice", 1, 51);
    Make()->Open();
    EXPECT_TRUE(mHost.HasLogLine("eSimulatedError; ErrorNumber: 51; ErrorName: i1Pro:eDeviceAlreadyInUse (51)"));
    // The line break inside the expected text ties the list of modes to its heading; finding the
    // two apart would not be enough.
    EXPECT_TRUE(mHost.HasLogLine("- Available measurement modes\nEmissionSpot;AmbientLightSpot;"));
    EXPECT_TRUE(mHost.HasLogLine("- Device options before calibration:\nSerialNumber = 1012345"));
    EXPECT_TRUE(mHost.HasLogLine("Measurement Info of 'ReflectanceSpot'"));

    // A second Open of the open device does nothing.
    MvSimKit::ClearCalls();
    mHost.ClearLog();
    mDevice->Open();
    // Not even the device list is asked for, so the second call returns before it does any work
    // with the SDK.
    EXPECT_EQ(MvSimKit::CountCalls("I1_GetDevices"), 0);
    EXPECT_FALSE(mHost.HasLogLine("MvHandrel::Open"));

    // A failure that stays is named in the log before the USB message reaches the host.
    mDevice->Close();
    MvSimKit::FailNext("I1_OpenDevice", 2, 51);
    // The host gets the general USB error here, so the SDK's own reason for the failure can be
    // found only in the log.
    EXPECT_MV_ERROR(mDevice->Open(), MvErr::MeasDeviceNotFound);
    EXPECT_TRUE(mHost.HasLogLine("ERROR: I1_OpenDevice failed: eSimulatedError"));
}

TEST_F(MvHandrelTest, CloseUnregistersBeforeClosing)
{
    MakeOpen()->Close();
    EXPECT_EQ(MvSimKit::CallTexts().size() >= 2, true);
    // The two calls of interest are picked out of the log in the order they were made, so other
    // SDK calls during Close do not affect the comparison.
    std::vector<std::string> closing;
    for (const std::string& call : MvSimKit::CallTexts())
        if (call.rfind("I1_RegisterDeviceEventHandler", 0) == 0 || call.rfind("I1_CloseDevice", 0) == 0)
            closing.push_back(call);
    // The handler has to go first: while it is registered, an event could still arrive for a
    // device that is just being closed.
    EXPECT_EQ(closing, (std::vector<std::string>{"I1_RegisterDeviceEventHandler(null)", "I1_CloseDevice(device0)"}));
    EXPECT_FALSE(MvSimI1Pro::IsOpen(0));
    EXPECT_FALSE(MvSimKit::HasEventSink(MvSimI1Pro::kChannel));
    EXPECT_TRUE(mHost.HasLogLine("MvHandrel::Close"));

    // Closing again, or closing an instrument that is no longer attached, changes nothing.
    MvSimKit::ClearCalls();
    // The device is closed already, so a second Close must not pass an old handle to the SDK.
    mDevice->Close();
    EXPECT_EQ(MvSimKit::CountCalls("I1_CloseDevice"), 0);
    mDevice->Open();
    MvSimI1Pro::SetConnected(0, false);
    // Opening again made calls of its own, and only those of the Close that follows are to be
    // counted.
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_EQ(MvSimKit::CountCalls("I1_CloseDevice"), 0);
}

TEST_F(MvHandrelTest, DestroyingADeviceWhoseInstrumentVanishedUnregistersTheHandler)
{
    MakeOpen();
    // The connection state changes silently here, unlike with Unplug, so the plug-in learns of the
    // loss at the latest while it is being destroyed.
    MvSimI1Pro::SetConnected(0, false);  // no departure event
    mHost.Destroy(mDevice);
    mDevice = nullptr;
    // A handler left behind would let the SDK call into an object that no longer exists.
    EXPECT_FALSE(MvSimKit::HasEventSink(MvSimI1Pro::kChannel));
}

// Event 1 logs the button, event 2 gives one default beep and event 3 gives three error beeps. An
// unknown number has to pass without effect, and none of these events may close the device.
TEST_F(MvHandrelTest, DeviceEvents)
{
    MakeOpen();
    ASSERT_TRUE(MvSimKit::FireEvent(MvSimI1Pro::kChannel, 1));
    EXPECT_TRUE(mHost.HasLogLine("\t- Button pressed (eI1ProButtonPressed)."));
    ASSERT_TRUE(MvSimKit::FireEvent(MvSimI1Pro::kChannel, 2));
    EXPECT_EQ(mHost.CountLogLines("Beep: default"), 1);
    // The handler has to work on a thread other than the host's, as it does for the departure
    // below.
    ASSERT_TRUE(MvSimKit::FireEventOnThread(MvSimI1Pro::kChannel, 3));
    EXPECT_EQ(mHost.CountLogLines("Beep: error"), 3);
    ASSERT_TRUE(MvSimKit::FireEvent(MvSimI1Pro::kChannel, 17));
    ASSERT_TRUE(MvSimKit::FireEvent(MvSimI1Pro::kChannel, 99));  // ignored
    EXPECT_TRUE(MvSimI1Pro::IsOpen(0));

    MvSimI1Pro::Unplug();  // departure on the SDK's thread
    EXPECT_TRUE(mHost.HasLogLine("\t- Device disconnected from USB (eI1ProDeparture)."));
    // The departure handler closes the device itself, without a call from the host, and does so
    // exactly once.
    EXPECT_EQ(MvSimKit::CountCalls("I1_CloseDevice"), 1);
    EXPECT_FALSE(MvSimKit::HasEventSink(MvSimI1Pro::kChannel));
    // The arguments are checked before the device: a null buffer gives ArgErr even though the
    // instrument is gone. The same query with a proper buffer gets as far as the missing device.
    EXPECT_MV_ERROR(mDevice->GetInfo("Button", nullptr, nullptr, 0), MvErr::ArgErr);
    char out[4];
    EXPECT_MV_ERROR(mDevice->GetInfo("Button", nullptr, out, 4), MvErr::MeasDeviceNotFound);
}

// One thread keeps sending queries while the departure closes the device from another. The test
// passes when the two neither deadlock nor crash and the device is closed once.
TEST_F(MvHandrelTest, DepartureWhileTheHostTalksToTheSdk)
{
    MakeOpen();
    // Both variables are shared between the two threads, so they have to be atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread host([&] {
        while (!stop) {
            // An exception that leaves a thread's function ends the whole program, so errors from
            // the closed device have to be caught inside the loop.
            try {
                char out[64];
                mDevice->GetInfo("SerialNumber", nullptr, out, int(sizeof out));
                ++answered;
            } catch (const MvError&) {
                // closed under it: the handle is gone, the call fails cleanly
            }
        }
    });
    // Unplugging waits for 20 successful answers, so that it meets queries already in progress.
    // Failed queries do not count, which means that this loop would not end if no query succeeded.
    while (answered < 20)
        std::this_thread::yield();
    MvSimI1Pro::Unplug();
    stop = true;
    // The thread has to be joined before the test leaves the scope: destroying a thread object
    // that is still joinable terminates the program, and the thread uses local variables of this
    // function.
    host.join();
    EXPECT_FALSE(MvSimI1Pro::IsOpen(0));
    // A query that fails because of the departure must not lead to a second close of the same
    // handle.
    EXPECT_EQ(MvSimKit::CountCalls("I1_CloseDevice"), 1);
}

// The name joins the parts that are not empty with single spaces and puts "Rev. " before the
// revision, so an empty supplier leaves no leading space. The model follows from the revision: B
// and D give 1, E gives 2, and F or an empty revision gives 0.
TEST_F(MvHandrelTest, RevisionAndSupplier)
{
    const struct {
        const char* supplier;
        const char* type;
        const char* revision;
        const char* model;
        const char* name;
    } cases[] = {
        {"X-Rite", "i1Pro", "E", "2", "X-Rite i1Pro Rev. E"},
        {"", "i1Pro", "E", "2", "i1Pro Rev. E"},
        {"X-Rite", "", "B", "1", "X-Rite Rev. B"},
        {"X-Rite", "i1Pro", "", "0", "X-Rite i1Pro"},
        {"", "", "F", "0", "Rev. F"},
        {"", "", "D", "1", "Rev. D"},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The revision is taken over while opening, so each case needs a new Open. In the first
        // round the device has not been opened yet, and Close has to accept that.
        mDevice->Close();
        MvSimI1Pro::SetOption("SupplierName", c.supplier);
        MvSimI1Pro::SetOption("DeviceTypeKey", c.type);
        MvSimI1Pro::SetOption("HWRevision", c.revision);
        mDevice->Open();
        EXPECT_EQ(Info("DeviceModel"), c.model);
        EXPECT_EQ(Info("DeviceName"), c.name);
    }
}

TEST_F(MvHandrelTest, HostModesBecomeSdkModes)
{
    const struct {
        int mode;
        // The flag makes a difference for the reflectance modes only. Emission and ambient light
        // have no dual form and lead to the same SDK mode either way.
        bool dual;
        const char* sdkMode;
    } cases[] = {
        {kMvModeReflectance, false, "ReflectanceSpot"},
        {kMvModeReflectance, true, "DualReflectanceSpot"},
        {kMvModeReflectanceScan, false, "ReflectanceScan"},
        {kMvModeReflectanceScan, true, "DualReflectanceScan"},
        {kMvModeEmission, false, "EmissionSpot"},
        {kMvModeEmission, true, "EmissionSpot"},
        {kMvModeAmbient, false, "AmbientLightSpot"},
        {kMvModeAmbient, true, "AmbientLightSpot"},
    };
    MakeOpen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sdkMode);
        // The dual setting of the row before still holds at this point, so the expected mode is
        // certain only after the next line. In the third row SetMode works with dual on, and
        // switching it off then gives "ReflectanceScan".
        mDevice->SetMode(c.mode);
        Info("SetDualMode", c.dual ? "1" : "0");  // sends the mode again
        EXPECT_EQ(mDevice->GetMode(), c.mode);
        EXPECT_EQ(MvSimI1Pro::GetOption("MeasurementMode"), c.sdkMode);
    }
}

TEST_F(MvHandrelTest, SetModeRefusesTransmissionAndSendsOnlyChanges)
{
    MakeOpen();
    mDevice->SetMode(kMvModeReflectance);  // the SDK is in "ReflectanceSpot" already
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", "device0, MeasurementMode, ReflectanceSpot"), 0);
    EXPECT_TRUE(mHost.HasLogLine("- equal mode: ReflectanceSpot"));

    // A refused mode is an error without text, and the mode set before stays in force.
    for (int refused : {kMvModeTransmission, 0, 6, -1}) {
        SCOPED_TRACE(refused);
        const Caught error = Catch([&] { mDevice->SetMode(refused); });
        EXPECT_EQ(error.code, MvErr::IllegalMeasureMode);
        EXPECT_EQ(error.message, "");
        EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
    }

    // The log is cleared so that the "equal mode" and "new mode" lines found below come from these
    // calls.
    mHost.ClearLog();
    mDevice->SetMode(kMvModeEmission);
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", "device0, MeasurementMode, EmissionSpot"), 1);
    EXPECT_TRUE(mHost.HasLogLine("- new mode: EmissionSpot"));
    mDevice->SetMode(kMvModeEmission);  // the same mode is sent again, and found equal
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", "device0, MeasurementMode, EmissionSpot"), 1);
    EXPECT_TRUE(mHost.HasLogLine("- equal mode: EmissionSpot"));

    // A mode the SDK does not list is logged and sent all the same; the SDK refuses it.
    MvSimI1Pro::SetOption("AvailableMeasurementModes", "ReflectanceSpot;ReflectanceScan");
    mDevice->Close();
    mDevice->Open();
    const Caught error = Catch([&] { mDevice->SetMode(kMvModeAmbient); });
    // The refusal comes from the SDK and so arrives as DeviceError, unlike the IllegalMeasureMode
    // that the plug-in raises on its own for modes it does not accept.
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_TRUE(mHost.HasLogLine("The device does not support 'AmbientLightSpot' mode. (AmbientLight)"));
}

// Calibrating for one host mode covers its whole group, so a change between spot and scan or
// between single and dual needs no new calibration. Modes the instrument does not list are left
// out.
TEST_F(MvHandrelTest, CalibrationRunsEveryAvailableModeOfTheHostMode)
{
    const struct {
        int mode;
        // Null keeps the simulated SDK's own list of modes; a string replaces it before the device
        // is opened.
        const char* available;
        std::vector<std::string> calibrated;
        bool dual = false;
    } cases[] = {
        {kMvModeReflectance, nullptr,
            {"ReflectanceSpot", "DualReflectanceSpot", "ReflectanceScan", "DualReflectanceScan"}},
        {kMvModeReflectanceScan, nullptr,
            {"ReflectanceSpot", "DualReflectanceSpot", "ReflectanceScan", "DualReflectanceScan"}},
        // Only whole entries count: the dual names do not list the single ones.
        {kMvModeReflectance, "EmissionSpot;DualReflectanceSpot;DualReflectanceScan",
            {"DualReflectanceSpot", "DualReflectanceScan"}, true},
        {kMvModeEmission, nullptr, {"EmissionSpot"}},
        {kMvModeAmbient, nullptr, {"AmbientLightSpot", "AmbientLightScan"}},
        {kMvModeAmbient, "AmbientLightSpot;ReflectanceSpot", {"AmbientLightSpot"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calibrated.front());
        MvSimKit::Reset();
        if (c.available)
            MvSimI1Pro::SetOption("AvailableMeasurementModes", c.available);
        MakeOpen()->SetMode(c.mode);
        if (c.dual)
            Info("SetDualMode", "1");
        // Opening and setting the mode have already made calls, and only those of the calibration
        // are to be examined.
        MvSimKit::ClearCalls();
        mDevice->WhiteCalibration();
        // The comparison includes the order, so the modes have to be calibrated in the sequence
        // given in the table.
        EXPECT_EQ(CalibratedModes(), c.calibrated);
        for (const std::string& mode : c.calibrated)
            EXPECT_TRUE(MvSimI1Pro::IsCalibrated(mode)) << mode;
        mHost.Destroy(mDevice);
    }
    mDevice = nullptr;
}

// Each calibrated SDK mode sets a flag of its own in the status. A calibration counts as valid
// when the flag of the current mode is set and the remaining time is above the limit.
TEST_F(MvHandrelTest, CalibrationValidityAndItsThreshold)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info("Calibrated"), "0");
    mDevice->WhiteCalibration();
    EXPECT_EQ(MvSimI1Pro::GetOption("MeasurementMode"), "ReflectanceSpot");  // sent back afterwards
    EXPECT_TRUE(mHost.HasLogLine("- Done! mStatus: 120"));  // 8 + 16 + 32 + 64
    EXPECT_EQ(Info("Calibrated"), "1");
    EXPECT_TRUE(mHost.HasLogLine("- Calibration for mode '1' is valid."));

    // The limit itself is no longer valid: 61 passes and 60 does not.
    MvSimI1Pro::SetCalibrationExpiry(61);
    EXPECT_EQ(Info("Calibrated"), "1");
    mHost.ClearLog();
    MvSimI1Pro::SetCalibrationExpiry(60);
    EXPECT_EQ(Info("Calibrated"), "0");
    EXPECT_TRUE(mHost.HasLogLine("- Resetting mStatus!"));
    EXPECT_TRUE(mHost.HasLogLine("- Calibration for mode '1' is NOT valid."));
    // The invalid answer cleared the flags: a fresh expiry alone does not make it valid.
    MvSimI1Pro::SetCalibrationExpiry(5400);
    // Asking has a side effect: once the answer was "0", the flags are gone and only another
    // calibration brings back "1".
    EXPECT_EQ(Info("Calibrated"), "0");
    mDevice->WhiteCalibration();
    EXPECT_EQ(Info("Calibrated"), "1");
    Info("SetDualMode", "true");
    EXPECT_EQ(MvSimI1Pro::GetOption("MeasurementMode"), "DualReflectanceSpot");
    EXPECT_EQ(Info("Calibrated"), "1");  // the dual SDK mode was calibrated with the others
}

TEST_F(MvHandrelTest, CalibrationFailuresBecomeError41)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    // The SDK's code is first translated into the plug-in's own error, and the name of that error
    // becomes the message of CalibrationFailed: 12 is a missing device, 54 and 10 are device
    // errors.
    const struct {
        const char* function;
        int sdk;
        const char* message;
    } cases[] = {
        {"I1_Calibrate", 54, "DeviceError"},
        {"I1_Calibrate", 12, "MeasDeviceNotFound"},
        {"I1_SetOption", 10, "DeviceError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sdk);
        // The last case makes an option call fail instead of the calibration itself, since
        // changing modes during the calibration can go wrong as well. It has to reach the host as
        // the same error.
        MvSimKit::FailNext(c.function, 1, c.sdk);
        const Caught error = Catch([&] { mDevice->WhiteCalibration(); });
        EXPECT_EQ(error.code, MvErr::CalibrationFailed);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.file, kErrorFile);
    }
}

TEST_F(MvHandrelTest, BlackCalibrationOnlyOnTheFirstGeneration)
{
    MakeOpen()->SetMode(kMvModeEmission);
    // On the second generation the call is no error. It leaves a line in the log and does not
    // touch the instrument.
    mDevice->BlackCalibration();
    EXPECT_TRUE(mHost.HasLogLine("\t - Not supported!"));
    EXPECT_EQ(MvSimKit::CountCalls("I1_Calibrate"), 0);

    mDevice->Close();
    MvSimI1Pro::SetOption("HWRevision", "B");
    mDevice->Open();
    // Only the calls of the black calibration count, not those made while opening.
    MvSimKit::ClearCalls();
    mDevice->BlackCalibration();
    EXPECT_EQ(CalibratedModes(), std::vector<std::string>{"EmissionSpot"});
}

TEST_F(MvHandrelTest, MeasurementConditionNames)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0 (Single)\tM0,M1,M2 (Dual)");
    mDevice->SetMode(kMvModeEmission);  // no dual form
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0 (Single)");

    mDevice->Close();
    // A first-generation instrument has no dual conditions, so the names come from the SDK's list
    // of illuminations, with its semicolons turned into tabs.
    MvSimI1Pro::SetOption("HWRevision", "D");
    MvSimI1Pro::SetOption("AvailableIlluminationsKey", "A;D50;D65");
    mDevice->Open();
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "A\tD50\tD65");

    // For an open device an empty list is an error, while the closed device below simply answers
    // with no names.
    MvSimI1Pro::SetOption("AvailableIlluminationsKey", "");
    const Caught error = Catch([&] { Info("GetMeasurementConditionNames"); });
    EXPECT_EQ(error.code, MvErr::IllegalMeasureMode);
    EXPECT_EQ(error.message, "Illuminations key not available!");
    mDevice->Close();
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "");  // closed: no names
}

TEST_F(MvHandrelTest, ZebraRulerRules)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    // In single mode the ruler can be switched freely. The dual mode forces it on, and a request
    // to turn it off is logged and otherwise ignored.
    Info("SetUseRuler", "0");
    EXPECT_EQ(Info("GetUseRuler"), "0");
    Info("SetUseRuler", "TRUE");
    EXPECT_EQ(Info("GetUseRuler"), "1");
    Info("SetDualMode", "1");
    Info("SetUseRuler", "0");  // mandatory with the dual mode
    EXPECT_EQ(Info("GetUseRuler"), "1");
    EXPECT_TRUE(mHost.HasLogLine("Zebra-Ruler use is mandatory!"));

    // The sensor disappears while the device is open, and the queries have to follow at once, so
    // its presence must not be remembered from the opening.
    MvSimI1Pro::SetOption("HasZebraRulerSensor", "0");
    Info("SetUseRuler", "1");
    EXPECT_TRUE(mHost.HasLogLine("No Zebra-Ruler support!"));
    // Without the sensor the answer is empty and not "0", which keeps "no ruler possible" apart
    // from "ruler switched off".
    EXPECT_EQ(Info("GetUseRuler"), "");
    EXPECT_EQ(Info("SupportsRuler"), "0");
}

// Counted, not timed: the simulated SDK asks for the instrument's nominal open and
// calibration times and sleeps a hundredth of them.
TEST_F(MvHandrelTest, TimeScaleShortensTheInstrumentsWaits)
{
    // The expected times below are computed with this scale, so another setting would make them
    // meaningless.
    ASSERT_EQ(MvSimKit::TimeScale(), MvPluginHarness::kTestTimeScale);
    Make();
    for (int cycle = 0; cycle < 2; ++cycle) {  // a second session waits as long again
        SCOPED_TRACE(cycle);
        // The total has to start at zero in each round, or the second one would report the waits
        // of both.
        MvSimKit::ResetWaitTotal();
        mDevice->Open();
        mDevice->SetMode(kMvModeReflectance);
        mDevice->WhiteCalibration();
        mDevice->Close();
        // One opening and four calibrations make up the session, because a white calibration in
        // reflectance covers four SDK modes. SetMode and Close add no waiting time.
        const int64_t nominalMs = MvSimI1Pro::kOpenMs + 4 * MvSimI1Pro::kCalibrateMs;
        EXPECT_EQ(MvSimKit::NominalWaitMs(), nominalMs);
        // Milliseconds become nanoseconds by the factor 1e6 and are then scaled: 100 ms at a
        // hundredth are 1,000,000 ns. The tolerance of 10 ns leaves room for rounding in the
        // single waits.
        EXPECT_NEAR(double(MvSimKit::ScaledWaitNs()), double(nominalMs) * 1e6 * MvPluginHarness::kTestTimeScale, 10.0);
    }
}
