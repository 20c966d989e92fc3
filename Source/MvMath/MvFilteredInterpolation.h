#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvFindInterpolationPoints.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvPointInterpolation.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

// A transform defined by points with known values: for each input a point finder selects
// the neighbouring points (the filter) and a local scattered-point interpolation over just
// those gives the result. The finder holds the points and values; the transform keeps no
// copy of its own.
//
// Threads: Transform changes nothing (the neighbour list and the local interpolation
// belong to the call), so several threads may apply one filtered interpolation at once
// when no setter runs meanwhile. The class names stay "MvTrafo".
class MV_EXPORT MvFilteredInterpolation : public MvTrafo {
public:
    // Adds a reference to the finder, or takes the caller's with adopt; a null finder is
    // MvErr::ArgErr.
    MvFilteredInterpolation(MvFindInterpolationPoints* finder, bool adopt);
    MvFilteredInterpolation(const MvFilteredInterpolation&) = delete;
    MvFilteredInterpolation& operator=(const MvFilteredInterpolation&) = delete;
    ~MvFilteredInterpolation() override;

    int GetSrcDim() const override;                        // rows of the points
    int GetDstDim(int srcDim) const override;              // rows of the values
    int GetSrcColorType() const override;                  // of the points
    int GetDstColorType(int srcColorType) const override;  // of the values
    bool Prepare(int srcColorType) override;               // true
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    // Points first, then values.
    virtual void SetPointsAndValues(const MvMatrix& points, const MvMatrix& values);
    // A new local interpolation, one reference for the caller.
    virtual MvPointInterpolation* NewLocalInterpolation() const = 0;
    // One point per column; the values have one column per point, in the same order.
    // MvErr::PtrInvalid without a finder.
    virtual void SetPoints(const MvMatrix& points);
    virtual void SetValues(const MvMatrix& values);
    // The same as SetPoints and SetValues: the source points are those searched, the
    // destination points the values interpolated.
    void SetSrcPoints(const MvMatrix& points) { SetPoints(points); }
    void SetDstPoints(const MvMatrix& points) { SetValues(points); }

    MvFindInterpolationPoints* GetFinder() const { return mFinder.Get(); }

protected:
    // The neighbours of in and a local interpolation loaded with them.
    MvPointInterpolation* NewLoadedInterpolation(const MvVector& in) const;
    const MvFindInterpolationPoints& Finder() const { return *mFinder; }  // MvErr::PtrInvalid when null

private:
    MvObjectPtr<MvFindInterpolationPoints> mFinder;
};

// Local convex-weight interpolation with the smoothing factor as its tolerance.
class MV_EXPORT MvFilteredGeneralInterpolation : public MvFilteredInterpolation {
public:
    MvFilteredGeneralInterpolation(MvFindInterpolationPoints* finder, bool adopt, double smoothing);

    MvPointInterpolation* NewLocalInterpolation() const override;

private:
    double mSmoothing;
};

// Local extrapolating interpolation (tolerance 0.001): the result may leave the hull of
// the neighbours.
class MV_EXPORT MvFilteredGeneralExtrapolation : public MvFilteredInterpolation {
public:
    MvFilteredGeneralExtrapolation(MvFindInterpolationPoints* finder, bool adopt);

    MvPointInterpolation* NewLocalInterpolation() const override;
};

// Interpolates the residuals of a correction transform at the neighbours and adds the
// correction's value: correction(x) + sum of w_i (value_i - correction(point_i)). Without
// a correction transform, the local interpolation's value.
class MV_EXPORT MvCorrectedFilteredInterpolation : public MvFilteredInterpolation {
public:
    // References as for the finder; the correction may be null.
    MvCorrectedFilteredInterpolation(MvFindInterpolationPoints* finder, MvTrafo* correction, bool adopt);
    ~MvCorrectedFilteredInterpolation() override;

    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    MvTrafo* GetCorrection() const { return mCorrection.Get(); }

private:
    MvObjectPtr<MvTrafo> mCorrection;
};

class MV_EXPORT MvCorrectedFilteredGeneralInterpolation : public MvCorrectedFilteredInterpolation {
public:
    MvCorrectedFilteredGeneralInterpolation(
        MvFindInterpolationPoints* finder, MvTrafo* correction, bool adopt, double smoothing);

    MvPointInterpolation* NewLocalInterpolation() const override;

private:
    double mSmoothing;
};

// A filtered general interpolation over the samples: an automatic finder with a tolerance
// of 0.001 times the value range of the inputs, smoothing 0.001, the inputs as points and
// the outputs as values. One reference for the caller. An empty input matrix is MvErr::DimMismatch.
MV_EXPORT MvTrafo* NewFilteredInterpolation(const MvMatrix& inputs, const MvMatrix& outputs);
