// The simulated eXact SDK: the functions of MvExactSdk.h over the state of the
// simulated-SDK kit, and the test control of MvSimExact.h. Compiled once for the three
// builds; the reduced ones keep ScanIsSupported or Execute out of their exports
// (MvSimExactNoScan.map, MvSimExactNoExecute.map).
#include "MvExactSdk.h"
#include "MvSimExact.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>

// The version the plug-in reads from the file: ELF files carry no version resource.
[[gnu::used]] static const char kFileVersion[] = "MV_FILEVERSION=3.1.4.159";

namespace {

// Every state key has its default here, so the kit's Reset restores them without a reset
// hook (the reduced builds are unloaded again while the kit lives on, and take this table
// with them).
const std::map<std::string, std::string>& Defaults()
{
    // Built on the first call. Keys missing here, such as busyUntil, busyOnConnect and failPatch,
    // default to an empty text, which the code below reads as not set.
    static const std::map<std::string, std::string> defaults{
        {"present", "1"},
        {"connected", "0"},
        {"interface", "2.1"},
        {"scanSupported", "1"},
        {"filter", "0"},
        {"calStatus", "0"},
        {"calSteps", "Auto"},
        {"calMode", "Software"},
        {"calProgress", "0"},
        {"calTime", "2026-12-01 08:00:00"},
        {"setNames", "M0;M2;M3"},
        {"wavelengths", "31"},
        {"status", "0"},
        {"scanCount", "0"},
        {"scanConfig", ""},
        {"configured", "0"},
        {"spot", "0"},
        {"dataReady", "0"},
        {"serial", "1234567"},
        {"settings", "Illumination;Observer;Density"},
        {"options/Illumination", "D50;D65"},
        {"options/Observer", "2;10"},
        {"options/Density", ""},
        {"current/Illumination", "D50"},
        {"current/Observer", "2"},
        {"current/Density", "T"},
        {"lastErrorCode", "0"},
        {"lastError", ""},
    };
    return defaults;
}

// The stored value wins over the default. The "eXact/" prefix keeps these keys apart from those of
// other simulations in the same kit.
std::string Get(const std::string& key)
{
    const auto found = Defaults().find(key);
    return MvSimKit::GetValue("eXact/" + key, found == Defaults().end() ? "" : found->second);
}
// An empty or non-numeric text gives 0, so an unset key reads as false or zero.
int GetInt(const std::string& key) { return std::atoi(Get(key).c_str()); }
void Set(const std::string& key, const std::string& value) { MvSimKit::SetValue("eXact/" + key, value); }
void SetInt(const std::string& key, int value) { Set(key, std::to_string(value)); }

// Successful calls do not clear the error, so it stays readable until another failure replaces it.
void SetError(int code, const std::string& text)
{
    SetInt("lastErrorCode", code);
    Set("lastError", text);
}

// Record the call; true when it is to fail (scripted, or no connection where one is needed).
bool Fails(const char* function, const std::string& args, bool needsConnection = true)
{
    // A scripted failure is taken before the connection is looked at, so its code is the one
    // reported even when the instrument is disconnected.
    if (const int code = MvSimKit::Enter(function, args)) {
        SetError(code, std::string(function) + " failed");
        return true;
    }
    if (needsConnection && !GetInt("connected")) {
        SetError(2, "Not connected");
        return true;
    }
    return false;
}

// The text stays valid until the next call that keeps one in the same slot.
const char* Keep(std::string& slot, std::string text)
{
    // Callers pass a static string of their own, so a text from GetSerialNum survives a call of
    // GetCalMode but not another GetSerialNum.
    slot = std::move(text);
    return slot.c_str();
}

// The steady clock is used because a busy period must not shift when the system time is changed.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A running busy period hides the stored status. No timer ends it: the first query after its time
// removes the key and stores idle, replacing any status set in the meantime.
int ScanStatus()
{
    const std::string until = Get("busyUntil");
    if (!until.empty()) {
        if (NowNs() < std::stoll(until))
            return kExactPaperInProgress;
        MvSimKit::RemoveValue("eXact/busyUntil");
        SetInt("status", kExactScanIdle);
    }
    return GetInt("status");
}

// Skips one separator per set. For "M0;M2;M3" and set 1, the first separator is at 2, start
// becomes 3 and the next separator is at 5, giving two characters, "M2". For the last name find
// answers npos, and substr cuts the oversized length at the end of the text. Too high a set gives
// an empty name.
std::string SetName(int set)
{
    const std::string names = Get("setNames");
    size_t start = 0;
    for (int i = 0; i < set; ++i) {
        start = names.find(';', start);
        if (start == std::string::npos)
            return "";
        ++start;
    }
    return names.substr(start, names.find(';', start) - start);
}

int SetCount()
{
    const std::string names = Get("setNames");
    if (names.empty())
        return 0;
    // There is one more name than separators: "M0;M2;M3" has two and counts 3. The empty list is
    // handled above, since it would otherwise count 1.
    int count = 1;
    for (const char c : names)
        count += c == ';';
    return count;
}

// A scripted reply goes before the built-in ones, even when it is empty, which lets a test make a
// known command fail in Execute. Commands must match exactly.
std::string CommandReply(const std::string& command)
{
    if (const auto reply = MvSimKit::FindValue("eXact/reply/" + command))
        return *reply;
    if (command == "VERSION GET")
        return "eXact 1.50";
    if (command == "SERIALNUM GET MODEL")
        return "eXact Standard";
    if (command == "INSTRUMENT GET NAME")
        return "eXact";
    if (command == "SERIALNUM GET INST")
        return Get("serial");
    if (command == "SERIALNUM GET OEM")
        return "OEM-4711";
    if (command == "INSTRUMENT GET APERTURE")
        return "4mm";
    if (command == "CALSTATUS GET TIMESTAMP")
        return Get("calTime");
    if (command == "MEAS GET FILTERPOSITION")
        return Get("filter");
    if (command == "SCAN GET PREPAREDNESS")
        return "1";
    if (command == "IsM0M1Compliant")
        return "false";
    if (command == "MENU GO HOME" || command == "MENU GO SPOTOPEN" || command == "MENU GO TASKLISTPAPER")
        return "OK";
    // Execute treats the empty text as a failed command.
    return "";
}

}  // namespace

namespace MvSimExact {

// Looked at by Connect alone, so removing the instrument does not end a connection that already
// exists.
void SetPresent(bool present) { SetInt("present", present ? 1 : 0); }
bool IsConnected() { return GetInt("connected") != 0; }
void SetInterfaceVersion(const std::string& version) { Set("interface", version); }
void SetScanSupported(bool supported) { SetInt("scanSupported", supported ? 1 : 0); }
void SetReply(const std::string& command, const std::string& reply) { MvSimKit::SetValue("eXact/reply/" + command, reply); }
void SetFilterPosition(int position) { SetInt("filter", position); }
void SetCalibration(int status, const std::string& steps, const std::string& mode)
{
    SetInt("calStatus", status);
    Set("calSteps", steps);
    Set("calMode", mode);
}
void SetCalProgress(int progress) { SetInt("calProgress", progress); }
void SetSpectralSets(const std::string& names, int wavelengths)
{
    Set("setNames", names);
    SetInt("wavelengths", wavelengths);
}

// The count makes successive generated readings differ. The ready flag holds until
// GetSpectralSetCount or the command "MENU GO SPOTOPEN" clears it.
void OperatorMeasuresSpot()
{
    SetInt("spot", GetInt("spot") + 1);
    SetInt("dataReady", 1);
}
void OperatorStartsScan() { SetInt("status", kExactScanInProgress); }
// Completes the scan whatever the status was, so a test need not pass through ready and in
// progress first.
void OperatorScans(int patches)
{
    SetInt("scanCount", patches);
    SetInt("status", kExactScanComplete);
}
void PaperDone() { SetInt("status", kExactPaperComplete); }
void SetScanStatus(int status) { SetInt("status", status); }
// Stores an end time rather than a duration. With a time scale of 0.5, 200 ms becomes 100,000,000
// ns from now.
void SetBusyFor(int ms) { Set("busyUntil", std::to_string(NowNs() + int64_t(double(ms) * MvSimKit::TimeScale() * 1e6))); }
// Takes effect once, at the next successful Connect, which removes the key.
void SetBusyOnConnect(int ms) { SetInt("busyOnConnect", ms); }
int GetScanStatus() { return ScanStatus(); }
std::string GetScanConfig() { return Get("scanConfig"); }
// Holds a single pair, such as "3 1" for patch 3 of set 1; a further call replaces it. ScanGetData
// compares against the same text form.
void FailScanPatch(int patch, int set) { Set("failPatch", std::to_string(patch) + " " + std::to_string(set)); }

// A host's sample goes before the generated value; asking for wavelength + 1 values makes the last
// one the value wanted. Otherwise reading 1, set 1, wavelength 10 gives 10 + 4 + 5 + 1 = 20
// percent. Generated readings repeat after 20.
float SpotPercent(int reading, int set, int wavelength)
{
    if (auto host = MvSimKit::ReadSample("eXact", 0, wavelength + 1, 400, 10, 100.0))
        return host->back();
    return 10.0f + 4.0f * float(set) + 0.5f * float(wavelength) + float(reading % 20);
}
// As for the spot, but by patch: patch 81, set 2, wavelength 4 gives 5 + 6 + 0.25 + 2 = 13.25.
// Patches 80 apart get equal generated values.
float ScanPercent(int patch, int set, int wavelength)
{
    if (auto host = MvSimKit::ReadSample("eXact", patch, wavelength + 1, 400, 10, 100.0))
        return host->back();
    return 5.0f + 3.0f * float(set) + 0.25f * float(patch % 80) + 0.5f * float(wavelength);
}

}  // namespace MvSimExact

extern "C" {

MV_SIM_EXPORT const char* GetInterfaceVersion()
{
    static std::string text;
    // Recorded without the failure check, so the version can be asked before Connect.
    MvSimKit::Record("GetInterfaceVersion", "");
    return Keep(text, Get("interface"));
}

MV_SIM_EXPORT bool Connect()
{
    if (Fails("Connect", "", false))
        return false;
    if (!GetInt("present")) {
        SetError(3, "No instrument found");
        return false;
    }
    SetInt("connected", 1);
    // A new connection starts idle and drops a busy period left from the last one. The scan
    // configuration is kept.
    SetInt("status", kExactScanIdle);
    MvSimKit::RemoveValue("eXact/busyUntil");
    // The key is removed before the period starts, so a later reconnect is not busy again.
    if (const int busyMs = GetInt("busyOnConnect")) {
        MvSimKit::RemoveValue("eXact/busyOnConnect");
        MvSimExact::SetBusyFor(busyMs);
    }
    return true;
}

// Needs a connection itself: a second Disconnect in a row fails with code 2.
MV_SIM_EXPORT bool Disconnect()
{
    if (Fails("Disconnect", ""))
        return false;
    SetInt("connected", 0);
    return true;
}

MV_SIM_EXPORT bool IsConnected()
{
    // Asked before nearly every call: recorded only when it fails, to keep the log readable.
    if (const int code = MvSimKit::TakeResult("IsConnected")) {
        SetError(code, "IsConnected failed");
        return false;
    }
    // Being disconnected is a normal answer here and leaves the last error as it was.
    return GetInt("connected") != 0;
}

MV_SIM_EXPORT int GetSpectralSetCount()
{
    if (Fails("GetSpectralSetCount", ""))
        return 0;
    // Asking for the set count marks the reading as fetched, so IsDataReady answers false until
    // another measurement. The values stay readable, because the spot count is unchanged.
    SetInt("dataReady", 0);
    return SetCount();
}

MV_SIM_EXPORT int GetWavelengthCount()
{
    if (Fails("GetWavelengthCount", ""))
        return 0;
    return GetInt("wavelengths");
}

MV_SIM_EXPORT const char* GetSpectralSetName(int set)
{
    static std::string text;
    if (Fails("GetSpectralSetName", MvSimKit::Args(set)))
        return "";
    return Keep(text, SetName(set));
}

MV_SIM_EXPORT int GetWavelengthValue(int wavelength)
{
    if (Fails("GetWavelengthValue", MvSimKit::Args(wavelength)))
        return 0;
    // Index 0 is 400 nm and index 30, the last of the default 31, is 700 nm. The index is not
    // checked against the wavelength count.
    return 400 + 10 * wavelength;
}

MV_SIM_EXPORT const char* GetCalibrationStandard()
{
    MvSimKit::Record("GetCalibrationStandard", "");
    return "XRGA";
}

MV_SIM_EXPORT bool Measure()
{
    if (Fails("Measure", ""))
        return false;
    // Shares the operator's path, so a reading started by the host also raises the ready flag and
    // the count.
    MvSimExact::OperatorMeasuresSpot();
    return true;
}

MV_SIM_EXPORT float GetSpectralData(int set, int wavelength)
{
    // Called per value: logged only when it fails.
    if (const int code = MvSimKit::TakeResult("GetSpectralData")) {
        SetError(code, "GetSpectralData failed");
        return 0.0f;
    }
    // An index out of range gives 0 without setting an error.
    if (set < 0 || set >= SetCount() || wavelength < 0 || wavelength >= GetInt("wavelengths"))
        return 0.0f;
    return MvSimExact::SpotPercent(GetInt("spot"), set, wavelength);
}

MV_SIM_EXPORT bool IsDataReady()
{
    if (Fails("IsDataReady", ""))
        return false;
    return GetInt("dataReady") != 0;
}

MV_SIM_EXPORT const char* GetSerialNum()
{
    static std::string text;
    if (Fails("GetSerialNum", ""))
        return "";
    return Keep(text, Get("serial"));
}

MV_SIM_EXPORT int GetCalStatus()
{
    if (Fails("GetCalStatus", ""))
        return -1;
    return GetInt("calStatus");
}

MV_SIM_EXPORT const char* GetCalSteps()
{
    static std::string text;
    if (Fails("GetCalSteps", ""))
        return "";
    return Keep(text, Get("calSteps"));
}

MV_SIM_EXPORT const char* GetCalMode()
{
    static std::string text;
    if (Fails("GetCalMode", ""))
        return "";
    return Keep(text, Get("calMode"));
}

MV_SIM_EXPORT bool CalibrateStep(const char* step)
{
    if (Fails("CalibrateStep", MvSimKit::Args(step)))
        return false;
    // Whatever the step is called, one successful call makes the calibration valid and moves the
    // time that "CALSTATUS GET TIMESTAMP" reports.
    SetInt("calStatus", 0);
    Set("calTime", "2026-12-17 06:00:00");
    return true;
}

MV_SIM_EXPORT int GetCalProgress()
{
    if (Fails("GetCalProgress", ""))
        return 0;
    return GetInt("calProgress");
}

MV_SIM_EXPORT void AbortCalibration()
{
    if (Fails("AbortCalibration", ""))
        return;
    SetInt("calProgress", 0);
}

MV_SIM_EXPORT bool ClearSamples() { return !Fails("ClearSamples", ""); }
// The count is 0 either way; Fails is called to record the call and set the error.
MV_SIM_EXPORT int GetSampleCount() { return Fails("GetSampleCount", "") ? 0 : 0; }
MV_SIM_EXPORT bool SetCurrentSample(int sample) { return !Fails("SetCurrentSample", MvSimKit::Args(sample)); }
MV_SIM_EXPORT float GetSampleData(int set, int wavelength)
{
    Fails("GetSampleData", MvSimKit::Args(set, wavelength));
    return 0.0f;
}

MV_SIM_EXPORT const char* GetAvailableSettings()
{
    static std::string text;
    if (Fails("GetAvailableSettings", ""))
        return "";
    return Keep(text, Get("settings"));
}

MV_SIM_EXPORT const char* GetSettingOptions(const char* setting)
{
    static std::string text;
    // Fails comes first so that a null name is still recorded. A null or unknown setting gives an
    // empty text without setting an error.
    if (Fails("GetSettingOptions", MvSimKit::Args(setting)) || !setting)
        return "";
    return Keep(text, Get(std::string("options/") + setting));
}

MV_SIM_EXPORT const char* GetOption(const char* setting)
{
    static std::string text;
    if (Fails("GetOption", MvSimKit::Args(setting)) || !setting)
        return "";
    return Keep(text, Get(std::string("current/") + setting));
}

MV_SIM_EXPORT bool SetOption(const char* setting, const char* value)
{
    if (Fails("SetOption", MvSimKit::Args(setting, value)) || !setting || !value)
        return false;
    // The value is not compared with the setting's options; GetOption answers it as stored.
    Set(std::string("current/") + setting, value);
    return true;
}

// Error queries are not recorded and leave the error unchanged, so both can be asked after one
// failure.
MV_SIM_EXPORT int GetLastErrorCode() { return GetInt("lastErrorCode"); }

MV_SIM_EXPORT const char* GetLastErrorString()
{
    static std::string text;
    return Keep(text, Get("lastError"));
}

MV_SIM_EXPORT const char* Execute(const char* command)
{
    static std::string text;
    if (Fails("Execute", MvSimKit::Args(command)))
        return "";
    const std::string name = command ? command : "";
    std::string reply = CommandReply(name);
    if (reply.empty()) {
        SetError(10, "Command failed: " + name);
        return "";
    }
    if (name == "MENU GO HOME" || name == "MENU GO SPOTOPEN") {
        // Leaving for another menu resets ready, complete and paper states, but a scan in progress
        // goes on. During a busy period idle is stored, yet ScanStatus reports paper in progress
        // until the time is up.
        if (ScanStatus() != kExactScanInProgress)
            SetInt("status", kExactScanIdle);
        if (name == "MENU GO SPOTOPEN")
            SetInt("dataReady", 0);
    } else if (name == "MENU GO TASKLISTPAPER") {
        // Has no end time, unlike a busy period: it lasts until PaperDone or another status
        // change.
        SetInt("status", kExactPaperInProgress);
    }
    return Keep(text, std::move(reply));
}

MV_SIM_EXPORT const char* ExecuteBinary(const char* command, int* size)
{
    Fails("ExecuteBinary", MvSimKit::Args(command));
    if (size)
        *size = 0;
    return "";
}

MV_SIM_EXPORT bool ScanIsSupported()
{
    if (Fails("ScanIsSupported", ""))
        return false;
    return GetInt("scanSupported") != 0;
}

MV_SIM_EXPORT bool ScanConfig(int patchCount, float patchWidth)
{
    if (Fails("ScanConfig", MvSimKit::Args(patchCount, patchWidth)))
        return false;
    // Written as a negation so that a NaN width is refused too. A patch count of 0 is accepted,
    // and the host's sample count then decides the length of an operator scan.
    if (!(patchWidth > 0.0f) || patchCount < 0) {
        SetError(11, "Invalid scan configuration");
        return false;
    }
    char text[64];
    // The count must come first, since ScanGetStatus reads it back with atoi: 24 patches of 6.5
    // are kept as "24 6.5".
    std::snprintf(text, sizeof(text), "%d %g", patchCount, double(patchWidth));
    Set("scanConfig", text);
    SetInt("configured", 1);
    return true;
}

MV_SIM_EXPORT bool ScanStart()
{
    if (Fails("ScanStart", ""))
        return false;
    if (!GetInt("configured")) {
        SetError(12, "Scan not configured");
        return false;
    }
    // The configured flag stays set, so one ScanConfig serves several scans.
    SetInt("status", kExactScanReady);
    return true;
}

MV_SIM_EXPORT void ScanAbort()
{
    if (Fails("ScanAbort", ""))
        return;
    SetInt("status", kExactScanIdle);
}

MV_SIM_EXPORT int ScanGetStatus()
{
    if (Fails("ScanGetStatus", ""))
        return kExactScanError;
    // A host's operator scans the strip it handed once the instrument is ready, and measures
    // the paper white when the instrument asks for it.
    const int status = ScanStatus();
    // The operator is asked last in both conditions, so no prompt appears unless the status calls
    // for it. A strip also needs samples from the host. The paper prompt is left out while
    // busyUntil is set, because that state ends by time and not by a measurement.
    if (status == kExactScanReady && MvSimKit::HasOperator() && MvSimKit::SampleCount() > 0
        && MvSimKit::Operator("Scan the strip with the instrument")) {
        const int configured = std::atoi(Get("scanConfig").c_str());
        MvSimExact::OperatorScans(configured > 0 ? configured : MvSimKit::SampleCount());
    } else if (status == kExactPaperInProgress && Get("busyUntil").empty() && MvSimKit::HasOperator()
        && MvSimKit::Operator("Measure the paper white with the instrument")) {
        MvSimExact::PaperDone();
    }
    // Read again, so the poll that prompted the operator already answers complete.
    return ScanStatus();
}

MV_SIM_EXPORT int ScanGetCount()
{
    if (Fails("ScanGetCount", ""))
        return 0;
    // Keeps the last completed scan's count, also after ScanAbort or a new ScanStart.
    return GetInt("scanCount");
}

MV_SIM_EXPORT const char* ScanGetData(int patch, int set)
{
    static std::string text;
    if (Fails("ScanGetData", MvSimKit::Args(patch, set)))
        return "";
    if (patch < 0 || patch >= GetInt("scanCount") || set < 0 || set >= SetCount()) {
        SetError(13, "No such patch");
        return "";
    }
    // Fails one patch in one set, so the same patch can still be read in the others.
    if (Get("failPatch") == std::to_string(patch) + " " + std::to_string(set)) {
        SetError(14, "Patch not read");
        return "";
    }
    const int wavelengths = GetInt("wavelengths");
    std::string values;
    char number[32];
    for (int j = 0; j < wavelengths; ++j) {
        // The blank goes before each value but the first, so the text has none at its ends. Patch
        // 0 of set 0 starts "5 5.5 6" when the values are generated.
        std::snprintf(number, sizeof(number), "%s%g", j ? " " : "", double(MvSimExact::ScanPercent(patch, set, j)));
        values += number;
    }
    return Keep(text, std::move(values));
}

}  // extern "C"
