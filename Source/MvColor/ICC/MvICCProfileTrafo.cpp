// Transform creation of MvICCProfile: which tags serve which intent and direction, and
// how their steps are chained.

#include "MvColor/ICC/MvICCProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MvColor/Models/MvColorInterpolation.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvCustomXYZTrafo.h"
#include "MvColor/ICC/MvLinkGenericTrafo.h"
#include "MvMath/MvGridPoints.h"
#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/ICC/MvICCTrafo.h"
#include "MvColor/Models/MvRGBXYZTrafo.h"
#include "MvColor/Science/MvXYZTrafo.h"
#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"
#include "MvMath/MvCurveLinearization.h"
#include "MvMath/MvEvaluateTrafo.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvModuleMgr.h"

namespace {

constexpr uint32_t kClassNamedColor = MV_FOURCC('n', 'm', 'c', 'l');
constexpr uint32_t kClassPrinter = MV_FOURCC('p', 'r', 't', 'r');
constexpr uint32_t kClassScanner = MV_FOURCC('s', 'c', 'n', 'r');
constexpr uint32_t kGrayTRC = MV_FOURCC('k', 'T', 'R', 'C');
constexpr uint32_t kRGBTRC[3] = {MV_FOURCC('r', 'T', 'R', 'C'), MV_FOURCC('g', 'T', 'R', 'C'),
                                 MV_FOURCC('b', 'T', 'R', 'C')};
// Header versions are compared as whole numbers with the major version in the top byte. From this
// value on, CreateTrafo and CreateInverseTrafo ask the transform module before, or instead of,
// reading the tags.
constexpr uint32_t kVersion5 = 0x05000000;

// The digit is added to '0', so it must lie in 0 to 9: Sig('A', '2', 'B', 1) is the signature
// 'A2B1'.
uint32_t Sig(char a, char b, char c, int digit) { return MV_FOURCC(a, b, c, char('0' + digit)); }

// Takes over a pointer that the caller already owns, such as the result of a Create method, so
// that an exception in a later step still releases it. A null stays null and can be tested.
MvObjectPtr<MvTrafo> Own(MvTrafo* trafo)
{
    MvObjectPtr<MvTrafo> p;
    p.Adopt(trafo);
    return p;
}

// The callers below pass 0 as src only for a step that follows others in a chain.
MvTrafo* NewDefault(int src, int dst) { return new MvDefaultColorTrafo(src, dst); }

// Intent 20 is the header's; the marking bit is cleared.
int BaseIntent(int intent, const MvICCHeader& header)
{
    // The marking bit has to go before the comparison: a header intent requested together with
    // marking would not equal kICCIntentHeader otherwise.
    intent &= ~kICCMarkOutOfGamut;
    if (intent == kICCIntentHeader)
        intent = int(header.intent);
    return intent;
}

// The shift drops the last character, so 'A2B0', 'A2B1' and the rest of the family all match,
// while 'B2A0' does not.
bool IsAToB(uint32_t signature) { return (signature >> 8) == (MV_FOURCC('A', '2', 'B', 0) >> 8); }

// Signatures whose tables carry the version 4 perceptual reference black.
bool IsPerceptualOrSaturation(uint32_t signature)
{
    return signature == MvICCSig::AToB0 || signature == MvICCSig::BToA0 || signature == Sig('A', '2', 'B', 2) ||
           signature == Sig('B', '2', 'A', 2);
}

}  // namespace

// ---- tone curves ----

void MvICCProfile::LoadTRC(MvCurveLinearization& curve, uint32_t signature)
{
    SetCurveFromICCTag(curve, GetTag(signature, true));
}

void MvICCProfile::GetRGBLinearization(MvColorLinearization& linearization)
{
    linearization.SetCurveCount(3);
    // Most profiles store one curve three times: a channel whose tag holds the same data
    // as an earlier one's takes its curve instead of sampling the tag again.
    MvICCTag* tags[3] = {};
    // With three equal tags, green (c = 1) matches red at k = 0 and blue (c = 2) matches red too,
    // so one tag is sampled. If blue equals only green, it is found at k = 1. Curves below c are
    // already complete when they are copied.
    for (int c = 0; c < 3; ++c) {
        tags[c] = GetTag(kRGBTRC[c], true);
        int same = -1;
        // A missing tag skips the search and goes on to LoadTRC, which then deals with the
        // absence.
        for (int k = 0; k < c && same < 0 && tags[c]; ++k) {
            if (!tags[k] || tags[k]->GetType() != tags[c]->GetType())
                continue;
            // Both tags are taken in file order so that the bytes are comparable. The length test
            // comes first and keeps memcmp inside both buffers; a tag without bytes counts as no
            // match and is loaded on its own.
            const MvICCTagData a = tags[k]->GetData(kICCFileOrder), b = tags[c]->GetData(kICCFileOrder);
            if (a.length == b.length && a.bytes && b.bytes && std::memcmp(a.bytes, b.bytes, size_t(a.length)) == 0)
                same = k;
        }
        if (same >= 0)
            linearization.GetCurve(c) = linearization.GetCurve(same);
        else
            LoadTRC(linearization.GetCurve(c), kRGBTRC[c]);
    }
}

void MvICCProfile::GetGrayLinearization(MvColorLinearization& linearization)
{
    linearization.SetCurveCount(1);
    LoadTRC(linearization.GetCurve(0), kGrayTRC);
}

// Holds the gray curve only, whatever the colour space of the profile. The caller owns the result.
MvColorLinearization* MvICCProfile::GetLinearization()
{
    MvObjectPtr<MvColorLinearization> l;
    l.Adopt(new MvColorLinearization);
    GetGrayLinearization(*l);
    return l.Detach();
}

// The same curve is loaded for both directions and is not inverted here; only the source and
// destination types tell the transform which way to run. The RGB chain differs: it inverts its
// curves explicitly.
MvGrayTRCTrafo* MvICCProfile::CreateGrayTRCTrafo(bool toPCS)
{
    MvObjectPtr<MvGrayTRCTrafo> t;
    t.Adopt(new MvGrayTRCTrafo);
    GetGrayLinearization(t->GetLinearization());
    const int pcs = int(GetPCSType());
    t->SetSrcColorType(toPCS ? MvColorType::Gray : pcs);
    t->SetDstColorType(toPCS ? pcs : MvColorType::Gray);
    return t.Detach();
}

// ---- matrix/TRC ----

void MvICCProfile::SetupRGBMatrixTrafo(MvRGBXYZMatrixTrafo& matrix, int intent)
{
    MvVector red, green, blue;
    GetPrimaries(red, green, blue);
    matrix.SetPrimaries(red, green, blue);
    // Intents 17 to 19 give the matrix the media black point; with other intents its black stays
    // as constructed. The intent is passed down unchanged through the fallbacks so that it can be
    // seen here.
    if (intent >= 17 && intent <= 19)
        matrix.SetBlack(GetMediaBlackPoint(false));
    matrix.SetClipRGB(true);
    matrix.SetClipXYZ(true);
}

// The order is curves first, then the matrix, because the primaries apply to linear RGB. The chain
// ends in XYZ whatever the PCS of the header says; SampleIntoLink adds the step to Lab when a link
// is wanted.
MvTrafoList* MvICCProfile::CreateRGBMatrixTrafo(int intent)
{
    MvObjectPtr<MvRGBXYZMatrixTrafo> m;
    m.Adopt(new MvRGBXYZMatrixTrafo(MvColorType::RGB, MvColorType::XYZ));
    SetupRGBMatrixTrafo(*m, intent);
    MvObjectPtr<MvColorLinearization> l;
    l.Adopt(new MvColorLinearization(MvColorType::RGB));
    GetRGBLinearization(*l);
    l->SetOption(6, 0);
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    // The second argument of Append tells who owns the step: true for a new object that is handed
    // over, false for one that a local MvObjectPtr still holds. Mixing them up would leak the step
    // or release it twice.
    list->Append(NewDefault(MvColorType::RGB, MvColorType::RGB), true);
    list->Append(l.Get(), false);
    list->Append(m.Get(), false);
    list->Append(NewDefault(0, MvColorType::XYZ), true);
    return list.Detach();
}

// Mirror image of CreateRGBMatrixTrafo: the matrix yields linear RGB first, and the curves then
// turn it into device values.
MvTrafoList* MvICCProfile::CreateInverseRGBMatrixTrafo(int intent)
{
    MvObjectPtr<MvRGBXYZMatrixTrafo> m;
    m.Adopt(new MvRGBXYZMatrixTrafo(MvColorType::XYZ, MvColorType::RGB));
    SetupRGBMatrixTrafo(*m, intent);
    MvObjectPtr<MvColorLinearization> l;
    l.Adopt(new MvColorLinearization(MvColorType::RGB));
    GetRGBLinearization(*l);
    // The tags describe device to linear, so the curves must be inverted before they can serve
    // after the matrix.
    l->InvertAll();
    l->SetOption(6, 0);
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(NewDefault(MvColorType::XYZ, MvColorType::XYZ), true);
    list->Append(m.Get(), false);
    list->Append(l.Get(), false);
    list->Append(NewDefault(0, MvColorType::RGB), true);
    return list.Detach();
}

// ---- LUT and formula tags ----

int MvICCProfile::GetLutGridPoints(uint32_t signature)
{
    // Handles both kinds of LUT tag. A version 4 table may have a different grid for each input
    // and reports the largest: 17, 33 and 17 points give 33. Profiles without such a tag give 0,
    // which SampleIntoLink takes as "no table to compare with".
    MvICCTag* tag = GetTag(signature, true);
    if (auto* lut = MvCast<MvICCLutTag>(tag))
        return lut->GetGridPoints();
    if (auto* lut4 = MvCast<MvICC4LutTag>(tag)) {
        const MvCLUT clut = lut4->GetCLUT();
        int points = 0;
        for (int i = 0; i < clut.GetInputCount(); ++i)
            points = std::max(points, clut.GetGridPoints(i));
        return points;
    }
    return 0;
}

MvEvaluateTypeTrafo* MvICCProfile::GetFormulaTrafo(uint32_t signature)
{
    // Empty text gives null rather than an error, so that CreateTagTrafo can go on to the LUT tag.
    const MvString text = GetText(signature);
    if (text.IsEmpty())
        return nullptr;
    // The types start as device to PCS and are swapped for formulas of the other direction. For a
    // CMYK profile with Lab as PCS, 'fBA0' becomes a formula with 3 inputs and 4 outputs.
    int src = int(GetColorSpaceType());
    int dst = int(GetPCSType());
    // The "fBA" formulas run from the PCS to the device.
    if ((signature >> 8) != (MV_FOURCC('f', 'A', 'B', 0) >> 8))
        std::swap(src, dst);
    return new MvEvaluateTypeTrafo(text, MvColors::GetDimension(src), MvColors::GetDimension(dst), src, dst);
}

MvTrafoList* MvICCProfile::CreateLutTagTrafo(uint32_t signature)
{
    return NewLutTagChain(signature, IsPerceptualOrSaturation(signature));
}

// Builds the whole chain around one tag: colour to normalized values, the steps of the tag, and
// back to colour. The caller decides whether the perceptual black is moved, since the same table
// can also answer a colorimetric request.
MvTrafoList* MvICCProfile::NewLutTagChain(uint32_t signature, bool perceptualBlack)
{
    int in = int(GetColorSpaceType());
    int out = int(GetPCSType());
    // Any signature outside the 'A2B' family is read as PCS to device.
    if (!IsAToB(signature))
        std::swap(in, out);
    const uint32_t deviceClass = GetDeviceClass();
    // The first matching case wins. CMYK input takes the simplex with a linear fourth axis, and so
    // does RGB input of a printer profile; a scanner profile takes it in both directions, even for
    // XYZ input. Lab input of a display profile stays multilinear.
    int kind = kMvWeightsMultilinear;
    if (MvColors::IsInkColorType(in) || (MvColors::IsDeviceColorType(in) && MvColors::IsDeviceColorType(out)) ||
        (MvColors::IsDeviceColorType(in) && deviceClass == kClassPrinter) || deviceClass == kClassScanner)
        kind = kMvWeightsSimplexLinearFourth;
    else if (in == MvColorType::XYZ)
        kind = kMvWeightsSimplex;

    MvICCTag* tag = GetTag(signature, true);
    auto* lut = MvCast<MvICCLutTag>(tag);
    auto* lut4 = MvCast<MvICC4LutTag>(tag);
    // A tag that is present but of another type ends here as well, so callers that merely want to
    // know whether a table exists must test GetTag first.
    if (!lut && !lut4)
        MV_RAISE(MissingICCTag, MvString::Format("no LUT tag '%c%c%c%c'", char(signature >> 24),
            char(signature >> 16), char(signature >> 8), char(signature)).c_str());

    // The black is moved only on a CIE side, and on colours rather than table codes: before the
    // normalization when the PCS is the input, after the way back when it is the output.
    const bool v4Black = perceptualBlack && GetHeader().version >= MvICCVersion::V4Min;
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(NewDefault(in, in), true);
    if (v4Black && MvColors::IsCIEColorType(in)) {
        // The default step after the black point step brings the colour back to the type that the
        // normalization expects.
        list->Append(new MvZeroToICC4PerceptualBlackPointTrafo, true);
        list->Append(NewDefault(0, in), true);
    }
    list->Append(new MvColor2NormTrafo(in), true);
    if (lut4) {
        // The steps of the tag are collected apart from the chain so that they can be tried on Lab
        // white before it is settled what goes in front of them.
        MvTrafoList elements;
        lut4->AppendTrafos(elements, kind);
        if (in == MvColorType::Lab) {
            // Version 2 tags encode Lab white as 0xFF00: adapt when that lands nearer the
            // device white the tag should give.
            const MvVector white = ColorToNorm(MvColors::LabWhite());
            const MvVector expected = ColorToNorm(ColorConvert(out, MvColors::LabWhite()));
            MvObjectPtr<MvAdaptICC4LabNorm> toTag;
            toTag.Adopt(new MvAdaptICC4LabNorm(true));
            // L = 100 is 0xFFFF, or 1.0, in the version 4 encoding, but 0xFF00, or 65280 / 65535 =
            // 0.9961, in the version 2 encoding. The tag is run with both readings of white and
            // the results are compared with the expected device white.
            const MvVector direct = elements.Apply(white);
            const MvVector adapted = elements.Apply(toTag->Apply(white));
            // The comparison is strict: on a tie the tag gets its input without adaptation.
            if (adapted.SquaredDistance(expected) < direct.SquaredDistance(expected))
                list->Append(toTag.Get(), false);
        }
        list->AppendList(elements, false);
        // A Lab output is adapted without a test; only the input side is decided by trial.
        if (out == MvColorType::Lab)
            list->Append(new MvAdaptICC4LabNorm(false), true);
    } else {
        // In these tags the matrix applies to XYZ input only, so it is left out for the others.
        if (in == MvColorType::XYZ)
            list->Append(lut->NewMatrixTrafo(), true);
        // With Lab on both sides the input and output steps are built with type 0 instead of Lab,
        // while the table step still gets the real types.
        const bool bothLab = in == MvColorType::Lab && out == MvColorType::Lab;
        list->Append(lut->NewInputTrafo(bothLab ? 0 : in), true);
        list->Append(lut->NewLutTrafo(kind, in, out), true);
        list->Append(lut->NewOutputTrafo(bothLab ? 0 : out), true);
    }
    list->Append(new MvNorm2ColorTrafo(out), true);
    if (v4Black && MvColors::IsCIEColorType(out)) {
        list->Append(new MvICC4ToZeroPerceptualBlackPointTrafo, true);
        list->Append(NewDefault(0, out), true);
    }
    return list.Detach();
}

// ---- intent builders ----

MvTrafo* MvICCProfile::CreateTagTrafo(uint32_t formula, uint32_t lut, bool perceptualBlack)
{
    // A formula comes before a table of the same intent. A formula tag with empty text counts as
    // absent. A null result means that neither exists, and the callers then try their next source.
    if (GetTag(formula, true)) {
        if (MvTrafo* t = GetFormulaTrafo(formula))
            return t;
    }
    // GetTag is asked first because NewLutTagChain raises on a missing tag, which is an ordinary
    // case here. The black request is also filtered: 'A2B1' does not get the shift even if the
    // caller asks for it.
    if (GetTag(lut, true))
        return NewLutTagChain(lut, perceptualBlack && IsPerceptualOrSaturation(lut));
    return nullptr;
}

MvTrafo* MvICCProfile::CreatePerceptualTableTrafo(int intent, bool aToB, bool perceptualBlack)
{
    // This is the last resort of the other intents too, tried in a fixed order: formula, table,
    // then matrix and curves for RGB or the gray curve. A display profile with only primaries and
    // curves thus ends at the matrix; a CMYK profile without a table raises.
    if (aToB) {
        if (MvTrafo* t = CreateTagTrafo(Sig('f', 'A', 'B', 0), MvICCSig::AToB0, perceptualBlack))
            return t;
    } else if (MvTrafo* t = CreateTagTrafo(Sig('f', 'B', 'A', 0), MvICCSig::BToA0, perceptualBlack)) {
        return t;
    }
    if (GetColorSpaceType() == uint32_t(MvColorType::RGB))
        return aToB ? CreateRGBMatrixTrafo(intent) : CreateInverseRGBMatrixTrafo(intent);
    if (GetColorSpaceType() == uint32_t(MvColorType::Gray))
        return CreateGrayTRCTrafo(aToB);
    MV_RAISE(MissingICCTag,
        aToB ? "no device-to-PCS tag for the perceptual intent" : "no PCS-to-device tag for the perceptual intent");
}

MvTrafo* MvICCProfile::CreatePerceptualAToBTrafo(int intent) { return CreatePerceptualTableTrafo(intent, true, true); }

MvTrafo* MvICCProfile::CreatePerceptualBToATrafo(int intent) { return CreatePerceptualTableTrafo(intent, false, true); }

// A version 4 perceptual table that answers a colorimetric request is taken as it is: its
// black is the device's own, not the perceptual reference black to be moved onto zero.
MvTrafo* MvICCProfile::CreateColorimetricAToBTrafo(int intent)
{
    if (MvTrafo* t = CreateTagTrafo(Sig('f', 'A', 'B', 1), Sig('A', '2', 'B', 1)))
        return t;
    return CreatePerceptualTableTrafo(intent, true, false);
}

MvTrafo* MvICCProfile::CreateColorimetricBToATrafo(int intent)
{
    if (MvTrafo* t = CreateTagTrafo(Sig('f', 'B', 'A', 1), Sig('B', '2', 'A', 1)))
        return t;
    return CreatePerceptualTableTrafo(intent, false, false);
}

MvTrafo* MvICCProfile::CreateSaturationAToBTrafo(int intent)
{
    // Unlike the colorimetric fallback, the one for saturation goes through the perceptual method
    // with the black step left on.
    if (MvTrafo* t = CreateTagTrafo(Sig('f', 'A', 'B', 2), Sig('A', '2', 'B', 2)))
        return t;
    return CreatePerceptualAToBTrafo(intent);
}

MvTrafo* MvICCProfile::CreateSaturationBToATrafo(int intent)
{
    if (MvTrafo* t = CreateTagTrafo(Sig('f', 'B', 'A', 2), Sig('B', '2', 'A', 2)))
        return t;
    return CreatePerceptualBToATrafo(intent);
}

MvTrafo* MvICCProfile::CreateAbsoluteAToBTrafo(int intent)
{
    // A table of its own for this intent is used unchanged. Otherwise the absolute result is
    // derived from the colorimetric one by moving the white.
    if (MvTrafo* t = CreateTagTrafo(Sig('f', 'A', 'B', 3), Sig('A', '2', 'B', 3)))
        return t;
    const int pcs = int(GetPCSType());
    // The white scaling needs a device on one side and a CIE space on the other; other profiles
    // get the colorimetric transform as it is.
    if (!MvColors::IsDeviceColorType(int(GetColorSpaceType())) || !MvColors::IsCIEColorType(pcs))
        return CreateColorimetricAToBTrafo(intent);
    MvObjectPtr<MvTrafo> colorimetric = Own(CreateColorimetricAToBTrafo(intent));
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(colorimetric.Get(), false);
    // The colorimetric result puts the medium's white at D50. This step moves D50 to the media
    // white point, so that paper with Y = 0.88 comes out at 0.88 instead of 1.
    auto* white = new MvWhiteXYZTrafo(MvColors::XYZWhiteD50(), GetMediaWhitePoint(true), 0);
    list->Append(white, true);
    // The list holds the white step by now, which keeps the raw pointer valid for this query.
    list->Append(NewDefault(white->GetDstColorType(0), pcs), true);
    return list.Detach();
}

MvTrafo* MvICCProfile::CreateAbsoluteBToATrafo(int intent)
{
    if (MvTrafo* t = CreateTagTrafo(Sig('f', 'B', 'A', 3), Sig('B', '2', 'A', 3)))
        return t;
    if (!MvColors::IsDeviceColorType(int(GetColorSpaceType())) || !MvColors::IsCIEColorType(int(GetPCSType())))
        return CreateColorimetricBToATrafo(intent);
    // The white points are exchanged compared with the forward direction, and the step runs before
    // the table instead of after it.
    MvObjectPtr<MvTrafo> white = Own(new MvWhiteXYZTrafo(GetMediaWhitePoint(true), MvColors::XYZWhiteD50(), 0));
    MvObjectPtr<MvTrafo> colorimetric = Own(CreateColorimetricBToATrafo(intent));
    const int whiteType = white->GetSrcColorType();
    const int pcsType = colorimetric->GetSrcColorType();
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    // The white step and the table may want different types. If the table takes Lab and the white
    // step XYZ, the chain is Lab to XYZ, white, XYZ to Lab, table; with equal types both
    // conversions are left out.
    if (whiteType != pcsType)
        list->Append(NewDefault(pcsType, whiteType), true);
    list->Append(white.Get(), false);
    if (whiteType != pcsType)
        list->Append(NewDefault(whiteType, pcsType), true);
    list->Append(colorimetric.Get(), false);
    return list.Detach();
}

namespace {

// The four points of the gamut-mapped methods; which of them depend on the profile is
// decided by the method (see GamutMappedPoints).
struct MappedPoints {
    // The methods below fill this by position, so the order of the fields must stay: source black
    // and white, then destination black and white.
    MvVector srcBlack, srcWhite, dstBlack, dstWhite;
};

enum class GamutBase { Perceptual, Colorimetric, Absolute };

}  // namespace

MvTrafo* MvICCProfile::CreateGamutMappedAToBTrafo(int intent)
{
    const int pcs = int(GetPCSType());
    if (!MvColors::IsCIEColorType(pcs))
        return CreatePerceptualAToBTrafo(intent);
    MvObjectPtr<MvXYZTrafo> x;
    // NewXYZTrafo chooses the mapping method from the intent; the switch below supplies the base
    // transform and the four points it works between.
    x.Adopt(NewXYZTrafo(intent));
    if (!x)
        MV_RAISE(PtrInvalid, nullptr);
    const MvVector zero = MvColors::XYZBlack(), d50 = MvColors::XYZWhiteD50();
    MvObjectPtr<MvTrafo> base;
    MappedPoints p;
    switch (intent) {
    case 9:
    case 10: {
        const int bpIntent = intent == 9 ? 0 : 1;
        base = Own(intent == 9 ? CreatePerceptualAToBTrafo(intent) : CreateColorimetricAToBTrafo(intent));
        // Only the black moves: the black of the profile goes to zero and D50 stays. Intent 9
        // takes perceptual tables and their black, intent 10 colorimetric ones.
        p = {GetBlackPoint(bpIntent, nullptr, true), d50, zero, d50};
        break;
    }
    case 11:
    case 12:
        base = Own(intent == 11 ? CreatePerceptualAToBTrafo(intent) : CreateColorimetricAToBTrafo(intent));
        // Only the white moves: the base is relative to D50, and its white is taken to the media
        // white.
        p = {zero, d50, zero, GetMediaWhitePoint(true)};
        break;
    default:
        base = Own(CreateAbsoluteAToBTrafo(intent));
        // The base is absolute here, so its white is the media white; both ends are mapped, onto
        // zero and D50.
        p = {GetRoundTripBlack(0, 3), GetMediaWhitePoint(true), zero, d50};
        break;
    }
    x->SetSrcBlack(p.srcBlack);
    x->SetSrcWhite(p.srcWhite);
    x->SetDstBlack(p.dstBlack);
    x->SetDstWhite(p.dstWhite);
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(base.Get(), false);
    list->Append(x.Get(), false);
    list->Append(NewDefault(x->GetDstColorType(0), pcs), true);
    return list.Detach();
}

MvTrafo* MvICCProfile::CreateGamutMappedBToATrafo(int intent)
{
    if (!MvColors::IsCIEColorType(int(GetPCSType())))
        return CreatePerceptualBToATrafo(intent);
    MvObjectPtr<MvXYZTrafo> x;
    x.Adopt(NewXYZTrafo(intent));
    if (!x)
        MV_RAISE(PtrInvalid, nullptr);
    const MvVector zero = MvColors::XYZBlack(), d50 = MvColors::XYZWhiteD50();
    MvObjectPtr<MvTrafo> base;
    MappedPoints p;
    // The cases mirror those of the forward method with source and destination exchanged, and the
    // mapping runs before the table. For 9 and 10 the black comes from GetBPCBlackPoint here, not
    // from GetBlackPoint as in the other direction.
    switch (intent) {
    case 9:
    case 10: {
        const int bpIntent = intent == 9 ? 0 : 1;
        base = Own(intent == 9 ? CreatePerceptualBToATrafo(intent) : CreateColorimetricBToATrafo(intent));
        p = {zero, d50, GetBPCBlackPoint(bpIntent, nullptr, true), d50};
        break;
    }
    case 11:
    case 12:
        base = Own(intent == 11 ? CreatePerceptualBToATrafo(intent) : CreateColorimetricBToATrafo(intent));
        p = {zero, GetMediaWhitePoint(true), zero, d50};
        break;
    default:
        base = Own(CreateAbsoluteBToATrafo(intent));
        p = {zero, d50, GetRoundTripBlack(0, 3), GetMediaWhitePoint(true)};
        break;
    }
    x->SetSrcBlack(p.srcBlack);
    x->SetSrcWhite(p.srcWhite);
    x->SetDstBlack(p.dstBlack);
    x->SetDstWhite(p.dstWhite);
    const int baseType = base->GetSrcColorType();
    const int xType = x->GetSrcColorType();
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    // The chain enters and leaves the mapping in the type of the base, so it keeps the same source
    // type with or without the mapping.
    if (baseType != xType)
        list->Append(NewDefault(baseType, xType), true);
    list->Append(x.Get(), false);
    if (baseType != xType)
        list->Append(NewDefault(xType, baseType), true);
    list->Append(base.Get(), false);
    return list.Detach();
}

MvTrafo* MvICCProfile::CreateTrafoFromTargetData(int intent, int gridCode, MvProgress* progress)
{
    MvObjectPtr<MvTrafo> result;
    try {
        const MvMatrix device = ReadProfileTargetData(*this, kMvTargetCxFFallback, nullptr);
        MvMatrix measured = ReadProfileTargetData(*this, kMvTargetCxFFallback | kMvTargetCIEData, nullptr);
        // Each column is one patch, and column j of both matrices must be the same patch. No data
        // or different counts leave the result empty, which leads to the tags' transform.
        if (device.GetCols() > 0 && device.GetCols() == measured.GetCols()) {
            // Intent 3 keeps the measured colours, paper tint included. For the others the media
            // black goes to zero and the paper white to D50 before interpolation.
            if (intent != 3) {
                MvObjectPtr<MvXYZTrafo> x;
                x.Adopt(NewXYZTrafo(intent));
                if (!x)
                    MV_RAISE(PtrInvalid, nullptr);
                // The measured colour of the patch nearest to the device white.
                const MvVector white = MvColors::GetWhiteColor(device.GetColorType());
                int nearest = 0;
                // A negative value marks "no patch yet", so the first one is taken in any case.
                // Later patches must be strictly nearer: distances 0.5, 0 and 0 select the second
                // patch.
                double best = -1;
                for (int j = 0; j < device.GetCols(); ++j) {
                    double d = 0;
                    for (int i = 0; i < device.GetRows() && i < white.GetDim(); ++i) {
                        const double e = device.GetValue(i, j) - white[i];
                        d += e * e;
                    }
                    if (best < 0 || d < best) {
                        best = d;
                        nearest = j;
                    }
                }
                MvVector paper = measured.GetColumn(nearest);
                // The column is given the colour type of the matrix, so that the point is labelled
                // with the space it was measured in.
                paper.SetColorType(measured.GetColorType());
                x->SetSrcBlack(GetMediaBlackPoint(false));
                x->SetSrcWhite(paper);
                x->SetDstBlack(MvColors::XYZBlack());
                x->SetDstWhite(MvColors::XYZWhiteD50());
                measured = x->ApplyMatrix(measured);
            }
            MvObjectPtr<MvTrafo> toLab = Own(NewDefault(measured.GetColorType(), MvColorType::Lab));
            const MvMatrix lab = toLab->ApplyMatrix(measured);
            result = Own(NewColorInterpolationTrafo(device, lab, 0, gridCode, nullptr));
        }
    } catch (const MvError&) {
        result = MvObjectPtr<MvTrafo>();  // no usable data: the tags' transform
    }
    // Runs outside the try block, so its errors reach the caller. The fallback is the chain of the
    // tags without sampling, whatever gridCode says, and it is null for a named colour profile.
    if (!result)
        result = Own(CreateTrafo(intent, kICCNoLink));
    if (progress)
        progress->SetProgress(1.0);
    return result.Detach();
}

// ---- entry points ----

MvTrafo* MvICCProfile::CreateModuleTrafo(int intent, bool aToB)
{
    MvModuleMgr* manager = MvModuleMgr::Get();
    MvMeasDevice* object = manager->Create(kICCMaxTrafoModule);
    // Without a cast function, or with an object of the wrong kind, the module stays null. The
    // error is raised inside the try block so that the created object is still destroyed.
    const MvICCMaxTrafoModuleCast cast = GetICCMaxTrafoModuleCast();
    MvICCMaxTrafoModule* module = cast ? cast(object) : nullptr;
    MvTrafo* trafo = nullptr;
    try {
        if (!module)
            MV_RAISE(CreateObjectErr, "\"MvICCMaxTrafo\" is no profile transform module");
        // Null is a permitted answer: CreateTrafo then goes on to the tags, while
        // CreateInverseTrafo treats it as an error. The transform is used after the module object
        // has been destroyed.
        trafo = aToB ? module->InitAToB(this, intent) : module->InitBToA(this, intent);
    } catch (...) {
        manager->Destroy(kICCMaxTrafoModule, object);
        throw;
    }
    manager->Destroy(kICCMaxTrafoModule, object);
    return trafo;
}

namespace {

// Whether the link gives the chain's results at spread-out inputs: every output within
// 0.002 of its channel's range (a few 16-bit codes for the rounding of the tables; an
// interpolation in another space or across lost curves misses by far more).
bool LinkReproduces(MvLinkGenericTrafo& link, MvTrafo& chain)
{
    const int n = link.GetSrcDim(), m = link.GetDstDim(0);
    const MvVector& inMin = link.GetInMin16();
    const MvVector& inMax = link.GetInMax16();
    const MvVector& outMin = link.GetOutMin16();
    const MvVector& outMax = link.GetOutMax16();
    uint32_t state = 12345;  // a fixed sequence: the same decision every time
    // The link must not have more than kMaxInputs inputs, since the loop below fills one code for
    // each.
    uint16_t codes[MvLinkGeneric::kMaxInputs];
    MvVector x;
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < n; ++c) {
            // The unsigned product wraps at 32 bits, and the upper half serves as the code. From
            // 12345 the first state is 87628868, which gives the code 1337.
            state = state * 1664525u + 1013904223u;
            codes[c] = uint16_t(state >> 16);
        }
        x.FromUInt16(codes, inMin, inMax);
        x.SetColorType(link.GetSrcColorType());
        const MvVector a = link.Apply(x), b = chain.Apply(x);
        if (a.GetDim() != m || b.GetDim() != m)
            return false;
        // A channel running from 0 to 100 may differ by 0.2. The negated comparison makes a NaN on
        // either side count as a miss.
        for (int k = 0; k < m; ++k)
            if (!(std::fabs(a[k] - b[k]) <= 0.002 * std::fabs(outMax[k] - outMin[k])))
                return false;
    }
    return true;
}

}  // namespace

// Takes ownership of the chain on entry, so callers detach it and must not use it afterwards.
// Depending on gridCode, the result is the chain itself or a link sampled from it.
MvTrafo* MvICCProfile::SampleIntoLink(MvTrafo* chain, int intent, int gridCode, int* outGrid, bool toPCS)
{
    MvObjectPtr<MvTrafo> t = Own(chain);
    // Without a link the chain is returned in its own PCS type, not converted to Lab, and outGrid
    // reports 0.
    if (gridCode == kICCNoLink && !outGrid)
        return t.Detach();
    if (gridCode == kICCNoLink) {
        *outGrid = 0;
        return t.Detach();
    }
    // The PCS side of every link is Lab; a device side keeps its own type (XYZ too).
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    const int src = t->GetSrcColorType();
    // Only one end is the PCS: the source when running to the device, the destination otherwise.
    // An XYZ chain from matrix and curves therefore gets a step to Lab behind it, or one from Lab
    // in front of it.
    if (!toPCS && MvColors::IsCIEColorType(src) && src != MvColorType::Lab && t->GetSrcDim() == 3)
        list->Append(NewDefault(MvColorType::Lab, src), true);
    list->Append(t.Get(), false);
    const int dst = t->GetDstColorType(src);
    if (toPCS && MvColors::IsCIEColorType(dst) && dst != MvColorType::Lab && t->GetDstDim(t->GetSrcDim()) == 3)
        list->Append(NewDefault(dst, MvColorType::Lab), true);
    auto sample = [&](int code) {
        MvObjectPtr<MvLinkGenericTrafo> link;
        link.Adopt(new MvLinkGenericTrafo);
        link->SetProfileTrafo(list.Get(), code, MvLinkGeneric::kLazy, nullptr);
        return link;
    };
    // A coarser table of the profile (both directions ask the device-to-PCS tag) gives the
    // link its grid only where the link then gives the chain's results: the same curves
    // around the table, interpolated in the same space and the same way.
    const int n = GetLutGridPoints(GetAToBTagForIntent(intent));
    // The trial is made only if there is a table and if even the count after n stays below what
    // gridCode asks for; otherwise there would be little to save.
    if (n > 0 && NextGridPointCount(n) < GetGridPointCount(MvColors::GetDimension(int(GetColorSpaceType())), gridCode)) {
        MvObjectPtr<MvLinkGenericTrafo> coarse = sample(n);
        // A coarse link that fails is dropped, and the chain is sampled again with the requested
        // grid.
        if (LinkReproduces(*coarse, *list)) {
            if (outGrid)
                *outGrid = n;
            return coarse.Detach();
        }
    }
    // Reports the code as it was passed in, not a number of points worked out from it.
    if (outGrid)
        *outGrid = gridCode;
    return sample(gridCode).Detach();
}

MvTrafo* MvICCProfile::CreateTrafo(int intent, int gridCode, int* outGrid)
{
    // Named colour profiles give null instead of an error, so callers have to test the result.
    if (GetDeviceClass() == kClassNamedColor)
        return nullptr;
    intent = BaseIntent(intent, GetHeader());
    MvObjectPtr<MvTrafo> trafo;
    if (GetHeader().version >= kVersion5)
        trafo = Own(CreateModuleTrafo(intent, true));
    if (!trafo) {
        // Intents without a case of their own, such as 9 to 12 and 17 to 19, go to the
        // gamut-mapped method.
        switch (intent) {
        case 0: trafo = Own(CreatePerceptualAToBTrafo(intent)); break;
        case 1: trafo = Own(CreateColorimetricAToBTrafo(intent)); break;
        case 2: trafo = Own(CreateSaturationAToBTrafo(intent)); break;
        case 3:
        case kICCIntentAbsolute: trafo = Own(CreateAbsoluteAToBTrafo(intent)); break;
        default: trafo = Own(CreateGamutMappedAToBTrafo(intent)); break;
        }
    }
    if (!trafo)
        MV_RAISE(TrafoCreationErr, MvString::Format("no transform for intent %d", intent).c_str());
    return SampleIntoLink(trafo.Detach(), intent, gridCode, outGrid, true);
}

MvTrafo* MvICCProfile::CreateInverseTrafo(int intent, int gridCode, int* outGrid)
{
    // Has to be read from the original intent, because BaseIntent clears the bit.
    const bool mark = (intent & kICCMarkOutOfGamut) != 0;
    const int base = BaseIntent(intent, GetHeader());
    MvObjectPtr<MvTrafo> trafo;
    // From version 5 on there is no way back to the tags in this direction: a module that gives
    // nothing is an error.
    if (GetHeader().version >= kVersion5) {
        trafo = Own(CreateModuleTrafo(base, false));
        if (!trafo)
            MV_RAISE(PtrInvalid, "the profile transform module gave no PCS-to-device transform");
    } else {
        switch (base) {
        case 0: trafo = Own(CreatePerceptualBToATrafo(base)); break;
        case 1: trafo = Own(CreateColorimetricBToATrafo(base)); break;
        case 2: trafo = Own(CreateSaturationBToATrafo(base)); break;
        case 3:
        case kICCIntentAbsolute: trafo = Own(CreateAbsoluteBToATrafo(base)); break;
        default: trafo = Own(CreateGamutMappedBToATrafo(base)); break;
        }
        if (!trafo)
            MV_RAISE(TrafoCreationErr, MvString::Format("no inverse transform for intent %d", base).c_str());
    }
    // Marking wraps the inverse before any sampling, so that a link is made from the marked
    // results. It needs the forward transform of the same intent, taken without a link so that no
    // table error enters the comparison.
    if (mark) {
        MvTrafo* forward = CreateTrafo(base, kICCNoLink);
        if (!forward)
            MV_RAISE(TrafoCreationErr, "no device-to-PCS transform to mark out-of-gamut colours with");
        trafo = Own(new MvMarkOOGTrafo(trafo.Detach(), forward, true));
    }
    return SampleIntoLink(trafo.Detach(), base, gridCode, outGrid, false);
}
