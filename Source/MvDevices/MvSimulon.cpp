/*
 * Simulates a measuring device by computing each reading from the patch colour it is given.
 * Measure sends the patch through Simulate, whose steps the constructor's flags choose: display,
 * ink print, conversion to XYZ or a spectrum, a factor, conversion to Lab. Outside scan mode
 * GetData repeats the last reading. In scan mode patches with values collect in mQueued, an empty
 * patch turns them into mScan, and GetData hands those out one by one through mNext. The create
 * functions at the end fix the flags of three variants.
 */
#include "MvDevices/MvSimulon.h"

#include <cstring>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Models/MvCMYKInkModelTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvDevices/MvMonitorSimulation.h"
#include "MvDevices/MvPluginHost.h"

namespace {

constexpr const char* kSimulon = "Simulon";
constexpr const char* kSerialNumber = "3.14159";
constexpr const char* kConditionNames = "M0\tM1\tM2";
constexpr const char* kCombinedConditionName = "\tM0/M1/M2";
constexpr double kGammaFactor = 2.0;

// Inks beyond the four process inks, by their Lab colour: channel 4, 5 and 6.
constexpr double kExtraInks[][3] = {{54.0, 78.0, 92.0}, {48.0, -93.0, 54.8}, {8.0, 77.0, -92.0}};
constexpr int kProcessInks = 4;

// Strictly less, to leave room for the terminator that Write copies along: "M0" needs an outLen of
// 3.
bool Fits(const char* text, int outLen) { return outLen > 0 && std::strlen(text) < size_t(outLen); }

void Write(const char* text, char* out) { std::memcpy(out, text, std::strlen(text) + 1); }

[[noreturn]] void RaiseArg(const char* key, const char* what)
{
    MV_RAISE(ArgErr, MvString::Format("GetInfo %s: %s", key, what).c_str());
}

[[noreturn]] void RaiseTooSmall(const char* key)
{
    MV_RAISE(BufferTooSmall, MvString::Format("GetInfo %s: no room for the answer", key).c_str());
}

// Checks for answers tested by length first, then by the buffer.
void AnswerLengthFirst(const char* key, const char* text, char* out, int outLen)
{
    // The order decides which error the caller sees: a null buffer with outLen 0 raises
    // BufferTooSmall here, but ArgErr in AnswerBufferFirst.
    if (!Fits(text, outLen))
        RaiseTooSmall(key);
    if (!out)
        RaiseArg(key, "no buffer");
    Write(text, out);
}

// Checks for answers tested by the buffer first, then by length.
void AnswerBufferFirst(const char* key, const char* text, char* out, int outLen)
{
    if (!out)
        RaiseArg(key, "no buffer");
    if (!Fits(text, outLen))
        RaiseTooSmall(key);
    Write(text, out);
}

bool Is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// Modes whose readings the simulated instruments compute: every one but transmission.
bool SupportsMode(int mode)
{
    return mode == kMvModeReflectance || mode == kMvModeEmission || mode == kMvModeAmbient ||
           mode == kMvModeReflectanceScan;
}

// The print of device colour v by the CMYK ink model, with one further ink per channel
// beyond four (up to seven inks).
MvVector Print(const MvVector& v)
{
    MvObjectPtr<MvCMYKInkModelTrafo> model;
    model.Adopt(new MvCMYKInkModelTrafo);
    const int extra = int(sizeof kExtraInks / sizeof kExtraInks[0]);
    // A colour of four channels or fewer adds no ink. One of six adds the first two, since 6 > 4
    // and 6 > 5 hold and 6 > 6 ends the loop.
    for (int i = 0; i < extra && v.GetDim() > kProcessInks + i; ++i) {
        const double* lab = kExtraInks[i];
        model->AddInk(MvVector(3, MvColorType::Lab, lab[0], lab[1], lab[2]), MvVector());
    }
    // The source type is asked for after the inks are added, so v is converted to what the
    // completed model reports.
    const MvVector amounts = ColorConvert(model->GetSrcColorType(), v);
    return model->Apply(amounts);
}

}  // namespace

MvSimulon::MvSimulon(int flags) : mLast(MvColors::XYZBlack()), mFlags(flags) {}

MvSimulon::~MvSimulon() = default;

void MvSimulon::Open() {}

void MvSimulon::Close() {}

void MvSimulon::SetMode(int mode)
{
    if (mode != mMode) {
        // A row collected or scanned in one mode is not read in another.
        mQueued.RemoveAll();
        mScan.RemoveAll();
        mNext = 0;
    }
    mMode = mode;
}

int MvSimulon::GetMode() { return mMode; }

const char* MvSimulon::GetDisplayName() const
{
    // The first match wins, and the order matters: the printer variant also carries the spectral
    // flag and must not be named by it.
    if (mFlags & kMvSimulonPrinter)
        return "Simulon (printer)";
    if (mFlags & kMvSimulonSpectral)
        return "Simulon (spectral)";
    if (mFlags & kMvSimulonManual)
        return "Simulon (manual)";
    if (mFlags & kMvSimulonLumimeter)
        return "Simulon (lumimeter+gamma+1Cdm2)";
    if (mFlags & kMvSimulonGamma)
        return "Simulon (gamma)";
    return kSimulon;
}

MvVector MvSimulon::Simulate(const MvVector& patch) const
{
    MvVector v(patch);
    if ((mFlags & kMvSimulonDisplay) && v.GetColorType() == MvColorType::RGB)
        v = SimulateDisplay(v);
    // Tests the colour as the display step left it, so with both flags set the print works on the
    // display's output.
    if ((mFlags & kMvSimulonPrinter) && v.GetColorType() != MvColorType::DLab &&
        MvColors::IsDeviceColorType(v.GetColorType()))
        v = Print(v);
    // XYZ unless the device is spectral. A spectral reading's type follows the mode, so the mode
    // has to be set before the patch is measured.
    int kind = MvColorType::XYZ;
    if (mFlags & kMvSimulonSpectral) {
        if (mMode == kMvModeEmission || mMode == kMvModeAmbient)
            kind = MvColorType::Emission;
        else if (mMode == kMvModeTransmission)
            kind = MvColorType::Transmission;
        else
            kind = MvColorType::Reflectance;
    }
    v = ColorConvert(kind, v);
    // Applied while the values are still XYZ or a spectrum; after the Lab conversion below it
    // would scale L, a and b instead, which is a different colour.
    if (mFlags & kMvSimulonGamma)
        v *= kGammaFactor;
    if (mFlags & kMvSimulonManual)
        v = ColorConvert(MvColorType::Lab, v);
    return v;
}

void MvSimulon::Measure(const MvVectorData& patch)
{
    const MvVector reference(patch);
    if (mMode != kMvModeReflectanceScan) {
        mLast = Simulate(reference);
        return;
    }
    if (reference.GetDim() > 0) {
        // Computed when the patch is announced, not when the row is scanned or read.
        mQueued.Append(Simulate(reference));
        return;
    }
    // Copied and then emptied, so the next row can be collected while this one is read out. With
    // nothing queued the scan is empty and GetData answers an empty vector at once.
    mScan = mQueued;
    mQueued.RemoveAll();
    mNext = 0;
}

void MvSimulon::GetData(MvVectorData& out)
{
    if (mMode != kMvModeReflectanceScan) {
        out.Assign(mLast);
        return;
    }
    const MvArray<MvVector>& scan = mScan;
    if (mNext < scan.GetSize()) {
        out.Assign(scan[mNext]);
        ++mNext;
        return;
    }
    // Past the last reading the answer is empty, and it stays empty until another empty Measure
    // delivers a row.
    out.Assign(MvVector());
    mScan.RemoveAll();
    mNext = 0;
}

void MvSimulon::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_RAISE(ArgErr, "GetInfo without key");
    if (Is(key, "Name")) {
        AnswerLengthFirst(key, GetDisplayName(), out, outLen);
    } else if (Is(key, "SupportsMode")) {
        if (outLen < 5)
            RaiseTooSmall(key);
        if (!out || !data)
            RaiseArg(key, out ? "no mode" : "no buffer");
        Write(SupportsMode(MvString(data).ToInt()) ? "1" : "0", out);
    } else if (Is(key, "Lumimeter")) {
        if (outLen < 2)
            RaiseTooSmall(key);
        if (!out)
            RaiseArg(key, "no buffer");
        Write(mFlags & kMvSimulonLumimeter ? "1" : "0", out);
    } else if (Is(key, "SerialNumber")) {
        // The text takes 8 bytes with its terminator, so it fits the 10 demanded here.
        if (!out || outLen < 10)
            RaiseArg(key, "no room for the answer");
        Write(kSerialNumber, out);
    } else if (Is(key, "SupportsMeasurementConditions")) {
        if (!out || outLen < 2)
            RaiseArg(key, "no room for the answer");
        const bool conditions = (mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan) &&
                                (mFlags & (kMvSimulonSpectral | kMvSimulonManual));
        Write(conditions ? "1" : "0", out);
    } else if (Is(key, "SetMeasurementCondition")) {
        if (!data)
            RaiseArg(key, "no condition");
        // Stored before the echo is tried: a missing or short buffer skips the echo without an
        // error, and the condition still changes.
        mCondition = MvString(data).ToInt();
        const MvString text = MvString().SetInt(mCondition);
        if (out && Fits(text.c_str(), outLen))
            Write(text.c_str(), out);
    } else if (Is(key, "GetMeasurementCondition")) {
        AnswerLengthFirst(key, MvString().SetInt(mCondition).c_str(), out, outLen);
    } else if (Is(key, "GetMeasurementConditionNames")) {
        MvString names = kConditionNames;
        // Adds a fourth name, at index 3, which is the index DataSets answers with all three sets.
        if (mFlags & kMvSimulonSpectral)
            names += kCombinedConditionName;
        AnswerBufferFirst(key, names.c_str(), out, outLen);
    } else if (Is(key, "Instrumentation")) {
        // Skips the leading "Simulon" that every display name starts with, so the manual variant
        // with condition 1 gives "Simulon (manual); Measurement Condition: 1". A new display name
        // must keep that prefix.
        const MvString text = MvString::Format("Simulon%s; Measurement Condition: %d",
            GetDisplayName() + std::strlen(kSimulon), int(mCondition));
        AnswerBufferFirst(key, text.c_str(), out, outLen);
    } else if (Is(key, "SetInstrumentation")) {
        if (!data)
            RaiseArg(key, "no instrumentation");
    } else if (Is(key, "DataSets")) {
        // A condition outside 1 to 3 falls back to "M0".
        const char* sets = mCondition == 1 ? "M1" : mCondition == 2 ? "M2" : mCondition == 3 ? "M0\tM1\tM2" : "M0";
        if (!out)
            RaiseArg(key, "no buffer");
        if (!Fits(sets, outLen))
            MV_RAISE(BufferTooSmall, key);
        Write(sets, out);
    } else {
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}

MvMeasDevice* CreateSimulonSpectral(void* /*unused*/)
{
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // that MvCreateMeasDevice takes.
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvSimulon(kMvSimulonSpectral); },
        "Simulon (spectral)");
}

MvMeasDevice* CreateSimulonPrinter(void* /*unused*/)
{
    // Both flags together: a device colour is printed by the ink model first and the print is then
    // read as a spectrum.
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvSimulon(kMvSimulonPrinter | kMvSimulonSpectral); },
        "Simulon (printer)");
}

MvMeasDevice* CreateSimulonManual(void* /*unused*/)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvSimulon(kMvSimulonManual); }, "Simulon (manual)");
}
