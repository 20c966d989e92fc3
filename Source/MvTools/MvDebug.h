#pragma once

#include <atomic>
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "Mvio/MvStream.h"

class MvDataBase;

constexpr int kMvDebugCategoryCount = 33;

// One category of the log. The table lives until the process ends; the flag may be read
// and switched from any thread (a change takes effect with the next line).
struct MvDebugCategory {
    int index;
    const char* name;
    std::atomic<bool> on;
};

// The process-wide debug log: 33 numbered categories (1 always on, 2 always off). Each
// line goes to the log stream in one Write, under a lock that serialises whole lines;
// nothing here throws to the caller.

// printf-style in the C numeric conventions; the text is cut to at most 4093 bytes (at a
// UTF-8 character boundary) and gets a line end when it has none.
MV_EXPORT void DebugPrintf(int category, const char* format, ...) MV_PRINTF_FORMAT(2, 3);
// Writes text plus a line end when it is empty or has none. A line that does not get the
// lock within 10000 ms is dropped, and so are lines that the log stream itself causes.
MV_EXPORT void DebugWrite(int category, const char* text);
MV_EXPORT void DebugWriteString(int category, const MvString& text);
// Writes title, a line feed and the record's text form as one entry, under the rules of
// DebugWrite; a null record writes the title alone.
MV_EXPORT void DebugDumpDataBase(int category, const MvDataBase* record, const char* title);
MV_EXPORT bool IsDebugCategoryOn(int category);
// 0..32 sets one category, -1 all of them; other numbers do nothing.
MV_EXPORT void SetDebugCategory(int category, bool on);
// MvErr::IndexError outside 0..32.
MV_EXPORT const MvDebugCategory& GetDebugCategory(int index);
// Writes the current call stack to category 20 when that category is on.
MV_EXPORT void WriteStackTrace();

// Makes stream the log stream; null selects the default stream. The log keeps a
// reference of its own to the stream it uses (the caller keeps its own) and releases it
// when the stream is replaced. Waits for a line being written.
MV_EXPORT void SetDebugStream(MvStream* stream);
// The current log stream (no reference added); null before the first line or SetDebugStream.
MV_EXPORT MvStream* GetDebugStream();

// The default log stream: collects bytes until a line end and then hands the text to the
// system's debug output (on Linux silent unless MV_DEBUG_LOG asks for stderr or a file).
// Written only under the log's line lock.
class MV_EXPORT MvOutputDebugStream : public MvStreamImplemented {
    MV_DECLARE_CLASS(MvOutputDebugStream)
public:
    void Write(const void* data, int64_t count, int64_t* written = nullptr) override;

private:
    MvString mPending;  // bytes of the line not yet handed on
};

// The one instance, created on the first call; it is never freed (no reference added).
MV_EXPORT MvOutputDebugStream* GetDefaultDebugStream();

// Times its own scope: the destructor writes "TIMER <name>: <ms> ms" to the category.
// An empty name writes nothing.
class MV_EXPORT MvTimer {
public:
    MvTimer(const MvString& name, int category);
    ~MvTimer();
    MvTimer(const MvTimer&) = delete;
    MvTimer& operator=(const MvTimer&) = delete;

private:
    MvString mName;
    int mCategory;
    uint32_t mStart = 0;  // GetClock when started
};
