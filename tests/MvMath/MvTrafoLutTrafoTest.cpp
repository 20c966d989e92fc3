/*
 * Checks a lookup-table transform that samples a source transform on a grid and interpolates
 * between the nodes. Counting or failing sources feed it, so the tests can tell from call counts,
 * thread ids and raw node bits which nodes were computed, when and by whom. Precomputed tables act
 * as the reference for lazy and threaded ones, usually bit for bit. Later tests build tables from
 * scattered samples, adapt and regrid them, and compare errors before and after. Thread limits and
 * the CPU count are process-wide state, so the fixture resets them around each test.
 */
#include "MvMath/MvTrafoLutTrafo.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvMath/MvMatrixTrafo.h"
#include "MvMathTestSupport.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTrafoTestSupport.h"

namespace {

constexpr int kRgb = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCmyk = MV_FOURCC('C', 'M', 'Y', 'K');

// A smooth, nonlinear source of inDim to outDim channels that counts its calls, remembers
// the calling threads and allows concurrent Apply.
class CurveTrafo : public MvTrafo {
public:
    CurveTrafo(int inDim, int outDim) : mIn(inDim), mOut(outDim) {}
    int GetSrcDim() const override { return mIn; }
    int GetDstDim(int) const override { return mOut; }
    int GetSrcColorType() const override { return mIn == 4 ? kCmyk : kRgb; }
    int GetDstColorType(int) const override { return kLab; }
    bool Prepare(int) override { return true; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        // Atomic because a threaded fill or concurrent lookups can be in this method at the same
        // time; mThreads is guarded by the mutex for the same reason.
        mCalls.fetch_add(1);
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mThreads.insert(std::this_thread::get_id());
        }
        MvVector out(mOut, kLab);
        for (int r = 0; r < mOut; ++r) {
            double y = 0.1 * r;
            // The second index wraps, so there may be more outputs than inputs: with 3 inputs, r =
            // 3 and i = 2 it reads in[5 % 3], which is in[2]. The sine and the products keep the
            // function from being linear, so a wrong weight or node shows in the result.
            for (int i = 0; i < in.GetDim(); ++i)
                y += std::sin((r + 1.3) * in[i] + i) * (i + 1) + in[i] * in[(i + r) % in.GetDim()];
            out[r] = y;
        }
        return out;
    }
    // Returns a copy taken under the lock, so the caller can inspect it without holding the mutex.
    // The set grows over the life of the source; resetting mCalls does not clear it.
    std::set<std::thread::id> Threads()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mThreads;
    }

    std::atomic<int> mCalls{0};

private:
    int mIn;
    int mOut;
    std::mutex mMutex;
    std::set<std::thread::id> mThreads;
};

// A 3 x 3 identity matrix transform.
MvMatrixTrafo* NewIdentity3()
{
    // The caller owns the returned object and is expected to hand it to MvObjectPtr::Adopt, after
    // which the reference count is 1.
    auto* identity = new MvMatrixTrafo();
    MvMatrix m(3, 3, kRgb);
    m.SetIdentity();
    identity->SetMatrix(m);
    return identity;
}

// Resets the global settings before storing n, so any other global setting a test made earlier is
// lost. This lets a loop call it again with a new limit.
void SetMaxTrafoThreads(int n)
{
    ResetGlobalSettings();
    GetGlobalInt(kMvGlobalMaxTrafoThreads.name, n, true);
}

// Deterministic points in the unit cube.
class Points {
public:
    MvVector Next(int n)
    {
        MvVector v(n);
        for (int i = 0; i < n; ++i) {
            // Unsigned arithmetic wraps modulo 2^64, which is well defined. The shift keeps the
            // upper 31 bits, because the low bits of such a generator repeat after short periods.
            mState = mState * 6364136223846793005ull + 1442695040888963407ull;
            const uint32_t r = uint32_t(mState >> 33);
            // About one draw in seven becomes exactly 0, 0.5 or 1, so the points also hit range
            // ends and grid nodes: r = 7 gives 1 / 2 = 0.5 and r = 14 gives 2 / 2 = 1. The rest
            // are fractions below 1.
            v[i] = r % 7 == 0 ? double(r % 3) / 2.0 : double(r % 1000003) / 1000003.0;
        }
        return v;
    }

private:
    // The state starts at the same value in every object, so two Points objects yield the same
    // sequence and a failing test can be repeated.
    uint64_t mState = 0x9E3779B97F4A7C15ull;
};

// Copies the node values out, so the result stays valid as a snapshot when the table changes
// later. It needs a table that stores 8-byte values; the data length is in bytes, hence the
// division. Eight nodes with two channels give 16 doubles.
std::vector<double> NodeValues(const MvTrafoLutTrafo& lut)
{
    const auto* data = reinterpret_cast<const double*>(lut.GetCLUT().GetData());
    return std::vector<double>(data, data + lut.GetCLUT().GetDataLength() / int64_t(sizeof(double)));
}

// Compares representations rather than values: 0.0 and -0.0 differ here, and a NaN equals the same
// NaN pattern. The empty test keeps a possible null data pointer away from memcmp.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Resets the process-wide settings on both sides of a test, so neither leftovers from before nor a
// failed test can change the thread count seen by the next one. The core count of the thread
// manager is not covered; a test that changes it must put it back.
class MvTrafoLutTrafoTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobalSettings(); }
    void TearDown() override
    {
        ResetGlobalSettings();
        SetCPUCountOverride(0);
    }
};

}  // namespace

TEST_F(MvTrafoLutTrafoTest, NamesDimensionsAndColourTypesComeFromTheSource)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(4, 3));
    MvTrafoLutTrafo lut;
    EXPECT_STREQ(lut.GetClassName(), "MvTrafoLutTrafo");
    EXPECT_NE(lut.Cast("MvTrafoLutTrafo"), nullptr);
    EXPECT_NE(lut.Cast("MvLutTrafo"), nullptr);
    EXPECT_NE(lut.Cast("MvTrafo"), nullptr);
    EXPECT_EQ(lut.GetSrcDim(), 0);
    // The parentheses mean count and value: four axes with 3 points each. Braces, as in
    // MvArray<int>{5, 3}, list the points per axis instead.
    lut.SetTrafo(source.Get(), MvArray<int>(4, 3), kMvLutDirect);
    EXPECT_EQ(lut.GetSrcDim(), 4);
    EXPECT_EQ(lut.GetDstDim(0), 3);
    EXPECT_EQ(lut.GetSrcColorType(), kCmyk);
    EXPECT_EQ(lut.GetDstColorType(0), kLab);
    EXPECT_EQ(lut.GetTrafo(), source.Get());
    EXPECT_EQ(lut.GetCLUT().GetBytesPerValue(), 8);
    EXPECT_EQ(lut.GetCLUT().GetOutputChannels(), 3);
    EXPECT_EQ(lut.Apply(MakeVector({0.1, 0.2, 0.3, 0.4})).GetColorType(), kLab);
}

TEST_F(MvTrafoLutTrafoTest, PrecomputedIdentityReproducesItsInputs)
{
    MvObjectPtr<MvMatrixTrafo> identity;
    identity.Adopt(NewIdentity3());
    MvTrafoLutTrafo lut(kMvWeightsMultilinear);
    // Multilinear weights reproduce a linear function between nodes, so even this coarse grid of
    // 27 nodes returns the inputs up to rounding.
    lut.SetTrafo(identity.Get(), MvArray<int>(3, 3), kMvLutPrecomputed);
    EXPECT_EQ(lut.GetTrafo(), nullptr);  // the source is not kept
    EXPECT_EQ(identity->GetRefCount(), 1);
    EXPECT_TRUE(lut.IsIdentity());
    Points points;
    for (int k = 0; k < 50; ++k) {
        const MvVector in = points.Next(3);
        const MvVector out = lut.Apply(in);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], in[i], 1e-15);
    }
}

TEST_F(MvTrafoLutTrafoTest, LazyTableComputesOnlyTheCellsItTouches)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(3, 2));
    MvTrafoLutTrafo lut(kMvWeightsMultilinear);
    lut.SetTrafo(source.Get(), MvArray<int>(3, 5), kMvLutLazy);
    EXPECT_EQ(source->mCalls.load(), 0);
    const MvVector in = MakeVector({0.1, 0.6, 0.3});  // cell (0, 2, 1): 8 corners, all weights non-zero
    const MvVector first = lut.Apply(in);
    // With 5 points per axis the input is scaled by 4, giving 0.4, 2.4 and 1.2. All three
    // fractions are non-zero, so multilinear weights need all 8 corners; the repeated lookup below
    // must find them stored.
    EXPECT_EQ(source->mCalls.load(), 8);
    const MvVector again = lut.Apply(in);
    EXPECT_EQ(source->mCalls.load(), 8);
    EXPECT_EQ(ValuesOf(first), ValuesOf(again));
    // The last axis runs fastest, so the strides are 25, 5 and 1 and base is node 11. The loop
    // checks 11, 12, 16 and the opposite corner 42, while 0 and 124 are the far ends of the grid
    // and lie outside the cell.
    const int base = (0 * 5 + 2) * 5 + 1;
    for (const int node : {base, base + 1, base + 5, base + 25 + 5 + 1})
        EXPECT_TRUE(lut.IsNodeComputed(node));
    EXPECT_FALSE(lut.IsNodeComputed(0));
    EXPECT_FALSE(lut.IsNodeComputed(124));

    // The same values as a precomputed table, bit for bit.
    MvTrafoLutTrafo full(kMvWeightsMultilinear);
    full.SetTrafo(source.Get(), MvArray<int>(3, 5), kMvLutPrecomputed);
    EXPECT_EQ(ValuesOf(full.Apply(in)), ValuesOf(first));
}

TEST_F(MvTrafoLutTrafoTest, DirectTableCallsTheSourceForEveryWeightedCorner)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(3, 2));
    MvTrafoLutTrafo lut(kMvWeightsSimplex);
    lut.SetTrafo(source.Get(), MvArray<int>(3, 5), kMvLutDirect);
    EXPECT_EQ(lut.GetCLUT().GetData(), nullptr);
    // Simplex weights: corner 0 and three more corners.
    lut.Apply(MakeVector({0.1, 0.7, 0.3}));
    // The scaled input is 0.4, 2.8 and 1.2. Three different non-zero fractions make a simplex of 3
    // + 1 corners. Nothing is stored, so the same lookup costs four more calls.
    EXPECT_EQ(source->mCalls.load(), 4);
    lut.Apply(MakeVector({0.1, 0.7, 0.3}));
    EXPECT_EQ(source->mCalls.load(), 8);
    // At a node only corner 0 carries weight, and corner 0 is read even so.
    lut.Apply(MakeVector({0.5, 0.5, 0.5}));
    // Scaled by 4, 0.5 is exactly 2, so all fractions are zero and the lookup adds a single call:
    // 4 + 4 + 1 = 9.
    EXPECT_EQ(source->mCalls.load(), 9);
    EXPECT_MV_ERROR(lut.SetNodeOutput(0, MakeVector({1.0, 2.0})), MvErr::IndexError);  // nothing is stored
}

TEST_F(MvTrafoLutTrafoTest, ThreadedFillIsBitIdenticalToTheSerialOne)
{
    SetCPUCountOverride(4);
    MvThreadMgr* manager = MvThreadMgr::GetThreadMgr();
    // The thread manager is shared by the whole process, so its core count is saved here and
    // restored at the end of the test.
    const int cores = manager->GetCoreCount();
    manager->SetCoreCount(4);
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(3, 4));
    const MvArray<int> grid(3, 9);
    SetMaxTrafoThreads(0);
    MvTrafoLutTrafo serial;
    serial.SetTrafo(source.Get(), grid, kMvLutPrecomputed);
    // A limit of 0 keeps the fill on one thread. This must be checked before the threaded fills,
    // since the source keeps collecting thread ids.
    EXPECT_EQ(source->Threads().size(), 1u);
    for (const int threads : {4, -1, 2}) {
        SCOPED_TRACE(threads);
        SetMaxTrafoThreads(threads);
        MvTrafoLutTrafo threaded;
        source->mCalls = 0;
        threaded.SetTrafo(source.Get(), grid, kMvLutPrecomputed);
        // Exactly one call for each of the 729 nodes: work split between threads must neither
        // overlap nor leave a gap.
        EXPECT_EQ(source->mCalls.load(), 9 * 9 * 9);
        EXPECT_TRUE(SameBits(NodeValues(threaded), NodeValues(serial)));
    }
    EXPECT_GE(source->Threads().size(), 4u);  // the fills ran on worker threads
    manager->SetCoreCount(cores);
}

TEST_F(MvTrafoLutTrafoTest, ConcurrentLookupsInALazyTableComputeEachNodeOnce)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(3, 3));
    MvTrafoLutTrafo lazy(kMvWeightsMultilinear);
    lazy.SetTrafo(source.Get(), MvArray<int>(3, 7), kMvLutLazy);
    MvTrafoLutTrafo full(kMvWeightsMultilinear);
    full.SetTrafo(source.Get(), MvArray<int>(3, 7), kMvLutPrecomputed);
    // The precomputed reference has just called the source for its own 343 nodes; clearing the
    // counter leaves only the calls of the lazy table to be counted.
    source->mCalls = 0;
    std::vector<MvVector> inputs;
    Points points;
    for (int k = 0; k < 400; ++k)
        inputs.push_back(points.Next(3));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&, t] {
            for (size_t k = 0; k < inputs.size(); ++k) {
                // 7 and 400 have no common factor, so every thread visits all 400 inputs once,
                // each from its own start: thread 0 at input 0, thread 1 at 61, thread 2 at 122.
                // The threads therefore meet at the same nodes at different times.
                const MvVector& in = inputs[(k * 7 + size_t(t) * 61) % inputs.size()];
                if (ValuesOf(lazy.Apply(in)) != ValuesOf(full.Apply(in)))
                    mismatches.fetch_add(1);
            }
        });
    }
    // All readers must be joined before the counters are read and before the locals they captured
    // by reference go out of scope.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    int computed = 0;
    for (int node = 0; node < 7 * 7 * 7; ++node)
        computed += lazy.IsNodeComputed(node);
    // If two threads had computed the same node, the calls would outnumber the nodes marked as
    // computed.
    EXPECT_EQ(source->mCalls.load(), computed);
}

TEST_F(MvTrafoLutTrafoTest, LookupsSumStoredNodesLikeTheGeneralPath)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(4, 3));
    Points points;
    // Runs through the weight schemes by number, so it relies on their constants being
    // consecutive.
    for (int scheme = kMvWeightsMultilinear; scheme <= kMvWeightsPyramid; ++scheme) {
        SCOPED_TRACE(scheme);
        MvTrafoLutTrafo lut(scheme);
        lut.SetInputRange(MakeVector({0.0, 0.0, 0.0, 0.0}), MakeVector({100.0, 100.0, 100.0, 100.0}));
        lut.SetTrafo(source.Get(), MvArray<int>(4, 5), kMvLutPrecomputed);
        for (int k = 0; k < 200; ++k) {
            // Maps [0, 1] to [-10, 110] against an input range of [0, 100], so both ends are
            // exceeded.
            MvVector in = points.Next(4);
            in *= 120.0;
            in -= 10.0;  // also outside the range
            const MvVector fast = lut.Apply(in, nullptr);
            // The qualified name bypasses the override and runs the base class lookup on the same
            // table. The two paths must add the weighted nodes up so that even the last bit
            // agrees.
            const MvVector general = lut.MvLutTrafo::Apply(in, nullptr);
            ASSERT_EQ(fast.GetDim(), 3);
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(SameBits(fast[i], general[i])) << k;
            EXPECT_EQ(fast.GetColorType(), general.GetColorType());
        }
    }
}

TEST_F(MvTrafoLutTrafoTest, SnapshotsDuplicateNodesAndShareWeightsAndSource)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(2, 2));
    MvTrafoLutTrafo lazy(kMvWeightsSimplex);
    lazy.SetName("lazy");
    lazy.SetOption(2, 17);
    lazy.SetInputRange(MakeVector({0.0, 0.0}), MakeVector({2.0, 2.0}));
    lazy.SetTrafo(source.Get(), MvArray<int>(2, 4), kMvLutLazy);
    // Leaves the table partly filled: a simplex lookup in two dimensions touches at most 3 of the
    // 16 nodes. The copy then has both computed and uncomputed nodes to carry over.
    lazy.Apply(MakeVector({0.5, 0.5}));
    MvTrafoLutTrafo copy(lazy);
    EXPECT_EQ(copy.GetName(), lazy.GetName());
    EXPECT_EQ(copy.GetOption(2), 17);
    // The weights object is shared by pointer, as is the source, whereas the node storage checked
    // below must be separate.
    EXPECT_EQ(copy.GetHyperSquareWeights(), lazy.GetHyperSquareWeights());
    EXPECT_EQ(copy.GetTrafo(), source.Get());
    EXPECT_EQ(copy.GetFillMode(), kMvLutLazy);
    EXPECT_EQ(ValuesOf(copy.GetInputMax()), (std::vector<double>{2.0, 2.0}));
    EXPECT_NE(copy.GetCLUT().GetData(), lazy.GetCLUT().GetData());
    EXPECT_TRUE(SameBits(NodeValues(copy), NodeValues(lazy)));
    for (int node = 0; node < 16; ++node)
        EXPECT_EQ(copy.IsNodeComputed(node), lazy.IsNodeComputed(node));
    // Writing to the copy must not reach the original, whose node 0 was already computed by the
    // lookup above.
    copy.SetNodeOutput(0, MakeVector({100.0, 100.0}));
    MvVector original;
    lazy.GetNodeOutput(original, 0);
    EXPECT_NE(original[0], 100.0);
    // Assigning through a reference makes this a self-assignment; the changed node must survive
    // it.
    MvTrafoLutTrafo& self = copy;
    copy = self;
    MvVector kept;
    copy.GetNodeOutput(kept, 0);
    EXPECT_EQ(kept[0], 100.0);
}

TEST_F(MvTrafoLutTrafoTest, IterativeAdaptationNeverEndsWorse)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(3, 2));
    MvTrafoLutTrafo lut(kMvWeightsMultilinear);
    lut.SetTrafo(source.Get(), MvArray<int>(3, 4), kMvLutPrecomputed);
    // Targets: the source shifted and bent.
    Points points;
    MvMatrix inputs(3, 40);
    MvMatrix targets(2, 40);
    for (int j = 0; j < 40; ++j) {
        const MvVector in = points.Next(3);
        inputs.SetColumn(j, in);
        MvVector t = source->Apply(in);
        t[0] += 0.3 * in[0] * in[1];
        t[1] -= 0.2;
        targets.SetColumn(j, t);
    }
    // Root of the mean squared distance over the 40 samples. It takes the table as a parameter so
    // that the start and every trial are measured alike.
    const auto rms = [&](MvTrafoLutTrafo& t) {
        const MvMatrix out = t.ApplyMatrix(inputs);
        double sum = 0.0;
        for (int j = 0; j < 40; ++j)
            sum += out.GetColumn(j).SquaredDistance(targets.GetColumn(j));
        return std::sqrt(sum / 40.0);
    };
    const double before = rms(lut);
    MvRecordingProgress progress;
    for (const int flags : {0, kMvAdaptClip, kMvAdaptMean, kMvAdaptWeightedMean | kMvAdaptClip}) {
        SCOPED_TRACE(flags);
        // Each flag combination adapts a fresh copy, so all trials start from the error stored in
        // before.
        MvTrafoLutTrafo trial(lut);
        progress.mValues.clear();
        trial.AdaptIteratively(inputs, targets, 4, 1.0, flags, &progress);
        EXPECT_LE(rms(trial), before);
        ASSERT_GE(progress.mValues.size(), 2u);
        // Four passes are reported in steps of one fifth, so the first value is 1 / 5 and the last
        // is 1. A loop that ends early still reports 1, hence only a lower bound on the number of
        // values.
        EXPECT_EQ(progress.mValues[0], 1.0 / 5.0);
        EXPECT_EQ(progress.mValues.back(), 1.0);
    }
    // A factor no pass can meet: the first pass is undone and the loop ends.
    const std::vector<double> nodes = NodeValues(lut);
    progress.mValues.clear();
    lut.AdaptIteratively(inputs, targets, 3, 1e9, 0, &progress);
    EXPECT_TRUE(SameBits(NodeValues(lut), nodes));
    // With three passes the first step is 1 / 4; after the undone pass the progress jumps straight
    // to 1.
    EXPECT_EQ(progress.mValues, (std::vector<double>{0.25, 1.0}));
    // No samples: nothing at all.
    progress.mValues.clear();
    lut.AdaptIteratively(MvMatrix(3, 0), MvMatrix(2, 0), 3, 1.0, 0, &progress);
    EXPECT_TRUE(progress.mValues.empty());
}

TEST_F(MvTrafoLutTrafoTest, RegridResamplesOntoTheNewGrid)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(2, 2));
    MvTrafoLutTrafo lut(kMvWeightsMultilinear);
    lut.SetInputRange(MakeVector({-1.0, 0.0}), MakeVector({1.0, 4.0}));
    lut.SetTrafo(source.Get(), MvArray<int>(2, 6), kMvLutLazy);
    // Fills just 4 of the 36 nodes, so the regridding below has to obtain the others from the
    // source before letting it go.
    lut.Apply(MakeVector({0.0, 1.0}));
    MvTrafoLutTrafo precomputed(kMvWeightsMultilinear);
    precomputed.SetInputRange(MakeVector({-1.0, 0.0}), MakeVector({1.0, 4.0}));
    precomputed.SetTrafo(source.Get(), MvArray<int>(2, 6), kMvLutPrecomputed);

    // The same grid: every node again, up to rounding; the source is let go.
    lut.Regrid(MvArray<int>(2, 6), 0);
    EXPECT_EQ(lut.GetFillMode(), kMvLutPrecomputed);
    EXPECT_EQ(lut.GetTrafo(), nullptr);
    const std::vector<double> before = NodeValues(precomputed);
    const std::vector<double> after = NodeValues(lut);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR(after[k], before[k], 1e-12);

    // A finer grid of a plane stays the plane.
    class Plane : public MvTrafo {
    public:
        int GetSrcDim() const override { return 2; }
        int GetDstDim(int) const override { return 1; }
        MvVector Transform(const MvVector& in, MvTrafoInfo**) override { return MakeVector({2.0 * in[0] - in[1] + 0.5}); }
    };
    MvObjectPtr<Plane> plane;
    plane.Adopt(new Plane());
    MvTrafoLutTrafo flat(kMvWeightsMultilinear);
    // Four corners determine this plane, and multilinear weights reproduce it in between. Every
    // node of the 5 x 3 grid must therefore lie on it, up to rounding.
    flat.SetTrafo(plane.Get(), MvArray<int>(2, 2), kMvLutPrecomputed);
    const int mode = flat.GetHyperSquareWeights()->GetMode();
    flat.Regrid(MvArray<int>{5, 3}, 1);
    EXPECT_EQ(flat.GetHyperSquareWeights()->GetMode(), mode);
    EXPECT_EQ(flat.GetCLUT().GetNodeCount(), 15);
    MvVector in;
    MvVector out;
    for (int node = 0; node < 15; ++node) {
        flat.GetNodeInput(in, node);
        flat.GetNodeOutput(out, node);
        EXPECT_NEAR(out[0], 2.0 * in[0] - in[1] + 0.5, 1e-14);
    }
}

TEST_F(MvTrafoLutTrafoTest, RefineGridAtItsTargetOnlyReportsProgress)
{
    MvObjectPtr<CurveTrafo> source;
    source.Adopt(new CurveTrafo(3, 2));
    MvTrafoLutTrafo lut;
    lut.SetTrafo(source.Get(), MvArray<int>(3, 9), kMvLutPrecomputed);
    const std::vector<double> nodes = NodeValues(lut);
    MvMatrix inputs(3, 2);
    MvMatrix targets(2, 2);
    MvRecordingProgress progress;
    // The grid already has 9 points per axis, so the zero-filled samples must leave no trace in
    // the nodes; the call still reports completion once.
    lut.RefineGrid(inputs, targets, 9, 0, &progress);
    lut.RefineGrid(inputs, targets, -3, 0, &progress);  // "no link": below 2, nothing to refine
    EXPECT_EQ(progress.mValues, (std::vector<double>{1.0, 1.0}));
    EXPECT_TRUE(SameBits(NodeValues(lut), nodes));
    EXPECT_EQ(lut.GetCLUT().GetGridPoints(0), 9);
}

TEST_F(MvTrafoLutTrafoTest, SetupAndLookupErrors)
{
    MvTrafoLutTrafo lut;
    lut.Setup(3, 2, kRgb, kLab, MvArray<int>(3, 2), kMvLutPrecomputed);
    EXPECT_EQ(NodeValues(lut), std::vector<double>(16, 0.0));
    // 3 is not a valid fill mode. The call must fail before it touches the table, which keeps its
    // 2 x 2 x 2 = 8 nodes instead of getting 64.
    EXPECT_MV_ERROR(lut.Setup(3, 2, kRgb, kLab, MvArray<int>(3, 4), 3), MvErr::ArgErr);
    EXPECT_EQ(lut.GetCLUT().GetNodeCount(), 8);  // unchanged
    // Ten axes with 9 points make 9^10 = 3486784401 nodes, more than a signed 32-bit integer
    // holds. This too must be refused with the old table intact.
    EXPECT_MV_ERROR(lut.Setup(3, 2, kRgb, kLab, MvArray<int>(10, 9), kMvLutPrecomputed), MvErr::MemFullErr);
    EXPECT_EQ(lut.GetCLUT().GetNodeCount(), 8);
    EXPECT_MV_ERROR(lut.SetTrafo(nullptr, MvArray<int>(3, 2), kMvLutPrecomputed), MvErr::ArgErr);
    MvVector out;
    EXPECT_MV_ERROR(lut.GetNodeOutput(out, 8), MvErr::IndexError);
    EXPECT_MV_ERROR(lut.GetNodeOutput(out, -1), MvErr::IndexError);
    // The table has two output channels, so a vector with one value is rejected.
    EXPECT_MV_ERROR(lut.SetNodeOutput(0, MakeVector({1.0})), MvErr::IndexError);
    // Lazy and direct tables without a source.
    for (const int mode : {kMvLutLazy, kMvLutDirect}) {
        SCOPED_TRACE(mode);
        // Setup creates the table without a source. Both modes accept that and fail only when a
        // lookup needs a value from the source.
        lut.Setup(3, 2, kRgb, kLab, MvArray<int>(3, 2), mode);
        EXPECT_MV_ERROR(lut.Apply(MakeVector({0.5, 0.5, 0.5})), MvErr::PtrInvalid);
    }
    lut.Setup(3, 2, kRgb, kLab, MvArray<int>(3, 2), kMvLutLazy);
    // A node written by hand counts as computed, so it can be read back although this lazy table
    // has no source.
    lut.SetNodeOutput(7, MakeVector({4.0, 5.0}));
    EXPECT_TRUE(lut.IsNodeComputed(7));
    lut.GetNodeOutput(out, 7);
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{4.0, 5.0}));
    EXPECT_EQ(out.GetColorType(), kLab);
}

TEST_F(MvTrafoLutTrafoTest, SourceErrorsDuringASerialFillPassThrough)
{
    class FailAt : public MvTrafo {
    public:
        int GetSrcDim() const override { return 1; }
        int GetDstDim(int) const override { return 1; }
        bool Prepare(int) override { return true; }
        MvVector Transform(const MvVector& in, MvTrafoInfo**) override
        {
            if (in[0] > 0.6)
                MV_RAISE(FormatErr, "source failure");
            return MakeVector({in[0] + 1.0});
        }
    };
    MvObjectPtr<FailAt> source;
    source.Adopt(new FailAt());
    MvTrafoLutTrafo lut;
    EXPECT_MV_ERROR(lut.SetTrafo(source.Get(), MvArray<int>{5}, kMvLutPrecomputed), MvErr::FormatErr);
    EXPECT_EQ(lut.GetCLUT().GetNodeCount(), 5);
    // The five inputs are 0, 0.25, 0.5, 0.75 and 1. The serial fill goes in node order and stops
    // at 0.75, so three values are stored and the last two stay zero.
    EXPECT_EQ(NodeValues(lut), (std::vector<double>{1.0, 1.25, 1.5, 0.0, 0.0}));
    SetCPUCountOverride(4);
    SetMaxTrafoThreads(3);
    // Here nodes 24 to 39 all fail, as 24 / 39 is about 0.615. With several threads allowed the
    // order is not fixed, so only the error code is checked and not the nodes.
    EXPECT_MV_ERROR(lut.SetTrafo(source.Get(), MvArray<int>{40}, kMvLutPrecomputed), MvErr::FormatErr);
}

namespace {

// Samples of a smooth function of two inputs over [-1, 3] x [0, 2].
void SmoothSamples(MvMatrix& inputs, MvMatrix& targets, int count)
{
    // A new generator per call makes a smaller set the beginning of a larger one: the 60 samples
    // used below equal the first 60 of the 80.
    Points points;
    inputs = MvMatrix(2, count, kRgb);
    targets = MvMatrix(2, count, kLab);
    for (int j = 0; j < count; ++j) {
        MvVector p = points.Next(2);
        // Stretches [0, 1] to [-1, 3], for instance 0.5 to 1, so the samples leave the unit range
        // and the tables need an input range of their own.
        p[0] = -1.0 + 4.0 * p[0];
        p[1] = 2.0 * p[1];
        inputs.SetColumn(j, p);
        targets.SetColumn(j, MakeVector({0.25 * p[0] * p[0] + 0.5 * p[1], std::sin(p[0]) * p[1]}, kLab));
    }
}

// The squared distance is summed over the channels and averaged over the samples, not over single
// values. At least one column is needed, or the division is by zero.
double RmsError(MvTrafoLutTrafo& lut, const MvMatrix& inputs, const MvMatrix& targets)
{
    const MvMatrix out = lut.ApplyMatrix(inputs);
    double sum = 0.0;
    for (int j = 0; j < inputs.GetCols(); ++j)
        sum += out.GetColumn(j).SquaredDistance(targets.GetColumn(j));
    return std::sqrt(sum / inputs.GetCols());
}

// Records the grid sizes it is resampled to.
class RecordingLut : public MvTrafoLutTrafo {
public:
    // Notes the size before handing on to the base class. It sees the steps only because the build
    // calls Regrid as a virtual method. Only the first axis is noted, which suffices for grids of
    // equal sides.
    void Regrid(const MvArray<int>& grid, int flags) override
    {
        mSizes.push_back(grid[0]);
        MvTrafoLutTrafo::Regrid(grid, flags);
    }
    std::vector<int> mSizes;
};

}  // namespace

TEST_F(MvTrafoLutTrafoTest, BuildFromSamplesSamplesTheFilteredInterpolation)
{
    MvMatrix inputs;
    MvMatrix targets;
    SmoothSamples(inputs, targets, 80);
    struct Case {
        int code;
        int points;
    };
    // Requested code and resulting points per axis: 5 is taken as it is, 1 is raised to the
    // minimum of 2, and the negative codes -3 and -4 give 2 and 9.
    const Case cases[] = {{5, 5}, {-3, 2}, {1, 2}, {-4, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MvTrafoLutTrafo lut;
        // The range has to be set before building, since it decides where the grid nodes lie among
        // the samples.
        lut.SetInputRangeFromSamples(inputs);
        lut.BuildFromSamples(inputs, targets, c.code);
        EXPECT_EQ(lut.GetCLUT().GetGridPoints(0), c.points);
        EXPECT_EQ(lut.GetCLUT().GetGridPoints(1), c.points);
        EXPECT_EQ(lut.GetFillMode(), kMvLutPrecomputed);
        EXPECT_EQ(lut.GetTrafo(), nullptr);
        EXPECT_EQ(lut.GetSrcDim(), 2);
        EXPECT_EQ(lut.GetDstDim(0), 2);
        EXPECT_EQ(lut.GetDstColorType(0), kLab);
    }
    MvTrafoLutTrafo fine;
    fine.SetInputRangeFromSamples(inputs);
    fine.BuildFromSamples(inputs, targets, 9);
    EXPECT_LT(RmsError(fine, inputs, targets), 0.1);
    // Sampled on worker threads: the same table bit for bit.
    SetCPUCountOverride(4);
    SetMaxTrafoThreads(3);
    MvTrafoLutTrafo threaded;
    threaded.SetInputRangeFromSamples(inputs);
    threaded.BuildFromSamples(inputs, targets, 9);
    EXPECT_TRUE(SameBits(NodeValues(threaded), NodeValues(fine)));
    MvTrafoLutTrafo empty;
    EXPECT_MV_ERROR(empty.BuildFromSamples(MvMatrix(2, 0), MvMatrix(2, 0), 5), MvErr::DimMismatch);
}

TEST_F(MvTrafoLutTrafoTest, BuildAndRefineGrowsTheGridStepByStep)
{
    MvMatrix inputs;
    MvMatrix targets;
    SmoothSamples(inputs, targets, 60);
    RecordingLut lut;
    MvRecordingProgress progress;
    lut.BuildAndRefine(inputs, targets, 17, 0, &progress);
    // The sizes fit growth by a quarter, rounded down but at least one point, and capped at the
    // target: 8 goes to 10, 10 to 12, 12 to 15, and 15 would go to 18 but stops at 17. The
    // two-point start is missing because it does not pass through Regrid.
    EXPECT_EQ(lut.mSizes, (std::vector<int>{3, 4, 5, 6, 7, 8, 10, 12, 15, 17}));
    EXPECT_EQ(lut.GetCLUT().GetGridPoints(0), 17);
    EXPECT_EQ(lut.GetCLUT().GetGridPoints(1), 17);
    // No input range was set in this test, so the build must have taken it from the samples; each
    // row of inputs holds one axis.
    EXPECT_EQ(ValuesOf(lut.GetInputMin()), ValuesOf(MakeVector({inputs.GetRow(0).Min(), inputs.GetRow(1).Min()})));
    ASSERT_FALSE(progress.mValues.empty());
    EXPECT_EQ(progress.mValues.back(), 1.0);
    // Progress may not run backwards; the small slack allows for rounding where partial steps are
    // added up.
    for (size_t i = 1; i < progress.mValues.size(); ++i)
        EXPECT_GE(progress.mValues[i], progress.mValues[i - 1] - 1e-12);
    // The caller passed 0 as flags, yet both of these must be set afterwards. The mask ignores any
    // other flags.
    EXPECT_EQ(lut.GetAdaptationFlags() & (kMvAdaptWeightedMean | kMvAdaptClip), kMvAdaptWeightedMean | kMvAdaptClip);
    // The refined table fits the samples better than the two-point start.
    MvTrafoLutTrafo start;
    start.SetInputRangeFromSamples(inputs);
    start.BuildFromSamples(inputs, targets, 2);
    EXPECT_LT(RmsError(lut, inputs, targets), RmsError(start, inputs, targets));
}
