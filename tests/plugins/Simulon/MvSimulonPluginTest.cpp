// The Simulon deliverable as a host sees it: loaded from the plug-in folder by the module
// manager, its devices made by name, driven through the device interface and ended by
// the plug-in's destroy function. The expected readings come from this process's own
// copy of the simulated instrument.
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvLibrary.h"
#include "MvTestSupport.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvFileSpec.h"

namespace {

// Loads the Simulon plug-in through the module manager and compares its devices with an MvSimulon
// built directly in the test process. The fixture gives the manager a host, loads the plug-in
// folder and unloads it after each test, so the tests hand their devices back by name before they
// end. They cover the order of registration, spot readings with the calibrations a device asks
// for, the scan protocol, and errors thrown across the library boundary. In a scan an empty patch
// ends the row, and an empty reading ends the output.
std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

// The buffer starts as "unset", so a call that writes nothing shows up in the comparison. Errors
// from GetInfo pass through to the caller.
std::string Info(MvMeasDevice* device, const char* key, const char* data = nullptr)
{
    char out[128] = "unset";
    device->GetInfo(key, data, out, int(sizeof out));
    return out;
}

// Type and dimension are asserted first, so the loop does not index past the expected vector. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSame(const MvVector& actual, const MvVector& expected)
{
    ASSERT_EQ(actual.GetColorType(), expected.GetColorType());
    ASSERT_EQ(actual.GetDim(), expected.GetDim());
    for (int i = 0; i < actual.GetDim(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "channel " << i;
}

class MvSimulonPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is set first, so it is in place while the libraries load.
        MvModuleMgr::SetPluginHost(&mHost);
        MvFileSpec folder;
        folder.SetPath(MV_TEST_PLUGIN_DIR);
        mManager.LoadLibraries(folder, 1);
    }
    void TearDown() override
    {
        // The libraries go before the host pointer is cleared, so the host is still there during
        // unloading. The pointer is static and must not outlive mHost.
        mManager.UnloadAll();
        MvModuleMgr::SetPluginHost(nullptr);
    }

    MvDebugCategoriesScope mCategories;  // loading switches the plug-in category on
    MvPluginHost mHost;
    MvModuleMgr mManager;
};

// Names in the expected order of registration, each with the flags that build the same device
// directly. The printer combines two flags.
const struct {
    const char* name;
    int flags;
} kDevices[] = {
    {"Simulon (spectral)", kMvSimulonSpectral},
    {"Simulon (printer)", kMvSimulonPrinter | kMvSimulonSpectral},
    {"Simulon (manual)", kMvSimulonManual},
};

}  // namespace

TEST_F(MvSimulonPluginTest, RegistersThreeDevicesInOrder)
{
    ASSERT_NE(mManager.FindLibrary("MvSimulon"), nullptr);
    ASSERT_EQ(mManager.CountModules(kMvMeasDeviceTypeName), 3);
    int found = 0;
    // Modules of another type or with another name prefix are passed over, so the remaining ones
    // can be compared by position.
    for (int i = 0; i < mManager.GetModuleCount(); ++i) {
        MvString name, type;
        mManager.GetModuleInfo(i, name, type);
        if (S(type) != kMvMeasDeviceTypeName || S(name).rfind("Simulon", 0) != 0)
            continue;
        // Keeps the index inside kDevices, which has three entries.
        ASSERT_LT(found, 3);
        EXPECT_EQ(S(name), kDevices[found].name);
        ++found;
    }
    EXPECT_EQ(found, 3);
}

TEST_F(MvSimulonPluginTest, SpotMeasurementEndToEnd)
{
    const std::vector<MvVector> patches = {
        MvVector(4, MvColorType::CMYK, 0.0, 0.0, 0.0, 0.0),
        MvVector(4, MvColorType::CMYK, 100.0, 0.0, 0.0, 0.0),
        MvVector(4, MvColorType::CMYK, 30.0, 60.0, 10.0, 20.0),
        MvVector(3, MvColorType::Lab, 70.0, -20.0, 35.0),
        MvVector(3, MvColorType::RGB, 250.0, 128.0, 10.0),
    };
    for (const auto& d : kDevices) {
        SCOPED_TRACE(d.name);
        MvMeasDevice* device = mManager.Create(d.name);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(Info(device, "Name"), d.name);
        device->Open();
        device->SetMode(kMvModeReflectance);
        // Calibrations run only if the device asks for them, and the black one is queried after
        // the white one is done.
        if (Info(device, "NeedsWhiteCalibration") == "1")
            device->WhiteCalibration();
        if (Info(device, "NeedsBlackCalibration") == "1")
            device->BlackCalibration();

        MvSimulon reference(d.flags);
        // Device and reference get the same patches in the same order, in CMYK, Lab and RGB.
        for (const MvVector& patch : patches) {
            device->Measure(patch);
            MvVector reading;
            device->GetData(reading);
            ExpectSame(reading, reference.Simulate(patch));
        }
        device->Close();
        mManager.Destroy(d.name, device);
    }
}

TEST_F(MvSimulonPluginTest, ScanFollowsTheProtocol)
{
    MvMeasDevice* device = mManager.Create("Simulon (printer)");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(Info(device, "SupportsMode", "5"), "1");
    device->SetMode(kMvModeReflectanceScan);

    std::vector<MvVector> row;
    // Eleven different patches, so a swapped or missing reading shows. For i = 3 the patch is 30,
    // 70, 15, 0.
    for (int i = 0; i <= 10; ++i)
        row.push_back(MvVector(4, MvColorType::CMYK, 10.0 * i, 100.0 - 10.0 * i, 5.0 * i, 0.0));
    for (const MvVector& patch : row)
        device->Measure(patch);
    device->Measure(MvVector());

    MvSimulon reference(kMvSimulonPrinter | kMvSimulonSpectral);
    std::vector<MvVector> readings;
    // The limit ends the loop if no empty reading comes. Eleven readings need twelve calls.
    for (int guard = 0; guard < 100; ++guard) {
        MvVector reading;
        device->GetData(reading);
        if (reading.GetDim() == 0)
            break;
        readings.push_back(reading);
    }
    ASSERT_EQ(readings.size(), row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSame(readings[i], reference.Simulate(row[i]));
    }
    mManager.Destroy("Simulon (printer)", device);
}

TEST_F(MvSimulonPluginTest, RefusalsCrossTheBoundaryAsMvError)
{
    MvMeasDevice* device = mManager.Create("Simulon (manual)");
    ASSERT_NE(device, nullptr);
    char out[8];
    // The array has eight bytes but the call states four, so the stated length decides.
    EXPECT_MV_ERROR(device->GetInfo("SupportsMode", "3", out, 4), MvErr::BufferTooSmall);
    EXPECT_MV_ERROR(device->GetInfo("SerialNumber", nullptr, out, 8), MvErr::ArgErr);
    EXPECT_MV_ERROR(device->Measure(MvVector(3, MV_FOURCC('Q', 'Q', 'Q', 'Q'), 1.0, 2.0, 3.0)), MvErr::WrongDataType);
    mManager.Destroy("Simulon (manual)", device);
    // An unknown name raises an error and does not return null.
    EXPECT_MV_ERROR(mManager.Create("Simulon (nothing)"), MvErr::CreateObjectErr);
}
