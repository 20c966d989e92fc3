/*
 * Checks a process-wide store of named settings, where the first reader that stores its default
 * fixes the value for later readers until a reset. Values stored as one type are read back as
 * another, which shows that the getters share one store. The last two tests have several threads
 * compete for the first store and reset the store while others read.
 */
#include "MvTools/MvGlobalSettings.h"

#include <atomic>
#include <thread>
#include <vector>

#include "MvTestSupport.h"

namespace {

class MvGlobalSettingsTest : public ::testing::Test {
protected:
    // Resets before the test as well as after it, because a value left from earlier would win over
    // the defaults offered here.
    void SetUp() override { ResetGlobalSettings(); }
    void TearDown() override { ResetGlobalSettings(); }
};

}  // namespace

TEST_F(MvGlobalSettingsTest, TheFirstReaderThatStoresItsDefaultFixesTheValue)
{
    const MvGlobalIntName& threads = kMvGlobalMaxTrafoThreads;
    EXPECT_EQ(GetGlobalInt(threads.name, threads.defaultValue, true), 0);
    // The stored 0 is a value like any other, not a sign of a missing one, so the default 4 is
    // ignored.
    EXPECT_EQ(GetGlobalInt(threads.name, 4, true), 0);
    EXPECT_EQ(GetGlobalString(threads.name, "", false), "0");

    // Without storeDefault nothing is stored.
    EXPECT_EQ(GetGlobalInt("Quiet", 3, false), 3);
    EXPECT_EQ(GetGlobalInt("Quiet", 5, false), 5);

    EXPECT_EQ(GetGlobalString("Flag", "TRUE", true), "TRUE");
    // The upper-case text is read as true and wins over the default false.
    EXPECT_TRUE(GetGlobalBool("Flag", false, true));
    EXPECT_FALSE(GetGlobalBool("Other", false, true));
    EXPECT_FALSE(GetGlobalBool("Other", true, true));

    // Names are key paths.
    const MvGlobalDoubleName& rate = kMvGlobalNetworkLearnRate;
    EXPECT_EQ(GetGlobalDouble(rate.name, rate.defaultValue, true), -1.0);
    EXPECT_EQ(GetGlobalDouble(rate.name, 0.5, true), -1.0);
    // The number -1.0 reads back as text without decimals.
    EXPECT_EQ(GetGlobalString("NewColorInterpolationTrafo/Network/LearnRate", "", false), "-1");
    EXPECT_EQ(GetGlobalDouble(kMvGlobalOOGLimit.name, kMvGlobalOOGLimit.defaultValue, true), 5.0);
    EXPECT_EQ(GetGlobalString(kMvGlobalProfileCreator.name, kMvGlobalProfileCreator.defaultValue, true), "Vrnq");
}

TEST_F(MvGlobalSettingsTest, ResetGivesEveryNameTheDefaultOfItsNextReader)
{
    EXPECT_EQ(GetGlobalInt("MaxTrafoThreads", 2, true), 2);
    EXPECT_EQ(GetGlobalString("ApplicationName", "First", true), "First");
    ResetGlobalSettings();
    // Without the reset this would still give 2.
    EXPECT_EQ(GetGlobalInt("MaxTrafoThreads", 6, true), 6);
    EXPECT_EQ(GetGlobalString("ApplicationName", "Second", true), "Second");
}

TEST_F(MvGlobalSettingsTest, ConcurrentReadersAllSeeTheFirstStoredValue)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    std::atomic<int> go{0};
    // Sized before the threads start and never resized, so each thread can append to its own inner
    // list without a lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            go.fetch_add(1);
            // Holds all threads until the last has started, which makes them likely to collide on
            // the first store of a name.
            while (go.load() < kThreads) {
            }
            for (int r = 0; r < kRounds; ++r) {
                // Each thread offers its own default: only one of them may win per name.
                const MvString name = MvString::Format("Group%d/Value%d", r % 7, r % 13);
                seen[size_t(t)].push_back(GetGlobalInt(name, t + 1, true));
                (void)GetGlobalString(name, "ignored", false);
                (void)GetGlobalBool(kMvGlobalUseOldBPC.name, kMvGlobalUseOldBPC.defaultValue, true);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int r = 0; r < kRounds; ++r) {
        const MvString name = MvString::Format("Group%d/Value%d", r % 7, r % 13);
        // Reads without storing, so a name that was never stored would show up as -1.
        const int stored = GetGlobalInt(name, -1, false);
        ASSERT_GE(stored, 1);
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(seen[size_t(t)][size_t(r)], stored) << "thread " << t << " round " << r;
    }
}

TEST_F(MvGlobalSettingsTest, ResetWhileOtherThreadsReadIsSafe)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            while (!stop.load()) {
                // Resets let a different thread win each time, so any of the four defaults, 10 to
                // 13, is right, but nothing else is.
                const int value = GetGlobalInt("Shared/Value", 10 + t, true);
                EXPECT_GE(value, 10);
                EXPECT_LT(value, 14);
                (void)GetGlobalString(kMvGlobalOOGColor.name, kMvGlobalOOGColor.defaultValue, true);
            }
        });
    }
    for (int i = 0; i < 200; ++i)
        ResetGlobalSettings();
    // Set only after the last reset, so the readers keep running throughout all 200 of them.
    stop.store(true);
    for (std::thread& thread : readers)
        thread.join();
}
