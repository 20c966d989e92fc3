#pragma once

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvDevices/MvNetraline/MvNetraline.h"

// Property bits of the SpectroJet: the masks of GetProperties and SetProperties.
enum MvSpectroJetProperty : uint32_t {
    kMvSpectroJetSerialNumber = 1u << 0,
    kMvSpectroJetFirmwareDate = 1u << 1,
    kMvSpectroJetFirmwareVersion = 1u << 2,
    kMvSpectroJetIlluminant = 1u << 3,
    kMvSpectroJetObserver = 1u << 4,
    kMvSpectroJetPolarizationFilter = 1u << 5,
    kMvSpectroJetWhiteReference = 1u << 6,
    kMvSpectroJetDensityFilter = 1u << 7,
    kMvSpectroJetDensityPolarizationFilter = 1u << 8,
    kMvSpectroJetDensityWhiteReference = 1u << 9,
    kMvSpectroJetMeasuredPatchWidth = 1u << 10,
    kMvSpectroJetPatchWidth = 1u << 11,
    kMvSpectroJetScanLength = 1u << 12,
    kMvSpectroJetScanParameters = 1u << 13,
    kMvSpectroJetPosition = 1u << 14,
    kMvSpectroJetPositionRelative = 1u << 15,
    kMvSpectroJetRemoveScanBoundaries = 1u << 16,
    kMvSpectroJetMeasurementCondition = 1u << 17,
    kMvSpectroJetGeneration = 1u << 21,  // query only; the answer is an event
};

// The Techkon SpectroJet spectrophotometer ("TECHKON SpectroJet") behind the Techkon
// device service. It measures spots and scans strips on its own; the event the service
// sends tells which, and the host's mode only decides what GetData delivers. The
// instrument generation (an event) decides whether M0 to M3 or only M0 are offered.
class MvTechkonSpectroJetDevice : public MvNetraline {
public:
    MvTechkonSpectroJetDevice();

    void Open() override;
    void WhiteCalibration() override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvTechkonSpectroJetDevice() override;

    // True when a new text brought the received messages a spot, scan or scan-error event.
    bool WaitForMessages() override;
    void GetProperties(uint32_t mask) override;
    void SetProperties(uint32_t mask, const MvString& value) override;
    void ApplyMeasurementCondition() override;
    void ReservedDeviceOperation() override;
    void DumpSettings(bool fromDevice) override;
    void HandleEvent(MvTechkonMessage* message) override;
    void HandleProperty(MvTechkonMessage* message) override;

private:
    MvString mFirmwareDate;
    MvString mFirmwareVersion;
    MvString mDensityPolarizationFilter;  // "1" or "0" once reported
    MvString mDensityWhiteReference;
    MvString mMeasuredPatchWidth;
    MvString mScanLength;
    MvString mScanParameters;
    MvString mPosition;
    MvString mPositionRelative;
    MvString mRemoveScanBoundaries;
};

// The create function registered for "TECHKON SpectroJet".
MvMeasDevice* CreateTechkonSpectroJetDevice(void* unused);
