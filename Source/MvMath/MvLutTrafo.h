#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvCLUT.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvMath/MvVector.h"

// Adaptation flags of the lookup tables, beside kMvAdaptClip and kMvAdaptLargestWeight:
// the corrections of all samples are summed per node and applied once at the end, as
// their plain mean (kMvAdaptMean) or their mean weighted by the corner weights
// (kMvAdaptWeightedMean).
constexpr int kMvAdaptMean = 0x100;
constexpr int kMvAdaptWeightedMean = 0x200;

// The base of every lookup-table transform: a regular grid over the input space (the grid
// table, MvCLUT) whose nodes hold output vectors, interpolated with the corner weights of
// the weights object. An input is mapped into the unit cube through the input range (when
// both range vectors have its dimension; otherwise it is taken as unit-cube coordinates),
// clamped to the border cells (no extrapolation; NaN counts as 0) and weighed within its
// cell. Node outputs are read through GetNodeOutput, which subclasses provide.
//
// Node number = sum of index[i] * (grid points of the inputs after i), the last input
// fastest, as the corner numbering of the weights. Node k_i of input i lies at
// k_i / (g_i - 1) of the unit cube (0 when g_i is 1), mapped through the input range.
//
// Lookups only read the transform and may run on several threads as long as the
// subclass's GetNodeOutput allows it; adaptation must not overlap with anything else.
// Neither the grid nor the range is written by Write. Class name "MvLutTrafo".
class MV_EXPORT MvLutTrafo : public MvHyperSquareTrafo {
public:
    static constexpr const char* kClassName = "MvLutTrafo";

    explicit MvLutTrafo(int mode = kMvWeightsMultilinear);
    ~MvLutTrafo() override;

    // Answers "MvLutTrafo" and the MvTrafo names.
    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }

    using MvHyperSquareTrafo::Apply;

    // Second-order refined weights (mode flag kMvWeightsSecondOrder) through
    // GetNonZeroWeights and InterpolateAt, else Interpolate; Prepare is not called.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    // The cell weights (2^n) of in, base = the node number of the cell's corner 0. An
    // input with more values than the grid has inputs is MvErr::IndexError, with fewer MvErr::DimMismatch; a
    // range with equal ends on some input MvErr::DivZero.
    void GetWeights(MvVector& weights, const MvVector& in, int& base) const override;
    // The non-zero weights with their node numbers; with kMvWeightsSecondOrder refined by
    // the grid table (the list then grows by the mirror nodes).
    void GetNonZeroWeights(MvVector& weights, MvArray<int>& nodes, const MvVector& in) const override;
    // Corner index of the cell whose corner 0 is node base.
    void GetSupportInput(MvVector& out, int corner, int base) const override;
    void GetSupportOutput(MvVector& out, int corner, int base) const override;
    void SetSupportOutput(int corner, const MvVector& value, int base) override;
    // With kMvAdaptMean or kMvAdaptWeightedMean: the accumulator is emptied, every sample
    // adds its corrections, and FinishAdaptation applies them; otherwise sample by sample.
    void AdaptToSamples(const MvMatrix& inputs, const MvMatrix& targets, int flags) override;
    // Accumulates with the averaging flags, else stores output + delta at once.
    void AddToCorner(int corner, double weight, const MvVector& delta, int base) override;

    MvCLUT& GetCLUT() { return mCLUT; }
    const MvCLUT& GetCLUT() const { return mCLUT; }

    virtual void SetInputRange(const MvVector& minimum, const MvVector& maximum);
    // Per row of samples (one row per input) the minimum and maximum over its columns,
    // typed like the matrix. A matrix without columns is MvErr::DimMismatch.
    virtual void SetInputRangeFromSamples(const MvMatrix& samples);
    // The node's position, through the input range when both range vectors have the
    // grid's input count (then typed like the minimum), else unit-cube coordinates.
    virtual void GetNodeInput(MvVector& out, int node) const;
    virtual void GetNodeOutput(MvVector& out, int node) const = 0;
    // MvErr::UndefProc here: this class stores no outputs.
    virtual void SetNodeOutput(int node, const MvVector& value);
    // Weighted sums over explicit node numbers: weight 0 times the first node, plus every
    // further non-zero weight times its node. No node: an empty vector (inputs) or a zero
    // vector of the destination dimension and colour type (outputs). Fewer weights than
    // nodes is MvErr::IndexError.
    virtual void InterpolateInputAt(MvVector& out, const MvArray<int>& nodes, const MvVector& weights) const;
    virtual void InterpolateAt(MvVector& out, const MvArray<int>& nodes, const MvVector& weights) const;
    // Every node's output equals its input (value by value, dimension included); true for
    // an empty grid.
    virtual bool IsIdentity() const;
    // Applies the summed corrections: node output + delta sum / weight sum for every node
    // that a sample reached. Only with an averaging adaptation flag.
    virtual void FinishAdaptation();

    const MvVector& GetInputMin() const { return mRangeMin; }
    const MvVector& GetInputMax() const { return mRangeMax; }

    // Fills every node with source's Apply of its input, on worker threads through an
    // MvThreadTrafo when the global setting "MaxTrafoThreads" is not 0 (its value caps
    // the workers; negative: automatic), else node by node in ascending order. A failure
    // on the calling thread leaves the nodes filled so far.
    void FillNodes(MvTrafo* source);

protected:
    // The node number of the cell's corner 0 for in, and the fraction of every input
    // within the cell (fractions: one per grid input); the checks and errors of
    // GetWeights.
    int LocateCell(const MvVector& in, double* fractions) const;
    // Copies the grid table's layout (not its data), the range, the accumulator, the
    // adaptation flags, the options and the name of other, and shares its weights.
    void CopyLutState(const MvLutTrafo& other);
    // Returns the accumulator to idle.
    void ClearAccumulator();

private:
    bool Accumulating() const { return (mAdaptFlags & (kMvAdaptMean | kMvAdaptWeightedMean)) != 0; }

    MvCLUT mCLUT;
    MvVector mRangeMin;
    MvVector mRangeMax;
    // Accumulated adaptation: node count (0 when idle), weight sums per node, delta sums
    // (one column per node).
    int32_t mAccCount = 0;
    MvVector mAccWeights;
    MvMatrix mAccDeltas;
};

// The vectors of a lookup table being filled: count = nodes, input = GetNodeInput,
// output = SetNodeOutput. Holds the table without a reference.
class MV_EXPORT MvFillLUTData : public MvProcessVectorData {
public:
    explicit MvFillLUTData(MvLutTrafo* lut) : mLut(lut) {}
    int GetCount() override { return mLut->GetCLUT().GetNodeCount(); }
    void GetInput(MvVector& out, int index, MvTrafoInfo** info = nullptr) override;
    void SetOutput(int index, const MvVector& vector, MvTrafoInfo** info = nullptr) override;

private:
    MvLutTrafo* mLut;
};
