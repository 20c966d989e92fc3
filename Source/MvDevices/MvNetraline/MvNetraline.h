#pragma once

#include <cstdint>
#include <initializer_list>

#include "MvCore/MvString.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvNetraline/MvSocket.h"
#include "MvDevices/MvNetraline/MvTechkonMessage.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// The source name every error of the Techkon devices carries.
constexpr const char* kMvNetralineSourceFile = "Source/MvDevices/MvNetraline";

// The Techkon device service: a program of the instrument maker on this computer.
constexpr const char* kMvTechkonHost = "127.0.0.1";
constexpr const char* kMvTechkonPort = "20102";
// Test-only: a port number that replaces kMvTechkonPort when set, so test suites with
// their own service stand-ins can run side by side. Read at each Open.
constexpr const char* kMvTechkonPortVariable = "MV_TECHKON_PORT";

// Fixed waits of the requests in milliseconds; a request waits this long for the service
// before it reads the reply, and polls with the same number as a time-out in microseconds.
constexpr int kMvTechkonWaitShort = 500;
constexpr int kMvTechkonWaitLong = 1500;
constexpr int kMvTechkonWaitCalibration = 5000;

// Longest reply the devices take in, and most patches of one scan.
constexpr int kMvTechkonMaxReplyBytes = 16 << 20;
constexpr int kMvTechkonMaxScanPatches = 65536;

// The device base of the Techkon SpectroDens and SpectroJet. It talks to the Techkon
// device service over TCP with text messages: it connects and greets the service, sends
// requests and dispatches their replies, polls for event messages ("Button"), turns
// measured values into 36-channel spectra and delivers spots and scans. The instruments
// measure on their own button; a Measure after a positive "Button" fetches the values.
// Everything runs on the caller's thread; a request blocks for its fixed wait.
class MvNetraline : public MvMeasDevice {
public:
    void Open() override;
    void Close() override;
    // Stores the mode without a check.
    void SetMode(int mode) override;
    int GetMode() override;
    void BlackCalibration() override;
    // Acts on the events that "Button" polls collected (modes 1 and 5 only).
    void Measure(const MvVectorData& patch) override;
    // Mode 1: the spot values; mode 5: the next scan column, then an empty vector, which
    // clears the scan.
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvNetraline() override;

    // True when a new text arrived; it is parsed and added to the received messages,
    // which stay until Measure.
    virtual bool WaitForMessages();
    // Asks the service for every property whose bit is set.
    virtual void GetProperties(uint32_t mask) = 0;
    // Sets the first property, in the device's order, whose bit is set.
    virtual void SetProperties(uint32_t mask, const MvString& value) = 0;
    // Sends what the selected measurement condition needs.
    virtual void ApplyMeasurementCondition() = 0;
    virtual void ReservedDeviceOperation() = 0;
    // With fromDevice, queries every property (bits 0 to 21).
    virtual void DumpSettings(bool fromDevice);
    // One request and its reply. Type, name or data holding a line break are MvErr::ArgErr; a
    // failed send MvErr::IOErr. With matchReply the reply is acted upon only when a message in
    // it has the request's type and name.
    virtual void SendRequest(const MvString& type, const MvString& name, const MvString& data, unsigned wait,
        bool matchReply);
    // The whole messages the service delivered now. A message that has begun is read to
    // its end (or until a time limit); the bytes of one still open are kept for the next
    // read.
    virtual MvString ReadSocket(int wait);
    // Parses text and dispatches every message in it, in order.
    virtual void HandleReceivedText(const MvString& text);
    virtual void DispatchMessage(MvTechkonMessage* message);
    // A "GetValues" reply: spectra into the spot or the scan values.
    virtual void ProcessValues(MvTechkonMessage* message);
    // A complete message carrying an error: MvErr::MeasureUnexpectedReply "description [code]".
    virtual void ReportError(MvTechkonMessage* message);
    virtual void HandleEvent(MvTechkonMessage* message) = 0;
    virtual void HandleProperty(MvTechkonMessage* message) = 0;

protected:
    // Switches the log category "Sockets" off and "MeasDevice" on.
    explicit MvNetraline(const char* deviceName);

    // The TAB-separated condition name at the condition index; "M0" when there is none.
    MvString SelectedConditionName() const;
    // The position of name among the condition names, 0 when it is not one of them.
    int ConditionIndexOf(const MvString& name) const;
    // The answer of a key of the subclasses: room for the text and its NUL, and for
    // minLength bytes, is checked before the buffer (MvErr::BufferTooSmall, then 3).
    static void AnswerOwnKey(const char* key, const MvString& text, char* out, int outLen, int minLength = 0);
    // The data of a setter key; null is MvErr::ArgErr.
    static const char* NeedOwnData(const char* key, const char* data);
    // Sends "Disconnect" when the instrument is connected and closes the socket.
    void EndConnection(bool dispatchReply);

    // A property reply stored as text: its upper-case name and the member it goes into.
    struct TextProperty {
        const char* name;
        MvString* member;
    };
    // A polarisation filter: its property bit and its state as last reported.
    struct FilterProperty {
        uint32_t bit;
        const MvString* state;
    };

    // Opens the service and asks it to connect instrument (MvErr::MeasDeviceNotFound when it does not report
    // it connected); false, doing nothing, when the instrument is connected already.
    bool ConnectInstrument(const char* instrument);
    // True when a complete received message has one of the (upper-case) names.
    bool ReceivedEvent(std::initializer_list<const char*> names) const;
    // The connection state and calibration outcome events (a failed calibration is error
    // 41); true when name is one of them.
    bool HandleCommonEvent(const MvString& name, const MvString& data);
    // Stores data into the member of name; true when name is one of texts.
    static bool StoreTextProperty(const MvString& name, const MvString& data,
        std::initializer_list<TextProperty> texts);
    // Sets the selected condition (hardware class 2 and up), switches the filters on for M3
    // and off for M0 to M2, each as last reported, and sets illuminant A for M0, D50 otherwise.
    void ApplyConditionSteps(uint32_t conditionBit, uint32_t illuminantBit,
        std::initializer_list<FilterProperty> filters);
    // The keys "SetFilter" and "GetFilter" of the polarisation filter; true when key is one.
    bool AnswerFilterKey(const char* key, const char* data, uint32_t filterBit, char* out, int outLen);

    MvVector mSpotValues;
    MvMatrix mScanValues;
    int32_t mMode = kMvModeReflectance;
    int32_t mScanIndex = -1;
    bool mDeviceConnected = false;
    bool mCalibrated = false;
    MvSocket mSocket;
    MvTechkonMessage mReceived;
    int32_t mHardwareClass = 0;
    int32_t mDeviceType = 0;
    MvString mDeviceName;
    MvString mMeasurementMode;
    MvString mSerialNumber;
    MvString mIlluminant;
    MvString mObserver;
    MvString mPolarizationFilter;
    MvString mWhiteReference;
    MvString mDensityFilter;
    MvString mPatchWidth;
    MvString mPatchCount;
    int32_t mConditionIndex = 0;
    MvString mIlluminantNames;
    MvString mConditionNames;
    MvString mObserverNames;

private:
    // Scans the received bytes from mScanned on, line by line.
    void ScanReceived(bool atEnd);

    MvString mInput;  // received bytes not yet handed on
    int mScanned = 0;  // start of the first line of mInput not yet scanned
    int mDelivered = 0;  // end of the last whole message in mInput
    bool mInMessage = false;  // a line that is not empty since the last END_MESSAGE
    int32_t mRequestDepth = 0;  // requests under way, nested through dispatched events
};
