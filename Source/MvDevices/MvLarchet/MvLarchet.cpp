/*
 * Runs chart measurements on a KONICA MINOLTA instrument through the FD9 SDK. Open connects and
 * registers the event handler; a chart setup then stores the layout, Measure collects one
 * reference patch per call, and an empty patch builds the SDK's reference and definition records
 * and marks the measurement busy. From there the SDK's events drive the chart through capture,
 * patch recognition and measuring, and ProcessMeasurement fills one data set per condition.
 * GetData waits for busy to fall and then hands out one column per call. Host calls and events
 * meet in one process-wide state behind a recursive lock, so the layout must be set before the
 * empty patch that uses it.
 */
#include "MvDevices/MvLarchet/MvLarchet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvLarchet";
// The model text the SDK connects with, and the name "Name" answers, in both deliverables.
constexpr const char* kModelName = "MYIRO-9";
// GetInstrumentationText replaces this text by kModelName inside the SDK's product name, for
// products whose showsMyiroName is set.
constexpr const char* kFd9ProductName = "KONICA MINOLTA FD-9";

constexpr int kLogDevice = 17;  // "MeasDevice"
// The detail category carries per-event and per-patch lines. Where a line needs a formatted
// colour, the code asks IsDebugCategoryOn first, so the formatting costs nothing while the
// category is off.
constexpr int kLogDetail = 18;

// Compared with the device count, not with a result code.
constexpr int32_t kNoDevicesFound = 0;
// Negative, so the plug-in's own outcomes cannot collide with the SDK result codes or event
// numbers listed below. GetFd9ErrorText has no text for them, which is why LogSdkError prints just
// the label for these two.
constexpr int32_t kOwnFailure = -1;  // a failed step of the plug-in's own
constexpr int32_t kOwnWarning = -2;  // a warning of the plug-in's own
constexpr int kDefinitionMargin = 8;  // chart-unit border around the patches of a defined chart
constexpr const char* kConditionNames = "M0/M1/M2";
constexpr int kNameRoom = 50;  // "Name" asks for this much room, whatever the name's length
constexpr int kRawValues = 152;
constexpr int kSpectrumValues = 36;  // 380 to 730 nm in 10 nm steps
// Size of the scratch buffer for FD9_GetPatchRecognitionResult2. The buffer is passed through
// ProcessPatchRecognition and dropped; its content is not read here.
constexpr size_t kRecognitionWorkBytes = 1172;
// Instrument codes of M0, M1 and M2, the conditions a read-out delivers, in this order.
constexpr int32_t kReadConditionCodes[] = {0, 2, 15};

// As a macro it expands __LINE__ at the place of use, so the error carries the line that raised
// it. The code is the bare enumerator name, and the message may be null or the c_str() of a
// temporary, which lives until the throw expression has been evaluated.
#define MV_LARCHET_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// ---- text tables ----

struct CodeText {
    int32_t code;
    const char* text;
};

// Searched linearly by GetFd9ErrorText; a code without an entry yields an empty text, and the log
// line then shows the number and the label.
constexpr CodeText kResultTexts[] = {
    {1001, "Invalid parameter."},
    {1002, "Device detection failure."},
    {1003, "Connection failure."},
    {1004, "Disconnection failure."},
    {1005, "Output buffer is not enough."},
    {1006, "Creation failure of a QR Code image."},
    {1007, "Communication error."},
    {1008, "Patch recognition failure in the clip region."},
    {1009, "Invalid parameter in QR code data."},
    {1010, "Memory allocate error."},
    {1101, "Busy (being processed)."},
    {1102, "Couldn't use with disconnect state."},
    {1103, "Couldn't use with connect state."},
    {1104, "Couldn't use with the current SDK status."},
    {1105, "Invalid error (IP connection exists)."},
    {1106, "The number of the jobs which can be registered was exceeded."},
    {1107, "Job not found."},
    {1108, "Couldn't use with registered jobs."},
    {1109, "Matching unperformed."},
    {1110, "Setting error for measurement data."},
    {1111, "Couldn't get measurement result."},
    {1112, "Not available with Ethernet connection."},
    {1201, "Fixed form detection failure."},
    {1202, "The plural adaptable insertion directions(0/90/180/270 degree) were found."},
    {1203, "The area is overlapped, but the number of lines discords."},
    {1204, "More than one area is overlapped."},
    {1205, "Area isn't overlapped."},
    {1206, "Area number disagreement."},
    {1209, "Other warning."},
    {1901, "The periodical calibration warning."},
    {1999, "Other error."},
};

// An event number with two strings: name goes to the detail log, text goes to the device log and
// to the answer of "LastError".
struct EventText {
    int32_t code;
    const char* name;
    const char* text;
};

// The same numbers serve as status codes: the "Status" query looks its code up here for the log,
// and Close decides by these numbers how to end a running measurement.
constexpr EventText kEventTexts[] = {
    {0, "SDK_WAIT_NO_AUTHORITY", "Standby (No authority)"},
    {1, "SDK_WAIT_AUTHORITY", "Standby (Authority)"},
    {2, "SDK_RUN_FEED", "Chart feeding"},
    {3, "SDK_WAIT_FEED_COMPLETION", "Chart feeding completion"},
    {4, "SDK_RUN_CAPTURE", "Chart capturing"},
    {5, "SDK_WAIT_CAPTURE_COMPLETION", "Chart capturing completion"},
    {6, "SDK_RUN_PATCHRECOG", "Patch recognition"},
    {7, "SDK_WAIT_PATCHRECOG_COMPLETION", "Patch recognition completion"},
    {8, "SDK_RUN_MEASURE", "Measuring"},
    {9, "SDK_WAIT_MEASURE_COMPLETION", "Measurement completion"},
    {10, "SDK_WAIT_CANCEL_COMPLETION", "Measurement cancellation completion"},
    {11, "SDK_NOTYFY_PATCHCOUNT", "Completion of measurement of specified number of patches"},
    {101, "SDK_WAIT_ERROR_COVEROPEN", "ERROR: Cover open"},
    {102, "SDK_WAIT_ERROR_PAPERJAM", "ERROR: JAM"},
    {103, "SDK_WAIT_ERROR_COMMUNICATION", "ERROR: Communication error (USB/Ether)"},
    {201, "SDK_WAIT_ERROR_PREMEASURE", "ERROR: Measurement setup failure"},
    {202, "SDK_WAIT_ERROR_MEASURE", "ERROR: Measurement failure"},
    {203, "SDK_WAIT_ERROR_SENSOR", "ERROR: Measurement sensor no response"},
    {204, "SDK_WAIT_ERROR_CALCULATION", "ERROR: Calculation error"},
    {205, "SDK_WAIT_ERROR_CHARTTOOLONG", "ERROR: Chart is too long"},
    {206, "SDK_WAIT_ERROR_MEMORY", "ERROR: Memory alloc error"},
    {301, "SDK_WAIT_ERROR_FATAL", "ERROR: Fatal error"},
};

// Bits 16 to 20 and 23 repeat the texts of bits 0 to 4 and 7 (the same finding, judged
// as an error).
const char* const kDeviationX = "Maximum deviation in a patch interval (horizontal direction) is big.";
const char* const kDeviationY = "Maximum deviation in a patch interval (vertical direction) is big.";
const char* const kIntervalX =
    "Maximum difference of the patch interval (horizontal direction) compared with the definition data is big.";
const char* const kIntervalY =
    "Maximum difference of the patch interval (vertical direction) compared with the definition data is big.";
const char* const kAreaSize = "Maximum difference of the area size compared with the definition data is big.";
const char* const kCorrelation =
    "The density coefficient of correlation of patches compared with the definition data is small.";

// The index is the bit number in the reliability word, so the order and the 32 entries must stay
// as they are. A null entry is a bit without text, which GetRecognitionWarningText skips.
const char* const kRecognitionTexts[32] = {
    kDeviationX, kDeviationY, kIntervalX, kIntervalY, kAreaSize, nullptr, nullptr, kCorrelation,
    nullptr, "White row or column outside the area was eliminated.", "Some patch isn't monochromatic.", nullptr,
    nullptr,
    "The scale difference between the definition data and the image is great (The print scale is different.)",
    "A position adjustment of definition data and an image is failed (It's judged by color information.)",
    "A recognized patch area isn't a rectangle.",
    kDeviationX, kDeviationY, kIntervalX, kIntervalY, kAreaSize,
    "The number of areas is different from definition data.",
    "The number of patches is different from definition data.", kCorrelation,
    "There is an area in measuring range outside.", "More than one area is piled reciprocally.",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Returns a pointer into the static table, or null for an unlisted code; both callers test for
// null and fall back to a text of their own.
const EventText* FindEvent(int32_t code)
{
    for (const EventText& entry : kEventTexts)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// ---- the process-wide measuring state ----

// Chart layout of the chart-setup query. The integers count in unsigned arithmetic, as
// the SDK's records do.
struct ChartSettings {
    // Rows on one page, while maxRows counts the rows of the whole chart. RowsOnPage relies on
    // this difference to find how many rows the last page still has.
    uint32_t rows = 0;
    uint32_t cols = 0;
    uint32_t maxRows = 0;
    uint32_t pages = 0;
    uint32_t page = 0;
    // The lengths are in chart units and go to the SDK as hundredths. A patch width of 0 means the
    // size is unknown, and PrepareMeasurement then leaves pitch and patch size out of the
    // definition.
    double patchWidth = 0.0;
    double patchHeight = 0.0;
    double gapWidth = 0.0;
    double gapHeight = 0.0;
    // Chart width and height are stored and reported by the "ChartSetup" query, and a second
    // recognition pass overwrites them. The definition built for the SDK does not use them; it
    // computes its size from patches and gaps.
    double chartWidth = 0.0;
    double chartHeight = 0.0;
    double topLeftX = 0.0;
    double topLeftY = 0.0;
};

// One chart measurement at a time per loaded plug-in: shared by every device object and
// the SDK's event handler, which may run on the SDK's thread. Every access holds
// StateLock (recursive: the operations call each other).
struct MvLarchetState {
    bool busy = false;         // a started chart measurement has not ended, been cancelled or failed
    // The values set here are 2 feeding, 3 capturing, 4 captured, 5 recognising, 7 measuring with
    // a patch count, 8 data saved, 9 cancelled or wrong count, 10 standing by and 11 failed. The
    // host may also write a value through the "DeviceState" query, where 1 additionally sets busy.
    int32_t deviceState = 0;   // progress answered by "DeviceState"
    int32_t lastEvent = 0;
    int32_t count = -1;        // patch count of events 8 and 11; -1 after any other event
    // Index into the areas of the last recognition result, -1 without a match. ProcessMeasurement
    // uses it to keep the readings of this area and to pass over patches of other areas.
    int32_t selectedArea = -1; // recognised area that matches the chart settings
    int32_t conditionCode = 0; // instrument code of the measurement condition
    int32_t illuminant = 2;    // SDK option 1
    int32_t observer = 0;      // SDK option 2
    ChartSettings chart;
    // Number of patches announced through Measure. The recognised area must hold exactly this
    // many, and event 9 saves its data when the measured count equals it.
    int32_t targetCount = 0;
    FD9_SystemInfo systemInfo{};
    MvVector spot;
    MvMatrix result;  // reference values while announcing; the selected data set at read-out
    MvMatrix raw;     // 152 raw values per patch, 'OTHR'
    MvArray<MvMatrix> dataSets;  // M0, M1, M2
    MvString lastErrorText;
    // A patchCount above 0 switches recognition from automatic to matching against this record, so
    // clearing the record also selects the mode for the next capture.
    FD9_ChartDefinition definition{};
    // Holds a plain pointer into referencePatches. Whoever resizes or clears that vector must
    // renew or reset this record as well, or the SDK would be handed a dangling pointer.
    FD9_ReferenceData references{};
    std::vector<FD9_PatchRecord> referencePatches;  // what references.patches points to
    std::vector<FD9_MeasurePoint> measurePoints;
    // Refreshed on events 0 and 1 and read after a capture to find the name of the job that
    // produced it.
    FD9_JobList jobs{};
};

std::recursive_mutex& StateLock()
{
    // A function-local static is created on first use, and C++ makes that creation thread-safe, so
    // the lock is ready even if the first caller is on the SDK's thread.
    static std::recursive_mutex lock;
    return lock;
}

MvLarchetState& State()
{
    static MvLarchetState state;
    return state;
}

using StateGuard = std::lock_guard<std::recursive_mutex>;

// How long GetData waits for a chart measurement to end, and how often it looks.
constexpr uint32_t kMeasurementLimitMs = 600000;
// The poll sleeps with the lock released, so this interval bounds how late the end of a chart is
// noticed, not how long events are held up.
constexpr int kBusyPollMs = 20;

// The SDK's character fields may fill their whole array without a terminator. strnlen stops at the
// field's size, so the text is cut there instead of reading on into the next field.
MvString FixedText(const char* text, size_t size) { return MvString(text, int(strnlen(text, size))); }

// A length in chart units as the SDK's hundredths, truncated toward zero; values outside
// the int32 range (or NaN from a hostile setup) are limited instead of being undefined.
int32_t Hundredths(double value)
{
    // For example 7.5 becomes 750 and 1.239 becomes 123, while 3e7 scales to 3e9, above
    // 2147483647, and is limited to that value.
    const double scaled = value * 100.0;
    // NaN has to be caught first: it compares false with both limits below and would reach the
    // cast, which is undefined for it.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

// Rows of the chart on the selected page: the rows left below the earlier pages, at most
// Rows. A page at or beyond the end of the chart has none (computed in 64 bits: never a
// wrap to a full page).
uint32_t RowsOnPage(const ChartSettings& chart)
{
    // With 20 rows per page and 50 rows in the chart, page 0 has 20 rows; page 2 starts after 40
    // rows and has min(20, 10) = 10; page 3 starts at 60, beyond the end, and has none. The page
    // number counts from 0 here.
    const uint64_t before = uint64_t(chart.rows) * chart.page;
    if (before >= chart.maxRows)
        return 0;
    return uint32_t(std::min<uint64_t>(chart.rows, chart.maxRows - before));
}

void StopMeasurement()
{
    // The SDK takes the flag by address. A failure is logged and goes no further, because the
    // callers are already on their way out of a measurement and must still reset their own state.
    const bool stop = true;
    if (const int32_t r = FD9_StopMeasurement(&stop))
        LogSdkError(r, "FD9_StopMeasurement(true)");
}

void ExitMeasurement()
{
    const int32_t zero = 0;
    if (const int32_t r = FD9_ExitMeasurement(&zero, 0))
        LogSdkError(r, "FD9_ExitMeasurement(0,0)");
}

// Fills the reference data record from the announced patches (one column each).
void SetReferenceData(const MvMatrix& matrix)
{
    MvLarchetState& s = State();
    // The record is reset before the vector it points to is cleared, so a raise further down
    // leaves an empty record and not a pointer to old patches.
    s.references = FD9_ReferenceData{};
    s.referencePatches.clear();
    int32_t kind = 0;
    int channels = 0;
    if (matrix.GetColorType() == MvColorType::CMYK) {
        kind = 0;
        channels = 4;
    } else if (matrix.GetColorType() == MvColorType::RGB) {
        kind = 1;
        channels = 3;
    }
    // For a colour type other than CMYK or RGB the channel count stays 0, so just a matrix without
    // rows passes. That is the empty matrix Measure passes when nothing was announced; three rows
    // of another type raise here.
    if (matrix.GetRows() != channels)
        MV_LARCHET_RAISE(WrongDataType,
                         MvString::Format("MvLarchet: reference values with %d channels do not fit their colour type",
                                          matrix.GetRows())
                             .c_str());
    const int count = channels > 0 ? matrix.GetCols() : 0;
    // Without a chart layout the column count is 0; one patch per row then avoids a division by
    // zero below.
    const uint32_t perRow = s.chart.cols ? s.chart.cols : 1;
    s.referencePatches.resize(size_t(count));
    const double* values = matrix.GetData();
    for (int i = 0; i < count; ++i) {
        FD9_PatchRecord& record = s.referencePatches[size_t(i)];
        // Patches are numbered row by row: with 10 columns, patch 23 gets 23 / 10 = 2 and 23 % 10
        // = 3. The four values start at 0, so an RGB patch leaves the fourth at 0.
        record = FD9_PatchRecord{0, uint32_t(i) / perRow, uint32_t(i) % perRow, {0.0f, 0.0f, 0.0f, 0.0f}};
        // The matrix stores one channel after the other, so channel k of patch i lies at k * count
        // + i. With 200 patches, channel 2 of patch 5 is element 405.
        for (int k = 0; k < channels; ++k)
            record.values[k] = float(values[int64_t(k) * count + i]);
    }
    // The pointer is taken after the vector has its final size, since a later resize could move
    // the patches. An empty list is passed as null.
    s.references = FD9_ReferenceData{kind, int32_t(count), count ? s.referencePatches.data() : nullptr};
}

// The common ending of the event handler for a step's result r: -2 a warning line, any
// other non-zero result an error line that ends the measurement.
void FinishEvent(int32_t r, int32_t event, uint32_t jobId, uint32_t page, uint32_t count)
{
    if (r == 0)
        return;
    MvLarchetState& s = State();
    const MvString text = GetFd9StateText(event);
    // A warning leaves deviceState and busy alone, so the measurement counts as still running.
    // Event 101, cover open, takes this way; event 301 arrives with its own number as result and
    // falls through to the error ending.
    if (r == kOwnWarning) {
        DebugPrintf(kLogDevice, "WARNING: %s, JobID: %u, Page: %u, Counts: %u", text.c_str(), jobId, page, count);
        return;
    }
    DebugPrintf(kLogDevice, "ERROR: %s, JobID: %u, Page: %u, Counts: %u", text.c_str(), jobId, page, count);
    s.deviceState = 11;
    s.busy = false;
}

// Event 5: the capture is checked for a job or barcode data, then recognition starts.
int32_t OnCaptureFinished(uint32_t jobId)
{
    MvLarchetState& s = State();
    // Starts at 1, a value other than 0, because ProcessCaptureResult takes 0 as the sign that
    // barcode data was read.
    int32_t kind = 1;
    FD9_CaptureData capture{};
    s.deviceState = 4;
    int32_t r = MvLarchet::ProcessCaptureResult(jobId, &kind, &capture);
    if (r != 0) {
        s.lastErrorText = "Barcode data not found.";
        LogSdkError(r, s.lastErrorText);
        return r;
    }
    DebugPrintf(kLogDevice, "%s", "Start patch recognition...");
    s.deviceState = 5;
    // PrepareMeasurement fills the definition for a chart with a set layout. In freeform mode it
    // is not called, the patch count stays 0 and recognition runs without a definition.
    const bool matching = s.definition.patchCount > 0;
    DebugPrintf(kLogDevice, "%s", matching ? "Matching + auto recognition..." : "Auto recognition...");
    const int32_t mode = matching ? 4 : 0;
    const int32_t zero = 0;
    // The SDK is handed the addresses of the shared definition and reference records, which belong
    // to the process-wide state and so outlive this handler call.
    r = FD9_StartPatchRecognition(&mode, matching ? &s.definition : nullptr, &s.references, &zero, &zero);
    if (r != 0) {
        LogSdkError(r, "FD9_StartPatchRecognition()");
        StopMeasurement();
    }
    return r;
}

// Second pass of patch recognition: the area of the first result that matched the chart
// settings becomes the definition the second pass matches against.
void BuildSecondPassDefinition(const FD9_ChartDefinition& result)
{
    MvLarchetState& s = State();
    s.chart.chartWidth = 0.0;
    s.chart.chartHeight = 0.0;
    s.chart.patchWidth = 0.0;
    s.chart.patchHeight = 0.0;
    s.definition = FD9_ChartDefinition{};
    // Selected by ProcessPatchRecognition just before. The bounds test protects the array accesses
    // below; if it fails, the definition and the chart sizes remain cleared.
    const int32_t a = s.selectedArea;
    if (a < 0 || a >= FD9_MAX_AREAS)
        return;
    FD9_ChartDefinition& d = s.definition;
    d.areaCount = 1;
    // The matched area moves to index 0, because the new definition describes one area. If area 2
    // matched, its layout and its geometry both come from index 2.
    d.areas[0] = result.areas[a];
    // Takes the patches of the chosen area, not the total of the result. A count above 0 also
    // makes the next event 7 measure instead of starting yet another pass.
    d.patchCount = result.areas[a].patches;
    d.geometry[0] = result.geometry[a];
    d.width = result.width;
    d.height = result.height;
    d.block1816 = result.block1816;
    std::memcpy(d.block1820, result.block1820, sizeof(d.block1820));
    std::memcpy(d.block3424, result.block3424, sizeof(d.block3424));
    std::memcpy(d.block3440, result.block3440, sizeof(d.block3440));
    // Back from hundredths to chart units: 21000 becomes 210.0. "ChartSetup" then reports the
    // recognised sizes in place of those the host had set.
    s.chart.chartWidth = double(uint32_t(result.width)) / 100.0;
    s.chart.chartHeight = double(uint32_t(result.height)) / 100.0;
    s.chart.patchWidth = double(uint32_t(result.geometry[a].patchWidth)) / 100.0;
    s.chart.patchHeight = double(uint32_t(result.geometry[a].patchHeight)) / 100.0;
}

// Event 7: the recognition is judged; a clean result or a second pass starts measuring,
// a result with warnings only is matched once more.
void OnRecognitionFinished(int32_t event, uint32_t jobId, uint32_t page, uint32_t count)
{
    MvLarchetState& s = State();
    uint32_t reliability = 0;
    std::vector<uint8_t> work(kRecognitionWorkBytes);
    FD9_ChartDefinition result{};
    int32_t r = MvLarchet::ProcessPatchRecognition(&reliability, work.data(), &result);
    // An own warning passes on because the reliability word decides below what to do with it; any
    // other non-zero result ends the measurement here.
    if (r != 0 && r != kOwnWarning) {
        StopMeasurement();
        s.deviceState = 11;
        LogSdkError(kOwnFailure, "ProcessPatchRecognition()");
        FinishEvent(kOwnFailure, event, jobId, page, count);
        return;
    }
    const int32_t one = 1;
    // Three ways lead on from here. No finding at all measures at once; warnings without a
    // definition build one from this result and recognise again; warnings with a definition are
    // accepted and measured. The last case is what ends the second pass.
    if (reliability == 0) {
        DebugPrintf(kLogDevice, "%s", "Measurement start (use result of autorecog)...");
        r = FD9_StartMeasurement2(&one, &one);
    } else if (s.definition.patchCount <= 0) {
        BuildSecondPassDefinition(result);
        DebugPrintf(kLogDevice, "%s", "Matching + auto recognition...");
        const int32_t mode = 4;
        const int32_t zero = 0;
        r = FD9_StartPatchRecognition(&mode, &s.definition, &s.references, &zero, &zero);
        if (r != 0)
            LogSdkError(r, "FD9_StartPatchRecognition()");
    } else {
        DebugPrintf(kLogDevice, "%s", "Measurement start (RECOG_COMBINE, use result of matching)...");
        r = FD9_StartMeasurement2(&one, &one);
        // The definition has served its purpose once measuring has been started. With it cleared,
        // a later capture is not matched against this chart unless a new definition has been
        // prepared.
        s.definition = FD9_ChartDefinition{};
    }
    if (r == 0)
        return;
    StopMeasurement();
    s.deviceState = 11;
    LogSdkError(r, "FD9_StartMeasurement2()");
    // An r of 0 has returned above, so this reports a failed start of either the measurement or
    // the second pass, and it clears busy so that a waiting GetData can go on.
    FinishEvent(r, event, jobId, page, count);
}

// Events 9 and 10: the patches measured are read, the instrument's job ends.
int32_t OnMeasurementEnded(int32_t event, uint32_t count)
{
    MvLarchetState& s = State();
    int32_t r = 0;
    // The SDK's count is unsigned. Limiting it to the int32 maximum keeps a huge count from
    // turning negative in the comparison and the read-out below.
    const int32_t measured = int32_t(std::min<uint32_t>(count, uint32_t(std::numeric_limits<int32_t>::max())));
    if (event == 9) {
        DebugPrintf(kLogDevice, "%s", "Measurement completion...");
        // Event 9 saves nothing unless the count is exact: with 200 patches announced, 199
        // measured ones give state 9 and no read-out. A cancelled measurement, event 10, reads
        // whatever number was measured.
        if (measured == s.targetCount) {
            DebugPrintf(kLogDevice, "%s", "Save measurement data.");
            r = MvLarchet::ProcessMeasurement(s.targetCount);
            if (r != 0)
                LogSdkError(r, "ProcessMeasurement()");
            else
                s.deviceState = 8;
        } else {
            DebugPrintf(kLogDevice, "The count of measurement data does not match. (measured: %d, target: %d)",
                        int(measured), int(s.targetCount));
            s.deviceState = 9;
        }
    } else if (measured != 0) {
        DebugPrintf(kLogDevice, "%s", "Measurement processing...");
        r = MvLarchet::ProcessMeasurement(measured);
        if (r != 0) {
            LogSdkError(r, "ProcessMeasurement()");
        } else {
            DebugPrintf(kLogDevice, "%s", "Measurement canceled.");
            s.deviceState = 9;
        }
    } else {
        s.deviceState = 10;
    }
    // Cleared after the read-out, while the handler still holds the lock. A polling GetData
    // therefore finds the data sets in place as soon as it sees busy false.
    s.busy = false;
    ExitMeasurement();
    return r;
}

void HandleEvent(int32_t event, uint32_t jobId, uint32_t page, uint32_t count)
{
    MvLarchetState& s = State();
    DebugPrintf(kLogDetail, "DeviceEventHandler_1_1: %s, JobID: %u, Page: %u, Counts: %u",
                GetFd9EventName(event).c_str(), jobId, page, count);
    // Resetting the count before the switch makes "LastPatch" answer an empty text after events
    // without a patch count; events 8 and 11 set it again.
    s.count = -1;
    s.lastEvent = event;
    int32_t r = 0;
    switch (event) {
    case 0:
    case 1:
        FD9_GetJobList(&s.jobs);
        s.deviceState = 10;
        return;
    case 2:
        s.deviceState = 2;
        return;
    case 3:
        DebugPrintf(kLogDevice, "%s", "Capture...");
        s.deviceState = 3;
        // A capture that cannot start is stopped, and the break then leads to FinishEvent, which
        // sets state 11 and clears busy. With r at 0 that call does nothing.
        r = FD9_StartCapture();
        if (r != 0) {
            LogSdkError(r, MvString());
            StopMeasurement();
        }
        break;
    case 4:
        s.deviceState = 10;
        return;
    case 5:
        r = OnCaptureFinished(jobId);
        break;
    case 7:
        OnRecognitionFinished(event, jobId, page, count);
        return;
    case 8:
        s.count = int32_t(count);
        return;
    case 9:
    case 10:
        r = OnMeasurementEnded(event, count);
        break;
    case 11:
        s.deviceState = 7;
        s.count = int32_t(count);
        // If busy has been dropped meanwhile, as "Cancel" does, a late patch count must not report
        // progress, so state 7 is replaced by 9.
        if (!s.busy)
            s.deviceState = 9;
        return;
    case 101:
    case 102:
        r = kOwnWarning;  // cover open, paper jam: the instrument waits for the user
        break;
    case 103:
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
    case 301:
        // These errors end the measurement on both sides: busy falls and the instrument's job is
        // exited. Returning the event number as r makes FinishEvent write the error line and set
        // state 11.
        s.busy = false;
        ExitMeasurement();
        MvLarchet::ClearData();
        s.lastErrorText = GetFd9StateText(event);
        r = event;
        break;
    default:
        return;  // event 6 only logs
    }
    FinishEvent(r, event, jobId, page, count);
}

}  // namespace

// ---- texts and logging ----

MvString GetFd9ErrorText(int32_t code)
{
    for (const CodeText& entry : kResultTexts)
        if (entry.code == code)
            return MvString(entry.text);
    return MvString();
}

MvString GetFd9EventName(int32_t code)
{
    // An unlisted event shows as its bare number in the log, whereas GetFd9StateText answers an
    // empty text for it.
    const EventText* entry = FindEvent(code);
    return entry ? MvString(entry->name) : MvString::Format("%d", int(code));
}

MvString GetFd9StateText(int32_t code)
{
    const EventText* entry = FindEvent(code);
    return entry ? MvString(entry->text) : MvString();
}

MvString GetRecognitionWarningText(uint32_t reliability)
{
    MvString text;
    for (int bit = 0; bit < 32; ++bit) {
        // Bits with a text are joined by line breaks in ascending order. For 0x00200200, bits 9
        // and 21 are set and give two lines: the eliminated white row, then the different number
        // of areas.
        if (!(reliability & (uint32_t(1) << bit)) || !kRecognitionTexts[bit])
            continue;
        if (!text.IsEmpty())
            text += "\n";
        text += kRecognitionTexts[bit];
    }
    return text;
}

// Code 1003 with the label "X" logs "- ERROR (1003): Connection failure. - X". Code 0 without a
// label logs nothing, so callers can pass an SDK result straight in; code 0 with a label logs the
// label without a number.
void LogSdkError(int32_t code, const MvString& label)
{
    try {
        MvString text = GetFd9ErrorText(code);
        if (!label.IsEmpty()) {
            if (!text.IsEmpty())
                text += " - ";
            text += label;
        }
        if (code != 0)
            DebugPrintf(kLogDevice, "- ERROR (%d): %s", int(code), text.c_str());
        else if (!text.IsEmpty())
            DebugPrintf(kLogDevice, "- ERROR: %s", text.c_str());
    } catch (...) {
        // logging never fails the step it reports
    }
}

// Called by the SDK, possibly on its own thread, hence the C linkage and the lock around the whole
// event. Host calls that hold the lock delay the event until they return.
extern "C" void DeviceEventHandler_1_1(int32_t event, uint32_t jobId, uint32_t page, uint32_t count)
{
    try {
        const StateGuard hold(StateLock());
        HandleEvent(event, jobId, page, count);
    } catch (...) {
        // Nothing unwinds into the SDK. A failure inside the handler (memory) ends the
        // measurement as every other failure does.
        try {
            // Unwinding has released the first guard, so the lock is taken anew. Taking it can
            // itself throw, which the inner catch keeps from reaching the SDK.
            const StateGuard hold(StateLock());
            State().deviceState = 11;
            State().busy = false;
        } catch (...) {
        }
    }
}

// ---- construction, open and close ----

MvLarchet::MvLarchet(const MvLarchetProduct& product) : mProduct(product), mDeviceList(1)
{
    // The state is shared by the whole process, so creating a device object also resets the busy
    // flag and the results that another object would see.
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    SetDebugCategory(kLogDevice, true);
    s.busy = false;
    s.spot = MvVector(kSpectrumValues, MvColorType::Reflectance);
    s.result = MvMatrix();
    s.result.SetColorType(MvColorType::Reflectance);
    s.result.Fill(0.0);
}

MvLarchet::~MvLarchet()
{
    try {
        // A destructor must not let an exception out, since that would end the program; a failing
        // Close is therefore swallowed.
        Close();
    } catch (...) {
    }
}

void MvLarchet::Open()
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    // Opening an open device changes nothing, which also protects a running measurement from the
    // resets below.
    if (mOpen)
        return;
    DebugPrintf(kLogDevice, "%s", "MvLarchet::Open");
    s.busy = false;
    s.deviceState = 0;
    ClearData();

    FD9_GetSystemInfo(&s.systemInfo);
    DebugPrintf(kLogDevice, "MvLarchet: SDK version %d.%d.%d", int(s.systemInfo.sdkVersion[0]),
                int(s.systemInfo.sdkVersion[1]), int(s.systemInfo.sdkVersion[2]));
    if (const int32_t r = FD9_RegisterDisplayImage(nullptr, nullptr, nullptr))
        LogSdkError(r, "FD9_RegisterDisplayImage");
    // Registered before FD9_Connect, so there is no gap in which an event of the connected
    // instrument finds no handler. A failure is logged and Open goes on.
    if (const int32_t r = FD9_RegisterDeviceEventHandler(&DeviceEventHandler_1_1))
        LogSdkError(r, "FD9_RegisterDeviceEventHandler");

    // mSelectedDevice points into this list, so the list must not be resized while a device is
    // selected. It has room for one entry, matching the capacity passed to the SDK.
    mDeviceList.assign(1, FD9_DeviceEntry{});
    mDeviceCount = 0;
    const uint32_t capacity = 1;
    const int32_t listed = FD9_GetDeviceList(mDeviceList.data(), &mDeviceCount, &capacity);
    LogSdkError(listed, MvString());
    bool connected = false;
    // Tested before the list's result, so an empty list gets its own message whatever code the SDK
    // returned with it.
    if (mDeviceCount == kNoDevicesFound) {
        DebugPrintf(kLogDevice, "- ERROR: %s", "Failed to find devices. No device connected?");
    } else if (listed == 0) {
        mSelectedDevice = &mDeviceList[0];
        const int32_t r = FD9_Connect(mSelectedDevice, kModelName);
        // A due periodical calibration is a warning: the connection stands and the device counts
        // as open.
        if (r == 0 || r == FD9_WARNING_PERIODICAL_CALIBRATION) {
            mOpen = true;
            DebugPrintf(kLogDevice, "- Connected to %s",
                        FixedText(mSelectedDevice->name, sizeof(mSelectedDevice->name)).c_str());
            // System info is read a second time, now with the instrument connected, and fills the
            // fields that "SerialNumber" and "Instrumentation" answer from. If it fails, Open
            // fails too, although mOpen is already true.
            connected = FD9_GetSystemInfo(&s.systemInfo) == 0;
        } else {
            LogSdkError(r, MvString());
        }
    }
    if (connected) {
        DebugPrintf(kLogDevice, "- Device opened\n%s", GetInstrumentationText("\n").c_str());
        return;
    }
    // Because mOpen is set right after the connect, Close can disconnect an instrument whose
    // system info could not be read, before the error is raised.
    Close();
    MV_LARCHET_RAISE(MeasDeviceNotFound, nullptr);
}

void MvLarchet::Close()
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    s.busy = false;
    if (mOpen && mSelectedDevice) {
        DebugPrintf(kLogDevice, "%s", "MvLarchet::Close");
        FD9_Status status{};
        // Stays -1 when the status query fails, so neither ending below is chosen and Close
        // proceeds to the disconnect.
        int32_t code = -1;  // none of the codes below
        if (const int32_t r = FD9_GetStatus(&status))
            LogSdkError(r, "MvLarchet::GetDeviceStatus()");
        else
            code = status.code;
        // Codes 2 to 8 are phases still in progress and are stopped; 9, 10 and the error codes are
        // measurements that have ended and just need their job exited. Standby, 0 or 1, needs
        // neither.
        if (code >= 2 && code <= 8) {
            StopMeasurement();
        } else if (code == 9 || code == 10 || (code >= 101 && code <= 103) || (code >= 201 && code <= 206) ||
                   code == 301) {
            s.busy = false;
            ExitMeasurement();
        }
        // The result passes through LogSdkError, so a failed disconnect is logged and the device
        // is still marked closed. The handler is unregistered after it.
        LogSdkError(FD9_Disconnect(), MvString());
        LogSdkError(FD9_RegisterDeviceEventHandler(nullptr), MvString());
        mOpen = false;
        mSelectedDevice = nullptr;
    }
    // Runs even if the device was not open, so a failed Open leaves no records behind either.
    ClearData();
}

void MvLarchet::SetMode(int mode)
{
    // Both modes are accepted and kept as given. They differ in GetData: the scan mode waits for
    // the chart and walks through its columns, the other answers the spot vector.
    if (mode != kMvModeReflectance && mode != kMvModeReflectanceScan)
        MV_LARCHET_RAISE(ArgErr, MvString::Format("MvLarchet: Measure mode (%d) not supported", mode).c_str());
    if (GetMode() != mode)
        mMode = mode;
}

int MvLarchet::GetMode() { return mMode; }

void MvLarchet::ClearData()
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    // Called at the start of a new chart, on open, close, cancel and fatal events. The chart
    // settings and the last error text are left in place, so the layout survives and "LastError"
    // can still be asked.
    DebugPrintf(kLogDevice, "%s", "MvLarchet::ClearData()");
    s.spot = MvVector();
    s.result = MvMatrix();
    s.measurePoints.clear();
    s.definition = FD9_ChartDefinition{};
    // The record that points at the patches is reset before the patches are cleared, so the pair
    // stays consistent.
    s.references = FD9_ReferenceData{};
    s.referencePatches.clear();
}

MvString MvLarchet::GetInstrumentationText(const char* separator) const
{
    const StateGuard hold(StateLock());
    const FD9_SystemInfo& info = State().systemInfo;
    MvString product = FixedText(info.productName, sizeof(info.productName));
    if (mProduct.showsMyiroName)
        product = product.Replace(kFd9ProductName, kModelName);
    MvString text;
    text += MvString::Format("ProductName: %s%s", product.c_str(), separator);
    text += MvString::Format("ProductCode: %s%s", FixedText(info.productCode, sizeof(info.productCode)).c_str(),
                             separator);
    text += MvString::Format("SerialNumber: %s%s", FixedText(info.serialNumber, sizeof(info.serialNumber)).c_str(),
                             separator);
    text += MvString::Format("FirmwareVersion: %d.%d.%d%s", int(info.firmwareVersion[0]),
                             int(info.firmwareVersion[1]), int(info.firmwareVersion[2]), separator);
    text += MvString::Format("FactoryCalibrationDate: %02d-%02d-%02d%s", int(info.factoryCalibrationDate[0]),
                             int(info.factoryCalibrationDate[1]), int(info.factoryCalibrationDate[2]), separator);
    text += MvString::Format("FirstMeasurementDate: %02d-%02d-%02d%s", int(info.firstMeasurementDate[0]),
                             int(info.firstMeasurementDate[1]), int(info.firstMeasurementDate[2]), separator);
    text += "MacAddress: ";
    // Writes two hex digits per byte with a dash before each but the first: the bytes 1, 2 and 255
    // appear as 01-02-ff.
    for (int i = 0; i < 6; ++i)
        text += MvString::Format(i ? "-%02x" : "%02x", unsigned(info.macAddress[i]));
    text += separator;
    return text;
}

// ---- chart preparation ----

void MvLarchet::Measure(const MvVectorData& patchData)
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    try {
        if (mMode != kMvModeReflectance && mMode != kMvModeReflectanceScan)
            MV_LARCHET_RAISE(IllegalMeasureMode, nullptr);
        const MvVector patch(patchData);
        if (patch.GetDim() > 0) {
            // The first patch of a chart drops the data of the previous one. mScanIndex has two
            // jobs: here it counts the announced patches, and in GetData it is the next column to
            // hand out, so both uses must leave it at 0 when they end.
            if (mScanIndex <= 0) {
                mScanIndex = 0;
                ClearData();
            }
            if (IsDebugCategoryOn(kLogDetail))
                DebugPrintf(kLogDetail, "- Preparing reference data for scan index: %d, dim: %d, color: %s",
                            int(mScanIndex), patch.GetDim(), MvColors::FormatValues(patch, nullptr, 0).c_str());
            // Room grows geometrically: announcing n patches copies O(n) values.
            MvI1AppendReference(s.result, mScanIndex, patch);
            return;
        }
        // The count is saved before the index returns to 0 for the read-out. MvI1AppendReference
        // may have left spare room in the matrix, so it is trimmed to the announced patches before
        // its columns become targetCount.
        const int32_t announced = mScanIndex;
        s.busy = true;
        mScanIndex = 0;
        MvI1TrimReferences(s.result, announced);
        // Nothing announced: no reference data, whatever the last chart's colour type was.
        if (announced <= 0)
            s.result = MvMatrix();
        s.targetCount = s.result.GetCols();
        // Freeform skips the definition and lets the instrument find the layout. Otherwise the
        // chart settings become the definition that the capture is matched against.
        if (mFreeform) {
            SetReferenceData(s.result);
        } else {
            DebugPrintf(kLogDevice, "%s", "MvLarchet::PrepareMeasurement()");
            SetReferenceData(s.result);
            PrepareMeasurement();
        }
        s.deviceState = 10;
    } catch (const MvError& error) {
        // A start that failed leaves nothing running.
        mScanIndex = 0;
        // Without this reset a later GetData would wait its full ten minutes for a measurement
        // that did not start. The error is then raised again with its code and message.
        s.busy = false;
        throw MvError(error.GetCode(), error.GetMessage(), kSourceFile, __LINE__, kMvErrNoLog);
    }
}

void MvLarchet::PrepareMeasurement()
{
    MvLarchetState& s = State();
    const ChartSettings& chart = s.chart;
    const uint32_t rows = RowsOnPage(chart);
    // A row count of 0 means that no layout was set and passes. With a layout, an empty page is a
    // host error and is refused before the definition is touched.
    if (chart.rows > 0 && rows == 0)
        MV_LARCHET_RAISE(ArgErr, MvString::Format("MvLarchet: page %u lies beyond the chart (%u of %u rows per page)",
                                                  chart.page, chart.rows, chart.maxRows)
                                     .c_str());
    const int32_t patches = s.result.GetCols();
    // With 10 columns of patches 8 wide and gaps of 0.5, the width is 8.5 * 10 + 8 = 93, stored as
    // 9300. An unknown patch size gives 0 and not just the margin.
    const double width =
        chart.patchWidth > 0.0 ? (chart.gapWidth + chart.patchWidth) * chart.cols + kDefinitionMargin : 0.0;
    const double height =
        chart.patchHeight > 0.0 ? (chart.gapHeight + chart.patchHeight) * rows + kDefinitionMargin : 0.0;
    FD9_ChartDefinition& d = s.definition;
    d.width = Hundredths(width);
    d.height = Hundredths(height);
    d.areaCount = 1;
    d.patchCount = patches;
    d.areas[0] = FD9_AreaLayout{int32_t(rows), int32_t(chart.cols), patches};
    FD9_AreaGeometry& g = d.geometry[0];
    g.left = Hundredths(chart.topLeftX);
    g.top = Hundredths(chart.topLeftY);
    // The patch width decides for both directions. Without it the pitches and patch sizes keep the
    // zeros ClearData gave the definition.
    if (chart.patchWidth > 0.0) {
        g.pitchX = Hundredths(chart.gapWidth + chart.patchWidth);
        g.patchWidth = Hundredths(chart.patchWidth);
        g.pitchY = Hundredths(chart.gapHeight + chart.patchHeight);
        g.patchHeight = Hundredths(chart.patchHeight);
    }
}

// ---- capture and patch recognition ----

int32_t MvLarchet::ProcessCaptureResult(uint32_t jobId, int32_t* kind, FD9_CaptureData* data)
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    DebugPrintf(kLogDevice, "%s", "MvLarchet::ProcessCaptureResult()");
    const int32_t zero = 0;
    const int32_t r = FD9_GetCaptureResult(kind, data, &zero, nullptr);
    // Stopped here because the caller just logs and returns; the raw SDK code is passed back to
    // it.
    if (r != 0) {
        StopMeasurement();
        return r;
    }
    // A job id other than 0 means the chart belongs to a registered job, whose id must be in the
    // list fetched on the last standby event. A hit returns before the barcode check; a miss ends
    // with an own failure.
    if (jobId != 0) {
        // The SDK's count may exceed the room of the list: at most the jobs it can hold.
        const uint32_t jobs = std::min<uint32_t>(s.jobs.count, FD9_MAX_JOBS);
        for (uint32_t i = 0; i < jobs; ++i) {
            if (s.jobs.jobs[i].id != jobId)
                continue;
            DebugPrintf(kLogDevice, "\t- Job name: %s",
                        FixedText(s.jobs.jobs[i].name, sizeof(s.jobs.jobs[i].name)).c_str());
            DebugPrintf(kLogDevice, "%s", "Chart coordinate data found. (Job measurement)");
            return 0;
        }
        s.lastErrorText = "Chart coordinate data not found. (Job measurement)";
        LogSdkError(kOwnFailure, s.lastErrorText);
        s.deviceState = 11;
        return kOwnFailure;
    }
    // No barcode data is the normal case for an announced chart, and recognition may start.
    if (*kind != 0)
        return 0;
    DebugPrintf(kLogDevice, "%s", "- Barcode data found.");
    // Four single characters are printed because the field is read as four bytes, without relying
    // on a terminator.
    DebugPrintf(kLogDevice, "\t- DeviceName\t\t: %c%c%c%c", data->deviceName[0], data->deviceName[1],
                data->deviceName[2], data->deviceName[3]);
    DebugPrintf(kLogDevice, "\t- VendorID\t\t\t: %c%c%c%c", data->vendorId[0], data->vendorId[1], data->vendorId[2],
                data->vendorId[3]);
    DebugPrintf(kLogDevice, "\t- JobName\t\t\t: %s", FixedText(data->jobName, sizeof(data->jobName)).c_str());
    DebugPrintf(kLogDevice, "\t- ChartSheets\t\t: %d", int(data->sheets));
    DebugPrintf(kLogDevice, "\t- ChartCurrentSheet: %d", int(data->currentSheet));
    DebugPrintf(kLogDevice, "\t- AllAreaCount\t\t: %d", int(data->areaCount));
    for (int i = 0; i < FD9_MAX_AREAS; ++i)
        DebugPrintf(kLogDevice, "\t- AreaLayout[%d]\t: Column=%3d, Row=%3d, PatchCount=%4d", i,
                    int(data->areas[i].columns), int(data->areas[i].rows), int(data->areas[i].patches));
    DebugPrintf(kLogDevice, "\t- MeasCondition\t: %X", unsigned(data->measCondition));
    DebugPrintf(kLogDevice, "\t- Illuminant\t\t: %X", unsigned(data->illuminant));
    DebugPrintf(kLogDevice, "\t- Observer\t\t\t: %X", unsigned(data->observer));
    DebugPrintf(kLogDevice, "\t- DataKind\t\t\t: %X", unsigned(data->dataKind));
    DebugPrintf(kLogDevice, "\t- FormatKind\t\t: %X", unsigned(data->formatKind));
    DebugPrintf(kLogDevice, "\t- UniqueData\t\t: %s", FixedText(data->uniqueData, sizeof(data->uniqueData)).c_str());
    s.lastErrorText = "Chart coordinate data not found. (QRcode measurement)";
    LogSdkError(kOwnWarning, s.lastErrorText);
    s.deviceState = 11;
    return kOwnWarning;
}

int32_t MvLarchet::ProcessPatchRecognition(uint32_t* reliability, uint8_t* work, FD9_ChartDefinition* result)
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    DebugPrintf(kLogDevice, "%s", "MvLarchet::ProcessPatchRecognition()");
    const int32_t r = FD9_GetPatchRecognitionResult2(reliability, work, result);
    if (r != 0) {
        LogSdkError(r, "FD9_GetPatchRecognitionResult2");
        StopMeasurement();
        s.deviceState = 11;
        return r;
    }
    DebugPrintf(kLogDevice, "\t- Reliablity : 0x%08x", unsigned(*reliability));
    DebugPrintf(kLogDevice, "\t- Area count : %d", int(result->areaCount));
    DebugPrintf(kLogDevice, "\t- Patch count: %d", int(result->patchCount));
    int32_t outcome = 0;
    if (*reliability != 0) {
        // The mask separates errors from warnings. An error bit stops the chart here, with the
        // texts of all set bits kept for "LastError"; other bits are logged and returned as an own
        // warning, which lets the area check below still run.
        if (*reliability & kMvFd9RecognitionErrorBits) {
            s.lastErrorText = GetRecognitionWarningText(*reliability);
            LogSdkError(kOwnFailure, s.lastErrorText);
            s.deviceState = 11;
            return kOwnFailure;
        }
        LogSdkError(kOwnWarning, GetRecognitionWarningText(*reliability));
        outcome = kOwnWarning;
    }
    if (result->patchCount > 0 || s.targetCount > 0) {
        // The points belong to the SDK; nothing here reads them.
        s.measurePoints.assign(size_t(std::max(result->patchCount, 0)), FD9_MeasurePoint{});
        FD9_GetMeasurePoint(s.measurePoints.data(), &result->patchCount);
    }
    s.selectedArea = -1;
    const uint32_t rows = RowsOnPage(s.chart);
    // The SDK's area count is limited to the array's size before it is used as a loop bound.
    const int32_t areas = std::clamp(result->areaCount, 0, FD9_MAX_AREAS);
    for (int32_t i = 0; i < areas; ++i) {
        // The first area with the expected columns and the rows of the current page wins. With 10
        // columns and 20 rows on the page, an area of 10 by 20 is selected and must then hold the
        // announced patches, for instance 200.
        if (uint32_t(result->areas[i].columns) == s.chart.cols && uint32_t(result->areas[i].rows) == rows) {
            s.selectedArea = i;
            break;
        }
    }
    if (s.selectedArea >= 0) {
        if (result->areas[s.selectedArea].patches == s.targetCount)
            return outcome;
        s.lastErrorText = "Patch count does not match!";
    } else {
        s.lastErrorText = "No valid area found!";
    }
    LogSdkError(kOwnFailure, s.lastErrorText);
    // Reached with no fitting area or a wrong patch count. Either overrides a mere warning,
    // because the readings could not be assigned to the announced patches.
    StopMeasurement();
    s.deviceState = 11;
    return kOwnFailure;
}

// ---- completion and read-out ----

namespace {

void SetOption(int32_t option, int32_t value)
{
    // The SDK reads both numbers through pointers; the parameters live long enough for the call.
    // The result is dropped.
    FD9_SetOption(&option, &value);
}

// The condition, illuminant and observer for the next reads.
void SetReadOptions(int32_t condition)
{
    // Illuminant and observer come from the shared state, so a changed chart setup takes effect at
    // the next read-out.
    const MvLarchetState& s = State();
    SetOption(FD9_OPTION_CONDITION, condition);
    SetOption(FD9_OPTION_ILLUMINANT, s.illuminant);
    SetOption(FD9_OPTION_OBSERVER, s.observer);
}

}  // namespace

int32_t MvLarchet::ProcessMeasurement(int32_t patches)
{
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    DebugPrintf(kLogDevice, "%s", "MvLarchet::ProcessMeasurement()");
    const int32_t n = std::max(patches, 0);
    int32_t result = 0;
    s.raw = MvMatrix();
    s.raw.SetColorType(MvColorType::OtherClass);
    // Values run down the rows and patches across the columns, one buffer for the three
    // conditions. It is refilled per condition, so the last condition read determines its content.
    s.raw.SetSize(kRawValues, n);

    DebugPrintf(kLogDevice, "%s", "MvLarchet::SetOptions()");
    SetReadOptions(s.conditionCode);
    DebugPrintf(kLogDevice, "\t- Set MeasCondition: %d", int(s.conditionCode));
    DebugPrintf(kLogDevice, "\t- Set Illuminant:    %d", int(s.illuminant));
    DebugPrintf(kLogDevice, "\t- Set Observer:      %d", int(s.observer));

    s.dataSets.RemoveAll();
    std::vector<float> rawValues(kRawValues);
    std::vector<float> spectrum(kSpectrumValues);
    const bool detail = IsDebugCategoryOn(kLogDetail);
    for (const int32_t condition : kReadConditionCodes) {
        // The condition is an option of the SDK and not a parameter of FD9_GetData, so it must be
        // set before the patches of a data set are read.
        SetReadOptions(condition);
        // Room for every patch at once; the matrix keeps the columns up to the last one read.
        MvMatrix spectra(kSpectrumValues, n, MvColorType::Reflectance);
        int32_t columns = 0;
        for (int32_t i = 0; i < n; ++i) {
            FD9_DataPosition position{};
            const FD9_DataSelector selector{i, -1};
            // Raw values and spectrum are read in turn for the same patch, so the data kind has to
            // be switched before both reads.
            SetOption(FD9_OPTION_DATA_KIND, FD9_DATA_RAW);
            // The SDK receives the count by address, so it is set anew before each read instead of
            // trusting what the last call left there.
            int32_t count = kRawValues;
            std::fill(rawValues.begin(), rawValues.end(), 0.0f);
            result = FD9_GetData(&position, rawValues.data(), &count, &selector);
            // The position filled in by the raw read tells which area the patch lies in; patches
            // outside the selected area contribute no reading.
            if (position.area != s.selectedArea)
                continue;
            double* raw = &s.raw.GetValueRef(0, 0);
            for (int k = 0; k < kRawValues; ++k)
                raw[int64_t(k) * n + i] = double(rawValues[size_t(k)]);
            if (result != 0) {
                LogSdkError(result, "FD9_GetData()");
                break;
            }
            SetOption(FD9_OPTION_DATA_KIND, FD9_DATA_SPECTRUM);
            count = kSpectrumValues;
            std::fill(spectrum.begin(), spectrum.end(), 0.0f);
            result = FD9_GetData(&position, spectrum.data(), &count, &selector);
            double* values = &spectra.GetValueRef(0, 0);
            for (int k = 0; k < kSpectrumValues; ++k)
                values[int64_t(k) * n + i] = double(spectrum[size_t(k)]);
            // Tracks the last patch read, not the number of reads. If reading stops after patch
            // 149 of 200, columns is 150 and the matrix is cut to 150 columns below, with the
            // patch index still equal to the column index.
            columns = i + 1;
            if (detail)
                DebugPrintf(kLogDetail, "- Reading measurement data for index: %d, dim: %d, color: %s", int(i),
                            kSpectrumValues, MvColors::FormatValues(spectra.GetColumn(i), nullptr, 0).c_str());
            if (result != 0) {
                LogSdkError(result, "FD9_GetData()");
                break;
            }
        }
        if (columns > 0)
            spectra.SetSize(kSpectrumValues, columns);
        else
            spectra = MvMatrix();
        s.result = spectra;
        // Appended even when empty, so the position in dataSets stays equal to the condition
        // index: 0 for M0, 1 for M1, 2 for M2. GetData depends on that.
        s.dataSets.Append(spectra);
    }
    // The instrument keeps the condition the host chose, not the last one read.
    SetOption(FD9_OPTION_CONDITION, s.conditionCode);
    return result;
}

namespace {

// One patch read directly from the SDK; row and column are left as they are on failure.
MvVector ReadPatchData(int32_t index, int32_t& row, int32_t& column)
{
    if (index < 0)
        return MvVector();
    // On a failed read this vector goes back with its colour type but no values, and row and
    // column keep what the caller put there.
    MvVector values(0, MvColorType::Reflectance);
    SetOption(FD9_OPTION_DATA_KIND, FD9_DATA_SPECTRUM);
    FD9_DataPosition position{};
    const FD9_DataSelector selector{index, -1};
    int32_t count = kSpectrumValues;
    float buffer[kSpectrumValues] = {};
    const int32_t r = FD9_GetData(&position, buffer, &count, &selector);
    if (r != 0) {
        LogSdkError(r, MvString::Format("- Reading data failed! index: %d", int(index)));
        return values;
    }
    double spectrum[kSpectrumValues];
    for (int k = 0; k < kSpectrumValues; ++k)
        spectrum[k] = double(buffer[k]);
    values.SetData(kSpectrumValues, spectrum);
    row = position.row;
    column = position.column;
    if (IsDebugCategoryOn(kLogDetail))
        DebugPrintf(kLogDetail, "- Reading measurement data for area: %d, row: %d, col: %d, dim: %d, color: %s",
                    int(position.area), int(row), int(column), kSpectrumValues,
                    MvColors::FormatValues(values, nullptr, 0).c_str());
    return values;
}

}  // namespace

// ---- measurement conditions ----

namespace {

// Instrument codes (SDK option 0) of the condition indexes 0 M0, 1 M1, 2 M2 and 3.
constexpr int32_t kConditionCodes[] = {0, 2, 15, 14};

}  // namespace

void MvLarchet::SetMeasCondition(uint32_t index)
{
    const StateGuard hold(StateLock());
    // Without an open device the request is ignored silently, before the index is checked.
    if (!mOpen)
        return;
    DebugPrintf(kLogDetail, "MvLarchet::SetMeasCondition(): %d", int(index));
    // The index is unsigned, so a negative number from the host wraps to a large one and is
    // refused here as well: -1 becomes 4294967295.
    if (index >= std::size(kConditionCodes))
        MV_LARCHET_RAISE(ArgErr, "Unsupported measurement condition selected!");
    // Stored before the SDK is asked, so the choice remains in effect for the next read-out even
    // if setting the option now fails, which is merely logged.
    State().conditionCode = kConditionCodes[index];
    const int32_t option = FD9_OPTION_CONDITION;
    LogSdkError(FD9_SetOption(&option, &State().conditionCode), MvString());
}

MvString MvLarchet::GetMeasCondition()
{
    const StateGuard hold(StateLock());
    if (!mOpen)
        return MvString();
    MvLarchetState& s = State();
    DebugPrintf(kLogDetail, "MvLarchet::GetMeasCondition(): %d", int(s.conditionCode));
    const int32_t option = FD9_OPTION_CONDITION;
    int32_t code = s.conditionCode;
    // The instrument's answer wins over the stored code if the query succeeds; otherwise the
    // stored code is used.
    const int32_t r = FD9_GetOption(&option, &code);
    LogSdkError(r, MvString());
    if (r == 0)
        s.conditionCode = code;
    // Translates the instrument code back to the index: 15 gives "2" and 14 gives "3". A code
    // outside the table raises.
    for (size_t i = 0; i < std::size(kConditionCodes); ++i)
        if (kConditionCodes[i] == s.conditionCode)
            return MvString::Format("%d", int(i));
    MV_LARCHET_RAISE(ArgErr, "Unsupported measurement condition selected!");
}

// ---- results ----

void MvLarchet::GetData(MvVectorData& out)
{
    // A chart still being measured is waited for: its readings come with its end.
    if (mMode == kMvModeReflectanceScan) {
        const uint32_t start = GetClock();
        for (;;) {
            {
                // The guard lives inside this inner block so that the lock is free during the
                // sleep; otherwise the event handler could not clear busy. For the same reason the
                // caller must not hold StateLock, as the recursive lock would then stay taken.
                const StateGuard hold(StateLock());
                if (!State().busy)
                    break;
            }
            // After 600000 ms, ten minutes, the wait ends with an error.
            if (GetElapsedClock(start) > kMeasurementLimitMs)
                MV_LARCHET_RAISE(DeviceError, "The chart measurement did not end");
            SleepMs(kBusyPollMs);
        }
    }
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    s.deviceState = 10;
    if (mMode == kMvModeReflectance) {
        out.Assign(s.spot);
        return;
    }
    // Choosing the set at read-out lets the host switch between M0, M1 and M2 without measuring
    // again. Index 3 has no data set of its own, so the spectral result already present is kept
    // for it.
    const int c = GetMeasCondition().ToInt();
    if (c >= 0 && c < s.dataSets.GetSize())
        s.result = s.dataSets[c];
    else if (!MvColors::IsSpectralColorType(s.result.GetColorType()))
        s.result = MvMatrix(); // the chart's own values announced for the scan are no readings
    // Hands out one column per call and advances. The upper bound is tested on every call because
    // another condition may bring a set with fewer columns.
    if (mScanIndex >= 0 && mScanIndex < s.result.GetCols()) {
        out.Assign(s.result.GetColumn(mScanIndex));
        ++mScanIndex;
        return;
    }
    // An empty vector tells the host that the chart is read out. The index returns to 0, so the
    // next patch passed to Measure starts a new chart.
    out.Assign(MvVector());
    s.result.SetSize(0, 0);
    mScanIndex = 0;
}

// ---- keyed queries ----

namespace {

[[noreturn]] void RaiseNoOut(const char* key)
{
    MV_LARCHET_RAISE(ArgErr, MvString::Format("GetInfo %s: no answer buffer", key).c_str());
}

// The answer with its NUL, or MvErr::BufferTooSmall (with the key as message when keyMessage is set).
void Answer(const char* key, const MvString& text, char* out, int outLen, bool keyMessage)
{
    if (!out)
        RaiseNoOut(key);
    // The terminator needs room too: a text of 7 characters fits a buffer of 8. The sum is formed
    // in 64 bits, and a negative outLen fails the test.
    if (int64_t(text.GetLength()) + 1 > int64_t(outLen))
        MV_LARCHET_RAISE(BufferTooSmall, keyMessage ? key : nullptr);
    std::memcpy(out, text.c_str(), size_t(text.GetLength()) + 1);
}

// Flags answered into a buffer of at least two bytes; anything less is MvErr::ArgErr.
void AnswerFlag(const char* key, bool flag, char* out, int outLen)
{
    if (!out || outLen < 2)
        MV_LARCHET_RAISE(ArgErr, MvString::Format("GetInfo %s: no room for the answer", key).c_str());
    Answer(key, MvString(flag ? "1" : "0"), out, outLen, false);
}

MvString ChartSetupText(bool freeform, const MvString& condition)
{
    // Reads the shared state without locking, so the caller must hold StateLock, as GetInfo does.
    // The keys are those ApplyChartSetup reads, so an answer can be sent back as a setup.
    const MvLarchetState& s = State();
    const ChartSettings& chart = s.chart;
    MvDataBase answer;
    answer.SetBool("ModeFreeform", freeform);
    answer.SetInt("Page", int(chart.page));
    answer.SetInt("Pages", int(chart.pages));
    answer.SetInt("MaxRows", int(chart.maxRows));
    answer.SetInt("Rows", int(chart.rows));
    answer.SetInt("Cols", int(chart.cols));
    answer.SetDouble("GapWidth", chart.gapWidth);
    answer.SetDouble("GapHeight", chart.gapHeight);
    answer.SetDouble("PatchWidth", chart.patchWidth);
    answer.SetDouble("PatchHeight", chart.patchHeight);
    answer.SetDouble("ChartWidth", chart.chartWidth);
    answer.SetDouble("ChartHeight", chart.chartHeight);
    answer.SetDouble("TopLeftX", chart.topLeftX);
    answer.SetDouble("TopLeftY", chart.topLeftY);
    answer.SetString("MeasCondition", condition);
    answer.SetInt("Observer", s.observer);
    answer.SetInt("Illuminant", s.illuminant);
    return answer.ToString();
}

}  // namespace

void MvLarchet::ApplyChartSetup(const char* data)
{
    MvLarchetState& s = State();
    ChartSettings& chart = s.chart;
    MvDataBase record;
    // Keys missing from the record keep their current value, so a host can change a single
    // setting. Page and Pages are different: when missing they become 1.
    record.Parse(MvString(data));
    mFreeform = record.GetBool("ModeFreeform", mFreeform);
    chart.page = uint32_t(record.GetInt("Page", 1));
    chart.pages = uint32_t(record.GetInt("Pages", 1));
    chart.maxRows = uint32_t(record.GetInt("MaxRows", int(chart.maxRows)));
    chart.rows = uint32_t(record.GetInt("Rows", int(chart.rows)));
    chart.cols = uint32_t(record.GetInt("Cols", int(chart.cols)));
    chart.gapWidth = record.GetDouble("GapWidth", chart.gapWidth);
    chart.gapHeight = record.GetDouble("GapHeight", chart.gapHeight);
    chart.patchWidth = record.GetDouble("PatchWidth", chart.patchWidth);
    chart.patchHeight = record.GetDouble("PatchHeight", chart.patchHeight);
    chart.chartWidth = record.GetDouble("ChartWidth", chart.chartWidth);
    chart.chartHeight = record.GetDouble("ChartHeight", chart.chartHeight);
    chart.topLeftX = record.GetDouble("TopLeftX", chart.topLeftX);
    chart.topLeftY = record.GetDouble("TopLeftY", chart.topLeftY);
    // Defaults to the current condition. A negative number is raised to 0, M0; with an open device
    // an index above 3 raises, and by then the layout above has been stored while observer and
    // illuminant have not.
    const int condition = record.GetInt("MeasCondition", GetMeasCondition().ToInt());
    SetMeasCondition(uint32_t(std::max(condition, 0)));
    s.observer = record.GetInt("Observer", s.observer);
    s.illuminant = record.GetInt("Illuminant", s.illuminant);
}

void MvLarchet::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    // Checked before the lock and before the comparisons, since strcmp on a null key is undefined.
    if (!key)
        MV_LARCHET_RAISE(ArgErr, "GetInfo without key");
    const StateGuard hold(StateLock());
    MvLarchetState& s = State();
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("Name")) {
        if (!out)
            RaiseNoOut(key);
        if (outLen < kNameRoom)
            MV_LARCHET_RAISE(BufferTooSmall, nullptr);
        Answer(key, MvString(kModelName), out, outLen, false);
    } else if (is("SupportsMode")) {
        if (!out || !data)
            MV_LARCHET_RAISE(ArgErr, MvString::Format("GetInfo %s: no answer buffer or no mode", key).c_str());
        // Asks for five bytes although the answer is one character and its terminator, so a
        // smaller buffer is refused even if it would fit.
        if (outLen < 5)
            MV_LARCHET_RAISE(BufferTooSmall, nullptr);
        const int mode = MvString(data).ToInt();
        Answer(key, MvString(mode == kMvModeReflectance || mode == kMvModeReflectanceScan ? "1" : "0"), out, outLen,
               false);
    } else if (is("NeedsBlackCalibration") || is("NeedsWhiteCalibration")) {
        AnswerFlag(key, false, out, outLen);
    } else if (is("SerialNumber")) {
        Answer(key, FixedText(s.systemInfo.serialNumber, sizeof(s.systemInfo.serialNumber)), out, outLen, false);
    } else if (is("ProductCode")) {
        Answer(key, FixedText(s.systemInfo.productCode, sizeof(s.systemInfo.productCode)), out, outLen, false);
    } else if (is("GetFilter")) {
        Answer(key, MvString(), out, outLen, false);
    } else if (is("SupportsWizard") || is("SupportsMeasurementConditions")) {
        AnswerFlag(key, true, out, outLen);
    } else if (is("GetMeasurementConditionNames")) {
        Answer(key, MvString(kConditionNames), out, outLen, false);
    } else if (is("SetMeasurementCondition")) {
        if (!data)
            MV_LARCHET_RAISE(ArgErr, MvString::Format("GetInfo %s: no condition", key).c_str());
        // Takes the condition index, not the instrument code; a negative number is refused by the
        // range check.
        SetMeasCondition(uint32_t(MvString(data).ToInt()));
    } else if (is("GetMeasurementCondition")) {
        // Answers the stored instrument code: after index 2 was set this is "15". "ChartSetup"
        // reports the index instead.
        Answer(key, MvString::Format("%d", int(s.conditionCode)), out, outLen, false);
    } else if (is("Instrumentation")) {
        if (!out)
            RaiseNoOut(key);
        Answer(key, GetInstrumentationText("\n"), out, outLen, false);
    } else if (is("DeviceState")) {
        // With data the query writes the state before it answers, and without an output buffer it
        // just writes. Writing 1 marks a measurement as started, so GetData waits for its end.
        if (data && *data) {
            s.deviceState = MvString(data).ToInt();
            if (s.deviceState == 1)
                s.busy = true;
        }
        if (out)
            Answer(key, MvString::Format("%d", int(s.deviceState)), out, outLen, true);
    } else if (is("Status")) {
        if (!out)
            return;
        // A failed query leaves the record zeroed and answers the empty text.
        FD9_Status status{};
        MvString answer;
        if (const int32_t r = FD9_GetStatus(&status)) {
            LogSdkError(r, "MvLarchet::GetDeviceStatus()");
        } else {
            DebugPrintf(kLogDevice, "GetDeviceStatus(): %s", GetFd9StateText(status.code).c_str());
            answer = MvString::Format("%d", int(status.code));
        }
        Answer(key, answer, out, outLen, true);
    } else if (is("ChartSetup")) {
        if (data && *data)
            ApplyChartSetup(data);
        if (out)
            Answer(key, ChartSetupText(mFreeform, GetMeasCondition()), out, outLen, true);
    } else if (is("LastPatch")) {
        if (!out)
            return;
        // The form is count;target;spot. Before the first patch count, or after an event without
        // one, the answer is empty.
        const MvString answer = s.count < 0 ? MvString()
                                            : MvString::Format("%d;%d;%s", int(s.count), int(s.targetCount),
                                                               s.spot.ToString().c_str());
        Answer(key, answer, out, outLen, true);
    } else if (is("PatchColor")) {
        if (!out)
            return;
        // Without data the patch of the latest count event is taken. An index outside the current
        // result, including a count of -1, is not read and is answered as -1;-1; followed by the
        // text of an empty vector.
        const int32_t index = data && *data ? MvString(data).ToInt() : s.count;
        int32_t row = -1;
        int32_t column = -1;
        MvVector values;
        if (index >= 0 && index < s.result.GetCols())
            values = ReadPatchData(index, row, column);
        Answer(key, MvString::Format("%d;%d;%s", int(row), int(column), values.ToString().c_str()), out, outLen,
               true);
    } else if (is("Cancel")) {
        // Without a running measurement nothing happens. Otherwise the SDK is stopped first and
        // its job exited afterwards, and clearing busy releases a waiting GetData.
        if (s.busy) {
            StopMeasurement();
            s.busy = false;
            ExitMeasurement();
            ClearData();
        }
    } else if (is("LastError")) {
        if (!out || outLen < 1)
            MV_LARCHET_RAISE(ArgErr, MvString::Format("GetInfo %s: no room for the answer", key).c_str());
        // The text is cleared after a successful answer, so it can be read once. If the buffer is
        // too small, Answer raises first and the text stays for another try.
        Answer(key, s.lastErrorText, out, outLen, true);
        s.lastErrorText = MvString();
    } else if (is("LastErrorCode")) {
        if (!out)
            RaiseNoOut(key);
        Answer(key, MvString::Format("%d", int(FD9_GetLastError())), out, outLen, true);
    } else if (is("LastEventCode")) {
        Answer(key, MvString::Format("%d", int(s.lastEvent)), out, outLen, true);
    } else if (is("DataSets")) {
        Answer(key, MvString("M0\tM1\tM2"), out, outLen, true);
    } else {
        // Unknown keys go to the base class, with the state lock still held.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}
