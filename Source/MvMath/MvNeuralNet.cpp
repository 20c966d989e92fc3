/*
 * Trains and applies chains of fully connected layers by on-line back-propagation. A forward pass
 * feeds each layer's Transform with the output of the layer before it; a learning step then stores
 * an error term in the layers from the last to the first, and Update turns that term and the
 * layer's own input into a weight change. The scaled network wraps both paths: inputs and targets
 * enter through mInScale and mOutScale, and results leave through the inverse of mOutScale. Layers
 * have to exist before SetScaling, which ends by setting colour types on the first and last of
 * them.
 */
#include "MvMath/MvNeuralNet.h"

#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvTools/MvRandom.h"

MV_IMPLEMENT_CLASS(MvNeuralLayer, MvMatrixTrafo)
MV_IMPLEMENT_CLASS(MvBPNeuralNetwork, MvTrafo)
MV_IMPLEMENT_CLASS(MvBPNeuralNetworkScaled, MvBPNeuralNetwork)

namespace {

// Working range of the layers: inputs and targets are scaled into it.
constexpr double kWorkMin = 0.01;
// The logistic activation nears 0 and 1 only for unbounded sums, so targets that stop short of
// both ends can be met with finite weights.
constexpr double kWorkMax = 0.99;

// Marked noreturn so that the default branches of Activate and Derivative may end without a return
// value.
[[noreturn]] void RaiseKind()
{
    MV_RAISE(UndefProc, "unknown activation kind");
}

}  // namespace

// Layer.

MvNeuralLayer::~MvNeuralLayer() = default;

// The base class counts the weight matrix's columns, bias included; a layer without weights has 0
// columns and must not report -1.
int MvNeuralLayer::GetSrcDim() const
{
    const int cols = MvMatrixTrafo::GetSrcDim();
    return HasBias() && cols > 0 ? cols - 1 : cols;
}

// The 1 goes in behind the last input, so that it meets the last weight column in the product.
MvVector MvNeuralLayer::WithBias(const MvVector& in) const
{
    MvVector x(in);
    if (HasBias())
        x.Insert(x.GetDim() > 0 ? x.GetDim() : 0, 1.0);
    return x;
}

// The generator lives for one draw: it is built from mSeed and its state is written back, so the
// seed alone carries the sequence from call to call.
double MvNeuralLayer::NextRandom()
{
    MvRandom random(mSeed);
    const double r = RandomNext(random);
    mSeed = random.GetState();
    return r;
}

MvVector MvNeuralLayer::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector y = WithBias(in);
    const MvMatrix weights = GetMatrix();
    if (weights.GetCols() >= 1) {
        y = weights * y;
        y.SetColorType(weights.GetColorType());
    }
    // Required before the raw write below: y must not share its elements with another vector.
    y.MakeUnique();
    double* v = y.GetBuffer();
    for (int i = 0; i < y.GetDim(); ++i)
        v[i] = Activate(v[i]);
    return y;
}

void MvNeuralLayer::Init(int inputs, int outputs, int type)
{
    if (inputs < 0 || outputs < 0)
        MV_RAISE(ArgErr, "negative layer size");
    // The type is settled before the columns are counted because it holds the bias flag: 2 inputs
    // and 3 outputs give a 3 x 3 matrix with bias, 3 x 2 without.
    if (type != 0)
        mType = type;
    const int cols = inputs + (HasBias() ? 1 : 0);
    MvMatrix weights(outputs, cols, 0);
    // The draw order, row by row, decides which weight gets which number; another order would give
    // other starting weights.
    for (int r = 0; r < outputs; ++r)
        for (int c = 0; c < cols; ++c)
            weights.GetValueRef(r, c) = NextRandom() - 0.5;
    SetMatrix(weights);
    mSeed = kInitialSeed;
}

void MvNeuralLayer::SetType(int type) { mType = type; }

// The difference is target minus output, so Update adds the change instead of subtracting it. A
// logistic output of 0.8 with a target of 1 gives 0.2 * 0.8 * 0.2 = 0.032.
void MvNeuralLayer::OutputDelta(const MvVector& output, const MvVector& target)
{
    MvVector delta = target - output;
    double* d = delta.GetBuffer();
    const double* o = output.GetBuffer();
    for (int i = 0; i < delta.GetDim(); ++i)
        d[i] *= Derivative(o[i]);
    mDelta = delta;
}

// Needs next's delta from the same step and next's weights as the forward pass used them. The
// product has one entry per column of those weights.
void MvNeuralLayer::HiddenDelta(const MvVector& output, const MvNeuralLayer& next)
{
    MvVector e = Transpose(next.GetMatrix()) * next.mDelta;
    // The last entry belongs to next's constant bias input, which no output of this layer feeds.
    if (next.HasBias() && e.GetDim() > 0)
        e.RemoveAt(e.GetDim() - 1);
    if (e.GetDim() != output.GetDim())
        MV_RAISE(DimMismatch, "layer output does not match the next layer's inputs");
    e.MakeUnique();
    double* d = e.GetBuffer();
    const double* o = output.GetBuffer();
    for (int i = 0; i < e.GetDim(); ++i)
        d[i] *= Derivative(o[i]);
    e.SetColorType(0);
    mDelta = e;
}

MvMatrix MvNeuralLayer::Gradient(const MvVector& input) const
{
    const MvVector x = WithBias(input);
    const int rows = MvMatrixTrafo::GetDstDim(0);
    // The base class's count is used because the override leaves out the bias column, which needs
    // a gradient too.
    const int cols = MvMatrixTrafo::GetSrcDim();
    if (x.GetDim() != cols || mDelta.GetDim() != rows)
        MV_RAISE(DimMismatch, "gradient sizes do not match the weights");
    MvMatrix g(rows, cols);
    for (int r = 0; r < rows; ++r) {
        const double dr = mDelta[r];
        for (int c = 0; c < cols; ++c)
            g.GetValueRef(r, c) = dr * x[c];
    }
    return g;
}

void MvNeuralLayer::Update(const MvVector& input, double rate, double momentum, double noise)
{
    MvMatrix g = Gradient(input) * rate;
    // With r from the generator the factor is 1 + (2r - 1) * noise: r = 0.75 and noise 0.1 give
    // 1.05. Without noise nothing is drawn and the seed stays.
    if (noise > 0.0)
        for (int r = 0; r < g.GetRows(); ++r)
            for (int c = 0; c < g.GetCols(); ++c)
                g.GetValueRef(r, c) *= (2.0 * NextRandom() - 1.0) * noise + 1.0;
    if (momentum != 0.0) {
        // The sizes differ before the first update with momentum and after a resize; the change
        // then starts without a past.
        if (mPrevChange.GetRows() == g.GetRows() && mPrevChange.GetCols() == g.GetCols())
            g = mPrevChange * momentum + g;
        // The stored change already contains the momentum part, so earlier steps fade
        // geometrically: momentum 0.5 and a steady step of 1 give 1, 1.5, 1.75.
        mPrevChange = g;
    } else {
        // Dropped so that a later update with momentum does not pick up an outdated change.
        mPrevChange = MvMatrix();
    }
    MvMatrix w = GetMatrix();
    w += g;
    SetMatrix(w);
}

double MvNeuralLayer::Activate(double x) const
{
    switch (mType & kMvNeuralKindMask) {
    case kMvNeuralLinear:
        return x;
    case kMvNeuralLogistic:
        return 1.0 / (1.0 + std::exp(-x));
    case kMvNeuralTanh:
        return std::tanh(x);
    case kMvNeuralStep:
        // A NaN sum switches the step on; the clamp below passes NaN through, and the rectifier
        // turns it into 0 because its comparison fails.
        return x >= 0.5 || std::isnan(x) ? 1.0 : 0.0;
    case kMvNeuralClamp:
        return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x;
    case kMvNeuralRectifier:
        return x > 0.0 ? x : 0.0;
    default:
        RaiseKind();
    }
}

double MvNeuralLayer::Derivative(double y) const
{
    switch (mType & kMvNeuralKindMask) {
    case kMvNeuralLinear:
        return 1.0;
    case kMvNeuralLogistic:
        return y * (1.0 - y);
    case kMvNeuralTanh:
        return 1.0 - y * y;
    case kMvNeuralStep:
        return 0.0;
    case kMvNeuralClamp:
        return y < 0.0 || y > 1.0 ? 0.0 : 1.0;
    case kMvNeuralRectifier:
        return y < 0.0 ? 0.0 : 1.0;
    default:
        RaiseKind();
    }
}

// Network.

MvBPNeuralNetwork::MvBPNeuralNetwork() = default;

MvBPNeuralNetwork::~MvBPNeuralNetwork() = default;

void MvBPNeuralNetwork::BackPropagate(
    const MvVector& input, const MvVector& target, double rate, double momentum, double noise)
{
    const int n = mLayers.GetSize();
    if (n < 1)
        MV_RAISE(IndexError, "network without layers");
    MvNeuralLayer* layers = mLayers.GetData();
    // inputs[k] is layer k's input; inputs[n] the network's output.
    std::vector<MvVector> inputs(size_t(n) + 1);
    inputs[0] = input;
    for (int k = 0; k < n; ++k)
        inputs[size_t(k) + 1] = layers[k].Transform(inputs[size_t(k)], nullptr);
    // The error terms are finished before any weight changes, because HiddenDelta reads the next
    // layer's weights. With a single layer the loop below does not run.
    layers[n - 1].OutputDelta(inputs[size_t(n)], target);
    for (int k = n - 2; k >= 0; --k)
        layers[k].HiddenDelta(inputs[size_t(k) + 1], layers[k + 1]);
    // Each layer gets the input it saw in the forward pass, so the updates do not depend on one
    // another.
    for (int k = 0; k < n; ++k)
        layers[k].Update(inputs[size_t(k)], rate, momentum, noise);
}

// Scaled network.

MvBPNeuralNetworkScaled::MvBPNeuralNetworkScaled() = default;

MvBPNeuralNetworkScaled::~MvBPNeuralNetworkScaled() = default;

int MvBPNeuralNetworkScaled::GetSrcDim() const
{
    return mLayers.IsEmpty() ? 0 : mLayers.First().GetSrcDim();
}

int MvBPNeuralNetworkScaled::GetDstDim(int srcDim) const
{
    return mLayers.IsEmpty() ? srcDim : mLayers.Last().GetDstDim(srcDim);
}

int MvBPNeuralNetworkScaled::GetSrcColorType() const
{
    return mLayers.IsEmpty() ? 0 : mLayers.First().GetSrcColorType();
}

int MvBPNeuralNetworkScaled::GetDstColorType(int srcColorType) const
{
    return mLayers.IsEmpty() ? srcColorType : mLayers.Last().GetDstColorType(srcColorType);
}

bool MvBPNeuralNetworkScaled::Prepare(int srcColorType)
{
    bool ok = mInScale.Prepare(srcColorType);
    int type = mInScale.GetDstColorType(srcColorType);
    MvNeuralLayer* layers = mLayers.GetData();
    for (int k = 0; k < mLayers.GetSize(); ++k) {
        // Prepare stands left of the && so that it runs for each layer even after an earlier one
        // failed.
        ok = layers[k].Prepare(type) && ok;
        type = layers[k].GetDstColorType(type);
    }
    return mOutScale.Prepare(type) && ok;
}

MvVector MvBPNeuralNetworkScaled::Apply(const MvVector& in, MvTrafoInfo** info)
{
    MvVector t = ScaleInput(in);
    MvNeuralLayer* layers = mLayers.GetData();
    for (int k = 0; k < mLayers.GetSize(); ++k)
        t = layers[k].Apply(t, info);
    return UnscaleOutput(t);
}

// Sizes 3, 5, 2 make two layers, 3 to 5 and 5 to 2; with only types[0] and types[1] given, both
// use types[1]. Fewer than two sizes leave no layers.
void MvBPNeuralNetworkScaled::SetLayers(MvArray<int> sizes, MvArray<int> types)
{
    const int count = sizes.GetSize() > 1 ? sizes.GetSize() - 1 : 0;
    mLayers.SetSize(count);
    int type = types.IsEmpty() ? 0 : types[0];
    for (int k = 0; k < count; ++k) {
        if (k + 1 < types.GetSize())
            type = types[k + 1];
        mLayers[k].Init(sizes[k], sizes[k + 1], type);
    }
}

void MvBPNeuralNetworkScaled::SetSrcColorType(int type)
{
    if (mLayers.IsEmpty())
        MV_RAISE(IndexError, "network without layers");
    mLayers[0].SetSrcColorType(type);
}

void MvBPNeuralNetworkScaled::SetDstColorType(int type)
{
    if (mLayers.IsEmpty())
        MV_RAISE(IndexError, "network without layers");
    mLayers.Last().SetDstColorType(type);
}

void MvBPNeuralNetworkScaled::LearnSample(
    const MvVector& input, const MvVector& target, double rate, double momentum, double noise)
{
    // The target takes the output scaling because it is compared with the layers' raw output,
    // before UnscaleOutput.
    BackPropagate(ScaleInput(input), ScaleOutput(target), rate, momentum, noise);
}

void MvBPNeuralNetworkScaled::Learn(
    const MvMatrix& inputs, const MvMatrix& targets, double rate, double momentum, double noise)
{
    // The weights change after each column, so the column order influences the result.
    for (int j = 0; j < inputs.GetCols(); ++j)
        LearnSample(inputs.GetColumn(j), targets.GetColumn(j), rate, momentum, noise);
}

// Both minima come before both maxima. For an input range of 0 to 255, 0 becomes 0.01 and 255
// becomes 0.99.
void MvBPNeuralNetworkScaled::SetScaling(
    const MvVector& inMin, const MvVector& outMin, const MvVector& inMax, const MvVector& outMax)
{
    MvVector low(inMin.GetDim() > 0 ? inMin.GetDim() : 0);
    low.Fill(kWorkMin);
    MvVector high(inMax.GetDim() > 0 ? inMax.GetDim() : 0);
    high.Fill(kWorkMax);
    mInScale.SetRanges(inMin, low, inMax, high);
    MvVector outLow(outMin.GetDim() > 0 ? outMin.GetDim() : 0);
    outLow.Fill(kWorkMin);
    MvVector outHigh(outMax.GetDim() > 0 ? outMax.GetDim() : 0);
    outHigh.Fill(kWorkMax);
    mOutScale.SetRanges(outMin, outLow, outMax, outHigh);
    SetSrcColorType(inMin.GetColorType());
    SetDstColorType(outMin.GetColorType());
}

MvVector MvBPNeuralNetworkScaled::ScaleInput(const MvVector& in) { return mInScale.Apply(in); }

// mOutScale maps the caller's range to the working range, so the way out is its inverse.
MvVector MvBPNeuralNetworkScaled::UnscaleOutput(const MvVector& out) { return mOutScale.InverseTransform(out); }

MvVector MvBPNeuralNetworkScaled::ScaleOutput(const MvVector& target) { return mOutScale.Apply(target); }
