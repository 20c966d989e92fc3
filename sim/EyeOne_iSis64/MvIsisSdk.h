#pragma once

// The i1iSis SDK as the Sheetor plug-in calls it: the functions of EyeOne_iSis64.dll,
// linked by name. Options are texts; a function answering int answers 0 for success.
// Failing calls report to the registered error handler, inside the call, before they
// return their code. On this platform libEyeOne_iSis64.so, the simulation in this
// folder, implements it.

#include <cstdint>

#if defined(_WIN32)
#define MV_ISIS_API __declspec(dllimport)
#else
#define MV_ISIS_API __attribute__((visibility("default")))
#endif

namespace ISIS_SDK {

// The SDK's exception base. Its destructor is defined in the SDK library, so the type
// information lives there and classes of the caller can derive from it.
class MV_ISIS_API Exception {
public:
    virtual ~Exception();
};

}  // namespace ISIS_SDK

extern "C" {

// Samples of a spectrum: 380 to 730 nm in 10 nm steps.
constexpr int kIsisSpectrumSize = 36;

// handler(first text, code, second text): the failing function, the SDK's code, a text.
using ISIS_ErrorHandler = void (*)(const char* first, int32_t code, const char* second);

// The option's value; the text stays valid until the next call on the same thread.
MV_ISIS_API const char* ISIS_GetOption(const char* key);
MV_ISIS_API int32_t ISIS_SetOption(const char* key, const char* value);
// 0 when an instrument is connected.
MV_ISIS_API int32_t ISIS_IsConnected();
// 0 when a chart is inserted.
MV_ISIS_API int32_t ISIS_IsChartInserted();
// A null handler unregisters.
MV_ISIS_API void ISIS_RegisterErrorHandler(ISIS_ErrorHandler handler);
MV_ISIS_API int32_t ISIS_MoveHome();
// Draws the chart in and finds it; with "ChartType" "41" reads the layout from its barcode.
MV_ISIS_API int32_t ISIS_TriggerPreScan();
// Whole chart: every row; otherwise the next pair of rows.
MV_ISIS_API int32_t ISIS_TriggerMeasurement(bool wholeChart);
// The spectrum of a patch (row, column from 0) under the option "IlluminationCondition".
MV_ISIS_API int32_t ISIS_GetSpectrum(float spectrum[kIsisSpectrumSize], int32_t row, int32_t column);
MV_ISIS_API const char* ISIS_GetBarcodeText();

}  // extern "C"
