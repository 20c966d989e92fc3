/*
 * Checks a list that runs transforms one after another, the output of one entry being the input of
 * the next. Reference counts are followed while lists are built, changed and flattened. Stage
 * entries record what the list hands on to them, and Chain compares the pixel paths of the list
 * with a separate calculation pixel by pixel. Chain keeps plain pointers to entries that its list
 * owns, so their records can be read while the list holds them.
 */
#include "MvMath/MvTrafoList.h"

#include <cstdint>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvMatrixTrafo.h"
#include "MvMathTestSupport.h"
#include "MvTrafoTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// Fixed dimensions and colour types, an option 5 of choice; records Prepare arguments.
class Stage : public MvTrafo {
public:
    Stage(int srcDim, int dstDim, int dstType = 0, bool ready = true) :
        mSrcDim(srcDim), mDstDim(dstDim), mDstType(dstType), mReady(ready)
    {
    }
    int GetSrcDim() const override { return mSrcDim; }
    int GetDstDim(int) const override { return mDstDim; }
    int GetSrcColorType() const override { return mSrcDim * 100; }
    // Without a fixed type a stage adds one, so the resulting colour type shows how many stages it
    // passed: 5 becomes 7 after two.
    int GetDstColorType(int type) const override { return mDstType ? mDstType : type + 1; }
    bool Prepare(int type) override
    {
        // Recorded before the answer, so a stage that is not ready still shows that it was asked.
        mPrepared.push_back(type);
        return mReady;
    }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override
    {
        mInfo = info;
        MvVector out(mDstDim, GetDstColorType(in.GetColorType()));
        // Input channels are used again in turn when the output has more: (1) becomes (3, 3) for
        // two outputs. An empty input gives zeros, which also avoids a modulo by zero.
        for (int i = 0; i < mDstDim; ++i)
            out[i] = in.GetDim() ? in[i % in.GetDim()] * 2.0 + 1.0 : 0.0;
        return out;
    }
    int mSrcDim, mDstDim, mDstType;
    bool mReady;
    std::vector<int> mPrepared;
    MvTrafoInfo** mInfo = nullptr;
};

template <class T>
std::vector<T> Pattern(size_t values, unsigned seed)
{
    std::vector<T> out(values);
    uint32_t x = seed;
    for (T& v : out) {
        // Equal seeds give equal values. The shift drops the low bits, which repeat soon in this
        // kind of generator, and the conversion keeps the lowest bits of the rest.
        x = x * 1664525u + 1013904223u;
        v = T(x >> 11);
    }
    return out;
}

// Entries of the chain 3 -> 5 -> 2 -> 4, each mixing neighbouring channels in place.
struct Chain {
    Chain(std::vector<int> dims)
    {
        // n dimensions make n - 1 entries: {3, 5, 2, 4} gives 3 to 5, 5 to 2 and 2 to 4. Passing
        // true hands the reference to the list, so entries must not be released here.
        for (size_t k = 0; k + 1 < dims.size(); ++k) {
            auto* t = new MvRecordingTrafo(dims[k], dims[k + 1], int(k) + 1);
            entries.push_back(t);
            list.Append(t, true);
        }
    }
    // The chain applied pixel by pixel through each entry's own mapping.
    template <class T>
    std::vector<T> Expected(const std::vector<T>& src, int pixels) const
    {
        const int s = entries.front()->GetSrcDim();
        const int d = entries.back()->GetDstDim(0);
        std::vector<T> out(size_t(pixels) * size_t(d));
        for (int p = 0; p < pixels; ++p) {
            // Each step writes to a fresh buffer, so an entry reads its whole input before
            // anything replaces it, and the channel count may change from step to step.
            std::vector<T> v(src.begin() + p * s, src.begin() + (p + 1) * s);
            for (const MvRecordingTrafo* t : entries) {
                std::vector<T> next(size_t(t->GetDstDim(0)));
                t->MapPixel(v.data(), next.data());
                v = next;
            }
            std::copy(v.begin(), v.end(), out.begin() + p * d);
        }
        return out;
    }
    // Runs the list's direct 16-bit path over pixels interleaved pixels.
    std::vector<unsigned short> Direct16(const std::vector<unsigned short>& src, int pixels, MvProgress* progress)
    {
        const int s = list.GetSrcDim();
        const int d = list.GetDstDim(0);
        // The fill makes samples that the list fails to write stand out in the comparison.
        std::vector<unsigned short> dst(size_t(pixels) * size_t(d), 0xBEEF);
        std::vector<const unsigned short*> in;
        std::vector<unsigned short*> out;
        // Channel c of pixel p lies at sample c + p * s, hence one pointer per channel and the
        // same stride s for all of them.
        for (int c = 0; c < s; ++c)
            in.push_back(src.data() + c);
        for (int c = 0; c < d; ++c)
            out.push_back(dst.data() + c);
        const std::vector<int> inStrides(size_t(s), s), outStrides(size_t(d), d);
        list.ApplyPixels16Direct(pixels, in.data(), out.data(), inStrides.data(), outStrides.data(), progress);
        return dst;
    }
    std::vector<MvRecordingTrafo*> entries;
    MvTrafoList list;
};

}  // namespace

TEST(MvTrafoList, ConstructionSkipsNullsAndCountsReferences)
{
    auto* a = new MvTrafo;
    auto* b = new MvTrafo;
    {
        MvTrafoList list(a, nullptr, b);
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetTrafo(0), a);
        EXPECT_EQ(list.GetTrafo(1), b);
        EXPECT_EQ(list.GetFirst(), a);
        EXPECT_EQ(list.GetLast(), b);
        // One reference comes from new and one from the list, which drops its own at the end of
        // the block.
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_MV_ERROR(list.GetTrafo(2), MvErr::IndexError);
        EXPECT_MV_ERROR(list.GetTrafo(-1), MvErr::IndexError);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    {
        // Here true hands over the references from new. The two AddRef calls have to come before
        // the block ends, or the list would drop the last references and the later Release calls
        // would reach freed objects.
        MvTrafoList adopted(nullptr, nullptr, a, nullptr, nullptr, b, true);
        EXPECT_EQ(adopted.GetCount(), 2);
        a->AddRef();
        b->AddRef();
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
    b->Release();
}

TEST(MvTrafoList, AppendPrependAndRemove)
{
    MvTrafoList list;
    auto* a = new MvTrafo;
    auto* b = new MvTrafo;
    list.Append(nullptr, false);
    list.Prepend(nullptr, true);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_MV_ERROR(list.GetFirst(), MvErr::IndexError);
    EXPECT_MV_ERROR(list.GetLast(), MvErr::IndexError);
    EXPECT_MV_ERROR(list.RemoveFirst(), MvErr::IndexError);
    EXPECT_MV_ERROR(list.RemoveLast(), MvErr::IndexError);

    list.Append(a, false);
    list.Prepend(b, false);
    list.Append(b, false);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFirst(), b);
    EXPECT_EQ(list.GetTrafo(1), a);
    // The list is now b, a, b: each occurrence holds a reference of its own, which with the test's
    // own makes three. Removing the first and the last b brings it back to one.
    EXPECT_EQ(b->GetRefCount(), 3);
    list.RemoveFirst();
    EXPECT_EQ(list.GetFirst(), a);
    EXPECT_EQ(b->GetRefCount(), 2);
    list.RemoveLast();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    list.RemoveLast();
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
    b->Release();
}

TEST(MvTrafoList, AppendListFlattensNestedLists)
{
    auto* a = new MvTrafo;
    auto* b = new MvTrafo;
    auto* c = new MvTrafo;
    auto* innermost = new MvTrafoList(c);
    auto* inner = new MvTrafoList(b, innermost);
    // The enclosing list holds its own reference, so the test can give up its own and the nested
    // lists live as long as outer needs them.
    innermost->Release();
    MvTrafoList outer(a, inner);
    inner->Release();

    MvTrafoList flat;
    // Lists within lists are opened at every depth, so a, b and c end up side by side while outer
    // keeps its two entries.
    flat.AppendList(outer, true);
    ASSERT_EQ(flat.GetCount(), 3);
    EXPECT_EQ(flat.GetTrafo(0), a);
    EXPECT_EQ(flat.GetTrafo(1), b);
    EXPECT_EQ(flat.GetTrafo(2), c);
    EXPECT_EQ(outer.GetCount(), 2);

    MvTrafoList nested;
    nested.AppendList(outer, false);
    ASSERT_EQ(nested.GetCount(), 2);
    EXPECT_EQ(nested.GetTrafo(1), inner);
    // Kept as a single entry, the inner list is shared: outer and nested hold one reference each.
    EXPECT_EQ(inner->GetRefCount(), 2);

    // The list grows while it is being read, so a loop that followed the growing count would not
    // end. Three entries become six.
    flat.AppendList(flat, true);  // itself: its entries once more
    EXPECT_EQ(flat.GetCount(), 6);
    EXPECT_EQ(flat.GetTrafo(5), c);
    a->Release();
    b->Release();
    c->Release();
}

TEST(MvTrafoList, QueriesPassThroughTheChain)
{
    MvTrafoList empty;
    // An empty list acts as the identity: it hands dimension and colour type back unchanged and is
    // always ready.
    EXPECT_EQ(empty.GetSrcDim(), 0);
    EXPECT_EQ(empty.GetDstDim(3), 3);
    EXPECT_EQ(empty.GetSrcColorType(), 0);
    EXPECT_EQ(empty.GetDstColorType(kLab), kLab);
    EXPECT_TRUE(empty.Prepare(kLab));
    EXPECT_TRUE(empty.SupportsPixels8());
    EXPECT_TRUE(empty.SupportsPixels16());

    auto* first = new Stage(3, 4);
    auto* second = new Stage(4, 1, kLab, false);
    auto* third = new Stage(1, 1);
    MvTrafoList list(first, second, third, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(list.GetSrcDim(), 3);
    EXPECT_EQ(list.GetDstDim(3), 1);
    EXPECT_EQ(list.GetSrcColorType(), 300);
    // Type 7 becomes 8 after the first stage, the second sets its fixed kLab, and the third adds
    // one. The types given to Prepare below are those that enter each stage.
    EXPECT_EQ(list.GetDstColorType(7), kLab + 1);
    EXPECT_FALSE(list.Prepare(7));
    EXPECT_EQ(first->mPrepared, std::vector<int>{7});
    EXPECT_EQ(second->mPrepared, std::vector<int>{8});
    EXPECT_EQ(third->mPrepared, std::vector<int>{kLab});  // prepared after the failure
    EXPECT_FALSE(list.SupportsPixels8());

    MvTrafoList pixels(new MvRecordingTrafo(3, 3), new MvRecordingTrafo(3, 3), nullptr, nullptr, nullptr, nullptr,
        true);
    EXPECT_TRUE(pixels.SupportsPixels16());
    MvMatrixTrafo matrix;
    pixels.Append(&matrix, false);
    EXPECT_FALSE(pixels.SupportsPixels16());
    // The matrix lives on the stack and is destroyed before the list, so it has to leave the list
    // first, or the list would release a dead object.
    pixels.RemoveLast();
}

TEST(MvTrafoList, ApplyRunsEveryEntryWithTheSameInfo)
{
    auto* first = new Stage(1, 2);
    auto* second = new Stage(2, 3);
    MvTrafoList list(first, second, nullptr, nullptr, nullptr, nullptr, true);
    MvTrafoInfo* head = nullptr;
    const MvVector out = list.Apply(MakeVector({1}, 5), &head);
    // The value 1 becomes 3 in both channels after the first stage and 2 * 3 + 1 = 7 after the
    // second, while the colour type goes from 5 through 6 to 7.
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(out.GetColorType(), 7);
    EXPECT_EQ(first->mInfo, &head);
    EXPECT_EQ(second->mInfo, &head);
    EXPECT_EQ(first->mPrepared, std::vector<int>{5});
    EXPECT_EQ(second->mPrepared, std::vector<int>{6});

    MvMatrix columns(1, 2, kLab);
    columns.GetValueRef(0, 1) = 1.0;
    const MvMatrix mapped = list.ApplyMatrix(columns);
    EXPECT_EQ(mapped.GetRows(), 3);
    // Column 0 holds 0, which goes through 1 to 3; column 1 holds 1, which goes through 3 to 7.
    EXPECT_EQ(mapped(2, 0), 3.0);
    EXPECT_EQ(mapped(2, 1), 7.0);

    MvTrafoList empty;
    const MvVector in = MakeVector({1, 2}, kLab);
    EXPECT_EQ(ValuesOf(empty.Apply(in)), ValuesOf(in));
    EXPECT_EQ(empty.ApplyMatrix(columns), columns);
    EXPECT_EQ(empty.ApplyMatrix(columns).GetColorType(), kLab);
}

TEST(MvTrafoList, OptionsAggregateTheFirstValueOtherThanOne)
{
    auto* a = new MvTrafo;
    auto* b = new MvTrafo;
    auto* c = new MvTrafo;
    a->SetOption(-1, 1);
    b->SetOption(-1, 1);
    c->SetOption(-1, 1);
    b->SetOption(5, 0);
    c->SetOption(3, 7);
    b->SetOption(2, 9);
    MvTrafoList list(a, b, c, nullptr, nullptr, nullptr, true);
    // The qualified call reads the list's stored value without asking the entries. It has to come
    // before the plain GetOption, which stores the combined value.
    EXPECT_EQ(list.MvTrafo::GetOption(5), -1);
    // The entries hold 1, 0 and 1, so the 0 of b is the first value other than one. For option 3
    // it is the 7 of the last entry.
    EXPECT_EQ(list.GetOption(5), 0);
    EXPECT_EQ(list.MvTrafo::GetOption(5), 0);  // stored as the list's own
    EXPECT_EQ(list.GetOption(3), 7);
    EXPECT_EQ(list.GetOption(1), 1);
    EXPECT_EQ(list.GetOption(4), 1);
    // The entry b holds 9 for this option, yet the list reports its own value.
    EXPECT_EQ(list.GetOption(2), -1);  // not aggregated
    EXPECT_EQ(list.GetOption(7), -1);
    EXPECT_FALSE(list.Prepare(0));      // the base Prepare of each entry asks option 5

    MvTrafoList empty;
    EXPECT_EQ(empty.GetOption(5), 1);
}

TEST(MvTrafoList, ShortAndImagePathsAgree)
{
    Chain chain({3, 5, 2, 4});
    const auto src = Pattern<unsigned short>(10 * 3, 3);
    const auto expected = chain.Expected(src, 10);

    // Ten pixels: each entry once, through images of 5 (A) and 2 (B) channels.
    const auto ten = chain.Direct16(src, 10, nullptr);
    EXPECT_EQ(ten, expected);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(chain.entries[k]->mCalls.size(), 1u);
        const MvPixelCall& call = chain.entries[k]->mCalls[0];
        EXPECT_EQ(call.count, 10);
        EXPECT_EQ(call.progress, nullptr);
        // The intermediate images are packed, so each stride equals the channel count on that
        // side: 3 to 5, 5 to 2 and 2 to 4.
        EXPECT_EQ(call.srcStrides, std::vector<int>(size_t(chain.entries[k]->GetSrcDim()), k == 0 ? 3 : k == 1 ? 5 : 2));
        EXPECT_EQ(call.dstStrides, std::vector<int>(size_t(chain.entries[k]->GetDstDim(0)), k == 0 ? 5 : k == 1 ? 2 : 4));
    }

    // Nine pixels go one by one; the entries mix channels in place, so one shared work
    // pixel would corrupt them.
    const auto nine = chain.Direct16(std::vector<unsigned short>(src.begin(), src.begin() + 27), 9, nullptr);
    EXPECT_EQ(nine, std::vector<unsigned short>(expected.begin(), expected.begin() + 36));
    // One call from the run of ten pixels and nine from the run of nine.
    EXPECT_EQ(chain.entries[0]->mCalls.size(), 10u);

    // The vector path computes the same values.
    for (int p = 0; p < 10; ++p) {
        // The temporary vector of doubles lives until the end of the full expression, so its data
        // stays valid during Apply.
        const MvVector out = chain.list.Apply(MvVector(3, 0, std::vector<double>(src.begin() + 3 * p, src.begin() + 3 * p + 3).data()));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out[c], expected[size_t(4 * p + c)]);
    }
}

TEST(MvTrafoList, LongAndWideChains)
{
    struct Case {
        const char* name;
        std::vector<int> dims;
    };
    const Case cases[] = {
        {"five entries", {3, 6, 1, 4, 2, 3}},
        {"two entries", {4, 1, 3}},
        {"wider than the stack work pixel", {3, 70, 2, 80, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes lie on both sides of the change at ten pixels, with 9 and 10 right at it.
        for (int pixels : {1, 5, 9, 10, 33}) {
            SCOPED_TRACE(pixels);
            Chain chain(c.dims);
            const auto src = Pattern<unsigned short>(size_t(pixels) * size_t(c.dims.front()), unsigned(pixels));
            EXPECT_EQ(chain.Direct16(src, pixels, nullptr), chain.Expected(src, pixels));
        }
    }
}

TEST(MvTrafoList, ProgressOnlyForASingleEntry)
{
    MvRecordingProgress progress;
    Chain one({3, 3});
    one.Direct16(Pattern<unsigned short>(30, 1), 10, &progress);
    // The at call throws if the entry recorded nothing, where plain indexing would be undefined.
    EXPECT_EQ(one.entries[0]->mCalls.at(0).progress, &progress);
    EXPECT_EQ(one.entries[0]->mCalls.at(0).srcStrides, (std::vector<int>{3, 3, 3}));

    Chain two({3, 3, 3});
    two.Direct16(Pattern<unsigned short>(30, 1), 10, &progress);
    // Five pixels take the path pixel by pixel and the ten above the path through images, so both
    // are checked for a null progress.
    two.Direct16(Pattern<unsigned short>(15, 1), 5, &progress);
    for (const MvRecordingTrafo* t : two.entries)
        for (const MvPixelCall& call : t->mCalls)
            EXPECT_EQ(call.progress, nullptr);
}

TEST(MvTrafoList, EmptyListLeavesTheDestination)
{
    MvTrafoList empty;
    unsigned short value = 77;
    unsigned short* out = &value;
    const unsigned short* in = &value;
    const int stride = 1;
    empty.ApplyPixels16Direct(1, &in, &out, &stride, &stride, nullptr);
    EXPECT_EQ(value, 77);
}

TEST(MvTrafoList, ImagesThroughTheTraversal)
{
    Chain chain({3, 5, 2, 3});
    const int w = 64, h = 48;
    auto src8 = Pattern<unsigned char>(size_t(w * h * 4), 5);  // one extra value per pixel
    // The upper 24 rows repeat the samples 1, 2, 3, 4 and the lower 24 keep the pattern, so equal
    // neighbours and varying pixels are both covered.
    for (int y = 0; y < h / 2; ++y)                           // a flat band on top
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                src8[size_t((y * w + x) * 4 + c)] = (unsigned char)(c + 1);
    std::vector<unsigned char> dst8(size_t(w * h * 3));
    chain.list.ApplyPixels8(w, h, src8.data(), dst8.data(), 1, 0, nullptr);

    // Expected takes three samples per pixel, so the extra fourth one is dropped first: pixel p
    // comes from samples 4p to 4p + 2.
    std::vector<unsigned char> packed;
    for (int p = 0; p < w * h; ++p)
        packed.insert(packed.end(), src8.begin() + p * 4, src8.begin() + p * 4 + 3);
    EXPECT_EQ(dst8, chain.Expected(packed, w * h));
}
