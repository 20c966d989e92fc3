// Pixel traversals of transforms: a list of three 3 x 3 matrix transforms over a
// 4096 x 4096 RGB image in 8 and 16 bits through the image paths (direction choice, list
// with two intermediate images), one matrix transform alone, and the same chain applied
// pixel by pixel through Apply for comparison. Rates in Mpixel/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "MvMath/MvMatrixTrafo.h"
#include "MvMath/MvTrafoList.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 4096;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// A 3 x 3 matrix transform on code values with direct pixel paths: out = M x in, rounded
// and clamped to the code range. The coefficients are copied out of the matrix when it is
// set, and the channel views are held in registers.
class BenchMatrixTrafo : public MvMatrixTrafo {
public:
    explicit BenchMatrixTrafo(const MvMatrix& m) { SetMatrix(m); }

    // 3 x 3 only.
    void SetMatrix(const MvMatrix& matrix) override
    {
        MvMatrixTrafo::SetMatrix(matrix);
        for (int i = 0; i < 9; ++i)
            mCoefficients[i] = matrix(i / 3, i % 3);
    }
    bool SupportsPixels8() const override { return true; }
    bool SupportsPixels16() const override { return true; }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress*) const override
    {
        Run(count, src, dst, srcStrides, dstStrides, 255.0);
    }
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress*) const override
    {
        Run(count, src, dst, srcStrides, dstStrides, 65535.0);
    }

private:
    template <class T>
    void Run(int count, const T* const* src, T* const* dst, const int* srcStrides, const int* dstStrides,
        double top) const
    {
        const double* m = mCoefficients;
        const T* s0 = src[0];
        const T* s1 = src[1];
        const T* s2 = src[2];
        T* d0 = dst[0];
        T* d1 = dst[1];
        T* d2 = dst[2];
        const int64_t i0 = srcStrides[0], i1 = srcStrides[1], i2 = srcStrides[2];
        const int64_t o0 = dstStrides[0], o1 = dstStrides[1], o2 = dstStrides[2];
        for (int64_t k = 0; k < count; ++k) {
            const double a = s0[k * i0], b = s1[k * i1], c = s2[k * i2];
            d0[k * o0] = Code<T>(m[0] * a + m[1] * b + m[2] * c, top);
            d1[k * o1] = Code<T>(m[3] * a + m[4] * b + m[5] * c, top);
            d2[k * o2] = Code<T>(m[6] * a + m[7] * b + m[8] * c, top);
        }
    }
    template <class T>
    static T Code(double x, double top)
    {
        return T(std::min(std::max(x, 0.0), top) + 0.5);
    }

    double mCoefficients[9] = {};
};

MvMatrix Matrix3(const double (&v)[9])
{
    MvMatrix m(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.GetValueRef(r, c) = v[r * 3 + c];
    return m;
}

// The first of the chain's mixing matrices, also timed alone.
constexpr double kMixA[9] = {0.70, 0.20, 0.10, 0.15, 0.75, 0.10, 0.05, 0.15, 0.80};

// Three mixing matrices whose rows sum to 1, so codes stay mostly in range.
MvTrafoList* MakeChain()
{
    const double b[9] = {1.20, -0.15, -0.05, -0.10, 1.15, -0.05, -0.02, -0.08, 1.10};
    const double c[9] = {0.90, 0.05, 0.05, 0.05, 0.90, 0.05, 0.10, 0.00, 0.90};
    return new MvTrafoList(new BenchMatrixTrafo(Matrix3(kMixA)), new BenchMatrixTrafo(Matrix3(b)),
        new BenchMatrixTrafo(Matrix3(c)), nullptr, nullptr, nullptr, true);
}

// A photo-like RGB image: smooth gradients with a little noise, a flat band at the top.
template <class T>
std::vector<T> MakeImage(double top)
{
    std::vector<T> image(size_t(kPixels) * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            T* p = &image[(size_t(y) * kWidth + size_t(x)) * 3];
            if (y < kHeight / 8) {
                p[0] = p[1] = p[2] = T(top * 0.9);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const double v = (double(x) / kWidth * (c + 1) + double(y) / kHeight) / (c + 2) * 0.95 +
                    double(noise >> 24) / 255.0 * 0.05;
                p[c] = T(v * top);
            }
        }
    return image;
}

void SetRate(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixelsPerIteration) * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

// One image traversal per iteration through the 8- or 16-bit image path, after T.
template <class T>
void RunPixels(benchmark::State& state, const MvTrafo& trafo, double top)
{
    const std::vector<T> src = MakeImage<T>(top);
    std::vector<T> dst(src.size());
    for (auto _ : state) {
        if constexpr (sizeof(T) == 1)
            trafo.ApplyPixels8(kWidth, kHeight, src.data(), dst.data(), 0, 0, nullptr);
        else
            trafo.ApplyPixels16(kWidth, kHeight, src.data(), dst.data(), 0, 0, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, kPixels);
}

template <class T>
void RunChainPixels(benchmark::State& state, double top)
{
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(MakeChain());
    RunPixels<T>(state, *chain, top);
}

template <class T>
void RunMatrixPixels(benchmark::State& state, double top)
{
    MvObjectPtr<BenchMatrixTrafo> trafo;
    trafo.Adopt(new BenchMatrixTrafo(Matrix3(kMixA)));
    RunPixels<T>(state, *trafo, top);
}

void BM_TrafoListPixels8(benchmark::State& state) { RunChainPixels<unsigned char>(state, 255.0); }
BENCHMARK(BM_TrafoListPixels8)->Unit(benchmark::kMillisecond);

void BM_TrafoListPixels16(benchmark::State& state) { RunChainPixels<unsigned short>(state, 65535.0); }
BENCHMARK(BM_TrafoListPixels16)->Unit(benchmark::kMillisecond);

void BM_MatrixTrafoPixels8(benchmark::State& state) { RunMatrixPixels<unsigned char>(state, 255.0); }
BENCHMARK(BM_MatrixTrafoPixels8)->Unit(benchmark::kMillisecond);

void BM_MatrixTrafoPixels16(benchmark::State& state) { RunMatrixPixels<unsigned short>(state, 65535.0); }
BENCHMARK(BM_MatrixTrafoPixels16)->Unit(benchmark::kMillisecond);

// The same chain, pixel by pixel through the vector path.
template <class T>
void RunThroughApply(benchmark::State& state, double top)
{
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(MakeChain());
    const std::vector<T> src = MakeImage<T>(top);
    std::vector<T> dst(src.size());
    MvVector in(3);
    for (auto _ : state) {
        for (int64_t p = 0; p < kPixels; ++p) {
            const T* s = &src[size_t(p) * 3];
            in[0] = s[0];
            in[1] = s[1];
            in[2] = s[2];
            const MvVector out = chain->Apply(in);
            T* d = &dst[size_t(p) * 3];
            for (int c = 0; c < 3; ++c)
                d[c] = T(std::min(std::max(out[c], 0.0), top) + 0.5);
        }
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, kPixels);
}

void BM_TrafoListApply8(benchmark::State& state) { RunThroughApply<unsigned char>(state, 255.0); }
BENCHMARK(BM_TrafoListApply8)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TrafoListApply16(benchmark::State& state) { RunThroughApply<unsigned short>(state, 65535.0); }
BENCHMARK(BM_TrafoListApply16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
