// The keyed queries of the Stripola devices: answers by model, buffer and data checks,
// the measurement condition, the aperture, the instrumentation text and the queries the
// host polls while a scan runs.
#include "MvStripolaFixture.h"

namespace {

using Calls = std::vector<std::string>;

// One table holds the expected answers of three models, and the rows of a model run in order on
// one device. A value set by one row therefore lasts for those after it, which is why
// CalibrationFrequency is read with empty data before it is set to 7.
TEST_F(MvStripolaTest, QueryAnswersByModel)
{
    // With a decimal comma in force, a formatter that follows the locale would write 2,84666667
    // and fail the GetStepsPerMM row. The object has to live as long as the queries run.
    const MvCommaLocale comma;  // numbers are answered in the C conventions
    struct Key {
        const char* key;
        const char* data;
        const char* lfp;
        const char* qb;
        const char* pad;
    };
    // An empty expectation also covers a key the model does not know, as the NoSuchKey row shows;
    // GetPosition on the Spectropad is such a case. Setting CalibrationFrequency to 7 takes effect
    // on the LFP, while the qb stays at 9999 and the Spectropad at 0.
    const Key keys[] = {
        {"Name", nullptr, kLFP, kQb, kPad},
        {"SupportsMode", "5", "1", "1", "1"},
        {"SupportsMode", "1", "0", "0", "0"},
        {"Button", nullptr, "0", "0", "0"},
        {"IsBusy", nullptr, "0", "0", "0"},
        {"SerialNumber", nullptr, "LFP-20417", "LFP-20417", "LFP-20417"},
        {"GetFilter", nullptr, "", "", ""},
        {"GetActualPage", nullptr, "0", "0", "0"},
        {"GetLastMeasData", nullptr, "0\t-1\t-1\t", "0\t-1\t-1\t", "0\t-1\t-1\t"},
        {"GetAutoPositionRetry", nullptr, "0;8", "0;1", "0"},
        {"GetDeviceState", nullptr, "0", "0", "0"},
        {"GetLastError", nullptr, "", "", ""},
        {"GetLastWarning", nullptr, "", "", ""},
        {"GetPosition", nullptr, "0\t0", "0\t0", ""},
        {"GetTargetCorners", nullptr, "0\t0\n0\t0\n0\t0\n0\t0", "0\t0\n0\t0\n0\t0\n0\t0", ""},
        {"Illuminant", nullptr, "0", "0", "0"},
        {"Observer", "-1", "2\n10", "2\n10", "2\n10"},
        {"Aperture", "-1", "0\n2\n6", "0\n2\n6\n8", "0\n6"},
        {"ContactlessMode", "-1", "1\n0\n2", "1\n0\n2", "1"},
        {"CalibrationFrequency", "", "0", "9999", "0"},
        {"CalibrationFrequency", "7", "7", "9999", "0"},
        {"SupportsWizard", nullptr, "1", "1", "1"},
        {"SupportsMeasurementConditions", nullptr, "1", "1", "1"},
        {"GetMeasurementConditionNames", nullptr, "M0", "M0\tM1\tM2\tM3", "M0\tM1\tM2"},
        {"GetMeasurementCondition", nullptr, "0", "0", "0"},
        {"GetMarkerPositioning", nullptr, "0", "0", "0"},
        {"AutoPositioning", nullptr, "0", "0", ""},
        {"GetStepsPerMM", nullptr, "2.84666667\t2.84666667", "6.66660000\t6.05050000", ""},
        {"Version", nullptr, "44447", "44447", "44447"},
        {"NeedsWhiteCalibration", nullptr, "0", "0", "0"},
        {"NoSuchKey", nullptr, "", "", ""},
    };
    struct Model {
        const char* className;
        const char* instrument;
    };
    // The order must match the three answer columns, because the loop picks the column by the
    // index m.
    const Model models[] = {{kLFP, kLFPName}, {kQb, kQbName}, {kPad, kPadName}};
    for (int m = 0; m < 3; ++m) {
        MvSimKit::Reset();
        MakeOpen(models[m].className, models[m].instrument);
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(models[m].className) + ": " + k.key + " " + (k.data ? k.data : "(null)"));
            const char* expected = m == 0 ? k.lfp : m == 1 ? k.qb : k.pad;
            EXPECT_EQ(Info(k.key, k.data), expected);
        }
        mHost.Destroy(mDevice);
    }
    // A device that was never opened.
    Make(kLFP);
    // The class is the LFP's, but the model is not known until Open has read the instrument's
    // name, so the generic name is answered, and "-" for the serial number.
    EXPECT_EQ(Info("Name"), "barbieri Spectro LFP/Spectropad");
    EXPECT_EQ(Info("SerialNumber"), "-");
}

TEST_F(MvStripolaTest, QueryBufferAndDataChecks)
{
    MakeQb();
    struct Case {
        const char* key;
        const char* data;
        int outLen;  // 0: a null out
        int code;
    };
    // The text lengths are met exactly: "M0", "M1", "M2" and "M3" with three tabs make 11
    // characters and "LFP-20417" makes 9, so each lacks one byte for the closing zero.
    // SupportsMode refuses 4 bytes although its answer is a single digit. SupportsWizard reports a
    // buffer of one byte as an argument error, where Button and IsBusy report it as too small.
    const Case cases[] = {
        {"Name", nullptr, 0, MvErr::ArgErr},
        {"Name", nullptr, 23, MvErr::BufferTooSmall},  // exactly the text, no room for its zero
        {"SupportsMode", nullptr, 10, MvErr::ArgErr},
        {"SupportsMode", "5", 0, MvErr::ArgErr},
        {"SupportsMode", "5", 4, MvErr::BufferTooSmall},
        {"Button", nullptr, 1, MvErr::BufferTooSmall},
        {"IsBusy", nullptr, 1, MvErr::BufferTooSmall},
        {"GetMeasurementCondition", nullptr, 1, MvErr::BufferTooSmall},
        {"GetMarkerPositioning", nullptr, 1, MvErr::BufferTooSmall},
        {"SupportsWizard", nullptr, 1, MvErr::ArgErr},
        {"SupportsMeasurementConditions", nullptr, 0, MvErr::ArgErr},
        {"GetMeasurementConditionNames", nullptr, 11, MvErr::BufferTooSmall},
        {"SetMeasurementCondition", nullptr, 10, MvErr::ArgErr},
        {"SetChartOpts", nullptr, 10, MvErr::ArgErr},
        {"GoToParkPosAfterClose", "", 10, MvErr::ArgErr},
        {"MoveHead", "", 10, MvErr::ArgErr},
        {"SetTargetCorners", nullptr, 10, MvErr::ArgErr},
        {"LastError", nullptr, 0, MvErr::ArgErr},
        {"SerialNumber", nullptr, 9, MvErr::BufferTooSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " outLen " + std::to_string(c.outLen));
        char out[64] = "untouched";
        // GetInfo is called directly, not through the fixture's Info, so that the plug-in gets
        // exactly this length and, for 0, a null buffer.
        const Caught error = Catch([&] { mDevice->GetInfo(c.key, c.data, c.outLen ? out : nullptr, c.outLen); });
        EXPECT_EQ(error.code, c.code);
        // LastError is answered by the base class, so its error names another file. Both
        // comparisons go through std::string, since comparing two const char pointers would
        // compare addresses.
        EXPECT_EQ(error.file, c.key == std::string("LastError") ? "MeasDevice" : kErrorFile);
        if (c.key == std::string("GetMeasurementConditionNames")) {
            EXPECT_EQ(error.message, "GetMeasurementConditionNames");
        }
    }
    EXPECT_EQ(Catch([&] { mDevice->GetInfo(nullptr, nullptr, nullptr, 0); }).code, MvErr::ArgErr);
    // A setter answers only into a buffer with room; without one it still sets.
    char small[1] = {'x'};
    // One byte has no room for a digit and its zero. A getter raises BufferTooSmall for that, but
    // a setter stores the value first of all and leaves the buffer alone.
    mDevice->GetInfo("SetMeasurementCondition", "2", small, 1);
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(Info("GetMeasurementCondition"), "2");
    // Keys without an answer leave out as it was.
    char out[8] = "keep";
    mDevice->GetInfo("SetActualPage", "3", out, 8);
    EXPECT_STREQ(out, "keep");
    // The page is stored even though no chart has been described to this device yet.
    EXPECT_EQ(Info("GetActualPage"), "3");
}

// Selecting a condition sends it to the instrument ("SMC=" and its number) and, when it
// differs from the one sent last, asks for a new calibration at the next preparation.
TEST_F(MvStripolaTest, MeasurementConditionSelection)
{
    // The qb is used because it has four conditions, M0 to M3, while the LFP could not change its
    // selection at all.
    MakeQb();
    Prepare("12 0 0 0 6 2 6 6 1 1");
    // The first preparation calibrates once (Speclib_Ord21). The steps below count the same call
    // to see whether a new calibration was made.
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 1);
    struct Step {
        const char* data;
        const char* answer;
        const char* sent;  // null: nothing sent
        bool recalibrates;
    };
    // From the initial 0, index 2 is a change and calibrates; the second 2 and the -1 both stay at
    // 2 and do not. Index 7 lies beyond the four conditions and becomes 0, which differs from 2,
    // and 3 differs from 0, so both calibrate again.
    const Step steps[] = {
        {"2", "2", "SMC=2\r", true},
        {"2", "2", "SMC=2\r", false},
        {"-1", "2", "SMC=2\r", false},  // a negative index keeps the selection
        {"7", "0", "SMC=0\r", true},    // beyond the list: the first
        {"3", "3", "SMC=3\r", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.data);
        MvSimKit::ClearCalls();
        EXPECT_EQ(Info("SetMeasurementCondition", s.data), s.answer);
        // The command is sent on each selection, even when the condition stays the same; just the
        // calibration depends on a change.
        EXPECT_EQ(CallsOf("Speclib_Ord62"), Calls{std::string("Speclib_Ord62(") + s.sent + ")"});
        // The selection itself does not calibrate. That happens in the preparation, so each step
        // starts a measurement anew and calls the empty Measure before it counts.
        Info("StartMeasurement");
        mDevice->Measure(MvVector());
        EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), s.recalibrates ? 1 : 0);
    }
    // The job file carries the condition of the last step. It has to be read before the failing
    // selection below, which changes the selected condition to 1.
    EXPECT_NE(JobFile().find("Measurement_Condition=3\n"), std::string::npos);
    // A send that fails changes the selection but not the calibration.
    MvSimSpeclib::ScriptResult("Speclib_Ord62", 1, 0);
    // The failure is scripted directly before this call, so that the next Speclib_Ord62, the one
    // that carries SMC=1, takes it. The answer is still the new index.
    EXPECT_EQ(Info("SetMeasurementCondition", "1"), "1");
    Info("StartMeasurement");
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 0);
    mHost.Destroy(mDevice);

    // The LFP knows only M0; the Spectropad sends its number the same way.
    MvSimKit::Reset();
    MakePad();
    EXPECT_EQ(Info("SetMeasurementCondition", "2"), "2");
    EXPECT_EQ(CallsOf("Speclib_Ord62"), Calls{"Speclib_Ord62(SMC=2\r)"});
    EXPECT_NE(Info("Instrumentation").find("Measurement condition: M2"), std::string::npos);
}

TEST_F(MvStripolaTest, ApertureSelectionAndInstrumentationText)
{
    MakeLFP();
    EXPECT_EQ(Info("Instrumentation"), "Model: Spectro LFP 2 RT, Serial: LFP-20417, Modul: RT-M1, "
                                       "Measurement condition: M0, Observer: 2 degree, Illuminant: D50, "
                                       "Aperture: Default, Polfilter: false");
    // The data is a position in the list that "-1" answers, not a size: with 0, 2 and 6 on this
    // model, index 2 is the third entry, and the SDK is sent 6.
    EXPECT_EQ(Info("Aperture", "2"), "2");
    EXPECT_EQ(CallsOf("Speclib_Ord16"), Calls{"Speclib_Ord16(6)"});
    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("ApertureSize", "2"), "2");  // already 6 mm: nothing sent
    // ApertureSize takes the same index as Aperture. The SDK is still called once, through
    // Speclib_Ord147, although the setting call Speclib_Ord16 is left out.
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord147"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord16"), 0);
    // These are list positions as well: 1 is the second observer, 10 degrees, and 2 gives
    // illuminant A in the text below.
    Info("Observer", "1");
    Info("Illuminant", "2");
    MvSimSpeclib::SetPolarisationFilter(true);
    // Prepared after the selections, so that the job file checked at the end holds the aperture
    // chosen above.
    Prepare("12 0 0 0 6 2 6 6 1 1");
    EXPECT_EQ(Info("Instrumentation"), "Model: Spectro LFP 2 RT, Serial: LFP-20417, Modul: RT-M1, "
                                       "Measurement condition: M0, Observer: 10 degree, Illuminant: A, "
                                       "Aperture: 6mm, Polfilter: true");
    EXPECT_NE(JobFile().find("Measuring_Aperture=6\n"), std::string::npos);
}

TEST_F(MvStripolaTest, StartCancelAndScanDataKeys)
{
    MakePad();
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    mDevice->Measure(MvVector(4, MV_FOURCC('C', 'M', 'Y', 'K'), 0.1, 0.2, 0.3, 0.4));
    Info("SetActualPage", "1");
    // Cancelling does three things at once: it sets state 7, requests an abort from the SDK and
    // puts the page back from 1 to 0.
    Info("CancelMeasurement");
    EXPECT_EQ(Info("GetDeviceState"), "7");
    EXPECT_TRUE(MvSimSpeclib::AbortPending());
    EXPECT_EQ(Info("GetActualPage"), "0");
    // StartMeasurement undoes a cancel: the abort request is withdrawn and the state becomes 5.
    // Without it the row checks below would start from state 7 and prove nothing.
    Info("StartMeasurement");
    EXPECT_EQ(Info("GetDeviceState"), "5");
    EXPECT_FALSE(MvSimSpeclib::AbortPending());
    // The same row again does not cancel.
    Info("SetActualRow", "0");
    EXPECT_EQ(Info("GetDeviceState"), "5");
    // Row 1 differs from the current row 0, and such a change cancels the measurement just as
    // CancelMeasurement does.
    Info("SetActualRow", "1");
    EXPECT_EQ(Info("GetDeviceState"), "7");
    // A scan, then its data deleted.
    Info("StartMeasurement");
    // StartMeasurement had to come first, because the row change above left the device cancelled.
    // After the deletion a read gives a vector of dimension 0, which is how missing data shows.
    mDevice->Measure(MvVector());
    Info("DeleteScanData");
    EXPECT_EQ(Read().GetDim(), 0);
}

// While the SDK measures a line, the host's polling sees the device busy; Measure and
// GetData do nothing then, and the last patch the SDK reported is readable.
TEST_F(MvStripolaTest, QueriesWhileALineIsMeasured)
{
    const MvCommaLocale comma;
    MakeLFP();
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    std::vector<std::string> seen;
    // The hook runs inside the empty Measure below, while the SDK call for a line is still going
    // on. It returns for lines other than 0, so its answers are collected once although two lines
    // are measured.
    MvSimSpeclib::SetLineHook([&](int chartLine) {
        if (chartLine != 0)
            return;
        seen.push_back(Info("IsBusy"));
        seen.push_back(Info("Button"));
        seen.push_back(Info("GetDeviceState"));
        seen.push_back(Info("GetLastMeasData"));
        // If this patch were accepted during the scan, it would alter the chart being measured.
        // The reading that follows must likewise give dimension 0, though the SDK has already
        // reported patches.
        mDevice->Measure(MvVector(4, MV_FOURCC('C', 'M', 'Y', 'K'), 0.5, 0.5, 0.5, 0.5));
        seen.push_back(std::to_string(Read().GetDim()));
        Info("StartMeasurement");
        seen.push_back(Info("GetDeviceState"));
    });
    mDevice->Measure(MvVector());
    // The hook refers to local variables of this test, so it must not stay in the simulator once
    // they are gone.
    MvSimSpeclib::SetLineHook(nullptr);
    const std::vector<double> last = MvSimSpeclib::Spectrum(5);
    std::string values;
    // The 36 values are joined with a blank after each except the last, i = 35, because the answer
    // is compared character by character.
    for (int i = 0; i < 36; ++i)
        values += MvString::Format("%f", last[size_t(i)]).c_str() + std::string(i < 35 ? " " : "");
    // The six answers come in the order of the hook: busy, no button, state 6, the live reading,
    // an empty read and state 4 after StartMeasurement. That state does not last: once the page is
    // done, the device answers 0 again.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "0", "6", "0\t5\t0\t" + values, "0", "4"}));
    // The scan went on; the live reading is gone after the page.
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord166"), 2);
    EXPECT_EQ(Info("GetLastMeasData"), "0\t-1\t-1\t");
    EXPECT_EQ(Info("GetDeviceState"), "0");
}

}  // namespace

namespace {

// Numbers at the ends of the integer range from the host give errors or odd answers,
// never a crash.
TEST_F(MvStripolaTest, ExtremeNumbersFromTheHost)
{
    // The y values sit at the very ends of the range. Adding the LFP's head offset of 58 to
    // 2147483647 no longer fits an int, and neither does taking it off -2147483648 once marker
    // positioning is on.
    const std::string corners = "2147483647\t2147483647\n-2147483648\t-2147483648\n2147483647\t-2147483648";
    // The first two charts make products of counts that exceed an int, and the third has negative
    // counts throughout its sizes. The last is an ordinary chart with an incomplete end: 25
    // patches, six to a line, fill four lines and leave one patch for the fifth.
    const char* charts[] = {
        "2147483647 0 0 0 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647",
        "2147483647 0 0 0 1 2147483647 1 1 1 1",
        "-2147483648 0 0 0 -5 -5 -5 -5 -5 -5",
        "25 0 0 0 6 5 6 6 1 1",
    };
    struct Model {
        const char* className;
        const char* instrument;
    };
    // Two pages, two models and four charts give 16 devices, each with a freshly reset simulator,
    // so that one odd chart cannot disturb the next pass.
    for (const char* page : {"2147483647", "-2147483648"}) {
        for (const Model& m : {Model{kLFP, kLFPName}, Model{kPad, kPadName}}) {
            for (const char* chart : charts) {
                SCOPED_TRACE(std::string(m.className) + ": " + chart + " at page " + page);
                MvSimKit::Reset();
                MakeOpen(m.className, m.instrument);
                Info("SetTargetCorners", corners.c_str());
                Info("GetTargetCorners");
                Info("SetMarkerPositioning", "1");
                Info("GetTargetCorners");
                Info("SetChartOpts", chart);
                Info("SetActualPage", page);
                Info("SetActualRow", page);
                Info("MoveHead", "REL 2147483647 -2147483648");
                // These two calls stand outside Catch: handing over patches must not raise an
                // error even with such a chart, page and row. Errors are allowed from the empty
                // Measure, which does the actual work.
                mDevice->Measure(MvVector(4, MV_FOURCC('C', 'M', 'Y', 'K'), 0.1, 0.2, 0.3, 0.4));
                mDevice->Measure(MvVector(4, MV_FOURCC('C', 'M', 'Y', 'K'), 0.1, 0.2, 0.3, 0.4));
                const Caught first = Catch([&] { mDevice->Measure(MvVector()); });
                // This is the one combination with an exact result: the ordinary chart on the LFP
                // with the page at the lower end. The line number comes out negative, and the
                // expected text stops at the minus sign, so the digits after it do not matter.
                if (std::string(m.className) == kLFP && std::string(chart) == charts[3] && page[0] == '-') {
                    EXPECT_EQ(first.code, MvErr::MeasureFailed);
                    EXPECT_TRUE(HasLogLine("- Invalid line number: -"));
                }
                // A second round runs on the same device, whatever state the first one left. Its
                // error and the answers of the queries after it are dropped on purpose; what
                // counts is that they return.
                Info("StartMeasurement");
                Info("SetActualPage", page);
                Catch([&] { mDevice->Measure(MvVector()); });
                Read();
                Info("GetLastMeasData");
                Info("Instrumentation");
                mHost.Destroy(mDevice);
            }
        }
    }
}

}  // namespace
