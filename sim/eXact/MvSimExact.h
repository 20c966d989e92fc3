#pragma once

// Test control of the simulated eXact SDK (libeXact.so, and the reduced builds
// libeXactNoScan.so without ScanIsSupported and libeXactNoExecute.so without Execute).
// Its state lives in the simulated-SDK kit under keys "eXact/...", so MvSimKit::Reset
// restores the defaults of every build: an instrument "eXact 1.50" that is present and
// not connected, interface version "2.1", scanning supported, filter position 0, a valid
// calibration with the single step "Auto" in mode "Software", three spectral sets M0, M2
// and M3 of 31 wavelengths from 400 nm, scan status IDLE.
//
// What the functions do beyond their scripted codes (MvSimKit::FailNext by name; a
// scripted failure answers false, "", -1 or 0 and sets the last error to that code and
// "<function> failed"):
// - Everything but the version, Connect and the error functions needs a connection
//   (last error 2 "Not connected").
// - Connect leaves no busy state standing: the scan status returns to IDLE (unless a test
//   asks for a busy instrument with SetBusyOnConnect).
// - Execute answers the commands the plug-in sends (replies below, each replaceable by
//   SetReply; an empty reply fails the command), "MENU GO HOME" and "MENU GO SPOTOPEN"
//   return the scan status to IDLE (a running scan stays), "MENU GO TASKLISTPAPER" starts
//   the paper-white reading (PAPERINPROGRESS) until PaperDone. Unknown commands fail.
// - ScanConfig needs a patch width above 0; ScanStart after it makes the status
//   READYTOSCAN; ScanAbort returns to IDLE.
// - IsDataReady is true from OperatorMeasuresSpot until the next GetSpectralSetCount.
// - While a host plays the operator (MvSimKit::SetOperator), ScanGetStatus finds the
//   instrument READYTOSCAN scanned by the operator (SCANCOMPLETE with the configured patch
//   count, or the host's samples when none is configured) and a paper-white reading in
//   progress done (PAPERCOMPLETE); scanned patch k is the host's sample k.

#include <string>

#include "MvSimKit.h"

namespace MvSimExact {

MV_SIM_EXPORT void SetPresent(bool present);
MV_SIM_EXPORT bool IsConnected();
MV_SIM_EXPORT void SetInterfaceVersion(const std::string& version);
MV_SIM_EXPORT void SetScanSupported(bool supported);  // the answer of ScanIsSupported
// The reply of a text command; "" makes the command fail.
MV_SIM_EXPORT void SetReply(const std::string& command, const std::string& reply);
MV_SIM_EXPORT void SetFilterPosition(int position);
MV_SIM_EXPORT void SetCalibration(int status, const std::string& steps, const std::string& mode);
MV_SIM_EXPORT void SetCalProgress(int progress);
// Spectral sets (";"-separated names) and wavelengths per set of every reading.
MV_SIM_EXPORT void SetSpectralSets(const std::string& names, int wavelengths);

// The operator's actions on the instrument.
MV_SIM_EXPORT void OperatorMeasuresSpot();
MV_SIM_EXPORT void OperatorStartsScan();  // SCANINPROGRESS
MV_SIM_EXPORT void OperatorScans(int patches);  // SCANCOMPLETE with that many patches
MV_SIM_EXPORT void PaperDone();  // PAPERCOMPLETE
MV_SIM_EXPORT void SetScanStatus(int status);
// The status reads PAPERINPROGRESS for the next ms of modelled time (MvSimKit::TimeScale),
// whatever the plug-in does, then IDLE.
MV_SIM_EXPORT void SetBusyFor(int ms);
// The next Connect leaves the instrument busy in that way for ms.
MV_SIM_EXPORT void SetBusyOnConnect(int ms);
MV_SIM_EXPORT int GetScanStatus();
// "count width" of the last ScanConfig; "" before one.
MV_SIM_EXPORT std::string GetScanConfig();
// ScanGetData of that patch and set fails (last error 14 "Patch not read").
MV_SIM_EXPORT void FailScanPatch(int patch, int set);

// The percent values the SDK delivers: of the spot reading (numbered from 1 by
// OperatorMeasuresSpot) and of a scanned patch, per set and wavelength index.
MV_SIM_EXPORT float SpotPercent(int reading, int set, int wavelength);
MV_SIM_EXPORT float ScanPercent(int patch, int set, int wavelength);

}  // namespace MvSimExact
