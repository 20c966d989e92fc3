// The simulated FD-7/FD-5 SDK: the functions of MvFxApiSdk.h over the state of the
// simulated-SDK kit, and the test control of MvSimFx.h.
#include "MvFxApiSdk.h"
#include "MvSimFx.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <iterator>
#include <utility>

namespace {

// Only the address matters: DIEnumDevice hands it out and CheckHandle compares against it, while
// the value is not used. That comparison does not look at "fx/open".
int gDevice = 0;  // the instrument the handle points at

// Button state kept outside the kit's keys, so SetDefaults has to clear it itself. The lock guards
// every field, and a negative toMs means the timed press has no end.
struct Buttons {
    std::mutex lock;
    std::deque<std::pair<int, int>> scripted;
    bool timed = false;
    bool released = false;  // the operator's press was seen: the next poll finds the button up
    int flags[2] = {};
    int fromMs = 0;
    int toMs = -1;
    std::chrono::steady_clock::time_point start;
};

// Built on first use, because the initialiser of gRegistered already needs it while the library
// loads. It is never deleted, so a poll during process exit still finds a live mutex.
Buttons& GetButtons()
{
    static Buttons* buttons = new Buttons();
    return *buttons;
}

std::string PropKey(int id) { return "fx/prop/" + std::to_string(id); }

// Runs once at load and again as the kit's reset hook. The property keys are not written here;
// reading an unset one falls back to 0.
void SetDefaults()
{
    MvSimKit::SetInt("fx/present", 1);
    MvSimKit::SetInt("fx/open", 0);
    MvSimKit::SetInt("fx/variation", kDiSpectralVariation);
    MvSimKit::SetInt("fx/scanSamples", 12);
    MvSimKit::SetInt("fx/samples", 0);
    Buttons& buttons = GetButtons();
    const std::lock_guard<std::mutex> guard(buttons.lock);
    // Clearing the queue and the two switches is enough: flags, fromMs, toMs and start are read
    // only while timed is set, and SetTimedPress writes all of them.
    buttons.scripted.clear();
    buttons.timed = false;
    buttons.released = false;
}

// The initialiser runs at load, so the defaults hold even before the first reset.
const bool gRegistered = [] {
    MvSimKit::AddResetHook("fxAPI", &SetDefaults);
    SetDefaults();
    return true;
}();

DI_RESULT CheckHandle(DI_HANDLE handle) { return handle == &gDevice ? kDiOk : kDiWrongArgument; }

// Turns the measurement illuminant property into the second argument of SmoothSpectrum: 0 gives 0,
// 2 gives 1, 160 gives 2, and any other value, such as 7, gives 3.
int IlluminantShift(int illuminant) { return illuminant == 0 ? 0 : illuminant == 2 ? 1 : illuminant == 160 ? 2 : 3; }

}  // namespace

namespace MvSimFx {

void SetPresent(bool present) { MvSimKit::SetInt("fx/present", present ? 1 : 0); }
void SetVariation(int variation) { MvSimKit::SetInt("fx/variation", variation); }
void SetScanSamples(int count) { MvSimKit::SetInt("fx/scanSamples", count); }
int GetProperty(int id) { return MvSimKit::GetInt(PropKey(id), 0); }
bool IsOpen() { return MvSimKit::GetInt("fx/open", 0) != 0; }

// Replaces polls not yet consumed instead of adding to them; an empty list drops them.
void ScriptButtons(const std::vector<std::pair<int, int>>& polls)
{
    Buttons& buttons = GetButtons();
    const std::lock_guard<std::mutex> guard(buttons.lock);
    buttons.scripted.assign(polls.begin(), polls.end());
}

// The window counts from this call, and a later call replaces it. The press stays set after its
// window has passed, until a reset, and meanwhile the operator is not asked.
void SetTimedPress(int first, int second, int fromMs, int toMs)
{
    Buttons& buttons = GetButtons();
    const std::lock_guard<std::mutex> guard(buttons.lock);
    buttons.timed = true;
    buttons.flags[0] = first;
    buttons.flags[1] = second;
    buttons.fromMs = fromMs;
    buttons.toMs = toMs;
    buttons.start = std::chrono::steady_clock::now();
}

std::vector<float> Reflectance(int sample, int illuminant)
{
    return MvSimKit::SmoothSpectrum(sample, IlluminantShift(illuminant), kDiReflectanceValues);
}

// The light the simulated instrument sees: CIE illuminant D50, its relative spectral
// power from 360 to 730 nm in 5 nm steps (100 at 560 nm), as CIE 15 tabulates it.
std::vector<float> Emission()
{
    static constexpr float kD50[kDiEmissionValues] = {23.942f, 25.451f, 26.961f, 25.724f, 24.488f, 27.179f,
        29.871f, 39.589f, 49.308f, 52.910f, 56.513f, 58.273f, 60.034f, 58.926f, 57.818f, 66.321f, 74.825f, 81.036f,
        87.247f, 88.930f, 90.612f, 90.990f, 91.368f, 93.238f, 95.109f, 93.536f, 91.963f, 93.843f, 95.724f, 96.169f,
        96.613f, 96.871f, 97.129f, 99.614f, 102.099f, 101.427f, 100.755f, 101.536f, 102.317f, 101.159f, 100.000f,
        98.868f, 97.735f, 98.327f, 98.918f, 96.208f, 93.499f, 95.593f, 97.688f, 98.478f, 99.269f, 99.155f, 99.042f,
        97.382f, 95.722f, 97.290f, 98.857f, 97.262f, 95.667f, 96.929f, 98.190f, 100.597f, 103.003f, 101.068f,
        99.133f, 93.257f, 87.381f, 89.492f, 91.604f, 92.246f, 92.889f, 84.872f, 76.854f, 81.683f, 86.511f};
    return std::vector<float>(std::begin(kD50), std::end(kD50));
}

// Sample 2 in colour space 5 gives 12, 25 and 31, so a test can tell from the values which sample
// and space were read.
std::vector<float> ColorValues(int sample, int colorSpace)
{
    return {10.0f + float(sample), 20.0f + float(colorSpace), 30.5f + 0.25f * float(sample)};
}

}  // namespace MvSimFx

extern "C" {

DI_RESULT DIGetVersion(int32_t* version)
{
    // A nonzero code from Enter ends the call before the arguments are checked and before any
    // state changes. The other functions that return a result code keep this order.
    if (const int code = MvSimKit::Enter("DIGetVersion", ""))
        return code;
    if (!version)
        return kDiWrongArgument;
    version[0] = 1;
    version[1] = 4;
    version[2] = 2;
    return kDiOk;
}

DI_RESULT DIEnumDevice(DI_HANDLE* handle)
{
    if (const int code = MvSimKit::Enter("DIEnumDevice", ""))
        return code;
    if (!handle)
        return kDiWrongArgument;
    if (!MvSimKit::GetInt("fx/present", 0))
        return kDiNoInstrument;
    *handle = &gDevice;
    MvSimKit::SetInt("fx/open", 1);
    return kDiOk;
}

DI_RESULT DICloseDevice(DI_HANDLE handle)
{
    if (const int code = MvSimKit::Enter("DICloseDevice", ""))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    MvSimKit::SetInt("fx/open", 0);
    return kDiOk;
}

DI_RESULT DISetProperty(DI_HANDLE handle, int32_t id, int32_t* value)
{
    // The arguments are built before the null check below, so a null value has to be handled here
    // and is passed on as -1.
    if (const int code = MvSimKit::Enter("DISetProperty", MvSimKit::Args(id, value ? *value : -1)))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    if (!value)
        return kDiWrongArgument;
    // Any id is accepted and stored under its own key, without a range check on the value.
    MvSimKit::SetInt(PropKey(id), *value);
    return kDiOk;
}

DI_RESULT DIGetProperty(DI_HANDLE handle, int32_t id, int32_t* value)
{
    if (const int code = MvSimKit::Enter("DIGetProperty", MvSimKit::Args(id)))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    if (!value)
        return kDiWrongArgument;
    *value = MvSimKit::GetInt(PropKey(id), 0);
    return kDiOk;
}

DI_RESULT DIGetDevInfo(DI_HANDLE handle, DI_DEVINFO* info)
{
    if (const int code = MvSimKit::Enter("DIGetDevInfo", ""))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    if (!info)
        return kDiWrongArgument;
    // Zeroing first gives the reserved field and the unused text byte a defined value.
    std::memset(info, 0, sizeof(*info));
    // Both copies include the terminating NUL: "FD7" fills its four bytes, "KM" takes three and
    // leaves the last one to the memset.
    std::memcpy(info->product, "FD7", 4);
    std::memcpy(info->factory, "KM", 3);
    info->serialNumber = 2004711;
    // Each firmware entry is distinct, so mixed-up indexes show: entry 2 reads 1.2.12.
    for (int i = 0; i < 4; ++i) {
        info->firmware[i][0] = 1;
        info->firmware[i][1] = i;
        info->firmware[i][2] = 10 + i;
    }
    info->whiteRefNo = 55;
    info->illuminator = 1;
    info->polFilter = 0;
    const int32_t date[6] = {2019, 6, 14, 9, 30, 5};
    std::memcpy(info->factoryDate, date, sizeof(date));
    info->variation = MvSimKit::GetInt("fx/variation", kDiSpectralVariation);
    return kDiOk;
}

DI_RESULT DIGetButtonStatus(DI_HANDLE handle, int32_t* flags)
{
    if (const int code = MvSimKit::Enter("DIGetButtonStatus", ""))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    if (!flags)
        return kDiWrongArgument;
    Buttons& buttons = GetButtons();
    // A unique_lock, since the operator branch must release the mutex midway.
    std::unique_lock<std::mutex> guard(buttons.lock);
    // Both flags start as up; the branches below write them only when there is a press to report.
    flags[0] = flags[1] = 0;
    if (buttons.scripted.empty() && !buttons.timed) {
        // A press of the host's operator, then the button up again.
        if (std::exchange(buttons.released, false))
            return kDiOk;
        // The host's operator runs without the lock. The mutex is not recursive, so a host that
        // called ScriptButtons or SetTimedPress from there would otherwise deadlock.
        guard.unlock();
        if (MvSimKit::Operator("Press the button on the instrument")) {
            guard.lock();
            flags[0] = flags[1] = 1;
            // Makes the next poll answer 0, 0 without asking the operator; the poll after that
            // asks again.
            buttons.released = true;
        }
        return kDiOk;
    }
    // Scripted polls win over a timed press and are used up one per call. The timed press keeps
    // running meanwhile, so its window can pass unseen behind a long script.
    if (!buttons.scripted.empty()) {
        flags[0] = buttons.scripted.front().first;
        flags[1] = buttons.scripted.front().second;
        buttons.scripted.pop_front();
    } else if (buttons.timed) {
        const double realMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buttons.start).count();
        // Converts real to modelled time: at a scale of 0.1, 50 real ms count as 500.
        const double nominalMs = realMs / MvSimKit::TimeScale();
        // The start is inclusive and the end exclusive: a window from 100 to 300 covers 100 but
        // not 300.
        if (nominalMs >= buttons.fromMs && (buttons.toMs < 0 || nominalMs < buttons.toMs)) {
            flags[0] = buttons.flags[0];
            flags[1] = buttons.flags[1];
        }
    }
    return kDiOk;
}

DI_RESULT DIDoCalibration(DI_HANDLE handle, int32_t kind)
{
    if (const int code = MvSimKit::Enter("DIDoCalibration", MvSimKit::Args(kind)))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    MvSimKit::SetInt("fx/calibrated", 1);
    return kDiOk;
}

DI_RESULT DIDoMeasurement(DI_HANDLE handle)
{
    if (const int code = MvSimKit::Enter("DIDoMeasurement", ""))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    // Only mode 1 is a scan; every other mode, emission included, yields one sample.
    const bool scan = MvSimKit::GetInt(PropKey(kDiPropMeasurementMode), 0) == 1;
    // A strip drawn over the host's samples reads each of them.
    const int hosted = MvSimKit::SampleCount();
    // Five host samples make a strip of 7, counting the paper at both ends; without host samples
    // the scripted count applies. This number bounds the sample index in DIGetSpectrum and
    // DIGetColor, which answer kDiNoData until a measurement has set it.
    MvSimKit::SetInt("fx/samples", scan ? (hosted > 0 ? hosted + 2 : MvSimKit::GetInt("fx/scanSamples", 0)) : 1);
    return kDiOk;
}

int32_t DIGetNumSamples(DI_HANDLE handle)
{
    // Recorded without a scripted code, because the return value is a count; a wrong handle
    // therefore reads as 0 samples.
    MvSimKit::Record("DIGetNumSamples", "");
    if (CheckHandle(handle))
        return 0;
    return MvSimKit::GetInt("fx/samples", 0);
}

DI_RESULT DIGetSpectrum(DI_HANDLE handle, int32_t sample, float* values, int32_t count)
{
    if (const int code = MvSimKit::Enter("DIGetSpectrum", MvSimKit::Args(sample, count)))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    // The count alone selects reflectance or emission data, whatever the measurement mode is.
    if (!values || (count != kDiReflectanceValues && count != kDiEmissionValues))
        return kDiWrongArgument;
    if (sample < 0 || sample >= MvSimKit::GetInt("fx/samples", 0))
        return kDiNoData;
    // The host's samples; a strip begins and ends with a sample of the paper beside them.
    const bool strip = MvSimKit::GetInt(PropKey(kDiPropMeasurementMode), 0) == 1;
    // In a strip of 7 over five host samples, index 1 asks for host sample 0, while 0 and 6 ask
    // for -1 and 5, just outside the host's range. The mode is read now, not at measurement time,
    // so changing it in between shifts the mapping.
    const auto host = count == kDiEmissionValues
        ? std::nullopt
        : MvSimKit::ReadSample("fx", strip ? sample - 1 : sample, kDiReflectanceValues, 380, 10);
    // Host data comes before the generated spectrum, which follows the illuminant set at the time
    // of this read.
    const std::vector<float> spectrum = count == kDiEmissionValues ? MvSimFx::Emission()
        : host ? *host
               : MvSimFx::Reflectance(sample, MvSimKit::GetInt(PropKey(kDiPropMeasIlluminant), 0));
    // Copies as many floats as the spectrum holds, so values needs room for count of them.
    std::memcpy(values, spectrum.data(), spectrum.size() * sizeof(float));
    return kDiOk;
}

DI_RESULT DIGetColor(DI_HANDLE handle, int32_t sample, float* values)
{
    if (const int code = MvSimKit::Enter("DIGetColor", MvSimKit::Args(sample)))
        return code;
    if (const DI_RESULT code = CheckHandle(handle))
        return code;
    if (!values)
        return kDiWrongArgument;
    if (sample < 0 || sample >= MvSimKit::GetInt("fx/samples", 0))
        return kDiNoData;
    // The colour space is looked up on each read, so one measurement can be read in several spaces
    // in turn.
    const std::vector<float> color = MvSimFx::ColorValues(sample, MvSimKit::GetInt(PropKey(kDiPropColorSpace), 0));
    std::memcpy(values, color.data(), 3 * sizeof(float));
    return kDiOk;
}

}  // extern "C"
