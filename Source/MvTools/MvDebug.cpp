#include "MvTools/MvDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvLocale.h"

namespace {

MvDebugCategory gCategories[kMvDebugCategoryCount] = {
    {0, "General", true},
    {1, "Always on", true},
    {2, "Always off", false},
    {3, "Error", true},
    {4, "CallApp", false},
    {5, "CallUI", false},
    {6, "DataBase", false},
    {7, "PDF internal", false},
    {8, "PixMap", false},
    {9, "Kinnex", false},
    {10, "Kinnex details", false},
    {11, "ColorCharts", false},
    {12, "Sockets", false},
    {13, "Preset", false},
    {14, "Monitor", false},
    {15, "MonitorVerbose", false},
    {16, "MonitorVCP", false},
    {17, "MeasDevice", false},
    {18, "", false},
    {19, "Test tool", false},
    {20, "Stack trace", false},
    {21, "Test 1", false},
    {22, "Test 2", false},
    {23, "Cache", false},
    {24, "Thread", false},
    {25, "Events", false},
    {26, "pdfEngine", false},
    {27, "Timing", false},
    {28, "Verbose0", false},
    {29, "Verbose1", false},
    {30, "DebugSpotColorsIteration", false},
    {31, "KVZ", false},
    {32, "", false},
};

MvDebugSink gSink = nullptr;
void* gSinkContext = nullptr;

constexpr int kLineLimit = 4094;

}  // namespace

bool IsDebugCategoryOn(int category)
{
    if (category == 1)
        return true;
    if (category == 2 || category < 0 || category >= kMvDebugCategoryCount)
        return false;
    return gCategories[category].on;
}

void SetDebugCategory(int category, bool on)
{
    if (category == -1) {
        for (MvDebugCategory& c : gCategories)
            c.on = on;
    } else if (category >= 0 && category < kMvDebugCategoryCount) {
        gCategories[category].on = on;
    }
}

const MvDebugCategory& GetDebugCategory(int index)
{
    if (index < 0 || index >= kMvDebugCategoryCount)
        MV_RAISE(IndexError, "debug category");
    return gCategories[index];
}

void DebugPrintf(int category, const char* format, ...)
{
    if (!IsDebugCategoryOn(category))
        return;
    char line[kLineLimit];
    va_list args;
    va_start(args, format);
    MvFormatC(line, sizeof line - 1, format, args);
    va_end(args);
    DebugWrite(category, line);
}

void DebugWrite(int category, const char* text)
{
    if (!IsDebugCategoryOn(category) || !text)
        return;
    MvString line(text);
    if (line.IsEmpty() || text[line.GetLength() - 1] != '\n')
        line += '\n';
    if (gSink)
        gSink(line.c_str(), gSinkContext);
}

void DebugWriteString(int category, const MvString& text) { DebugWrite(category, text.c_str()); }

void WriteStackTrace() {}

void SetDebugSink(MvDebugSink sink, void* context)
{
    gSink = sink;
    gSinkContext = context;
}
