/*
 * Predicts an ink mixture by multiplying, channel by channel, the light that paper and inks leave.
 * SetPaper and AddInk, which Fit and FromTrafo also use, store colours through ToModelSpace;
 * Transform brings the ink amounts into the same space, multiplies the shares and returns through
 * FromModelSpace. The colour type stays attached to the model-space values, and that of the ink
 * matrix decides the type of the result.
 */
#include "MvColor/Models/MvSimpleInkTrafo.h"

#include <algorithm>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"

namespace {

// Model-space paper limit: a black paper would make 1 - p vanish in Transform.
constexpr double kMaxPaper = 0.99;
// Ink amounts are percent; RGB channels 0..255.
constexpr double kPercent = 0.01;
constexpr double kRGBMax = 255.0;

// The full tone of channel i of a source type; RGB devices print through their CMY
// complement.
MvVector FullTone(int type, int i)
{
    if (type == MvColorType::RGB)
        return ColorConvert(MvColorType::RGB, MvColors::GetPrimaryColor(MvColorType::CMY, i));
    return MvColors::GetPrimaryColor(type, i);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvSimpleInkTrafo

MvSimpleInkTrafo::MvSimpleInkTrafo() = default;

MvSimpleInkTrafo::~MvSimpleInkTrafo() = default;

int MvSimpleInkTrafo::GetSrcColorType() const
{
    return mInks.GetCols() > 0 ? MvColors::DeviceColorType(mInks.GetCols()) : 0;
}

int MvSimpleInkTrafo::GetDstColorType(int /*srcColorType*/) const { return mInks.GetColorType(); }

// Other than ink colours keep their own type although the numbers are now RGB absorptions;
// FromModelSpace needs it for the way back. RGB 255 becomes 0 and RGB 0 becomes 1; what lies
// outside 0..255 is clipped and cannot be recovered.
MvVector MvSimpleInkTrafo::ToModelSpace(const MvVector& color)
{
    const int type = color.GetColorType();
    if (MvColors::IsInkColorType(type)) {
        MvVector out = kPercent * color;
        out.SetColorType(type);
        return out;
    }
    MvVector out = ColorConvert(MvColorType::RGB, color);
    for (int i = 0; i < 3 && i < out.GetDim(); ++i)
        out[i] = 1.0 - out[i] / kRGBMax;
    out.Clip(0.0, 1.0);
    out.SetColorType(type);
    return out;
}

MvVector MvSimpleInkTrafo::FromModelSpace(const MvVector& model, int type)
{
    if (MvColors::IsInkColorType(type)) {
        MvVector out = (1.0 / kPercent) * model;
        out.SetColorType(type);
        return out;
    }
    MvVector out = model;
    for (int i = 0; i < 3 && i < out.GetDim(); ++i)
        out[i] = kRGBMax - kRGBMax * out[i];
    out.SetColorType(MvColorType::RGB);
    return type == MvColorType::RGB ? out : ColorConvert(type, out);
}

MvVector MvSimpleInkTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    const int inks = mInks.GetCols();
    const int rows = mInks.GetRows();
    // Surplus channels are ignored; with too few, the loop below would read past the end of t.
    if (in.GetDim() < inks)
        MV_RAISE(IndexError, "fewer amounts than inks");
    const MvVector t = ToModelSpace(in);
    MvVector out(rows, mInks.GetColorType());
    for (int i = 0; i < rows; ++i) {
        const double p = i < mPaper.GetDim() ? mPaper[i] : 0.0;
        double b = 1.0 - p;
        // One ink alone runs linearly from paper to solid: p = 0.1, k = 0.55 and t = 0.5 give b =
        // 0.9 x 0.75 = 0.675, so out = 0.325. Two such inks at full tone give b = 0.9 x 0.5 x 0.5
        // = 0.225, so out = 0.775.
        for (int j = 0; j < inks; ++j)
            b *= 1.0 - t[j] * (mInks(i, j) - p) / (1.0 - p);
        out[i] = 1.0 - std::clamp(b, 0.0, 1.0);
    }
    return FromModelSpace(out, mInks.GetColorType());
}

void MvSimpleInkTrafo::SetPaper(const MvVector& color)
{
    mPaper = ToModelSpace(color);
    mPaper.Clip(0.0, kMaxPaper);
}

void MvSimpleInkTrafo::AddInk(const MvVector& color)
{
    const MvVector ink = ToModelSpace(color);
    if (mInks.GetCols() == 0)
        mInks = MvMatrix(ink);
    else
        mInks.InsertColumn(-1, ink);
}

void MvSimpleInkTrafo::RemoveInk(int index) { mInks.RemoveColumn(index); }

void MvSimpleInkTrafo::Fit(const MvMatrix& source, const MvMatrix& target)
{
    // Column numbers found in source are used to read target, so target needs at least as many
    // columns.
    if (source.GetCols() <= 0 || target.GetCols() < source.GetCols())
        MV_RAISE(ArgErr, "simple ink model without samples");
    const int type = source.GetColorType();
    // Built aside and copied at the end, so that an error on the way leaves the old paper and inks
    // in place.
    MvSimpleInkTrafo fitted;
    fitted.SetPaper(target.GetColumn(source.FindNearestColumn(MvColors::GetWhiteColor(type))));
    for (int i = 0; i < source.GetRows(); ++i)
        fitted.AddInk(target.GetColumn(source.FindNearestColumn(FullTone(type, i))));
    mPaper = fitted.mPaper;
    mInks = fitted.mInks;
}

void MvSimpleInkTrafo::FromTrafo(MvTrafo* trafo)
{
    if (!trafo)
        MV_RAISE(PtrInvalid, "simple ink model from no transform");
    const int type = trafo->GetSrcColorType();
    MvSimpleInkTrafo fitted;
    fitted.SetPaper(trafo->Apply(MvColors::GetWhiteColor(type)));
    for (int i = 0; i < trafo->GetSrcDim(); ++i)
        fitted.AddInk(trafo->Apply(FullTone(type, i)));
    mPaper = fitted.mPaper;
    mInks = fitted.mInks;
}
