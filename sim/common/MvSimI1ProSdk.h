/*
 * Answers the SDK calls of a simulated measuring head from key/value state in MvSimKit, so tests
 * can script, inspect and steer what application code sees. Most calls enter through
 * MvSimKit::Enter, which can return a code to fail with, then check the handle, then read or
 * change kit values. A measurement needs a listed, connected and open device and a ready mode; it
 * stores a sample count per result index, and later reads are checked against that count. Spectra
 * themselves are looked up or generated on reading. The two macros at the end only forward to the
 * static functions of the template.
 */
#pragma once

// The simulated i1Pro head SDKs (sim/i1Pro64, sim/i1Pro364), written once for both
// generations over the state of the simulated-SDK kit. Sdk names what differs:
//   using Device;                  // the SDK's device object, { int index; }
//   using Size;                    // the capacity word of the option getters
//   static constexpr MvSimI1ProModel kModel;
//   static inline const std::vector<std::pair<const char*, const char*>> kDefaultOptions;
//   static inline const std::vector<const char*> kResultIndexes;  // every index it knows
//   static inline const std::vector<const char*> kSdkModes;
//   static bool IsReady(const std::string& mode);    // the mode measures (calibrated)
//   static std::vector<std::string> FilledIndexes(const std::string& mode);
//   static std::string ReadIndex();                  // the index sample reads use
//   // An option the SDK answers without a stored value (nullopt: none).
//   static std::optional<std::string> ImpliedOption(const std::string& key);
// MV_SIM_I1PRO_SDK(prefix, Head) defines the extern "C" functions of the SDK header,
// whose types carry the same prefix (I1_ResultType, I1_DeviceHandle, ...), and
// MV_SIM_I1PRO_CONTROLS(Head) the test controls both generations' headers declare.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MvSimKit.h"

// The facts of a generation that are plain values.
struct MvSimI1ProModel {
    const char* kit;                  // kit prefix and event channel, "i1Pro"
    const char* sdkVersion;
    const char* resultIndexFallback;  // the "ResultIndexKey" values while no list is set
    // The number of floats GetSpectrum writes, whatever the length of the stored spectrum, so a
    // caller's buffer must hold at least this many.
    int spectrumSize;
    int openMs, calibrateMs, spotMs, scanMs;  // nominal times (MvSimKit::Wait)
    int32_t attached, open, buttonPressed;    // connection status and button answers
};

// Has static members only, and no object of it is needed. The function-local statics exist once
// per Sdk type, but the kit values are kept apart by Sdk::kModel.kit alone, so two generations in
// one process need different kit prefixes.
template <class Sdk>
struct MvSimI1ProSdk {
    using Device = typename Sdk::Device;
    using Handle = Device*;
    using Size = typename Sdk::Size;

    // SDK result codes the simulation answers itself.
    static constexpr int32_t kOk = 0;
    // The codes leave the extern "C" functions unchanged, so they have to agree with the result
    // values the SDK header declares, and the header's ResultType must accept an int32_t without a
    // cast.
    static constexpr int32_t kBadBuffer = 2;
    static constexpr int32_t kInvalidHandle = 9;
    static constexpr int32_t kInvalidArgument = 10;
    static constexpr int32_t kDeviceNotOpen = 11;
    static constexpr int32_t kDeviceNotConnected = 12;
    static constexpr int32_t kDeviceNotCalibrated = 13;
    static constexpr int32_t kNoDataAvailable = 14;

    // Devices() and DeviceList() spell out two entries each. Raising this number alone would leave
    // a null handle at the end of the list and a device whose index is 0 again.
    static constexpr int kMaxDevices = 2;

    // ---- state ----

    static Device* Devices()
    {
        // A handle is the address of one of these elements, and the lookups compare addresses and
        // never read the index. The static storage keeps handles valid across closing,
        // reconnecting and resets.
        static Device devices[kMaxDevices] = {{0}, {1}};
        return devices;
    }
    static Handle* DeviceList()
    {
        // GetDevices hands this array itself to the caller, so it must outlive the call; the
        // caller doesn't own it. It holds every device there can be, and the count given out
        // beside it says how many are listed.
        static Handle list[kMaxDevices] = {&Devices()[0], &Devices()[1]};
        return list;
    }

    // Kit keys.
    static std::string Key(const std::string& name) { return std::string(Sdk::kModel.kit) + "/" + name; }
    // With the kit prefix "i1Pro", the option MeasurementMode is stored as
    // "i1Pro/option/MeasurementMode". The extra path part keeps SDK options apart from the
    // simulation's own switches, such as "i1Pro/button".
    static std::string OptionKey(const std::string& key) { return Key("option/" + key); }
    static std::string GlobalKey(const std::string& key) { return Key("global/" + key); }
    // Gives "i1Pro/open/1" for ("open", 1). The inner parentheses are needed: they build a
    // std::string first, whereas what + "/" would try to add two character pointers.
    static std::string DeviceKey(const char* what, int device) { return Key(what + ("/" + std::to_string(device))); }
    static std::string CalibratedKey(const std::string& mode) { return Key("calibrated/" + mode); }
    static std::string SamplesKey(const std::string& resultIndex) { return Key("samples/" + resultIndex); }

    // The spectra tests set, by result index and sample, and the emission's x, y, Y. Kept
    // out of the kit's text values because scans read thousands of them.
    struct Spectra {
        // Guards both the map and xyY. It doesn't cover the kit values, so a sample count and a
        // spectrum read one after the other are not one atomic step.
        std::mutex lock;
        // The key's sample is the number the SDK caller passes, counted within the last
        // measurement, and not the number with the sample offset added.
        std::map<std::pair<std::string, int>, std::vector<float>> set;
        float xyY[3] = {};
    };
    static Spectra& GetSpectra()
    {
        // Allocated once and never deleted, so it can still be used by calls that arrive while
        // other static objects are being destroyed at exit.
        static Spectra* spectra = new Spectra();
        return *spectra;
    }

    // The text for the call log. It looks through all possible devices and not just the listed
    // ones, so a handle to the second device is logged as "device1" even while the device count is
    // 1 and DeviceIndex rejects it.
    static std::string HandleText(Handle handle)
    {
        for (int i = 0; i < kMaxDevices; ++i)
            if (handle == &Devices()[i])
                return "device" + std::to_string(i);
        return handle ? "unknown" : "null";
    }

    // Codes the simulation doesn't answer itself, such as another number scripted by a test, share
    // the default name; their number is still found in "LastErrorNumber".
    static const char* ErrorName(int32_t code)
    {
        switch (code) {
        case kBadBuffer: return "eBadBuffer";
        case kInvalidHandle: return "eInvalidHandle";
        case kInvalidArgument: return "eInvalidArgument";
        case kDeviceNotOpen: return "eDeviceNotOpen";
        case kDeviceNotConnected: return "eDeviceNotConnected";
        case kDeviceNotCalibrated: return "eDeviceNotCalibrated";
        case kNoDataAvailable: return "eNoDataAvailable";
        default: return "eSimulatedError";
        }
    }

    // Stores the "LastError" texts of a failure and answers its code.
    static int32_t Fail(const std::string& function, int32_t code)
    {
        // Letting success through allows callers to wrap any result in Fail, as GetOption and
        // TriggerMeasurement do. The texts of an earlier failure stay in place, so a successful
        // call doesn't clear "LastError".
        if (code == kOk)
            return kOk;
        // For example, OpenDevice called through prefix I1_ with a bad handle stores "9",
        // "eInvalidHandle" and "I1_OpenDevice failed: eInvalidHandle". GetGlobalOption reads these
        // same keys.
        MvSimKit::SetValue(GlobalKey("LastErrorNumber"), std::to_string(code));
        MvSimKit::SetValue(GlobalKey("LastError"), ErrorName(code));
        MvSimKit::SetValue(GlobalKey("LastErrorText"), function + " failed: " + ErrorName(code));
        return code;
    }

    // The index of a listed instrument, -1 for any other handle.
    static int DeviceIndex(Handle handle)
    {
        // The count is read on each call, so lowering it makes a handle given out earlier invalid
        // at once. The second bound keeps the loop inside the array should the kit value be larger
        // than kMaxDevices.
        const int count = MvSimKit::GetInt(Key("devices"), 0);
        for (int i = 0; i < count && i < kMaxDevices; ++i)
            if (handle == &Devices()[i])
                return i;
        return -1;
    }

    static bool IsConnected(int device) { return MvSimKit::GetInt(DeviceKey("connected", device), 0) != 0; }
    // Being open depends on the connection, but disconnecting doesn't clear the stored "open"
    // value. A device that is open, disconnected and connected again is therefore open without
    // another OpenDevice.
    static bool IsOpenDevice(int device)
    {
        return IsConnected(device) && MvSimKit::GetInt(DeviceKey("open", device), 0) != 0;
    }

    // 0 when the handle names an open instrument, else the code the SDK answers.
    static int32_t CheckOpen(Handle handle)
    {
        // The order decides which code a caller sees: an unlisted handle first, then a missing
        // connection, and only then a closed device. A device both disconnected and closed answers
        // kDeviceNotConnected.
        const int device = DeviceIndex(handle);
        if (device < 0)
            return kInvalidHandle;
        if (!IsConnected(device))
            return kDeviceNotConnected;
        return IsOpenDevice(device) ? kOk : kDeviceNotOpen;
    }

    static std::string CurrentMode() { return MvSimKit::GetValue(OptionKey("MeasurementMode")); }
    static bool IsScanMode(const std::string& mode) { return mode.find("Scan") != std::string::npos; }
    // Both tests match at the start of the name only, since rfind with position 0 can't find a
    // later match. A mode can be a scan mode and an emission mode at once; TriggerMeasurement then
    // treats it as a single measurement.
    static bool IsEmissionMode(const std::string& mode)
    {
        return mode.rfind("Emission", 0) == 0 || mode.rfind("AmbientLight", 0) == 0;
    }
    static bool IsCalibrated(const std::string& mode) { return MvSimKit::GetInt(CalibratedKey(mode), 0) != 0; }

    // Sets *known on every path, so that an option whose value is an empty text can be told from
    // one that doesn't exist. The caller must test known and not the returned text.
    static std::string DeviceOptionValue(const std::string& key, bool* known)
    {
        // Computed on each read and decided before the stored options, so a value stored under
        // this option key has no effect here. The remaining time is a fixed value that doesn't run
        // down; it becomes "0" when the current mode isn't ready.
        if (key == "TimeUntilCalibrationExpire") {
            *known = true;
            return Sdk::IsReady(CurrentMode()) ? MvSimKit::GetValue(Key("expiry"), "0") : "0";
        }
        // A stored value wins over the implied one. After SetOption has stored a value for an
        // implied option, that value is answered until it is removed.
        const std::optional<std::string> value = MvSimKit::FindValue(OptionKey(key));
        if (!value) {
            if (std::optional<std::string> implied = Sdk::ImpliedOption(key)) {
                *known = true;
                return *implied;
            }
        }
        *known = value.has_value();
        return value.value_or("");
    }

    // Writes the values that need a start other than absent. Sample counts, calibrations and
    // switches are not written here, because their readers fall back to 0 when the key is missing.
    // Runs at installation and again as the kit's reset hook.
    static void SetDefaults()
    {
        MvSimKit::SetInt(Key("devices"), 1);
        // Both devices start connected although one is listed, so raising the device count to 2
        // shows a second device that is connected, closed and ready to be opened.
        for (int i = 0; i < kMaxDevices; ++i) {
            MvSimKit::SetInt(DeviceKey("connected", i), 1);
            MvSimKit::SetInt(DeviceKey("open", i), 0);
        }
        // In seconds, as in SetCalibrationExpiry: an hour and a half.
        MvSimKit::SetInt(Key("expiry"), 5400);
        MvSimKit::SetValue(GlobalKey("SDKVersion"), Sdk::kModel.sdkVersion);
        MvSimKit::SetValue(GlobalKey("LastError"), "");
        MvSimKit::SetValue(GlobalKey("LastErrorNumber"), "0");
        MvSimKit::SetValue(GlobalKey("LastErrorText"), "");
        for (const auto& [key, value] : Sdk::kDefaultOptions)
            MvSimKit::SetValue(OptionKey(key), value);
        Spectra& spectra = GetSpectra();
        const std::lock_guard<std::mutex> hold(spectra.lock);
        spectra.set.clear();
        // D50 chromaticity at the luminance of a viewing booth, cd/m2
        spectra.xyY[0] = 0.3457f;
        spectra.xyY[1] = 0.3585f;
        spectra.xyY[2] = 160.0f;
    }

    // Called when the library is loaded, so the first test finds the defaults.
    static bool Install()
    {
        // The hook is registered under the kit prefix, so a later reset restores the same state as
        // loading does. SetDefaults reads Sdk::kDefaultOptions, so this has to run after that
        // vector has been initialised.
        MvSimKit::AddResetHook(Sdk::kModel.kit, &SetDefaults);
        SetDefaults();
        return true;
    }

    // Tests can call this through the controls to get the values to expect. "M2" gives a shift of
    // 2, while "M0", "M10" and names of any other form give 0. The sample offset isn't added here,
    // so a caller must pass the final number.
    static std::vector<float> GeneratedSpectrum(const std::string& resultIndex, int sample)
    {
        // M1, M2, M3 lift the curve by their number.
        const int shift = resultIndex.size() == 2 && resultIndex[0] == 'M' && resultIndex[1] >= '1' &&
                resultIndex[1] <= '3'
            ? resultIndex[1] - '0'
            : 0;
        return MvSimKit::SmoothSpectrum(sample, shift, Sdk::kModel.spectrumSize);
    }

    // Tries three sources in order: a spectrum set by the test, then a sample supplied through the
    // kit, then a generated curve. The first uses the plain sample number and the other two the
    // offset one: with an offset of 20, sample 3 looks for a set spectrum under 3 and otherwise
    // reads or generates number 23.
    static std::vector<float> SampleSpectrum(const std::string& resultIndex, int sample)
    {
        {
            // The inner block releases the lock before the kit is called, and the spectrum is
            // returned as a copy, so a test changing the map later can't affect it.
            Spectra& spectra = GetSpectra();
            const std::lock_guard<std::mutex> hold(spectra.lock);
            const auto found = spectra.set.find({resultIndex, sample});
            if (found != spectra.set.end())
                return found->second;
        }
        // A table's chart scan numbers the samples of each row on from the rows before it.
        const int number = sample + MvSimKit::GetInt(Key("sampleOffset"), 0);
        if (auto host = MvSimKit::ReadSample(Sdk::kModel.kit, number, Sdk::kModel.spectrumSize, 380, 10))
            return *host;
        return GeneratedSpectrum(resultIndex, number);
    }

    // The last measurement holds count samples for each index the mode fills, numbered on
    // from firstSample.
    static void HoldSamples(const std::string& mode, int count, int firstSample)
    {
        // Clears every index first, since the mode measured before may have filled others; their
        // old counts would otherwise make stale samples readable. This works only for indexes
        // listed in kResultIndexes.
        for (const char* index : Sdk::kResultIndexes)
            MvSimKit::SetInt(SamplesKey(index), 0);
        for (const std::string& index : Sdk::FilledIndexes(mode))
            MvSimKit::SetInt(SamplesKey(index), count);
        // Stored as one offset for all indexes and replaced by every measurement.
        // TriggerMeasurement passes 0; SetMeasuredSamples can pass, for example, 40 for a row that
        // follows 40 earlier samples.
        MvSimKit::SetInt(Key("sampleOffset"), firstSample);
    }

    // ---- the SDK functions; function is the SDK's name of each ----

    static int32_t GetDevices(const char* function, Handle** list, uint32_t* count)
    {
        if (const int32_t code = MvSimKit::Enter(function, ""))
            return Fail(function, code);
        // Both outputs are checked before either is written, so a failed call leaves the caller's
        // variables as they were.
        if (!list || !count)
            return Fail(function, kBadBuffer);
        *list = DeviceList();
        *count = uint32_t(MvSimKit::GetInt(Key("devices"), 0));
        return kOk;
    }

    static int32_t OpenDevice(const char* function, Handle handle)
    {
        if (const int32_t code = MvSimKit::Enter(function, HandleText(handle)))
            return Fail(function, code);
        const int device = DeviceIndex(handle);
        if (device < 0)
            return Fail(function, kInvalidHandle);
        if (!IsConnected(device))
            return Fail(function, kDeviceNotConnected);
        MvSimKit::Wait(Sdk::kModel.openMs);
        // With this switch on, the call still returns success but the device stays closed, and the
        // next call that needs it open answers kDeviceNotOpen. Tests can thus check callers that
        // trust the result of opening alone.
        if (MvSimKit::GetInt(Key("openLeavesClosed"), 0) == 0)
            MvSimKit::SetInt(DeviceKey("open", device), 1);
        return kOk;
    }

    // Doesn't ask for a connection or for an open device: closing twice, or closing after a
    // disconnect, succeeds. Calibrations and held samples are kept.
    static int32_t CloseDevice(const char* function, Handle handle)
    {
        if (const int32_t code = MvSimKit::Enter(function, HandleText(handle)))
            return Fail(function, code);
        const int device = DeviceIndex(handle);
        if (device < 0)
            return Fail(function, kInvalidHandle);
        MvSimKit::SetInt(DeviceKey("open", device), 0);
        return kOk;
    }

    static int32_t GetConnectionStatus(const char* function, Handle handle)
    {
        // Only recorded, because the return value is a status and not a result code. An unlisted
        // or disconnected handle therefore shows as 0 and leaves the "LastError" texts alone.
        MvSimKit::Record(function, HandleText(handle));
        const int device = DeviceIndex(handle);
        if (device < 0 || !IsConnected(device))
            return 0;
        // A scanning table reports its own values once its extensions are registered.
        if (IsOpenDevice(device))
            return MvSimKit::GetInt(Key("table/openStatus"), Sdk::kModel.open);
        return MvSimKit::GetInt(Key("table/attachedStatus"), Sdk::kModel.attached);
    }

    template <class EventHandler>
    static int32_t RegisterDeviceEventHandler(const char* function, EventHandler handler, void* context)
    {
        if (const int32_t code = MvSimKit::Enter(function, handler ? "handler" : "null"))
            return Fail(function, code);
        if (!handler) {
            MvSimKit::SetEventSink(Sdk::kModel.kit, nullptr);
            return kOk;
        }
        // Every event is reported for the first device, whichever one is open. The sink keeps the
        // raw context pointer, so whatever it points to must stay alive until the handler is
        // unregistered with null or by a global reset.
        MvSimKit::SetEventSink(Sdk::kModel.kit, [handler, context](int event) { handler(DeviceList()[0], event, context); });
        return kOk;
    }

    static int32_t GetGlobalOption(const char* function, const char* key, char* buffer, Size* size)
    {
        // Not logged as calls of their own: every failed call reads them.
        const std::string name = key ? key : "";
        const std::optional<std::string> value = MvSimKit::FindValue(GlobalKey(name));
        // Covers each name that starts with "LastError". Skipping Enter also means that a scripted
        // failure can't hit the read that is meant to explain an earlier failure.
        if (name.rfind("LastError", 0) != 0) {
            if (const int32_t code = MvSimKit::Enter(function, name))
                return Fail(function, code);
        }
        if (!value)
            return Fail(function, kInvalidArgument);
        // The code is returned without Fail. A buffer too small for "LastErrorText" would
        // otherwise replace the very text being read, and a second try with a larger buffer would
        // get a different one.
        return MvSimKit::CopyText(*value, buffer, size, kBadBuffer);
    }

    // The only accepted pair is "Reset" with "All"; any other key or value, null included, answers
    // kInvalidArgument. Tests that need to change a global value write it to the kit through their
    // own control.
    static int32_t SetGlobalOption(const char* function, const char* key, const char* value)
    {
        if (const int32_t code = MvSimKit::Enter(function, MvSimKit::Args(key, value)))
            return Fail(function, code);
        const std::string name = key ? key : "";
        if (name == "Reset" && value && std::strcmp(value, "All") == 0) {
            for (int i = 0; i < kMaxDevices; ++i)
                MvSimKit::SetInt(DeviceKey("open", i), 0);
            // Options, the device count and held samples survive this reset, unlike SetDefaults,
            // which restores the options. Only modes named in kSdkModes lose their calibration, so
            // a new mode must be added to that list.
            for (const char* mode : Sdk::kSdkModes)
                MvSimKit::RemoveValue(CalibratedKey(mode));
            MvSimKit::SetEventSink(Sdk::kModel.kit, nullptr);
            return kOk;
        }
        return Fail(function, kInvalidArgument);
    }

    static int32_t GetOption(const char* function, Handle handle, const char* key, char* buffer, Size* size)
    {
        if (const int32_t code = MvSimKit::Enter(function, MvSimKit::Args(HandleText(handle), key)))
            return Fail(function, code);
        if (const int32_t code = CheckOpen(handle))
            return Fail(function, code);
        bool known = false;
        const std::string value = DeviceOptionValue(key ? key : "", &known);
        if (!known)
            return Fail(function, kInvalidArgument);
        // Passed through Fail so that a buffer problem is stored as the last error, while a
        // successful copy returns kOk and stores nothing.
        return Fail(function, MvSimKit::CopyText(value, buffer, size, kBadBuffer));
    }

    static int32_t SetOption(const char* function, Handle handle, const char* key, const char* value)
    {
        if (const int32_t code = MvSimKit::Enter(function, MvSimKit::Args(HandleText(handle), key, value)))
            return Fail(function, code);
        if (const int32_t code = CheckOpen(handle))
            return Fail(function, code);
        const std::string name = key ? key : "";
        const std::string text = value ? value : "";
        // An option can be changed only if it already has a stored or an implied value; this call
        // never invents new ones. A null value is refused, but an empty text is allowed as far as
        // the lists below permit it.
        if (!value || (!MvSimKit::FindValue(OptionKey(name)) && !Sdk::ImpliedOption(name)))
            return Fail(function, kInvalidArgument);
        if (name == "MeasurementMode" &&
            !MvSimKit::ListHas(MvSimKit::GetValue(OptionKey("AvailableMeasurementModes")), text))
            return Fail(function, kInvalidArgument);
        // While no list of indexes is stored, the model's fallback list decides, so that a valid
        // index can be chosen even then.
        if (name == "ResultIndexKey" &&
            !MvSimKit::ListHas(
                MvSimKit::GetValue(OptionKey("AvailableResultIndexesKey"), Sdk::kModel.resultIndexFallback), text))
            return Fail(function, kInvalidArgument);
        // Comes after the checks, so an unavailable mode still fails. An available one is reported
        // as set while the old mode stays in force, which a caller notices only by reading the
        // option back.
        if (name == "MeasurementMode" && MvSimKit::GetInt(Key("ignoreModeChanges"), 0) != 0)
            return kOk;
        MvSimKit::SetValue(OptionKey(name), text);
        return kOk;
    }

    static int32_t Calibrate(const char* function, Handle handle)
    {
        if (const int32_t code = MvSimKit::Enter(function, HandleText(handle)))
            return Fail(function, code);
        if (const int32_t code = CheckOpen(handle))
            return Fail(function, code);
        MvSimKit::Wait(Sdk::kModel.calibrateMs);
        // Marks the mode that is current now and no other. After switching modes, it is up to
        // Sdk::IsReady whether this calibration also serves the new mode.
        MvSimKit::SetInt(CalibratedKey(CurrentMode()), 1);
        return kOk;
    }

    static int32_t TriggerMeasurement(const char* function, Handle handle)
    {
        // The scripted code is held back until the end. The real preconditions are checked first
        // and win over it, and a scripted failure still leaves samples behind, as a measurement
        // that ends with an error but has data would.
        const int32_t scripted = MvSimKit::Enter(function, HandleText(handle));
        if (const int32_t code = CheckOpen(handle))
            return Fail(function, code);
        const std::string mode = CurrentMode();
        if (!Sdk::IsReady(mode))
            return Fail(function, kDeviceNotCalibrated);
        // Emission modes keep this single sample even when their name contains "Scan", and wait
        // the spot time.
        int samples = 1;
        if (IsScanMode(mode) && !IsEmissionMode(mode)) {
            // The default of -1 means that no count was set, so a test can ask for a scan with 0
            // samples. The sources in order: the set count, the host's sample count for basic
            // recognition, then PatchesPerLine. With nothing set, 24 host samples and
            // "RecognitionBasic" the scan has 24; with another recognition and PatchesPerLine 21
            // it has 21.
            samples = MvSimKit::GetInt(Key("scanSamples"), -1);
            // The basic recognition finds the patches by their edges, without the ruler's
            // positions: the strip drawn over the host's samples holds each of them.
            const bool basic = MvSimKit::GetValue(OptionKey("RecognitionKey")) == "RecognitionBasic";
            if (samples < 0 && basic && MvSimKit::SampleCount() > 0)
                samples = MvSimKit::SampleCount();
            // If the option is missing as well, the scan succeeds with 0 samples, and each later
            // read answers kNoDataAvailable.
            if (samples < 0)
                samples = MvSimKit::GetInt(OptionKey("PatchesPerLine"), 0);
            MvSimKit::Wait(Sdk::kModel.scanMs);
        } else {
            MvSimKit::Wait(Sdk::kModel.spotMs);
        }
        // Its own samples, numbered from the first: a table's scan before numbered on.
        HoldSamples(mode, samples, 0);
        // Reached only when the preconditions hold, so refused triggers don't count, but
        // measurements with a scripted failure do.
        MvSimKit::SetInt(OptionKey("MeasureCount"), MvSimKit::GetInt(OptionKey("MeasureCount"), 0) + 1);
        return Fail(function, scripted);
    }

    static int32_t GetNumberOfAvailableSamples(const char* function, Handle handle)
    {
        MvSimKit::Record(function, HandleText(handle));
        // The return value is a number of samples, so an error code here would be taken for a
        // count. A closed or invalid device reports 0 and stores no last error.
        if (CheckOpen(handle) != kOk)
            return 0;
        return MvSimKit::GetInt(SamplesKey(Sdk::ReadIndex()), 0);
    }

    static int32_t GetSpectrum(const char* function, Handle handle, float* spectrum, int32_t sample)
    {
        if (const int32_t code = MvSimKit::Enter(function, MvSimKit::Args(HandleText(handle), sample)))
            return Fail(function, code);
        if (const int32_t code = CheckOpen(handle))
            return Fail(function, code);
        // The index is looked up at reading time, so a caller can measure once and then switch the
        // result index to read each one the mode filled. An index that wasn't filled has a count
        // of 0.
        const std::string index = Sdk::ReadIndex();
        // With 3 samples held, 0 to 2 are valid. A null buffer gets the same code as a sample out
        // of range, and the buffer isn't touched in either case.
        if (!spectrum || sample < 0 || sample >= MvSimKit::GetInt(SamplesKey(index), 0))
            return Fail(function, kNoDataAvailable);
        const std::vector<float> values = SampleSpectrum(index, sample);
        // Always writes the full spectrum size: a shorter stored spectrum is filled up with zeros
        // and a longer one is cut off. An empty spectrum set by a test thus reads as all zeros and
        // isn't replaced by a generated one.
        for (int i = 0; i < Sdk::kModel.spectrumSize; ++i)
            spectrum[i] = i < int(values.size()) ? values[size_t(i)] : 0.0f;
        return kOk;
    }

    static int32_t GetTriStimulus(const char* function, Handle handle, float* values, int32_t sample)
    {
        if (const int32_t code = MvSimKit::Enter(function, MvSimKit::Args(HandleText(handle), sample)))
            return Fail(function, code);
        if (const int32_t code = CheckOpen(handle))
            return Fail(function, code);
        // The sample number decides only whether there is data; every valid sample answers the
        // same three values. The mode isn't checked, so these can be read after a reflectance
        // measurement too.
        if (!values || sample < 0 || sample >= MvSimKit::GetInt(SamplesKey(Sdk::ReadIndex()), 0))
            return Fail(function, kNoDataAvailable);
        Spectra& spectra = GetSpectra();
        const std::lock_guard<std::mutex> hold(spectra.lock);
        std::copy(spectra.xyY, spectra.xyY + 3, values);
        return kOk;
    }

    static int32_t GetButtonStatusD(const char* function, Handle handle)
    {
        MvSimKit::Record(function, HandleText(handle));
        if (CheckOpen(handle) != kOk)
            return 0;
        return MvSimKit::GetInt(Key("button"), 0) ? Sdk::kModel.buttonPressed : 0;
    }

    // ---- test control ----

    static void SetDeviceCount(int count) { MvSimKit::SetInt(Key("devices"), std::clamp(count, 0, kMaxDevices)); }
    // Leaves the stored "open" value alone, so this imitates pulling and replugging the cable
    // without a close in between.
    static void SetConnected(int device, bool connected) { MvSimKit::SetInt(DeviceKey("connected", device), connected); }
    // The name goes under the kit prefix without a further path part and must match the text the
    // reading function uses, such as "openLeavesClosed" or "button". A misspelt name is stored but
    // never read.
    static void SetFlag(const char* name, bool on) { MvSimKit::SetInt(Key(name), on); }
    static void SetSpectrum(const std::string& resultIndex, int sample, const std::vector<float>& values)
    {
        Spectra& spectra = GetSpectra();
        const std::lock_guard<std::mutex> hold(spectra.lock);
        // Replaces an earlier spectrum for the same index and sample. It stays across measurements
        // until SetDefaults runs, but is readable only while the last measurement holds that
        // sample for that index.
        spectra.set[{resultIndex, sample}] = values;
    }
    // Takes effect on the next read, even for samples already measured, because GetTriStimulus
    // copies the current values and not ones kept at the trigger.
    static void SetTriStimulus(float x, float y, float luminance)
    {
        Spectra& spectra = GetSpectra();
        const std::lock_guard<std::mutex> hold(spectra.lock);
        spectra.xyY[0] = x;
        spectra.xyY[1] = y;
        spectra.xyY[2] = luminance;
    }
};

// The head SDK's extern "C" functions, named and typed by prefix, passed on to Head.
#define MV_SIM_I1PRO_SDK(prefix, Head)                                                                             \
    extern "C" {                                                                                                   \
    prefix##ResultType prefix##GetDevices(prefix##DeviceHandle** list, uint32_t* count)                            \
    {                                                                                                              \
        return Head::GetDevices(#prefix "GetDevices", list, count);                                                \
    }                                                                                                              \
    prefix##ResultType prefix##OpenDevice(prefix##DeviceHandle handle)                                             \
    {                                                                                                              \
        return Head::OpenDevice(#prefix "OpenDevice", handle);                                                     \
    }                                                                                                              \
    prefix##ResultType prefix##CloseDevice(prefix##DeviceHandle handle)                                            \
    {                                                                                                              \
        return Head::CloseDevice(#prefix "CloseDevice", handle);                                                   \
    }                                                                                                              \
    prefix##ResultType prefix##GetConnectionStatus(prefix##DeviceHandle handle)                                    \
    {                                                                                                              \
        return Head::GetConnectionStatus(#prefix "GetConnectionStatus", handle);                                   \
    }                                                                                                              \
    prefix##ResultType prefix##RegisterDeviceEventHandler(prefix##DeviceEventHandler handler, void* context)       \
    {                                                                                                              \
        return Head::RegisterDeviceEventHandler(#prefix "RegisterDeviceEventHandler", handler, context);           \
    }                                                                                                              \
    prefix##ResultType prefix##GetGlobalOption(const char* key, char* buffer, Head::Size* size)                    \
    {                                                                                                              \
        return Head::GetGlobalOption(#prefix "GetGlobalOption", key, buffer, size);                                \
    }                                                                                                              \
    prefix##ResultType prefix##SetGlobalOption(const char* key, const char* value)                                 \
    {                                                                                                              \
        return Head::SetGlobalOption(#prefix "SetGlobalOption", key, value);                                       \
    }                                                                                                              \
    prefix##ResultType prefix##GetOption(prefix##DeviceHandle handle, const char* key, char* buffer,               \
        Head::Size* size)                                                                                          \
    {                                                                                                              \
        return Head::GetOption(#prefix "GetOption", handle, key, buffer, size);                                    \
    }                                                                                                              \
    prefix##ResultType prefix##SetOption(prefix##DeviceHandle handle, const char* key, const char* value)          \
    {                                                                                                              \
        return Head::SetOption(#prefix "SetOption", handle, key, value);                                           \
    }                                                                                                              \
    prefix##ResultType prefix##Calibrate(prefix##DeviceHandle handle)                                              \
    {                                                                                                              \
        return Head::Calibrate(#prefix "Calibrate", handle);                                                       \
    }                                                                                                              \
    prefix##ResultType prefix##TriggerMeasurement(prefix##DeviceHandle handle)                                     \
    {                                                                                                              \
        return Head::TriggerMeasurement(#prefix "TriggerMeasurement", handle);                                     \
    }                                                                                                              \
    prefix##ResultType prefix##GetNumberOfAvailableSamples(prefix##DeviceHandle handle)                            \
    {                                                                                                              \
        return Head::GetNumberOfAvailableSamples(#prefix "GetNumberOfAvailableSamples", handle);                   \
    }                                                                                                              \
    prefix##ResultType prefix##GetSpectrum(prefix##DeviceHandle handle, float* spectrum, int32_t sample)           \
    {                                                                                                              \
        return Head::GetSpectrum(#prefix "GetSpectrum", handle, spectrum, sample);                                 \
    }                                                                                                              \
    prefix##ResultType prefix##GetTriStimulus(prefix##DeviceHandle handle, float* values, int32_t sample)          \
    {                                                                                                              \
        return Head::GetTriStimulus(#prefix "GetTriStimulus", handle, values, sample);                             \
    }                                                                                                              \
    prefix##ResultType prefix##GetButtonStatusD(prefix##DeviceHandle handle)                                       \
    {                                                                                                              \
        return Head::GetButtonStatusD(#prefix "GetButtonStatusD", handle);                                         \
    }                                                                                                              \
    }

// The test controls both generations' headers declare, in the generation's namespace.
#define MV_SIM_I1PRO_CONTROLS(Head)                                                                                \
    void SetDeviceCount(int count) { Head::SetDeviceCount(count); }                                                \
    void SetConnected(int device, bool connected) { Head::SetConnected(device, connected); }                       \
    bool IsOpen(int device) { return Head::IsOpenDevice(device); }                                                 \
    void SetOpenLeavesClosed(bool on) { Head::SetFlag("openLeavesClosed", on); }                                   \
    void SetOption(const std::string& key, const std::string& value)                                               \
    {                                                                                                              \
        MvSimKit::SetValue(Head::OptionKey(key), value);                                                           \
    }                                                                                                              \
    std::string GetOption(const std::string& key) { return MvSimKit::GetValue(Head::OptionKey(key)); }             \
    void RemoveOption(const std::string& key) { MvSimKit::RemoveValue(Head::OptionKey(key)); }                     \
    void SetGlobalOption(const std::string& key, const std::string& value)                                         \
    {                                                                                                              \
        MvSimKit::SetValue(Head::GlobalKey(key), value);                                                           \
    }                                                                                                              \
    void SetCalibrationExpiry(int seconds) { MvSimKit::SetInt(Head::Key("expiry"), seconds); }                     \
    bool IsCalibrated(const std::string& sdkMode) { return Head::IsCalibrated(sdkMode); }                          \
    void SetButtonPressed(bool pressed) { Head::SetFlag("button", pressed); }                                      \
    void SetSpectrum(const std::string& resultIndex, int sample, const std::vector<float>& values)                 \
    {                                                                                                              \
        Head::SetSpectrum(resultIndex, sample, values);                                                            \
    }                                                                                                              \
    std::vector<float> GeneratedSpectrum(const std::string& resultIndex, int sample)                               \
    {                                                                                                              \
        return Head::GeneratedSpectrum(resultIndex, sample);                                                       \
    }                                                                                                              \
    void SetScanSampleCount(int count) { MvSimKit::SetInt(Head::Key("scanSamples"), count); }                      \
    void SetMeasuredSamples(int count, int firstSample) { Head::HoldSamples(Head::CurrentMode(), count, firstSample); } \
    void SetTriStimulus(float x, float y, float luminance) { Head::SetTriStimulus(x, y, luminance); }
