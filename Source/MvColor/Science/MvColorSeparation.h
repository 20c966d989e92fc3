#pragma once

#include "MvColor/Science/MvColorTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvMath/MvVector.h"

// The CMY/CMYK separation: black generation with a black factor f (0.9) and its exact
// inverse. All values in percent. MvColorTrafo runs its CMY/CMYK steps through this
// class. Read and Write are those of MvColorTrafo (the factor is not stored); the class
// name stays "MvCIETrafo".
//
// Threads: every operation only reads the object.
class MV_EXPORT MvColorSeparationBase : public MvColorTrafo {
public:
    static constexpr const char* kClassName = "MvColorSeparationBase";
    void* Cast(const char* className) override;

    MvColorSeparationBase(int srcColorType, int dstColorType);
    ~MvColorSeparationBase() override;

    // SeparateCMY with BlackAmount.
    MvVector& CMYToCMYK(MvVector& out, const MvVector& in) const override;
    // CombineCMYK.
    MvVector& CMYKToCMY(MvVector& out, const MvVector& in) const override;
    // "CMY " is separated first and then retyped; four or more channels are retyped to
    // "CMYK" and combined to "CMY "; other inputs are retyped.
    MvVector& NColorToNColor(MvVector& out, const MvVector& in, int colorType) const override;

    // min(C, M, Y) / f.
    virtual double MaxBlack(const MvVector& cmy) const;
    // MaxBlack limited to 100.
    virtual double BlackAmount(const MvVector& cmy) const;
    // The black at which the separated largest channel just reaches 100 %: the smaller
    // root of the separation's quadratic at that channel, limited to min(C, M, Y) / f and
    // to 0..100; 0 when the smallest channel is 0, the largest at most f x 100, or the
    // largest stays below 100 % without black.
    virtual double MaxPreservingBlack(const MvVector& cmy) const;
    // CMY with black k (clamped to 0..100) taken out, "CMYK".
    virtual MvVector& SeparateCMY(MvVector& out, const MvVector& cmy, double k) const;
    // The inverse of SeparateCMY, "CMY ".
    virtual MvVector& CombineCMYK(MvVector& out, const MvVector& cmyk) const;
    // The separation of (100, 100, 100); total, when given, receives 100 times its
    // channel count.
    virtual MvVector& MaxSeparation(MvVector& out, double* total) const;

    double GetBlackFactor() const { return mBlackFactor; }

protected:
    double mBlackFactor = 0.9;  // in (0, 1): the share of grey that black replaces
};

// The shared separation of the default colour transform (source 0, destination "CMYK"),
// built once on first use; any thread may use it.
MV_EXPORT const MvColorSeparationBase& GetSharedColorSeparation();
