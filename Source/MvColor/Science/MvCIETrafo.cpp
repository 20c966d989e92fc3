/*
 * Converts colours between spectral, XYZ-based and density types under a light source and its
 * white. A conversion runs as a chain: Step looks at the current type and the wanted one and
 * replaces the colour by one nearer the goal, with XYZ as the hub that StepFromXYZ leaves again.
 * XYZ and matching spectra bound for Lab skip the chain and are computed in one go, for single
 * colours, for matrices and, where the processor allows, in vector registers. Light source, white
 * and weighting matrix belong together, so the setters replace the first two as a pair. CIEConvert
 * uses one shared, unchanging transform with the default light.
 */
#include "MvColor/Science/MvCIETrafo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MvColor/Science/MvAppearance.h"
#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvCIELabLanes.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvEmission.h"
#include "MvColor/Science/MvLcs.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"

MV_IMPLEMENT_CLASS(MvCIETrafo, MvColorTypeTrafo)

namespace {

using namespace MvColorType;

// Caps the chain in Convert, so a pair of steps that led back to each other would end in an error
// instead of an endless loop.
constexpr int kMaxSteps = 100;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The destinations a spectrum or a temperature reaches through XYZ.
bool IsXYZRouteType(int type)
{
    // Density is absent on purpose of the routing: spectra reach it through reflectance, not
    // through XYZ.
    switch (type) {
    case BLab: case DLab: case IPT: case JCh: case Jab: case LCh: case LChu: case Lab: case LabX:
    case Lcs: case Lcsh: case Luv: case OLab: case XYZ: case XYZN: case Yuv: case Yxy: case Kelvin:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void NoStep(int from, int to)
{
    const MvString text = MvString("no conversion from ") + MvColors::GetColorTypeName(from) + " to " +
        MvColors::GetColorTypeName(to);
    MV_RAISE(WrongDataType, text.c_str());
}

void ToPolar(MvVector& c, int type)
{
    const double a = c[1];
    const double b = c[2];
    double h = std::atan2(b, a) * kDegreesPerRadian;
    // atan2 yields -180 to 180 degrees, and negative angles move up by a turn: a = 0, b = -10
    // becomes 270. A neutral colour gets hue 0.
    if (h < 0.0)
        h += 360.0;
    c = MvVector(3, type, c[0], std::sqrt(a * a + b * b), h);
}

void ToCartesian(MvVector& c, int type)
{
    const double chroma = c[1];
    const double h = c[2] * kRadiansPerDegree;
    c = MvVector(3, type, c[0], chroma * std::cos(h), chroma * std::sin(h));
}

// CIE 1976 u', v' of the white.
void WhiteUV(const MvVector& w, double& un, double& vn)
{
    // The same denominator X + 15 Y + 3 Z as for the colour itself, so a colour with the white's
    // chromaticity ends up with u and v of 0.
    const double d = w[0] + 15.0 * w[1] + 3.0 * w[2];
    un = 4.0 * w[0] / d;
    vn = 9.0 * w[1] / d;
}

MvVector XYZToLuv(const MvVector& c, const MvVector& w)
{
    double un;
    double vn;
    WhiteUV(w, un, vn);
    const double x = c[0], y = c[1], z = c[2];
    const double l = 116.0 * LabF(y / w[1]) - 16.0;
    const double d = x + 15.0 * y + 3.0 * z;
    double u = 0.0;
    double v = 0.0;
    // Near black the chromaticity quotients lose their meaning and could divide by 0, so u and v
    // stay 0.
    if (d > 0.001) {
        u = 13.0 * l * (4.0 * x / d - un);
        v = 13.0 * l * (9.0 * y / d - vn);
    }
    return MvVector(3, Luv, l, u, v);
}

MvVector LuvToXYZ(const MvVector& c, const MvVector& w)
{
    double un;
    double vn;
    WhiteUV(w, un, vn);
    const double l = c[0], u = c[1], v = c[2];
    const double y = w[1] * LabFInverse((l + 16.0) / 116.0);
    double x = 0.0;
    double z = -5.0 * y;  // (0 - 0 - 15 Y) / 3 for a lightness below 0.01
    if (l >= 0.01) {
        // Undoes the scaling by 13 L to get v', and from it q = X + 15 Y + 3 Z. X then follows
        // from u' = 4 X / q, and Z is what remains of q.
        const double q = 9.0 * y / (v / (13.0 * l) + vn);
        x = (u / (13.0 * l) + un) * q / 4.0;
        z = (q - x - 15.0 * y) / 3.0;
    }
    return MvVector(3, XYZ, x, y, z);
}

// Z from the short, Y from the middle and X from the long third of the samples.
MvVector VariableSpectrumToXYZ(const MvVector& c)
{
    const int n = c.GetDim();
    if (n < 3)
        return MvVector(3, XYZ);
    // The last part takes the remainder: 10 samples split into 0..2 for Z, 3..5 for Y and 6..9 for
    // X. With fewer than 3 samples a part would be empty, hence the early return.
    const int third = n / 3;
    const int twoThirds = 2 * n / 3;
    return MvVector(3, XYZ, 100.0 * c.Mean(twoThirds, n - 1), 100.0 * c.Mean(third, twoThirds - 1),
        100.0 * c.Mean(0, third - 1));
}

// The weighting matrix (3 x n), the light source and the white of a transform as plain
// values, for the conversions to Lab that take one step.
struct LabBasis {
    // The pointers are borrowed from the transform. They hold only while it lives and its light
    // source and white are not replaced.
    const double* weights;
    int n;
    const double* light;
    int lightDim;
    const double* white;
};

LabBasis BasisOf(const MvCIETrafo& trafo)
{
    const MvMatrix& m = trafo.GetWeightMatrix();
    return {m.GetData(), m.GetCols(), trafo.GetIlluminant().GetBuffer(), trafo.GetIlluminant().GetDim(),
        trafo.GetWhitePoint().GetBuffer()};
}

// The one-step routes to Lab: XYZ, and spectra of the weighting matrix's length (reflectance
// and transmission seen under a light source of that length too).
enum class LabRoute { None, FromXYZ, FromEmission, FromLitSpectrum };

LabRoute RouteToLab(int type, int dim, const LabBasis& basis)
{
    // A length that does not fit yields None rather than an error here; the stepwise route then
    // reports the mismatch for spectra in WeighSpectrum.
    switch (type) {
    case XYZ: return dim == 3 ? LabRoute::FromXYZ : LabRoute::None;
    case Emission: return dim == basis.n ? LabRoute::FromEmission : LabRoute::None;
    case Reflectance:
    case Transmission: return dim == basis.n && basis.lightDim == basis.n ? LabRoute::FromLitSpectrum : LabRoute::None;
    default: return LabRoute::None;
    }
}

// X, Y and Z of n samples v under the 3 x n weights m: the sums of the weights times
// e_i = v_i (times light_i with a light), in sample order.
void WeighedSums(const double* v, const double* m, int n, const double* light, double* xyz)
{
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < n; ++i) {
        // The sample is multiplied by the light before the weights. The vector and matrix versions
        // keep this grouping, because another one could round differently.
        const double e = light ? v[i] * light[i] : v[i];
        x += m[i] * e;
        y += m[n + i] * e;
        z += m[2 * n + i] * e;
    }
    xyz[0] = x;
    xyz[1] = y;
    xyz[2] = z;
}

// Lab of v by the route, with the arithmetic of the stepwise route: WeighedSums for a
// spectrum, then XYZToLabValues.
void OneStepLab(const double* v, LabRoute route, const LabBasis& basis, double* lab)
{
    if (route == LabRoute::FromXYZ) {
        XYZToLabValues(v[0], v[1], v[2], basis.white, lab);
        return;
    }
    double xyz[3];
    WeighedSums(v, basis.weights, basis.n, route == LabRoute::FromLitSpectrum ? basis.light : nullptr, xyz);
    XYZToLabValues(xyz[0], xyz[1], xyz[2], basis.white, lab);
}

// The shared transform's one-step routes for CIEConvert, built once: its basis, and for
// the vector kernel its weights by columns and its white, both in the lanes Y, X, Y, Z.
struct SharedLab {
    // The members are initialised in their declared order: the basis needs the transform, and the
    // column buffer needs the basis for its size of four values per sample.
    SharedLab() :
        trafo(GetSharedCIETrafo()), basis(BasisOf(trafo)), columns(size_t(4) * size_t(std::max(basis.n, 0)))
    {
        const MvMatrix& m = trafo.GetWeightMatrix();
        for (int i = 0; i < basis.n; ++i) {
            // Y appears twice because L* depends on Y, a* on X and Y, and b* on Y and Z; with Y in
            // a second lane the differences can be taken lane by lane.
            const double lanes[4] = {m(1, i), m(0, i), m(1, i), m(2, i)};
            std::copy(lanes, lanes + 4, columns.begin() + 4 * i);
        }
        const double* w = basis.white;
        const double lanes[4] = {w[1], w[0], w[1], w[2]};
        std::copy(lanes, lanes + 4, whiteLanes);
    }

    const MvCIETrafo& trafo;
    LabBasis basis;
    std::vector<double> columns;
    double whiteLanes[4];
#if defined(MV_CIELAB_LANES)
    bool avx2 = __builtin_cpu_supports("avx2");
#endif
};

#if defined(MV_CIELAB_LANES)
// OneStepLab with Y, X, Y and Z in the lanes of one register: every lane adds the same
// products in the same order as the scalar sums, so the values agree bit for bit; the
// products come two samples at a time, and the sums go on to Lab and into the result
// without leaving the register.
__attribute__((target("avx2"))) MvVector OneStepLabAvx2(const double* v, LabRoute route, const SharedLab& shared)
{
    __m256d sums;
    if (route == LabRoute::FromXYZ) {
        // Same lane order as the weight columns and the white, so both branches hand the same
        // layout to the Lab step.
        sums = _mm256_setr_pd(v[1], v[0], v[1], v[2]);
    } else {
        const int n = shared.basis.n;
        const double* light = shared.basis.light;
        const double* c = shared.columns.data();
        const bool lit = route == LabRoute::FromLitSpectrum;
        sums = _mm256_setzero_pd();
        int i = 0;
        for (; i + 2 <= n; i += 2) {
            // Loads two samples; the low one is spread over four lanes for column i and the high
            // one for column i + 1. They are added one after the other to keep the scalar order.
            __m128d e = _mm_loadu_pd(v + i);
            if (lit)
                e = _mm_mul_pd(e, _mm_loadu_pd(light + i));
            sums = _mm256_add_pd(sums, _mm256_mul_pd(_mm256_loadu_pd(c + 4 * i), _mm256_broadcastsd_pd(e)));
            sums = _mm256_add_pd(
                sums, _mm256_mul_pd(_mm256_loadu_pd(c + 4 * i + 4), _mm256_broadcastsd_pd(_mm_unpackhi_pd(e, e))));
        }
        // An odd sample count leaves one sample, which is handled alone so that nothing is read
        // past the end of the spectrum.
        if (i < n)
            sums = _mm256_add_pd(
                sums, _mm256_mul_pd(_mm256_loadu_pd(c + 4 * i), _mm256_set1_pd(lit ? v[i] * light[i] : v[i])));
    }
    const __m256d lab = MvLabOfYXYZLanes(sums, _mm256_loadu_pd(shared.whiteLanes));
    // The store below writes four doubles, so it relies on a vector of three channels having room
    // for a fourth.
    MvVector out(3, Lab);
    // The spare lane cleared: unused values of a vector stay 0.
    _mm256_storeu_pd(out.GetBuffer(), _mm256_blend_pd(lab, _mm256_setzero_pd(), 0x8));
    return out;
}
#endif

void CheckWhite(const MvVector& white)
{
    if (white.GetDim() != 3)
        MV_RAISE(DimMismatch, "white point needs three channels");
    // The comparison is negated so that NaN fails as well. The white is a divisor in the
    // conversions, where 0 or an infinite channel would spoil the results.
    for (int k = 0; k < 3; ++k)
        if (!(white[k] > 0.0) || !std::isfinite(white[k]))
            MV_RAISE(ArgErr, "white point channel at or below 0");
}

}  // namespace

MvCIETrafo::MvCIETrafo(int srcColorType, int dstColorType) :
    mIlluminant(GetD50Spectrum()), mWeightMatrix(GetXYZWeightMatrix()), mSrcColorType(srcColorType),
    mDstColorType(dstColorType)
{
    // The white is the light source itself weighed by the same matrix, so a reflectance of 1
    // throughout comes out as the white point.
    mWhitePoint = SpectrumToXYZ(mIlluminant, mWeightMatrix);
}

MvCIETrafo::~MvCIETrafo() = default;

// Convert goes by the type the colour carries, not by this stored value.
int MvCIETrafo::GetSrcColorType() const { return mSrcColorType; }

// A stored destination of 0 stands for keeping the source type.
int MvCIETrafo::GetDstColorType(int srcColorType) const { return mDstColorType != 0 ? mDstColorType : srcColorType; }

// There is nothing to set up in advance, as Convert reads the current light source, white and
// weights on each call.
bool MvCIETrafo::Prepare(int /*srcColorType*/) { return true; }

MvVector MvCIETrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/) { return Convert(mDstColorType, in); }

void MvCIETrafo::SetSrcColorType(int colorType) { mSrcColorType = colorType; }

void MvCIETrafo::SetDstColorType(int colorType) { mDstColorType = colorType; }

void MvCIETrafo::SetWhitePoint(const MvVector& white)
{
    if (white.GetColorType() != XYZ)
        MV_RAISE(WrongDataType, "white point is not of type XYZ");
    CheckWhite(white);
    MvVector illuminant;
    // Spectra must be lit by a light that matches the new white, so an emission spectrum is
    // derived from it. The members are assigned last, which leaves the old pair in place if a
    // check raises.
    XYZToEmission(illuminant, white, mWeightMatrix);
    mIlluminant = illuminant;
    mWhitePoint = white;
}

void MvCIETrafo::SetIlluminant(const MvVector& spectrum, double y)
{
    if (spectrum.GetColorType() != Emission)
        MV_RAISE(WrongDataType, "light source is not an emission spectrum");
    MvVector illuminant(spectrum);
    // A positive y rescales the spectrum to that luminance: one with Y = 50 and y = 100 is
    // doubled. With y at 0 or below it is taken as it stands.
    if (y > 0.0) {
        const double ys = SpectrumToXYZ(spectrum, mWeightMatrix)[1];
        illuminant = spectrum * (y / ys);
    }
    const MvVector white = SpectrumToXYZ(illuminant, mWeightMatrix);
    // Checked after scaling, so a factor that is not finite is caught before the members change.
    CheckWhite(white);
    mIlluminant = illuminant;
    mWhitePoint = white;
}

MvVector MvCIETrafo::WeighSpectrum(const MvVector& s, bool withIlluminant) const
{
    const int n = mWeightMatrix.GetCols();
    // The sums run over raw buffers without bounds, so the lengths have to agree first. The light
    // matters only when it is applied; an emission spectrum already contains it.
    if (s.GetDim() != n || (withIlluminant && mIlluminant.GetDim() != n))
        MV_RAISE(DimMismatch, "spectrum length differs from the weighting matrix");
    double xyz[3];
    WeighedSums(s.GetBuffer(), mWeightMatrix.GetData(), n, withIlluminant ? mIlluminant.GetBuffer() : nullptr, xyz);
    return MvVector(3, XYZ, xyz);
}

MvVector MvCIETrafo::Convert(int dstType, const MvVector& in) const
{
    // The common routes in one step each, with the arithmetic of the steps.
    if (dstType == Lab) {
        // The basis is taken anew per call, because the setters may have replaced the light source
        // or the white since the last one.
        const LabBasis basis = BasisOf(*this);
        const LabRoute route = RouteToLab(in.GetColorType(), in.GetDim(), basis);
        if (route != LabRoute::None) {
            double lab[3];
            OneStepLab(in.GetBuffer(), route, basis, lab);
            return MvVector(3, Lab, lab);
        }
    }
    MvVector c(in);
    // LCh to Yxy, for example, takes three steps: Lab, XYZ, Yxy. A colour already of the wanted
    // type takes none and is returned as a copy.
    for (int step = 0; step < kMaxSteps && c.GetColorType() != dstType; ++step)
        Step(dstType, c);
    if (c.GetColorType() != dstType)
        NoStep(in.GetColorType(), dstType);
    return c;
}

MvMatrix MvCIETrafo::ConvertMatrix(int dstType, const MvMatrix& in) const
{
    const int n = in.GetCols();
    const int rows = in.GetRows();
    if (n <= 0)
        return MvMatrix(0, 0, dstType);
    // One look at type and row count decides for the whole matrix, as its columns share both.
    if (dstType == Lab && RouteToLab(in.GetColorType(), rows, BasisOf(*this)) != LabRoute::None)
        return MatrixToLab(in);
    // Convert gives a colour of the wanted type back as it came, in every class.
    if (dstType != 0 && dstType == in.GetColorType())
        return in;
    // One column vector refilled in place: no allocation per column once the converted
    // colour has let go of its values.
    const double* src = in.GetData();
    MvVector column(rows, in.GetColorType());
    const auto load = [&](int j) -> const MvVector& {
        column.MakeUnique();
        double* v = column.GetBuffer();
        // The values are stored row by row, so one colour is spread out with a stride of n. The
        // 64-bit index keeps the product from overflowing in large matrices.
        for (int r = 0; r < rows; ++r)
            v[r] = src[int64_t(r) * n + j];
        return column;
    };
    // The first result fixes the row count and type of the output, which depend on the
    // destination: 3 rows for XYZ, 4 for Density, one per sample for a spectrum.
    const MvVector first = Convert(dstType, load(0));
    MvMatrix out(first.GetDim(), n, first.GetColorType());
    out.SetColumn(0, first);
    for (int j = 1; j < n; ++j)
        out.SetColumn(j, Convert(dstType, load(j)));
    return out;
}

// Expects a matrix for which RouteToLab found a route. The row count then equals the length of the
// weights and, for reflectance and transmission, of the light.
MvMatrix MvCIETrafo::MatrixToLab(const MvMatrix& in) const
{
    const int n = in.GetCols();
    const int rows = in.GetRows();
    const int type = in.GetColorType();
    const double* src = in.GetData();
    MvMatrix out(3, n, Lab);
    double* lab = &out.GetValueRef(0, 0);  // row-major: L, a and b rows of n values
    const double* x = src;
    const double* y = src + n;
    const double* z = src + 2 * int64_t(n);
    if (type != XYZ) {
        // X, Y, Z summed into the rows of the result, spectrum row by spectrum row: per
        // column the sums of WeighSpectrum in its order.
        const double* m = mWeightMatrix.GetData();
        const double* light = mIlluminant.GetBuffer();
        const bool withLight = type != Emission;
        // The result doubles as the accumulator, which saves a buffer but requires the new matrix
        // to start at 0.
        double* sx = lab;
        double* sy = lab + n;
        double* sz = lab + 2 * int64_t(n);
        // Going through the samples in the outer loop reads the source in storage order, while
        // each column still adds its samples in ascending order.
        for (int i = 0; i < rows; ++i) {
            const double* row = src + int64_t(i) * n;
            const double mx = m[i], my = m[rows + i], mz = m[2 * rows + i];
            const double li = withLight ? light[i] : 1.0;
            for (int j = 0; j < n; ++j) {
                const double e = withLight ? row[j] * li : row[j];
                sx[j] += mx * e;
                sy[j] += my * e;
                sz[j] += mz * e;
            }
        }
        x = sx;
        y = sy;
        z = sz;
    }
    const double* w = mWhitePoint.GetBuffer();
    for (int j = 0; j < n; ++j) {
        // A local buffer is needed: after summing, x, y and z point into the result rows that are
        // overwritten below.
        double v[3];
        XYZToLabValues(x[j], y[j], z[j], w, v);
        lab[j] = v[0];
        lab[n + j] = v[1];
        lab[2 * int64_t(n) + j] = v[2];
    }
    return out;
}

void MvCIETrafo::Step(int dstType, MvVector& c) const
{
    const int type = c.GetColorType();
    const MvVector& w = mWhitePoint;
    switch (type) {
    case Lab:
    case DLab:
        // The neighbours of Lab are reached directly; other destinations go to XYZ. DLab carries
        // values laid out like Lab and shares the case.
        if (dstType == LCh) {
            ToPolar(c, LCh);
        } else if (dstType == LabX) {
            c = MvVector(4, LabX, c[0], c[1], c[2], 0.0);
        } else {
            c = LabToXYZ(c, w);
        }
        return;
    case LCh: ToCartesian(c, Lab); return;
    case LabX: c = MvVector(3, Lab, c[0], c[1], c[2]); return;
    case Luv:
        if (dstType == LChu)
            ToPolar(c, LChu);
        else
            c = LuvToXYZ(c, w);
        return;
    case LChu: ToCartesian(c, Luv); return;
    // Cartesian Jab has no direct way to XYZ, so it turns polar first and the next step goes on
    // from JCh.
    case Jab: ToPolar(c, JCh); return;
    case JCh:
        if (dstType == Jab)
            ToCartesian(c, Jab);
        else
            c = JChToXYZ(c, w, mAppearanceParams);
        return;
    case IPT: c = IPTToXYZ(c, w); return;
    case OLab: c = OKLabToXYZ(c, w); return;
    case BLab: c = BLabToXYZ(c, w); return;
    case Lcs:
        if (dstType == Lcsh) {
            ToPolar(c, Lcsh);
        } else {
            // The result goes to a separate vector because c is still being read as the input.
            MvVector xyz;
            GetSharedLcsConversion().FromLcs(xyz, c, w);
            c = xyz;
        }
        return;
    case Lcsh: ToCartesian(c, Lcs); return;
    case XYZN: c = MvVector(3, XYZ, c[0] * w[0], c[1] * w[1], c[2] * w[2]); return;
    case Yxy: {
        const double y = c[0], cx = c[1];
        // The floor keeps the division finite. Y = 50, x = 0.3, y = 0.5 gives X = 30 and Z = 20.
        const double cy = std::max(c[2], 0.001);
        c = MvVector(3, XYZ, cx * y / cy, y, (1.0 - cx - cy) * y / cy);
        return;
    }
    case Yuv: {
        const double y = c[0], u = c[1], v = c[2];
        const double q = v != 0.0 ? 9.0 * y / v : 0.0;
        const double x = u * q / 4.0;
        c = MvVector(3, XYZ, x, y, (q - x - 15.0 * y) / 3.0);
        return;
    }
    case SpectralDensity: {
        MvVector r(c.GetDim(), Reflectance);
        const double* d = c.GetBuffer();
        double* out = r.GetBuffer();
        for (int i = 0; i < c.GetDim(); ++i)
            out[i] = d[i] >= 10.0 ? 0.0 : std::pow(10.0, -d[i]);
        c = r;
        return;
    }
    case Emission:
        if (dstType == Reflectance || dstType == SpectralDensity || dstType == Density || dstType == Transmission) {
            const int n = mIlluminant.GetDim();
            if (c.GetDim() != n)
                MV_RAISE(DimMismatch, "spectrum length differs from the light source");
            // The density types take reflectance as an intermediate stop, and the next step
            // continues from there. Transmission is reached at once.
            MvVector r(n, dstType == Transmission ? Transmission : Reflectance);
            const double* e = c.GetBuffer();
            const double* light = mIlluminant.GetBuffer();
            double* out = r.GetBuffer();
            for (int i = 0; i < n; ++i)
                out[i] = light[i] == 0.0 ? 1.0 : e[i] / light[i];
            c = r;
        } else if (IsXYZRouteType(dstType)) {
            c = WeighSpectrum(c, false);
        } else {
            NoStep(type, dstType);
        }
        return;
    case Reflectance:
        if (dstType == SpectralDensity) {
            c = ReflectanceToSpectralDensity(c);
        } else if (dstType == Density) {
            c = ReflectanceToDensity(c);
        } else if (dstType == Emission) {
            c = Multiply(c, mIlluminant);
            // The product is light now, so it is labelled as emission; the chain goes by this
            // label.
            c.SetColorType(Emission);
        } else if (dstType == Transmission) {
            // Reflectance and transmission use the same numbers here, so the label changes and the
            // samples stay.
            c.SetColorType(Transmission);
        } else if (IsXYZRouteType(dstType)) {
            c = WeighSpectrum(c, true);
        } else {
            NoStep(type, dstType);
        }
        return;
    case Transmission:
        if (dstType == Reflectance || dstType == SpectralDensity || dstType == Density) {
            // Just a relabelling; for the two density types the following step does the arithmetic
            // in the reflectance case.
            c.SetColorType(Reflectance);
        } else if (dstType == Emission) {
            c = Multiply(c, mIlluminant);
            c.SetColorType(Emission);
        } else if (IsXYZRouteType(dstType)) {
            c = WeighSpectrum(c, true);
        } else {
            NoStep(type, dstType);
        }
        return;
    case Kelvin:
        if (IsXYZRouteType(dstType) || dstType == SpectralDensity || dstType == Emission ||
            dstType == Reflectance || dstType == Transmission || dstType == Density) {
            // The temperature becomes the spectrum of a light source, and later steps carry on
            // from that spectrum to the destination.
            c = GetIlluminantSpectrum(c[0], mWeightMatrix);
        } else {
            NoStep(type, dstType);
        }
        return;
    case VariableSpectrum: c = VariableSpectrumToXYZ(c); return;
    case XYZ: StepFromXYZ(dstType, c); return;
    // Density as a source ends here: it has no case above, since a few densities do not determine
    // a colour in this scheme.
    default: NoStep(type, dstType);
    }
}

void MvCIETrafo::StepFromXYZ(int dstType, MvVector& c) const
{
    const MvVector& w = mWhitePoint;
    switch (dstType) {
    // The polar and extended forms get plain Lab here and are completed by the next step; LChu
    // below works the same way through Luv.
    case Lab:
    case LCh:
    case LabX: c = XYZToLab(c, w); return;
    case DLab:
        c = XYZToLab(c, w);
        // The values are those of Lab; only the label tells the two types apart.
        c.SetColorType(DLab);
        return;
    case Luv:
    case LChu: c = XYZToLuv(c, w); return;
    case XYZN: c = MvVector(3, XYZN, c[0] / w[0], c[1] / w[1], c[2] / w[2]); return;
    case Yxy: {
        const double s = c[0] + c[1] + c[2];
        // Too little light has no usable chromaticity, so x and y fall back to 1/3 each. X = 30, Y
        // = 50, Z = 20 gives x = 0.3 and y = 0.5.
        c = s >= 0.001 ? MvVector(3, Yxy, c[1], c[0] / s, c[1] / s) : MvVector(3, Yxy, c[1], 1.0 / 3.0, 1.0 / 3.0);
        return;
    }
    case Yuv: {
        const double d = c[0] + 15.0 * c[1] + 3.0 * c[2];
        c = d != 0.0 ? MvVector(3, Yuv, c[1], 4.0 * c[0] / d, 9.0 * c[1] / d)
                     : MvVector(3, Yuv, c[1], 1.0 / 3.0, 1.0 / 3.0);
        return;
    }
    case Density: {
        MvVector ratio = Divide(c, w);  // MvErr::DivZero for a white channel of 0
        // The clipping limits the densities to 0..4 and keeps the logarithm away from 0.
        ratio.Clip(0.0001, 1.0);
        // The fourth density comes from the mean ratio, not from the mean of the densities: ratios
        // 1, 0.1 and 0.1 average 0.4, which gives about 0.40 instead of 0.67.
        const double mean = ratio.Mean();
        c = MvVector(4, Density, -std::log10(ratio[0]), -std::log10(ratio[1]), -std::log10(ratio[2]),
            -std::log10(mean));
        return;
    }
    case BLab: c = XYZToBLab(c, w); return;
    case JCh:
    case Jab: c = XYZToJCh(c, w, mAppearanceParams); return;
    case IPT: c = XYZToIPT(c, w); return;
    case OLab: c = XYZToOKLab(c, w); return;
    case Lcs:
    case Lcsh: {
        MvVector lcs;
        GetSharedLcsConversion().ToLcs(lcs, c, w);
        c = lcs;
        return;
    }
    // XYZ leads to an emission spectrum first. For the other three types the emission case of Step
    // then divides it by the light source.
    case Reflectance:
    case Transmission:
    case Emission:
    case SpectralDensity: {
        MvVector e;
        XYZToEmission(e, c, mWeightMatrix);
        c = e;
        return;
    }
    case Kelvin: c = MvVector(1, Kelvin, CorrelatedColorTemperature(c)); return;
    default: NoStep(XYZ, dstType);
    }
}

const MvCIETrafo& GetSharedCIETrafo()
{
    static MvBuildOnceFlag flag;
    // Taken before the static object is touched, so its construction happens under the guard.
    const MvBuildOnceGuard guard(flag);
    static const MvObjectPtr<MvCIETrafo> shared = [] {
        MvObjectPtr<MvCIETrafo> p;
        p.Adopt(new MvCIETrafo(0, 0));
        return p;
    }();
    return *shared;
}

MvVector CIEConvert(int dstType, const MvVector& in)
{
    // Compared before the shared data is needed, so a colour already of the wanted type is handed
    // back without building it.
    const int type = in.GetColorType();
    if (type == dstType)
        return in;
    // XYZ and spectra to Lab without the virtual call and the step loop: the shared
    // transform never changes, so its values can be laid out once.
    static const SharedLab shared;
    if (dstType == Lab) {
        // The route is found from the shared basis, so spectra must have the length of the default
        // weights; others fall through to Convert below.
        const LabRoute route = RouteToLab(type, in.GetDim(), shared.basis);
        if (route != LabRoute::None) {
#if defined(MV_CIELAB_LANES)
            // Decided at run time, since a build with the vector code may run on a processor
            // without these instructions.
            if (shared.avx2)
                return OneStepLabAvx2(in.GetBuffer(), route, shared);
#endif
            double lab[3];
            OneStepLab(in.GetBuffer(), route, shared.basis, lab);
            return MvVector(3, Lab, lab);
        }
    }
    return shared.trafo.Convert(dstType, in);
}
