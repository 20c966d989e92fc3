// Registration, model detection and check, opening and closing, and the SDK's handlers
// of the Stripola plug-in.
#include <dlfcn.h>

#include <filesystem>

#include "MvStripolaFixture.h"

namespace {

using Calls = std::vector<std::string>;

// The plug-in is looked at through the dynamic loader here, without a device: which symbols it
// exports and what its two module functions do with a null callback. After that one device is made
// to check its answers before any Open.
TEST_F(MvStripolaTest, RegistersThreeModelsInOrderWithoutInitPlugin)
{
    EXPECT_EQ(mHost.DeviceNames(), (std::vector<std::string>{kPad, kLFP, kQb}));
    const std::string module = std::string(MV_TEST_PLUGIN_DIR) + "/MvStripola.so";
    // RTLD_NOLOAD loads nothing: it yields a handle only if this very file is already in the
    // process. The non-null check below therefore shows that the fixture's host has loaded the
    // plug-in from this path. The call still adds a reference, which dlclose gives back at the
    // end.
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(dlsym(library, "InitPlugin"), nullptr);
    using RegisterFn = void (*)(MvRegisterModuleFn);
    const auto registerModules = reinterpret_cast<RegisterFn>(dlsym(library, "RegisterModules"));
    const auto unregisterModules = reinterpret_cast<RegisterFn>(dlsym(library, "UnRegisterModules"));
    ASSERT_NE(registerModules, nullptr);
    ASSERT_NE(unregisterModules, nullptr);
    registerModules(nullptr);  // nothing to register with
    // Cleared between the two calls, so that the exact comparison below covers unregistering
    // alone: with a null callback it still makes one SDK call, Speclib_Ord630.
    MvSimKit::ClearCalls();
    unregisterModules(nullptr);
    EXPECT_EQ(MvSimKit::CallTexts(), Calls{"Speclib_Ord630()"});
    dlclose(library);

    // Each class logs its construction; a new device answers the generic name.
    Make(kQb);
    EXPECT_TRUE(HasLogLine("MvBarbieriSpectroLFPqbDevice::MvBarbieriSpectroLFPqbDevice()"));
    EXPECT_EQ(Info("Name"), "barbieri Spectro LFP/Spectropad");
    // A new device answers state 0, the same as an open one; state 1 appears after a Close. State
    // 0 alone therefore does not tell that a device is connected.
    EXPECT_EQ(Info("GetDeviceState"), "0");
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
}

// The model comes from the instrument's name; each registered class opens only its own
// family, and every Swing model and the qb spectral unit are refused by all three.
TEST_F(MvStripolaTest, ModelDetectionAndCheckByInstrumentName)
{
    struct Case {
        const char* instrument;
        bool doc;
        const char* accepting;   // the class that opens it; null: none, "*": every class
        const char* name;        // "Name" once open
        const char* apertures;   // "Aperture" with -1
        const char* steps;       // "GetStepsPerMM" (table devices)
    };
    // Names are matched exactly. "spectro lfp 2 rt" differs from the first row just by its case
    // and "S4" is no known ending, so both end up as the generic model, which each of the three
    // classes opens but which has no apertures and no steps. A known table model without steps
    // answers zeros instead, as the two "2 R" rows of the LFP show.
    const Case cases[] = {
        {"Spectro LFP 2 RT", false, kLFP, kLFP, "0\n2\n6", "2.84666667\t2.84666667"},
        {"Spectro LFP 2 RT S1", false, kLFP, kLFP, "0\n2\n6", "2.84666667\t2.84666667"},
        {"Spectro LFP 2 RT S2", false, kLFP, kLFP, "0\n2\n6", "3.34400000\t3.31700000"},
        {"Spectro LFP 2 RT S2 S3", false, kLFP, kLFP, "0\n2\n6\n8", "3.34400000\t3.31700000"},
        {"Spectro LFP 2 R S2 Basic", false, kLFP, kLFP, "0\n6", "0.00000000\t0.00000000"},
        {"Spectro LFP 2 R S2 S3 tex", false, kLFP, kLFP, "0\n8", "0.00000000\t0.00000000"},
        {"Spectro LFP Sqb", false, kQb, kQb, "0\n2\n6\n8", "6.66660000\t6.05050000"},
        {"Spectro LFP Sqb RT", false, kQb, kQb, "0\n2\n6\n8", "6.66660000\t6.05050000"},
        {"Spectro LFP qb spectral unit", false, nullptr, nullptr, nullptr, nullptr},
        {"Spectro Swing 1 RT", false, nullptr, nullptr, nullptr, nullptr},
        {"Spectro Swing 1 RT S1", false, nullptr, nullptr, nullptr, nullptr},
        {"Spectro Swing 1 RT S2", false, nullptr, nullptr, nullptr, nullptr},
        {"Spectro Swing 1 R S2", false, nullptr, nullptr, nullptr, nullptr},
        {"Spectro Swing 1 T S2", false, nullptr, nullptr, nullptr, nullptr},
        {"Spectropad 2 R", false, kPad, kPad, "0\n6", nullptr},
        {"Spectropad 2 R", true, kPad, kPad, "0\n6", nullptr},
        {"spectro lfp 2 rt", false, "*", "barbieri Spectro LFP/Spectropad", "", nullptr},
        {"Spectro LFP 2 RT S4", false, "*", "barbieri Spectro LFP/Spectropad", "", nullptr},
    };
    for (const Case& c : cases) {
        // The 18 rows run against three classes, so a row that names one class also proves that
        // the other two refuse the instrument. The DOC flag changes the log line but not the class
        // that accepts the Spectropad.
        for (const char* className : {kPad, kLFP, kQb}) {
            SCOPED_TRACE(std::string(c.instrument) + (c.doc ? " (DOC)" : "") + " as " + className);
            // The reset has to come before the name and the DOC mode, so that each pass starts
            // from the same simulator and the two settings are the ones this Open meets.
            MvSimKit::Reset();
            MvSimSpeclib::SetInstrumentName(c.instrument);
            MvSimSpeclib::SetDocMode(c.doc);
            ClearLog();
            Make(className);
            // The null test comes first and ends the expression for the refused models; building a
            // std::string from a null pointer would be undefined.
            const bool accepts = c.accepting && (std::string(c.accepting) == "*" || std::string(c.accepting) == className);
            // Catch turns an exception into a value, with code 0 when nothing was thrown, so a
            // refusal does not end the loop.
            const Caught error = Catch([&] { mDevice->Open(); });
            if (!accepts) {
                EXPECT_EQ(error.code, MvErr::MeasDeviceNotFound);
                EXPECT_EQ(error.message, "");
                EXPECT_EQ(error.file, kErrorFile);
                // A refused model leaves state 2, while a failed connection followed by Close
                // leaves 1. The line callback (Speclib_Ord69) is the last step of a full Open and
                // must not have been reached.
                EXPECT_EQ(Info("GetDeviceState"), "2");
                EXPECT_FALSE(HasLogLine("- Open succeeded"));
                EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord69"), 0);
            } else {
                EXPECT_EQ(error.code, 0);
                EXPECT_EQ(Info("Name"), c.name);
                EXPECT_EQ(Info("Aperture", "-1"), c.apertures);
                // A null in the table stands for the empty answer, since the string that Info
                // returns cannot be compared with a null pointer.
                EXPECT_EQ(Info("GetStepsPerMM"), c.steps ? c.steps : "");
                EXPECT_EQ(HasLogLine("- DOC Mode is enabled!"), c.doc);
                EXPECT_TRUE(HasLogLine("- Device supports Reflection measurement mode!"));
                EXPECT_FALSE(HasLogLine("- Device supports Transmission measurement mode!"));
            }
            // mDevice holds one device at a time and the next Make overwrites it, so the device
            // has to be destroyed within its own pass.
            mHost.Destroy(mDevice);
        }
    }
}

TEST_F(MvStripolaTest, OpenRunsTheSetUpInOrderAndCreatesTheSdkFolder)
{
    // The folder must be missing first, or finding it after Open would not prove that Open created
    // it.
    ASSERT_FALSE(std::filesystem::exists(SdkFolder()));
    MvSimSpeclib::SetInstrumentName(kLFPName);
    Make(kLFP)->Open();
    EXPECT_TRUE(std::filesystem::is_directory(SdkFolder()));
    EXPECT_EQ(MvSimSpeclib::WorkingPath(), SdkFolder());
    // The whole list is compared, so a call that is added, dropped or moved fails the test. The
    // handlers are first cleared with null and then installed ahead of Speclib_Ord155 and
    // Speclib_Ord33, the two connecting steps, so they are in place while the SDK connects. The
    // folder is handed over (Speclib_Ord334) before connecting too, and the line callback comes
    // last.
    EXPECT_EQ(MvSimKit::CallTexts(),
        (Calls{"Speclib_Ord234()", "Speclib_Ord629(1)", "Speclib_Ord67(null)", "Speclib_Ord718(null, null)",
            "Speclib_Ord684(1)", "Speclib_Ord66(0)", "Speclib_Ord65(0)", "Speclib_Ord67(handler)",
            "Speclib_Ord718(handler, context)", "Speclib_Ord330(0)", "Speclib_Ord168(0)", "Speclib_Ord169(0)",
            "Speclib_Ord334(" + SdkFolder() + ")", "Speclib_Ord188()", "Speclib_Ord155(0, 0)", "Speclib_Ord33(0, 0)",
            "Speclib_Ord189()", "Speclib_Ord264()", "Speclib_Ord194()", "Speclib_Ord193()", "Speclib_Ord191()",
            "Speclib_Ord69(callback)"}));
    EXPECT_TRUE(HasLogLine("- DLL Version: 6.4.2"));
    EXPECT_TRUE(HasLogLine("- Spectro_Get_s_pSpectroPath() = '" + SdkFolder() + "'"));
    EXPECT_TRUE(HasLogLine("- Open succeeded"));
    EXPECT_TRUE(MvSimSpeclib::HasErrorHandler());
    EXPECT_TRUE(MvSimSpeclib::HasWarningBoxHandler());
    EXPECT_TRUE(MvSimSpeclib::HasLineCallback());
    EXPECT_EQ(Info("SerialNumber"), "LFP-20417");
    EXPECT_EQ(Info("GetDeviceState"), "0");

    // Open on a device that is already open returns without an error and without reaching the SDK.
    // The log of calls is emptied first, as it still holds the sequence of the first Open.
    MvSimKit::ClearCalls();
    mDevice->Open();
    EXPECT_TRUE(HasLogLine("- Device is already connected"));
    EXPECT_TRUE(MvSimKit::CallTexts().empty());

    // The second Open made no calls, so the list holds those of Close alone. The line callback is
    // taken out before the error and warning handlers, which go last.
    mDevice->Close();
    EXPECT_EQ(MvSimKit::CallTexts(),
        (Calls{"Speclib_Ord233()", "Speclib_Ord22()", "Speclib_Ord66(0)", "Speclib_Ord65(0)", "Speclib_Ord168(0)",
            "Speclib_Ord169(0)", "Speclib_Ord69(null)", "Speclib_Ord67(null)", "Speclib_Ord718(null, null)"}));
    EXPECT_FALSE(MvSimSpeclib::HasErrorHandler());
    EXPECT_FALSE(MvSimSpeclib::HasLineCallback());
    EXPECT_EQ(Info("GetDeviceState"), "1");
    // The model stays detected; a second Open repeats the whole sequence.
    EXPECT_EQ(Info("Name"), kLFP);
    MvSimKit::ClearCalls();
    mDevice->Open();
    // One connecting call shows that a closed device really connects again, unlike the repeated
    // Open above, which made none.
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord155"), 1);
}

// The two models leave the common sequence at different places: the qb makes one more call,
// Speclib_Ord716, and logs the instrument's version, while the Spectropad makes neither that call
// nor the one that sets the line callback.
TEST_F(MvStripolaTest, OpenOfTheQbAndTheSpectropad)
{
    MvSimSpeclib::SetInstrumentName(kQbName);
    Make(kQb)->Open();
    EXPECT_EQ(CallsOf("Speclib_Ord716").size(), 1u);
    EXPECT_TRUE(HasLogLine("- Instrument version: 2.1.0"));
    EXPECT_EQ(Info("CalibrationFrequency"), "9999");
    EXPECT_TRUE(MvSimSpeclib::HasLineCallback());
    // Destroyed before the reset, so that nothing this device still does to the SDK can be counted
    // for the Spectropad.
    mHost.Destroy(mDevice);

    MvSimKit::Reset();
    MvSimSpeclib::SetInstrumentName(kPadName);
    Make(kPad)->Open();
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord716"), 0);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord69"), 0);  // the Spectropad reports no lines
    EXPECT_FALSE(MvSimSpeclib::HasLineCallback());
}

TEST_F(MvStripolaTest, ConnectFailuresAre39AndLeaveTheHandlersInstalled)
{
    // Three cases run: Speclib_Ord155 answering 0, the same answering 2, and Speclib_Ord33
    // answering 0. The 2 matters because a check for non-zero would take it for success in the
    // first step.
    for (const char* function : {"Speclib_Ord155", "Speclib_Ord33"}) {
        for (const int answer : {0, 2}) {
            if (std::string(function) == "Speclib_Ord33" && answer != 0)
                continue;  // the second step fails only on 0
            SCOPED_TRACE(std::string(function) + " answers " + std::to_string(answer));
            MvSimKit::Reset();
            ClearLog();
            MvSimSpeclib::ScriptResult(function, 1, answer);
            Make(kLFP);
            const Caught error = Catch([&] { mDevice->Open(); });
            EXPECT_EQ(error.code, MvErr::MeasDeviceNotFound);
            EXPECT_EQ(error.file, kErrorFile);
            EXPECT_TRUE(HasLogLine("- Failed to connect the device."));
            EXPECT_FALSE(HasLogLine("- Open succeeded"));
            // Speclib_Ord189 follows the two connecting steps in a full Open, so a count of 0
            // shows that the sequence stopped at the failure.
            EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord189"), 0);
            EXPECT_TRUE(MvSimSpeclib::HasErrorHandler());
            // Not connected: Close does not talk to the SDK, Measure is refused.
            EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::MeasDeviceNotFound);
            // The failed Open has left its calls in the log. Once they are cleared, the empty list
            // below shows that Close on an unconnected device does not take out the handlers
            // either; it just sets state 1.
            MvSimKit::ClearCalls();
            mDevice->Close();
            EXPECT_TRUE(MvSimKit::CallTexts().empty());
            EXPECT_EQ(Info("GetDeviceState"), "1");
            mHost.Destroy(mDevice);
        }
    }
}

// (The failures go to the detail category 18, which the plug-in leaves off.)
TEST_F(MvStripolaTest, HandlerInstallationFailuresDoNotStopOpen)
{
    // Open calls both functions twice, first with null and then with the handler, so the scripted
    // 0 must last beyond the first call to reach the installation itself.
    MvSimSpeclib::ScriptResult("Speclib_Ord67", -1, 0);
    MvSimSpeclib::ScriptResult("Speclib_Ord718", -1, 0);
    Make(kLFP)->Open();
    EXPECT_TRUE(HasLogLine("- Open succeeded"));
    EXPECT_FALSE(MvSimSpeclib::HasErrorHandler());
    EXPECT_EQ(Info("GetDeviceState"), "0");
}

TEST_F(MvStripolaTest, AnSdkFolderThatCannotBeCreatedStopsOpenBeforeConnecting)
{
    // A file where the configuration folder should be.
    const std::string blocked = mConfig.File("blocked");
    // A path below a regular file cannot become a folder whatever rights the user has, so this
    // also fails for root, where a read-only folder would not stop the creation.
    MvWriteWholeFile(blocked, "x");
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    Make(kLFP);
    const Caught error = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(error.code, MvErr::DirCreationError);
    // Neither the connecting call nor the one that hands over the folder is made, so a failed
    // creation leaves the SDK without a path that does not exist.
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord155"), 0);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord334"), 0);
}

TEST_F(MvStripolaTest, CloseOfANeverOpenedDeviceOnlySetsState1)
{
    Make(kPad);
    // Cleared after Make, so that the empty list speaks of Close alone.
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_TRUE(MvSimKit::CallTexts().empty());
    EXPECT_EQ(Info("GetDeviceState"), "1");
}

// Errors of the SDK request an abort; its warnings and the 0x130A notice do not.
TEST_F(MvStripolaTest, ErrorHandlerKeepsTheTextAndAbortsOnRealErrors)
{
    MakeLFP();
    struct Case {
        const char* text;
        bool aborts;
        const char* warning;  // "GetLastWarning"
    };
    // The text is all that the handler has to go by in these cases. The warning is kept under both
    // keys, GetLastError and GetLastWarning; the 0x130A notice is kept as the last error, yet
    // neither aborts nor counts as a warning.
    const Case cases[] = {
        {"Error 0x0101: lamp failure", true, ""},
        {"Warning: paper is moving", false, "Warning: paper is moving"},
        {"Status 0x130A: head busy", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // CancelMeasurement requests an abort, so the assertion after reopening proves in each
        // pass, the first included, that Open clears it. The third case also needs the warning of
        // the second one gone, as it expects an empty GetLastWarning.
        Info("CancelMeasurement");
        mDevice->Close();
        mDevice->Open();  // clears the abort and the message
        ASSERT_FALSE(MvSimSpeclib::AbortPending());
        ClearLog();
        // The handler answers the SDK 1 in all three cases; whether the measurement stops is
        // decided by the separate abort request, not by this result.
        EXPECT_EQ(MvSimSpeclib::RaiseError(c.text), 1);
        EXPECT_EQ(MvSimSpeclib::AbortPending(), c.aborts);
        EXPECT_TRUE(HasLogLine(std::string("MVSTRIPOLA: ") + c.text));
        EXPECT_EQ(Info("GetLastError"), c.text);
        EXPECT_EQ(Info("GetLastError"), c.text);  // not cleared by reading
        EXPECT_EQ(Info("GetLastWarning"), c.warning);
    }
    // The warning box has a handler of its own, which answers 0 where the error handler answers 1.
    EXPECT_EQ(MvSimSpeclib::RaiseWarningBox("Insert the chart"), 0);
}

}  // namespace
