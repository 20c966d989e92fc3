#pragma once

// The scanning-table logic the two i1iO table devices (MvTabulor on MvHandrel, MvTabulex
// on MvHandrex) share: the teaching state machine, the corner store and chart geometry,
// the recognition set-up, the row callbacks of the chart scan, parking and the table's
// keyed queries. Each device holds one MvI1TableCore (its table members, in their order)
// and hands the core an MvI1TableSdk for the call: its head SDK, its options and the few
// decisions in which the two generations differ.

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"

class MvError;
class MvI1InfoRequest;

// A head position on the table in mm, as the table SDK reports it.
struct MvI1TablePosition {
    float x = 0.0f;
    float y = 0.0f;
};

enum class MvI1TableKind { Tabulor, Tabulex };

// Teaching states (the "DeviceState" numbers).
constexpr uint32_t kMvI1TableCancelled = 0;
constexpr uint32_t kMvI1TableFoilOn = 1;
constexpr uint32_t kMvI1TableLoadPosition = 2;
constexpr uint32_t kMvI1TableCorner0 = 3;
constexpr uint32_t kMvI1TableCorner3 = 6;
constexpr uint32_t kMvI1TableFourthCornerDone = 7;
constexpr uint32_t kMvI1TableRecognition = 8;
constexpr uint32_t kMvI1TablePark = 10;
constexpr uint32_t kMvI1TableTaught = 11;
constexpr uint32_t kMvI1TableClosed = 12;

// Answers of the row callbacks to the table SDK.
constexpr int kMvI1TableRowGoOn = 0;
constexpr int kMvI1TableRowStop = 2110;
constexpr int kMvI1TableRowRepeat = 2111;

// What the table logic needs of its device, for the length of one call.
class MvI1TableSdk {
public:
    virtual MvI1TableKind Kind() const = 0;
    virtual const char* SourceFile() const = 0;
    virtual bool IsOpen() = 0;
    // A head SDK option on the device handle; checked: a failure raises through the
    // head's SDK result check, else it is ignored (an empty value).
    virtual MvString GetOption(const char* key, bool checked) = 0;
    virtual void SetOption(const char* key, const char* value, bool checked) = 0;
    virtual MvI1TablePosition GetPosition(bool checked) = 0;
    virtual void SetPosition(MvI1TablePosition position, bool checked) = 0;
    virtual void MoveHome() = 0;  // result ignored
    // Warnings for patches below the head's limits (keys appended with ";"), and the
    // recognition method for the width.
    virtual void SetPatchLimits(float width, float height, MvString& warnings) = 0;
    // The head forgets the last scan: its patch matrix and scan results.
    virtual void ClearScan() = 0;
    virtual MvArray<MvMatrix>& ScanResults() = 0;
    virtual int AvailableSamples() = 0;
    // Spectrum of sample into 36 floats; the read is checked.
    virtual void ReadSpectrum(int sample, float* values) = 0;
    // "SupportsMode" answers "0" for every mode when this is false.
    virtual bool KnownModel() = 0;
    // The head's button, as the SDK's event or "TriggerButton" presses it.
    virtual void PressButton() = 0;
    virtual void Park() = 0;

protected:
    ~MvI1TableSdk() = default;
};

class MvI1TableCore {
public:
    uint32_t mState = kMvI1TableFoilOn;  // teaching step, 0 to 12
    float mGapSize = 1.0f;               // mm between neighbouring patches, never negative
    float mPatchWidth = 0.0f;            // mm, estimated from the corners
    float mPatchHeight = 0.0f;
    int mColumns = 0;                    // patches per row
    int mRows = 0;
    MvArray<MvI1TablePosition> mCorners;      // taught corners 0 to 3
    MvArray<MvI1TablePosition> mLastCorners;  // the corners at the end of the last teaching
    bool mSpeedFlag = false;                  // every row at scan speed 0
    bool mUseFourthCorner = false;            // corner 3 taught, not computed

    MvI1TableCore();

    bool CornersValid() const;
    void ProcessDeviceStates(MvI1TableSdk& sdk);
    void ButtonPressedEvent(MvI1TableSdk& sdk);
    void SetCorner(MvI1TableSdk& sdk, int index);
    // Estimates the geometry and sets the recognition method; false (nothing changed)
    // without valid corners. Warnings go into record as error 74; without warnings the
    // record is left empty (code 0).
    bool PreparePatchRecognition(MvI1TableSdk& sdk, MvError* record);
    void ParkDevice(MvI1TableSdk& sdk);

    // Scan speed in mm/s for a row's retry: the larger suggested speed, then two lower
    // steps towards the smaller one, then 0; always 0 with the speed flag.
    static int ScanSpeedForRetry(int a, int b, int retry, bool speedFlag);
    // Steps of the chart scan shared by both tables, before the SDK's scan call: the gap
    // size and the patches per line for position recognition, the retry counter reset.
    void PrepareScan(MvI1TableSdk& sdk);
    // The row callbacks, called by the device's SDK callbacks; an error raised inside is
    // kept (TakeCallbackError) and stops the scan.
    int RowBegin(MvI1TableSdk& sdk, unsigned row) noexcept;
    int RowEnd(MvI1TableSdk& sdk, unsigned row) noexcept;
    // Raises the error a row callback of the last scan kept, once.
    static void RaiseCallbackError();
    void StoreRowResults(MvI1TableSdk& sdk, unsigned row, const MvArray<MvMatrix>& rowResults) const;

    // Appends key to the ";"-separated warnings and logs text when tooSmall.
    static void WarnIf(bool tooSmall, const char* text, const char* key, MvString& warnings);

    // The table's keyed queries; false for a key the table does not answer.
    bool GetInfo(MvI1TableSdk& sdk, MvI1InfoRequest& request, char* out);

private:
    void SetScanParams(MvI1TableSdk& sdk);
    int RowEndChecked(MvI1TableSdk& sdk, unsigned row);
    MvString Option(MvI1TableSdk& sdk, const char* name) const;
};
