/*
 * Addresses the nodes of a multi-dimensional lookup table and converts their values between stored
 * form and doubles. Nodes are numbered with the last input varying fastest, and this order links
 * the coordinate, position and corner methods to the offsets in the data. The node count is
 * recomputed whenever the grid points change, and node access is checked against it and against
 * the data length. The table bytes stay in the caller's buffer, which must outlive their use here.
 */
#include "MvMath/MvCLUT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "MvCore/MvError.h"
#include "MvMath/MvInterpolation.h"

namespace {

constexpr int64_t kMaxNodeCount = std::numeric_limits<int64_t>::max();

// A value limited to 0..1 as the integer part of x * top (0.5 at 8 bits is 127), NaN as
// 0. Truncated, not rounded: stored tables and device links share this layout.
inline unsigned Code(double x, double top)
{
    // Written as a negated comparison so that NaN, which fails the test x > 0.0, also ends here.
    if (!(x > 0.0))
        return 0;
    if (x >= 1.0)
        return unsigned(top);
    return unsigned(x * top);
}

}  // namespace

void MvCLUT::SetGridPointsAt(int input, int points)
{
    if (input < 0 || input >= mGridPoints.GetSize())
        MV_RAISE(IndexError, "grid input outside the table");
    mGridPoints[input] = points;
    CountNodes();
}

int MvCLUT::GetGridPoints(int input) const
{
    if (input < 0 || input >= mGridPoints.GetSize())
        MV_RAISE(IndexError, "grid input outside the table");
    return mGridPoints[input];
}

void MvCLUT::SetData(void* data, int64_t length)
{
    mData = static_cast<unsigned char*>(data);
    mDataLength = data && length > 0 ? length : 0;
}

void MvCLUT::SetGridPoints(const MvArray<int>& points)
{
    mGridPoints = points;
    CountNodes();
}

// Grid points 3, 4 and 5 give 60. Without inputs, or with an input that has no points, the count
// is 0; a product beyond 64 bits is held at the largest int64_t.
void MvCLUT::CountNodes()
{
    const int k = mGridPoints.GetSize();
    const int* g = mGridPoints.GetData();
    int64_t count = k > 0 ? 1 : 0;
    bool saturated = false;
    for (int i = 0; i < k; ++i) {
        if (g[i] <= 0) {
            mNodeCount = 0;
            return;
        }
        if (!saturated && __builtin_mul_overflow(count, int64_t(g[i]), &count))
            saturated = true;  // a zero further on still gives 0
    }
    mNodeCount = saturated ? kMaxNodeCount : count;
}

int MvCLUT::GetNodeCount() const
{
    return NarrowToInt(GetNodeCount64());
}

// Returning normally means that every grid input has at least one point, which lets callers divide
// by the grid points without a test.
void MvCLUT::CheckNode(int node) const
{
    const int k = mGridPoints.GetSize();
    const int* g = mGridPoints.GetData();
    if (mNodeCount == 0)
        for (int i = 0; i < k; ++i)
            if (g[i] <= 0)
                MV_RAISE(DivZero, "grid input without grid points");
    if (node < 0 || node >= mNodeCount)
        MV_RAISE(IndexError, "node outside the grid");
}

// Peels off the last input first. For grid 3, 4, 5 and node 33: 33 % 5 = 3 leaves 6, 6 % 4 = 2
// leaves 1, so the coordinates are 1, 2, 3.
void MvCLUT::GetGridCoordinates(MvArray<int>& out, int node) const
{
    CheckNode(node);
    const int k = mGridPoints.GetSize();
    const int* g = mGridPoints.GetData();
    out.SetSize(k);
    int* o = out.GetData();
    int64_t rest = node;
    for (int i = k - 1; i >= 0; --i) {
        o[i] = int(rest % g[i]);
        rest /= g[i];
    }
}

// The reverse of GetGridCoordinates: coordinates 1, 2, 3 in grid 3, 4, 5 give 3 * 1 + 2 * 5 + 1 *
// 20 = 33. Coordinates are not compared with the grid; only the number has to fit 32 bits.
int MvCLUT::GetNodeNumber(const MvArray<int>& coordinates) const
{
    const int k = mGridPoints.GetSize();
    if (coordinates.GetSize() < k)
        MV_RAISE(IndexError, "fewer coordinates than grid inputs");
    const int* g = mGridPoints.GetData();
    const int* c = coordinates.GetData();
    int64_t number = 0;
    int64_t stride = 1;  // kept at or below 2^31: beyond it any further coordinate overflows
    for (int i = k - 1; i >= 0; --i) {
        if (g[i] <= 0)
            MV_RAISE(DivZero, "grid input without grid points");
        if (c[i] != 0) {
            if (stride > INT32_MAX)
                MV_RAISE(OutOfRange, "node number beyond 32 bits");
            number += int64_t(c[i]) * stride;
            if (number > INT32_MAX || number < INT32_MIN)
                MV_RAISE(OutOfRange, "node number beyond 32 bits");
        }
        stride = std::min<int64_t>(stride * g[i], int64_t(INT32_MAX) + 1);
    }
    return int(number);
}

MvVector MvCLUT::GetNodePosition(int node) const
{
    CheckNode(node);
    const int k = mGridPoints.GetSize();
    const int* g = mGridPoints.GetData();
    MvVector out(k);
    double* o = out.GetBuffer();
    int64_t rest = node;
    for (int i = k - 1; i >= 0; --i) {
        const int n = int(rest % g[i]);
        rest /= g[i];
        // The last grid point lies at 1.0, hence the division by points - 1; an input with one
        // point has no extent and gets 0.
        o[i] = g[i] > 1 ? double(n) / double(g[i] - 1) : 0.0;
    }
    return out;
}

MvVector MvCLUT::GetCoordinatePosition(const MvArray<int>& coordinates) const
{
    const int k = mGridPoints.GetSize();
    if (coordinates.GetSize() < k)
        MV_RAISE(IndexError, "fewer coordinates than grid inputs");
    const int* g = mGridPoints.GetData();
    const int* c = coordinates.GetData();
    MvVector out(k);
    double* o = out.GetBuffer();
    for (int i = 0; i < k; ++i) {
        if (g[i] <= 0)
            MV_RAISE(DivZero, "grid input without grid points");
        o[i] = g[i] > 1 ? double(c[i]) / double(g[i] - 1) : 0.0;
    }
    return out;
}

// The lowest bit belongs to the last input. For grid 3, 4, 5 and bits 101 the offset runs 1, then
// 1 * 4 + 0 = 4, then 4 * 5 + 1 = 21, the step to the neighbour in the first and last input.
int MvCLUT::GetCornerOffset(unsigned bits) const
{
    const int k = mGridPoints.GetSize();
    const int* g = mGridPoints.GetData();
    int64_t offset = 0;
    for (int i = 0; i < k; ++i) {
        const int shift = k - 1 - i;
        // Shifting a 32-bit value by 32 or more is undefined, so inputs without a bit of their own
        // count as 0.
        const unsigned bit = shift < 32 ? (bits >> shift) & 1u : 0u;
        offset = offset * g[i] + bit;
        if (offset > INT32_MAX || offset < INT32_MIN)
            MV_RAISE(OutOfRange, "corner offset beyond 32 bits");
    }
    return int(offset);
}

// Works out the end of the node so that one comparison covers all its bytes: node 10 with 3
// channels of 2 bytes ends at 66 and starts at 60.
uint64_t MvCLUT::NodeOffset(int node, int64_t valueBytes) const
{
    if (node < 0 || node >= GetNodeCount64())
        MV_RAISE(IndexError, "node outside the grid");
    if (mOutputChannels < 0)
        MV_RAISE(IndexError, "negative output channel count");
    // c * bytes < 2^34, but times a node number up to 2^31 it may pass 2^64.
    const uint64_t nodeBytes = uint64_t(mOutputChannels) * uint64_t(valueBytes);
    uint64_t end = 0;
    if (__builtin_mul_overflow(uint64_t(node) + 1, nodeBytes, &end) || end > uint64_t(mDataLength))
        MV_RAISE(IndexError, "node values outside the table data");
    return end - nodeBytes;
}

// False means there is nothing to copy, either because the value size is not one handled here or
// because there are no channels; GetNode and SetNode then return without a change.
bool MvCLUT::VectorNodeStart(int node, int dim, uint64_t& start) const
{
    if (node < 0 || node >= GetNodeCount64())
        MV_RAISE(IndexError, "node outside the grid");
    const int b = mBytesPerValue;
    if (b != 1 && b != 2 && b != 8)
        return false;
    if (dim < mOutputChannels)
        MV_RAISE(IndexError, "vector shorter than the node");
    start = NodeOffset(node, b);
    return mOutputChannels > 0;
}

void MvCLUT::GetNode(int node, MvVector& out) const
{
    uint64_t start = 0;
    if (!VectorNodeStart(node, out.GetDim(), start))
        return;
    const int b = mBytesPerValue;
    const int c = mOutputChannels;
    out.MakeUnique();
    double* o = out.GetBuffer();
    const unsigned char* p = mData + start;
    if (b == 1) {
        for (int j = 0; j < c; ++j)
            o[j] = double(p[j]) / 255.0;
    } else if (b == 2) {
        for (int j = 0; j < c; ++j) {
            uint16_t v;
            std::memcpy(&v, p + 2 * j, 2);
            o[j] = double(v) / 65535.0;
        }
    } else {
        std::memcpy(o, p, size_t(c) * 8);
    }
}

void MvCLUT::SetNode(int node, const MvVector& in)
{
    uint64_t start = 0;
    if (!VectorNodeStart(node, in.GetDim(), start))
        return;
    const int b = mBytesPerValue;
    const int c = mOutputChannels;
    const double* v = in.GetBuffer();
    unsigned char* p = mData + start;
    if (b == 1) {
        for (int j = 0; j < c; ++j)
            p[j] = uint8_t(Code(v[j], 255.0));
    } else if (b == 2) {
        for (int j = 0; j < c; ++j) {
            const uint16_t code = uint16_t(Code(v[j], 65535.0));
            std::memcpy(p + 2 * j, &code, 2);
        }
    } else {
        // Doubles are stored as given, without the limit to 0..1 that the integer forms apply.
        std::memcpy(p, v, size_t(c) * 8);
    }
}

void MvCLUT::GetNodeBytes(int node, MvArray<uint8_t>& out) const
{
    if (mBytesPerValue != 1)
        MV_RAISE(ArgErr, "the table does not hold 8-bit values");
    const uint64_t start = NodeOffset(node, 1);
    const int c = mOutputChannels;
    if (out.GetSize() < c)
        MV_RAISE(IndexError, "array shorter than the node");
    if (c > 0)
        std::memcpy(out.GetData(), mData + start, size_t(c));
}

void MvCLUT::GetNodeWords(int node, MvArray<uint16_t>& out) const
{
    if (mBytesPerValue != 2)
        MV_RAISE(ArgErr, "the table does not hold 16-bit values");
    const uint64_t start = NodeOffset(node, 2);
    const int c = mOutputChannels;
    if (out.GetSize() < c)
        MV_RAISE(IndexError, "array shorter than the node");
    if (c > 0)
        std::memcpy(out.GetData(), mData + start, size_t(c) * 2);
}

// The free function does the work; this table contributes its grid points, and its node values are
// not passed on.
void MvCLUT::AddSecondDifferences(MvArray<int>& nodes, MvVector& weights) const
{
    ::RefineWeightsSecondOrder(nodes, weights, mGridPoints);
}

