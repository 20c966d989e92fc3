/*
 * Checks the neural layers first on their own and then joined into a network that scales its
 * inputs and outputs. A layer turns an input into weighted sums plus an optional bias and an
 * activation; learning sets a delta first, and the gradient and the weight update then use that
 * stored delta. The network scales the input, runs it through the layers and scales the answer
 * back, while a learning step works on scaled values and passes deltas from the last layer to the
 * first. Weights come from a fixed seed, so results repeat and many expectations are worked out by
 * hand and compared exactly.
 */
#include "MvMath/MvNeuralNet.h"

#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"
#include "MvTools/MvRandom.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kHidden = kMvNeuralTanh | kMvNeuralBias;    // 0x103
constexpr int kOutput = kMvNeuralLinear | kMvNeuralBias;  // 0x101

// A scaled network of the given sizes over inputs and outputs in [0, 1].
void Configure(MvBPNeuralNetworkScaled& net, const MvArray<int>& sizes, const MvArray<int>& types)
{
    // The layers have to exist before the scaling is set, because SetScaling also hands the colour
    // types to them and fails with an IndexError when there are none.
    net.SetLayers(sizes, types);
    const int in = sizes[0];
    const int out = sizes[sizes.GetSize() - 1];
    // The lower ends are zero vectors and the upper ends are ones. Four ones are listed, enough
    // for the widest side used here.
    net.SetScaling(MvVector(in, kLab), MvVector(out, kCMYK), MvVector(in, kLab, 1.0, 1.0, 1.0, 1.0),
        MvVector(out, kCMYK, 1.0, 1.0, 1.0, 1.0));
}

// Samples of y = (x0^2 + x1) / 2 over a 5 x 5 grid.
void Samples(MvMatrix& inputs, MvMatrix& targets)
{
    inputs = MvMatrix(2, 25);
    targets = MvMatrix(1, 25);
    for (int j = 0; j < 25; ++j) {
        // The integer division picks the row of the grid and the remainder the column. For j = 7
        // this gives x0 = 0.25, x1 = 0.5 and y = (0.0625 + 0.5) / 2 = 0.28125. Targets stay within
        // [0, 1], the range Configure sets.
        const double x0 = (j / 5) / 4.0;
        const double x1 = (j % 5) / 4.0;
        inputs.GetValueRef(0, j) = x0;
        inputs.GetValueRef(1, j) = x1;
        targets.GetValueRef(0, j) = (x0 * x0 + x1) / 2.0;
    }
}

// Sums over all samples without dividing by their number, so a caller who wants the mean has to
// divide.
double SquaredError(MvBPNeuralNetworkScaled& net, const MvMatrix& inputs, const MvMatrix& targets)
{
    double sum = 0.0;
    for (int j = 0; j < inputs.GetCols(); ++j)
        sum += net.Apply(inputs.GetColumn(j)).SquaredDistance(targets.GetColumn(j));
    return sum;
}

TEST(MvNeuralLayer, ActivationsAndDerivatives)
{
    struct Case {
        int kind;
        double x, fx;  // activation at x
        double y, dy;  // derivative from the output y
    };
    // The derivative is taken from the output y, not from x: y (1 - y) for logistic, so 0.75 gives
    // 0.1875, and 1 - y^2 for tanh, so 0.5 gives 0.75. The y values need not be activations of the
    // x beside them. A NaN input to the step gives 1, and the rectifier has derivative 1 at
    // exactly 0.
    const Case cases[] = {
        {kMvNeuralLinear, -3, -3, 7, 1},
        {kMvNeuralLogistic, 0, 0.5, 0.5, 0.25},
        {kMvNeuralLogistic, std::log(3.0), 0.75, 0.75, 0.1875},
        {kMvNeuralTanh, 0, 0, 0.5, 0.75},
        {kMvNeuralTanh, 1, std::tanh(1.0), -1, 0},
        {kMvNeuralStep, 0.5, 1, 1, 0},
        {kMvNeuralStep, 0.49, 0, 0, 0},
        {kMvNeuralStep, NAN, 1, 0.5, 0},
        {kMvNeuralClamp, -0.5, 0, -0.5, 0},
        {kMvNeuralClamp, 0.25, 0.25, 0.25, 1},
        {kMvNeuralClamp, 2, 1, 1.5, 0},
        {kMvNeuralRectifier, -2, 0, -1, 0},
        {kMvNeuralRectifier, 3, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.x);
        MvNeuralLayer layer;
        layer.SetType(c.kind | kMvNeuralBias | 0x2000);  // unknown high bits are ignored
        EXPECT_DOUBLE_EQ(layer.Activate(c.x), c.fx);
        EXPECT_DOUBLE_EQ(layer.Derivative(c.y), c.dy);
    }
    // An unknown kind is stored without complaint and fails only when the activation or its
    // derivative is asked for.
    for (const int kind : {0, 7, 15}) {
        SCOPED_TRACE(kind);
        MvNeuralLayer layer;
        layer.SetType(kind);
        EXPECT_EQ(layer.GetType(), kind);
        EXPECT_MV_ERROR(layer.Activate(0.0), MvErr::UndefProc);
        EXPECT_MV_ERROR(layer.Derivative(0.0), MvErr::UndefProc);
    }
}

TEST(MvNeuralLayer, LogisticLayerWithZeroWeightsAnswersOneHalf)
{
    MvNeuralLayer layer;
    layer.SetType(kMvNeuralLogistic | kMvNeuralBias);
    // One output of two inputs and the bias, all weights zero. The sum is 0 for any finite input,
    // and the logistic function of 0 is 0.5.
    layer.SetMatrix(MvMatrix(1, 3));
    for (const double x : {-5.0, 0.0, 12.0}) {
        const MvVector out = layer.Apply(MakeVector({x, 2 * x}));
        ASSERT_EQ(out.GetDim(), 1);
        EXPECT_EQ(out[0], 0.5);
        EXPECT_EQ(layer.Derivative(out[0]), 0.25);
    }
}

TEST(MvNeuralLayer, TransformAppendsTheBiasInput)
{
    MvNeuralLayer layer;  // linear with bias
    EXPECT_EQ(layer.GetType(), MvNeuralLayer::kDefaultType);
    MvMatrix weights = MakeMatrix(2, 3, {1, 2, 3, -1, 0, 0.5});
    weights.SetColorType(kCMYK);
    layer.SetMatrix(weights);
    EXPECT_EQ(layer.GetSrcDim(), 2);  // the caller's inputs, without the bias
    EXPECT_EQ(layer.GetDstDim(0), 2);
    // With the bias input 1 appended the sums are 1 + 2 + 3 = 6 and -1 + 0 + 0.5 = -0.5. The
    // colour type of the result is that of the weight matrix.
    const MvVector out = layer.Apply(MakeVector({1, 1}));
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{6, -0.5}));
    EXPECT_EQ(out.GetColorType(), kCMYK);
    EXPECT_MV_ERROR(layer.Apply(MakeVector({1, 1, 1})), MvErr::DimMismatch);

    // The same weights now give 1 + 2 + 3 * 2 = 9 and -1 + 0 + 0.5 * 2 = 0, since the type word
    // alone decides whether the last column is a bias.
    layer.SetType(kMvNeuralLinear);  // no bias: the third column is an input
    EXPECT_EQ(layer.GetSrcDim(), 3);
    EXPECT_EQ(ValuesOf(layer.Apply(MakeVector({1, 1, 2}))), (std::vector<double>{9, 0}));

    MvNeuralLayer clamp;
    clamp.SetType(kMvNeuralClamp);  // empty weights: the activation alone
    EXPECT_EQ(ValuesOf(clamp.Apply(MakeVector({-1, 0.5, 2}))), (std::vector<double>{0, 0.5, 1}));
}

TEST(MvNeuralLayer, InitDrawsTheSameWeightsForTheSameShape)
{
    MvNeuralLayer a;
    MvNeuralLayer b;
    a.Init(3, 2, 0);
    b.Init(3, 2, kOutput);
    EXPECT_EQ(a.GetType(), kOutput);  // 0 keeps the type word
    const MvMatrix w = a.GetMatrix();
    EXPECT_EQ(w.GetRows(), 2);
    // Three inputs and the bias make four columns; each output has a row.
    EXPECT_EQ(w.GetCols(), 4);
    EXPECT_EQ(w.GetColorType(), 0);
    EXPECT_TRUE(w == b.GetMatrix());
    // Init draws from a copy of the seed and leaves the stored one as it was. Layers of the same
    // shape therefore start equal, which later tests rely on.
    EXPECT_EQ(a.GetSeed(), MvNeuralLayer::kInitialSeed);
    // Row by row from the layer's generator, each number minus 0.5.
    int state = MvNeuralLayer::kInitialSeed;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            state = RandomStep(state);
            // The divisor is 2^31 - 1, so the quotient lies between 0 and 1 and the weight between
            // -0.5 and 0.5. Any change to the order of the draws breaks this exact comparison.
            EXPECT_EQ(w(r, c), state / 2147483647.0 - 0.5) << r << "," << c;
            EXPECT_GT(w(r, c), -0.5);
            EXPECT_LT(w(r, c), 0.5);
        }
    a.Init(3, 2, kMvNeuralTanh);  // no bias bit: one column per input
    EXPECT_EQ(a.GetMatrix().GetCols(), 3);
    EXPECT_MV_ERROR(a.Init(-1, 2, 0), MvErr::ArgErr);
}

TEST(MvNeuralLayer, DeltasAndGradient)
{
    MvNeuralLayer next;  // linear with bias: 1 output of 2 inputs + bias
    next.SetMatrix(MakeMatrix(1, 3, {2, -1, 7}));
    // Output delta is target minus output, times the derivative, which is 1 for a linear layer: 1
    // - 0.25 = 0.75.
    next.OutputDelta(MakeVector({0.25}), MakeVector({1}));
    EXPECT_EQ(ValuesOf(next.GetDelta()), std::vector<double>{0.75});

    MvNeuralLayer hidden;
    hidden.SetType(kMvNeuralLogistic | kMvNeuralBias);
    hidden.SetMatrix(MvMatrix(2, 2));
    // e = (2, -1) * 0.75 without the bias weight's part; times y (1 - y) for y = 0.5.
    hidden.HiddenDelta(MakeVector({0.5, 0.5}), next);
    EXPECT_EQ(ValuesOf(hidden.GetDelta()), (std::vector<double>{0.375, -0.1875}));
    // The next layer takes two inputs, so a single hidden output does not fit. The failed call
    // leaves the delta alone, and the gradient below still uses it.
    EXPECT_MV_ERROR(hidden.HiddenDelta(MakeVector({0.5}), next), MvErr::DimMismatch);

    // The gradient is each delta times the input with the bias 1 appended: 0.375 * (4, 1) = (1.5,
    // 0.375) and -0.1875 * (4, 1) = (-0.75, -0.1875).
    const MvMatrix g = hidden.Gradient(MakeVector({4}));
    EXPECT_TRUE(g == MakeMatrix(2, 2, {1.5, 0.375, -0.75, -0.1875}));
    EXPECT_MV_ERROR(hidden.Gradient(MakeVector({4, 4})), MvErr::DimMismatch);
}

TEST(MvNeuralLayer, MomentumAddsThePreviousChange)
{
    MvNeuralLayer layer;  // linear with bias
    layer.SetMatrix(MakeMatrix(1, 2, {1, 0}));
    // Update does not compute the delta again, so this 2 serves all three updates below although
    // the weights change in between.
    layer.OutputDelta(MakeVector({1}), MakeVector({3}));  // delta 2
    const MvVector input = MakeVector({0.5});
    // First change: rate 0.5 * delta 2 * (0.5, 1) = (0.5, 1); the second adds 0.25 times it.
    layer.Update(input, 0.5, 0.25, 0.0);
    EXPECT_TRUE(layer.GetPrevChange() == MakeMatrix(1, 2, {0.5, 1}));
    EXPECT_TRUE(layer.GetMatrix() == MakeMatrix(1, 2, {1.5, 1}));
    // The step is (0.5, 1) + 0.25 * (0.5, 1) = (0.625, 1.25). These values are exact in binary, so
    // the matrices can be compared with ==.
    layer.Update(input, 0.5, 0.25, 0.0);
    EXPECT_TRUE(layer.GetPrevChange() == MakeMatrix(1, 2, {0.625, 1.25}));
    EXPECT_TRUE(layer.GetMatrix() == MakeMatrix(1, 2, {2.125, 2.25}));
    layer.Update(input, 0.5, 0.0, 0.0);  // without momentum the memory is cleared
    EXPECT_EQ(layer.GetPrevChange().GetCols(), 0);
    EXPECT_TRUE(layer.GetMatrix() == MakeMatrix(1, 2, {2.625, 3.25}));
}

TEST(MvNeuralLayer, NoiseScalesEachChangeWithinItsBand)
{
    MvNeuralLayer quiet;
    quiet.Init(3, 4, kOutput);
    // Copied after Init and before any learning, so both layers start from the same weights and
    // seed and differ in the noise argument alone.
    MvNeuralLayer noisy = quiet;
    const MvMatrix start = quiet.GetMatrix();
    quiet.OutputDelta(MakeVector({0, 0, 0, 0}), MakeVector({1, -1, 2, 0.5}));
    noisy.OutputDelta(MakeVector({0, 0, 0, 0}), MakeVector({1, -1, 2, 0.5}));
    const MvVector input = MakeVector({1, 2, 3});
    quiet.Update(input, 0.1, 0.0, 0.0);
    noisy.Update(input, 0.1, 0.0, 0.2);
    // Without noise no random number is drawn and the seed stands still; with noise it moves on.
    EXPECT_EQ(quiet.GetSeed(), MvNeuralLayer::kInitialSeed);
    EXPECT_NE(noisy.GetSeed(), MvNeuralLayer::kInitialSeed);
    bool anyDifferent = false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double plain = quiet.GetMatrix()(r, c) - start(r, c);
            const double scaled = noisy.GetMatrix()(r, c) - start(r, c);
            // Noise 0.2 may stretch or shrink a change by up to a fifth of its size. The 1e-15
            // covers rounding from subtracting the start weights.
            EXPECT_LE(std::fabs(scaled - plain), 0.2 * std::fabs(plain) + 1e-15) << r << "," << c;
            anyDifferent = anyDifferent || scaled != plain;
        }
    // The band check alone would also pass if the noise had no effect at all.
    EXPECT_TRUE(anyDifferent);
}

TEST(MvNeuralLayer, CopyKeepsTheLearningState)
{
    MvNeuralLayer layer;
    layer.SetName("hidden");
    layer.SetOption(2, 5);
    layer.Init(2, 2, kHidden);
    layer.SetSrcColorType(kLab);
    layer.OutputDelta(MakeVector({0, 0}), MakeVector({1, 1}));
    // Momentum and noise are both non-zero here, so the previous change is filled and the seed has
    // moved. A copy that fell back to fresh values would be noticed.
    layer.Update(MakeVector({1, 1}), 0.1, 0.5, 0.1);
    const MvNeuralLayer copy = layer;
    EXPECT_EQ(copy.GetName(), MvString("hidden"));
    EXPECT_EQ(const_cast<MvNeuralLayer&>(copy).GetOption(2), 5);
    EXPECT_TRUE(copy.GetMatrix() == layer.GetMatrix());
    EXPECT_EQ(copy.GetSrcColorType(), kLab);
    EXPECT_EQ(copy.GetType(), kHidden);
    EXPECT_EQ(ValuesOf(copy.GetDelta()), ValuesOf(layer.GetDelta()));
    EXPECT_TRUE(copy.GetPrevChange() == layer.GetPrevChange());
    EXPECT_EQ(copy.GetSeed(), layer.GetSeed());
    EXPECT_EQ(copy.GetRefCount(), 1);
}

TEST(MvBPNeuralNetworkScaled, SetLayersTakesSizesAndTypes)
{
    struct Case {
        const char* name;
        MvArray<int> sizes, types;
        std::vector<int> expectedTypes;
        std::vector<std::pair<int, int>> shapes;  // rows x cols of each layer
    };
    // Layer k takes types[k + 1], or the last type given when the list is shorter. Its matrix has
    // sizes[k + 1] rows and sizes[k] columns, plus one for a bias: {3, 8, 3} with biases gives 8 x
    // 4 and 3 x 9.
    const Case cases[] = {
        {"hidden and output", {3, 8, 3}, {0, kHidden, kOutput}, {kHidden, kOutput}, {{8, 4}, {3, 9}}},
        {"types[0] is only a fallback", {2, 4, 1}, {kMvNeuralLogistic | kMvNeuralBias},
            {0x102, 0x102}, {{4, 3}, {1, 5}}},
        {"last type carries on", {2, 3, 3, 1}, {0, kMvNeuralTanh}, {3, 3, 3}, {{3, 2}, {3, 3}, {1, 3}}},
        {"no types keeps the default", {2, 2}, {}, {kOutput}, {{2, 3}}},
        {"one size: no layers", {4}, {kHidden}, {}, {}},
        {"no sizes", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvBPNeuralNetworkScaled net;
        net.SetLayers(c.sizes, c.types);
        // A wrong count has to end the test here, because the loop below uses it to index the
        // expected lists.
        ASSERT_EQ(net.GetLayerCount(), int(c.expectedTypes.size()));
        for (int k = 0; k < net.GetLayerCount(); ++k) {
            EXPECT_EQ(net.GetLayer(k).GetType(), c.expectedTypes[size_t(k)]) << k;
            EXPECT_EQ(net.GetLayer(k).GetMatrix().GetRows(), c.shapes[size_t(k)].first) << k;
            EXPECT_EQ(net.GetLayer(k).GetMatrix().GetCols(), c.shapes[size_t(k)].second) << k;
        }
    }
}

TEST(MvBPNeuralNetworkScaled, DimensionsAndColourTypesComeFromTheLayers)
{
    MvBPNeuralNetworkScaled net;
    EXPECT_EQ(net.GetSrcDim(), 0);
    // Without layers the argument comes straight back, for the dimension as for the colour type.
    // Once there are layers, the first one answers for the source and the last one for the
    // destination.
    EXPECT_EQ(net.GetDstDim(7), 7);
    EXPECT_EQ(net.GetSrcColorType(), 0);
    EXPECT_EQ(net.GetDstColorType(kLab), kLab);
    Configure(net, {3, 8, 4}, {0, kHidden, kOutput});
    EXPECT_EQ(net.GetSrcDim(), 3);
    EXPECT_EQ(net.GetDstDim(0), 4);
    EXPECT_EQ(net.GetSrcColorType(), kLab);
    EXPECT_EQ(net.GetDstColorType(0), kCMYK);
    EXPECT_TRUE(net.Prepare(kLab));
    const MvVector out = net.Apply(MakeVector({0.1, 0.5, 0.9}, kLab));
    EXPECT_EQ(out.GetDim(), 4);
    EXPECT_EQ(out.GetColorType(), kCMYK);
    EXPECT_STREQ(net.GetClassName(), "MvBPNeuralNetworkScaled");
    EXPECT_NE(MvCast<MvBPNeuralNetwork>(static_cast<MvObject*>(&net)), nullptr);
}

TEST(MvBPNeuralNetworkScaled, ScalesIntoTheWorkingRange)
{
    MvBPNeuralNetworkScaled net;
    net.SetLayers({2, 2}, {kMvNeuralLinear});
    // The arguments are input low, output low, input high and output high. A value v is mapped to
    // 0.01 + 0.98 (v - low) / (high - low), so 50 in [0, 100] gives 0.5, and 100 in [-100, 100]
    // gives 0.99.
    net.SetScaling(MakeVector({0, -100}), MakeVector({10}), MakeVector({100, 100}), MakeVector({20}));
    const MvVector in = net.ScaleInput(MakeVector({50, 100}));
    EXPECT_DOUBLE_EQ(in[0], 0.5);
    EXPECT_DOUBLE_EQ(in[1], 0.99);
    EXPECT_DOUBLE_EQ(net.ScaleOutput(MakeVector({10}))[0], 0.01);
    EXPECT_DOUBLE_EQ(net.UnscaleOutput(MakeVector({0.5}))[0], 15);
}

TEST(MvBPNeuralNetworkScaled, NetworkWithoutLayersOnlyScales)
{
    MvBPNeuralNetworkScaled net;
    // The ranges are stored before the colour types fail for want of layers.
    EXPECT_MV_ERROR(net.SetScaling(MakeVector({0}), MakeVector({0}), MakeVector({10}), MakeVector({100})),
        MvErr::IndexError);
    // With no layers between the two scalings, 5 in [0, 10] becomes 0.5 and then 50 in [0, 100].
    const MvVector out = net.Apply(MakeVector({5}));
    EXPECT_DOUBLE_EQ(out[0], 50);
    EXPECT_MV_ERROR(net.SetSrcColorType(kLab), MvErr::IndexError);
    EXPECT_MV_ERROR(net.SetDstColorType(kLab), MvErr::IndexError);
    EXPECT_MV_ERROR(net.LearnSample(MakeVector({5}), MakeVector({5}), 0.1, 0, 0), MvErr::IndexError);
}

// One step of a 1-1-1 linear network without bias, by hand: both layers start from the
// same weight w; the hidden error term uses the output weight before its update.
TEST(MvBPNeuralNetworkScaled, BackPropagationStepByHand)
{
    MvBPNeuralNetworkScaled net;
    Configure(net, {1, 1, 1}, {0, kMvNeuralLinear});
    // Read before learning, because LearnSample changes the matrix and the expected values start
    // from the old weight.
    const double w = net.GetLayer(0).GetMatrix()(0, 0);
    EXPECT_EQ(net.GetLayer(1).GetMatrix()(0, 0), w);
    const double rate = 0.5;
    net.LearnSample(MakeVector({0.5}), MakeVector({1.0}), rate, 0.0, 0.0);
    const double x = net.ScaleInput(MakeVector({0.5}))[0];  // 0.5 within rounding
    // The error is measured in the scaled range, so a target of 1.0 counts as 0.99.
    const double t = net.ScaleOutput(MakeVector({1.0}))[0];   // 0.99
    const double h = w * x;
    const double o = w * h;
    const double deltaOut = t - o;
    // The linear hidden layer has derivative 1, so its delta is the output delta carried back
    // through w alone.
    const double deltaHidden = w * deltaOut;
    EXPECT_NEAR(net.GetLayer(1).GetMatrix()(0, 0), w + rate * deltaOut * h, 1e-15);
    EXPECT_NEAR(net.GetLayer(0).GetMatrix()(0, 0), w + rate * deltaHidden * x, 1e-15);
}

TEST(MvBPNeuralNetworkScaled, SameConfigurationLearnsTheSameWeights)
{
    MvMatrix inputs, targets;
    Samples(inputs, targets);
    struct Case {
        double momentum, noise;
    };
    // The third case draws noise, so the layers also have to use their generators equally often
    // for the seeds to agree.
    for (const Case& c : {Case{0.0, 0.0}, Case{0.5, 0.0}, Case{0.3, 0.1}}) {
        SCOPED_TRACE(c.momentum);
        SCOPED_TRACE(c.noise);
        MvBPNeuralNetworkScaled a, b;
        Configure(a, {2, 5, 1}, {0, kHidden, kOutput});
        Configure(b, {2, 5, 1}, {0, kHidden, kOutput});
        for (int pass = 0; pass < 5; ++pass) {
            a.Learn(inputs, targets, 0.2, c.momentum, c.noise);
            b.Learn(inputs, targets, 0.2, c.momentum, c.noise);
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(a.GetLayer(k).GetMatrix() == b.GetLayer(k).GetMatrix()) << k;
            EXPECT_EQ(a.GetLayer(k).GetSeed(), b.GetLayer(k).GetSeed()) << k;
        }
    }
}

TEST(MvBPNeuralNetworkScaled, LearningReducesTheError)
{
    MvMatrix inputs, targets;
    Samples(inputs, targets);
    MvBPNeuralNetworkScaled net;
    Configure(net, {2, 6, 1}, {0, kHidden, kOutput});
    const double before = SquaredError(net, inputs, targets);
    for (int pass = 0; pass < 300; ++pass)
        net.Learn(inputs, targets, 0.1, 0.5, 0.0);
    const double after = SquaredError(net, inputs, targets);
    // The factor 20 shows real learning, not a small drift; the next check bounds the error that
    // is left.
    EXPECT_LT(after, before / 20);
    EXPECT_LT(after / 25, 1e-3);  // mean squared error
}

TEST(MvBPNeuralNetworkScaled, MismatchedSizesFail)
{
    MvBPNeuralNetworkScaled net;
    Configure(net, {2, 3, 1}, {0, kHidden, kOutput});
    // The scaling runs before the layers and has ranges for two inputs only, so the third value
    // fails there with an IndexError.
    EXPECT_MV_ERROR(net.LearnSample(MakeVector({0.5, 0.5, 0.5}), MakeVector({0.5}), 0.1, 0, 0), MvErr::IndexError);
    EXPECT_MV_ERROR(net.Apply(MakeVector({0.5, 0.5, 0.5})), MvErr::IndexError);
    // Targets beyond the output range vector: the scaling refuses them.
    EXPECT_MV_ERROR(net.LearnSample(MakeVector({0.5, 0.5}), MakeVector({0.5, 1}), 0.1, 0, 0), MvErr::IndexError);
    MvBPNeuralNetworkScaled wide;
    wide.SetLayers({2, 3, 1}, {0, kHidden, kOutput});
    // Ranges wider than the network let the extra values through the scaling, so here the layers
    // themselves refuse them with a DimMismatch.
    wide.SetScaling(MvVector(3), MvVector(2), MvVector(3, 0, 1.0, 1.0, 1.0), MvVector(2, 0, 1.0, 1.0));
    EXPECT_MV_ERROR(wide.Apply(MakeVector({0.5, 0.5, 0.5})), MvErr::DimMismatch);
    EXPECT_MV_ERROR(wide.LearnSample(MakeVector({0.5, 0.5}), MakeVector({0.5, 0.5}), 0.1, 0, 0), MvErr::DimMismatch);
}

}  // namespace
