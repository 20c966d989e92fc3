/*
 * Drives a Konica Minolta FD-7/5 through the DI* SDK calls and adapts it to MvMeasDevice. Open
 * fetches the handle, switches remote mode on and stores the device record, whose variation later
 * decides between spectra and three colour values. Measure runs the routine of the current mode,
 * which sends its properties, triggers the instrument and stores the results: one per illuminant
 * for reflectance, a single one for emission and ambient light. GetData then picks from the stored
 * results by measurement condition, and in scan mode also by patch. SDK codes go through
 * mLastResult, so a failing routine can log their text.
 */
#include "MvDevices/MvSorrel/MvSorrel.h"

#include <cstring>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvFxApiSdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvSorrel";
// Doubles as the answer to the "Name" query and as the name handed to MvCreateMeasDevice, so both
// change together.
constexpr const char* kDisplayName = "Konica Minolta FD-7/5";

// The constructor switches this category on; the per-reading one below is left as the host set it.
constexpr int kLogDevice = 17;  // "MeasDevice"
constexpr int kLogDetail = 18;  // per reading

// Calibration: how long the user has to press the button, how long the release may take,
// and the pause between two button polls.
constexpr uint32_t kCalibrationPressMs = 10000;
// Running out of this time is no failure: the calibration has already succeeded when the release
// is awaited.
constexpr uint32_t kCalibrationReleaseMs = 5000;
constexpr int kButtonPollMs = 50;
constexpr int kOpenSettleMs = 250;
constexpr int32_t kCalibrationKind = 7;

// Set in mCalibrationBits after a successful white calibration and tested by the "Calibrated"
// query.
constexpr uint32_t kCalibratedBit = 1;
// Bounds what "SetMeasurementCondition" accepts and sizes kConditionIlluminants, which is indexed
// without a further check. A new condition needs a new row there as well.
constexpr int kConditionCount = 5;  // 0 M0, 1 M1, 2 M2, 3 polarisation filter, 4

// Values of property 4 for M0, M1 and M2, the order of the results of a reading.
constexpr int32_t kMeasurementIlluminants[] = {0, 2, 160};
// Must be no smaller than kDiReflectanceValues and kDiEmissionValues, since the SDK is told to
// write that many floats into a buffer of this size.
constexpr int kSpectralBuffer = 75;
// The two colour spaces serve instruments that are not spectral: this one for reflectance and
// scans, the next for emission and ambient light.
constexpr int32_t kReflectanceColorSpace = 2;
constexpr int32_t kEmissionColorSpace = 6;
constexpr float kEmissionFactor = 0.421f;  // emission mode; ambient light is unscaled

// The pair of properties sent before a measurement. The row number is the measurement condition,
// so the order of the rows is part of the meaning.
struct ConditionIlluminants {
    int32_t calculation;
    int32_t measurement;
};
// Rows 0 to 2 carry the measurement values 0, 2 and 160, the same order as
// kMeasurementIlluminants, so condition 2 selects the third stored result. Keep the two tables in
// step.
constexpr ConditionIlluminants kConditionIlluminants[kConditionCount] = {{2, 0}, {2, 2}, {2, 160}, {2, 2}, {14, 14}};

constexpr const char* kConditionNames = "M0/M1/M2";

// The code is pasted behind MvErr::, so it has to be a bare enumerator name; a code held in a
// variable, as in SetProperty, needs a plain throw. Being a macro, it records the line of the
// place that raises.
#define MV_SORREL_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// The instrument handle, one per loaded plug-in.
DI_HANDLE gHandle = nullptr;

// The record is copied as bytes in both directions with sizeof(DI_DEVINFO); a size mismatch would
// read or write past one of the two.
static_assert(sizeof(DI_DEVINFO) == sizeof(MvSorrelDeviceInfo));

// Turns the stored bytes back into the SDK structure. Copying instead of casting the pointer keeps
// clear of the alignment and aliasing rules.
DI_DEVINFO ToRecord(const MvSorrelDeviceInfo& info)
{
    DI_DEVINFO record;
    std::memcpy(&record, info.bytes, sizeof(record));
    return record;
}

// Reads a fixed-size character field that may be filled to its last byte without a terminator:
// strnlen stops at the first zero or at size. A field of 8 bytes holding "FD-7" gives 4
// characters, a full one gives 8.
MvString FixedText(const char* text, size_t size) { return MvString(text, int(strnlen(text, size))); }

// One row of the table that GetFd7ErrorText searches from the top; the codes may have gaps and
// need no order.
struct ErrorText {
    int code;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {0, "Normal"},
    {1, "Common error"},
    {2, "Critical error, must repair"},
    {3, "Warning"},
    {4, "USB version is not USB2.0"},
    {5, "Battery voltage is out of available range"},
    {6, "Parameter value was not available"},
    {7, "The argument of the function was wrong"},
    {8, "The instrument failed to communicate with"},
    {9, "Connection mistakes"},
    {10, "The memories inside the instrument were wrong"},
    {11, "The RTC device inside the instrument was wrong"},
    {12, "The instrument calibration failed in the dark level detection"},
    {13, "The instrument calibration failed to correct the wavelength shift"},
    {14, "The instrument calibration failed in the white level process"},
    {15, "The temperature of the sensor inside the instrument was abnormal"},
    {16, "It was abnormal voltage to apply the actual measurement source LED inside the instrument"},
    {17, "It was too bright to measure the sample"},
    {18, "It occurred the error to compute"},
    {19, "It failed to measure because the instrument had not been calibrated yet"},
    {20, "It failed to measure because the each patches failed to recognize individually"},
    {21, "The query failed to perform while the another one was running"},
    {22, "The data failed to provide because of no measured data"},
    {23, "The query failed to perform because the instrument which was selected was not found"},
    {24, "It failed to perform because that the combination of the version of the hardware and the software was not right"},
    {25, "The A/D device inside the instrument was wrong"},
    {26, "Spot measurement or calibration process was interrupted"},
    {27, "Not support in this version"},
    {28, "Not support in this version"},
    {29, "Not support in this version"},
    {30, "Target data does not exist"},
    {31, "A wrong illuminant which cannot calculate a Whiteness index or a Brightness is set as an observer illuminant."},
    {32, "The error occurred in calculation or the calculation have failed"},
    {33, "Color set is not exist at the specified data No."},
    {34, "It was not performed a zero calibration for polarization filter."},
    {35, "It was not exist a backing data in the instrument"},
    {36, "The state of polarization filter is different from measurement condition"},
    {37, "There is a problem with the data combination of the color set."},
    {10001, "The query failed temporarily"},
    {10002, "The query failed because it was not supported in the present version"},
    {10003, "The query failed because it was not applicable in the present version"},
};

}  // namespace

// ---- construction, plug-in helpers ----

MvSorrel::MvSorrel()
{
    // Comes before the version line, which is logged in this category. The version is asked
    // without a handle, so it is available before Open.
    SetDebugCategory(kLogDevice, true);
    int32_t version[3] = {0, 0, 0};
    DIGetVersion(version);
    DebugPrintf(kLogDevice, "MvSorrel: FD7 SDK version %d.%d.%d", version[0], version[1], version[2]);
}

MvSorrel::~MvSorrel() = default;

MvMeasDevice* CreateSorrel(void*)
{
    // The lambda leaves the construction to MvCreateMeasDevice, so the constructor, which already
    // calls the SDK, runs inside that function and not here.
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvSorrel(); }, kDisplayName);
}

MvString MvSorrel::GetFd7ErrorText(int code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return MvString(entry.text);
    // Codes without a row keep their number: 40 becomes "(40)", so a log line or error message
    // still tells which code came back.
    return MvString::Format("(%d)", code);
}

// Rests on the record that Open stored. The measuring routines ask it to choose between
// DIGetSpectrum and DIGetColor.
bool MvSorrel::IsSpectral() const { return ToRecord(mDeviceInfo).variation == kDiSpectralVariation; }

// ---- open, close, modes ----

void MvSorrel::Open()
{
    // A second Open is a no-op, so the handle and the stored record of the running session stay as
    // they are.
    if (mOpen)
        return;
    DebugPrintf(kLogDevice, "%s", "MvSorrel::Open");
    // The steps below note their failure here instead of throwing, so one place can log, close and
    // then raise the error.
    const char* failure = nullptr;
    DI_RESULT result = DIEnumDevice(&gHandle);
    if (result != kDiOk) {
        failure = "Failed to obtain the device handle.";
    } else {
        SleepMs(kOpenSettleMs);
        // Set before remote mode is tried: if a later step fails, Close sees the flag and gives
        // the device back with DICloseDevice.
        mOpen = true;
        int32_t remote = 1;
        result = DISetProperty(gHandle, kDiPropRemoteMode, &remote);
        if (result != kDiOk) {
            failure = "Failed to set Remote Mode";
        } else {
            DI_DEVINFO record = {};
            result = DIGetDevInfo(gHandle, &record);
            if (result != kDiOk)
                failure = "Failed to gather device informations";
            else
                std::memcpy(mDeviceInfo.bytes, &record, sizeof(record));
        }
    }
    if (failure) {
        DebugPrintf(kLogDevice, "- ERROR: %s", failure);
        // Clean-up comes before the throw. Close keeps its SDK codes in variables of its own, so
        // result still holds the code of the step that failed.
        Close();
        DebugPrintf(kLogDevice, "- ERROR CODE: %d", int(result));
        // A missing instrument gets its own error code, which lets a caller tell it from a device
        // that answered with a fault.
        if (result == kDiNoInstrument)
            throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
        MV_SORREL_RAISE(DeviceError, GetFd7ErrorText(result).c_str());
    }
    // Remote mode is on by now, so the text comes from the record stored above, without another
    // device query.
    DebugPrintf(kLogDevice, "- Device opened\n%s", GetDeviceInfoText("\n").c_str());
}

void MvSorrel::Close()
{
    // Without a handle there is nothing to undo, which makes repeated calls and a call after an
    // early Open failure harmless.
    if (!gHandle)
        return;
    DebugPrintf(kLogDevice, "%s", "MvSorrel::Close");
    // Remote mode has to be left while the handle is still valid. Errors here and in DICloseDevice
    // are logged and not thrown, so the handle and the flag are reset in any case.
    int32_t remote = 0;
    if (const DI_RESULT result = DISetProperty(gHandle, kDiPropRemoteMode, &remote))
        DebugPrintf(kLogDevice, "- DISetProperty failed with error %d", int(result));
    if (mOpen) {
        if (const DI_RESULT result = DICloseDevice(gHandle))
            DebugPrintf(kLogDevice, "- DICloseDevice failed with error %d", int(result));
        mOpen = false;
    }
    gHandle = nullptr;
}

void MvSorrel::SetMode(int mode)
{
    // Raised before mMode is touched, so a refused mode leaves the current one in force.
    // Transmission needs its own test because the range check alone is not meant to exclude it.
    if (mode == kMvModeTransmission || mode < kMvModeReflectance || mode > kMvModeReflectanceScan)
        MV_SORREL_RAISE(ArgErr, MvString::Format("MvSorrel: Measure mode (%d) not supported", mode).c_str());
    if (GetMode() != mode)
        mMode = mode;
}

int MvSorrel::GetMode() { return mMode; }

// ---- calibration ----

bool MvSorrel::WaitForButton(int flag, bool pressed, uint32_t timeoutMs, bool stopOnError)
{
    // Polls until the chosen flag is 1 (pressed true) or differs from 1 (pressed false). The state
    // is read before the clock is checked, so there is at least one poll even with a timeout of 0.
    // With 10000 ms and a pause of 50 ms there are at most about 200 polls.
    const uint32_t start = GetClock();
    for (;;) {
        int32_t flags[2] = {0, 0};
        if (const DI_RESULT result = DIGetButtonStatus(gHandle, flags)) {
            DebugPrintf(kLogDevice, "MvSorrel: DIGetButtonStatus failed with error %d", int(result));
            // With stopOnError false, a failed status call counts as "not yet" and polling goes on
            // until the timeout; with true it ends the wait at once.
            if (stopOnError)
                return false;
        } else if ((flags[flag] == 1) == pressed) {
            return true;
        }
        if (GetElapsedClock(start) > timeoutMs)
            return false;
        SleepMs(kButtonPollMs);
    }
}

void MvSorrel::WhiteCalibration()
{
    // The scan mode starts on the first button, every other mode on the second.
    const int flag = mMode == kMvModeReflectanceScan ? 0 : 1;
    // The user's press starts the calibration. If none comes within the time limit, the SDK
    // calibration is not started and the error leaves mCalibrationBits unchanged.
    if (!WaitForButton(flag, true, kCalibrationPressMs, false))
        throw MvError(MvErr::CalibrationFailed, nullptr, kSourceFile, __LINE__, 0);
    if (DIDoCalibration(gHandle, kCalibrationKind) != kDiOk)
        throw MvError(MvErr::CalibrationFailed, nullptr, kSourceFile, __LINE__, 0);
    mCalibrationBits |= kCalibratedBit;
    MvSystem::Beep(int(MvBeepKind::Default));
    // Waits for the button to come up, because a "Button" query would still report the held button
    // as pressed. The result is ignored: the calibration stands even if the release is not seen.
    WaitForButton(flag, false, kCalibrationReleaseMs, true);
}

// ---- measuring ----

void MvSorrel::ApplyMeasurementCondition()
{
    // While the device is closed nothing is sent. The condition stays in its member, and the
    // measuring routines call this before they trigger the instrument, so the next measurement
    // after Open sends it.
    if (!mOpen)
        return;
    DebugPrintf(kLogDevice, "MvSorrel: SetMeasurementCondition %d", int(mMeasurementCondition));
    const ConditionIlluminants& values = kConditionIlluminants[mMeasurementCondition];
    int32_t calculation = values.calculation;
    if ((mLastResult = DISetProperty(gHandle, kDiPropCalcIlluminant, &calculation)) != kDiOk)
        MV_SORREL_RAISE(ArgErr, "Failed to set Calculate Illuminant.");
    int32_t measurement = values.measurement;
    if ((mLastResult = DISetProperty(gHandle, kDiPropMeasIlluminant, &measurement)) != kDiOk)
        MV_SORREL_RAISE(ArgErr, "Failed to set Measurement Illuminant.");
}

namespace {

// The set-up every reflectance reading shares: measurement mode, observer, condition.
void SetProperty(int32_t& lastResult, int32_t id, int32_t value, int code, const char* message)
{
    // The result is stored in the caller's variable before the throw; the catch blocks of the
    // measuring routines read it from there to log the SDK text.
    if ((lastResult = DISetProperty(gHandle, id, &value)) != kDiOk)
        throw MvError(code, message, kSourceFile, __LINE__, 0);
}

void DoMeasurement(int32_t& lastResult)
{
    if ((lastResult = DIDoMeasurement(gHandle)) != kDiOk)
        MV_SORREL_RAISE(MeasureFailed, "Failed to measure.");
}

// The 36 reflectance values of a sample under a measurement illuminant.
MvVector ReadReflectance(int32_t& lastResult, int sample, int32_t illuminant)
{
    MvVector vector(MvColors::GetDimension(MvColorType::Reflectance), MvColorType::Reflectance);
    // Selects the illuminant for the DIGetSpectrum call that follows, so the order matters. One
    // triggered measurement is read three times this way. The property then keeps the last value,
    // and ApplyMeasurementCondition sets it again before the next measurement.
    DISetProperty(gHandle, kDiPropMeasIlluminant, &illuminant);
    float values[kSpectralBuffer] = {};
    if ((lastResult = DIGetSpectrum(gHandle, sample, values, kDiReflectanceValues)) != kDiOk)
        MV_SORREL_RAISE(NoMeasurementData, "Failed to get Spectral data.");
    // The loop writes kDiReflectanceValues entries, so a vector of another dimension would be
    // overrun or left partly filled.
    if (vector.GetDim() != kDiReflectanceValues)
        throw MvError(MvErr::DimMismatch, nullptr, kSourceFile, __LINE__, 0);
    for (int i = 0; i < kDiReflectanceValues; ++i)
        vector[i] = values[i];
    return vector;
}

// The three colour values of a sample in a colour space, as an 'XYZ ' vector.
MvVector ReadColor(int32_t& lastResult, int sample, int32_t colorSpace)
{
    // Set before every read, because DIGetColor takes no colour space of its own and would answer
    // in the one chosen last.
    SetProperty(lastResult, kDiPropColorSpace, colorSpace, MvErr::ArgErr, "Failed to set Color Space.");
    float values[3] = {};
    if ((lastResult = DIGetColor(gHandle, sample, values)) != kDiOk)
        MV_SORREL_RAISE(NoMeasurementData, "Failed to get Color data.");
    return MvVector(3, MvColorType::XYZ, values[0], values[1], values[2]);
}

}  // namespace

void MvSorrel::Measure(const MvVectorData& patch)
{
    // A scan row announces its patches one by one; the empty vector that ends the row
    // runs the scan, so a row is scanned once.
    if (mMode == kMvModeReflectanceScan && patch.GetDim() > 0)
        return;
    // Runs for the non-scan modes with whatever patch is passed: its contents are not used, since
    // the instrument reads the real sample.
    try {
        switch (mMode) {
        case kMvModeReflectance: MeasureRemission(); break;
        case kMvModeEmission:
        case kMvModeAmbient: MeasureEmission(); break;
        case kMvModeReflectanceScan: ScanRemission(); break;
        default: break;
        }
    } catch (...) {
        // Whatever went wrong inside, the caller sees NoMeasurementData. The specific code and the
        // SDK text survive only in the log written by the routine that failed.
        throw MvError(MvErr::NoMeasurementData, nullptr, kSourceFile, __LINE__, 0);
    }
}

// Mode, observer and illuminants of a reflectance reading, then the reading itself.
void MvSorrel::StartReflectance(int32_t sdkMode)
{
    // Sends sdkMode 0 for a spot and 1 for a scan. The properties must all be in place before
    // DoMeasurement, which triggers the instrument.
    SetProperty(mLastResult, kDiPropMeasurementMode, sdkMode, MvErr::IllegalMeasureMode, "Failed to set Measurement Mode.");
    SetProperty(mLastResult, kDiPropObserver, 0, MvErr::ArgErr, "Failed to set Observer.");
    ApplyMeasurementCondition();
    DoMeasurement(mLastResult);
}

// A measuring routine that fails logs the SDK text of its last result and passes the
// error on; it keeps no results of the failed reading, so GetData hands out none.
void MvSorrel::MeasureRemission()
{
    // Reset so that an error raised without an SDK failure, such as DimMismatch, is not logged
    // with the text of an earlier call.
    mLastResult = kDiOk;
    mLastData.RemoveAll();
    try {
        DebugPrintf(kLogDevice, "MvSorrel::MeasureRemission(), ScanIndex=%d, MeasCond=%d", int(mScanIndex),
            int(mMeasurementCondition));
        StartReflectance(0);
        const bool spectral = IsSpectral();
        int position = 0;
        // The append order fixes the index: position 0 is M0, 1 is M1 and 2 is M2. GetData uses
        // the measurement condition as that index.
        for (const int32_t illuminant : kMeasurementIlluminants) {
            const MvVector vector = spectral ? ReadReflectance(mLastResult, 0, illuminant)
                                             : ReadColor(mLastResult, 0, kReflectanceColorSpace);
            mLastData.Append(vector);
            // The check spares the conversion to text, which would otherwise run for each result
            // even with the category off.
            if (IsDebugCategoryOn(kLogDetail))
                DebugPrintf(kLogDetail, "\t- mLastSpotData[%d]: %s", position, vector.ToString().c_str());
            ++position;
        }
    } catch (const MvError&) {
        DebugPrintf(kLogDevice, "\t- ERROR: %s", GetFd7ErrorText(mLastResult).c_str());
        mLastData.RemoveAll();
        throw;
    }
}

void MvSorrel::MeasureEmission()
{
    mLastResult = kDiOk;
    // Emission and reflectance share mLastData, so the results of the previous reading go first; a
    // new one must not be appended behind them.
    mLastData.RemoveAll();
    try {
        DebugPrintf(kLogDevice, "MvSorrel::MeasureEmission(), ScanIndex=%d, MeasCond=%d", int(mScanIndex),
            int(mMeasurementCondition));
        ApplyMeasurementCondition();
        SetProperty(mLastResult, kDiPropMeasurementMode, 3, MvErr::IllegalMeasureMode, "Failed to set Measurement Mode.");
        DoMeasurement(mLastResult);
        MvVector vector;
        if (IsSpectral()) {
            vector = MvVector(MvColors::GetDimension(MvColorType::Emission), MvColorType::Emission);
            float values[kSpectralBuffer] = {};
            if ((mLastResult = DIGetSpectrum(gHandle, 0, values, kDiEmissionValues)) != kDiOk)
                MV_SORREL_RAISE(NoMeasurementData, "Failed to get Spectral data.");
            if (2 * vector.GetDim() + 2 > kDiEmissionValues)
                throw MvError(MvErr::DimMismatch, nullptr, kSourceFile, __LINE__, 0);
            // A raw value of 10 is stored as 4.21 in emission mode and stays 10 for ambient light.
            const float factor = mMode == kMvModeEmission ? kEmissionFactor : 1.0f;
            // Takes every second value of the SDK spectrum, starting at index 4: i = 0 reads
            // values[4], i = 1 reads values[6], i = 10 reads values[24].
            for (int i = 0; i < vector.GetDim(); ++i)
                vector[i] = factor * values[4 + 2 * i];
        } else {
            vector = ReadColor(mLastResult, 0, kEmissionColorSpace);
            DebugPrintf(kLogDetail, "\t- %s",
                MvString::Format("EVTDUV: Ev = %.2f, T = %.2f, duv = %.2f", vector[0], vector[1], vector[2]).c_str());
        }
        mLastData.Append(vector);
        if (IsDebugCategoryOn(kLogDetail))
            DebugPrintf(kLogDetail, "\t- mLastData: %s", vector.ToString().c_str());
    } catch (const MvError&) {
        DebugPrintf(kLogDevice, "\t- ERROR: %s", GetFd7ErrorText(mLastResult).c_str());
        mLastData.RemoveAll();
        throw;
    }
}

void MvSorrel::ScanRemission()
{
    mLastResult = kDiOk;
    mLastScanData.RemoveAll();
    try {
        DebugPrintf(kLogDevice, "MvSorrel::ScanRemission: ScanIndex=%d, MeasCond=%d", int(mScanIndex),
            int(mMeasurementCondition));
        StartReflectance(1);
        // The first and the last sample are not patches.
        const int samples = DIGetNumSamples(gHandle);
        // With two samples or fewer nothing is left once the first and the last are dropped. 12
        // samples give 10 patches, read below as samples 1 to 10, while 0 and 11 are skipped.
        if (samples < 3)
            MV_SORREL_RAISE(MeasureFailed, "Failed to measure samples.");
        const int patches = samples - 2;
        DebugPrintf(kLogDetail, "\t- Samples: %d", patches);
        const bool spectral = IsSpectral();
        for (const int32_t illuminant : kMeasurementIlluminants) {
            const int rows = spectral ? kDiReflectanceValues : 3;
            // The SDK delivers one patch at a time, which is a column of the matrix, so the
            // patches are collected here first and then spread over the rows.
            std::vector<MvVector> columns;
            columns.reserve(size_t(patches));
            for (int i = 1; i <= patches; ++i)
                columns.push_back(spectral ? ReadReflectance(mLastResult, i, illuminant)
                                           : ReadColor(mLastResult, i, kReflectanceColorSpace));
            // Filled row by row: the matrix is stored by rows, and a scan may be long.
            MvMatrix matrix(rows, patches, spectral ? MvColorType::Reflectance : MvColorType::XYZ);
            // Writes straight into the row storage: with 10 patches, row 2 and patch 3 land at 2 *
            // 10 + 3 = 23. The index is computed in 64 bits so the product cannot overflow an int.
            double* values = &matrix.GetValueRef(0, 0);
            for (int r = 0; r < rows; ++r)
                for (int j = 0; j < patches; ++j)
                    values[int64_t(r) * patches + j] = columns[size_t(j)][r];
            // One matrix per illuminant, in the order of conditions 0, 1 and 2, which is how
            // GetData finds it.
            mLastScanData.Append(matrix);
            if (IsDebugCategoryOn(kLogDetail)) {
                MvString text;
                DebugPrintf(kLogDetail, "\t- mLastSpectralScanData: %s", matrix.ToString(text).c_str());
            }
        }
    } catch (const MvError&) {
        DebugPrintf(kLogDevice, "\t- ERROR: %s", GetFd7ErrorText(mLastResult).c_str());
        mLastScanData.RemoveAll();
        throw;
    }
}

void MvSorrel::GetData(MvVectorData& out)
{
    if (mMode == kMvModeReflectanceScan) {
        // Zero columns stand for "no scan stored for this condition" and lead straight to the
        // empty vector below.
        const int columns = mMeasurementCondition < mLastScanData.GetSize() ? mLastScanData[mMeasurementCondition].GetCols() : 0;
        // After a scan of 10 patches, calls 1 to 10 return columns 0 to 9 and call 11 returns the
        // empty vector and rewinds. ScanRemission does not rewind mScanIndex, so a caller has to
        // read up to the empty vector before the next row.
        if (mScanIndex >= 0 && mScanIndex < columns) {
            out.Assign(mLastScanData[mMeasurementCondition].GetColumn(mScanIndex));
            ++mScanIndex;
        } else {
            out.Assign(MvVector());
            mScanIndex = 0;
        }
        return;
    }
    // The results of all illuminants are kept, so changing the condition after a reflectance
    // reading selects another one without measuring again. When there is no entry for the
    // condition, out is left as it was.
    if (mMeasurementCondition < mLastData.GetSize())
        out.Assign(mLastData[mMeasurementCondition]);
}

// ---- keyed queries ----

bool MvSorrel::IsButtonPressed()
{
    // Scan mode looks at the first button alone, the other modes accept either one. A status call
    // that fails is logged and counts as not pressed.
    const int polls = mMode == kMvModeReflectanceScan ? 1 : 2;
    for (int flag = 0; flag < polls; ++flag) {
        int32_t flags[2] = {0, 0};
        if (const DI_RESULT result = DIGetButtonStatus(gHandle, flags))
            DebugPrintf(kLogDevice, "MvSorrel: DIGetButtonStatus failed with error %d", int(result));
        else if (flags[flag] == 1)
            return true;
    }
    return false;
}

void MvSorrel::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    // Checked before the request object is built, since every comparison below needs a key.
    if (!key)
        MV_SORREL_RAISE(ArgErr, "GetInfo without key");
    MvI1InfoRequest q(key, data, out, outLen, kSourceFile);
    if (q.Is("Name")) {
        q.NeedOut(50);
        q.Answer(MvString(kDisplayName));
    } else if (q.Is("SupportsMode")) {
        q.NeedOut(5);
        const int mode = q.DataInt();
        q.Answer(mode == kMvModeReflectance || mode == kMvModeEmission || mode == kMvModeAmbient
            || mode == kMvModeReflectanceScan);
    } else if (q.Is("Button")) {
        q.NeedOut(2);
        q.Answer(IsButtonPressed());
    } else if (q.Is("NeedsBlackCalibration")) {
        q.NeedOut(2, false, true);
        q.Answer(false);
    } else if (q.Is("NeedsWhiteCalibration")) {
        q.NeedOut(2, false, true);
        q.Answer(true);
    } else if (q.Is("Calibrated")) {
        q.NeedOut(2);
        q.Answer((mCalibrationBits & kCalibratedBit) != 0);
    } else if (q.Is("SerialNumber")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", int(ToRecord(mDeviceInfo).serialNumber)));
    } else if (q.Is("ProductCode")) {
        q.NeedOut();
        const DI_DEVINFO record = ToRecord(mDeviceInfo);
        q.Answer(FixedText(record.product, sizeof(record.product)));
    } else if (q.Is("GetFilter")) {
        q.NeedOut();
        // Answers from the chosen condition, where 3 is the one with the polarisation filter, and
        // not from the state of the instrument.
        q.Answer(MvString(mMeasurementCondition == 3 ? "Yes" : "None"));
    } else if (q.Is("SupportsMeasurementConditions")) {
        q.NeedOut(2, false, true);
        q.Answer(true);
    } else if (q.Is("SetMeasurementCondition")) {
        const int condition = q.DataInt();
        // A number outside 0 to 4 is ignored and the old condition stays, which keeps the index
        // into kConditionIlluminants valid. The new condition reaches the instrument with the next
        // measurement.
        if (condition >= 0 && condition < kConditionCount)
            mMeasurementCondition = condition;
    } else if (q.Is("GetMeasurementCondition")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", int(mMeasurementCondition)));
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.NeedOut();
        const bool reflectance = mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan;
        // Emission and ambient light answer with an empty text, because the M conditions describe
        // reflectance readings.
        q.Answer(MvString(reflectance ? kConditionNames : ""));
    } else if (q.Is("Instrumentation")) {
        q.NeedOut();
        q.Answer(GetInstrumentationText(", "));
    } else if (q.Is("SetInstrumentation")) {
        q.NeedData();
    } else if (q.Is("DataSets")) {
        q.NeedOut();
        q.Answer(MvString("M0\tM1\tM2"));
    } else if (q.Is("LastError") && (!out || outLen < 1)) {
        // The refusal would become the last error itself; the caller's stays readable.
        const MvError asked = MvError::GetLastError();
        const MvError refusal(MvErr::ArgErr, "GetInfo LastError: no room for the answer", kSourceFile, __LINE__, 0);
        // Has to follow the construction of refusal, which has just replaced the last error; the
        // other way round the caller's error would be lost.
        asked.SetLastError();
        throw refusal;
    } else {
        // "LastError" too: the base answers the error's whole text and clears it.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}

MvString MvSorrel::GetInstrumentationText(const char* separator)
{
    MvString text = MvString(kConditionNames).GetTokenAt(mMeasurementCondition, false, "\t");
    int32_t observer = 2;
    // If the observer cannot be read, its part is left out and the rest of the text is still
    // built.
    if (DIGetProperty(gHandle, kDiPropObserver, &observer) == kDiOk)
        text += MvString::Format("%s%d degree", separator, int(observer));
    if (!text.IsEmpty())
        text += separator;
    text += GetDeviceInfoText(separator);
    return text;
}

MvString MvSorrel::GetDeviceInfoText(const char* separator)
{
    // Outside remote mode the instrument is asked afresh; else the record of Open serves.
    int32_t remote = 0;
    // If this query fails, remote keeps its 0 and the device is asked afresh, as it is outside
    // remote mode.
    DIGetProperty(gHandle, kDiPropRemoteMode, &remote);
    if (remote != 1) {
        // Read into a local record first, so a failed query leaves the stored one intact for the
        // text and for IsSpectral.
        DI_DEVINFO fresh = {};
        if (DIGetDevInfo(gHandle, &fresh) == kDiOk)
            std::memcpy(mDeviceInfo.bytes, &fresh, sizeof(fresh));
    }
    const DI_DEVINFO r = ToRecord(mDeviceInfo);
    // The separator follows every item, the last one included: with ", " the text ends in ", ". A
    // null separator joins the items without a gap.
    const char* s = separator ? separator : "";
    MvString text;
    text += MvString::Format("Product: %s%s", FixedText(r.product, sizeof(r.product)).c_str(), s);
    text += MvString::Format("Factory: %s%s", FixedText(r.factory, sizeof(r.factory)).c_str(), s);
    text += MvString::Format("Serial: %d%s", int(r.serialNumber), s);
    for (int i = 0; i < 4; ++i)
        text += MvString::Format("Firmware[%d]: %d.%d.%d%s", i, int(r.firmware[i][0]), int(r.firmware[i][1]),
            int(r.firmware[i][2]), s);
    text += MvString::Format("WhiteRefNo: %d%s", int(r.whiteRefNo), s);
    text += MvString::Format("Illuminator: %d%s", int(r.illuminator), s);
    text += MvString::Format("PolFilter: %d%s", int(r.polFilter), s);
    text += MvString::Format("FactoryDate: %d/%d/%d %d:%d:%d%s", int(r.factoryDate[0]), int(r.factoryDate[1]),
        int(r.factoryDate[2]), int(r.factoryDate[3]), int(r.factoryDate[4]), int(r.factoryDate[5]), s);
    text += MvString::Format("Variation: %d%s", int(r.variation), s);
    return text;
}
