#include "QuorvexScanletDevices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFileSpec.h"

QvScanletDevices::QvScanletDevices(QvContext& c)
{
    MvFileSpec folder;
    folder.SetPath(GetProgramFileSpec().GetFolder() + "plugins");
    try {
        mModules.LoadLibraries(folder, 1);
    } catch (const MvError& e) {
        c.Log("# plug-ins: " + QvErrorText(e));
    }
    for (int i = 0; i < mModules.GetModuleCount(); ++i) {
        MvString name;
        MvString type;
        mModules.GetModuleInfo(i, name, type);
        if (type == kMvMeasDeviceTypeName)
            mDevices.push_back(name.c_str());
    }
    c.Log("# plug-ins: " + std::to_string(mDevices.size()) + " devices");
}

QvScanletDevices::~QvScanletDevices()
{
    DropDevice();
    try {
        mModules.UnloadAll();
    } catch (const MvError&) {
    }
}

int64_t QvScanletDevices::Index(const std::string& name) const
{
    const auto it = std::find(mDevices.begin(), mDevices.end(), name);
    return it == mDevices.end() ? -1 : static_cast<int64_t>(it - mDevices.begin());
}

void QvScanletDevices::Status(QvContext& c, int64_t code, const std::string& text)
{
    c.Send({QvId::DeviceStatus, mMain, QvSigned(code), 0, text});
}

void QvScanletDevices::DropDevice()
{
    if (!mDevice)
        return;
    try {
        mModules.Destroy(mDeviceName.c_str(), mDevice);
    } catch (const MvError&) {
    }
    mDevice = nullptr;
    mOpen = false;
}

void QvScanletDevices::Select(int index, QvContext& c)
{
    if (index >= static_cast<int>(mDevices.size()))
        return;
    DropDevice();
    try {
        mDevice = mModules.Create(mDevices[index].c_str());
        mDeviceName = mDevices[index];
    } catch (const MvError& e) {
        Status(c, kQvBoxError, QvErrorText(e));
        return;
    }
    c.Send({QvId::SelectDevice, mMain, QvSigned(index), 0, mDeviceName});
    // The instrument named for its option wizard: its name and the reflectance mode.
    c.Send({QvId::Instrument, mMain, 0, 0, mDeviceName + ";" + std::to_string(kMvModeReflectance)});
    Status(c, kQvStatusFound);
}

bool QvScanletDevices::Asks(const char* key)
{
    char answer[64] = {};
    mDevice->GetInfo(key, nullptr, answer, sizeof answer);
    return std::strcmp(answer, "1") == 0;
}

void QvScanletDevices::Connect(QvContext& c)
{
    if (!mDevice) {
        Status(c, kQvBoxWarning, "No instrument chosen");
        return;
    }
    try {
        mDevice->Open();
        // Patch by patch where the device can; row scans otherwise.
        mScan = false;
        try {
            mDevice->SetMode(kMvModeReflectance);
        } catch (const MvError&) {
            mDevice->SetMode(kMvModeReflectanceScan);
            mScan = true;
        }
        if (Asks("NeedsBlackCalibration"))
            mDevice->BlackCalibration();
        if (Asks("NeedsWhiteCalibration"))
            mDevice->WhiteCalibration();
        mOpen = true;
    } catch (const MvError& e) {
        Status(c, kQvBoxError, QvErrorText(e));
        return;
    }
    Status(c, kQvStatusConnected);
    Status(c, kQvStatusCalibrated);
    char serial[64] = {};
    try {
        mDevice->GetInfo("SerialNumber", nullptr, serial, sizeof serial);
    } catch (const MvError&) {
        serial[0] = 0;
    }
    c.Send({QvId::SerialNumber, mMain, 0, 0, serial});
    SendConditions(c);
}

// The connected instrument's measurement conditions, tab-separated as the device
// names them; none when it has none or cannot say.
std::vector<std::string> QvScanletDevices::ConditionNames()
{
    std::vector<std::string> names;
    char text[1024] = {};
    try {
        if (!Asks("SupportsMeasurementConditions"))
            return names;
        mDevice->GetInfo("GetMeasurementConditionNames", nullptr, text, sizeof text);
    } catch (const MvError&) {
        return names;
    }
    std::istringstream in(text);
    for (std::string name; std::getline(in, name, '\t');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// The condition choice: emptied, one item per condition of the instrument, then its
// current condition selected (-1, none, when it has no conditions).
void QvScanletDevices::SendConditions(QvContext& c)
{
    const std::vector<std::string> names = ConditionNames();
    c.Send({QvId::ConditionItem, mMain, QvSigned(-1), 0, {}});
    for (size_t i = 0; i < names.size(); ++i)
        c.Send({QvId::ConditionItem, mMain, i, 0, names[i]});
    int current = -1;
    if (!names.empty()) {
        char answer[64] = {};
        try {
            mDevice->GetInfo("GetMeasurementCondition", nullptr, answer, sizeof answer);
            current = std::atoi(answer);
        } catch (const MvError&) {
            current = 0;
        }
        if (current < 0 || current >= static_cast<int>(names.size()))
            current = 0;
    }
    c.Send({QvId::Condition, mMain, QvSigned(current), 0, current < 0 ? std::string() : names[current]});
}

// The user's condition, set on the connected instrument.
void QvScanletDevices::ChooseCondition(int index, QvContext& c)
{
    if (!mDevice || !mOpen || index < 0)
        return;
    const std::string data = std::to_string(index);
    char answer[64] = {};
    try {
        mDevice->GetInfo("SetMeasurementCondition", data.c_str(), answer, sizeof answer);
    } catch (const MvError& e) {
        Status(c, kQvBoxError, QvErrorText(e));
    }
}

void QvScanletDevices::Disconnect(QvContext& c)
{
    if (mDevice && mOpen) {
        try {
            mDevice->Close();
        } catch (const MvError& e) {
            c.Log("# close: " + QvErrorText(e));
        }
    }
    mOpen = false;
    Status(c, kQvStatusClosed);
}

void QvScanletDevices::Measure(
    int patch, const MvMatrix& values, int64_t layout, std::vector<std::pair<int, MvVector>>& readings)
{
    const int n = values.GetCols();
    if (!mScan) {
        MvVector reading;
        mDevice->Measure(values.GetColumn(patch));
        mDevice->GetData(reading);
        readings.emplace_back(patch, reading);
        return;
    }
    // The row that holds the patch: each patch's values, the scan, the readings.
    const int rowLength = std::max<int>(1, static_cast<int>(std::abs(layout)));
    const int first = patch / rowLength * rowLength;
    const int last = std::min(n, first + rowLength);
    for (int i = first; i < last; ++i)
        mDevice->Measure(values.GetColumn(i));
    mDevice->Measure(MvVector());
    MvVector reading;
    for (int i = first; i < last; ++i) {
        mDevice->GetData(reading);
        readings.emplace_back(i, reading);
    }
    mDevice->GetData(reading); // the empty end, which clears the scan
}

bool QvScanletDevices::BeginEmission(QvContext& c)
{
    if (!mDevice || !mOpen) {
        Status(c, kQvBoxWarning, "No instrument connected");
        return false;
    }
    try {
        mDevice->SetMode(kMvModeEmission);
    } catch (const MvError& e) {
        Status(c, kQvBoxError, QvErrorText(e));
        return false;
    }
    return true;
}

MvVector QvScanletDevices::ReadEmission(const MvVector& rgb)
{
    MvVector reading;
    mDevice->Measure(rgb);
    mDevice->GetData(reading);
    return reading;
}

void QvScanletDevices::EndEmission(QvContext& c)
{
    if (!mDevice || !mOpen)
        return;
    try {
        mDevice->SetMode(mScan ? kMvModeReflectanceScan : kMvModeReflectance);
    } catch (const MvError& e) {
        c.Log("# mode: " + QvErrorText(e));
    }
}
