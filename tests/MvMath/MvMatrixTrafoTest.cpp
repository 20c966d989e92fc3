/*
 * Checks a transform that multiplies a colour vector by a stored matrix. The matrix columns set
 * the source dimension, its rows and colour type set the destination, and the source type is kept
 * apart from the matrix. An empty matrix passes the input through unchanged, while an input that
 * does not fit the columns raises an error.
 */
#include "MvMath/MvMatrixTrafo.h"

#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');

}  // namespace

TEST(MvMatrixTrafo, EmptyMatrixIsTheIdentity)
{
    MvMatrixTrafo t;
    EXPECT_EQ(t.GetSrcDim(), 0);
    // Without a matrix the destination dimension is 0 whatever the argument, yet Apply still
    // returns all three values, so 0 here does not mean an empty result.
    EXPECT_EQ(t.GetDstDim(3), 0);
    EXPECT_EQ(t.GetDstColorType(kLab), 0);
    EXPECT_TRUE(t.Prepare(kLab));
    const MvVector in = MakeVector({1, 2, 3}, kLab);
    const MvVector out = t.Apply(in);
    EXPECT_EQ(ValuesOf(out), ValuesOf(in));
    EXPECT_EQ(out.GetColorType(), kLab);
}

TEST(MvMatrixTrafo, MultipliesAndTypesLikeTheMatrix)
{
    MvMatrixTrafo t;
    t.SetMatrix(MakeMatrix(2, 3, {1, 2, 3, 0, -1, 0.5}, kLab));
    t.SetSrcColorType(kXYZ);
    EXPECT_EQ(t.GetSrcDim(), 3);
    EXPECT_EQ(t.GetDstDim(7), 2);
    EXPECT_EQ(t.GetSrcColorType(), kXYZ);
    EXPECT_EQ(t.GetDstColorType(kXYZ), kLab);
    // Row 0 gives 1*1 + 2*1 + 3*2 = 9 and row 1 gives 0*1 - 1*1 + 0.5*2 = 0.
    const MvVector out = t.Apply(MakeVector({1, 1, 2}, kXYZ));
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{9, 0}));
    EXPECT_EQ(out.GetColorType(), kLab);

    // The destination type lives in the matrix itself, so setting it retags the stored matrix.
    t.SetDstColorType(kXYZ);
    EXPECT_EQ(t.GetDstColorType(0), kXYZ);
    EXPECT_EQ(t.GetMatrix().GetColorType(), kXYZ);

    // The points are the columns (1, 1, 2) and (0, 0, 1), which map to (9, 0) and (3, 0.5).
    const MvMatrix columns = t.ApplyMatrix(MakeMatrix(3, 2, {1, 0, 1, 0, 2, 1}));
    EXPECT_EQ(columns, MakeMatrix(2, 2, {9, 3, 0, 0.5}));
    EXPECT_EQ(columns.GetColorType(), kXYZ);

    EXPECT_MV_ERROR(t.Apply(MakeVector({1, 2})), MvErr::DimMismatch);
    MvMatrixTrafo wide;
    wide.SetMatrix(MakeMatrix(3, 4, std::vector<double>(12, 1.0)));
    EXPECT_MV_ERROR(wide.Apply(MakeVector({1, 2, 3})), MvErr::DimMismatch);
}

TEST(MvMatrixTrafo, MatrixIsAValueCopy)
{
    MvMatrix m = MakeMatrix(1, 1, {2});
    MvMatrixTrafo t;
    t.SetMatrix(m);
    m.GetValueRef(0, 0) = 5;
    EXPECT_EQ(t.GetMatrix()(0, 0), 2);
    MvMatrix copy = t.GetMatrix();
    copy.GetValueRef(0, 0) = 7;
    EXPECT_EQ(t.Apply(MakeVector({1}))[0], 2);
}

TEST(MvMatrixTrafo, StoresOnlyItsTypeAndHasNoPixelPaths)
{
    MvMatrixTrafo t;
    t.SetMatrix(MakeMatrix(1, 1, {2}));
    MvDataBase db;
    t.Write(db);
    EXPECT_EQ(db.GetCount(), 1);
    EXPECT_EQ(db.GetString("Type", MvString()), MvString("MvMatrixTrafo"));
    EXPECT_FALSE(t.SupportsPixels8());
    EXPECT_FALSE(t.SupportsPixels16());
    EXPECT_EQ(MvCast<MvTrafo>(&t), static_cast<MvTrafo*>(&t));
    EXPECT_EQ(MvCast<MvMatrixTrafo>(&t), &t);
}
