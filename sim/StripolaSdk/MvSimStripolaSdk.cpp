// The simulated Barbieri SDK: the ordinal functions of MvStripolaSdk.h over the state of
// the simulated-SDK kit, and the test control of MvSimStripolaSdk.h.
#include "MvStripolaSdk.h"
#include "MvSimStripolaSdk.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

// Upper bounds of a job the simulation takes: the real instrument's tables are smaller.
constexpr long kMaxPatches = 20000;
// This limit applies to the patches of one line; ParseJob refuses a file above it before any table
// is allocated.
constexpr long kMaxPerLine = 1000;

// One scripted answer. Answer counts a positive count down on each call that uses it, leaves a
// negative one untouched, and treats 0 as no script. With count 2 and value 0, two calls answer 0
// and the third gives the function's own result again.
struct Script {
    int count = 0;  // -1: for ever
    int value = 0;
};

// Everything the ordinals and the test control share that is neither a kit value nor one of the
// atomics below. Each member is read and written under lock. The mutex is not recursive, so
// handlers, callbacks and the line hook are called only after it is released: they may call back
// into functions that take it.
struct State {
    std::mutex lock;
    // The key is the full symbol name, such as "Speclib_Ord155", exactly as the function passes it
    // to Answer.
    std::map<std::string, Script> results;
    // Speclib_Ord17 takes one entry from the front per call; an empty queue means its ordinary
    // answer.
    std::deque<std::pair<int, std::string>> autoPositioning;
    // Keyed by chart line over all pages. Entries are not used up, so measuring the same line
    // again delivers the text again until the next reset.
    std::map<int, std::string> lineErrors;
    // Only the presence of a key counts; Speclib_Ord166 does not look at the stored bool.
    std::map<int, bool> lineAborts;
    std::map<int, double> peaks;
    std::function<void(int)> lineHook;
    std::string jobPath;
    std::string jobText;
    std::string workingPath;
    // Text answers stay valid until the next call of the same function.
    std::map<std::string, std::string> texts;
    // The result table of the last parse; freed by the next one (a record handed out may
    // still point at it, so Reset keeps it).
    StripolaPatchRecord* records = nullptr;
    // One pointer per chart line into the single records block, so the two allocations are freed
    // together and no line is freed by itself.
    StripolaPatchRecord** lines = nullptr;
};

// The object is created on first use, which lets the static initialiser of gRegistered reach it
// during loading, and it is not destroyed at exit, so late calls still find the mutex and the
// handed-out texts.
State& GetState()
{
    static State* state = new State();
    return *state;
}

// The models a host may have attached, by the plug-in's device entry the operator chose.
struct AttachedModel {
    const char* entry;
    const char* name;
    const char* serial;
    const char* module;
};
// The entry must equal the host's text exactly. A name that begins with "Spectropad" also switches
// Speclib_Ord166 to measuring by row, so changing a name can change how samples are assigned.
constexpr AttachedModel kAttachable[] = {
    {"barbieri Spectro LFP", "Spectro LFP 2 RT", "LFP-20417", "RT-M1"},
    {"barbieri Spectro LFP qb", "Spectro LFP Sqb", "SQB-31208", "QB-M3"},
    {"barbieri Spectropad", "Spectropad R", "PAD-11873", "PAD-M2"},
};

// The model of the host's chosen entry; null when the host chose none of them.
const AttachedModel* HostModel()
{
    const std::string chosen = MvSimKit::ChosenDevice();
    for (const AttachedModel& model : kAttachable)
        if (chosen == model.entry)
            return &model;
    return nullptr;
}

// The host's chosen model goes before the kit value, so a name set with SetInstrumentName shows
// only while HostModel finds nothing.
std::string InstrumentName()
{
    const AttachedModel* model = HostModel();
    return model ? model->name : MvSimKit::GetValue("Speclib/name");
}

// The handlers and counters are atomics outside State, so they can be read without the lock.
// Callers load a handler into a local before testing and calling it; a removal in between then
// cannot turn the call into one through null.
std::atomic<SpeclibErrorHandler> gErrorHandler{nullptr};
std::atomic<SpeclibWarningBoxHandler> gWarningHandler{nullptr};
std::atomic<void*> gWarningContext{nullptr};
std::atomic<SpeclibLineCallback> gLineCallback{nullptr};
std::atomic<int> gLineCallbacks{0};
std::atomic<int> gLineCallbacksTaken{0};
// The caller's own record, not a copy: it can be read only as long as the caller keeps it alive.
std::atomic<const StripolaJobRecord*> gLastJob{nullptr};

// A call with a null job leaves the earlier record noted.
void NoteJob(const StripolaJobRecord* job)
{
    if (job)
        gLastJob = job;
}

// Serves both as the initial set-up and as the kit's reset hook, so a new setting or script needs
// its default here or it leaks from one test into the next. The texts and the result table are
// left alone, because pointers to them may still be in the caller's hands.
void SetDefaults()
{
    MvSimKit::SetValue("Speclib/name", "Spectro LFP 2 RT");
    MvSimKit::SetValue("Speclib/serial", "LFP-20417");
    MvSimKit::SetValue("Speclib/module", "RT-M1");
    MvSimKit::SetInt("Speclib/doc", 0);
    MvSimKit::SetInt("Speclib/reflection", 1);
    MvSimKit::SetInt("Speclib/transmission", 0);
    MvSimKit::SetInt("Speclib/x", 0);
    MvSimKit::SetInt("Speclib/y", 0);
    MvSimKit::SetInt("Speclib/homeX", 40);
    MvSimKit::SetInt("Speclib/homeY", 60);
    MvSimKit::SetInt("Speclib/maxX", 6000);
    MvSimKit::SetInt("Speclib/maxY", 4000);
    MvSimKit::SetInt("Speclib/abort", 0);
    MvSimKit::SetInt("Speclib/polarisation", 0);
    MvSimKit::SetValue("Speclib/aperture", "0");
    gErrorHandler = nullptr;
    gWarningHandler = nullptr;
    gWarningContext = nullptr;
    gLineCallback = nullptr;
    gLineCallbacks = 0;
    gLineCallbacksTaken = 0;
    gLastJob = nullptr;
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.results.clear();
    state.autoPositioning.clear();
    state.lineErrors.clear();
    state.lineAborts.clear();
    state.peaks.clear();
    state.lineHook = nullptr;
    state.jobPath.clear();
    state.jobText.clear();
    state.workingPath.clear();
}

// Its initialiser runs when the library is loaded: it registers the reset hook and sets the
// defaults once, so the simulation can be used before the first reset.
const bool gRegistered = [] {
    MvSimKit::AddResetHook("Speclib64", &SetDefaults);
    SetDefaults();
    return true;
}();

// Logs the call; the scripted answer when there is one, else normal.
int Answer(const char* function, const std::string& args, int normal)
{
    MvSimKit::Record(function, args);
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    const auto found = state.results.find(function);
    if (found == state.results.end() || found->second.count == 0)
        return normal;
    // A negative count skips this step and therefore never runs out.
    if (found->second.count > 0)
        --found->second.count;
    return found->second.value;
}

// Keeps a copy per function and returns a pointer into it, so an answer of one function survives
// calls of the others: a map does not move its entries when new ones are added. Scripts made with
// ScriptResult are not consulted here, so text answers cannot be scripted.
const char* Text(const char* function, const std::string& text)
{
    MvSimKit::Record(function, "");
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    std::string& kept = state.texts[function];
    kept = text;
    return kept.c_str();
}

// Must be called without the state lock, since the handler may call the simulation again. Answers
// -1 when no handler is installed.
int Deliver(const std::string& text)
{
    const SpeclibErrorHandler handler = gErrorHandler.load();
    return handler ? handler(text.c_str()) : -1;
}

// Succeeds when at least one digit was read and ignores what follows, so "12" with a trailing
// carriage return still gives 12. That matters because the job file is read in binary mode. Empty
// text fails.
int ParseInt(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() ? 1 : 0;
}

// Fills job from the job file; 1 on success.
int ParseJob(StripolaJobRecord* job)
{
    State& state = GetState();
    std::string path;
    {
        // Only the path is copied under the lock; the file is read without it.
        const std::lock_guard<std::mutex> guard(state.lock);
        path = state.jobPath;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without one
        // are skipped, and of a repeated key the last value stays.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    long perLine = 0, linesPerPage = 0, patches = 0, pages = 0;
    // A missing key yields an empty text, which ParseInt refuses, so all four counts are required.
    if (!ParseInt(fields["Patches_X"], perLine) || !ParseInt(fields["Patches_Y"], linesPerPage)
        || !ParseInt(fields["Number_of_Patches"], patches) || !ParseInt(fields["Number_of_Pages"], pages))
        return 0;
    // At least one patch per line is needed for the division below. A failure up to here returns
    // before anything is freed or written, so the earlier table, the job text and the caller's
    // record stay as they were. Zero patches and zero pages are accepted.
    if (perLine < 1 || perLine > kMaxPerLine || linesPerPage < 1 || patches < 0 || patches > kMaxPatches
        || pages < 0 || pages > kMaxPatches)
        return 0;
    // Rounds up so that a part-filled last line counts: 25 patches at 10 per line give (25 + 9) /
    // 10 = 3 lines.
    const long lineCount = (patches + perLine - 1) / perLine;
    const std::lock_guard<std::mutex> guard(state.lock);
    // From here on, the line pointers in any record filled by an earlier parse are no longer
    // valid.
    std::free(state.records);
    std::free(state.lines);
    // At least one element is requested even for a job without patches, because calloc of zero may
    // return null and Speclib_Ord166 takes a null table as no parse. The zero fill makes
    // unmeasured patches read as 0.
    state.records = static_cast<StripolaPatchRecord*>(std::calloc(size_t(patches ? patches : 1), sizeof(StripolaPatchRecord)));
    state.lines = static_cast<StripolaPatchRecord**>(std::calloc(size_t(lineCount ? lineCount : 1), sizeof(void*)));
    for (long g = 0; g < lineCount; ++g)
        state.lines[g] = state.records + g * perLine;
    state.jobText = text;
    // A parse fills the record afresh: the corners are the caller's to set afterwards.
    std::memset(job->cornerX, 0, sizeof(job->cornerX));
    std::memset(job->cornerY, 0, sizeof(job->cornerY));
    job->patchesPerLine = int32_t(perLine);
    job->linesPerPage = int32_t(linesPerPage);
    job->totalPatches = int32_t(patches);
    job->pages = int32_t(pages);
    job->resultLines = state.lines;
    job->resultLineCount = int32_t(lineCount);
    // The filter setting is copied at parse time; changing it later does not touch a record
    // already filled.
    job->polarisationFilter = MvSimKit::GetInt("Speclib/polarisation", 0);
    return 1;
}

}  // namespace

namespace MvSimSpeclib {

// Replaces any earlier script of that function, used up or not; a count of 0 switches scripting
// off. It works only for functions that go through Answer, so the text ordinals and Speclib_Ord147
// ignore it.
void ScriptResult(const std::string& function, int count, int value)
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.results[function] = Script{count, value};
}

void SetInstrumentName(const std::string& name) { MvSimKit::SetValue("Speclib/name", name); }
void SetDocMode(bool on) { MvSimKit::SetInt("Speclib/doc", on ? 1 : 0); }
void SetSupports(bool reflection, bool transmission)
{
    MvSimKit::SetInt("Speclib/reflection", reflection ? 1 : 0);
    MvSimKit::SetInt("Speclib/transmission", transmission ? 1 : 0);
}
void SetPosition(int x, int y)
{
    MvSimKit::SetInt("Speclib/x", x);
    MvSimKit::SetInt("Speclib/y", y);
}
std::pair<int, int> Position() { return {MvSimKit::GetInt("Speclib/x", 0), MvSimKit::GetInt("Speclib/y", 0)}; }
void SetHome(int x, int y)
{
    MvSimKit::SetInt("Speclib/homeX", x);
    MvSimKit::SetInt("Speclib/homeY", y);
}
void SetMaxPosition(int x, int y)
{
    MvSimKit::SetInt("Speclib/maxX", x);
    MvSimKit::SetInt("Speclib/maxY", y);
}
void SetPolarisationFilter(bool on) { MvSimKit::SetInt("Speclib/polarisation", on ? 1 : 0); }
// The aperture is kept as text in the kit, so it is converted back here.
double Aperture() { return std::strtod(MvSimKit::GetValue("Speclib/aperture", "0").c_str(), nullptr); }

// Replaces the attempts still waiting; an empty list brings back the ordinary answer.
void ScriptAutoPositioning(const std::vector<std::pair<int, std::string>>& attempts)
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.autoPositioning.assign(attempts.begin(), attempts.end());
}

void ScriptLineError(int chartLine, const std::string& text)
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.lineErrors[chartLine] = text;
}

void ScriptLineAbort(int chartLine)
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.lineAborts[chartLine] = true;
}

void SetPeakValue(int patch, double value)
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.peaks[patch] = value;
}

// Uses the patch index as the sample index too, which matches a table instrument but not a
// Spectropad beyond the first line.
std::vector<double> Spectrum(int patch) { return Measured(patch, patch); }

// A host sample wins, and then a peak set for the patch is not applied. Without one, the values
// follow a fixed formula, so a test can compute what to expect. Speclib_Ord166 copies
// kSpeclibSpectrumValues doubles from the result, so it must hold at least that many.
std::vector<double> Measured(int patch, int sample)
{
    if (auto host = MvSimKit::ReadSample("Speclib", sample, kSpeclibSpectrumValues, 380, 10))
        return std::vector<double>(host->begin(), host->end());
    std::vector<double> values(kSpeclibSpectrumValues);
    // Patch 12, value 5: (84 + 15) % 80 = 19, which gives 0.24. The values run from 0.05 to 0.84,
    // and patches 80 apart get the same spectrum.
    for (int i = 0; i < kSpeclibSpectrumValues; ++i)
        values[size_t(i)] = 0.05 + 0.01 * double((patch * 7 + i * 3) % 80);
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    const auto peak = state.peaks.find(patch);
    if (peak != state.peaks.end())
        values[0] = peak->second;
    return values;
}

void SetLineHook(std::function<void(int chartLine)> hook)
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.lineHook = std::move(hook);
}

int LineCallbacks() { return gLineCallbacks; }
int LineCallbacksTaken() { return gLineCallbacksTaken; }

int RaiseError(const std::string& text) { return Deliver(text); }

// Unlike an error text, this one also carries the context pointer stored with the handler by
// Speclib_Ord718.
int RaiseWarningBox(const std::string& text)
{
    const SpeclibWarningBoxHandler handler = gWarningHandler.load();
    return handler ? handler(text.c_str(), gWarningContext.load()) : -1;
}

bool HasErrorHandler() { return gErrorHandler.load() != nullptr; }
bool HasWarningBoxHandler() { return gWarningHandler.load() != nullptr; }
bool HasLineCallback() { return gLineCallback.load() != nullptr; }
bool AbortPending() { return MvSimKit::GetInt("Speclib/abort", 0) != 0; }

const StripolaJobRecord* LastJob() { return gLastJob.load(); }

std::string JobText()
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.jobText;
}

std::string JobPath()
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.jobPath;
}

std::string WorkingPath()
{
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.workingPath;
}

}  // namespace MvSimSpeclib

extern "C" {

// A scripted 0 leaves the aperture as it was, as a failed call would.
int32_t Speclib_Ord16(int32_t apertureMm)
{
    const int result = Answer("Speclib_Ord16", MvSimKit::Args(apertureMm), 1);
    if (result)
        MvSimKit::SetValue("Speclib/aperture", std::to_string(apertureMm));
    return result;
}

// A waiting attempt overrides both the ordinary answer and one set with ScriptResult, though that
// script is still counted down. With a null job the attempt is used up and its message delivered,
// but the answer is 0.
int32_t Speclib_Ord17(StripolaJobRecord* job, int32_t flags)
{
    NoteJob(job);
    const int normal = Answer("Speclib_Ord17",
        job ? MvSimKit::Args(job->autoPositioningX, job->autoPositioningY, flags) : MvSimKit::Args("null", flags), 1);
    State& state = GetState();
    std::pair<int, std::string> attempt{normal, ""};
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        if (!state.autoPositioning.empty()) {
            attempt = state.autoPositioning.front();
            state.autoPositioning.pop_front();
        }
    }
    // Delivered after the lock is released and before the function answers, so the caller's
    // handler has the message by the time it sees the result.
    if (!attempt.second.empty())
        Deliver(attempt.second);
    return job ? attempt.first : 0;
}

int32_t Speclib_Ord21() { return Answer("Speclib_Ord21", "", 1); }
int32_t Speclib_Ord22() { return Answer("Speclib_Ord22", "", 1); }
int32_t Speclib_Ord33(int32_t a, int32_t b) { return Answer("Speclib_Ord33", MvSimKit::Args(a, b), 1); }

// The file is parsed even when an answer is scripted, so a scripted failure can still leave a
// filled record. Here -1 marks "no script": scripting -1 gives the parse result instead.
int32_t Speclib_Ord34(StripolaJobRecord* job)
{
    NoteJob(job);
    const int scripted = Answer("Speclib_Ord34", "job", -1);
    if (!job)
        return 0;
    const int parsed = ParseJob(job);
    return scripted == -1 ? parsed : scripted;
}

// Only remembers the path; the file is not opened until Speclib_Ord34. The path is kept whatever
// the answer is, and null becomes an empty path.
int32_t Speclib_Ord42(StripolaJobRecord* job, const char* path)
{
    NoteJob(job);
    const int result = Answer("Speclib_Ord42", MvSimKit::Args("job", path), 1);
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.jobPath = path ? path : "";
    return result;
}

int32_t Speclib_Ord62(const char* command) { return Answer("Speclib_Ord62", MvSimKit::Args(command), 1); }
int32_t Speclib_Ord65(int32_t value) { return Answer("Speclib_Ord65", MvSimKit::Args(value), 1); }
int32_t Speclib_Ord66(int32_t value) { return Answer("Speclib_Ord66", MvSimKit::Args(value), 1); }

int32_t Speclib_Ord67(SpeclibErrorHandler handler)
{
    const int result = Answer("Speclib_Ord67", handler ? "handler" : "null", 1);
    if (result)
        gErrorHandler = handler;
    return result;
}

// The callback is stored before the answer is chosen, so a scripted 0 does not keep it out, unlike
// the handlers of ordinals 67 and 718.
int32_t Speclib_Ord69(SpeclibLineCallback callback)
{
    gLineCallback = callback;
    return Answer("Speclib_Ord69", callback ? "callback" : "null", 1);
}

int32_t Speclib_Ord70(int32_t value) { return Answer("Speclib_Ord70", MvSimKit::Args(value), 1); }
int32_t Speclib_Ord75() { return Answer("Speclib_Ord75", "", MvSimKit::GetInt("Speclib/x", 0)); }
int32_t Speclib_Ord76() { return Answer("Speclib_Ord76", "", MvSimKit::GetInt("Speclib/y", 0)); }

int32_t Speclib_Ord77(int32_t x, int32_t y)
{
    const int result = Answer("Speclib_Ord77", MvSimKit::Args(x, y), 1);
    if (result)
        MvSimSpeclib::SetPosition(x, y);
    return result;
}

// Goes through the stored position: from (100, 50), a move by (-20, 10) ends at (80, 60). A
// scripted 0 leaves the head where it is.
int32_t Speclib_Ord78(int32_t dx, int32_t dy)
{
    const int result = Answer("Speclib_Ord78", MvSimKit::Args(dx, dy), 1);
    if (result) {
        const std::pair<int, int> at = MvSimSpeclib::Position();
        MvSimSpeclib::SetPosition(at.first + dx, at.second + dy);
    }
    return result;
}

// Logged directly, since Answer deals only in integers.
double Speclib_Ord147()
{
    MvSimKit::Record("Speclib_Ord147", "");
    return MvSimSpeclib::Aperture();
}

int32_t Speclib_Ord155(int32_t a, int32_t b) { return Answer("Speclib_Ord155", MvSimKit::Args(a, b), 1); }

// Needs a record filled by Speclib_Ord34 and currentPage set by the caller. The scripted result is
// only returned at the end, so a scripted failure still fills the records and runs the callbacks
// and the hook. The early exits answer 0 whatever the script says.
int32_t Speclib_Ord166(StripolaJobRecord* job, int32_t line)
{
    NoteJob(job);
    const int result = Answer("Speclib_Ord166", MvSimKit::Args("job", line), 1);
    if (!job || !job->resultLines)
        return 0;
    const int chartLine = (job->currentPage - 1) * job->linesPerPage + line;
    if (chartLine < 0 || chartLine >= job->resultLineCount)
        return 0;
    State& state = GetState();
    std::string error;
    bool abort = false;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        const auto found = state.lineErrors.find(chartLine);
        if (found != state.lineErrors.end())
            error = found->second;
        abort = state.lineAborts.count(chartLine) != 0;
    }
    if (!error.empty())
        Deliver(error);
    // Only raises the flag; this line is still measured to its end, and the caller learns of the
    // abort through Speclib_Ord233.
    if (abort)
        MvSimKit::SetInt("Speclib/abort", 1);
    const int first = chartLine * job->patchesPerLine;
    const int count = std::min(job->patchesPerLine, job->totalPatches - first);
    // A Spectropad is given the row it measures; a table's head travels the whole chart.
    const bool row = InstrumentName().rfind("Spectropad", 0) == 0;
    // A host's operator draws the Spectropad over the row; one who gives up leaves it unread.
    if (row && MvSimKit::HasOperator() && !MvSimKit::Operator("Measure the row with the Spectropad"))
        return 0;
    StripolaPatchRecord* records = job->resultLines[chartLine];
    for (int i = 0; i < count; ++i) {
        const std::vector<double> values = MvSimSpeclib::Measured(first + i, row ? i : first + i);
        // Stored before the callback runs, so the callback can already read the patch from the
        // result table.
        std::memcpy(records[i].spectrum, values.data(), sizeof(records[i].spectrum));
        // Loaded anew for each patch, so a callback removed in the middle of a line is not called
        // for the rest. It receives the line within the page, not the chart line.
        if (const SpeclibLineCallback callback = gLineCallback.load()) {
            ++gLineCallbacks;
            if (callback(line, i) == 1)
                ++gLineCallbacksTaken;
        }
    }
    // The hook is copied out and called without the lock, so it may use the test control or even
    // replace itself while it runs.
    std::function<void(int)> hook;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        hook = state.lineHook;
    }
    if (hook)
        hook(chartLine);
    return result;
}

int32_t Speclib_Ord168(int32_t value) { return Answer("Speclib_Ord168", MvSimKit::Args(value), 1); }
int32_t Speclib_Ord169(int32_t value) { return Answer("Speclib_Ord169", MvSimKit::Args(value), 1); }

// WorkingPath has taken and released the lock before Text takes it; calling it inside Text's
// locked part would deadlock.
const char* Speclib_Ord188() { return Text("Speclib_Ord188", MvSimSpeclib::WorkingPath()); }
const char* Speclib_Ord189() { return Text("Speclib_Ord189", InstrumentName()); }

const char* Speclib_Ord191()
{
    const AttachedModel* model = HostModel();
    return Text("Speclib_Ord191", model ? model->serial : MvSimKit::GetValue("Speclib/serial"));
}

const char* Speclib_Ord192()
{
    const AttachedModel* model = HostModel();
    return Text("Speclib_Ord192", model ? model->module : MvSimKit::GetValue("Speclib/module"));
}
int32_t Speclib_Ord193() { return Answer("Speclib_Ord193", "", MvSimKit::GetInt("Speclib/transmission", 0)); }
int32_t Speclib_Ord194() { return Answer("Speclib_Ord194", "", MvSimKit::GetInt("Speclib/reflection", 1)); }
int32_t Speclib_Ord220() { return Answer("Speclib_Ord220", "", MvSimKit::GetInt("Speclib/homeX", 0)); }
int32_t Speclib_Ord221() { return Answer("Speclib_Ord221", "", MvSimKit::GetInt("Speclib/homeY", 0)); }
int32_t Speclib_Ord222() { return Answer("Speclib_Ord222", "", MvSimKit::GetInt("Speclib/maxX", 0)); }
int32_t Speclib_Ord223() { return Answer("Speclib_Ord223", "", MvSimKit::GetInt("Speclib/maxY", 0)); }
int32_t Speclib_Ord233() { return Answer("Speclib_Ord233", "", MvSimKit::GetInt("Speclib/abort", 0)); }
const char* Speclib_Ord234() { return Text("Speclib_Ord234", "6.4.2"); }
int32_t Speclib_Ord264() { return Answer("Speclib_Ord264", "", MvSimKit::GetInt("Speclib/doc", 0)); }

// Any non-zero value counts as a request. The flag changes before the answer is chosen, so a
// scripted result does not prevent it.
int32_t Speclib_Ord306(int32_t on)
{
    MvSimKit::SetInt("Speclib/abort", on ? 1 : 0);
    return Answer("Speclib_Ord306", MvSimKit::Args(on), 1);
}

int32_t Speclib_Ord313(int32_t value) { return Answer("Speclib_Ord313", MvSimKit::Args(value), 1); }
int32_t Speclib_Ord315(int32_t value) { return Answer("Speclib_Ord315", MvSimKit::Args(value), 1); }
int32_t Speclib_Ord330(int32_t value) { return Answer("Speclib_Ord330", MvSimKit::Args(value), 1); }

// The folder is kept whatever the answer is, and null clears it.
int32_t Speclib_Ord334(const char* folder)
{
    const int result = Answer("Speclib_Ord334", MvSimKit::Args(folder), 1);
    State& state = GetState();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.workingPath = folder ? folder : "";
    return result;
}

int32_t Speclib_Ord629(int32_t value) { return Answer("Speclib_Ord629", MvSimKit::Args(value), 1); }
int32_t Speclib_Ord630() { return Answer("Speclib_Ord630", "", 1); }
int32_t Speclib_Ord684(int32_t value) { return Answer("Speclib_Ord684", MvSimKit::Args(value), 1); }
const char* Speclib_Ord716() { return Text("Speclib_Ord716", "2.1.0"); }

// Handler and context change together and only when the answer is non-zero, so a scripted failure
// keeps the earlier pair.
int32_t Speclib_Ord718(SpeclibWarningBoxHandler handler, void* context)
{
    const int result = Answer("Speclib_Ord718", MvSimKit::Args(handler ? "handler" : "null", context ? "context" : "null"), 1);
    if (result) {
        gWarningHandler = handler;
        gWarningContext = context;
    }
    return result;
}

// The ordinary answer is 2, not the usual 1; a test that needs another one scripts it with
// ScriptResult.
int32_t Speclib_Ord739(StripolaJobRecord* job, int32_t flags)
{
    NoteJob(job);
    return Answer("Speclib_Ord739", MvSimKit::Args("job", flags), 2);
}

}  // extern "C"
