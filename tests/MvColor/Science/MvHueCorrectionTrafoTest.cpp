/*
 * Checks a hue correction that works in a frame set by an axis vector and shifts points inside a
 * sector around that axis. CorrectHue and UncorrectHue change two coordinates in place and must
 * undo each other. Apply does the same on channels 1 and 2 of a vector, with the mode choosing the
 * direction.
 */
#include "MvColor/Science/MvHueCorrectionTrafo.h"

#include <cmath>
#include <numbers>

#include "../MvColorTestSupport.h"
#include "MvData/MvDataBase.h"

namespace {

::testing::AssertionResult MatrixIs(const MvMatrix& m, double a, double b, double c, double d)
{
    if (m.GetRows() != 2 || m.GetCols() != 2 || m.GetColorType() != 0)
        return ::testing::AssertionFailure() << "not a 2 x 2 untyped matrix";
    // Row by row: element i sits at row i / 2 and column i % 2, so c is element 2 at (1, 0).
    const double want[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (std::fabs(m(i / 2, i % 2) - want[i]) > 1e-15)
            return ::testing::AssertionFailure() << "element " << i << " is " << m(i / 2, i % 2);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(MvHueCorrectionTrafo, Construction)
{
    const MvHueCorrectionTrafo identity(1, 0, 90, 0);
    EXPECT_TRUE(MatrixIs(identity.GetMatrix(), 1, 0, 0, 1));
    EXPECT_TRUE(MatrixIs(identity.GetInverseMatrix(), 1, 0, 0, 1));
    // The angle is given in degrees and kept in radians.
    EXPECT_EQ(identity.GetAngle(), 1.5707963267948966);
    EXPECT_EQ(identity.GetMode(), 0);

    const MvHueCorrectionTrafo quarter(0, 1, 0, 1);
    // The axis (0, 1) is the first column of the matrix, and the inverse maps it back to (1, 0).
    // The length is not normalised: the axis (2, 0) below gives an inverse of 0.5.
    EXPECT_TRUE(MatrixIs(quarter.GetMatrix(), 0, -1, 1, 0));
    EXPECT_TRUE(MatrixIs(quarter.GetInverseMatrix(), 0, 1, -1, 0));
    EXPECT_EQ(quarter.GetMode(), 1);

    const MvHueCorrectionTrafo twice(2, 0, 0, 0);
    EXPECT_TRUE(MatrixIs(twice.GetInverseMatrix(), 0.5, 0, 0, 0.5));

    // An axis of zero length spans no frame, so there is no inverse.
    EXPECT_MV_ERROR(MvHueCorrectionTrafo(0, 0, 10, 0), MvErr::SingularMatrixErr);
    MvHueCorrectionTrafo kept(2, 0, 0, 0);
    // A failed Init must leave the object whole: neither the matrix nor mode 1 may be taken over.
    EXPECT_MV_ERROR(kept.Init(0, 0, 30, 1), MvErr::SingularMatrixErr);
    EXPECT_TRUE(MatrixIs(kept.GetInverseMatrix(), 0.5, 0, 0, 0.5));
    EXPECT_EQ(kept.GetMode(), 0);

    // The default object corrects nothing.
    const MvHueCorrectionTrafo none;
    double x = 0.7;
    double y = 0.1;
    none.CorrectHue(x, y);
    EXPECT_EQ(x, 0.7);
    EXPECT_EQ(y, 0.1);
}

TEST(MvHueCorrectionTrafo, TypesAndClassName)
{
    MvHueCorrectionTrafo t(1, 0, 10, 0);
    EXPECT_EQ(t.GetSrcColorType(), 0);
    EXPECT_EQ(t.GetDstColorType(MvColorType::Lcs), 0);
    EXPECT_EQ(t.GetSrcDim(), 0);
    // The class name is that of the base class, yet MvCast still finds the derived type.
    EXPECT_STREQ(t.GetClassName(), "MvTrafo");
    EXPECT_EQ(MvCast<MvHueCorrectionTrafo>(&t), &t);
    MvDataBase db;
    t.Write(db);
    EXPECT_EQ(db.GetCount(), 1);
}

TEST(MvHueCorrectionTrafo, CorrectsOnlyInsideTheSector)
{
    const MvHueCorrectionTrafo t(1, 0, 30, 0);  // sector around the +x axis
    const double k = 30 * std::numbers::pi / 180;
    struct Row {
        double x, y;
        bool moves;
    };
    // The sector is |y| < x. The point (0.3, 0.3) lies on its border and stays, and (1.0, 0.4) is
    // inside but stays because the shift is zero at x = 1.
    const Row rows[] = {
        {0.5, 0.2, true}, {0.5, -0.2, true}, {1.5, 0.3, true}, {0.3, 0.3, false}, {0.3, 0.5, false},
        {-0.5, 0.1, false}, {0, 0, false}, {1.0, 0.4, false}, {0.2, -0.6, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        double x = row.x;
        double y = row.y;
        t.CorrectHue(x, y);
        EXPECT_EQ(x, row.x);  // the frame is the identity: only g changes
        // For (0.5, 0.2) the shift is 0.5 * 0.5236 * 0.3 = 0.0785, so y becomes 0.2785. Beyond x =
        // 1 the factor 1 - x turns negative and the shift changes direction.
        const double expected = row.moves ? row.y + (1 - row.x) * k * (row.x - std::fabs(row.y)) : row.y;
        EXPECT_NEAR(y, expected, 1e-15);
        t.UncorrectHue(x, y);
        EXPECT_NEAR(x, row.x, 1e-15);
        EXPECT_NEAR(y, row.y, 1e-15);
    }
}

TEST(MvHueCorrectionTrafo, UncorrectUndoesCorrectInARotatedFrame)
{
    // The same axes and angles as the four corrections in the MvLcs test.
    const double params[][3] = {{-66, -20, -14}, {100, -23, -25}, {-23, 83, 8}, {0, -100, 10}};
    for (const auto& p : params) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1] << ", " << p[2]);
        const MvHueCorrectionTrafo t(p[0], p[1], p[2], 0);
        int moved = 0;
        // The radii run from 5 to 200, so they fall on both sides of each axis length, where the
        // shift changes sign.
        for (double r = 5; r <= 200; r += 15)
            for (double a = 0; a < 360; a += 7.5) {
                const double x0 = r * std::cos(a * std::numbers::pi / 180);
                const double y0 = r * std::sin(a * std::numbers::pi / 180);
                double x = x0;
                double y = y0;
                t.CorrectHue(x, y);
                if (std::fabs(x - x0) + std::fabs(y - y0) > 1e-9)
                    ++moved;
                t.UncorrectHue(x, y);
                EXPECT_NEAR(x, x0, 1e-9);
                EXPECT_NEAR(y, y0, 1e-9);
            }
        // Without this, a correction that does nothing would pass the round trip.
        EXPECT_GT(moved, 0);
    }
}

TEST(MvHueCorrectionTrafo, TransformCorrectsChannelsOneAndTwo)
{
    MvHueCorrectionTrafo forward(100, -23, -25, 0);
    MvHueCorrectionTrafo backward(100, -23, -25, 1);
    // In the frame of the axis (100, -23) the point (60, -5) is about (0.58, 0.08), inside the
    // sector, so the correction really moves it.
    const MvVector in = MakeVector({55, 60, -5}, MvColorType::Lcs);
    const MvVector out = forward.Apply(in);
    EXPECT_EQ(out.GetColorType(), MvColorType::Lcs);
    EXPECT_EQ(out[0], 55);
    double x = 60;
    double y = -5;
    forward.CorrectHue(x, y);
    EXPECT_TRUE(ValuesNear(out, {55, x, y}, 0));
    EXPECT_TRUE(VectorNear(backward.Apply(out), in, 1e-12));
    // Two channels end at index 1, but the correction also needs channel 2.
    EXPECT_MV_ERROR(forward.Apply(MakeVector({1, 2})), MvErr::IndexError);
}
