/*
 * Drives a reflectance spectrophotometer through an SDK library that is bound at run time. The
 * constructor binds the library, Open connects and reads identity, settings and scan ability, and
 * the host then polls through GetInfo, where QueryDevice turns the SDK's scan status into a state
 * code and switches the instrument's menus on the way. Spot spectra land in mSpotResults and scans
 * in mScanResults, one entry per spectral set, and mDataSetIndex picks the set GetData hands out.
 * On instruments that can scan, a paper-white reading must be delivered at filter position 0
 * before the mode's own data. Menu flag and last condition line are shared by all devices of the
 * process.
 */
#include "MvDevices/MvBrisko/MvBrisko.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvExactSdk.h"
#include "MvSystem/MvLibrary.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvBrisko";
// Answers the key "Name" and is also the name given to MvCreateMeasDevice, so both stay the same.
constexpr const char* kDisplayName = "eXact";
// The SDK library, looked up in the plug-in's own folder only.
constexpr const char* kSdkFileName = "libeXact.so";

constexpr int kLogDevice = 17;  // "MeasDevice"
constexpr int kLogDetail = 18;  // per command and poll

// The instrument needs this long to settle in a menu or after a scan set-up.
constexpr int kMenuSettleMs = 500;
// The busy wait gives up after this long; between two status polls it sleeps.
constexpr uint32_t kBusyLimitMs = 5000;
// With the 5000 ms limit this makes about 100 polls at most before IsBusy gives up.
constexpr int kBusyPollMs = 50;

// Spectra: 36 channels from 380 nm; the SDK's values start at 400 nm, channel 2, and
// the last channel they may fill is 32 (700 nm).
constexpr int kFirstSdkChannel = 2;
// Channels 2 to 32 take 31 values, 400 to 700 nm in steps of 10; whatever the SDK delivers beyond
// the 31st is dropped.
constexpr int kLastSdkChannel = 32;
constexpr double kPercent = 100.0;

// A bit of mPaperWhiteState. GetData sets it when it hands out the paper white; Open and the key
// "NeedsPaperWhite" with data "1" clear it, which asks for a new paper reading.
constexpr uint32_t kPaperWhiteDelivered = 1;

// State codes of QueryDevice.
constexpr int kStateNothing = 0;
constexpr int kStatePaperWhiteNeeded = 1;
constexpr int kStatePaperInProgress = 2;
constexpr int kStatePaperComplete = 3;
// Scan mode is idle, but no reference patches were announced through Measure.
constexpr int kStateNoReferences = 4;
constexpr int kStateDataReady = 5;
constexpr int kStateConditionChanged = 7;
// Also the answer to a scan error, after the instrument was sent back to its home menu.
constexpr int kStateNotConnected = 8;

// A macro rather than a function, so that __LINE__ is the line of the raise. The code is given as
// the bare enumerator because MvErr:: is put in front here.
#define MV_BRISKO_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// Process-wide, shared by every device object: the menu flag (the spot menu or the paper
// task list is open) and the condition line seen last.
bool gMenuFlag = false;
MvString& LastConditionLine()
{
    // Starts empty, so the first HasConditionChanged in the process reports a change as soon as
    // the current condition line is not empty.
    static MvString line;
    return line;
}

// Turns a null from the SDK into the empty text, so callers have one failure test, IsEmpty,
// instead of two.
MvString SdkText(const char* text) { return MvString(text ? text : ""); }

// Line n of a text of lines; empty when there is no such line.
MvString LineAt(const MvString& text, int n)
{
    if (n < 0)
        return MvString();
    // For "M0/M2/M3\nM1", n = 0 gives "M0/M2/M3", n = 1 gives "M1" and n = 2 the empty text.
    MvArray<MvString> lines;
    text.Split(lines, '\n');
    return n < lines.GetSize() ? lines[n] : MvString();
}

// A spectrum from up to count SDK values (percent) of value(j): value j at channel j + 2,
// as many as fit up to channel 32; the channels outside are continued linearly.
template <class Value> MvVector SpectrumFromPercent(int count, Value value)
{
    const int channels = MvColors::GetDimension(MvColorType::Reflectance);
    MvVector spectrum(channels, MvColorType::Reflectance);
    // Bounds the writes below whatever the SDK reports: a count of 36 is cut to 31, a negative one
    // to 0.
    const int taken = std::clamp(count, 0, kLastSdkChannel - kFirstSdkChannel + 1);
    double* values = spectrum.GetBuffer();
    for (int j = 0; j < taken; ++j)
        values[kFirstSdkChannel + j] = double(value(j)) / kPercent;
    // One value gives no slope for a linear continuation, so a spectrum with fewer than two is
    // returned as it is.
    if (taken < 2)
        return spectrum;  // nothing to continue from
    // The last argument is the last filled channel. With 31 values it is 2 + 31 - 1 = 32, so
    // channels 0, 1 and 33 to 35 are continued from the measured range.
    return MvColors::ExtrapolateEnds(spectrum, kFirstSdkChannel, kFirstSdkChannel + taken - 1);
}

// "%7.2f" values after a blank-padded set name, for the log; cut at the log's line limit.
constexpr size_t kLogLineLimit = 4096;
MvString SpectrumLogText(const MvString& name, const double* values, int count)
{
    // The length is tested before a value is added, so the text may end a few characters past the
    // limit but never in the middle of a value.
    std::string text = MvString::Format("%-5s", name.c_str()).c_str();
    for (int i = 0; i < count && text.size() < kLogLineLimit; ++i)
        text += MvString::Format("%7.2f", values[i]).c_str();
    return MvString(text.c_str());
}

// Writes text with its NUL when out is given; a text that does not fit is MvErr::BufferTooSmall, with
// the key as message unless quiet.
void AnswerText(const char* key, const MvString& text, char* out, int outLen, bool quiet = false)
{
    // No buffer is no error: a key that both sets and answers, such as "PatchCount", can be used
    // just to set. Keys that make no sense without an answer call RequireOut first.
    if (!out)
        return;
    // The NUL counts too: "eXact" has 5 characters and needs outLen 6. The test comes before the
    // copy, so a text that does not fit leaves out untouched.
    if (outLen < 1 || text.GetLength() + 1 > outLen)
        throw MvError(MvErr::BufferTooSmall, quiet ? nullptr : key, kSourceFile, __LINE__, 0);
    std::memcpy(out, text.c_str(), size_t(text.GetLength()) + 1);
}
void AnswerFlag(const char* key, bool flag, char* out, int outLen) { AnswerText(key, MvString(flag ? "1" : "0"), out, outLen); }
void AnswerInt(const char* key, int value, char* out, int outLen, bool quiet = false)
{
    AnswerText(key, MvString::Format("%d", value), out, outLen, quiet);
}
void RequireOut(const char* key, const char* out)
{
    if (!out)
        throw MvError(MvErr::ArgErr, key, kSourceFile, __LINE__, 0);
}

}  // namespace

// ---- SDK binding ----

// The record's types are the SDK header's.
static_assert(std::is_same_v<decltype(ExactSdk::Functions::Connect), decltype(&::Connect)>);
// Resolve casts an untyped address to the slot's type, and nothing checks that cast at run time.
// These asserts turn a signature that departs from the SDK header into a compile error; a slot
// added to the record needs its own line here to be covered.
static_assert(std::is_same_v<decltype(ExactSdk::Functions::GetSpectralData), decltype(&::GetSpectralData)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::CalibrateStep), decltype(&::CalibrateStep)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::SetOption), decltype(&::SetOption)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::Execute), decltype(&::Execute)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::ExecuteBinary), decltype(&::ExecuteBinary)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::ScanConfig), decltype(&::ScanConfig)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::ScanGetData), decltype(&::ScanGetData)>);
static_assert(std::is_same_v<decltype(ExactSdk::Functions::AbortCalibration), decltype(&::AbortCalibration)>);

void ExactSdk::Reset()
{
    if (mLibrary)
        mLibrary->Release();
    mLibrary = nullptr;
    // The pointers lead into the library just released, so they must go with it. Calling Reset
    // again, or before any Load, does nothing harmful because both members are already null.
    fn = Functions{};
}

namespace {

template <class Fn> bool Resolve(MvLibrary& library, const char* name, Fn& slot)
{
    // The slot is written even when the name is not found, so a missing optional function leaves a
    // null that the wrappers below can test.
    slot = reinterpret_cast<Fn>(library.GetFunction(MvString(name)));
    return slot != nullptr;
}

}  // namespace

bool ExactSdk::Load(const MvFileSpec& file)
{
    // A second Load lets go of the first library before it opens the new one, so this object holds
    // at most one library.
    Reset();
    mLibrary = MvLibrary::Create(file);
    if (!mLibrary)
        return false;
    MvLibrary& lib = *mLibrary;
    // The chain stops at the first missing name and leaves the later slots null. These functions
    // are called through fn without a null test, which is why one missing name fails the whole
    // load.
    const bool required = Resolve(lib, "Connect", fn.Connect) && Resolve(lib, "Disconnect", fn.Disconnect)
        && Resolve(lib, "IsConnected", fn.IsConnected) && Resolve(lib, "GetSpectralSetCount", fn.GetSpectralSetCount)
        && Resolve(lib, "GetWavelengthCount", fn.GetWavelengthCount)
        && Resolve(lib, "GetSpectralSetName", fn.GetSpectralSetName)
        && Resolve(lib, "GetWavelengthValue", fn.GetWavelengthValue)
        && Resolve(lib, "GetCalibrationStandard", fn.GetCalibrationStandard) && Resolve(lib, "Measure", fn.Measure)
        && Resolve(lib, "GetSpectralData", fn.GetSpectralData) && Resolve(lib, "IsDataReady", fn.IsDataReady)
        && Resolve(lib, "GetSerialNum", fn.GetSerialNum) && Resolve(lib, "GetCalStatus", fn.GetCalStatus)
        && Resolve(lib, "GetCalSteps", fn.GetCalSteps) && Resolve(lib, "GetCalMode", fn.GetCalMode)
        && Resolve(lib, "CalibrateStep", fn.CalibrateStep) && Resolve(lib, "GetCalProgress", fn.GetCalProgress)
        && Resolve(lib, "AbortCalibration", fn.AbortCalibration) && Resolve(lib, "ClearSamples", fn.ClearSamples)
        && Resolve(lib, "GetSampleCount", fn.GetSampleCount) && Resolve(lib, "SetCurrentSample", fn.SetCurrentSample)
        && Resolve(lib, "GetSampleData", fn.GetSampleData) && Resolve(lib, "GetAvailableSettings", fn.GetAvailableSettings)
        && Resolve(lib, "GetSettingOptions", fn.GetSettingOptions) && Resolve(lib, "GetOption", fn.GetOption)
        && Resolve(lib, "SetOption", fn.SetOption) && Resolve(lib, "GetLastErrorCode", fn.GetLastErrorCode)
        && Resolve(lib, "GetLastErrorString", fn.GetLastErrorString) && Resolve(lib, "Execute", fn.Execute);
    if (!required) {
        // Some slots may be filled already; clearing them keeps a half-bound SDK from being used.
        Reset();
        return false;
    }
    // Optional: older SDKs lack them.
    Resolve(lib, "GetInterfaceVersion", fn.GetInterfaceVersion);
    // The results are ignored on purpose: each of these is reached through a wrapper that gives a
    // neutral answer when the slot is null, except ExecuteBinary, which has no wrapper here.
    Resolve(lib, "ScanIsSupported", fn.ScanIsSupported);
    Resolve(lib, "ScanConfig", fn.ScanConfig);
    Resolve(lib, "ScanStart", fn.ScanStart);
    Resolve(lib, "ScanAbort", fn.ScanAbort);
    Resolve(lib, "ScanGetStatus", fn.ScanGetStatus);
    Resolve(lib, "ScanGetCount", fn.ScanGetCount);
    Resolve(lib, "ScanGetData", fn.ScanGetData);
    Resolve(lib, "ExecuteBinary", fn.ExecuteBinary);
    return true;
}

MvString ExactSdk::InterfaceVersion() const { return fn.GetInterfaceVersion ? SdkText(fn.GetInterfaceVersion()) : MvString(); }
bool ExactSdk::ScanSupported() const { return fn.ScanIsSupported && fn.ScanIsSupported(); }
bool ExactSdk::ScanConfigure(int patchCount, float patchWidth) const { return fn.ScanConfig && fn.ScanConfig(patchCount, patchWidth); }
bool ExactSdk::ScanBegin() const { return fn.ScanStart && fn.ScanStart(); }
void ExactSdk::ScanStop() const
{
    if (fn.ScanAbort)
        fn.ScanAbort();
}
// Without the function the status reads as idle, the one status in which QueryDevice looks for
// spot data, so spot measuring works with an SDK that cannot scan.
int ExactSdk::ScanStatus() const { return fn.ScanGetStatus ? fn.ScanGetStatus() : kExactScanIdle; }
int ExactSdk::ScanCount() const { return fn.ScanGetCount ? fn.ScanGetCount() : 0; }
MvString ExactSdk::ScanData(int patch, int set) const { return fn.ScanGetData ? SdkText(fn.ScanGetData(patch, set)) : MvString(); }

// ---- construction, open, close, modes ----

MvBrisko::MvBrisko()
{
    SetDebugCategory(kLogDevice, true);
    DebugPrintf(kLogDevice, "%s", "MvBrisko::MvBrisko()");
    // By full path from the plug-in's own folder: never a library of the current folder.
    const MvFileSpec plugin = MvLibrary::GetFileOf(reinterpret_cast<const void*>(&CreateBrisko));
    MvFileSpec sdkFile;
    if (!plugin.GetFolder().IsEmpty())
        sdkFile.SetPath(plugin.GetFolder() + kSdkFileName);
    // An unknown plug-in folder leaves the path empty, and then no load is tried at all; a bare
    // file name would go through the system's library search. The log line below shows the bare
    // name in that case.
    if (sdkFile.GetPath().IsEmpty() || !mSdk.Load(sdkFile)) {
        const MvString name = sdkFile.GetPath().IsEmpty() ? MvString(kSdkFileName) : sdkFile.GetPath();
        DebugPrintf(kLogDevice, "- Couldn't load library '%s'", name.c_str());
        throw MvError(MvErr::LibraryNLoadErr, nullptr, kSourceFile, __LINE__, 0);
    }
    const std::array<int, 4> version = sdkFile.GetFileVersion();
    DebugPrintf(kLogDevice, "- Driver version: %s",
        MvString::Format("%d.%d.%d.%d", version[0], version[1], version[2], version[3]).c_str());
    mInterfaceVersion = mSdk.InterfaceVersion();
    DebugPrintf(kLogDevice, "- Interface version: %s", mInterfaceVersion.c_str());
    // Set last, after the library is bound. IsConnected and Open test it before they touch the
    // SDK.
    mSdkLoaded = true;
}

MvBrisko::~MvBrisko()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::~MvBrisko()");
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        MvBrisko::Close();
    } catch (...) {
        // SDK failures at the end are ignored
    }
}

MvMeasDevice* CreateBrisko(void*)
{
    // A construction that fails (no SDK beside the plug-in) gives no device; the debug log
    // names the library that could not be loaded.
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvBrisko(); }, kDisplayName);
}

// The order matters: the function pointer may be called only when the library is bound. The SDK is
// asked at each call and nothing is cached, so a connection lost in between is seen by the next
// caller.
bool MvBrisko::IsConnected() const { return mSdkLoaded && mSdk.IsBound() && mSdk.fn.IsConnected(); }

void MvBrisko::Open()
{
    if (!mSdkLoaded)
        MV_BRISKO_RAISE(LibraryNLoadErr, GetSdkErrorText().c_str());
    DebugPrintf(kLogDevice, "%s", "MvBrisko::Open()");
    // Opening twice is no error, and the second call keeps the patch counter and paper-white state
    // as they are.
    if (IsConnected()) {
        DebugPrintf(kLogDevice, "%s", "- The device is already open");
        return;
    }
    if (!mSdk.fn.Connect()) {
        DebugPrintf(kLogDevice, "- Connect failed: %s", GetSdkErrorText().c_str());
        throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
    }
    // The home menu comes before the queries: it stops a scan that may still run, which
    // GetDeviceOptions would otherwise wait for in IsBusy.
    SetDeviceModeIdle();
    GetDeviceOptions();
    DebugPrintf(kLogDevice, "%s", GetVersionInfo().c_str());
    mPatchCounter = 0;
    // Each new connection asks for a fresh paper white, since the delivered bit is cleared with
    // the rest.
    mPaperWhiteState = 0;
    DebugPrintf(kLogDevice, "%s", "- Open was successful");
}

void MvBrisko::Close()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::Close()");
    if (!IsConnected())
        return;
    // Calibration and scan are ended and the menu is left while the connection still stands; after
    // Disconnect, ProcessCommand refuses to send anything.
    if (mSdk.fn.GetCalProgress() == 1)
        mSdk.fn.AbortCalibration();
    mSdk.ScanStop();
    SetDeviceModeIdle();
    if (mSdk.fn.Disconnect())
        DebugPrintf(kLogDevice, "%s", "- Disconnected");
}

void MvBrisko::SetMode(int mode)
{
    DebugPrintf(kLogDevice, "MvBrisko::SetMode(): %s", MvString::Format("%d", mode).c_str());
    if (mode != mMode) {
        if (mode != kMvModeReflectance && mode != kMvModeReflectanceScan)
            throw MvError(MvErr::IllegalMeasureMode, nullptr, kSourceFile, __LINE__, 0);
        mMode = mode;
    }
    DebugPrintf(kLogDevice, "MvBrisko::SendMode(): %d", mMode);
    // Done even when the mode stays the same. It clears gMenuFlag, so the next idle QueryDevice
    // opens the menu that fits the mode.
    if (IsConnected())
        SetDeviceModeIdle();
}

int MvBrisko::GetMode() { return mMode; }

// Runs the same sequence as WhiteCalibration: the SDK's list of steps decides what is calibrated,
// not the caller.
void MvBrisko::BlackCalibration()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::BlackCalibration()");
    CalibrateMode();
}

void MvBrisko::WhiteCalibration()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::WhiteCalibration()");
    CalibrateMode();
}

// ---- text commands, menus, device information ----

MvString MvBrisko::GetSdkErrorText()
{
    // Callers ask for the text on failure paths, among them Open when the SDK is not loaded, so an
    // unbound library must give an empty text and not a call through a null pointer.
    if (!mSdk.IsBound())
        return MvString();
    const MvString text = SdkText(mSdk.fn.GetLastErrorString());
    return MvString::Format("%s (error: %d)", text.c_str(), mSdk.fn.GetLastErrorCode());
}

bool MvBrisko::ProcessCommand(const MvString& command, MvString* reply)
{
    DebugPrintf(kLogDetail, "MvBrisko::ProcessCommand(): %s", command.c_str());
    MvString answer;
    bool ok = false;
    if (!IsConnected()) {
        DebugPrintf(kLogDevice, "%s", "- Device not connected");
    } else {
        answer = SdkText(mSdk.fn.Execute(command.c_str()));
        // An empty reply counts as failure, as the SDK's null does after SdkText. A command that
        // could succeed without a reply would be reported as failed.
        ok = !answer.IsEmpty();
    }
    if (!ok) {
        DebugPrintf(kLogDevice, "- ERROR: COMMAND '%s', %s", command.c_str(), GetSdkErrorText().c_str());
        answer = MvString();
    }
    // On failure the caller's text is overwritten with the empty one, so no older value survives.
    // GetDeviceOptions relies on this when it tries one command after another for the name.
    if (reply)
        *reply = answer;
    return ok;
}

namespace {

// A menu command: a running scan is left first; on success the menu flag takes menuFlag
// and the instrument gets time to settle when it opened a menu of its own.
bool EnterMenu(MvBrisko& device, const ExactSdk& sdk, const char* name, const char* command, bool menuFlag)
{
    if (sdk.ScanStatus() == kExactScanInProgress)
        sdk.ScanStop();
    DebugPrintf(kLogDetail, "MvBrisko::%s()", name);
    if (!device.ProcessCommand(MvString(command), nullptr)) {
        DebugPrintf(kLogDevice, "MvBrisko::%s() - ERROR: %s", name, device.GetSdkErrorText().c_str());
        return false;
    }
    // Changed only after the command succeeded. When opening a menu fails, the flag stays false if
    // it was false, and QueryDevice tries again at a later poll.
    gMenuFlag = menuFlag;
    if (menuFlag)
        SleepMs(kMenuSettleMs);
    return true;
}

}  // namespace

bool MvBrisko::SetDeviceModeIdle() { return EnterMenu(*this, mSdk, "SetDeviceModeIdle", "MENU GO HOME", false); }
bool MvBrisko::SetDeviceModeSpot() { return EnterMenu(*this, mSdk, "SetDeviceModeSpot", "MENU GO SPOTOPEN", true); }
bool MvBrisko::SetDeviceModeTLPaper()
{
    return EnterMenu(*this, mSdk, "SetDeviceModeTLPaper", "MENU GO TASKLISTPAPER", true);
}

bool MvBrisko::SetDeviceModeScan(int patchCount, double patchWidth)
{
    DebugPrintf(kLogDetail, "%s", "MvBrisko::SetDeviceModeScan()");
    // The conditions run from left to right: a width of 0 or less never reaches the SDK, and a
    // scan is started only after its configuration was accepted.
    if (patchWidth > 0.0 && mSdk.ScanConfigure(patchCount, float(patchWidth)) && mSdk.ScanBegin()) {
        SleepMs(kMenuSettleMs);
        return true;
    }
    DebugPrintf(kLogDevice, "MvBrisko::SetDeviceModeScan() - ERROR: %s", GetSdkErrorText().c_str());
    return false;
}

// Waits rather than just asks: it returns false as soon as the status is neither a running scan
// nor a running paper reading, and true only when the limit passed. The calling thread is blocked
// for up to about 5 seconds.
bool MvBrisko::IsBusy()
{
    DebugPrintf(kLogDetail, "%s", "MvBrisko::IsBusy()");
    const uint32_t start = GetClock();
    while (GetElapsedClock(start) < kBusyLimitMs) {
        const int status = mSdk.ScanStatus();
        if (status != kExactScanInProgress && status != kExactPaperInProgress)
            return false;
        DebugPrintf(kLogDetail, "\t- Device is busy! ScanGetStatus: %d", status);
        SleepMs(kBusyPollMs);  // the instrument needs time, not the processor
    }
    return true;
}

void MvBrisko::GetDeviceOptions()
{
    DebugPrintf(kLogDetail, "%s", "MvBrisko::GetDeviceOptions()");
    // When the instrument stays busy, everything read below keeps its earlier value.
    if (IsBusy())
        return;
    ProcessCommand(MvString("VERSION GET"), &mInstrumentName);
    // The name is tried from three commands until one answers. Its text matters beyond display,
    // because GetConditionNamesText looks for "eXact_Xp" in it.
    if (mInstrumentName.IsEmpty())
        ProcessCommand(MvString("SERIALNUM GET MODEL"), &mInstrumentName);
    if (mInstrumentName.IsEmpty())
        ProcessCommand(MvString("INSTRUMENT GET NAME"), &mInstrumentName);
    mSerialNumber = SdkText(mSdk.fn.GetSerialNum());
    ProcessCommand(MvString("INSTRUMENT GET APERTURE"), &mAperture);
    ProcessCommand(MvString("CALSTATUS GET TIMESTAMP"), &mLastCalibration);
    DebugPrintf(kLogDetail, "%s: ", GetInstrumentationStr("\n").c_str());
    GetFilterPosition(true);
    mAvailableSettings = SdkText(mSdk.fn.GetAvailableSettings());
    DebugPrintf(kLogDetail, "%s: ", GetAvailableOptions("\n").c_str());
    mScanSupported = false;
    // Three things must hold: the interface is not "1.1", the SDK supports scanning, and the
    // instrument itself reports that it is prepared. A false here also switches off paper white
    // and the scan mode in "SupportsMode".
    if (mInterfaceVersion != "1.1" && mSdk.ScanSupported()) {
        MvString prepared;
        mScanSupported = ProcessCommand(MvString("SCAN GET PREPAREDNESS"), &prepared) && prepared.ToBool();
    }
    MvString compliant;
    mM0M1Compliant = ProcessCommand(MvString("IsM0M1Compliant"), &compliant) && compliant.ToBool();
    // The condition lines follow from the name and the compliance just read.
    GetConditionNamesText();
}

MvString MvBrisko::GetVersionInfo()
{
    MvString version, serial, oem, model;
    ProcessCommand(MvString("VERSION GET"), &version);
    ProcessCommand(MvString("SERIALNUM GET INST"), &serial);
    ProcessCommand(MvString("SERIALNUM GET OEM"), &oem);
    ProcessCommand(MvString("SERIALNUM GET MODEL"), &model);
    return MvString("Version: ") + version + "\n" + "Serial: " + serial + "\n" + "OEM Serial: " + oem + "\n" + "Model: "
        + model + "\n";
}

MvString MvBrisko::GetInstrumentationStr(const char* separator)
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::GetInstrumentationStr()");
    const MvString s(separator ? separator : "");
    MvString text;
    if (!mInstrumentName.IsEmpty())
        text += MvString("Name: ") + mInstrumentName;
    if (!mSerialNumber.IsEmpty())
        text += s + "Serial: " + mSerialNumber;
    if (!mAperture.IsEmpty())
        text += s + "Aperture: " + mAperture;
    if (!mLastCalibration.IsEmpty())
        text += s + "Last Calibration: " + mLastCalibration;
    return text;
}

MvString MvBrisko::GetAvailableOptions(const char* separator)
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::GetAvailableOptions()");
    if (IsBusy())
        return MvString();
    const MvString s(separator ? separator : "");
    MvArray<MvString> names;
    mAvailableSettings.Split(names, ';');
    // Takes the SDK function as a parameter, so one loop prints both the possible options and the
    // current value of each setting, as "name (detail)", or just the name when the SDK has no
    // detail.
    auto list = [&](const char* (*value)(const char*)) {
        MvString text;
        for (int i = 0; i < names.GetSize(); ++i) {
            if (i > 0)
                text += s;
            text += names[i];
            const MvString detail = SdkText(value(names[i].c_str()));
            if (!detail.IsEmpty())
                text += MvString(" (") + detail + ")";
        }
        return text;
    };
    return s + "Available Settings:" + s + list(mSdk.fn.GetSettingOptions) + s + "Current Settings:" + s
        + list(mSdk.fn.GetOption);
}

MvString MvBrisko::GetConditionNamesText()
{
    // The line number is the filter position, and the order of the names within a line is the
    // order of the data sets. In "M0/M1/M2\nM1", position 0 offers three sets, of which set 2 is
    // M2, and position 1 offers M1 alone.
    if (mInstrumentName.Find("eXact_Xp") < 0)
        mConditionNames = MvString("M0/M2/M3\nM1");
    else if (mM0M1Compliant)
        mConditionNames = MvString("M0/M1/M2\nM1");
    else
        mConditionNames = MvString("M0/M2\nM1");
    return mConditionNames;
}

int MvBrisko::GetFilterPosition(bool refresh)
{
    MvString reply;
    // A failing query keeps the last known position, and so does a call without refresh, which
    // sends nothing to the instrument.
    if (refresh && ProcessCommand(MvString("MEAS GET FILTERPOSITION"), &reply))
        mFilterPosition = reply.ToInt();
    return mFilterPosition;
}

MvString MvBrisko::GetCurrentConditionText()
{
    MvString reply;
    // Unlike GetFilterPosition, this falls back to position 0 on failure and leaves
    // mFilterPosition alone.
    const int position = ProcessCommand(MvString("MEAS GET FILTERPOSITION"), &reply) ? reply.ToInt() : 0;
    return LineAt(mConditionNames, position);
}

void MvBrisko::SetMeasurementCondition(int index)
{
    if (index < 0)
        MV_BRISKO_RAISE(ArgErr, "negative measurement condition");
    // The index picks the line and is then tested against the names in that line. With
    // "M0/M2/M3\nM1", index 0 finds three names and selects data set 0; index 1 finds the single
    // name "M1", so the data set stays and only the filter position becomes 1.
    const MvString line = LineAt(GetConditionNamesText(), index);
    MvArray<MvString> names;
    if (!line.IsEmpty())
        line.Split(names, '/');
    if (index < names.GetSize())
        mDataSetIndex = index;
    // Only the device object's own copy changes; no command goes to the instrument.
    mFilterPosition = index;
}

bool MvBrisko::HasConditionChanged()
{
    const MvString current = GetCurrentConditionText();
    if (current == LastConditionLine())
        return false;
    // Reporting a change uses it up: the line is stored before returning, so the next call answers
    // false. QueryDevice and the key "HasFilterChanged" share this, and whichever asks first gets
    // the change.
    LastConditionLine() = current;
    SetMeasurementCondition(GetFilterPosition(true));
    return true;
}

// ---- calibration ----

bool MvBrisko::IsCalibrationValid()
{
    if (!IsConnected())
        return false;
    // The SDK's status 0 means valid; any other value makes Measure calibrate first.
    const bool valid = mSdk.fn.GetCalStatus() == 0;
    DebugPrintf(kLogDetail, "- Calibration for mode '%d' is %svalid.", mMode, valid ? "" : "NOT ");
    return valid;
}

// A missing connection or an empty calibration mode is only logged and the call returns normally,
// while a calibration that cannot be run from here, or a failing step, throws CalibrationFailed.
// Callers that need certainty ask IsCalibrationValid afterwards.
void MvBrisko::CalibrateMode()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::CalibrateMode()");
    if (!IsConnected()) {
        DebugPrintf(kLogDevice, "%s", "- Device not connected");
        return;
    }
    const MvString mode = SdkText(mSdk.fn.GetCalMode());
    if (mode.IsEmpty()) {
        DebugPrintf(kLogDevice, "- ERROR: %s", GetSdkErrorText().c_str());
        return;
    }
    DebugPrintf(kLogDevice, "- Calibration Mode: %s", mode.c_str());
    const MvString stepText = SdkText(mSdk.fn.GetCalSteps());
    DebugPrintf(kLogDevice, "- Calibration Steps: %s", stepText.c_str());
    MvArray<MvString> steps;
    if (!stepText.IsEmpty())
        stepText.Split(steps, ';');
    const MvString first = steps.GetSize() > 0 ? steps[0] : MvString();
    // "Auto" as first step passes in whatever mode. Any other first step passes only in mode
    // "Software" and when it is not "DeviceDisplay". An empty list counts as an empty first step:
    // in mode "Software" it passes and the loop below has nothing to do.
    if (first != "Auto") {
        // The operator must calibrate on the instrument's display, or the SDK cannot run it.
        if (first == "DeviceDisplay" || mode != "Software")
            throw MvError(MvErr::CalibrationFailed, nullptr, kSourceFile, __LINE__, 0);
    }
    for (int i = 0; i < steps.GetSize(); ++i) {
        if (!mSdk.fn.CalibrateStep(steps[i].c_str())) {
            DebugPrintf(kLogDevice, "- Calibration step '%s' failed!", steps[i].c_str());
            DebugPrintf(kLogDevice, "- ERROR: %s", GetSdkErrorText().c_str());
            throw MvError(MvErr::CalibrationFailed, nullptr, kSourceFile, __LINE__, 0);
        }
    }
    // Refreshes the time shown by GetInstrumentationStr; a failing step throws before this, so the
    // old time remains.
    ProcessCommand(MvString("CALSTATUS GET TIMESTAMP"), &mLastCalibration);
}

// ---- measuring ----

void MvBrisko::SetCurrentData(const MvMatrix& data)
{
    // The matrix and its count of columns must change together: Measure compares the count with
    // mPatchCounter to tell whether the matrix still belongs to the references being announced.
    mCurrentData = data;
    mCurrentColumns = data.GetCols();
}

void MvBrisko::Measure(const MvVectorData& patch)
{
    DebugPrintf(kLogDetail, "%s", "MvBrisko::Measure");
    if (!IsConnected()) {
        // An error, not only a log line: GetData must not hand out old results as new.
        DebugPrintf(kLogDetail, "%s", "- Device not connected");
        throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
    }
    if (!IsCalibrationValid()) {
        DebugPrintf(kLogDetail, "%s", "- Device needs calibration");
        CalibrateMode();
    }
    // Spot mode just collects what the instrument has. Scan mode has three cases: a patch with
    // values announces one reference, an empty patch collects the paper white while that is
    // outstanding, and otherwise an empty patch collects the scan.
    if (mMode == kMvModeReflectance) {
        // Called for its side effect: it refreshes mFilterPosition. The answer is not needed,
        // because paper white and spot reading are collected in the same way.
        NeedsPaperWhite();
        MeasureRemission();
        return;
    }
    if (mMode != kMvModeReflectanceScan)
        throw MvError(MvErr::IllegalMeasureMode, nullptr, kSourceFile, __LINE__, 0);
    try {
        if (patch.GetDim() > 0) {
            const MvVector reference(patch);
            DebugPrintf(kLogDetail, "- Preparing reference data for scan index: %d, dim: %d, color: %s", mPatchCounter,
                reference.GetDim(), reference.ToString().c_str());
            // The matrix grows geometrically: announcing n patches copies O(n) values.
            if (mCurrentColumns != mPatchCounter)
                mCurrentData = MvMatrix();
            // Counter and matrix must agree at this point. With 10 columns left from an earlier
            // scan and the counter back at 0, the old matrix was dropped just above and the new
            // list starts empty.
            MvI1AppendReference(mCurrentData, mPatchCounter, reference);
            mCurrentColumns = mPatchCounter;
        } else if (NeedsPaperWhite()) {
            MeasureRemission();
        } else {
            ScanRemission();
        }
    } catch (const MvError& error) {
        // A failure abandons the list of references, so the next announcement starts at 0. The
        // error goes on with its code and message, but with this file and line as its place.
        mPatchCounter = 0;
        throw MvError(error.GetCode(), error.GetMessage(), kSourceFile, __LINE__, 0);
    }
}

void MvBrisko::MeasureRemission()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::MeasureRemission");
    if (!IsConnected()) {
        DebugPrintf(kLogDevice, "%s", "- Device not connected");
        throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
    }
    // Reads the spectra the SDK holds and sends no trigger of its own, so it belongs after
    // QueryDevice has reported data as ready.
    const int wavelengths = mSdk.fn.GetWavelengthCount();
    const int sets = mSdk.fn.GetSpectralSetCount();
    mSpotResults.RemoveAll();
    MvString header("WL   ");
    for (int i = 0; i < wavelengths; ++i)
        header += MvString::Format("\t%7d", mSdk.fn.GetWavelengthValue(i));
    DebugPrintf(kLogDetail, "- %s", header.c_str());
    for (int s = 0; s < sets; ++s) {
        // Set s becomes entry s of mSpotResults, the index that mDataSetIndex uses in GetData.
        const MvVector spectrum = SpectrumFromPercent(wavelengths, [&](int j) { return mSdk.fn.GetSpectralData(s, j); });
        mSpotResults.Append(spectrum);
        DebugPrintf(kLogDevice, "- %s",
            SpectrumLogText(SdkText(mSdk.fn.GetSpectralSetName(s)), spectrum.GetBuffer(), spectrum.GetDim()).c_str());
    }
}

void MvBrisko::ScanRemission()
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::ScanRemission");
    if (!IsConnected()) {
        DebugPrintf(kLogDevice, "%s", "- Device not connected");
        throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
    }
    if (!mScanSupported) {
        DebugPrintf(kLogDevice, "%s", "- Scan not supported");
        throw MvError(MvErr::UndefProc, nullptr, kSourceFile, __LINE__, 0);
    }
    const int wavelengths = mSdk.fn.GetWavelengthCount();
    const int sets = mSdk.fn.GetSpectralSetCount();
    // A negative count from the SDK is taken as no patches, since it becomes a matrix dimension.
    const int patches = std::max(mSdk.ScanCount(), 0);
    DebugPrintf(kLogDevice, "- Measured samples: %d x %d (%d)", sets, patches, wavelengths);
    mScanResults.RemoveAll();
    const int channels = MvColors::GetDimension(MvColorType::Reflectance);
    MvArray<MvString> fields;
    for (int s = 0; s < sets; ++s) {
        MvMatrix data(channels, patches, MvColorType::Reflectance);
        // Without patches there is no element whose address could be taken; the loop below then
        // does not run, and an empty matrix is stored for the set.
        double* values = patches > 0 ? &data.GetValueRef(0, 0) : nullptr;  // stored by rows
        for (int i = 0; i < patches; ++i) {
            const MvString text = mSdk.ScanData(i, s);
            if (text.IsEmpty()) {
                // A set with a missing patch is no measurement: nothing of the scan is kept.
                DebugPrintf(kLogDevice, "- ERROR: %s", GetSdkErrorText().c_str());
                mScanResults.RemoveAll();
                SetCurrentData(MvMatrix());
                mPatchCounter = 0;
                throw MvError(MvErr::NoMeasurementData, nullptr, kSourceFile, __LINE__, 0);
            }
            text.Tokenize(fields, " ");
            const MvVector spectrum = SpectrumFromPercent(fields.GetSize(), [&](int j) { return fields[j].ToDouble(); });
            const double* column = spectrum.GetBuffer();
            // Turns a spectrum into a column of the row-wise matrix: with 10 patches, channel 2 of
            // patch 3 goes to index 2 * 10 + 3 = 23. The cast keeps the product from overflowing
            // an int.
            for (int r = 0; r < channels; ++r)
                values[int64_t(r) * patches + i] = column[r];
        }
        mScanResults.Append(data);
        // Each set replaces the one before, so the last set stays current until GetData switches
        // to the selected one.
        SetCurrentData(data);
        if (IsDebugCategoryOn(kLogDevice)) {
            const MvString name = SdkText(mSdk.fn.GetSpectralSetName(s));
            DebugPrintf(kLogDevice, "- %s", SpectrumLogText(name, data.GetData(), channels * patches).c_str());
        }
    }
    // GetData uses the same counter as its reading position, so after a scan it starts at the
    // first patch.
    mPatchCounter = 0;
}

bool MvBrisko::NeedsPaperWhite()
{
    if (!mScanSupported)
        return false;
    MvString reply;
    // When the filter position cannot be read, no paper white is asked for, so measuring is not
    // held up by a failing query.
    if (!ProcessCommand(MvString("MEAS GET FILTERPOSITION"), &reply))
        return false;
    mFilterPosition = reply.ToInt();
    // The answer is true only at filter position 0 and until the delivered bit is set; position 1
    // never needs a paper white.
    return mFilterPosition == 0 && (mPaperWhiteState & kPaperWhiteDelivered) == 0;
}

void MvBrisko::GetData(MvVectorData& out)
{
    DebugPrintf(kLogDevice, "%s", "MvBrisko::GetData");
    // While the paper white is outstanding it is handed out first, in either mode, from the spot
    // results that Measure filled. An index outside the sets throws before the bit is set, so the
    // paper white stays outstanding.
    if (NeedsPaperWhite()) {
        if (mDataSetIndex < 0 || mDataSetIndex >= mSpotResults.GetSize())
            MV_BRISKO_RAISE(IndexError, "no paper-white reading of the selected set");
        out.Assign(mSpotResults[mDataSetIndex]);
        DebugPrintf(kLogDevice, "- PaperWhite data[%d] %4d: %s", mDataSetIndex, mPatchCounter,
            mSpotResults[mDataSetIndex].ToString("%.4f").c_str());
        mPaperWhiteState |= kPaperWhiteDelivered;
        return;
    }
    if (mMode == kMvModeReflectanceScan) {
        // Selected anew at each call, so a "DataSet" change in the middle of a scan takes effect
        // at the current patch without starting over.
        if (mDataSetIndex >= 0 && mDataSetIndex < mScanResults.GetSize())
            SetCurrentData(mScanResults[mDataSetIndex]);
        MvVector reading;
        // An empty reading marks the end. With 3 patches, three calls give columns 0, 1 and 2, and
        // the fourth gives an empty vector and sets the counter back to 0.
        if (mPatchCounter < 0 || mPatchCounter >= CurrentColumns()) {
            SetCurrentData(MvMatrix());
            mPatchCounter = 0;
        } else {
            reading = mCurrentData.GetColumn(mPatchCounter);
            ++mPatchCounter;
        }
        out.Assign(reading);
        // The counter has already moved on, so delivered patches are logged counting from 1.
        if (IsDebugCategoryOn(kLogDevice))
            DebugPrintf(kLogDevice, "- Scan data[%d] %4d: %s", mDataSetIndex, mPatchCounter, reading.ToString("%.4f").c_str());
        return;
    }
    if (mDataSetIndex < 0 || mDataSetIndex >= mSpotResults.GetSize())
        MV_BRISKO_RAISE(IndexError, "no spot reading of the selected set");
    out.Assign(mSpotResults[mDataSetIndex]);
    DebugPrintf(kLogDevice, "- Spot data[%d] %4d: %s", mDataSetIndex, mPatchCounter,
        mSpotResults[mDataSetIndex].ToString("%.4f").c_str());
}

// More than a query: it opens menus, sets up scans and collects a finished scan, so how often the
// host polls drives the instrument. The tests go from the most general to the mode's own, and the
// first that applies decides.
int MvBrisko::QueryDevice()
{
    if (!IsConnected())
        return kStateNotConnected;
    // Comes before the status, because a reading taken under the old filter must not be announced
    // under the new condition. The change is reported once, and the next poll goes on normally.
    if (HasConditionChanged()) {
        DebugPrintf(kLogDevice, "%s", "Measurement condition has been changed! Measurement attempt is aborted.");
        return kStateConditionChanged;
    }
    const int status = mSdk.ScanStatus();
    if (status == kExactScanError) {
        DebugPrintf(kLogDetail, "- SCANSTATUS::SCANERROR, %s", GetSdkErrorText().c_str());
        SetDeviceModeIdle();
        return kStateNotConnected;
    }
    if (status == kExactPaperInProgress) {
        DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::PAPERINPROGRESS");
        return kStatePaperInProgress;
    }
    if (status == kExactPaperComplete) {
        DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::PAPERCOMPLETE");
        // With the paper reading done, the instrument is led on to the menu or scan set-up of the
        // current mode.
        if (mMode == kMvModeReflectance)
            SetDeviceModeSpot();
        else if (mMode == kMvModeReflectanceScan)
            SetDeviceModeScan(mPatchCount, mPatchWidth);
        else
            SetDeviceModeIdle();
        return kStatePaperComplete;
    }
    if (mMode == kMvModeReflectance) {
        if (status != kExactScanIdle)
            return kStateNothing;
        // Tested before the data, so a spot reading is not announced while the paper white is
        // outstanding.
        if (NeedsPaperWhite())
            return kStatePaperWhiteNeeded;
        if (mSdk.fn.IsDataReady())
            return kStateDataReady;
        // The flag keeps the menu from being opened again at each poll, which would cost the
        // settle time of 500 ms every time.
        if (!gMenuFlag)
            SetDeviceModeSpot();
        return kStateNothing;
    }
    if (mMode == kMvModeReflectanceScan && mScanSupported) {
        switch (status) {
        case kExactScanIdle:
            DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::IDLE");
            if (NeedsPaperWhite())
                return kStatePaperWhiteNeeded;
            if (CurrentColumns() == 0)
                return kStateNoReferences;
            if (!gMenuFlag)
                SetDeviceModeScan(mPatchCount, mPatchWidth);
            DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::READYTOSCAN");
            return kStateNothing;
        case kExactScanReady: DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::READYTOSCAN"); return kStateNothing;
        case kExactScanInProgress: DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::SCANINPROGRESS"); return kStateNothing;
        case kExactScanComplete:
            DebugPrintf(kLogDetail, "%s", "- SCANSTATUS::SCANCOMPLETE");
            // Collected here already, so GetData can follow without another Measure. A set with a
            // missing patch makes this throw out of the poll.
            ScanRemission();
            return kStateDataReady;
        default: return kStateNothing;
        }
    }
    return kStateNothing;
}

// ---- keyed queries ----

void MvBrisko::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_BRISKO_RAISE(ArgErr, "GetInfo without key");
    const MvString k(key);
    // Tells setting from asking: for keys such as "PatchWidth", "PatchCount" and "DataSet", null
    // or empty data leaves the value alone and the answer is the current one.
    const bool hasData = data && *data;
    if (k == "Name") {
        AnswerText(key, MvString(kDisplayName), out, outLen);
    } else if (k == "SupportsMode") {
        RequireOut(key, out);
        if (!data)
            MV_BRISKO_RAISE(ArgErr, key);
        const int mode = MvString(data).ToInt();
        AnswerFlag(key, mode == kMvModeReflectance || (mode == kMvModeReflectanceScan && mScanSupported), out, outLen);
    } else if (k == "Button") {
        // Any state but kStateNothing answers "1", including a lost connection or a changed
        // condition; "QueryDevice" gives the state itself.
        AnswerFlag(key, QueryDevice() != kStateNothing, out, outLen);
    } else if (k == "QueryDevice") {
        AnswerInt(key, QueryDevice(), out, outLen);
    } else if (k == "NeedsPaperWhite") {
        // Data "1" asks for a new paper white by clearing the delivered bit before the answer is
        // worked out.
        if (data && MvString(data) == "1")
            mPaperWhiteState &= ~kPaperWhiteDelivered;
        AnswerFlag(key, NeedsPaperWhite(), out, outLen);
    } else if (k == "PaperWhite") {
        // Asked once and kept, so the answer matches the menu that was chosen.
        const bool needed = NeedsPaperWhite();
        if (needed) {
            if (mSdk.ScanStatus() == kExactScanInProgress)
                mSdk.ScanStop();
            SetDeviceModeTLPaper();
        } else {
            SetDeviceModeIdle();
        }
        AnswerFlag(key, needed, out, outLen);
    } else if (k == "NeedsWhiteCalibration") {
        AnswerFlag(key, true, out, outLen);
    } else if (k == "Calibrated") {
        AnswerFlag(key, IsCalibrationValid(), out, outLen);
    } else if (k == "SerialNumber") {
        AnswerText(key, mSerialNumber, out, outLen);
    } else if (k == "GetFilter") {
        AnswerText(key, MvString(), out, outLen);
    } else if (k == "HasFilterChanged") {
        // During a calibration the condition is not queried, and the answer is an empty text
        // rather than "0", so a change stays pending for a later call.
        if (mSdk.fn.GetCalProgress() == 0)
            AnswerFlag(key, HasConditionChanged(), out, outLen);
        else
            AnswerText(key, MvString(), out, outLen);
    } else if (k == "Instrumentation") {
        AnswerText(key, GetInstrumentationStr("\n"), out, outLen);
    } else if (k == "SetMeasurementCondition") {
        if (hasData)
            SetMeasurementCondition(MvString(data).ToInt());
    } else if (k == "GetMeasurementCondition") {
        RequireOut(key, out);
        // Data that reads as true asks the instrument; otherwise the last known position is
        // returned.
        const int position = GetFilterPosition(data && MvString(data).ToBool());
        AnswerInt(key, position, out, outLen, true);
    } else if (k == "SupportsWizard" || k == "SupportsMeasurementConditions") {
        RequireOut(key, out);
        // One digit and its NUL need 2 bytes; a shorter buffer is reported as an argument error
        // here, before AnswerFlag would raise BufferTooSmall.
        if (outLen < 2)
            MV_BRISKO_RAISE(ArgErr, key);
        const bool yes = k == "SupportsWizard" || mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan;
        AnswerFlag(key, yes, out, outLen);
    } else if (k == "GetMeasurementConditionNames") {
        AnswerText(key, LineAt(GetConditionNamesText(), mFilterPosition), out, outLen);
    } else if (k == "MeasurementCondition" || k == "MeasurementConditionNames") {
        MV_BRISKO_RAISE(UndefProc, "Command key is deprecated!!!");
    } else if (k == "ScanMode") {
        AnswerInt(key, mSdk.ScanStatus(), out, outLen, true);
    } else if (k == "PatchWidth") {
        if (hasData)
            mPatchWidth = MvString(data).ToDouble();
        // Answers the value after the change. "%f" writes six decimals, so 7.5 becomes "7.500000"
        // and needs 9 bytes.
        AnswerText(key, MvString::Format("%f", mPatchWidth), out, outLen);
    } else if (k == "PatchCount") {
        if (hasData)
            mPatchCount = MvString(data).ToInt();
        AnswerInt(key, mPatchCount, out, outLen);
    } else if (k == "Measure") {
        // Only prepares the instrument; the reading shows up later through "QueryDevice" or
        // "Button".
        if (mMode == kMvModeReflectance) {
            SetDeviceModeSpot();
        } else if (mMode == kMvModeReflectanceScan) {
            SetDeviceModeScan(mPatchCount, mPatchWidth);
            mPatchCounter = 0;
        }
    } else if (k == "Cancel") {
        SetDeviceModeIdle();
        mPatchCounter = 0;
    } else if (k == "DataSet") {
        if (hasData)
            mDataSetIndex = MvString(data).ToInt();
        // The index is taken unchecked and tested against the stored sets in GetData, so it may be
        // chosen before anything is measured.
        AnswerInt(key, mDataSetIndex, out, outLen, true);
    } else if (k == "DataSets") {
        // "M0/M2/M3" is answered as three names with tabs between them, in the order that
        // "DataSet" counts them.
        AnswerText(key, GetCurrentConditionText().Replace("/", "\t"), out, outLen);
    } else if (k == "LastError") {
        RequireOut(key, out);
        if (outLen < 1)
            MV_BRISKO_RAISE(ArgErr, key);
        AnswerText(key, GetSdkErrorText(), out, outLen);
    } else {
        // Keys this device does not know go to the base class.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}
