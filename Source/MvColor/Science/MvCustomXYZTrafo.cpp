/*
 * Creates XYZ mapping transforms by method number and composes custom intents out of them. A
 * custom intent reads its recipe from the global settings in Derive, creates its members through
 * NewMember, gives them matching black and white points and strings them into a chain. Prepare and
 * Apply then pass their work to that chain, and Apply has it built first if the object is dirty.
 * Members may be custom intents themselves, each carrying its depth of nesting.
 */
#include "MvColor/Science/MvCustomXYZTrafo.h"

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvXYZCompression.h"
#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvCore/MvString.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

// Keeps the chromaticity of ref and sets its luminance to y: D50 at y = 50 becomes (48.21, 50,
// 41.245). The Y of ref must not be 0.
MvVector ScaledTo(const MvVector& ref, double y) { return ref * (y / ref[1]); }

}  // namespace

// Several numbers share a class, and unknown ones get the dummy, so each number yields an object.
// Custom intents made here start at depth 0; inside another intent they have to come from
// NewMember, or the depth count would start again.
MvXYZTrafo* NewXYZTrafo(int method)
{
    const MvVector d50 = MvColors::XYZWhiteD50();
    switch (method) {
    case 0:
    case 13:
    case 14: return new MvPercCompressionTrafo(MvXYZTrafo::kBlackTone);
    case 1:
    case 11:
    case 17: return new MvWhiteXYZTrafo(d50, d50, 0);
    case 2:
    case 16: return new MvAbsCompressionTrafo(MvXYZTrafo::kBlackTone);
    case 9:
    case 10: {
        auto* t = new MvBlackCompensationTrafo;
        t->SetFlags(MvXYZTrafo::kBlackTone);  // no blend of the actual blacks near black
        return t;
    }
    case 12: return new MvBrightenerCorrectionTrafo(d50, d50, 0);
    case 15: return new MvRelCompressionTrafo(MvXYZTrafo::kBlackTone);
    case 19: return new MvWhiteYTrafo;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: return new MvCustomXYZTrafo(method);
    case 26: return new MvMinBlackCompressionTrafo(MvXYZTrafo::kBlackTone);
    case 27: return new MvMinWhiteCompressionTrafo(0);
    case 28: return new MvMinCompressionTrafo(MvXYZTrafo::kBlackTone);
    case 29: return new MvScaleXYZTrafo(MvXYZTrafo::kBlackTone);
    case 30: return new MvMinRelCompressionTrafo(MvXYZTrafo::kBlackTone);
    case 31: return new MvRefWhiteCompressionTrafo(0);
    default: return new MvDummyXYZTrafo;  // 3, 18, the unassigned and out-of-range numbers
    }
}

MvCustomXYZTrafo::MvCustomXYZTrafo(int method) : MvXYZTrafo(0), mMethod(method) {}

MvCustomXYZTrafo::~MvCustomXYZTrafo() = default;

// The outermost intent has depth 0 and kMaxNesting is 4, so depths 1, 2 and 3 can be created. An
// intent at depth 3 that asks for another gets the dummy, because 3 + 1 reaches the limit.
MvXYZTrafo* MvCustomXYZTrafo::NewMember(int method) const
{
    if (method >= kMvXYZMethodFirstCustom && method <= kMvXYZMethodLastCustom) {
        // Settings may name custom intents in a cycle: the depth of nesting ends it.
        if (mNesting + 1 >= kMaxNesting) {
            LogPrintf(kMvLogGeneral, "CustomIntent%d: custom intent %d nested too deep, used as no mapping",
                mMethod - kMvXYZMethodFirstCustom, method);
            return new MvDummyXYZTrafo;
        }
        auto* nested = new MvCustomXYZTrafo(method);
        nested->mNesting = mNesting + 1;
        return nested;
    }
    MvXYZTrafo* t = NewXYZTrafo(method);
    if (!t)
        MV_RAISE(PtrInvalid, nullptr);
    return t;
}

bool MvCustomXYZTrafo::Prepare(int srcColorType)
{
    // The base class goes first because it has the chain built when needed; before the first build
    // mChain is null.
    MvXYZTrafo::Prepare(srcColorType);
    return mChain->Prepare(srcColorType);
}

MvVector MvCustomXYZTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    if (IsDirty())
        Prepare(in.GetColorType());
    // The conversion gives callers XYZ whatever type the last member delivers.
    return ColorConvert(MvColorType::XYZ, mChain->Apply(in, info));
}

void MvCustomXYZTrafo::Derive()
{
    // Method 21 reads the keys under "CustomIntent0", method 25 those under "CustomIntent4".
    const MvString prefix = MvString::Format("CustomIntent%d", mMethod - kMvXYZMethodFirstCustom);
    auto getInt = [&](const char* key, int def) { return GetGlobalInt(prefix + key, def, true); };
    auto getDouble = [&](const char* key, double def) { return GetGlobalDouble(prefix + key, def, true); };
    // The fallback applies while the setting is empty and differs by mode: D50 in one, the
    // midpoint of the two whites in the other.
    auto reference = [&](const MvVector& fallback) {
        const MvString text = GetGlobalString(prefix + "/refWhite", MvString(), true);
        if (text.IsEmpty())
            return fallback;
        return ColorConvert(MvColorType::XYZ, MvColors::ColorFromString(MvColorType::XYZ, text, true));
    };
    // Takes over the reference a new object starts with, so the members are released if a later
    // step raises. Such members are appended with false below; objects created in the call itself
    // are handed over with true.
    auto own = [](MvXYZTrafo* t) {
        MvObjectPtr<MvXYZTrafo> p;
        p.Adopt(t);
        return p;
    };
    const MvVector sB = GetSrcBlack(), sW = GetSrcWhite(), dB = GetDstBlack(), dW = GetDstWhite();
    const MvVector zero = MvColors::XYZBlack();
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(new MvTrafoList);

    const int mode = getInt("/mode", kModePartialWhite);
    switch (mode) {
    case kModePartialWhite: {
        // Factor 0 keeps the source white and 1 reaches the destination white; the default 0.5
        // stops halfway, so whites with X = 90 and X = 96 give 93.
        const double f = getDouble("/factor", 0.5);
        chain->Append(new MvWhiteXYZTrafo(sW, sW + (dW - sW) * f, 0), true);
        break;
    }
    case kModeWhiteScaling: {
        const double f = getDouble("/factor", 1.0);
        chain->Append(new MvWhiteXYZTrafo(sW, sW * f, 0), true);
        break;
    }
    case kModeGamutBetweenNeutral: {
        const int wm = getInt("/whiteMethod", 0), bm = getInt("/blackMethod", 0), gm = getInt("/gamutMethod", 0);
        const MvVector ref = reference(MvColors::XYZWhiteD50());
        // White and black steps exist twice because each object holds a single set of points, and
        // the source and destination sides need different ones.
        MvObjectPtr<MvXYZTrafo> w1 = own(NewMember(wm)), b1 = own(NewMember(bm)), g = own(NewMember(gm)),
                                w2 = own(NewMember(wm)), b2 = own(NewMember(bm));
        for (MvXYZTrafo* t : {w1.Get(), b1.Get(), g.Get(), w2.Get(), b2.Get()})
            t->SetFlags(GetFlags());
        // The source at the reference chromaticity and its own luminance, black made
        // neutral; the destination side undone in reverse.
        const MvVector swr = ScaledTo(ref, sW[1]);
        // w1 needs its points before it is applied, since the result shows where the source black
        // lands once the white is neutral.
        w1->SetBlackWhitePoints(zero, sW, zero, swr);
        const MvVector sbr = w1->Apply(sB, nullptr);
        const MvVector sbn = ScaledTo(ref, sbr[1]);
        b1->SetBlackWhitePoints(sbr, swr, sbn, swr);
        const MvVector dwr = ScaledTo(ref, dW[1]);
        // w2 first runs forwards, from dW to the neutral white, just to find the destination black
        // there. Its points are then swapped to the direction used in the chain; swapping them
        // earlier would give a wrong dbr.
        w2->SetBlackWhitePoints(zero, dW, zero, dwr);
        const MvVector dbr = w2->Apply(dB, nullptr);
        const MvVector dbn = ScaledTo(ref, dbr[1]);
        b2->SetBlackWhitePoints(dbn, dwr, dbr, dwr);
        w2->SetBlackWhitePoints(zero, dwr, zero, dW);
        // The gamut step sees only points of the reference chromaticity, on both sides.
        g->SetBlackWhitePoints(sbn, swr, dbn, dwr);
        // The order carries black through sB, sbr, sbn, dbn, dbr and dB, and white through sW,
        // swr, dwr and dW. Each member starts from the points where the one before it ends.
        for (MvXYZTrafo* t : {w1.Get(), b1.Get(), g.Get(), b2.Get(), w2.Get()})
            chain->Append(t, false);
        break;
    }
    case kModeBlackAroundReference: {
        const int wm = getInt("/whiteMethod", 0), bm = getInt("/blackMethod", 0);
        // Here the reference is used with its own luminance, not rescaled to each white as in the
        // mode above. Both whites meet at it, the black step moves sbr to dbr around it, and w2
        // leads on to dW.
        const MvVector ref = reference((sW + dW) * 0.5);
        MvObjectPtr<MvXYZTrafo> w1 = own(NewMember(wm)), w2 = own(NewMember(wm)), b = own(NewMember(bm));
        for (MvXYZTrafo* t : {w1.Get(), w2.Get(), b.Get()})
            t->SetFlags(GetFlags());
        w1->SetBlackWhitePoints(zero, sW, zero, ref);
        const MvVector sbr = w1->Apply(sB, nullptr);
        w2->SetBlackWhitePoints(zero, dW, zero, ref);
        const MvVector dbr = w2->Apply(dB, nullptr);
        w2->SetBlackWhitePoints(zero, ref, zero, dW);
        b->SetBlackWhitePoints(sbr, ref, dbr, ref);
        for (MvXYZTrafo* t : {w1.Get(), b.Get(), w2.Get()})
            chain->Append(t, false);
        break;
    }
    case kModeBlend: {
        const int m1 = getInt("/method1", 0), m2 = getInt("/method2", 0);
        const double f = getDouble("/factor", 1.0);
        MvObjectPtr<MvXYZTrafo> t1 = own(NewMember(m1)), t2 = own(NewMember(m2));
        t1->SetBlackWhitePoints(sB, sW, dB, dW);
        t2->SetBlackWhitePoints(sB, sW, dB, dW);
        // The factor is the share of the second method: 0.25 mixes 0.75 of the first with 0.25 of
        // the second, and the default 1.0 leaves the second alone.
        chain->Append(new MvMergeColorTrafo(t1.Get(), t2.Get(), false, 1.0 - f, f, MvColorType::Lcs), true);
        break;
    }
    default: MV_RAISE(ArgErr, MvString::Format("custom intent mode %d", mode).c_str());
    }
    // Assigned last, so a raise anywhere above leaves the previous chain in place.
    mChain = chain;
}
