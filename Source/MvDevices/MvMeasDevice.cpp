#include "MvDevices/MvMeasDevice.h"

#include <cstring>
#include <exception>

#include "MvColor/ICC/MvICCMaxTrafoModule.h"
#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr int kLogError = 3;  // the "Error" log category, on from the start

// Keys the base answers with "0": nothing to calibrate, no lumimeter, no conditions.
constexpr const char* kNoKeys[] = {
    "NeedsWhiteCalibration", "NeedsBlackCalibration", "Lumimeter", "SupportsDeviceCalibrations",
    "SupportsMeasurementConditions",
};

constexpr const char* kVersion = "44447";

// A device module that is also the version 5 profile transform module.
MvICCMaxTrafoModule* AsICCMaxTrafoModule(MvMeasDevice* object)
{
    return dynamic_cast<MvICCMaxTrafoModule*>(object);
}

struct ICCMaxTrafoModuleCastInstaller {
    ICCMaxTrafoModuleCastInstaller() { SetICCMaxTrafoModuleCast(&AsICCMaxTrafoModule); }
    ~ICCMaxTrafoModuleCastInstaller() { SetICCMaxTrafoModuleCast(nullptr); }
} gICCMaxTrafoModuleCastInstaller;

}  // namespace

MvMeasDevice::~MvMeasDevice() = default;

void MvMeasDevice::Release()
{
    try {
        Close();
    } catch (const MvError&) {
        // logged when it was raised; the device ends all the same
    } catch (const std::exception& error) {
        DebugPrintf(kLogError, "Close failed while releasing a device: %s\n", error.what());
    } catch (...) {
        DebugPrintf(kLogError, "Close failed while releasing a device\n");
    }
    delete this;
}

void MvMeasDevice::ReservedOperation() { MV_RAISE(UndefProc, "ReservedOperation"); }

int MvMeasDevice::ReservedQuery() { return 0; }

void MvMeasDevice::SetMode(int mode) { MV_RAISE(UndefProc, MvString::Format("SetMode %d", mode).c_str()); }

void MvMeasDevice::BlackCalibration() {}

void MvMeasDevice::WhiteCalibration() {}

void MvMeasDevice::AnswerInfo(const char* text, char* out, int outLen)
{
    const size_t length = std::strlen(text);
    if (!out || outLen < 1 || size_t(outLen) <= length)
        MV_RAISE(ArgErr, MvString::Format("GetInfo: no room for \"%s\"", text).c_str());
    std::memcpy(out, text, length + 1);
}

void MvMeasDevice::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    (void)data;
    if (!key)
        MV_RAISE(ArgErr, "GetInfo without key");
    if (std::strcmp(key, "LastError") == 0) {
        if (!out || outLen < 1) {
            // The refusal would become the last error itself; the caller's stays readable.
            const MvError asked = MvError::GetLastError();
            MvError refusal(MvErr::ArgErr, "LastError: no room for the answer", MV_SOURCE_FILE, __LINE__, 0);
            asked.SetLastError();
            throw refusal;
        }
        // Read and cleared in one step: an error stored meanwhile by another thread stays.
        const MvString text = MvError::TakeLastError().GetText();
        const int length = text.GetLength() < outLen - 1 ? text.GetLength() : outLen - 1;
        std::memcpy(out, text.c_str(), size_t(length));
        out[length] = '\0';
        return;
    }
    for (const char* zeroKey : kNoKeys) {
        if (std::strcmp(key, zeroKey) == 0) {
            AnswerInfo("0", out, outLen);
            return;
        }
    }
    if (std::strcmp(key, "Version") == 0) {
        AnswerInfo(kVersion, out, outLen);
        return;
    }
    if (out) {
        if (outLen < 1)
            MV_RAISE(ArgErr, MvString::Format("GetInfo %s: no room for the answer", key).c_str());
        out[0] = '\0';
    }
}
