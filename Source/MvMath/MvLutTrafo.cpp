/*
 * Maps an input vector onto a regular grid and returns the weighted sum of the node vectors around
 * it. LocateCell turns the input into the node number of the cell's corner 0 and one fraction per
 * input, the weights object turns the fractions into corner weights, and the corner offsets of the
 * grid table turn corners into node numbers. Averaging adaptation gathers corrections per node in
 * the accumulator members, which AdaptToSamples empties before and after a run and
 * FinishAdaptation divides out. Node inputs are derived from the current grid and input range, so
 * both have to be set before nodes are filled.
 */
#include "MvMath/MvLutTrafo.h"

#include <algorithm>

#include "MvCore/MvError.h"
#include "MvMath/MvLutKernel.h"
#include "MvTools/MvGlobalSettings.h"

MvLutTrafo::MvLutTrafo(int mode) : MvHyperSquareTrafo(mode) {}

MvLutTrafo::~MvLutTrafo() = default;

void* MvLutTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return this;
    return MvTrafo::Cast(className);
}

MvVector MvLutTrafo::Apply(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    if (Weights().GetMode() & kMvWeightsSecondOrder) {
        MvVector weights;
        MvArray<int> nodes;
        GetNonZeroWeights(weights, nodes, in);
        InterpolateAt(out, nodes, weights);
    } else {
        Interpolate(out, in);
    }
    return out;
}

int MvLutTrafo::LocateCell(const MvVector& in, double* fractions) const
{
    const int n = std::max(in.GetDim(), 0);
    const int k = mCLUT.GetInputCount();
    if (n > k)
        MV_RAISE(IndexError, "input with more values than the grid has inputs");
    if (n < k)
        MV_RAISE(DimMismatch, "input with fewer values than the grid has inputs");
    const bool ranged = n == mRangeMin.GetDim() && n == mRangeMax.GetDim();
    const double* x = in.GetBuffer();
    const double* lo = mRangeMin.GetBuffer();
    const double* hi = mRangeMax.GetBuffer();
    const int* g = mCLUT.GetGridPointArray().GetData();
    int64_t b = 0;
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        if (ranged) {
            const double width = hi[i] - lo[i];
            // Only equal ends are refused. A reversed range still maps its first end to 0 and its
            // second to 1: with lo 10 and hi 0, the value 2.5 gives -7.5 / -10 = 0.75.
            if (width == 0.0)
                MV_RAISE(DivZero, "input range of width 0");
            v = (v - lo[i]) / width;
        }
        const int gi = g[i];
        int cell = 0;
        MvUnitCell(v, gi, cell, fractions[i]);
        // Builds the node number digit by digit, with the last input running fastest: cells 1, 2,
        // 3 in a 3 x 4 x 5 grid give ((1 * 4) + 2) * 5 + 3 = 33. An input with a single grid point
        // would only multiply by 1 and add 0, so it is skipped.
        if (gi > 1)
            b = b * gi + cell;
    }
    return NarrowToInt(b);
}

void MvLutTrafo::GetWeights(MvVector& weights, const MvVector& in, int& base) const
{
    // The buffer is sized by the input, not by the grid. This holds because LocateCell compares
    // the two counts before it writes the first fraction.
    MvVector fractions(std::max(in.GetDim(), 0));
    base = LocateCell(in, fractions.GetBuffer());
    Weights().ComputeWeights(weights, fractions);
}

void MvLutTrafo::GetNonZeroWeights(MvVector& weights, MvArray<int>& nodes, const MvVector& in) const
{
    int base = 0;
    GetWeights(weights, in, base);
    KeepNonZeroWeights(weights, nodes);
    // Corner indices to node numbers.
    int* idx = nodes.GetData();
    // The corner indices are relative to the cell. Adding the offsets to base turns them into node
    // numbers of the whole grid, which the refinement below needs. The refinement can lengthen the
    // list, so idx must not be used after it.
    for (int k = 0; k < nodes.GetSize(); ++k)
        idx[k] = base + mCLUT.GetCornerOffset(unsigned(idx[k]));
    if (Weights().GetMode() & kMvWeightsSecondOrder)
        mCLUT.RefineWeightsSecondOrder(nodes, weights);
}

void MvLutTrafo::GetSupportInput(MvVector& out, int corner, int base) const
{
    GetNodeInput(out, base + mCLUT.GetCornerOffset(unsigned(corner)));
}

void MvLutTrafo::GetSupportOutput(MvVector& out, int corner, int base) const
{
    GetNodeOutput(out, base + mCLUT.GetCornerOffset(unsigned(corner)));
}

void MvLutTrafo::SetSupportOutput(int corner, const MvVector& value, int base)
{
    SetNodeOutput(base + mCLUT.GetCornerOffset(unsigned(corner)), value);
}

void MvLutTrafo::AdaptToSamples(const MvMatrix& inputs, const MvMatrix& targets, int flags)
{
    if (inputs.GetCols() < 1)
        return;
    // This test reads the flags argument, while AddToCorner and FinishAdaptation read mAdaptFlags,
    // so the two have to agree during the run.
    const bool accumulate = (flags & (kMvAdaptMean | kMvAdaptWeightedMean)) != 0;
    if (accumulate)
        ClearAccumulator();
    try {
        MvHyperSquareTrafo::AdaptToSamples(inputs, targets, flags);
        if (accumulate)
            FinishAdaptation();
    } catch (...) {
        // Drops the partial sums so that they cannot leak into a later run. Nodes already
        // rewritten before the failure keep their new values.
        ClearAccumulator();
        throw;
    }
    if (accumulate)
        ClearAccumulator();
}

void MvLutTrafo::AddToCorner(int corner, double weight, const MvVector& delta, int base)
{
    if (!Accumulating()) {
        MvHyperSquareTrafo::AddToCorner(corner, weight, delta, base);
        return;
    }
    const int m = base + mCLUT.GetCornerOffset(unsigned(corner));
    // An idle accumulator has count 0, so the first correction allocates room for all nodes and
    // fixes the dimension that later corrections must have. A node number that is still too large
    // after that, or a negative one, is refused below.
    if (m >= mAccCount) {
        const int count = mCLUT.GetNodeCount();
        mAccWeights = MvVector(count);
        mAccDeltas = MvMatrix(delta.GetDim(), count, delta.GetColorType());
        mAccCount = count;
    }
    if (m < 0 || m >= mAccCount)
        MV_RAISE(IndexError, "node outside the grid");
    if (delta.GetDim() != mAccDeltas.GetRows())
        MV_RAISE(DimMismatch, "corrections of different dimension");
    // The same factor goes into both sums, so their quotient is the wanted mean. Corrections 2 and
    // 6 with corner weights 0.25 and 0.75 give (2 + 6) / 2 = 4 as plain mean and (0.5 + 4.5) / 1 =
    // 5 as weighted mean.
    const double c = (mAdaptFlags & kMvAdaptWeightedMean) ? weight : 1.0;
    for (int r = 0; r < delta.GetDim(); ++r)
        mAccDeltas.GetValueRef(r, m) += c * delta[r];
    mAccWeights[m] += c;
}

void MvLutTrafo::SetInputRange(const MvVector& minimum, const MvVector& maximum)
{
    mRangeMin = minimum;
    mRangeMax = maximum;
}

void MvLutTrafo::SetInputRangeFromSamples(const MvMatrix& samples)
{
    const int rows = samples.GetRows();
    MvVector minimum(rows, samples.GetColorType());
    MvVector maximum(rows, samples.GetColorType());
    for (int i = 0; i < rows; ++i) {
        const MvVector row = samples.GetRow(i);
        // A row whose samples are all equal gets a range of width 0, which LocateCell later
        // refuses.
        minimum[i] = row.Min();
        maximum[i] = row.Max();
    }
    SetInputRange(minimum, maximum);
}

void MvLutTrafo::GetNodeInput(MvVector& out, int node) const
{
    MvVector position = mCLUT.GetNodePosition(node);
    const int k = position.GetDim();
    if (mRangeMin.GetDim() != k || mRangeMax.GetDim() != k) {
        out = std::move(position);
        return;
    }
    const double* p = position.GetBuffer();
    const double* lo = mRangeMin.GetBuffer();
    const double* hi = mRangeMax.GetBuffer();
    out = MvVector(k, mRangeMin.GetColorType());
    double* o = out.GetBuffer();
    // Inverse of the range mapping in LocateCell: position 0.25 in a range from 10 to 30 gives 10
    // + 0.25 * 20 = 15.
    for (int i = 0; i < k; ++i)
        o[i] = lo[i] + p[i] * (hi[i] - lo[i]);
}

void MvLutTrafo::SetNodeOutput(int, const MvVector&)
{
    MV_RAISE(UndefProc, "the lookup table stores no node outputs");
}

namespace {

// The weighted sum of the nodes' vectors as get reads them (see InterpolateAt).
template <class Get>
void SumAt(MvVector& out, const MvArray<int>& nodes, const MvVector& weights, Get get)
{
    // The list must hold at least one node, since the first one is read without a check and sets
    // the dimension of the result. Both callers handle the empty list themselves.
    const int count = nodes.GetSize();
    if (weights.GetDim() < count)
        MV_RAISE(IndexError, "fewer weights than nodes");
    const double* w = weights.GetBuffer();
    get(out, nodes[0]);
    out *= w[0];
    // The loop below writes through the raw buffer, so out must own its block and not share it
    // with another vector, such as a stored node.
    out.MakeUnique();
    MvVector term;
    for (int k = 1; k < count; ++k) {
        // A further node with weight 0 is not even read, so neither its dimension nor a non-finite
        // value in it can affect the sum.
        if (w[k] == 0.0)
            continue;
        get(term, nodes[k]);
        if (term.GetDim() != out.GetDim())
            MV_RAISE(DimMismatch, "node vectors of different dimension");
        double* o = out.GetBuffer();
        const double* t = term.GetBuffer();
        const double wk = w[k];
        for (int j = 0; j < out.GetDim(); ++j)
            o[j] += wk * t[j];
    }
}

}  // namespace

void MvLutTrafo::InterpolateInputAt(MvVector& out, const MvArray<int>& nodes, const MvVector& weights) const
{
    if (nodes.GetSize() < 1) {
        out = MvVector();
        return;
    }
    SumAt(out, nodes, weights, [this](MvVector& v, int node) { GetNodeInput(v, node); });
}

void MvLutTrafo::InterpolateAt(MvVector& out, const MvArray<int>& nodes, const MvVector& weights) const
{
    if (nodes.GetSize() < 1) {
        out = MvVector(GetDstDim(0), GetDstColorType(0));
        return;
    }
    SumAt(out, nodes, weights, [this](MvVector& v, int node) { GetNodeOutput(v, node); });
}

bool MvLutTrafo::IsIdentity() const
{
    const int count = mCLUT.GetNodeCount();
    MvVector output;
    MvVector input;
    for (int node = 0; node < count; ++node) {
        GetNodeOutput(output, node);
        GetNodeInput(input, node);
        if (output.GetDim() != input.GetDim())
            return false;
        const double* o = output.GetBuffer();
        const double* i = input.GetBuffer();
        // The comparison is exact. A node that is off by one rounding step already makes the table
        // no identity, and so does a NaN.
        for (int j = 0; j < output.GetDim(); ++j)
            if (o[j] != i[j])
                return false;
    }
    return true;
}

// The sums are left in place here and AdaptToSamples clears them afterwards. Calling this twice
// without clearing would apply the same corrections twice.
void MvLutTrafo::FinishAdaptation()
{
    if (!Accumulating())
        return;
    MvVector output;
    for (int m = 0; m < mAccCount; ++m) {
        const double s = mAccWeights[m];
        // Leaves out nodes that no sample reached, which would divide by 0. Written as a negated
        // comparison, it also skips a NaN sum.
        if (!(s > 0.0))
            continue;
        GetNodeOutput(output, m);
        if (output.GetDim() != mAccDeltas.GetRows())
            MV_RAISE(DimMismatch, "corrections of different dimension than the node");
        output.MakeUnique();
        double* o = output.GetBuffer();
        for (int r = 0; r < output.GetDim(); ++r)
            o[r] += mAccDeltas(r, m) / s;
        SetNodeOutput(m, output);
    }
}

void MvLutTrafo::FillNodes(MvTrafo* source)
{
    if (!source)
        MV_RAISE(ArgErr, "no transform to sample");
    const int threads =
        GetGlobalInt(kMvGlobalMaxTrafoThreads.name, kMvGlobalMaxTrafoThreads.defaultValue, false);
    if (threads != 0) {
        MvFillLUTData data(this);
        MvThreadTrafo filler(source, false, threads);
        filler.ProcessVectors(data, nullptr);
        return;
    }
    const int count = mCLUT.GetNodeCount();
    MvVector input;
    for (int node = 0; node < count; ++node) {
        GetNodeInput(input, node);
        SetNodeOutput(node, source->Apply(input));
    }
}

void MvLutTrafo::CopyLutState(const MvLutTrafo& other)
{
    SetHyperSquareWeights(other.GetHyperSquareWeights());
    auto& source = const_cast<MvLutTrafo&>(other);  // GetOption only reads
    for (int i = 0; i < kOptionCount; ++i)
        SetOption(i, source.GetOption(i));
    SetName(other.GetName());
    mAdaptFlags = other.mAdaptFlags;
    mCLUT.SetGridPoints(other.mCLUT.GetGridPointArray());
    mCLUT.SetOutputChannels(other.mCLUT.GetOutputChannels());
    mCLUT.SetBytesPerValue(other.mCLUT.GetBytesPerValue());
    mRangeMin = other.mRangeMin;
    mRangeMax = other.mRangeMax;
    // The count and the two sums belong together: AddToCorner takes a non-zero count as proof that
    // both are already allocated for that many nodes.
    mAccCount = other.mAccCount;
    mAccWeights = other.mAccWeights;
    mAccDeltas = other.mAccDeltas;
}

void MvLutTrafo::ClearAccumulator()
{
    // Count 0 is what makes AddToCorner allocate fresh sums at the next correction.
    mAccCount = 0;
    mAccWeights = MvVector();
    mAccDeltas = MvMatrix();
}

void MvFillLUTData::GetInput(MvVector& out, int index, MvTrafoInfo** /*info*/)
{
    mLut->GetNodeInput(out, index);
}

void MvFillLUTData::SetOutput(int index, const MvVector& vector, MvTrafoInfo** /*info*/)
{
    mLut->SetNodeOutput(index, vector);
}
