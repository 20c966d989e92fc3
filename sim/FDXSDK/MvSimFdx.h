#pragma once

// Test control of the simulated MYIRO-1 SDK (libFDXSDK.so). Its state lives in the
// simulated-SDK kit (MvSimKit.h) under keys "FDX/..."; MvSimKit::Reset restores the
// defaults: one USB port, no handler, no scan, no events scripted.
//
// What the SDK functions do beyond returning their scripted codes (MvSimKit::FailNext):
// - FDX_GetDevicePortList lists "FDX/Ports" ports (default 1), ports named "USB<i>".
// - FDX_Calibration fires events 7 and 8 (9 when "FDX/CalibrationFails" is 1).
// - FDX_StartMeasurement fires events 2 and "FDX/StartOutcome" (default 3; 0 fires
//   nothing, so a test fires the outcome itself).
// - FDX_GetMeasureData without records answers "FDX/Patches" (default: the samples the
//   host handed the kit, else 1) and the
//   direction "FDX/Direction"; with records it fills each with Value(patch, condition,
//   kind, i) for its room, or "FDX/ValueCount" values when that is set (never more than
//   the room, but the count reports the scripted number); a non-zero "FDX/RecordsFail"
//   is the result of every read with records. Emission and ambient requests
//   answer one record.
// - FDX_GetError answers "FDX/Error" (default 0).
// Events are delivered synchronously on the calling thread (Fire, or a thread of the
// test's own); the kit's lock is never held then.

#include <cstdint>

#include "MvSimKit.h"

namespace MvSimFdx {

MV_SIM_EXPORT void SetPortCount(int count);
// Delivers an event to the registered handler, as the instrument's button or the SDK
// does; false without a handler.
MV_SIM_EXPORT bool Fire(int event, int rawDataCount = 0, int error = 0);
MV_SIM_EXPORT bool HasHandler();
// The value i the simulation delivers for a patch, a condition and a data kind.
MV_SIM_EXPORT float Value(int patch, int condition, int dataKind, int i);

}  // namespace MvSimFdx
