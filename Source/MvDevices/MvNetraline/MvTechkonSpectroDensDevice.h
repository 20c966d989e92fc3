#pragma once

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvDevices/MvNetraline/MvNetraline.h"

// Property bits of the SpectroDens: the masks of GetProperties and SetProperties.
enum MvSpectroDensProperty : uint32_t {
    kMvSpectroDensSerialNumber = 1u << 0,
    kMvSpectroDensFirmwareVersion = 1u << 2,
    kMvSpectroDensIlluminant = 1u << 3,
    kMvSpectroDensObserver = 1u << 4,
    kMvSpectroDensPolarizationFilter = 1u << 5,
    kMvSpectroDensWhiteReference = 1u << 6,
    kMvSpectroDensDensityFilter = 1u << 7,
    kMvSpectroDensMeasurementCondition = 1u << 17,
    kMvSpectroDensHardwareVersion = 1u << 18,
    kMvSpectroDensDeviceType = 1u << 19,
    kMvSpectroDensMeasurementMode = 1u << 20,  // set only
};

// The Techkon SpectroDens hand-held spectrodensitometer ("TECHKON SpectroDens") behind the
// Techkon device service. The hardware version read at Open decides whether the
// measurement conditions M0 to M3 (hardware class 2) or only M0 are offered.
class MvTechkonSpectroDensDevice : public MvNetraline {
public:
    MvTechkonSpectroDensDevice();

    // Greets the service, asks it to connect the instrument (MvErr::MeasDeviceNotFound when it does not
    // report it connected) and reads hardware version, edition and serial number.
    void Open() override;
    // Stores the mode and tells the instrument (modes 1 and 5; others are MvErr::ArgErr while
    // connected).
    void SetMode(int mode) override;
    // Absolute white reference, then the calibration; its outcome arrives as an event.
    void WhiteCalibration() override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvTechkonSpectroDensDevice() override;

    // True when a new text brought the received messages a measurement event.
    bool WaitForMessages() override;
    void GetProperties(uint32_t mask) override;
    void SetProperties(uint32_t mask, const MvString& value) override;
    void ApplyMeasurementCondition() override;
    void ReservedDeviceOperation() override;
    void DumpSettings(bool fromDevice) override;
    void HandleEvent(MvTechkonMessage* message) override;
    void HandleProperty(MvTechkonMessage* message) override;

    // "MeasurementMode" "Remission" (mode 1) or "Scan" (mode 5) when connected.
    virtual void SetMeasurementMode(int mode);
    // Condition name, observer, illuminant, polarisation filter and white reference.
    virtual MvString GetSettingsText(const MvString& separator);
    virtual void SetSettingsText(const MvString& text, const MvString& separator);

private:
    MvString mFirmwareVersion;
};

// The create function registered for "TECHKON SpectroDens".
MvMeasDevice* CreateTechkonSpectroDensDevice(void* unused);
