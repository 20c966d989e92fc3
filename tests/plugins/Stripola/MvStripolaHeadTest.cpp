// Head commands, target corners and auto positioning of the table devices.
#include "MvStripolaFixture.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(MvStripolaTest, MoveHeadCommandTexts)
{
    MakeLFP();
    struct Case {
        const char* command;
        const char* call;  // the head call it makes
    };
    const Case cases[] = {
        {"HEADUP", "Speclib_Ord62(U\r)"},
        {"HEADDOWN", "Speclib_Ord62(D\r)"},
        {"REL 10 -5", "Speclib_Ord78(10, -5)"},
        {"ABS 0 0", "Speclib_Ord77(0, 0)"},
        {"ABS   12\t34", "Speclib_Ord77(12, 34)"},
        {"HOME", "Speclib_Ord77(0, 0)"},
        {"END", "Speclib_Ord77(6000, 4000)"},
        {"UP", "Speclib_Ord78(0, -1)"},
        {"DOWN", "Speclib_Ord78(0, 1)"},
        {"LEFT", "Speclib_Ord78(1, 0)"},
        {"RIGHT", "Speclib_Ord78(-1, 0)"},
        {"home", "Speclib_Ord78(0, 0)"},  // compared exactly: no move
        {"HOME ", "Speclib_Ord78(0, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        MvSimKit::ClearCalls();
        Info("MoveHead", c.command);
        EXPECT_EQ(HeadCalls(), Calls{c.call});
        EXPECT_EQ(Info("GetDeviceState"), "0");  // the running state is put back
    }
    Info("MoveHead", "ABS 12 34");
    Info("MoveHead", "REL 3 -4");
    EXPECT_EQ(Info("GetPosition"), "15\t30");
    EXPECT_EQ(Catch([&] { Info("MoveHead", ""); }).code, MvErr::ArgErr);
    EXPECT_EQ(Catch([&] { Info("MoveHead", nullptr); }).code, MvErr::ArgErr);
    // A failed move answers the SDK's 0 and raises nothing.
    MvSimSpeclib::ScriptResult("Speclib_Ord77", 1, 0);
    EXPECT_EQ(Catch([&] { Info("MoveHead", "HOME"); }).code, 0);
    EXPECT_EQ(Info("GetPosition"), "15\t30");
}

TEST_F(MvStripolaTest, HomeStartAndParkingByModel)
{
    MakeLFP();
    Info("GoHome");
    EXPECT_EQ(HeadCalls(), (Calls{"Speclib_Ord62(U\r)", "Speclib_Ord77(40, 60)"}));
    MvSimKit::ClearCalls();
    Info("MoveToStart");
    EXPECT_EQ(HeadCalls(), (Calls{"Speclib_Ord62(U\r)", "Speclib_Ord77(5800, 100)"}));
    EXPECT_EQ(Catch([&] { Info("GoToParkPosAfterClose", ""); }).code, MvErr::ArgErr);
    Info("GoToParkPosAfterClose", "true");
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_EQ(HeadCalls(), (Calls{"Speclib_Ord62(U\r)", "Speclib_Ord77(40, 4000)"}));
    // Parked once: the next Close does not park again, and a closed device moves nothing.
    mDevice->Open();
    MvSimKit::ClearCalls();
    Info("MoveHead", "HOME");
    mDevice->Close();
    EXPECT_EQ(HeadCalls(), Calls{"Speclib_Ord77(0, 0)"});
    MvSimKit::ClearCalls();
    Info("MoveHead", "HOME");
    Info("GoHome");
    EXPECT_TRUE(HeadCalls().empty());
    mHost.Destroy(mDevice);

    // The Spectropad has no head: home and start are a screen command, MoveHead and the
    // positions are not its keys.
    MvSimKit::Reset();
    MakePad();
    Info("GoHome");
    Info("MoveToStart");
    EXPECT_EQ(HeadCalls(), (Calls{"Speclib_Ord62(SCREEN_HOME\r)", "Speclib_Ord62(SCREEN_HOME\r)"}));
    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("MoveHead", "HOME"), "");
    EXPECT_EQ(Info("GetPosition"), "");
    EXPECT_EQ(Info("GetStepsPerMM"), "");
    EXPECT_TRUE(HeadCalls().empty());
    Info("GoToParkPosAfterClose", "1");
    mDevice->Close();
    EXPECT_EQ(HeadCalls(), Calls{"Speclib_Ord62(SCREEN_HOME\r)"});
}

// Corner y values are stored for the SDK with the head's offset: added while marker
// positioning is off, taken off while it is on; the fourth corner completes the first three.
TEST_F(MvStripolaTest, TargetCornersWithOffsetsAndTheMarkerSign)
{
    MakeLFP();
    Info("SetTargetCorners", "100\t200\n300\t200\n300\t400\n0\t0");
    EXPECT_EQ(Info("GetTargetCorners"), "100\t200\n300\t200\n300\t400\n100\t400");
    // Read with marker positioning on, the stored y (200 + 58) gets the offset again.
    EXPECT_EQ(Info("SetMarkerPositioning", "1"), "1");
    EXPECT_EQ(Info("GetMarkerPositioning"), "1");
    EXPECT_EQ(Info("GetTargetCorners"), "100\t316\n300\t316\n300\t400\n100\t400");
    Info("SetTargetCorners", "100 200\n300 200\n300 400");
    EXPECT_EQ(Info("GetTargetCorners"), "100\t200\n300\t200\n300\t400\n100\t400");
    Info("SetMarkerPositioning", "0");
    // 200 - 58 - 58 and a negative y reads as 0.
    EXPECT_EQ(Info("GetTargetCorners"), "100\t84\n300\t84\n300\t400\n100\t400");
    Info("SetTargetCorners", "0\t-100\n0\t-100\n0\t0");
    EXPECT_EQ(Info("GetTargetCorners"), "0\t0\n0\t0\n0\t0\n0\t0");

    // A fifth corner is error 7 and leaves the corners as they were.
    const Caught error = Catch([&] { Info("SetTargetCorners", "1\t1\n2\t2\n3\t3\n4\t4\n5\t5"); });
    EXPECT_EQ(error.code, MvErr::IndexError);
    EXPECT_EQ(Info("GetTargetCorners"), "0\t0\n0\t0\n0\t0\n0\t0");
    mHost.Destroy(mDevice);

    // The LFP qb's head sits 110 steps off; the Spectropad has no corner keys.
    MvSimKit::Reset();
    MakeQb();
    Info("SetTargetCorners", "10\t20\n30\t20\n30\t40");
    Info("SetMarkerPositioning", "1");
    EXPECT_EQ(Info("GetTargetCorners"), "10\t240\n30\t240\n30\t40\n10\t40");
    mHost.Destroy(mDevice);
    MvSimKit::Reset();
    MakePad();
    EXPECT_EQ(Info("GetTargetCorners"), "");
    EXPECT_EQ(Info("SetMarkerPositioning", "1"), "");
    EXPECT_EQ(Info("GetMarkerPositioning"), "0");
}

// The LFP's auto positioning: head to the far side and down, then up to eight retries
// whose scan area follows the SDK's messages. Maximum (6000, 4000): third T = (2000,
// 1333), step S = (6000 / 8 / 3, 4000 / 8 / 3) = (250, 166), start (1000, 5).
TEST_F(MvStripolaTest, AutoPositioningRetriesFollowTheMessages)
{
    MakeLFP();
    EXPECT_EQ(Info("AutoPositioning"), "0");
    EXPECT_EQ(Info("AutoPositioning", "1"), "1");
    EXPECT_EQ(Info("AutoPositioning", ""), "1");
    MvSimSpeclib::ScriptAutoPositioning({{0, "AP: inversion not found"}, {0, "AP: first dark line"},
        {0, "AP: dark not found"}, {0, "AP: white n. 2 not found"}, {0, "AP: white n. 5 not found"}, {1, ""}});
    Info("DoAutoPositioning");
    EXPECT_EQ(CallsOf("Speclib_Ord17"), (Calls{"Speclib_Ord17(1000, 5, 0)", "Speclib_Ord17(750, 5, 0)",
        "Speclib_Ord17(1000, 5, 0)", "Speclib_Ord17(1000, 171, 0)", "Speclib_Ord17(1000, 337, 0)",
        "Speclib_Ord17(1250, 337, 0)"}));
    EXPECT_EQ(HeadCalls().front(), "Speclib_Ord77(6000, 0)");
    EXPECT_EQ(HeadCalls()[1], "Speclib_Ord62(D\r)");
    EXPECT_EQ(Info("GetAutoPositionRetry"), "6;8");
    EXPECT_EQ(Info("GetDeviceState"), "0");
    EXPECT_EQ(Info("GetLastError"), "");
    EXPECT_TRUE(HasLogLine("MvStripola::DoAutoPositioning()"));

    // The next run starts where the last one succeeded; one attempt is enough.
    MvSimKit::ClearCalls();
    Info("DoAutoPositioning");
    EXPECT_EQ(CallsOf("Speclib_Ord17"), Calls{"Speclib_Ord17(1250, 337, 0)"});
    EXPECT_EQ(Info("GetAutoPositionRetry"), "1;8");
}

TEST_F(MvStripolaTest, AutoPositioningFailures)
{
    struct Case {
        const char* label;
        std::vector<std::pair<int, std::string>> attempts;
        int calls;          // of ordinal 17
        const char* retry;  // "GetAutoPositionRetry"
        const char* message;
    };
    const std::string failed = "Error: AutoPositioning failed. Please check the chart position!";
    const std::vector<std::pair<int, std::string>> nine(9, {0, ""});
    const std::vector<std::pair<int, std::string>> left(6, {0, "inversion not found"});
    const Case cases[] = {
        {"nine failed attempts", nine, 9, "9;8", failed.c_str()},
        {"0x205 stops at once", {{0, "Error 0x205: no chart"}}, 1, "1;8", failed.c_str()},
        // 1000 - 4 x 250 reaches 0: the fifth attempt finds no area left.
        {"area used up", left, 5, "5;8", "Error: AutoPositioning failed. Scan area to small!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MvSimKit::Reset();
        MakeLFP();
        MvSimSpeclib::ScriptAutoPositioning(c.attempts);
        Info("DoAutoPositioning");
        EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord17"), c.calls);
        EXPECT_EQ(Info("GetAutoPositionRetry"), c.retry);
        EXPECT_EQ(Info("GetLastError"), c.message);
        EXPECT_TRUE(HasLogLine(std::string("- ") + c.message));
        // The query cancels after a failure: an abort is requested, state 7.
        EXPECT_TRUE(MvSimSpeclib::AbortPending());
        EXPECT_EQ(Info("GetDeviceState"), "7");
        mHost.Destroy(mDevice);
    }

    // The head that does not go down ends it before any attempt.
    MvSimKit::Reset();
    MakeLFP();
    MvSimSpeclib::ScriptResult("Speclib_Ord62", 1, 0);
    Info("DoAutoPositioning");
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord17"), 0);
    EXPECT_EQ(Info("GetAutoPositionRetry"), "0;8");
    EXPECT_EQ(Info("GetDeviceState"), "7");
}

// The LFP qb positions itself in one SDK call, which fails on a 0 or on any message.
TEST_F(MvStripolaTest, AutoPositioningOfTheQbIsOneCall)
{
    struct Case {
        std::pair<int, std::string> attempt;
        const char* state;
    };
    const Case cases[] = {{{1, ""}, "0"}, {{0, ""}, "7"}, {{1, "Warning: marker faint"}, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempt.second);
        MvSimKit::Reset();
        MakeQb();
        MvSimSpeclib::ScriptAutoPositioning({c.attempt});
        Info("DoAutoPositioning");
        const std::vector<std::string> calls = MvSimKit::CallTexts();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "Speclib_Ord739(job, 1)");
        EXPECT_EQ(calls[1], "Speclib_Ord17(0, 0, 0)");
        EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord17"), 1);
        EXPECT_EQ(Info("GetAutoPositionRetry"), "0;1");
        EXPECT_EQ(Info("GetDeviceState"), c.state);
        mHost.Destroy(mDevice);
    }
}

}  // namespace
