#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// An evaluation of a profile's CMYK-to-XYZ lut16 ("mft2") table straight from the file's
// bytes, written apart from the library's tag reader and transforms: the input curves, the
// grid interpolated tetrahedrally in C, M and Y and linearly in K (the library's scheme for
// ink tables), the output curves, the XYZ decoded as u1Fixed15 (0x8000 = 1.0, ICC.1
// lut16Type). No test framework needed.
class MvLut16Reference {
public:
    // Reads the tag of that signature ("A2B0"); Ok() is false when the file has no CMYK
    // lut16 tag to XYZ of that name.
    MvLut16Reference(const std::string& path, const char* signature)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto u16 = [&](size_t at) { return at + 2 <= b.size() ? unsigned(b[at] << 8 | b[at + 1]) : 0u; };
        auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | u16(at + 2); };
        if (b.size() < 132 || std::string(b.begin() + 16, b.begin() + 20) != "CMYK"
            || std::string(b.begin() + 20, b.begin() + 24) != "XYZ ")
            return;
        const size_t tags = u32(128);
        for (size_t t = 0; t < tags && 144 + 12 * t <= b.size(); ++t) {
            const size_t entry = 132 + 12 * t;
            if (std::string(b.begin() + long(entry), b.begin() + long(entry) + 4) != signature)
                continue;
            const size_t at = u32(entry + 4);
            if (at + 52 > b.size() || std::string(b.begin() + long(at), b.begin() + long(at) + 4) != "mft2"
                || b[at + 8] != 4 || b[at + 9] != 3)
                return;
            mGrid = b[at + 10];
            mInEntries = u16(at + 48);
            mOutEntries = u16(at + 50);
            const size_t nodes = size_t(mGrid) * mGrid * mGrid * mGrid;
            const size_t count = 4 * mInEntries + 3 * nodes + 3 * mOutEntries;
            if (mGrid < 2 || mInEntries < 2 || mOutEntries < 2 || at + 52 + 2 * count > b.size())
                return;
            for (size_t k = 0; k < count; ++k)
                mValues.push_back(u16(at + 52 + 2 * k) / 65535.0);
            return;
        }
    }

    bool Ok() const { return !mValues.empty(); }

    // CMYK 0..100 to XYZ with Y = 100 for the PCS white.
    std::array<double, 3> ToXYZ(const std::array<double, 4>& cmyk) const
    {
        const double* inCurves = mValues.data();
        const double* grid = inCurves + 4 * mInEntries;
        const double* outCurves = grid + 3 * size_t(mGrid) * mGrid * mGrid * mGrid;
        int base[4];
        double f[4];
        for (int i = 0; i < 4; ++i) {
            const double u = Curve(inCurves + i * mInEntries, mInEntries, std::clamp(cmyk[size_t(i)] / 100.0, 0.0, 1.0));
            const double p = u * (mGrid - 1);
            base[i] = std::min(int(p), mGrid - 2);
            f[i] = p - base[i];
        }
        // C, M, Y by descending fraction: the tetrahedron's corners walk from (0,0,0) to (1,1,1).
        int order[3] = {0, 1, 2};
        std::sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
        const double w[4] = {1 - f[order[0]], f[order[0]] - f[order[1]], f[order[1]] - f[order[2]], f[order[2]]};
        std::array<double, 3> xyz{};
        for (int o = 0; o < 3; ++o) {
            double v = 0;
            for (int layer = 0; layer < 2; ++layer) {
                const double kWeight = layer ? f[3] : 1 - f[3];
                int corner[4] = {base[0], base[1], base[2], base[3] + layer};
                for (int s = 0; s < 4; ++s) {
                    if (s > 0)
                        ++corner[order[s - 1]];
                    v += kWeight * w[s] * Node(grid, corner, o);
                }
            }
            xyz[size_t(o)] = Curve(outCurves + o * mOutEntries, mOutEntries, v) * 65535.0 / 32768.0 * 100.0;
        }
        return xyz;
    }

private:
    static double Curve(const double* table, int entries, double x)
    {
        const double p = x * (entries - 1);
        const int i = std::min(int(p), entries - 2);
        return table[i] + (p - i) * (table[i + 1] - table[i]);
    }
    double Node(const double* grid, const int* corner, int output) const
    {
        size_t index = 0;
        for (int i = 0; i < 4; ++i)
            index = index * size_t(mGrid) + size_t(corner[i]);
        return grid[3 * index + size_t(output)];
    }

    int mGrid = 0;
    int mInEntries = 0;
    int mOutEntries = 0;
    std::vector<double> mValues;  // input curves, grid nodes, output curves, over 0..1
};

// CIE 1976 L*a*b* of XYZ (Y = 100 for white) against the D50 white of the PCS.
inline std::array<double, 3> MvReferenceLab(const std::array<double, 3>& xyz)
{
    constexpr double white[3] = {96.42, 100.0, 82.49};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double t = xyz[size_t(i)] / white[i];
        f[i] = t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    }
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}
