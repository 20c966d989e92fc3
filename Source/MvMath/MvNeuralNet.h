#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrixTrafo.h"
#include "MvMath/MvScaleTrafo.h"

// Layer type word: the low four bits select the activation, kMvNeuralBias adds a constant
// input of 1 whose weight is the last column. Other bits are ignored.
constexpr int kMvNeuralKindMask = 0xF;
constexpr int kMvNeuralLinear = 1;
constexpr int kMvNeuralLogistic = 2;
constexpr int kMvNeuralTanh = 3;
constexpr int kMvNeuralStep = 4;
constexpr int kMvNeuralClamp = 5;
constexpr int kMvNeuralRectifier = 6;
constexpr int kMvNeuralBias = 0x100;

// One fully connected layer: the weight matrix (one row per output, one column per input
// plus the bias column) followed by the activation. Each layer has its own Park-Miller
// generator for the initial weights and the weight noise, so equal configurations learn
// equal weights. An activation kind outside 1..6 is MvErr::UndefProc when used.
class MV_EXPORT MvNeuralLayer : public MvMatrixTrafo {
    MV_DECLARE_CLASS(MvNeuralLayer)
public:
    static constexpr int kDefaultType = kMvNeuralLinear | kMvNeuralBias;
    static constexpr int kInitialSeed = 123456789;

    MvNeuralLayer() = default;
    MvNeuralLayer(const MvNeuralLayer&) = default;
    MvNeuralLayer& operator=(const MvNeuralLayer&) = default;
    ~MvNeuralLayer() override;

    // The inputs a caller passes: without the bias column.
    int GetSrcDim() const override;
    // Appends the bias input, multiplies by the weights (MvErr::DimMismatch for another input
    // dimension) and activates every element.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    // Weights of outputs x (inputs + bias) from the generator, each in (-0.5, 0.5); the
    // generator then restarts from kInitialSeed. type 0 keeps the current type word.
    virtual void Init(int inputs, int outputs, int type);
    virtual void SetType(int type);
    // delta = (target - output) * f'(output), element by element.
    virtual void OutputDelta(const MvVector& output, const MvVector& target);
    // delta = (next weightsᵀ * next delta, without the part of next's bias weight) * f'(output).
    virtual void HiddenDelta(const MvVector& output, const MvNeuralLayer& next);
    // Row i = delta[i] * input (with the bias input); the weight matrix's size.
    virtual MvMatrix Gradient(const MvVector& input) const;
    // Adds rate * gradient, scaled element-wise by a factor in (1 - noise, 1 + noise) when
    // noise > 0, plus momentum times the previous change.
    virtual void Update(const MvVector& input, double rate, double momentum, double noise);
    virtual double Activate(double x) const;
    // The activation's derivative, from the activation's output y.
    virtual double Derivative(double y) const;

    int GetType() const { return mType; }
    bool HasBias() const { return (mType & kMvNeuralBias) != 0; }
    const MvVector& GetDelta() const { return mDelta; }
    const MvMatrix& GetPrevChange() const { return mPrevChange; }
    int GetSeed() const { return mSeed; }

private:
    MvVector WithBias(const MvVector& in) const;
    double NextRandom();

    int32_t mType = kDefaultType;
    MvVector mDelta;       // error term of the last step, one entry per output
    MvMatrix mPrevChange;  // weight change of the last update, for momentum
    int32_t mSeed = kInitialSeed;
};

// A chain of layers learning by on-line back-propagation; the base of the scaled network,
// never used on its own.
class MV_EXPORT MvBPNeuralNetwork : public MvTrafo {
    MV_DECLARE_CLASS(MvBPNeuralNetwork)
public:
    ~MvBPNeuralNetwork() override;

    // One learning step on an input and target already in the layers' range: a forward
    // pass, the error terms of every layer from the last to the first, then every
    // layer's update. MvErr::IndexError without layers; sizes that do not fit are MvErr::DimMismatch in the
    // middle of the step.
    void BackPropagate(const MvVector& input, const MvVector& target, double rate, double momentum, double noise);

    int GetLayerCount() const { return mLayers.GetSize(); }
    const MvNeuralLayer& GetLayer(int i) const { return mLayers[i]; }  // MvErr::IndexError outside

protected:
    MvBPNeuralNetwork();
    MvBPNeuralNetwork(const MvBPNeuralNetwork&) = delete;
    MvBPNeuralNetwork& operator=(const MvBPNeuralNetwork&) = delete;

    MvArray<MvNeuralLayer> mLayers;  // applied in index order
};

// The network as a colour transform: inputs and targets are scaled from the caller's
// ranges into [0.01, 0.99] before the layers and outputs back afterwards. Configure with
// SetLayers, then SetScaling; learn; then apply. A trained network is not stored by Write.
class MV_EXPORT MvBPNeuralNetworkScaled : public MvBPNeuralNetwork {
    MV_DECLARE_CLASS(MvBPNeuralNetworkScaled)
public:
    MvBPNeuralNetworkScaled();
    ~MvBPNeuralNetworkScaled() override;

    using MvTrafo::Apply;

    int GetSrcDim() const override;                        // the first layer's, 0 without layers
    int GetDstDim(int srcDim) const override;              // the last layer's outputs
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    bool Prepare(int srcColorType) override;
    // UnscaleOutput(layers(ScaleInput(in))).
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

    // sizes.GetSize() - 1 layers, layer k of sizes[k] inputs and sizes[k + 1] outputs with
    // the type types[k + 1], or the last type given before it (types[0] is the fallback
    // for the first layer). Kept layers keep their momentum state.
    virtual void SetLayers(MvArray<int> sizes, MvArray<int> types);
    // MvErr::IndexError without layers.
    virtual void SetSrcColorType(int type);
    virtual void SetDstColorType(int type);
    // One learning step for an input and target in the caller's ranges.
    virtual void LearnSample(const MvVector& input, const MvVector& target, double rate, double momentum,
        double noise);
    // One pass over the columns of inputs in order, each with the target column of the
    // same index.
    virtual void Learn(const MvMatrix& inputs, const MvMatrix& targets, double rate, double momentum,
        double noise);
    // Input and output ranges; the colour types of inMin and outMin become the network's.
    // MvErr::IndexError without layers (after the ranges are set).
    virtual void SetScaling(const MvVector& inMin, const MvVector& outMin, const MvVector& inMax,
        const MvVector& outMax);
    virtual MvVector ScaleInput(const MvVector& in);
    virtual MvVector UnscaleOutput(const MvVector& out);
    virtual MvVector ScaleOutput(const MvVector& target);

private:
    MvScaleTrafo mInScale;
    MvScaleTrafo mOutScale;
};
