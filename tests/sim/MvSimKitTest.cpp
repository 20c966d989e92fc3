// The simulated-SDK kit that every simulated SDK and plug-in test builds on.
#include "MvSimKit.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class MvSimKitTest : public ::testing::Test {
protected:
    void SetUp() override { MvSimKit::Reset(); }
    void TearDown() override
    {
        MvSimKit::AddResetHook("test", nullptr);
        MvSimKit::Reset();
    }
};

}  // namespace

TEST_F(MvSimKitTest, CallLogKeepsOrderAndArguments)
{
    MvSimKit::Record("F_Open", MvSimKit::Args("device0"));
    MvSimKit::Record("F_Set", MvSimKit::Args("device0", "Key", static_cast<const char*>(nullptr), 7));
    MvSimKit::Record("F_Set", MvSimKit::Args("device0", std::string("Other"), 2.5));
    EXPECT_EQ(MvSimKit::CallTexts(),
        (std::vector<std::string>{"F_Open(device0)", "F_Set(device0, Key, null, 7)", "F_Set(device0, Other, 2.5)"}));
    EXPECT_EQ(MvSimKit::CountCalls("F_Set"), 2);
    EXPECT_EQ(MvSimKit::CountCalls("F_Set", "device0, Other, 2.5"), 1);
    MvSimKit::ClearCalls();
    EXPECT_TRUE(MvSimKit::Calls().empty());
}

TEST_F(MvSimKitTest, ScriptedResults)
{
    MvSimKit::FailNext("F", 2, 52);
    EXPECT_EQ(MvSimKit::Enter("F", ""), 52);
    EXPECT_EQ(MvSimKit::TakeResult("G"), 0);  // other functions are not touched
    EXPECT_EQ(MvSimKit::Enter("F", ""), 52);
    EXPECT_EQ(MvSimKit::Enter("F", ""), 0);
    EXPECT_EQ(MvSimKit::CountCalls("F"), 3);

    MvSimKit::FailNext("F", -1, 9);  // until Reset
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MvSimKit::TakeResult("F"), 9);
    MvSimKit::FailNext("F", 0, 9);  // cancels
    EXPECT_EQ(MvSimKit::TakeResult("F"), 0);
}

TEST_F(MvSimKitTest, ValuesAndResetHooks)
{
    int resets = 0;
    MvSimKit::AddResetHook("test", [&resets] {
        ++resets;
        MvSimKit::SetValue("sdk/Default", "on");
    });
    MvSimKit::SetInt("sdk/Count", 12);
    MvSimKit::SetValue("sdk/Text", "45/0");
    EXPECT_EQ(MvSimKit::GetInt("sdk/Count", 0), 12);
    EXPECT_EQ(MvSimKit::GetInt("sdk/Text", -1), 45);  // the leading integer
    EXPECT_EQ(MvSimKit::GetInt("sdk/Missing", -1), -1);
    EXPECT_EQ(MvSimKit::GetValue("sdk/Missing", "fallback"), "fallback");
    MvSimKit::FailNext("F", 1, 3);
    MvSimKit::Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(MvSimKit::FindValue("sdk/Count"));
    EXPECT_EQ(MvSimKit::GetValue("sdk/Default"), "on");
    EXPECT_EQ(MvSimKit::TakeResult("F"), 0);
}

TEST_F(MvSimKitTest, EventsReachTheSinkWithoutTheKitsLock)
{
    EXPECT_FALSE(MvSimKit::FireEvent("sdk", 1));
    std::vector<int> events;
    std::atomic<bool> otherThread{false};
    const std::thread::id main = std::this_thread::get_id();
    MvSimKit::SetEventSink("sdk", [&](int event) {
        events.push_back(event);
        otherThread = std::this_thread::get_id() != main;
        // A plug-in called back talks to the simulation again: no deadlock.
        MvSimKit::Record("F_Close", "");
        MvSimKit::SetEventSink("sdk", nullptr);
    });
    EXPECT_TRUE(MvSimKit::FireEventOnThread("sdk", 18));
    EXPECT_TRUE(otherThread);
    EXPECT_EQ(events, std::vector<int>{18});
    EXPECT_FALSE(MvSimKit::HasEventSink("sdk"));
    EXPECT_EQ(MvSimKit::CountCalls("F_Close"), 1);
}

TEST_F(MvSimKitTest, WaitsCountTheirNominalTime)
{
    MvSimKit::Wait(20);
    MvSimKit::Wait(0);
    MvSimKit::Wait(-5);
    MvSimKit::Wait(30);
    EXPECT_EQ(MvSimKit::NominalWaitMs(), 50);
    EXPECT_EQ(MvSimKit::ScaledWaitNs(), 50'000'000);  // what the sleeps asked, at scale 1
    MvSimKit::ResetWaitTotal();
    EXPECT_EQ(MvSimKit::NominalWaitMs(), 0);
    EXPECT_EQ(MvSimKit::ScaledWaitNs(), 0);
    EXPECT_EQ(MvSimKit::TimeScale(), 1.0);  // MV_TIME_SCALE is not set for this binary
    MvSimKit::Wait(5);
    MvSimKit::Reset();
    EXPECT_EQ(MvSimKit::NominalWaitMs(), 0);
    EXPECT_EQ(MvSimKit::ScaledWaitNs(), 0);
}
