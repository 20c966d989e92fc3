/*
 * Implements the steps of an ICC table transform (curves, matrix, grid interpolation, gray tone
 * curve, Lab scaling) and the factories that build them from tags. For lut8/lut16 tags each step
 * has its own factory, which returns null for a step found to change nothing; lutAtoB/lutBtoA tags
 * append their whole chain to a list in the order their direction needs. A table step has to be
 * given its tag before it transforms. Curve and matrix steps copy their values out of the tag,
 * while grid steps keep the tag with byte offsets and fetch its data again for each use, checking
 * the length each time. Grid interpolation runs through kernels for common shapes or a general
 * loop, and both take corners and weights from the same routine.
 */
#include "MvColor/ICC/MvICCTrafo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MvColor/ICC/MvICCData.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvCurveLinearization.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvProgress.h"

using namespace MvICCData;

namespace {

// The version 2 16-bit Lab encoding puts L* = 100 at 0xFF00: 65280/65535 of the range;
// its inverse is stored as 1.00390625 (257/256).
constexpr double kLab16Down = 65280.0 / 65535.0;
constexpr double kLab16Up = 1.00390625;
// Matrix entries are stored in steps of 1/65536, about 1.5e-5, so this forgives rounding noise but
// no real difference of even one step.
constexpr double kLinearTolerance = 1e-8;

// A two-sample curve from a to b: the line that inverts (1, 0) or scales (0, s).
MvCurveLinearization Line(double a, double b)
{
    // Line(1, 0) maps 0.25 to 0.75, and Line(0, s) maps 0.25 to 0.25 * s.
    MvCurveLinearization line;
    line.SetCurve(MvVector(2, 0, a, b));
    return line;
}

bool IsLutType(uint32_t type) { return type == MvICCSig::Lut8 || type == MvICCSig::Lut16; }

// Dimension 0, as reported by a step without a tag, gives type 0 instead of a normalised type.
int NormTypeOf(int dim) { return dim > 0 ? MvColors::NormColorType(dim) : 0; }

MvICCTagData TagHostData(MvICCTag& tag)
{
    // Host byte order lets the 16-bit values be read with LoadHost16 without swapping at each
    // access.
    const MvICCTagData d = tag.GetData(GetHostByteOrder());
    if (!d.bytes)
        MV_RAISE(PtrInvalid, nullptr);
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// lut8/lut16 curves

MvVector MvICCLutLinTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    if (mIdentity)
        return in;
    return MvVectorLinearization::Transform(in, info);
}

// An identity copies its input and other curves run over whole columns. When ApplyCurvesToColumns
// declines, the base class takes over together with the progress object, so progress is not
// reported here in that case.
MvMatrix MvICCLutLinTrafo::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    MvMatrix out;
    if (mIdentity && in.GetCols() > 0)
        out = in;
    else if (!ApplyCurvesToColumns(in, out))
        return MvTrafo::ApplyMatrix(in, progress);
    if (progress)
        progress->SetProgress(1.0);
    return out;
}

// Copies the tag's input or output tables into the curves, scaled to 0..1, then folds in the
// corrections that colorType asks for. The tag is not needed by the curves afterwards.
void MvICCLutLinTrafo::LoadCurves(MvICCLutTag* tag, bool output, int colorType)
{
    if (!tag)
        MV_RAISE(ArgErr, nullptr);
    if (!IsLutType(tag->GetType()))
        MV_RAISE(InvalidICCTag, nullptr);
    if (!tag->GetData(tag->GetByteOrder()).bytes)
        MV_RAISE(PtrInvalid, nullptr);
    const bool lut16 = tag->GetType() == MvICCSig::Lut16;
    const int channels = output ? tag->GetOutputChannels() : tag->GetInputChannels();
    const int entries = output ? tag->GetOutputEntries() : tag->GetInputEntries();
    // A curve needs two samples to span 0..1. A tag without channels has no curves to check and
    // passes.
    if (entries < 2 && channels > 0)
        MV_RAISE(InvalidICCTag, nullptr);
    SetCurveCount(channels);
    std::vector<double> values;
    tag->GetCurveTables(output, values, lut16 ? 65535.0 : 255.0);
    // The tables lie one after another, so with 256 entries the curve of channel 2 starts at value
    // 512.
    for (int c = 0; c < channels; ++c)
        GetCurve(c).SetCurve(MvVector(entries, 0, values.data() + size_t(c) * size_t(entries)));

    // Adjustments for the colour type outside the step: an input curve is preceded by
    // the line, an output curve followed by it.
    auto before = [&](int c, const MvCurveLinearization& line) {
        // Concatenate adds a curve behind the one it is called on, so putting the line in front
        // means starting from a copy of the line. Resampling to the tag's entry count keeps the
        // table size as it was.
        MvCurveLinearization composed = line;
        composed.Concatenate(GetCurve(c), entries);
        GetCurve(c) = composed;
    };
    auto after = [&](int c, const MvCurveLinearization& line) { GetCurve(c).Concatenate(line, entries); };
    if (channels > 0 && colorType == MvColorType::Gray) {
        // Normalised GRAY runs opposite to the tag's gray: 0 is the tag's 1.
        if (output)
            after(0, Line(1, 0));
        else
            before(0, Line(1, 0));
    } else if (colorType == MvColorType::Lab) {
        // The 16-bit corrections touch channel 0, L*: going in, a normalised 1.0 becomes 0.99611,
        // where the tag stores L* = 100, and coming out it is scaled back. For 8-bit output the
        // corrected channels are a* and b*: neutral is 128/255 = 0.50196 in the tag and becomes
        // 32768/65535, about 0.5. Input curves of an 8-bit tag are left as they are.
        if (!output && lut16 && channels > 0)
            before(0, Line(0, kLab16Down));
        else if (output && lut16 && channels > 0)
            after(0, Line(0, kLab16Up));
        else if (output && !lut16)
            for (int c = 1; c < std::min(channels, 3); ++c)
                after(c, Line(0, kLab16Down));
    }
    // Has to follow the corrections, since a straight table combined with one of the lines is no
    // longer an identity.
    CheckIdentity();
}

// Each curve found to be an identity is also marked as one, even if others are not. The whole step
// counts as an identity when all its curves do, which includes a step without curves.
bool MvICCLutLinTrafo::CheckIdentity()
{
    int identities = 0;
    const int n = GetCurveCount();
    for (int i = 0; i < n; ++i) {
        if (GetCurve(i).IsIdentity()) {
            GetCurve(i).SetIdentity();
            ++identities;
        }
    }
    mIdentity = identities == n;
    return mIdentity;
}

// ---------------------------------------------------------------------------------------
// lut8/lut16 matrix

MvICCLutMatrixTrafo::MvICCLutMatrixTrafo() : mMatrix(3, 3) { mMatrix.SetIdentity(); }

// Copies the matrix, so later changes to the tag do not reach this step until SetTag is called
// again.
void MvICCLutMatrixTrafo::SetTag(MvICCLutTag* tag)
{
    if (!tag)
        MV_RAISE(ArgErr, nullptr);
    if (!IsLutType(tag->GetType()))
        MV_RAISE(InvalidICCTag, nullptr);
    if (!tag->GetData(tag->GetByteOrder()).bytes)
        MV_RAISE(PtrInvalid, nullptr);
    mMatrix = tag->GetMatrix();
    // -1 stands for "not determined yet", so GetOption works the answer out from the new matrix
    // and does not repeat that of the former one.
    SetOption(1, -1);
}

// The first element is held against 1 and the other diagonal elements against the first, which
// also rules out a uniform scaling such as 0.5 on the diagonal.
bool MvICCLutMatrixTrafo::IsIdentity() const
{
    const double first = mMatrix.GetValue(0, 0);
    if (std::fabs(first - 1.0) > kLinearTolerance)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double v = mMatrix.GetValue(r, c);
            if (r == c ? std::fabs(v - first) > kLinearTolerance : std::fabs(v) > kLinearTolerance)
                return false;
        }
    return true;
}

// Option 1 tells whether each output depends on its own input alone, which for a matrix means that
// it is diagonal. It is worked out on the first query and then stored as 1 or 0.
int MvICCLutMatrixTrafo::GetOption(int index)
{
    if (index == 1 && MvTrafo::GetOption(1) == -1) {
        bool diagonal = true;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (r != c && std::fabs(mMatrix.GetValue(r, c)) > kLinearTolerance)
                    diagonal = false;
        SetOption(1, diagonal ? 1 : 0);
    }
    return MvTrafo::GetOption(index);
}

// Results are not clamped here, unlike in MvICC4LutMatrixTrafo, so they can leave 0..1. The colour
// type of the input is carried over.
MvVector MvICCLutMatrixTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    if (in.GetDim() != 3)
        MV_RAISE(DimMismatch, nullptr);
    MvVector out(3, in.GetColorType());
    for (int r = 0; r < 3; ++r)
        out[r] = mMatrix.GetValue(r, 0) * in[0] + mMatrix.GetValue(r, 1) * in[1] + mMatrix.GetValue(r, 2) * in[2];
    return out;
}

// ---------------------------------------------------------------------------------------
// lut8/lut16 CLUT

MvICCLutLutTrafo::MvICCLutLutTrafo() : MvLutTrafo(kMvWeightsSimplexLinearFourth) {}

MvICCLutLutTrafo::~MvICCLutLutTrafo() = default;

// Takes the shape and the byte range of the grid from the tag. Null detaches the step, which then
// reports no inputs and passes the dimension through. The offsets hold for the tag's present
// layout, so a reshaped tag needs a new call.
void MvICCLutLutTrafo::SetTag(MvICCLutTag* tag)
{
    mTag = tag;
    SetOption(1, -1);
    // Cleared ahead of the checks, so a tag of the wrong type leaves no dimensions of a former tag
    // behind.
    mInputs = mOutputs = 0;
    if (!tag)
        return;
    if (!IsLutType(tag->GetType()))
        MV_RAISE(InvalidICCTag, nullptr);
    const MvICCTagData d = TagHostData(*tag);
    mInputs = tag->GetInputChannels();
    mOutputs = tag->GetOutputChannels();
    mWidth = tag->GetType() == MvICCSig::Lut16 ? 2 : 1;
    mOutputType = NormTypeOf(mOutputs);
    tag->GetCLUTRange(mCLUTOffset, mCLUTEnd);
    if (mCLUTEnd > d.length)
        MV_RAISE(InvalidICCTag, nullptr);
    // These tag types have one grid size for all inputs, so the same number is repeated for each.
    GetCLUT().SetGridPoints(MvArray<int>(mInputs, tag->GetGridPoints()));
    GetCLUT().SetOutputChannels(mOutputs);
}

int MvICCLutLutTrafo::GetSrcDim() const { return mTag ? mInputs : 0; }

int MvICCLutLutTrafo::GetDstDim(int srcDim) const { return mTag ? mOutputs : srcDim; }

int MvICCLutLutTrafo::GetSrcColorType() const { return NormTypeOf(GetSrcDim()); }

int MvICCLutLutTrafo::GetDstColorType(int) const { return NormTypeOf(GetDstDim(0)); }

void MvICCLutLutTrafo::GetNodeOutput(MvVector& out, int node) const
{
    if (!mTag)
        MV_RAISE(PtrInvalid, nullptr);
    const MvICCTagData d = mTag->GetData(GetHostByteOrder());
    // With 3 outputs of 2 bytes, node 10 starts 60 bytes into the table. The 64-bit arithmetic
    // keeps a large node number from wrapping before the range check.
    const int64_t at = mCLUTOffset + int64_t(mWidth) * mOutputs * node;
    if (node < 0 || at + int64_t(mWidth) * mOutputs > mCLUTEnd)
        MV_RAISE(IndexError, nullptr);
    if (mCLUTEnd > d.length)
        MV_RAISE(InvalidICCTag, nullptr);  // the tag was reshaped since SetTag
    if (out.GetDim() != mOutputs)
        out.SetDim(mOutputs);
    // Detaches the vector from storage it may share before the buffer is written, so that other
    // vectors do not change along with it.
    out.MakeUnique();
    double* v = out.GetBuffer();
    const uint8_t* p = d.bytes + at;
    if (mWidth == 1) {
        for (int c = 0; c < mOutputs; ++c)
            v[c] = p[c] * (1.0 / 255.0);
    } else {
        for (int c = 0; c < mOutputs; ++c)
            v[c] = LoadHost16(p + 2 * c) * (1.0 / 65535.0);
    }
    out.SetColorType(mOutputType);
}

namespace {

// Corner weights of a cell for the simplex kind: the fractions sorted in descending
// order walk from corner 0 to the far corner one input at a time; corner j weighs
// f(j-1) - f(j). Writes the n + 1 corner offsets (in node units) and weights.
int SimplexCorners(const double* fraction, const int64_t* stride, int n, int64_t* corner, double* weight)
{
    // Fractions 0.2, 0.7, 0.5 give the order 1, 2, 0 and the weights 0.3, 0.2, 0.3, 0.2, which sum
    // to 1. The corners are the cell's origin, then one step along input 1, then also along input
    // 2, and last along input 0.
    int order[MvICCLutTag::kMaxLutInputs];
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // The strict comparison keeps equal fractions in input order. The corner between two equal
    // ones gets weight 0, and the interpolation loops skip it.
    for (int i = 1; i < n; ++i)  // insertion sort: n is small, mostly 3 or 4
        for (int j = i; j > 0 && fraction[order[j]] > fraction[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    int64_t at = 0;
    double previous = 1.0;
    for (int j = 0; j < n; ++j) {
        corner[j] = at;
        weight[j] = previous - fraction[order[j]];
        previous = fraction[order[j]];
        at += stride[order[j]];
    }
    corner[n] = at;
    weight[n] = previous;
    return n + 1;
}

// Corners and weights of a cell: all 2^n for multilinear, n + 1 for simplex, and for the
// simplex kind with a linear fourth input two simplexes of the other inputs. Returns the
// count; inlined where n is a constant, so each kernel keeps its unrolled loops.
[[gnu::always_inline]] inline int CellCorners(
    int mode, const double* fraction, const int64_t* stride, int n, int64_t* corner, double* weight)
{
    // Bit n - 1 - i of the corner number belongs to input i, so input 0 has the highest bit: with
    // 3 inputs, corner 5 (binary 101) is high in inputs 0 and 2. Each weight is the product of the
    // fractions on the high side and their complements on the low side.
    if (mode == kMvWeightsMultilinear) {
        const int count = 1 << n;
        for (int c = 0; c < count; ++c) {
            double w = 1.0;
            int64_t at = 0;
            for (int i = 0; i < n; ++i) {
                const bool high = (c >> (n - 1 - i)) & 1;
                w *= high ? fraction[i] : 1.0 - fraction[i];
                at += high ? stride[i] : 0;
            }
            corner[c] = at;
            weight[c] = w;
        }
        return count;
    }
    // Below 4 inputs there is no fourth input to separate, and the plain simplex at the end is
    // used. With 4 inputs this takes 8 corners where multilinear takes 16.
    if (mode == kMvWeightsSimplexLinearFourth && n >= 4) {
        double f[MvICCLutTag::kMaxLutInputs];
        int64_t st[MvICCLutTag::kMaxLutInputs];
        // Gathers the inputs other than the one with index 3, keeping their order.
        for (int i = 0, j = 0; i < n; ++i)
            if (i != 3) {
                f[j] = fraction[i];
                st[j++] = stride[i];
            }
        const int m = SimplexCorners(f, st, n - 1, corner, weight);
        // The upper simplex is derived from the lower one, so its weight has to be written before
        // the lower weight is scaled down. The two shares of each corner, for example 0.25 and
        // 0.75, add up to its former weight.
        for (int k = 0; k < m; ++k) {
            corner[m + k] = corner[k] + stride[3];
            weight[m + k] = weight[k] * fraction[3];
            weight[k] *= 1.0 - fraction[3];
        }
        return 2 * m;
    }
    return SimplexCorners(fraction, stride, n, corner, weight);
}

// Interpolate for N inputs and M outputs of W bytes over many columns (rows of src and
// dst): the same operations in the same order, with the grid's shape taken once.
template <int N, int M, int W>
void InterpolateColumns(const uint8_t* table, int g, int mode, const double* src, double* dst, int cols)
{
    // The multilinear count is the largest of the modes: for 4 inputs 16 against 8 and 5, for 3
    // inputs 8 against 4.
    constexpr int kCorners = 1 << N;
    int64_t stride[N];
    // The last input varies fastest: 3 inputs with 33 grid points have strides of 1089, 33 and 1
    // nodes.
    for (int i = N - 1, s = 1; i >= 0; --i, s *= g)
        stride[i] = s;
    const double top = g - 1;
    const double scale = W == 1 ? 1.0 / 255.0 : 1.0 / 65535.0;
    for (int j = 0; j < cols; ++j) {
        double fraction[N];
        int64_t base = 0;
        for (int i = 0; i < N; ++i) {
            double x = src[int64_t(i) * cols + j];
            // NaN is caught first, because clamp would pass it on and turning it into an integer
            // has no defined result.
            x = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0) * top;
            // The upper end belongs to the last cell: with 33 points, input 1.0 gives x = 32, cell
            // 31 and fraction 1, so the upper corner is still node 32 and no read goes past the
            // grid.
            const int cell = std::min(int(x), g - 2);
            fraction[i] = x - cell;
            base += cell * stride[i];
        }
        int64_t corner[kCorners];
        double weight[kCorners];
        const int count = CellCorners(mode, fraction, stride, N, corner, weight);
        double v[M] = {};
        for (int k = 0; k < count; ++k) {
            if (weight[k] == 0.0)
                continue;
            const uint8_t* p = table + (base + corner[k]) * (M * W);
            // Folding the scale into the weight spares a division for each stored value.
            const double w = weight[k] * scale;
            for (int c = 0; c < M; ++c)
                v[c] += w * (W == 1 ? double(p[c]) : double(LoadHost16(p + 2 * c)));
        }
        for (int c = 0; c < M; ++c)
            dst[int64_t(c) * cols + j] = v[c];
    }
}

using ColumnKernel = void (*)(const uint8_t*, int, int, const double*, double*, int);

// Returns null for output counts other than 3 and 4, which sends the caller to its general loop.
template <int N>
ColumnKernel PickColumnKernel(int outputs, int width)
{
    if (outputs == 3)
        return width == 1 ? InterpolateColumns<N, 3, 1> : InterpolateColumns<N, 3, 2>;
    if (outputs == 4)
        return width == 1 ? InterpolateColumns<N, 4, 1> : InterpolateColumns<N, 4, 2>;
    return nullptr;
}

// The kernel of a common shape (3 or 4 inputs and outputs), else null.
ColumnKernel FindColumnKernel(int inputs, int outputs, int width)
{
    if (width != 1 && width != 2)
        return nullptr;
    if (inputs == 3)
        return PickColumnKernel<3>(outputs, width);
    if (inputs == 4)
        return PickColumnKernel<4>(outputs, width);
    return nullptr;
}

}  // namespace

// Decides whether the table can be read directly instead of through the base class. A cell needs
// at least two grid points, the input must have the tag's dimension, and no input range may be
// set, since the direct path takes 0..1 for granted. Multilinear stops at 8 inputs because
// Interpolate has room for 2^8 = 256 corners; the simplex kinds need at most twice the number of
// inputs.
bool MvICCLutLutTrafo::HasDirectPath(int inputs) const
{
    const int mode = Weights().GetMode();
    const int g = mTag ? GetCLUT().GetGridPoints(0) : 0;
    return mTag && g >= 2 && inputs == mInputs && mInputs <= MvICCLutTag::kMaxLutInputs &&
           GetInputMin().GetDim() == 0 &&
           (mode == kMvWeightsMultilinear ? mInputs <= 8
                                          : mode == kMvWeightsSimplex || mode == kMvWeightsSimplexLinearFourth);
}

// Interpolates one colour for shapes without a kernel, with the same steps as InterpolateColumns
// but sizes known at run time. HasDirectPath must hold before the call, as nothing is checked
// here, and v needs room for all outputs.
void MvICCLutLutTrafo::Interpolate(const uint8_t* table, const double* in, double* v) const
{
    const int mode = Weights().GetMode();
    const int g = GetCLUT().GetGridPoints(0);
    const int n = mInputs;
    // Cell of each input, clamped to the border cells (NaN counts as 0), and the fraction.
    int64_t stride[MvICCLutTag::kMaxLutInputs];
    double fraction[MvICCLutTag::kMaxLutInputs];
    int64_t base = 0;
    for (int i = n - 1, s = 1; i >= 0; --i) {
        stride[i] = s;
        double x = in[i];
        x = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0) * (g - 1);
        const int cell = std::min(int(x), g - 2);
        fraction[i] = x - cell;
        base += cell * stride[i];
        s *= g;
    }
    int64_t corner[1 << 8];
    double weight[1 << 8];
    const int count = CellCorners(mode, fraction, stride, n, corner, weight);
    for (int c = 0; c < mOutputs; ++c)
        v[c] = 0.0;
    const double scale = mWidth == 1 ? 1.0 / 255.0 : 1.0 / 65535.0;
    for (int k = 0; k < count; ++k) {
        if (weight[k] == 0.0)
            continue;
        // The node number times outputs times bytes per value gives the byte position, as in
        // GetNodeOutput.
        const uint8_t* p = table + (base + corner[k]) * mOutputs * mWidth;
        const double w = weight[k] * scale;
        if (mWidth == 1)
            for (int c = 0; c < mOutputs; ++c)
                v[c] += w * p[c];
        else
            for (int c = 0; c < mOutputs; ++c)
                v[c] += w * LoadHost16(p + 2 * c);
    }
}

// Fetches the data again for each call, because the stored offsets stay usable when the buffer has
// moved, which a kept pointer would not. Comparing the table's end with the length once covers all
// the nodes read afterwards.
const uint8_t* MvICCLutLutTrafo::CheckedTable() const
{
    const MvICCTagData d = mTag->GetData(GetHostByteOrder());
    if (mCLUTEnd > d.length)
        MV_RAISE(InvalidICCTag, nullptr);
    return d.bytes + mCLUTOffset;
}

MvVector MvICCLutLutTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    if (!HasDirectPath(in.GetDim()))
        return MvLutTrafo::Apply(in, info);
    const uint8_t* table = CheckedTable();
    double x[MvICCLutTag::kMaxLutInputs];
    for (int i = 0; i < mInputs; ++i)
        x[i] = in[i];
    // The vector is created with the output size, so Interpolate can write straight into its
    // buffer.
    MvVector out(mOutputs, mOutputType);
    Interpolate(table, x, out.GetBuffer());
    return out;
}

MvMatrix MvICCLutLutTrafo::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    const int cols = in.GetCols();
    // An empty matrix goes to the base class too, so below there is at least one column and the
    // reference to element (0, 0) exists.
    if (cols <= 0 || !HasDirectPath(in.GetRows()))
        return MvLutTrafo::ApplyMatrix(in, progress);
    const uint8_t* table = CheckedTable();
    // The values lie row by row with one colour per column, so input i of colour j is at i * cols
    // + j.
    const double* src = in.GetData();
    MvMatrix out(mOutputs, cols, mOutputType);
    double* dst = &out.GetValueRef(0, 0);
    if (const ColumnKernel kernel = FindColumnKernel(mInputs, mOutputs, mWidth)) {
        kernel(table, GetCLUT().GetGridPoints(0), Weights().GetMode(), src, dst, cols);
        if (progress)
            progress->SetProgress(1.0);
        return out;
    }
    // Shapes without a kernel go colour by colour: the inputs are gathered from their rows,
    // interpolated, and the outputs spread over the rows of the result.
    double x[MvICCLutTag::kMaxLutInputs];
    std::vector<double> v(size_t(std::max(mOutputs, 1)));
    for (int j = 0; j < cols; ++j) {
        for (int i = 0; i < mInputs; ++i)
            x[i] = src[int64_t(i) * cols + j];
        Interpolate(table, x, v.data());
        for (int c = 0; c < mOutputs; ++c)
            dst[int64_t(c) * cols + j] = v[c];
    }
    if (progress)
        progress->SetProgress(1.0);
    return out;
}

// Writes through to the tag itself, so the change is visible to everything that reads this tag.
// Without a tag the call does nothing.
void MvICCLutLutTrafo::SetNodeOutput(int node, const MvVector& value)
{
    if (mTag)
        mTag->SetGridNode(node, value);
}

int MvICCLutLutTrafo::GetOption(int index)
{
    if (index != 1 || MvTrafo::GetOption(1) != -1)
        return MvTrafo::GetOption(index);
    if (!mTag)
        MV_RAISE(PtrInvalid, nullptr);
    // Without data the question stays open: -1 is returned but not stored, so a later call tries
    // again.
    if (!mTag->GetData(mTag->GetByteOrder()).bytes)
        return -1;
    // Each output depends on its own input only when every node's output c equals that
    // of the node on input c's axis through it (tolerance 0).
    bool separable = mInputs == mOutputs;
    const int g = mTag->GetGridPoints();
    const int64_t nodes = mTag->GetCLUTNodeCount();
    MvVector value, axis;
    // The first mismatch ends the search, so the full walk over the nodes is needed just for
    // tables that are separable or nearly so.
    for (int64_t n = 0; separable && n < nodes; ++n) {
        GetNodeOutput(value, int(n));
        // Splits the node number into grid positions, last input first. With 3 grid points and 3
        // inputs, node 14 is at positions 1, 1, 2, and it is compared with axis node 2 for output
        // 2, node 3 for output 1 and node 9 for output 0.
        int64_t rest = n;
        for (int c = mInputs - 1; c >= 0 && separable; --c) {
            const int64_t k = rest % g;
            rest /= g;
            int64_t axisNode = k;
            for (int j = c + 1; j < mInputs; ++j)
                axisNode *= g;
            GetNodeOutput(axis, int(axisNode));
            // Exact comparison works because both values come from stored integers through the
            // same scaling.
            separable = value[c] == axis[c];
        }
    }
    SetOption(1, separable ? 1 : 0);
    return MvTrafo::GetOption(1);
}

// ---------------------------------------------------------------------------------------
// lutAtoB/lutBtoA CLUT

MvICC4LutLutTrafo::MvICC4LutLutTrafo() : MvLutTrafo(kMvWeightsSimplexLinearFourth) {}

MvICC4LutLutTrafo::~MvICC4LutLutTrafo() = default;

// Clears the shape first, so a tag without a grid leaves precision 0, which GetNodeOutput and
// SetNodeOutput take as the sign that there is nothing to access.
void MvICC4LutLutTrafo::SetTag(MvICC4LutTag* tag)
{
    mTag = tag;
    mInputs = mOutputs = mPrecision = 0;
    if (!tag)
        return;
    const MvCLUT clut = tag->GetCLUT();
    if (!clut.GetData())
        return;
    const MvICCTagData d = TagHostData(*tag);
    mInputs = clut.GetInputCount();
    mOutputs = clut.GetOutputChannels();
    mPrecision = clut.GetBytesPerValue();
    // Kept as a distance from the start of the tag's data, not as a pointer, so it can be applied
    // to whatever buffer GetData returns later.
    mCLUTOffset = clut.GetData() - d.bytes;
    mCLUTEnd = mCLUTOffset + clut.GetDataLength();
    // Takes an array of grid sizes, as the inputs of this tag type may differ in theirs.
    GetCLUT().SetGridPoints(clut.GetGridPointArray());
    GetCLUT().SetOutputChannels(mOutputs);
}

int MvICC4LutLutTrafo::GetSrcDim() const { return mInputs; }

// Passing the dimension through applies to a step without a tag. With a tag that has no grid the
// result is 0.
int MvICC4LutLutTrafo::GetDstDim(int srcDim) const { return mTag ? mOutputs : srcDim; }

int MvICC4LutLutTrafo::GetSrcColorType() const { return NormTypeOf(GetSrcDim()); }

int MvICC4LutLutTrafo::GetDstColorType(int) const { return NormTypeOf(GetDstDim(0)); }

void MvICC4LutLutTrafo::GetNodeOutput(MvVector& out, int node) const
{
    if (!mTag || mPrecision == 0)
        MV_RAISE(PtrInvalid, nullptr);
    const MvICCTagData d = mTag->GetData(GetHostByteOrder());
    const int64_t at = mCLUTOffset + int64_t(mPrecision) * mOutputs * node;
    if (node < 0 || at + int64_t(mPrecision) * mOutputs > mCLUTEnd)
        MV_RAISE(IndexError, nullptr);
    if (mCLUTEnd > d.length)
        MV_RAISE(InvalidICCTag, nullptr);
    if (out.GetDim() != mOutputs)
        out.SetDim(mOutputs);
    out.MakeUnique();
    // The node values are plain numbers from 0 to 1, so a type left on a reused vector is removed.
    out.SetColorType(0);
    double* v = out.GetBuffer();
    const uint8_t* p = d.bytes + at;
    if (mPrecision == 1) {
        for (int c = 0; c < mOutputs; ++c)
            v[c] = p[c] / 255.0;
    } else {
        for (int c = 0; c < mOutputs; ++c)
            v[c] = LoadHost16(p + 2 * c) / 65535.0;
    }
}

// Stores one node in the tag's own bytes at the table's precision. Without a grid the call is
// ignored, while a wrong dimension or a node outside the table raises before anything is written.
void MvICC4LutLutTrafo::SetNodeOutput(int node, const MvVector& value)
{
    if (!mTag || mPrecision == 0)
        return;
    if (value.GetDim() != mOutputs)
        MV_RAISE(DimMismatch, nullptr);
    const MvICCTagData d = mTag->GetData(GetHostByteOrder());
    const int64_t at = mCLUTOffset + int64_t(mPrecision) * mOutputs * node;
    if (node < 0 || at + int64_t(mPrecision) * mOutputs > mCLUTEnd || mCLUTEnd > d.length)
        MV_RAISE(IndexError, nullptr);
    uint8_t* p = d.bytes + at;
    for (int c = 0; c < mOutputs; ++c) {
        // The range 0..1 is spread over the whole integer range, so 1.0 becomes 255 or 65535.
        if (mPrecision == 1)
            p[c] = DoubleToUInt8Range(value[c], 0, 1);
        else
            StoreHost16(p + 2 * c, DoubleToUInt16Range(value[c], 0, 1));
    }
}

// ---------------------------------------------------------------------------------------
// lutAtoB/lutBtoA matrix

MV_IMPLEMENT_CLASS(MvICC4LutMatrixTrafo, MvTrafo)

MvICC4LutMatrixTrafo::MvICC4LutMatrixTrafo() : mMatrix(3, 3), mOffset(3)
{
    mMatrix.SetIdentity();
}

void MvICC4LutMatrixTrafo::SetMatrix(MvICC4LutTag& tag)
{
    const MvArray<int32_t> m = tag.GetMatrix();
    // The tag holds twelve numbers: nine matrix elements row by row, then three offsets. Element 5
    // goes to row 1, column 2, and a stored 65536 stands for 1.0.
    for (int i = 0; i < 9; ++i)
        mMatrix.GetValueRef(i / 3, i % 3) = S15Fixed16ToDouble(m[i]);
    for (int i = 9; i < 12; ++i)
        mOffset[i - 9] = S15Fixed16ToDouble(m[i]);
}

MvVector MvICC4LutMatrixTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    if (in.GetDim() != 3)
        MV_RAISE(DimMismatch, nullptr);
    MvVector out(3, in.GetColorType());
    for (int r = 0; r < 3; ++r) {
        const double v = mMatrix.GetValue(r, 0) * in[0] + mMatrix.GetValue(r, 1) * in[1] +
                         mMatrix.GetValue(r, 2) * in[2] + mOffset[r];
        // Holds the result in 0..1, the range of the curves that follow, which an offset or large
        // coefficients could otherwise leave.
        out[r] = std::clamp(v, 0.0, 1.0);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Curve lists, gray tone curve, Lab adapter

void MvICCLinTrafo::SetCurves(const std::vector<MvObjectPtr<MvICCTag>>& curves)
{
    SetCurveCount(int(curves.size()));
    for (size_t i = 0; i < curves.size(); ++i)
        SetCurveFromICCTag(GetCurve(int(i)), curves[i].Get());
}

// Loads a curve from either kind of ICC curve tag: tabulated values are taken over in the range
// 0..1, and a formula is sampled at a fixed number of points. A tag that is neither raises
// MissingICCTag.
void SetCurveFromICCTag(MvCurveLinearization& curve, MvICCTag* tag)
{
    if (auto* table = MvCast<MvICCCurveTag>(tag)) {
        curve.SetCurve(table->GetValues(0.0, 1.0));
    } else if (auto* parametric = MvCast<MvICCParametricCurveTag>(tag)) {
        int type = 0;
        MvVector parameters;
        parametric->GetParameters(type, parameters);
        curve.SampleParametric(type, parameters, MvICCLinTrafo::kParametricSamples, 0);
    } else {
        MV_RAISE(MissingICCTag, nullptr);
    }
}

MvGrayTRCTrafo::MvGrayTRCTrafo() : mLinearization(MvColorType::Gray) {}

int MvGrayTRCTrafo::GetSrcDim() const { return mSrcType ? MvColors::GetDimension(mSrcType) : 0; }

int MvGrayTRCTrafo::GetDstDim(int) const { return mDstType ? MvColors::GetDimension(mDstType) : 0; }

// Runs in both directions. From gray the curve gives the lightness of a neutral PCS colour; from
// the PCS the luminance or L* goes backwards through the same curve.
MvVector MvGrayTRCTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out = in;
    // A vector with a known colour type is brought to the source type first. One without is taken
    // to be in it already.
    if (MvColors::IsKnownColorType(out.GetColorType()))
        out = ColorConvert(mSrcType, out);
    out = ColorToNorm(out);
    const MvVectorLinearization& curves = mLinearization;
    if (mSrcType == MvColorType::Gray) {
        // The normalised gray runs opposite to the tag's, so it is flipped before the curve here
        // and after the inverse curve below.
        MvVector gray(1, MvColors::NormColorType(1), 1.0 - out[0]);
        // Naming the class in the call bypasses an override in the member's own class, so the
        // curve is applied without what that would add.
        const double y = curves.MvVectorLinearization::ApplyCurves(gray)[0];
        // Scaling the white keeps the result neutral. With y = 0.5 all three XYZ values are
        // halved, whereas for Lab just L* drops from 100 to 50.
        MvVector pcs = mDstType == MvColorType::XYZ ? MvColors::XYZWhiteD50() : MvColors::LabWhite();
        if (mDstType == MvColorType::XYZ)
            pcs *= y;
        else
            pcs[0] *= y;
        return pcs;
    }
    // Normalised XYZ runs over 0..200, so Y = 100 is 0.5.
    const double y = mSrcType == MvColorType::XYZ ? 2.0 * out[1] : out[0];
    // Y = 18 is 0.09 normalised and 0.18 after doubling, and the inverse curve finds the device
    // value that gives it.
    const MvVector v = curves.MvVectorLinearization::ApplyInverseCurves(MvVector(1, MvColors::NormColorType(1), y));
    return NormToColor(MvVector(1, MvColors::NormColorType(1), 1.0 - v[0]), MvColorType::Gray);
}

// Rescales a* and b* between two encodings of neutral. Towards the tag 0.5 becomes 0.5 * 256/255 =
// 128/255; from the tag 128/255 becomes 32768/65535. L* is left alone, since 1.0 means 100 on both
// sides.
MvAdaptICC4LabNorm::MvAdaptICC4LabNorm(bool toTag) :
    MvColorTrafo(MvColors::NormColorType(3), MvColors::NormColorType(3)),
    mFactor(toTag ? 256.0 / 255.0 : 65280.0 / 65535.0)
{
}

MvVector MvAdaptICC4LabNorm::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out = in;
    if (out.GetDim() >= 3) {
        out[1] *= mFactor;
        out[2] *= mFactor;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Factories of the LUT tags

namespace {

// Picks the step class by the tag's type, which gives the 8-bit and 16-bit tags distinct classes
// with shared behaviour.
template <class Step8, class Step16>
MvObjectPtr<MvTrafo> NewLutStep(MvICCLutTag& tag)
{
    MvObjectPtr<MvTrafo> step;
    if (tag.GetType() == MvICCSig::Lut8)
        step.Adopt(new Step8);
    else if (tag.GetType() == MvICCSig::Lut16)
        step.Adopt(new Step16);
    else
        MV_RAISE(InvalidICCTag, nullptr);
    return step;
}

}  // namespace

namespace {

// The input or output curves of the tag; null when all are identities.
template <class Step8, class Step16>
MvTrafo* NewCurveStep(MvICCLutTag& tag, int colorType, bool input)
{
    MvObjectPtr<MvTrafo> step = NewLutStep<Step8, Step16>(tag);
    // Holds for the template arguments used below, as long as both step classes derive from
    // MvICCLutLinTrafo.
    auto* curves = static_cast<MvICCLutLinTrafo*>(step.Get());
    // Loads the curves with their Lab or gray corrections, so the identity test that follows sees
    // the final curves.
    curves->SetTag(&tag, colorType);
    if (curves->IsIdentity())
        return nullptr;
    if (input)
        step->SetOption(2, tag.GetGridPoints());
    // Hands the step over to the caller. On the early return above, the smart pointer releases it
    // instead.
    return step.Detach();
}

}  // namespace

MvTrafo* MvICCLutTag::NewInputTrafo(int colorType)
{
    return NewCurveStep<MvICCLut8InputTrafo, MvICCLut16InputTrafo>(*this, colorType, true);
}

MvTrafo* MvICCLutTag::NewOutputTrafo(int colorType)
{
    return NewCurveStep<MvICCLut8OutputTrafo, MvICCLut16OutputTrafo>(*this, colorType, false);
}

// Returns null for an identity matrix, so that the caller can leave the step out.
MvTrafo* MvICCLutTag::NewMatrixTrafo()
{
    MvObjectPtr<MvTrafo> step = NewLutStep<MvICCLut8MatrixTrafo, MvICCLut16MatrixTrafo>(*this);
    auto* matrix = static_cast<MvICCLutMatrixTrafo*>(step.Get());
    matrix->SetTag(this);
    if (matrix->IsIdentity())
        return nullptr;
    return step.Detach();
}

// Returns the grid step, or null when it can be left out: source and destination type agree, the
// grid has just its 2 end points per input, and the table is an identity. A finer grid is kept
// without testing, and so is one between different types, because it also changes what the values
// mean.
MvTrafo* MvICCLutTag::NewLutTrafo(int interpolationKind, int srcType, int dstType)
{
    MvObjectPtr<MvTrafo> step = NewLutStep<MvICCLut8LutTrafo, MvICCLut16LutTrafo>(*this);
    auto* lut = static_cast<MvICCLutLutTrafo*>(step.Get());
    lut->SetTag(this);
    if (srcType == dstType && GetGridPoints() == 2 && lut->IsIdentity())
        return nullptr;
    lut->GetHyperSquareWeights()->SetMode(interpolationKind);
    step->SetOption(2, GetGridPoints());
    if (srcType != dstType)
        step->SetOption(6, 0);
    return step.Detach();
}

MvTrafo* MvICC4LutTag::CreateCurveTrafo(int kind)
{
    // Called for its effect, bringing the data into host byte order before the element is cut out
    // of it. The returned data is not used.
    GetData(GetHostByteOrder());
    const MvICCTagData element = GetElement(kind);
    // A tag may leave out a curve set. The null then makes AppendTrafos skip that step.
    if (!element.bytes)
        return nullptr;
    std::vector<MvObjectPtr<MvICCTag>> curves;
    ReadCurves(element, GetChannelCount(kind), curves);
    MvObjectPtr<MvICCLinTrafo> step;
    step.Adopt(new MvICCLinTrafo);
    step->SetCurves(curves);
    return step.Detach();
}

void MvICC4LutTag::AppendTrafos(MvTrafoList& list, int interpolationKind)
{
    HostData(24);
    MvObjectPtr<MvTrafo> a, b, m, clut, matrix;
    a.Adopt(CreateCurveTrafo(kACurves));
    m.Adopt(CreateCurveTrafo(kMCurves));
    b.Adopt(CreateCurveTrafo(kBCurves));
    if (GetElementOffset(kCLUT) != 0) {
        auto* step = new MvICC4LutLutTrafo;
        // Adopted before SetTag runs, so the step is released if SetTag raises.
        clut.Adopt(step);
        step->SetTag(this);
        step->GetHyperSquareWeights()->SetMode(interpolationKind);
    }
    bool negativeOffset = false;
    if (GetElementOffset(kMatrix) != 0) {
        auto* step = new MvICC4LutMatrixTrafo;
        matrix.Adopt(step);
        step->SetMatrix(*this);
        const MvVector offset = step->GetOffset();
        // One negative offset among the three is enough.
        for (int i = 0; i < 3; ++i)
            negativeOffset = negativeOffset || offset[i] < 0;
    }
    // Curves next to a matrix with a negative offset stay out of a link's curve tables.
    auto append = [&list](MvObjectPtr<MvTrafo>& step) {
        // Passes the step from the local pointer to the list. Absent steps are null and add
        // nothing.
        if (step)
            list.Append(step.Detach(), true);
    };
    if (GetType() == MvICCSig::LutAtoB) {
        // Here the A curves are held back just for a negative offset, while M curves, when
        // present, are held back in either case.
        if (a && matrix && negativeOffset)
            a->SetOption(6, 0);
        if (m)
            m->SetOption(6, 0);
        // Device to PCS runs A curves, grid, M curves, matrix, B curves. The other branch appends
        // the same five in reverse, so B curves are on the PCS side in both.
        append(a);
        append(clut);
        append(m);
        append(matrix);
        append(b);
    } else {
        if (b && matrix && negativeOffset)
            b->SetOption(6, 0);
        append(b);
        append(matrix);
        append(m);
        append(clut);
        append(a);
    }
}
