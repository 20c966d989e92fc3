// The i1 scanning-table logic and the i1 devices' shared reply readers over a table SDK
// whose every answer comes from the input: options and their lists, head positions,
// sample counts and spectra, through teaching, recognition set-up, the row callbacks of a
// chart scan and the keyed queries. Each step ends in table state or an MvError; the
// results stored for a row fit the chart.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvI1Table.h"
#include "MvFuzzReplies.h"

namespace {

// One reader serves both the target function and the simulated SDK, so the order of calls decides
// which input byte answers which question.
MvFuzzReplies gReplies;

// Setters and movements are dropped; apart from its kind, the only state kept between calls is the
// result array, so two equal queries may get different answers.
class FuzzTableSdk : public MvI1TableSdk {
public:
    explicit FuzzTableSdk(MvI1TableKind kind) : mKind(kind) {}
    MvI1TableKind Kind() const override { return mKind; }
    const char* SourceFile() const override { return "fuzz/MvI1ReplyFuzz"; }
    // Drawn anew on each call, so the table can close between two steps. A multiple of 8 means
    // closed, and so does the 0 of a used-up input.
    bool IsOpen() override { return gReplies.Byte() % 8 != 0; }
    MvString GetOption(const char* key, bool checked) override
    {
        // An unchecked call skips this draw and takes no byte. Once the input is used up, Byte()
        // gives 0 and every checked call throws.
        if (checked && gReplies.Byte() % 16 == 0)
            throw MvError(MvErr::MeasDeviceNotFound, key, SourceFile(), __LINE__, 0);
        return MvString(gReplies.Line().c_str());
    }
    void SetOption(const char* key, const char*, bool checked) override
    {
        if (checked && gReplies.Byte() % 16 == 0)
            throw MvError(MvErr::MeasDeviceNotFound, key, SourceFile(), __LINE__, 0);
    }
    MvI1TablePosition GetPosition(bool) override
    {
        // Braces evaluate left to right, so the first four bytes fill the first member. Any bit
        // pattern can arrive, NaN and infinity included.
        return MvI1TablePosition{gReplies.Value<float>(), gReplies.Value<float>()};
    }
    void SetPosition(MvI1TablePosition, bool) override {}
    void MoveHome() override {}
    void SetPatchLimits(float width, float height, MvString& warnings) override
    {
        MvI1TableCore::WarnIfSmaller(width, height, MvI1PatchLimits{7.0f, 8.0f, "WidthKey", "HeightKey"}, warnings);
    }
    void ClearScan() override { mResults.RemoveAll(); }
    MvArray<MvMatrix>& ScanResults() override { return mResults; }
    // Bytes 0 to 255 become -8 to 247; a used-up input gives -8.
    int AvailableSamples() override { return int(gReplies.Byte()) - 8; }  // may be negative
    void ReadSpectrum(int, float* values) override
    {
        // Takes 144 input bytes, and values must have room for 36 floats.
        for (int i = 0; i < 36; ++i)
            values[i] = gReplies.Value<float>();
    }
    bool KnownModel() override { return gReplies.Byte() % 2; }
    void PressButton() override {}
    void Park() override {}

private:
    MvI1TableKind mKind;
    MvArray<MvMatrix> mResults;
};

void Query(MvI1TableCore& core, FuzzTableSdk& sdk, const char* key)
{
    char out[64] = {};
    // A named local, so the pointer handed to the request stays valid until GetInfo returns.
    const std::string data = gReplies.Line();
    MvI1InfoRequest request(key, data.c_str(), out, sizeof out, sdk.SourceFile());
    core.GetInfo(sdk, request, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    // Must come before the first draw: the global reader still points at the previous input. Byte
    // 0 is held back to pick the table kind.
    gReplies.Reset(data + 1, size - 1);
    // The shared readers of SDK texts first: a list and an expiry time.
    const MvString list(gReplies.Line().c_str());
    MvI1ListHasEntry(list, "ReflectanceSpot");
    MvI1CalibrationTimeLeft(MvString(gReplies.Line().c_str()));
    // Fills the whole offered room first, then draws the status, 0 to 255.
    MvI1ReadSdkText<uint32_t>([](char* buffer, uint32_t* room) {
        gReplies.Bytes(buffer, *room);
        return int32_t(gReplies.Byte());
    });

    FuzzTableSdk sdk(data[0] & 1 ? MvI1TableKind::Tabulex : MvI1TableKind::Tabulor);
    MvI1TableCore core;
    static const char* const kKeys[] = {"SetCorners", "GetCorner", "MoveTo", "SetUseFourthCorner", "IncDeviceState",
        "DecDeviceState", "DeviceState", "SupportsMode", "NeedsChartPosition", "TriggerButton", "GetLastCorner",
        "ChartMeasure", "QueryDevice", "ResetCorners", "Cancel"};
    // The try encloses the loop, so the first MvError ends the run for this input, not just the
    // step.
    try {
        for (int step = 0; step < 64 && !gReplies.Empty(); ++step) {
            const uint8_t what = gReplies.Byte();
            switch (what % 8) {
            case 0:
                // Gives -1 to 3, so a corner below zero is tried too: byte 9 gives 9 % 5 - 1 = 3,
                // byte 0 gives -1.
                core.SetCorner(sdk, int(gReplies.Byte() % 5) - 1);
                break;
            case 1:
                core.ProcessDeviceStates(sdk);
                break;
            case 2: {
                MvError record;
                core.PreparePatchRecognition(sdk, &record);
                break;
            }
            case 3:
                core.PrepareScan(sdk);
                break;
            case 4:
                // Rows here go up to 255 but only to 7 in RowEnd, and nothing pairs the two calls,
                // so ends without a matching begin occur.
                core.RowBegin(sdk, gReplies.Byte());
                break;
            case 5:
                core.RowEnd(sdk, gReplies.Byte() % 8);
                MvI1TableCore::RaiseCallbackError();
                break;
            case 6:
                Query(core, sdk, kKeys[gReplies.Byte() % (sizeof kKeys / sizeof kKeys[0])]);
                break;
            default:
                core.ButtonPressedEvent(sdk);
                break;
            }
            // Checked after each step that did not throw. With no results the loop body never
            // runs, so results[0] is not touched.
            const MvArray<MvMatrix>& results = sdk.ScanResults();
            for (int i = 0; i < results.GetSize(); ++i)
                if (results[i].GetCols() != results[0].GetCols())
                    std::abort();
        }
    } catch (const MvError&) {
    }
    return 0;
}
