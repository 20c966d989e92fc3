#include "MvTools/MvDebug.h"

#include <cstdarg>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvLocale.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"

namespace {

// Constant-initialised, so the table exists before any code runs and needs no guard.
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

constexpr int kMaxLineBytes = 4093;  // longest formatted text of DebugPrintf
constexpr unsigned kLineLockTimeoutMs = 10000;

// The line lock (a ticket spin lock) and the stream it guards.
int gLineServing = 1;
int gLineNext = 0;
std::atomic<MvStream*> gLogStream{nullptr};
// Set when the process ends or this library is unloaded: later lines are dropped.
std::atomic<bool> gLogClosed{false};

// Set while this thread is inside the log writer.
thread_local bool tInWriter = false;

class WriterScope {
public:
    WriterScope() { tInWriter = true; }
    ~WriterScope() { tInWriter = false; }
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;
};

}  // namespace

bool IsDebugCategoryOn(int category)
{
    if (category == 1)
        return true;
    if (category == 2 || category < 0 || category >= kMvDebugCategoryCount)
        return false;
    return gCategories[category].on.load(std::memory_order_relaxed);
}

void SetDebugCategory(int category, bool on)
{
    if (category == -1) {
        for (MvDebugCategory& c : gCategories)
            c.on.store(on, std::memory_order_relaxed);
    } else if (category >= 0 && category < kMvDebugCategoryCount) {
        gCategories[category].on.store(on, std::memory_order_relaxed);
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
    if (!IsDebugCategoryOn(category) || !format)
        return;
    // One byte beyond the cap shows whether the cut falls inside a character.
    char line[kMaxLineBytes + 2];
    va_list args;
    va_start(args, format);
    const int length = MvFormatC(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) {
        line[0] = '\0';
    } else if (length > kMaxLineBytes) {
        int cut = kMaxLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;  // back to the lead byte of the character that would be split
        line[cut] = '\0';
    }
    DebugWrite(category, line);
}

void DebugWrite(int category, const char* text)
{
    if (tInWriter || !text || !IsDebugCategoryOn(category) || gLogClosed.load(std::memory_order_acquire))
        return;
    const WriterScope inWriter;
    const MvSpinLock lock(&gLineServing, &gLineNext, 0, kLineLockTimeoutMs);
    if (!lock.IsHeld())
        return;
    try {
        MvStream* stream = gLogStream.load(std::memory_order_acquire);
        if (!stream) {
            stream = GetDefaultDebugStream();
            stream->AddRef();
            gLogStream.store(stream, std::memory_order_release);
        }
        // Held across the write, so a stream replaced from inside its own Write lives on.
        const MvObjectPtr<MvStream> hold(stream);
        const size_t length = std::strlen(text);
        if (length > 0 && text[length - 1] == '\n') {
            stream->Write(text, int64_t(length));
        } else {
            MvString line(text, int(length));
            line += '\n';
            stream->Write(line.c_str(), line.GetLength());
        }
    } catch (...) {
        // the log never fails its caller
    }
}

void DebugWriteString(int category, const MvString& text)
{
    DebugWrite(category, text.c_str());
}

void DebugDumpDataBase(int category, const MvDataBase* record, const char* title)
{
    if (!IsDebugCategoryOn(category))
        return;  // the text form is built only for a line that is written
    MvString text(title ? title : "");
    text += "\n";
    if (record)
        text += record->ToString();
    DebugWrite(category, text.c_str());
}

void WriteStackTrace()
{
    if (!IsDebugCategoryOn(kMvLogStackTrace) || tInWriter)
        return;
    try {
        const MvArray<MvString> lines = GetStackTraceLines(1);
        for (const MvString& line : lines)
            DebugWrite(kMvLogStackTrace, line.c_str());
    } catch (...) {
        // a trace that cannot be built is left out
    }
}

void SetDebugStream(MvStream* stream)
{
    if (gLogClosed.load(std::memory_order_acquire))
        return;
    MvStream* wanted = stream ? stream : GetDefaultDebugStream();
    MvStream* old = nullptr;
    {
        // A stream's own Write may call this: its thread holds the line lock already.
        const bool mustLock = !tInWriter;
        const MvSpinLock lock(mustLock ? &gLineServing : nullptr, mustLock ? &gLineNext : nullptr);
        old = gLogStream.load(std::memory_order_acquire);
        if (old == wanted)
            return;
        wanted->AddRef();
        gLogStream.store(wanted, std::memory_order_release);
    }
    if (old)
        old->Release();
}

MvStream* GetDebugStream()
{
    return gLogStream.load(std::memory_order_acquire);
}

MV_IMPLEMENT_CLASS(MvOutputDebugStream, MvStreamImplemented)

void MvOutputDebugStream::Write(const void* data, int64_t count, int64_t* written)
{
    if (count > 0 && data) {
        mPending.Append(static_cast<const char*>(data), NarrowToInt(count));
        if (static_cast<const char*>(data)[count - 1] == '\n') {
            WriteSystemDebugOutput(mPending.c_str(), mPending.GetLength());
            mPending.SetLength(0);
        }
    }
    if (written)
        *written = count > 0 ? count : 0;
}

MvOutputDebugStream* GetDefaultDebugStream()
{
    // Its creation reference is given back only at teardown, so it outlives every holder.
    static MvOutputDebugStream* const instance = new MvOutputDebugStream();
    return instance;
}

namespace {

// Gives back the log's streams (a host's stream included) when the process ends or the
// plug-in holding this copy of the library is unloaded.
struct LogTeardown {
    ~LogTeardown()
    {
        gLogClosed.store(true, std::memory_order_release);
        const MvSpinLock lock(&gLineServing, &gLineNext, 0, kLineLockTimeoutMs);
        if (MvStream* stream = gLogStream.exchange(nullptr))
            stream->Release();
        GetDefaultDebugStream()->Release();
    }
} gLogTeardown;

// The layers below the log (errors, threads, monitors) write through this hook; it is
// taken away again when this copy of the library ends.
void HookWrite(int category, const char* text) { DebugPrintf(category, "%s", text); }

constexpr MvLogHook kLogHook{&IsDebugCategoryOn, &HookWrite, &WriteStackTrace};

struct LogHookInstaller {
    LogHookInstaller() { SetLogHook(&kLogHook); }
    ~LogHookInstaller() { SetLogHook(nullptr); }
    LogHookInstaller(const LogHookInstaller&) = delete;
    LogHookInstaller& operator=(const LogHookInstaller&) = delete;
} gLogHookInstaller;

}  // namespace

MvTimer::MvTimer(const MvString& name, int category) : mName(name), mCategory(category)
{
    if (!mName.IsEmpty())
        mStart = GetClock();
}

MvTimer::~MvTimer()
{
    if (!mName.IsEmpty())
        DebugPrintf(mCategory, "TIMER %s: %u ms\n", mName.c_str(), unsigned(GetElapsedClock(mStart)));
}
