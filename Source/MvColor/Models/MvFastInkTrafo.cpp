/*
 * Evaluates a many-ink device model by blending small lookup tables: CMY, CMYK, four inks plus one
 * extra, and the full ink set. Train fits a model for each ink subset it has a use for and passes
 * them to SetModels, which samples them into tables; Apply then weights the tables by how far
 * black and the extra inks are switched on. The grid sizes are shared by these steps and fall back
 * to defaults when the channel count changes, so SetGridSizes has to come before Train or
 * SetModels. FilterPlexary feeds a reduced ink set into a full model.
 */
#include "MvColor/Models/MvFastInkTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MvColor/Models/MvColorInterpolation.h"
#include "MvColor/Models/MvDeviceCubeCorners.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvGridPoints.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvProgress.h"

namespace {

// Samples closer than this are merged before a sub-model is fitted.
constexpr double kMergeDistance = 0.1;
// Full data of at most this many channels get their cube corners and a grid model.
constexpr int kMaxGridChannels = 9;
// The highest ink channel with a five-ink link, plus one.
constexpr int kFiveInkEnd = 10;

MvObjectPtr<MvTrafo> BuildModel(const MvMatrix& s, const MvMatrix& d, int flags, int grid, MvProgress* progress)
{
    MvObjectPtr<MvTrafo> t;
    t.Adopt(NewColorInterpolationTrafo(s, d, flags, grid, progress));
    return t;
}

// Works in place and keeps samples and targets paired, so callers that still need the unmerged
// data pass copies.
void MergeClose(MvMatrix& s, MvMatrix& d)
{
    const int mode = kMvCombineMean;
    MvMathTools::CombineRedundantColumns(s, d, kMergeDistance, &mode);
    s.RemoveDuplicateColumns(d, kMergeDistance);
}

}  // namespace

MvFastInkTrafo::MvFastInkTrafo() = default;

MvFastInkTrafo::~MvFastInkTrafo() = default;

void* MvFastInkTrafo::Cast(const char* className)
{
    if (className && std::strcmp(className, kClassName) == 0)
        return this;
    return MvColorTypeTrafo::Cast(className);
}

int MvFastInkTrafo::GetSrcColorType() const { return mFull ? mFull->GetSrcColorType() : 0; }

int MvFastInkTrafo::GetDstColorType(int srcColorType) const
{
    return mFull ? mFull->GetDstColorType(srcColorType) : 0;
}

void MvFastInkTrafo::SetGridSizes(int channels, int cmy, int cmyk, int five, int full)
{
    mChannels = channels;
    if (channels <= 3)
        cmyk = full = cmy;
    else if (channels == 4)
        full = cmyk;
    // Taken after the replacements above. A code of 0 lets the next smaller ink set cap the grid:
    // counts of 17, 21, 9 and 11 with codes of 0 become 17, 17, 9 and 9. An explicit code is not
    // capped.
    const int codeCMYK = cmyk;
    const int codeFive = five;
    const int codeFull = full;
    mCMYGrid = GetGridPointCount(3, cmy);
    mCMYKGrid = GetGridPointCount(4, cmyk);
    mFiveGrid = GetGridPointCount(5, five);
    mFullGrid = GetGridPointCount(channels, full);
    if (codeCMYK == 0)
        mCMYKGrid = std::min(mCMYKGrid, mCMYGrid);
    if (codeFive == 0)
        mFiveGrid = std::min(mFiveGrid, mCMYKGrid);
    if (codeFull == 0)
        mFullGrid = std::min(mFullGrid, mFiveGrid);
    if (channels <= 2) {
        mCMYGrid = mCMYKGrid = mFiveGrid = 2;
        mFullGrid = std::max(mFullGrid, 2);
    } else if (channels == 3) {
        mCMYKGrid = mFiveGrid = 2;
        mFullGrid = std::max(mFullGrid, mCMYGrid);
    } else if (channels <= 5) {
        // With five channels the full table already covers four inks plus one. At 2 points the
        // five-ink grid is not finer than a full grid of 2 or more, so no separate links are made.
        mFiveGrid = 2;
    }
}

MvObjectPtr<MvTrafoLutTrafo> MvFastInkTrafo::SampleLink(MvTrafo* model, int points) const
{
    MvObjectPtr<MvTrafoLutTrafo> link;
    link.Adopt(new MvTrafoLutTrafo());
    const int type = model->GetSrcColorType();
    const int n = model->GetSrcDim();
    MvVector lo(n, type);
    MvVector hi(n, type);
    for (int i = 0; i < n; ++i) {
        lo[i] = MvColors::GetChannelMin(type, i);
        hi[i] = MvColors::GetChannelMax(type, i);
    }
    // The range is set before sampling, so that the nodes span the source type's channel range.
    link->SetInputRange(lo, hi);
    link->SetTrafo(model, MvArray<int>(n, std::max(points, 2)), kMvLutPrecomputed);
    return link;
}

void MvFastInkTrafo::SetModels(MvTrafo* full, MvTrafo* cmy, MvTrafo* cmyk, MvTrafo* const fiveInk[kMaxFiveInkModels],
    int /*options*/, MvProgress* progress)
{
    mFull = nullptr;
    mCMY = nullptr;
    mCMYK = nullptr;
    mFive.RemoveAll();
    if (!full)
        return;
    const int n = full->GetSrcDim();
    if (n != mChannels)
        SetGridSizes(n, 0, 0, 0, 0);
    // Separate five-ink tables pay off when they are finer than the full table; otherwise Apply
    // looks single extra inks up in the full table.
    const bool fiveLinks = mFullGrid < mFiveGrid;
    // Progress shares: the node counts of the links.
    const double cmyNodes = std::pow(mCMYGrid, 3);
    const double cmykNodes = n > 3 ? std::pow(mCMYKGrid, 4) : 0.0;
    const double fullNodes = std::pow(mFullGrid, n);
    const double fiveNodes = fiveLinks && n > 4 ? (n - 4) * std::pow(mFiveGrid, 5) : 0.0;
    const double total = cmyNodes + cmykNodes + fullNodes + fiveNodes;
    MvSubProgress sub(progress, 0.0, 1.0);
    double done = fullNodes;
    sub.SetRangeEnd(done / total);
    mFull = SampleLink(full, mFullGrid);
    // Supplies the model for a reduced link. Without a given one, FilterPlexary spreads the
    // reduced inks over all n channels and the full model follows. It uses the model passed in,
    // not the sampled mFull, so a finer link does not inherit the coarser table's error. Below
    // four channels the full model serves directly.
    const auto through = [&](MvTrafo* given, int position) {
        if (given || n < 4)
            return MvObjectPtr<MvTrafo>(given ? given : full);
        MvObjectPtr<MvTrafo> chain;
        chain.Adopt(new MvTrafoList(new FilterPlexary(n, position), nullptr, nullptr, nullptr, nullptr, nullptr, true));
        MvCast<MvTrafoList>(chain.Get())->Append(full, false);
        return chain;
    };
    done += cmyNodes;
    sub.SetRangeEnd(done / total);
    mCMY = SampleLink(through(cmy, 0).Get(), mCMYGrid);
    if (n > 3) {
        done += cmykNodes;
        sub.SetRangeEnd(done / total);
        mCMYK = SampleLink(through(cmyk, 3).Get(), mCMYKGrid);
    }
    if (fiveLinks)
        for (int i = 4; i < n; ++i) {
            // Entry i - 4 belongs to ink channel i, here and in mFive. Inks beyond the array get a
            // link derived from the full model.
            MvTrafo* given = fiveInk && i - 4 < kMaxFiveInkModels ? fiveInk[i - 4] : nullptr;
            done += fiveNodes / (n - 4);
            sub.SetRangeEnd(done / total);
            mFive.Append(SampleLink(through(given, i).Get(), mFiveGrid));
        }
    if (progress)
        progress->SetProgress(1.0);
}

void MvFastInkTrafo::Train(const MvMatrix& source, const MvMatrix& target, MvProgress* progress)
{
    const int a = source.GetRows();
    MvMatrix s1 = source;
    MvMatrix d1 = target;
    if (a != mChannels)
        SetGridSizes(a, 0, 0, 0, 0);
    MvSubProgress sub(progress, 0.0, 1.0);
    // The same test as in SetModels, so five-ink models are fitted when links will be made from
    // them.
    const bool fiveFirst = mFullGrid < mFiveGrid;

    MvObjectPtr<MvTrafo> full;
    sub.SetRangeEnd(fiveFirst ? 0.2 : 0.4);
    if (mFullGrid >= 2 && a <= kMaxGridChannels) {
        // Completes s1 and d1 in place, so the reduced models below are fitted with the added
        // corners too. Nine channels mean up to 512 corners, and the number doubles with each
        // further ink.
        CompleteDeviceCubeCorners(s1, d1);
        full = BuildModel(s1, d1, 4, mFullGrid, &sub);
    } else {
        full = BuildModel(s1, d1, 7, 0, &sub);
    }
    MvObjectPtr<MvTrafo> cmy;
    MvObjectPtr<MvTrafo> cmyk;
    if (a >= 4) {
        // Merging and reducing change their arguments, so each model starts from fresh copies of
        // the full set.
        MvMatrix s = s1;
        MvMatrix d = d1;
        MergeClose(s, d);
        ReduceToColorType(s, d, MvColorType::CMY);
        sub.SetRangeEnd(fiveFirst ? 0.25 : 0.6);
        cmy = BuildModel(s, d, 4, mCMYGrid, &sub);
        s = s1;
        d = d1;
        MergeClose(s, d);
        if (a > 4)
            ReduceToColorType(s, d, MvColorType::CMYK);
        sub.SetRangeEnd(fiveFirst ? 0.3 : 0.9);
        cmyk = BuildModel(s, d, 4, mCMYKGrid, &sub);
    }
    MvObjectPtr<MvTrafo> five[kMaxFiveInkModels];
    if (fiveFirst && a > 4)
        for (int i = 4; i < std::min(a, kFiveInkEnd); ++i) {
            // The mask is 1 for the extra inks other than i: with 7 channels and i = 5 it is {0,
            // 0, 0, 0, 1, 0, 1}.
            MvVector mask(a);
            for (int c = 4; c < a; ++c)
                mask[c] = c == i ? 0.0 : 1.0;
            MvMatrix s = s1;
            MvMatrix d = d1;
            SelectByMask(s, d, mask);
            MergeClose(s, d);
            // With 8 channels the four models end at 0.45, 0.6, 0.75 and 0.9, which leaves the
            // last tenth to SetModels.
            sub.SetRangeEnd(0.3 + 0.6 * (i - 3) / (a - 4));
            five[i - 4] = BuildModel(s, d, 4, mFiveGrid, &sub);
        }
    // Plain pointers for the call; the array five keeps the models alive until SetModels has
    // sampled them.
    MvTrafo* fiveModels[kMaxFiveInkModels];
    for (int i = 0; i < kMaxFiveInkModels; ++i)
        fiveModels[i] = five[i].Get();
    sub.SetRangeEnd(1.0);
    SetModels(full.Get(), cmy.Get(), cmyk.Get(), fiveModels, 1, &sub);
}

bool MvFastInkTrafo::Prepare(int srcColorType)
{
    // The links are sampled tables: each is told its input type, and none has anything
    // left to prepare, so a missing or plain link counts as prepared.
    if (mFull)
        mFull->Prepare(srcColorType);
    if (mCMY)
        mCMY->Prepare(MvColorType::CMY);
    if (mCMYK)
        mCMYK->Prepare(MvColorType::CMYK);
    for (int i = 0; i < mFive.GetSize(); ++i)
        mFive[i]->Prepare(MvColors::DeviceColorType(5));
    return true;
}

MvVector MvFastInkTrafo::Apply(const MvVector& x, MvTrafoInfo** /*info*/)
{
    const auto link = [](const MvObjectPtr<MvTrafoLutTrafo>& l) -> MvTrafoLutTrafo& {
        if (!l)
            MV_RAISE(PtrInvalid, "many-ink model without that device link");
        return *l;
    };
    const int n = x.GetDim();
    if (n <= 2)
        return link(mFull).Apply(x);
    if (n == 3)
        return link(mCMY).Apply(x);
    // One grid step in ink percent.
    const double e = 100.0 / (std::max(mFullGrid, mFiveGrid) - 1);
    const double f = 100.0 / (mCMYKGrid - 1);
    // Black fades in over the first step of the CMYK grid. With 11 points f is 10, so 4 percent
    // black mixes 0.6 of the CMY table with 0.4 of the CMYK table read at 10 percent.
    const double k = std::min(x[3] / f, 1.0);
    double wCMYK = k;
    double wCMY = 1.0 - k;
    MvVector v(n);
    for (int i = 4; i < n; ++i) {
        v[i] = std::min(x[i] / e, 1.0);
        wCMY *= 1.0 - v[i];
        wCMYK *= 1.0 - v[i];
    }
    MvVector alone(n);
    double sumAlone = 0.0;
    // Weight of ink j being on while the other extra inks are off. Two inks at half a step get
    // 0.25 each; 0.25 stays with CMY and CMYK together and 0.25 is left for the full table.
    for (int j = 4; j < n; ++j) {
        double l = v[j];
        for (int i = 4; i < n; ++i)
            if (i != j)
                l *= 1.0 - v[i];
        alone[j] = l;
        sumAlone += l;
    }
    const double wFull = 1.0 - wCMY - wCMYK - sumAlone;
    MvTrafoLutTrafo& full = link(mFull);
    MvVector out(full.GetDstDim(n), full.GetDstColorType(x.GetColorType()));
    if (wCMY > 0.0)
        out += wCMY * link(mCMY).Apply(MvVector(3, MvColorType::CMY, x[0], x[1], x[2]));
    if (wCMYK > 0.0)
        out += wCMYK * link(mCMYK).Apply(MvVector(4, MvColorType::CMYK, x[0], x[1], x[2], std::max(x[3], f)));
    if (wFull > 0.0) {
        // Scaled up because the full table carries just part of the weight. With e = 10 and extra
        // inks of 40 and 5 percent, the first has a weight of 0.5 alone and wFull is 0.5. The full
        // table is read at 40 and 10, so the blend contains 40 and 5 again.
        MvVector y = x;
        for (int i = 4; i < n; ++i)
            y[i] *= (1.0 - alone[i]) / wFull;
        out += wFull * full.Apply(y);
    }
    for (int j = 4; j < n; ++j) {
        if (!(alone[j] > 0.0))
            continue;
        if (mFive.GetSize() > 0) {
            if (j - 4 >= mFive.GetSize())
                MV_RAISE(IndexError, "ink channel beyond the five-ink links");
            MvVector y(5, MvColors::DeviceColorType(5));
            for (int i = 0; i < 4; ++i)
                y[i] = x[i];
            // Below one grid step the link is read at the full step e, since the weight already
            // carries the fade-in; using the small amount here would count it twice.
            y[4] = std::max(x[j], e);
            out += alone[j] * link(mFive[j - 4]).Apply(y);
        } else {
            // Without five-ink links the full table stands in, with the other extra inks set to
            // zero.
            MvVector y = x;
            for (int i = 4; i < n; ++i)
                y[i] = i == j ? std::max(x[j], e) : 0.0;
            out += alone[j] * full.Apply(y);
        }
    }
    out.SetColorType(full.GetDstColorType(x.GetColorType()));
    return out;
}

// ---------------------------------------------------------------------------------------
// FilterPlexary

int FilterPlexary::GetSrcDim() const { return mPosition <= 2 ? 3 : (mPosition == 3 ? 4 : 5); }

int FilterPlexary::GetDstDim(int /*srcDim*/) const { return mChannels; }

int FilterPlexary::GetSrcColorType() const { return MvColors::DeviceColorType(GetSrcDim()); }

int FilterPlexary::GetDstColorType(int /*srcColorType*/) const { return MvColors::DeviceColorType(mChannels); }

MvVector FilterPlexary::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    if (in.GetDim() < GetSrcDim() || mChannels < std::min(mPosition + 1, 4) || mChannels < 3)
        MV_RAISE(IndexError, "plexary filter input or position outside the channels");
    // The first inputs keep their channels and the fifth moves to mPosition; the rest stay zero.
    // With 8 channels and position 6, input 4 lands in channel 6 while channels 4, 5 and 7 are
    // empty.
    MvVector out(mChannels, MvColors::DeviceColorType(mChannels));
    for (int i = 0; i < 3; ++i)
        out[i] = in[i];
    if (mPosition >= 3)
        out[3] = in[3];
    if (mPosition >= 4)
        out[mPosition] = in[4];
    return out;
}
