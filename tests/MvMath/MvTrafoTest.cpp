/*
 * Checks how a transform base class, its option slots, its per-sequence state chain and its image
 * traversal behave, and how a holder class forwards to another transform. Small transforms defined
 * here count calls or keep state in the info chain, while the recording transform from the support
 * header logs each direct pixel call. The image tests fill a source buffer, run it through
 * ApplyPixels8 or ApplyPixels16, then compare the destination with a pixel-by-pixel reference and
 * inspect the logged counts and strides. Reference counts and a live-object counter show who owns
 * what.
 */
#include "MvMath/MvTrafo.h"

#include <cstdint>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMathTestSupport.h"
#include "MvSystem/MvSystem.h"
#include "MvTrafoTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');

// Counts Transform calls; the output is the input plus 1 in every channel, typed XYZ.
class CountingTrafo : public MvTrafo {
public:
    // Has to agree with the type set in Transform: for a matrix without columns Transform is not
    // called, and the result type can only come from here.
    int GetDstColorType(int) const override { return kXYZ; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        ++mCalls;
        if (mSleepMs)
            SleepMs(mSleepMs);
        MvVector out = in;
        out += 1.0;
        out.SetColorType(kXYZ);
        // One extra leading value makes the output longer than the input, so two columns of one
        // matrix can yield different dimensions. Reading in[0] needs an input with at least one
        // value.
        if (mGrowOnLarge && in[0] > 100.0)
            out.Insert(0, 0.0);
        return out;
    }
    int mCalls = 0;
    // Milliseconds each call sleeps; 0 skips the sleep. It stretches a matrix run so that timed
    // progress reports become observable.
    int mSleepMs = 0;
    bool mGrowOnLarge = false;
};

// State of one call sequence of a CallCounterTrafo.
class CountInfo : public MvTrafoInfo {
public:
    static constexpr const char* kClassName = "CountInfo";
    explicit CountInfo(const MvTrafo* owner) : mOwner(owner) { ++sLive; }
    ~CountInfo() override { --sLive; }
    // Answers for its own class name and leaves other names to the base, which lets a search
    // through a mixed chain pick out CountInfo nodes with MvCast.
    void* Cast(const char* className) override
    {
        return ClassNameEquals(className, kClassName) ? this : MvTrafoInfo::Cast(className);
    }
    // Identifies the transform the state belongs to. Two transforms of the same class can share
    // one chain, so the class name alone would not tell their nodes apart.
    const MvTrafo* mOwner;
    int mCalls = 0;
    // Number of CountInfo objects alive, raised in the constructor and lowered in the destructor.
    // A value other than 0 after a chain is deleted means a node leaked.
    static inline int sLive = 0;
};

// Answers the number of calls made in the current sequence, kept in the info chain.
class CallCounterTrafo : public MvTrafo {
public:
    MvVector Transform(const MvVector&, MvTrafoInfo** info) override
    {
        // Used when the caller passes no chain address: the count starts at 0 and dies with this
        // call, so the answer is 1. With a chain it goes unused and is destroyed on return,
        // leaving sLive balanced.
        CountInfo temporary(this);
        CountInfo* state = &temporary;
        if (info) {
            state = nullptr;
            // The loop stops at the first node that is a CountInfo and is owned by this transform;
            // nodes of other classes or owners are stepped over.
            for (MvTrafoInfo* i = *info; i && !state; i = i->GetNext())
                if (CountInfo* c = MvCast<CountInfo>(i); c && c->mOwner == this)
                    state = c;
            if (!state) {
                // The first call of a sequence adds its node to the chain, which owns it from then
                // on. The head is assigned back because an empty chain has none before Append
                // returns the new node.
                state = new CountInfo(this);
                *info = Append(*info, state);
            }
        }
        return MvVector(1, 0, double(++state->mCalls));
    }
};

// Fills a vector with repeatable noise: the same seed gives the same data on each run, so a
// failure can be reproduced.
template <class T>
std::vector<T> Pattern(int values, unsigned seed)
{
    std::vector<T> out(static_cast<size_t>(values));
    uint32_t x = seed;
    for (T& v : out) {
        // Unsigned 32-bit arithmetic wraps, which is intended. The low bits of such a generator
        // repeat quickly, so the shift below drops 13 of them before narrowing to T.
        x = x * 1664525u + 1013904223u;
        v = T(x >> 13);
    }
    return out;
}

// The expected destination of an image: channels mapped pixel by pixel, extras untouched.
template <class T>
std::vector<T> Reference(const MvRecordingTrafo& trafo, int pixels, const std::vector<T>& src, int srcExtra,
    std::vector<T> dst, int dstExtra)
{
    // A pixel occupies its channels plus the extras, so with 3 channels and 1 extra, pixel 2
    // starts at index 8. dst is taken by value: the caller's buffer stays as it was, and the
    // extras keep their prefilled value in the returned copy.
    const int s = trafo.GetSrcDim();
    const int d = trafo.GetDstDim(0);
    for (int p = 0; p < pixels; ++p)
        trafo.MapPixel(&src[size_t(p) * size_t(s + srcExtra)], &dst[size_t(p) * size_t(d + dstExtra)]);
    return dst;
}

}  // namespace

TEST(MvTrafo, OptionsStartAtMinusOneAndSetAllOrOne)
{
    MvTrafo t;
    // Valid indices run from 0 to 6; reading outside that range also gives -1 and is not an error.
    for (int i : {-2, -1, 0, 3, 6, 7})
        EXPECT_EQ(t.GetOption(i), -1) << i;
    // Index -1 addresses all seven options at once.
    t.SetOption(-1, 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.GetOption(i), 3);
    EXPECT_EQ(t.GetOption(7), -1);
    // Indices 9 and -2 are ignored. In particular -2 must not act like -1, or the loop below would
    // find 4 in the options.
    t.SetOption(9, 4);
    t.SetOption(-2, 4);
    t.SetOption(2, 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.GetOption(i), i == 2 ? 8 : 3);
}

TEST(MvTrafo, BaseIsIdentityAndPreparedOnlyByOptionFive)
{
    MvTrafo t;
    EXPECT_EQ(t.GetSrcDim(), 0);
    // Without a dimension of its own the base passes the asked dimension through, and likewise the
    // colour type: 5 gives 5, kLab gives kLab.
    EXPECT_EQ(t.GetDstDim(5), 5);
    EXPECT_EQ(t.GetSrcColorType(), 0);
    EXPECT_EQ(t.GetDstColorType(kLab), kLab);
    EXPECT_FALSE(t.Prepare(kLab));
    t.SetOption(5, 1);
    EXPECT_TRUE(t.Prepare(kLab));
    const MvVector in = MakeVector({1.5, -2.0, 3.25}, kLab);
    const MvVector out = t.Apply(in);
    EXPECT_EQ(ValuesOf(out), ValuesOf(in));
    EXPECT_EQ(out.GetColorType(), kLab);
    EXPECT_FALSE(t.SupportsPixels8());
    EXPECT_FALSE(t.SupportsPixels16());
}

TEST(MvTrafo, CastAndClassNames)
{
    MvTrafo t;
    EXPECT_STREQ(t.GetClassName(), "MvTrafo");
    EXPECT_EQ(MvCast<MvTrafo>(&t), &t);
    EXPECT_NE(MvCast<MvObject>(&t), nullptr);
    // The object really is a plain MvTrafo, so a cast to the derived class has to give null rather
    // than a wrong pointer.
    EXPECT_EQ(MvCast<MvUseTrafo>(&t), nullptr);
    MvUseTrafo u;
    EXPECT_STREQ(u.GetClassName(), "MvUseTrafo");
    EXPECT_EQ(MvCast<MvUseTrafo>(&u), &u);
    EXPECT_EQ(MvCast<MvTrafo>(&u), static_cast<MvTrafo*>(&u));
    EXPECT_NE(MvCast<MvObject>(&u), nullptr);
}

TEST(MvTrafo, WriteStoresClassNameUnderType)
{
    MvDataBase db;
    MvTrafo().Write(db);
    EXPECT_EQ(db.GetString("Type", MvString()), MvString("MvTrafo"));
    MvDataBase derived;
    // The recording transform overrides GetClassName but not Write, so the stored name shows that
    // the inherited Write asks the object for its actual class.
    MvRecordingTrafo(3, 3).Write(derived);
    EXPECT_EQ(derived.GetString("Type", MvString()), MvString("MvRecordingTrafo"));
    MvTrafo reader;
    reader.Read(derived);  // the type is not checked
    EXPECT_EQ(derived.GetCount(), 1);
}

TEST(MvTrafo, VectorDataFormsGoThroughApply)
{
    CountingTrafo t;
    const MvRampVector ramp(3, kLab, 1.0, 0.5);
    MvVector out;
    // The casts select the overloads that take the abstract data interfaces. The ramp yields 1,
    // 1.5 and 2, and the transform adds 1 to each.
    t.Apply(static_cast<const MvVectorData&>(ramp), static_cast<MvVectorData&>(out));
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{2.0, 2.5, 3.0}));
    EXPECT_EQ(out.GetColorType(), kXYZ);

    const MvMatrix in = ColumnMatrix({{1, 2}, {3, 4}}, kLab);
    MvMatrix result;
    t.ApplyMatrix(static_cast<const MvMatrixData&>(in), static_cast<MvMatrixData&>(result), nullptr);
    // The expected matrix is typed Lab while the result is XYZ, so equality covers the values only
    // and the type needs the check that follows.
    EXPECT_EQ(result, ColumnMatrix({{2, 3}, {4, 5}}, kLab));
    EXPECT_EQ(result.GetColorType(), kXYZ);
}

TEST(MvTrafo, InfoChainKeepsStatePerSequence)
{
    CallCounterTrafo a;
    CallCounterTrafo b;
    const MvVector in(1, 0, 0.0);
    // Apply(in) starts a chain of its own each time and deletes it.
    EXPECT_EQ(a.Apply(in)[0], 1.0);
    EXPECT_EQ(a.Apply(in)[0], 1.0);
    EXPECT_EQ(CountInfo::sLive, 0);
    // A null chain address means one call with temporary state.
    EXPECT_EQ(a.Apply(in, nullptr)[0], 1.0);

    // One chain shared by two transforms, with calls interleaved a, b, a, a, b. Each counts only
    // its own calls, giving 1, 1, 2, 3, 2, and the chain ends with exactly one node per transform.
    MvTrafoInfo* head = nullptr;
    EXPECT_EQ(a.Apply(in, &head)[0], 1.0);
    EXPECT_EQ(b.Apply(in, &head)[0], 1.0);
    EXPECT_EQ(a.Apply(in, &head)[0], 2.0);
    EXPECT_EQ(a.Apply(in, &head)[0], 3.0);
    EXPECT_EQ(b.Apply(in, &head)[0], 2.0);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->GetNext(), nullptr);
    EXPECT_EQ(head->GetNext()->GetNext(), nullptr);
    EXPECT_EQ(CountInfo::sLive, 2);
    // Deleting the head also deletes the nodes linked behind it, which the live count of 0
    // confirms.
    delete head;
    EXPECT_EQ(CountInfo::sLive, 0);
}

TEST(MvTrafo, AppendLinksAtTheEndOnce)
{
    auto* first = new MvTrafoInfo;
    auto* second = new MvTrafoInfo;
    auto* third = new MvTrafoInfo;
    // Append returns the head of the chain: the new node if there was no chain, otherwise the head
    // passed in.
    EXPECT_EQ(Append(nullptr, first), first);
    EXPECT_EQ(Append(first, second), first);
    EXPECT_EQ(Append(first, third), first);
    EXPECT_EQ(Append(first, second), first);  // already linked: no loop
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(second->GetNext(), third);
    EXPECT_EQ(third->GetNext(), nullptr);
    delete first;

    // A long chain is deleted without deep recursion.
    MvTrafoInfo* head = new MvTrafoInfo;
    // Appending from the last node keeps each step short. Starting from the head would walk the
    // whole chain every time, and the cost would grow with the square of its length.
    MvTrafoInfo* last = head;
    for (int i = 0; i < 200000; ++i) {
        auto* next = new MvTrafoInfo;
        Append(last, next);
        last = next;
    }
    delete head;
}

TEST(MvTrafo, ApplyMatrixReusesEqualNeighbourColumns)
{
    CountingTrafo t;
    const MvMatrix in = ColumnMatrix({{1, 2, 3}, {4, 5, 6}, {4, 5, 6}, {1, 2, 3}}, kLab);
    MvRecordingProgress progress;
    const MvMatrix out = t.ApplyMatrix(in, &progress);
    EXPECT_EQ(t.mCalls, 3);  // column 2 reuses column 1; column 3 equals column 0 only
    EXPECT_EQ(out, ColumnMatrix({{2, 3, 4}, {5, 6, 7}, {5, 6, 7}, {2, 3, 4}}, kLab));
    EXPECT_EQ(out.GetColorType(), kXYZ);
    // The run is far shorter than the 200 ms report interval, so only the closing 1.0 arrives.
    EXPECT_EQ(progress.mValues, std::vector<double>{1.0});
}

TEST(MvTrafo, ApplyMatrixOfNoColumnsIsTypedEmpty)
{
    CountingTrafo t;
    MvRecordingProgress progress;
    // The three rows of the input are not kept: without columns there is no output vector to give
    // a row count, so the result is 0 x 0. Completion is still reported.
    const MvMatrix out = t.ApplyMatrix(MvMatrix(3, 0, kLab), &progress);
    EXPECT_EQ(out.GetRows(), 0);
    EXPECT_EQ(out.GetCols(), 0);
    EXPECT_EQ(out.GetColorType(), kXYZ);
    EXPECT_EQ(t.mCalls, 0);
    EXPECT_EQ(progress.mValues, std::vector<double>{1.0});
}

TEST(MvTrafo, ApplyMatrixFailsWhenTheOutputDimensionChanges)
{
    CountingTrafo t;
    t.mGrowOnLarge = true;
    // The first column gives 2 values. The second starts with 500, above the limit of 100, and
    // gives 3, which does not fit the matrix begun with 2 rows.
    EXPECT_MV_ERROR(t.ApplyMatrix(ColumnMatrix({{1, 2}, {500, 2}}, kLab)), MvErr::IndexError);
}

TEST(MvTrafo, ApplyMatrixReportsAtMostEvery200ms)
{
    CountingTrafo t;
    t.mSleepMs = 40;
    const int n = 16;
    MvMatrix in(1, n);
    // The columns hold 0 to 15 and all differ, so none is reused and each one costs its 40 ms
    // sleep.
    for (int j = 0; j < n; ++j)
        in.GetValueRef(0, j) = j;

    struct TimedProgress : MvProgress {
        void SetProgress(double x) override
        {
            mValues.push_back(x);
            mClocks.push_back(GetClock());
        }
        std::vector<double> mValues;
        std::vector<uint32_t> mClocks;
    } progress;
    const uint32_t start = GetClock();
    t.ApplyMatrix(in, &progress);

    ASSERT_GE(progress.mValues.size(), 2u);  // 600 ms of work: at least one report before the end
    EXPECT_EQ(progress.mValues.back(), 1.0);
    uint32_t previous = start;
    // The last entry, the closing 1.0, is left out because it may follow the previous report at
    // any distance.
    for (size_t i = 0; i + 1 < progress.mValues.size(); ++i) {
        SCOPED_TRACE(i);
        // Reports have the form j / (n - 1), so multiplying by 15 must give a whole column index;
        // a report of 5/15 gives 5.
        const double column = progress.mValues[i] * (n - 1);
        EXPECT_DOUBLE_EQ(column, double(int(column + 0.5)));
        EXPECT_GT(column, 0.0);
        // The unsigned difference stays right even if the clock wraps between two reports. The
        // first interval is measured from just before the call.
        EXPECT_GE(progress.mClocks[i] - previous, 200u);
        previous = progress.mClocks[i];
    }
}

TEST(MvTrafo, DirectPixelOperationsOfTheBaseFail)
{
    MvTrafo t;
    unsigned char b[3] = {};
    unsigned short w[3] = {};
    // A 1 x 1 image is the smallest that reaches the direct operation; an empty one would return
    // before it.
    EXPECT_MV_ERROR(t.ApplyPixels8(1, 1, b, b, 0, 0, nullptr), MvErr::UndefProc);
    EXPECT_MV_ERROR(t.ApplyPixels16(1, 1, w, w, 0, 0, nullptr), MvErr::UndefProc);
    MvUseTrafo empty;
    EXPECT_FALSE(empty.SupportsPixels8());
    EXPECT_MV_ERROR(empty.ApplyPixels8(1, 1, b, b, 0, 0, nullptr), MvErr::UndefProc);
    EXPECT_MV_ERROR(empty.ApplyPixels16(1, 1, w, w, 0, 0, nullptr), MvErr::UndefProc);
}

TEST(MvTrafo, EmptyImagesAndBadArgumentsDoNothingOrFail)
{
    MvRecordingTrafo t(3, 3);
    unsigned short w[3] = {};
    // A width of 0 or a negative height means no pixels. That is accepted silently, and null
    // buffers are then allowed too, whereas the same null with one pixel is an argument error.
    t.ApplyPixels16(0, 5, w, w, 0, 0, nullptr);
    t.ApplyPixels16(5, -1, w, w, 0, 0, nullptr);
    t.ApplyPixels8(0, 5, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_TRUE(t.mCalls.empty());
    EXPECT_MV_ERROR(t.ApplyPixels16(1, 1, nullptr, w, 0, 0, nullptr), MvErr::ArgErr);
    EXPECT_MV_ERROR(t.ApplyPixels16(1, 1, w, w, -1, 0, nullptr), MvErr::ArgErr);
}

TEST(MvTrafo, SmallEightBitImageGoesOutInOneCall)
{
    MvRecordingTrafo t(3, 4);
    const int w = 15, h = 15;
    const auto src = Pattern<unsigned char>(w * h * 4, 7);  // one extra value per pixel
    // The fill value 0xEE makes a write into the two extra values of a pixel show up in the
    // comparison.
    std::vector<unsigned char> dst(size_t(w * h * 6), 0xEE);  // two extra values per pixel
    MvRecordingProgress progress;
    t.ApplyPixels8(w, h, src.data(), dst.data(), 1, 2, &progress);
    ASSERT_EQ(t.mCalls.size(), 1u);
    EXPECT_EQ(t.mCalls[0].count, w * h);
    // Strides count values, not pixels: 3 channels plus 1 extra in the source, 4 plus 2 in the
    // destination. All 225 pixels go out at once, so the progress sink is handed straight to the
    // direct call.
    EXPECT_EQ(t.mCalls[0].srcStrides, (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(t.mCalls[0].dstStrides, (std::vector<int>{6, 6, 6, 6}));
    EXPECT_EQ(t.mCalls[0].progress, &progress);
    EXPECT_EQ(dst, Reference(t, w * h, src, 1, std::vector<unsigned char>(dst.size(), 0xEE), 2));
}

TEST(MvTrafo, UniformImagesGoOutRowByRow)
{
    {
        SCOPED_TRACE("8-bit 40 x 40");
        MvRecordingTrafo t(3, 3);
        std::vector<unsigned char> src(40 * 40 * 3, 9), dst(src.size());
        t.ApplyPixels8(40, 40, src.data(), dst.data(), 0, 0, nullptr);
        ASSERT_EQ(t.mCalls.size(), 40u);
        for (const MvPixelCall& call : t.mCalls) {
            EXPECT_EQ(call.count, 40);
            EXPECT_EQ(call.srcStrides, (std::vector<int>{3, 3, 3}));
            EXPECT_EQ(call.progress, nullptr);
        }
    }
    {
        SCOPED_TRACE("16-bit 15 x 15");
        // The same 15 x 15 size that goes out in one 8-bit call is split into rows for 16-bit
        // data.
        MvRecordingTrafo t(3, 3);
        std::vector<unsigned short> src(15 * 15 * 3, 900), dst(src.size());
        t.ApplyPixels16(15, 15, src.data(), dst.data(), 0, 0, nullptr);
        ASSERT_EQ(t.mCalls.size(), 15u);
        for (const MvPixelCall& call : t.mCalls)
            EXPECT_EQ(call.count, 15);
    }
    {
        SCOPED_TRACE("16-bit 1 x 500");
        // An image one pixel wide is a single run of 500 and not 500 rows of one pixel. As a
        // single call it also receives the progress sink.
        MvRecordingTrafo t(3, 3);
        std::vector<unsigned short> src(500 * 3, 900), dst(src.size());
        MvRecordingProgress progress;
        t.ApplyPixels16(1, 500, src.data(), dst.data(), 0, 0, &progress);
        ASSERT_EQ(t.mCalls.size(), 1u);
        EXPECT_EQ(t.mCalls[0].count, 500);
        EXPECT_EQ(t.mCalls[0].progress, &progress);
    }
}

TEST(MvTrafo, VerticallyFlatImagesGoOutColumnByColumn)
{
    // Every column holds one colour, neighbouring columns differ.
    MvRecordingTrafo t(3, 2);
    const int w = 40, h = 30;
    std::vector<unsigned char> src(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                src[size_t((y * w + x) * 3 + c)] = (unsigned char)(x * 5 + c);
    std::vector<unsigned char> dst(size_t(w * h * 2));
    t.ApplyPixels8(w, h, src.data(), dst.data(), 0, 0, nullptr);
    ASSERT_EQ(t.mCalls.size(), size_t(w));
    for (const MvPixelCall& call : t.mCalls) {
        EXPECT_EQ(call.count, h);
        // Stepping down a column skips a whole row of values: 40 * 3 = 120 in the source and 40 *
        // 2 = 80 in the destination.
        EXPECT_EQ(call.srcStrides, (std::vector<int>{w * 3, w * 3, w * 3}));
        EXPECT_EQ(call.dstStrides, (std::vector<int>{w * 2, w * 2}));
    }
    EXPECT_EQ(dst, Reference(t, w * h, src, 0, std::vector<unsigned char>(dst.size()), 0));
}

TEST(MvTrafo, TraversalsGiveThePixelByPixelResultInEveryDirection)
{
    struct Case {
        const char* name;
        int width, height, srcExtra, dstExtra;
        bool blocks;  // flat blocks that alternate between horizontal and vertical runs
    };
    const Case cases[] = {
        {"noise", 57, 43, 1, 0, false},
        {"blocks", 120, 90, 0, 1, true},
        {"tall", 25, 300, 2, 2, true},
        {"one row", 333, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvRecordingTrafo t(3, 4, 2);
        const int s = 3 + c.srcExtra, d = 4 + c.dstExtra;
        auto src8 = Pattern<unsigned char>(c.width * c.height * s, 11);
        auto src16 = Pattern<unsigned short>(c.width * c.height * s, 12);
        // Only the three channels are overwritten; the extras keep their noise, so using one as a
        // channel would change the result. Large keys wrap when narrowed, but neighbouring keys
        // still give different colours.
        if (c.blocks)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    for (int ch = 0; ch < 3; ++ch) {
                        // Vertical stripes in the left half, horizontal ones in the right.
                        const int key = x < c.width / 2 ? x : y;
                        src8[size_t((y * c.width + x) * s + ch)] = (unsigned char)(key * 7 + ch);
                        src16[size_t((y * c.width + x) * s + ch)] = (unsigned short)(key * 701 + ch);
                    }
        std::vector<unsigned char> dst8(size_t(c.width * c.height * d), 0xAB);
        std::vector<unsigned short> dst16(size_t(c.width * c.height * d), 0xABCD);
        // The references are built before the transform runs, while dst8 and dst16 still hold only
        // their fill values, so the extras are expected to keep them.
        const auto want8 = Reference(t, c.width * c.height, src8, c.srcExtra, dst8, c.dstExtra);
        const auto want16 = Reference(t, c.width * c.height, src16, c.srcExtra, dst16, c.dstExtra);
        t.ApplyPixels8(c.width, c.height, src8.data(), dst8.data(), c.srcExtra, c.dstExtra, nullptr);
        if (c.blocks) {
            // Columns through the left half, then rows through the right.
            bool columns = false, rows = false;
            // A source stride of one pixel marks a row run, a larger one a column run. This has to
            // be checked before ApplyPixels16 adds its own calls to the same log.
            for (const MvPixelCall& call : t.mCalls)
                (call.srcStrides[0] == s ? rows : columns) = true;
            EXPECT_TRUE(columns && rows);
        }
        t.ApplyPixels16(c.width, c.height, src16.data(), dst16.data(), c.srcExtra, c.dstExtra, nullptr);
        EXPECT_EQ(dst8, want8);
        EXPECT_EQ(dst16, want16);
    }
}

TEST(MvTrafo, TraversalReportsProgressEvery65535Pixels)
{
    MvRecordingTrafo t(3, 3);
    const int w = 300, h = 300;
    std::vector<unsigned short> src(size_t(w * h * 3), 5), dst(src.size());
    MvRecordingProgress progress;
    t.ApplyPixels16(w, h, src.data(), dst.data(), 0, 0, &progress);
    // Uniform: rows of 300; the first report mark after 0 is reached after 219 rows.
    EXPECT_EQ(progress.mValues, (std::vector<double>{0.0, 65700.0 / 90000.0}));
    for (const MvPixelCall& call : t.mCalls)
        EXPECT_EQ(call.progress, nullptr);
}

TEST(MvUseTrafo, ForwardsToTheHeldTransform)
{
    auto* held = new MvRecordingTrafo(3, 2);
    held->SetOption(5, 1);
    // With true the holder takes over the reference from new: the count stays 1, and held must not
    // be released here or used after use is gone. The constructor leaves the options alone, so
    // option 5 is still 1 below.
    MvUseTrafo use(held, true);
    EXPECT_EQ(use.GetTrafo(), held);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(use.GetSrcDim(), 3);
    EXPECT_EQ(use.GetDstDim(7), 2);
    EXPECT_TRUE(use.SupportsPixels8());
    EXPECT_TRUE(use.SupportsPixels16());
    EXPECT_EQ(use.GetOption(5), 1);
    use.SetOption(2, 6);
    EXPECT_EQ(held->GetOption(2), 6);

    const MvVector out = use.Apply(MakeVector({1, 2, 3}, kLab));
    EXPECT_EQ(held->mTransformCalls, 1);
    EXPECT_EQ(out.GetDim(), 2);

    std::vector<unsigned char> src(4 * 3, 1), dst(4 * 2);
    use.ApplyPixels8(2, 2, src.data(), dst.data(), 0, 0, nullptr);
    EXPECT_EQ(held->mCalls.size(), 1u);

    MvDataBase db;
    use.Write(db);  // not forwarded
    EXPECT_EQ(db.GetString("Type", MvString()), MvString("MvUseTrafo"));
}

TEST(MvUseTrafo, WithoutTransformBehavesAsBase)
{
    MvUseTrafo use;
    EXPECT_EQ(use.GetTrafo(), nullptr);
    EXPECT_EQ(use.GetDstDim(4), 4);
    EXPECT_EQ(use.GetDstColorType(kLab), kLab);
    EXPECT_FALSE(use.Prepare(0));
    // With nothing held, options are stored in the holder itself, and its own option 5 decides
    // what Prepare answers.
    use.SetOption(5, 1);
    EXPECT_EQ(use.GetOption(5), 1);
    EXPECT_TRUE(use.Prepare(0));
    const MvVector in = MakeVector({4, 5}, kLab);
    EXPECT_EQ(ValuesOf(use.Apply(in)), ValuesOf(in));
}

TEST(MvUseTrafo, SetTrafoCountsReferencesAndResetsOptions)
{
    auto* t = new MvTrafo;
    t->SetOption(-1, 4);
    MvUseTrafo use;
    // With false the holder adds a reference of its own, so the count becomes 2 and the test still
    // has to release t. Setting a transform also puts its seven options back from 4 to -1.
    use.SetTrafo(t, false);
    EXPECT_EQ(t->GetRefCount(), 2);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t->GetOption(i), -1);

    // Setting the held transform again must neither add a reference nor drop the only one the
    // holder has.
    use.SetTrafo(t, false);  // the held one again
    EXPECT_EQ(t->GetRefCount(), 2);

    auto* other = new MvTrafo;
    use.SetTrafo(other, true);
    EXPECT_EQ(t->GetRefCount(), 1);
    EXPECT_EQ(other->GetRefCount(), 1);

    // other was adopted, so the holder had its only reference; letting go destroys it and the
    // pointer must not be used afterwards.
    use.SetTrafo(nullptr, false);
    EXPECT_EQ(use.GetTrafo(), nullptr);
    use.SetOption(3, 9);
    use.SetTrafo(nullptr, false);  // none held: its own options are reset
    EXPECT_EQ(use.GetOption(3), -1);

    auto* kept = new MvTrafo;
    {
        MvUseTrafo holder(kept, false);
        EXPECT_EQ(kept->GetRefCount(), 2);
    }
    // The holder's destructor gives back just the reference it added; the one from new is released
    // by the test.
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release();
    t->Release();
}
