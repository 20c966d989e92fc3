// The simulated-SDK kit that every simulated SDK and plug-in test builds on.
#include "MvSimKit.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvVector.h"

namespace {

// Checks the kit's shared state one area at a time: the call log, scripted results, stored values,
// reset hooks, event sinks, the simulated clock, chart samples and the operator. That state is
// reached through static functions and outlives a test, so the fixture resets it before and after
// each one. Many tests also call Reset midway to show what it clears. The sample tests build
// reflectance spectra from Lab colours, hand them to the kit, read them back as a named instrument
// and compare the colours.
class MvSimKitTest : public ::testing::Test {
protected:
    void SetUp() override { MvSimKit::Reset(); }
    void TearDown() override
    {
        // The hook registered as "test" captures a local variable of its test body, which is gone
        // once TearDown runs. It must be replaced by null before Reset, which runs the hooks.
        MvSimKit::AddResetHook("test", nullptr);
        MvSimKit::Reset();
    }
};

// A reflectance spectrum of the kit's grid with the colour of lab, as the measuring
// program's default mode makes one for a chart without spectra.
std::vector<float> SampleOf(double l, double a, double b)
{
    MvVector lab(3, MvColorType::Lab);
    lab[0] = l;
    lab[1] = a;
    lab[2] = b;
    const MvVector spectrum = ColorConvert(MvColorType::Reflectance, lab);
    std::vector<float> values;
    for (int i = 0; i < spectrum.GetDim(); ++i)
        values.push_back(float(spectrum[i]));
    return values;
}

// Tags plain numbers as reflectance, so that ColorConvert knows what it converts from.
MvVector Reflectance(const std::vector<float>& values)
{
    MvVector v(int(values.size()), MvColorType::Reflectance);
    for (size_t i = 0; i < values.size(); ++i)
        v[int(i)] = values[i];
    return v;
}

}  // namespace

TEST_F(MvSimKitTest, CallLogKeepsOrderAndArguments)
{
    MvSimKit::Record("F_Open", MvSimKit::Args("device0"));
    // The cast gives the null pointer a character pointer type; it is logged as the word null.
    MvSimKit::Record("F_Set", MvSimKit::Args("device0", "Key", static_cast<const char*>(nullptr), 7));
    MvSimKit::Record("F_Set", MvSimKit::Args("device0", std::string("Other"), 2.5));
    EXPECT_EQ(MvSimKit::CallTexts(),
        (std::vector<std::string>{"F_Open(device0)", "F_Set(device0, Key, null, 7)", "F_Set(device0, Other, 2.5)"}));
    EXPECT_EQ(MvSimKit::CountCalls("F_Set"), 2);
    // With an argument text given, only calls logged with it count: one of the two F_Set calls.
    EXPECT_EQ(MvSimKit::CountCalls("F_Set", "device0, Other, 2.5"), 1);
    MvSimKit::ClearCalls();
    EXPECT_TRUE(MvSimKit::Calls().empty());
}

TEST_F(MvSimKitTest, ScriptedResults)
{
    MvSimKit::FailNext("F", 2, 52);
    // Enter logs the call and takes the scripted result, while TakeResult is used where only the
    // result matters. That is why F is counted three times below, its two failures included.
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
    // The value set inside the hook must still be there after Reset, so hooks have to run after
    // the stored values are cleared.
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
    // Left untaken on purpose, so that Reset has a pending failure to drop.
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
    // The sink captures locals by reference and fills a plain vector from another thread. The
    // checks below are sound only because FireEventOnThread returns after the event has been
    // delivered.
    MvSimKit::SetEventSink("sdk", [&](int event) {
        events.push_back(event);
        otherThread = std::this_thread::get_id() != main;
        // A plug-in called back talks to the simulation again: no deadlock.
        MvSimKit::Record("F_Close", "");
        // The sink removes itself while it is still running, which the kit has to withstand.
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
    // Zero and negative waits add nothing: 20 + 0 + 0 + 30 = 50 ms, or 50,000,000 ns at scale 1.
    EXPECT_EQ(MvSimKit::NominalWaitMs(), 50);
    EXPECT_EQ(MvSimKit::ScaledWaitNs(), 50'000'000);  // what the sleeps asked, at scale 1
    MvSimKit::ResetWaitTotal();
    EXPECT_EQ(MvSimKit::NominalWaitMs(), 0);
    EXPECT_EQ(MvSimKit::ScaledWaitNs(), 0);
    EXPECT_EQ(MvSimKit::TimeScale(), 1.0);  // MV_TIME_SCALE is not set for this binary
    // Gives Reset a total other than zero to clear.
    MvSimKit::Wait(5);
    MvSimKit::Reset();
    EXPECT_EQ(MvSimKit::NominalWaitMs(), 0);
    EXPECT_EQ(MvSimKit::ScaledWaitNs(), 0);
}

TEST_F(MvSimKitTest, SamplesAreReadWithTheInstrumentsOwnSmallRepeatableDeviation)
{
    // Paper white, a dark black, saturated cyan, magenta and yellow, a mid grey.
    const std::vector<std::vector<float>> samples = {SampleOf(95, 0, -2), SampleOf(12, 1, 0), SampleOf(55, -37, -50),
        SampleOf(48, 75, -4), SampleOf(89, -5, 93), SampleOf(50, 0, 0)};
    ASSERT_EQ(samples[0].size(), size_t(MvSimKit::kSampleBands));
    MvSimKit::SetSamples(samples);
    EXPECT_EQ(MvSimKit::SampleCount(), 6);
    const MvColorDifference de2000(MvColorDiffMethod::DeltaE2000);
    for (const std::string instrument : {"i1Pro", "i1Pro3", "isis", "fd9", "exact", "techkon"}) {
        // One sample may happen to read almost exactly, so a single one of the six differing by
        // more than 0.01 is enough.
        bool deviates = false;
        for (int i = 0; i < 6; ++i) {
            const auto read = MvSimKit::ReadSample(instrument, i, MvSimKit::kSampleBands, 380, 10);
            ASSERT_TRUE(read) << instrument << " " << i;
            // Repeating a reading must give identical values, so the deviation may not change from
            // call to call.
            EXPECT_EQ(read, MvSimKit::ReadSample(instrument, i, MvSimKit::kSampleBands, 380, 10));
            // Both sides go through the same conversion to Lab, which leaves the instrument's
            // deviation as the only difference.
            const double de = de2000.DeltaE(ColorConvert(MvColorType::Lab, Reflectance(*read)),
                ColorConvert(MvColorType::Lab, Reflectance(samples[size_t(i)])));
            EXPECT_LT(de, MvSimKit::kSampleDeltaE) << instrument << " sample " << i;
            deviates = deviates || de > 0.01;
        }
        EXPECT_TRUE(deviates) << instrument << " reads every sample exactly";
    }
    EXPECT_NE(MvSimKit::ReadSample("i1Pro", 0, 36, 380, 10), MvSimKit::ReadSample("fd9", 0, 36, 380, 10));
}

TEST_F(MvSimKitTest, SamplesFollowTheInstrumentsGridAndScale)
{
    // Neighbouring bands differ by 0.02, or 2 in percent, so a grid shifted by one band would far
    // exceed the tolerances below.
    std::vector<float> ramp;
    for (int i = 0; i < MvSimKit::kSampleBands; ++i)
        ramp.push_back(0.1f + 0.02f * float(i));
    MvSimKit::SetSamples({ramp});
    const std::vector<float> exact = *MvSimKit::ReadSample("x", 0, 36, 380, 10);
    // 31 bands from 400 nm in percent: the same reading, two bands in, times 100.
    const std::vector<float> percent = *MvSimKit::ReadSample("x", 0, 31, 400, 10, 100.0);
    ASSERT_EQ(percent.size(), 31u);
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(percent[size_t(i)], 100.0f * exact[size_t(i + 2)], 1e-3) << i;
    // Between the kit's bands the values are interpolated; beyond 730 nm the last one holds.
    const std::vector<float> fine = *MvSimKit::ReadSample("x", 0, 43, 375, 10);
    // This grid starts at 375 nm, so band 1 is 385 nm, halfway between the kit's 380 and 390.
    EXPECT_NEAR(fine[1], 0.5f * (exact[0] + exact[1]), 2e-3);
    // Bands 41 and 42 are 785 and 795 nm, both past the end of the sample.
    EXPECT_NEAR(fine[42], fine[41], 3e-3);
    // Asking for zero bands of an existing sample is a reading without values, not a missing
    // reading.
    EXPECT_EQ(MvSimKit::ReadSample("x", 0, 0, 380, 10)->size(), 0u);
}

TEST_F(MvSimKitTest, WithoutAHostsSampleNothingIsRead)
{
    EXPECT_FALSE(MvSimKit::ReadSample("x", 0, 36, 380, 10));
    MvSimKit::SetSamples({std::vector<float>(36, 0.5f), {}});
    EXPECT_TRUE(MvSimKit::ReadSample("x", 0, 36, 380, 10));
    EXPECT_FALSE(MvSimKit::ReadSample("x", 1, 36, 380, 10));  // an empty sample
    // Indexes 2 and -1 lie outside the two samples and also give no reading.
    EXPECT_FALSE(MvSimKit::ReadSample("x", 2, 36, 380, 10));
    EXPECT_FALSE(MvSimKit::ReadSample("x", -1, 36, 380, 10));
    MvSimKit::Reset();
    EXPECT_EQ(MvSimKit::SampleCount(), 0);
    EXPECT_FALSE(MvSimKit::ReadSample("x", 0, 36, 380, 10));
}

// How far a run got: the furthest sample read, plus one; new samples start again at 0.
TEST_F(MvSimKitTest, SamplesReadCountsToTheFurthestSample)
{
    MvSimKit::SetSamples(std::vector<std::vector<float>>(5, std::vector<float>(36, 0.5f)));
    EXPECT_EQ(MvSimKit::SamplesRead(), 0);
    // Pairs of the index read and the count expected after it. Reading 1 after 3 does not lower
    // the count, and index 7, outside the five samples, leaves it at 4.
    for (const auto& [index, furthest] : {std::pair{0, 1}, {3, 4}, {1, 4}, {7, 4}, {4, 5}}) {
        MvSimKit::ReadSample("x", index, 36, 380, 10);
        EXPECT_EQ(MvSimKit::SamplesRead(), furthest) << index;
    }
    MvSimKit::SetSamples({std::vector<float>(36, 0.5f)});
    EXPECT_EQ(MvSimKit::SamplesRead(), 0);
    MvSimKit::ReadSample("x", 0, 36, 380, 10);
    MvSimKit::Reset();
    EXPECT_EQ(MvSimKit::SamplesRead(), 0);
}

TEST_F(MvSimKitTest, FailuresAfterSomeCallsComeFromTheCallOrTheEnvironment)
{
    // Two calls pass, one fails with 12, then calls pass again.
    MvSimKit::FailAfter("F", 2, 1, 12);
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(MvSimKit::TakeResult("F"));
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 12, 0}));

    // A black-box run scripts the same through MV_SIM_FAIL; broken entries are left out.
    setenv("MV_SIM_FAIL", "G:1:2:7,broken,H:x:1:3,K:0:-1:5", 1);
    // Reset is what reads the variable, so it is set before this call. It is removed right after,
    // so that the later Reset finds no script and G succeeds again.
    MvSimKit::Reset();
    unsetenv("MV_SIM_FAIL");
    codes.clear();
    for (int i = 0; i < 4; ++i)
        codes.push_back(MvSimKit::TakeResult("G"));
    // G:1:2:7 means one call passes, then two fail with 7.
    EXPECT_EQ(codes, (std::vector<int>{0, 7, 7, 0}));
    // The x in H's entry is not a number, so the entry is dropped and H succeeds.
    EXPECT_EQ(MvSimKit::TakeResult("H"), 0);
    // K passes no calls first, and its count of -1 keeps it failing, as with FailNext.
    EXPECT_EQ(MvSimKit::TakeResult("K"), 5);
    EXPECT_EQ(MvSimKit::TakeResult("K"), 5);
    MvSimKit::Reset();
    EXPECT_EQ(MvSimKit::TakeResult("G"), 0);
}

TEST_F(MvSimKitTest, TheHostsOperatorIsToldAndCanGiveUp)
{
    EXPECT_FALSE(MvSimKit::Operator("Press the button"));  // nobody there
    std::vector<std::string> told;
    MvSimKit::SetOperator([&told](const std::string& what) { told.push_back(what); });
    // Clears the total so that the wait checked below is the operator's alone.
    MvSimKit::ResetWaitTotal();
    EXPECT_TRUE(MvSimKit::Operator("Press the button"));
    EXPECT_EQ(told, std::vector<std::string>{"Press the button"});
    // The operator's time is simulated time.
    EXPECT_EQ(MvSimKit::NominalWaitMs(), MvSimKit::kOperatorMs);

    std::thread giveUp([] { MvSimKit::CancelOperator(); });
    // Joining first makes sure the cancellation, made from another thread, is in force before the
    // next request.
    giveUp.join();
    EXPECT_FALSE(MvSimKit::Operator("Place the instrument on the white tile"));
    // Registers an operator again, so that Reset has one to remove.
    MvSimKit::SetOperator([&told](const std::string& what) { told.push_back(what); });
    MvSimKit::Reset();
    EXPECT_FALSE(MvSimKit::Operator("after a reset"));
    // Still one entry: neither the cancelled request nor the one after Reset reached the callback.
    EXPECT_EQ(told.size(), 1u);
}
