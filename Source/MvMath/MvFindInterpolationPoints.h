#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvKDVectorTree.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Box searches over the columns of a point matrix through a k-d tree with duplicates
// kept, which is built from the columns in a shuffled order: a tree built in index order
// degenerates on sorted data such as the grids of charts. Results are column indices.
// Made only for finite point sets of at least kMinPoints columns (empty otherwise); its
// queries may run on several threads at once.
class MV_EXPORT MvPointCandidates {
public:
    static constexpr int kMinPoints = 32;

    void Build(const MvMatrix& points);
    bool IsEmpty() const { return !mTree; }
    int GetCount() const { return int(mColumns.size()); }
    // The smallest and largest value of every coordinate.
    const std::vector<double>& GetLower() const { return mLower; }
    const std::vector<double>& GetUpper() const { return mUpper; }
    // Every point with lower[k] <= p[k] <= upper[k] into search.result, in no particular
    // order.
    void FindInBox(const double* lower, const double* upper, MvKDBoxSearch& search) const;

private:
    MvObjectPtr<MvKDVectorTree> mTree;
    std::vector<int> mColumns;  // column of each tree point
    std::vector<double> mLower;
    std::vector<double> mUpper;
};

// Point finders select, for one query, the points a scattered-point interpolation works
// from. Points are the columns of the point matrix; column i of the value matrix belongs
// to point i; results are lists of column indices. A distance limit of 0 or less is off.
// Excluded points are never returned.
//
// Threads: FindPoints, GetPointsOf and GetValuesOf only read the finder and keep their
// work state in the call, so several threads may query one finder at once; the setters
// must not run meanwhile. The class names stay "MvObject".
class MV_EXPORT MvFindInterpolationPoints : public MvObject {
public:
    MvFindInterpolationPoints();
    ~MvFindInterpolationPoints() override;

    virtual void SetPoints(const MvMatrix& points);
    virtual void SetValues(const MvMatrix& values);
    virtual MvMatrix GetPoints() const { return mPoints; }
    virtual MvMatrix GetValues() const { return mValues; }
    virtual void SetExcluded(const MvArray<int>& excluded);
    virtual MvArray<int> GetExcluded() const { return mExcluded; }
    // The indices of the points to interpolate the query from; empty without points. A
    // query of another dimension than the points' is MvErr::DimMismatch.
    virtual void FindPoints(MvArray<int>& out, const MvVector& query) const = 0;
    // The listed columns of the point (value) matrix in list order, with its colour type;
    // a bad index is MvErr::IndexError.
    virtual MvMatrix GetPointsOf(const MvArray<int>& indices) const;
    virtual MvMatrix GetValuesOf(const MvArray<int>& indices) const;

    bool IsExcluded(int index) const { return !mExcludedSorted.empty() && IsListedExcluded(index); }
    int GetPointCount() const { return mPoints.GetCols() > 0 ? mPoints.GetCols() : 0; }
    int GetDim() const { return mPoints.GetRows() > 0 ? mPoints.GetRows() : 0; }

protected:
    // MvErr::DimMismatch unless the query has the points' dimension (only asked with points).
    void CheckQuery(const MvVector& query) const;
    // The points point by point (GetDim() values each), for the scans.
    const double* PointData(int index) const { return mCoords.data() + int64_t(index) * GetDim(); }

    MvMatrix mPoints;
    MvMatrix mValues;
    MvArray<int> mExcluded;

private:
    bool IsListedExcluded(int index) const;

    std::vector<int> mExcludedSorted;  // the excluded indices, ascending
    std::vector<double> mCoords;      // mPoints transposed
};

// The k nearest points within the distance band, in no particular order; ties keep the
// lower index.
class MV_EXPORT MvFindNearestPoints : public MvFindInterpolationPoints {
public:
    MvFindNearestPoints(int maxCount, double minDistance, double maxDistance);

    void SetPoints(const MvMatrix& points) override;
    void FindPoints(MvArray<int>& out, const MvVector& query) const override;
    void SetMaxCount(int maxCount) { mMaxCount = maxCount; }
    // Euclidean distance of two vectors of the same dimension (else MvErr::DimMismatch).
    double Distance(const MvVector& a, const MvVector& b) const { return a.Distance(b); }

private:
    int32_t mMaxCount;
    double mMinDistance;
    double mMaxDistance;
    // With a maximum distance, candidates come from a box search.
    MvPointCandidates mCandidates;
};

// The points visible from the query: a point is left out when it lies behind a selected
// point, and a selected point is removed when a new one hides it. A point within the
// tolerance of the query is returned alone. At most kMaxSelected points are selected.
class MV_EXPORT MvFindConvexHullPoints : public MvFindInterpolationPoints {
public:
    static constexpr int kMaxSelected = 100;

    MvFindConvexHullPoints(double tolerance, double minDistance, double maxDistance);

    void FindPoints(MvArray<int>& out, const MvVector& query) const override;

private:
    double mTolerance;
    double mMinDistance;
    double mMaxDistance;
};

// The work record of the orthant search: per orthant the best index (-1 for none) and its
// distance, and the result list.
struct MvSectorSearch {
    MvArray<int> result;
    std::vector<int> best;
    std::vector<double> bestDistance;
};

// The nearest point in every orthant around the query. A point within the tolerance of
// the query on a coordinate counts for both orthants on that coordinate; a point within
// the tolerance of the query altogether is returned alone.
class MV_EXPORT MvFindNextSectorPoints : public MvFindInterpolationPoints {
public:
    // The orthant search keeps 2^dim orthants.
    static constexpr int kMaxSectorDim = MvKDVectorTree::kMaxSectorDim;

    // Over the candidates (all points in index order when null); the result lists each
    // orthant's best index once, in orthant order. Points of more than kMaxSectorDim
    // coordinates are MvErr::ArgErr.
    virtual void FindSectorPoints(MvSectorSearch& search, const MvVector& query, const MvArray<int>* candidates) const;

    double GetTolerance() const { return mTolerance; }

protected:
    MvFindNextSectorPoints(double tolerance, double minDistance, double maxDistance);

    // The same result as FindSectorPoints over all points, with the candidates of each
    // orthant taken from box searches of growing size over all points.
    void FindSectorPointsInBoxes(MvSectorSearch& search, const MvVector& query, const MvPointCandidates& all) const;

    double mTolerance;
    double mMinDistance;
    double mMaxDistance;

private:
    void StartSearch(MvSectorSearch& search) const;
    // Lets candidate e compete; true when it lies within the tolerance (the search ends).
    // Equally near points replace the best only with lowestOnTies and a lower index.
    bool Compete(MvSectorSearch& search, const double* q, int e, bool lowestOnTies) const;
    void FinishSearch(MvSectorSearch& search) const;
};

// The orthant search over the candidates of a k-d tree's orthant search (made on the
// first SetPoints, rebuilt on every later one).
class MV_EXPORT MvKDFindNextSectorPoints : public MvFindNextSectorPoints {
public:
    explicit MvKDFindNextSectorPoints(double tolerance);

    void SetPoints(const MvMatrix& points) override;
    void FindPoints(MvArray<int>& out, const MvVector& query) const override;

private:
    MvObjectPtr<MvKDVectorTree> mTree;
};

// Up to kMaxOrthantDim dimensions the orthant search over all points, completed by the
// visible points when an orthant stays empty; above, the visible points when a minimum
// distance is set, else the nearest point within the tolerance, or the visible points
// when there is none.
class MV_EXPORT MvAutoFindPoints : public MvFindNextSectorPoints {
public:
    static constexpr int kMaxOrthantDim = 7;

    MvAutoFindPoints(double tolerance, double minDistance, double maxDistance);

    // Also set on both member finders.
    void SetPoints(const MvMatrix& points) override;
    void SetValues(const MvMatrix& values) override;
    void SetExcluded(const MvArray<int>& excluded) override;
    void FindPoints(MvArray<int>& out, const MvVector& query) const override;

private:
    MvFindConvexHullPoints mHull;
    MvFindNearestPoints mNearest;
    MvPointCandidates mCandidates;  // for the orthant search of larger point sets
};
