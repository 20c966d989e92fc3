#pragma once

#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Additive RGB devices: device RGB 0..255 ("RGB ") to XYZ ("XYZ ", Y = 100 for white)
// and back, modelled by three primaries, a black and per-channel tone curves.

// The device model: a matrix fitted to the primaries, applied both ways.
class MV_EXPORT MvRGBXYZTrafo : public MvObject {
public:
    // rgb: device values 0..255, xyz: the colours measured for them, one patch per column.
    virtual void Fit(const MvMatrix& rgb, const MvMatrix& xyz) = 0;
    virtual MvVector ToXYZ(const MvVector& rgb) const = 0;
    virtual MvVector ToRGB(const MvVector& xyz) const = 0;
    virtual MvMatrix GetMatrix() const = 0;
    virtual MvMatrix GetInverseMatrix() const = 0;
};

// xyz = matrix x rgb + black; the matrix columns are the primaries above the black / 255.
class MV_EXPORT MvRGBXYZMatrixOffsetTrafo : public MvRGBXYZTrafo {
public:
    MvRGBXYZMatrixOffsetTrafo();
    // Takes red, green, blue and black from the patches nearest to them; singular primaries
    // are MvErr::SingularMatrixErr.
    void Fit(const MvMatrix& rgb, const MvMatrix& xyz) override;
    MvVector ToXYZ(const MvVector& rgb) const override;
    MvVector ToRGB(const MvVector& xyz) const override;
    MvMatrix GetMatrix() const override { return mMatrix; }
    MvMatrix GetInverseMatrix() const override { return mInverse; }
    const MvVector& GetOffset() const { return mOffset; }
    const MvVector& GetWhite() const { return mWhite; }

protected:
    // The patches nearest to red, green, blue and black, and W = R + G + B - 2K.
    void FindPrimaries(const MvMatrix& rgb, const MvMatrix& xyz, MvVector& red, MvVector& green, MvVector& blue);
    void SetMatrixFrom(const MvVector& red, const MvVector& green, const MvVector& blue);

    MvMatrix mMatrix;
    MvMatrix mInverse;
    MvVector mOffset;  // the measured black K
    MvVector mWhite;
};

// The matrix built over a neutral black A (the white's chromaticity at the measured
// black's X + Y + Z); dark colours are then shifted from A to the measured black, so
// device black gives exactly K while the greys keep the white's chromaticity.
class MV_EXPORT MvRGBXYZMatrixBPCTrafo : public MvRGBXYZMatrixOffsetTrafo {
public:
    MvRGBXYZMatrixBPCTrafo();
    void Fit(const MvMatrix& rgb, const MvMatrix& xyz) override;
    MvVector ToXYZ(const MvVector& rgb) const override;
    MvVector ToRGB(const MvVector& xyz) const override;
    const MvVector& GetNeutralBlack() const { return mNeutralBlack; }
    bool ShiftsBlack() const { return mShiftBlack; }

private:
    MvVector mNeutralBlack;
    bool mShiftBlack = false;  // the measured black differs from the neutral one
};

// Primaries (the XYZ of device red, green and blue, black included) and black; the white
// is always R + G + B - 2K. Every setter refits the held model.
class MV_EXPORT MvRGBXYZBaseTrafo : public MvColorTrafo {
public:
    // No model; the primaries of MvColorTrafo's own RGB model and a zero black.
    MvRGBXYZBaseTrafo(int srcColorType, int dstColorType);
    ~MvRGBXYZBaseTrafo() override;

    // Type 0 is "XYZ " for an RGB input and "RGB " for a CIE one.
    MvVector Convert(int dstType, const MvVector& in) const override;
    // RGB to XYZ through a matrix model without black shift in one pass over the columns
    // (this class and MvRGBXYZMatrixTrafo), with Convert's arithmetic; else column by column.
    MvMatrix ConvertMatrix(int dstType, const MvMatrix& in) const override;
    // MvErr::UndefProc without a model.
    MvVector& RGBToXYZ(MvVector& out, const MvVector& in) const override;
    MvVector& XYZToRGB(MvVector& out, const MvVector& in) const override;

    // adopt takes over the caller's reference.
    virtual void SetRGBXYZTrafo(MvRGBXYZTrafo* model, bool adopt);
    virtual void GetPrimaries(MvVector& red, MvVector& green, MvVector& blue) const;
    virtual MvVector GetBlack() const { return mBlack; }
    // Red, green, blue, white and black of the transform's conversion to "XYZ ".
    virtual void SetFromColorTrafo(const MvColorTrafo& trafo);
    // From the patches nearest to red, green, blue, white and black.
    virtual void SetFromMeasurements(const MvMatrix& rgb, const MvMatrix& xyz);
    // Colours of any type this transform converts to XYZ (RGB through the current model).
    virtual void SetPrimaries(const MvVector& red, const MvVector& green, const MvVector& blue);
    // The white stays; the primaries are rescaled around the new black.
    virtual void SetBlack(const MvVector& color);
    virtual void SetWhiteFromTemperature(double kelvin);
    // The primaries keep their chromaticities, the black is scaled with the white.
    virtual void SetWhite(const MvVector& color);
    // Primaries and black adapted to the new white by the method of MvWhiteXYZTrafo.
    virtual void AdaptWhite(const MvVector& color, int method);
    // Refits the model to black, primaries and white.
    virtual void Update();
    void SetClipRGB(bool clip) { mClipRGB = clip; }
    void SetClipXYZ(bool clip) { mClipXYZ = clip; }
    MvVector GetWhite() const;
    MvRGBXYZTrafo* GetRGBXYZTrafo() const { return mModel.Get(); }

private:
    MvVector ToXYZColor(const MvVector& color) const;
    // The primaries rescaled around black so that the white is white, then Update.
    void PlacePrimaries(const MvVector& black, const MvVector& white);

    MvObjectPtr<MvRGBXYZTrafo> mModel;
    MvVector mRed;
    MvVector mGreen;
    MvVector mBlue;
    MvVector mBlack;
    bool mClipRGB = false;  // device values limited to 0..255 around the model
    bool mClipXYZ = false;  // XYZ limited to 0..200 around the model
};

// The base holding an MvRGBXYZMatrixBPCTrafo from construction on.
class MV_EXPORT MvRGBXYZMatrixTrafo : public MvRGBXYZBaseTrafo {
public:
    MvRGBXYZMatrixTrafo(int srcColorType, int dstColorType);
};

// One tone curve per channel in front of the matrix (gamma 2.0 each after construction).
class MV_EXPORT MvRGBXYZCurveTrafo : public MvRGBXYZMatrixTrafo {
public:
    MvRGBXYZCurveTrafo(int srcColorType, int dstColorType);
    ~MvRGBXYZCurveTrafo() override;
    MvVector& RGBToXYZ(MvVector& out, const MvVector& in) const override;
    MvVector& XYZToRGB(MvVector& out, const MvVector& in) const override;
    // The gammas that map device 0.5 onto the colour's linear RGB.
    virtual void SetGammasFromMidGray(const MvVector& color);
    // Per channel: > 0 an exponent, 0 the L* curve, < 0 a built-in curve code.
    virtual void SetGammas(const MvVector& gammas);
    // Local-gamma curves through the patches (256 samples).
    virtual void FitCurves(const MvMatrix& rgb, const MvMatrix& xyz);
    MvColorLinearization& GetCurves() { return mCurves; }

private:
    MvColorLinearization mCurves{MvColorType::RGB};
};

// One of seven built-in RGB spaces, D50-adapted: 0 the MvColorTrafo model (gamma 2.0),
// 1 ECI RGB (gamma 1.8), 2 Adobe RGB (1998), 3 sRGB, 4 ECI RGB with the L* curve,
// 5 a wide-gamut space (gamma 2.2), 6 the XYZ axes (gamma 2.2). Another code is MvErr::ArgErr.
class MV_EXPORT MvStandardRGBTrafo : public MvRGBXYZCurveTrafo {
public:
    MvStandardRGBTrafo(int srcColorType, int dstColorType, int code);
};
