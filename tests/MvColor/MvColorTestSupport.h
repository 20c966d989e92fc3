/*
 * Builds MvVector and MvMatrix values from plain number lists and compares vectors within a
 * tolerance. VectorNear copies its expected vector into a std::vector and passes it to ValuesNear,
 * so both give the same dimension check and failure text. MvDensityModeScope changes the global
 * gDensityMode for as long as the scope object lives.
 */
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvColors.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvReferenceData.h"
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
    // The negated <= makes a NaN on either side fail, because NaN <= tol is false; a plain > test
    // would let it pass.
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
    // Holds the mode found at construction, so nested scopes unwind correctly in reverse order.
    int mSaved;
};

// Columns of the given values, typed.
inline MvMatrix Columns(int type, const std::vector<std::vector<double>>& columns)
{
    // The row count comes from the first column, so the list must hold at least one.
    MvMatrix m(int(columns[0].size()), int(columns.size()), type);
    for (int j = 0; j < int(columns.size()); ++j)
        m.SetColumn(j, MakeVector(columns[size_t(j)], type));
    return m;
}
