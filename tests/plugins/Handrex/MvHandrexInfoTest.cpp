// The keyed queries of "eye-one pro 3" as a case table, the option record and the
// measurement-information block.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "MvDevices/MvHandrex/MvHandrex.h"
#include "MvHandrexFixture.h"

namespace {

// The device state a query case runs in.
enum class State { Closed, Standard, M3, Ambient };

// Closed has no case of its own and takes the default branch, so a closed row still names the
// standard head in its trace and its SDK option; it differs from Standard only in that Open is not
// called.
const char* HeadOf(State state)
{
    switch (state) {
    case State::M3: return MvSimI1Pro3::kM3Head;
    case State::Ambient: return MvSimI1Pro3::kAmbientHead;
    default: return MvSimI1Pro3::kStandardHead;
    }
}

}  // namespace

// Each row gets a freshly reset simulation and a new device, so the rows don't depend on each
// other's order. Many rows come in pairs around a size limit: "eye-one pro 3" has 13 characters,
// so a length of 14 holds it with its terminator while 13 gives BufferTooSmall. In the same way
// the serial number "3012345" needs 8 and "M0/M1/M2" needs 9.
TEST_F(MvHandrexTest, QueryKeysAndTheirBufferRules)
{
    // Rows that expect no exception compare the caught code with this zero, so success and failure
    // go through the same check.
    constexpr int kNoError = 0;
    const struct {
        State state;
        // Applied after Open, and the answer can depend on it: with the M3 head GetFilter answers
        // "On" in both reflectance modes but nothing in emission.
        int mode;  // set before the query; 0: none
        const char* key;
        const char* data;
        // This is the length told to GetInfo and also the real size of the buffer, except that 0
        // still allocates one character. GetFilter wants 3 even where its answer is empty: a
        // length of 2 is refused with the standard head.
        int outLen;  // 0: a null out
        // Null in the rows that expect an error, where the buffer content is not compared.
        const char* answer;
        int error;
        // Rows that leave this out check the error code alone, which suits errors whose text comes
        // from the SDK's state.
        const char* message = nullptr;  // checked when set
    } cases[] = {
        {State::Closed, 0, "Name", nullptr, 14, "eye-one pro 3", kNoError},
        {State::Closed, 0, "Name", nullptr, 13, nullptr, MvErr::BufferTooSmall, "Name"},
        {State::Closed, 0, "Name", nullptr, 0, nullptr, MvErr::ArgErr},
        {State::Closed, 0, "SupportsMode", "1", 2, "1", kNoError},
        {State::Closed, 0, "SupportsMode", "2", 2, "1", kNoError},
        {State::Closed, 0, "SupportsMode", "3", 2, "0", kNoError},
        {State::Closed, 0, "SupportsMode", "4", 2, "1", kNoError},
        {State::Closed, 0, "SupportsMode", "5", 2, "1", kNoError},
        {State::Closed, 0, "SupportsMode", "6", 2, "0", kNoError},
        {State::Closed, 0, "SupportsMode", "1", 1, nullptr, MvErr::BufferTooSmall, "SupportsMode"},
        {State::Closed, 0, "SupportsMode", nullptr, 2, nullptr, MvErr::ArgErr},
        {State::Closed, 0, "NeedsWhiteCalibration", nullptr, 2, "1", kNoError},
        {State::Closed, 0, "Calibrated", nullptr, 2, "0", kNoError},
        {State::Closed, 0, "Button", nullptr, 2, nullptr, MvErr::MeasDeviceNotFound},
        // The SDK's reason (no handle yet, or a handle no longer open) depends on what earlier
        // tests of this process opened: only the error code is fixed.
        {State::Closed, 0, "SerialNumber", nullptr, 64, nullptr, MvErr::DeviceError},
        {State::Closed, 0, "Instrumentation", nullptr, 64, nullptr, MvErr::DeviceError},
        {State::Closed, 0, "SupportsWizard", nullptr, 2, "1", kNoError},
        {State::Closed, 0, "SupportsWizard", nullptr, 1, nullptr, MvErr::ArgErr},
        {State::Closed, 0, "GetMeasurementConditionNames", nullptr, 64, "M0/M1/M2", kNoError},
        {State::Closed, 0, "GetMeasurementCondition", nullptr, 2, "0", kNoError},
        {State::Closed, 0, "GetMeasurementCondition", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {State::Closed, 0, "GetLastScanDirection", nullptr, 4, "", kNoError},
        {State::Closed, 0, "GetUseRuler", nullptr, 2, "", kNoError},  // the SDK answers nothing
        {State::Closed, 0, "SupportsRuler", nullptr, 2, "0", kNoError},
        {State::Closed, 0, "DeviceModel", nullptr, 4, "1", kNoError},
        {State::Closed, 0, "DataSets", nullptr, 64, "M0\tM1\tM2", kNoError},
        {State::Closed, 0, "Version", nullptr, 8, "44447", kNoError},  // the base's keys
        {State::Closed, 0, "Lumimeter", nullptr, 2, "0", kNoError},
        {State::Closed, 0, "Unknown", nullptr, 8, "", kNoError},
        {State::Standard, 0, "SupportsMode", "4", 2, "1", kNoError},
        {State::Standard, 0, "SerialNumber", nullptr, 8, "3012345", kNoError},
        {State::Standard, 0, "SerialNumber", nullptr, 7, nullptr, MvErr::BufferTooSmall, "SerialNumber"},
        {State::Standard, 0, "RevisionVersion", nullptr, 4, "A", kNoError},
        {State::Standard, 0, "Button", nullptr, 2, "0", kNoError},
        {State::Standard, 0, "Button", nullptr, 1, nullptr, MvErr::BufferTooSmall, "Button"},
        {State::Standard, kMvModeReflectance, "GetFilter", nullptr, 3, "", kNoError},
        {State::Standard, kMvModeReflectance, "GetFilter", nullptr, 2, nullptr, MvErr::BufferTooSmall, "GetFilter"},
        {State::Standard, kMvModeReflectance, "SupportsMeasurementConditions", nullptr, 2, "1", kNoError},
        {State::Standard, kMvModeReflectanceScan, "SupportsMeasurementConditions", nullptr, 2, "1", kNoError},
        {State::Standard, kMvModeEmission, "SupportsMeasurementConditions", nullptr, 2, "0", kNoError},
        {State::Standard, kMvModeReflectance, "SupportsMeasurementConditions", nullptr, 1, nullptr, MvErr::ArgErr},
        {State::Standard, 0, "GetUseRuler", nullptr, 2, "1", kNoError},
        {State::Standard, 0, "SupportsRuler", nullptr, 2, "1", kNoError},
        {State::Standard, 0, "SupportsRuler", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {State::Standard, 0, "GetMeasurementConditionNames", nullptr, 9, "M0/M1/M2", kNoError},
        {State::Standard, 0, "GetMeasurementConditionNames", nullptr, 8, nullptr, MvErr::BufferTooSmall,
            "GetMeasurementConditionNames"},
        {State::M3, kMvModeReflectance, "GetFilter", nullptr, 3, "On", kNoError},
        {State::M3, kMvModeReflectanceScan, "GetFilter", nullptr, 3, "On", kNoError},
        {State::M3, kMvModeEmission, "GetFilter", nullptr, 3, "", kNoError},
        {State::M3, 0, "GetMeasurementConditionNames", nullptr, 8, "M3", kNoError},
        {State::M3, 0, "DataSets", nullptr, 8, "M3", kNoError},
        {State::M3, kMvModeReflectance, "Instrumentation", nullptr, 256,
            "X-Rite i1Pro3(SA) Rev. A, Illuminant: D50, Geometry: 45/0, Serial: 3012345, Filter: On", kNoError},
        {State::Ambient, 0, "GetFilter", nullptr, 3, "", kNoError},
        {State::Ambient, 0, "DataSets", nullptr, 8, "M3", kNoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " data " + (c.data ? c.data : "null") + " len " +
                     std::to_string(c.outLen) + " head " + HeadOf(c.state));
        // The reset comes before the head is chosen, so the row starts without the calls and
        // options of the row before and its own head is the one Open finds.
        MvSimKit::Reset();
        MvSimI1Pro3::SetOption("DeviceHeadSensorKey", HeadOf(c.state));
        // Created through the host and kept in a local pointer, so the loop itself has to destroy
        // it at the end of the pass.
        MvMeasDevice* device = mHost.Create(kName);
        if (c.state != State::Closed)
            device->Open();
        if (c.mode)
            device->SetMode(c.mode);
        // At least one character is allocated, so the buffer can be read as a string even when the
        // length is 0. It is filled with zeros, so a query that writes nothing reads back as an
        // empty answer.
        std::vector<char> out(size_t(std::max(c.outLen, 1)), '\0');
        // Only the query runs inside Catch; an exception from Open or SetMode would end the test
        // instead of being taken for the row's result. A length of 0 goes along with a null
        // pointer, which is how the "Name" row reaches ArgErr.
        const Caught error = Catch([&] { device->GetInfo(c.key, c.data, c.outLen ? out.data() : nullptr, c.outLen); });
        EXPECT_EQ(error.code, c.error);
        if (c.message) {
            EXPECT_EQ(error.message, c.message);
        }
        if (c.answer) {
            EXPECT_EQ(std::string(out.data()), c.answer);
        }
        // The checks above are EXPECT, not ASSERT, so a failed row still gets here and its device
        // is gone before the next reset.
        mHost.Destroy(device);
    }
}

TEST_F(MvHandrexTest, ANullKeyIsAnArgumentError)
{
    Make();
    char out[8];
    // Buffer and length are valid, which leaves the null key as the one possible cause of the
    // error.
    EXPECT_MV_ERROR(mDevice->GetInfo(nullptr, nullptr, out, 8), MvErr::ArgErr);
}

TEST_F(MvHandrexTest, SupportsAmbientLightByTheSdkWhenOpen)
{
    // Set before the device exists, so the changed answer further down comes from opening it and
    // not from a later change of the option.
    MvSimI1Pro3::SetOption("HasAmbientLight", "0");
    Make();
    EXPECT_EQ(Info("SupportsMode", "4"), "1");  // closed: not known yet
    mDevice->Open();
    EXPECT_EQ(Info("SupportsMode", "4"), "0");
}

TEST_F(MvHandrexTest, LastErrorIsTheLastMessageOnce)
{
    // With two instruments connected Open fails, which is used here to leave an error message
    // behind for the queries that follow.
    MvSimI1Pro3::SetDeviceCount(2);
    Make();
    EXPECT_MV_ERROR(mDevice->Open(), MvErr::MeasDeviceNotFound);
    // No room for the terminator is error 3, and the error stays readable.
    char none[1];
    // This call has a pointer but no length, the next one a length but no pointer. Both are
    // refused without using up the message, as the successful read after them shows.
    EXPECT_MV_ERROR(mDevice->GetInfo("LastError", nullptr, none, 0), MvErr::ArgErr);
    EXPECT_MV_ERROR(mDevice->GetInfo("LastError", nullptr, nullptr, 8), MvErr::ArgErr);
    // Six bytes hold five characters and the terminator. Unlike "Name" or "SerialNumber", this key
    // shortens its text instead of raising BufferTooSmall, and even a shortened read counts as the
    // one read.
    EXPECT_EQ(Info("LastError", nullptr, 6), "MDi1P");  // cut to the buffer, then cleared
    EXPECT_EQ(Info("LastError"), "");
}

TEST_F(MvHandrexTest, OptionRecordBeforeAndAfterOpen)
{
    Make();
    const std::vector<std::string> closed = MvLinesOf(Info("DeviceOptions", nullptr, 16384));
    ASSERT_EQ(closed.size(), 37u);  // 4 fixed and 33 extended entries
    // Looks at the last three characters, so each line must have at least that many; substr throws
    // on a shorter one.
    for (const std::string& line : closed)
        EXPECT_EQ(line.substr(line.size() - 3), " = ") << line;  // every value empty
    EXPECT_EQ(closed.front(), "DeviceSerial = ");

    mDevice->Open();
    const std::vector<std::string> open = MvLinesOf(Info("DeviceOptions", nullptr, 16384));
    // The number of entries is the same closed and open: opening fills in values but adds or drops
    // no line.
    ASSERT_EQ(open.size(), 37u);
    // Compares whole lines, so a right name with a wrong value doesn't match, nor does a value
    // with text after it.
    auto has = [&open](const std::string& line) { return std::find(open.begin(), open.end(), line) != open.end(); };
    EXPECT_TRUE(has("DeviceSerial = 3012345"));
    EXPECT_TRUE(has("DeviceTypeKey = i1Pro3(SA)"));
    EXPECT_TRUE(has("MeasurementMode = ReflectanceSpot"));
    EXPECT_TRUE(has("DeviceHeadSensorKey = Standard"));
    EXPECT_TRUE(has("PrecisionCalibration = 1"));  // set by Open
    EXPECT_TRUE(has("LastErrorText = "));          // a global option, not a device option
    for (const std::string& line : open)
        EXPECT_EQ(line.find("DeviceMetaData"), std::string::npos) << line;
    // A record that doesn't fit is refused, not cut as "LastError" is; 100 bytes are far too few
    // for 37 entries.
    EXPECT_MV_ERROR(Info("DeviceOptions", nullptr, 100), MvErr::BufferTooSmall);
}

TEST_F(MvHandrexTest, MeasurementInfoTextByMode)
{
    // The block Open logs, built from the SDK's handle; the simulation's instrument is
    // opened directly.
    I1PRO3_DeviceHandle* list = nullptr;
    uint32_t count = 0;
    // ASSERT, because list[0] is used from here on and must not be touched if no list was
    // delivered.
    ASSERT_EQ(I1PRO3_GetDevices(&list, &count), 0);
    ASSERT_EQ(I1PRO3_OpenDevice(list[0]), 0);
    // Set for all the cases, though only ReflectanceScan prints it. The M3 scan block leaves the
    // line out even with a value present, so its absence depends on the mode and not on an empty
    // option.
    MvSimI1Pro3::SetOption("PatchesPerLine", "12");
    MvSimI1Pro3::SetOption("RecognitionKey", "RecognitionCorrelation");
    const struct {
        const char* mode;
        // The lines after the heading, in order and complete: 5 for the spot mode, 8 for the scan
        // and 7 for the M3 scan.
        std::vector<std::string> lines;
    } cases[] = {
        {"ReflectanceSpot", {"I1PRO3_TIME_SINCE_LAST_CALIBRATION:   0", "I1PRO3_TIME_UNTIL_CALIBRATION_EXPIRE: 0",
                                "I1PRO3_MEASURE_COUNT:                 0",
                                "I1PRO3_AVAILABLE_RESULT_INDEXES_KEY:  M0;M1;M2",
                                "I1PRO3_RESULT_INDEX_KEY:              M0"}},
        {"ReflectanceScan", {"I1PRO3_TIME_SINCE_LAST_CALIBRATION:   0", "I1PRO3_TIME_UNTIL_CALIBRATION_EXPIRE: 0",
                                "I1PRO3_MEASURE_COUNT:                 0",
                                "I1PRO3_PATCH_RECOGNITION_KEY:         RecognitionCorrelation",
                                "I1PRO3_REFERENCE_CHART_COLOR_SPACE_KEY: CIELab",
                                "I1PRO3_NUMBER_OF_PATCHES_PER_LINE:   12",
                                "I1PRO3_AVAILABLE_RESULT_INDEXES_KEY:  M0;M1;M2",
                                "I1PRO3_RESULT_INDEX_KEY:              M0"}},
        {"ReflectanceM3Scan", {"I1PRO3_TIME_SINCE_LAST_CALIBRATION:   0", "I1PRO3_TIME_UNTIL_CALIBRATION_EXPIRE: 0",
                                  "I1PRO3_MEASURE_COUNT:                 0",
                                  "I1PRO3_PATCH_RECOGNITION_KEY:         RecognitionCorrelation",
                                  "I1PRO3_REFERENCE_CHART_COLOR_SPACE_KEY: CIELab",
                                  "I1PRO3_AVAILABLE_RESULT_INDEXES_KEY:  M0;M1;M2",
                                  "I1PRO3_RESULT_INDEX_KEY:              M0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MvSimI1Pro3::SetOption("MeasurementMode", c.mode);
        // Called on the class with nothing but the SDK handle, so the text comes from what the SDK
        // answers at this moment and no device object is needed.
        std::vector<std::string> lines = MvLinesOf(MvHandrex::LogMeasurementInfo(list[0]).c_str());
        // Guards the three index reads and the erase below, which need the whole heading.
        ASSERT_GE(lines.size(), 3u);
        // The text starts with a line break, so the first line is empty and the rule and title
        // follow it.
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "------------------------------");
        EXPECT_EQ(lines[2], std::string("Measurement Info of '") + c.mode + "'");
        lines.erase(lines.begin(), lines.begin() + 3);
        EXPECT_EQ(lines, c.lines);
    }
    // A closed instrument: every value empty.
    I1PRO3_CloseDevice(list[0]);
    // The handle is still passed after closing. Its mode reads as empty, so no scan lines appear:
    // 3 heading lines and 5 entries make the 8 expected, the same layout as the spot block.
    const std::vector<std::string> closed = MvLinesOf(MvHandrex::LogMeasurementInfo(list[0]).c_str());
    EXPECT_EQ(closed[2], "Measurement Info of ''");
    EXPECT_EQ(closed.size(), 8u);
}

TEST_F(MvHandrexTest, SetMeasurementConditionSendsTheMode)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    // Moves the SDK to another mode behind the device's back, so that the expected ReflectanceSpot
    // can only come from the condition query sending the mode again.
    MvSimI1Pro3::SetOption("MeasurementMode", "EmissionSpot");
    // The key acts as a command and also answers with the condition now in force; the plain query
    // at the end confirms that it was kept.
    EXPECT_EQ(Info("SetMeasurementCondition", "1"), "1");
    EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), "ReflectanceSpot");
    EXPECT_EQ(Info("GetMeasurementCondition"), "1");
}
