// The keyed queries of "MYIRO-1" and its metadata tree.
#include <string>
#include <vector>

#include "MvAmbrelFixture.h"
#include "MvData/MvDataBase.h"

// Keys are answered through one call that fills a caller's buffer. An unknown key is no error but
// gives an empty answer, which is also what a wrongly cased key gets.
TEST_F(MvAmbrelTest, QueriesAnswerAsTheTableSays)
{
    MakeOpen();
    struct Case {
        const char* key;
        const char* data;
        int outLen;
        std::string answer;
    };
    // Many lengths here are the smallest accepted ones. "DataSets" needs 9, its 8 characters and
    // the terminator, but "Name" demands a fixed 50 although its answer would fit in 8.
    // QueryArgumentErrors tries one less for several of these keys.
    const Case cases[] = {
        {"Name", nullptr, 50, "MYIRO-1"},
        {"SupportsMode", "5", 5, "1"},
        {"SupportsMode", "3", 5, "0"},
        {"SupportsMode", "2", 5, "1"},
        {"NeedsWhiteCalibration", nullptr, 2, "1"},
        {"NeedsBlackCalibration", nullptr, 2, "0"},
        {"SupportsMeasurementConditions", nullptr, 2, "1"},
        {"SerialNumber", nullptr, 1024, "1234567"},
        {"ProductCode", nullptr, 1024, "1--2-3-4"},
        {"GetFilter", nullptr, 2, "-"},
        {"GetMeasurementCondition", nullptr, 2, "0"},
        {"GetMeasurementConditionNames", nullptr, 1024, "M0/M1/M2"},
        {"Instrumentation", nullptr, 1024, "M0/M1/M2"},
        {"GetAutoMeasure", nullptr, 2, "0"},
        {"DeviceStates", nullptr, 2, "0"},
        {"DataSets", nullptr, 9, "M0\tM1\tM2"},
        {"Version", nullptr, 1024, "44447"},
        {"Lumimeter", nullptr, 1024, "0"},
        {"NoSuchKey", nullptr, 1024, ""},
        {"name", nullptr, 1024, ""},  // keys compare case-sensitively
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Info(c.key, c.data, c.outLen), c.answer);
    }
}

TEST_F(MvAmbrelTest, QueryArgumentErrors)
{
    MakeOpen();
    struct Case {
        const char* key;
        const char* data;
        int outLen;
        bool nullOut;
        int code;
    };
    // A missing argument gives 3 and a short buffer usually 6, but "NeedsWhiteCalibration",
    // "SupportsMeasurementConditions" and "LastError" answer a short buffer with 3 as well. Hosts
    // see these codes, so the difference has to be kept.
    const Case cases[] = {
        {"Name", nullptr, 49, false, 6},
        {"SupportsMode", "1", 4, false, 6},
        {"SupportsMode", nullptr, 5, false, 3},
        {"SupportsMode", "1", 5, true, 3},
        {"Button", nullptr, 1, false, 6},
        {"NeedsWhiteCalibration", nullptr, 1, false, 3},
        {"NeedsWhiteCalibration", nullptr, 2, true, 3},
        {"SupportsMeasurementConditions", nullptr, 1, false, 3},
        {"Calibrated", nullptr, 1, false, 6},
        {"DeviceStates", nullptr, 1, false, 6},
        {"DeviceOptions", nullptr, 10, false, 6},
        {"DataSets", nullptr, 8, false, 6},
        {"SetMeasurementCondition", nullptr, 10, false, 3},
        {"SetAutoMeasure", nullptr, 10, false, 3},
        {"LastError", nullptr, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.outLen));
        // The fill shows whether a refused query touched the buffer, even with just a terminator.
        // The length passed may be larger than these 16 bytes, as with 49 for "Name", so the
        // refusal must come before the first write.
        std::vector<char> out(16, 'x');
        const Caught caught =
            Catch([&] { mDevice->GetInfo(c.key, c.data, c.nullOut ? nullptr : out.data(), c.outLen); });
        EXPECT_EQ(caught.code, c.code);
        EXPECT_EQ(out[0], 'x');  // nothing written
    }
    EXPECT_EQ(Catch([&] { mDevice->GetInfo(nullptr, nullptr, nullptr, 0); }).code, 3);
}

TEST_F(MvAmbrelTest, MeasurementConditionAndAutoMeasureSetters)
{
    // The device stays closed throughout this test: the setters, their queries and SetMode work
    // without an instrument.
    Make();
    EXPECT_EQ(Info("SerialNumber"), "");  // before Open
    struct Case {
        const char* data;
        const char* stored;
        const char* instrumentation;
    };
    // The order matters, because a refused value leaves the one stored before: "5" and "-1" still
    // read back as 4. "Instrumentation" names the three conditions while 0 is stored and is empty
    // for 4 and 1.
    const Case cases[] = {{"4", "4", ""}, {"5", "4", ""}, {"-1", "4", ""}, {"1", "1", ""}, {"0", "0", "M0/M1/M2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // A setter has no answer, so the text put into the buffer must survive the call.
        char out[4] = "abc";
        mDevice->GetInfo("SetMeasurementCondition", c.data, out, 4);
        EXPECT_STREQ(out, "abc");
        EXPECT_EQ(Info("GetMeasurementCondition"), c.stored);
        EXPECT_EQ(Info("Instrumentation"), c.instrumentation);
    }
    // The expected answers alternate, so a setter that ignored one of the values would be caught
    // by the answer left from the step before.
    for (const auto& [data, answer] : {std::pair{"true", "1"}, std::pair{"0", "0"}, std::pair{"1", "1"},
                                        std::pair{"no", "0"}}) {
        Info("SetAutoMeasure", data);
        EXPECT_EQ(Info("GetAutoMeasure"), answer) << data;
    }
    mDevice->SetMode(kMvModeEmission);
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "");
}

TEST_F(MvAmbrelTest, ButtonAppliesTheConditionAndReportsAMeasurement)
{
    MakeOpen();
    EXPECT_EQ(Info("Button"), "0");  // not calibrated: nothing
    EXPECT_EQ(MvSimKit::CountCalls("FDX_SetMeasureCondition"), 0);

    mDevice->WhiteCalibration();
    // The waiting bit makes the next poll stop the running measurement before it sends the
    // condition. The exact call list below also checks that order.
    MvSimFdx::Fire(1);  // the instrument waits for its button
    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("Button"), "0");
    EXPECT_EQ(MvSimKit::CallTexts(), (std::vector<std::string>{"FDX_StopMeasurement()",
                                                               "FDX_SetMeasureCondition(0, 0)"}));
    EXPECT_EQ(States(), kMvAmbrelCalibrationCompleted | kMvAmbrelDeviceInited | kMvAmbrelMeasureWaiting);

    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("Button"), "0");  // initialised: nothing more
    EXPECT_TRUE(MvSimKit::Calls().empty());
    // The completion is handed out once: the first poll answers "1" and takes it, the second
    // answers "0".
    MvSimFdx::Fire(3);
    EXPECT_EQ(Info("Button"), "1");
    EXPECT_EQ(Info("Button"), "0");

    // A refused condition leaves the device uninitialised; the next poll tries again.
    mDevice->SetMode(kMvModeReflectanceScan);
    // The mode change cleared the initialised bit, which is what makes the poll send the condition
    // again. The refusal is logged and the poll still answers "0" instead of throwing.
    MvSimKit::FailNext("FDX_SetMeasureCondition", 1, -9799);
    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("Button"), "0");
    EXPECT_TRUE(mHost.HasLogLine("FDX_ERROR_NAK (-9799)"));
    EXPECT_EQ(States() & kMvAmbrelDeviceInited, 0u);
    EXPECT_EQ(Info("Button"), "0");
    // Two calls: the refused one and the repeat that succeeds and sets the bit.
    EXPECT_EQ(MvSimKit::CountCalls("FDX_SetMeasureCondition", "1, 0"), 2);
    EXPECT_EQ(States() & kMvAmbrelDeviceInited, unsigned(kMvAmbrelDeviceInited));
}

TEST_F(MvAmbrelTest, MetadataTreeHoldsTheInstrumentsRecords)
{
    MakeOpen();
    // The error is scripted after Open, so "LastError" can show 2 only if the query reads the
    // instrument again instead of returning what Open stored.
    MvSimKit::SetInt("FDX/Error", 2);
    const std::string text = Info("DeviceOptions", nullptr, 100000);
    EXPECT_EQ(MvSimKit::CountCalls("FDX_GetNetworkInfo"), 1);  // rebuilt
    EXPECT_EQ(text.find("DeviceMetaData"), std::string::npos);
    EXPECT_NE(text.find("FirmVersion"), std::string::npos);

    struct Case {
        const char* key;
        std::string value;
    };
    // The expected texts are built here because the separators differ: 75 adapter values from 0 to
    // 37 in steps of 0.5 with blanks, 38 user reference values from 0 to 9.25 in steps of 0.25
    // with semicolons, and 33 SSID numbers with blanks, the last 30 of them zero.
    std::string adapter;
    for (int i = 0; i < 75; ++i)
        adapter += (i ? " " : "") + MvString::Format("%f", 0.5 * i);
    std::string userRef;
    for (int i = 0; i < 38; ++i)
        userRef += (i ? ";" : "") + MvString::Format("%f", 0.25 * i);
    std::string ssid = "108 97 98";
    for (int i = 3; i < 33; ++i)
        ssid += " 0";
    const Case cases[] = {
        {"FirmVersion", "2.10.3"},
        {"MacAddress", "0:17:34:51:68:255"},
        {"ProductCode", "1--2-3-4"},
        {"SerialNo", "1234567"},
        {"WhiteRefNo", "77"},
        {"IrradAdapterNo", "88"},
        {"InitialDate", "20240131"},
        {"ShutdownTime", "30"},
        {"MeasurementConditions", "M0/M1/M2"},
        {"MeasurementCondition", "0"},
        {"MeasurementMode", "1"},
        {"MeasureType", "0"},
        {"NumCorrectPatches", "0"},
        {"AdapterData.SerialNo", "4242"},
        {"AdapterData", adapter},
        {"APConnectUse", "On"},
        {"SSID", ssid},
        {"DHCPUse", "Off"},
        {"IPAddress", "192 168 1 20"},
        {"SubnetMask", "255 255 255 0"},
        {"DefaultGateway", "192 168 1 1"},
        {"DNS", "192 168 1 1"},
        {"SoundSetting", "2"},
        {"UserRefData.SerialNo", "31"},
        {"UserRefData", userRef},
        {"LastError", "2"},
        {"LastErrorStr", "FDX_WARNING_BATTERY_EMPTY"},
    };
    MvDataBase parsed;
    parsed.Parse(MvString(text.c_str()));
    // The count catches a record that was added, the loop one that is gone or changed. A new
    // record in the tree therefore needs a row here. The default "<absent>" keeps a lost key apart
    // from an empty value.
    EXPECT_EQ(parsed.GetCount(), int(std::size(cases)));
    for (const Case& c : cases)
        EXPECT_EQ(std::string(parsed.GetString(c.key, "<absent>").c_str()), c.value) << c.key;
}
