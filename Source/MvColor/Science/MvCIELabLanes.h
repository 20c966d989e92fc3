#pragma once

// The CIELAB companding of MvMath/MvLightness.h on the lanes of an AVX2 register, for the
// one-colour conversions of MvCIELab.cpp and MvCIETrafo.cpp. Only functions compiled
// for AVX2 may call it; callers check the processor first.

#if defined(__x86_64__)
#include <immintrin.h>

#include "MvMath/MvLightness.h"

#define MV_CIELAB_LANES 1

// Lab of XYZ relative to white, both in the lanes Y, X, Y, Z (Y twice: the lanes then
// line up with the Lab sums): the scalar XYZToLabValues (MvCIELab.cpp) operation for
// operation, LabF and CubeRoot with each branch computed and chosen by a mask, then the
// Lab sums as (fy - 0, fx - fy, fy - fz) x (116, 500, 200) + (-16, -0, -0), which rounds
// as the scalar 116 fy - 16, 500 (fx - fy) and 200 (fy - fz) do. Lanes L, a, b and a
// spare.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256d MvLabOfYXYZLanes(__m256d yxyz, __m256d white)
{
    using namespace MvLightnessKernel;
    const __m256d t = _mm256_div_pd(yxyz, white);
    const __m256d above = _mm256_cmp_pd(t, _mm256_set1_pd(kEpsilon), _CMP_GT_OQ);
    const __m256d linear = _mm256_cmp_pd(t, _mm256_set1_pd(-kEpsilon), _CMP_GE_OQ);
    // The root's argument: t above the linear segment, -t elsewhere (what the mirrored
    // branch takes; lanes on the segment drop their root).
    const __m256d u = _mm256_blendv_pd(_mm256_xor_pd(t, _mm256_set1_pd(-0.0)), t, above);
    const __m256i bits = _mm256_castpd_si256(u);
    const __m256i shifted = _mm256_add_epi64(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(2046));
    const __m256i q = _mm256_srli_epi64(_mm256_mul_epu32(shifted, _mm256_set1_epi64x(43691)), 17);
    const __m256i r = _mm256_sub_epi64(shifted, _mm256_mul_epu32(q, _mm256_set1_epi64x(3)));
    const __m256i fBits = _mm256_or_si256(
        _mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll)), _mm256_set1_epi64x(0x3FF0000000000000ll));
    const __m256d f = _mm256_castsi256_pd(fBits);
    const __m256d m = _mm256_castsi256_pd(_mm256_add_epi64(fBits, _mm256_slli_epi64(r, 52)));
    const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), m);
    const double* c = kCubeRootFit;
    const __m256d f2 = _mm256_mul_pd(f, f);
    const __m256d low = _mm256_add_pd(_mm256_set1_pd(c[0]), _mm256_mul_pd(_mm256_set1_pd(c[1]), f));
    const __m256d high = _mm256_add_pd(
        _mm256_add_pd(_mm256_set1_pd(c[2]), _mm256_mul_pd(_mm256_set1_pd(c[3]), f)), _mm256_mul_pd(f2, _mm256_set1_pd(c[4])));
    const __m256d octave1 = _mm256_castsi256_pd(_mm256_cmpeq_epi64(r, _mm256_set1_epi64x(1)));
    const __m256d octave2 = _mm256_castsi256_pd(_mm256_cmpeq_epi64(r, _mm256_set1_epi64x(2)));
    const __m256d factor = _mm256_blendv_pd(
        _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_set1_pd(kCubeRootOfTwoPower[1]), octave1),
        _mm256_set1_pd(kCubeRootOfTwoPower[2]), octave2);
    const __m256d fit = _mm256_mul_pd(_mm256_add_pd(low, _mm256_mul_pd(f2, high)), factor);
    const __m256d round = _mm256_set1_pd(kRoundTo16);
    const __m256d y0 = _mm256_sub_pd(_mm256_add_pd(fit, round), round);
    const __m256d y3 = _mm256_mul_pd(_mm256_mul_pd(y0, y0), y0);
    const __m256d d = _mm256_mul_pd(_mm256_sub_pd(m, y3), inverse);
    const __m256d ys = _mm256_mul_pd(y0, _mm256_castsi256_pd(_mm256_slli_epi64(q, 52)));
    const __m256d a1 = _mm256_mul_pd(ys, _mm256_set1_pd(1.0 / 3.0));
    const __m256d a2 = _mm256_mul_pd(ys, _mm256_set1_pd(2.0 / 9.0));
    const __m256d a3 = _mm256_mul_pd(ys, _mm256_set1_pd(14.0 / 81.0));
    const __m256d computed = _mm256_add_pd(ys,
        _mm256_add_pd(_mm256_mul_pd(d, a1), _mm256_mul_pd(_mm256_mul_pd(d, d), _mm256_add_pd(a2, _mm256_mul_pd(d, a3)))));
    // Infinite and NaN arguments come back as they are (negative ones only reach lanes on
    // the linear segment, which drop their root).
    const __m256d special =
        _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), u), _mm256_set1_pd(__builtin_inf()), _CMP_NLT_UQ);
    const __m256d root = _mm256_blendv_pd(computed, u, special);
    const __m256d segment = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kSlope), t), _mm256_set1_pd(kOffset));
    const __m256d mirrored = _mm256_sub_pd(_mm256_set1_pd(kMirror), root);
    const __m256d companded = _mm256_blendv_pd(_mm256_blendv_pd(mirrored, segment, linear), root, above);
    // (fy, fx, fy, fz) - (0, fy, fz, fy), the zero from a blend so that fy passes exactly;
    // no lane crosses a half of the register.
    const __m256d subtrahend = _mm256_blend_pd(_mm256_permute_pd(companded, 0x5), _mm256_setzero_pd(), 0x1);
    const __m256d sums = _mm256_add_pd(
        _mm256_mul_pd(_mm256_sub_pd(companded, subtrahend), _mm256_setr_pd(116.0, 500.0, 200.0, 0.0)),
        _mm256_setr_pd(-16.0, -0.0, -0.0, -0.0));
    return sums;
}
#endif
