#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MvColor/MvColors.h"
#include "MvMath/MvMatrix.h"

// Public reference data for the tests and benchmarks; no test framework needed.

inline const char* const kFogra39Path = "/usr/share/color/icc/FOGRA39L.ti3";

// The CMYK and Lab columns of a CGATS ".ti3" set laid out as SAMPLE_ID, four CMYK, three
// XYZ and three Lab fields (the FOGRA sets of icc-profiles-free). False, with both
// matrices empty, when the file is missing or has another layout.
inline bool ReadCMYKLabSet(const std::string& path, MvMatrix& cmyk, MvMatrix& lab)
{
    cmyk = MvMatrix();
    lab = MvMatrix();
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0)
            break;
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line) && line.rfind("END_DATA", 0) != 0) {
        std::istringstream fields(line);
        std::vector<double> row(11);
        for (double& x : row)
            fields >> x;
        if (!fields)
            return false;
        rows.push_back(row);
    }
    if (rows.empty())
        return false;
    const int n = int(rows.size());
    cmyk = MvMatrix(4, n, MvColorType::CMYK);
    lab = MvMatrix(3, n, MvColorType::Lab);
    for (int j = 0; j < n; ++j) {
        for (int r = 0; r < 4; ++r)
            cmyk.GetValueRef(r, j) = rows[size_t(j)][size_t(1 + r)];
        for (int r = 0; r < 3; ++r)
            lab.GetValueRef(r, j) = rows[size_t(j)][size_t(8 + r)];
    }
    return true;
}
