/*
 * Checks a transform that runs two member transforms on the same input and adds their results,
 * each multiplied by its weight. Probes with known factors stand in as members, so sums, forwarded
 * arguments and deletions can be read back from them. When one member is absent the other alone
 * supplies result, dimensions and types. The ownership test follows the reference counts through
 * construction, replacement and destruction.
 */
#include "MvMath/MvMergeTrafo.h"

#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrixTrafo.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');

// Multiplies by a factor; counts its deletion and remembers its Prepare and info arguments.
class Probe : public MvTrafo {
public:
    Probe(double factor, int dim, int type, bool ready, int* deleted) :
        mFactor(factor), mDim(dim), mType(type), mReady(ready), mDeleted(deleted)
    {
    }
    ~Probe() override { ++*mDeleted; }
    int GetSrcDim() const override { return mDim; }
    // The offset of 10 keeps the destination dimension distinct from the source dimension, so a
    // mix-up of the two shows in the expected values 12 and 14.
    int GetDstDim(int) const override { return mDim + 10; }
    int GetSrcColorType() const override { return mType; }
    int GetDstColorType(int) const override { return mType + 1; }
    bool Prepare(int type) override
    {
        mPrepared.push_back(type);
        return mReady;
    }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override
    {
        mInfo = info;
        MvVector out = in * mFactor;
        out.SetColorType(mType);
        // Shortening the result lets two probes return different lengths for one input, which the
        // dimension mismatch test needs.
        if (mDim == 1)
            out.SetDim(1);
        return out;
    }
    double mFactor;
    int mDim;
    int mType;
    bool mReady;
    int* mDeleted;
    std::vector<int> mPrepared;
    MvTrafoInfo** mInfo = nullptr;
};

}  // namespace

TEST(MvMergeTrafo, WeightedSumOfBothMembers)
{
    // Declared before the merge because the probes' destructors write through this pointer, and
    // locals are destroyed in reverse order.
    int deleted = 0;
    auto* a = new Probe(2.0, 3, kLab, true, &deleted);
    auto* b = new Probe(10.0, 3, kXYZ, true, &deleted);
    MvMergeTrafo merge;
    EXPECT_EQ(merge.GetFirstWeight(), 0.5);
    EXPECT_EQ(merge.GetSecondWeight(), 0.5);
    merge.SetFirstTrafo(a, true);
    merge.SetSecondTrafo(b, true);
    // The first value is 0.5 * 2 * 1 + 0.5 * 10 * 1 = 6. The sum takes its colour type from the
    // first member, not from the second.
    const MvVector out = merge.Apply(MakeVector({1, 2, 3}));
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{6, 12, 18}));
    EXPECT_EQ(out.GetColorType(), kLab);

    merge.SetFirstWeight(-1.0);
    merge.SetSecondWeight(3.0);  // no range check
    // -1 * 2 + 3 * 10 = 28, so the weights need not add up to 1.
    EXPECT_EQ(ValuesOf(merge.Apply(MakeVector({1}))), (std::vector<double>{28}));

    // Both members see the caller's info argument.
    MvTrafoInfo* head = nullptr;
    merge.Apply(MakeVector({1}), &head);
    EXPECT_EQ(a->mInfo, &head);
    EXPECT_EQ(b->mInfo, &head);
}

TEST(MvMergeTrafo, AbsentMembers)
{
    int deleted = 0;
    auto* b = new Probe(3.0, 2, kXYZ, true, &deleted);
    MvMergeTrafo onlySecond(nullptr, b, true, 1.0, 2.0);
    // The remaining member keeps its own weight and is not rescaled to 1: 2 * 3 * 1 = 6.
    EXPECT_EQ(ValuesOf(onlySecond.Apply(MakeVector({1, 2}))), (std::vector<double>{6, 12}));
    EXPECT_EQ(onlySecond.GetSrcDim(), 2);
    EXPECT_EQ(onlySecond.GetDstDim(0), 12);
    EXPECT_EQ(onlySecond.GetSrcColorType(), kXYZ);
    EXPECT_EQ(onlySecond.GetDstColorType(0), kXYZ + 1);

    auto* a = new Probe(3.0, 4, kLab, true, &deleted);
    MvMergeTrafo onlyFirst(a, nullptr, true, 0.25, 2.0);
    EXPECT_EQ(ValuesOf(onlyFirst.Apply(MakeVector({4}))), (std::vector<double>{3}));
    EXPECT_EQ(onlyFirst.GetSrcDim(), 4);
    EXPECT_EQ(onlyFirst.GetDstDim(0), 14);

    MvMergeTrafo none;
    // With no members the transform is not an identity: Apply returns an empty vector, while the
    // destination queries hand back their argument.
    EXPECT_EQ(none.Apply(MakeVector({1, 2})).GetDim(), 0);
    EXPECT_EQ(none.GetSrcDim(), 0);
    EXPECT_EQ(none.GetSrcColorType(), 0);
    EXPECT_EQ(none.GetDstDim(5), 5);
    EXPECT_EQ(none.GetDstColorType(kLab), kLab);
    EXPECT_TRUE(none.Prepare(0));
}

TEST(MvMergeTrafo, PreparesEveryMember)
{
    int deleted = 0;
    auto* a = new Probe(1.0, 3, kLab, false, &deleted);
    auto* b = new Probe(1.0, 3, kLab, true, &deleted);
    MvMergeTrafo merge(a, b, true, 0.5, 0.5);
    // One member that is not ready makes the whole merge not ready.
    EXPECT_FALSE(merge.Prepare(kXYZ));
    EXPECT_EQ(a->mPrepared, std::vector<int>{kXYZ});
    EXPECT_EQ(b->mPrepared, std::vector<int>{kXYZ});  // asked although the first failed
    a->mReady = true;
    EXPECT_TRUE(merge.Prepare(kXYZ));
}

TEST(MvMergeTrafo, ResultsOfDifferentDimensionFail)
{
    int deleted = 0;
    MvMergeTrafo merge(new Probe(1.0, 3, kLab, true, &deleted), new Probe(1.0, 1, kLab, true, &deleted), true, 0.5,
        0.5);
    // The first probe returns three values and the second only one, and the sum refuses to combine
    // them.
    EXPECT_MV_ERROR(merge.Apply(MakeVector({1, 2, 3})), MvErr::DimMismatch);
}

TEST(MvMergeTrafo, OwnsOneReferencePerMember)
{
    int deleted = 0;
    auto* a = new Probe(1.0, 3, kLab, true, &deleted);
    auto* b = new Probe(1.0, 3, kLab, true, &deleted);
    {
        MvObjectPtr<MvMergeTrafo> merge;
        // Passing false makes the merge add its own references, so each count goes from 1 to 2 and
        // the test keeps the original one.
        merge.Adopt(new MvMergeTrafo(a, b, false, 0.5, 0.5));
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_EQ(b->GetRefCount(), 2);
        merge->SetFirstTrafo(a, false);  // the stored one again
        EXPECT_EQ(a->GetRefCount(), 2);
        // The first probe now fills both slots and is counted once for each, while the second
        // drops back to the test's own reference and stays alive.
        merge->SetSecondTrafo(a, false);
        EXPECT_EQ(a->GetRefCount(), 3);
        EXPECT_EQ(b->GetRefCount(), 1);
        merge->SetSecondTrafo(b, false);
        EXPECT_EQ(merge->GetFirstTrafo(), a);
        EXPECT_EQ(merge->GetSecondTrafo(), b);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(deleted, 0);
    {
        // Passing true hands over the test's references without adding any, so the end of this
        // scope deletes both probes and neither pointer may be used afterwards.
        MvMergeTrafo merge(a, b, true, 0.5, 0.5);  // takes over both references
    }
    EXPECT_EQ(deleted, 2);

    MvMergeTrafo merge;
    MvDataBase db;
    merge.Write(db);
    EXPECT_EQ(db.GetString("Type", MvString()), MvString("MvMergeTrafo"));
    EXPECT_FALSE(merge.SupportsPixels8());
}
