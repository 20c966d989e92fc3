#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// The colour-difference methods by number.
namespace MvColorDiffMethod {
enum Code : int32_t {
    Auto = 0,          // "Delta-Auto": DeltaE76 for CIE colours, else a component difference
    Raw = 1,           // "Delta-Raw": a - b without conversion
    DeltaE76 = 2,      // "DeltaE-76"
    LCh = 3,           // "Delta-LCh": (dL, dC, dH)
    Luv = 4,           // "Delta-Luv"
    JCh = 5,           // "Delta-JCh": CIECAM02 (dJ, dC, dH)
    Jab = 6,           // "Delta-Jab"
    DeltaE94 = 7,      // "DeltaE-94"
    DeltaE2000 = 8,    // "DeltaE-2000"
    DIN99 = 9,         // "DeltaE-DIN99"
    DIN99d = 10,       // "DeltaE-DIN99d"
    DeltaE94Kuehni = 11,  // "DeltaE-94-Kuehni"
    XYZ = 12,          // "Delta-XYZ"
    ab = 13,           // "Delta-ab"
    LC = 14,           // "Delta-LC"
    Lh = 15,           // "Delta-Lh"
    L = 16,            // "Delta-L"
    C = 17,            // "Delta-C"
    H = 18,            // "Delta-H"
    Lcsh = 19,         // "Delta-Lcsh"
    OOGv1 = 20,        // "Delta-OOGv1"
    Perceptual = 21,   // "Delta-Perceptual"
    Colorimetric = 22, // "Delta-Colorimetric", the same as Perceptual
    Saturation = 23,   // "Delta-Saturation"
    Lcs = 24,          // "Delta-Lcs"
    RGB = 25,          // "Delta-RGB"
    Density = 26,      // "Delta-Density"
    CMC11 = 27,        // "Delta-CMC 1:1"
    CMC21 = 28,        // "Delta-CMC 2:1"
    Sort = 29,         // "Delta-Sort"
    Test = 30,         // "Delta-Test"
    Metamerism = 31,   // "Metamerism (D65/A)"
    LabNeutral = 32,   // "Delta-Lab-Neutral"
    ISO20654 = 33,     // "Delta-ISO20654"
    Spot = 34,         // "Delta-Spot"
    Sum = 35,          // "Delta-Sum"
    LabDark = 36,      // "Delta-Lab-Dark"
    Ch = 37,           // "Delta-Ch"
};
constexpr int kCount = 38;
}  // namespace MvColorDiffMethod

// The difference of two colours by one of 38 methods. Every method brings both colours
// into its working space with ColorConvert and returns a difference vector (no colour
// type) of the method's partial differences, first colour minus second; the scalar
// difference is its Magnitude. Where a method weighs by a reference colour (CMC), the
// first colour is the reference; CIE94 weighs by the geometric mean of both chromas.
//
// Threads: the object holds only its method number; one object may serve several
// threads as long as nobody calls SetType.
class MV_EXPORT MvColorDifference {
public:
    explicit MvColorDifference(int method = MvColorDiffMethod::Auto);
    MvColorDifference(const MvColorDifference&) = default;
    MvColorDifference& operator=(const MvColorDifference&) = default;
    virtual ~MvColorDifference();

    int GetType() const { return mMethod; }
    void SetType(int method) { mMethod = method; }

    // A method outside 0..37 is MvErr::ArgErr; conversion errors pass through, and colours with
    // fewer channels than the method reads are MvErr::IndexError or MvErr::DimMismatch.
    virtual MvVector& Difference(MvVector& out, const MvVector& a, const MvVector& b) const;
    // Magnitude of Difference.
    virtual double DeltaE(const MvVector& a, const MvVector& b) const;
    // The largest absolute component for "Delta-Density", else the Euclidean length.
    virtual double Magnitude(const MvVector& difference) const;
    // One difference vector per column of a against the same column of b (one colour per
    // column); rows: the first vector's dimension. An a without columns gives a copy of a.
    virtual MvMatrix& DifferenceMatrix(MvMatrix& out, const MvMatrix& a, const MvMatrix& b) const;
    // DeltaE of every column of a against the same column of b; b with fewer columns is
    // MvErr::IndexError. Lab columns of the Lab methods run through a kernel without conversions.
    virtual MvVector& DeltaEVector(MvVector& out, const MvMatrix& a, const MvMatrix& b) const;

    // The colour type the method compares in, so that callers convert their colours once:
    // defaultType for "Delta-Sum" and for numbers outside 2..37.
    int GetWorkColorType(int defaultType) const;

private:
    int32_t mMethod;
};

// The method named by text: the names, then "Delta" and the short names ("dE00", ...),
// then a leading number 1..37, then "Auto", "dE2000", "CIECAM02" and "Perceptual";
// compared exactly. -1 for a null text or a name not in the lists.
MV_EXPORT int ParseColorDifferenceMethod(const char* text);

// CIEDE2000 of count Lab pairs held channel by channel (structure of arrays): out[i] is the
// "DeltaE-2000" DeltaE of the colour (first[0][i], first[1][i], first[2][i]) against the
// same entry of second. The loop runs on vectors; out must not overlap the inputs.
MV_EXPORT void DeltaE2000Pairs(
    const double* const first[3], const double* const second[3], double* out, int64_t count);

// The colours that paint patches by their colour difference, as Lab, one column for each
// of count patches: the listed patches from green (no difference) at a* -60 to red (the
// largest difference listed) at a* 60 in proportion, at L* 55 and b* 45, a difference
// that is not finite as none; every other patch light grey (L* 80). A patch outside the
// count is error 7, a list of other length than the differences error 23.
MV_EXPORT MvMatrix DifferenceRampColors(int count, const MvArray<int>& patches, const MvVector& deltaE);
