#pragma once

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"

// Model types, detected from the name the instrument reports.
namespace MvStripolaModel {
constexpr int32_t None = 0;
constexpr int32_t LFPqb = 1;             // name contains "Sqb"
constexpr int32_t QbSpectralUnit = 2;    // name contains "qb spectral unit"
constexpr int32_t LFP_RT = 3;            // "Spectro LFP*RT", "Spectro LFP*RT S1"
constexpr int32_t LFP_RT_S2 = 4;
constexpr int32_t LFP_RT_S2_S3 = 5;
constexpr int32_t LFP_R_S2_Basic = 6;
constexpr int32_t LFP_R_S2_S3_tex = 7;
constexpr int32_t Swing_RT = 8;          // "Spectro Swing*RT", "Spectro Swing*RT S1"
constexpr int32_t Swing_RT_S2 = 9;
constexpr int32_t Swing_R_S2 = 10;
constexpr int32_t Swing_T_S2 = 11;
constexpr int32_t Spectropad = 12;       // "Spectropad*R", DOC mode off
constexpr int32_t SpectropadDoc = 13;    // "Spectropad*R", DOC mode on
}  // namespace MvStripolaModel

// Bits of the device flags.
constexpr uint32_t kStripolaCalibrated = 1u << 0;
constexpr uint32_t kStripolaPrepared = 1u << 1;        // the measurement is prepared
constexpr uint32_t kStripolaRunning = 1u << 2;         // a scan is running
constexpr uint32_t kStripolaAutoPositioning = 1u << 3; // auto positioning before a scan
constexpr uint32_t kStripolaMarkerPositioning = 1u << 4;

// Device states, as "GetDeviceState" answers them.
namespace MvStripolaState {
constexpr int32_t Idle = 0;
constexpr int32_t Closed = 1;
constexpr int32_t InitModels = 2;
constexpr int32_t Calibrating = 3;
constexpr int32_t StartWhileBusy = 4;
constexpr int32_t Prepared = 5;
constexpr int32_t ScanningLFP = 6;
constexpr int32_t Cancelled = 7;
constexpr int32_t AutoPositioning = 8;
constexpr int32_t MovingHead = 9;
constexpr int32_t GoingHome = 10;
constexpr int32_t MovingToStart = 11;
constexpr int32_t HeadGoingUp = 12;
constexpr int32_t HeadGoingDown = 13;
constexpr int32_t SendingColors = 14;
constexpr int32_t Error = 15;
}  // namespace MvStripolaState

// A head position in motor steps.
struct MvStripolaPosition {
    int32_t x = 0;
    int32_t y = 0;
};

// The chart as the host described it ("SetChartOpts"). Lengths in millimetres, corners
// and the auto-positioning area in motor steps.
class MvStripolaChartLayout {
public:
    // Pages of rows x patches per row; -1 while either is not positive. Stored.
    int32_t ComputePageCount();
    // Patches on a page (0-based): full pages hold rows x patches per row, the last page
    // what remains, pages beyond the chart none.
    int32_t GetPatchesOnPage(int32_t page) const;
    // The target size from patch sizes and gaps, or from the corner text when it has a
    // non-zero coordinate and the steps per millimetre are known.
    void ComputeTargetSize(double stepsPerMmX, double stepsPerMmY);

    int32_t mPages = -1;
    int32_t mPatches = -1;
    int32_t mPatchesPerRow = -1;
    int32_t mRows = -1;
    double mTargetWidth = 0;
    double mTargetHeight = 0;
    double mGapX = 0;
    double mGapY = 0;
    double mPatchWidth = 0;
    double mPatchHeight = 0;
    double mAutoPositioningX = -1.0;  // the area of the last successful auto positioning
    double mAutoPositioningY = -1.0;
    MvString mCorners;                // four lines "%d\t%d"
    bool mMarkerPositioning = false;  // copy of kStripolaMarkerPositioning
};

// The scan matrix: one column per patch, reference values before a scan and spectra
// after it. Putting column k makes it the last one (as resizing to k + 1 columns would),
// with room kept beyond it so that filling a row of n patches copies O(n) values.
class MvStripolaScanMatrix {
public:
    void Clear();
    int32_t Columns() const { return mColumns; }
    int32_t ColorType() const { return mValues.GetColorType(); }
    // Column k := dim values; rows become dim (overlapping values kept).
    void Put(int32_t k, const double* values, int32_t dim, int32_t colorType);
    MvVector Column(int32_t k) const;  // MvErr::IndexError outside 0..Columns()-1

private:
    MvMatrix mValues;  // rows x capacity
    int32_t mColumns = 0;
};

// The Barbieri Spectro LFP, LFP qb and Spectropad behind the Speclib SDK. One class
// serves every model; the model type comes from the instrument's name at Open, and the
// three registered classes only check it. The SDK serves one instrument per process, so
// its record and the measuring state shared with the SDK's handlers are process-wide.
//
// Scan protocol (mode 5): Measure with each patch's reference values, then the empty
// Measure, which prepares the measurement when needed (move to start, reflection mode,
// job file, auto positioning, calibration) and scans one page (LFP) or one row
// (Spectropad); then GetData per patch.
class MvStripola : public MvMeasDevice {
public:
    MvStripola();

    void Open() override;
    void Close() override;
    // Only mode 5; any other is MvErr::IllegalMeasureMode and keeps the mode.
    void SetMode(int mode) override;
    int GetMode() override;
    // MvErr::MeasDeviceNotFound when not connected; nothing while an SDK conversation runs. A failure
    // that is not an MvError becomes MvErr::NoMeasurementData.
    void Measure(const MvVectorData& patch) override;
    // The next measured column, or the empty vector (after the chart's last patch it
    // also rewinds to the first column).
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvStripola() override;

    virtual bool IsSimulated();
    // False when the detected model is not the one the class was registered for.
    virtual bool CheckModel();
    virtual MvString GetInstrumentName();
    virtual MvStripolaPosition GetHeadPosition();
    virtual int32_t ScanRemissionSpectropad();
    virtual int32_t ScanRemissionLFP();  // the result of its final HeadUp
    // 1 or the SDK's result; 0 when not connected. Only table devices move.
    virtual int32_t HeadUp();
    virtual int32_t HeadDown();
    virtual int32_t MoveHead(int32_t x, int32_t y, bool relative);

    // Model families.
    bool IsLFP() const;
    bool IsLFPqb() const;
    bool IsQb() const;
    bool IsTableDevice() const;  // LFP or LFP qb: a moving head
    bool IsSpectropad() const;
    bool IsSwing() const;

protected:
    MvString mDisplayName = "barbieri Spectro LFP/Spectropad";

private:
    class StateRestorer;

    // Opening.
    void InitModels();
    int32_t DetectModel(const MvString& name);

    // Chart and job.
    void SetChartOptions(const MvString& text);
    void CreateJobfile();
    int32_t PrepareJob();

    // Head.
    MvStripolaPosition GetMaxPosition();
    void GetStepsPerMM(double* x, double* y) const;
    int32_t GoHome();
    int32_t MoveToStart();
    // A head movement of a table device in state (restored afterwards): 0 when not
    // connected, 1 without a table.
    template <typename Move>
    int32_t MoveTableHead(int32_t state, Move move);
    // The same for the home and start positions, where a Spectropad goes to its screen home
    // and a device without a table answers 0.
    template <typename Move>
    int32_t MoveHeadOrPadHome(int32_t state, Move move);
    int32_t ParkHead();
    int32_t MoveHeadCommand(const MvString& command);
    MvString GetTargetCorners() const;
    void SetTargetCorners(const MvString& text);
    void ResetCornerOffsets();
    int32_t DoAutoPositioning();

    // Measuring.
    void InitMeasurement();
    int32_t Calibrate();
    int32_t SetReflectionMode();
    void RunScan();
    void ResetScan();
    void CancelMeasurement();
    void StartMeasurement();
    int32_t SendSpectropadColorString();
    int32_t SendLineTitle(const MvString& text);
    int32_t SendLineName(const MvString& text);
    int32_t SendCommand(const MvString& command);
    bool IsAborted();
    void SetAbort(bool on);
    // Ends a failed scan: for a cancel clears the abort, otherwise resets and sets state 15.
    void EndFailedScan(int code, bool headUp);

    // Settings.
    MvString GetIlluminantNames(int32_t n) const;
    MvString GetObserverNames(int32_t n) const;
    MvString GetApertureList(int32_t n);
    MvString GetContactlessModes(int32_t n) const;
    MvString GetMeasurementConditionNames(int32_t n) const;
    int32_t GetMeasurementConditionNumber() const;
    int32_t SetMeasurementCondition(int32_t v);
    int32_t SetAperture(int32_t n);
    void SetCalibrationFrequency(int32_t v);
    void SetContactlessMode(int32_t v);
    MvString GetInstrumentationText(const char* separator);
    // "Illuminant", "Observer" and the aperture keys: the shared rule over a list.
    // v: the index asked for (-1: the whole list).
    MvString SelectFromList(const char* data, int32_t& index, int32_t count, const MvString& list, int32_t& v);

    int32_t mModel = MvStripolaModel::None;
    uint32_t mFlags = 0;
    int32_t mMeasurementCondition = 0;
    int32_t mAperture = 0;
    int32_t mObserver = 0;
    int32_t mIlluminant = 0;
    int32_t mCalibrationFrequency = 0;
    int32_t mContactlessMode = 1;
    int32_t mState = MvStripolaState::Idle;
    MvStripolaChartLayout mLayout;
    MvStripolaScanMatrix mScan;
    int32_t mActualRow = 0;
    int32_t mActualPage = 0;
    int32_t mAutoPositioningAttempts = 0;
    MvArray<int32_t> mCornerOffsets;
    int32_t mMode = kMvModeReflectance;
    bool mConnected = false;
    bool mMeasuring = false;
    bool mParkAfterClose = false;
    MvString mJobFilePath;
    MvString mSerialNumber;
    MvFileSpec mSdkFolder;
    MvArray<MvString> mApertureList;
};

class MvBarbieriSpectroLFPDevice : public MvStripola {
public:
    MvBarbieriSpectroLFPDevice();
};

class MvBarbieriSpectroLFPqbDevice : public MvStripola {
public:
    MvBarbieriSpectroLFPqbDevice();
};

class MvBarbieriSpectropadDevice : public MvStripola {
public:
    MvBarbieriSpectropadDevice();
};

MvMeasDevice* CreateBarbieriSpectropad(void* unused);
MvMeasDevice* CreateBarbieriSpectroLFP(void* unused);
MvMeasDevice* CreateBarbieriSpectroLFPqb(void* unused);
// The release of the SDK that UnRegisterModules hands control to.
void MvStripolaReleaseSdk();
