#pragma once

#include "MvColor/Science/MvColorTypeTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"

// Bends hues in the plane of channels 1 and 2 inside a 90-degree sector. The frame
// matrix [[a, -b], [b, a]] rotates by atan2(b, a) and scales by sqrt(a^2 + b^2); in that
// frame a point (d, g) lies in the sector when d > |g|, and its across-axis component g
// moves by the strength times a function of d that vanishes at the sector's edges and at
// d = 1. Points outside the sector stay where they are. Parameters are not stored (Write
// keeps only the type key); the class name is that of MvTrafo.
//
// Threads: the correction only reads the object; Init must not run meanwhile.
class MV_EXPORT MvHueCorrectionTrafo : public MvColorTypeTrafo {
public:
    static constexpr const char* kClassName = "MvHueCorrectionTrafo";
    void* Cast(const char* className) override;

    // Zero matrices, strength 0, mode 0: the correction then does nothing.
    MvHueCorrectionTrafo();
    // angleDegrees: the strength; bit 0 of mode selects the inverse correction in
    // Transform. a = b = 0 is MvErr::SingularMatrixErr.
    MvHueCorrectionTrafo(double a, double b, double angleDegrees, int mode);
    ~MvHueCorrectionTrafo() override;

    // Sets frame, inverse, strength and mode; on MvErr::SingularMatrixErr (a = b = 0) nothing changes.
    void Init(double a, double b, double angleDegrees, int mode);

    int GetSrcColorType() const override;                  // 0
    int GetDstColorType(int srcColorType) const override;  // the frame matrix's type, 0
    // Corrects channels 1 and 2 of a copy of the input (at least three channels, else
    // MvErr::IndexError): UncorrectHue when bit 0 of the mode is set, else CorrectHue.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    virtual void CorrectHue(double& x, double& y) const;
    // Undoes CorrectHue.
    virtual void UncorrectHue(double& x, double& y) const;

    const MvMatrix& GetMatrix() const { return mForward; }
    const MvMatrix& GetInverseMatrix() const { return mInverse; }
    double GetAngle() const { return mAngle; }  // radians
    int GetMode() const { return mMode; }

private:
    MvMatrix mForward;  // 2 x 2, colour type 0
    MvMatrix mInverse;  // its inverse
    double mAngle = 0.0;  // strength in radians
    int32_t mMode = 0;
};
