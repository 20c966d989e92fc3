/*
 * Checks which column of a colour matrix is picked as the media white, and what comes back with
 * it: the column's index, its colour in the matrix's own type and the white as XYZ. The same
 * output variables serve call after call, so every check refers to the latest successful call.
 */
#include "MvColor/Science/MvMediaWhite.h"

#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

TEST(MvMediaWhite, BrightestColumnFirstOfEqual)
{
    MvMatrix xyz(3, 4, MvColorType::XYZ);
    const double columns[4][3] = {{10, 10, 10}, {90, 95, 80}, {95, 90, 80}, {50, 60, 70}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            xyz.GetValueRef(r, c) = columns[c][r];
    MvVector color;
    MvVector white;
    // An index no call here returns, so the check also shows that the argument was written.
    int index = -7;
    FindMediaWhite(xyz, color, white, kMvMediaWhiteBrightest, &index);
    EXPECT_EQ(index, 1);  // columns 1 and 2 have the same sum
    EXPECT_EQ(white.GetColorType(), MvColorType::XYZ);
    // Columns 1 and 2 both sum to 265, but their second values are 95 and 90, so 95 confirms the
    // first of the equals.
    EXPECT_EQ(white[1], 95.0);

    // Lab data are compared by their XYZ; the colour keeps its own type.
    MvMatrix lab(3, 3, MvColorType::Lab);
    const double labs[3][3] = {{50, 0, 0}, {96, -1, 2}, {90, 0, 0}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            lab.GetValueRef(r, c) = labs[c][r];
    FindMediaWhite(lab, color, white, kMvMediaWhiteBrightest, &index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(color.GetColorType(), MvColorType::Lab);
    EXPECT_EQ(color[0], 96.0);
    EXPECT_EQ(white.GetColorType(), MvColorType::XYZ);

    // A matrix without columns is no error: it gives index -1 and an empty white.
    FindMediaWhite(MvMatrix(3, 0, MvColorType::Lab), color, white, kMvMediaWhiteBrightest, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(white.GetDim(), 0);
    EXPECT_MV_ERROR(FindMediaWhite(lab, color, white, 1, &index), MvErr::ArgErr);
}
