// The simulated FD-9 SDK: the functions of MvFd9Sdk.h on the simulated-SDK kit.
#include "MvSimFd9.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "MvFd9Sdk.h"

namespace {

// Simulates a chart reader whose work is reported through events. The start functions queue event
// codes, and Pump hands them one by one to the registered handler, called either by a test or by
// the EventThread when an operator is present. Structured data such as jobs, the capture, scripted
// recognition passes and received requests live in one locked Records object, while options and
// simple settings live in the kit's store under "FD9/" keys. Results depend on earlier calls:
// recognition can build its layout from the references of the last start, and that layout then
// gives the positions of the measured patches.
constexpr int kRawValues = 152;
constexpr int kSpectrumValues = 36;

// Records of the simulation behind one lock, never held while the handler runs.
struct Records {
    std::mutex lock;
    // Events wait here in posting order until Pump takes them from the front.
    std::deque<MvSimFd9::Event> queue;
    FD9_SystemInfo info{};
    std::vector<std::pair<uint32_t, std::string>> jobs;
    FD9_CaptureData capture{};
    std::vector<MvSimFd9::Recognition> passes;
    // Position in passes of the next scripted result. It may run past the end, and the reader then
    // stays on the last pass.
    size_t passIndex = 0;
    // One entry for each recognition start that got past its scripted code, oldest first. The last
    // entry also supplies the default patch count and the layout of a host chart.
    std::vector<MvSimFd9::Received> received;
};

Records& Sim()
{
    static Records* records = new Records();  // never destroyed: plug-ins may call at exit
    return *records;
}

// Kept outside the Records lock, so it can be read and replaced without that lock, even while
// events are being queued.
std::atomic<FD9_DeviceEventHandler> gHandler{nullptr};

// Events are posted automatically unless "FD9/AutoEvents" is set to 0. A test then posts the
// events itself and controls their order and timing.
bool AutoEvents() { return MvSimKit::GetInt("FD9/AutoEvents", 1) != 0; }

// Fills the rest of the field with zeros, but writes no NUL when the text is as long as the field
// or longer. A 16-character job name uses all 16 bytes, so readers must stop at the field size.
void CopyText(char* field, size_t size, const char* text) { std::strncpy(field, text, size); }

void SetDefaults()
{
    // Removed before the queue is cleared, so events that Pump takes from here on are dropped and
    // do not reach a handler from before the reset.
    gHandler = nullptr;
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    sim.queue.clear();
    sim.info = MvSimFd9::DefaultSystemInfo();
    sim.jobs.clear();
    sim.capture = FD9_CaptureData{};
    sim.passes.clear();
    sim.passIndex = 0;
    sim.received.clear();
}

const bool gRegistered = [] {
    MvSimKit::AddResetHook("FD9", &SetDefaults);
    // The operator feeds the chart: the instrument starts capturing it.
    MvSimKit::AddPlacedHook("FD9", [] {
        // Without a handler nothing is posted, so no stale event 3 waits for a handler registered
        // later.
        if (MvSimFd9::HasHandler())
            MvSimFd9::Post(3);
    });
    SetDefaults();
    return true;
}();

std::string OptionKey(int32_t option) { return "FD9/Option/" + std::to_string(option); }

int32_t Option(int32_t option, int32_t fallback) { return MvSimKit::GetInt(OptionKey(option), fallback); }

}  // namespace

namespace MvSimFd9 {

// With a host at the instrument the SDK's own thread delivers the events, each after
// the instrument's step time.
constexpr int kEventMs = 200;

// The SDK's event thread, started by the first event with a host present and stopped
// when the library goes (or the process ends).
class EventThread {
public:
    // Stops and joins the thread, because destroying a std::thread that is still joinable ends the
    // process. The join waits until a step time or handler call in progress is over.
    ~EventThread()
    {
        {
            // The stop flag is set under the lock the thread waits with. Otherwise the change
            // could fall between its check and its sleep, and the wake-up would be lost.
            const std::lock_guard<std::mutex> hold(Sim().lock);
            mStop = true;
        }
        mWake.notify_one();
        if (mThread.joinable())
            mThread.join();
    }

    void Wake()
    {
        // The thread is created once, however many events are posted and from whichever threads.
        // Later calls only notify it.
        std::call_once(mStarted, [this] { mThread = std::thread([this] { Run(); }); });
        mWake.notify_one();
    }

private:
    void Run()
    {
        // Each round delivers at most one event. The lock is released before the step time and the
        // delivery, since Pump takes the same lock and other calls must be able to queue events
        // meanwhile.
        for (;;) {
            {
                Records& sim = Sim();
                std::unique_lock<std::mutex> hold(sim.lock);
                mWake.wait(hold, [this, &sim] { return mStop || !sim.queue.empty(); });
                if (mStop)
                    return;
            }
            MvSimKit::Wait(kEventMs);
            // The event seen above may have been taken by another caller of Pump during the wait.
            // The queue is then empty and this call does nothing.
            Pump(1);
        }
    }

    std::condition_variable mWake;
    std::once_flag mStarted;
    std::thread mThread;
    // Guarded by the Records lock, not by a mutex of this class.
    bool mStop = false;
};

EventThread gEventThread;

// Queues the event and returns without calling the handler. Without an operator the thread is not
// woken, and the event stays queued until something calls Pump. The lock is released first, so the
// woken thread can take it at once.
void Post(int32_t code, uint32_t job, uint32_t page, uint32_t count)
{
    {
        Records& sim = Sim();
        const std::lock_guard<std::mutex> hold(sim.lock);
        sim.queue.push_back(Event{code, job, page, count});
    }
    if (MvSimKit::HasOperator())
        gEventThread.Wake();
}

// Delivers up to limit events on the calling thread and returns how many reached a handler. Events
// that a handler posts during the call join the same queue and are delivered too while the limit
// allows.
int Pump(int limit)
{
    int delivered = 0;
    while (delivered < limit) {
        Event event{};
        {
            Records& sim = Sim();
            const std::lock_guard<std::mutex> hold(sim.lock);
            if (sim.queue.empty())
                break;
            event = sim.queue.front();
            sim.queue.pop_front();
        }
        const FD9_DeviceEventHandler handler = gHandler.load();
        // Events taken without a handler are lost and do not count towards the limit. With three
        // queued and no handler, Pump(2) empties the queue and returns 0.
        if (!handler)
            continue;
        // Called without the lock, so the handler may call back into the SDK, for example to fetch
        // a result or start the next step.
        handler(event.code, event.job, event.page, event.count);
        ++delivered;
    }
    return delivered;
}

// Returns a copy, so looking at the queue does not consume events and the result does not change
// as later ones arrive.
std::vector<Event> Pending()
{
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    return std::vector<Event>(sim.queue.begin(), sim.queue.end());
}

bool HasHandler() { return gHandler.load() != nullptr; }

FD9_SystemInfo DefaultSystemInfo()
{
    FD9_SystemInfo info{};
    info.sdkVersion[0] = 1;
    info.sdkVersion[1] = 6;
    info.sdkVersion[2] = 2;
    info.firmwareVersion[0] = 2;
    info.firmwareVersion[1] = 11;
    info.firmwareVersion[2] = 7;
    std::memcpy(info.productCode, "FD9A", 4);  // fills the field: no NUL inside
    // Eight characters fill this field too, so it has no terminating NUL and must be read by its
    // length.
    std::memcpy(info.serialNumber, "30012345", 8);
    const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff};
    std::memcpy(info.macAddress, mac, 6);
    info.factoryCalibrationDate[0] = 21;
    info.factoryCalibrationDate[1] = 3;
    info.factoryCalibrationDate[2] = 9;
    info.firstMeasurementDate[0] = 22;
    info.firstMeasurementDate[1] = 11;
    info.firstMeasurementDate[2] = 30;
    CopyText(info.productName, sizeof(info.productName), "KONICA MINOLTA FD-9");
    return info;
}

void SetSystemInfo(const FD9_SystemInfo& info)
{
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    sim.info = info;
}

void SetJobs(const std::vector<std::pair<uint32_t, std::string>>& jobs)
{
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    sim.jobs = jobs;
}

void SetCapture(const FD9_CaptureData& data)
{
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    sim.capture = data;
}

void ScriptRecognition(const std::vector<Recognition>& passes)
{
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    sim.passes = passes;
    // A new script starts from its first pass, even when the previous one was only partly used.
    sim.passIndex = 0;
}

// Builds a result from the area layouts alone and takes no lock, so it can be called while the
// Records lock is held.
FD9_ChartDefinition MakeResult(const std::vector<FD9_AreaLayout>& areas)
{
    FD9_ChartDefinition result{};
    result.width = 21000;
    result.height = 29700;
    result.areaCount = int32_t(areas.size());
    for (size_t i = 0; i < areas.size() && i < size_t(FD9_MAX_AREAS); ++i) {
        result.areas[i] = areas[i];
        result.patchCount += areas[i].patches;
        const int32_t k = int32_t(i);
        // Position and patch size differ from area to area, so mixed-up areas show in a
        // comparison. Area 2 gets left 200, top 400, width 602 and height 502, while the pitch
        // stays 700 by 650.
        result.geometry[i] = FD9_AreaGeometry{100 * k, 200 * k, 600 + k, 500 + k, 700, 650};
    }
    result.block1816 = 0x5a5a;
    // The three blocks get different byte patterns, so a caller that loses, shifts or swaps them
    // can be detected. Here the values wrap at 256: index 36 gives 253 and index 37 gives 260 -
    // 256 = 4.
    for (size_t i = 0; i < sizeof(result.block1820); ++i)
        result.block1820[i] = uint8_t(i * 7 + 1);
    for (size_t i = 0; i < sizeof(result.block3424); ++i)
        result.block3424[i] = uint8_t(0xa0 + i);
    for (size_t i = 0; i < sizeof(result.block3440); ++i)
        result.block3440[i] = uint8_t(0xc0 + i);
    return result;
}

std::vector<Received> Recognitions()
{
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    return sim.received;
}

float Value(int patch, int condition, int kind, int i)
{
    if (kind == FD9_DATA_SPECTRUM)
        if (auto host = MvSimKit::ReadSample("FD9", patch, i + 1, 380, 10))
            return host->back();
    // Every input leaves a trace in the number. Patch 12, condition 1 and i = 5 give 0.005 + 0.1 +
    // 0.0012 = 0.1062 as a spectrum value and 5.1062 as a raw value. Patch numbers repeat after
    // 1000.
    return 0.001f * float(i) + 0.1f * float(condition) + 0.0001f * float(patch % 1000) + (kind == 12 ? 5.0f : 0.0f);
}

// Makes one combination of condition, patch and kind fail in FD9_GetData while the others still
// answer. A code of 0 lifts the failure again.
void FailData(int condition, int patch, int kind, int code)
{
    MvSimKit::SetInt("FD9/DataFail/" + std::to_string(condition) + "/" + std::to_string(patch) + "/" +
                         std::to_string(kind),
                     code);
}

}  // namespace MvSimFd9

extern "C" {

int32_t FD9_GetSystemInfo(FD9_SystemInfo* info)
{
    if (const int code = MvSimKit::Enter("FD9_GetSystemInfo", ""))
        return code;
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    *info = sim.info;
    return 0;
}

int32_t FD9_RegisterDisplayImage(void* a, void* b, void* c)
{
    // Only whether each pointer is set goes into the arguments, so they stay the same from run to
    // run although the addresses change.
    return MvSimKit::Enter("FD9_RegisterDisplayImage", MvSimKit::Args(a ? "ptr" : "0", b ? "ptr" : "0", c ? "ptr" : "0"));
}

int32_t FD9_RegisterDeviceEventHandler(FD9_DeviceEventHandler handler)
{
    // A scripted failure leaves the previous handler in place. Registering null removes it, and
    // events taken from the queue after that are dropped.
    if (const int code = MvSimKit::Enter("FD9_RegisterDeviceEventHandler", handler ? "handler" : "null"))
        return code;
    gHandler = handler;
    return 0;
}

int32_t FD9_GetDeviceList(FD9_DeviceEntry* entries, uint32_t* count, const uint32_t* capacity)
{
    if (const int code = MvSimKit::Enter("FD9_GetDeviceList", MvSimKit::Args(capacity ? *capacity : 0)))
        return code;
    if (!entries || !count || !capacity)
        return 1001;
    // A negative setting counts as no device. The full number is reported even when the room is
    // smaller: with 3 devices and a capacity of 2, two entries are written and the count is 3.
    const uint32_t found = uint32_t(std::max(0, MvSimKit::GetInt("FD9/Devices", 1)));
    for (uint32_t i = 0; i < std::min(found, *capacity); ++i) {
        entries[i] = FD9_DeviceEntry{};
        entries[i].port = int32_t(i);
        std::snprintf(entries[i].name, sizeof(entries[i].name), "FD-9 USB%u", i);
    }
    *count = found;
    return 0;
}

int32_t FD9_Connect(const FD9_DeviceEntry* entry, const char* model)
{
    // No other function here checks for a connection, so data calls answer before this call and
    // after a disconnect as well.
    return MvSimKit::Enter("FD9_Connect", MvSimKit::Args(entry ? entry->name : "null", model));
}

int32_t FD9_Disconnect() { return MvSimKit::Enter("FD9_Disconnect", ""); }

int32_t FD9_GetStatus(FD9_Status* status)
{
    if (const int code = MvSimKit::Enter("FD9_GetStatus", ""))
        return code;
    *status = FD9_Status{};
    // The status is 1 unless a test sets "FD9/Status". It does not follow the progress of a
    // capture or measurement.
    status->code = MvSimKit::GetInt("FD9/Status", 1);
    return 0;
}

int32_t FD9_StopMeasurement(const bool* stop)
{
    return MvSimKit::Enter("FD9_StopMeasurement", stop ? (*stop ? "true" : "false") : "null");
}

int32_t FD9_ExitMeasurement(const int32_t* a, int32_t b)
{
    return MvSimKit::Enter("FD9_ExitMeasurement", MvSimKit::Args(a ? std::to_string(*a) : "null", b));
}

int32_t FD9_GetJobList(FD9_JobList* jobs)
{
    if (const int code = MvSimKit::Enter("FD9_GetJobList", ""))
        return code;
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    // Clearing the whole list first leaves unused entries as zeros and not as remains of an
    // earlier call.
    std::memset(jobs, 0, sizeof(*jobs));
    jobs->count = uint32_t(sim.jobs.size());  // may exceed the room, as a faulty SDK might
    for (size_t i = 0; i < sim.jobs.size() && i < size_t(FD9_MAX_JOBS); ++i) {
        jobs->jobs[i].id = sim.jobs[i].first;
        CopyText(jobs->jobs[i].name, sizeof(jobs->jobs[i].name), sim.jobs[i].second.c_str());
    }
    return 0;
}

int32_t FD9_StartCapture()
{
    if (const int code = MvSimKit::Enter("FD9_StartCapture", ""))
        return code;
    if (AutoEvents()) {
        const uint32_t job = uint32_t(MvSimKit::GetInt("FD9/CaptureJob", 0));
        // Both events are queued before the function returns, 4 ahead of 5, and carry the same job
        // id. The id is 0 unless "FD9/CaptureJob" is set.
        MvSimFd9::Post(4, job, 1);
        MvSimFd9::Post(5, job, 1);
    }
    return 0;
}

int32_t FD9_GetCaptureResult(int32_t* kind, FD9_CaptureData* data, const int32_t* a, void* b)
{
    if (const int code = MvSimKit::Enter("FD9_GetCaptureResult", MvSimKit::Args(kind ? *kind : -1,
                                                                                a ? std::to_string(*a) : "null",
                                                                                b ? "ptr" : "null")))
        return code;
    *kind = MvSimKit::GetInt("FD9/CaptureKind", 1);
    // Capture data is written only for kind 0. With the default of 1 the caller's record keeps its
    // old content, so the kind must be checked before the data is used.
    if (*kind == 0) {
        Records& sim = Sim();
        const std::lock_guard<std::mutex> hold(sim.lock);
        *data = sim.capture;
    }
    return 0;
}

int32_t FD9_StartPatchRecognition(const int32_t* mode, const FD9_ChartDefinition* definition,
                                  const FD9_ReferenceData* references, const int32_t* a, const int32_t* b)
{
    if (const int code = MvSimKit::Enter("FD9_StartPatchRecognition",
                                         MvSimKit::Args(mode ? *mode : -1, definition ? "definition" : "null",
                                                        references ? references->count : -1, a ? *a : -1, b ? *b : -1)))
        return code;
    // Everything the caller passed is copied, because its memory need not outlive the call. The
    // definition is kept as raw bytes, so a test can compare the reserved blocks as well.
    MvSimFd9::Received received;
    received.mode = mode ? *mode : -1;
    received.hasDefinition = definition != nullptr;
    if (definition) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(definition);
        received.definition.assign(bytes, bytes + sizeof(FD9_ChartDefinition));
    }
    if (references) {
        received.colorKind = references->colorKind;
        received.count = references->count;
        if (references->count > 0 && references->patches)
            received.patches.assign(references->patches, references->patches + references->count);
    }
    {
        Records& sim = Sim();
        const std::lock_guard<std::mutex> hold(sim.lock);
        // Stored before the events are posted, so a handler reacting to them already finds this
        // request. The inner block releases the lock, which Post needs to take itself.
        sim.received.push_back(std::move(received));
    }
    if (AutoEvents()) {
        MvSimFd9::Post(6);
        MvSimFd9::Post(7);
    }
    return 0;
}

int32_t FD9_GetPatchRecognitionResult2(uint32_t* reliability, uint8_t* work, FD9_ChartDefinition* result)
{
    if (const int code = MvSimKit::Enter("FD9_GetPatchRecognitionResult2", ""))
        return code;
    Records& sim = Sim();
    const std::lock_guard<std::mutex> hold(sim.lock);
    // A caller that passes a work buffer must provide 1172 bytes, the size of FD9_CaptureData.
    if (work)
        std::memset(work, 0x11, 1172);
    if (sim.passes.empty()) {
        *reliability = 0;
        *result = FD9_ChartDefinition{};
        // A chart the host laid in: recognised as the references of the last start lay it out.
        if (MvSimKit::SampleCount() > 0 && !sim.received.empty() && !sim.received.back().patches.empty()) {
            // The references stand in for a scripted layout. Row and column numbers count from
            // zero, so the size is the highest number plus one: rows 0 to 4 make 5 rows. All
            // patches go into one area.
            const MvSimFd9::Received& last = sim.received.back();
            FD9_AreaLayout area{0, 0, int32_t(last.patches.size())};
            for (const FD9_PatchRecord& patch : last.patches) {
                area.rows = std::max(area.rows, int32_t(patch.row) + 1);
                area.columns = std::max(area.columns, int32_t(patch.column) + 1);
            }
            *result = MvSimFd9::MakeResult({area});
            // FD9_GetData divides patch numbers by this column count, so the positions it reports
            // follow the layout recognised here.
            MvSimKit::SetInt("FD9/DataCols", area.columns);
        }
        return 0;
    }
    // After the last scripted pass the same result is repeated: three passes are answered as 0, 1,
    // 2, 2 and so on.
    const MvSimFd9::Recognition& pass = sim.passes[std::min(sim.passIndex, sim.passes.size() - 1)];
    ++sim.passIndex;
    *reliability = pass.reliability;
    *result = pass.result;
    return 0;
}

int32_t FD9_GetMeasurePoint(FD9_MeasurePoint* points, const int32_t* count)
{
    if (const int code = MvSimKit::Enter("FD9_GetMeasurePoint", MvSimKit::Args(count ? *count : -1)))
        return code;
    // A null points or count pointer writes nothing and still succeeds. Otherwise the caller's
    // array must have room for the requested count.
    for (int32_t i = 0; points && count && i < *count; ++i)
        points[i] = FD9_MeasurePoint{{i, i, 1, 1, 0}};
    return 0;
}

int32_t FD9_StartMeasurement2(const int32_t* a, const int32_t* b)
{
    if (const int code = MvSimKit::Enter("FD9_StartMeasurement2", MvSimKit::Args(a ? *a : -1, b ? *b : -1)))
        return code;
    if (AutoEvents()) {
        // The number of patches defaults to the count of the latest recognition start. It is read
        // in a block of its own, because Post locks the same non-recursive mutex and would
        // otherwise deadlock.
        int32_t fallback = 0;
        {
            Records& sim = Sim();
            const std::lock_guard<std::mutex> hold(sim.lock);
            if (!sim.received.empty())
                fallback = sim.received.back().count;
        }
        const uint32_t count = uint32_t(MvSimKit::GetInt("FD9/FinalCount", fallback));
        // The handler sees the events in the order 8, 11, 9, each with the full count. Setting
        // "FD9/FinalCount" makes them report another number.
        MvSimFd9::Post(8, 0, 1, count);
        MvSimFd9::Post(11, 0, 1, count);
        MvSimFd9::Post(9, 0, 1, count);
    }
    return 0;
}

int32_t FD9_SetOption(const int32_t* option, const int32_t* value)
{
    if (const int code = MvSimKit::Enter("FD9_SetOption", MvSimKit::Args(*option, *value)))
        return code;
    // Any option id and value is accepted. The measuring condition and data kind take effect at
    // the next FD9_GetData, which reads them on each call.
    MvSimKit::SetInt(OptionKey(*option), *value);
    return 0;
}

int32_t FD9_GetOption(const int32_t* option, int32_t* value)
{
    if (const int code = MvSimKit::Enter("FD9_GetOption", MvSimKit::Args(*option)))
        return code;
    *value = Option(*option, 0);
    // "FD9/ReportCondition" changes only the answer given here. FD9_GetData still uses the
    // condition that was set, so a test can make the device report one that differs from the
    // request.
    if (*option == FD9_OPTION_CONDITION)
        *value = MvSimKit::GetInt("FD9/ReportCondition", *value);
    return 0;
}

int32_t FD9_GetData(FD9_DataPosition* position, float* values, int32_t* count, const FD9_DataSelector* selector)
{
    // Both options are read before Enter, so the arguments passed to it show the condition and
    // kind in force for this reading.
    const int32_t condition = Option(FD9_OPTION_CONDITION, 0);
    const int32_t kind = Option(FD9_OPTION_DATA_KIND, 0);
    const int32_t patch = selector ? selector->patch : -1;
    if (const int code = MvSimKit::Enter("FD9_GetData", MvSimKit::Args(patch, selector ? selector->subIndex : 0,
                                                                      count ? *count : -1, condition, kind)))
        return code;
    // Checked after the general scripted code and before any output is written, so a failing patch
    // leaves the caller's values, count and position as they were.
    if (const int code = MvSimKit::GetInt("FD9/DataFail/" + std::to_string(condition) + "/" + std::to_string(patch) +
                                              "/" + std::to_string(kind),
                                          0))
        return code;
    if (!position || !values || !count || patch < 0)
        return 1001;
    const int expected = kind == FD9_DATA_RAW ? kRawValues : kSpectrumValues;
    // On entry count is the room in values, on return the number written. For raw data a room of
    // 200 gives 152 and a room of 10 gives 10, while a negative room gives 0.
    const int n = std::min(expected, std::max(0, *count));
    for (int i = 0; i < n; ++i)
        values[i] = MvSimFd9::Value(patch, condition, kind, i);
    *count = n;
    const int cols = std::max(1, MvSimKit::GetInt("FD9/DataCols", 1));
    // A setting for the single patch wins over the general "FD9/DataArea", and area 0 applies when
    // neither exists.
    position->area = MvSimKit::GetInt("FD9/DataArea/" + std::to_string(patch), MvSimKit::GetInt("FD9/DataArea", 0));
    // Patches are numbered row by row: with 10 columns, patch 23 lies in row 2, column 3.
    position->row = patch / cols;
    position->column = patch % cols;
    return 0;
}

int32_t FD9_GetLastError()
{
    MvSimKit::Record("FD9_GetLastError", "");
    // The answer comes only from "FD9/LastError". Failing functions here do not update it, so a
    // test that needs a matching code must set it.
    return MvSimKit::GetInt("FD9/LastError", 0);
}

}  // extern "C"
