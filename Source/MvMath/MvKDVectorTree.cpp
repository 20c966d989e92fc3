/*
 * Builds a k-d tree by inserting matrix columns one after another, and answers box, nearest and
 * per-orthant nearest queries with column indices. Build first lays the coordinates out point by
 * point, because inserting and searching both read them through Point. Insertion sends a
 * coordinate equal to the node's to either side, so the searches treat both half-spaces as closed.
 * The two nearest searches share one scheme: descend to the query's side first, then enter the far
 * side only if a lower bound on its distance can still beat what was found.
 */
#include "MvMath/MvKDVectorTree.h"

#include <cfloat>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"

MV_IMPLEMENT_CLASS(MvKDVectorTree, MvObject)

namespace {

// One pending step of the nearest searches: stage 0 tests the node and enters the near
// side, stage 1 decides on the far side, stage 2 restores the offset.
struct Frame {
    int32_t node;
    int32_t stage;
    // The offset component that stage 1 overwrites, kept so that stage 2 can put it back once the
    // far subtree is finished.
    double savedOffset;
};

double SquaredDistance(const double* p, const double* q, int dim)
{
    double sum = 0.0;
    for (int i = 0; i < dim; ++i) {
        const double d = p[i] - q[i];
        sum += d * d;
    }
    return sum;
}

// Applied to a search's offset vector, this gives the squared distance from the query to the
// region of a far subtree: no point in there can be nearer.
double SquaredNorm(const std::vector<double>& v)
{
    double sum = 0.0;
    for (const double x : v)
        sum += x * x;
    return sum;
}

}  // namespace

MvKDVectorTree::MvKDVectorTree(int flags) : mFlags(flags) {}

MvKDVectorTree::~MvKDVectorTree() = default;

void MvKDVectorTree::Build(const MvMatrix& points)
{
    // Cleared before the early return, so building from a matrix without columns leaves an empty
    // tree, for which the queries return empty lists.
    mNodes.clear();
    mCoords.clear();
    mPoints = points;
    mDim = points.GetRows() > 0 ? points.GetRows() : 0;
    const int count = points.GetCols() > 0 ? points.GetCols() : 0;
    if (count == 0)
        return;
    const double* data = points.GetData();
    mCoords.resize(size_t(count) * size_t(mDim));
    // Turns the row-by-row matrix into consecutive points: with 3 rows and 4 columns, point 1 is
    // gathered from elements 1, 5 and 9 into mCoords[3..5].
    for (int k = 0; k < mDim; ++k) {
        const double* row = data + int64_t(k) * count;
        for (int j = 0; j < count; ++j)
            mCoords[size_t(j) * size_t(mDim) + size_t(k)] = row[j];
    }
    mNodes.reserve(size_t(count));
    for (int j = 0; j < count; ++j)
        Insert(j);
}

// Walks down from the root until the chosen side has no child and hangs the column there. Existing
// nodes never move, so node indices stay valid while the tree grows.
void MvKDVectorTree::Insert(int column)
{
    if (mNodes.empty()) {
        mNodes.push_back({column, -1, -1, 0});
        return;
    }
    const double* pc = Point(column);
    int32_t node = 0;
    int depth = 0;
    for (;;) {
        const Node& n = mNodes[size_t(node)];
        const double* pn = Point(n.index);
        const int a = n.axis;
        bool left;
        if (mDim > 0 && pc[a] < pn[a]) {
            left = true;
        } else if (mDim > 0 && pc[a] > pn[a]) {
            left = false;
        } else {
            // Reached when the splitting coordinates tie, or when there are no coordinates at all;
            // only here can the two points be equal in every coordinate.
            if (!(mFlags & kKeepDuplicates) && std::memcmp(pc, pn, size_t(mDim) * sizeof(double)) == 0)
                return;
            // Ties go by the parity of the column, 4 to the left and 7 to the right, so that a run
            // of equal coordinates does not pile up on one side.
            left = column % 2 == 0;
        }
        const int32_t child = left ? n.left : n.right;
        if (child < 0) {
            const int32_t created = int32_t(mNodes.size());
            if (left)
                mNodes[size_t(node)].left = created;
            else
                mNodes[size_t(node)].right = created;
            // The child splits on the next coordinate, wrapping round: with 3 coordinates, a child
            // of a node at depth 2 gets axis 0.
            mNodes.push_back({column, -1, -1, mDim > 0 ? (depth + 1) % mDim : 0});
            return;
        }
        node = child;
        ++depth;
    }
}

MvMatrix MvKDVectorTree::GetPoints() const { return mPoints; }

// The queries call this after their test for an empty tree, so an empty tree accepts a vector of
// any dimension.
void MvKDVectorTree::CheckDim(const MvVector& v) const
{
    if (v.GetDim() != mDim)
        MV_RAISE(DimMismatch, "query dimension differs from the points'");
}

void MvKDVectorTree::FindInBox(const double* lower, const double* upper, MvKDBoxSearch& search) const
{
    std::vector<int>& result = search.result;
    std::vector<uint32_t>& stack = search.stack;
    // Clearing keeps the capacity of both buffers, which is what lets repeated searches run
    // without allocating.
    result.clear();
    if (mNodes.empty())
        return;
    // Entries are node * 2, or node * 2 + 1 once its left side is queued: in-order walk.
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const uint32_t entry = stack.back();
        stack.pop_back();
        const uint32_t ni = entry >> 1;
        const Node& n = mNodes[ni];
        const double* p = Point(n.index);
        if (entry & 1u) {
            bool inside = true;
            for (int k = 0; k < mDim && inside; ++k)
                inside = lower[k] <= p[k] && p[k] <= upper[k];
            if (inside)
                result.push_back(n.index);
            continue;
        }
        // Pushed in reverse of the visiting order: right subtree, the node itself, left subtree.
        // Both bounds are inclusive because points equal to p[a] may lie on either side.
        const int a = n.axis;
        if (n.right >= 0 && (mDim == 0 || upper[a] >= p[a]))
            stack.push_back(uint32_t(n.right) << 1);
        stack.push_back((ni << 1) | 1u);
        if (n.left >= 0 && (mDim == 0 || lower[a] <= p[a]))
            stack.push_back(uint32_t(n.left) << 1);
    }
}

MvArray<int> MvKDVectorTree::FindInBox(const MvVector& lower, const MvVector& upper) const
{
    if (mNodes.empty())
        return MvArray<int>();
    CheckDim(lower);
    CheckDim(upper);
    MvKDBoxSearch search;
    FindInBox(lower.GetBuffer(), upper.GetBuffer(), search);
    MvArray<int> out(int(search.result.size()));
    if (!search.result.empty())
        std::memcpy(out.GetData(), search.result.data(), search.result.size() * sizeof(int));
    return out;
}

MvArray<int> MvKDVectorTree::FindNearest(const MvVector& query) const
{
    if (mNodes.empty())
        return MvArray<int>();
    CheckDim(query);
    // Without coordinates all points coincide, and the loop below would read q[0], so the root's
    // column is the answer.
    if (mDim == 0)
        return MvArray<int>{mNodes[0].index};
    const double* q = query.GetBuffer();
    int best = -1;
    double bestDist = DBL_MAX;
    // Per coordinate, how far the query lies outside the region being searched; zero while the
    // walk has stayed on the query's side.
    std::vector<double> offset(size_t(mDim), 0.0);
    std::vector<Frame> stack;
    stack.push_back({0, 0, 0.0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Node& n = mNodes[size_t(f.node)];
        const double* p = Point(n.index);
        const int a = n.axis;
        const bool nearIsLeft = q[a] <= p[a];
        if (f.stage == 0) {
            const double d = SquaredDistance(p, q, mDim);
            if (d < bestDist) {
                bestDist = d;
                best = n.index;
            }
            // Advanced before the push, as push_back may reallocate the stack and invalidate f;
            // the frame resumes at stage 1 when the near subtree is done.
            f.stage = 1;
            const int32_t nearChild = nearIsLeft ? n.left : n.right;
            if (nearChild >= 0)
                stack.push_back({nearChild, 0, 0.0});  // f is not used after this
        } else if (f.stage == 1) {
            const int32_t farChild = nearIsLeft ? n.right : n.left;
            f.savedOffset = offset[size_t(a)];
            // For q = (3, 4) and a root at (5, 9) splitting on coordinate 0, the offset becomes
            // (-2, 0) with squared norm 4: the right side is entered for a best distance of 5, but
            // not for 4, since a tie never replaces the best.
            offset[size_t(a)] = q[a] - p[a];
            f.stage = 2;
            if (farChild >= 0 && bestDist > SquaredNorm(offset))
                stack.push_back({farChild, 0, 0.0});
        } else {
            offset[size_t(a)] = f.savedOffset;
            stack.pop_back();
        }
    }
    // Happens when no squared distance was below DBL_MAX, for instance with NaN coordinates.
    if (best < 0)
        return MvArray<int>();
    return MvArray<int>{best};
}

MvArray<int> MvKDVectorTree::FindSectorNearest(const MvVector& query) const
{
    if (mNodes.empty())
        return MvArray<int>();
    CheckDim(query);
    if (mDim > kMaxSectorDim)
        MV_RAISE(ArgErr, "too many coordinates for the orthant search");
    if (mDim == 0)
        return MvArray<int>{mNodes[0].index};
    const double* q = query.GetBuffer();
    // At most 65536 orthants, given the limit on mDim above.
    const uint32_t orthants = 1u << mDim;
    std::vector<int> best(orthants, -1);
    std::vector<double> bestDist(orthants, DBL_MAX);
    std::vector<double> offset(size_t(mDim), 0.0);
    // Whether a subtree whose points all have orthant bit a equal to bit can still give an
    // orthant its first point or a nearer one than bound allows.
    auto canImprove = [&](int a, uint32_t bit, double bound) {
        // Only orthants on the subtree's side of the query count: with 2 coordinates, a = 0 and
        // bit = 1, these are 1 and 3. An orthant still without a point forces the visit whatever
        // the bound.
        for (uint32_t o = 0; o < orthants; ++o)
            if (((o >> a) & 1u) == bit && (best[o] < 0 || bestDist[o] > bound))
                return true;
        return false;
    };
    std::vector<Frame> stack;
    stack.push_back({0, 0, 0.0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Node& n = mNodes[size_t(f.node)];
        const double* p = Point(n.index);
        const int a = n.axis;
        const bool nearIsLeft = q[a] <= p[a];
        if (f.stage == 0) {
            uint32_t code = 0;
            double d = 0.0;
            for (int i = 0; i < mDim; ++i) {
                const double diff = p[i] - q[i];
                if (diff < 0.0)
                    code |= 1u << i;
                d += diff * diff;
            }
            // The first point of an orthant is taken whatever its distance; later ones must be
            // strictly nearer.
            if (best[code] < 0 || d < bestDist[code]) {
                best[code] = n.index;
                bestDist[code] = d;
            }
            f.stage = 1;
            const int32_t nearChild = nearIsLeft ? n.left : n.right;
            if (nearChild >= 0)
                stack.push_back({nearChild, 0, 0.0});
        } else if (f.stage == 1) {
            const int32_t farChild = nearIsLeft ? n.right : n.left;
            f.savedOffset = offset[size_t(a)];
            offset[size_t(a)] = q[a] - p[a];
            f.stage = 2;
            // The left subtree lies at p[a] or below; as the far side it lies below the
            // query (bit set), the right one at or above it (bit clear).
            const uint32_t farBit = nearIsLeft ? 0u : 1u;
            if (farChild >= 0 && canImprove(a, farBit, SquaredNorm(offset)))
                stack.push_back({farChild, 0, 0.0});
        } else {
            offset[size_t(a)] = f.savedOffset;
            stack.pop_back();
        }
    }
    MvArray<int> out;
    for (uint32_t o = 0; o < orthants; ++o)
        if (best[o] >= 0 && out.Find(best[o]) < 0)
            out.Append(best[o]);
    return out;
}
