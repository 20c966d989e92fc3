/*
 * Forwards log calls from the lower layers to the hook held in gHook; with no hook set they do
 * nothing.
 */
#include "MvCore/MvLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<const MvLogHook*> gHook{nullptr};

// Longer than the longest line the log keeps, so that the log makes the cut.
constexpr int kLineBytes = 8192;

}  // namespace

// The release store pairs with the acquire loads below: a thread that sees the pointer also sees
// the filled-in hook.
void SetLogHook(const MvLogHook* hook) { gHook.store(hook, std::memory_order_release); }

bool LogIsOn(int category)
{
    const MvLogHook* hook = gHook.load(std::memory_order_acquire);
    return hook && hook->isOn(category);
}

void LogWrite(int category, const char* text)
{
    // Unlike LogPrintf, this does not ask isOn first.
    if (const MvLogHook* hook = gHook.load(std::memory_order_acquire))
        hook->write(category, text ? text : "");
}

void LogPrintf(int category, const char* format, ...)
{
    const MvLogHook* hook = gHook.load(std::memory_order_acquire);
    if (!hook || !format || !hook->isOn(category))
        return;
    char line[kLineBytes];
    va_list args;
    va_start(args, format);
    // Output past 8191 characters is dropped to leave room for the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    hook->write(category, line);
}

void LogStackTrace()
{
    if (const MvLogHook* hook = gHook.load(std::memory_order_acquire))
        hook->writeStackTrace();
}
