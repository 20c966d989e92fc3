/*
 * Turns what is known about a link only at run time (channel counts, grid points, curve flags,
 * sample depths) into one kernel template instantiation. A pixel run enters through an ApplyPlanes
 * method, which picks a virtual Interp method from the link's geometry. That method passes the
 * untyped pointer arrays either to Generic, where the sample types are template arguments, or to
 * DispatchWritten, where the depths are still numbers and are resolved together with the curve
 * flags. Nothing is cached between calls, so geometry, flags and tables have to be in place before
 * a run starts.
 */
#include "MvMath/MvLinkKernels.h"

// The kernel entry points of MvLinkGeneric and the choice among them; the division kernels
// are instantiated here, the written-out ones in the units of their families.

namespace MvLinkDetail {

// Resolves the modes once per run, so the kernel behind DispatchOutputs gets them as template
// arguments and need not test them per pixel. N is the input count the kernel is written for;
// LinearK selects the linear fourth input. The pointers carry no type, so inDepth and outDepth
// must describe the real samples: 8 means bytes, any other number 16-bit.
template <int N, bool LinearK>
void MvLinkKernels::DispatchWritten(const MvLinkGeneric& link, int count, const void* const* in, void* const* out,
    const int* inSteps, const int* outSteps, int inDepth, int outDepth, MvProgress* progress)
{
    const int n = link.mInputChannels;
    const int m = link.mOutputChannels;
    // Has to precede CheckTables: a link before Init has zero channels and must return quietly
    // instead of raising. An empty or negative count also ends here, even when the channel counts
    // would not fit N.
    if (n < 1 || m < 1 || count < 1)
        return;
    link.CheckTables();
    // The written-out kernels exist for exactly N inputs and at most 8 outputs; a 4-input link
    // sent to InterpTetra3 stops here.
    if (n != N || m > 8)
        MV_RAISE(DimMismatch, nullptr);
    const bool in8 = inDepth == 8;
    const bool inCurve = link.mUseInputCurves;
    const bool outCurve = link.mUseOutputCurves;
    // Matters only together with outCurve. Identity curves are not the same as no curves: the
    // tables are indexed by value >> 4, so 4656 to 4671 all share entry 291. They therefore get
    // the Steps modes and not plain Out16 or Out8.
    const bool steps = link.mOutputCurvesIdentity;
    const OutMode outMode = outDepth == 8
        ? (outCurve ? (steps ? OutMode::Out8Steps : OutMode::Out8Curve) : OutMode::Out8)
        : (outCurve ? (steps ? OutMode::Out16Steps : OutMode::Out16Curve) : OutMode::Out16);
    // The input mode is a template parameter and the output mode a switch, which gives 3 x 6
    // instantiations for one N and LinearK. The switch has no default, so a new OutMode needs its
    // own case here or the run writes nothing.
    auto withOut = [&]<InMode I>() {
        switch (outMode) {
        case OutMode::Out16: DispatchOutputs<I, OutMode::Out16, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out16Curve: DispatchOutputs<I, OutMode::Out16Curve, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out8: DispatchOutputs<I, OutMode::Out8, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out8Curve: DispatchOutputs<I, OutMode::Out8Curve, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out16Steps: DispatchOutputs<I, OutMode::Out16Steps, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out8Steps: DispatchOutputs<I, OutMode::Out8Steps, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        }
    };
    // Byte input has a single mode whatever mUseInputCurves says; the flag only separates the two
    // 16-bit modes.
    if (in8)
        withOut.template operator()<InMode::In8>();
    else if (inCurve)
        withOut.template operator()<InMode::In16Curve>();
    else
        withOut.template operator()<InMode::In16>();
}

}  // namespace MvLinkDetail

using MvLinkDetail::MvLinkKernels;
using MvLinkDetail::Scheme;

namespace {

// Reinterprets the pointer array in place without copying it. The sample type is lost, so the
// caller has to pass it on as template arguments or depths. For const samples overload resolution
// prefers this version as the more specialized one, which keeps them const.
template <class T>
const void* const* Untyped(const T* const* p)
{
    return reinterpret_cast<const void* const*>(p);
}

template <class T>
void* const* Untyped(T* const* p)
{
    return reinterpret_cast<void* const*>(p);
}

}  // namespace

void MvLinkGeneric::InterpSimplex8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplex16(int count, const uint16_t* const* in, uint16_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplex8To16(int count, const uint8_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint16_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

// Runs the same instantiation as InterpSimplex16, so the two agree on any grid; as a separate
// virtual it can be overridden on its own.
void MvLinkGeneric::InterpSimplexShift16(int count, const uint16_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexShift8(int count, const uint8_t* const* in, uint8_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpTetra3(int count, const void* const* in, void* const* out, const int* inSteps,
    const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const
{
    MvLinkKernels::DispatchWritten<3, false>(*this, count, in, out, inSteps, outSteps, inDepth, outDepth, progress);
}

// Shares N = 4 with InterpTetraK4 but keeps the fourth input inside the simplex. The ApplyPlanes
// methods do not select it, so it runs only when called directly.
void MvLinkGeneric::InterpSimplex4(int count, const void* const* in, void* const* out, const int* inSteps,
    const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const
{
    MvLinkKernels::DispatchWritten<4, false>(*this, count, in, out, inSteps, outSteps, inDepth, outDepth, progress);
}

void MvLinkGeneric::InterpSimplexK8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexK16(int count, const uint16_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexK8To16(int count, const uint8_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint16_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

// Same instantiation as InterpSimplexK16, just as InterpSimplexShift16 matches InterpSimplex16.
void MvLinkGeneric::InterpSimplexKShift16(int count, const uint16_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexKShift8(int count, const uint8_t* const* in, uint8_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpTetraK4(int count, const void* const* in, void* const* out, const int* inSteps,
    const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const
{
    MvLinkKernels::DispatchWritten<4, true>(*this, count, in, out, inSteps, outSteps, inDepth, outDepth, progress);
}

// A grid of 2^k + 1 points (k = 0 included) takes the shift kernels; three inputs, or four
// with a linear fourth, with at most eight outputs the written-out ones. 8-bit input with
// 16-bit output has no generic shift kernel and falls back to division.
void MvLinkGeneric::ApplyPlanes16(int count, const uint16_t* const* in, uint16_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    // mGridShift is 0 both for grids that are not 2^k + 1 and for k = 0, so two points need their
    // own test. For example 17 points have shift 4 and are regular, 2 points pass by the second
    // test, and 16 points fail both.
    const bool regular = mGridShift >= 1 || mGridPoints == 2;
    if (!regular) {
        // The K kernels refuse fewer than 4 inputs, hence the split at 3. A link before Init has 0
        // points and 0 inputs and also lands in this branch, where the kernel does nothing.
        if (mInputChannels <= 3)
            InterpSimplex16(count, in, out, inSteps, outSteps, progress);
        else
            InterpSimplexK16(count, in, out, inSteps, outSteps, progress);
    } else if (mInputChannels == 3 && mOutputChannels <= 8) {
        InterpTetra3(count, Untyped(in), Untyped(out), inSteps, outSteps, 16, 16, progress);
    } else if (mInputChannels == 4 && mOutputChannels <= 8) {
        InterpTetraK4(count, Untyped(in), Untyped(out), inSteps, outSteps, 16, 16, progress);
    } else if (mInputChannels <= 3) {
        // Reached with 1 or 2 inputs, or with 3 inputs and more than 8 outputs, which the
        // written-out kernels would reject.
        InterpSimplexShift16(count, in, out, inSteps, outSteps, progress);
    } else {
        // Left over are 4 inputs with more than 8 outputs, and 5 inputs or more.
        InterpSimplexKShift16(count, in, out, inSteps, outSteps, progress);
    }
}

// Makes the same choice as ApplyPlanes16 with byte kernels; a change to the conditions in one
// belongs in the other too, or the depths would take different interpolation schemes on the same
// link.
void MvLinkGeneric::ApplyPlanes8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    const bool regular = mGridShift >= 1 || mGridPoints == 2;
    if (!regular) {
        if (mInputChannels <= 3)
            InterpSimplex8(count, in, out, inSteps, outSteps, progress);
        else
            InterpSimplexK8(count, in, out, inSteps, outSteps, progress);
    } else if (mInputChannels == 3 && mOutputChannels <= 8) {
        InterpTetra3(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 8, progress);
    } else if (mInputChannels == 4 && mOutputChannels <= 8) {
        InterpTetraK4(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 8, progress);
    } else if (mInputChannels <= 3) {
        InterpSimplexShift8(count, in, out, inSteps, outSteps, progress);
    } else {
        InterpSimplexKShift8(count, in, out, inSteps, outSteps, progress);
    }
}

void MvLinkGeneric::ApplyPlanes8To16(int count, const uint8_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    // Regularity decides only whether a written-out kernel may run. A 17-point grid with 4 inputs
    // and 3 outputs goes to InterpTetraK4, while the same grid with 5 inputs goes to
    // InterpSimplexK8To16, as an irregular one would.
    const bool regular = mGridShift >= 1 || mGridPoints == 2;
    if (regular && mInputChannels == 3 && mOutputChannels <= 8)
        InterpTetra3(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 16, progress);
    else if (regular && mInputChannels == 4 && mOutputChannels <= 8)
        InterpTetraK4(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 16, progress);
    else if (mInputChannels <= 3)
        InterpSimplex8To16(count, in, out, inSteps, outSteps, progress);
    else
        InterpSimplexK8To16(count, in, out, inSteps, outSteps, progress);
}
