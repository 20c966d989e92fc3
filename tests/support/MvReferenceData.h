#pragma once

#include <string>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "Mvio/MvFileSpec.h"

// Public reference data for the tests and benchmarks; no test framework needed.

inline const char* const kFogra39Path = "/usr/share/color/icc/FOGRA39L.ti3";

// The reference data of the tree, tests/data (see its README.md); the MvReferenceData target
// defines where it lies.
#ifndef MV_REFERENCE_DATA_DIR
#error "link the MvReferenceData target"
#endif
// A real CMYK printer profile (ICC 2.2, lut16 A2B and B2A tags) that no one here wrote.
inline const char* const kCMYKPrinterProfilePath = MV_REFERENCE_DATA_DIR "/icc/FOGRA39L-test-cmyk.icc";
// The CIE tables that the spectra code embeds, as published (CSV with # comments).
inline const char* const kDaylightBasisPath = MV_REFERENCE_DATA_DIR "/cie-daylight-basis.csv";
inline const char* const kFluorescent5nmPath = MV_REFERENCE_DATA_DIR "/cie-f-series-5nm.csv";
inline const char* const kRobertsonLinesPath = MV_REFERENCE_DATA_DIR "/robertson-cct.csv";
// Every file above: a test binary fails at its start, naming the file, when one is missing.
inline const char* const kReferenceDataFiles[] = {
    kCMYKPrinterProfilePath, kDaylightBasisPath, kFluorescent5nmPath, kRobertsonLinesPath};

// The CMYK and Lab data sets of a CGATS file, read by the library's CGATS reader (the
// FOGRA sets of icc-profiles-free). False, with both matrices empty, when the file is
// missing, unreadable or lacks either set.
inline bool ReadCMYKLabSet(const std::string& path, MvMatrix& cmyk, MvMatrix& lab)
{
    cmyk = MvMatrix();
    lab = MvMatrix();
    try {
        const MvFileSpec file(MvString(path.c_str()));
        IT8Format2MatrixReader device(&cmyk, MvColorType::CMYK, nullptr, true);
        device.ReadFile(file);
        IT8Format2MatrixReader measured(&lab, MvColorType::Lab, nullptr, true);
        measured.ReadFile(file);
    } catch (const MvError&) {
        cmyk = MvMatrix();
        lab = MvMatrix();
        return false;
    }
    return cmyk.GetCols() > 0 && cmyk.GetCols() == lab.GetCols();
}

// FOGRA39L, read once per process; ok is false (and both matrices empty) without it.
struct MvFogra39Chart {
    MvMatrix cmyk;
    MvMatrix lab;
    bool ok = false;
};
inline const MvFogra39Chart& Fogra39Chart()
{
    static const MvFogra39Chart chart = [] {
        MvFogra39Chart c;
        c.ok = ReadCMYKLabSet(kFogra39Path, c.cmyk, c.lab);
        return c;
    }();
    return chart;
}

// Splits sample pairs into those to fit and every n-th one (from index n / 2) held out.
inline void SplitHeldOut(const MvMatrix& source, const MvMatrix& target, int n, MvMatrix& fitSource,
    MvMatrix& fitTarget, MvMatrix& heldSource, MvMatrix& heldTarget)
{
    fitSource = MvMatrix(source.GetRows(), 0, source.GetColorType());
    heldSource = fitSource;
    fitTarget = MvMatrix(target.GetRows(), 0, target.GetColorType());
    heldTarget = fitTarget;
    for (int j = 0; j < source.GetCols(); ++j) {
        const bool held = j % n == n / 2;
        (held ? heldSource : fitSource).InsertColumn(-1, source.GetColumn(j));
        (held ? heldTarget : fitTarget).InsertColumn(-1, target.GetColumn(j));
    }
}
