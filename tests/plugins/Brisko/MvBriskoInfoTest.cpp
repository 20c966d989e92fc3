// The query table of the Brisko plug-in as a case table, and the queries that act on
// the instrument.
#include <cstring>

#include "MvBriskoFixture.h"

namespace {

// The first test checks the plug-in's query interface by running a table of GetInfo calls against
// one open device, comparing the error and the output buffer after each call. The rows share that
// device, so their order matters: a value stored by one row is read back by a later one. The
// second test follows queries that change the instrument's state, checking the SDK calls they
// cause and the simulated scan status they leave behind.
TEST_F(MvBriskoTest, QueryTable)
{
    struct Case {
        const char* key;
        const char* data;
        // Counts the terminating zero: "eXact" has five characters, so 6 is enough and 5 gives
        // BufferTooSmall.
        int outLen;      // 0 with a null out pointer unless noted
        bool nullOut;
        const char* answer;   // null: no answer written
        int code;
        const char* message;  // of the error; null: not checked
    };
    // Keep setting rows ahead of the rows that read them. PatchWidth "6.5" is read back with null
    // data, and PatchCount "24" is stored although its out pointer is null. DataSet "2" is later
    // put back to "0".
    const Case cases[] = {
        {"Name", nullptr, 6, false, "eXact", 0, nullptr},
        {"Name", nullptr, 5, false, nullptr, MvErr::BufferTooSmall, "Name"},
        {"Name", nullptr, 64, true, nullptr, 0, nullptr},
        {"SupportsMode", "1", 2, false, "1", 0, nullptr},
        {"SupportsMode", "5", 2, false, "1", 0, nullptr},
        {"SupportsMode", "2", 2, false, "0", 0, nullptr},
        {"SupportsMode", nullptr, 2, false, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMode", "1", 2, true, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMode", "1", 1, false, nullptr, MvErr::BufferTooSmall, "SupportsMode"},
        {"NeedsWhiteCalibration", nullptr, 2, false, "1", 0, nullptr},
        {"NeedsWhiteCalibration", nullptr, 2, true, nullptr, 0, nullptr},
        {"Calibrated", nullptr, 2, false, "1", 0, nullptr},
        {"SerialNumber", nullptr, 8, false, "1234567", 0, nullptr},
        {"SerialNumber", nullptr, 7, false, nullptr, MvErr::BufferTooSmall, "SerialNumber"},
        {"GetFilter", nullptr, 1, false, "", 0, nullptr},
        {"GetFilter", nullptr, 0, false, nullptr, MvErr::BufferTooSmall, "GetFilter"},
        {"SupportsWizard", nullptr, 2, false, "1", 0, nullptr},
        {"SupportsWizard", nullptr, 1, false, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsWizard", nullptr, 2, true, nullptr, MvErr::ArgErr, nullptr},
        {"SupportsMeasurementConditions", nullptr, 2, false, "1", 0, nullptr},
        {"SupportsMeasurementConditions", nullptr, 1, false, nullptr, MvErr::ArgErr, nullptr},
        {"GetMeasurementConditionNames", nullptr, 64, false, "M0/M2/M3", 0, nullptr},
        {"GetMeasurementConditionNames", nullptr, 8, false, nullptr, MvErr::BufferTooSmall, nullptr},
        {"MeasurementCondition", nullptr, 64, false, nullptr, MvErr::UndefProc, "Command key is deprecated!!!"},
        {"MeasurementConditionNames", nullptr, 64, false, nullptr, MvErr::UndefProc, "Command key is deprecated!!!"},
        {"MeasurementConditionNames", nullptr, 0, true, nullptr, MvErr::UndefProc, "Command key is deprecated!!!"},
        {"ScanMode", nullptr, 2, false, "0", 0, nullptr},
        {"ScanMode", nullptr, 1, false, nullptr, MvErr::BufferTooSmall, ""},
        {"GetMeasurementCondition", nullptr, 2, false, "0", 0, nullptr},
        {"GetMeasurementCondition", nullptr, 1, false, nullptr, MvErr::BufferTooSmall, ""},
        {"GetMeasurementCondition", nullptr, 2, true, nullptr, MvErr::ArgErr, nullptr},
        {"PatchWidth", "6.5", 64, false, "6.500000", 0, nullptr},
        {"PatchWidth", nullptr, 64, false, "6.500000", 0, nullptr},
        {"PatchCount", "24", 0, true, nullptr, 0, nullptr},
        {"PatchCount", "", 64, false, "24", 0, nullptr},
        {"PatchCount", nullptr, 2, false, nullptr, MvErr::BufferTooSmall, "PatchCount"},
        {"DataSet", "2", 64, false, "2", 0, nullptr},
        {"DataSet", nullptr, 1, false, nullptr, MvErr::BufferTooSmall, ""},
        {"DataSet", "0", 64, false, "0", 0, nullptr},
        {"DataSets", nullptr, 64, false, "M0\tM2\tM3", 0, nullptr},
        {"Instrumentation", nullptr, 8, false, nullptr, MvErr::BufferTooSmall, "Instrumentation"},
        {"LastError", nullptr, 64, false, " (error: 0)", 0, nullptr},
        {"LastError", nullptr, 0, false, nullptr, MvErr::ArgErr, nullptr},
        {"LastError", nullptr, 64, true, nullptr, MvErr::ArgErr, nullptr},
        {"LastError", nullptr, 5, false, nullptr, MvErr::BufferTooSmall, "LastError"},
        {"Measure", nullptr, 64, false, nullptr, 0, nullptr},
        {"Cancel", nullptr, 64, false, nullptr, 0, nullptr},
        {"Version", nullptr, 64, false, "44447", 0, nullptr},
        {"Lumimeter", nullptr, 64, false, "0", 0, nullptr},
        {"NeedsBlackCalibration", nullptr, 64, false, "0", 0, nullptr},
        {"NoSuchKey", nullptr, 64, false, "", 0, nullptr},
        {nullptr, nullptr, 64, false, nullptr, MvErr::ArgErr, nullptr},
    };
    // Opened once, outside the loop, so that stored values survive from row to row.
    MakeOpen();
    for (const Case& c : cases) {
        // Null keys and data are legal table entries, but building a std::string from a null
        // pointer is undefined, hence the substitutes.
        SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + " / " + (c.data ? c.data : "(null)") + " / "
            + std::to_string(c.outLen) + (c.nullOut ? " null out" : ""));
        char out[128];
        // The filler makes an untouched buffer recognisable. The zero in the last byte stops the
        // string comparison inside the array if an answer arrives without its terminator; no row
        // offers more than 64 of the 128 bytes.
        std::memset(out, '#', sizeof(out));
        out[sizeof(out) - 1] = 0;
        const Caught error = Catch([&] { mDevice->GetInfo(c.key, c.data, c.nullOut ? nullptr : out, c.outLen); });
        EXPECT_EQ(error.code, c.code);
        if (c.code) {
            EXPECT_EQ(error.file, kErrorFile);
        }
        if (c.message) {
            EXPECT_EQ(error.message, c.message);
        }
        // A null answer covers failed calls and also successful ones that write nothing, such as
        // "Cancel". With a null out pointer there is no buffer to inspect.
        if (c.answer) {
            EXPECT_STREQ(out, c.answer);
        } else if (!c.nullOut) {
            EXPECT_EQ(out[0], '#');  // nothing written
        }
    }
}

TEST_F(MvBriskoTest, QueriesThatDriveTheInstrument)
{
    MakeOpen(kMvModeReflectanceScan);
    Info("PatchWidth", "8");
    Info("PatchCount", "12");
    // "Measure" sets the scan up and starts the read-out at the first patch.
    Info("Measure");
    // The configuration lists the patch count before the width, so 12 patches of width 8 read "12
    // 8".
    EXPECT_EQ(MvSimExact::GetScanConfig(), "12 8");
    EXPECT_EQ(Info("ScanMode"), "1");
    // "Cancel" returns home; a running scan is left first.
    MvSimExact::OperatorStartsScan();
    // Cleared after the operator's start, so the counts below belong to "Cancel" alone.
    MvSimKit::ClearCalls();
    Info("Cancel");
    EXPECT_EQ(MvSimKit::CountCalls("ScanAbort"), 1);
    EXPECT_EQ(Commands(), std::vector<std::string>{"MENU GO HOME"});
    EXPECT_EQ(Info("ScanMode"), "0");

    // "PaperWhite" when none is needed goes home and answers "0"; with a null out the
    // menu changes all the same.
    MvSimExact::SetFilterPosition(1);
    // At filter position 1 no paper white is needed. The query finds this out by asking the
    // instrument, which is why the position command precedes the menu command.
    MvSimKit::ClearCalls();
    // Called directly because this case needs a null out pointer.
    mDevice->GetInfo("PaperWhite", nullptr, nullptr, 0);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"MEAS GET FILTERPOSITION", "MENU GO HOME"}));
    EXPECT_EQ(Info("PaperWhite"), "0");
    // Back at position 0 paper white is needed again, and the scan started next has to be aborted
    // before the paper reading can begin.
    MvSimExact::SetFilterPosition(0);
    MvSimExact::OperatorStartsScan();
    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("PaperWhite"), "1");
    EXPECT_EQ(MvSimKit::CountCalls("ScanAbort"), 1);
    EXPECT_EQ(MvSimExact::GetScanStatus(), kExactPaperInProgress);

    // "NeedsPaperWhite" with data "1" clears the delivered reading even without out.
    MvSimExact::PaperDone();
    // The order matters: the state is polled after the paper is done, the empty Measure fetches
    // the reading, and Read delivers it. Only then does "NeedsPaperWhite" turn to "0".
    Info("QueryDevice");
    mDevice->Measure(MvVector());
    Read();
    EXPECT_EQ(Info("NeedsPaperWhite"), "0");
    mDevice->GetInfo("NeedsPaperWhite", "1", nullptr, 0);
    // Asked without data, so the "1" comes from the state the previous call left and not from this
    // query.
    EXPECT_EQ(Info("NeedsPaperWhite"), "1");
    EXPECT_EQ(Info("SupportsMeasurementConditions"), "1");
}

}  // namespace
