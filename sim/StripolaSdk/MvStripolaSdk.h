#pragma once

// The Barbieri SDK as the Stripola plug-in calls it. The vendor library exports its
// functions by ordinal only; ELF has no ordinals, so the library here (libSpeclib64.so,
// the simulation in this folder) exports one C symbol per ordinal, Speclib_Ord<n>, and
// the inline functions of namespace Speclib name each one by its role. Results are
// 32-bit integers; unless noted, non-zero means success.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define MV_SPECLIB_API __declspec(dllimport)
#else
#define MV_SPECLIB_API __attribute__((visibility("default")))
#endif

// One patch of the result table: 7904 bytes, the reflectance spectrum as doubles from
// byte 2976 on (at most 42 values, 380 nm upwards in 10 nm steps).
struct StripolaPatchRecord {
    unsigned char reserved0[2976];
    double spectrum[42];
    unsigned char reserved1[7904 - 2976 - 42 * sizeof(double)];
};
static_assert(offsetof(StripolaPatchRecord, spectrum) == 2976);
static_assert(sizeof(StripolaPatchRecord) == 7904);

constexpr int kSpeclibSpectrumValues = 42;

// The SDK's job record: the caller owns it (zero-filled at first), the SDK fills it when
// it parses a job file and reads it when it measures. The result table is an array of
// resultLineCount pointers, one per chart line over all pages (line index =
// (page - 1) * linesPerPage + line within the page), each to that line's patch records
// in patch order; a line holds patchesPerLine records, the last line only the patches
// that remain. The SDK owns the table; it stays valid until the next parse.
struct StripolaJobRecord {
    int32_t cornerX[4];         // target corners 0 to 3, motor steps
    int32_t cornerY[4];
    int32_t patchesPerLine;     // from the job file
    int32_t linesPerPage;
    int32_t totalPatches;
    int32_t pages;
    int32_t currentPage;        // counted from 1, set by the caller while scanning
    int32_t reserved0;
    double autoPositioningX;    // scan area of the auto positioning, motor steps
    double autoPositioningY;
    unsigned char reserved1[928 - 72];
    StripolaPatchRecord** resultLines;
    int32_t resultLineCount;
    unsigned char reserved2[7172 - 940];
    int32_t lineInPage;         // 0-based line of the current page being measured
    unsigned char reserved3[7784 - 7176];
    int32_t polarisationFilter; // non-zero: the instrument measures with its filter
    unsigned char reserved4[8192 - 7788];
};
static_assert(offsetof(StripolaJobRecord, cornerX) == 0);
static_assert(offsetof(StripolaJobRecord, cornerY) == 16);
static_assert(offsetof(StripolaJobRecord, patchesPerLine) == 32);
static_assert(offsetof(StripolaJobRecord, linesPerPage) == 36);
static_assert(offsetof(StripolaJobRecord, totalPatches) == 40);
static_assert(offsetof(StripolaJobRecord, pages) == 44);
static_assert(offsetof(StripolaJobRecord, currentPage) == 48);
static_assert(offsetof(StripolaJobRecord, autoPositioningX) == 56);
static_assert(offsetof(StripolaJobRecord, autoPositioningY) == 64);
static_assert(offsetof(StripolaJobRecord, resultLines) == 928);
static_assert(offsetof(StripolaJobRecord, resultLineCount) == 936);
static_assert(offsetof(StripolaJobRecord, lineInPage) == 7172);
static_assert(offsetof(StripolaJobRecord, polarisationFilter) == 7784);
static_assert(sizeof(StripolaJobRecord) == 8192);

// Called with each error or warning text of the SDK; the answer goes back to the SDK.
using SpeclibErrorHandler = int32_t (*)(const char* text);
// Called instead of the SDK's own warning box, with the context given at installation.
using SpeclibWarningBoxHandler = int32_t (*)(const char* text, void* context);
// Called during a line measurement for each patch read: (line within the page, patch
// index within the line); answers 1 when it took the reading.
using SpeclibLineCallback = int32_t (*)(int32_t line, int32_t patch);

extern "C" {
MV_SPECLIB_API int32_t Speclib_Ord16(int32_t apertureMm);
MV_SPECLIB_API int32_t Speclib_Ord17(StripolaJobRecord* job, int32_t flags);
MV_SPECLIB_API int32_t Speclib_Ord21();
MV_SPECLIB_API int32_t Speclib_Ord22();
MV_SPECLIB_API int32_t Speclib_Ord33(int32_t a, int32_t b);
MV_SPECLIB_API int32_t Speclib_Ord34(StripolaJobRecord* job);
MV_SPECLIB_API int32_t Speclib_Ord42(StripolaJobRecord* job, const char* path);
MV_SPECLIB_API int32_t Speclib_Ord62(const char* command);
MV_SPECLIB_API int32_t Speclib_Ord65(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord66(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord67(SpeclibErrorHandler handler);
MV_SPECLIB_API int32_t Speclib_Ord69(SpeclibLineCallback callback);
MV_SPECLIB_API int32_t Speclib_Ord70(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord75();
MV_SPECLIB_API int32_t Speclib_Ord76();
MV_SPECLIB_API int32_t Speclib_Ord77(int32_t x, int32_t y);
MV_SPECLIB_API int32_t Speclib_Ord78(int32_t dx, int32_t dy);
MV_SPECLIB_API double Speclib_Ord147();
MV_SPECLIB_API int32_t Speclib_Ord155(int32_t a, int32_t b);
MV_SPECLIB_API int32_t Speclib_Ord166(StripolaJobRecord* job, int32_t line);
MV_SPECLIB_API int32_t Speclib_Ord168(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord169(int32_t value);
MV_SPECLIB_API const char* Speclib_Ord188();
MV_SPECLIB_API const char* Speclib_Ord189();
MV_SPECLIB_API const char* Speclib_Ord191();
MV_SPECLIB_API const char* Speclib_Ord192();
MV_SPECLIB_API int32_t Speclib_Ord193();
MV_SPECLIB_API int32_t Speclib_Ord194();
MV_SPECLIB_API int32_t Speclib_Ord220();
MV_SPECLIB_API int32_t Speclib_Ord221();
MV_SPECLIB_API int32_t Speclib_Ord222();
MV_SPECLIB_API int32_t Speclib_Ord223();
MV_SPECLIB_API int32_t Speclib_Ord233();
MV_SPECLIB_API const char* Speclib_Ord234();
MV_SPECLIB_API int32_t Speclib_Ord264();
MV_SPECLIB_API int32_t Speclib_Ord306(int32_t on);
MV_SPECLIB_API int32_t Speclib_Ord313(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord315(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord330(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord334(const char* folder);
MV_SPECLIB_API int32_t Speclib_Ord629(int32_t value);
MV_SPECLIB_API int32_t Speclib_Ord630();
MV_SPECLIB_API int32_t Speclib_Ord684(int32_t value);
MV_SPECLIB_API const char* Speclib_Ord716();
MV_SPECLIB_API int32_t Speclib_Ord718(SpeclibWarningBoxHandler handler, void* context);
MV_SPECLIB_API int32_t Speclib_Ord739(StripolaJobRecord* job, int32_t flags);
}  // extern "C"

// The ordinals by role. Texts the SDK answers belong to it and stay valid until its next
// call of the same function.
namespace Speclib {
inline int32_t SetAperture(int32_t apertureMm) { return Speclib_Ord16(apertureMm); }
inline int32_t AutoPositioning(StripolaJobRecord* job) { return Speclib_Ord17(job, 0); }
inline int32_t CalibrateSensor() { return Speclib_Ord21(); }
inline int32_t Spectro_Close() { return Speclib_Ord22(); }
inline int32_t ConnectSecondStep() { return Speclib_Ord33(0, 0); }
inline int32_t ParseJobFile(StripolaJobRecord* job) { return Speclib_Ord34(job); }  // 1: parsed
inline int32_t SetJobFile(StripolaJobRecord* job, const char* path) { return Speclib_Ord42(job, path); }
inline int32_t SendCommand(const char* text) { return Speclib_Ord62(text); }  // text ends with "\r"
// Set-up calls of opening and closing; the values are the SDK's own.
inline int32_t SetUp65(int32_t value) { return Speclib_Ord65(value); }
inline int32_t SetUp66(int32_t value) { return Speclib_Ord66(value); }
inline int32_t SetUp168(int32_t value) { return Speclib_Ord168(value); }
inline int32_t SetUp169(int32_t value) { return Speclib_Ord169(value); }
inline int32_t SetUp330(int32_t value) { return Speclib_Ord330(value); }
inline int32_t SetUp629(int32_t value) { return Speclib_Ord629(value); }
inline int32_t SetUp684(int32_t value) { return Speclib_Ord684(value); }
inline int32_t Spectro_SetErrorHandler(SpeclibErrorHandler handler) { return Speclib_Ord67(handler); }
inline int32_t SetLineCallback(SpeclibLineCallback callback) { return Speclib_Ord69(callback); }
inline int32_t SelectReflection() { return Speclib_Ord70(0); }  // 1: selected
inline int32_t HeadPositionX() { return Speclib_Ord75(); }
inline int32_t HeadPositionY() { return Speclib_Ord76(); }
inline int32_t MoveHeadTo(int32_t x, int32_t y) { return Speclib_Ord77(x, y); }
inline int32_t MoveHeadBy(int32_t dx, int32_t dy) { return Speclib_Ord78(dx, dy); }
inline double CurrentApertureMm() { return Speclib_Ord147(); }
inline int32_t Connect() { return Speclib_Ord155(0, 0); }  // 1: connected
inline int32_t MeasureLine(StripolaJobRecord* job, int32_t line) { return Speclib_Ord166(job, line); }
inline const char* Spectro_Get_s_pSpectroPath() { return Speclib_Ord188(); }
inline const char* InstrumentName() { return Speclib_Ord189(); }
inline const char* SerialNumber() { return Speclib_Ord191(); }
inline const char* Module() { return Speclib_Ord192(); }
inline int32_t SupportsTransmission() { return Speclib_Ord193(); }  // 1: yes
inline int32_t SupportsReflection() { return Speclib_Ord194(); }    // 1: yes
inline int32_t HomePositionX() { return Speclib_Ord220(); }
inline int32_t HomePositionY() { return Speclib_Ord221(); }
inline int32_t MaxPositionX() { return Speclib_Ord222(); }
inline int32_t MaxPositionY() { return Speclib_Ord223(); }
inline int32_t AbortRequested() { return Speclib_Ord233(); }  // non-zero: pending
inline const char* SdkVersion() { return Speclib_Ord234(); }
inline int32_t DocMode() { return Speclib_Ord264(); }  // 1: on
inline int32_t RequestAbort(int32_t on) { return Speclib_Ord306(on); }  // 1 requests, 0 clears
inline int32_t SetCalibrationFrequency(int32_t value) { return Speclib_Ord313(value); }
inline int32_t SetContactlessMode(int32_t value) { return Speclib_Ord315(value); }
inline int32_t SetWorkingPath(const char* folder) { return Speclib_Ord334(folder); }
inline int32_t ReleaseAtUnregistration() { return Speclib_Ord630(); }
inline const char* InstrumentVersion() { return Speclib_Ord716(); }
inline int32_t Spectro_SetWarningBoxHandler(SpeclibWarningBoxHandler handler, void* context)
{
    return Speclib_Ord718(handler, context);
}
inline int32_t AutoPositioningType(StripolaJobRecord* job) { return Speclib_Ord739(job, 1); }
}  // namespace Speclib
