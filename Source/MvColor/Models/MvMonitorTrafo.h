#pragma once

#include "MvColor/Science/MvColorTrafo.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMatrix.h"

class MvColorLinearization;
class MvColorLutTrafo;
class MvInvColorTrafo;
class MvRGBXYZMatrixTrafo;

// A display model from measurements, "RGB " to "XYZ ": pre-curves, an optional correction
// grid fitted to the measured patches, per-channel tone curves and the matrix model of
// the primaries, white and black. XYZ to RGB runs the steps backwards, the correction
// through its numeric inverse. Usable after construction (linear, D50 white); the
// creator refines it with SetFromMeasurements, FitCurvesFromGrays and SetCorrection, in
// that order. Patch matrices: 3 rows, one patch per column, device values 0..255 and
// measured colours of any CIE type.
class MV_EXPORT MvMonitorTrafo : public MvColorTrafo {
public:
    // Device patches a correction grid needs at least.
    static constexpr int kMinCorrectionPatches = 30;
    // Gray patches from which the tone curves are fitted through the points; fewer give
    // local-gamma curves.
    static constexpr int kMinPointFitGrays = 10;

    MvMonitorTrafo();
    ~MvMonitorTrafo() override;

    MvVector& RGBToXYZ(MvVector& out, const MvVector& in) const override;
    MvVector& XYZToRGB(MvVector& out, const MvVector& in) const override;

    // The model's primaries, white and black from the patches nearest to red, green,
    // blue, white and black.
    void SetFromMeasurements(const MvMatrix& rgb, const MvMatrix& xyz);
    // Tone curves from the gray patches (device values within 0.5 of each other).
    void FitCurvesFromGrays(const MvMatrix& rgb, const MvMatrix& xyz);
    // A correction grid from device to model RGB, from 30 usable patches on; fewer drop it.
    void SetCorrection(const MvMatrix& rgb, const MvMatrix& xyz);
    // The names the colour interpolation factory uses.
    void SetPrimariesFromData(const MvMatrix& rgb, const MvMatrix& xyz) { SetFromMeasurements(rgb, xyz); }
    void FitToneCurves(const MvMatrix& rgb, const MvMatrix& xyz) { FitCurvesFromGrays(rgb, xyz); }
    void FitCorrection(const MvMatrix& rgb, const MvMatrix& xyz) { SetCorrection(rgb, xyz); }

    MvRGBXYZMatrixTrafo* GetModel() const { return mModel.Get(); }
    MvColorLinearization* GetCurves() const { return mCurves.Get(); }
    MvColorLutTrafo* GetCorrection() const { return mCorrection.Get(); }
    MvInvColorTrafo* GetInverseCorrection() const { return mInverseCorrection.Get(); }
    MvColorLinearization* GetPreCurves() const { return mPreCurves.Get(); }

private:
    MvObjectPtr<MvRGBXYZMatrixTrafo> mModel;
    MvObjectPtr<MvColorLinearization> mCurves;
    MvObjectPtr<MvColorLutTrafo> mCorrection;
    MvObjectPtr<MvInvColorTrafo> mInverseCorrection;
    MvObjectPtr<MvColorLinearization> mPreCurves;
};
