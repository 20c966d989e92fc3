#pragma once

#include <initializer_list>

#include "MvColor/Science/MvXYZTrafo.h"
#include "MvCore/MvObject.h"

// Complete gamut-mapping methods: each composite owns a fixed set of member transforms,
// derives their black and white points from its own four points in Prepare, and applies
// them in a fixed order through Apply (Transform stays the linear map of the base). Flag
// bit kBlackTone runs the black-tone pair (tone moves the source black onto the neutral
// black first, invTone moves the neutral destination black back last), so the core
// steps work between neutral blacks.
//
// Threads: as every XYZ transform, prepare once before sharing; Apply of a prepared
// composite only reads.
class MV_EXPORT MvXYZCompositeTrafo : public MvXYZTrafo {
public:
    using MvXYZTrafo::Apply;

    // The base Prepare (member points derived while dirty), then every member's Prepare in
    // the class's prepare order; true when all succeed.
    bool Prepare(int srcColorType) override;
    // The input as XYZ through the members in the apply order, then to 'XYZ '.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

protected:
    static constexpr int kMaxMembers = 8;

    explicit MvXYZCompositeTrafo(int flags) : MvXYZTrafo(flags) {}
    // Takes over the new member's reference; the composite owns its members.
    template <class T>
    T* Own(T* member)
    {
        mOwned[mOwnedCount++].Adopt(member);
        return member;
    }
    void SetApplyOrder(std::initializer_list<MvXYZTrafo*> members);
    void SetPrepareOrder(std::initializer_list<MvXYZTrafo*> members);
    // Tone and invTone: skipped in the apply order (and in the prepare order when
    // toneOnlyWhenSet) unless kBlackTone is set.
    void SetTonePair(MvBlackToneTrafo* tone, MvInvBlackToneTrafo* invTone, bool toneOnlyWhenSet);
    // Common start of the derivation: copies of the four points, neutralised through the
    // tone pair when kBlackTone is set.
    void NeutralPoints(MvVector& sb, MvVector& sw, MvVector& db, MvVector& dw);

    MvBlackToneTrafo* mTone = nullptr;
    MvInvBlackToneTrafo* mInvTone = nullptr;

private:
    bool Skipped(const MvXYZTrafo* member, bool preparing) const;

    MvObjectPtr<MvXYZTrafo> mOwned[kMaxMembers];
    int mOwnedCount = 0;
    MvXYZTrafo* mApplyOrder[kMaxMembers] = {};
    int mApplyCount = 0;
    MvXYZTrafo* mPrepareOrder[kMaxMembers] = {};
    int mPrepareCount = 0;
    bool mToneOnlyWhenSet = false;
};

// Per channel a linear map between the (neutral) blacks and the whites.
class MV_EXPORT MvScaleXYZTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvScaleXYZTrafo(int flags = 0);
    // No final conversion: the result stays the linear map's XYZ.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

protected:
    void Derive() override;
};

// Tone, a correction between the neutral blacks and the whites, invTone. The minimum
// black compression corrects near black only; the relative one bends every channel.
class MV_EXPORT MvMinBlackCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvMinBlackCompressionTrafo(int flags = 0);

protected:
    MvMinBlackCompressionTrafo(int flags, MvXYZTrafo* correction);
    void Derive() override;

private:
    MvXYZTrafo* mCorrection;
};

class MV_EXPORT MvRelCompressionTrafo : public MvMinBlackCompressionTrafo {
public:
    explicit MvRelCompressionTrafo(int flags = 0);
};

// Moves colours near the source white onto the destination white; the flags are not read.
class MV_EXPORT MvMinWhiteCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvMinWhiteCompressionTrafo(int flags = 0);

protected:
    void Derive() override;

private:
    MvMinWhiteCorrectionTrafo* mCorrection;
};

// The minimum corrections near black and near white.
class MV_EXPORT MvMinCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvMinCompressionTrafo(int flags = 0);

protected:
    void Derive() override;

private:
    MvMinBlackCorrectionTrafo* mBlackCorrection;
    MvMinWhiteCorrectionTrafo* mWhiteCorrection;
};

// The minimum compression between whites of one chromaticity (the means of the two
// whites' X/Y and Z/Y ratios), with scalings to and from the actual whites.
class MV_EXPORT MvMinRelCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvMinRelCompressionTrafo(int flags = 0);

protected:
    void Derive() override;

private:
    MvMinCompressionTrafo* mInner;
    MvXYZTrafo* mEntry;
    MvXYZTrafo* mExit;
};

// Shadow and highlight curves after a gamma, between sides scaled to one X+Y+Z of white
// plus black.
class MV_EXPORT MvAbsCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvAbsCompressionTrafo(int flags = 0);

protected:
    void Derive() override;

private:
    MvXYZGammaTrafo* mGamma;
    MvInvXYZGammaTrafo* mInvGamma;
    MvXYZTrafo* mScaleIn;
    MvXYZTrafo* mScaleOut;
    MvBlackCurveTrafo* mBlackCurve;
    MvWhiteCurveTrafo* mWhiteCurve;
};

// The perceptual tone curve between the points adapted (CAT02) to the mean white.
class MV_EXPORT MvPercCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvPercCompressionTrafo(int flags = 0);
    double GetCurveParameter() const { return mCurve->GetParameter(); }

protected:
    void Derive() override;

private:
    MvWhiteXYZTrafo* mToMid;
    MvWhiteXYZTrafo* mFromMid;
    MvPercCurveTrafo* mCurve;
};

// Shadow and highlight curves after a gamma, between the points adapted to the mean white.
class MV_EXPORT MvRefWhiteCompressionTrafo : public MvXYZCompositeTrafo {
public:
    explicit MvRefWhiteCompressionTrafo(int flags = 0);

protected:
    void Derive() override;

private:
    MvXYZGammaTrafo* mGamma;
    MvInvXYZGammaTrafo* mInvGamma;
    MvWhiteXYZTrafo* mToMid;
    MvWhiteXYZTrafo* mFromMid;
    MvBlackCurveTrafo* mBlackCurve;
    MvWhiteCurveTrafo* mWhiteCurve;
};
