// The keyed queries: the key table with its buffer rules, the chart setup and its round
// trip, the measurement conditions, the last error and cancelling.
#include "MvLarchetFixture.h"

namespace {

// Where a key stands in two rows with neighbouring lengths, they sit on both sides of its limit.
// The limit is not simply the text length: SerialNumber needs 9 for eight characters and the
// terminator, but Name needs 50 for seven characters and SupportsMode 5 for a single digit.
TEST_F(MvLarchetTest, QueryTable)
{
    MakeOpen();
    struct Case {
        const char* key;
        const char* data;
        int outLen;
        const char* answer;  // with code 0
        int code;
    };
    // A short buffer is not one uniform error: Name, SerialNumber and DataSets raise
    // BufferTooSmall, while NeedsWhiteCalibration and SupportsMeasurementConditions raise ArgErr
    // at length 1. An unknown key is no error and answers an empty text.
    const Case cases[] = {
        {"Name", nullptr, 50, "MYIRO-9", 0},
        {"Name", nullptr, 49, "", MvErr::BufferTooSmall},
        {"SupportsMode", "5", 5, "1", 0},
        {"SupportsMode", "1", 5, "1", 0},
        {"SupportsMode", "2", 5, "0", 0},
        {"SupportsMode", "5", 4, "", MvErr::BufferTooSmall},
        {"SupportsMode", nullptr, 5, "", MvErr::ArgErr},
        {"NeedsBlackCalibration", nullptr, 2, "0", 0},
        {"NeedsWhiteCalibration", nullptr, 2, "0", 0},
        {"NeedsWhiteCalibration", nullptr, 1, "", MvErr::ArgErr},
        {"SerialNumber", nullptr, 9, "30012345", 0},
        {"SerialNumber", nullptr, 8, "", MvErr::BufferTooSmall},
        {"ProductCode", nullptr, 5, "FD9A", 0},
        {"GetFilter", nullptr, 1, "", 0},
        {"SupportsWizard", nullptr, 2, "1", 0},
        {"SupportsMeasurementConditions", nullptr, 2, "1", 0},
        {"SupportsMeasurementConditions", nullptr, 1, "", MvErr::ArgErr},
        {"GetMeasurementConditionNames", nullptr, 9, "M0/M1/M2", 0},
        {"GetMeasurementConditionNames", nullptr, 8, "", MvErr::BufferTooSmall},
        {"SetMeasurementCondition", nullptr, 10, "", MvErr::ArgErr},
        {"DataSets", nullptr, 9, "M0\tM1\tM2", 0},
        {"DataSets", nullptr, 8, "", MvErr::BufferTooSmall},
        {"LastErrorCode", nullptr, 10, "0", 0},
        {"Lumimeter", nullptr, 10, "0", 0},
        {"Version", nullptr, 10, "44447", 0},
        {"SupportsDeviceCalibrations", nullptr, 10, "0", 0},
        {"NoSuchKey", nullptr, 10, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.outLen));
        std::string answer;
        const Caught error = Catch([&] { answer = Info(c.key, c.data, c.outLen); });
        EXPECT_EQ(error.code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(answer, c.answer);
        }
        if (c.code == MvErr::BufferTooSmall && std::strcmp(c.key, "DataSets") == 0) {
            EXPECT_EQ(error.message, c.key);
        }
    }
    // Answering keys refuse a null buffer.
    for (const char* key : {"Name", "SerialNumber", "GetMeasurementConditionNames", "Instrumentation", "LastError",
                            "LastErrorCode", "LastEventCode", "DataSets", "GetMeasurementCondition"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Catch([&] { mDevice->GetInfo(key, nullptr, nullptr, 100); }).code, MvErr::ArgErr);
    }
    // Polled keys return quietly without one, and make no SDK call.
    MvSimKit::ClearCalls();
    for (const char* key : {"Status", "ChartSetup", "LastPatch", "PatchColor", "DeviceState"})
        EXPECT_EQ(Catch([&] { mDevice->GetInfo(key, nullptr, nullptr, 0); }).code, 0) << key;
    EXPECT_TRUE(MvSimKit::Calls().empty());
    EXPECT_EQ(Catch([&] { mDevice->GetInfo(nullptr, nullptr, nullptr, 0); }).code, MvErr::ArgErr);
    // The table saw 0 for this key; a value planted in the simulated SDK shows that the answer is
    // fetched from there and is not a constant.
    MvSimKit::SetInt("FD9/LastError", 1107);
    EXPECT_EQ(Info("LastErrorCode"), "1107");
}

// A condition has two numberings: SetMeasurementCondition and ChartSetup use the index 0 to 3, the
// SDK and GetMeasurementCondition the code. Index 2, for instance, must reach the SDK as option
// value 15, come back from GetMeasurementCondition as 15 and appear in ChartSetup as 2 again, so
// both directions of the mapping are covered.
TEST_F(MvLarchetTest, MeasurementConditions)
{
    MakeOpen();
    const std::pair<const char*, const char*> cases[] = {{"0", "0"}, {"1", "2"}, {"2", "15"}, {"3", "14"}};
    for (const auto& [index, code] : cases) {
        SCOPED_TRACE(index);
        // Without clearing, the calls of earlier indices would stay in the list and the comparison
        // with a single call would fail from the second pass on.
        MvSimKit::ClearCalls();
        Info("SetMeasurementCondition", index);
        EXPECT_EQ(CallsOf("FD9_SetOption"), std::vector<std::string>{"FD9_SetOption(0, " + std::string(code) + ")"});
        EXPECT_EQ(Info("GetMeasurementCondition"), code);
        MvDataBase setup;
        setup.Parse(MvString(Info("ChartSetup", nullptr, 4096).c_str()));
        EXPECT_EQ(std::string(setup.GetString("MeasCondition", "?").c_str()), index);  // read back from the SDK
    }
    for (const char* index : {"4", "-1"}) {
        const Caught error = Catch([&] { Info("SetMeasurementCondition", index); });
        EXPECT_EQ(error.code, MvErr::ArgErr);
        EXPECT_EQ(error.message, "Unsupported measurement condition selected!");
        EXPECT_EQ(error.file, kErrorFile);
    }
    // Code 14 belongs to index 3, the last one the loop set: the two refused indices changed
    // nothing.
    EXPECT_EQ(Info("GetMeasurementCondition"), "14");
    // The instrument reports a code outside the table.
    MvSimKit::SetInt("FD9/ReportCondition", 1);
    // Code 1 is none of 0, 2, 15 and 14, so no index can be found for it; both the setup query and
    // a reading must fail instead of picking one.
    EXPECT_EQ(Catch([&] { Info("ChartSetup"); }).code, MvErr::ArgErr);
    EXPECT_EQ(Catch([&] { mDevice->SetMode(kMvModeReflectanceScan); Read(); }).code, MvErr::ArgErr);

    // A closed device ignores the condition and answers no index, without SDK calls.
    MvSimKit::RemoveValue("FD9/ReportCondition");
    mDevice->Close();
    MvSimKit::ClearCalls();
    // On the open device an index beyond 3 is an error. Here the call is not wrapped in Catch, so
    // a throw would fail the test.
    Info("SetMeasurementCondition", "9");
    MvDataBase setup;
    setup.Parse(MvString(Info("ChartSetup", nullptr, 4096).c_str()));
    // The default "?" would show a missing key, so an empty text proves that the key is present
    // without a value.
    EXPECT_EQ(std::string(setup.GetString("MeasCondition", "?").c_str()), "");
    EXPECT_TRUE(MvSimKit::Calls().empty());
}

TEST_F(MvLarchetTest, ChartSetupRoundTrip)
{
    MakeOpen();
    Setup({{"ModeFreeform", "false"}, {"Page", "2"}, {"Pages", "3"}, {"MaxRows", "25"}, {"Rows", "10"},
           {"Cols", "12"}, {"GapWidth", "1.5"}, {"GapHeight", "0.25"}, {"PatchWidth", "6"}, {"PatchHeight", "5.5"},
           {"ChartWidth", "210"}, {"ChartHeight", "297"}, {"TopLeftX", "12.5"}, {"TopLeftY", "7"},
           {"MeasCondition", "2"}, {"Observer", "1"}, {"Illuminant", "5"}});
    const std::string full = Info("ChartSetup", nullptr, 4096);
    MvDataBase answer;
    answer.Parse(MvString(full.c_str()));
    const std::pair<const char*, const char*> expected[] = {
        {"ModeFreeform", "false"}, {"Page", "2"},          {"Pages", "3"},       {"MaxRows", "25"},
        {"Rows", "10"},            {"Cols", "12"},         {"GapWidth", "1.5"},  {"GapHeight", "0.25"},
        {"PatchWidth", "6"},       {"PatchHeight", "5.5"}, {"ChartWidth", "210"}, {"ChartHeight", "297"},
        {"TopLeftX", "12.5"},      {"TopLeftY", "7"},      {"MeasCondition", "2"}, {"Observer", "1"},
        {"Illuminant", "5"}};
    EXPECT_EQ(answer.GetCount(), int(std::size(expected)));
    // The count check above does not stop the test, so the second bound keeps the index inside the
    // expected table if the answer has more keys. Position matters too: the keys must come in the
    // table's order.
    for (int i = 0; i < answer.GetCount() && i < int(std::size(expected)); ++i) {
        EXPECT_EQ(std::string(answer.GetKeyAt(i).c_str()), expected[i].first);
        EXPECT_EQ(std::string(answer.GetValueAt(i).c_str()), expected[i].second) << expected[i].first;
    }
    // The answer read back changes nothing.
    Info("ChartSetup", full.c_str());
    // Compared as text, so key order and number formatting must survive as well as the values.
    EXPECT_EQ(Info("ChartSetup", nullptr, 4096), full);
    // A record of one key: Page and Pages fall back to 1, the rest stays.
    Setup({{"Rows", "10"}});
    answer.Parse(MvString(Info("ChartSetup", nullptr, 4096).c_str()));
    // The fallbacks of -1 differ from the expected values, so a key missing from the answer cannot
    // pass.
    EXPECT_EQ(answer.GetInt("Page", -1), 1);
    EXPECT_EQ(answer.GetInt("Pages", -1), 1);
    EXPECT_EQ(answer.GetInt("Cols", -1), 12);
    EXPECT_EQ(answer.GetInt("MeasCondition", -1), 2);
    EXPECT_FALSE(answer.GetBool("ModeFreeform", true));
    // Too small a buffer names the key; a negative condition counts as 0.
    const Caught error = Catch([&] { Info("ChartSetup", nullptr, 20); });
    EXPECT_EQ(error.code, MvErr::BufferTooSmall);
    EXPECT_EQ(error.message, "ChartSetup");
    Setup({{"MeasCondition", "-3"}});
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
}

TEST_F(MvLarchetTest, DeviceStateStatusLastErrorAndCancel)
{
    MakeOpen();
    // "DeviceState" with 1 marks a measurement as running: "Cancel" then stops it.
    EXPECT_EQ(Info("DeviceState", "1"), "1");
    MvSimKit::ClearCalls();
    // The calls are compared in order: the measurement is stopped before it is exited.
    Info("Cancel");
    EXPECT_EQ(MvSimKit::CallTexts(),
              (std::vector<std::string>{"FD9_StopMeasurement(true)", "FD9_ExitMeasurement(0, 0)"}));
    MvSimKit::ClearCalls();
    Info("Cancel");  // nothing running
    EXPECT_TRUE(MvSimKit::Calls().empty());
    EXPECT_EQ(Info("DeviceState", "7"), "7");
    EXPECT_EQ(Catch([&] { Info("DeviceState", nullptr, 1); }).message, "DeviceState");

    // A failed start leaves nothing running either.
    mDevice->Measure(MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0));
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::WrongDataType);
    MvSimKit::ClearCalls();
    // Had the refused start left a measurement marked as running, this Cancel would send the stop
    // and exit calls seen above.
    Info("Cancel");
    EXPECT_TRUE(MvSimKit::Calls().empty());

    MvSimKit::SetInt("FD9/Status", 8);
    EXPECT_EQ(Info("Status"), "8");
    EXPECT_TRUE(mHost.HasLogLine("GetDeviceStatus(): Measuring"));
    MvSimKit::FailNext("FD9_GetStatus", 1, 1007);
    // One failed call is scripted. The query must not throw; it answers empty and leaves the error
    // to the log.
    EXPECT_EQ(Info("Status"), "");
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1007): Communication error. - MvLarchet::GetDeviceStatus()"));

    // The last error of the measurement flow is answered once; a short buffer keeps it.
    Setup({{"ModeFreeform", "true"}, {"Rows", "2"}, {"Cols", "3"}, {"MaxRows", "2"}, {"Page", "0"}});
    Announce(6);
    // The scripted result carries 4, 4 and 16 against an announced chart of 2 rows, 3 columns and
    // 6 patches, which gives the flow an error to keep.
    MvSimFd9::ScriptRecognition({{0, MvSimFd9::MakeResult({{4, 4, 16}})}});
    FeedChart();
    EXPECT_EQ(Catch([&] { Info("LastError", nullptr, 5); }).code, MvErr::BufferTooSmall);
    EXPECT_EQ(Catch([&] { Info("LastError", nullptr, 0); }).code, MvErr::ArgErr);
    // The two refused reads come first on purpose: the text is still there afterwards, and this
    // complete read clears it.
    EXPECT_EQ(Info("LastError"), "No valid area found!");
    EXPECT_EQ(Info("LastError"), "");
}

}  // namespace
