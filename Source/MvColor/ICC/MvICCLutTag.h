#pragma once

#include <cstdint>
#include <vector>

#include "MvColor/ICC/MvICCTag.h"
#include "MvData/MvArray.h"
#include "MvMath/MvCLUT.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvTrafo;
class MvTrafoList;

// lut8 ("mft1") and lut16 ("mft2") tags: everything is read from the data on each call.
// Data offsets: channels and grid points at 0..2, the 3 x 3 matrix at 4, then (lut16:
// entry counts at 40 and 42) the input tables, the CLUT (node after node, last input
// fastest) and the output tables. Every accessor checks the index against its table and
// the byte range against the data.
class MV_EXPORT MvICCLutTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCLutTag)
public:
    // Upper bound of g^i: larger tables are refused before any size is computed from them.
    static constexpr int64_t kMaxCLUTNodes = int64_t(1) << 28;
    // Inputs of a lutAtoB/lutBtoA CLUT (16 grid-point bytes); the bound of the fast paths.
    static constexpr int kMaxLutInputs = 16;

    MvICCLutTag(uint32_t signature, uint32_t type);
    void SwapByteOrder() override;

    int GetInputChannels();
    int GetOutputChannels();
    int GetGridPoints();
    int GetInputEntries();   // 256 for lut8
    int GetOutputEntries();  // 256 for lut8
    // g^i; MvErr::InvalidICCTag above kMaxCLUTNodes.
    int64_t GetCLUTNodeCount();
    // Row by row; 3 x 3 or MvErr::DimMismatch.
    MvMatrix GetMatrix();
    void SetMatrix(const MvMatrix& matrix);

    // Entry index of every input table (one value per input channel), read into values or,
    // with set, written from them. Errors: 7 for an index outside the table, 31 when the
    // table lies outside the data or the type is not served, 23 for too few values to set.
    void InputEntry8(int index, MvArray<int>& values, bool set);
    void InputEntry16(int index, MvArray<int>& values, bool set);
    // Every entry of the input (or output) tables, channel after channel, over divisor:
    // what InputEntry16/8 (OutputEntry16/8) give for each index, in one pass.
    void GetCurveTables(bool output, std::vector<double>& values, double divisor);
    // The output values of a CLUT node (node < g^i, else 7).
    void CLUTNode8(int node, MvArray<int>& values, bool set);
    void CLUTNode16(int node, MvArray<int>& values, bool set);
    // Entry index of every output table (one value per output channel).
    void OutputEntry8(int index, MvArray<int>& values, bool set);
    void OutputEntry16(int index, MvArray<int>& values, bool set);
    // The node's outputs over 0..1, of the normalised-value class.
    MvVector GetCLUTNode(int node);
    // From outputs over 0..1; MvErr::DimMismatch for another dimension.
    void SetGridNode(int node, const MvVector& values);

    void Dump(MvXStream& stream) override;
    // "Input: %d, Output: %d, LUT: %d points"
    MvString GetText() override;
    // Reads the text Dump writes back into the tag, reshaping the table when the header
    // lines name another shape.
    void SetFromText(const MvString& text) override;

    // The steps of the tag (MvICCTrafo.cpp), each with one reference for the caller, or
    // null when the step would be the identity. colorType: the colour type on the outer
    // side of the curves ("GRAY", "Lab " or 0).
    MvTrafo* NewInputTrafo(int colorType);
    MvTrafo* NewOutputTrafo(int colorType);
    MvTrafo* NewMatrixTrafo();
    // interpolationKind: kMvWeightsMultilinear, kMvWeightsSimplex or
    // kMvWeightsSimplexLinearFourth. Null for a 2-point identity grid between equal types.
    MvTrafo* NewLutTrafo(int interpolationKind, int srcType, int dstType);
    // Data offset of the first CLUT node and the table's end.
    void GetCLUTRange(int64_t& offset, int64_t& end);

private:
    struct Layout;
    Layout GetLayout();
    enum class Table { Input, Node, Output };
    void Entry(Table table, int index, MvArray<int>& values, bool set, int width);
};

// lutAtoB ("mAB ") and lutBtoA ("mBA ") tags: five element offsets (counted from the
// start of the element) at data offset 4. Only the offsets and the 16-bit CLUT values
// change byte order; the matrix and the curve sets stay big-endian.
class MV_EXPORT MvICC4LutTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICC4LutTag)
public:
    // Element kinds of the accessors.
    static constexpr int kACurves = 0;
    static constexpr int kBCurves = 1;
    static constexpr int kMCurves = 2;
    static constexpr int kMatrix = 3;
    static constexpr int kCLUT = 4;

    MvICC4LutTag(uint32_t signature, uint32_t type);
    void SwapByteOrder() override;

    // As stored; 0 when absent or for another kind.
    uint32_t GetElementOffset(int kind);
    // The data from the element to the end; none when absent. Errors: 3 for an offset
    // below 8, 31 for one beyond the data.
    MvICCTagData GetElement(int kind);
    // Curves of a set: A the inputs of "mAB " / outputs of "mBA ", B and M the others.
    int GetChannelCount(int kind);
    // 3 x 3 matrix row by row, then three offsets, as s15Fixed16; identity without one.
    MvArray<int32_t> GetMatrix();
    // Over the tag's own data (valid while the data stays); empty without a CLUT.
    MvCLUT GetCLUT();
    // count curve elements ("curv" or "para") from the view on, in file order.
    void ReadCurves(MvICCTagData view, int count, std::vector<MvObjectPtr<MvICCTag>>& out);
    // The curve set of a kind (A, B or M) as one step; null without that set.
    MvTrafo* CreateCurveTrafo(int kind);
    // The element steps in processing order: "mAB " A, CLUT, M, matrix, B; "mBA " B,
    // matrix, M, CLUT, A. The list takes the references.
    void AppendTrafos(MvTrafoList& list, int interpolationKind);

    void Dump(MvXStream& stream) override;
};
