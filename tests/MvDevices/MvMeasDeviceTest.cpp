/*
 * Exercises the behaviour MvMeasDevice supplies itself, using a subclass that fills in little more
 * than the required methods. GetInfo answers text keys into a caller's buffer, the last error is
 * handed out once and then cleared, and Release closes and deletes the device even when Close
 * throws. The last error is shared state outside the device, so the order of reads in that test
 * matters.
 */
#include "MvDevices/MvMeasDevice.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"

namespace {

// A device with nothing of its own but what the interface requires; Close fails on demand.
class BareDevice : public MvMeasDevice {
public:
    enum class CloseFails { No, MvErr, Std, Other };

    explicit BareDevice(bool* deleted = nullptr, CloseFails fails = CloseFails::No) : mDeleted(deleted), mFails(fails) {}
    ~BareDevice() override
    {
        if (mDeleted)
            *mDeleted = true;
    }
    void Open() override {}
    void Close() override
    {
        ++mCloses;
        if (mFails == CloseFails::MvErr)
            MV_RAISE(MeasureFailed, "close failed");
        if (mFails == CloseFails::Std)
            throw std::runtime_error("close failed");
        // An int is no std::exception, so a handler for that type does not stop it.
        if (mFails == CloseFails::Other)
            throw 42;
    }
    int GetMode() override { return 0; }
    void Measure(const MvVectorData&) override {}
    void GetData(MvVectorData& out) override { out.Assign(MvVector()); }

    int mCloses = 0;

private:
    bool* mDeleted;
    CloseFails mFails;
};

// The buffer is filled with x first, so an answer without a terminator shows up as trailing x
// characters, and strnlen stays within the 64 bytes. outLen must not exceed 64.
std::string Answer(MvMeasDevice& device, const char* key, int outLen)
{
    char out[64];
    std::memset(out, 'x', sizeof out);
    device.GetInfo(key, nullptr, out, outLen);
    return std::string(out, strnlen(out, sizeof out));
}

}  // namespace

TEST(MvMeasDevice, BaseAnswersTheCommonKeys)
{
    BareDevice device;
    struct Row {
        const char* key;
        int smallestLen;  // the smallest buffer that takes the answer
        const char* answer;
    };
    const Row rows[] = {
        {"NeedsWhiteCalibration", 2, "0"},
        {"NeedsBlackCalibration", 2, "0"},
        {"Lumimeter", 2, "0"},
        {"SupportsDeviceCalibrations", 2, "0"},
        {"SupportsMeasurementConditions", 2, "0"},
        {"Version", 6, "44447"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Answer(device, row.key, row.smallestLen), row.answer);
        EXPECT_EQ(Answer(device, row.key, 64), row.answer);
        // The terminator counts towards the length: 44447 has five characters and needs 6 bytes,
        // so 5 are refused rather than filled with a cut-off number.
        EXPECT_MV_ERROR(Answer(device, row.key, row.smallestLen - 1), MvErr::ArgErr);
        EXPECT_MV_ERROR(device.GetInfo(row.key, nullptr, nullptr, 64), MvErr::ArgErr);
    }
    // Keys are compared byte for byte.
    EXPECT_EQ(Answer(device, "version", 64), "");
    // An unknown key gives an empty text, for which one byte is enough.
    EXPECT_EQ(Answer(device, "Name", 1), "");
    device.GetInfo("Name", nullptr, nullptr, 0);  // nothing to write to: nothing happens
    EXPECT_MV_ERROR(device.GetInfo(nullptr, nullptr, nullptr, 0), MvErr::ArgErr);
    char out[4] = "abc";
    EXPECT_MV_ERROR(device.GetInfo(nullptr, nullptr, out, 4), MvErr::ArgErr);
    // No answer is written into a buffer of no bytes.
    EXPECT_MV_ERROR(device.GetInfo("Name", nullptr, out, 0), MvErr::ArgErr);
    EXPECT_STREQ(out, "abc");
}

TEST(MvMeasDevice, LastErrorIsReadAndClearedInOneStep)
{
    BareDevice device;
    const MvError stored(MvErr::MeasureFailed, "lamp broken", "Lamp", 12, kMvErrNoLog);
    const std::string text = "Error=71 (lamp broken, 12)";
    // An error is already pending before SetLastError is called. Unlike the answers above, this
    // text is cut to fit: 4 bytes hold Err and the terminator. That read clears the error, so the
    // next gives No Error, which needs exactly 9 bytes.
    EXPECT_EQ(Answer(device, "LastError", 4), text.substr(0, 3));
    EXPECT_EQ(Answer(device, "LastError", 9), "No Error");

    stored.SetLastError();
    EXPECT_EQ(Answer(device, "LastError", 64), text);
    EXPECT_EQ(MvError::GetLastError().GetCode(), MvErr::NoErr);

    // A refused read leaves the error for the next one.
    stored.SetLastError();
    EXPECT_MV_ERROR(device.GetInfo("LastError", nullptr, nullptr, 64), MvErr::ArgErr);
    char out[4] = "abc";
    EXPECT_MV_ERROR(device.GetInfo("LastError", nullptr, out, 0), MvErr::ArgErr);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(Answer(device, "LastError", 1), "");
    EXPECT_EQ(Answer(device, "LastError", 64), "No Error");  // the 1-byte read took it
}

TEST(MvMeasDevice, ReleaseClosesAndDeletesWhateverCloseThrows)
{
    MvLogCapture quiet;
    for (BareDevice::CloseFails fails : {BareDevice::CloseFails::No, BareDevice::CloseFails::MvErr,
             BareDevice::CloseFails::Std, BareDevice::CloseFails::Other}) {
        SCOPED_TRACE(int(fails));
        bool deleted = false;
        // Release deletes the object, so it has to come from new, and the flag lives outside it to
        // be readable afterwards.
        MvMeasDevice* device = new BareDevice(&deleted, fails);
        device->Release();
        EXPECT_TRUE(deleted);
    }
}

TEST(MvMeasDevice, BaseOperations)
{
    MvLogCapture quiet;
    BareDevice device;
    EXPECT_MV_ERROR(device.ReservedOperation(), MvErr::UndefProc);
    EXPECT_EQ(device.ReservedQuery(), 0);
    EXPECT_MV_ERROR(device.SetMode(kMvModeReflectance), MvErr::UndefProc);
    // The base calibrations return without raising, unlike SetMode, and do not call Close.
    device.BlackCalibration();
    device.WhiteCalibration();
    EXPECT_EQ(device.mCloses, 0);
    EXPECT_EQ(kMvModeReflectance, 1);
    EXPECT_EQ(kMvModeEmission, 2);
    EXPECT_EQ(kMvModeTransmission, 3);
    EXPECT_EQ(kMvModeAmbient, 4);
    EXPECT_EQ(kMvModeReflectanceScan, 5);
}
