#pragma once

#include "MvCore/MvDefs.h"

class MvString;

constexpr int kMvDebugCategoryCount = 33;

struct MvDebugCategory {
    int index;
    const char* name;
    bool on;
};

// The process-wide debug log: 33 numbered categories (1 always on, 2 always off).
MV_EXPORT void DebugPrintf(int category, const char* format, ...) MV_PRINTF_FORMAT(2, 3);
MV_EXPORT void DebugWrite(int category, const char* text);
MV_EXPORT void DebugWriteString(int category, const MvString& text);
MV_EXPORT bool IsDebugCategoryOn(int category);
// 0..32 sets one category, -1 all of them; other numbers do nothing.
MV_EXPORT void SetDebugCategory(int category, bool on);
MV_EXPORT const MvDebugCategory& GetDebugCategory(int index);
// Writes the current call stack to category 20 when that category is on.
MV_EXPORT void WriteStackTrace();

// Receives every written line (with its line end); null restores the default sink.
using MvDebugSink = void (*)(const char* line, void* context);
MV_EXPORT void SetDebugSink(MvDebugSink sink, void* context);
