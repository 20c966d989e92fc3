#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvMatrix.h"

class MvProgress;
class MvTrafo;

// Flags of NewColorInterpolationTrafo: the low byte is the method, the bits above select
// variants and additions.
enum MvColorInterpolationFlag : int {
    kMvInterpolationMethodMask = 0xFF,
    kMvInterpolationCorrectedFilter = 0x100,  // wrap the model in a corrected filtered interpolation
    kMvInterpolationAlternative = 0x200,      // the alternative settings of each step
    kMvInterpolationKeepSpectral = 0x400,     // spectral data stay spectral
    kMvInterpolationPreLinearize = 0x800,     // per-channel curves before the model
    kMvInterpolationCorrectionGrid = 0x1000,  // a correction grid on top
    kMvInterpolationPlainPasses = 0x2000,     // grid adaptation without staged masks
    kMvInterpolationSecondOrder = 0x4000,     // second-order grid weights
    kMvInterpolationLeastSquares = 0x8000,    // a least-squares polynomial correction
    kMvInterpolationShepard = 0x10000,        // a Shepard correction
};

// The model-building methods.
enum MvColorInterpolationMethod : int {
    kMvMethodAuto = 0,
    kMvMethodFilteredInterpolation = 1,
    kMvMethodCubeCorners = 2,
    kMvMethodLeastSquares = 3,
    kMvMethodColorLut = 4,
    kMvMethodSimpleInk = 5,
    kMvMethodFastInk = 6,
    kMvMethodSubtractiveInk = 7,
    kMvMethodMonitor = 8,
    kMvMethodNeuralNetwork = 9,
};

// A method with a flag, as the flags NewColorInterpolationTrafo takes.
constexpr int operator|(MvColorInterpolationMethod method, MvColorInterpolationFlag flag)
{
    return int(method) | int(flag);
}

// A transform from the source colours of samples (one per column) to their target
// colours, built by the method of flags (or one chosen from the colour types), with an
// optional per-channel pre-linearization and corrections fitted to what the model leaves.
// gridParameter: the grid code or count of the grid models, the polynomial order of the
// least-squares correction. The caller owns the one reference of the result; on an error
// nothing is returned and every intermediate object is released. A method outside 1..9
// is MvErr::UnexpectedErr, method 8 on data other than RGB and CIE MvErr::ArgErr.
MV_EXPORT MvTrafo* NewColorInterpolationTrafo(const MvMatrix& source, const MvMatrix& target, int flags,
    int gridParameter, MvProgress* progress);

// The notes of the last builds, process-wide under their own lock: "NewColorInterpolationTrafo-
// Linearization", "-LUT-Grid", "-Subtractive" and "-Correction-Grid". An empty text when
// the key has no note.
MV_EXPORT MvString GetDiagnosticNote(const char* key);
