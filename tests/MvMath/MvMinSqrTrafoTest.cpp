/*
 * Checks a least-squares transform together with the polynomial model it relies on. The model
 * normalises an input and expands it into monomials, and the fit finds the coefficient matrix that
 * maps those parameters to the destinations. Points are matrix columns and channels are rows. A
 * model must be set before normalisation or fitting, and Apply needs both a model and a finished
 * fit. Weighted and robust fits are compared with known lines that contain outliers.
 */
#include "MvMath/MvMinSqrTrafo.h"

#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMathTestSupport.h"
#include "MvTools/MvRandom.h"
#include "MvTrafoTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');

// A least-squares transform holding a polynomial model of the degree.
MvMinSqrTrafo* NewPolynomialFit(int degree)
{
    // The caller owns the returned transform and must release it. The model is handed over with
    // true, so it needs no release of its own.
    MvMinSqrTrafo* fit = new MvMinSqrTrafo;
    fit->SetParamTrafo(new MvPolynomSrc2ParamTrafo(degree), true);
    return fit;
}

MvMatrix RandomPoints(int dim, int count, int seed)
{
    MvRandom random(seed);
    MvMatrix m(dim, count, kRGB);
    // Filled column by column, so one point takes dim consecutive draws.
    for (int j = 0; j < count; ++j)
        for (int r = 0; r < dim; ++r)
            m.GetValueRef(r, j) = RandomUniform(random, 0.0, 1.0);
    return m;
}

TEST(MvPolynomSrc2ParamTrafo, MonomialsInDegreeAndLexicographicOrder)
{
    struct Case {
        int degree;
        std::vector<double> in;
        std::vector<double> expected;
    };
    const double x = 2, y = 3, z = 5;
    // The order matters because coefficient column k belongs to monomial k. A negative degree
    // yields no parameters at all, whereas degree 0 or an empty input still yields the constant 1.
    const Case cases[] = {
        {2, {x}, {1, x, x * x}},
        {2, {x, y}, {1, x, y, x * x, x * y, y * y}},
        {2, {x, y, z}, {1, x, y, z, x * x, x * y, x * z, y * y, y * z, z * z}},
        {3, {x, y}, {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y}},
        {0, {x, y, z}, {1}},
        {-1, {x, y}, {}},
        {2, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        SCOPED_TRACE(c.in.size());
        MvPolynomSrc2ParamTrafo model(c.degree);
        const MvVector out = model.Apply(MvVector(int(c.in.size()), kRGB, c.in.data()));
        EXPECT_EQ(ValuesOf(out), c.expected);
        // Parameters are not a colour, so the input's type is dropped.
        EXPECT_EQ(out.GetColorType(), 0);
    }
}

TEST(MvPolynomSrc2ParamTrafo, SetSourceDerivesTheParameterCount)
{
    struct Case {
        int dim, degree, count;
    };
    // The count is the number of monomials up to the degree, (dim + degree) over degree: for 3
    // channels and degree 2 it is 5 * 4 / 2 = 10, for 4 channels and degree 3 it is 7 * 6 * 5 / 6
    // = 35.
    for (const Case& c : {Case{3, 2, 10}, Case{3, 3, 20}, Case{3, 0, 1}, Case{1, 2, 3}, Case{4, 3, 35}}) {
        SCOPED_TRACE(c.dim * 10 + c.degree);
        MvPolynomSrc2ParamTrafo* model = new MvPolynomSrc2ParamTrafo(c.degree);
        model->SetSource(c.dim, kCMYK);
        EXPECT_EQ(model->GetSrcDim(), c.dim);
        EXPECT_EQ(model->GetSrcColorType(), kCMYK);
        EXPECT_EQ(model->GetDstDim(0), c.count);
        EXPECT_EQ(model->GetDstColorType(kCMYK), 0);
        model->Release();
    }
}

TEST(MvPolynomSrc2ParamTrafo, NormalisationFromDataUsesRowMinimumAndMaximum)
{
    MvPolynomSrc2ParamTrafo model(1);
    // Row 0 lies between 2 and 4, row 1 between -10 and 10.
    model.SetNormalizationFromData(ColumnMatrix({{2, -10}, {3, 10}, {4, 0}}, kLab));
    EXPECT_EQ(model.GetSrcDim(), 2);
    EXPECT_EQ(model.GetSrcColorType(), kLab);
    EXPECT_EQ(model.GetOffset().GetColorType(), kLab);
    // Each channel becomes (value - minimum) / maximum, so the divisor is the maximum and not the
    // range: (4 - 2) / 4 = 0.5 and (10 + 10) / 10 = 2. Results may therefore exceed 1.
    EXPECT_EQ(ValuesOf(model.Apply(MakeVector({4, 10}))), (std::vector<double>{1, 0.5, 2}));
    // A later normalisation of another dimension replaces the first one.
    model.SetNormalizationFromData(ColumnMatrix({{1}, {3}}));
    // (3 - 1) / 3 = 2/3, with the dimension now 1 instead of 2.
    EXPECT_EQ(ValuesOf(model.Apply(MakeVector({3}))), (std::vector<double>{1, 2.0 / 3}));
    // Without any point there is no minimum or maximum to take.
    EXPECT_MV_ERROR(model.SetNormalizationFromData(MvMatrix(2, 0)), MvErr::IndexError);
}

// A channel that is 0 in every point (an unused ink) gets the divisor 1, so the model
// keeps working instead of dividing by zero in every later call.
TEST(MvPolynomSrc2ParamTrafo, ChannelThatIsAlwaysZeroIsNotScaled)
{
    MvPolynomSrc2ParamTrafo model(1);
    model.SetNormalizationFromData(ColumnMatrix({{0.5, 0}, {1, 0}, {0.25, 0}}, kCMYK));
    EXPECT_EQ(ValuesOf(model.GetDivisor()), (std::vector<double>{1, 1}));
    // Channel 0 has minimum 0.25 and maximum 1, giving (0.75 - 0.25) / 1 = 0.5. Channel 1 passes
    // through unchanged because its offset is 0 and its divisor 1.
    EXPECT_EQ(ValuesOf(model.Apply(MakeVector({0.75, 0.5}))), (std::vector<double>{1, 0.5, 0.5}));
}

TEST(MvPolynomSrc2ParamTrafo, NormalisationErrors)
{
    MvPolynomSrc2ParamTrafo model(2);
    // A zero divisor is accepted here and reported only when the model is used, which includes
    // SetSource.
    model.SetNormalization(MakeVector({0, 0}), MakeVector({1, 0}));
    EXPECT_MV_ERROR(model.Apply(MakeVector({1, 1})), MvErr::DivZero);
    EXPECT_MV_ERROR(model.SetSource(2, 0), MvErr::DivZero);
    model.SetNormalization(MakeVector({0, 0}), MvVector());
    // The offset has two entries and the input three, so the offset alone is enough to cause the
    // mismatch.
    EXPECT_MV_ERROR(model.Apply(MakeVector({1, 1, 1})), MvErr::DimMismatch);
    model.SetNormalization(MvVector(), MvVector());
    // Two empty vectors switch normalisation off, and any input dimension is accepted again: 3
    // channels at degree 2 give 10 parameters.
    EXPECT_EQ(model.Apply(MakeVector({1, 1, 1})).GetDim(), 10);
}

TEST(MvMinSqrTrafo, ParabolaThroughThreePoints)
{
    MvMinSqrTrafo* fit = NewPolynomialFit(2);
    // The points lie on 1 + x + x * x, so all three coefficients are 1 and the input 3 gives 1 + 3
    // + 9 = 13.
    fit->Fit(ColumnMatrix({{0}, {1}, {2}}, kCMYK), ColumnMatrix({{1}, {3}, {7}}, kLab), MvMatrix());
    const MvMatrix c = fit->GetMatrix();
    ASSERT_EQ(c.GetRows(), 1);
    ASSERT_EQ(c.GetCols(), 3);
    EXPECT_NEAR(c(0, 0), 1, 1e-12);
    EXPECT_NEAR(c(0, 1), 1, 1e-12);
    EXPECT_NEAR(c(0, 2), 1, 1e-12);
    const MvVector out = fit->Apply(MakeVector({3}));
    EXPECT_NEAR(out[0], 13, 1e-10);
    EXPECT_EQ(out.GetColorType(), kLab);
    EXPECT_EQ(fit->GetSrcDim(), 1);
    EXPECT_EQ(fit->GetDstDim(0), 1);
    EXPECT_EQ(fit->GetSrcColorType(), kCMYK);
    EXPECT_EQ(fit->GetDstColorType(0), kLab);
    EXPECT_TRUE(fit->Prepare(kCMYK));
    fit->Release();
}

TEST(MvMinSqrTrafo, SquareSystemReproducesTheDestinations)
{
    const MvMatrix src = RandomPoints(3, 10, 3);
    MvMatrix dst = RandomPoints(2, 10, 4);
    dst.SetColorType(kLab);
    MvMinSqrTrafo* fit = NewPolynomialFit(2);  // 10 parameters
    // Ten points for ten parameters leave no freedom, so the fit must pass through each
    // destination instead of averaging.
    fit->Fit(src, dst, MvMatrix());
    const MvMatrix predicted = fit->ApplyMatrix(src);
    for (int j = 0; j < 10; ++j)
        for (int r = 0; r < 2; ++r)
            EXPECT_NEAR(predicted(r, j), dst(r, j), 1e-6) << r << "," << j;
    // Five points cannot determine ten parameters, and the fit rejects them with an argument
    // error.
    EXPECT_MV_ERROR(fit->Fit(RandomPoints(3, 5, 1), RandomPoints(2, 5, 2), MvMatrix()),
        MvErr::ArgErr);
    fit->Release();
}

TEST(MvMinSqrTrafo, CubicFitRecoversAPolynomialMapping)
{
    // Destinations that are themselves cubic in the normalised sources are fitted exactly
    // (up to rounding) by a degree-3 model with normalisation from the data.
    MvMatrix src = RandomPoints(3, 200, 11);
    src *= 100.0;
    MvMatrix dst(2, 200, kLab);
    for (int j = 0; j < 200; ++j) {
        const double x = src(0, j) / 100, y = src(1, j) / 100, z = src(2, j) / 100;
        dst.GetValueRef(0, j) = 1 + 2 * x - y * z + 0.5 * x * x * x;
        dst.GetValueRef(1, j) = z * z * y - 3 * x * y;
    }
    MvMinSqrTrafo* fit = NewPolynomialFit(3);
    // The divisor 100 brings the sources back to the scale of x, y and z, which keeps the cubic
    // terms near 1 instead of near a million.
    fit->SetNormalization(MvVector(3), MakeVector({100, 100, 100}));
    fit->Fit(src, dst, MvMatrix());
    const MvVector out = fit->Apply(MakeVector({50, 20, 80}));
    // The input becomes x = 0.5, y = 0.2, z = 0.8, so y * z = 0.16 and 0.5 * x * x * x = 0.0625.
    EXPECT_NEAR(out[0], 1 + 1 - 0.16 + 0.0625, 1e-6);
    EXPECT_NEAR(out[1], 0.64 * 0.2 - 0.3, 1e-6);
    fit->Release();
}

TEST(MvMinSqrTrafo, WeightsFitEveryDestinationRowOnItsOwn)
{
    // y = 2x + 1 with one outlier per row; a zero weight removes it from that row's fit.
    MvMatrix src(1, 8);
    MvMatrix dst(2, 8);
    MvMatrix weights(2, 8);
    weights.Fill(1.0);
    for (int j = 0; j < 8; ++j) {
        src.GetValueRef(0, j) = j;
        dst.GetValueRef(0, j) = j == 5 ? 100 : 2 * j + 1;
        dst.GetValueRef(1, j) = j == 2 ? -50 : 2 * j + 1;
    }
    // Weights are indexed like the destinations, by row and point, so point 5 is ignored for row 0
    // but still counts for row 1, and point 2 the other way round.
    weights.GetValueRef(0, 5) = 0;
    weights.GetValueRef(1, 2) = 0;
    MvMinSqrTrafo* fit = NewPolynomialFit(1);
    MvRecordingProgress progress;
    fit->Fit(src, dst, weights, &progress);
    const MvMatrix c = fit->GetMatrix();
    for (int r = 0; r < 2; ++r) {
        EXPECT_NEAR(c(r, 0), 1, 1e-9) << r;
        EXPECT_NEAR(c(r, 1), 2, 1e-9) << r;
    }
    EXPECT_EQ(progress.mValues, (std::vector<double>{0.5, 1.0, 0.5, 1.0}));  // once per row
    // The weights must match the destinations in both rows and columns; one shared row for two
    // destination rows is refused.
    EXPECT_MV_ERROR(fit->Fit(src, dst, MvMatrix(1, 8), nullptr), MvErr::IndexError);
    EXPECT_MV_ERROR(fit->Fit(src, dst, MvMatrix(2, 7), nullptr), MvErr::IndexError);
    // The failed fits kept the coefficients.
    EXPECT_TRUE(fit->GetMatrix() == c);
    fit->Release();
}

TEST(MvMinSqrTrafo, RobustFitDownweightsTheOutlier)
{
    MvMatrix src(1, 10);
    MvMatrix dst(1, 10);
    for (int j = 0; j < 10; ++j) {
        src.GetValueRef(0, j) = j;
        dst.GetValueRef(0, j) = j == 5 ? 100 : 2 * j + 1;
    }
    MvMinSqrTrafo* plain = NewPolynomialFit(1);
    plain->Fit(src, dst, MvMatrix());
    // At 5 the outlier lies 89 above the line's value 11. Spread over ten equally weighted points,
    // this lifts the constant from 1 to about 7.5.
    EXPECT_GT(std::fabs(plain->GetMatrix()(0, 0) - 1), 5);  // pulled by the outlier
    // Quantile 0 and 0.5 put the threshold among the small residuals, while 2.0 lies beyond the
    // largest one.
    for (const double quantile : {0.0, 0.5, 2.0}) {
        SCOPED_TRACE(quantile);
        MvMinSqrTrafo* fit = NewPolynomialFit(1);
        fit->FitRobust(src, dst, quantile);
        const MvMatrix c = fit->GetMatrix();
        if (quantile >= 1) {
            // The largest residual is the threshold: every point keeps weight 1.
            EXPECT_NEAR(c(0, 0), plain->GetMatrix()(0, 0), 1e-9);
        } else {
            // Weight 0.001 leaves a small pull of the outlier (largest for quantile 0.5,
            // which keeps only the points 0 .. 4 at full weight).
            EXPECT_NEAR(c(0, 0), 1, 0.05);
            EXPECT_NEAR(c(0, 1), 2, 0.05);
        }
        fit->Release();
    }
    plain->Release();
}

TEST(MvMinSqrTrafo, FailuresOfApplyFitAndModel)
{
    MvMinSqrTrafo* fit = NewPolynomialFit(1);
    // A model alone is not enough: before the first fit there are no coefficients, and the
    // destination dimension is 0.
    EXPECT_MV_ERROR(fit->Apply(MakeVector({1})), MvErr::UndefProc);
    EXPECT_EQ(fit->GetDstDim(0), 0);
    // Two source points against one destination point; the counts must agree.
    EXPECT_MV_ERROR(fit->Fit(ColumnMatrix({{0}, {1}}), ColumnMatrix({{0}}), MvMatrix()), MvErr::ArgErr);
    // Two points are just enough for the two parameters of a straight line in one channel. The
    // destinations have two rows, hence the dimension 2 below.
    fit->Fit(ColumnMatrix({{0}, {1}}), ColumnMatrix({{0, 1}, {2, 3}}), MvMatrix());
    EXPECT_EQ(fit->GetDstDim(0), 2);
    // The input's dimension is not compared with the fit's: a longer one has more
    // parameters than the coefficients have columns.
    EXPECT_MV_ERROR(fit->Apply(MakeVector({1, 1})), MvErr::DimMismatch);
    // Removing the model makes Apply, Fit and both normalisation setters fail, even though a fit
    // was made before. Prepare still succeeds, so its result does not show that the transform is
    // usable.
    fit->SetParamTrafo(nullptr, false);
    EXPECT_MV_ERROR(fit->Apply(MakeVector({1})), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(
        fit->Fit(ColumnMatrix({{0}, {1}}), ColumnMatrix({{0}, {1}}), MvMatrix()), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(fit->SetNormalization(MvVector(), MvVector()), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(fit->SetNormalizationFromData(ColumnMatrix({{0}})), MvErr::PtrInvalid);
    EXPECT_TRUE(fit->Prepare(0));
    fit->Release();
}

TEST(MvMinSqrTrafo, SetParamTrafoCountsReferences)
{
    MvPolynomSrc2ParamTrafo* model = new MvPolynomSrc2ParamTrafo(1);
    {
        MvMinSqrTrafo* fit = new MvMinSqrTrafo;
        // Passing false adds a reference, so the test keeps its own and must still release the
        // model at the end.
        fit->SetParamTrafo(model, false);
        EXPECT_EQ(model->GetRefCount(), 2);
        fit->SetParamTrafo(model, false);  // the same model again
        EXPECT_EQ(model->GetRefCount(), 2);
        EXPECT_EQ(fit->GetParamTrafo(), model);
        fit->Release();
        EXPECT_EQ(model->GetRefCount(), 1);
    }
    // The extra reference is the one given away with true below; without it the transform would
    // take over the test's only reference.
    model->AddRef();
    MvMinSqrTrafo* adopting = new MvMinSqrTrafo;
    adopting->SetParamTrafo(model, true);
    EXPECT_EQ(model->GetRefCount(), 2);
    // Setting null releases the adopted reference at once, before the transform itself goes away.
    adopting->SetParamTrafo(nullptr, false);
    EXPECT_EQ(model->GetRefCount(), 1);
    adopting->Release();
    model->Release();
}

TEST(MvMinSqrTrafo, ClassNamesAndStoredForm)
{
    MvMinSqrTrafo* fit = NewPolynomialFit(2);
    EXPECT_STREQ(fit->GetClassName(), "MvMinSqrTrafo");
    // The polynomial model reports the name of its base class, so that is also the type name it
    // stores.
    EXPECT_STREQ(fit->GetParamTrafo()->GetClassName(), "MvSrc2ParamTrafo");
    EXPECT_NE(MvCast<MvSrc2ParamTrafo>(static_cast<MvObject*>(fit->GetParamTrafo())), nullptr);
    EXPECT_NE(MvCast<MvTrafo>(static_cast<MvObject*>(fit)), nullptr);
    fit->Fit(ColumnMatrix({{0}, {1}, {2}}), ColumnMatrix({{1}, {3}, {7}}), MvMatrix());
    for (MvTrafo* t : {static_cast<MvTrafo*>(fit), static_cast<MvTrafo*>(fit->GetParamTrafo())}) {
        MvDataBase db;
        t->Write(db);
        // The type name is the sole entry even after a fit, so coefficients, degree and
        // normalisation are not written.
        EXPECT_EQ(db.GetCount(), 1);
        EXPECT_EQ(db.GetString("Type", MvString()), MvString(t->GetClassName()));
    }
    fit->Release();
}

}  // namespace
