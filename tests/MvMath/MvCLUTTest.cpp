/*
 * These tests pin down how MvCLUT numbers the nodes of a multi-dimensional grid and reads and
 * writes node values in a buffer that the caller owns. A test sets the grid points, the output
 * channels, the bytes per value and the data, then goes through SetNode and GetNode or the raw
 * byte and word readers. Because the buffer is used in place, writes are checked directly in the
 * local vector. Other tests cover limits on huge grids, second-order weight refinement and the
 * MvArray helpers that build grid sizes. Failing calls are expected to throw a specific MvErr code
 * and leave the data as it was.
 */
#include "MvMath/MvCLUT.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvMath/MvInterpolation.h"
#include "MvTestSupport.h"

namespace {

MvArray<int> Ints(std::initializer_list<int> values) { return MvArray<int>(values); }

MvVector Vec(std::initializer_list<double> values) { return MvVector(int(values.size()), 0, values.begin()); }

std::vector<int> ToStd(const MvArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

// Copies the values out so that EXPECT_EQ compares them one by one, exactly and without tolerance.
std::vector<double> ToStd(const MvVector& v)
{
    return std::vector<double>(v.GetBuffer(), v.GetBuffer() + v.GetDim());
}

// A 2 x 3 x 4 grid.
MvCLUT Grid234()
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({2, 3, 4}));
    return clut;
}

}  // namespace

TEST(MvCLUT, NewGridIsEmpty)
{
    const MvCLUT clut;
    EXPECT_EQ(clut.GetInputCount(), 0);
    // With no inputs the node count is 0, not the 1 that an empty product would give.
    EXPECT_EQ(clut.GetNodeCount(), 0);
    EXPECT_EQ(clut.GetOutputChannels(), 0);
    EXPECT_EQ(clut.GetBytesPerValue(), 0);
    EXPECT_EQ(clut.GetData(), nullptr);
    EXPECT_EQ(clut.GetDataLength(), 0);
    EXPECT_MV_ERROR(clut.GetGridPoints(0), MvErr::IndexError);
}

// The node number is (i0 * 3 + i1) * 4 + i2 on this grid, so node 14 is (1 * 3 + 0) * 4 + 2. A
// position is the coordinate divided by the grid points minus one, which puts the ends of each
// input at 0 and 1.
TEST(MvCLUT, NodeNumbersRunWithTheLastInputFastest)
{
    const MvCLUT clut = Grid234();
    EXPECT_EQ(clut.GetNodeCount(), 24);
    struct Case {
        int node;
        std::vector<int> coordinates;
        std::vector<double> position;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, {0.0, 0.0, 0.0}},
        {5, {0, 1, 1}, {0.0, 0.5, 1.0 / 3.0}},
        {14, {1, 0, 2}, {1.0, 0.0, 2.0 / 3.0}},
        {23, {1, 2, 3}, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        MvArray<int> coordinates;
        clut.GetGridCoordinates(coordinates, c.node);
        EXPECT_EQ(ToStd(coordinates), c.coordinates);
        EXPECT_EQ(clut.GetNodeNumber(coordinates), c.node);
        const MvVector position = clut.GetNodePosition(c.node);
        EXPECT_EQ(position.GetColorType(), 0);
        EXPECT_EQ(ToStd(position), c.position);
        EXPECT_EQ(ToStd(clut.GetCoordinatePosition(coordinates)), c.position);
        // Given an MvVector instead of an integer array, the same call yields positions from 0 to
        // 1, not coordinates.
        MvVector viaOverload;
        clut.GetGridCoordinates(viaOverload, c.node);
        EXPECT_EQ(ToStd(viaOverload), c.position);
    }
    // The coordinate list must have an entry for each input; two entries for three inputs are
    // refused.
    EXPECT_MV_ERROR(clut.GetNodeNumber(Ints({1, 2})), MvErr::IndexError);
    MvArray<int> out;
    // 24 is one past the last node, 23.
    EXPECT_MV_ERROR(clut.GetGridCoordinates(out, 24), MvErr::IndexError);
    EXPECT_MV_ERROR(clut.GetNodePosition(-1), MvErr::IndexError);
}

// An input with a single grid point would divide by 1 - 1 in the position formula, so its position
// is taken as 0. Node 2 of the 1 x 3 grid has the coordinates (0, 2) and therefore the position
// (0, 1).
TEST(MvCLUT, SingleGridPointSitsAtZeroAndNoGridPointIsAnError)
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({1, 3}));
    EXPECT_EQ(ToStd(clut.GetNodePosition(2)), (std::vector<double>{0.0, 1.0}));
    // A count of 0 is accepted here and makes the whole node count 0. Splitting a node number into
    // coordinates then has a zero divisor, which is reported as DivZero even though node 0 is also
    // outside the grid.
    clut.SetGridPointsAt(1, 0);
    EXPECT_EQ(clut.GetNodeCount(), 0);
    EXPECT_MV_ERROR(clut.GetNodePosition(0), MvErr::DivZero);
    MvArray<int> out;
    EXPECT_MV_ERROR(clut.GetGridCoordinates(out, 0), MvErr::DivZero);
    // The grid has the inputs 0 and 1 only; setting input 2 does not lengthen it.
    EXPECT_MV_ERROR(clut.SetGridPointsAt(2, 5), MvErr::IndexError);
}

// The bits of the corner number say which inputs move up by one grid point, with bit 0 for the
// last input. The offset is the sum of the node distances of those inputs: here 12, 4 and 1, so
// corner 7 gives 17.
TEST(MvCLUT, CornerOffsets)
{
    const MvCLUT small = Grid234();
    EXPECT_EQ(small.GetCornerOffset(0), 0);
    EXPECT_EQ(small.GetCornerOffset(1), 1);          // last input
    EXPECT_EQ(small.GetCornerOffset(4), 12);         // first input
    EXPECT_EQ(small.GetCornerOffset(7), (1 * 3 + 1) * 4 + 1);
    MvCLUT cube;
    cube.SetGridPoints(Ints({17, 17, 17}));
    // Corner 5 is binary 101, the first and the last input: 17 * 17 + 1 = 290.
    EXPECT_EQ(cube.GetCornerOffset(5), (1 * 17 + 0) * 17 + 1);
}

// A value is limited to 0..1, multiplied by 255 and cut to an integer, not rounded. Reading
// divides by 255, so 0.5 comes back as 127/255.
TEST(MvCLUT, EightBitValuesTruncateWithinRange)
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({4}));
    clut.SetOutputChannels(3);
    clut.SetBytesPerValue(1);
    // Four nodes of three channels. The filler 0xEE makes a write outside node 2, which owns bytes
    // 6 to 8, show up.
    std::vector<uint8_t> data(12, 0xEE);
    clut.SetData(data.data(), int64_t(data.size()));
    clut.SetNode(2, Vec({0.5, 1.2, -0.3}));
    EXPECT_EQ(data[6], 127);  // 127.5 truncates
    EXPECT_EQ(data[7], 255);
    EXPECT_EQ(data[8], 0);
    EXPECT_EQ(data[5], 0xEE);  // the neighbours are untouched
    EXPECT_EQ(data[9], 0xEE);
    MvVector out(3);
    clut.GetNode(2, out);
    EXPECT_EQ(ToStd(out), (std::vector<double>{127.0 / 255.0, 1.0, 0.0}));

    struct Case {
        double value;
        uint8_t code;
    };
    // 254.6 still gives 254, as nothing rounds up. NaN must become 0, and infinities and 1e300
    // must be limited before the conversion, because converting a double that does not fit the
    // integer type is undefined in C++.
    const Case cases[] = {{0.0, 0}, {1.0, 255}, {0.999 / 255.0, 0}, {1.001 / 255.0, 1}, {254.6 / 255.0, 254},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 255},
        {-std::numeric_limits<double>::infinity(), 0}, {1e300, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        clut.SetNode(0, Vec({c.value, c.value, c.value}));
        EXPECT_EQ(data[0], c.code);
    }
    MvArray<uint8_t> bytes(3);
    clut.GetNodeBytes(2, bytes);
    EXPECT_EQ(bytes[0], 127);
    // The raw readers must match the stored value size: words cannot be read from a table of
    // bytes.
    MvArray<uint16_t> words(3);
    EXPECT_MV_ERROR(clut.GetNodeWords(2, words), MvErr::ArgErr);
    // The caller sizes the output array; one that is shorter than the channel count is refused,
    // not enlarged.
    MvArray<uint8_t> shortBytes(2);
    EXPECT_MV_ERROR(clut.GetNodeBytes(2, shortBytes), MvErr::IndexError);
}

TEST(MvCLUT, SixteenBitValuesTruncateAndFullScaleReadsBackExactly)
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({2, 2}));
    clut.SetOutputChannels(2);
    clut.SetBytesPerValue(2);
    std::vector<uint16_t> data(8, 0);
    // The length is given in bytes, so the eight 16-bit values count as 16.
    clut.SetData(data.data(), int64_t(data.size() * 2));
    // Node 3 with two channels starts at value 3 * 2 = 6.
    clut.SetNode(3, Vec({1.0, 0.5}));
    EXPECT_EQ(data[6], 65535);
    EXPECT_EQ(data[7], 32767);  // 32767.5 truncates
    MvVector out(2);
    clut.GetNode(3, out);
    // Exact equality holds because full scale is stored as 65535 and divided by 65535 again.
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 32767.0 / 65535.0);
    clut.SetNode(1, Vec({std::numeric_limits<double>::quiet_NaN(), 2.0}));
    EXPECT_EQ(data[2], 0);
    EXPECT_EQ(data[3], 65535);
    MvArray<uint16_t> words(2);
    clut.GetNodeWords(3, words);
    EXPECT_EQ(words[0], 65535);
    MvArray<uint8_t> bytes(2);
    EXPECT_MV_ERROR(clut.GetNodeBytes(3, bytes), MvErr::ArgErr);
}

// With eight bytes per value there is no scaling and no limit to 0..1, so -3.5 and 1e6 survive.
TEST(MvCLUT, DoublesAreStoredUnchanged)
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({3}));
    clut.SetOutputChannels(2);
    clut.SetBytesPerValue(8);
    std::vector<double> data(6, 0.0);
    clut.SetData(data.data(), int64_t(data.size() * sizeof(double)));
    clut.SetNode(1, Vec({-3.5, 1e6, 7.0}));  // only the first two values are stored
    EXPECT_EQ(data[2], -3.5);
    EXPECT_EQ(data[3], 1e6);
    // This is the first value of node 2; the surplus 7.0 would have landed here.
    EXPECT_EQ(data[4], 0.0);
    MvVector out = Vec({9.0, 9.0, 9.0});  // longer than the node: the rest stays
    clut.GetNode(1, out);
    EXPECT_EQ(ToStd(out), (std::vector<double>{-3.5, 1e6, 9.0}));
}

TEST(MvCLUT, AccessOutsideTheGridOrTheDataIsRefusedBeforeTouchingMemory)
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({2, 2}));
    clut.SetOutputChannels(3);
    clut.SetBytesPerValue(1);
    // Node 3 needs bytes 9 to 11 and byte 11 is missing, while node 2 with bytes 6 to 8 still
    // fits. The check therefore has to cover the whole node, not just its first byte.
    std::vector<uint8_t> data(11, 7);  // one byte short of the full table
    clut.SetData(data.data(), int64_t(data.size()));
    MvVector out(3);
    clut.GetNode(2, out);
    EXPECT_MV_ERROR(clut.GetNode(3, out), MvErr::IndexError);
    EXPECT_MV_ERROR(clut.SetNode(3, Vec({0.0, 0.0, 0.0})), MvErr::IndexError);
    EXPECT_MV_ERROR(clut.GetNode(4, out), MvErr::IndexError);
    EXPECT_MV_ERROR(clut.GetNode(-1, out), MvErr::IndexError);
    // Vectors with fewer values than channels are refused for reading and for writing.
    MvVector shortOut(2);
    EXPECT_MV_ERROR(clut.GetNode(0, shortOut), MvErr::IndexError);
    EXPECT_MV_ERROR(clut.SetNode(0, Vec({0.5, 0.5})), MvErr::IndexError);
    EXPECT_EQ(data[0], 7);
    // A negative channel count would give negative node sizes and offsets, so it must fail before
    // an address is formed.
    clut.SetOutputChannels(-1);
    EXPECT_MV_ERROR(clut.GetNode(0, out), MvErr::IndexError);

    // A null buffer counts as empty whatever the length given.
    clut.SetOutputChannels(3);
    clut.SetData(nullptr, 1000);
    EXPECT_EQ(clut.GetDataLength(), 0);
    EXPECT_MV_ERROR(clut.GetNode(0, out), MvErr::IndexError);

    // Another value size reads and writes nothing.
    clut.SetData(data.data(), int64_t(data.size()));
    clut.SetBytesPerValue(4);
    MvVector keep = Vec({5.0, 5.0, 5.0});
    // Node 0 would need 12 bytes at this value size and the buffer has 11, yet the call returns
    // quietly and leaves the vector as it was.
    clut.GetNode(0, keep);
    clut.SetNode(0, Vec({0.0, 0.0, 0.0}));
    EXPECT_EQ(ToStd(keep), (std::vector<double>{5.0, 5.0, 5.0}));
    EXPECT_EQ(data[0], 7);
    // The node number is still checked against the grid, even for a value size that transfers
    // nothing.
    EXPECT_MV_ERROR(clut.GetNode(4, keep), MvErr::IndexError);
}

TEST(MvCLUT, BoundsOfHugeGridsAreCheckedIn64Bits)
{
    // 9^10 nodes: the node count passes 2^31, and node x 24 bytes passes 2^32.
    MvCLUT clut;
    clut.SetGridPoints(MvArray<int>(10, 9));
    clut.SetOutputChannels(3);
    clut.SetBytesPerValue(8);
    std::vector<double> data(12, 0.0);  // four nodes
    clut.SetData(data.data(), int64_t(data.size() * sizeof(double)));
    EXPECT_EQ(clut.GetNodeCount64(), int64_t(3486784401));
    // The int version reports a count it cannot hold instead of cutting it off.
    EXPECT_MV_ERROR(clut.GetNodeCount(), MvErr::OutOfRange);
    MvVector out(3);
    clut.GetNode(3, out);
    // 178956971 x 24 = 2^32 + 8: a 32-bit offset would wrap into the buffer.
    for (const int node : {4, 178956971, 1000000000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(node);
        EXPECT_MV_ERROR(clut.GetNode(node, out), MvErr::IndexError);
        EXPECT_MV_ERROR(clut.SetNode(node, Vec({1.0, 2.0, 3.0})), MvErr::IndexError);
    }
    // Valid node numbers beyond the buffer still have coordinates.
    MvArray<int> coordinates;
    clut.GetGridCoordinates(coordinates, std::numeric_limits<int>::max());
    EXPECT_EQ(clut.GetNodeNumber(coordinates), std::numeric_limits<int>::max());
    // All coordinates at 8 name the last node, 3486784400, which is above the int maximum of
    // 2147483647.
    EXPECT_MV_ERROR(clut.GetNodeNumber(MvArray<int>(10, 8)), MvErr::OutOfRange);
    for (const double v : data)
        EXPECT_EQ(v, 0.0);

    MvCLUT wide;
    wide.SetGridPoints(MvArray<int>(40, 65535));
    // The product of forty counts of 65535 does not fit in 64 bits, so the count stops at the
    // largest int64_t instead of wrapping.
    EXPECT_EQ(wide.GetNodeCount64(), std::numeric_limits<int64_t>::max());
    MvArray<int> withZero(40, 65535);
    // A zero count wins over that limit, even when the 39 counts before it already exceed the
    // range.
    withZero[39] = 0;
    wide.SetGridPoints(withZero);
    EXPECT_EQ(wide.GetNodeCount64(), 0);
}

TEST(MvCLUT, SecondDifferencesMirrorNeighbours)
{
    MvCLUT clut;
    clut.SetGridPoints(Ints({5}));
    MvArray<int> nodes = Ints({1, 2});
    MvVector weights = Vec({1.0, 1.0});
    // Both arrays are changed in place and new nodes are appended. The figures match adding each
    // weight to its own node and taking half of it from either neighbour: node 1 gets 1 + 1 - 0.5
    // = 1.5 and node 0 gets -0.5. The sum stays 2.
    clut.AddSecondDifferences(nodes, weights);
    EXPECT_EQ(ToStd(nodes), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(ToStd(weights), (std::vector<double>{1.5, 1.5, -0.5, -0.5}));

    // Nodes whose weights are zero are dropped, so here both arrays end up empty.
    MvArray<int> zero = Ints({1, 2, 3});
    MvVector zeroWeights = Vec({0.0, 0.0, 0.0});
    clut.RefineWeightsSecondOrder(zero, zeroWeights);
    EXPECT_EQ(zero.GetSize(), 0);
    EXPECT_EQ(zeroWeights.GetDim(), 0);

    // The same as the grid-weight refinement of the numerics: one implementation.
    MvCLUT square = Grid234();
    // These nodes are (0,1,1), (0,1,2), (0,2,1) and (0,2,2). They touch the edge of the first and
    // second inputs, so the treatment of missing neighbours is compared too, as is a zero weight.
    MvArray<int> a = Ints({5, 6, 9, 10});
    MvVector wa = Vec({0.4, 0.3, 0.0, 0.3});
    MvArray<int> b = a;
    MvVector wb = wa;
    square.AddSecondDifferences(a, wa);
    RefineWeightsSecondOrder(b, wb, Ints({2, 3, 4}));
    EXPECT_EQ(ToStd(a), ToStd(b));
    EXPECT_EQ(ToStd(wa), ToStd(wb));
}

TEST(MvCLUT, ExtendGridRepeatsTheLastEntry)
{
    struct Case {
        std::vector<int> start;
        int n;
        std::vector<int> expected;
    };
    // The array is brought to exactly n entries: longer ones are cut at the end, shorter ones
    // repeat their last entry, and an empty one has nothing to repeat and is filled with 2.
    const Case cases[] = {
        {{17}, 3, {17, 17, 17}},
        {{}, 3, {2, 2, 2}},
        {{9, 5}, 4, {9, 5, 5, 5}},
        {{9, 5, 3}, 1, {9}},
        {{4}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        MvArray<int> grid;
        for (const int v : c.start)
            grid.Append(v);
        grid.ExtendGrid(c.n);
        EXPECT_EQ(ToStd(grid), c.expected);
    }
    MvArray<int> shared = Ints({3});
    const MvArray<int> copy = shared;
    shared.ExtendGrid(2);
    EXPECT_EQ(copy.GetSize(), 1);  // copy on write
    MvCLUT clut;
    MvArray<int> grid = Ints({17});
    grid.ExtendGrid(3);
    clut.SetGridPoints(grid);
    EXPECT_EQ(clut.GetNodeCount(), 17 * 17 * 17);
    EXPECT_MV_ERROR(grid.ExtendGrid(-1), MvErr::ArgErr);
}

TEST(MvCLUT, FillReplacesAGridByCopiesOfOneCount)
{
    MvArray<int> grid = Ints({9, 5, 3});
    const MvArray<int> copy = grid;
    // The first argument is the new length and the second the value, so three entries shrink to
    // two here and grow to four below.
    grid.Fill(2, 17);
    EXPECT_EQ(ToStd(grid), (std::vector<int>{17, 17}));
    EXPECT_EQ(ToStd(copy), (std::vector<int>{9, 5, 3}));  // copy on write
    grid.Fill(4, 33);
    EXPECT_EQ(ToStd(grid), (std::vector<int>{33, 33, 33, 33}));
    grid.Fill(0, 1);
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_MV_ERROR(grid.Fill(-1, 2), MvErr::ArgErr);
}
