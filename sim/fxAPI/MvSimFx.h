#pragma once

// Test control of the simulated FD-7/FD-5 SDK (libfxAPI.so). Its state lives in the
// simulated-SDK kit under keys "fx/..."; MvSimKit::Reset restores the defaults: one
// attached spectral instrument (variation 100), closed, no button pressed, every property
// 0, scans of 12 samples.
//
// What the functions do beyond their scripted codes (MvSimKit::FailNext by name):
// - DIEnumDevice without an instrument is 23; a handle other than the one it gave is 7.
// - DIGetSpectrum asks for 36 values (reflectance of the sample under the current
//   measurement illuminant, property 4) or 75 (emission); other counts are 7, a sample
//   the last measurement does not hold 22. Samples the host handed the kit come first;
//   a scan over them holds them as samples 1 to n between two samples of paper.
// - DIGetButtonStatus, with nothing scripted and a host's operator, answers the
//   operator's press (both buttons down) and then the buttons up.
// - DIGetColor answers ColorValues of the sample under the current colour space (5).
// - DIGetButtonStatus answers the scripted polls in order, then the timed press when one
//   is set and its modelled time has come, else both flags 0.

#include <utility>
#include <vector>

#include "MvSimKit.h"

namespace MvSimFx {

MV_SIM_EXPORT void SetPresent(bool present);
MV_SIM_EXPORT void SetVariation(int variation);
MV_SIM_EXPORT void SetScanSamples(int count);
MV_SIM_EXPORT int GetProperty(int id);
MV_SIM_EXPORT bool IsOpen();
// Flags (first, second) of the coming polls, one pair per poll.
MV_SIM_EXPORT void ScriptButtons(const std::vector<std::pair<int, int>>& polls);
// From fromMs to toMs of modelled time after this call (toMs below 0: for ever), polls
// that have no scripted answer see the flags.
MV_SIM_EXPORT void SetTimedPress(int first, int second, int fromMs, int toMs);

MV_SIM_EXPORT std::vector<float> Reflectance(int sample, int illuminant);
MV_SIM_EXPORT std::vector<float> Emission();
MV_SIM_EXPORT std::vector<float> ColorValues(int sample, int colorSpace);

}  // namespace MvSimFx
