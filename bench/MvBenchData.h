/*
 * Reads a text table of measured colours into two matrices with one column per kept row, so column
 * j of both belongs to the same patch. Rows are gathered first because their count sizes the
 * matrices.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MvColor/MvColors.h"
#include "MvMath/MvMatrix.h"

// The CMYK and Lab columns of FOGRA39L (icc-profiles-free: SAMPLE_ID, CMYK, XYZ, Lab per
// line); both empty when the file is missing.
inline void ReadFogra39(MvMatrix& cmyk, MvMatrix& lab)
{
    std::ifstream in("/usr/share/color/icc/FOGRA39L.ti3");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0)
            break;
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line) && line.rfind("END_DATA", 0) != 0) {
        std::istringstream fields(line);
        // ID at 0, CMYK at 1 to 4, XYZ at 5 to 7, Lab at 8 to 10.
        std::vector<double> row(11);
        for (double& x : row)
            fields >> x;
        // A short row or a non-numeric field, the ID included, fails the stream and drops the row.
        if (fields)
            rows.push_back(row);
    }
    const int n = int(rows.size());
    cmyk = MvMatrix(4, n, MvColorType::CMYK);
    lab = MvMatrix(3, n, MvColorType::Lab);
    for (int j = 0; j < n; ++j) {
        for (int r = 0; r < 4; ++r)
            cmyk.GetValueRef(r, j) = rows[size_t(j)][size_t(1 + r)];
        for (int r = 0; r < 3; ++r)
            lab.GetValueRef(r, j) = rows[size_t(j)][size_t(8 + r)];
    }
}
