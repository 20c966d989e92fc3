#pragma once

#include "MvDevices/MvHandrex/MvHandrex.h"
#include "MvDevices/MvI1Table.h"

// The i1iO 3 scanning table with its i1Pro 3 head ("eye-one iO 3"): the head device with
// the table's teaching workflow and chart scan. It measures only in mode 5, a whole
// chart per scan. The slots are those of MvHandrex; the table members follow the head's.
class MvTabulex : public MvHandrex {
public:
    MvTabulex();  // registers the table extensions; a failing version query throws

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    void Measure(const MvVectorData& patch) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvTabulex() override;

    bool IsConnected() override;
    bool IsOpen() override;
    void ForceClose() override;
    void RegisterDeviceEventHandler() override;
    void PrepareModes() override;
    MvString GetSupplierAndType() override;

    // Head home (when it is elsewhere), foil and hold-position off; only while open.
    void ParkDevice();
    void ProcessDeviceStates();
    void ButtonPressedEvent();
    // The row callbacks of the chart scan.
    int OnScanRow(unsigned row, bool begin);

protected:
    MvI1TableCore mTable;

private:
    friend class MvTabulexTable;
    void StartScanChart();
};

// The create function registered for "eye-one iO 3".
MvMeasDevice* CreateTabulex(void* unused);
