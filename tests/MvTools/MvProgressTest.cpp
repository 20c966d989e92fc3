/*
 * Checks how a sub-progress scales its own 0 to 1 onto part of its parent's range. Values and
 * notes pass from the sub-progress to its parent, through further levels if nested, and end in a
 * recorder that the tests read. The range can be set directly, moved on by its end, or derived
 * from weighted steps, which have to be normalized before one is selected.
 */
#include "MvTools/MvProgress.h"

#include <vector>

#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"

namespace {

// Keeps the calls in order, so tests can check how many reports came and that they do not run
// backwards.
class MvRecordingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { mReports.push_back(fraction); }
    void Notify(int64_t a, int64_t b, int64_t c) override { mNotes.push_back({a, b, c}); }
    std::vector<double> mReports;
    std::vector<std::vector<int64_t>> mNotes;
};

}  // namespace

TEST(MvSubProgress, MapsItsValueOntoTheParentRange)
{
    MvRecordingProgress host;
    MvSubProgress outer(&host, 0.2, 0.6);
    outer.SetProgress(0.5);
    ASSERT_EQ(host.mReports.size(), 1u);
    // Half of the way from 0.2 to 0.6: 0.2 + 0.5 * 0.4 = 0.4.
    EXPECT_DOUBLE_EQ(host.mReports.back(), 0.4);
    EXPECT_DOUBLE_EQ(outer.GetMappedValue(), 0.4);

    // A nested sub-progress reports through the outer one.
    MvSubProgress inner(&outer, 0.5, 1.0);
    inner.SetProgress(0.5);  // 0.75 of outer: 0.2 + 0.4 * 0.75
    EXPECT_DOUBLE_EQ(host.mReports.back(), 0.5);
    inner.Notify(1, -2, 3);
    ASSERT_EQ(host.mNotes.size(), 1u);
    EXPECT_EQ(host.mNotes[0], (std::vector<int64_t>{1, -2, 3}));

    // Without a parent the value is still stored, and reports and notes simply go nowhere.
    MvSubProgress orphan(nullptr, 0.0, 1.0);
    orphan.SetProgress(0.3);
    orphan.Notify(0, 0, 0);
    EXPECT_DOUBLE_EQ(orphan.GetValue(), 0.3);

    double start = -1;
    double end = -1;
    outer.SetRange(0.1, 0.9);
    outer.GetRange(&start, &end);
    EXPECT_EQ(start, 0.1);
    EXPECT_EQ(end, 0.9);
    EXPECT_EQ(host.mReports.size(), 2u);  // SetRange reports nothing
}

TEST(MvSubProgress, SetRangeEndChainsConsecutiveParts)
{
    MvRecordingProgress host;
    MvSubProgress progress(&host, 0.0, 1.0);
    const double ends[] = {0.3, 0.7, 1.0};
    double previousEnd = 0.0;
    for (double end : ends) {
        SCOPED_TRACE(end);
        // Moving the end also reports the start of the new part. On the first call that is 0.0,
        // although the range was built to end at 1.0.
        progress.SetRangeEnd(end);
        EXPECT_DOUBLE_EQ(host.mReports.back(), previousEnd);  // the part starts where the last ended
        for (int k = 1; k <= 4; ++k)
            progress.SetProgress(k / 4.0);
        EXPECT_DOUBLE_EQ(host.mReports.back(), end);
        previousEnd = end;
    }
    for (size_t i = 1; i < host.mReports.size(); ++i)
        EXPECT_GE(host.mReports[i], host.mReports[i - 1]);

    // A part that stopped early: the next one starts at the end of the range.
    MvSubProgress early(&host, 0.0, 1.0);
    early.SetRangeEnd(0.4);
    // Stops at 0.5 of the range 0 to 0.4, which is 0.2 overall; the next part still starts at 0.4.
    early.SetProgress(0.5);
    early.SetRangeEnd(0.8);
    double start = 0;
    double end = 0;
    early.GetRange(&start, &end);
    EXPECT_DOUBLE_EQ(start, 0.4);
    EXPECT_DOUBLE_EQ(end, 0.8);
}

TEST(MvSubProgress, StepsBecomeBoundariesFromZeroToOne)
{
    MvRecordingProgress host;
    MvSubProgress progress(&host, 0.0, 1.0);
    EXPECT_EQ(progress.GetStepCount(), -1);
    for (double weight : {1.0, 1.0, 2.0})
        progress.AddStep(weight);
    // The weights add up to 4, so the boundaries are 0, 1/4, 2/4 and 4/4: three steps between four
    // boundaries.
    progress.NormalizeSteps();
    EXPECT_EQ(progress.GetStepCount(), 3);

    double start = 0;
    double end = 0;
    const double bounds[] = {0.0, 0.25, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        progress.SetStep(i);
        progress.GetRange(&start, &end);
        EXPECT_DOUBLE_EQ(start, bounds[i]);
        EXPECT_DOUBLE_EQ(end, bounds[i + 1]);
    }
    progress.SetStep(0);
    progress.NextStep();
    progress.GetRange(&start, &end);
    EXPECT_DOUBLE_EQ(start, 0.25);
    EXPECT_DOUBLE_EQ(end, 0.5);
    progress.SetStep(2);
    progress.NextStep();  // past the last step
    progress.GetRange(&start, &end);
    EXPECT_EQ(start, 1.0);
    EXPECT_EQ(end, 1.0);
    // One past the last index is a valid position whose range is empty at 1.0, whereas a negative
    // step is an error.
    EXPECT_EQ(progress.GetStep(), 3);

    EXPECT_MV_ERROR(progress.SetStep(-1), MvErr::IndexError);
    progress.ClearSteps();
    EXPECT_EQ(progress.GetStepCount(), -1);

    // Weights that add up to 0 leave finite boundaries.
    progress.AddStep(0.0);
    progress.AddStep(0.0);
    // Dividing by the sum of 0 would give NaN, so the boundaries have to stay at 0.
    progress.NormalizeSteps();
    progress.SetStep(0);
    progress.GetRange(&start, &end);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 0.0);
}

TEST(MvSubProgress, AnimateToMovesForwardOnly)
{
    MvRecordingProgress host;
    MvSubProgress progress(&host, 0.0, 1.0);
    progress.SetProgress(0.5);
    host.mReports.clear();
    // Targets equal to or below the current value produce no report, so the display can't jump
    // back.
    progress.AnimateTo(0.5, 500);
    progress.AnimateTo(0.2, 500);
    EXPECT_TRUE(host.mReports.empty());

    progress.AnimateTo(0.6, 30);  // too short to animate
    ASSERT_EQ(host.mReports.size(), 1u);
    EXPECT_DOUBLE_EQ(host.mReports[0], 0.6);

    host.mReports.clear();
    const uint32_t start = GetClock();
    progress.AnimateTo(1.0, 200);
    // The call blocks for the requested time and reports intermediate values, the last of them
    // being the target itself.
    EXPECT_GE(GetElapsedClock(start), 200u);
    ASSERT_GE(host.mReports.size(), 3u);
    EXPECT_DOUBLE_EQ(host.mReports.back(), 1.0);
    for (size_t i = 0; i < host.mReports.size(); ++i) {
        EXPECT_GT(host.mReports[i], 0.6);
        EXPECT_LE(host.mReports[i], 1.0);
        if (i > 0) {
            EXPECT_GE(host.mReports[i], host.mReports[i - 1]);
        }
    }
}
