// The simulated i1iSis SDK: the functions of MvIsisSdk.h over the state of the
// simulated-SDK kit, and the test control of MvSimIsis.h.
#include "MvIsisSdk.h"
#include "MvSimIsis.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <string>

// Implements a C measuring API without hardware, keeping nearly all state as text or integers in
// the kit's key store under "isis/" keys. Most API calls first pass through MvSimKit::Enter, whose
// nonzero code ends the call through Fail, which stores the error texts and notifies the
// registered handler. A chart is worked through in order: the layout options are set, a pre-scan
// clears the row-pair count, measurements raise it, and spectra can then be read for the rows it
// covers. The MvSimIsis functions write the same keys, so a test changes what the next API call
// sees.
ISIS_SDK::Exception::~Exception() = default;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoRow = 3;
constexpr int32_t kNoMoreRows = 4;
constexpr int32_t kNoChart = 5;

const std::pair<const char*, const char*> kDefaultOptions[] = {
    {"Version", "2.3.0.14"},
    {"SerialNumber", "ISIS2-204512"},
    {"WhiteTileID", "WT-8841"},
    {"CalibrationDate", "2026-03-14"},
    {"FirmwareVersion", "2.01.07"},
    {"IlluminationModesKey", "M0;M1;M2"},
    {"MaxChartSizeX", "330"},
    {"PhysicalFilter", "None"},
    {"MeasurementFlow", "1"},
    {"ChartType", "0"},
    {"ChartSizeX", "0"},
    {"NumberOfRows", "0"},
    {"NumberOfColumns", "0"},
    {"PatchSizeX", "0"},
    {"PatchSizeY", "0"},
    {"LargeBarSizeX", "0"},
    {"LargeBarSizeY", "0"},
    {"DistToLargeBar", "0"},
    {"MarkerDistance", "0"},
    {"DistToFirstField", "0"},
    {"DistToFirstLineY", "0"},
    {"IlluminationCondition", "M0"},
    {"Connection", "USB"},
    {"LastError", ""},
    {"LastErrorCode", "0"},
    {"ExtendedErrorInformation", ""},
};

std::atomic<ISIS_ErrorHandler> gHandler{nullptr};

// Keeps options under their own prefix, so an option named "pairs" is stored as
// "isis/option/pairs" and cannot overwrite the counter "isis/pairs".
std::string OptionKey(const std::string& key) { return "isis/option/" + key; }

// Parses as a floating-point number and cuts off the fraction, so "12.7" gives 12. Text that does
// not start with a number leaves the initial 0.
int OptionInt(const char* key)
{
    const std::string text = MvSimKit::GetValue(OptionKey(key), "0");
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return int(value);
}

// Writes only the keys listed here. Options stored under other names and the "isis/barcode/"
// layout are not touched by this function.
void SetDefaults()
{
    for (const auto& [key, value] : kDefaultOptions)
        MvSimKit::SetValue(OptionKey(key), value);
    MvSimKit::SetInt("isis/connected", 1);
    MvSimKit::SetInt("isis/chartInserted", 1);
    MvSimKit::SetInt("isis/rowPairMs", 0);
    MvSimKit::SetInt("isis/pairs", 0);
    MvSimKit::SetValue("isis/barcodeText", "ISIS-CHART-0001");
}

// The initialiser runs when the library is loaded, so the defaults are in place before a test
// first resets the kit. The hook also drops the error handler, which SetDefaults alone leaves
// registered.
const bool gRegistered = [] {
    MvSimKit::AddResetHook("isis", [] {
        gHandler = nullptr;
        SetDefaults();
    });
    SetDefaults();
    return true;
}();

// Records the failure and reports it to the handler, inside the failing call.
int32_t Fail(const char* function, int32_t code)
{
    if (code == kOk)
        return kOk;
    const std::string text = std::string(function) + " failed with code " + std::to_string(code);
    // The option texts are written before the handler runs, so a handler that asks for
    // "LastErrorCode" already gets this failure.
    MvSimKit::SetValue(OptionKey("LastErrorCode"), std::to_string(code));
    MvSimKit::SetValue(OptionKey("LastError"), text);
    MvSimKit::SetValue(OptionKey("ExtendedErrorInformation"), text);
    // A handler that calls a failing function again is not called back a second time.
    thread_local bool reporting = false;
    const ISIS_ErrorHandler handler = gHandler.load();
    if (handler && !reporting) {
        reporting = true;
        // The text is a local string, so the handler must copy it if it needs it after returning.
        handler(function, code, text.c_str());
        reporting = false;
    }
    return code;
}

// The text a returning function hands out, one per thread.
const char* Hold(std::string text)
{
    // The returned pointer stays valid until the same thread calls Hold again: reading a second
    // option overwrites the text of the first.
    thread_local std::string held;
    held = std::move(text);
    return held.c_str();
}

// "M0" and every unknown name map to 0, so an unexpected condition yields the M0 spectrum instead
// of an error.
int ConditionIndex(const std::string& name)
{
    return name == "M1" ? 1 : name == "M2" ? 2 : 0;
}

}  // namespace

namespace MvSimIsis {

void SetConnected(bool connected) { MvSimKit::SetInt("isis/connected", connected ? 1 : 0); }
void SetChartInserted(bool inserted) { MvSimKit::SetInt("isis/chartInserted", inserted ? 1 : 0); }
void SetOption(const std::string& key, const std::string& value) { MvSimKit::SetValue(OptionKey(key), value); }
std::string GetOption(const std::string& key) { return MvSimKit::GetValue(OptionKey(key)); }

// Stores the layout apart from the options, so the measuring functions do not see it until
// "ChartType" is set to "41". The %g format keeps six significant digits: 8.5 becomes "8.5".
void SetBarcodeLayout(int rows, int columns, double patchSizeX, double patchSizeY)
{
    char text[64];
    MvSimKit::SetInt("isis/barcode/NumberOfRows", rows);
    MvSimKit::SetInt("isis/barcode/NumberOfColumns", columns);
    std::snprintf(text, sizeof text, "%g", patchSizeX);
    MvSimKit::SetValue("isis/barcode/PatchSizeX", text);
    std::snprintf(text, sizeof text, "%g", patchSizeY);
    MvSimKit::SetValue("isis/barcode/PatchSizeY", text);
}

void SetRowPairMs(int ms) { MvSimKit::SetInt("isis/rowPairMs", ms); }
int MeasuredRowPairs() { return MvSimKit::GetInt("isis/pairs", 0); }

std::vector<float> Spectrum(const std::string& condition, int row, int column)
{
    // At least one column keeps the patch index usable before a layout is set. With 10 columns,
    // row 2 and column 3 give index 2 * 10 + 3 = 23.
    const int columns = std::max(1, OptionInt("NumberOfColumns"));
    if (auto host = MvSimKit::ReadSample("isis", row * columns + column, kIsisSpectrumSize, 380, 10))
        return *host;
    std::vector<float> values(kIsisSpectrumSize);
    const int k = ConditionIndex(condition);
    // The formula is repeatable, so a test can compute the expected values itself. Row 1, column
    // 2, "M1" and i = 3 give 131 + 74 + 211 + 21 = 437, hence 0.437.
    for (int i = 0; i < kIsisSpectrumSize; ++i)
        values[size_t(i)] = float((row * 131 + column * 37 + k * 211 + i * 7) % 1000) / 1000.0f;
    return values;
}

}  // namespace MvSimIsis

extern "C" {

const char* ISIS_GetOption(const char* key)
{
    if (const int32_t code = MvSimKit::Enter("ISIS_GetOption", MvSimKit::Args(key))) {
        Fail("ISIS_GetOption", code);
        return Hold("");
    }
    // A null key yields an empty text and is not reported as a failure.
    return Hold(key ? MvSimKit::GetValue(OptionKey(key)) : std::string());
}

int32_t ISIS_SetOption(const char* key, const char* value)
{
    if (const int32_t code = MvSimKit::Enter("ISIS_SetOption", MvSimKit::Args(key, value)))
        return Fail("ISIS_SetOption", code);
    if (!key || !value)
        return Fail("ISIS_SetOption", kNoRow);
    // This pair is a command and is not stored as an option. It runs the whole of SetDefaults, so
    // the connection, the inserted chart, the row delay and the pair count go back too, while the
    // error handler stays.
    if (std::string(key) == "Reset" && std::string(value) == "All") {
        SetDefaults();
        return kOk;
    }
    MvSimKit::SetValue(OptionKey(key), value);
    if (std::string(key) == "ChartType" && std::string(value) == "41") {
        // Without a stored barcode layout each of the four options becomes "0", replacing values
        // set earlier.
        for (const char* layoutKey : {"NumberOfRows", "NumberOfColumns", "PatchSizeX", "PatchSizeY"})
            MvSimKit::SetValue(OptionKey(layoutKey), MvSimKit::GetValue(std::string("isis/barcode/") + layoutKey, "0"));
    }
    return kOk;
}

int32_t ISIS_IsConnected()
{
    if (const int32_t code = MvSimKit::Enter("ISIS_IsConnected", ""))
        return Fail("ISIS_IsConnected", code);
    // A missing instrument is an answer, not a failure: 1 is returned directly, so neither the
    // handler nor the "LastError" options are involved.
    return MvSimKit::GetInt("isis/connected", 0) ? kOk : 1;
}

int32_t ISIS_IsChartInserted()
{
    if (const int32_t code = MvSimKit::Enter("ISIS_IsChartInserted", ""))
        return Fail("ISIS_IsChartInserted", code);
    return MvSimKit::GetInt("isis/chartInserted", 0) ? kOk : 1;
}

void ISIS_RegisterErrorHandler(ISIS_ErrorHandler handler)
{
    MvSimKit::Record("ISIS_RegisterErrorHandler", handler ? "handler" : "null");
    gHandler = handler;
}

int32_t ISIS_MoveHome()
{
    if (const int32_t code = MvSimKit::Enter("ISIS_MoveHome", ""))
        return Fail("ISIS_MoveHome", code);
    MvSimKit::Wait(MvSimIsis::kHomeMs);
    return kOk;
}

int32_t ISIS_TriggerPreScan()
{
    if (const int32_t code = MvSimKit::Enter("ISIS_TriggerPreScan", ""))
        return Fail("ISIS_TriggerPreScan", code);
    if (!MvSimKit::GetInt("isis/chartInserted", 0))
        return Fail("ISIS_TriggerPreScan", kNoChart);
    MvSimKit::Wait(MvSimIsis::kPreScanMs);
    // The count is cleared only after the checks and the wait, so a failed pre-scan leaves the
    // rows measured earlier readable.
    MvSimKit::SetInt("isis/pairs", 0);
    return kOk;
}

int32_t ISIS_TriggerMeasurement(bool wholeChart)
{
    if (const int32_t code = MvSimKit::Enter("ISIS_TriggerMeasurement", wholeChart ? "true" : "false"))
        return Fail("ISIS_TriggerMeasurement", code);
    // Rows are measured two at a time and an odd last row takes a pass of its own: 7 rows need (7
    // + 1) / 2 = 4 pairs.
    const int pairs = (OptionInt("NumberOfRows") + 1) / 2;
    const int done = MvSimKit::GetInt("isis/pairs", 0);
    if (!wholeChart && done >= pairs)
        return Fail("ISIS_TriggerMeasurement", kNoMoreRows);
    // The whole chart means the pairs still open: with 1 of 4 done, 3 are added and three row-pair
    // times are waited.
    const int now = wholeChart ? pairs - done : 1;
    MvSimKit::Wait(now * MvSimKit::GetInt("isis/rowPairMs", 0));
    // Raised after the wait, so a thread that reads spectra meanwhile still gets code 3 for the
    // rows being measured.
    MvSimKit::SetInt("isis/pairs", done + now);
    return kOk;
}

int32_t ISIS_GetSpectrum(float spectrum[kIsisSpectrumSize], int32_t row, int32_t column)
{
    if (const int32_t code = MvSimKit::Enter("ISIS_GetSpectrum", MvSimKit::Args(row, column)))
        return Fail("ISIS_GetSpectrum", code);
    // Each pair releases two rows: after 2 pairs, rows 0 to 3 can be read and row 4 is refused.
    if (!spectrum || row < 0 || column < 0 || row >= OptionInt("NumberOfRows") ||
        column >= OptionInt("NumberOfColumns") || row >= 2 * MvSimKit::GetInt("isis/pairs", 0))
        return Fail("ISIS_GetSpectrum", kNoRow);
    // The condition is looked up at reading time, so one measured row can be read under several
    // conditions by changing the option between calls.
    const std::vector<float> values =
        MvSimIsis::Spectrum(MvSimKit::GetValue(OptionKey("IlluminationCondition")), row, column);
    for (int i = 0; i < kIsisSpectrumSize; ++i)
        spectrum[i] = values[size_t(i)];
    return kOk;
}

const char* ISIS_GetBarcodeText()
{
    MvSimKit::Record("ISIS_GetBarcodeText", "");
    return Hold(MvSimKit::GetValue("isis/barcodeText"));
}

}  // extern "C"
