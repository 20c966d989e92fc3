/*
 * Drives table and hand-held spectrophotometers through the Speclib SDK. Open connects and fixes
 * the model, SetChartOptions takes the layout, and Measure with an empty vector prepares the job
 * if needed and scans one page or row, which GetData then hands out patch by patch. Most other
 * control comes through the text keys of GetInfo. The scan matrix first holds reference colours
 * put there by Measure and afterwards the spectra of the scan. The job record, scan cursor, busy
 * count and last SDK text belong to the process and not to one object, so two device objects would
 * share them.
 */
#include "MvDevices/MvStripola/MvStripola.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvPluginHost.h"
#include "MvStripolaSdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFile.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvStripola";

constexpr int kLogDevice = 17;  // "MeasDevice"
constexpr int kLogDetail = 18;  // per patch and per call
constexpr int kLogNever = 2;    // never written

constexpr const char* kNameLFP = "barbieri Spectro LFP";
constexpr const char* kNameLFPqb = "barbieri Spectro LFP qb";
constexpr const char* kNameQbSpectralUnit = "barbieri Spectro LFP qb spectral unit";
constexpr const char* kNameSpectropad = "barbieri Spectropad";
constexpr const char* kNameUnknown = "barbieri Spectro LFP/Spectropad";

constexpr const char* kIlluminantNames = "D50\nD65\nA";
constexpr const char* kObserverNames = "2\n10";
constexpr const char* kJobFileBase = "BarbieriSpectro";
constexpr const char* kJobFileExtension = "job.txt";
constexpr const char* kResultsName = "BarbieriSpectro_Results";
constexpr const char* kOriginator = "Morvane GmbH";
constexpr int kMaxWorkingPathLength = 300;  // longer folder texts are not handed to the SDK
// Set for both qb models in InitModels, and put back by SetCalibrationFrequency whatever number
// the host asks for.
constexpr int32_t kQbCalibrationFrequency = 9999;
constexpr int kMaxCorners = 4;
// Auto positioning of the LFP: attempts before the last one, and the start y of the scan
// area (steps).
constexpr int kAutoPositioningAttempts = 8;
constexpr double kAutoPositioningStartY = 5;
// The retry loop moves the start point by subtraction too, so either coordinate can shrink; below
// this value the search ends with the "too small" text.
constexpr double kAutoPositioningMinArea = 0.001;
constexpr int32_t kStartOffsetX = 200;  // the start position lies 200 steps before maximum x
constexpr int32_t kStartY = 100;

constexpr const char* kAutoPositioningFailed = "Error: AutoPositioning failed. Please check the chart position!";
constexpr const char* kAutoPositioningAreaTooSmall = "Error: AutoPositioning failed. Scan area to small!";

// A macro, because __LINE__ must give the line of the raise and not that of a helper function.
#define MV_STRIPOLA_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// The name patterns of model detection, tried in this order; each must match the whole
// instrument name.
struct ModelPattern {
    int32_t type;
    const char* pattern;
};
// Matching the whole name keeps a short pattern from taking a longer name: a name ending in "RT
// S2" fails the two patterns that end in "RT" and "RT S1" and reaches the S2 row.
constexpr ModelPattern kModelPatterns[] = {
    {MvStripolaModel::LFP_RT, "Spectro LFP*RT"},
    {MvStripolaModel::LFP_RT, "Spectro LFP*RT S1"},
    {MvStripolaModel::LFP_RT_S2, "Spectro LFP*RT S2"},
    {MvStripolaModel::LFP_RT_S2_S3, "Spectro LFP*RT S2 S3"},
    {MvStripolaModel::LFP_R_S2_Basic, "Spectro LFP*R S2 Basic"},
    {MvStripolaModel::LFP_R_S2_S3_tex, "Spectro LFP*R S2 S3 tex"},
    {MvStripolaModel::Swing_RT, "Spectro Swing*RT"},
    {MvStripolaModel::Swing_RT, "Spectro Swing*RT S1"},
    {MvStripolaModel::Swing_RT_S2, "Spectro Swing*RT S2"},
    {MvStripolaModel::Swing_R_S2, "Spectro Swing*R S2"},
    {MvStripolaModel::Swing_T_S2, "Spectro Swing*T S2"},
    {MvStripolaModel::Spectropad, "Spectropad*R"},
};

// What each model type has: motor steps per millimetre (x, y; the mechanics of the
// instrument, 0 where unknown), aperture sizes in mm ("\n"-separated, the default "0"
// first) and measurement condition names ("\t"-separated).
struct ModelRow {
    double stepsX;
    double stepsY;
    const char* apertures;
    const char* conditions;
};
// ModelOf indexes this table with the model number, so the row order must follow the values of
// MvStripolaModel. Steps of 0 also switch off the size calculation from the corners.
constexpr ModelRow kModels[] = {
    {0, 0, "", ""},                                   // 0 not recognised
    {6.6666, 6.0505, "0\n2\n6\n8", "M0\tM1\tM2\tM3"},   // 1 LFP qb
    {0, 0, "0\n2\n6\n8", "M0\tM1\tM2\tM3"},             // 2 qb spectral unit
    {2.84666667, 2.84666667, "0\n2\n6", "M0"},         // 3 LFP RT
    {3.344, 3.317, "0\n2\n6", "M0"},                   // 4 LFP RT S2
    {3.344, 3.317, "0\n2\n6\n8", "M0"},                // 5 LFP RT S2 S3
    {0, 0, "0\n6", "M0"},                               // 6 LFP R S2 Basic
    {0, 0, "0\n8", "M0"},                               // 7 LFP R S2 S3 tex
    {6.33333333, 7.65333333, "0\n2", "M0\tM2"},         // 8 Swing RT
    {7.96, 6.46, "0\n2", "M0\tM2"},                     // 9 Swing RT S2
    {7.96, 6.46, "0\n2", "M0\tM2"},                     // 10 Swing R S2
    {7.96, 6.46, "0\n2", ""},                           // 11 Swing T S2
    {0, 0, "0\n6", "M0\tM1\tM2"},                       // 12 Spectropad
    {0, 0, "0\n6", "M0\tM1\tM2"},                       // 13 Spectropad, DOC mode
};
constexpr int kModelCount = int(sizeof(kModels) / sizeof(kModels[0]));

// A type outside the table gets row 0, whose empty lists and zero steps mean no apertures, no
// conditions and no conversion to millimetres.
const ModelRow& ModelOf(int32_t type) { return kModels[type >= 0 && type < kModelCount ? type : 0]; }

// Host and SDK numbers may lie anywhere in the 32-bit range; sums of them are formed in
// 64 bits and stored saturated.
int32_t Saturate(int64_t value)
{
    // For example, 2147483647 plus 1, formed in 64 bits, is stored as 2147483647 and does not wrap
    // to a negative number.
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- process-wide state: the SDK serves one instrument per process ----

int32_t gBusyCount = 0;
// DoAutoPositioning writes its own failure text here as well, so that InitMeasurement can raise it
// and GetLastError can report it like a text of the SDK.
MvString gSdkMessage;           // the last text of the SDK's error handler
MvVector gLiveReading;          // the patch the SDK reported last during a scan
// Patch and line are -1 when no reading is current: ResetScan and the end of a scanned page set
// them so, and GetLastMeasData reports them as they stand.
int32_t gLivePatch = -1;
int32_t gLiveLine = -1;
// The value -1 means reading has ended or was reset. With a prepared job RunScan then returns
// without scanning, until StartMeasurement or a new preparation sets the cursor to 0.
int32_t gScanCursor = -1;       // next scan-matrix column for Measure and GetData
// SetMeasurementCondition compares with this index to tell whether the calibration still fits the
// condition.
int32_t gLastConditionSent = -1;
// InitMeasurement selects reflection and drops the calibration only when this differs from the
// device's mode.
int32_t gLastModeInitialised = 0;
// The SDK gets the address of this record, fills it when it parses the job file and puts the
// results of each measured line into its table. The chart corners and the auto-positioning start
// point are kept here too.
StripolaJobRecord gJob = {};

// Marks one SDK conversation for the host's polling; adds no wait.
class BusyCounter {
public:
    // A count and not a flag, because conversations nest: InitMeasurement holds one while
    // PrepareJob, the head moves and Calibrate each add their own. The host sees "not busy" only
    // after the outermost has ended, also when an exception ends it.
    BusyCounter()
    {
        DebugPrintf(kLogNever, "BusyCounter::BusyCounter(): %d", int(gBusyCount));
        ++gBusyCount;
    }
    ~BusyCounter()
    {
        --gBusyCount;
        DebugPrintf(kLogNever, "%s", "BusyCounter::~BusyCounter()");
    }
    // A copy would lower the count a second time when it is destroyed.
    BusyCounter(const BusyCounter&) = delete;
    BusyCounter& operator=(const BusyCounter&) = delete;
};

bool IsBusy() { return gBusyCount > 0; }

// Reading clears the text, so that an old message cannot be taken for the cause of a later
// failure.
MvString TakeSdkMessage()
{
    MvString message = gSdkMessage;
    gSdkMessage = MvString();
    return message;
}

// The SDK's texts come as plain pointers; null becomes an empty text here.
MvString SdkText(const char* text) { return MvString(text ? text : ""); }

// Chart lines of the job: patches per line over the whole chart, rounded up; 0 when the
// job has no line length.
int32_t JobLineCount()
{
    if (gJob.patchesPerLine <= 0 || gJob.totalPatches <= 0)
        return 0;
    // With 100 patches at 15 per line the quotient is 6.67, which gives 7 lines; the last of them
    // holds 10 patches.
    return int32_t(std::ceil(double(gJob.totalPatches) / double(gJob.patchesPerLine)));
}

// The patch records of chart line g and how many the line holds; null when the result
// table does not have that line.
const StripolaPatchRecord* ResultLine(int64_t g, int32_t& count)
{
    count = 0;
    // Lines are counted from 0 over the whole chart. The smaller of the two counts keeps g inside
    // both the chart and the table the SDK really filled.
    const int32_t lines = std::min(JobLineCount(), gJob.resultLineCount);
    if (!gJob.resultLines || g < 0 || g >= lines || !gJob.resultLines[g])
        return nullptr;
    count = int32_t(std::min<int64_t>(gJob.patchesPerLine, gJob.totalPatches - g * gJob.patchesPerLine));
    return count > 0 ? gJob.resultLines[g] : nullptr;
}

// The measured reflectance of a patch record: 'refl' with the values the record holds.
MvVector MeasuredVector(const StripolaPatchRecord& record)
{
    // The smaller of the program's spectrum size and the record's array length, so the copy cannot
    // read past the record.
    const int dim = std::min(MvColors::GetDimension(MvColorType::Reflectance), kSpeclibSpectrumValues);
    return MvVector(dim, MvColorType::Reflectance, record.spectrum);
}

// ---- handlers the SDK calls; nothing may unwind into it ----

int32_t SdkErrorHandler(const char* text)
{
    if (!text)
        return 0;
    try {
        DebugPrintf(kLogDevice, "MVSTRIPOLA: %s", text);
        // Stored before the kind of text is looked at, because GetLastWarning picks warnings out
        // of the same variable.
        gSdkMessage = MvString(text);
        const MvString message(text);
        // Any other text asks the SDK to abort. The scan loops see this through IsAborted after
        // the current line, so an error reported only as text still ends the scan.
        if (message.Find("0x130A") < 0 && message.Find("Warning:") < 0)
            Speclib::RequestAbort(1);
    } catch (...) {
        // an allocation failure leaves the previous message; the SDK gets its answer
    }
    return 1;
}

// Takes no action and answers 0; neither the text nor the object pointer is used.
int32_t SdkWarningBoxHandler(const char*, void*) { return 0; }

int32_t SdkLineCallback(int32_t line, int32_t patch)
{
    try {
        int32_t count = 0;
        const StripolaPatchRecord* records = ResultLine((int64_t(gJob.currentPage) - 1) * gJob.linesPerPage + line, count);
        if (!records || patch < 0 || patch >= count)
            return 0;
        gLivePatch = patch;
        gLiveLine = line;
        gLiveReading = MeasuredVector(records[patch]);
        return 1;
    } catch (...) {
        return 0;
    }
}

// A negative n asks for the whole list, which is how the settings keys show the host its choices.
MvString TokenOf(const char* list, int32_t n)
{
    const MvString text(list);
    if (n < 0)
        return text;
    return text.GetTokenAt(n, false, "\n");
}

// An empty list counts as 0 entries, so a model without conditions has no valid index.
int32_t TokenCount(const MvString& list, const char* separators)
{
    return list.IsEmpty() ? 0 : list.GetTokenCount(false, separators);
}

// One GetInfo call: the checks the keys share and the writing of answers.
class InfoRequest {
public:
    // Keeps only the host's pointers and copies nothing, so an object must not outlive the GetInfo
    // call it was made for.
    InfoRequest(const char* key, const char* data, char* out, int outLen) :
        mKey(key), mData(data), mOut(out), mOutLen(outLen)
    {
    }

    bool Is(const char* key) const { return std::strcmp(mKey, key) == 0; }
    MvString Data() const { return MvString(mData); }
    bool HasData() const { return mData && *mData; }
    int DataInt() const { return MvString(mData).ToInt(); }
    // A key that needs its data: null (or, with nonEmpty, empty) is MvErr::ArgErr.
    MvString NeedData(bool nonEmpty) const
    {
        if (!mData || (nonEmpty && !*mData))
            MV_STRIPOLA_RAISE(ArgErr, MvString::Format("GetInfo %s: no data", mKey).c_str());
        return MvString(mData);
    }
    // An answering key: out must be there; a buffer below minLength is MvErr::BufferTooSmall (or
    // MvErr::ArgErr).
    void NeedOut(int minLength = 1, bool argError = false) const
    {
        if (!mOut || mOutLen < 1)
            MV_STRIPOLA_RAISE(ArgErr, MvString::Format("GetInfo %s: no answer buffer", mKey).c_str());
        if (mOutLen < minLength) {
            if (argError)
                MV_STRIPOLA_RAISE(ArgErr, mKey);
            MV_STRIPOLA_RAISE(BufferTooSmall, mKey);
        }
    }
    // The answer with its NUL; MvErr::ArgErr without a buffer, 6 when it does not fit.
    void Answer(const MvString& text) const
    {
        NeedOut();
        // The length must stay below the buffer size to leave room for the NUL: a text of 4
        // characters needs a buffer of 5.
        if (text.GetLength() >= mOutLen)
            MV_STRIPOLA_RAISE(BufferTooSmall, mKey);
        std::memcpy(mOut, text.c_str(), size_t(text.GetLength()) + 1);
    }
    // A bare text literal would choose this overload and answer "1", because pointer to bool is a
    // built-in conversion and goes before one through the MvString class. Callers therefore wrap
    // their texts in MvString.
    void Answer(bool flag) const { Answer(MvString(flag ? "1" : "0")); }
    void AnswerInt(int value) const { Answer(MvString::Format("%d", value)); }
    // For keys whose answer is optional: with no buffer or too small a one the setting still takes
    // effect and nothing is raised.
    void AnswerIfRoom(const MvString& text) const
    {
        if (mOut && text.GetLength() < mOutLen)
            std::memcpy(mOut, text.c_str(), size_t(text.GetLength()) + 1);
    }

private:
    const char* mKey;
    const char* mData;
    char* mOut;
    int mOutLen;
};

}  // namespace

// Puts the device state back when an operation that set a running state ends.
class MvStripola::StateRestorer {
public:
    // Saves the state at construction, so it must be created before the operation sets its own
    // state. The old state comes back on every way out, exceptions included.
    explicit StateRestorer(MvStripola& device) : mDevice(device), mSaved(device.mState) {}
    ~StateRestorer() { mDevice.mState = mSaved; }
    StateRestorer(const StateRestorer&) = delete;
    StateRestorer& operator=(const StateRestorer&) = delete;

private:
    MvStripola& mDevice;
    int32_t mSaved;
};

// ---- chart layout ----

int32_t MvStripolaChartLayout::ComputePageCount()
{
    // With 400 patches, 15 per row and 10 rows, 400 / 15 / 10 = 2.67 gives 3 pages. Without a row
    // length or row count the result is -1, which GetPatchesOnPage answers with 0 patches.
    if (mPatchesPerRow > 0 && mRows > 0)
        mPages = int32_t(std::ceil(double(mPatches) / double(mPatchesPerRow) / double(mRows)));
    else
        mPages = -1;
    return mPages;
}

// Pages count from 0 here. The result depends on mPages, so ComputePageCount must run after a
// change of the layout.
int32_t MvStripolaChartLayout::GetPatchesOnPage(int32_t page) const
{
    if (page < 0 || mPages <= 0 || page >= mPages || mPatches <= 0)
        return 0;
    const int64_t perPage = int64_t(std::max(mPatchesPerRow, 0)) * std::max(mRows, 0);
    // A page before the last is full as long as mPages was computed from the same numbers.
    // Otherwise only the full rows left for this page count: 17 full rows at 10 per page leave
    // page 1 with 10 + 17 - 20 = 7.
    if (page < mPages - 1) {
        int64_t rows = mRows;
        const int64_t fullRows = mPatches / std::max(mPatchesPerRow, 1);
        if (fullRows < (page + 1) * rows)
            rows = rows + fullRows - (page + 1) * rows;
        return Saturate(mPatchesPerRow * std::max<int64_t>(rows, 0));
    }
    // The last page holds what the pages before it leave.
    const int64_t remaining = int64_t(mPatches) - int64_t(page) * perPage;
    // For 400 patches and 150 per page, page 2 keeps 400 - 300 = 100. The clamp holds the answer
    // between none and one full page.
    return int32_t(std::clamp<int64_t>(remaining, 0, perPage));
}

// Sets the size from patches and gaps first, then replaces it, axis by axis, with the size from
// the corners where corners are set and the steps per millimetre are known. SetChartOptions passes
// 0 for both steps and so keeps the first result.
void MvStripolaChartLayout::ComputeTargetSize(double stepsPerMmX, double stepsPerMmY)
{
    double p[8] = {};
    bool anyCorner = false;
    const int tokens = mCorners.GetTokenCount();
    for (int i = 0; i < tokens; ++i) {
        const int value = mCorners.GetTokenAt(i).ToInt();
        if (i < 8)
            p[i] = value;
        anyCorner = anyCorner || value != 0;
    }
    // A negative part makes the size 0, which CreateJobfile takes as "not known" and calculates
    // again.
    mTargetWidth = (mGapX < 0 || mPatchWidth < 0 || mPatchesPerRow < 0) ? 0 : (mGapX + mPatchWidth) * mPatchesPerRow;
    mTargetHeight = (mGapY < 0 || mPatchHeight < 0 || mRows < 0) ? 0 : (mGapY + mPatchHeight) * mRows;
    // Corners that are all 0 count as not set. Otherwise each side is the mean of its two opposite
    // edges in steps: x values 2000, 1000, 1000, 2000 give (2000 - 1000 - 1000 + 2000 + 1) * 0.5 =
    // 1000.5 steps, and at 3.344 steps per mm 299.19 + 0.5 = 299.69 mm.
    if (!anyCorner)
        return;
    // P0 to P3 = (p[0], p[1]) .. (p[6], p[7]).
    if (stepsPerMmX > 0)
        mTargetWidth = ((p[0] - p[2] - p[4] + p[6] + 1) * 0.5) / stepsPerMmX + 0.5;
    if (stepsPerMmY > 0)
        mTargetHeight = ((p[5] + p[7] - p[1] - p[3] + 1) * 0.5) / stepsPerMmY + 0.5;
}

// ---- scan matrix ----

void MvStripolaScanMatrix::Clear()
{
    mValues = MvMatrix();
    mColumns = 0;
}

// Each patch is one column and each of its values one row. Writing column k also ends the matrix
// there: with 10 columns in use, a Put at 3 leaves 4. Fill in rising order, or later columns are
// lost.
void MvStripolaScanMatrix::Put(int32_t k, const double* values, int32_t dim, int32_t colorType)
{
    if (k < 0 || dim <= 0)
        MV_STRIPOLA_RAISE(IndexError, "scan matrix column");
    // The matrix holds spare columns so that filling patch by patch does not resize each time.
    // With a capacity of 8, column 8 asks for max(9, 16) = 16 columns; an empty matrix starts with
    // 1.
    const int32_t capacity = mValues.GetCols();
    if (mValues.GetRows() != dim || k >= capacity)
        mValues.SetSize(dim, k >= capacity ? std::max(k + 1, 2 * capacity) : capacity);
    // The matrix has one colour type for all its columns, so the latest Put decides it for the
    // whole matrix.
    mValues.SetColorType(colorType);
    // Fetched only after SetSize, since a resize may move the values.
    double* data = &mValues.GetValueRef(0, 0);
    // The values lie row by row, so neighbours in a column are a full capacity apart, not mColumns
    // apart.
    const int64_t stride = mValues.GetCols();
    // Columns skipped over are new, as a resize would make them.
    for (int32_t j = mColumns; j < k; ++j)
        for (int32_t r = 0; r < dim; ++r)
            data[r * stride + j] = 0;
    for (int32_t r = 0; r < dim; ++r)
        data[r * stride + k] = values[r];
    mColumns = k + 1;
}

MvVector MvStripolaScanMatrix::Column(int32_t k) const
{
    // Checked against the columns in use and not the capacity, so spare columns cannot be read as
    // patches.
    if (k < 0 || k >= mColumns)
        MV_STRIPOLA_RAISE(IndexError, "scan matrix column");
    const int rows = mValues.GetRows();
    MvVector column(rows, mValues.GetColorType());
    const double* data = mValues.GetData();
    const int64_t stride = mValues.GetCols();
    double* to = column.GetBuffer();
    for (int r = 0; r < rows; ++r)
        to[r] = data[r * stride + k];
    return column;
}

// ---- construction, plug-in helpers ----

MvStripola::MvStripola()
{
    SetDebugCategory(kLogDevice, true);
    DebugPrintf(kLogNever, "%s", "MvStripola::MvStripola()");
}

MvStripola::~MvStripola()
{
    DebugPrintf(kLogDetail, "%s", "MvStripola::~MvStripola()");
    try {
        Close();
    } catch (...) {
        // a destructor ends the device all the same
    }
}

// The name set by each of these constructors is more than a label: CheckModel compares it with the
// detected instrument, so a device object accepts only the family it was created for.
MvBarbieriSpectroLFPDevice::MvBarbieriSpectroLFPDevice()
{
    DebugPrintf(kLogDevice, "%s", "MvBarbieriSpectroLFPDevice::MvBarbieriSpectroLFPDevice()");
    mDisplayName = kNameLFP;
}

MvBarbieriSpectroLFPqbDevice::MvBarbieriSpectroLFPqbDevice()
{
    DebugPrintf(kLogDevice, "%s", "MvBarbieriSpectroLFPqbDevice::MvBarbieriSpectroLFPqbDevice()");
    mDisplayName = kNameLFPqb;
}

MvBarbieriSpectropadDevice::MvBarbieriSpectropadDevice()
{
    DebugPrintf(kLogDevice, "%s", "MvBarbieriSpectropadDevice::MvBarbieriSpectropadDevice()");
    mDisplayName = kNameSpectropad;
}

MvMeasDevice* CreateBarbieriSpectropad(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvBarbieriSpectropadDevice(); }, kNameSpectropad);
}

MvMeasDevice* CreateBarbieriSpectroLFP(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvBarbieriSpectroLFPDevice(); }, kNameLFP);
}

MvMeasDevice* CreateBarbieriSpectroLFPqb(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvBarbieriSpectroLFPqbDevice(); }, kNameLFPqb);
}

void MvStripolaReleaseSdk() { Speclib::ReleaseAtUnregistration(); }

// A range test: it holds only while the LFP values of MvStripolaModel lie together, and IsSwing
// depends on the order in the same way.
bool MvStripola::IsLFP() const { return mModel >= MvStripolaModel::LFP_RT && mModel <= MvStripolaModel::LFP_R_S2_S3_tex; }
bool MvStripola::IsLFPqb() const { return mModel == MvStripolaModel::LFPqb; }
bool MvStripola::IsQb() const { return mModel == MvStripolaModel::LFPqb || mModel == MvStripolaModel::QbSpectralUnit; }
// These models have a head that moves over the chart; head moves, auto positioning and the corner
// keys are limited to them.
bool MvStripola::IsTableDevice() const { return IsLFP() || IsLFPqb(); }
bool MvStripola::IsSpectropad() const
{
    return mModel == MvStripolaModel::Spectropad || mModel == MvStripolaModel::SpectropadDoc;
}
bool MvStripola::IsSwing() const { return mModel >= MvStripolaModel::Swing_RT && mModel <= MvStripolaModel::Swing_T_S2; }

bool MvStripola::IsSimulated() { return false; }

MvString MvStripola::GetInstrumentName() { return SdkText(Speclib::InstrumentName()); }

// The flag lives in the SDK and is raised by the error handler as well as by CancelMeasurement. It
// stays up until it is cleared, and a scan does not start while it is up.
bool MvStripola::IsAborted() { return Speclib::AbortRequested() != 0; }

void MvStripola::SetAbort(bool on) { Speclib::RequestAbort(on ? 1 : 0); }

// ---- model detection ----

int32_t MvStripola::DetectModel(const MvString& name)
{
    int32_t type = MvStripolaModel::None;
    // The qb names are recognised by a part of the name and tested before the patterns, which know
    // only the LFP, Swing and Spectropad names.
    if (name.ReverseFind("Sqb") >= 0) {
        type = MvStripolaModel::LFPqb;
    } else if (name.Find("qb spectral unit") >= 0) {
        type = MvStripolaModel::QbSpectralUnit;
    } else {
        for (const ModelPattern& row : kModelPatterns) {
            if (MatchWildcard(row.pattern, name.c_str())) {
                type = row.type;
                // The name is the same in both modes of this instrument, so the SDK's mode decides
                // which of the two models it is.
                if (type == MvStripolaModel::Spectropad && Speclib::DocMode() == 1)
                    type = MvStripolaModel::SpectropadDoc;
                break;
            }
        }
    }
    if (Speclib::DocMode() == 1)
        DebugPrintf(kLogDevice, "- %s", "DOC Mode is enabled!");
    if (Speclib::SupportsReflection() == 1)
        DebugPrintf(kLogDevice, "- %s", "Device supports Reflection measurement mode!");
    if (Speclib::SupportsTransmission() == 1)
        DebugPrintf(kLogDevice, "- %s", "Device supports Transmission measurement mode!");
    return type;
}

// Refuses an instrument that belongs to another device object of this plug-in, and the Swing
// models in general. A name that was not recognised passes here; a scan with it ends in RunScan's
// UndefProc.
bool MvStripola::CheckModel()
{
    if (IsLFPqb() && mDisplayName != kNameLFPqb)
        return false;
    if (mModel == MvStripolaModel::QbSpectralUnit && mDisplayName != kNameQbSpectralUnit)
        return false;
    if (IsLFP() && mDisplayName != kNameLFP)
        return false;
    if (IsSpectropad() && mDisplayName != kNameSpectropad)
        return false;
    return !IsSwing();
}

// ---- open and close ----

void MvStripola::Open()
{
    DebugPrintf(kLogDevice, "%s", "MvStripola::Open");
    // A second Open changes nothing, so settings and calibration of the running connection survive
    // it.
    if (mConnected) {
        DebugPrintf(kLogDevice, "%s", "- Device is already connected");
        return;
    }
    DebugPrintf(kLogDevice, "- DLL Version: %s", SdkText(Speclib::SdkVersion()).c_str());
    Speclib::SetUp629(1);
    Speclib::Spectro_SetErrorHandler(nullptr);
    Speclib::Spectro_SetWarningBoxHandler(nullptr, nullptr);
    Speclib::SetUp684(1);
    Speclib::SetUp66(0);
    Speclib::SetUp65(0);
    // A failed registration is only logged and Open goes on.
    if (!Speclib::Spectro_SetErrorHandler(&SdkErrorHandler))
        DebugPrintf(kLogDetail, "- ERROR: '%s'", "Spectro_SetErrorHandler() failed!");
    if (!Speclib::Spectro_SetWarningBoxHandler(&SdkWarningBoxHandler, this))
        DebugPrintf(kLogDetail, "- ERROR: '%s'", "Spectro_SetWarningBoxHandler() failed!");
    Speclib::SetUp330(0);
    Speclib::SetUp168(0);
    Speclib::SetUp169(0);

    // The SDK's working folder: the maker's application-data folder, then "Stripola".
    MvFileSpec maker;
    maker.SetStandardFolder(MvFolder::MakerAppData);
    MvString makerFolder = maker.GetPath();
    // The text "Stripola/" is joined on directly, so without the slash it would become part of the
    // maker folder's own name.
    if (!makerFolder.IsEmpty() && makerFolder[makerFolder.GetLength() - 1] != '/')
        makerFolder += "/";
    maker.SetPath(makerFolder);
    if (!DirExists(maker) && CreateDir(maker, false) != 0)
        MV_STRIPOLA_RAISE(DirCreationError, maker.GetSystemPath().c_str());
    mSdkFolder.SetPath(makerFolder + "Stripola/");
    if (!DirExists(mSdkFolder) && CreateDir(mSdkFolder, false) != 0)
        MV_STRIPOLA_RAISE(DirCreationError, mSdkFolder.GetSystemPath().c_str());
    const MvString folderText = mSdkFolder.GetSystemPath();
    // When the text is too long the SDK keeps its own working path; the job file still goes to
    // mSdkFolder, and PrepareJob hands over its full path.
    if (folderText.GetLength() < kMaxWorkingPathLength)
        Speclib::SetWorkingPath(folderText.c_str());
    DebugPrintf(kLogDevice, "- Spectro_Get_s_pSpectroPath() = '%s'", SdkText(Speclib::Spectro_Get_s_pSpectroPath()).c_str());

    const int32_t connected = Speclib::Connect();
    // Starts from zero for the new connection: a count left above it would make Measure and
    // GetData return without doing anything.
    gBusyCount = 0;
    if (connected != 1 || Speclib::ConnectSecondStep() == 0) {
        DebugPrintf(kLogDevice, "%s", "- Failed to connect the device.");
        throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
    }
    mApertureList.RemoveAll();
    InitModels();
    // The callback feeds the live reading of GetLastMeasData. For a Spectropad it is not set, so
    // its scans leave the live patch and line at -1.
    if (!IsSpectropad())
        Speclib::SetLineCallback(&SdkLineCallback);
    DebugPrintf(kLogDevice, "%s", "- Open succeeded");
    // Set only after InitModels has accepted the model, as the head moves and commands test this
    // flag before they talk to the instrument.
    mConnected = true;
    // Texts that came up while connecting are dropped, so GetLastError does not show them after a
    // successful Open.
    gSdkMessage = MvString();
}

void MvStripola::InitModels()
{
    DebugPrintf(kLogDevice, "%s", "MvStripola::InitModels");
    mState = MvStripolaState::InitModels;
    const BusyCounter busy;
    mModel = DetectModel(GetInstrumentName());
    if (!CheckModel())
        throw MvError(MvErr::MeasDeviceNotFound, nullptr, kSourceFile, __LINE__, 0);
    // Each Open returns to the first entry of these lists, since an index chosen for one model may
    // mean something else, or nothing, for another.
    mMeasurementCondition = 0;
    mAperture = 0;
    mObserver = 0;
    mIlluminant = 0;
    mSerialNumber = SdkText(Speclib::SerialNumber());
    mApertureList.RemoveAll();
    // Called for its side effect: it fills the emptied aperture list from the table row of the
    // model just detected.
    GetApertureList(-1);
    // Looks for the default aperture "0"; should it not be in the list, the first entry is taken
    // instead of -1.
    if (!mApertureList.IsEmpty())
        mAperture = std::max(mApertureList.Find(MvString("0")), 0);
    if (IsQb()) {
        DebugPrintf(kLogDevice, "- Instrument version: %s", SdkText(Speclib::InstrumentVersion()).c_str());
        mCalibrationFrequency = kQbCalibrationFrequency;
    } else if (IsLFP() || IsSpectropad()) {
        mMeasurementCondition = 0;
    }
    // The offsets depend on the model, so this has to follow the detection.
    ResetCornerOffsets();
    mState = MvStripolaState::Idle;
}

// The order matters. A running scan is cancelled first, then the abort flag is cleared so that it
// does not stop the parking move, and the head parks while mConnected is still true, because
// ParkHead does nothing otherwise. On a closed device only the state is set.
void MvStripola::Close()
{
    if (mConnected) {
        DebugPrintf(kLogDetail, "%s", "MvStripola::Close()");
        if (mFlags & kStripolaRunning)
            CancelMeasurement();
        if (IsAborted())
            SetAbort(false);
        if (mParkAfterClose)
            ParkHead();
        DebugPrintf(kLogDetail, "- Spectro_Close() returned: %d", int(Speclib::Spectro_Close()));
        mConnected = false;
        Speclib::SetUp66(0);
        Speclib::SetUp65(0);
        Speclib::SetUp168(0);
        Speclib::SetUp169(0);
        Speclib::SetLineCallback(nullptr);
        Speclib::Spectro_SetErrorHandler(nullptr);
        // Open registered this handler with the object as its data, so it is removed before the
        // object can be destroyed.
        Speclib::Spectro_SetWarningBoxHandler(nullptr, nullptr);
    }
    mState = MvStripolaState::Closed;
}

// ---- chart layout and job file ----

void MvStripola::SetChartOptions(const MvString& text)
{
    // Except for the patch count, which is at least 1, a token of 0 or less leaves the earlier
    // value, so the host can send only what changes.
    auto token = [&](int i) { return text.GetTokenAt(i).ToInt(); };
    // Tokens 1 to 3 are part of the host's text and have no use here.
    mLayout.mPatches = std::max(token(0), 1);
    if (token(4) > 0)
        mLayout.mPatchesPerRow = token(4);
    if (token(5) > 0)
        mLayout.mRows = token(5);
    if (token(6) > 0)
        mLayout.mPatchWidth = token(6);
    if (token(7) > 0)
        mLayout.mPatchHeight = token(7);
    if (token(8) > 0)
        mLayout.mGapX = token(8);
    if (token(9) > 0)
        mLayout.mGapY = token(9);
    if (IsSpectropad()) {
        // This instrument reads one row at a time, and ScanRemissionSpectropad chooses the row by
        // mActualRow.
        mLayout.mRows = 1;
    } else if (IsTableDevice()) {
        mFlags = mLayout.mMarkerPositioning ? (mFlags | kStripolaMarkerPositioning) : (mFlags & ~kStripolaMarkerPositioning);
        // The rows that hold patches, a shorter last row included: counting full rows only
        // would leave the last patches of a chart out of every page.
        const int64_t perRow = std::max(mLayout.mPatchesPerRow, 1);
        // 100 patches at 15 per row give (100 + 14) / 15 = 7 rows in whole numbers, the last with
        // 10 patches.
        const int64_t rowsWithPatches = (int64_t(mLayout.mPatches) + perRow - 1) / perRow;
        if (mFlags & kStripolaAutoPositioning) {
            mLayout.mRows = Saturate(std::min<int64_t>(mLayout.mRows, rowsWithPatches));
        } else {
            // Shortens the page when the chart ends on it: on page 1 with 10 rows per page and 17
            // rows of patches, 20 are needed and 10 + 17 - 20 = 7 remain. The page number counts,
            // so SetActualPage has to come before SetChartOpts.
            const int64_t needed = (int64_t(mActualPage) + 1) * mLayout.mRows;
            if (rowsWithPatches < needed)
                mLayout.mRows = Saturate(int64_t(mLayout.mRows) + rowsWithPatches - needed);
        }
    }
    mLayout.ComputePageCount();
    mLayout.ComputeTargetSize(0, 0);  // from patches and gaps; the corners count at preparation
    // The job file and the parsed record describe the old layout, so the next scan must prepare
    // again.
    mFlags &= ~kStripolaPrepared;
}

// Writes the layout and the chosen settings as the text file that PrepareJob lets the SDK parse.
// Settings changed afterwards are not in the file until the next preparation.
void MvStripola::CreateJobfile()
{
    DebugPrintf(kLogDevice, "%s", "MvStripola::CreateJobfile");
    const int32_t perRow = mLayout.mPatchesPerRow;
    int32_t rows = mLayout.mRows;
    int32_t pages = mLayout.ComputePageCount();
    const int32_t patches = mLayout.mPatches;
    if (IsSpectropad()) {
        rows = 1;
        // With one row per page the pages are the rows of the chart: 100 patches at 15 per row
        // make 7 pages.
        pages = perRow > 0 ? int32_t(std::ceil(double(patches) / double(perRow))) : -1;
    }
    const MvString illuminant = GetIlluminantNames(mIlluminant);
    const MvString observer = GetObserverNames(mObserver);
    const MvString aperture = GetApertureList(mAperture);
    const MvString condition = MvString::Format("%d", int(GetMeasurementConditionNumber()));

    double width = mLayout.mTargetWidth;
    double height = mLayout.mTargetHeight;
    // Uses the pitch of patch plus gap times their number when ComputeTargetSize left no size. If
    // this fails too, the file is still written and only a warning is logged.
    if (width <= 0)
        width = (mLayout.mGapX + mLayout.mPatchWidth) * perRow;
    if (height <= 0)
        height = (mLayout.mGapY + mLayout.mPatchHeight) * rows;
    if (width <= 0 || height <= 0)
        DebugPrintf(kLogDevice, "- %s", "Warning: No valid target chart size present.");

    MvFileSpec file;
    file.SetPath(mSdkFolder.GetPath() + kJobFileBase);
    file.SetExtension(kJobFileExtension);

    MvString folder = mSdkFolder.GetPath();
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/')
        folder += "/";
    // Integers as "%ld" and lengths as "%f", always in the C conventions.
    MvString text;
    text += "Spectro_xy_version=1\n";
    text += "; Linearization target reflection. Do not modify, this file is generated automagically\n";
    text += "MR\n";
    text += MvString::Format("Output_File_Name=%s%s\n", folder.c_str(), kResultsName);
    text += MvString::Format("Originator=%s\n", kOriginator);
    text += MvString::Format("Patches_X=%ld\n", long(perRow));
    text += MvString::Format("Patches_Y=%ld\n", long(rows));
    text += MvString::Format("Number_of_Pages=%ld\n", long(pages));
    text += MvString::Format("Number_of_Patches=%ld\n", long(patches));
    text += MvString::Format("Target_Size_X=%f\n", width);
    text += MvString::Format("Target_Size_Y=%f\n", height);
    text += MvString::Format("Patch_Gap_X=%f\n", mLayout.mGapX);
    text += MvString::Format("Patch_Gap_Y=%f\n", mLayout.mGapY);
    if (IsTableDevice())
        text += MvString::Format("Fast_Measuring_Mode=%ld\n", long(mContactlessMode));
    text += MvString::Format("Calibration_Frequency=%ld\n", long(mCalibrationFrequency));
    text += MvString::Format("Illuminant=%s\n", illuminant.c_str());
    text += MvString::Format("Observer=%s\n", observer.c_str());
    if (!aperture.IsEmpty())
        text += MvString::Format("Measuring_Aperture=%s\n", aperture.c_str());
    // The Spectropad gets the condition with its letter, as "M1", the other models the number
    // alone, as "1".
    if (!condition.IsEmpty())
        text += MvString::Format("Measurement_Condition=%s%s\n", IsSpectropad() ? "M" : "", condition.c_str());
    text += "Save_Spectral=1\n";
    text += "Save_Density=1\n";
    text += "Save_XYZ=1\n";
    text += "Save_Lab=1\n";

    MvFile out(file, MvFile::kModeWrite);
    out.WriteString(text);
    // Closed before PrepareJob passes the path on, so that the SDK reads the complete text.
    out.Close();
    mJobFilePath = file.GetSystemPath();
    DebugPrintf(kLogDevice, "- Jobfile: %s\n%s", mJobFilePath.c_str(), text.c_str());
}

// Saves the corners, writes the job file, has it parsed and puts the corners back. A y goes
// through the marker offset once each way: 300 with an offset of 58 is read as 242 and stored as
// 300 again, as long as the limit at 0 does not act. The result is 1 on success; InitMeasurement
// raises the error.
int32_t MvStripola::PrepareJob()
{
    const BusyCounter busy;
    const MvString corners = GetTargetCorners();
    mLayout.mCorners = corners;
    double sx = 0;
    double sy = 0;
    GetStepsPerMM(&sx, &sy);
    // Must run before CreateJobfile, which takes the target size from the layout.
    mLayout.ComputeTargetSize(sx, sy);
    CreateJobfile();
    Speclib::SetJobFile(&gJob, mJobFilePath.c_str());
    const int32_t result = Speclib::ParseJobFile(&gJob);
    // The parse replaces the record's fields; the corners go in after it.
    SetTargetCorners(corners);
    if (result != 1)
        DebugPrintf(kLogDevice, "- %s", "Error: ParseFile failed.");
    return result;
}

// ---- head ----

MvStripolaPosition MvStripola::GetHeadPosition() { return {Speclib::HeadPositionX(), Speclib::HeadPositionY()}; }

MvStripolaPosition MvStripola::GetMaxPosition() { return {Speclib::MaxPositionX(), Speclib::MaxPositionY()}; }

// Either pointer may be null. A result of 0 means that the steps are unknown for this model.
void MvStripola::GetStepsPerMM(double* x, double* y) const
{
    const ModelRow& row = ModelOf(mModel);
    if (x)
        *x = row.stepsX;
    if (y)
        *y = row.stepsY;
}

int32_t MvStripola::SendCommand(const MvString& command) { return Speclib::SendCommand(command.c_str()); }

// Frame of the plain head moves: without a connection the result is 0, for a model without a table
// 1, as there is nothing to move, and otherwise what the SDK answers. The state shows the move
// only while it runs.
template <typename Move>
int32_t MvStripola::MoveTableHead(int32_t state, Move move)
{
    if (!mConnected)
        return 0;
    const BusyCounter busy;
    const StateRestorer restore(*this);
    if (!IsTableDevice())
        return 1;
    mState = state;
    return move();
}

// Like MoveTableHead, but a Spectropad, which has no head, gets the command for its home screen,
// and a model that is neither answers 0.
template <typename Move>
int32_t MvStripola::MoveHeadOrPadHome(int32_t state, Move move)
{
    if (!mConnected)
        return 0;
    const BusyCounter busy;
    const StateRestorer restore(*this);
    if (IsSpectropad())
        return SendCommand("SCREEN_HOME\r");
    if (!IsTableDevice())
        return 0;
    mState = state;
    return move();
}

int32_t MvStripola::MoveHead(int32_t x, int32_t y, bool relative)
{
    return MoveTableHead(MvStripolaState::MovingHead,
        [&] { return relative ? Speclib::MoveHeadBy(x, y) : Speclib::MoveHeadTo(x, y); });
}

int32_t MvStripola::HeadUp()
{
    return MoveTableHead(MvStripolaState::HeadGoingUp, [this] { return SendCommand("U\r"); });
}

int32_t MvStripola::HeadDown()
{
    return MoveTableHead(MvStripolaState::HeadGoingDown, [this] { return SendCommand("D\r"); });
}

int32_t MvStripola::GoHome()
{
    return MoveHeadOrPadHome(MvStripolaState::GoingHome,
        [] { return Speclib::MoveHeadTo(Speclib::HomePositionX(), Speclib::HomePositionY()); });
}

int32_t MvStripola::MoveToStart()
{
    // The positions are asked for inside the move, so only when a table device is connected. A
    // maximum x of 3000 gives the start point (2800, 100).
    return MoveHeadOrPadHome(MvStripolaState::MovingToStart,
        [this] { return Speclib::MoveHeadTo(GetMaxPosition().x - kStartOffsetX, kStartY); });
}

// The request is cleared first, so one request parks once. The head is lifted before it travels to
// the home x at the far end of y. For a Spectropad the result is 0 even though its screen goes
// home.
int32_t MvStripola::ParkHead()
{
    mParkAfterClose = false;
    if (!mConnected)
        return 0;
    if (IsTableDevice()) {
        HeadUp();
        return MoveHead(Speclib::HomePositionX(), GetMaxPosition().y, false);
    }
    if (IsSpectropad())
        GoHome();
    return 0;
}

// Commands are single words, or REL or ABS followed by x and y. HOME means the point (0, 0) here,
// while GoHome uses the SDK's home position. An unknown word ends in a relative move by nothing.
int32_t MvStripola::MoveHeadCommand(const MvString& command)
{
    if (command == "HEADUP")
        return HeadUp();
    if (command == "HEADDOWN")
        return HeadDown();
    const MvString first = command.GetTokenAt(0);
    if (first == "REL" || first == "ABS")
        return MoveHead(command.GetTokenAt(1).ToInt(), command.GetTokenAt(2).ToInt(), first == "REL");
    if (command == "HOME")
        return MoveHead(0, 0, false);
    if (command == "END") {
        const MvStripolaPosition max = GetMaxPosition();
        return MoveHead(max.x, max.y, false);
    }
    if (command == "UP")
        return MoveHead(0, -1, true);
    if (command == "DOWN")
        return MoveHead(0, 1, true);
    // The head's x runs against the user's left and right.
    if (command == "LEFT")
        return MoveHead(1, 0, true);
    if (command == "RIGHT")
        return MoveHead(-1, 0, true);
    return MoveHead(0, 0, true);
}

// Gives the corners as the host sees them: one "x, tab, y" line per corner, with the offset added
// in marker mode and subtracted otherwise. SetTargetCorners does the opposite, so the two signs
// must be changed together.
MvString MvStripola::GetTargetCorners() const
{
    const bool marker = (mFlags & kStripolaMarkerPositioning) != 0;
    MvString text;
    for (int i = 0; i < kMaxCorners; ++i) {
        const int32_t offset = i < mCornerOffsets.GetSize() ? mCornerOffsets[i] : 0;
        const int64_t y = marker ? int64_t(gJob.cornerY[i]) + offset : int64_t(gJob.cornerY[i]) - offset;
        if (i > 0)
            text += "\n";
        text += MvString::Format("%d\t%d", int(gJob.cornerX[i]), int(Saturate(std::max<int64_t>(y, 0))));
    }
    return text;
}

// Lines that are not given keep their corner, except the fourth, which is calculated even when the
// text contains it. Stored corners (2000, 300), (1000, 310) and (1000, 900) give the fourth as
// (1000 + 2000 - 1000, 900 + 300 - 310) = (2000, 890).
void MvStripola::SetTargetCorners(const MvString& text)
{
    MvArray<MvString> lines;
    text.Split(lines, '\n');
    // Checked first, so that a refused text leaves the corners as they were.
    if (lines.GetSize() > kMaxCorners)
        MV_STRIPOLA_RAISE(IndexError, "SetTargetCorners: more than four corners");
    const bool marker = (mFlags & kStripolaMarkerPositioning) != 0;
    for (int i = 0; i < lines.GetSize(); ++i) {
        const int32_t offset = i < mCornerOffsets.GetSize() ? mCornerOffsets[i] : 0;
        const int64_t y = lines[i].GetTokenAt(1).ToInt();
        gJob.cornerX[i] = lines[i].GetTokenAt(0).ToInt();
        gJob.cornerY[i] = Saturate(marker ? y - offset : y + offset);
    }
    // The fourth corner completes the parallelogram of the first three.
    gJob.cornerX[3] = Saturate(int64_t(gJob.cornerX[2]) + gJob.cornerX[0] - gJob.cornerX[1]);
    gJob.cornerY[3] = Saturate(int64_t(gJob.cornerY[2]) + gJob.cornerY[0] - gJob.cornerY[1]);
}

void MvStripola::ResetCornerOffsets()
{
    // The distance (steps) between the head's optics and its marker sensor.
    int32_t first = 0;
    if (IsLFPqb())
        first = 110;
    else if (IsLFP())
        first = 58;
    mCornerOffsets.RemoveAll();
    mCornerOffsets.SetSize(kMaxCorners);
    // Only the first two corners, the edge with the smaller y in ComputeTargetSize, carry the
    // offset.
    mCornerOffsets[0] = first;
    mCornerOffsets[1] = first;
    mCornerOffsets[2] = 0;
    mCornerOffsets[3] = 0;
}

// The result is 0 on failure. On an LFP the SDK is asked up to nine times, with the start point
// moved after a miss according to the SDK's text; a qb gets a single call. A point that worked is
// kept in the layout for the next run.
int32_t MvStripola::DoAutoPositioning()
{
    if (!IsTableDevice() || !mConnected)
        return 0;
    DebugPrintf(kLogDevice, "%s", "MvStripola::DoAutoPositioning()");
    const int32_t saved = mState;
    mState = MvStripolaState::AutoPositioning;
    mAutoPositioningAttempts = 0;
    if (IsLFPqb()) {
        DebugPrintf(kLogDetail, "- AutoPosType       : %d", int(Speclib::AutoPositioningType(&gJob)));
        const int32_t r = Speclib::AutoPositioning(&gJob);
        // Any text from the SDK counts as a failure here, even when the call itself returned a
        // good result. The text stays in place for InitMeasurement to raise.
        if (!gSdkMessage.IsEmpty() || r == 0) {
            mState = MvStripolaState::Error;
            return 0;
        }
        mState = saved;
        return r;
    }
    MoveHead(GetMaxPosition().x, 0, false);
    if (HeadDown() == 0)
        return 0;
    const MvStripolaPosition max = GetMaxPosition();
    // The search works in the first third of the travel and moves by an eighth of it: a maximum x
    // of 3000 gives tx = 1000, sx = 375 / 3 = 125 and startX = 500.
    const int32_t tx = int32_t(max.x / 3.0);
    const int32_t ty = int32_t(max.y / 3.0);
    const int32_t sx = int32_t((max.x / 8) / 3.0);
    const int32_t sy = int32_t((max.y / 8) / 3.0);
    const int32_t startX = int32_t(tx * 0.5);
    // References into the job record: moving ax or ay below changes what the next AutoPositioning
    // call reads.
    double& ax = gJob.autoPositioningX;
    double& ay = gJob.autoPositioningY;
    ax = mLayout.mAutoPositioningX;
    ay = mLayout.mAutoPositioningY;
    // The remembered point serves if it lies in the first third. The -1 left by an earlier failure
    // falls outside and brings back the default start.
    if (ax < 0 || ax >= tx)
        ax = startX;
    if (ay < 0 || ay >= ty)
        ay = kAutoPositioningStartY;

    const char* failure = nullptr;
    int32_t r = Speclib::AutoPositioning(&gJob);
    bool done = false;
    // Each turn judges the call before it and, after a miss, moves the point and calls again. A
    // success at the first call therefore counts as one attempt, and the eighth turn leaves one
    // result that is judged after the loop.
    while (mAutoPositioningAttempts < kAutoPositioningAttempts) {
        ++mAutoPositioningAttempts;
        if (r != 0) {
            done = true;
            break;
        }
        const MvString m = TakeSdkMessage();
        // This code ends the search at once, without another attempt.
        if (m.Find("0x205") >= 0) {
            failure = kAutoPositioningFailed;
            break;
        }
        if (ax < kAutoPositioningMinArea || ay < kAutoPositioningMinArea) {
            failure = kAutoPositioningAreaTooSmall;
            break;
        }
        // The SDK names what it missed; the area moves by an eighth of a third of the
        // travel towards where that mark should be.
        if (m.Find("inversion not found") >= 0)
            ax -= sx;
        // Up to tx the point moves on by one step, beyond it back by one: with tx = 1000 and sx =
        // 125, 500 becomes 625 and 1125 becomes 1000. The tests are not exclusive, so a text with
        // several marks moves the point several times.
        if (m.Find("first dark line") >= 0)
            ax += (ax <= 0 || ax <= tx ? 1 : -1) * sx;
        if (m.Find("white n. 4 not found") >= 0 || m.Find("white n. 5 not found") >= 0)
            ax += (ax <= 0 || ax <= tx ? 1 : -1) * sx;
        // The dark mark and whites 1 and 2 correct y, while whites 4 and 5 and the first dark line
        // correct x.
        if (m.Find("dark not found") >= 0)
            ay += (ay <= 0 || ay <= ty ? 1 : -1) * sy;
        if (m.Find("white n. 1 not found") >= 0 || m.Find("white n. 2 not found") >= 0)
            ay += (ay <= 0 || ay <= ty ? 1 : -1) * sy;
        gSdkMessage = MvString();
        r = Speclib::AutoPositioning(&gJob);
    }
    // The loop ran out without a verdict, so the result of the last call decides and is counted as
    // the ninth attempt.
    if (!done && !failure) {
        ++mAutoPositioningAttempts;
        if (r != 0)
            done = true;
        else
            failure = kAutoPositioningFailed;
    }
    if (done) {
        mLayout.mAutoPositioningX = ax;
        mLayout.mAutoPositioningY = ay;
        mState = saved;
        // Drops what is left of the misses, so that a search that succeeded in the end reports no
        // error.
        gSdkMessage = MvString();
        return r;
    }
    // Makes the next search start from the default point instead of the one that failed.
    mLayout.mAutoPositioningX = -1.0;
    mLayout.mAutoPositioningY = -1.0;
    mState = MvStripolaState::Error;
    gSdkMessage = MvString(failure);
    DebugPrintf(kLogDevice, "- %s", failure);
    return 0;
}

// ---- modes and measuring ----

void MvStripola::SetMode(int mode)
{
    DebugPrintf(kLogDevice, "%s", "MvStripola::SetMode");
    // Only the reflectance scan is accepted; after a refusal the earlier mode stays in force.
    if (mode != kMvModeReflectanceScan) {
        DebugPrintf(kLogDevice, "- Measure mode (%d) not supported!", mode);
        throw MvError(MvErr::IllegalMeasureMode, MvString::Format("Measure mode (%d) not supported!", mode).c_str(),
            kSourceFile, __LINE__, 0);
    }
    DebugPrintf(kLogDevice, "- Set mode to %d", mode);
    mMode = mode;
}

int MvStripola::GetMode() { return mMode; }

// One entry for two jobs: a patch with values is stored as the reference colour of the next scan
// column, and an empty one starts the scan. While the SDK is busy the call returns without doing
// either, and without an error.
void MvStripola::Measure(const MvVectorData& patch)
{
    if (!mConnected)
        throw MvError(MvErr::MeasDeviceNotFound, "Measure: the device is not connected", kSourceFile, __LINE__, 0);
    if (IsBusy())
        return;
    DebugPrintf(kLogDetail, "%s", "MvStripola::Measure");
    try {
        if (mMode == kMvModeReflectanceScan && patch.GetDim() == 0) {
            RunScan();
        } else if (mMode == kMvModeReflectanceScan) {
            const int32_t onPage = mLayout.GetPatchesOnPage(mActualPage);
            // Starts again at the first column after the last patch of the page or after a reset.
            // As Put ends the matrix at the column written, this also drops the values of the
            // previous page.
            if (gScanCursor < 0 || gScanCursor >= mLayout.mPatches || gScanCursor >= onPage)
                gScanCursor = 0;
            const MvVector values(patch);
            if (IsDebugCategoryOn(kLogDetail))
                DebugPrintf(kLogDetail, "- Preparing reference data for scan index: %d, dim: %d, color: %s",
                    int(gScanCursor), values.GetDim(), MvColors::FormatValues(values, nullptr, 0).c_str());
            mScan.Put(gScanCursor, values.GetBuffer(), values.GetDim(), values.GetColorType());
            ++gScanCursor;
        }
    } catch (const MvError&) {
        mMeasuring = false;
        throw;
    } catch (...) {
        mMeasuring = false;
        // The host gets only MvError from here; anything else that was thrown becomes
        // NoMeasurementData.
        throw MvError(MvErr::NoMeasurementData, nullptr, kSourceFile, __LINE__, 0);
    }
    mMeasuring = false;
}

void MvStripola::RunScan()
{
    if (!(mFlags & kStripolaPrepared)) {
        InitMeasurement();
        // References stored by Measure have moved the cursor on; GetData must begin at the first
        // spectrum.
        if (mFlags & kStripolaPrepared)
            gScanCursor = 0;
    } else if (gScanCursor == -1) {
        return;
    }
    // Tested again, because InitMeasurement can return without an error and without having
    // prepared the job, and an abort may have come in meanwhile.
    if (!(mFlags & kStripolaPrepared) || IsAborted() || IsBusy())
        return;
    if (IsSpectropad())
        ScanRemissionSpectropad();
    else if (IsTableDevice())
        ScanRemissionLFP();
    else
        MV_STRIPOLA_RAISE(UndefProc, "no scan for this model");
}

int32_t MvStripola::SetReflectionMode()
{
    const BusyCounter busy;
    return Speclib::SelectReflection();
}

// Brings the instrument to a state where a line can be measured: start position, reflection mode,
// job file, auto positioning if switched on, then calibration. Each step runs only if the one
// before it returned 1.
void MvStripola::InitMeasurement()
{
    if (!mConnected)
        return;
    try {
        DebugPrintf(kLogDevice, "%s", "MvStripola::InitMeasurement");
        int32_t r = 1;
        // What the error says when the SDK gives no message of its own.
        MvString reason;
        // Cleared at the start, so a failure at any step leaves the job unprepared and the next
        // scan tries again.
        mFlags &= ~kStripolaPrepared;
        if (IsAborted())
            SetAbort(false);
        gSdkMessage = MvString();
        const BusyCounter busy;
        // From here on the head may stand over the chart, so Close has to park it.
        mParkAfterClose = true;
        if (IsTableDevice())
            r = MoveToStart();
        if (r == 1) {
            bool stop = false;
            if (gLastModeInitialised != mMode) {
                // A calibration belongs to the mode it was made in, so a change of mode requires a
                // new one.
                mFlags &= ~kStripolaCalibrated;
                r = SetReflectionMode();
                gLastModeInitialised = mMode;
                stop = r != 1;
            }
            if (!stop) {
                r = PrepareJob();
                if (r != 1)
                    reason = mLayout.mPatchesPerRow > 0 && mLayout.mRows > 0
                        ? "Error: ParseFile failed."
                        : "Error: ParseFile failed. The chart has no patches per row or no rows.";
                if (r == 1) {
                    if (IsTableDevice() && (mFlags & kStripolaAutoPositioning))
                        r = DoAutoPositioning();
                    if (r == 1)
                        r = Calibrate();
                }
            }
        }
        // A result of 1 prepares the job; another value that is not 0 ends quietly in Idle,
        // unprepared. A result of 0, or an abort that did not come from CancelMeasurement, goes on
        // to the error below.
        if ((!IsAborted() || mState == MvStripolaState::Cancelled) && r != 0) {
            if (r == 1)
                mFlags |= kStripolaPrepared;
            mState = r == 1 ? MvStripolaState::Prepared : MvStripolaState::Idle;
            return;
        }
        // The SDK's own text, or the one left by DoAutoPositioning, goes before the general
        // reason.
        MvString message = TakeSdkMessage();
        if (message.IsEmpty())
            message = reason;
        throw MvError(MvErr::DeviceError, message.IsEmpty() ? nullptr : message.c_str(), kSourceFile, __LINE__, 0);
    } catch (const MvError&) {
        mState = MvStripolaState::Error;
        throw;
    } catch (...) {
        mState = MvStripolaState::Error;
        throw MvError(MvErr::DeviceError, nullptr, kSourceFile, __LINE__, 0);
    }
}

// Calls the sensor calibration only when the flag is down. InitMeasurement lowers it when the mode
// changes and SetMeasurementCondition when the condition does. A Spectropad is marked as
// calibrated without an SDK call.
int32_t MvStripola::Calibrate()
{
    if (!mConnected)
        return 0;
    DebugPrintf(kLogDevice, "%s", "MvStripola::Calibrate");
    const BusyCounter busy;
    if (mFlags & kStripolaCalibrated) {
        DebugPrintf(kLogDevice, "%s", "- already calibrated!");
        return 1;
    }
    mState = MvStripolaState::Calibrating;
    int32_t r = 1;
    if (IsSpectropad()) {
        mFlags |= kStripolaCalibrated;
    } else {
        DebugPrintf(kLogDevice, "- %s", "Calibrating sensor...");
        r = Speclib::CalibrateSensor();
        // Any result but 0 sets the flag, while InitMeasurement accepts only 1 as success.
        if (r != 0)
            mFlags |= kStripolaCalibrated;
    }
    mState = MvStripolaState::Idle;
    return r;
}

// Common end of both scans after an exception. A cancel clears the abort flag, so that the next
// scan can start, and leaves a table device Idle with its head up; other errors end in the Error
// state.
void MvStripola::EndFailedScan(int code, bool headUp)
{
    mMeasuring = false;
    mFlags &= ~kStripolaRunning;
    if (code == MvErr::Cancel) {
        SetAbort(false);
        if (headUp) {
            HeadUp();
            // Set after HeadUp, which puts back the state it found on entry.
            mState = MvStripolaState::Idle;
        }
        // The matrix still holds the reference values; none may pass for spectra.
        ResetScan();
        return;
    }
    ResetScan();
    mState = MvStripolaState::Error;
}

// Measures one page per call, starting after mActualPage. With 3 pages and mActualPage 0 it
// measures page 1 and sets mActualPage to 1, ready for the next call. After the last page the
// number stays at 2, and the loop ends because 4 is beyond the page count.
int32_t MvStripola::ScanRemissionLFP()
{
    if (IsAborted() || !(mFlags & kStripolaPrepared))
        return 0;
    DebugPrintf(kLogDevice, "%s", "MvStripola::ScanRemissionLFP");
    mMeasuring = true;
    mFlags |= kStripolaRunning;
    try {
        const BusyCounter busy;
        int32_t d = HeadDown();
        mState = MvStripolaState::ScanningLFP;
        if (d == 0)
            MV_STRIPOLA_RAISE(MeasureFailed, "the head does not go down");
        const int32_t lines = JobLineCount();
        const int32_t perLine = gJob.patchesPerLine;
        const bool detail = IsDebugCategoryOn(kLogDevice);
        int64_t p = mActualPage;
        for (;;) {
            p = p + 1;
            gJob.currentPage = Saturate(p);
            if (d == 0 || p > gJob.pages)
                break;
            for (int32_t l = 0; l < mLayout.mRows; ++l) {
                const int64_t g = (p - 1) * gJob.linesPerPage + l;
                if (g >= lines)
                    break;
                if (g < 0) {
                    DebugPrintf(kLogDevice, "- Invalid line number: %lld", static_cast<long long>(g));
                    MV_STRIPOLA_RAISE(MeasureFailed, "invalid line number");
                }
                gJob.lineInPage = gJob.linesPerPage > 0 ? l % gJob.linesPerPage : l;
                d = Speclib::MeasureLine(&gJob, l);
                // Tested before the line's result, because an abort also explains a failed line.
                // Without a text from the SDK it was the user's cancel; with one, the error
                // handler raised the abort and the text becomes the error.
                if (IsAborted()) {
                    if (gSdkMessage.IsEmpty())
                        throw MvError(MvErr::Cancel, nullptr, kSourceFile, __LINE__, 0);
                    MV_STRIPOLA_RAISE(DeviceError, gSdkMessage.c_str());
                }
                if (d == 0) {
                    DebugPrintf(kLogDevice, "- Measurement failed at line %d.", int(l));
                    MV_STRIPOLA_RAISE(MeasureFailed, MvString::Format("Measurement failed at line %d.", int(l)).c_str());
                }
                int32_t count = 0;
                const StripolaPatchRecord* records = ResultLine(g, count);
                if (!records)
                    MV_STRIPOLA_RAISE(NoMeasurementData, MvString::Format("no results for line %d", int(g)).c_str());
                for (int32_t i = 0; i < count; ++i) {
                    const MvVector v = MeasuredVector(records[i]);
                    // Below the chart's patches: the line lies inside the table.
                    const int32_t k = Saturate(int64_t(l) * perLine + i);
                    if (detail)
                        DebugPrintf(kLogDevice, "\t- %d (%d): %s", int(i), int(k), v.ToString().c_str());
                    // A value above 1 is only logged; it goes into the matrix unchanged.
                    if (v.AbsMax() > 1)
                        DebugPrintf(kLogDevice, "%s", "RANGE WARNING!");
                    mScan.Put(k, v.GetBuffer(), v.GetDim(), MvColorType::Reflectance);
                }
            }
            gLiveReading = MvVector();
            gLivePatch = -1;
            gLiveLine = -1;
            // More pages follow, so the scan stops here to let the host change the sheet.
            if (p < gJob.pages) {
                mActualPage = Saturate(p);
                break;
            }
        }
    } catch (const MvError& error) {
        EndFailedScan(error.GetCode(), true);
        throw;
    } catch (...) {
        EndFailedScan(MvErr::DeviceError, true);
        throw;
    }
    mMeasuring = false;
    mFlags &= ~kStripolaRunning;
    const int32_t result = HeadUp();
    // Comes after HeadUp, whose StateRestorer would otherwise bring back the scanning state.
    mState = MvStripolaState::Idle;
    return result;
}

// Measures the single row that the host chose with SetActualRow. The reference colours in the scan
// matrix go to the instrument's display first and are replaced by the spectra only after the line
// has been measured.
int32_t MvStripola::ScanRemissionSpectropad()
{
    if (IsAborted() || !(mFlags & kStripolaPrepared))
        return 0;
    DebugPrintf(kLogDevice, "%s", "MvStripola::ScanRemissionSpectropad");
    mMeasuring = true;
    mFlags |= kStripolaRunning;
    try {
        const int32_t lines = JobLineCount();
        if (mActualRow >= lines || mActualRow < 0)
            MV_STRIPOLA_RAISE(DeviceError, "Dimension mismatch!");
        const BusyCounter busy;
        const int32_t perPage = std::max(gJob.linesPerPage, 1);
        gJob.currentPage = mActualRow / perPage + 1;
        mActualPage = gJob.currentPage - 1;
        gJob.lineInPage = mActualRow % perPage;
        SendLineTitle(MvString());
        SendLineName(MvString());
        SendSpectropadColorString();
        const int32_t d = Speclib::MeasureLine(&gJob, gJob.lineInPage);
        // An abort always counts as a cancel here, whether or not the SDK left a text.
        if (IsAborted())
            throw MvError(MvErr::Cancel, nullptr, kSourceFile, __LINE__, 0);
        gScanCursor = 0;
        if (d == 0) {
            DebugPrintf(kLogDevice, "- Measurement failed at line %d.", int(Saturate(int64_t(mActualRow) + 1)));
            MV_STRIPOLA_RAISE(MeasureFailed,
                MvString::Format("Measurement failed at line %d.", int(Saturate(int64_t(mActualRow) + 1))).c_str());
        }
        // Cleared only now, as SendSpectropadColorString above still read the reference colours
        // from it.
        mScan.Clear();
        int32_t count = 0;
        const StripolaPatchRecord* records = ResultLine(mActualRow, count);
        if (!records)
            MV_STRIPOLA_RAISE(NoMeasurementData, MvString::Format("no results for line %d", int(mActualRow)).c_str());
        const bool detail = IsDebugCategoryOn(kLogDevice);
        for (int32_t i = 0; i < count; ++i) {
            const MvVector v = MeasuredVector(records[i]);
            if (detail)
                DebugPrintf(kLogDevice, "\t- %d: %s", int(i), v.ToString().c_str());
            mScan.Put(i, v.GetBuffer(), v.GetDim(), MvColorType::Reflectance);
        }
        // The instrument's display tells the user that the chart is done.
        if (mActualRow == lines - 1)
            SendLineTitle(MvString("Measurement finished!"));
    } catch (const MvError& error) {
        EndFailedScan(error.GetCode(), false);
        throw;
    } catch (...) {
        EndFailedScan(MvErr::DeviceError, false);
        throw;
    }
    mMeasuring = false;
    mFlags &= ~kStripolaRunning;
    return 1;
}

// Sends one command per patch of the line, with the colour kind, page, line, patch and the values
// to two decimals. Patch 2 in the first line of a CMYK chart starts with "sl=4,1,0,2,0,". Patches
// without a reference go out with no values, and the first failed command ends the loop.
int32_t MvStripola::SendSpectropadColorString()
{
    if (!mConnected)
        return 0;
    if (!IsSpectropad())
        return 1;
    DebugPrintf(kLogDetail, "%s", "MvStripola::SendSpectropadColorString");
    const StateRestorer restore(*this);
    mState = MvStripolaState::SendingColors;
    // Stands for every colour type that the switch does not name.
    int32_t code = 2;
    switch (mScan.ColorType()) {
    case MvColorType::CMYK: code = 4; break;
    case MvColorType::Lab: code = 1; break;
    case MvColorType::RGB: code = 3; break;
    default: break;
    }
    const BusyCounter busy;
    int32_t result = 1;
    for (int32_t i = 0; i < gJob.patchesPerLine && result; ++i) {
        const MvString values = i < mScan.Columns() ? mScan.Column(i).ToString("%.2f", ",") : MvString();
        result = SendCommand(MvString::Format("sl=%d,%d,%d,%d,%d,%s\r", int(code), int(gJob.currentPage),
            int(gJob.lineInPage), int(i), 0, values.c_str()));
    }
    return result;
}

int32_t MvStripola::SendLineTitle(const MvString& text)
{
    if (!mConnected)
        return 0;
    if (!IsSpectropad())
        return 1;
    const BusyCounter busy;
    const MvString title = text.IsEmpty() ? MvString::Format("Measure line %d ...", int(Saturate(int64_t(mActualRow) + 1))) : text;
    return SendCommand(MvString::Format("LineTitleTop=%s\r", title.c_str()));
}

int32_t MvStripola::SendLineName(const MvString& text)
{
    if (!mConnected)
        return 0;
    if (!IsSpectropad())
        return 1;
    const BusyCounter busy;
    // Unlike SendLineTitle, a text given here is sent as the complete command, with no name in
    // front and no carriage return added.
    return SendCommand(text.IsEmpty() ? MvString::Format("LineName=%d\r", int(Saturate(int64_t(mActualRow) + 1))) : text);
}

// Hands out one patch per call and moves on; an empty vector tells the host that there is none.
void MvStripola::GetData(MvVectorData& out)
{
    out.Assign(MvVector());
    if (IsBusy() || mMode != kMvModeReflectanceScan)
        return;
    gScanCursor = std::max(gScanCursor, 0);
    const int32_t limit = IsSpectropad() ? mLayout.mPatchesPerRow : mLayout.mPatches;
    // The end of the data sets the cursor to -1, which keeps RunScan from measuring the same job
    // again.
    if (gScanCursor >= limit) {
        gScanCursor = -1;
        return;
    }
    // With 400 patches on pages of 150, the cursor waits at 150 and the answer is empty, but it
    // does not become -1, so the next page can still be scanned.
    if (gScanCursor < mScan.Columns()) {
        out.Assign(mScan.Column(gScanCursor));
        ++gScanCursor;
    }
}

// Goes back to the first row and page as well, so after a failed scan the host must choose the
// page again.
void MvStripola::ResetScan()
{
    mActualRow = 0;
    mActualPage = 0;
    gScanCursor = -1;
    mScan.Clear();
    gLiveReading = MvVector();
    gLivePatch = -1;
    gLiveLine = -1;
}

// Only raises the flag: a running scan notices it when the current line returns and then ends
// through EndFailedScan.
void MvStripola::CancelMeasurement()
{
    SetAbort(true);
    mState = MvStripolaState::Cancelled;
}

// Measures nothing itself; it clears an abort and rewinds row and cursor, so that the next empty
// Measure can scan. While the SDK is busy it records only the state and leaves the rest alone.
void MvStripola::StartMeasurement()
{
    if (IsBusy()) {
        mState = MvStripolaState::StartWhileBusy;
        return;
    }
    if (IsAborted())
        SetAbort(false);
    mState = MvStripolaState::Prepared;
    gScanCursor = 0;
    mActualRow = 0;
}

// ---- settings ----

MvString MvStripola::GetIlluminantNames(int32_t n) const { return TokenOf(kIlluminantNames, n); }

MvString MvStripola::GetObserverNames(int32_t n) const { return TokenOf(kObserverNames, n); }

MvString MvStripola::GetApertureList(int32_t n)
{
    // Filled on first use from the row of the current model, so the list has to be emptied
    // whenever the model may change, as Open and InitModels do.
    if (mApertureList.IsEmpty())
        MvString(ModelOf(mModel).apertures).Split(mApertureList, '\n');
    if (n < 0) {
        MvString list;
        for (int i = 0; i < mApertureList.GetSize(); ++i)
            list += (i ? "\n" : "") + mApertureList[i];
        return list;
    }
    // An index past the list gives an empty text, and CreateJobfile then leaves out the aperture
    // line.
    return n < mApertureList.GetSize() ? mApertureList[n] : MvString();
}

// The host chooses by position and not by mode number: on a table device position 0 is mode 1 and
// position 1 is mode 0.
MvString MvStripola::GetContactlessModes(int32_t n) const { return TokenOf(IsTableDevice() ? "1\n0\n2" : "1", n); }

MvString MvStripola::GetMeasurementConditionNames(int32_t n) const
{
    const MvString names(ModelOf(mModel).conditions);
    if (n < 0)
        return names;
    return names.GetTokenAt(n, false, "\t");
}

int32_t MvStripola::GetMeasurementConditionNumber() const
{
    // Index and number differ when the list has gaps: in "M0, M2" index 1 is the name "M2" and so
    // the number 2.
    return GetMeasurementConditionNames(mMeasurementCondition).Replace("M", "").ToInt();
}

// An index past the list goes back to 0 and a negative one keeps the current condition. The
// instrument receives the condition's number, not the index.
int32_t MvStripola::SetMeasurementCondition(int32_t v)
{
    const int32_t count = TokenCount(MvString(ModelOf(mModel).conditions), "\t");
    if (v >= 0 && v < count)
        mMeasurementCondition = v;
    else if (v >= count)
        mMeasurementCondition = 0;
    int32_t result = 1;
    if (mConnected) {
        const BusyCounter busy;
        result = SendCommand(MvString::Format("SMC=%d\r", int(GetMeasurementConditionNumber())));
        if (result == 0)
            return 0;
    }
    // A new condition makes the calibration invalid; sending the same one again keeps it. A
    // command that failed has already returned above, so the calibration is kept then too.
    if (mMeasurementCondition != gLastConditionSent) {
        mFlags &= ~kStripolaCalibrated;
        gLastConditionSent = mMeasurementCondition;
    }
    return result;
}

// Takes a position in the aperture list and passes on the size in millimetres, without a further
// call when the instrument already has that size.
int32_t MvStripola::SetAperture(int32_t n)
{
    if (!mConnected || n < 0 || n >= mApertureList.GetSize())
        return 0;
    const int32_t size = mApertureList[n].ToInt();
    if (size == int32_t(Speclib::CurrentApertureMm()))
        return 1;
    return Speclib::SetAperture(size);
}

// Only the LFP models take the host's number; the qb models use their fixed one and the others 0.
void MvStripola::SetCalibrationFrequency(int32_t v)
{
    if (IsQb())
        mCalibrationFrequency = kQbCalibrationFrequency;
    else if (IsLFP())
        mCalibrationFrequency = v;
    else
        mCalibrationFrequency = 0;
    if (mConnected)
        Speclib::SetCalibrationFrequency(mCalibrationFrequency);
}

void MvStripola::SetContactlessMode(int32_t v)
{
    // Models without a table have only mode 1, whatever is asked for.
    mContactlessMode = IsTableDevice() ? v : 1;
    if (mConnected)
        Speclib::SetContactlessMode(mContactlessMode);
}

MvString MvStripola::GetInstrumentationText(const char* separator)
{
    const char* s = separator ? separator : "";
    const int32_t size = GetApertureList(mAperture).ToInt();
    MvString text;
    text += MvString::Format("Model: %s%s", SdkText(Speclib::InstrumentName()).c_str(), s);
    text += MvString::Format("Serial: %s%s", SdkText(Speclib::SerialNumber()).c_str(), s);
    text += MvString::Format("Modul: %s%s", SdkText(Speclib::Module()).c_str(), s);
    text += MvString::Format("Measurement condition: M%d%s", int(GetMeasurementConditionNumber()), s);
    text += MvString::Format("Observer: %s degree%s", mObserver == 1 ? "10" : "2", s);
    text += MvString::Format("Illuminant: %s%s", GetIlluminantNames(mIlluminant).c_str(), s);
    // A size of 0 stands for the default aperture and is shown as a word.
    text += MvString::Format("Aperture: %s%s",
        size > 0 ? MvString::Format("%dmm", int(size)).c_str() : "Default", s);
    text += MvString::Format("Polfilter: %s", gJob.polarisationFilter != 0 ? "true" : "false");
    return text;
}

// Shared by the illuminant, observer and aperture keys: no data reports the current index, "-1"
// the whole list, and a valid index is stored and echoed. The number goes out through v as well,
// so that the aperture key can also set the instrument.
MvString MvStripola::SelectFromList(const char* data, int32_t& index, int32_t count, const MvString& list, int32_t& v)
{
    const bool given = data && *data;
    v = given ? MvString(data).ToInt() : index;
    if (v == -1)
        return list;
    // An index beyond the list would put an empty name into the job file.
    if (given && v >= count)
        MV_STRIPOLA_RAISE(ArgErr, MvString::Format("index %d outside the list of %d", int(v), int(count)).c_str());
    if (v >= 0)
        index = v;
    return MvString::Format("%d", int(v));
}

// ---- keyed queries ----

void MvStripola::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_STRIPOLA_RAISE(ArgErr, "GetInfo without key");
    const InfoRequest q(key, data, out, outLen);
    // Keys tested together with this flag are not answered here for a model without a table; they
    // fall through to the base class at the end.
    const bool table = IsTableDevice();
    if (q.Is("Name")) {
        const char* name = kNameUnknown;
        if (IsLFPqb())
            name = kNameLFPqb;
        else if (mModel == MvStripolaModel::QbSpectralUnit)
            name = kNameQbSpectralUnit;
        else if (IsLFP())
            name = kNameLFP;
        else if (IsSpectropad())
            name = kNameSpectropad;
        q.Answer(MvString(name));
    } else if (q.Is("SupportsMode")) {
        q.NeedData(false);
        q.NeedOut(5);
        q.Answer(q.DataInt() == kMvModeReflectanceScan);
    } else if (q.Is("Button")) {
        q.NeedOut(2);
        q.Answer((mFlags & kStripolaRunning) != 0 && !IsBusy());
    } else if (q.Is("IsBusy")) {
        q.NeedOut(2);
        q.Answer(IsBusy() || mMeasuring);
    } else if (q.Is("SerialNumber")) {
        q.Answer(mSerialNumber.IsEmpty() ? MvString("-") : mSerialNumber);
    } else if (q.Is("GetFilter")) {
        q.Answer(MvString());
    } else if (q.Is("DeleteScanData")) {
        mScan.Clear();
    } else if (q.Is("CancelMeasurement")) {
        // The order counts: the abort goes up first, then the data already scanned is thrown away.
        CancelMeasurement();
        ResetScan();
    } else if (q.Is("StartMeasurement")) {
        // Makes the next scan run InitMeasurement again, with a new job file and positioning.
        mFlags &= ~kStripolaPrepared;
        StartMeasurement();
    } else if (q.Is("SetChartOpts")) {
        SetChartOptions(q.NeedData(false));
    } else if (q.Is("SetActualRow")) {
        const int32_t row = q.NeedData(false).ToInt();
        if (row != mActualRow) {
            mActualRow = row;
            if (IsSpectropad())
                CancelMeasurement();
        }
    } else if (q.Is("SetActualPage")) {
        mActualPage = q.NeedData(false).ToInt();
    } else if (q.Is("GetActualPage")) {
        q.AnswerInt(mActualPage);
    } else if (q.Is("GetLastMeasData")) {
        // Page, patch and line, counted from 0, and then the values, separated by tabs.
        q.Answer(MvString::Format("%d\t%d\t%d\t%s", int(mActualPage), int(gLivePatch), int(gLiveLine),
            gLiveReading.ToString().c_str()));
    } else if (q.Is("GetAutoPositionRetry")) {
        // Three attempts on an LFP read "3;8"; the part after the semicolon is fixed by the model
        // family.
        q.Answer(MvString::Format("%d%s", int(mAutoPositioningAttempts), IsLFPqb() ? ";1" : IsLFP() ? ";8" : ""));
    } else if (q.Is("GetDeviceState")) {
        q.AnswerInt(mState);
    } else if (q.Is("GetLastError")) {
        q.Answer(gSdkMessage);
    } else if (q.Is("GetLastWarning")) {
        q.Answer(gSdkMessage.Find("Warning:") >= 0 ? gSdkMessage : MvString());
    } else if (q.Is("MoveToStart")) {
        // The head goes up before it travels, here and in GoHome, so that it does not drag over
        // the sheet.
        HeadUp();
        MoveToStart();
    } else if (q.Is("GoToParkPosAfterClose")) {
        mParkAfterClose = q.NeedData(true).ToBool();
    } else if (q.Is("GoHome")) {
        if (table)
            HeadUp();
        GoHome();
    } else if (table && q.Is("MoveHead")) {
        MoveHeadCommand(q.NeedData(true));
    } else if (table && q.Is("GetPosition")) {
        const MvStripolaPosition at = GetHeadPosition();
        q.Answer(MvString::Format("%d\t%d", int(at.x), int(at.y)));
    } else if (table && q.Is("GetTargetCorners")) {
        q.Answer(GetTargetCorners());
    } else if (table && q.Is("SetTargetCorners")) {
        SetTargetCorners(q.NeedData(false));
        // Read back instead of storing the host's text, so that the layout holds the calculated
        // fourth corner and the limited y values.
        mLayout.mCorners = GetTargetCorners();
    } else if (q.Is("Illuminant")) {
        int32_t v = 0;
        q.Answer(SelectFromList(data, mIlluminant, TokenCount(MvString(kIlluminantNames), "\n"), GetIlluminantNames(-1), v));
    } else if (q.Is("Observer")) {
        int32_t v = 0;
        q.Answer(SelectFromList(data, mObserver, TokenCount(MvString(kObserverNames), "\n"), GetObserverNames(-1), v));
    } else if (q.Is("Aperture") || q.Is("ApertureSize")) {
        int32_t v = 0;
        const MvString answer = SelectFromList(data, mAperture, mApertureList.GetSize(), GetApertureList(-1), v);
        // A query without data also arrives here with the current index; SetAperture then makes no
        // change if the instrument already has that size.
        if (mConnected && v >= 0)
            SetAperture(v);
        q.Answer(answer);
    } else if (q.Is("ContactlessMode")) {
        const int32_t v = q.DataInt();
        MvString answer = GetContactlessModes(v);
        if (v >= 0) {
            // The text at the chosen position is the mode itself: position 1 on a table device
            // sets mode 0, yet the answer repeats the position.
            SetContactlessMode(answer.ToInt());
            answer = MvString::Format("%d", int(v));
        }
        q.Answer(answer);
    } else if (q.Is("CalibrationFrequency")) {
        if (q.HasData())
            SetCalibrationFrequency(q.DataInt());
        q.AnswerInt(mCalibrationFrequency);
    } else if (q.Is("SupportsWizard")) {
        q.NeedOut(2, true);
        q.Answer(true);
    } else if (q.Is("SupportsMeasurementConditions")) {
        q.NeedOut(2, true);
        q.Answer(!GetMeasurementConditionNames(-1).IsEmpty());
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.Answer(GetMeasurementConditionNames(-1));
    } else if (q.Is("SetMeasurementCondition")) {
        SetMeasurementCondition(q.NeedData(false).ToInt());
        q.AnswerIfRoom(MvString::Format("%d", int(mMeasurementCondition)));
    } else if (q.Is("GetMeasurementCondition")) {
        q.NeedOut(2);
        q.AnswerInt(mMeasurementCondition);
    } else if (q.Is("GetMarkerPositioning")) {
        q.NeedOut(2);
        q.Answer(table && (mFlags & kStripolaMarkerPositioning) != 0);
    } else if (table && q.Is("SetMarkerPositioning")) {
        const MvString text = q.NeedData(false);
        const bool on = text.ToBool();
        mFlags = on ? (mFlags | kStripolaMarkerPositioning) : (mFlags & ~kStripolaMarkerPositioning);
        // Flag and layout must agree: SetChartOptions takes the flag from the layout, so a change
        // to the flag alone would be lost with the next chart.
        mLayout.mMarkerPositioning = on;
        ResetCornerOffsets();
        q.AnswerIfRoom(text);
    } else if (table && q.Is("AutoPositioning")) {
        if (q.HasData())
            mFlags = q.Data().ToBool() ? (mFlags | kStripolaAutoPositioning) : (mFlags & ~kStripolaAutoPositioning);
        q.Answer((mFlags & kStripolaAutoPositioning) != 0);
    } else if (table && q.Is("DoAutoPositioning")) {
        int32_t r = 0;
        {
            const BusyCounter busy;
            r = DoAutoPositioning();
        }
        // A failed search raises the abort flag and shows Cancelled instead of Error; the failure
        // text stays readable through GetLastError.
        if (r == 0)
            CancelMeasurement();
    } else if (table && q.Is("GetStepsPerMM")) {
        double x = 0;
        double y = 0;
        GetStepsPerMM(&x, &y);
        q.Answer(MvString::Format("%.8f\t%.8f", x, y));
    } else if (q.Is("Instrumentation")) {
        q.Answer(GetInstrumentationText(", "));
    } else {
        // Keys unknown here, and table keys asked of another model, are left to the base class.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}
