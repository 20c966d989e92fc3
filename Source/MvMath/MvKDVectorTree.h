#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"

class MvVector;

// Work buffers of repeated box searches (ClusterColumns runs one per column); reused
// from call to call so a loop of searches allocates nothing. One per thread.
struct MvKDBoxSearch {
    std::vector<int> result;        // column indices of the last search, in visiting order
    std::vector<uint32_t> stack;    // traversal stack
};

// A k-d tree over the columns of a point matrix: point i is column i, and every result is
// a list of column indices. The tree is not balanced: columns are inserted in index order
// (column 0 is the root), the splitting coordinate of a node at depth d is d mod rows, so
// its depth follows the order of the points. Searches walk it with explicit stacks, so a
// degenerate (list-like) tree costs time but no call stack.
//
// Threads: the queries only read the tree, so several threads may query one tree at
// once; Build must not run while a query does.
class MV_EXPORT MvKDVectorTree : public MvObject {
    MV_DECLARE_CLASS(MvKDVectorTree)
public:
    // Flags: keep a point equal in every coordinate (bitwise) to one already in the tree.
    // Without it such a point is left out and only the lower index is found.
    static constexpr int kKeepDuplicates = 1;
    // The orthant search keeps one best point per orthant, 2^rows of them.
    static constexpr int kMaxSectorDim = 16;

    explicit MvKDVectorTree(int flags);
    MvKDVectorTree(const MvKDVectorTree&) = delete;
    MvKDVectorTree& operator=(const MvKDVectorTree&) = delete;
    ~MvKDVectorTree() override;

    // Discards the old tree, keeps a shared copy of the matrix and inserts its columns 0,
    // 1, ... in index order.
    virtual void Build(const MvMatrix& points);
    virtual MvMatrix GetPoints() const;
    // Every point with lower[k] <= p[k] <= upper[k] in every coordinate, in the tree's
    // visiting order (left subtree, node, right subtree), not sorted. Vectors of another
    // dimension than the points' are MvErr::DimMismatch.
    virtual MvArray<int> FindInBox(const MvVector& lower, const MvVector& upper) const;
    // The point of smallest squared Euclidean distance (the first one met on ties), or an
    // empty list for an empty tree. MvErr::DimMismatch for a query of another dimension.
    virtual MvArray<int> FindNearest(const MvVector& query) const;
    // The nearest point of every orthant around the query, in orthant order (bit k of the
    // orthant set when p[k] - query[k] < 0), empty orthants skipped. MvErr::DimMismatch for a query
    // of another dimension, MvErr::ArgErr for points of more than kMaxSectorDim coordinates.
    virtual MvArray<int> FindSectorNearest(const MvVector& query) const;

    // FindInBox over raw corners of GetDim() values each, into search.result.
    void FindInBox(const double* lower, const double* upper, MvKDBoxSearch& search) const;

    int GetFlags() const { return mFlags; }
    int GetDim() const { return mDim; }
    // Points in the tree (without left-out duplicates).
    int GetNodeCount() const { return int(mNodes.size()); }

private:
    struct Node {
        int32_t index;  // column
        int32_t left;   // node indices, -1 for none
        int32_t right;
        int32_t axis;   // splitting coordinate: depth mod dim
    };

    void Insert(int column);
    const double* Point(int column) const { return mCoords.data() + int64_t(column) * mDim; }
    void CheckDim(const MvVector& v) const;

    MvMatrix mPoints;              // shared copy of the built matrix
    std::vector<double> mCoords;   // the points point by point, for locality
    std::vector<Node> mNodes;      // mNodes[0] is the root
    int32_t mFlags;
    int32_t mDim = 0;
};
