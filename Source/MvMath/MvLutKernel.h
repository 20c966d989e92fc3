#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvVector.h"

// The cell of one input that is already mapped onto the unit interval of its grid (0 at
// the first grid point, 1 at the last) with g grid points: the lower grid index and the
// fraction within the cell. Clamped to the border cells (no extrapolation); v <= 0 and
// NaN give cell 0, fraction 0; a single grid point gives 0, 0.
inline void MvUnitCell(double v, int g, int& cell, double& fraction)
{
    cell = 0;
    fraction = 0.0;
    if (g <= 1)
        return;
    if (v >= 1.0) {
        cell = g - 2;
        fraction = 1.0;
    } else if (v > 0.0) {
        const double t = v * (g - 1);
        const int c = int(t);
        if (c > g - 2) {  // v just below 1 rounded up to the last grid point
            cell = g - 2;
            fraction = 1.0;
        } else {
            cell = c;
            fraction = t - c;
        }
    }
}

// The corners of one cell that carry weight, in ascending corner order, corner 0 always
// first (its weight may be 0): value offsets from the cell's corner 0 and weights.
struct MvLutCorners {
    static constexpr int kMax = 8;
    int count = 0;
    int64_t offset[kMax];
    double weight[kMax];
};

// The fast paths of a lookup table whose nodes are doubles, for grids of 3 inputs under
// the tetrahedral scheme and of 4 inputs under the tetrahedral scheme in the first three
// inputs and the linear one in the fourth: the value strides of the grid, computed once,
// the corner weights by comparisons (the same values, in the same order, as the general
// weights), and the pixel kernels. A pixel kernel takes, per input channel, the node
// offset and the fraction of a code from a table built once (8 bits) or from the same
// arithmetic per pixel (16 bits; four pixels at once in the AVX2 copy), sums the
// weighted corners straight from the node values and converts the sums to codes as
// DoubleToUInt8Range or DoubleToUInt16Range do. Source code c of input i stands for
// UInt8ToDoubleRange(c, lo_i, hi_i) (16 bits likewise) over the bounds given to Make.
// The sums add the corners whose weight is not 0 in corner order, as the general path
// does, several output channels at once in vector registers (AVX2 where the processor
// has it); results equal the general path's value for value.
//
// A kernel only reads itself after Make, so several threads may run it at once.
class MV_EXPORT MvLutKernel {
public:
    // Bounds of the source codes (one per input) and of the destination codes (one per
    // output channel) for 8 and 16 bits.
    struct Bounds {
        MvVector srcMin, srcMax;
        MvVector dst8Min, dst8Max;
        MvVector dst16Min, dst16Max;
    };

    // How the fourth input splits the tetrahedral weights.
    enum class Variant {
        None,     // no fast path for the mode
        Simplex,  // 3 inputs; 4 inputs: lower (1 - f3) w, upper w f3
        Split,    // 4 inputs, tetrahedral-multilinear: lower w - w f3, upper w f3
    };
    // The fast path a weights mode word selects for that many inputs: 3 inputs with any
    // simplex scheme (they agree below 4 inputs), 4 inputs with the scheme linear in the
    // fourth or the tetrahedral-multilinear one; none with second-order refinement.
    static Variant VariantFor(int inputs, int mode);
    // Null when the grid has no fast path: other than 3 or 4 inputs, an input of fewer
    // than 2 points, or more values than 32-bit offsets address. rangeMin and rangeMax
    // as the table's input range (used when both have one value per input); a range of
    // width 0 leaves the pixel tables out (the pixel kernels then decline).
    static std::unique_ptr<MvLutKernel> Make(const MvArray<int>& gridPoints, int dstDim,
        const MvVector& rangeMin, const MvVector& rangeMax, const Bounds& bounds);

    MvLutKernel(const MvLutKernel&) = delete;
    MvLutKernel& operator=(const MvLutKernel&) = delete;
    ~MvLutKernel();

    int GetInputCount() const { return mInputs; }
    // The grid the kernel was made for.
    bool HasGrid(const MvArray<int>& gridPoints) const;
    // The corners of the cell at fractions f (one per input, each in [0, 1]); variant not
    // None.
    void Corners(const double* f, Variant variant, MvLutCorners& out) const;

    // count pixels from the node values (node count x destination dimension doubles);
    // false when the kernel has no pixel tables (the caller takes the general path).
    bool Pixels8(Variant variant, const double* values, int count, const unsigned char* const* src,
        unsigned char* const* dst, const int* srcStrides, const int* dstStrides) const;
    bool Pixels16(Variant variant, const double* values, int count, const unsigned short* const* src,
        unsigned short* const* dst, const int* srcStrides, const int* dstStrides) const;

    // The pixel kernel for the kernel's inputs, outputs and processor, chosen once for
    // many calls (Pixels8 and Pixels16 choose it on every call); null without pixel
    // tables. Called as (kernel.*run)(variant, values, count, src, dst, srcStrides,
    // dstStrides) with variant not None.
    template <class T>
    using PixelRun = void (MvLutKernel::*)(
        Variant, const double*, int, const T* const*, T* const*, const int*, const int*) const;
    PixelRun<unsigned char> ChoosePixels8() const;
    PixelRun<unsigned short> ChoosePixels16() const;

    // Per input, per 8-bit code: the value offset of the code's cell and its fraction.
    struct Axis {
        std::vector<int32_t> offset;
        std::vector<double> fraction;
    };
    // The code conversion of one destination channel: min, max, and steps / (max - min).
    struct Code {
        double min;
        double max;
        double scale;
    };

private:
    MvLutKernel() = default;
    // The cell and fraction of input value x of input i, as MvLutTrafo::LocateCell maps it.
    void Locate(int i, double x, int& cell, double& fraction) const
    {
        MvUnitCell(mRanged ? (x - mLo[i]) / mWidth[i] : x, mGrid[i], cell, fraction);
    }
    // Lanes: the 16-bit cells of four pixels at once in 256-bit vectors (the AVX2 copy).
    template <class T, int N, int D, bool Lanes>
    void RunPixels(Variant variant, const double* values, int count, const T* const* src, T* const* dst,
        const int* srcStrides, const int* dstStrides) const;
    template <class T, int N, int D>
    void RunPixelsAvx2(Variant variant, const double* values, int count, const T* const* src, T* const* dst,
        const int* srcStrides, const int* dstStrides) const;
    template <class T, int N, int D>
    void RunPixelsPlain(Variant variant, const double* values, int count, const T* const* src, T* const* dst,
        const int* srcStrides, const int* dstStrides) const;
    template <class T, int N, int D> PixelRun<T> ChooseCopy() const;
    template <class T> PixelRun<T> Choose() const;

    int mInputs = 0;
    int mDstDim = 0;
    int mGrid[4] = {};
    int64_t mStride[4] = {};  // value stride of each input (nodes x destination dimension)
    // Per order index of the first three fractions (see kOrder): the value offsets of the second
    // and third tetrahedral corners; the fourth is the sum of the three strides.
    int64_t mOrderOffset[8][2] = {};
    bool mPixels = false;  // the range and bounds allow the pixel kernels
    bool mRanged = false;
    double mLo[4] = {};
    double mWidth[4] = {};
    double mSrcMin[4] = {};
    double mSrcMax[4] = {};
    Axis mAxis8[4];
    std::vector<Code> mCode8;
    std::vector<Code> mCode16;
    // The same conversions as three rows of dstDim + 4 values (minimums, scales, spans;
    // zeros after the last channel) for the vector kernels, which read four lanes at once.
    std::vector<double> mRows8;
    std::vector<double> mRows16;
};
