#pragma once

// Test control of the simulated i1iSis SDK (libEyeOne_iSis64.so). Its state lives in the
// simulated-SDK kit (MvSimKit.h) under keys "isis/..."; MvSimKit::Reset restores these
// defaults: a connected instrument with a chart inserted, conditions "M0;M1;M2", the
// option texts of kDefaultOptions, no barcode layout, no row delay.
//
// What the SDK functions do beyond returning their scripted codes (MvSimKit::FailNext):
// - Every failure (scripted or its own) sets "LastErrorCode" to the code and
//   "ExtendedErrorInformation" to a text naming the function, then calls the registered
//   error handler inside the call with (function name, code, that text).
// - ISIS_SetOption stores any key; "Reset" = "All" restores the default options;
//   "ChartType" = "41" reads the chart-information barcode: the layout of
//   SetBarcodeLayout becomes "NumberOfRows", "NumberOfColumns", "PatchSizeX" and
//   "PatchSizeY".
// - ISIS_TriggerPreScan without a chart is code 5.
// - ISIS_TriggerMeasurement waits the row-pair time per pair (all pairs for the whole
//   chart) in modelled instrument time.
// - ISIS_GetSpectrum answers Spectrum(condition, row, column) for the current
//   "IlluminationCondition"; a row or column outside "NumberOfRows" x "NumberOfColumns",
//   or a row not measured since the pre-scan, is code 3.

#include <string>
#include <vector>

#include "MvSimKit.h"

namespace MvSimIsis {

constexpr int kPreScanMs = 3000;
constexpr int kHomeMs = 1000;

MV_SIM_EXPORT void SetConnected(bool connected);
MV_SIM_EXPORT void SetChartInserted(bool inserted);
MV_SIM_EXPORT void SetOption(const std::string& key, const std::string& value);
MV_SIM_EXPORT std::string GetOption(const std::string& key);
// The layout the pre-scan reads from a chart-information barcode.
MV_SIM_EXPORT void SetBarcodeLayout(int rows, int columns, double patchSizeX, double patchSizeY);
// Nominal instrument time of one row pair (0 by default); at the test time scale of the
// harness 5000 makes a pair last 50 ms.
MV_SIM_EXPORT void SetRowPairMs(int ms);
// Row pairs measured since the last pre-scan.
MV_SIM_EXPORT int MeasuredRowPairs();
// The generated spectrum of a patch under a condition ("M0", "M1", "M2").
MV_SIM_EXPORT std::vector<float> Spectrum(const std::string& condition, int row, int column);

}  // namespace MvSimIsis
