/*
 * Answers the simulated SDK functions from one process-wide state behind a mutex. A simulated call
 * comes in through Enter, which logs it and then takes a scripted failure code if one is due,
 * while the simulation keeps its own state as text in the value map. Event sinks, hooks and the
 * operator's notice are foreign code, so they are copied under the lock and called after it is
 * released. Reset empties the state first and runs the reset hooks last, so the defaults they
 * write survive.
 */
#include "MvSimKit.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace MvSimKit {
namespace {

// The pending answer for one function: skip calls answer 0, then remaining calls answer code. A
// stored remaining is never 0, because FailNext erases on a count of 0, the environment parser
// drops such entries and TakeResult erases a used-up script.
struct Script {
    int remaining;  // -1: every call
    int code;
    int skip = 0;  // calls still to answer as unscripted
};

// Everything behind one lock. Callbacks (event sinks, reset hooks) are copied out and run
// after the lock is released, so a plug-in called back may call the simulation again.
struct State {
    // Not recursive: code that holds it must not call another kit function that locks.
    std::mutex lock;
    std::vector<Call> calls;
    std::map<std::string, Script> scripts;
    std::map<std::string, std::string> values;
    std::map<std::string, EventSink> sinks;
    // A vector, so that hooks run in the order their names were first added; the two maps below
    // run theirs in name order.
    std::vector<std::pair<std::string, std::function<void()>>> resetHooks;
    std::map<std::string, std::function<void()>> placedHooks;
    std::map<std::string, std::function<void()>> swapHooks;
    int64_t nominalWaitMs = 0;
    int64_t scaledWaitNs = 0;  // what the waits asked of the clock under the time scale
    std::vector<std::vector<float>> samples;
    int samplesRead = 0;  // the furthest sample read since they were handed, plus one
    std::string chosenDevice;
    OperatorNotice operatorNotice;
    // Atomic because CancelOperator and the wait loop in Operator use it without the lock.
    std::atomic<bool> operatorCancelled{false};
};

// "function:skip:count:code,..." of MV_SIM_FAIL; entries that do not parse are left out.
void ScriptsFromEnvironment(std::map<std::string, Script>& scripts)
{
    const char* text = std::getenv("MV_SIM_FAIL");
    std::istringstream entries(text ? text : "");
    for (std::string entry; std::getline(entries, entry, ',');) {
        std::istringstream fields(entry);
        std::string function;
        std::string number;
        // In text order: skip, count, code. "F:3:1:12" gives {3, 1, 12}, which the Script built
        // below takes in another order.
        int values[3] = {};
        bool ok = std::getline(fields, function, ':') && !function.empty();
        for (int& value : values) {
            ok = ok && std::getline(fields, number, ':');
            if (ok) {
                // The test of end rejects a number with text after it, so "1x" drops the whole
                // entry, as does a value too large for int.
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
                ok = error == std::errc() && end == number.data() + number.size();
            }
        }
        // A negative skip or a count of 0 drops the entry. Any negative count is stored as -1, the
        // one value that means no limit.
        if (ok && values[0] >= 0 && values[1] != 0)
            scripts[function] = Script{values[1] < 0 ? -1 : values[1], values[2], values[0]};
    }
}

State& Kit()
{
    // The language lets one thread run this initializer and makes the others wait, so the scripts
    // can be filled in without taking the lock.
    static State* state = [] {
        auto* made = new State();  // never destroyed: simulations may call at exit
        ScriptsFromEnvironment(made->scripts);
        return made;
    }();
    return *state;
}

// A number in [-1, 1] from the instrument's name and a salt: FNV-1a, folded.
double NameUnit(const std::string& name, uint32_t salt)
{
    uint32_t hash = 2166136261u ^ salt;
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // give another hash on another platform.
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Mixes the high bits into the low ones, so that names differing in few characters still end
    // up far apart.
    hash ^= hash >> 15;
    hash *= 2246822519u;
    hash ^= hash >> 13;
    // The remainder runs from 0 to 20000, so the result moves in steps of 0.0001: 15000 gives 0.5
    // and 0 gives -1.
    return double(hash % 20001u) / 10000.0 - 1.0;
}

// The scale can shorten waits but not lengthen them: text that is not entirely a number above 0
// and up to 1 counts as unset.
double ReadTimeScale()
{
    const char* text = std::getenv("MV_TIME_SCALE");
    if (!text || !*text)
        return 1.0;
    double scale = 0.0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, scale);
    // The range is tested in the positive and then negated so that NaN, which from_chars can
    // parse, is turned away too.
    if (error != std::errc() || stop != end || !(scale > 0.0 && scale <= 1.0))
        return 1.0;
    return scale;
}

}  // namespace

void Record(const std::string& function, const std::string& args)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.calls.push_back(Call{function, args});
}

// Returns a copy, so the counting functions can walk the log without the lock while other threads
// go on recording.
std::vector<Call> Calls()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return kit.calls;
}

std::vector<std::string> CallTexts()
{
    std::vector<std::string> texts;
    for (const Call& call : Calls())
        texts.push_back(call.Text());
    return texts;
}

int CountCalls(const std::string& function)
{
    int count = 0;
    for (const Call& call : Calls())
        count += call.function == function;
    return count;
}

int CountCalls(const std::string& function, const std::string& args)
{
    int count = 0;
    for (const Call& call : Calls())
        count += call.function == function && call.args == args;
    return count;
}

void ClearCalls()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.calls.clear();
}

// Replaces the whole script, so a skip left by an earlier FailAfter goes back to 0.
void FailNext(const std::string& function, int count, int code)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    if (count == 0)
        kit.scripts.erase(function);
    else
        kit.scripts[function] = Script{count < 0 ? -1 : count, code};
}

// FailNext takes the lock itself, so it must have returned before this function locks. With a
// count of 0 it leaves no script, and the skip is then set on nothing.
void FailAfter(const std::string& function, int skip, int count, int code)
{
    FailNext(function, count, code);
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    const auto found = kit.scripts.find(function);
    if (found != kit.scripts.end())
        found->second.skip = std::max(0, skip);
}

// With skip 3, remaining 1 and code 12, three calls return 0 while skip falls to 0. The fourth
// uses up remaining, erases the script and returns 12, and the fifth finds no script and returns
// 0.
int TakeResult(const std::string& function)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    const auto found = kit.scripts.find(function);
    if (found == kit.scripts.end())
        return 0;
    if (found->second.skip > 0) {
        --found->second.skip;
        return 0;
    }
    // Copied first, because the erase below ends the life of the entry.
    const int code = found->second.code;
    // A remaining of -1 fails the first test, so it is not counted down and the script stays.
    if (found->second.remaining > 0 && --found->second.remaining == 0)
        kit.scripts.erase(found);
    return code;
}

// Logs before it asks for the result, so a call scripted to fail appears in the log as well.
int Enter(const std::string& function, const std::string& args)
{
    Record(function, args);
    return TakeResult(function);
}

void SetValue(const std::string& key, const std::string& value)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.values[key] = value;
}

void RemoveValue(const std::string& key)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.values.erase(key);
}

std::optional<std::string> FindValue(const std::string& key)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    const auto found = kit.values.find(key);
    if (found == kit.values.end())
        return std::nullopt;
    return found->second;
}

std::string GetValue(const std::string& key, const std::string& fallback)
{
    return FindValue(key).value_or(fallback);
}

int GetInt(const std::string& key, int fallback)
{
    const std::optional<std::string> text = FindValue(key);
    if (!text)
        return fallback;
    int value = fallback;
    // from_chars leaves value alone when the text does not start with a number or the number
    // overflows int, so the fallback covers those cases too. "12abc" gives 12.
    std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

void SetInt(const std::string& key, int value) { SetValue(key, std::to_string(value)); }

void SetEventSink(const std::string& channel, EventSink sink)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    if (sink)
        kit.sinks[channel] = std::move(sink);
    else
        kit.sinks.erase(channel);
}

bool HasEventSink(const std::string& channel)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return kit.sinks.count(channel) != 0;
}

bool FireEvent(const std::string& channel, int event)
{
    EventSink sink;
    {
        State& kit = Kit();
        const std::lock_guard<std::mutex> hold(kit.lock);
        const auto found = kit.sinks.find(channel);
        if (found == kit.sinks.end())
            return false;
        // The copy keeps the sink alive if another thread replaces or removes it during the call.
        sink = found->second;
    }
    sink(event);
    return true;
}

// The join makes the capture by reference and the plain bool sound: the thread has ended before
// delivered is read. The caller is blocked until the sink returns, so it must not hold a lock the
// sink needs.
bool FireEventOnThread(const std::string& channel, int event)
{
    bool delivered = false;
    std::thread sdkThread([&] { delivered = FireEvent(channel, event); });
    sdkThread.join();
    return delivered;
}

double TimeScale()
{
    static const double scale = ReadTimeScale();
    return scale;
}

void Wait(int nominalMs)
{
    if (nominalMs <= 0)
        return;
    // Milliseconds become nanoseconds: 1500 at a scale of 0.5 gives 750,000,000.
    const auto scaled = std::chrono::nanoseconds(int64_t(double(nominalMs) * TimeScale() * 1e6));
    {
        State& kit = Kit();
        const std::lock_guard<std::mutex> hold(kit.lock);
        kit.nominalWaitMs += nominalMs;
        kit.scaledWaitNs += scaled.count();
    }
    // Sleeps without the lock so that other threads can use the kit meanwhile. The totals already
    // include this wait while it is still running.
    std::this_thread::sleep_for(scaled);
}

int64_t NominalWaitMs()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return kit.nominalWaitMs;
}

int64_t ScaledWaitNs()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return kit.scaledWaitNs;
}

void ResetWaitTotal()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.nominalWaitMs = 0;
    kit.scaledWaitNs = 0;
}

void SetSamples(std::vector<std::vector<float>> spectra)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.samples = std::move(spectra);
    kit.samplesRead = 0;
}

int SampleCount()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return int(kit.samples.size());
}

int SamplesRead()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return kit.samplesRead;
}

std::optional<std::vector<float>> ReadSample(
    const std::string& instrument, int index, int count, double firstNm, double stepNm, double scale)
{
    std::vector<float> spectrum;
    {
        State& kit = Kit();
        const std::lock_guard<std::mutex> hold(kit.lock);
        // An empty spectrum counts as no sample. This also keeps last from becoming -1, which
        // would give clamp an upper bound below its lower one.
        if (index < 0 || size_t(index) >= kit.samples.size() || kit.samples[size_t(index)].empty())
            return std::nullopt;
        spectrum = kit.samples[size_t(index)];
        // Reading an earlier sample again does not move the progress back.
        kit.samplesRead = std::max(kit.samplesRead, index + 1);
    }
    // Small enough that the darkest and the lightest samples stay within kSampleDeltaE.
    const double gain = 1.0 + 0.004 * NameUnit(instrument, 1);
    // NameUnit stays in [-1, 1], so the gain lies between 0.996 and 1.004 and the tilt within
    // 0.003 either way. The different salts draw separate numbers from the same name.
    const double tilt = 0.003 * NameUnit(instrument, 2);
    const double offset = 0.00004 * NameUnit(instrument, 3);
    const int last = int(spectrum.size()) - 1;
    std::vector<float> values(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const double nm = firstNm + stepNm * i;
        // A fractional index into the spectrum: 555 nm gives (555 - 380) / 10 = 17.5, so bands 17
        // and 18 are mixed half and half. The clamp is what holds the end values beyond the
        // spectrum.
        const double at = std::clamp((nm - kSampleFirstNm) / kSampleStepNm, 0.0, double(last));
        const int below = std::min(int(at), last);
        const int above = std::min(below + 1, last);
        const double fraction = at - below;
        const double r = spectrum[size_t(below)] * (1.0 - fraction) + spectrum[size_t(above)] * fraction;
        // The tilt pivots on 555 nm, the middle of 380 to 730 nm: it adds nothing there, its full
        // amount at 730 and the negative of it at 380.
        const double bent = r * (gain + tilt * (nm - 555.0) / 175.0) + offset;
        // A negative offset could push a very dark sample below 0, hence the max.
        values[size_t(i)] = float(std::max(0.0, bent) * scale);
    }
    return values;
}

void SetChosenDevice(const std::string& displayName)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.chosenDevice = displayName;
}

std::string ChosenDevice()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return kit.chosenDevice;
}

void SetOperator(OperatorNotice notice)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    kit.operatorNotice = std::move(notice);
    // A new notice lifts an earlier cancel; Reset leaves the flag as it is.
    kit.operatorCancelled = false;
}

bool Operator(const std::string& what)
{
    OperatorNotice notice;
    State& kit = Kit();
    {
        const std::lock_guard<std::mutex> hold(kit.lock);
        notice = kit.operatorNotice;
    }
    // Tested before the notice, so after a cancel the host is not told of further waits.
    if (!notice || kit.operatorCancelled)
        return false;
    notice(what);
    // In steps, so that a cancel ends the wait soon.
    constexpr int kStepMs = 50;
    // 1500 ms in steps of 50 makes 30 waits, and a cancel is noticed after the current one.
    for (int waited = 0; waited < kOperatorMs; waited += kStepMs) {
        if (kit.operatorCancelled)
            return false;
        Wait(kStepMs);
    }
    // Catches a cancel made during the last step, which the loop no longer tests.
    return !kit.operatorCancelled;
}

namespace {

// The member pointer selects the map, so placed and swap hooks share the same locking and
// replacement rule.
void AddHook(std::map<std::string, std::function<void()>> State::*hooks, const std::string& name,
    std::function<void()> hook)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    (kit.*hooks)[name] = std::move(hook);
}

// Copied out first: a hook may call the kit.
void RunHooks(std::map<std::string, std::function<void()>> State::*hooks)
{
    std::vector<std::function<void()>> copies;
    {
        State& kit = Kit();
        const std::lock_guard<std::mutex> hold(kit.lock);
        for (const auto& entry : kit.*hooks)
            copies.push_back(entry.second);
    }
    // An empty function registered under a name switches that hook off: it is stored but skipped
    // here, since calling it would throw std::bad_function_call.
    for (const auto& hook : copies)
        if (hook)
            hook();
}

}  // namespace

void AddPlacedHook(const std::string& name, std::function<void()> hook)
{
    AddHook(&State::placedHooks, name, std::move(hook));
}
void ChartPlaced() { RunHooks(&State::placedHooks); }
void AddSwapHook(const std::string& name, std::function<void()> hook) { AddHook(&State::swapHooks, name, std::move(hook)); }
void InstrumentSwapped() { RunHooks(&State::swapHooks); }

bool HasOperator()
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    return bool(kit.operatorNotice);
}

void CancelOperator() { Kit().operatorCancelled = true; }

void AddResetHook(const std::string& name, std::function<void()> hook)
{
    State& kit = Kit();
    const std::lock_guard<std::mutex> hold(kit.lock);
    // Replacing in place keeps the hook's turn in the running order.
    for (auto& entry : kit.resetHooks) {
        if (entry.first == name) {
            entry.second = std::move(hook);
            return;
        }
    }
    kit.resetHooks.emplace_back(name, std::move(hook));
}

void Reset()
{
    std::vector<std::pair<std::string, std::function<void()>>> hooks;
    {
        State& kit = Kit();
        const std::lock_guard<std::mutex> hold(kit.lock);
        kit.calls.clear();
        kit.scripts.clear();
        // The environment's scripts start afresh, so an entry with skip 3 again lets three calls
        // through.
        ScriptsFromEnvironment(kit.scripts);
        kit.values.clear();
        kit.sinks.clear();
        kit.nominalWaitMs = 0;
        kit.scaledWaitNs = 0;
        kit.samples.clear();
        kit.samplesRead = 0;
        kit.chosenDevice.clear();
        // An Operator call already waiting goes on, as it works from its own copy of the notice.
        kit.operatorNotice = nullptr;
        hooks = kit.resetHooks;
    }
    for (const auto& entry : hooks)
        if (entry.second)
            entry.second();
}

}  // namespace MvSimKit
