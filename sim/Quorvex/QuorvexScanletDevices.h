#pragma once

// The measuring program's instruments in the default mode: the devices of the plug-ins
// beside the program, the chosen one connected, its measurement conditions, its readings.
#include <cstdint>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvTools/MvModuleMgr.h"
#include "QuorvexCore.h"

class MvMeasDevice;
class MvMatrix;
class MvVector;

inline std::string QvErrorText(const MvError& e)
{
    return e.GetMessage() ? e.GetMessage() : "device error";
}

// Device status codes of message 4602.
constexpr int64_t kQvStatusConnected = 34;
constexpr int64_t kQvStatusCalibrated = 204;
constexpr int64_t kQvStatusClosed = 403;
constexpr int64_t kQvStatusFound = 409;
constexpr int64_t kQvBoxError = -1002;
constexpr int64_t kQvBoxWarning = -1001;

class QvScanletDevices {
public:
    // Loads the plug-ins of the folder "plugins" beside the program.
    explicit QvScanletDevices(QvContext& c);
    ~QvScanletDevices();
    QvScanletDevices(const QvScanletDevices&) = delete;
    QvScanletDevices& operator=(const QvScanletDevices&) = delete;

    // The main window the status and choices go to.
    void SetMain(uint64_t main) { mMain = main; }
    const std::vector<std::string>& Names() const { return mDevices; }
    int64_t Index(const std::string& name) const;
    // The display name of the chosen device; empty when none is chosen.
    const std::string& Name() const { return mDeviceName; }
    bool Connected() const { return mDevice && mOpen; }

    void Select(int index, QvContext& c);
    void Connect(QvContext& c);
    void Disconnect(QvContext& c);
    void ChooseCondition(int index, QvContext& c);
    void Status(QvContext& c, int64_t code, const std::string& text = {});

    // The readings of the patch (values: the chart's device values, a column per patch;
    // layout: the chart's layout value), in the order the device takes them; MvError
    // when the device fails.
    void Measure(int patch, const MvMatrix& values, int64_t layout, std::vector<std::pair<int, MvVector>>& readings);

    // Monitor measuring: the instrument in emission mode, one reading, back to its mode.
    bool BeginEmission(QvContext& c);
    MvVector ReadEmission(const MvVector& rgb);
    void EndEmission(QvContext& c);

private:
    void DropDevice();
    bool Asks(const char* key);
    std::vector<std::string> ConditionNames();
    void SendConditions(QvContext& c);

    MvModuleMgr mModules;
    std::vector<std::string> mDevices;
    MvMeasDevice* mDevice = nullptr;
    std::string mDeviceName;
    bool mOpen = false;
    bool mScan = false;
    uint64_t mMain = 0;
};
