/*
 * Runs measuring plug-ins inside a test process as a host program would and records what they log.
 * The constructor sets the time scale and installs the capturing debug stream and the host object
 * before it loads the folder, because plug-ins pick these up while loading. The destructor takes
 * things down in dependency order: devices, libraries, host object, log stream, time scale. In
 * between, live devices are listed with their display names, since the module manager needs both
 * name and pointer to destroy one.
 */
#include "MvPluginHarness.h"

#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPDF/MvHostModules.h"
#include "MvSimKit.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "Mvio/MvStream.h"

// The host's debug stream: one Write per log line. Plug-ins write from their own log
// (its own lock) and from SDK threads, so the lines are guarded here.
class MvPluginHarness::Capture : public MvStreamImplemented {
public:
    // Line ends are stripped so that tests see the bare text; a write of nothing but a line end is
    // kept as an empty line. A count of zero or less adds no line but is still reported back as
    // written.
    void Write(const void* data, int64_t count, int64_t* written) override
    {
        if (count > 0) {
            std::string line(static_cast<const char*>(data), size_t(count));
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            const std::lock_guard<std::mutex> hold(mLock);
            mLines.push_back(std::move(line));
        }
        if (written)
            *written = count;
    }
    // Returns a copy made under the lock, so a test can walk the lines while SDK threads go on
    // logging.
    std::vector<std::string> Lines() const
    {
        const std::lock_guard<std::mutex> hold(mLock);
        return mLines;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> hold(mLock);
        mLines.clear();
    }

private:
    mutable std::mutex mLock;
    std::vector<std::string> mLines;
};

MvPluginHarness::MvPluginHarness(const std::string& folder, const char* timeScale) :
    mCapture(new Capture()), mPreviousLog(GetDebugStream())
{
    // The text is copied because the setenv below may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, and the destructor then removes it instead of
    // setting it to an empty text.
    if (const char* scale = std::getenv(kMvTimeScaleVariable))
        mSavedScale = scale;
    setenv(kMvTimeScaleVariable, timeScale ? timeScale : kTestTimeScaleText, 1);

    // A reference of our own keeps the previous stream alive while the capture takes its place,
    // until the destructor puts it back.
    if (mPreviousLog)
        mPreviousLog->AddRef();
    SetDebugStream(mCapture);
    mHostObject = new MvPluginHost(mCapture);
    MvModuleMgr::SetPluginHost(mHostObject);
    MvRegisterHostModules();
    // An exception leaving a constructor would skip the destructor, and log stream, host object
    // and environment would stay changed for the following tests.
    try {
        MvFileSpec fileSpec;
        fileSpec.SetPath(folder.c_str());
        mManager.LoadLibraries(fileSpec, 1);
    } catch (const MvError& error) {
        ADD_FAILURE() << "loading " << folder << ": " << error.GetText().c_str();
    }
}

MvPluginHarness::~MvPluginHarness()
{
    // Newest first, each in its own try, so one failing destroy does not keep the other devices or
    // the unloading from their turn. An exception leaving a destructor would end the process.
    for (auto it = mDevices.rbegin(); it != mDevices.rend(); ++it) {
        try {
            mManager.Destroy(it->first.c_str(), it->second);
        } catch (const MvError& error) {
            ADD_FAILURE() << "destroying " << it->first << ": " << error.GetText().c_str();
        }
    }
    mDevices.clear();
    try {
        mManager.UnloadAll();
    } catch (const MvError& error) {
        ADD_FAILURE() << "unloading: " << error.GetText().c_str();
    }
    MvModuleMgr::SetPluginHost(nullptr);
    delete mHostObject;  // plug-ins read it only in InitPlugin
    SetDebugStream(mPreviousLog);
    if (mPreviousLog)
        mPreviousLog->Release();
    // A plug-in that stays loaded keeps its own reference and logs on into the capture
    // until the next host replaces it.
    mCapture->Release();
    if (mSavedScale)
        setenv(kMvTimeScaleVariable, mSavedScale->c_str(), 1);
    else
        unsetenv(kMvTimeScaleVariable);
}

std::vector<std::string> MvPluginHarness::DeviceNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < mManager.GetModuleCount(); ++i) {
        MvString name, type;
        mManager.GetModuleInfo(i, name, type);
        if (type == kMvMeasDeviceTypeName)
            names.emplace_back(name.c_str());
    }
    return names;
}

MvMeasDevice* MvPluginHarness::Create(const std::string& displayName)
{
    MvMeasDevice* device = mManager.Create(displayName.c_str());
    // Reached only when Create returned, so a creation that throws leaves no entry for the
    // destructor to destroy.
    mDevices.emplace_back(displayName, device);
    return device;
}

void MvPluginHarness::Destroy(MvMeasDevice* device)
{
    for (auto it = mDevices.begin(); it != mDevices.end(); ++it) {
        if (it->second == device) {
            // The name is copied because erase ends the entry it lives in. Erasing before the
            // manager's Destroy means that the destructor does not try the same device again if
            // that call throws.
            const std::string name = it->first;
            mDevices.erase(it);
            mManager.Destroy(name.c_str(), device);
            return;
        }
    }
    ADD_FAILURE() << "Destroy of a device the harness did not make";
}

std::string MvPluginHarness::Info(MvMeasDevice* device, const char* key, const char* data, int outLen)
{
    // There is at least one zero byte even for an outLen of 0 or less, so the result is then an
    // empty string. The device still gets the caller's outLen unchanged.
    std::vector<char> out(size_t(outLen > 0 ? outLen : 1), '\0');
    device->GetInfo(key, data, out.data(), outLen);
    return std::string(out.data());
}

std::vector<std::string> MvPluginHarness::LogLines() const { return mCapture->Lines(); }

bool MvPluginHarness::HasLogLine(const std::string& text) const { return CountLogLines(text) > 0; }

int MvPluginHarness::CountLogLines(const std::string& text) const
{
    int count = 0;
    for (const std::string& line : mCapture->Lines())
        count += line.find(text) != std::string::npos;
    return count;
}

void MvPluginHarness::ClearLog() { mCapture->Clear(); }

MvVector MvPluginHarness::Read(MvMeasDevice* device)
{
    MvVector reading;
    device->GetData(reading);
    return reading;
}

std::vector<MvVector> MvPluginHarness::ReadAll(MvMeasDevice* device, int limit)
{
    std::vector<MvVector> readings;
    // The limit stops a device that never hands out an empty vector. It is checked after the read,
    // so with limit 2 and five readings waiting, three are fetched and two returned.
    for (MvVector reading = Read(device); reading.GetDim() > 0 && int(readings.size()) < limit; reading = Read(device))
        readings.push_back(reading);
    return readings;
}

void MvPluginHarness::ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType)
{
    ASSERT_EQ(reading.GetDim(), int(sample.size()));
    EXPECT_EQ(reading.GetColorType(), colorType);
    for (int i = 0; i < reading.GetDim(); ++i)
        EXPECT_EQ(reading[i], double(sample[size_t(i)])) << "channel " << i;
}

std::vector<std::string> MvPluginHarness::CalibratedModes(const std::string& setOption, const std::string& calibrate)
{
    std::vector<std::string> modes;
    std::string current;
    const std::string prefix = "device0, MeasurementMode, ";
    // Replays the call log in order and remembers the last mode set on device0. rfind with
    // position 0 tests for a prefix only. A calibration before any mode was set is listed as an
    // empty string.
    for (const MvSimKit::Call& call : MvSimKit::Calls()) {
        if (call.function == setOption && call.args.rfind(prefix, 0) == 0)
            current = call.args.substr(prefix.size());
        if (call.function == calibrate)
            modes.push_back(current);
    }
    return modes;
}

Caught Catch(const std::function<void()>& body)
{
    try {
        body();
    } catch (const MvError& error) {
        // The texts are copied because the error object ends with this handler, and null becomes
        // an empty string. Exceptions of other types pass through to the caller.
        return Caught{error.GetCode(), error.GetMessage() ? error.GetMessage() : "",
            error.GetFile() ? error.GetFile() : ""};
    }
    return Caught{};
}
