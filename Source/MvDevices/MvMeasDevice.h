#pragma once

#include "MvCore/MvDefs.h"

class MvVectorData;

// Measurement modes, numbered alike in every device.
constexpr int kMvModeReflectance = 1;      // reflectance, one patch per Measure
constexpr int kMvModeEmission = 2;         // emission, spot
constexpr int kMvModeTransmission = 3;     // transmission, spot
constexpr int kMvModeAmbient = 4;          // ambient light, spot
constexpr int kMvModeReflectanceScan = 5;  // reflectance, a row of patches per scan

// The type name under which plug-ins register their device classes.
constexpr const char* kMvMeasDeviceTypeName = "MvMeasDevice";

// The instrument interface between a host and its plug-ins. Host and plug-in each carry
// their own copy of the colour library, so the host reaches a device only through this
// table of virtual functions: its order is fixed and every device class keeps it. Every
// failure is a thrown MvError. No lock: one thread uses a device at a time.
//
// Measuring: Open, SetMode, the calibrations the device asks for ("NeedsWhiteCalibration",
// "NeedsBlackCalibration"), then in spot modes (1 to 4) Measure and GetData per patch. In
// scan mode (5) Measure with each patch's reference values stores it for the row,
// Measure with an empty vector runs the scan, and GetData hands out one reading per
// patch in row order, then an empty untyped vector, which also clears the scan.
class MV_EXPORT MvMeasDevice {
public:
    MvMeasDevice(const MvMeasDevice&) = delete;
    MvMeasDevice& operator=(const MvMeasDevice&) = delete;

    // Closes the device, discarding any error of Close, and deletes it. The only way a
    // device ends: the plug-in's destroy function calls it.
    virtual void Release();
    // Keep their places in the table; nothing calls them. The first is MvErr::UndefProc, the second 0.
    virtual void ReservedOperation();
    virtual int ReservedQuery();
    virtual void Open() = 0;
    virtual void Close() = 0;
    // The base accepts no mode: MvErr::UndefProc.
    virtual void SetMode(int mode);
    virtual int GetMode() = 0;
    // The base needs no calibration and does nothing.
    virtual void BlackCalibration();
    virtual void WhiteCalibration();
    // Reads the patch through its colour type, dimension and values.
    virtual void Measure(const MvVectorData& patch) = 0;
    // Assigns the reading (colour type, dimension and values) to out.
    virtual void GetData(MvVectorData& out) = 0;
    // Keyed questions; answers are NUL-terminated texts in out (outLen bytes with the
    // terminator), numbers and yes/no ("0", "1") as decimal text. Devices answer their own
    // keys and pass the rest here. The base answers "LastError" (the text of the last
    // error, cut to fit, which it clears in the same step), "NeedsWhiteCalibration",
    // "NeedsBlackCalibration", "Lumimeter", "SupportsDeviceCalibrations",
    // "SupportsMeasurementConditions" ("0") and "Version", and any other key with the
    // empty text. A null key, or an answer without room, is MvErr::ArgErr; with a null
    // out an unknown key does nothing.
    virtual void GetInfo(const char* key, const char* data, char* out, int outLen);
    virtual ~MvMeasDevice();

protected:
    MvMeasDevice() = default;

    // Writes text with its terminator to out; MvErr::ArgErr when out is null or outLen leaves
    // no room for both.
    static void AnswerInfo(const char* text, char* out, int outLen);
};
