#include "MvColor/ICC/MvLinkGenericTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Models/MvRGBXYZTrafo.h"
#include "MvColor/ICC/MvICCTrafo.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvGridPoints.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvLutTrafo.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "MvMath/MvVectorLinearization.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvGlobalSettings.h"
#include "Mvio/MvFile.h"
#include "Mvio/MvFileSpec.h"
#include "Mvio/MvStream.h"
#include "MvTools/MvProgress.h"

namespace {

constexpr char kLinkBegin[4] = {'B', 'E', 'G', 'T'};
constexpr char kLinkEnd[4] = {'E', 'E', 'G', 'T'};

// The D50 white lands at this fraction of the XYZ range (0..200) after the shaping
// gammas, so the grid is finer below the white than above it.
constexpr double kXYZWhiteTarget = 0.875;

// The entries of a transform: a list's entries at every depth, any other transform alone.
void Flatten(MvTrafo* t, MvTrafoList& into)
{
    if (auto* list = MvCast<MvTrafoList>(t))
        into.AppendList(*list, true);
    else if (t)
        into.Append(t, false);
}

void CheckArrays(const void* in, const void* out)
{
    if (!in || !out)
        MV_RAISE(ArgErr, nullptr);
}

void ReadMagic(MvStream& stream, const char (&magic)[4])
{
    char got[4] = {};
    int64_t n = 0;
    stream.Read(got, 4, &n);
    if (n != 4 || std::memcmp(got, magic, 4) != 0)
        MV_RAISE(FormatErr, nullptr);
}

MvVector Typed(const MvVector& v, int type)
{
    MvVector out = v;
    out.SetColorType(type);
    return out;
}

bool SameValues(const MvVector& a, const MvVector& b)
{
    if (a.GetDim() != b.GetDim())
        return false;
    for (int i = 0; i < a.GetDim(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Separability, grids and the split of a chain

bool IsChannelSeparable(MvTrafo* trafo, double tolerance, int gridCode)
{
    if (!trafo)
        return true;
    const int n = trafo->GetSrcDim();
    const int type = trafo->GetSrcColorType();
    if (n <= 0 || trafo->GetDstDim(n) != n || trafo->GetDstColorType(type) != type)
        return false;
    const int points = std::max(2, GetGridPointCount(n, gridCode));
    const MvVector lo = type ? MvColors::GetMinVector(type) : MvVector(n);
    MvVector hi = type ? MvColors::GetMaxVector(type) : MvVector(n);
    if (!type)
        hi += 1.0;
    if (lo.GetDim() != n || hi.GetDim() != n)
        return false;
    auto at = [&](int c, int i) { return lo[c] + (hi[c] - lo[c]) * i / (points - 1); };
    // The curve of each channel along its axis, the other inputs at their minimum.
    std::vector<double> curves(size_t(n) * points);
    MvVector x(n, type);
    for (int c = 0; c < n; ++c)
        for (int i = 0; i < points; ++i) {
            for (int k = 0; k < n; ++k)
                x[k] = k == c ? at(c, i) : lo[k];
            curves[size_t(c) * points + i] = trafo->Apply(x)[c];
        }
    // Every node of the grid must give the axis curves.
    int64_t nodes = 1;
    for (int c = 0; c < n; ++c)
        nodes *= points;
    std::vector<int> index(size_t(n), 0);
    for (int64_t node = 0; node < nodes; ++node) {
        int64_t rest = node;
        for (int c = n - 1; c >= 0; --c) {
            index[size_t(c)] = int(rest % points);
            rest /= points;
            x[c] = at(c, index[size_t(c)]);
        }
        const MvVector y = trafo->Apply(x);
        for (int c = 0; c < n; ++c)
            if (!(std::fabs(y[c] - curves[size_t(c) * points + index[size_t(c)]]) <= tolerance))
                return false;
    }
    return true;
}

bool IsSeparable(MvTrafo* trafo, double tolerance, int gridCode)
{
    if (!trafo)
        return true;
    const int known = trafo->GetOption(1);
    if (known == 0 || known == 1)
        return known == 1;
    return IsChannelSeparable(trafo, tolerance, gridCode);
}

int GetLinkGridPointCount(MvTrafo* trafo, int gridCode)
{
    const int n = trafo ? trafo->GetSrcDim() : 0;
    MvTrafoList entries;
    Flatten(trafo, entries);
    int lutGrid = 0;
    for (int i = 0; i < entries.GetCount() && lutGrid <= 2; ++i)
        if (entries.GetTrafo(i)->GetSrcDim() == n)
            lutGrid = entries.GetTrafo(i)->GetOption(2);
    const int g = GetGridPointCount(n, gridCode);
    if (lutGrid > g)
        return lutGrid;
    // The largest count up to g whose nodes include the CLUT's: (count - 1) a multiple of
    // (lutGrid - 1).
    if (lutGrid > 2 && lutGrid < g)
        return (g - 1) - (g - 1) % (lutGrid - 1) + 1;
    return g;
}

void SplitForLink(MvTrafo* trafo, MvTrafoList* in, MvTrafoList* middle, MvTrafoList* out, int gridCode)
{
    for (MvTrafoList* list : {in, middle, out})
        if (list)
            while (list->GetCount() > 0)
                list->RemoveLast();
    if (!trafo)
        return;
    MvObjectPtr<MvTrafoList> work;
    work.Adopt(new MvTrafoList);
    Flatten(trafo, *work);
    const int src = trafo->GetSrcColorType();
    const int dst = trafo->GetDstColorType(0);
    const int c = GetGridPointCount(trafo->GetSrcDim(), gridCode);
    // A step that maps type e onto itself, may become curves, and is separable.
    auto curveStep = [](MvTrafo* t, int e) {
        const int st = t->GetSrcColorType();
        if ((st != e && st != 0) || t->GetDstColorType(e) != e || t->GetOption(6) == 0)
            return false;
        return IsSeparable(t, 0.001 * MvColors::GetChannelScale(e), 0);
    };
    auto endType = [&](MvTrafoList* list, int start) { return list->GetCount() ? list->GetDstColorType(start) : start; };

    if (in)
        while (work->GetCount() > 0) {
            MvTrafo* t = work->GetFirst();
            const int e = endType(in, src);
            if (!curveStep(t, e))
                break;
            // A step of a CLUT whose nodes the link grid would not contain stays in the grid.
            const int g = t->GetOption(2);
            if (g > 2 && c > 2 && g != c && (g > c || (c - 1) % (g - 1) != 0))
                break;
            in->Append(t, false);
            work->RemoveFirst();
        }
    if (out)
        while (work->GetCount() > 0) {
            MvObjectPtr<MvTrafo> t = work->GetLast();
            work->RemoveLast();
            const int e = work->GetCount() ? work->GetDstColorType(0) : endType(in ? in : work.Get(), src);
            if (!curveStep(t.Get(), e)) {
                work->Append(t.Get(), false);
                break;
            }
            out->Prepend(t.Get(), false);
        }
    const int e = in ? endType(in, src) : src;
    if (work->GetCount() > 0) {
        if (!middle)
            MV_RAISE(ArgErr, "transform steps left for the grid without a grid list");
        for (int i = 0; i < work->GetCount(); ++i)
            middle->Append(work->GetTrafo(i), false);
    } else if (middle) {
        middle->Append(new MvDefaultColorTrafo(e, e), true);
    }

    // Colour types at the seams: curves src -> src, grid src -> dst, curves dst -> dst.
    const int f = middle && middle->GetCount() ? middle->GetDstColorType(e) : e;
    if (in && in->GetCount() > 0 && e != src)
        in->Append(new MvDefaultColorTrafo(e, src), true);
    if (middle && middle->GetCount() > 0) {
        middle->Prepend(new MvDefaultColorTrafo(src, e), true);
        if (f != dst)
            middle->Append(new MvDefaultColorTrafo(f, dst), true);
    }
    if (out && out->GetCount() > 0) {
        out->Prepend(new MvDefaultColorTrafo(dst, f), true);
        const int h = out->GetDstColorType(dst);
        if (h != dst)
            out->Append(new MvDefaultColorTrafo(h, dst), true);
    }

    // XYZ shaping: gammas that put the D50 white at 0.875 of the range, undone in the grid.
    if (src == MvColorType::XYZ && dst != src && dst != MvColorType::Reflectance && in && middle && out) {
        const MvVector white = MvColors::XYZWhiteD50();
        MvObjectPtr<MvColorLinearization> shape, unshape;
        shape.Adopt(new MvColorLinearization(src));
        unshape.Adopt(new MvColorLinearization(MvColorType::XYZ));
        for (int i = 0; i < 3; ++i) {
            const double t = std::log(kXYZWhiteTarget) / std::log(white[i] / 200.0);
            shape->GetCurve(i).SetGamma(t);
            unshape->GetCurve(i).SetGamma(1.0 / t);
        }
        in->Append(shape.Get(), false);
        middle->Prepend(unshape.Get(), false);
    }
}

namespace {

bool IsClass(MvTrafo* t, const char* name) { return t && std::strcmp(t->GetClassName(), name) == 0; }

// A conversion that keeps the type (a seam SplitForLink put in, or a retyping from 0).
bool KeepsType(MvTrafo* t, int type)
{
    return MvCast<MvDefaultColorTrafo>(t) && (t->GetSrcColorType() == type || t->GetSrcColorType() == 0) &&
           t->GetDstColorType(type) == type;
}

// A step of the channels normalised to 0..1 (type 0 or the "nm" type) that may become
// link curves: separable, channel count kept, option 6 not 0, and (for the input side) a
// CLUT whose nodes the link grid holds.
bool NormCurveStep(MvTrafo* t, int n, int normType, int grid, bool input)
{
    const int st = t->GetSrcColorType(), dt = t->GetDstColorType(normType);
    if ((st != 0 && st != normType) || (dt != 0 && dt != normType) || t->GetSrcDim() != n ||
        t->GetDstDim(n) != n || t->GetOption(6) == 0)
        return false;
    const int g = t->GetOption(2);
    if (input && g > 2 && grid > 2 && g != grid && (g > grid || (grid - 1) % (g - 1) != 0))
        return false;
    return IsSeparable(t, 0.001, 0);
}

// The L* curve per channel of the type (luminance to lightness, or back): a grid behind it
// samples a space near the perceptual one, with fine steps near black.
MvColorLinearization* NewLightnessCurves(int type, bool toLightness)
{
    MvObjectPtr<MvColorLinearization> curves;
    curves.Adopt(new MvColorLinearization(type));
    for (int i = 0; i < curves->GetCurveCount(); ++i)
        curves->GetCurve(i).SetGamma(toLightness ? kMvCurveLuminanceToLightness : kMvCurveLightnessToLuminance);
    return curves.Detach();
}

bool InRange(const MvVector& v, const MvVector& lo, const MvVector& hi)
{
    for (int k = 0; k < v.GetDim() && k < lo.GetDim(); ++k)
        if (!(v[k] >= lo[k] && v[k] <= hi[k]))
            return false;
    return true;
}

// Link nodes of the fourth input of a CMYK table, spread unevenly over the table's
// intervals. That input is interpolated linearly between two tetrahedral interpolations of
// the other three, in the chain and in the link alike, so nodes placed anywhere along it
// (the table's nodes among them, each interval split evenly) keep the link reproducing the
// table's own interpolation; only the interpolation of the Lab of the table's output
// changes. A table interpolated in XYZ near black (XYZ passing through 0 within one link
// cell) gets more nodes there. The grid must start with the table (its input normalised);
// the error of each interval is measured at the midpoints of its link cells over a 5 x 5 x 5
// set of the other inputs, and cells go one by one to the interval with the largest
// error predicted for it (falling with the square of its cell count), each interval keeping
// at least half its even share. Applied only where the largest error falls by a third.
void SpreadFourthInput(int src, int dst, int points, MvTrafoList& in, MvTrafoList& middle)
{
    if (src != MvColorType::CMYK || dst != MvColorType::Lab || points <= 2)
        return;
    MvTrafoList entries;
    Flatten(&middle, entries);
    int first = 0;
    while (first < entries.GetCount() && (KeepsType(entries.GetTrafo(first), src) ||
                                             (IsClass(entries.GetTrafo(first), MvColor2NormTrafo::kClassName) &&
                                                 entries.GetTrafo(first)->GetSrcColorType() == src)))
        ++first;
    auto* table = first < entries.GetCount() ? MvCast<MvLutTrafo>(entries.GetTrafo(first)) : nullptr;
    if (!table || table->GetSrcDim() != 4 || !table->GetHyperSquareWeights() ||
        table->GetHyperSquareWeights()->GetMode() != kMvWeightsSimplexLinearFourth)
        return;
    const int g = table->GetOption(2);
    if (g <= 2 || g >= points || (points - 1) % (g - 1) != 0)
        return;
    const int intervals = g - 1, even = (points - 1) / intervals;
    const MvVector srcMin = MvColors::GetMinVector(src), srcMax = MvColors::GetMaxVector(src);
    const MvVector lo = MvColors::GetMinVector(dst, 2), hi = MvColors::GetMaxVector(dst, 2);
    std::vector<double> error(size_t(intervals), 0.0);
    MvVector x(4, src);
    for (int i = 0; i < intervals; ++i)
        for (int c = 0; c < 125; ++c) {
            for (int k = 0, step = c; k < 3; ++k, step /= 5)
                x[k] = srcMin[k] + (srcMax[k] - srcMin[k]) * (step % 5) / 4.0;
            auto at = [&](double t) {
                x[3] = srcMin[3] + (srcMax[3] - srcMin[3]) * (i + t) / intervals;
                return middle.Apply(x);
            };
            MvVector a = at(0.0);
            for (int f = 0; f < even; ++f) {
                const MvVector mid = at((f + 0.5) / even), b = at(double(f + 1) / even);
                const bool encoded = InRange(a, lo, hi) && InRange(mid, lo, hi) && InRange(b, lo, hi);
                if (!encoded) {  // clipped by the link in any case
                    a = b;
                    continue;
                }
                double d = 0.0;
                for (int k = 0; k < 3; ++k)
                    d += (mid[k] - 0.5 * (a[k] + b[k])) * (mid[k] - 0.5 * (a[k] + b[k]));
                error[size_t(i)] = std::max(error[size_t(i)], std::sqrt(d));
                a = b;
            }
        }
    std::vector<int> cells(size_t(intervals), std::max(1, even / 2));
    auto predicted = [&](int i) { return error[size_t(i)] * double(even * even) / double(cells[size_t(i)] * cells[size_t(i)]); };
    for (int left = points - 1 - intervals * cells[0]; left > 0; --left) {
        int worst = 0;
        for (int i = 1; i < intervals; ++i)
            if (predicted(i) > predicted(worst))
                worst = i;
        ++cells[size_t(worst)];
    }
    double before = 0.0, after = 0.0;
    for (int i = 0; i < intervals; ++i) {
        before = std::max(before, error[size_t(i)]);
        after = std::max(after, predicted(i));
    }
    if (!(after < before * 2.0 / 3.0))
        return;
    // Piecewise linear both ways, exact as tables: the table's nodes onto link nodes.
    MvVector forward(intervals + 1), backward(points);
    for (int i = 0, sum = 0; i <= intervals; sum += i < intervals ? cells[size_t(i)] : 0, ++i)
        forward[i] = double(sum) / (points - 1);
    for (int j = 0, i = 0, sum = 0; j < points; ++j) {
        while (i < intervals - 1 && j > sum + cells[size_t(i)])
            sum += cells[size_t(i++)];
        backward[j] = (i + double(j - sum) / cells[size_t(i)]) / intervals;
    }
    MvObjectPtr<MvColorLinearization> spread, unspread;
    spread.Adopt(new MvColorLinearization(src));
    unspread.Adopt(new MvColorLinearization(src));
    spread->GetCurve(3).SetCurve(forward);
    unspread->GetCurve(3).SetCurve(backward);
    in.Append(spread.Get(), false);
    middle.Prepend(unspread.Get(), false);
}

}  // namespace

void SplitForProfileLink(MvTrafo* trafo, MvTrafoList* in, MvTrafoList* middle, MvTrafoList* out, int gridCode)
{
    SplitForLink(trafo, in, middle, out, gridCode);
    if (!trafo || !in || !middle || !out || middle->GetCount() == 0)
        return;
    const int src = trafo->GetSrcColorType(), dst = trafo->GetDstColorType(0);
    const int n = trafo->GetSrcDim(), m = trafo->GetDstDim(n);
    const int grid = GetGridPointCount(n, gridCode);
    MvTrafoList entries;
    Flatten(middle, entries);
    // The steps between the seams that keep the types.
    int first = 0, last = entries.GetCount();
    while (first < last && KeepsType(entries.GetTrafo(first), src))
        ++first;
    while (last > first && KeepsType(entries.GetTrafo(last - 1), dst))
        --last;
    MvObjectPtr<MvTrafoList> front, back, rest;
    front.Adopt(new MvTrafoList);  // joins the input curves: src to src
    back.Adopt(new MvTrafoList);   // joins the output curves: dst to dst
    rest.Adopt(new MvTrafoList);
    int gridFirst = 0, gridLast = entries.GetCount();  // the entries left to the grid

    // Input side: the input curves of a LUT tag, behind the normalisation of the channels.
    MvTrafo* t = first < last ? entries.GetTrafo(first) : nullptr;
    if (IsClass(t, MvColor2NormTrafo::kClassName) && t->GetSrcColorType() == src && t->GetSrcDim() == n) {
        const int norm = t->GetDstColorType(src);
        int end = first + 1;
        while (end < last && NormCurveStep(entries.GetTrafo(end), n, norm, grid, true))
            ++end;
        if (end > first + 1) {
            for (int i = 0; i < end; ++i)
                front->Append(entries.GetTrafo(i), false);
            front->Append(new MvNorm2ColorTrafo(src), true);
            rest->Append(new MvColor2NormTrafo(src), true);
            gridFirst = first = end;
        }
    } else if (t && dst == MvColorType::Lab) {
        // A matrix into XYZ (linear light), after tone curves that it may still have in
        // front: the curves join the input curves, followed by the L* curve, which the grid
        // undoes before the matrix. The grid's steps are then even in lightness rather than
        // in light, where a linear grid is far too coarse near black.
        auto intoXYZ = [&](int i) {
            return i < last && dynamic_cast<MvRGBXYZBaseTrafo*>(entries.GetTrafo(i)) &&
                   entries.GetTrafo(i)->GetSrcColorType() == src &&
                   entries.GetTrafo(i)->GetDstColorType(src) == MvColorType::XYZ;
        };
        const bool curves = intoXYZ(first + 1) && t->GetSrcColorType() == src && t->GetDstColorType(src) == src &&
                            t->GetSrcDim() == n && t->GetDstDim(n) == n &&
                            IsSeparable(t, 0.001 * MvColors::GetChannelScale(src), 0);
        if (curves || intoXYZ(first)) {
            const int matrix = curves ? first + 1 : first;
            for (int i = 0; i < matrix; ++i)
                front->Append(entries.GetTrafo(i), false);
            front->Append(NewLightnessCurves(src, true), true);
            rest->Append(NewLightnessCurves(src, false), true);
            gridFirst = first = matrix;
        }
    }

    // Output side: the output curves of a LUT tag, in front of the channels' decoding.
    t = first < last ? entries.GetTrafo(last - 1) : nullptr;
    MvObjectPtr<MvTrafo> decode;
    if (IsClass(t, MvNorm2ColorTrafo::kClassName) && t->GetDstColorType(0) == dst && t->GetDstDim(m) == m) {
        const int norm = t->GetSrcColorType();
        int begin = last - 1;
        while (begin > first + 1 && NormCurveStep(entries.GetTrafo(begin - 1), m, norm, 0, false))
            --begin;
        if (begin < last - 1) {
            back->Append(new MvColor2NormTrafo(dst), true);
            for (int i = begin; i < entries.GetCount(); ++i)
                back->Append(entries.GetTrafo(i), false);
            decode.Adopt(new MvNorm2ColorTrafo(dst));
            gridLast = begin;
        }
    }
    if (front->GetCount() > 0 || back->GetCount() > 0) {
        for (int i = gridFirst; i < gridLast; ++i)
            rest->Append(entries.GetTrafo(i), false);
        if (decode)
            rest->Append(decode.Get(), false);
        while (middle->GetCount() > 0)
            middle->RemoveLast();
        middle->Append(rest.Get(), false);
        if (front->GetCount() > 0)
            in->Append(front.Get(), false);
        if (back->GetCount() > 0)
            out->Prepend(back.Get(), false);
    }
    SpreadFourthInput(src, dst, grid, *in, *middle);
}

// ---------------------------------------------------------------------------------------
// The link transform

MvLinkGenericTrafo::MvLinkGenericTrafo() : MvLutTrafo(kMvWeightsSimplexLinearFourth) {}

MvLinkGenericTrafo::~MvLinkGenericTrafo() = default;

void* MvLinkGenericTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvLutTrafo::Cast(className);
}

int MvLinkGenericTrafo::GetOption(int index)
{
    if (index == 5)
        SetOption(5, 1);
    return MvLutTrafo::GetOption(index);
}

void MvLinkGenericTrafo::SetGridTable(int inputs, int points, int outputs)
{
    MvArray<int> grid;
    for (int i = 0; i < inputs; ++i)
        grid.Append(points);
    GetCLUT().SetGridPoints(grid);
    GetCLUT().SetOutputChannels(outputs);
}

void MvLinkGenericTrafo::SetColorTypes(int srcColorType, int dstColorType)
{
    SetInputRange(MvColors::GetMinVector(srcColorType, 0), MvColors::GetMaxVector(srcColorType, 0));
    mOutMin = MvColors::GetMinVector(dstColorType, 0);
    mOutMax = MvColors::GetMaxVector(dstColorType, 0);
    mInMin16 = MvColors::GetMinVector(srcColorType, 2);
    mInMax16 = MvColors::GetMaxVector(srcColorType, 2);
    mOutMin16 = MvColors::GetMinVector(dstColorType, 2);
    mOutMax16 = MvColors::GetMaxVector(dstColorType, 2);
    mInMin8 = MvColors::GetMinVector(srcColorType, 1);
    mInMax8 = MvColors::GetMaxVector(srcColorType, 1);
    mOutMin8 = MvColors::GetMinVector(dstColorType, 1);
    mOutMax8 = MvColors::GetMaxVector(dstColorType, 1);
}

// ---- callbacks ----

void MvLinkGenericTrafo::MapInput16(const uint16_t* in, uint16_t* out) const
{
    if (!mInTrafo)
        return MvLinkGeneric::MapInput16(in, out);
    CheckArrays(in, out);
    MvVector v;
    v.FromUInt16(in, mInMin16, mInMax16);
    v.SetColorType(GetSrcColorType());
    mInTrafo->Apply(v).ToUInt16(out, mInMin16, mInMax16);
}

void MvLinkGenericTrafo::MapInput8(const uint8_t* in, uint16_t* out) const
{
    if (!mInTrafo)
        return MvLinkGeneric::MapInput8(in, out);
    CheckArrays(in, out);
    MvVector v;
    v.FromUInt8(in, mInMin8, mInMax8);
    v.SetColorType(GetSrcColorType());
    mInTrafo->Apply(v).ToUInt16(out, mInMin16, mInMax16);
}

void MvLinkGenericTrafo::ComputeNode(const uint16_t* in, uint16_t* out) const
{
    if (!mMiddleTrafo)
        return MvLinkGeneric::ComputeNode(in, out);
    CheckArrays(in, out);
    MvVector v;
    v.FromUInt16(in, mInMin16, mInMax16);
    v.SetColorType(GetSrcColorType());
    mMiddleTrafo->Apply(v).ToUInt16(out, mOutMin16, mOutMax16);
}

void MvLinkGenericTrafo::MapOutput16(const uint16_t* in, uint16_t* out) const
{
    if (!mOutTrafo)
        return MvLinkGeneric::MapOutput16(in, out);
    CheckArrays(in, out);
    MvVector v;
    v.FromUInt16(in, mOutMin16, mOutMax16);
    v.SetColorType(GetDstColorType(0));
    mOutTrafo->Apply(v).ToUInt16(out, mOutMin16, mOutMax16);
}

void MvLinkGenericTrafo::MapOutput8(const uint16_t* in, uint8_t* out) const
{
    if (!mOutTrafo)
        return MvLinkGeneric::MapOutput8(in, out);
    CheckArrays(in, out);
    MvVector v;
    v.FromUInt16(in, mOutMin16, mOutMax16);
    v.SetColorType(GetDstColorType(0));
    mOutTrafo->Apply(v).ToUInt8(out, mOutMin8, mOutMax8);
}

// ---- set-up ----

namespace {

// The eager fill of a link's grid in blocks of nodes that stay in the cache: each block's
// node inputs go through the chain entry by entry (colour conversions through their
// matrix path, curves in one pass, anything else column by column), and the encoded
// outputs land in one node table. Blocks are independent, so the thread pool may run
// them at once (Apply of block number v[0]); each block stores its nodes under the link's
// lock. The results are those of the chain's Apply node by node.
class NodeBlockFill : public MvTrafo {
public:
    static constexpr int kBlock = 1024;

    NodeBlockFill(MvLinkGenericTrafo& link, MvTrafo* chain) : mLink(link), mChain(chain)
    {
        Flatten(chain, mEntries);
        // The decoded node inputs per channel and grid index, as FromUInt16 decodes the
        // node coordinates: a node's inputs are picked from these.
        const int n = link.GetInputChannels(), points = link.GetGridPoints();
        mAxes.resize(size_t(n) * size_t(points));
        uint16_t coords[MvLinkGeneric::kMaxInputs];
        MvVector v;
        for (int i = 0; i < points; ++i) {
            std::fill_n(coords, n, MvLinkGeneric::NodeCoordinate(i, points));
            v.FromUInt16(coords, link.GetInMin16(), link.GetInMax16());
            if (v.GetDim() < n)
                MV_RAISE(DimMismatch, nullptr);
            for (int c = 0; c < n; ++c)
                mAxes[size_t(c) * points + i] = v[c];
        }
    }
    int GetBlockCount() const { return (mLink.GetNodeCount() + kBlock - 1) / kBlock; }
    // The chain is prepared once here, before the workers start; its answer does not stop
    // the fill (steps without an opinion answer false, and node by node the link applies
    // the chain anyway).
    bool Prepare(int) override
    {
        mChain->Prepare(mLink.GetSrcColorType());
        return true;
    }
    MvVector Apply(const MvVector& in, MvTrafoInfo**) override
    {
        FillBlock(int(in[0]));
        return in;
    }

private:
    void FillBlock(int block)
    {
        const int n = mLink.GetInputChannels(), m = mLink.GetOutputChannels(), points = mLink.GetGridPoints();
        const int first = block * kBlock, size = std::min(kBlock, mLink.GetNodeCount() - first);
        MvMatrix x(n, size);
        x.SetColorType(mLink.GetSrcColorType());
        double* inputs = &x.GetValueRef(0, 0);  // row-major: channel c at c x size
        for (int j = 0; j < size; ++j) {
            int rest = first + j;
            for (int c = n - 1; c >= 0; --c) {
                inputs[int64_t(c) * size + j] = mAxes[size_t(c) * points + size_t(rest % points)];
                rest /= points;
            }
        }
        for (int e = 0; e < mEntries.GetCount(); ++e) {
            MvTrafo* t = mEntries.GetTrafo(e);
            if (auto* cie = MvCast<MvCIETrafo>(t)) {
                MvMatrix next = cie->ConvertMatrix(cie->GetDstColorType(x.GetColorType()), x);
                x = std::move(next);
            } else if (MvCast<MvVectorLinearization>(t) || dynamic_cast<MvICCLutLutTrafo*>(t) ||
                       MvCast<MvColor2NormTrafo>(t)) {
                MvMatrix next = t->ApplyMatrix(x);  // curves, tables and scales in one pass
                x = std::move(next);
            } else {
                x = ApplyByColumns(t, x);
            }
        }
        if (x.GetRows() != m || x.GetCols() != size)
            MV_RAISE(DimMismatch, nullptr);
        // Encoded as MvVector::ToUInt16 encodes each node's outputs.
        const MvVector& lo = mLink.GetOutMin16();
        const MvVector& hi = mLink.GetOutMax16();
        if (lo.GetDim() != m || hi.GetDim() != m)
            MV_RAISE(ArgErr, "code buffer or channel bounds do not fit the vector");
        std::vector<uint16_t> values(size_t(size) * size_t(m));
        const double* outputs = x.GetData();
        for (int k = 0; k < m; ++k) {
            const double min = lo[k], max = hi[k];
            const double* row = outputs + int64_t(k) * size;
            for (int j = 0; j < size; ++j)
                values[size_t(j) * size_t(m) + size_t(k)] = uint16_t(MvRangeCode(row[j], min, max, 65535.0));
        }
        mLink.SetNodeValuesRange(first, size, values.data());
    }

    // Apply on every column, as MvTrafo::ApplyMatrix does, with one vector reused.
    static MvMatrix ApplyByColumns(MvTrafo* t, const MvMatrix& x)
    {
        const int rows = x.GetRows(), cols = x.GetCols();
        MvVector v(rows, x.GetColorType());
        MvMatrix out;
        for (int j = 0; j < cols; ++j) {
            for (int i = 0; i < rows; ++i)
                v[i] = x.GetValue(i, j);
            const MvVector y = t->Apply(v, nullptr);
            if (j == 0) {
                out = MvMatrix(y.GetDim(), cols);
                out.SetColorType(y.GetColorType());
            }
            for (int k = 0; k < y.GetDim(); ++k)
                out.GetValueRef(k, j) = y[k];
        }
        return out;
    }

    MvLinkGenericTrafo& mLink;
    MvTrafo* mChain;  // borrowed: the link holds it
    MvTrafoList mEntries;
    std::vector<double> mAxes;  // channel c, grid index i at c x points + i
};

// The block numbers for the thread pool; the blocks write their results themselves.
class BlockNumbers : public MvProcessVectorData {
public:
    explicit BlockNumbers(int count) : mCount(count) {}
    int GetCount() override { return mCount; }
    void GetInput(MvVector& out, int index, MvTrafoInfo**) override { out = MvVector(1, 0, double(index)); }
    void SetOutput(int, const MvVector&, MvTrafoInfo**) override {}

private:
    int mCount;
};

}  // namespace

void MvLinkGenericTrafo::FillNodesBatched(int threads, MvProgress* progress)
{
    MvObjectPtr<NodeBlockFill> fill;
    fill.Adopt(new NodeBlockFill(*this, mMiddleTrafo.Get()));
    BlockNumbers blocks(fill->GetBlockCount());
    if (threads != 0) {
        MvThreadTrafo filler(fill.Get(), false, threads);
        filler.ProcessVectors(blocks, progress);
    } else {
        fill->Prepare(GetSrcColorType());
        MvVector v;
        for (int b = 0; b < blocks.GetCount(); ++b) {
            blocks.GetInput(v, b, nullptr);
            fill->Apply(v, nullptr);
            if (progress)
                progress->SetProgress(double(b + 1) / blocks.GetCount());
        }
    }
}

void MvLinkGenericTrafo::SetTrafos(MvTrafo* in, MvTrafo* middle, MvTrafo* out, MvProgress* progress)
{
    mInCurves = MvObjectPtr<MvColorLinearization>();
    if (in)
        mInCurves.Adopt(LinearizationFromTrafo(in));
    mOutCurves = MvObjectPtr<MvColorLinearization>();
    if (out)
        mOutCurves.Adopt(LinearizationFromTrafo(out));
    {
        MvMutexLocker lock(GetLinkLock());
        mInTrafo = in;
        mMiddleTrafo = middle;
        mOutTrafo = out;
        mHoldsSources.store(in || middle || out, std::memory_order_release);
    }
    // An eager grid goes through the middle transform in blocks of node inputs, stage by
    // stage (on worker threads when "MaxTrafoThreads" allows), which the block paths of the
    // steps serve much faster than node by node. The blocks write into the grid Init
    // allocated; a fill that fails leaves a lazy grid (no node taken as filled).
    const int threads = GetGlobalInt(kMvGlobalMaxTrafoThreads.name, kMvGlobalMaxTrafoThreads.defaultValue, false);
    const bool batched = middle && !IsLazy() && GetNodeCount() > 1;
    if (!batched) {
        FillTables(in != nullptr, out != nullptr, progress);
    } else {
        try {
            FillCurves(in != nullptr, out != nullptr);
            FillNodesBatched(threads, progress);
        } catch (...) {
            SetGrid(GetInputChannels(), GetOutputChannels(), GetGridPoints(), kLazy);
            throw;
        }
    }
    ReleaseSourcesIfComplete();
}

void MvLinkGenericTrafo::ReleaseSourcesIfComplete() const
{
    if (!mHoldsSources.load(std::memory_order_acquire) || !IsLUTComplete())
        return;
    MvObjectPtr<MvTrafo> in, middle, out;  // released after the lock
    MvMutexLocker lock(GetLinkLock());
    if (!mHoldsSources.load(std::memory_order_relaxed))
        return;
    in = std::move(mInTrafo);
    middle = std::move(mMiddleTrafo);
    out = std::move(mOutTrafo);
    mHoldsSources.store(false, std::memory_order_release);
}

void MvLinkGenericTrafo::SetTrafosByColorTypes(MvTrafo* in, MvTrafo* middle, MvTrafo* out, int srcColorType,
    int dstColorType, int gridCode, int flags, MvProgress* progress)
{
    SetColorTypes(srcColorType, dstColorType);
    const int g = GetGridPointCount(GetSrcDim(), gridCode);
    Init(MvColors::GetDimension(srcColorType), MvColors::GetDimension(dstColorType), g, flags);
    SetGridTable(GetSrcDim(), g, GetDstDim(0));
    mInCurves = MvObjectPtr<MvColorLinearization>();
    mOutCurves = MvObjectPtr<MvColorLinearization>();
    SetTrafos(in, middle, out, progress);
}

void MvLinkGenericTrafo::SetTrafosWithRanges(MvTrafo* in, MvTrafo* middle, MvTrafo* out, const MvVector& inMin,
    const MvVector& inMax, const MvVector& outMin, const MvVector& outMax, int gridCode, int flags,
    MvProgress* progress)
{
    MvTrafo* shape = middle ? middle : in ? in : out;
    if (!shape)
        MV_RAISE(ArgErr, "no transform for the link");
    const int n = shape->GetSrcDim();
    const int m = shape->GetDstDim(n);
    const int srcType = shape->GetSrcColorType();
    const int dstType = shape->GetDstColorType(srcType);
    if (n <= 0 || m <= 0 || inMin.GetDim() != n || inMax.GetDim() != n || outMin.GetDim() != m ||
        outMax.GetDim() != m)
        MV_RAISE(DimMismatch, nullptr);
    const int g = GetGridPointCount(n, gridCode);
    Init(n, m, g, flags);
    SetGridTable(n, g, m);
    SetInputRange(Typed(inMin, srcType), Typed(inMax, srcType));
    mInMin16 = mInMin8 = Typed(inMin, srcType);
    mInMax16 = mInMax8 = Typed(inMax, srcType);
    mOutMin = mOutMin16 = mOutMin8 = Typed(outMin, dstType);
    mOutMax = mOutMax16 = mOutMax8 = Typed(outMax, dstType);
    mInCurves = MvObjectPtr<MvColorLinearization>();
    mOutCurves = MvObjectPtr<MvColorLinearization>();
    SetTrafos(in, middle, out, progress);
}

void MvLinkGenericTrafo::SetTrafo(MvTrafo* trafo, int gridCode, int flags, MvProgress* progress)
{
    if (!trafo)
        MV_RAISE(ArgErr, "no transform for the link");
    const int n = trafo->GetSrcDim();
    const int m = trafo->GetDstDim(0);
    const int g = gridCode > 0 ? gridCode : GetLinkGridPointCount(trafo, gridCode);
    if (auto* other = MvCast<MvLinkGenericTrafo>(trafo)) {
        if (other == this)
            return;
        SetInputRange(other->GetInputMin(), other->GetInputMax());
        mOutMin = other->mOutMin;
        mOutMax = other->mOutMax;
        mInMin16 = other->mInMin16;
        mInMax16 = other->mInMax16;
        mOutMin16 = other->mOutMin16;
        mOutMax16 = other->mOutMax16;
        mInMin8 = other->mInMin8;
        mInMax8 = other->mInMax8;
        mOutMin8 = other->mOutMin8;
        mOutMax8 = other->mOutMax8;
        mApplyMode = other->mApplyMode;
        mInCurves = other->mInCurves;
        mOutCurves = other->mOutCurves;
        {
            MvMutexLocker lock(other->GetLinkLock());
            mInTrafo = other->mInTrafo;
            mMiddleTrafo = other->mMiddleTrafo;
            mOutTrafo = other->mOutTrafo;
        }
        mHoldsSources.store(mInTrafo || mMiddleTrafo || mOutTrafo, std::memory_order_release);
        CopyResampled(other, g);
        SetGridTable(n, GetGridPoints(), m);
        ReleaseSourcesIfComplete();
        return;
    }
    SetSplitTrafo(trafo, g, flags, progress, SplitForLink);
}

void MvLinkGenericTrafo::SetProfileTrafo(MvTrafo* trafo, int gridCode, int flags, MvProgress* progress)
{
    if (!trafo)
        MV_RAISE(ArgErr, "no transform for the link");
    if (MvCast<MvLinkGenericTrafo>(trafo))
        return SetTrafo(trafo, gridCode, flags, progress);
    const int g = gridCode > 0 ? gridCode : GetLinkGridPointCount(trafo, gridCode);
    SetSplitTrafo(trafo, g, flags, progress, SplitForProfileLink);
}

void MvLinkGenericTrafo::SetSplitTrafo(MvTrafo* trafo, int points, int flags, MvProgress* progress,
    void (*split)(MvTrafo*, MvTrafoList*, MvTrafoList*, MvTrafoList*, int))
{
    MvObjectPtr<MvTrafoList> in, middle, out;
    in.Adopt(new MvTrafoList);
    middle.Adopt(new MvTrafoList);
    out.Adopt(new MvTrafoList);
    const int src = trafo->GetSrcColorType();
    const int dst = trafo->GetDstColorType(src);
    split(trafo, in.Get(), middle.Get(), out.Get(), points);
    auto orNone = [](MvTrafoList* l) -> MvTrafo* { return l->GetCount() > 0 ? l : nullptr; };
    SetTrafosByColorTypes(orNone(in.Get()), orNone(middle.Get()), orNone(out.Get()), src, dst, points, flags,
        progress);
}

// ---- application ----

MvVector MvLinkGenericTrafo::Apply(const MvVector& in, MvTrafoInfo**)
{
    const int n = GetSrcDim(), m = GetDstDim(0);
    if (in.GetDim() != n || n <= 0)
        MV_RAISE(DimMismatch, nullptr);
    MvVector out;
    if (mApplyMode == kApply8 || mApplyMode == kApply8To16) {
        uint8_t src[kMaxInputs];
        in.ToUInt8(src, mInMin8, mInMax8);
        const uint8_t* sp[kMaxInputs];
        int steps[kMaxOutputs];
        for (int c = 0; c < n; ++c)
            sp[c] = src + c;
        for (int k = 0; k < kMaxOutputs; ++k)
            steps[k] = 1;
        if (mApplyMode == kApply8) {
            uint8_t dst[kMaxOutputs];
            uint8_t* dp[kMaxOutputs];
            for (int k = 0; k < m; ++k)
                dp[k] = dst + k;
            ApplyPixels8Direct(1, sp, dp, steps, steps, nullptr);
            out.FromUInt8(dst, mOutMin8, mOutMax8);
        } else {
            uint16_t dst[kMaxOutputs];
            uint16_t* dp[kMaxOutputs];
            for (int k = 0; k < m; ++k)
                dp[k] = dst + k;
            ApplyPixels8To16Direct(1, sp, dp, steps, steps, nullptr);
            out.FromUInt16(dst, mOutMin16, mOutMax16);
        }
    } else {
        uint16_t src[kMaxInputs];
        in.ToUInt16(src, mInMin16, mInMax16);
        const uint16_t* sp[kMaxInputs];
        uint16_t dst[kMaxOutputs];
        uint16_t* dp[kMaxOutputs];
        int steps[kMaxOutputs];
        for (int c = 0; c < n; ++c)
            sp[c] = src + c;
        for (int k = 0; k < m; ++k)
            dp[k] = dst + k;
        for (int k = 0; k < kMaxOutputs; ++k)
            steps[k] = 1;
        ApplyPixels16Direct(1, sp, dp, steps, steps, nullptr);
        out.FromUInt16(dst, mOutMin16, mOutMax16);
    }
    out.SetColorType(GetDstColorType(0));
    return out;
}

void MvLinkGenericTrafo::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    ApplyPlanes8(count, src, dst, srcStrides, dstStrides, progress);
    ReleaseSourcesIfComplete();
}

void MvLinkGenericTrafo::ApplyPixels16Direct(int count, const unsigned short* const* src,
    unsigned short* const* dst, const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    ApplyPlanes16(count, src, dst, srcStrides, dstStrides, progress);
    ReleaseSourcesIfComplete();
}

void MvLinkGenericTrafo::ApplyPixels8To16Direct(int count, const unsigned char* const* src,
    unsigned short* const* dst, const int* srcSteps, const int* dstSteps, MvProgress* progress) const
{
    ApplyPlanes8To16(count, src, dst, srcSteps, dstSteps, progress);
    ReleaseSourcesIfComplete();
}

void MvLinkGenericTrafo::ApplyPixels8To16(int count, const unsigned char* src, unsigned short* dst, int srcExtra,
    int dstExtra, MvProgress* progress) const
{
    const int n = GetInputChannels(), m = GetOutputChannels();
    if (n <= 0 || count <= 0)
        return;
    const unsigned char* sp[kMaxInputs];
    unsigned short* dp[kMaxOutputs];
    int srcSteps[kMaxInputs], dstSteps[kMaxOutputs];
    for (int c = 0; c < n; ++c) {
        sp[c] = src + c;
        srcSteps[c] = n + srcExtra;
    }
    for (int k = 0; k < m; ++k) {
        dp[k] = dst + k;
        dstSteps[k] = m + dstExtra;
    }
    ApplyPixels8To16Direct(count, sp, dp, srcSteps, dstSteps, progress);
}

// ---- nodes and adaptation ----

MvVector MvLinkGenericTrafo::GetNode(int node) const
{
    uint16_t values[kMaxOutputs];
    GetNodeValues(node, values);
    MvVector out;
    out.FromUInt16(values, mOutMin, mOutMax);
    out.SetColorType(GetDstColorType(0));
    return out;
}

void MvLinkGenericTrafo::SetNode(int node, const MvVector& values)
{
    uint16_t codes[kMaxOutputs];
    values.ToUInt16(codes, mOutMin, mOutMax);
    SetNodeValues(node, codes);
}

void MvLinkGenericTrafo::GetNodeOutput(MvVector& out, int node) const { out = GetNode(node); }

void MvLinkGenericTrafo::SetNodeOutput(int node, const MvVector& value) { SetNode(node, value); }

void MvLinkGenericTrafo::AdaptToSample(const MvVector& in, const MvVector& target)
{
    MvVector x = in, y = target;
    if (mInCurves && mInCurves->GetCurveCount() == x.GetDim())
        x = mInCurves->ApplyCurves(x);
    if (mOutCurves && mOutCurves->GetCurveCount() == y.GetDim())
        y = mOutCurves->ApplyInverseCurves(y);
    MvHyperSquareTrafo::AdaptToSample(x, y);
}

// ---- stream form ----

void MvLinkGenericTrafo::WriteLink(MvStream& stream)
{
    stream.Write(kLinkBegin, 4);
    MvLinkGeneric::Write(stream);
    GetInputMin().Write(stream);
    GetInputMax().Write(stream);
    mOutMin.Write(stream);
    mOutMax.Write(stream);
    stream.Write(kLinkEnd, 4);
}

void MvLinkGenericTrafo::ReadLink(MvStream& stream)
{
    ReadMagic(stream, kLinkBegin);
    MvLinkGeneric table;
    table.Read(stream);
    MvVector inMin, inMax, outMin, outMax;
    try {
        inMin.Read(stream);
        inMax.Read(stream);
        outMin.Read(stream);
        outMax.Read(stream);
    } catch (const MvError&) {
        MV_RAISE(FormatErr, nullptr);
    }
    ReadMagic(stream, kLinkEnd);
    if (inMin.GetDim() != table.GetInputChannels() || inMax.GetDim() != inMin.GetDim() ||
        outMin.GetDim() != table.GetOutputChannels() || outMax.GetDim() != outMin.GetDim())
        MV_RAISE(FormatErr, nullptr);
    const int srcType = inMin.GetColorType(), dstType = outMin.GetColorType();
    // Everything read: the link takes it over.
    CopyFrom(&table);
    {
        MvMutexLocker lock(GetLinkLock());
        mInTrafo = MvObjectPtr<MvTrafo>();
        mMiddleTrafo = MvObjectPtr<MvTrafo>();
        mOutTrafo = MvObjectPtr<MvTrafo>();
        mHoldsSources.store(false, std::memory_order_release);
    }
    mInCurves = MvObjectPtr<MvColorLinearization>();
    mOutCurves = MvObjectPtr<MvColorLinearization>();
    SetColorTypes(srcType, dstType);
    // Ranges that differ from the types' own were given explicitly, for every encoding.
    if (!SameValues(inMin, GetInputMin()) || !SameValues(inMax, GetInputMax())) {
        SetInputRange(Typed(inMin, srcType), Typed(inMax, srcType));
        mInMin16 = mInMin8 = Typed(inMin, srcType);
        mInMax16 = mInMax8 = Typed(inMax, srcType);
    }
    if (!SameValues(outMin, mOutMin) || !SameValues(outMax, mOutMax)) {
        mOutMin = mOutMin16 = mOutMin8 = Typed(outMin, dstType);
        mOutMax = mOutMax16 = mOutMax8 = Typed(outMax, dstType);
    }
    SetGridTable(GetInputChannels(), GetGridPoints(), GetOutputChannels());
}

void MvLinkGenericTrafo::ReadLinkFile(const MvFileSpec& file)
{
    MvObjectPtr<MvFile> f;
    f.Adopt(new MvFile(file));
    f->Open(MvFile::kModeRead, MvFile::kOpenFailLoudly | MvFile::kOpenSystemPathFirst);
    ReadLink(*f);
    f->Close();
}

void MvLinkGenericTrafo::WriteLinkFile(const MvFileSpec& file)
{
    MvObjectPtr<MvFile> f;
    f.Adopt(new MvFile(file));
    f->Open(MvFile::kModeWrite, MvFile::kOpenFailLoudly | MvFile::kOpenSystemPathFirst);
    WriteLink(*f);
    f->Close();
}
