#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvDisplayBackEnd.h"

class MvDataBase;

// The monitor simulation: up to three simulated monitors described by two key/value text
// files in the maker's application-data folder. "MonitorSimulation.txt" lists them
// ("Display0".."Display2" name each monitor's section, "Rect0".."Rect2" name the key of
// its rectangle, "SimulonDisplay" the monitor a simulated display instrument measures);
// "MonitorSimulationControls.txt" holds sections of the same names whose values take
// precedence. Every call reads the files afresh; a missing or unreadable file raises
// nothing and leaves its values at their defaults.

constexpr const char* kMvMonitorSimulationFile = "MonitorSimulation.txt";
constexpr const char* kMvMonitorSimulationControlsFile = "MonitorSimulationControls.txt";

// Empties both stores, then reads the first file into simulation and the second into
// controls; reading stops at the first file that cannot be read.
MV_EXPORT void ReadMonitorSimulationFiles(MvDataBase& simulation, MvDataBase& controls);
// The number of "Display" + i keys (i = 0, 1, 2 in turn) whose value names an existing
// entry of the first file, up to the first one that does not: 0 to 3.
MV_EXPORT int GetSimulatedMonitorCount();
// The rectangle of monitor i: the value of the key named by "Rect" + i, or "%d 0 960 1024"
// with 1280 * i, as left, top, width and height; a missing item reads as 0.
MV_EXPORT MvRect GetSimulatedMonitorRect(int index);
// Registers the simulated monitors as the simulation back end of the display layer
// (SetSimulationBackEnd): "Simulated Monitor <i>" for i below GetSimulatedMonitorCount,
// at GetSimulatedMonitorRect(i), monitor 0 primary; their gamma ramps are MvErr::VideocardHasNoGammaTable.
// Runs at start-up in every program that links the simulation; calling it again does nothing.
MV_EXPORT void RegisterMonitorSimulation();
// The value of key in the section of the monitor that "SimulonDisplay" names (default
// "Display0"): from the controls file, else from the simulation file, else defaultValue.
MV_EXPORT MvString GetMonitorSimulationValue(const MvString& key, const MvString& defaultValue);

// The display simulation, applied in this order to the RGB values (colour type "RGB ",
// 0..255 per channel) a simulated display instrument is asked to measure. Each step
// returns a new vector of the input's dimension and colour type, of which it changes the
// first three values (fewer than three: MvErr::DimMismatch), and reads its settings from the files
// when called.
// The gamma ramp of the first monitor (GetMonitorMgr) as three curves; MvErr::VideocardHasNoGammaTable when
// the ramp cannot be read.
MV_EXPORT MvVector SimulateDisplayGamma(const MvVector& rgb);
// "Matrix": 3 x 3 row by row (default the identity) times the values, limited to 0..255.
MV_EXPORT MvVector SimulateDisplayMatrix(const MvVector& rgb);
// "RLUT", "GLUT", "BLUT": per-channel curves on the values normalised to 0..1: no number
// is the identity, one number h the power x^h, more numbers samples equally spaced over
// 0..1 (linear between them, ends clamped). Default "0 1".
MV_EXPORT MvVector SimulateDisplayCurves(const MvVector& rgb);
// "Brightness" on all channels, then "RedGain", "GreenGain", "BlueGain" (default 1 each);
// not limited afterwards.
MV_EXPORT MvVector SimulateDisplayGains(const MvVector& rgb);
// "ICCProfile": empty leaves the values unchanged. A profile cannot be applied in this
// build: a non-empty value is MvErr::FeatureMissing naming it.
MV_EXPORT MvVector SimulateDisplayProfile(const MvVector& rgb);
// The five steps above in order.
MV_EXPORT MvVector SimulateDisplay(const MvVector& rgb);
