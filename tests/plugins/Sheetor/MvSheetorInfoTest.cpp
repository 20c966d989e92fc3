// The keyed queries of "eye-one iSis 2" and its option tree.
#include <clocale>
#include <string>
#include <vector>

#include "MvSheetorFixture.h"

namespace {

// Checks the text answers of the keyed GetInfo interface on an open device. A table of Query rows
// drives one loop over answers, buffer limits and null arguments, and its rows share one device in
// order. The other tests follow state across several calls: the last error, layout values on their
// way into the SDK options of a scan, the order of the option listing, and the cancel flag. Where
// a value has to reach the instrument, the recorded SDK calls are compared as well as the getter's
// answer.
struct Query {
    const char* key;
    const char* data;
    int outLen;         // 0: null out
    const char* answer;  // null: an error is expected
    // Compared only in rows whose answer is null. Rows with an answer carry 0, the code the loop
    // demands of them.
    int error;
    const char* message;  // expected message of error 6; null: not checked
};

}  // namespace

// The lengths probe the room needed for the terminator: "eye-one iSis 2" has 14 characters, so 15
// bytes are enough and 14 are refused. In the same way "-1" does not fit into 2 bytes.
TEST_F(MvSheetorTest, AnswersEveryQueryKey)
{
    MakeOpen();
    // Row order matters where a set key comes before its getter, as with SetMeasurementCondition.
    // The error for a short buffer differs by key: one byte gives BufferTooSmall for SupportsMode
    // but ArgErr for SupportsMeasurementConditions. An empty message is still compared, and only a
    // null one is skipped.
    const Query cases[] = {
        {"Name", nullptr, 15, "eye-one iSis 2", 0, nullptr},
        {"Name", nullptr, 14, nullptr, MvErr::BufferTooSmall, "Name"},
        {"Name", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"LastError", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMode", "5", 2, "1", 0, nullptr},
        {"SupportsMode", "1", 2, "0", 0, nullptr},
        {"SupportsMode", "2", 2, "0", 0, nullptr},
        {"SupportsMode", "3", 2, "0", 0, nullptr},
        {"SupportsMode", "4", 2, "0", 0, nullptr},
        {"SupportsMode", "5", 1, nullptr, MvErr::BufferTooSmall, "SupportsMode"},
        {"SupportsMode", nullptr, 2, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMode", "5", 0, nullptr, MvErr::ArgErr, nullptr},
        {"Button", nullptr, 2, "1", 0, nullptr},
        {"Button", nullptr, 1, nullptr, MvErr::BufferTooSmall, "Button"},
        {"Button", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"SerialNumber", nullptr, 64, "ISIS2-204512", 0, nullptr},
        {"SerialNumber", nullptr, 5, nullptr, MvErr::BufferTooSmall, "SerialNumber"},
        {"SerialNumber", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetFilter", nullptr, 8, "", 0, nullptr},
        {"GetFilter", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMeasurementConditions", nullptr, 2, "1", 0, nullptr},
        {"SupportsMeasurementConditions", nullptr, 1, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsWizard", nullptr, 2, "1", 0, nullptr},
        {"SupportsWizard", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetMeasurementConditionNames", nullptr, 64, "M0;M1;M2", 0, nullptr},
        {"GetMeasurementConditionNames", nullptr, 8, nullptr, MvErr::BufferTooSmall, "GetMeasurementConditionNames"},
        {"SetMeasurementCondition", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetMeasurementCondition", "0", 8, "0", 0, nullptr},
        {"GetMeasurementCondition", nullptr, 1, nullptr, MvErr::BufferTooSmall, ""},
        {"GetMeasurementCondition", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetMeasurementCondition", nullptr, 2, "0", 0, nullptr},
        {"SetRowCount", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetColCount", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"GetRowCount", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetColCount", nullptr, 1, nullptr, MvErr::BufferTooSmall, "GetColCount"},
        {"SetPatchWidth", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"SetPatchHeight", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"GetPatchWidth", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetPatchHeight", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"SetScanWholeChart", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"GetScanWholeChart", nullptr, 2, "0", 0, nullptr},
        {"GetScanWholeChart", nullptr, 1, nullptr, MvErr::BufferTooSmall, "GetScanWholeChart"},
        {"SetBarcodeMode", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"GetBarcodeMode", nullptr, 2, "0", 0, nullptr},
        {"GetBarcodeMode", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetCurrentRow", "", 8, "-1", 0, nullptr},
        {"GetCurrentRow", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"GetCurrentRow", "", 2, nullptr, MvErr::BufferTooSmall, ""},
        {"GetCurrentRow", "", 0, nullptr, MvErr::ArgErr, nullptr},
        {"GetCurrentData", "a;3", 8, "", 0, nullptr},
        {"GetCurrentData", nullptr, 8, nullptr, MvErr::ArgErr, nullptr},
        {"GetCurrentData", "a;3", 0, nullptr, MvErr::ArgErr, nullptr},
        {"DeviceOptions", nullptr, 8, nullptr, MvErr::BufferTooSmall, "DeviceOptions"},
        {"DeviceOptions", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"DataSets", nullptr, 64, "M0\tM1\tM2", 0, nullptr},
        {"DataSets", nullptr, 4, nullptr, MvErr::BufferTooSmall, "DataSets"},
        {"DataSets", nullptr, 0, nullptr, MvErr::ArgErr, nullptr},
        {"NeedsWhiteCalibration", nullptr, 2, "0", 0, nullptr},  // the base's keys
        {"Version", nullptr, 16, "44447", 0, nullptr},
        {"NoSuchKey", nullptr, 16, "", 0, nullptr},
    };
    for (const Query& q : cases) {
        // The null data pointer is replaced by a word because building a std::string from null is
        // undefined.
        SCOPED_TRACE(std::string(q.key) + " data " + (q.data ? q.data : "null") + " outLen " +
                     std::to_string(q.outLen));
        // The buffer has exactly outLen bytes, at least one so that data() can be read. The 'x'
        // filling makes an expected "" pass only if the call really wrote a terminator.
        std::vector<char> out(size_t(std::max(q.outLen, 1)), 'x');
        // A length of 0 goes together with a null out pointer, so these rows test both at once.
        const Caught caught = Catch([&] { mDevice->GetInfo(q.key, q.data, q.outLen ? out.data() : nullptr, q.outLen); });
        if (q.answer) {
            EXPECT_EQ(caught.code, 0) << caught.message;
            EXPECT_EQ(std::string(out.data()), q.answer);
        } else {
            EXPECT_EQ(caught.code, q.error);
            if (q.message) {
                EXPECT_EQ(caught.message, q.message);
            }
        }
    }
    // A null key is refused as an argument error, not answered with "" as an unknown key is.
    EXPECT_MV_ERROR(mDevice->GetInfo(nullptr, nullptr, nullptr, 0), MvErr::ArgErr);
}

TEST_F(MvSheetorTest, LastErrorHandsOutTheLastErrorOnce)
{
    MakeOpen();
    EXPECT_MV_ERROR(mDevice->SetMode(3), MvErr::IllegalMeasureMode);
    // An outLen below 1 is refused and keeps the last error readable.
    char none[1];
    // The pointer is valid here, so it is the length alone that gets refused.
    EXPECT_MV_ERROR(mDevice->GetInfo("LastError", nullptr, none, 0), MvErr::ArgErr);
    // The first read with enough room takes the text away, so it is kept in a local for the check.
    const std::string text = Info("LastError");
    // Only the digits are searched for, which leaves the rest of the wording free.
    EXPECT_NE(text.find("38"), std::string::npos) << text;
    EXPECT_EQ(Info("LastError"), "No Error");  // cleared
}

// German number format uses a decimal comma, so a conversion that followed the locale would read
// "6.5" as 6 and write "6,500000". The test sets such a locale, then checks both the getters and
// the options sent to the SDK.
TEST_F(MvSheetorTest, LayoutSettersAndGettersUseTheCLocale)
{
    // A null locale only queries the current one. The result is copied at once because a later
    // setlocale call may overwrite the returned string.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // setlocale returns null if the locale is not installed. The checks then still run in the
    // current locale, and the test is reported as skipped at its end.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    MakeOpen();
    Info("SetRowCount", "12");
    Info("SetColCount", "7");
    Info("SetPatchWidth", "6.5");
    Info("SetPatchHeight", "7.25");
    EXPECT_EQ(Info("GetRowCount"), "12");
    EXPECT_EQ(Info("GetColCount"), "7");
    // The size is answered with six decimals, not as the text that was set.
    EXPECT_EQ(Info("GetPatchWidth"), "6.500000");
    EXPECT_EQ(Info("GetPatchHeight"), "7.250000");
    Info("SetScanWholeChart", "tRuE");
    EXPECT_EQ(Info("GetScanWholeChart"), "1");
    Info("SetScanWholeChart", "0");
    EXPECT_EQ(Info("GetScanWholeChart"), "0");
    Info("SetBarcodeMode", "2");
    EXPECT_EQ(Info("GetBarcodeMode"), "2");
    EXPECT_EQ(Info("SetMeasurementCondition", "2"), "2");
    EXPECT_EQ(Info("GetMeasurementCondition"), "2");
    char small[1] = {'x'};
    // The getter refuses the same length of 1 with BufferTooSmall, while the setter takes the
    // value without an error.
    mDevice->GetInfo("SetMeasurementCondition", "1", small, 1);  // no room: set, not answered
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(Info("GetMeasurementCondition"), "1");

    // The layout reaches the instrument with the numbers as set.
    mDevice->SetMode(kMvModeReflectanceScan);
    Info("SetMeasurementCondition", "0");
    // No reference patches were announced, yet the layout is still sent to the instrument.
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_SetOption", "NumberOfRows, 12"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_SetOption", "PatchSizeX, 6.500000"), 1);
    // Depends on the patch height: 12.125 for 7.25 here and 11.5 for 6 in the layout test both fit
    // 8.5 plus half the height.
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_SetOption", "DistToFirstLineY, 12.125000"), 1);
    // The locale belongs to the whole process, so it is put back before the skip, which returns
    // from the test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german)
        GTEST_SKIP() << "no de_DE locale here; checked in the C locale only";
}

TEST_F(MvSheetorTest, DeviceOptionsListTheOptionKeysThenTheMetaDataKeys)
{
    MakeOpen();
    MvSimIsis::SetOption("PhysicalFilter", "UVCut");
    const std::string text = Info("DeviceOptions", nullptr, 8192);
    const char* keys[] = {"DeviceSerial", "MeasurementModes", "PhysicalFilter", "MeasurementFlow", "ChartType",
        "ChartSizeX", "MaxChartSizeX", "NumberOfRows", "NumberOfColumns", "PatchSizeX", "PatchSizeY",
        "LargeBarSizeX", "LargeBarSizeY", "DistToLargeBar", "MarkerDistance", "DistToFirstField",
        "DistToFirstLineY", "CalibrationDate", "WhiteTileID", "IlluminationModesKey", "Connection", "LastError",
        "LastErrorCode", "ExtendedErrorInformation"};
    // Each search starts where the previous key was found, so a key listed too early is not found.
    // Other text between the keys is allowed.
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
        at = found;
    }
    EXPECT_NE(text.find("UVCut"), std::string::npos);   // the SDK's current value
    EXPECT_NE(text.find("ISIS2-204512"), std::string::npos);
    EXPECT_EQ(text.find("DeviceMetaData"), std::string::npos);  // only the DeviceOptions level
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_GetOption", "ExtendedErrorInformation"), 1);
}

// The flag is set while no scan runs. Scan(4) then makes five Measure calls, four with reference
// patches and one empty, and all four readings must arrive.
TEST_F(MvSheetorTest, CancelIsClearedByTheNextMeasure)
{
    Prepare(2, 2);
    Info("Cancel");
    Scan(4);  // the flag set before Measure does not cancel this scan
    EXPECT_EQ(ReadAll().size(), 4u);
}
