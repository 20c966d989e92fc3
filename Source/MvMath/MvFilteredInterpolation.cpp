/*
 * Evaluates a function known only at scattered samples by building a small interpolation afresh
 * for each input. Transform gets it from NewLoadedInterpolation: the finder picks neighbour
 * indices, the subclass's NewLocalInterpolation makes the interpolation object, and the
 * neighbours' points and values are loaded before it is applied and released. Points, values and
 * the dimensions and colour types read from them live in the finder, so a setter takes effect with
 * the next call. The corrected variants wrap the same local step in a second transform.
 */
#include "MvMath/MvFilteredInterpolation.h"

#include "MvCore/MvError.h"

namespace {

// Iteration limit of the local interpolations.
constexpr int kLocalIterations = 100;
// Tolerance of the local extrapolation.
constexpr double kExtrapolationTolerance = 0.001;
// Finder tolerance of NewFilteredInterpolation relative to the value range of the inputs,
// and its smoothing factor.
constexpr double kRelativeTolerance = 0.001;
constexpr double kDefaultSmoothing = 0.001;

// Releases the local interpolation of one call, also when the call throws.
struct LocalHolder {
    // Holds one reference, or null after NewLoadedInterpolation has passed it on; the destructor
    // then releases nothing.
    MvPointInterpolation* p;
    ~LocalHolder()
    {
        if (p)
            p->Release();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// MvFilteredInterpolation

MvFilteredInterpolation::MvFilteredInterpolation(MvFindInterpolationPoints* finder, bool adopt)
{
    if (!finder)
        MV_RAISE(ArgErr, "filtered interpolation without a point finder");
    if (adopt)
        mFinder.Adopt(finder);
    else
        mFinder = finder;
}

MvFilteredInterpolation::~MvFilteredInterpolation() = default;

int MvFilteredInterpolation::GetSrcDim() const { return Finder().GetDim(); }

int MvFilteredInterpolation::GetDstDim(int /*srcDim*/) const
{
    const int rows = Finder().GetValues().GetRows();
    return rows > 0 ? rows : 0;
}

int MvFilteredInterpolation::GetSrcColorType() const { return Finder().GetPoints().GetColorType(); }

int MvFilteredInterpolation::GetDstColorType(int /*srcColorType*/) const { return Finder().GetValues().GetColorType(); }

bool MvFilteredInterpolation::Prepare(int /*srcColorType*/) { return true; }

MvPointInterpolation* MvFilteredInterpolation::NewLoadedInterpolation(const MvVector& in) const
{
    const MvFindInterpolationPoints& finder = Finder();
    MvArray<int> neighbours;
    finder.FindPoints(neighbours, in);
    LocalHolder local{NewLocalInterpolation()};
    if (!local.p)
        MV_RAISE(PtrInvalid, "no local interpolation");
    // One index list selects both matrices, so their columns stay paired: with neighbours {7, 2},
    // column 0 of each comes from sample 7.
    local.p->SetPointData(finder.GetPointsOf(neighbours), finder.GetValuesOf(neighbours));
    MvPointInterpolation* out = local.p;
    // Clearing the holder passes its reference to the caller; otherwise the destructor would
    // release the object being returned.
    local.p = nullptr;
    return out;
}

MvVector MvFilteredInterpolation::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    LocalHolder local{NewLoadedInterpolation(in)};
    return local.p->Apply(in);
}

void MvFilteredInterpolation::SetPointsAndValues(const MvMatrix& points, const MvMatrix& values)
{
    SetPoints(points);
    SetValues(values);
}

void MvFilteredInterpolation::SetPoints(const MvMatrix& points) { mFinder->SetPoints(points); }

void MvFilteredInterpolation::SetValues(const MvMatrix& values) { mFinder->SetValues(values); }

// ---------------------------------------------------------------------------------------

MvFilteredGeneralInterpolation::MvFilteredGeneralInterpolation(
    MvFindInterpolationPoints* finder, bool adopt, double smoothing) :
    MvFilteredInterpolation(finder, adopt), mSmoothing(smoothing)
{
}

MvPointInterpolation* MvFilteredGeneralInterpolation::NewLocalInterpolation() const
{
    return new MvGeneralInterpolation(mSmoothing, kLocalIterations);
}

MvFilteredGeneralExtrapolation::MvFilteredGeneralExtrapolation(MvFindInterpolationPoints* finder, bool adopt) :
    MvFilteredInterpolation(finder, adopt)
{
}

MvPointInterpolation* MvFilteredGeneralExtrapolation::NewLocalInterpolation() const
{
    return new MvGeneralExtrapolation(kExtrapolationTolerance, kLocalIterations);
}

MvCorrectedFilteredInterpolation::MvCorrectedFilteredInterpolation(
    MvFindInterpolationPoints* finder, MvTrafo* correction, bool adopt) :
    MvFilteredInterpolation(finder, adopt)
{
    // One flag governs both arguments: with adopt the caller gives up its reference to the finder
    // and to the correction alike.
    if (adopt)
        mCorrection.Adopt(correction);
    else
        mCorrection = correction;
}

MvCorrectedFilteredInterpolation::~MvCorrectedFilteredInterpolation() = default;

MvVector MvCorrectedFilteredInterpolation::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    // The order of these two locals matters: corrected is destroyed first and the holder releases
    // its reference afterwards, so the interpolation outlives its user.
    LocalHolder local{NewLoadedInterpolation(in)};
    MvCorrectedInterpolation corrected(local.p, mCorrection.Get(), false);
    return corrected.Apply(in);
}

MvCorrectedFilteredGeneralInterpolation::MvCorrectedFilteredGeneralInterpolation(
    MvFindInterpolationPoints* finder, MvTrafo* correction, bool adopt, double smoothing) :
    MvCorrectedFilteredInterpolation(finder, correction, adopt), mSmoothing(smoothing)
{
}

MvPointInterpolation* MvCorrectedFilteredGeneralInterpolation::NewLocalInterpolation() const
{
    return new MvGeneralInterpolation(mSmoothing, kLocalIterations);
}

// ---------------------------------------------------------------------------------------

MvTrafo* NewFilteredInterpolation(const MvMatrix& inputs, const MvMatrix& outputs)
{
    // Inputs from 0 to 100 give a tolerance of 0.1. The range is taken over the whole matrix, so
    // coordinates of very different scale share one tolerance.
    const double tolerance = (inputs.Max() - inputs.Min()) * kRelativeTolerance;
    MvObjectPtr<MvFilteredGeneralInterpolation> trafo;
    // The pointer owns the transform while the setters run, so an exception from them releases it;
    // Detach then hands that reference to the caller.
    trafo.Adopt(new MvFilteredGeneralInterpolation(new MvAutoFindPoints(tolerance, 0.0, 0.0), true, kDefaultSmoothing));
    trafo->SetPoints(inputs);
    trafo->SetValues(outputs);
    return trafo.Detach();
}
