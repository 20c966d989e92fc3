#pragma once

#include <atomic>
#include <cstdint>

#include "MvColor/Science/MvCIETools.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

// XYZ gamut mapping: transforms that move a source black and white point onto a
// destination black and white point, each class in its own way. Points and results are
// XYZ with Y = 100 for the D50 white; setters and Transform accept any CIE colour.
// Setters mark the transform dirty and Prepare recomputes what the class derives; Apply
// prepares before every Transform. Prepare writes only while dirty, so a prepared
// transform may be applied by several threads as long as no point changes.
class MV_EXPORT MvXYZTrafo : public MvTrafo {
public:
    // Flag bit of the black-tone behaviour (see the classes that read it).
    static constexpr int kBlackTone = 1;

    // Blacks (0, 0, 0), whites D50.
    explicit MvXYZTrafo(int flags = 0);
    int GetSrcDim() const override { return 3; }
    int GetDstDim(int) const override { return 3; }
    int GetSrcColorType() const override;
    int GetDstColorType(int) const override;
    bool Prepare(int srcColorType) override;
    // Each channel maps [source black, source white] linearly onto the destination range.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    virtual void SetSrcBlack(const MvVector& point);
    virtual void SetSrcWhite(const MvVector& point);
    virtual void SetDstBlack(const MvVector& point);
    virtual void SetDstWhite(const MvVector& point);
    virtual void SetFlags(int flags);
    virtual MvVector GetSrcBlack() const { return mSrcBlack; }
    virtual MvVector GetSrcWhite() const { return mSrcWhite; }
    virtual MvVector GetDstBlack() const { return mDstBlack; }
    virtual MvVector GetDstWhite() const { return mDstWhite; }
    virtual int GetFlags() const { return mFlags; }

    // Source black, the neutral black (the white's chromaticity at the black's X+Y+Z) as
    // destination black, and the white on both sides.
    void SetNeutralBlack(const MvVector& black, const MvVector& white);
    void SetBlackWhitePoints(const MvVector& srcBlack, const MvVector& srcWhite, const MvVector& dstBlack,
        const MvVector& dstWhite);
    bool IsDirty() const { return mDirty.load(std::memory_order_acquire); }

protected:
    // Recomputes the derived fields; called by Prepare while dirty.
    virtual void Derive() {}
    // The input as XYZ.
    static MvVector ToXYZ(const MvVector& in);
    const MvVector& SrcBlack() const { return mSrcBlack; }
    const MvVector& SrcWhite() const { return mSrcWhite; }
    const MvVector& DstBlack() const { return mDstBlack; }
    const MvVector& DstWhite() const { return mDstWhite; }

private:
    void SetPoint(MvVector& point, const MvVector& value);

    MvVector mSrcBlack;
    MvVector mDstBlack;
    MvVector mSrcWhite;
    MvVector mDstWhite;
    int32_t mFlags;
    std::atomic<bool> mDirty{true};
};

class MV_EXPORT MvDummyXYZTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};

// The ICC version 4 perceptual reference black (Lab L* = 800/255) to zero black, and back.
// A colour darker than the reference black in a channel gets 0 there: nothing comes out
// below zero black.
class MV_EXPORT MvICC4ToZeroPerceptualBlackPointTrafo : public MvXYZTrafo {
public:
    MvICC4ToZeroPerceptualBlackPointTrafo();
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};
class MV_EXPORT MvZeroToICC4PerceptualBlackPointTrafo : public MvXYZTrafo {
public:
    MvZeroToICC4PerceptualBlackPointTrafo();
};

// Scales by destination white Y / source white Y (1 without a positive source Y).
class MV_EXPORT MvWhiteYTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;

private:
    double mFactor = 1.0;
};

// A power curve inside the source range, gamma = 1 + 3.5 X+Y+Z(black) / X+Y+Z(white).
class MV_EXPORT MvXYZGammaTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;
    MvVector Map(const MvVector& in, bool inverse) const;

private:
    double mGamma = 1.0;
};
class MV_EXPORT MvInvXYZGammaTrafo : public MvXYZGammaTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};

// Moves near-black colours from the source black to the destination black; the inverse
// moves them back.
class MV_EXPORT MvBlackToneTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    virtual MvVector GetNeutralBlack() const { return GetDstBlack(); }
};
class MV_EXPORT MvInvBlackToneTrafo : public MvBlackToneTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};

// Linear map between the black points neutralised to the whites; the actual blacks take
// over in the lowest 5 % of Y unless kBlackTone is set.
class MV_EXPORT MvBlackCompensationTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};

// Colours below a threshold near the black move by (destination - source black).
class MV_EXPORT MvMinBlackCorrectionTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;

private:
    MvVector mThreshold{3};
};

// Colours above a threshold near the white move by (destination - source white).
class MV_EXPORT MvMinWhiteCorrectionTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;

private:
    MvVector mThreshold{3};
};

// Per-channel Bezier curve between the ranges, its start slope the ratio of the ranges.
class MV_EXPORT MvRelCurveTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;

private:
    MvBezierCurve mCurves[3];
};

// Per-channel shadow (black) or highlight (white) curve from the black points to a
// knee, or from a knee to the white points.
class MV_EXPORT MvBlackCurveTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;

private:
    MvVector mKnee{3};
    MvBezierRangeCurve mCurves[3];
};
class MV_EXPORT MvWhiteCurveTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;

private:
    MvVector mKnee{3};
    MvBezierRangeCurve mCurves[3];
};

// The perceptual tone curve on the relative values, coupled through the largest channel.
class MV_EXPORT MvPercCurveTrafo : public MvXYZTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    void SetParameter(double a) { mParameter = a; }
    double GetParameter() const { return mParameter; }

private:
    double mParameter = 1.0;
};

// White-point adaptation by a 3 x 3 matrix, von Kries in the cone space of the method:
// 0 XYZ, 1 Hunt-Pointer-Estevez (D65), 2 Bradford, 3 Hunt-Pointer-Estevez (equal energy),
// 4 CAT02, 6 a sharpened space, 7 the cone matrix set here; 5 and others are MvErr::UnexpectedErr.
class MV_EXPORT MvWhiteXYZTrafo : public MvXYZTrafo {
public:
    MvWhiteXYZTrafo(const MvVector& srcWhite, const MvVector& dstWhite, int method);
    ~MvWhiteXYZTrafo() override;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    void SetWhites(const MvVector& srcWhite, const MvVector& dstWhite, int method);
    void ComputeMatrix();
    void SetClip(bool clip) { mClip = clip; }
    void SetMethod(int method);
    void SetConeMatrix(const MvMatrix& cone);
    const MvMatrix& GetMatrix() const { return mMatrix; }

protected:
    void Derive() override { ComputeMatrix(); }

private:
    MvMatrix mMatrix{3, 3};
    MvMatrix mConeMatrix;
    int32_t mMethod = 0;
    bool mClip = false;
};

// The adaptation weighted by how close the colour's Z is to the white's, less for bluish
// colours: in full at the paper white, none for Z <= 0.
class MV_EXPORT MvBrightenerCorrectionTrafo : public MvWhiteXYZTrafo {
public:
    MvBrightenerCorrectionTrafo(const MvVector& srcWhite, const MvVector& dstWhite, int method);
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
};
