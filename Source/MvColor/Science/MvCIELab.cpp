/*
 * Converts XYZ to CIELAB and back relative to a white. The vector functions check their dimensions
 * and then work on raw buffers; XYZToLabValues does no check and picks the AVX2 or the scalar
 * path. Both paths must stay equal in every operation, so that results do not depend on the
 * processor.
 */
#include "MvColor/Science/MvCIELab.h"

#include "MvColor/Science/MvCIELabLanes.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

namespace {

void CheckThreeChannels(const MvVector& color, const MvVector& white)
{
    if (color.GetDim() != 3 || white.GetDim() != 3)
        MV_RAISE(DimMismatch, "colour and white need three channels");
}

// L = 116 fy - 16, a = 500 (fx - fy), b = 200 (fy - fz).
void LabOfCompanded(const double* f, double* lab)
{
    // The white has f = 1 in all channels, which gives L = 100 and a = b = 0.
    lab[0] = 116.0 * f[1] - 16.0;
    lab[1] = 500.0 * (f[0] - f[1]);
    lab[2] = 200.0 * (f[1] - f[2]);
}

void XYZToLabScalar(double x, double y, double z, const double* white, double* lab)
{
    const double f[3] = {LabF(x / white[0]), LabF(y / white[1]), LabF(z / white[2])};
    LabOfCompanded(f, lab);
}

#if defined(MV_CIELAB_LANES)
__attribute__((target("avx2"))) void XYZToLabAvx2(double x, double y, double z, const double* white, double* lab)
{
    const __m256d sums =
        MvLabOfYXYZLanes(_mm256_setr_pd(y, x, y, z), _mm256_setr_pd(white[1], white[0], white[1], white[2]));
    // Stored in two parts because lab holds three values: a full store would write the spare lane
    // behind it.
    _mm_storeu_pd(lab, _mm256_castpd256_pd128(sums));
    _mm_store_sd(lab + 2, _mm256_extractf128_pd(sums, 1));
}
#endif

}  // namespace

void XYZToLabValues(double x, double y, double z, const double* white, double* lab)
{
#if defined(MV_CIELAB_LANES)
    // The processor is asked once, on the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        XYZToLabAvx2(x, y, z, white, lab);
        return;
    }
#endif
    XYZToLabScalar(x, y, z, white, lab);
}

MvVector XYZToLab(const MvVector& xyz, const MvVector& white)
{
    CheckThreeChannels(xyz, white);
    const double* v = xyz.GetBuffer();
    double lab[3];
    XYZToLabValues(v[0], v[1], v[2], white.GetBuffer(), lab);
    return MvVector(3, MvColorType::Lab, lab);
}

MvVector LabToXYZ(const MvVector& lab, const MvVector& white)
{
    CheckThreeChannels(lab, white);
    const double* v = lab.GetBuffer();
    const double* w = white.GetBuffer();
    // L = 50 gives fy = 66 / 116 = 0.569. The factors 0.002 and 0.005 below are 1 / 500 and 1 /
    // 200.
    const double fy = (v[0] + 16.0) / 116.0;
    return MvVector(3, MvColorType::XYZ, w[0] * LabFInverse(fy + 0.002 * v[1]), w[1] * LabFInverse(fy),
        w[2] * LabFInverse(fy - 0.005 * v[2]));
}
