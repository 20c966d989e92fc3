#include "MvColor/Science/MvInvColorTrafo.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvCMYKInkModelTrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvTrafoList.h"
#include "MvTestSupport.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

MvVector Cmyk(double c, double m, double y, double k) { return MakeVector({c, m, y, k}, MvColorType::CMYK); }

// The standard CMYK ink model to Lab, counting inputs outside 0..100.
class CountingForward : public MvTrafoList {
public:
    using MvTrafoList::Apply;
    CountingForward()
    {
        Append(new MvCMYKInkModelTrafo, true);
        Append(new MvDefaultColorTrafo(MvColorType::Reflectance, MvColorType::Lab), true);
    }
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override
    {
        ++calls;
        for (int i = 0; i < in.GetDim(); ++i)
            if (in[i] < 0 || in[i] > 100)
                ++outside;
        return MvTrafoList::Apply(in, info);
    }
    int calls = 0;
    int outside = 0;
};

template <class T>
MvObjectPtr<T> Own(T* t)
{
    MvObjectPtr<T> p;
    p.Adopt(t);
    return p;
}

}  // namespace

TEST(MvInvColorTrafo, DefaultsPerDeviceType)
{
    ResetGlobalSettings();
    MvObjectPtr<CountingForward> cmyk = Own(new CountingForward);
    MvObjectPtr<MvInvColorTrafo> inv = Own(new MvInvColorTrafo(cmyk.Get(), false));
    EXPECT_EQ(inv->GetSrcColorType(), int(MvColorType::Lab));
    EXPECT_EQ(inv->GetDstColorType(0), int(MvColorType::CMYK));
    EXPECT_EQ(inv->GetSrcDim(), 3);
    EXPECT_EQ(inv->GetDstDim(3), 4);
    EXPECT_DOUBLE_EQ(inv->GetMinStep(), 0.1);
    EXPECT_DOUBLE_EQ(inv->GetStepSize(), 50.0);
    EXPECT_DOUBLE_EQ(inv->GetRho(), 0.7);
    EXPECT_DOUBLE_EQ(inv->GetErrorLimit(), 0.1);
    EXPECT_DOUBLE_EQ(inv->SetErrorLimit(0.5), 0.0);
    EXPECT_DOUBLE_EQ(inv->GetErrorLimit(), 0.5);
    EXPECT_DOUBLE_EQ(inv->SetErrorLimit(-1), 0.1);
    inv->SetMinStep(0.3);
    inv->SetStepSize(7);
    inv->SetRho(0.5);
    EXPECT_DOUBLE_EQ(inv->GetMinStep(), 0.3);
    EXPECT_DOUBLE_EQ(inv->GetStepSize(), 7.0);
    EXPECT_DOUBLE_EQ(inv->GetRho(), 0.5);
    // RGB: scale 255.
    MvObjectPtr<MvTrafo> rgb = Own<MvTrafo>(new MvDefaultColorTrafo(MvColorType::RGB, MvColorType::Lab));
    MvObjectPtr<MvInvColorTrafo> rgbInv = Own(new MvInvColorTrafo(rgb.Get(), false));
    EXPECT_DOUBLE_EQ(rgbInv->GetMinStep(), 0.255);
    EXPECT_DOUBLE_EQ(rgbInv->GetStepSize(), 127.5);
    // The settings were stored with their defaults once read.
    inv->Apply(MakeVector({50, 10, 10}, MvColorType::Lab));
    EXPECT_EQ(GetGlobalInt("gInvColorFlags", 99, false), 1);
    EXPECT_EQ(GetGlobalDouble("gInvColorDefaultRho", 99, false), 0.7);
    EXPECT_EQ(GetGlobalDouble("gInvColorDefaultErrLimit", 99, false), 0.1);
    ResetGlobalSettings();
    // No forward transform at use: error 20.
    MvObjectPtr<MvInvColorTrafo> empty = Own(new MvInvColorTrafo);
    EXPECT_MV_ERROR(empty->ApplyForward(Cmyk(1, 2, 3, 4), nullptr), MvErr::PtrInvalid);
}

TEST(MvInvColorTrafo, RecoversDeviceValuesOfAKnownModel)
{
    MvObjectPtr<CountingForward> forward = Own(new CountingForward);
    MvObjectPtr<MvInvColorTrafo> inv = Own(new MvInvColorTrafo(forward.Get(), false));
    // The pattern search is local: CMYK has many answers, and a start far off may end in
    // a local minimum, so most (not all) targets are met.
    int reached = 0, close = 0;
    const std::vector<MvVector> devices = {Cmyk(10, 20, 30, 0), Cmyk(60, 5, 80, 10), Cmyk(0, 90, 40, 30),
        Cmyk(35, 35, 35, 0), Cmyk(100, 100, 0, 0), Cmyk(0, 0, 0, 0)};
    for (const MvVector& d : devices) {
        SCOPED_TRACE(d.ToString());
        const MvVector target = ColorConvert(MvColorType::Lab, forward->Apply(d));
        MvTrafoInfo* chain = nullptr;
        const MvVector got = inv->Apply(target, &chain);
        auto* info = MvCast<MvInvColorTrafoInfo>(chain);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(got.GetColorType(), int(MvColorType::CMYK));
        const MvVector back = ColorConvert(MvColorType::Lab, forward->Apply(got));
        const double dE = MvColorDifference().DeltaE(back, target);
        EXPECT_NEAR(dE, info->lastError, 1e-9);  // the info reports the final difference
        close += dE < 0.5;
        reached += dE <= 0.1;
        delete chain;
    }
    EXPECT_GE(reached, 4);
    EXPECT_GE(close, 5);
    EXPECT_EQ(forward->outside, 0);  // every candidate clipped into the device range first
}

// Targets at the edge of the device range: inks at 0, 2, 50, 95, 98 and 100 %, 400 of
// their 1296 combinations. The error is flat outside the range (every candidate is
// clipped), so a search that kept an unclipped point there would stall; kept inside, it
// reaches every one of them within the error limit.
TEST(MvInvColorTrafo, ReachesTargetsAtTheEdgeOfTheDeviceRange)
{
    MvObjectPtr<CountingForward> forward = Own(new CountingForward);
    MvObjectPtr<MvInvColorTrafo> inv = Own(new MvInvColorTrafo(forward.Get(), false));
    const double levels[] = {0, 2, 50, 95, 98, 100};
    const MvColorDifference dE;
    int reached = 0, targets = 0;
    double worst = 0.0;
    for (int combination = 0; combination < 1296; combination += 3) {
        if (targets == 400)
            break;
        int c = combination;
        const MvVector d = Cmyk(levels[c % 6], levels[c / 6 % 6], levels[c / 36 % 6], levels[c / 216]);
        const MvVector target = ColorConvert(MvColorType::Lab, forward->Apply(d));
        const MvVector back = ColorConvert(MvColorType::Lab, forward->Apply(inv->Apply(target)));
        const double e = dE.DeltaE(back, target);
        worst = std::max(worst, e);
        reached += e <= 0.1 + 1e-9;
        ++targets;
    }
    EXPECT_EQ(targets, 400);
    EXPECT_EQ(reached, targets) << "worst dE " << worst;
    EXPECT_EQ(forward->outside, 0);
}

TEST(MvInvColorTrafo, InfoChainIsReusedAcrossCalls)
{
    MvObjectPtr<CountingForward> forward = Own(new CountingForward);
    MvObjectPtr<MvInvColorTrafo> inv = Own(new MvInvColorTrafo(forward.Get(), false));
    const MvVector first = ColorConvert(MvColorType::Lab, forward->Apply(Cmyk(20, 40, 60, 5)));
    const MvVector second = ColorConvert(MvColorType::Lab, forward->Apply(Cmyk(70, 10, 20, 15)));
    MvTrafoInfo* chain = nullptr;
    inv->Apply(first, &chain);
    auto* info = MvCast<MvInvColorTrafoInfo>(chain);
    ASSERT_NE(info, nullptr);
    const MvVector start = info->start;
    inv->Apply(second, &chain);
    EXPECT_EQ(MvCast<MvInvColorTrafoInfo>(chain), info);  // the same info, not a second one
    EXPECT_EQ(chain->GetNext(), nullptr);
    EXPECT_TRUE(VectorNear(info->start, start, 0));  // started from the first call's start
    EXPECT_TRUE(VectorNear(info->target, second, 1e-9));
    EXPECT_EQ(info->chainHead, &chain);
    delete chain;
}

TEST(MvInvColorTrafo, StartThatIsRightRunsNoPass)
{
    // RGB to RGB: the start (the target itself) is already exact.
    MvObjectPtr<CountingForward> counter = Own(new CountingForward);
    MvObjectPtr<MvTrafo> same = Own<MvTrafo>(new MvDefaultColorTrafo(MvColorType::RGB, MvColorType::RGB));
    MvObjectPtr<MvInvColorTrafo> inv = Own(new MvInvColorTrafo(same.Get(), false));
    MvTrafoInfo* chain = nullptr;
    const MvVector rgb = MakeVector({10, 200, 30}, MvColorType::RGB);
    EXPECT_TRUE(VectorNear(inv->Apply(rgb, &chain), rgb, 1e-12));
    EXPECT_EQ(MvCast<MvInvColorTrafoInfo>(chain)->lastError, 0.0);
    delete chain;
    // A limit transform applies to every candidate: here a clamp of red to 100.
    class RedLimit : public MvTrafo {
    public:
        MvVector Transform(const MvVector& in, MvTrafoInfo**) override
        {
            MvVector out = in;
            out[0] = std::min(out[0], 100.0);
            return out;
        }
    };
    inv->SetLimitTrafo(new RedLimit, true);
    EXPECT_NEAR(inv->Apply(MakeVector({200, 50, 50}, MvColorType::RGB))[0], 100.0, 1e-9);
}

TEST(MvInvColorTrafo, GenericInverseMinimisesTheDistance)
{
    class Affine : public MvTrafo {
    public:
        int GetSrcDim() const override { return 2; }
        MvVector Transform(const MvVector& in, MvTrafoInfo**) override
        {
            return MakeVector({2 * in[0] + in[1], in[0] - 3 * in[1] + 1});
        }
    };
    MvObjectPtr<MvInvTrafo> inv = Own(new MvInvTrafo(new Affine, true));
    const MvVector x = inv->Apply(MakeVector({4, -1}));
    EXPECT_NEAR(x[0], 10.0 / 7.0, 0.05);
    EXPECT_NEAR(x[1], 8.0 / 7.0, 0.05);
}
