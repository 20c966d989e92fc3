#pragma once

#include "MvDevices/MvHandrel/MvHandrel.h"
#include "MvDevices/MvI1Table.h"

// The i1iO 2 scanning table with its i1Pro 2 head ("eye-one iO"): the head device with
// the table's teaching workflow and chart scan. It measures only in mode 5, a whole
// chart per scan. The slots are those of MvHandrel; the table members follow the head's.
class MvTabulor : public MvHandrel {
public:
    MvTabulor();  // registers the table extensions; a failing version query throws

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvTabulor() override;

    bool IsConnected() override;
    bool IsOpen() override;
    void ForceClose() override;
    void RegisterDeviceEventHandler() override;
    void UnregisterDeviceEventHandler() override;
    void PrepareModes() override;
    MvString GetSupplierAndType() override;
    void UpdateDeviceOptions(bool allKeys, bool resetKeyList) override;

    // Head home (when it is elsewhere) and hold-position off; only while open.
    void ParkDevice();
    void ProcessDeviceStates();
    void ButtonPressedEvent();
    // The row callbacks of the chart scan.
    int OnScanRow(unsigned row, bool begin);

protected:
    MvI1TableCore mTable;

private:
    friend class MvTabulorTable;
    void StartScanChart();
};

// The create function registered for "eye-one iO".
MvMeasDevice* CreateTabulor(void* unused);
