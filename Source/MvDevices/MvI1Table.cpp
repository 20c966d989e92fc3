/*
 * Takes a measuring table from teaching the corners of a chart to storing its spectra, for two
 * device kinds whose options differ in prefix. GetInfo is the keyed entry point: its queries
 * change settings, and each QueryDevice poll runs one step of the state machine, while button
 * presses supply corners. Four valid corners and the row and column counts let
 * PreparePatchRecognition work out the patch size for the scan. PrepareScan must run before the
 * first row; then RowBegin sets the speed, RowEnd checks and stores the row, and
 * RaiseCallbackError rethrows what either of them caught.
 */
#include "MvDevices/MvI1Table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr int kLogDevice = 17;  // "MeasDevice"
constexpr int kLogDetail = 18;  // per row and per state step, off by default

// Where state 2 parks the head for loading the chart, in table mm.
constexpr MvI1TablePosition kLoadPosition{110.2f, 120.0f};
// Corners 0 to 2 are taken at the patch edge the head stops at; half a millimetre moves
// them onto the patch row the SDK scans.
constexpr float kCornerShift = 0.5f;
// Retries of a row before the scan stops: the first attempt and nine repeats.
constexpr int kMaxRowAttempts = 10;
constexpr int kSpectrumSize = 36;

// Plug-in-wide, as the SDK handle: the home position the head was last parked at, the
// row retry counter of the running scan, and the error a row callback kept.
MvI1TablePosition gHome;
int gRetry = 0;
std::optional<MvError> gCallbackError;

const char* NameOf(MvI1TableKind kind) { return kind == MvI1TableKind::Tabulor ? "MvTabulor" : "MvTabulex"; }
// Lets one code path serve both kinds: Option() puts this in front of a plain name, so
// "HoldPosition" becomes "I1T_HoldPosition" or "I1PRO3T_HoldPosition". Keys without a kind, such
// as "ResultIndexKey", are passed to the SDK as they are.
const char* PrefixOf(MvI1TableKind kind) { return kind == MvI1TableKind::Tabulor ? "I1T_" : "I1PRO3T_"; }

[[noreturn]] void Raise(MvI1TableSdk& sdk, int code, const char* message)
{
    throw MvError(code, message, sdk.SourceFile(), __LINE__, 0);
}

// Moves one state on but stops at kMvI1TableClosed, so repeated "IncDeviceState" queries cannot
// push the number past the last state.
void Advance(uint32_t& state)
{
    if (state < kMvI1TableClosed)
        ++state;
}

// Joins keys with ";" and no leading separator: A, then B, gives "A;B". An empty string therefore
// means that no warning was raised, which PreparePatchRecognition relies on.
void AppendWarning(MvString& warnings, const char* key)
{
    if (!warnings.IsEmpty())
        warnings += ";";
    warnings += key;
}

// The ";"-separated (or other) fields of text up to the first empty one.
MvArray<MvString> Fields(const MvString& text, char separator)
{
    MvArray<MvString> fields;
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find(separator, start);
        if (end < 0)
            end = text.GetLength();
        // Only an empty field makes end equal start: "a;b;;c" gives a and b, a trailing separator
        // adds nothing, and text that starts with the separator gives no fields.
        if (end == start)
            break;
        fields.Append(text.Mid(start, end - start));
        start = end + 1;
    }
    return fields;
}

// The row-major values of a matrix this code owns alone, for filling without a check
// per element; null for an empty matrix.
double* MutableData(MvMatrix& matrix)
{
    // Has to come before GetData(): the pointer must lead to the matrix's own values, or writing
    // through it could change another matrix that shares them.
    matrix.MakeUnique();
    return const_cast<double*>(matrix.GetData());
}

// Gives one corner as "x;y" with three decimals. A missing index, or one outside the corners held
// so far, gives an empty string, so asking before the teaching is done is no error.
MvString CornerText(const MvArray<MvI1TablePosition>& corners, const char* data)
{
    if (!data || !*data)
        return MvString();
    const int index = MvString(data).ToInt();
    if (index < 0 || index >= corners.GetSize())
        return MvString();
    return MvString::Format("%.3f;%.3f", double(corners[index].x), double(corners[index].y));
}

}  // namespace

MvI1TableCore::MvI1TableCore()
{
    mCorners.SetGrowBy(10000);
    mLastCorners.SetGrowBy(10000);
}

MvString MvI1TableCore::Option(MvI1TableSdk& sdk, const char* name) const
{
    return MvString(PrefixOf(sdk.Kind())) + name;
}

// SetCorner grows the array with (0, 0) entries, so a zero coordinate stands for a corner not
// taken yet. A corner taken at exactly 0 on either axis therefore counts as missing too.
bool MvI1TableCore::CornersValid() const
{
    if (mCorners.GetSize() != 4)
        return false;
    for (const MvI1TablePosition& corner : mCorners)
        if (corner.x == 0.0f || corner.y == 0.0f)
            return false;
    return true;
}

// Runs the work of the current state and moves on by at most one state per call, so the caller has
// to keep polling. States that wait for the button do nothing here; ButtonPressedEvent moves those
// on.
void MvI1TableCore::ProcessDeviceStates(MvI1TableSdk& sdk)
{
    if (!sdk.IsOpen())
        return;
    const char* name = NameOf(sdk.Kind());
    DebugPrintf(kLogDetail, "%s::ProcessDeviceStates()", name);
    DebugPrintf(kLogDetail, "\t - Current state: %u", unsigned(mState));
    const MvString foil = Option(sdk, "EnableElectrostaticFoil");
    const MvString visor = Option(sdk, "IsVisorCoordinate");
    switch (mState) {
    case kMvI1TableFoilOn:
        sdk.SetOption(foil.c_str(), "1", true);
        Advance(mState);
        break;
    case kMvI1TableLoadPosition:
        // "DeviceState" can set this state directly, in which case the foil step before it has not
        // run; the foil is therefore checked again here for this kind.
        if (sdk.Kind() == MvI1TableKind::Tabulor && !sdk.GetOption(foil.c_str(), true).ToBool())
            sdk.SetOption(foil.c_str(), "1", true);
        // kLoadPosition is in table mm, so visor coordinates are off during the move. They go back
        // on afterwards because the corners taken next are held in visor coordinates.
        sdk.SetOption(visor.c_str(), "0", true);
        sdk.SetPosition(kLoadPosition, true);
        sdk.SetOption(Option(sdk, "HoldPosition").c_str(), "0", true);
        sdk.SetOption(visor.c_str(), "1", true);
        Advance(mState);
        break;
    case kMvI1TableCorner3:
        // A computed corner needs no button press, so the poll itself completes the teaching. With
        // mUseFourthCorner set the state stays here until ButtonPressedEvent takes the corner.
        if (!mUseFourthCorner) {
            SetCorner(sdk, 3);
            Advance(mState);
        }
        break;
    case kMvI1TableFourthCornerDone:
        // With a measured fourth corner neither polling nor the button leaves this state; it takes
        // a query such as "IncDeviceState" to go on.
        if (!mUseFourthCorner)
            Advance(mState);
        break;
    case kMvI1TableRecognition: {
        // Incomplete corners wait here, and a teaching is complete only after its
        // recognition set-up succeeded.
        if (!CornersValid())
            break;
        MvError record;
        // If the set-up throws, for instance on a chart with a single row, Advance is not reached
        // and the next poll tries the same state again.
        const bool prepared = PreparePatchRecognition(sdk, &record);
        record.SetLastError();
        if (prepared)
            Advance(mState);
        break;
    }
    case kMvI1TableRecognition + 1:
        Advance(mState);
        break;
    case kMvI1TablePark:
        sdk.Park();
        Advance(mState);
        break;
    default:
        break;  // 0, 3 to 5 (waiting for the button), 11, 12
    }
}

void MvI1TableCore::ButtonPressedEvent(MvI1TableSdk& sdk)
{
    DebugPrintf(kLogDevice, "%s::ButtonPressedEvent()", NameOf(sdk.Kind()));
    if (mState >= kMvI1TableCorner0 && mState < kMvI1TableCorner3) {
        // The state number gives the corner: the button states start at 3, so a press in state 4
        // takes corner 4 - 3 = 1.
        SetCorner(sdk, int(mState - kMvI1TableCorner0));
        Advance(mState);
    } else if (mState == kMvI1TableCorner3 && mUseFourthCorner) {
        SetCorner(sdk, 3);
        Advance(mState);
    }
    // Other states, and state 6 with a computed corner, name no corner: the press is ignored.
}

// Indexes 0 to 2 just record where the head stands. Index 3 completes the set: it shifts the first
// three corners in place, adds the fourth and keeps a copy. It must run once per set of raw
// corners, since a second run would shift them by another half millimetre.
void MvI1TableCore::SetCorner(MvI1TableSdk& sdk, int index)
{
    if (index < 0)
        Raise(sdk, MvErr::IndexError, "Negative corner index");
    if (index >= mCorners.GetSize())
        mCorners.SetSize(index + 1);  // new corners are (0, 0)
    auto take = [&sdk](MvI1TablePosition& corner) {
        // The position is read before the indicator is set, so an exception from the read means
        // that no acceptance is shown.
        corner = sdk.GetPosition(true);
        sdk.SetOption("IndicatorLedKey", "IndicatorLedIOPositionAccept", false);
    };
    if (index < 3) {
        take(mCorners[index]);
    } else if (index == 3) {
        // Corners 0 and 1 move right and corner 2 moves left, towards the inside of the chart. Raw
        // x values of 10, 10 and 300 become 10.5, 10.5 and 299.5.
        mCorners[0].x += kCornerShift;
        mCorners[1].x += kCornerShift;
        mCorners[2].x -= kCornerShift;
        if (mUseFourthCorner) {
            take(mCorners[3]);
            mCorners[3].x -= kCornerShift;
        } else {
            // The parallelogram's fourth corner, opposite corner 1.
            mCorners[3].x = mCorners[2].x - mCorners[1].x + mCorners[0].x;
            mCorners[3].y = mCorners[2].y - mCorners[1].y + mCorners[0].y;
        }
        // This copy outlives "ResetCorners", so "GetLastCorner" can still report the previous
        // teaching while a new one is under way.
        mLastCorners = mCorners;
    }
    DebugPrintf(kLogDevice, "\t- Corner: %d, Position: %.3f/%.3f", index, double(mCorners[index].x),
        double(mCorners[index].y));
}

// Derives the patch size from the corners and collects warnings. It returns false only for
// incomplete corners, and then leaves the earlier scan and sizes untouched. Too few rows or
// columns throw; warnings go into the record but still count as success.
bool MvI1TableCore::PreparePatchRecognition(MvI1TableSdk& sdk, MvError* record)
{
    DebugPrintf(kLogDevice, "%s::PreparePatchRecognition()", NameOf(sdk.Kind()));
    if (!CornersValid())
        return false;
    MvString warnings;
    sdk.ClearScan();
    // The estimate divides by the gaps between rows and between columns: a chart needs
    // at least two of each.
    if (mColumns < 2)
        Raise(sdk, MvErr::DivZero, mColumns == 0 ? "Number of columns is zero!" : "Number of columns is one!");
    if (mRows < 2)
        Raise(sdk, MvErr::DivZero, mRows == 0 ? "Number of rows is zero!" : "Number of rows is one!");
    // The corners lie one step less apart than there are columns, and each step is a patch plus a
    // gap. With x values of 10.5 and 299.5, 18 columns and a 1 mm gap: 289 / 17 - 1 = 16 mm.
    mPatchWidth = std::fabs(mCorners[2].x - mCorners[1].x) / float(mColumns - 1) - mGapSize;
    mPatchHeight = std::fabs(mCorners[1].y - mCorners[0].y) / float(mRows - 1) - mGapSize;
    DebugPrintf(kLogDevice, "\t - Estimated patch width is %.3f [mm]", double(mPatchWidth));
    DebugPrintf(kLogDevice, "\t - Estimated patch height is %.3f [mm]", double(mPatchHeight));
    if (mGapSize < 0.0f) {
        // Changes the member itself, so PrepareScan and the "ChartMeasure" answer use the clipped
        // value as well.
        mGapSize = 0.0f;
        DebugPrintf(kLogDevice, "\t - %s", "*** Negative gap size will be clipped to 0.0 [mm] ***");
        AppendWarning(warnings, "MvTabulorErrGapSizeClipped");
    }
    // For a patch 16 mm wide the limit is 3.2 mm; a gap of exactly that size still passes.
    if (mGapSize > mPatchWidth / 5.0f) {
        DebugPrintf(kLogDevice, "\t - %s", "*** The gaps are too large (more than 20% of the patch width) ***");
        AppendWarning(warnings, "MvTabulorErrGapSizeTooLarge");
    }
    DebugPrintf(kLogDevice, "\t - Estimated gap width is %.3f [mm]", double(mGapSize));
    sdk.SetPatchLimits(mPatchWidth, mPatchHeight, warnings);
    // A set-up without warnings leaves the record empty: success is no error.
    if (record && !warnings.IsEmpty())
        record->Set(MvErr::DeviceError, warnings.c_str(), sdk.SourceFile(), __LINE__, 0);
    return true;
}

// Moves only when the head is not where the last parking left it. gHome is read back from the
// device after the move, so the exact comparison is between two positions the device reported
// itself.
void MvI1TableCore::ParkDevice(MvI1TableSdk& sdk)
{
    if (!sdk.IsOpen())
        return;
    DebugPrintf(kLogDevice, "%s::ParkDevice", NameOf(sdk.Kind()));
    const MvI1TablePosition position = sdk.GetPosition(false);
    if (position.x != gHome.x || position.y != gHome.y) {
        sdk.MoveHome();
        gHome = sdk.GetPosition(false);
    }
    if (sdk.Kind() == MvI1TableKind::Tabulex)
        sdk.SetOption(Option(sdk, "EnableElectrostaticFoil").c_str(), "0", true);
    sdk.SetOption(Option(sdk, "HoldPosition").c_str(), "0", false);
}

// ---- the chart scan ----

int MvI1TableCore::ScanSpeedForRetry(int a, int b, int retry, bool speedFlag)
{
    if (speedFlag || retry < 0 || retry >= kMaxRowAttempts)
        return 0;
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const double step = (hi - lo) / 3.0;
    const int speeds[3] = {hi, hi - int(std::lround(step)), hi - int(std::lround(2.0 * step))};
    return retry < 3 ? speeds[retry] : 0;
}

// Call once before the rows of a scan. Without the reset, a scan that gave up after ten attempts
// would leave gRetry at 10, and the next one would start at speed 0 and stop at its first
// mismatch.
void MvI1TableCore::PrepareScan(MvI1TableSdk& sdk)
{
    sdk.SetOption(Option(sdk, "ScanChartGapSize").c_str(), MvString::Format("%f", double(mGapSize)).c_str(), true);
    if (sdk.GetOption("RecognitionKey", false) == "RecognitionPosition")
        sdk.SetOption("PatchesPerLine", MvString::Format("%d", mColumns).c_str(), true);
    gRetry = 0;
    gCallbackError.reset();
}

// Called from RowBegin, so a row that is begun again after a mismatch gets the speed for the
// raised gRetry.
void MvI1TableCore::SetScanParams(MvI1TableSdk& sdk)
{
    DebugPrintf(kLogDevice, "%s::SetScanParams", NameOf(sdk.Kind()));
    const MvString length = MvString::Format("%f", double(mPatchWidth));
    sdk.SetOption(Option(sdk, "PatchLength").c_str(), length.c_str(), true);
    DebugPrintf(kLogDevice, "\t- Patch length is %d [mm]", length.ToInt());
    const int minSpeed = sdk.GetOption(Option(sdk, "SuggestedMinScanSpeed").c_str(), true).ToInt();
    const int maxSpeed = sdk.GetOption(Option(sdk, "SuggestedMaxScanSpeed").c_str(), true).ToInt();
    DebugPrintf(kLogDevice, "\t- Minimal speed is %d [mm/s]", minSpeed);
    DebugPrintf(kLogDevice, "\t- Maximal speed is %d [mm/s]", maxSpeed);
    gRetry = std::clamp(gRetry, 0, kMaxRowAttempts);
    const int speed = ScanSpeedForRetry(minSpeed, maxSpeed, gRetry, mSpeedFlag);
    DebugPrintf(kLogDevice, "\t- Current scanchart speed set to %d [mm/s]", speed);
    sdk.SetOption(Option(sdk, "ScanChartScanSpeed").c_str(), MvString::Format("%d", speed).c_str(), true);
}

// No exception may leave here, as noexcept would end the program. The error is kept in
// gCallbackError and the SDK is told to stop; RaiseCallbackError throws it later.
int MvI1TableCore::RowBegin(MvI1TableSdk& sdk, unsigned row) noexcept
{
    try {
        DebugPrintf(kLogDevice, "%s::ScanRowBeginCallback() -> Row: %d", NameOf(sdk.Kind()), int(row));
        SetScanParams(sdk);
        return kMvI1TableRowGoOn;
    } catch (const MvError& error) {
        gCallbackError = error;
    } catch (...) {
        gCallbackError = MvError(MvErr::UnexpectedErr, "Row callback failed", sdk.SourceFile(), __LINE__, 0);
    }
    return kMvI1TableRowStop;
}

// Keeps errors in the same way as RowBegin; the actual work is in RowEndChecked, which is free to
// throw.
int MvI1TableCore::RowEnd(MvI1TableSdk& sdk, unsigned row) noexcept
{
    try {
        return RowEndChecked(sdk, row);
    } catch (const MvError& error) {
        gCallbackError = error;
    } catch (...) {
        gCallbackError = MvError(MvErr::UnexpectedErr, "Row callback failed", sdk.SourceFile(), __LINE__, 0);
    }
    return kMvI1TableRowStop;
}

// Call after the scan has returned, outside the row callbacks. It does nothing when no error was
// kept.
void MvI1TableCore::RaiseCallbackError()
{
    if (!gCallbackError)
        return;
    // The error is copied out first because reset() destroys the stored one. Clearing it before
    // the throw keeps it from being reported twice.
    const MvError error = *gCallbackError;
    gCallbackError.reset();
    throw error;
}

// Accepts a row only when the number of recognised patches equals mColumns. A mismatch returns
// before any spectrum is read, so an incomplete row never reaches the chart's results.
int MvI1TableCore::RowEndChecked(MvI1TableSdk& sdk, unsigned row)
{
    const char* name = NameOf(sdk.Kind());
    DebugPrintf(kLogDevice, "%s::ScanRowEndCallback() -> Row: %d", name, int(row));
    const MvArray<MvString> indexes = Fields(sdk.GetOption("AvailableResultIndexesKey", true), ';');
    if (!indexes.IsEmpty())
        sdk.SetOption("ResultIndexKey", indexes[0].c_str(), true);
    // The buffer and the loops below are fixed at 36 values per spectrum, so a reflectance type of
    // another size must stop the scan before the matrices are filled.
    if (MvColors::GetDimension(MvColorType::Reflectance) != kSpectrumSize)
        Raise(sdk, MvErr::DimMismatch, nullptr);
    if (IsDebugCategoryOn(kLogDevice)) {
        DebugPrintf(kLogDevice, "\t- Available patch recognitions key: %s",
            sdk.GetOption("AvailableRecognitionsKey", false).c_str());
        DebugPrintf(kLogDevice, "\t- Current speed is: %d [mm/s]",
            sdk.GetOption(Option(sdk, "ScanChartScanSpeed").c_str(), false).ToInt());
        DebugPrintf(kLogDevice, "\t- Current result keys: %s", sdk.GetOption("ResultIndexKey", false).c_str());
    }
    const int samples = sdk.AvailableSamples();
    DebugPrintf(kLogDevice, "\t- Measured samples: %d (retry: %d)", samples, gRetry);
    if (samples != mColumns) {
        DebugPrintf(kLogDevice, "- MEASURED SAMPLES MISMATCH: Recognized %d patches instead of %d on row %d.", samples,
            mColumns, int(row));
        // The tenth mismatch in a row brings the counter to 10 and stops the scan; the nine before
        // it ask for a repeat.
        ++gRetry;
        return gRetry < kMaxRowAttempts ? kMvI1TableRowRepeat : kMvI1TableRowStop;
    }
    MvArray<MvMatrix> rowResults;
    float values[kSpectrumSize];
    // Builds one matrix per result index, with a spectrum value per matrix row and a patch per
    // column. The order of the indexes decides which chart matrix each one goes to in
    // StoreRowResults.
    for (const MvString& index : indexes) {
        sdk.SetOption("ResultIndexKey", index.c_str(), true);
        if (sdk.Kind() == MvI1TableKind::Tabulor && IsDebugCategoryOn(kLogDevice))
            DebugPrintf(kLogDevice, "\t- Current result keys: %s", sdk.GetOption("ResultIndexKey", false).c_str());
        MvMatrix matrix(kSpectrumSize, samples, MvColorType::Reflectance);
        double* out = MutableData(matrix);
        for (int s = 0; s < samples; ++s) {
            sdk.ReadSpectrum(s, values);
            for (int i = 0; i < kSpectrumSize; ++i)
                out[i * samples + s] = values[i];
        }
        rowResults.Append(matrix);
    }
    StoreRowResults(sdk, row, rowResults);
    // Reset only once the row is stored, so the next row starts with a full set of attempts and
    // the first speed again.
    gRetry = 0;
    return kMvI1TableRowGoOn;
}

// Copies one scanned row into the chart-wide matrices, which hold the patches of all rows side by
// side. Storing the same row number again overwrites the same columns.
void MvI1TableCore::StoreRowResults(MvI1TableSdk& sdk, unsigned row, const MvArray<MvMatrix>& rowResults) const
{
    if (rowResults.IsEmpty())
        Raise(sdk, MvErr::DimMismatch, "No result index for the row");
    MvArray<MvMatrix>& results = sdk.ScanResults();
    // The first stored row fixes the number and size of the chart matrices. They are not resized
    // later, so the list must be empty again before a chart with other dimensions is scanned.
    if (results.IsEmpty()) {
        const MvMatrix& first = rowResults[0];
        for (int i = 0; i < rowResults.GetSize(); ++i)
            results.Append(MvMatrix(first.GetRows(), mRows * mColumns, first.GetColorType()));
    }
    for (int i = 0; i < rowResults.GetSize(); ++i) {
        const MvMatrix& source = rowResults[i];
        MvMatrix& target = results[i];
        const int patches = source.GetCols();
        // With 18 patches per row, row 2 starts at column 36 and fills columns 36 to 53.
        const int first = int(row) * patches;
        if (source.GetRows() != target.GetRows() || first + patches > target.GetCols())
            Raise(sdk, MvErr::IndexError, "Row outside the chart's scan result");
        const double* from = source.GetData();
        double* to = MutableData(target);
        const int columns = target.GetCols();
        // Both matrices are row-major but differ in width, so each spectrum value's run of patches
        // is copied separately, with its own stride on either side. The int64_t casts keep the
        // offsets from overflowing int.
        for (int k = 0; k < source.GetRows(); ++k)
            std::copy(from + int64_t(k) * patches, from + int64_t(k + 1) * patches, to + int64_t(k) * columns + first);
    }
}

void MvI1TableCore::WarnIf(bool tooSmall, const char* text, const char* key, MvString& warnings)
{
    if (!tooSmall)
        return;
    DebugPrintf(kLogDevice, "\t - %s", text);
    AppendWarning(warnings, key);
}

// Tests height before width, so their keys appear in that order when both are too small. A size
// equal to its limit passes, and a failure only adds a warning.
void MvI1TableCore::WarnIfSmaller(float width, float height, const MvI1PatchLimits& limits, MvString& warnings)
{
    const char* format = "*** The patches are too small. Minimal patch %s must be %.1f mm. ***";
    WarnIf(height < limits.height, MvString::Format(format, "height", double(limits.height)).c_str(),
        limits.heightKey, warnings);
    WarnIf(width < limits.width, MvString::Format(format, "width", double(limits.width)).c_str(), limits.widthKey,
        warnings);
}

// ---- keyed queries ----

bool MvI1TableCore::GetInfo(MvI1TableSdk& sdk, MvI1InfoRequest& q, char* out)
{
    const MvI1TableKind kind = sdk.Kind();
    // Makes the output optional: with a null out the action of the query still takes place and
    // only the answer is dropped.
    auto answerQuietly = [&q, out](const MvString& text) {
        if (out)
            q.Answer(text);
    };
    auto hasData = [&q]() { return q.Data() && *q.Data(); };
    if (q.Is("Name")) {
        q.NeedOut();
        q.Answer(MvString(kind == MvI1TableKind::Tabulor ? "eye-one iO" : "eye-one iO 3"));
    } else if (q.Is("NeedsWhiteCalibration")) {
        answerQuietly("0");
    } else if (q.Is("SupportsMode")) {
        q.NeedOut(2);
        const int mode = q.DataInt();
        q.Answer(sdk.KnownModel() && (mode == 1 || mode == 5));
    } else if (q.Is("SupportsWizard")) {
        q.NeedOut(2, false, true);
        q.Answer(true);
    } else if (kind == MvI1TableKind::Tabulex && q.Is("SupportsMeasurementConditions")) {
        answerQuietly("1");
    } else if (q.Is("NeedsChartPosition")) {
        answerQuietly(CornersValid() ? "0" : "1");
    } else if (q.Is("QueryDevice")) {
        // The step runs before the answer is built, so the caller sees the state reached by this
        // poll.
        ProcessDeviceStates(sdk);
        answerQuietly(MvString::Format("%u", unsigned(mState)));
    } else if (q.Is("DeviceState")) {
        // Sets the state without running the steps in between; the next "QueryDevice" does the
        // work of the new state. Without data the query only reads.
        if (hasData())
            mState = uint32_t(MvString(q.Data()).ToInt());
        answerQuietly(MvString::Format("%u", unsigned(mState)));
    } else if (q.Is("ChartMeasure")) {
        if (hasData()) {
            const MvString data(q.Data());
            // The fields are rows, columns, gap, an unread one and the speed flag: "15;18;1;0;1"
            // sets 15 rows, 18 columns, a 1 mm gap and the flag. The unread place holds the patch
            // width in the answer, which is derived and not taken from the caller.
            mRows = data.GetTokenAt(0, false, ";").ToInt();
            mColumns = data.GetTokenAt(1, false, ";").ToInt();
            mGapSize = float(data.GetTokenAt(2, false, ";").ToDouble());
            mSpeedFlag = data.GetTokenAt(4, false, ";").ToBool();
            MvError record;
            // Runs before the answer so that this shows the clipped gap and the new width. With
            // incomplete corners the width keeps its earlier value.
            PreparePatchRecognition(sdk, &record);
            record.SetLastError();
        }
        answerQuietly(MvString::Format("%d;%d;%.2f;%.2f;%d", mRows, mColumns, double(mGapSize), double(mPatchWidth),
            int(mSpeedFlag)));
    } else if (q.Is("IncDeviceState")) {
        Advance(mState);
    } else if (q.Is("DecDeviceState")) {
        // The state is unsigned, so going below 0 would wrap round to a huge number.
        if (mState > 0)
            --mState;
    } else if (q.Is("Cancel")) {
        mState = kMvI1TableCancelled;
        sdk.Park();
    } else if (q.Is("ResetCorners")) {
        mCorners.RemoveAll();
    } else if (q.Is("ParkDevice")) {
        sdk.Park();
    } else if (q.Is("GetCorner")) {
        answerQuietly(CornerText(mCorners, q.Data()));
    } else if (q.Is("ResetLastCorners")) {
        mLastCorners.RemoveAll();
    } else if (q.Is("GetLastCorner")) {
        answerQuietly(CornerText(mLastCorners, q.Data()));
    } else if (q.Is("SetCorners")) {
        const MvArray<MvString> lines = hasData() ? Fields(MvString(q.Data()), '\n') : MvArray<MvString>();
        // Three corners are enough, as SetCorner can compute the fourth. With fewer lines the
        // corners held so far stay as they are.
        if (lines.GetSize() >= 3) {
            mCorners.RemoveAll();
            mCorners.SetSize(4);
            for (int k = 0; k < std::min(4, lines.GetSize()); ++k) {
                mCorners[k].x = float(lines[k].GetTokenAt(0, false, ";").ToDouble());
                mCorners[k].y = float(lines[k].GetTokenAt(1, false, ";").ToDouble());
            }
            // Completes the set as a button teaching would, shift included, so the first three
            // lines must hold raw positions: an x of 10 for corner 0 is stored as 10.5.
            SetCorner(sdk, 3);
        }
    } else if (q.Is("MoveTo")) {
        const MvString data(q.NeedData());
        const MvI1TablePosition target{float(data.GetTokenAt(0, false, ";").ToDouble()),
            float(data.GetTokenAt(1, false, ";").ToDouble())};
        // Positions are given as "GetCorner" reports them, in visor coordinates.
        const MvString visor = Option(sdk, "IsVisorCoordinate");
        const bool visorOn = sdk.GetOption(visor.c_str(), false).ToBool();
        if (!visorOn)
            sdk.SetOption(visor.c_str(), "0", false);
        sdk.SetPosition(target, false);
        if (!visorOn)
            sdk.SetOption(visor.c_str(), "1", false);
    } else if (q.Is("TriggerButton")) {
        sdk.PressButton();
    } else if (q.Is("SetUseFourthCorner")) {
        // A query without data switches the fourth corner off.
        mUseFourthCorner = hasData() && MvString(q.Data()).ToBool();
    } else if (q.Is("GetUseFourthCorner")) {
        q.NeedOut();
        q.Answer(mUseFourthCorner);
    } else {
        return false;
    }
    return true;
}
