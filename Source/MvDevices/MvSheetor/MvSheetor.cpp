/*
 * Drives a sheet-fed chart reader through the ISIS SDK. In scan mode a Measure with values appends
 * a reference column, and the empty Measure runs ScanRemission, which sends the layout, triggers
 * the pre-scan and the measurement, and fills one spectra matrix per condition. GetData copies the
 * matrix that the condition index selects and steps through its columns with mPatchCounter, the
 * counter that also numbers the references. GetInfo sets the layout, condition and barcode mode
 * that a scan reads, so those keys belong before the empty Measure. mCurrentRow and mCurrentRows
 * show other threads the progress of a scan done in row pairs.
 */
#include "MvDevices/MvSheetor/MvSheetor.h"

#include <algorithm>
#include <vector>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvTools/MvDebug.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvSheetor";
constexpr const char* kDisplayName = "eye-one iSis 2";

constexpr int kLogNever = 2;    // lines kept for reading the code, never written
constexpr int kLogDevice = 17;  // "MeasDevice"
constexpr int kLogDetail = 18;  // option dumps, off by default

// A macro rather than a function, so that __LINE__ is the line that raises; code is the bare
// enumerator name within MvErr.
#define MV_SHEETOR_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// Option keys of the option tree and the SDK options they are read from.
struct OptionSource {
    const char* key;
    const char* sdkOption;
};
// The first two keys differ from their SDK names. The others are identical, which lets SendLayout
// write layout entries back under the key they are stored by.
constexpr OptionSource kOptionSources[] = {
    {"DeviceSerial", "SerialNumber"},
    {"MeasurementModes", "IlluminationModesKey"},
    {"PhysicalFilter", "PhysicalFilter"},
    {"MeasurementFlow", "MeasurementFlow"},
    {"ChartType", "ChartType"},
    {"ChartSizeX", "ChartSizeX"},
    {"MaxChartSizeX", "MaxChartSizeX"},
    {"NumberOfRows", "NumberOfRows"},
    {"NumberOfColumns", "NumberOfColumns"},
    {"PatchSizeX", "PatchSizeX"},
    {"PatchSizeY", "PatchSizeY"},
    {"LargeBarSizeX", "LargeBarSizeX"},
    {"LargeBarSizeY", "LargeBarSizeY"},
    {"DistToLargeBar", "DistToLargeBar"},
    {"MarkerDistance", "MarkerDistance"},
    {"DistToFirstField", "DistToFirstField"},
    {"DistToFirstLineY", "DistToFirstLineY"},
};
// Seeds the process-wide key list whenever that is empty. Each name serves both as the SDK option
// to read and as the key in the record.
constexpr const char* kMetaDataKeys[] = {"CalibrationDate", "WhiteTileID", "IlluminationModesKey", "Connection",
    "LastError", "LastErrorCode", "ExtendedErrorInformation"};

// The layout options in the order the instrument takes them.
constexpr const char* kLayoutSendOrder[] = {"NumberOfRows", "NumberOfColumns", "PatchSizeX", "PatchSizeY",
    "ChartSizeX", "LargeBarSizeX", "LargeBarSizeY", "DistToLargeBar", "DistToFirstLineY", "MarkerDistance",
    "DistToFirstField"};

// Metadata keys, shared by every device of the process.
struct MetaDataKeys {
    std::mutex lock;
    MvArray<MvString> keys;
};
MetaDataKeys& GetMetaDataKeys()
{
    // Built on first use, and by one thread only, as C++ guarantees for local statics. The mutex
    // inside then guards the list itself.
    static MetaDataKeys keys;
    return keys;
}

// More patches than any chart the instrument takes: an SDK layout beyond it is a fault.
constexpr int64_t kMaxPatches = 1 << 20;

// An SDK text as an unsigned number, taken modulo 65536.
int SdkCount(const MvString& text)
{
    // The cast to unsigned comes before the remainder, so the result is always 0 to 65535: "70000"
    // gives 4464 and "-1" gives 65535. The product of two such counts can exceed an int, which is
    // why ScanRemission multiplies them in 64 bits.
    return int(uint64_t(text.ToInt64()) % 65536u);
}

// "%f" writes six decimals, so 5 becomes "5.000000" both in mLayout and in what the instrument is
// sent.
MvString LayoutNumber(double value) { return MvString::Format("%f", value); }

MvString ValuesText(const MvVector& values) { return MvColors::FormatValues(values, "%.4f", 0); }

// Runs inside failing SDK calls: nothing may unwind into the SDK.
void IsisErrorHandler(const char* first, int32_t code, const char* second)
{
    try {
        MvString text;
        try {
            // Thrown only to be caught just below: it gathers the three arguments, with null texts
            // made empty, into one typed object. The number logged comes from the SDK's
            // LastErrorCode option, not from the code argument.
            throw MyISISException(MvString(first ? first : ""), code, MvString(second ? second : ""));
        } catch (const MyISISException& error) {
            const char* lastCode = ISIS_GetOption("LastErrorCode");
            text = "MyISISException: " + error.mSecond + " (" + error.mFirst + ") internal error code: " +
                   MvString(lastCode ? lastCode : "") + "\n";
        } catch (...) {
            text = "Unexpected exception\n";
        }
        DebugWriteString(kLogDevice, text);
    } catch (...) {
        // logging failed; the SDK call reports the failure through its result
    }
}

}  // namespace

// ---- construction ----

MvSheetor::MvSheetor()
{
    SetDebugCategory(kLogDevice, true);
    SetDebugCategory(kLogDetail, false);
    // Virtual dispatch inside a constructor stops at this class, so an override of GetSDKOption in
    // a derived class is not used for this line.
    DebugPrintf(kLogDevice, "MvSheetor: SDK Version %s", GetSDKOption("Version").c_str());
}

MvSheetor::~MvSheetor() = default;

MvMeasDevice* CreateSheetor(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvSheetor(); }, kDisplayName);
}

int MvSheetorResetSdk() { return ISIS_SetOption("Reset", "All"); }

// ---- SDK wrappers ----

bool MvSheetor::IsConnected() { return ISIS_IsConnected() == 0; }
bool MvSheetor::IsOpen() { return mOpen; }

MvString MvSheetor::GetSDKOption(const char* key)
{
    const char* value = ISIS_GetOption(key);
    return MvString(value ? value : "");
}

int MvSheetor::SetSDKOption(const char* key, const MvString& value) { return ISIS_SetOption(key, value.c_str()); }

bool MvSheetor::IsSimulated() { return false; }

bool MvSheetor::IsChartInserted()
{
    // The "Button" query of GetInfo comes through here too, so on a closed device it raises
    // instead of answering no.
    if (!mOpen)
        MV_SHEETOR_RAISE(MeasDeviceNotFound, nullptr);
    // Zero is the SDK's yes, as in IsConnected.
    return ISIS_IsChartInserted() == 0;
}

MvString MvSheetor::GetIlluminationModes() { return GetSDKOption("IlluminationModesKey"); }
MvString MvSheetor::QueryMaxChartSizeX() { return GetSDKOption("MaxChartSizeX"); }
MvString MvSheetor::GetDeviceName() { return MvString(kDisplayName); }

MvString MvSheetor::GetBarcodeText()
{
    const char* text = ISIS_GetBarcodeText();
    return MvString(text ? text : "");
}

// ---- open, close, modes ----

void MvSheetor::Open()
{
    if (mOpen)
        return;
    DebugPrintf(kLogDevice, "MvSheetor::Open");
    Close();
    mPatchCounter = 0;
    if (!IsConnected())
        MV_SHEETOR_RAISE(MeasDeviceNotFound, nullptr);
    mOpen = true;
    // Registered once the connection is confirmed; Close removes it again. In between, failures
    // that the SDK passes to the handler reach the device log.
    ISIS_RegisterErrorHandler(&IsisErrorHandler);
    DebugPrintf(kLogDevice, "Serial number: %s", GetSDKOption("SerialNumber").c_str());
    DebugPrintf(kLogDevice, "White tile ID of the device: %s", GetSDKOption("WhiteTileID").c_str());
    DebugPrintf(kLogDevice, "Calibration date of the device: %s", GetSDKOption("CalibrationDate").c_str());
    DebugPrintf(kLogDevice, "Firmware Version of the device: %s", GetSDKOption("FirmwareVersion").c_str());
    DebugPrintf(kLogDevice, "Available illumination modes of the device: %s",
        GetSDKOption("IlluminationModesKey").c_str());
    DebugPrintf(kLogDevice, "Max. Chart Size X of the device: %s", GetSDKOption("MaxChartSizeX").c_str());
    // Kept as a copy: the GetMeasurementConditionNames and DataSets answers and the M1 test in
    // ConditionList use it instead of asking the SDK again, so it must be read before any of them
    // is of use.
    mConditionNames = GetIlluminationModes();
    DebugWriteString(kLogDevice, "- Available measurement modes\n" + mConditionNames);
    DebugPrintf(kLogDevice, "- OpenDevice was successful");
    // Has to run before the dump and the export below, since both read the mOptions record built
    // here.
    UpdateDeviceOptions(true, true);
    DebugDumpDataBase(kLogDetail, mOptions.GetSubDataBase("DeviceOptions"), "- Device options before calibration:");
    // The assignment inside replaces mLayout as a whole, so row, column and patch size keys belong
    // after Open, not before it.
    GetDeviceOptions(mLayout, false);
}

void MvSheetor::Close()
{
    if (!mOpen)
        return;
    DebugPrintf(kLogDevice, "MvSheetor::Close");
    // Done while the error handler is still registered, so a failure during the move can still be
    // logged.
    ISIS_MoveHome();
    mOpen = false;
    ISIS_RegisterErrorHandler(nullptr);
}

void MvSheetor::SetMode(int mode)
{
    DebugPrintf(kLogDevice, "MvSheetor::SetMode %d", mode);
    // Tested before the range check, so naming the current mode again always succeeds, even while
    // mMode still has its initial 0.
    if (mode == mMode)
        return;
    // Wider than what Measure accepts: it refuses all but kMvModeReflectanceScan. In the other
    // modes GetData takes its single-reading branch.
    if (mode != kMvModeReflectance && mode != kMvModeEmission && mode != kMvModeAmbient &&
        mode != kMvModeReflectanceScan)
        MV_SHEETOR_RAISE(IllegalMeasureMode, nullptr);
    mMode = mode;
}

int MvSheetor::GetMode() { return mMode; }

// ---- measuring ----

void MvSheetor::Measure(const MvVectorData& patchData)
{
    // Cleared before anything else, so a Cancel that arrived between two calls does not stop the
    // next scan; only one sent after this point counts.
    mCancelRequested = false;
    if (mMode != kMvModeReflectanceScan)
        MV_SHEETOR_RAISE(IllegalMeasureMode, nullptr);
    try {
        const MvVector patch(patchData);
        if (patch.GetDim() > 0) {
            // The category test saves building the text of every announced patch while the log is
            // off.
            if (IsDebugCategoryOn(kLogDevice))
                DebugPrintf(kLogDevice, "- Preparing reference data for scan index: %d, dim: %d, color: %s",
                    mPatchCounter, patch.GetDim(), patch.ToString().c_str());
            MvI1AppendReference(mCurrentData, mPatchCounter, patch);
            return;
        }
        mCurrentRow = -1;
        ScanRemission();
        // From here the counter stops counting references and becomes GetData's read position,
        // starting at the first patch.
        mPatchCounter = 0;
    } catch (const MvError& error) {
        // Reset on failure as well, so the references of the next chart start at column 0 again.
        mPatchCounter = 0;
        // Raised anew so that the error carries this device's file name wherever it came from,
        // with code and message unchanged.
        throw MvError(error.GetCode(), error.GetMessage(), kSourceFile, __LINE__, 0);
    }
}

MvArray<MvString> MvSheetor::ConditionList() const
{
    // Index 0 reads M0, M1 when the device lists it, and M2; index 1 reads M1 alone and any other
    // value M2 alone. SelectedResult maps the index to a name by the same rule, so the two must be
    // changed together.
    MvArray<MvString> list;
    if (mConditionIndex == 0) {
        list.Append(MvString("M0"));
        if (mConditionNames.Find("M1") > 0)
            list.Append(MvString("M1"));
        list.Append(MvString("M2"));
    } else {
        list.Append(MvString(mConditionIndex == 1 ? "M1" : "M2"));
    }
    return list;
}

void MvSheetor::SendLayout()
{
    // These two values are fixed and overwrite whatever mLayout held, on every send. The rest of
    // the geometry is derived from them and from the column count and patch size.
    mLayout.SetString("LargeBarSizeY", LayoutNumber(5));
    mLayout.SetString("DistToLargeBar", LayoutNumber(32));
    const int columns = mLayout.GetString("NumberOfColumns", MvString()).ToInt();
    const double patchX = mLayout.GetString("PatchSizeX", MvString()).ToDouble();
    const double patchY = mLayout.GetString("PatchSizeY", MvString()).ToDouble();
    const double largeBarY = mLayout.GetString("LargeBarSizeY", MvString()).ToDouble();
    // For 10 columns of patches 8 wide and 10 high the width is 80. That gives LargeBarSizeX 80,
    // ChartSizeX 102, MarkerDistance 91, DistToFirstLineY (5 + 10) / 2 + 6 = 13.5 and
    // DistToFirstField (8 + 5) / 2 + 3 = 9.5.
    const double width = patchX * columns;
    mLayout.SetString("LargeBarSizeX", LayoutNumber(width));
    mLayout.SetString("ChartSizeX", LayoutNumber(width + 22));
    mLayout.SetString("MarkerDistance", LayoutNumber(width + 5 + 6));
    mLayout.SetString("DistToFirstLineY", LayoutNumber((largeBarY + patchY) * 0.5 + 6));
    mLayout.SetString("DistToFirstField", LayoutNumber((patchX + 5) * 0.5 + 3));
    for (const char* key : kLayoutSendOrder)
        SetSDKOption(key, mLayout.GetString(key, MvString()));
}

void MvSheetor::MeasureRowPairs()
{
    // With 5 rows the loop triggers at rows 0, 2 and 4, and the last pass reads row 4 alone. The
    // 64-bit counter lets the step of 2 pass the largest int without overflowing.
    for (int64_t pairRow = 0; pairRow < mRows; pairRow += 2) {
        const int r = int(pairRow);
        if (r + 1 < mRows)
            DebugPrintf(kLogDevice, "- scanning line: %d + %d", r, r + 1);
        else
            DebugPrintf(kLogDevice, "- scanning line: %d", r);
        if (ISIS_TriggerMeasurement(false) != 0)
            MV_SHEETOR_RAISE(DeviceError, GetSDKOption("ExtendedErrorInformation").c_str());
        // A cancel takes effect between row pairs and returns normally; ScanRemission sees the
        // same flag afterwards and turns it into the Cancel error.
        if (mCancelRequested)
            return;
        const int n = SdkCount(GetSDKOption("NumberOfColumns"));
        MvMatrix pair(kIsisSpectrumSize, 2 * n, MvColorType::Reflectance);
        float spectrum[kIsisSpectrumSize];
        for (int j = r; j < r + 2 && j < mRows; ++j) {
            for (int i = 0; i < n; ++i) {
                // Zeroed for each patch, so a read that delivers nothing leaves zeros and not the
                // spectrum of the patch before.
                std::fill(spectrum, spectrum + kIsisSpectrumSize, 0.0f);
                ISIS_GetSpectrum(spectrum, j, i);
                // The even row fills columns 0 to n - 1 and the odd row n to 2n - 1. With n = 10,
                // patch 4 of row 3 lands in column 14.
                const int column = (j % 2) * n + i;
                for (int k = 0; k < kIsisSpectrumSize; ++k)
                    pair.GetValueRef(k, column) = spectrum[k];
            }
        }
        {
            // The matrix is filled outside the lock and moved in, so a reader in GetInfo waits for
            // the move at most, not for the SDK reads.
            const std::lock_guard<std::mutex> hold(mCurrentRowsLock);
            mCurrentRows = std::move(pair);
        }
        // Set after the matrix: a thread that reads row r here and then asks for the data gets
        // that pair or a later one, never the one before.
        mCurrentRow = r;
    }
}

void MvSheetor::ScanRemission()
{
    DebugPrintf(kLogDevice, "MvSheetor::ScanRemission");
    // A failed or cancelled scan leaves nothing of an earlier one to read out.
    mResults.RemoveAll();
    mResultNames.RemoveAll();
    SetSDKOption("ColorSpaceDescription.Type", MvString("CIELab"));
    SetSDKOption("Colorimetric.Illumination", MvString("D50"));
    SetSDKOption("Colorimetric.Observer", MvString("TwoDegree"));
    SetSDKOption("Colorimetric.DensityStandard", MvString("ANSIA"));
    // Goes with ConditionList: index 0, which reads several conditions, measures with flow "1"; a
    // single condition uses "0".
    SetSDKOption("MeasurementFlow", MvString(mConditionIndex == 0 ? "1" : "0"));
    SetSDKOption("ChartType", MvString(mBarcodeMode == 1 ? "41" : mBarcodeMode == 2 ? "40" : "0"));
    // In this mode the four sizes flow from the SDK into mLayout, the opposite direction to
    // SendLayout, and the host's layout is not sent.
    if (mBarcodeMode == 1) {
        for (const char* key : {"NumberOfRows", "NumberOfColumns", "PatchSizeX", "PatchSizeY"})
            mLayout.SetString(key, GetSDKOption(key));
        // The row pairs to measure are the barcode's rows, not those set before.
        mRows = mLayout.GetString("NumberOfRows", MvString()).ToInt();
        mColumns = mLayout.GetString("NumberOfColumns", MvString()).ToInt();
    } else {
        SendLayout();
    }
    DebugDumpDataBase(kLogDevice, &mLayout, "MvSheetor::ScanRemission:");
    if (ISIS_TriggerPreScan() != 0)
        MV_SHEETOR_RAISE(DeviceError, GetSDKOption("ExtendedErrorInformation").c_str());
    // Buffers and matrices here are sized by kIsisSpectrumSize. If the library's reflectance type
    // had another dimension, the results would not fit it, so the scan stops before measuring.
    if (MvColors::GetDimension(MvColorType::Reflectance) != kIsisSpectrumSize)
        MV_SHEETOR_RAISE(DimMismatch, nullptr);
    // One copy serves both the reading loop and mResultNames, which keeps names and matrices
    // paired by index.
    const MvArray<MvString> conditions = ConditionList();
    DebugPrintf(kLogDevice, "- ISIS_TriggerMeasurement(%s)", mScanWholeChart ? "true" : "false");
    SetSDKOption("IlluminationCondition", MvString("M0"));

    try {
        // The whole-chart way is a single trigger, during which mCurrentRow stays at -1; progress
        // by row exists only in the pairwise way.
        if (mScanWholeChart) {
            if (ISIS_TriggerMeasurement(true) != 0)
                MV_SHEETOR_RAISE(DeviceError, GetSDKOption("ExtendedErrorInformation").c_str());
        } else {
            MeasureRowPairs();
        }
        // Also the first point where a cancel sent during a whole-chart trigger takes effect.
        if (mCancelRequested)
            MV_SHEETOR_RAISE(Cancel, nullptr);

        // The reported counts, not mRows and mColumns, size the buffers and bound the reading
        // loops.
        const int rows = SdkCount(GetSDKOption("NumberOfRows"));
        const int columns = SdkCount(GetSDKOption("NumberOfColumns"));
        // Compared in 64 bits because 65535 x 65535 does not fit an int. Once this test has
        // passed, the plain int products below cannot overflow.
        if (int64_t(rows) * columns > kMaxPatches)
            MV_SHEETOR_RAISE(DeviceError,
                MvString::Format("The instrument reports a chart of %d x %d patches", rows, columns).c_str());
        DebugPrintf(kLogDevice, "- measured samples %d", rows * columns);
        MvArray<MvMatrix> results;
        const int patches = rows * columns;
        // One spectrum after the other, by patch, then into the matrix a wavelength row at
        // a time: the matrix holds a wavelength per row, and writing a patch's 36 values
        // straight into it would touch 36 rows per patch.
        std::vector<float> spectra(size_t(patches) * kIsisSpectrumSize);
        // Each pass reads the same measurement again under another condition: only the option
        // changes, and nothing is triggered a second time.
        for (const MvString& condition : conditions) {
            if (mCancelRequested)
                MV_SHEETOR_RAISE(Cancel, nullptr);
            SetSDKOption("IlluminationCondition", condition);
            std::fill(spectra.begin(), spectra.end(), 0.0f);
            // Patch r * columns + c puts the spectra in row-major order although the loop runs
            // down the columns. With 10 columns, row 2, column 3 is patch 23 and its 36 values
            // start at float 828.
            for (int c = 0; c < columns; ++c)
                for (int r = 0; r < rows; ++r)
                    ISIS_GetSpectrum(&spectra[size_t(r * columns + c) * kIsisSpectrumSize], r, c);
            MvMatrix result(kIsisSpectrumSize, patches, MvColorType::Reflectance);
            // The patches test keeps GetValueRef(k, 0) from being asked for a column that an empty
            // chart does not have. Writing through the row pointer relies on the matrix storing
            // the values of a row next to each other.
            for (int k = 0; k < kIsisSpectrumSize && patches > 0; ++k) {
                double* row = &result.GetValueRef(k, 0);
                for (int p = 0; p < patches; ++p)
                    row[p] = spectra[size_t(p) * kIsisSpectrumSize + size_t(k)];
            }
            results.Append(result);
        }
        // Stored only when every condition has been read. A failure or cancel on the way leaves
        // both lists as empty as they were made at the start.
        mResults = results;
        mResultNames = conditions;
    } catch (const MvError&) {
        mCurrentRow = -1;
        throw;
    }
    mPatchCounter = 0;
    mCurrentRow = -1;
}

const MvMatrix* MvSheetor::SelectedResult() const
{
    // After a scan with index 0 the host can switch to 2 and read that set without scanning again.
    // After a scan with index 1, index 0 finds no "M0" and the answer is null.
    const char* name = mConditionIndex == 0 ? "M0" : mConditionIndex == 1 ? "M1" : "M2";
    for (int k = 0; k < mResultNames.GetSize() && k < mResults.GetSize(); ++k)
        if (mResultNames[k] == name)
            return &mResults[k];
    return nullptr;
}

void MvSheetor::GetData(MvVectorData& out)
{
    DebugPrintf(kLogNever, "MvSheetor::GetData");
    // Looked up on every call, so a condition changed between two reads takes effect at the same
    // patch position.
    const MvMatrix* selected = SelectedResult();
    if (mMode == kMvModeReflectanceScan) {
        // Without a result for the condition the matrix holds reference values, never data.
        if (selected)
            mCurrentData = *selected;
        // Passing the last column ends the read-out: one empty vector goes out, the matrix is
        // dropped for the next chart's references and the counter returns to 0. mResults stays, so
        // a further GetData starts again at the first patch.
        if (!selected || mPatchCounter < 0 || mPatchCounter >= mCurrentData.GetCols()) {
            DebugPrintf(kLogDevice, "- Delete measured scan data. (%d patches)", mPatchCounter);
            out.Assign(MvVector());
            mCurrentData.SetSize(0, 0);
            mPatchCounter = 0;
            return;
        }
        MvVector column = mCurrentData.GetColumn(mPatchCounter);
        column.SetColorType(mCurrentData.GetColorType());
        out.Assign(column);
        if (IsDebugCategoryOn(kLogDevice))
            DebugPrintf(kLogDevice, "- Measured scan data %4d: %s", mPatchCounter, ValuesText(column).c_str());
        ++mPatchCounter;
        return;
    }
    // Outside scan mode the first column of the selected result is the reading. Without a result
    // the previous reading is handed out again.
    if (selected && selected->GetCols() > 0)
        mLastSpotResult = selected->GetColumn(0);
    out.Assign(mLastSpotResult);
    if (IsDebugCategoryOn(kLogDevice))
        DebugPrintf(kLogDevice, "- Measured spot data %4d: %s", mPatchCounter, ValuesText(mLastSpotResult).c_str());
}

// ---- device options ----

void MvSheetor::UpdateDeviceOptions(bool withMetaData, bool rebuildKeyList)
{
    DebugPrintf(kLogDetail, "MvSheetor::UpdateDeviceOptions()");
    MetaDataKeys& meta = GetMetaDataKeys();
    if (rebuildKeyList) {
        // Emptied here and refilled from kMetaDataKeys in the metadata step below; a call without
        // metadata leaves it empty for a later one to fill.
        const std::lock_guard<std::mutex> hold(meta.lock);
        meta.keys.RemoveAll();
    }
    // Collected apart and assigned at the end, so an exception on the way leaves mOptions with its
    // earlier, complete content.
    MvDataBase record;
    for (const OptionSource& source : kOptionSources)
        MvI1AddDeviceOption(record, source.key, GetSDKOption(source.sdkOption), true);
    if (withMetaData) {
        MvArray<MvString> keys;
        {
            const std::lock_guard<std::mutex> hold(meta.lock);
            if (meta.keys.IsEmpty())
                for (const char* key : kMetaDataKeys)
                    meta.keys.Append(MvString(key));
            // Copied so that the SDK calls below run without the lock, which every device of the
            // process shares.
            keys = meta.keys;
        }
        for (const MvString& key : keys)
            MvI1AddDeviceOption(record, key, GetSDKOption(key.c_str()), true);
    }
    mOptions = record;
}

void MvSheetor::GetDeviceOptions(MvDataBase& out, bool whole) { out = MvI1ExportDeviceOptions(mOptions, whole); }

// ---- keyed queries ----

void MvSheetor::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_SHEETOR_RAISE(ArgErr, "GetInfo without key");
    MvI1InfoRequest q(key, data, out, outLen, kSourceFile);
    if (q.Is("Name")) {
        q.NeedOut();
        q.Answer(MvString(kDisplayName));
    } else if (q.Is("LastError")) {
        // The base answers it, and refuses an outLen below 1 keeping the last error.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    } else if (q.Is("SupportsMode")) {
        q.NeedOut(2);
        // Answers yes for the scan mode alone, the one Measure accepts, although SetMode takes
        // others.
        q.Answer(q.DataInt() == kMvModeReflectanceScan);
    } else if (q.Is("Button")) {
        q.NeedOut();
        q.Answer(IsChartInserted());
    } else if (q.Is("SerialNumber")) {
        q.NeedOut();
        q.Answer(GetSDKOption("SerialNumber"));
    } else if (q.Is("GetFilter")) {
        q.NeedOut();
        q.Answer(MvString());
    } else if (q.Is("SupportsMeasurementConditions") || q.Is("SupportsWizard")) {
        q.NeedOut(2, false, true);
        q.Answer(true);
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.NeedOut();
        q.Answer(mConditionNames);
    } else if (q.Is("SetMeasurementCondition")) {
        mConditionIndex = q.DataInt();
        // The new index is stored whether or not the caller has room for the echo.
        q.AnswerIfRoom(MvString::Format("%d", mConditionIndex));
    } else if (q.Is("GetMeasurementCondition")) {
        q.NeedOut(2, true);
        q.Answer(MvString::Format("%d", mConditionIndex));
    } else if (q.Is("SetRowCount")) {
        // The count is kept twice: SendLayout sends the text in mLayout, while mRows drives
        // MeasureRowPairs and answers GetRowCount. Both have to be set together.
        mLayout.SetString("NumberOfRows", MvString::Format("%d", q.DataInt()));
        mRows = mLayout.GetString("NumberOfRows", MvString()).ToInt();
    } else if (q.Is("SetColCount")) {
        mLayout.SetString("NumberOfColumns", MvString::Format("%d", q.DataInt()));
        mColumns = mLayout.GetString("NumberOfColumns", MvString()).ToInt();
    } else if (q.Is("GetRowCount")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", mRows));
    } else if (q.Is("GetColCount")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", mColumns));
    } else if (q.Is("SetPatchWidth")) {
        // Stored in the form it is sent, so a width given as "8" is answered by GetPatchWidth as
        // "8.000000".
        mLayout.SetString("PatchSizeX", LayoutNumber(MvString(q.NeedData()).ToDouble()));
    } else if (q.Is("SetPatchHeight")) {
        mLayout.SetString("PatchSizeY", LayoutNumber(MvString(q.NeedData()).ToDouble()));
    } else if (q.Is("GetPatchWidth")) {
        q.NeedOut();
        q.Answer(mLayout.GetString("PatchSizeX", MvString()));
    } else if (q.Is("GetPatchHeight")) {
        q.NeedOut();
        q.Answer(mLayout.GetString("PatchSizeY", MvString()));
    } else if (q.Is("SetScanWholeChart")) {
        mScanWholeChart = q.DataBool();
    } else if (q.Is("GetScanWholeChart")) {
        q.NeedOut();
        q.Answer(mScanWholeChart);
    } else if (q.Is("SetBarcodeMode")) {
        mBarcodeMode = q.DataInt();
    } else if (q.Is("GetBarcodeMode")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", mBarcodeMode));
    } else if (q.Is("GetCurrentRow")) {
        q.NeedData();
        q.NeedOut(1, true);
        q.Answer(MvString::Format("%d", int(mCurrentRow)));
    } else if (q.Is("GetCurrentData")) {
        const int index = MvString(q.NeedData()).GetTokenAt(1, false, ";").ToInt();
        q.NeedOut(1, true);
        // Stays empty when the index lies outside the last pair or no pair has been measured yet;
        // such a query gets an empty answer, not an error.
        MvString text;
        {
            // The scan replaces the matrix meanwhile: take the column under the lock.
            const std::lock_guard<std::mutex> hold(mCurrentRowsLock);
            if (index >= 0 && index < mCurrentRows.GetCols()) {
                MvVector column = mCurrentRows.GetColumn(index);
                column.SetColorType(mCurrentRows.GetColorType());
                text = column.ToString();
            }
        }
        q.Answer(text);
    } else if (q.Is("DeviceOptions")) {
        q.NeedOut();
        // Read from the SDK afresh for every query; the shared key list is kept as it is.
        UpdateDeviceOptions(true, false);
        q.Answer(MvI1ExportDeviceOptions(mOptions, false).ToString());
    } else if (q.Is("Cancel")) {
        // Just raises the flag, which makes it usable from another thread; the scan polls it
        // between row pairs and between conditions.
        mCancelRequested = true;
    } else if (q.Is("DataSets")) {
        q.NeedOut();
        // The same names as GetMeasurementConditionNames, but separated by tabs instead of
        // semicolons.
        q.Answer(mConditionNames.ReplaceChar(';', '\t'));
    } else {
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}
