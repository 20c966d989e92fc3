/*
 * Tests a lookup-table link that interpolates pixels between the nodes of a grid, with optional
 * curves before and after. A link with known callback functions fills the tables, and Reference
 * recomputes each expected sample from the same functions in plain integer arithmetic, so table
 * building, kernel choice and pixel arithmetic are checked together. Samples makes the pixels,
 * Apply or RunPixels sends them through a link with guard samples around them, and ExpectMatches
 * compares. Later tests cover rounding, steps and shared buffers, refused set-up, lazily filled
 * tables, threads, the stream block and copies.
 */
#include "MvMath/MvLinkGeneric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvProgress.h"
#include "Mvio/MvBuffer.h"

namespace {

// ---------------------------------------------------------------------------------------
// A link whose callbacks are known functions, and an independent integer model of the
// tables and pixel arithmetic, built from those functions.

uint16_t NodeFunction(int k, const uint16_t* coords, int n)
{
    // The coordinates are mixed in one by one with an xor and a multiplication that wraps modulo
    // 2^32, as in FNV-1a. Neighbouring nodes get unrelated values, so a kernel that reads a wrong
    // node or swaps two weights gives a clearly different sample; a smooth function could hide
    // that. The output number changes the start value, so the outputs differ too.
    uint32_t h = 2166136261u ^ uint32_t(k * 977);
    for (int c = 0; c < n; ++c)
        h = (h ^ coords[c]) * 16777619u;
    return uint16_t(h >> 9);
}

// A square curve, rising for even channels and falling for odd ones: v = 32768 gives 16384 for
// channel 0 and 49151 for channel 1. The largest square, 65535 x 65535, still fits 32 bits.
// Channels 0 and 2 share one curve, which the lazy test uses to get equal fractions.
uint16_t InputFunction(int c, uint32_t v)
{
    const uint32_t square = (v * v) / 65535u;
    return uint16_t(c % 2 ? 65535u - square : square);
}

// Stays inside 16 bits for up to 36 outputs: 65535 gives 49151 + 4096, and output 35 adds 1750, in
// all 54997. The offset per output shows up a kernel that reads the curve of another output.
uint16_t OutputFunction(int k, uint32_t v)
{
    return uint16_t((v * 3u) / 4u + 4096u + uint32_t(k) * 50u);
}

// Overrides the three 16-bit callbacks with the functions above, so that the tables of the link
// and those of Reference come from one source. ComputeNode also counts its calls, which lets the
// lazy tests prove that a node is computed once.
class FunctionLink : public MvLinkGeneric {
public:
    void MapInput16(const uint16_t* in, uint16_t* out) const override
    {
        for (int c = 0; c < GetInputChannels(); ++c)
            out[c] = InputFunction(c, in[c]);
    }
    void ComputeNode(const uint16_t* in, uint16_t* out) const override
    {
        computed.fetch_add(1, std::memory_order_relaxed);
        for (int k = 0; k < GetOutputChannels(); ++k)
            out[k] = NodeFunction(k, in, GetInputChannels());
    }
    void MapOutput16(const uint16_t* in, uint16_t* out) const override
    {
        for (int k = 0; k < GetOutputChannels(); ++k)
            out[k] = OutputFunction(k, in[k]);
    }
    // Mutable because ComputeNode is const, atomic because several threads may fill nodes of one
    // lazy link. Relaxed order is enough: only the total matters, and the threaded test reads it
    // after the joins.
    mutable std::atomic<int> computed{0};
};

// The same link with the base class's output mapping: identity output curves.
class DefaultOutputs : public FunctionLink {
public:
    void MapOutput16(const uint16_t* in, uint16_t* out) const override { MvLinkGeneric::MapOutput16(in, out); }
};

// The ways a kernel can calculate. The K kinds treat the fourth input linearly between two layers
// and the others by the simplex; Div and Shift give the same numbers in Reference and differ only
// in the name reported.
enum class Kind { Div, Shift, DivK, ShiftK, TetraK4 };

// Indexed by the enumerator, so the names must keep the order of Kind.
const char* KindName(Kind kind)
{
    static const char* names[] = {"division", "shift", "division K", "shift K", "tetra K4"};
    return names[int(kind)];
}

// One link set-up: n inputs, m outputs, g grid points per input, and whether the curves before and
// after the table are used.
struct Model {
    int n, m, g;
    bool useIn, useOut;
};

// Rebuilds the curves and node values from the callback functions and works out single pixels
// slowly and directly. It reads nothing from the link under test, so an error in the link's tables
// cannot cancel out in the comparison.
class Reference {
public:
    explicit Reference(const Model& model) : mM(model)
    {
        // The 16-bit value that entry i of a 4096-entry curve stands for, rounded down: 0 gives 0,
        // 1000 gives 16003, 4095 gives 65535.
        const auto ramp = [](int i) { return uint32_t(i) * 65535u / 4095u; };
        for (int c = 0; c < mM.n; ++c) {
            mIn16.emplace_back(4096);
            mIn8.emplace_back(256);
            for (int i = 0; i < 4096; ++i)
                mIn16[c][i] = mM.useIn ? InputFunction(c, ramp(i)) : uint16_t(ramp(i));
            // A byte s stands for s x 257, which takes 255 to exactly 65535. The 8-bit input table
            // is filled from the function in any case, since Pixel reads it only when input curves
            // are in use.
            for (int s = 0; s < 256; ++s)
                mIn8[c][s] = InputFunction(c, uint32_t(s) * 257u);
        }
        for (int k = 0; k < mM.m; ++k) {
            mOut16.emplace_back(4096);
            mOut8.emplace_back(4096);
            for (int i = 0; i < 4096; ++i) {
                mOut16[k][i] = mM.useOut ? OutputFunction(k, ramp(i)) : uint16_t(ramp(i));
                // The 8-bit output curve is indexed by the 16-bit result like the other one; only
                // its entries are bytes.
                mOut8[k][i] = Round8(OutputFunction(k, ramp(i)));
            }
        }
    }

    // The nearest 8-bit value of a 16-bit one.
    static uint8_t Round8(uint32_t v) { return uint8_t((v * 255u + 32767u) / 65535u); }

    // Distance in node numbers between neighbours along input c. The last input varies fastest:
    // with three inputs and 17 points the steps are 289, 17 and 1.
    int64_t Power(int c) const
    {
        int64_t p = 1;
        for (int i = c + 1; i < mM.n; ++i)
            p *= mM.g;
        return p;
    }

    // The 16-bit input value at grid position i, rounded to nearest: for 17 points position 1
    // gives (65535 + 8) / 16 = 4096, and position 16 gives 65535.
    uint16_t Coordinate(int64_t i) const
    {
        return uint16_t((i * 65535 + (mM.g - 1) / 2) / (mM.g - 1));
    }

    uint16_t Node(int64_t node, int k) const
    {
        // The node number is read as digits to the base g, the first input being the highest
        // digit: node 307 of a 17-point grid with three inputs is 1, 1, 1.
        std::vector<uint16_t> coords(mM.n);
        for (int c = 0; c < mM.n; ++c)
            coords[c] = Coordinate((node / Power(c)) % mM.g);
        return NodeFunction(k, coords.data(), mM.n);
    }

    // Output samples of one pixel by the arithmetic of the kernel kind: the input v lies
    // v x (g - 1) / 65535 cells along its axis, taken in 16.16 fixed point and rounded,
    // weights are in 1/65536 of a cell, results are rounded. The nodes walked go to read.
    std::vector<uint32_t> Pixel(Kind kind, bool in8, bool out8, const std::vector<uint32_t>& s,
        std::set<int64_t>* read = nullptr) const
    {
        const bool linearK = kind == Kind::DivK || kind == Kind::ShiftK || kind == Kind::TetraK4;
        const uint32_t unit = 65536u;
        const uint32_t cells = uint32_t(mM.g - 1);
        std::vector<uint32_t> frac(mM.n);
        int64_t base = 0;
        for (int c = 0; c < mM.n; ++c) {
            // Both depths are brought to 16 bits first. A 16-bit sample finds its curve entry by
            // its upper 12 bits, a byte is the entry number itself; without curves a byte is
            // widened by 257.
            const uint32_t v = in8 ? (mM.useIn ? mIn8[c][s[c]] : s[c] * 257u) : (mM.useIn ? mIn16[c][s[c] >> 4] : s[c]);
            // Scaling by 65536 / 65535 puts the largest input exactly on the last node: with 16
            // cells, 65535 lands at 16 x 65536. An input of 4096 lands at 65537, one step past
            // node 1.
            const uint32_t position = uint32_t(std::llround(double(v) * cells * 65536.0 / 65535.0));
            // The largest input would start a cell beyond the grid. It is held in the last cell
            // with a fraction of 65536, a full cell, so that node reads stay inside the table.
            const uint32_t index = std::min(position / unit, cells - 1);
            frac[c] = position - index * unit;
            base += int64_t(index) * Power(c);
        }
        std::vector<int> order;
        for (int c = 0; c < mM.n; ++c)
            if (!(linearK && c == 3))
                order.push_back(c);
        // Largest fraction first; a stable sort leaves equal fractions in channel order. The tie
        // does not change the sample, because the node between two equal fractions has weight 0,
        // but it decides which node is visited and so filled in a lazy table.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return frac[a] > frac[b]; });
        std::vector<uint32_t> w(order.size() + 1);
        // The weights are the gaps between the sorted fractions and add up to 65536. Fractions
        // 49152, 32768 and 16384 give four weights of 16384 each.
        w[0] = unit - frac[order[0]];
        for (size_t j = 1; j < order.size(); ++j)
            w[j] = frac[order[j - 1]] - frac[order[j]];
        w.back() = frac[order.back()];
        // The simplex in one layer, or from four inputs in both layers of input 3's cell
        // and then linear between the two rounded results.
        const auto layer = [&](int64_t start) {
            // From the start node the walk takes one step along each input in sorted order, so n
            // inputs visit n + 1 corners of the cell and not all 2^n.
            std::vector<uint32_t> acc(mM.m, 0);
            int64_t node = start;
            for (size_t j = 0; j < w.size(); ++j) {
                if (j > 0)
                    node += Power(order[j - 1]);
                // Noted even when the weight is 0, since a lazy kernel fills the nodes it walks
                // and not only those that contribute.
                if (read)
                    read->insert(node);
                for (int k = 0; k < mM.m; ++k)
                    acc[k] += w[j] * Node(node, k);
            }
            // The sum fits 32 bits even with the rounding half: the weights add up to 65536 and a
            // node is at most 65535, so the largest value is 65536 x 65535 + 32768, below 2^32.
            for (auto& a : acc)
                a = (a + unit / 2) / unit;
            return acc;
        };
        std::vector<uint32_t> r = layer(base);
        const uint32_t fK = linearK ? frac[3] : 0;
        // With a fraction of 0 the upper layer adds nothing, and the sample is the same with or
        // without it. The distinction matters for the nodes recorded: the general K kernels stop
        // after one layer, while the written-out one walks both.
        if (fK != 0 || kind == Kind::TetraK4) {
            const std::vector<uint32_t> upper = layer(base + Power(3));
            for (int k = 0; k < mM.m; ++k)
                r[k] = (r[k] * (unit - fK) + upper[k] * fK + unit / 2) / unit;
        }
        std::vector<uint32_t> out(mM.m);
        // The result picks a curve entry by its upper 12 bits. Without output curves it is passed
        // on as it is, or rounded to a byte.
        for (int k = 0; k < mM.m; ++k)
            out[k] = out8 ? (mM.useOut ? mOut8[k][r[k] >> 4] : Round8(r[k])) : (mM.useOut ? mOut16[k][r[k] >> 4] : r[k]);
        return out;
    }

private:
    Model mM;
    std::vector<std::vector<uint16_t>> mIn16, mIn8, mOut16;
    std::vector<std::vector<uint8_t>> mOut8;
};

// Init has to come first, since FillTables refuses a link that has no tables. With the lazy flag
// the nodes stay uncomputed until a pixel needs them.
void MakeLink(FunctionLink& link, const Model& model, int flags = 0)
{
    link.Init(model.n, model.m, model.g, flags);
    link.FillTables(model.useIn, model.useOut, nullptr);
}

// Pixel samples: random ones, and the ends and node positions of every channel.
std::vector<std::vector<uint32_t>> Samples(int n, bool in8, int count, unsigned seed, int g)
{
    // The generator is seeded by the caller, so equal arguments give equal pixels; several tests
    // call this twice and rely on it.
    std::mt19937 rng(seed);
    const uint32_t top = in8 ? 255 : 65535;
    std::vector<std::vector<uint32_t>> pixels;
    for (uint32_t v : {0u, top, top / 2, top - 1})
        pixels.push_back(std::vector<uint32_t>(n, v));
    for (int i = 0; i < g; ++i) {
        // A pixel on a node must return the node's own value or one very close to it. At 8 bits
        // the high byte is taken, so 4096 becomes byte 16.
        const uint32_t node = uint32_t((i * 65535 + (g - 1) / 2) / (g - 1));
        pixels.push_back(std::vector<uint32_t>(n, in8 ? node >> 8 : node));
    }
    for (int i = 0; i < count; ++i) {
        std::vector<uint32_t> p(n);
        for (auto& v : p)
            v = rng() % (top + 1);
        if (i % 7 == 0 && n > 1)
            p[1] = p[0];  // equal fractions
        pixels.push_back(p);
    }
    return pixels;
}

// The public pixel calls, by input and output depth: 16 to 16, 8 to 8 and 8 to 16 bits.
enum class Op { Planes16, Planes8, Planes8To16 };

// Runs the pixels as one interleaved run with extra samples per pixel on both sides
// (which must stay untouched; one unless told) through op, or through a kernel given as fn.
template <class InT, class OutT, class Fn>
std::vector<std::vector<uint32_t>> RunPixels(
    int n, int m, const std::vector<std::vector<uint32_t>>& pixels, Fn fn, int extra = 1)
{
    const int count = int(pixels.size());
    const int inStride = n + extra, outStride = m + extra;
    // The two fill patterns differ, so a guard sample copied from the source is noticed as well as
    // one overwritten by a result.
    std::vector<InT> src(size_t(count) * inStride, InT(0x5A));
    std::vector<OutT> dst(size_t(count) * outStride, OutT(0xA5));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < n; ++c)
            src[size_t(i) * inStride + c] = InT(pixels[i][c]);
    std::vector<const InT*> inPtrs(n);
    std::vector<OutT*> outPtrs(m);
    // Steps count samples, not bytes. Every channel pointer starts at its own sample of the first
    // pixel and moves on by the whole pixel including the extra samples; extra = 0 packs the
    // pixels tight.
    std::vector<int> inSteps(n, inStride), outSteps(m, outStride);
    for (int c = 0; c < n; ++c)
        inPtrs[c] = src.data() + c;
    for (int k = 0; k < m; ++k)
        outPtrs[k] = dst.data() + k;
    // The callable gets the same five arguments as the link's own pixel calls, so that a public
    // call or a single kernel can be tested with one set-up.
    fn(count, inPtrs.data(), outPtrs.data(), inSteps.data(), outSteps.data());
    std::vector<std::vector<uint32_t>> out(count, std::vector<uint32_t>(m));
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < m; ++k)
            out[i][k] = dst[size_t(i) * outStride + k];
        for (int e = 0; e < extra; ++e)
            EXPECT_EQ(dst[size_t(i) * outStride + m + e], OutT(0xA5)) << "extra sample of pixel " << i;
    }
    return out;
}

// Sends the pixels through a public call of the link, which picks the kernel itself. Samples come
// back widened to 32 bits, one vector per pixel, whatever the depth.
std::vector<std::vector<uint32_t>> Apply(
    const MvLinkGeneric& link, Op op, const std::vector<std::vector<uint32_t>>& pixels, int extra = 1)
{
    const int n = link.GetInputChannels(), m = link.GetOutputChannels();
    switch (op) {
    case Op::Planes16:
        return RunPixels<uint16_t, uint16_t>(n, m, pixels, [&](int count, auto in, auto out, auto is, auto os) {
            link.ApplyPlanes16(count, in, out, is, os, nullptr);
        }, extra);
    case Op::Planes8:
        return RunPixels<uint8_t, uint8_t>(n, m, pixels, [&](int count, auto in, auto out, auto is, auto os) {
            link.ApplyPlanes8(count, in, out, is, os, nullptr);
        }, extra);
    default:
        return RunPixels<uint8_t, uint16_t>(n, m, pixels, [&](int count, auto in, auto out, auto is, auto os) {
            link.ApplyPlanes8To16(count, in, out, is, os, nullptr);
        }, extra);
    }
}

// The kernel the dispatch table names for the link and operation.
Kind ExpectedKind(const Model& model, Op op)
{
    // Shifts can replace divisions when the number of cells is a power of two: 1, 2, 4 and so on
    // up to 16384 cells, that is 2, 3, 5, 9, 17 or 33 points and upwards. Grids of 4, 7 or 10
    // points do not qualify.
    bool power = model.g == 2;
    for (int k = 1; k <= 14; ++k)
        power |= (1 << k) + 1 == model.g;
    // Written-out kernels exist for three and four inputs with at most eight outputs, and they
    // serve all three operations.
    const bool written = power && (model.n == 3 || model.n == 4) && model.m <= 8;
    if (written)
        return model.n == 3 ? Kind::Shift : Kind::TetraK4;
    // The general shift kernels have no 8 to 16 bit form, so that operation goes to the division
    // kernels even on a power grid: 3 inputs, 9 outputs and 17 points give Shift for 16 bits but
    // Div for 8 to 16.
    if (power && op != Op::Planes8To16)
        return model.n <= 3 ? Kind::Shift : Kind::ShiftK;
    return model.n <= 3 ? Kind::Div : Kind::DivK;
}

void ExpectMatches(const Reference& ref, Kind kind, bool in8, bool out8, const std::vector<std::vector<uint32_t>>& pixels,
    const std::vector<std::vector<uint32_t>>& got)
{
    // Stops after five differing pixels, since one wrong table would otherwise fill the log with
    // hundreds of messages. Whole pixels are compared, while the message prints output 0 only.
    int failures = 0;
    for (size_t i = 0; i < pixels.size() && failures < 5; ++i) {
        const std::vector<uint32_t> want = ref.Pixel(kind, in8, out8, pixels[i]);
        if (want != got[i]) {
            ++failures;
            ADD_FAILURE() << KindName(kind) << " pixel " << i << " output 0: got " << got[i][0] << ", want " << want[0];
        }
    }
}

// Turns an expected MvError into a number that can be compared, with 0 for a call that returns
// normally. Other exceptions pass through and fail the test.
int ErrorCode(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const MvError& e) {
        return e.GetCode();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------

TEST(MvLinkGeneric, PixelOperationsMatchTheReferenceForEveryKernelChoice)
{
    // The mix crosses the limits of the kernel choice: one to sixteen inputs, eight outputs
    // against nine, power grids against grids of 4, 7 and 10 points, and the four settings of the
    // curves.
    const Model models[] = {
        {1, 1, 2, false, false}, {1, 3, 17, true, true}, {1, 2, 10, false, true}, {2, 3, 33, true, false},
        {2, 2, 4, false, false}, {3, 4, 17, false, false}, {3, 4, 17, true, true}, {3, 8, 9, true, false},
        {3, 3, 2, false, true}, {3, 9, 17, true, true}, {3, 4, 10, true, true}, {3, 1, 33, false, false},
        {4, 4, 17, false, false}, {4, 3, 17, true, true}, {4, 8, 2, true, false}, {4, 9, 9, false, true},
        {4, 4, 10, true, true}, {4, 36, 5, false, false}, {5, 4, 9, true, true}, {5, 6, 7, false, false},
        {6, 2, 3, true, false}, {8, 3, 3, false, true}, {16, 3, 2, true, true}, {16, 1, 2, false, false},
    };
    for (const Model& model : models) {
        FunctionLink link;
        MakeLink(link, model);
        const Reference ref(model);
        for (Op op : {Op::Planes16, Op::Planes8, Op::Planes8To16}) {
            SCOPED_TRACE(::testing::Message() << model.n << " in, " << model.m << " out, grid " << model.g
                                              << ", curves " << model.useIn << model.useOut << ", op " << int(op));
            const bool in8 = op != Op::Planes16;
            const auto pixels = Samples(model.n, in8, 300, unsigned(model.n * 100 + model.m + model.g), model.g);
            ExpectMatches(ref, ExpectedKind(model, op), in8, op == Op::Planes8, pixels, Apply(link, op, pixels));
        }
    }
}

// Every kernel called directly, on the links it serves, against its arithmetic.
TEST(MvLinkGeneric, EachKernelMatchesItsArithmetic)
{
    struct Case {
        const char* name;
        Kind kind;
        int depthIn, depthOut;  // 8 or 16
        Model model;
    };
    // The name picks the method to call and the kind picks the arithmetic it is held to.
    // InterpSimplex4 is checked as Shift and not as a K kind: it takes all four inputs through the
    // simplex, while InterpTetraK4 takes the fourth one linearly.
    const Case cases[] = {
        {"InterpSimplex8", Kind::Div, 8, 8, {3, 4, 10, true, true}},
        {"InterpSimplex16", Kind::Div, 16, 16, {3, 4, 17, true, true}},
        {"InterpSimplex8To16", Kind::Div, 8, 16, {2, 5, 33, true, false}},
        {"InterpSimplexShift16", Kind::Shift, 16, 16, {3, 4, 17, true, true}},
        {"InterpSimplexShift8", Kind::Shift, 8, 8, {2, 3, 2, false, true}},
        {"InterpSimplexK8", Kind::DivK, 8, 8, {4, 4, 10, true, true}},
        {"InterpSimplexK16", Kind::DivK, 16, 16, {5, 3, 17, true, false}},
        {"InterpSimplexK8To16", Kind::DivK, 8, 16, {4, 4, 9, false, true}},
        {"InterpSimplexKShift16", Kind::ShiftK, 16, 16, {4, 4, 17, true, true}},
        {"InterpSimplexKShift8", Kind::ShiftK, 8, 8, {6, 2, 3, true, true}},
        {"InterpTetra3", Kind::Shift, 16, 16, {3, 6, 33, true, true}},
        {"InterpTetra3", Kind::Shift, 8, 8, {3, 4, 17, true, true}},
        {"InterpTetra3", Kind::Shift, 8, 16, {3, 8, 9, false, true}},
        {"InterpTetra3", Kind::Shift, 16, 8, {3, 1, 2, true, false}},
        {"InterpSimplex4", Kind::Shift, 16, 16, {4, 4, 17, true, true}},
        {"InterpSimplex4", Kind::Shift, 8, 8, {4, 3, 9, false, true}},
        {"InterpSimplex4", Kind::Shift, 8, 16, {4, 8, 2, true, false}},
        {"InterpTetraK4", Kind::TetraK4, 16, 16, {4, 4, 17, true, true}},
        {"InterpTetraK4", Kind::TetraK4, 8, 8, {4, 5, 33, true, true}},
        {"InterpTetraK4", Kind::TetraK4, 8, 16, {4, 2, 2, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.depthIn << "/" << c.depthOut);
        FunctionLink link;
        MakeLink(link, c.model);
        const Reference ref(c.model);
        const bool in8 = c.depthIn == 8, out8 = c.depthOut == 8;
        const auto pixels = Samples(c.model.n, in8, 400, 7, c.model.g);
        const std::string name = c.name;
        // The arguments carry only their types. The kernels with fixed sample types accept just
        // one pair of pointer types, so the compile-time branches below drop the calls that do not
        // fit; the kernels taking void pointers learn the depths at run time and are tried first.
        const auto call = [&](auto tagIn, auto tagOut) {
            using InT = decltype(tagIn);
            using OutT = decltype(tagOut);
            return RunPixels<InT, OutT>(c.model.n, c.model.m, pixels, [&](int count, auto in, auto out, auto is, auto os) {
                const auto* vin = reinterpret_cast<const void* const*>(in);
                auto* vout = reinterpret_cast<void* const*>(out);
                if (name == "InterpTetra3")
                    link.InterpTetra3(count, vin, vout, is, os, c.depthIn, c.depthOut, nullptr);
                else if (name == "InterpSimplex4")
                    link.InterpSimplex4(count, vin, vout, is, os, c.depthIn, c.depthOut, nullptr);
                else if (name == "InterpTetraK4")
                    link.InterpTetraK4(count, vin, vout, is, os, c.depthIn, c.depthOut, nullptr);
                else if constexpr (sizeof(InT) == 1 && sizeof(OutT) == 1) {
                    // The last branch of each group takes any name not tested before it, so a new
                    // case name needs its own branch here or it would run the K kernel.
                    if (name == "InterpSimplex8")
                        link.InterpSimplex8(count, in, out, is, os, nullptr);
                    else if (name == "InterpSimplexShift8")
                        link.InterpSimplexShift8(count, in, out, is, os, nullptr);
                    else if (name == "InterpSimplexK8")
                        link.InterpSimplexK8(count, in, out, is, os, nullptr);
                    else
                        link.InterpSimplexKShift8(count, in, out, is, os, nullptr);
                } else if constexpr (sizeof(InT) == 1) {
                    if (name == "InterpSimplex8To16")
                        link.InterpSimplex8To16(count, in, out, is, os, nullptr);
                    else
                        link.InterpSimplexK8To16(count, in, out, is, os, nullptr);
                } else if constexpr (sizeof(OutT) == 2) {
                    if (name == "InterpSimplex16")
                        link.InterpSimplex16(count, in, out, is, os, nullptr);
                    else if (name == "InterpSimplexShift16")
                        link.InterpSimplexShift16(count, in, out, is, os, nullptr);
                    else if (name == "InterpSimplexK16")
                        link.InterpSimplexK16(count, in, out, is, os, nullptr);
                    else
                        link.InterpSimplexKShift16(count, in, out, is, os, nullptr);
                }
            });
        };
        std::vector<std::vector<uint32_t>> got;
        // The depths of the case choose the sample types. Of the named kernels only InterpTetra3
        // appears with 16-bit input and 8-bit output.
        if (in8 && out8)
            got = call(uint8_t(), uint8_t());
        else if (in8)
            got = call(uint8_t(), uint16_t());
        else if (out8)
            got = call(uint16_t(), uint8_t());
        else
            got = call(uint16_t(), uint16_t());
        ExpectMatches(ref, c.kind, in8, out8, pixels, got);
    }
}

TEST(MvLinkGeneric, WrittenOutTetrahedralKernelEqualsTheSimplexShiftKernel)
{
    const Model model{3, 4, 17, true, true};
    FunctionLink link;
    MakeLink(link, model);
    const auto pixels = Samples(3, false, 2000, 11, 17);
    // With 17 points and four outputs the public call picks the written-out kernel, while the
    // general one is called by name below. Both must agree bit for bit, so that the choice of
    // kernel can never be seen in an image.
    const auto tetra = Apply(link, Op::Planes16, pixels);
    const auto simplex = RunPixels<uint16_t, uint16_t>(3, 4, pixels, [&](int count, auto in, auto out, auto is, auto os) {
        link.InterpSimplexShift16(count, in, out, is, os, nullptr);
    });
    EXPECT_EQ(tetra, simplex);
}

// The ends of every grid are its first and last nodes, in every kernel: a grid of 2 with
// the identity nodes gives its input at the ends and within one code between them, and
// every byte back at 8 bits.
TEST(MvLinkGeneric, GridEndsAreTheEndNodes)
{
    MvLinkGeneric two;
    two.Init(1, 1, 2, 0);
    two.FillTables(false, false, nullptr);  // default nodes: 0 and 65535
    uint16_t out = 0;
    for (uint16_t v : {uint16_t(65535), uint16_t(32768), uint16_t(12345), uint16_t(1), uint16_t(0)}) {
        two.ApplyOne16(&v, &out);
        // At the ends the fraction is 0 or a full cell and the node comes back exactly. Between
        // them the position and the result are both rounded, which may cost one code.
        EXPECT_NEAR(out, v, v == 0 || v == 65535 ? 0 : 1) << v;
    }
    EXPECT_EQ(Apply(two, Op::Planes8To16, {{255}, {0}}), (std::vector<std::vector<uint32_t>>{{65535}, {0}}));
    // The byte is widened by 257, interpolated to within one code and rounded back to the nearest
    // multiple of 257, so an error of one code cannot reach the next byte.
    for (uint32_t byte = 0; byte < 256; ++byte)
        ASSERT_EQ(Apply(two, Op::Planes8, {{byte}})[0][0], byte);

    const uint16_t top = 65535;
    // Two grids that need the division and two that allow shifts, since both have to place the top
    // input on the last node.
    for (int points : {4, 10, 17, 33}) {
        SCOPED_TRACE(points);
        FunctionLink link;
        MakeLink(link, {1, 1, points, false, false});
        uint16_t first = 0, last = 0;
        link.GetNodeValues(0, &first);
        link.GetNodeValues(points - 1, &last);
        link.ApplyOne16(&top, &out);
        EXPECT_EQ(out, last);
        EXPECT_EQ(Apply(link, Op::Planes8To16, {{255}, {0}}), (std::vector<std::vector<uint32_t>>{{last}, {first}}));
        EXPECT_EQ(Apply(link, Op::Planes8, {{255}})[0][0], (last * 255u + 32767u) / 65535u);
    }
}

TEST(MvLinkGeneric, FourthChannelShareIsTheSameInEveryKernel)
{
    // Grid 17, the fourth input halfway between its first two nodes: half of each layer,
    // in the written-out kernel (up to eight outputs) and the generic one alike.
    for (int outputs : {4, 9}) {
        // Four outputs take the written-out kernel and nine the general K kernel.
        FunctionLink link;
        MakeLink(link, {4, outputs, 17, false, false});
        // Node 1 lies at 4096, so halfway is (4096 + 1) / 2 = 2048.
        const uint16_t halfway = uint16_t((MvLinkGeneric::NodeCoordinate(1, 17) + 1) / 2);
        const auto got = Apply(link, Op::Planes16, {{0, 0, 0, halfway}})[0];
        std::vector<uint16_t> lower(outputs), upper(outputs);
        // The fourth input is the last one and varies fastest, so nodes 0 and 1 are its first two
        // grid points with the other inputs at 0.
        link.GetNodeValues(0, lower.data());
        link.GetNodeValues(1, upper.data());
        // The fraction in 1/65536 of the cell: halfway x 16 x 65536 / 65535, rounded.
        const uint32_t share = uint32_t(std::llround(halfway * 16.0 * 65536.0 / 65535.0));
        for (int k = 0; k < outputs; ++k) {
            const uint32_t acc = (65536u - share) * lower[k] + share * upper[k];
            EXPECT_EQ(got[k], (acc + 32768u) >> 16) << outputs << " outputs, channel " << k;
        }
    }
}

// Output curves from the default callbacks hold every entry at its own place; the kernels
// compute such entries instead of reading them, and must give the table's entry at the
// result without curves, for every output count and both sample depths, eager and lazy
// (whose kernel fills the nodes it meets).
TEST(MvLinkGeneric, IdentityOutputCurvesGiveTheirEntries)
{
    const Model models[] = {{3, 4, 17, true, true}, {3, 3, 33, false, true}, {3, 8, 5, true, true},
        {4, 4, 17, true, true}, {4, 6, 9, false, true}, {4, 1, 2, true, true}};
    for (const Model& model : models) {
        for (int flags : {0, MvLinkGeneric::kLazy}) {
            // Both links have the same nodes and input curves. The plain one shows the 16-bit
            // result before any output curve, which tells the entry the curved one has to return.
            DefaultOutputs curved, plain;
            curved.Init(model.n, model.m, model.g, flags);
            curved.FillTables(model.useIn, true, nullptr);
            plain.Init(model.n, model.m, model.g, 0);
            plain.FillTables(model.useIn, false, nullptr);
            const uint16_t* out16 = curved.GetOutputCurves16();
            const uint8_t* out8 = curved.GetOutputCurves8();
            for (Op op : {Op::Planes16, Op::Planes8, Op::Planes8To16}) {
                SCOPED_TRACE(::testing::Message() << model.n << " in, " << model.m << " out, grid " << model.g
                                                  << ", op " << int(op) << ", flags " << flags);
                const bool in8 = op != Op::Planes16;
                const auto pixels = Samples(model.n, in8, 300, unsigned(model.m * 31 + model.g), model.g);
                // The entry is picked by the 16-bit result also when the output is a byte, so the
                // plain link runs 8 to 16 bits for both 8-bit operations.
                const auto results = Apply(plain, in8 ? Op::Planes8To16 : Op::Planes16, pixels);
                const auto got = Apply(curved, op, pixels);
                for (size_t i = 0; i < pixels.size(); ++i)
                    for (int k = 0; k < model.m; ++k) {
                        // The curves of the outputs lie one after another, so output k starts k
                        // curve lengths into the table.
                        const size_t entry = size_t(k) * MvLinkGeneric::kCurveLength + (results[i][k] >> 4);
                        ASSERT_EQ(
                            got[i][k], op == Op::Planes8 ? uint32_t(out8[entry]) : uint32_t(out16[entry]))
                            << "pixel " << i << ", output " << k;
                    }
            }
        }
    }
}

// Interleaved runs of three outputs (CMYK, RGB or Lab to RGB) take their own vector
// kernels: against the reference lookup on every layout they serve, pixels packed tight or
// with a spare sample after each, with and without input curves, with output curves, none
// or identity ones.
TEST(MvLinkGeneric, ThreeOutputRunsMatchTheReferenceOnEveryLayout)
{
    enum class Outputs { None, Curves, Identity };
    for (int n : {3, 4})
        for (bool useIn : {false, true})
            for (Outputs outputs : {Outputs::None, Outputs::Curves, Outputs::Identity}) {
                const int g = n == 3 ? 33 : 17;
                // For identity curves the model has no output curves: Reference then returns the
                // bare 16-bit result, from which the test looks up the entry itself.
                const Model model{n, 3, g, useIn, outputs == Outputs::Curves};
                const Reference ref(model);
                DefaultOutputs identity;
                FunctionLink function;
                // Only the link chosen here is set up; the other stays empty. The reference is to
                // the base class, and the virtual callbacks make the difference between the two
                // kinds of output curve.
                FunctionLink& link = outputs == Outputs::Identity ? identity : function;
                link.Init(n, 3, g, 0);
                link.FillTables(useIn, outputs != Outputs::None, nullptr);
                for (Op op : {Op::Planes16, Op::Planes8, Op::Planes8To16})
                    for (int extra : {0, 1}) {
                        SCOPED_TRACE(::testing::Message() << n << " in, input curves " << useIn << ", outputs "
                                                          << int(outputs) << ", op " << int(op) << ", extra " << extra);
                        const bool in8 = op != Op::Planes16, out8 = op == Op::Planes8;
                        const auto pixels = Samples(n, in8, 300, unsigned(n * 7 + g), g);
                        const auto got = Apply(link, op, pixels, extra);
                        const Kind kind = ExpectedKind(model, op);
                        if (outputs != Outputs::Identity) {
                            ExpectMatches(ref, kind, in8, out8, pixels, got);
                            continue;
                        }
                        // Identity curves give their entries at the 16-bit results.
                        const uint16_t* out16 = link.GetOutputCurves16();
                        const uint8_t* out8Curve = link.GetOutputCurves8();
                        int failures = 0;
                        for (size_t i = 0; i < pixels.size() && failures < 5; ++i) {
                            // Asked for 16 bits even when the operation gives bytes, because the
                            // 16-bit result is what selects the curve entry.
                            const std::vector<uint32_t> r = ref.Pixel(kind, in8, false, pixels[i]);
                            for (int k = 0; k < 3; ++k) {
                                const size_t entry = size_t(k) * MvLinkGeneric::kCurveLength + (r[k] >> 4);
                                const uint32_t want = out8 ? out8Curve[entry] : out16[entry];
                                // The increment is never 0, so the condition both counts the
                                // failure and lets the message through.
                                if (got[i][k] != want && ++failures)
                                    ADD_FAILURE() << "pixel " << i << ", output " << k << ": got " << got[i][k]
                                                  << ", want " << want;
                            }
                        }
                    }
            }
}

TEST(MvLinkGeneric, EightBitOutputsAreRoundedToTheNearestCode)
{
    // Without output curves every 16-bit result becomes its nearest byte (x 255 / 65535):
    // node values just below and above the half of a byte step.
    MvLinkGeneric link;
    link.Init(1, 1, 2, 0);
    link.FillTables(false, false, nullptr);
    // One byte step is 257 codes, so the changeover lies between 128 and 129: 128 x 255 / 65535 =
    // 0.498 rounds to 0 and 129 gives 0.502 and rounds to 1. At the top it lies between 65406 and
    // 65407.
    struct Case {
        uint16_t node;
        uint32_t byte;
    } cases[] = {{0, 0}, {128, 0}, {129, 1}, {385, 1}, {386, 2}, {65280, 254}, {65406, 254}, {65407, 255},
        {65535, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // The input byte 255 lies exactly on node 1, so the result is the value just set, with no
        // interpolation in between.
        link.SetNodeValues(1, &c.node);
        EXPECT_EQ(Apply(link, Op::Planes8, {{255}})[0][0], c.byte);
    }
    // The default 8-bit output curve is rounded the same way.
    EXPECT_EQ(link.GetOutputCurves8()[2048], 128);  // 32775 x 255 / 65535 = 127.53
}

// Random tables through every 16-bit and 8-bit path against a floating-point simplex
// interpolation of the same nodes at the same input: the kernels place each input in
// 1/65536 of a cell, rounded, and round their results, which keeps them within a code and
// a quarter of it even on tables whose neighbouring nodes differ by the whole range. The
// 8-bit outputs are the 16-bit results rounded to the nearest byte.
TEST(MvLinkGeneric, KernelsAgreeWithTheExactInterpolationOfTheirTable)
{
    const Model models[] = {{1, 2, 17, false, false}, {3, 4, 17, false, false}, {3, 3, 33, false, false},
        {3, 4, 10, false, false}, {3, 9, 9, false, false}, {4, 4, 17, false, false}, {4, 3, 10, false, false},
        {4, 9, 9, false, false}, {2, 2, 5, false, false}};
    std::mt19937 rng(99);
    for (const Model& model : models) {
        SCOPED_TRACE(::testing::Message() << model.n << " in, " << model.m << " out, grid " << model.g);
        MvLinkGeneric link;
        link.Init(model.n, model.m, model.g, 0);
        // Builds curves and nodes from the default callbacks; the nodes are then overwritten as a
        // whole with random values, which the test also keeps for its own calculation.
        link.FillTables(false, false, nullptr);
        std::vector<uint16_t> nodes(size_t(link.GetNodeCount()) * model.m);
        for (auto& v : nodes)
            v = uint16_t(rng());
        link.SetNodeValuesRange(0, link.GetNodeCount(), nodes.data());
        const auto node = [&](int64_t i, int k) { return double(nodes[size_t(i) * model.m + k]); };
        const auto stride = [&](int c) {
            int64_t p = 1;
            for (int i = c + 1; i < model.n; ++i)
                p *= model.g;
            return p;
        };
        // Simplex over the inputs (all but the fourth, which is linear, from four inputs).
        const auto exact = [&](const std::vector<uint32_t>& v16) {
            std::vector<double> frac(model.n);
            int64_t base = 0;
            for (int c = 0; c < model.n; ++c) {
                const double x = v16[c] / 65535.0 * (model.g - 1);
                // The top input gives x = g - 1 and has to stay in the last cell with a fraction
                // of 1, as in the kernels.
                const int index = std::min(int(x), model.g - 2);
                frac[c] = x - index;
                base += index * stride(c);
            }
            std::vector<int> order;
            for (int c = 0; c < model.n; ++c)
                if (model.n < 4 || c != 3)
                    order.push_back(c);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return frac[a] > frac[b]; });
            std::vector<double> result(model.m, 0.0);
            // Up to three inputs need one layer with the full share. From four inputs the lower
            // layer gets 1 - f and the upper one f, where f is the fraction of the fourth input.
            for (int layer = 0; layer < (model.n < 4 ? 1 : 2); ++layer) {
                const double share = model.n < 4 ? 1.0 : layer ? frac[3] : 1.0 - frac[3];
                int64_t at = base + (layer ? stride(3) : 0);
                // The weight of each corner is the previous fraction minus the present one,
                // starting from 1 and ending with 0. Fractions 0.75, 0.5 and 0.25 give four
                // weights of 0.25; the extra turn of the loop handles the last corner.
                double previous = 1.0;
                for (size_t j = 0; j <= order.size(); ++j) {
                    const double f = j < order.size() ? frac[order[j]] : 0.0;
                    for (int k = 0; k < model.m; ++k)
                        result[k] += share * (previous - f) * node(at, k);
                    if (j < order.size())
                        at += stride(order[j]);
                    previous = f;
                }
            }
            return result;
        };
        const auto pixels16 = Samples(model.n, false, 500, 5, model.g);
        const auto got16 = Apply(link, Op::Planes16, pixels16);
        const auto pixels8 = Samples(model.n, true, 300, 6, model.g);
        const auto got8To16 = Apply(link, Op::Planes8To16, pixels8);
        const auto got8 = Apply(link, Op::Planes8, pixels8);
        double worst = 0.0;
        for (size_t i = 0; i < pixels16.size(); ++i) {
            const std::vector<double> want = exact(pixels16[i]);
            for (int k = 0; k < model.m; ++k)
                worst = std::max(worst, std::fabs(got16[i][k] - want[k]));
        }
        for (size_t i = 0; i < pixels8.size(); ++i) {
            std::vector<uint32_t> v16(model.n);
            // The same widening the kernels apply to a byte, so that both sides interpolate at the
            // same place.
            for (int c = 0; c < model.n; ++c)
                v16[c] = pixels8[i][c] * 257u;
            const std::vector<double> want = exact(v16);
            for (int k = 0; k < model.m; ++k) {
                worst = std::max(worst, std::fabs(got8To16[i][k] - want[k]));
                // The 8-bit path must agree exactly with rounding the 16-bit one; a tolerance here
                // would hide a second, different rounding.
                ASSERT_EQ(got8[i][k], (got8To16[i][k] * 255u + 32767u) / 65535u) << "pixel " << i;
            }
        }
        EXPECT_LE(worst, 1.3);
    }
}

// ---------------------------------------------------------------------------------------
// Runs, steps and progress.

class ProgressLog : public MvProgress {
public:
    void SetProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

TEST(MvLinkGeneric, RepeatedPixelsAndProgress)
{
    FunctionLink link;
    MakeLink(link, {3, 4, 17, true, true}, MvLinkGeneric::kLazy);
    const int count = 131072;
    // A flat image: every pixel equal, so the copy run ends only at the last pixel.
    std::vector<uint16_t> src(size_t(count) * 3, 12345), dst(size_t(count) * 4, 0);
    const uint16_t* in[] = {src.data(), src.data() + 1, src.data() + 2};
    uint16_t* out[] = {dst.data(), dst.data() + 1, dst.data() + 2, dst.data() + 3};
    const int inSteps[] = {3, 3, 3}, outSteps[] = {4, 4, 4, 4};
    ProgressLog flat;
    link.ApplyPlanes16(count, in, out, inSteps, outSteps, &flat);
    EXPECT_EQ(flat.values, std::vector<double>{1.0});
    // Eight bytes are the four 16-bit outputs of one pixel.
    for (int i = 1; i < count; ++i)
        ASSERT_EQ(std::memcmp(&dst[size_t(i) * 4], &dst[0], 8), 0) << i;
    // Distinct pixels report at 65535 and 131071.
    for (int i = 0; i < count; ++i)
        src[size_t(i) * 3] = uint16_t(i);
    ProgressLog distinct;
    link.ApplyPlanes16(count, in, out, inSteps, outSteps, &distinct);
    // A report comes after each 65536 calculated pixels, as the index of the pixel divided by the
    // last index; the second one falls on the last pixel and is 1.0. In the flat run above no
    // pixel but the last reports.
    EXPECT_EQ(distinct.values, (std::vector<double>{65535.0 / 131071.0, 1.0}));
}

TEST(MvLinkGeneric, NegativeAndZeroStepsAndSharedBuffers)
{
    FunctionLink link;
    MakeLink(link, {3, 3, 17, true, false});
    const auto pixels = Samples(3, false, 200, 5, 17);
    const auto forward = Apply(link, Op::Planes16, pixels);
    const int count = int(pixels.size());
    // Planar buffers walked backwards from their last pixel.
    std::vector<std::vector<uint16_t>> planes(3, std::vector<uint16_t>(count)), outPlanes(3, std::vector<uint16_t>(count));
    // Stored in reverse, so that walking from the end with steps of -1 meets the pixels in their
    // original order. Results land reversed as well: entry i belongs to pixel count - 1 - i.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            planes[c][i] = uint16_t(pixels[count - 1 - i][c]);
    const uint16_t* in[3];
    uint16_t* out[3];
    for (int c = 0; c < 3; ++c) {
        in[c] = planes[c].data() + count - 1;
        out[c] = outPlanes[c].data() + count - 1;
    }
    const int back[] = {-1, -1, -1};
    link.ApplyPlanes16(count, in, out, back, back, nullptr);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(outPlanes[c][i], forward[count - 1 - i][c]) << i;
    // Input steps of 0: every pixel is the first one.
    for (int c = 0; c < 3; ++c)
        in[c] = planes[c].data();
    const int zero[] = {0, 0, 0};
    const int one[] = {1, 1, 1};
    for (int c = 0; c < 3; ++c)
        out[c] = outPlanes[c].data();
    link.ApplyPlanes16(count, in, out, zero, one, nullptr);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(outPlanes[c][i], forward[count - 1][c]) << i;
    // Input and output in one interleaved buffer.
    std::vector<uint16_t> shared;
    for (const auto& p : pixels)
        shared.insert(shared.end(), p.begin(), p.end());
    // Three inputs and three outputs with the same step: each result lands on its own input. A
    // kernel has to read the whole pixel before it writes, and cannot look back at the input of an
    // earlier pixel, which is already overwritten.
    const uint16_t* sin[] = {shared.data(), shared.data() + 1, shared.data() + 2};
    uint16_t* sout[] = {shared.data(), shared.data() + 1, shared.data() + 2};
    const int three[] = {3, 3, 3};
    link.ApplyPlanes16(count, sin, sout, three, three, nullptr);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(shared[size_t(i) * 3 + c], forward[i][c]) << i;
}

// ---------------------------------------------------------------------------------------
// Set-up and tables.

TEST(MvLinkGeneric, GridGeometry)
{
    struct Case {
        int inputs, outputs, code, points, shift, nodes;
    };
    // A code of 2 or more is the number of points itself; 0 and the negative codes here stand for
    // a size that is looked up. The shift is the power of two of the cell count, 4 for 16 cells.
    // It is 0 for a single cell but also for grids that do not qualify, such as 10 or 6 points, so
    // a shift of 0 alone does not tell them apart.
    const Case cases[] = {
        {3, 4, 17, 17, 4, 4913}, {3, 4, 2, 2, 0, 8}, {2, 1, 33, 33, 5, 1089}, {1, 2, 10, 10, 0, 10},
        {3, 3, -4, 5, 2, 125}, {4, 4, -1, 6, 0, 1296}, {16, 1, 0, 2, 0, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MvLinkGeneric link;
        link.Init(c.inputs, c.outputs, c.code, 0);
        EXPECT_EQ(link.GetGridPoints(), c.points);
        EXPECT_EQ(link.GetGridShift(), c.shift);
        EXPECT_EQ(link.GetNodeCount(), c.nodes);
    }
    // Default nodes: outputs are the coordinates, 0 beyond the inputs; node 4912 of a
    // 17-point grid lies at 65535 in every input; node i of a grid of g points at
    // i x 65535 / (g - 1), rounded.
    MvLinkGeneric link;
    link.Init(3, 4, 17, 0);
    link.FillTables(false, false, nullptr);
    uint16_t values[4];
    link.GetNodeValues(4912, values);
    EXPECT_EQ(std::vector<uint16_t>(values, values + 4), (std::vector<uint16_t>{65535, 65535, 65535, 0}));
    // Node 307 is position 1 on every input, 65535 / 16 = 4095.94 each; the fourth output has no
    // input to follow and stays 0.
    link.GetNodeValues(17 * 17 + 17 + 1, values);
    EXPECT_EQ(std::vector<uint16_t>(values, values + 4), (std::vector<uint16_t>{4096, 4096, 4096, 0}));  // 4095.94
    MvLinkGeneric ten;
    ten.Init(1, 1, 10, 0);
    ten.FillTables(false, false, nullptr);
    // 65535 / 9 = 7281.67 rounds up to 7282, twice that is 14563.33 and rounds down to 14563.
    // Rounding each product, not adding up a rounded step, keeps the last node at 65535.
    for (auto [node, coord] : {std::pair{1, 7282}, {2, 14563}, {8, 58253}, {9, 65535}}) {
        ten.GetNodeValues(node, values);
        EXPECT_EQ(values[0], coord) << node;
    }
    // Ramps in every table when no curves are used.
    EXPECT_EQ(link.GetInputCurves16()[4095], 65535);
    // Input 2 starts two curve lengths into the table; its entry 1000 is 16003, rounded down.
    EXPECT_EQ(link.GetInputCurves16()[2 * 4096 + 1000], 1000u * 65535u / 4095u);
    EXPECT_EQ(link.GetInputCurves8()[255], 65535);
    EXPECT_EQ(link.GetOutputCurves8()[4096 + 4095], 255);
}

TEST(MvLinkGeneric, RefusedSetUpLeavesTheLinkAsItWas)
{
    FunctionLink link;
    MakeLink(link, {3, 4, 17, true, true});
    // A copy of the whole table, 4913 nodes with four outputs each, to compare after every refused
    // call.
    const std::vector<uint16_t> clut(link.GetClut(), link.GetClut() + 4913 * 4);
    struct Case {
        int inputs, outputs, code, error;
    };
    // Channel counts have to be 1 to 16 inputs and 1 to 36 outputs. The other refusals concern the
    // grid: a code that is not accepted, or a table out of reach, such as 255^8 nodes or 4^16
    // nodes with 36 outputs.
    const Case cases[] = {
        {17, 4, 17, MvErr::DimMismatch}, {3, 37, 17, MvErr::DimMismatch}, {0, 4, 17, MvErr::DimMismatch},
        {3, 0, 17, MvErr::DimMismatch}, {3, 4, 1, MvErr::ArgErr}, {3, 4, -3, MvErr::ArgErr},
        {3, 4, -8, MvErr::ArgErr}, {3, 4, 256, MvErr::ArgErr}, {8, 4, 255, MvErr::ArgErr},
        {16, 36, 4, MvErr::ArgErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " " << c.outputs << " " << c.code);
        EXPECT_EQ(ErrorCode([&] { link.Init(c.inputs, c.outputs, c.code, 0); }), c.error);
        EXPECT_EQ(ErrorCode([&] { link.SetGrid(c.inputs, c.outputs, c.code, 0); }), c.error);
        EXPECT_EQ(link.GetInputChannels(), 3);
        EXPECT_EQ(link.GetGridPoints(), 17);
        ASSERT_EQ(std::vector<uint16_t>(link.GetClut(), link.GetClut() + 4913 * 4), clut);
    }
    // A grid whose counts differ from the curve tables.
    EXPECT_EQ(ErrorCode([&] { link.SetGrid(4, 4, 9, 0); }), MvErr::DimMismatch);
    // A null result pointer makes the call do nothing, even with a node number past the end; the
    // number is checked only when there is somewhere to write.
    EXPECT_EQ(ErrorCode([&] { link.GetNodeValues(4913, nullptr); }), 0);
    uint16_t values[4];
    EXPECT_EQ(ErrorCode([&] { link.GetNodeValues(4913, values); }), MvErr::IndexError);

    MvLinkGeneric empty;
    EXPECT_EQ(ErrorCode([&] { empty.FillTables(false, false, nullptr); }), MvErr::PtrInvalid);
    const uint16_t v = 0;
    uint16_t o = 0;
    // No channels yet: the kernels return without touching anything.
    EXPECT_EQ(ErrorCode([&] { empty.ApplyOne16(&v, &o); }), 0);
    MvLinkGeneric gridOnly;
    // A grid without curve tables has channels, so unlike the empty link it is not passed over,
    // and applying it is refused.
    gridOnly.SetGrid(1, 1, 2, 0);
    EXPECT_EQ(ErrorCode([&] { gridOnly.ApplyOne16(&v, &o); }), MvErr::PtrInvalid);
    EXPECT_EQ(ErrorCode([&] { link.ApplyOne16(&v, nullptr); }), MvErr::ArgErr);
    // The qualified name calls the base class version, past the overrides of FunctionLink.
    EXPECT_EQ(ErrorCode([&] { link.MvLinkGeneric::ComputeNode(nullptr, &o); }), MvErr::ArgErr);
    EXPECT_EQ(ErrorCode([&] { link.MvLinkGeneric::MapOutput8(nullptr, nullptr); }), 0);
    // K kernels need four inputs.
    const uint16_t* in[] = {&v, &v, &v};
    uint16_t* out[] = {&o, &o, &o, &o};
    EXPECT_EQ(ErrorCode([&] { link.InterpSimplexK16(1, in, out, nullptr, nullptr, nullptr); }), MvErr::DimMismatch);
}

// ---------------------------------------------------------------------------------------
// The lazy state.

TEST(MvLinkGeneric, LazyLinkGivesTheEagerSamplesAndFillsOnlyWhatItReads)
{
    const Model models[] = {
        {3, 4, 17, true, true}, {4, 4, 17, true, false}, {4, 4, 10, false, true}, {2, 3, 9, true, true},
        {5, 9, 5, false, false}, {3, 9, 17, true, true},
    };
    for (const Model& model : models) {
        SCOPED_TRACE(::testing::Message() << model.n << " in, " << model.m << " out, grid " << model.g);
        FunctionLink eager, lazy;
        MakeLink(eager, model);
        MakeLink(lazy, model, MvLinkGeneric::kLazy);
        // FillTables has built the curves, but not a single node has been computed yet.
        EXPECT_FALSE(lazy.IsLUTComplete());
        EXPECT_EQ(lazy.computed.load(), 0);
        const Reference ref(model);
        // One pixel at a time: exactly the nodes the kernel walks get filled.
        std::set<int64_t> walked;
        std::mt19937 rng(3);
        for (int i = 0; i < 20; ++i) {
            std::vector<uint32_t> pixel(model.n);
            for (auto& v : pixel)
                v = rng() % 65536;
            if (i == 0)
                pixel[3 % model.n] = 0;  // fK = 0 for the K kernels
            // Equal fractions: inputs 0 and 2 share their curve; the tie order decides
            // the intermediate node.
            if (i % 3 == 1)
                pixel[2 % model.n] = pixel[0];
            if (i % 3 == 2)
                for (int c = 1; c < model.n; ++c)
                    pixel[c] = pixel[0];
            // Called only for the nodes it walks; the samples are compared between the two links
            // in the next line. The kind matters here, since the K kernels differ in when they
            // visit the upper layer.
            ref.Pixel(ExpectedKind(model, Op::Planes16), false, false, pixel, &walked);
            ASSERT_EQ(Apply(lazy, Op::Planes16, {pixel}), Apply(eager, Op::Planes16, {pixel}));
            ASSERT_EQ(lazy.GetFilledCount(), int(walked.size()));
            for (int64_t node : walked)
                ASSERT_TRUE(lazy.IsNodeFilled(int(node))) << node;
        }
        // As many calculations as distinct nodes: a node met again by a later pixel was taken from
        // the table.
        EXPECT_EQ(lazy.computed.load(), int(walked.size()));
        for (Op op : {Op::Planes16, Op::Planes8, Op::Planes8To16}) {
            const auto pixels = Samples(model.n, op != Op::Planes16, 300, 9, model.g);
            ASSERT_EQ(Apply(lazy, op, pixels), Apply(eager, op, pixels)) << int(op);
        }
        // Completing the table makes it complete once, and nothing is computed again.
        lazy.FillWordCLut(nullptr, nullptr);
        EXPECT_TRUE(lazy.IsLUTComplete());
        EXPECT_EQ(lazy.computed.load(), lazy.GetNodeCount());
        lazy.FillTables(model.useIn, model.useOut, nullptr);
        EXPECT_EQ(lazy.computed.load(), lazy.GetNodeCount());
        // Bytes compared: nodes x outputs x 2 for 16-bit values. The order in which nodes were
        // filled must leave no trace in the table.
        EXPECT_EQ(std::memcmp(lazy.GetClut(), eager.GetClut(), size_t(lazy.GetNodeCount()) * model.m * 2), 0);
    }
}

// A lazy table that becomes complete within a run goes on without its node tests; the
// samples and the progress are those of the eager table.
TEST(MvLinkGeneric, LazyRunThatCompletesTheTable)
{
    // Grids of 27 and 16 nodes fill up early in a run of this length, so most of it is done after
    // the switch to the complete table.
    for (const Model& model : {Model{3, 4, 3, true, true}, Model{4, 2, 2, false, true}, Model{3, 9, 3, true, false}}) {
        SCOPED_TRACE(::testing::Message() << model.n << " in, " << model.m << " out");
        FunctionLink eager, lazy;
        MakeLink(eager, model);
        MakeLink(lazy, model, MvLinkGeneric::kLazy);
        auto pixels = Samples(model.n, false, 140000, 12, model.g);
        std::fill(pixels.begin() + 70000, pixels.begin() + 70100, pixels[70000]);  // a flat stretch
        ProgressLog reports[2];
        // The eager link logs into entry 0 and the lazy one into entry 1, picked by the comparison
        // used as an index.
        for (const FunctionLink* link : {&eager, &lazy}) {
            ProgressLog& log = reports[link == &lazy];
            const auto got = RunPixels<uint16_t, uint16_t>(model.n, model.m, pixels,
                [&](int count, auto in, auto out, auto is, auto os) { link->ApplyPlanes16(count, in, out, is, os, &log); });
            if (link == &lazy) {
                EXPECT_EQ(got, Apply(eager, Op::Planes16, pixels));
            }
        }
        EXPECT_TRUE(lazy.IsLUTComplete());
        EXPECT_EQ(reports[1].values, reports[0].values);
        EXPECT_EQ(reports[0].values.size(), 2u);
    }
}

TEST(MvLinkGeneric, SetNodeValuesCompletesALazyTable)
{
    MvLinkGeneric link;
    // Two inputs with two points each make four nodes, all unfilled. They are set from outside
    // here, without any pixel being applied.
    link.Init(2, 1, 2, MvLinkGeneric::kLazy);
    link.FillTables(false, false, nullptr);
    const uint16_t value[] = {7};
    for (int node = 0; node < 4; ++node) {
        EXPECT_FALSE(link.IsLUTComplete());
        link.SetNodeValues(node, value);
        link.SetNodeValues(node, value);  // counted once
    }
    EXPECT_TRUE(link.IsLUTComplete());
    EXPECT_EQ(link.GetFilledCount(), 4);
    uint16_t out = 0;
    const uint16_t in[] = {1000, 60000};
    link.ApplyOne16(in, &out);
    // The weights add up to 65536, so a table of equal values returns that value exactly: (65536 x
    // 7 + 32768) >> 16 = 7.
    EXPECT_EQ(out, 7);  // every node 7
}

// A link applied from several threads at once on disjoint runs gives the serial result,
// lazy or eager; the lazy one computes each node once.
TEST(MvLinkGeneric, ThreadsShareOneLink)
{
    const Model model{4, 4, 17, true, true};
    FunctionLink eager;
    MakeLink(eager, model);
    const int count = 40000;
    std::vector<uint8_t> src(size_t(count) * 4);
    std::mt19937 rng(1);
    for (auto& b : src)
        b = uint8_t(rng());
    // Applies the link to n pixels from pixel first on, reading and writing at the same offset.
    // Runs that do not overlap share no output byte, so the link's own table is all the threads
    // have in common.
    const auto run = [&](const MvLinkGeneric& link, std::vector<uint8_t>& dst, int first, int n) {
        const uint8_t* in[4];
        uint8_t* out[4];
        for (int c = 0; c < 4; ++c) {
            in[c] = src.data() + size_t(first) * 4 + c;
            out[c] = dst.data() + size_t(first) * 4 + c;
        }
        const int steps[] = {4, 4, 4, 4};
        link.ApplyPlanes8(n, in, out, steps, steps, nullptr);
    };
    std::vector<uint8_t> serial(src.size());
    run(eager, serial, 0, count);
    // The lazy link goes first, then an eager one. Each round builds a new link, because a lazy
    // table filled once would leave the threads nothing to compete for.
    for (int round = 0; round < 2; ++round) {
        FunctionLink lazy;
        MakeLink(lazy, model, round == 0 ? MvLinkGeneric::kLazy : 0);
        const int base = lazy.computed.load();
        std::vector<uint8_t> threaded(src.size());
        std::vector<std::thread> threads;
        const int parts = 4;
        // The part number is captured by value; the loop variable changes, and ends, while the
        // threads are still running.
        for (int t = 0; t < parts; ++t)
            threads.emplace_back([&, t] { run(lazy, threaded, t * (count / parts), count / parts); });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(threaded, serial) << round;
        if (round == 0) {
            // More calculations than filled nodes would mean that two threads had both computed
            // the same node.
            EXPECT_EQ(lazy.computed.load() - base, lazy.GetFilledCount());
        }
    }
}

// The threaded application of the pool over a transform that forwards its pixel runs
// to the link.
class LinkPixelTrafo : public MvTrafo {
public:
    // Keeps a reference only, so the link has to outlive the transform.
    explicit LinkPixelTrafo(const MvLinkGeneric& link) : mLink(link) {}
    int GetSrcDim() const override { return mLink.GetInputChannels(); }
    int GetDstDim(int) const override { return mLink.GetOutputChannels(); }
    bool SupportsPixels8() const override { return true; }
    bool SupportsPixels16() const override { return true; }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override
    {
        mLink.ApplyPlanes8(count, src, dst, srcSteps, dstSteps, progress);
    }
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override
    {
        mLink.ApplyPlanes16(count, src, dst, srcSteps, dstSteps, progress);
    }

private:
    const MvLinkGeneric& mLink;
};

TEST(MvLinkGeneric, ThreadTrafoAppliesALazyLinkOnThePool)
{
    const Model model{3, 4, 33, true, true};
    FunctionLink eager, lazy;
    MakeLink(eager, model);
    MakeLink(lazy, model, MvLinkGeneric::kLazy);
    // Set before the transform runs and put back to 0 afterwards, so that the other tests do not
    // run under this count.
    SetCPUCountOverride(4);  // three workers and the calling thread
    const int width = 300, rows = 64;
    // Three 16-bit samples per pixel in, four out, for 300 x 64 pixels.
    std::vector<uint16_t> src(size_t(width) * rows * 3), serial(size_t(width) * rows * 4), threaded(serial.size());
    std::mt19937 rng(2);
    for (auto& v : src)
        v = uint16_t(rng());
    MvObjectPtr<LinkPixelTrafo> eagerTrafo, lazyTrafo;
    eagerTrafo.Adopt(new LinkPixelTrafo(eager));
    lazyTrafo.Adopt(new LinkPixelTrafo(lazy));
    eagerTrafo->ApplyPixels16(width, rows, src.data(), serial.data(), 0, 0, nullptr);
    // The workers meet an empty lazy table and fill it while they read it; the result must still
    // equal the serial run of the eager link.
    MvThreadTrafo(lazyTrafo.Get(), false, 3).ApplyPixels16(width, rows, src.data(), threaded.data(), 0, 0, nullptr);
    SetCPUCountOverride(0);
    EXPECT_EQ(threaded, serial);
}

// ---------------------------------------------------------------------------------------
// Copies and the stream block.

std::string Written(MvLinkGeneric& link)
{
    MvObjectPtr<MvBuffer> buffer;
    buffer.Adopt(new MvBuffer());
    link.Write(*buffer);
    uint64_t size = 0;
    const char* data = buffer->GetData(&size);
    // The length is passed on because the block contains zero bytes. The copy is also needed since
    // the buffer is released when the function returns.
    return std::string(data, size_t(size));
}

void ReadBlock(MvLinkGeneric& link, const std::string& bytes)
{
    MvObjectPtr<MvBuffer> buffer;
    buffer.Adopt(new MvBuffer(bytes.data(), bytes.size()));
    link.Read(*buffer);
}

TEST(MvLinkGeneric, StreamBlockRoundTripsByteForByte)
{
    FunctionLink link;
    MakeLink(link, {3, 2, 5, true, false}, MvLinkGeneric::kLazy);
    const std::string block = Written(link);  // completes the lazy table first
    EXPECT_TRUE(link.IsLUTComplete());
    EXPECT_EQ(link.GetFilledCount(), 125);
    // In order: the opening magic, six 32-bit fields, the 16-bit and 8-bit input curves, a 32-bit
    // length, the two kinds of output curve, a 32-bit CLUT byte count, 125 nodes of two 16-bit
    // outputs and the closing magic. That makes 51228 bytes.
    ASSERT_EQ(block.size(), 4 + 6 * 4 + 3 * 4096 * 2 + 3 * 256 * 2 + 4 + 2 * 4096 * 2 + 2 * 4096 + 4 + 125 * 2 * 2 + 4);
    // The grid size 5 follows the magic as a little-endian 32-bit number; the explicit length 8
    // keeps the zero bytes in the string.
    EXPECT_EQ(block.substr(0, 8), std::string("BNGL\x05\0\0\0", 8));
    EXPECT_EQ(block.substr(block.size() - 4), "ENGL");
    MvLinkGeneric back;
    ReadBlock(back, block);
    EXPECT_TRUE(back.IsLUTComplete());
    // The block holds a complete table, so the link read from it is eager even though the one
    // written was lazy.
    EXPECT_FALSE(back.IsLazy());
    EXPECT_TRUE(back.UsesInputCurves());
    EXPECT_FALSE(back.UsesOutputCurves());
    EXPECT_EQ(Written(back), block);
    const auto pixels = Samples(3, false, 100, 4, 5);
    // The link read back has none of the callbacks of FunctionLink; equal samples show that the
    // tables alone are enough.
    EXPECT_EQ(Apply(back, Op::Planes16, pixels), Apply(link, Op::Planes16, pixels));
}

TEST(MvLinkGeneric, MalformedStreamBlocksAreRefused)
{
    FunctionLink source;
    MakeLink(source, {2, 1, 3, false, false});
    const std::string good = Written(source);
    // A copy of the good block with one 32-bit field replaced, lowest byte first.
    const auto withU32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i)
            s[at + i] = char(v >> (8 * i));
        return s;
    };
    // Counted from the end: 4 bytes of magic, nine nodes of one 16-bit output, and the 4 bytes of
    // the count itself.
    const size_t clutCount = good.size() - 4 - 9 * 2 - 4;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Some values are impossible in themselves, such as 17 inputs. Others only contradict the rest
    // of the block: 4 grid points are allowed, but need 16 nodes where the block holds 9.
    const Case cases[] = {
        {"begin magic", "X" + good.substr(1)},
        {"end magic", good.substr(0, good.size() - 1) + "X"},
        {"grid points 1", withU32(4, 1)},
        {"grid points 256", withU32(4, 256)},
        {"grid points 4", withU32(4, 4)},
        {"no inputs", withU32(8, 0)},
        {"17 inputs", withU32(8, 17)},
        {"37 outputs", withU32(12, 37)},
        {"input curve length", withU32(24, 4095)},
        {"output curve length", withU32(28 + 2 * 4096 * 2 + 2 * 256 * 2, 4096 * 2)},
        {"CLUT byte count", withU32(clutCount, 16)},
        {"empty", ""},
        {"header only", good.substr(0, 20)},
        {"inside the curves", good.substr(0, 5000)},
        {"inside the CLUT", good.substr(0, good.size() - 8)},
    };
    FunctionLink link;
    MakeLink(link, {3, 4, 9, true, true});
    // The target has another shape than the block, so a read that took over even the header before
    // failing would change what is written.
    const std::string before = Written(link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorCode([&] { ReadBlock(link, c.bytes); }), MvErr::FormatErr);
        ASSERT_EQ(Written(link), before);
    }
}

TEST(MvLinkGeneric, CopiesAndResampledCopies)
{
    const Model model{3, 4, 9, true, true};
    FunctionLink lazy;
    MakeLink(lazy, model, MvLinkGeneric::kLazy);
    const auto pixels = Samples(3, false, 50, 8, 9);
    // A single pixel leaves the table partly filled, the state in which a copy has to take over
    // the nodes together with the record of which are filled.
    Apply(lazy, Op::Planes16, {pixels[10]});
    MvLinkGeneric copy;
    copy.CopyFrom(&lazy);
    EXPECT_TRUE(copy.IsLazy());
    EXPECT_EQ(copy.GetFilledCount(), lazy.GetFilledCount());
    // Same code: a plain copy, lazy state kept.
    MvLinkGeneric same;
    same.CopyResampled(&lazy, 9);
    EXPECT_TRUE(same.IsLazy());

    FunctionLink eager;
    MakeLink(eager, model);
    MvLinkGeneric full;
    full.CopyFrom(&eager);
    // The copy is of the base class and has no callbacks of its own, so it can only be using the
    // copied tables.
    EXPECT_EQ(Apply(full, Op::Planes8, Samples(3, true, 50, 8, 9)), Apply(eager, Op::Planes8, Samples(3, true, 50, 8, 9)));

    // Another code: eager, every node the source's 16-bit interpolation without curves.
    MvLinkGeneric resampled;
    resampled.CopyResampled(&lazy, 17);
    // Resampling reads nodes all over the source, so it completes a lazy source first. The curves
    // are left out of the interpolation, yet the source must still have them switched on
    // afterwards.
    EXPECT_TRUE(lazy.IsLUTComplete());
    EXPECT_TRUE(lazy.UsesInputCurves());
    EXPECT_TRUE(lazy.UsesOutputCurves());
    EXPECT_TRUE(resampled.IsLUTComplete());
    EXPECT_EQ(resampled.GetGridPoints(), 17);
    EXPECT_TRUE(resampled.UsesInputCurves());
    // One model without curves computes the expected samples on the source grid of 9 points; the
    // other only supplies the coordinates of the new nodes.
    const Reference ref({3, 4, 9, false, false});
    const Reference grid17({3, 4, 17, false, false});
    for (int node : {0, 1, 100, 4912}) {
        // The node number split into its three grid positions: 100 is 0, 5, 15 and 4912 is 16, 16,
        // 16, the far corner.
        const std::vector<uint32_t> coords{
            grid17.Coordinate(node / 289), grid17.Coordinate(node / 17 % 17), grid17.Coordinate(node % 17)};
        uint16_t values[4];
        resampled.GetNodeValues(node, values);
        const auto want = ref.Pixel(Kind::Shift, false, false, coords);
        EXPECT_EQ(std::vector<uint32_t>(values, values + 4), want) << node;
    }
}

}  // namespace
