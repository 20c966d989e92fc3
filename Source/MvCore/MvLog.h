#pragma once

#include "MvCore/MvDefs.h"

// Debug-log categories written below the log itself (MvTools/MvDebug.h holds the log).
constexpr int kMvLogGeneral = 0;       // notes without a category of their own (beeps)
constexpr int kMvLogError = 3;         // every MvError except cancel
constexpr int kMvLogFileRead = 6;      // the key/value files read, with a hash of their text
constexpr int kMvLogMonitor = 14;      // monitor enumeration
constexpr int kMvLogMonitorDump = 15;  // EDID dumps of the monitor notes
constexpr int kMvLogStackTrace = 20;   // the call stack after an error line
constexpr int kMvLogCancel = 21;       // cancel errors and the stop and kill notes of threads

// The debug log as the layers below it reach it. The log installs its functions once at
// start-up; until then, or in a program without the log, every category is off and
// nothing is written. The hook's functions never throw and may run on any thread.
struct MvLogHook {
    bool (*isOn)(int category);
    void (*write)(int category, const char* text);  // one line; the log cuts and ends it
    void (*writeStackTrace)();                       // to kMvLogStackTrace when it is on
};

// hook must live until the process ends; null removes it.
MV_EXPORT void SetLogHook(const MvLogHook* hook);
MV_EXPORT bool LogIsOn(int category);
MV_EXPORT void LogWrite(int category, const char* text);
// printf-style for integers and texts (no floating-point conversions: the C runtime's
// locale would apply); long lines are cut by the log.
MV_EXPORT void LogPrintf(int category, const char* format, ...) MV_PRINTF_FORMAT(2, 3);
MV_EXPORT void LogStackTrace();
