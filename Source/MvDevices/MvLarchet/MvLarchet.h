#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvString.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvFd9Sdk.h"

// ---- texts of the FD-9 SDK ----

// The SDK's text of a result code; empty for codes it has none for.
MvString GetFd9ErrorText(int32_t code);
// The name of an event or status code; its decimal text for unknown codes.
MvString GetFd9EventName(int32_t code);
// The readable text of an event or status code; empty for unknown codes.
MvString GetFd9StateText(int32_t code);
// The findings of a reliability word of patch recognition, one per set bit in bit order,
// joined by line feeds. Bits 0 to 12 are warnings, bits 13 upward errors.
MvString GetRecognitionWarningText(uint32_t reliability);
constexpr uint32_t kMvFd9RecognitionErrorBits = ~uint32_t(0) << 13;
// Logs an SDK result with its text and the step's label in the device category; code 0
// with an empty label logs nothing. The plug-in's own codes: -1 a failed step, -2 a
// warning (no table text). Never throws.
void LogSdkError(int32_t code, const MvString& label);

// The SDK's event handler; it drives a chart measurement. The SDK may call it on its own
// thread: it works under the lock of the process-wide measuring state. Throws nothing.
extern "C" void DeviceEventHandler_1_1(int32_t event, uint32_t jobId, uint32_t page, uint32_t count);

// What tells the two deliverables of this device apart.
struct MvLarchetProduct {
    const char* displayName;
    bool showsMyiroName;  // the product name "KONICA MINOLTA FD-9" is shown as "MYIRO-9"
};
inline constexpr MvLarchetProduct kMvLarchetFd9{"Konica Minolta FD-9", false};
inline constexpr MvLarchetProduct kMvLarchetMyiro9{"MYIRO-9", true};

// The FD-9 and MYIRO-9 sheet-fed chart readers. A chart is announced patch by patch and
// started with an empty Measure; the instrument then measures under its own control,
// reported through the SDK's events, and the host follows it through "DeviceState" and
// "LastPatch". The measuring state is one record per loaded plug-in, shared by every
// device object and the event handler.
class MvLarchet : public MvMeasDevice {
public:
    explicit MvLarchet(const MvLarchetProduct& product);

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvLarchet() override;

    // Empties the spot vector, the result matrix, the measure points, the chart
    // definition and the reference data; the data sets stay.
    static void ClearData();
    // The seven lines of the device information, each followed by separator.
    MvString GetInstrumentationText(const char* separator) const;

    // Measurement condition by its index (0 M0, 1 M1, 2 M2, 3 unnamed); only on an open
    // device. GetMeasCondition answers the index as text, empty when closed.
    void SetMeasCondition(uint32_t index);
    MvString GetMeasCondition();

    // Steps of the event handler.
    static int32_t ProcessCaptureResult(uint32_t jobId, int32_t* kind, FD9_CaptureData* data);
    static int32_t ProcessPatchRecognition(uint32_t* reliability, uint8_t* work, FD9_ChartDefinition* result);
    static int32_t ProcessMeasurement(int32_t patches);

private:
    void PrepareMeasurement();
    // "ChartSetup" with a record: its keys set the chart settings, the others stay.
    void ApplyChartSetup(const char* data);

    MvLarchetProduct mProduct;
    std::vector<FD9_DeviceEntry> mDeviceList;  // what FD9_GetDeviceList fills: one entry
    const FD9_DeviceEntry* mSelectedDevice = nullptr;
    uint32_t mDeviceCount = 0;
    bool mOpen = false;
    bool mFreeform = true;  // the instrument finds the patches; else a chart definition is built
    int32_t mScanIndex = 0;  // announced patches; at read-out the next patch to deliver
    int32_t mMode = kMvModeReflectance;
};
