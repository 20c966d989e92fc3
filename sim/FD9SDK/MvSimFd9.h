#pragma once

// Test control of the simulated FD-9 SDK (libFD9SDK.so), shared by the Larchet and
// Fernwick plug-ins. Plain values live in the simulated-SDK kit (MvSimKit.h) under keys
// "FD9/..."; records live in the simulation. MvSimKit::Reset restores the defaults: one
// instrument, status 1, no jobs, no queued events, nothing scripted.
//
// Events are never delivered from inside an SDK call: SDK functions and tests queue them
// (Post), and Pump delivers the queue in order on the calling thread, including the events
// queued by the handler's own SDK calls. A test that wants the SDK's own thread runs Pump
// on a thread of its own. With "FD9/AutoEvents" 1 (the default) the instrument moves on
// by itself:
// - FD9_StartCapture queues 4 and 5 with the job id "FD9/CaptureJob" (default 0);
// - FD9_StartPatchRecognition queues 6 and 7;
// - FD9_StartMeasurement2 queues 8 and 11 with the count "FD9/FinalCount" (default: the
//   patch count of the reference data of the last recognition), then 9 with it.
//
// What the other functions do beyond their scripted codes (MvSimKit::FailNext):
// - FD9_GetDeviceList reports "FD9/Devices" instruments (default 1), named "FD-9 USB<i>".
// - FD9_GetSystemInfo fills the record of SetSystemInfo (default: DefaultSystemInfo).
// - FD9_GetStatus reports "FD9/Status" (default 1) at offset 16.
// - FD9_GetCaptureResult answers kind "FD9/CaptureKind" (default 1) and, for kind 0, the
//   record of SetCapture.
// - FD9_StartPatchRecognition records its arguments byte for byte (Recognitions).
// - FD9_GetPatchRecognitionResult2 answers the scripted pass (ScriptRecognition), the
//   n-th call the n-th entry (the last one again after the end).
// - FD9_SetOption / FD9_GetOption keep the options under "FD9/Option/<id>";
//   "FD9/ReportCondition" overrides what option 0 reads back.
// - FD9_GetData fills Value(patch, condition code, kind, i) under the current options 0
//   and 3, and the position (area "FD9/DataArea/<patch>" or "FD9/DataArea", default 0;
//   row patch / "FD9/DataCols", column patch % "FD9/DataCols", default 1); FailData
//   scripts a result for one read.
// - FD9_GetLastError answers "FD9/LastError".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MvFd9Sdk.h"
#include "MvSimKit.h"

namespace MvSimFd9 {

struct Event {
    int32_t code;
    uint32_t job;
    uint32_t page;
    uint32_t count;
};

// Queues an event; Pump delivers it.
MV_SIM_EXPORT void Post(int32_t code, uint32_t job = 0, uint32_t page = 0, uint32_t count = 0);
// Delivers queued events in order until the queue is empty or limit events were
// delivered; events without a registered handler are dropped. Returns the delivered ones.
MV_SIM_EXPORT int Pump(int limit = 1000);
MV_SIM_EXPORT std::vector<Event> Pending();
MV_SIM_EXPORT bool HasHandler();

MV_SIM_EXPORT FD9_SystemInfo DefaultSystemInfo();
MV_SIM_EXPORT void SetSystemInfo(const FD9_SystemInfo& info);
MV_SIM_EXPORT void SetJobs(const std::vector<std::pair<uint32_t, std::string>>& jobs);
MV_SIM_EXPORT void SetCapture(const FD9_CaptureData& data);

// One pass of patch recognition as the SDK answers it.
struct Recognition {
    uint32_t reliability = 0;
    FD9_ChartDefinition result{};
};
MV_SIM_EXPORT void ScriptRecognition(const std::vector<Recognition>& passes);
// A result of one area per (rows, columns, patches) entry, geometry of area i
// (100 i, 200 i, 600, 500, 700, 650) and the opaque blocks filled with a pattern.
MV_SIM_EXPORT FD9_ChartDefinition MakeResult(const std::vector<FD9_AreaLayout>& areas);

// What one FD9_StartPatchRecognition call received.
struct Received {
    int32_t mode = 0;
    bool hasDefinition = false;
    std::vector<uint8_t> definition;  // the 3448 bytes, empty without a definition
    int32_t colorKind = 0;
    int32_t count = 0;
    std::vector<FD9_PatchRecord> patches;
};
MV_SIM_EXPORT std::vector<Received> Recognitions();

// The value i the simulation delivers for a patch under a condition code and data kind.
MV_SIM_EXPORT float Value(int patch, int condition, int kind, int i);
// The read of kind for patch under condition answers code.
MV_SIM_EXPORT void FailData(int condition, int patch, int kind, int code);

}  // namespace MvSimFd9
