#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/MvColors.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"
#include "MvTools/MvGlobalSettings.h"

inline MvVector MakeVector(std::initializer_list<double> values, int type = 0)
{
    return MvVector(int(values.size()), type, values.begin());
}

inline MvVector MakeVector(const std::vector<double>& values, int type = 0)
{
    return MvVector(int(values.size()), type, values.data());
}

inline std::string TypeName(int type) { return MvColors::GetColorTypeName(type).c_str(); }

// Every value of v within tol of the expected one, and v of the expected dimension.
inline ::testing::AssertionResult ValuesNear(const MvVector& v, const std::vector<double>& expected, double tol)
{
    if (v.GetDim() != int(expected.size()))
        return ::testing::AssertionFailure() << "dimension " << v.GetDim() << ", expected " << expected.size();
    for (int i = 0; i < v.GetDim(); ++i)
        if (!(std::fabs(v[i] - expected[size_t(i)]) <= tol))
            return ::testing::AssertionFailure()
                << "value " << i << " is " << v[i] << ", expected " << expected[size_t(i)] << " +- " << tol;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult VectorNear(const MvVector& v, const MvVector& expected, double tol)
{
    std::vector<double> values;
    for (int i = 0; i < expected.GetDim(); ++i)
        values.push_back(expected[i]);
    return ValuesNear(v, values, tol);
}

// Sets gDensityMode for one test and restores it afterwards.
class MvDensityModeScope {
public:
    explicit MvDensityModeScope(int mode) : mSaved(gDensityMode) { gDensityMode = mode; }
    ~MvDensityModeScope() { gDensityMode = mSaved; }
    MvDensityModeScope(const MvDensityModeScope&) = delete;
    MvDensityModeScope& operator=(const MvDensityModeScope&) = delete;

private:
    int mSaved;
};

// The CMYK and Lab columns of a CGATS ".ti3" set laid out as SAMPLE_ID, four CMYK,
// three XYZ and three Lab fields (the FOGRA sets of icc-profiles-free). False when the
// file is missing or has another layout.
inline bool ReadCMYKLabSet(const std::string& path, MvMatrix& cmyk, MvMatrix& lab)
{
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
        for (int i = 0; i < 4; ++i)
            cmyk.GetValueRef(i, j) = rows[size_t(j)][size_t(1 + i)];
        for (int i = 0; i < 3; ++i)
            lab.GetValueRef(i, j) = rows[size_t(j)][size_t(8 + i)];
    }
    return true;
}
inline const char* const kFogra39Path = "/usr/share/color/icc/FOGRA39L.ti3";
