// The keyed queries of the Sorrel device: answers, buffer rules, the button and the
// instrumentation text.
#include "MvSorrelFixture.h"

namespace {

// One query and its expected outcome. When answer is set the error field is not looked at; an
// empty answer still counts as success, and only a null one makes the row expect a failure.
struct InfoCase {
    const char* key;
    const char* data;
    int outLen;
    int mode;
    const char* answer;  // null: the query fails with error
    int error;
};

// Sizes are tested in pairs on both sides of each limit. "SerialNumber" holds 7 digits, so a
// buffer of 7 has no room for the terminator. "Name" is 21 characters long yet already refused at
// 49, so its limit is a fixed 50 and not the text's length. The error for a short buffer depends
// on the key: ArgErr for the "Needs..." queries, BufferTooSmall for "Calibrated".
TEST_F(MvSorrelTest, QueryTable)
{
    const InfoCase cases[] = {
        {"Name", nullptr, 50, 1, "Konica Minolta FD-7/5", 0},
        {"Name", nullptr, 49, 1, nullptr, MvErr::BufferTooSmall},
        {"SupportsMode", "4", 5, 1, "1", 0},
        {"SupportsMode", "5", 5, 1, "1", 0},
        {"SupportsMode", "3", 5, 1, "0", 0},
        {"SupportsMode", "0", 5, 1, "0", 0},
        {"SupportsMode", "1", 4, 1, nullptr, MvErr::BufferTooSmall},
        {"SupportsMode", nullptr, 5, 1, nullptr, MvErr::ArgErr},
        {"NeedsBlackCalibration", nullptr, 2, 1, "0", 0},
        {"NeedsBlackCalibration", nullptr, 1, 1, nullptr, MvErr::ArgErr},
        {"NeedsWhiteCalibration", nullptr, 2, 1, "1", 0},
        {"NeedsWhiteCalibration", nullptr, 1, 1, nullptr, MvErr::ArgErr},
        {"Calibrated", nullptr, 2, 1, "0", 0},
        {"Calibrated", nullptr, 1, 1, nullptr, MvErr::BufferTooSmall},
        {"SerialNumber", nullptr, 64, 1, "2004711", 0},
        {"SerialNumber", nullptr, 7, 1, nullptr, MvErr::BufferTooSmall},
        {"ProductCode", nullptr, 64, 1, "FD7", 0},
        {"GetFilter", nullptr, 64, 1, "None", 0},
        {"SupportsMeasurementConditions", nullptr, 2, 1, "1", 0},
        {"SupportsMeasurementConditions", nullptr, 1, 1, nullptr, MvErr::ArgErr},
        {"GetMeasurementCondition", nullptr, 64, 1, "0", 0},
        {"GetMeasurementConditionNames", nullptr, 64, 1, "M0/M1/M2", 0},
        {"GetMeasurementConditionNames", nullptr, 64, 5, "M0/M1/M2", 0},
        {"GetMeasurementConditionNames", nullptr, 64, 2, "", 0},
        {"GetMeasurementConditionNames", nullptr, 64, 4, "", 0},
        {"DataSets", nullptr, 9, 1, "M0\tM1\tM2", 0},
        {"DataSets", nullptr, 8, 1, nullptr, MvErr::BufferTooSmall},
        {"SetInstrumentation", nullptr, 64, 1, nullptr, MvErr::ArgErr},
        {"SetMeasurementCondition", nullptr, 64, 1, nullptr, MvErr::ArgErr},
        {"Lumimeter", nullptr, 64, 1, "0", 0},
        {"SupportsDeviceCalibrations", nullptr, 64, 1, "0", 0},
        {"Version", nullptr, 64, 1, "44447", 0},
        {"NoSuchKey", nullptr, 64, 1, "", 0},
        {"LastError", nullptr, 0, 1, nullptr, MvErr::ArgErr},
    };
    MakeOpen();
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " outLen " + std::to_string(c.outLen) + " mode " + std::to_string(c.mode));
        // Set for every row, since all rows share one device and the previous row may have left
        // another mode.
        mDevice->SetMode(c.mode);
        if (c.answer) {
            EXPECT_EQ(Info(c.key, c.data, c.outLen), c.answer);
            continue;
        }
        // The "LastError" row passes length 0, so at least one byte is allocated to keep out[0]
        // readable for the check below.
        std::string out(size_t(std::max(c.outLen, 1)), 'x');
        const Caught error = Catch([&] { mDevice->GetInfo(c.key, c.data, out.data(), c.outLen); });
        EXPECT_EQ(error.code, c.error);
        EXPECT_EQ(error.file, kErrorFile);
        EXPECT_EQ(out[0], 'x');  // nothing written
    }
    // A null key cannot be a table row, because the trace text builds a std::string from the key.
    const Caught error = Catch([&] { mDevice->GetInfo(nullptr, nullptr, nullptr, 0); });
    EXPECT_EQ(error.code, MvErr::ArgErr);
}

TEST_F(MvSorrelTest, MeasurementConditions)
{
    Make();  // works whether or not the device is open
    EXPECT_EQ(Info("SetMeasurementCondition", "4"), "");
    EXPECT_EQ(Info("GetMeasurementCondition"), "4");
    // Values out of range are ignored without an error: after 7 and -1 the condition is still 4.
    Info("SetMeasurementCondition", "7");
    Info("SetMeasurementCondition", "-1");
    EXPECT_EQ(Info("GetMeasurementCondition"), "4");
    Info("SetMeasurementCondition", "3");
    EXPECT_EQ(Info("GetFilter"), "Yes");
    Info("SetMeasurementCondition", "2");
    EXPECT_EQ(Info("GetFilter"), "None");
    // The text names M1, but the condition chosen before stays at 2.
    Info("SetInstrumentation", "M1, 2 degree");
    EXPECT_EQ(Info("GetMeasurementCondition"), "2");
}

// In modes 1 and 2 a set first flag answers after one poll; otherwise a second poll follows, which
// also accepts the second flag. The emission row shows this: the second flag is already set in the
// first poll, yet two calls are made. Scan mode polls once and ignores the second flag.
TEST_F(MvSorrelTest, ButtonByMode)
{
    struct Case {
        int mode;
        // The flag pairs that successive status polls return.
        std::vector<std::pair<int, int>> polls;
        const char* answer;
        int calls;
    };
    const Case cases[] = {
        {kMvModeReflectance, {{1, 0}}, "1", 1},
        {kMvModeReflectance, {{0, 0}, {0, 1}}, "1", 2},
        {kMvModeReflectance, {{0, 0}, {0, 0}}, "0", 2},
        {kMvModeEmission, {{0, 1}, {0, 1}}, "1", 2},
        {kMvModeReflectanceScan, {{1, 0}}, "1", 1},
        {kMvModeReflectanceScan, {{0, 1}}, "0", 1},
    };
    MakeOpen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        mDevice->SetMode(c.mode);
        MvSimFx::ScriptButtons(c.polls);
        MvSimKit::ClearCalls();
        // Two bytes are the least that works, one digit and the terminator; a length of 1 is
        // refused at the end of the test.
        EXPECT_EQ(Info("Button", nullptr, 2), c.answer);
        EXPECT_EQ(MvSimKit::CountCalls("DIGetButtonStatus"), c.calls);
    }
    // The table ends in scan mode, which polls only once; both scripted failures are used up only
    // in a mode that polls twice.
    mDevice->SetMode(kMvModeReflectance);
    MvSimFx::ScriptButtons({});
    MvSimKit::FailNext("DIGetButtonStatus", 2, 8);
    // Failing polls are logged one by one and count as not pressed, so the query answers "0" and
    // does not throw.
    EXPECT_EQ(Info("Button"), "0");
    EXPECT_EQ(mHost.CountLogLines("MvSorrel: DIGetButtonStatus failed with error 8"), 2);
    const Caught error = Catch([&] { Info("Button", nullptr, 1); });
    EXPECT_EQ(error.code, MvErr::BufferTooSmall);
}

TEST_F(MvSorrelTest, CalibratedStaysAfterReopening)
{
    MakeOpen();
    // The calibration waits for a press, and in reflectance mode it is the second flag that starts
    // it.
    MvSimFx::ScriptButtons({{0, 1}});
    mDevice->WhiteCalibration();
    mDevice->Close();
    // Asked while the device is closed: neither closing nor opening again clears the state.
    EXPECT_EQ(Info("Calibrated"), "1");
    mDevice->Open();
    EXPECT_EQ(Info("Calibrated"), "1");
}

TEST_F(MvSorrelTest, InstrumentationText)
{
    MakeOpen();
    MvSimKit::SetInt("fx/prop/2", 2);
    const std::string text = Info("Instrumentation");
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("M0/M1/M2, 2 degree, Product: FD7, Factory: KM, Serial: 2004711, ", 0), 0u) << text;
    EXPECT_NE(text.find("Firmware[3]: 1.3.13, WhiteRefNo: 55, "), std::string::npos) << text;
    // The text is built afresh: asking twice answers the same.
    EXPECT_EQ(Info("Instrumentation"), text);

    // Another condition has no name in the text; without an observer the degree part goes.
    Info("SetMeasurementCondition", "1");
    // Only the next property read fails. With the condition name gone as well, the text has to
    // begin at "Product".
    MvSimKit::FailNext("DIGetProperty", 1, 8);
    const std::string other = Info("Instrumentation");
    EXPECT_EQ(other.rfind("Product: FD7", 0), 0u) << other;
}

}  // namespace

TEST_F(MvSorrelTest, LastErrorAnswersTheWholeTextOnce)
{
    Make();
    // The refused mode leaves the error that the queries below read; the device need not be open
    // for it.
    Catch([&] { mDevice->SetMode(-1); });
    // No room: refused, and the error stays for the next question.
    const Caught refused = Catch([&] { mDevice->GetInfo("LastError", nullptr, nullptr, 0); });
    EXPECT_EQ(refused.code, MvErr::ArgErr);
    EXPECT_EQ(refused.file, kErrorFile);
    const std::string text = Info("LastError", nullptr, 256);
    EXPECT_EQ(text.rfind("Error=3 (MvSorrel: Measure mode (-1) not supported, ", 0), 0u) << text;
    // The successful read above cleared the error.
    EXPECT_EQ(Info("LastError", nullptr, 256), "No Error");
    // Cut to the buffer, and consumed all the same.
    Catch([&] { mDevice->SetMode(3); });
    // "Error=3" has 7 characters and fills the 8 bytes with its terminator; unlike a length of 0,
    // a short buffer truncates the text and is not refused.
    EXPECT_EQ(Info("LastError", nullptr, 8), "Error=3");
    EXPECT_EQ(Info("LastError", nullptr, 256), "No Error");
}
