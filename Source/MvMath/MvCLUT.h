#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvVector.h"

// The regular grid of a colour lookup table over a caller's byte buffer: g_i grid points
// along input i, c values per node, stored node after node, value after value, at 1
// (unsigned 8-bit), 2 (unsigned 16-bit, host order) or 8 (double) bytes per value. Node
// numbers run with the last input fastest, the order of ICC lookup tables:
// N = (..(n_0 * g_1 + n_1) * g_2 ..) * g_{k-1} + n_{k-1}. Node values read and write as
// doubles scaled to 0..1 (8-byte values unscaled).
//
// The buffer is not owned. Sizes and offsets are computed in 64 bits, and every node
// access checks the node number, the caller's vector and the byte range before it touches
// the buffer, so a grid larger than the buffer (or than 2^31 nodes) is an error, not a
// stray read. One grid may be read from several threads at once; writes to distinct
// nodes may run at once as well.
class MV_EXPORT MvCLUT {
public:
    MvCLUT() = default;

    // Shares the caller's array (copy on write).
    void SetGridPoints(const MvArray<int>& points);
    const MvArray<int>& GetGridPointArray() const { return mGridPoints; }
    // MvErr::IndexError for an input outside the array.
    void SetGridPointsAt(int input, int points);
    int GetGridPoints(int input) const;
    int GetInputCount() const { return mGridPoints.GetSize(); }
    void SetOutputChannels(int count) { mOutputChannels = count; }
    int GetOutputChannels() const { return mOutputChannels; }
    void SetBytesPerValue(int size) { mBytesPerValue = size; }  // 1, 2 or 8
    int GetBytesPerValue() const { return mBytesPerValue; }
    // Points at the node values without taking them over; null with length 0 detaches.
    // A null buffer counts as empty whatever the length.
    void SetData(void* data, int64_t length);
    unsigned char* GetData() const { return mData; }
    int64_t GetDataLength() const { return mDataLength; }

    // The product of the grid points, 0 without inputs; a grid point count of 0 or less
    // gives 0. Beyond 2^63 - 1 it stays at 2^63 - 1.
    int64_t GetNodeCount64() const { return mNodeCount; }
    // The same as an int; MvErr::OutOfRange beyond 2^31 - 1 nodes.
    int GetNodeCount() const;

    // The node's grid coordinates (k entries); MvErr::IndexError for a node outside the grid, 22 for
    // a grid point count of 0.
    void GetGridCoordinates(MvArray<int>& out, int node) const;
    // The node's position in the unit cube, as GetNodePosition.
    void GetGridCoordinates(MvVector& out, int node) const { out = GetNodePosition(node); }
    // MvErr::IndexError for fewer coordinates than inputs, 51 when the number passes 2^31 - 1.
    int GetNodeNumber(const MvArray<int>& coordinates) const;
    // Coordinate n_i at n_i / (g_i - 1), 0 where g_i is 1 or less; colour type 0. MvErr::IndexError
    // for a node outside the grid, 22 for a grid point count of 0.
    MvVector GetNodePosition(int node) const;
    MvVector GetCoordinatePosition(const MvArray<int>& coordinates) const;
    // The node-number offset of a cell corner from its corner 0: bit k-1-i of bits selects
    // the upper neighbour along input i.
    int GetCornerOffset(unsigned bits) const;

    // The node's c values into out, which must hold at least c values (it is not
    // resized): 8-bit codes / 255, 16-bit codes / 65535, doubles as stored. Another value
    // size leaves out unchanged. MvErr::IndexError for a node outside the grid or the buffer, or a
    // short out.
    void GetNode(int node, MvVector& out) const;
    // Stores the first c values of in: 8- and 16-bit values are limited to 0..1 and
    // rounded to the nearest code (NaN stores 0), doubles are stored unchanged. Another
    // value size stores nothing. Errors as GetNode.
    void SetNode(int node, const MvVector& in);
    // The node's raw codes into out (at least c entries); MvErr::ArgErr for a grid of another
    // value size, 7 as GetNode.
    void GetNodeBytes(int node, MvArray<uint8_t>& out) const;
    void GetNodeWords(int node, MvArray<uint16_t>& out) const;

    // The second-order refinement of a weighted node list over this grid (the one of
    // RefineWeightsSecondOrder in MvMath/MvInterpolation.h): zero weights are dropped,
    // then for every ordered pair of kept nodes whose mirror lies inside the grid a
    // second-difference term is added and the mirror node appended.
    void AddSecondDifferences(MvArray<int>& nodes, MvVector& weights) const;
    void RefineWeightsSecondOrder(MvArray<int>& nodes, MvVector& weights) const { AddSecondDifferences(nodes, weights); }

private:
    // The first byte of the node's values after every check; MvErr::IndexError as GetNode.
    uint64_t NodeOffset(int node, int64_t valueBytes) const;
    // The checks GetNode and SetNode share, for a vector of dim values: false when there
    // is nothing to copy (a value size other than 1, 2 or 8, or no channels), else the
    // first byte of the node's values in start.
    bool VectorNodeStart(int node, int dim, uint64_t& start) const;
    void CheckNode(int node) const;
    void CountNodes();

    MvArray<int> mGridPoints;
    int64_t mNodeCount = 0;  // kept with the grid points: node checks run per node access
    int32_t mOutputChannels = 0;
    int32_t mBytesPerValue = 0;
    unsigned char* mData = nullptr;  // not owned
    int64_t mDataLength = 0;
};

