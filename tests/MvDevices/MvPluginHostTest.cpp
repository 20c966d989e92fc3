#include "MvDevices/MvPluginHost.h"

#include <new>
#include <stdexcept>
#include <string>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvStream.h"

namespace {

// A device that shows through an outside counter whether it has been deleted. The counter belongs
// to the test and must outlive the device, because the destructor still writes to it.
class CountedDevice : public MvMeasDevice {
public:
    explicit CountedDevice(int* live, bool closeFails = false) : mLive(live), mCloseFails(closeFails) { ++*mLive; }
    ~CountedDevice() override { --*mLive; }
    void Open() override {}
    void Close() override
    {
        // Lets a test check that a failing Close neither escapes the destroy function nor keeps
        // the device alive.
        if (mCloseFails)
            throw std::runtime_error("close failed");
    }
    int GetMode() override { return 1; }
    void Measure(const MvVectorData&) override {}
    void GetData(MvVectorData&) override {}

private:
    int* mLive;
    bool mCloseFails;
};

class NullStream : public MvStreamImplemented {
public:
    // Reports the full count as written, so callers see success although nothing is stored. A null
    // written pointer is accepted.
    void Write(const void*, int64_t count, int64_t* written) override
    {
        if (written)
            *written = count;
    }
};

}  // namespace

TEST(MvPluginHost, DestroyFunctionReleasesTheDevice)
{
    // A null device must be accepted without effect.
    MvDestroyMeasDevice(nullptr);
    int live = 0;
    MvDestroyMeasDevice(new CountedDevice(&live));
    EXPECT_EQ(live, 0);
    MvDestroyMeasDevice(new CountedDevice(&live, true));  // its Close fails: deleted all the same
    EXPECT_EQ(live, 0);
}

TEST(MvPluginHost, CreateHelperTurnsFailuresIntoNull)
{
    MvLogCapture log;
    // Being static, the counter can be used in the lambda without a capture.
    static int live = 0;
    MvMeasDevice* device = MvCreateMeasDevice([]() -> MvMeasDevice* { return new CountedDevice(&live); }, "Good");
    ASSERT_NE(device, nullptr);
    // The created device belongs to the caller, who gives it back with Release.
    device->Release();
    EXPECT_EQ(MvCreateMeasDevice([]() -> MvMeasDevice* { throw std::bad_alloc(); }, "Big"), nullptr);
    EXPECT_NE(log.Text().find("Creating Big failed: std::bad_alloc"), std::string::npos) << log.Text();
    EXPECT_EQ(MvCreateMeasDevice([]() -> MvMeasDevice* { MV_RAISE(DeviceError, "no device"); }, "Bad"), nullptr);
    // An exception that is no std::exception must be caught as well, even with no name to put into
    // the log.
    EXPECT_EQ(MvCreateMeasDevice([]() -> MvMeasDevice* { throw 1; }, nullptr), nullptr);
    EXPECT_EQ(MvCreateMeasDevice(nullptr, "None"), nullptr);
}

TEST(MvPluginHost, OnlyMvErrorCrossesTheBoundary)
{
    MvLogCapture quiet;
    struct Row {
        void (*body)();
        int code;
        const char* message;
    };
    // An MvError keeps its code and text. Anything else gets the context name in front, and
    // running out of memory has a code of its own instead of UnexpectedErr.
    const Row rows[] = {
        {[] { MV_RAISE(MeasureFailed, "as it is"); }, MvErr::MeasureFailed, "as it is"},
        {[] { throw std::runtime_error("broken"); }, MvErr::UnexpectedErr, "Measure: broken"},
        {[] { throw std::bad_alloc(); }, MvErr::MemFullErr, "Measure: out of memory"},
        {[] { throw 5; }, MvErr::UnexpectedErr, "Measure: unknown exception"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        try {
            // The inner try plays the plug-in side of the boundary and the outer one the host,
            // which should see nothing but MvError.
            try {
                row.body();
            } catch (...) {
                // Only the context name is passed, so the call has to stand inside a catch block,
                // where the exception being handled can still be found.
                MvRethrowAsMvError("Measure");
            }
            ADD_FAILURE() << "nothing thrown";
        } catch (const MvError& error) {
            EXPECT_EQ(error.GetCode(), row.code);
            EXPECT_STREQ(error.GetMessage(), row.message);
        }
    }
}

TEST(MvPluginHost, HostObjectCarriesTheLogStreamInItsThirdField)
{
    MvLogCapture log;
    MvStream* stream = GetDebugStream();
    // Others may hold the stream too, so the checks below compare with this starting count instead
    // of a fixed number.
    const int references = stream->GetRefCount();
    {
        MvPluginHost host;
        // Reads the object as a row of pointers, because the position of its fields matters and
        // not just their names. A member added in front, or a first virtual function, would move
        // the stream away from index 2.
        void* const* fields = reinterpret_cast<void* const*>(&host);
        EXPECT_EQ(fields[0], nullptr);
        EXPECT_EQ(fields[1], nullptr);
        EXPECT_EQ(fields[2], static_cast<void*>(stream));
        EXPECT_EQ(stream->GetRefCount(), references + 1);
    }
    EXPECT_EQ(stream->GetRefCount(), references);
    // An explicit null stays null, whereas the default constructor above picked up the current log
    // stream.
    const MvPluginHost none(nullptr);
    EXPECT_EQ(none.mDebugStream, nullptr);
}

TEST(MvPluginHost, InitMakesTheHostStreamTheLogStream)
{
    MvLogCapture log;
    MvStream* before = GetDebugStream();
    MvPluginInit(nullptr);
    EXPECT_EQ(MvGetPluginHost(), nullptr);
    EXPECT_EQ(GetDebugStream(), before);

    // The test owns the first reference and gives it back with the Release at the end.
    NullStream* stream = new NullStream();
    {
        MvPluginHost host(stream);
        MvPluginInit(&host);
        EXPECT_EQ(MvGetPluginHost(), &host);
        EXPECT_EQ(GetDebugStream(), stream);
        EXPECT_EQ(stream->GetRefCount(), 3);  // ours, the host object's and the log's
        const MvPluginHost empty(nullptr);
        MvPluginInit(const_cast<MvPluginHost*>(&empty));  // no stream: the log stays
        EXPECT_EQ(GetDebugStream(), stream);
        // Clears the stored host pointer while the host object still exists; otherwise
        // MvGetPluginHost would go on returning the address of an object that is gone.
        MvPluginInit(nullptr);
    }
    // The host object has already returned its reference, leaving two; restoring the former log
    // stream drops the log's, and only the test's own remains.
    SetDebugStream(before);
    EXPECT_EQ(stream->GetRefCount(), 1);  // replaced: the log gave its reference back
    stream->Release();
}

namespace {

std::string gRegistered;  // what the registration function below was handed, in order

// Notes each registration as display name and type name, adding a remark only if the create
// function is null or the destroy function is not MvDestroyMeasDevice. An expected text without
// remarks thus checks both pointers too.
void RecordModule(MvCreateModuleFn create, MvDestroyModuleFn destroy, const char* displayName, const char* typeName)
{
    gRegistered += std::string(displayName) + (create ? "" : " (no create)") +
        (destroy == &MvDestroyMeasDevice ? "" : " (other destroy)") + " " + typeName + ";";
    // Gives the registration test a host that rejects a module by throwing.
    if (std::string(displayName) == "Refused")
        throw std::runtime_error("full");
}

// Just its address is needed, since RecordModule never calls it.
MvMeasDevice* CreateNothing(void*) { return nullptr; }

}  // namespace

TEST(MvPluginHost, EntryHelpersRegisterInOrderAndNameTheEntryInFailures)
{
    MvLogCapture quiet;
    gRegistered.clear();
    // Without a registration function nothing may be recorded; otherwise "Unseen" would turn up in
    // the comparison below.
    MvPluginRegisterEntry(nullptr, {{&CreateNothing, "Unseen"}});
    MvPluginRegisterEntry(&RecordModule, {{&CreateNothing, "One"}, {&CreateNothing, "Two"}});
    EXPECT_EQ(gRegistered, "One MvMeasDevice;Two MvMeasDevice;");
    MvPluginUnRegisterEntry(nullptr);

    struct Row {
        void (*entry)();
        const char* message;
    };
    // Each helper puts its own entry name in front of a foreign exception's text, while an MvError
    // passes with its text unchanged.
    const Row rows[] = {
        {[] { MvPluginInitEntry(nullptr, [] { throw std::runtime_error("broken"); }); }, "InitPlugin: broken"},
        {[] { MvPluginRegisterEntry(&RecordModule, {{&CreateNothing, "Refused"}}); }, "RegisterModules: full"},
        {[] { MvPluginUnRegisterEntry([] { throw 5; }); }, "UnRegisterModules: unknown exception"},
        {[] { MvPluginUnRegisterEntry([] { MV_RAISE(DeviceError, "as it is"); }); }, "as it is"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        try {
            row.entry();
            ADD_FAILURE() << "nothing thrown";
        } catch (const MvError& error) {
            EXPECT_STREQ(error.GetMessage(), row.message);
        }
    }
    // The failed InitPlugin row passed a null host, so none may be set afterwards.
    EXPECT_EQ(MvGetPluginHost(), nullptr);
    gRegistered.clear();
}
