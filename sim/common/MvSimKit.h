#pragma once

// The kit every simulated vendor SDK (sim/<sdk>) is built on, and the interface through
// which plug-in tests script and inspect the simulations. It is one shared library,
// loaded once per process: the simulated SDKs and the test binary share one kit, so one
// call log holds the calls of every simulated SDK in the order they were made.
//
// A simulated SDK function typically begins with
//     if (const int code = MvSimKit::Enter("I1_OpenDevice", MvSimKit::Args(handle)))
//         return code;  // a scripted failure
// and keeps its state in the kit's values ("<sdk>/<name>"), so tests can read and preset
// it. Every function here is thread-safe. The kit calls back into a plug-in only through
// FireEvent, and never while it holds its lock; simulations keep to the same rule.
//
// Time: Wait models how long an instrument takes for something (opening, calibrating,
// a scan). It sleeps the nominal time times the test time scale (the environment variable
// MV_TIME_SCALE, read once, as the platform layer reads it; unset: 1) and adds the
// nominal time to a total, so a test can compare the time it measured with the time the
// same steps take unscaled.

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#define MV_SIM_EXPORT __attribute__((visibility("default")))

namespace MvSimKit {

// One logged call: the function's name and its arguments as text, ", " between them.
struct Call {
    std::string function;
    std::string args;
    // "function(args)"
    std::string Text() const { return function + "(" + args + ")"; }
};

// ---- call log ----
MV_SIM_EXPORT void Record(const std::string& function, const std::string& args);
MV_SIM_EXPORT std::vector<Call> Calls();
// Call::Text of each logged call, in order.
MV_SIM_EXPORT std::vector<std::string> CallTexts();
// Calls of a function; with args only those whose arguments are exactly that text.
MV_SIM_EXPORT int CountCalls(const std::string& function);
MV_SIM_EXPORT int CountCalls(const std::string& function, const std::string& args);
MV_SIM_EXPORT void ClearCalls();

// ---- scripted results ----
// The next count calls of function answer code (count -1: every call until Reset); a
// later script for the same function replaces the earlier one.
MV_SIM_EXPORT void FailNext(const std::string& function, int count, int code);
// The same after skip calls that answer as unscripted. A program run as a black box gets
// such scripts from the environment variable MV_SIM_FAIL, read when the kit is loaded and
// again by Reset: "function:skip:count:code" entries separated by ",", for example
// "I1_TriggerMeasurement:3:1:12", the fourth trigger answering 12 (instrument unplugged).
MV_SIM_EXPORT void FailAfter(const std::string& function, int skip, int count, int code);
// The scripted code for this call of function, consuming one; 0 when none is scripted.
MV_SIM_EXPORT int TakeResult(const std::string& function);
// Record, then TakeResult.
MV_SIM_EXPORT int Enter(const std::string& function, const std::string& args);

// ---- scripted values: the simulations' state, by key ----
MV_SIM_EXPORT void SetValue(const std::string& key, const std::string& value);
MV_SIM_EXPORT void RemoveValue(const std::string& key);
MV_SIM_EXPORT std::optional<std::string> FindValue(const std::string& key);
MV_SIM_EXPORT std::string GetValue(const std::string& key, const std::string& fallback = "");
MV_SIM_EXPORT int GetInt(const std::string& key, int fallback);  // leading integer of the value
MV_SIM_EXPORT void SetInt(const std::string& key, int value);

// ---- events ----
// The function through which a simulation delivers its events for one channel (usually
// the SDK's name) to the handler a plug-in registered; an empty function removes it.
using EventSink = std::function<void(int event)>;
MV_SIM_EXPORT void SetEventSink(const std::string& channel, EventSink sink);
MV_SIM_EXPORT bool HasEventSink(const std::string& channel);
// Delivers the event on the calling thread; false when no handler is registered.
MV_SIM_EXPORT bool FireEvent(const std::string& channel, int event);
// The same on a thread of its own, as an SDK does, which this call joins.
MV_SIM_EXPORT bool FireEventOnThread(const std::string& channel, int event);

// ---- time ----
MV_SIM_EXPORT double TimeScale();
MV_SIM_EXPORT void Wait(int nominalMs);
// The nominal milliseconds of every Wait since the last Reset or ResetWaitTotal.
MV_SIM_EXPORT int64_t NominalWaitMs();
// The nanoseconds those waits slept under the time scale (tests count them, not the clock).
MV_SIM_EXPORT int64_t ScaledWaitNs();
MV_SIM_EXPORT void ResetWaitTotal();

// ---- the sample under the head ----
// The host that knows what an instrument is measuring (the measuring program's default
// mode knows the patches the operator measures) hands the samples over before it
// triggers the reading: reflectance spectra of kSampleBands values (0 to 1) from
// kSampleFirstNm in kSampleStepNm steps, in the order the instrument meets them (one for
// a spot reading, a row's patches for a strip scan, every patch for a chart reader). A
// simulation reads sample i through ReadSample as its instrument sees it; while the host
// has handed none (the plug-in tests) it keeps its own generated samples. Reset forgets
// the samples.
constexpr int kSampleBands = 36;
constexpr double kSampleFirstNm = 380.0;
constexpr double kSampleStepNm = 10.0;
// The largest difference (CIEDE2000, D50/2 degrees) of a reading from its sample that an
// instrument's deviation gives for reflectances from 0.002 to 1.
constexpr double kSampleDeltaE = 1.0;
MV_SIM_EXPORT void SetSamples(std::vector<std::vector<float>> spectra);
MV_SIM_EXPORT int SampleCount();
// How far the instruments have read the samples handed last: the furthest index read, plus
// one (0 before the first), which shows the host how a chart reader's run advances.
MV_SIM_EXPORT int SamplesRead();
// Sample index as the named instrument reads it: count values from firstNm in stepNm
// steps, linearly interpolated in the host's spectrum and held beyond its ends, times
// scale (100 for an instrument that gives percent); nothing when the host handed no
// sample of that index. The deviation is the instrument's own (a gain, a tilt across the
// spectrum and an offset fixed by its name), the same on every reading.
MV_SIM_EXPORT std::optional<std::vector<float>> ReadSample(
    const std::string& instrument, int index, int count, double firstNm, double stepNm, double scale = 1.0);

// ---- the instrument chosen ----
// The host that plays the operator (the measuring program's default mode) names the device
// entry the operator chose before it connects it; a simulated SDK that serves several
// models then has that model attached. Empty while no host names one (the plug-in tests,
// where each test attaches its own); Reset forgets it.
MV_SIM_EXPORT void SetChosenDevice(const std::string& displayName);
MV_SIM_EXPORT std::string ChosenDevice();

// ---- the operator ----
// A host that plays the operator at the instrument (the measuring program's default mode)
// sets a notice. A simulation that waits for the operator (a button press, the white tile,
// a strip drawn by hand) then calls Operator with what it waits for: the host is told, the
// operator does it after kOperatorMs nominal (Wait, under the time scale) and Operator
// answers true. Without a host's operator (the plug-in tests), or once CancelOperator was
// called, Operator answers false at once and the simulation keeps its scripted behaviour.
// The notice runs on the simulation's thread without the kit's lock held.
constexpr int kOperatorMs = 1500;
using OperatorNotice = std::function<void(const std::string& what)>;
MV_SIM_EXPORT void SetOperator(OperatorNotice notice);
MV_SIM_EXPORT bool Operator(const std::string& what);
// True while a host plays the operator: simulations then also deliver their events on a
// thread of their own, as the vendor's SDK does, where the plug-in tests pump them.
MV_SIM_EXPORT bool HasOperator();
// The host's operator has laid the chart it handed (SetSamples) into an instrument that
// waits for a chart without being asked (a sheet-fed chart reader): ChartPlaced runs on
// the calling thread what the simulations registered for it, by name (a later hook of
// the same name replaces the earlier one; Reset keeps them).
MV_SIM_EXPORT void AddPlacedHook(const std::string& name, std::function<void()> hook);
MV_SIM_EXPORT void ChartPlaced();
// The host's operator puts the instrument in use aside and takes up another (the
// measuring program's operator chooses a device): InstrumentSwapped runs on the calling
// thread what the simulations registered for it, by name, so that nothing of one
// instrument's set-up stays with the next (a head lifted off its scanning table reports
// as a hand-held again). Same rules as the placed hooks.
MV_SIM_EXPORT void AddSwapHook(const std::string& name, std::function<void()> hook);
MV_SIM_EXPORT void InstrumentSwapped();
// The operator gives up: the waits for the operator in progress and to come answer false
// until SetOperator is called again. Callable from any thread.
MV_SIM_EXPORT void CancelOperator();

// ---- reset ----
// A simulation's own reset (its default values), run by Reset under the name; a hook of
// the same name replaces the earlier one. Simulations add theirs when they are loaded.
MV_SIM_EXPORT void AddResetHook(const std::string& name, std::function<void()> hook);
// Empties the call log, the scripted results, the values, the event sinks, the samples,
// the chosen device, the operator and the wait total, then runs every reset hook.
MV_SIM_EXPORT void Reset();

// ---- helpers of the simulated SDKs ----
// True when entry is one whole ";"-separated entry of list.
inline bool ListHas(const std::string& list, const std::string& entry)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, entry) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
// Copies text and its NUL into a caller buffer of *size bytes (the SDK's capacity word):
// 0, or badBuffer when there is no buffer or it is too small (then *size is what it needs).
template <class Size> int CopyText(const std::string& text, char* buffer, Size* size, int badBuffer)
{
    if (!buffer || !size || int64_t(*size) < int64_t(text.size()) + 1) {
        if (size)
            *size = Size(text.size() + 1);
        return badBuffer;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}
// A smooth reflectance-like curve of count values for a sample; shift (a result index)
// lifts it, so the conditions of one measurement differ.
inline std::vector<float> SmoothSpectrum(int sample, int shift, int count)
{
    std::vector<float> values(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = 0.05f + 0.01f * float((sample * 7 + i * 3) % 80) + 0.02f * float(shift);
    return values;
}

// ---- argument text ----
// The arguments of a call as text, ", " between them; null C texts print as "null".
inline void AppendArg(std::ostringstream& out, const char* text) { out << (text ? text : "null"); }
inline void AppendArg(std::ostringstream& out, char* text) { AppendArg(out, static_cast<const char*>(text)); }
inline void AppendArg(std::ostringstream& out, const std::string& text) { out << text; }
template <class T> void AppendArg(std::ostringstream& out, const T& value) { out << value; }

template <class... T> std::string Args(const T&... values)
{
    std::ostringstream out;
    int n = 0;
    ((out << (n++ ? ", " : ""), AppendArg(out, values)), ...);
    return out.str();
}

}  // namespace MvSimKit
