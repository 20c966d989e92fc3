/*
 * Checks a transform that maps each channel linearly from a source range to a destination range,
 * and back. The tests share one set of ranges from MakeScale, with a falling channel and a channel
 * whose source range has no width. Color types travel with the range vectors, so they are tested
 * along with the values.
 */
#include "MvMath/MvScaleTrafo.h"

#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');

// Source 0..100, -50..50 and 10..10 (degenerate) to destination 0..1, 1..0 and 2..4.
MvScaleTrafo* MakeScale()
{
    // The caller receives the reference from new and has to pass it to Adopt, which takes it over.
    auto* t = new MvScaleTrafo;
    // The order is source start, destination start, source end, destination end.
    t->SetRanges(MakeVector({0, -50, 10}, kLab), MakeVector({0, 1, 2}, kRGB), MakeVector({100, 50, 10}, kLab),
        MakeVector({1, 0, 4}, kRGB));
    return t;
}

}  // namespace

TEST(MvScaleTrafo, MapsEachChannelLinearly)
{
    MvObjectPtr<MvScaleTrafo> t;
    t.Adopt(MakeScale());
    EXPECT_EQ(t->GetSrcDim(), 3);
    EXPECT_EQ(t->GetDstDim(0), 3);
    EXPECT_EQ(t->GetSrcColorType(), kLab);
    EXPECT_EQ(t->GetDstColorType(0), kRGB);
    EXPECT_TRUE(t->Prepare(0));
    struct Case {
        std::vector<double> in, out;
    };
    // Channel 1 falls: 0 is halfway through -50..50 and gives 0.5, while -100 lies half a range
    // below and gives 1.5. Channel 2 has no source width, so any input gives 3, the middle of
    // 2..4.
    const Case cases[] = {
        {{0, -50, 10}, {0, 1, 3}},
        {{100, 50, -7}, {1, 0, 3}},
        {{25, 0, 1e9}, {0.25, 0.5, 3}},
        {{150, -100, 10}, {1.5, 1.5, 3}},  // extrapolated, not clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in[0]);
        const MvVector out = t->Apply(MvVector(3, kLab, c.in.data()));
        EXPECT_EQ(out.GetColorType(), kRGB);
        ASSERT_EQ(out.GetDim(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.out[size_t(i)], 1e-12) << i;
    }
}

TEST(MvScaleTrafo, InverseReturnsTheInput)
{
    MvObjectPtr<MvScaleTrafo> t;
    t.Adopt(new MvScaleTrafo);
    t->SetRanges(MakeVector({0, -50}, kLab), MakeVector({0, 1}, kRGB), MakeVector({100, 50}, kLab),
        MakeVector({1, 0}, kRGB));
    const MvVector in = MakeVector({37.5, -12.25}, kLab);
    const MvVector back = t->InverseTransform(t->Apply(in));
    EXPECT_EQ(back.GetColorType(), kLab);
    EXPECT_NEAR(back[0], 37.5, 1e-12);
    EXPECT_NEAR(back[1], -12.25, 1e-12);

    // A degenerate destination range maps back to the middle of the source range.
    MvObjectPtr<MvScaleTrafo> flat;
    flat.Adopt(MakeScale());
    EXPECT_EQ(flat->InverseTransform(MakeVector({0.5, 0.5, 3}))[2], 10.0);
    // Replaces the two-channel ranges by a single one, 0..1 to 5..5. No slope can be inverted
    // there, so even 123 gives 0.5.
    t->SetRanges(MakeVector({0}), MakeVector({5}), MakeVector({1}), MakeVector({5}));
    EXPECT_EQ(t->InverseTransform(MakeVector({123}))[0], 0.5);
}

TEST(MvScaleTrafo, ShortRangesFail)
{
    MvObjectPtr<MvScaleTrafo> t;
    t.Adopt(MakeScale());
    EXPECT_MV_ERROR(t->Apply(MakeVector({1, 2, 3, 4})), MvErr::IndexError);
    EXPECT_MV_ERROR(t->InverseTransform(MakeVector({1, 2, 3, 4})), MvErr::IndexError);
    // Without ranges an empty vector passes, since no channel has to be looked up.
    EXPECT_EQ(MvScaleTrafo().Apply(MvVector()).GetDim(), 0);
}

TEST(MvScaleTrafo, StoresOnlyItsType)
{
    MvObjectPtr<MvScaleTrafo> t;
    t.Adopt(MakeScale());
    MvDataBase db;
    // The ranges are not written; the type name is the sole entry.
    t->Write(db);
    EXPECT_EQ(db.GetCount(), 1);
    EXPECT_EQ(db.GetString("Type", MvString()), MvString("MvScaleTrafo"));
    EXPECT_FALSE(t->SupportsPixels16());
}
