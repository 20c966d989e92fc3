// The keyed queries of "eye-one pro 2", the option record and the measurement-information
// block of its log.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "MvHandrelFixture.h"

namespace {

// The lines of the measurement-information block after its header, from the log.
std::vector<std::string> InfoBlock(const MvPluginHarness& host)
{
    // The search stops at the first log entry that carries the header. A test that wants the block
    // of a later Open therefore has to clear the log first, as MeasurementInfoBlock does before it
    // opens the device again.
    for (const std::string& entry : host.LogLines()) {
        if (entry.find("Measurement Info of '") == std::string::npos)
            continue;
        std::vector<std::string> lines = MvLinesOf(entry);
        // An entry can hold text ahead of the header. Those lines are dropped until the header is
        // in front, and the erase after the loop then removes the header itself, so an entry of
        // "a", header, "b", "c" yields "b", "c".
        while (!lines.empty() && lines.front().find("Measurement Info of") == std::string::npos)
            lines.erase(lines.begin());
        lines.erase(lines.begin());
        // Trailing empty lines would count towards the block's size, which the tests compare
        // exactly.
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
    // Without a block the result is empty, so callers assert the size before they index into it.
    return {};
}

}  // namespace

// The rows share one open device in reflectance mode and expect its starting state, so a row that
// succeeded in changing a setting would disturb the ones after it. The Set keys appear here
// without data and are expected to be refused.
TEST_F(MvHandrelTest, QueryKeysAndTheirBufferRules)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    const struct {
        const char* key;
        const char* data;
        // The length includes the terminating null: the 13 characters of "eye-one pro 2" need 14,
        // and "1012345" needs 8. GetFilter asks for 3 even when its answer is empty, which is the
        // room that "On" takes.
        int outLen;
        const char* answer;  // null: the error below
        int code;
        // Null leaves the message unchecked, while an empty string demands an empty message. The
        // difference matters for BufferTooSmall, which carries the key for some queries and no
        // text for others.
        const char* message;
    } cases[] = {
        {"Name", nullptr, 14, "eye-one pro 2", 0, nullptr},
        {"Name", nullptr, 13, nullptr, MvErr::BufferTooSmall, "Name"},  // exactly outLen characters
        {"SupportsMode", "1", 2, "1", 0, nullptr},
        {"SupportsMode", "3", 2, "0", 0, nullptr},
        {"SupportsMode", "5", 2, "1", 0, nullptr},
        {"SupportsMode", "5", 1, nullptr, MvErr::BufferTooSmall, "SupportsMode"},
        {"SupportsMode", nullptr, 2, nullptr, MvErr::ArgErr, nullptr},
        {"NeedsWhiteCalibration", nullptr, 2, "1", 0, nullptr},
        {"NeedsWhiteCalibration", nullptr, 1, nullptr, MvErr::BufferTooSmall, "NeedsWhiteCalibration"},
        {"NeedsBlackCalibration", nullptr, 2, "0", 0, nullptr},
        {"Button", nullptr, 2, "0", 0, nullptr},
        {"Calibrated", nullptr, 2, "0", 0, nullptr},
        {"SerialNumber", nullptr, 8, "1012345", 0, nullptr},
        {"SerialNumber", nullptr, 7, nullptr, MvErr::BufferTooSmall, "SerialNumber"},
        {"RevisionVersion", nullptr, 2, "E", 0, nullptr},
        {"GetFilter", nullptr, 3, "", 0, nullptr},
        {"GetFilter", nullptr, 2, nullptr, MvErr::BufferTooSmall, "GetFilter"},  // even without a filter
        {"Instrumentation", nullptr, 200,
            "X-Rite i1Pro Rev. E, Illuminant: M0 (Single), Geometry: 45/0, Serial: 1012345", 0, nullptr},
        {"SupportsWizard", nullptr, 2, "1", 0, nullptr},
        {"SupportsWizard", nullptr, 1, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMeasurementConditions", nullptr, 2, "1", 0, nullptr},
        {"SupportsMeasurementConditions", nullptr, 1, nullptr, MvErr::ArgErr, nullptr},
        {"GetMeasurementConditionNames", nullptr, 100, "M0 (Single)\tM0,M1,M2 (Dual)", 0, nullptr},
        {"GetMeasurementCondition", nullptr, 2, "0", 0, nullptr},
        {"GetMeasurementCondition", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {"GetDualMode", nullptr, 2, "0", 0, nullptr},
        {"GetDualMode", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {"GetDualScanState", nullptr, 3, "-1", 0, nullptr},
        {"GetUseRuler", nullptr, 2, "1", 0, nullptr},
        {"GetUseRuler", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {"SupportsRuler", nullptr, 2, "1", 0, nullptr},
        {"SupportsRuler", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {"DeviceModel", nullptr, 2, "2", 0, nullptr},
        {"DeviceName", nullptr, 100, "X-Rite i1Pro Rev. E", 0, nullptr},
        {"DataSets", nullptr, 3, "M0", 0, nullptr},
        {"Version", nullptr, 6, "44447", 0, nullptr},  // the base's keys
        {"Lumimeter", nullptr, 2, "0", 0, nullptr},
        {"NoSuchKey", nullptr, 8, "", 0, nullptr},
        {"name", nullptr, 8, "", 0, nullptr},  // keys are case-sensitive
        {"Name", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"DeviceModel", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"SetDualMode", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetDualScanState", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetLEDIndicator", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetUseRuler", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetMeasurementCondition", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " outLen " + std::to_string(c.outLen));
        std::string answer;
        // Catch turns a thrown error into a value whose code is 0 when nothing was thrown, so one
        // loop can check both answers and refusals.
        const Caught error = Catch([&] { answer = Info(c.key, c.data, c.outLen); });
        if (c.answer) {
            EXPECT_EQ(error.code, 0) << error.message;
            EXPECT_EQ(answer, c.answer);
        } else {
            EXPECT_EQ(error.code, c.code);
            if (c.message) {
                EXPECT_EQ(error.message, c.message);
            }
        }
    }
    // A null key, and a null answer buffer for a query.
    EXPECT_MV_ERROR(mDevice->GetInfo(nullptr, nullptr, nullptr, 0), MvErr::ArgErr);
    // The length of 100 rules out a refusal for lack of room, which leaves the null buffer as the
    // reason for the error.
    for (const char* key : {"Name", "SerialNumber", "DeviceOptions", "GetDualMode", "SupportsWizard"}) {
        SCOPED_TRACE(key);
        EXPECT_MV_ERROR(mDevice->GetInfo(key, nullptr, nullptr, 100), MvErr::ArgErr);
    }
}

// Setters use the same GetInfo call as the queries. SetMeasurementCondition answers with the value
// that took effect, so the limiting to 0 to 2 shows directly: "7" becomes "2" and "-3" becomes
// "0".
TEST_F(MvHandrelTest, SettersThroughQueries)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info("SetMeasurementCondition", "7"), "2");  // limited to M2
    EXPECT_EQ(Info("GetMeasurementCondition"), "2");
    EXPECT_EQ(Info("SetMeasurementCondition", "1", 1), "");  // no room: set, not answered
    EXPECT_EQ(Info("GetMeasurementCondition"), "1");
    EXPECT_EQ(Info("SetMeasurementCondition", "-3"), "0");

    Info("SetDualMode", "TRUE");
    EXPECT_EQ(Info("GetDualMode"), "1");
    EXPECT_EQ(Info("DataSets"), "M0\tM1\tM2");
    // States 1 and 2 are taken as given. A number outside them and text that is no number both end
    // as 0 and raise no error.
    for (const auto& [data, state] : {std::pair{"1", "1"}, {"2", "2"}, {"5", "0"}, {"x", "0"}}) {
        Info("SetDualScanState", data);
        EXPECT_EQ(Info("GetDualScanState"), state) << data;
    }
    EXPECT_EQ(MvSimI1Pro::GetOption("ScanDirectionKey"), "0");  // the SDK is not told
    Info("SetDualMode", "0");
    EXPECT_EQ(Info("GetDualMode"), "0");

    MvSimI1Pro::SetButtonPressed(true);
    EXPECT_EQ(Info("Button"), "1");
    // The option changes while the device is open and the next query already shows it, so the
    // filter state must not be kept from the time of opening.
    MvSimI1Pro::SetOption("HasUVcutFilter", "1");
    EXPECT_EQ(Info("GetFilter"), "On");
    EXPECT_NE(Info("Instrumentation").find(", Filter: On"), std::string::npos);

    // Emission has no dual form: the condition stays M0.
    mDevice->SetMode(kMvModeEmission);
    EXPECT_EQ(Info("SetMeasurementCondition", "2"), "0");
    EXPECT_EQ(Info("SupportsMeasurementConditions"), "0");
}

TEST_F(MvHandrelTest, QueriesOfAFirstGenerationInstrument)
{
    // The revision is set before the open, and the later change to "X" sits between Close and Open
    // too, because the generation is settled while opening. "C" makes a first-generation
    // instrument: no dual conditions, and a black calibration instead of a white one for emission.
    MvSimI1Pro::SetOption("HWRevision", "C");
    MakeOpen()->SetMode(kMvModeReflectance);
    EXPECT_EQ(Info("SetMeasurementCondition", "1"), "0");
    EXPECT_EQ(Info("SupportsMeasurementConditions"), "0");
    EXPECT_EQ(Info("NeedsWhiteCalibration"), "1");
    EXPECT_EQ(Info("NeedsBlackCalibration"), "0");
    mDevice->SetMode(kMvModeEmission);
    EXPECT_EQ(Info("NeedsWhiteCalibration"), "0");
    EXPECT_EQ(Info("NeedsBlackCalibration"), "1");
    EXPECT_EQ(Info("DeviceModel"), "1");
    EXPECT_EQ(Info("SupportsMode", "4"), "1");

    mDevice->Close();
    MvSimI1Pro::SetOption("HWRevision", "X");
    mDevice->Open();
    EXPECT_EQ(Info("SupportsMode", "1"), "0");  // unknown generation
}

// SupportsMode and Calibrated answer from what the object itself holds, so they work without an
// instrument. Button has to ask the device and fails as long as none is open.
TEST_F(MvHandrelTest, SupportsModeBeforeOpen)
{
    Make();  // the generation keeps its initial 2
    EXPECT_EQ(Info("SupportsMode", "5"), "1");
    EXPECT_EQ(Info("SupportsMode", "3"), "0");
    EXPECT_EQ(Info("Calibrated"), "0");
    EXPECT_MV_ERROR(Info("Button"), MvErr::MeasDeviceNotFound);
}

TEST_F(MvHandrelTest, LastErrorIsTheLastMessageOnce)
{
    MakeOpen();
    // FailNext takes the SDK function, the number of calls that fail and the SDK's error code. One
    // call fails here, and the later queries reach a working SDK again.
    MvSimKit::FailNext("I1_GetOption", 1, 10);
    EXPECT_MV_ERROR(Info("SerialNumber"), MvErr::DeviceError);
    EXPECT_EQ(Info("LastError", nullptr, 5), "10: ");  // cut to outLen - 1, and consumed
    EXPECT_EQ(Info("LastError"), "");
    // The failure is provoked anew because the shortened answer above used up the first message,
    // including the part that did not fit.
    MvSimKit::FailNext("I1_GetOption", 1, 10);
    EXPECT_MV_ERROR(Info("SerialNumber"), MvErr::DeviceError);
    EXPECT_MV_ERROR(Info("LastError", nullptr, 0), MvErr::ArgErr);
    EXPECT_EQ(Info("LastError"), "10: i1Pro:eInvalidArgument");  // the refusal kept it
}

TEST_F(MvHandrelTest, OptionRecordBeforeAndAfterOpen)
{
    Make();
    const std::vector<std::string> closed = MvLinesOf(Info("DeviceOptions", nullptr, 16384));
    // Four keys always, then the list: 48 keys ("AvailableResultIndexesKey" once), one of
    // them ("DeviceTypeKey") among the four.
    ASSERT_EQ(closed.size(), 51u);
    // The suffix is cut from the last three characters, so a line shorter than that would make
    // substr throw and fail the test.
    for (const std::string& line : closed)
        EXPECT_EQ(line.substr(line.size() - 3), " = ") << line;  // every value empty
    EXPECT_EQ(closed.front(), "SerialNumber = ");

    mDevice->Open();
    const std::vector<std::string> open = MvLinesOf(Info("DeviceOptions", nullptr, 16384));
    // The count is the same as for the closed device: the record lists its keys whether or not a
    // value is available, and opening only fills in values.
    ASSERT_EQ(open.size(), 51u);
    // Whole lines are compared, so "DevicePath = " matches only when nothing follows the equals
    // sign.
    auto has = [&open](const std::string& line) {
        return std::find(open.begin(), open.end(), line) != open.end();
    };
    EXPECT_TRUE(has("SerialNumber = 1012345"));
    EXPECT_TRUE(has("HWRevision = E"));
    EXPECT_TRUE(has("AvailableResultIndexesKey = M0;M1;M2"));
    EXPECT_TRUE(has("DevicePath = "));  // a key this SDK does not know
    // Each of the 51 lines contains at least " = ", which makes over 150 characters, so a buffer
    // of 100 cannot hold the record.
    EXPECT_MV_ERROR(Info("DeviceOptions", nullptr, 100), MvErr::BufferTooSmall);
}

TEST_F(MvHandrelTest, MeasurementInfoBlock)
{
    Make()->Open();
    // Opening the device is enough to log the block; no query is needed for it.
    const std::vector<std::string> spot = InfoBlock(mHost);
    ASSERT_EQ(spot.size(), 6u);
    EXPECT_EQ(spot[0], "I1_TIME_SINCE_LAST_CALIBRATION:   0");
    EXPECT_EQ(spot[5], "I1_RESULT_INDEX_KEY:              M0");

    mDevice->Close();
    // InfoBlock would otherwise find the block of the first Open again.
    mHost.ClearLog();
    // The options are set while the device is closed, so that the block logged by the next Open
    // describes a scan instead of a spot measurement.
    MvSimI1Pro::SetOption("MeasurementMode", "DualReflectanceScan");
    MvSimI1Pro::SetOption("RecognitionKey", "RecognitionCorrelation");
    MvSimI1Pro::SetOption("PatchesPerLine", "12");
    mDevice->Open();
    const std::vector<std::string> dualScan = InfoBlock(mHost);
    ASSERT_EQ(dualScan.size(), 10u);
    EXPECT_EQ(dualScan[4], "I1_PATCH_RECOGNITION_KEY:         RecognitionCorrelation");
    EXPECT_EQ(dualScan[5], "I1_REFERENCE_CHART_COLOR_SPACE_KEY: CIELab");
    // The spacing is part of the expected text and does not follow one computed column: three
    // spaces stand after this 30-character label and also after the 31 characters of
    // "I1_TIME_SINCE_LAST_CALIBRATION:". Aligning the log output would break these checks.
    EXPECT_EQ(dualScan[7], "I1_NUMBER_OF_PATCHES_PER_LINE:   12");
}
