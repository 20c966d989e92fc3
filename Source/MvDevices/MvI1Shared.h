#pragma once

// Pieces the i1 instrument devices (MvHandrel, MvHandrex and the tables on them) share:
// SDK list texts, the keyed-query request, emission scaling, the option record, the
// instrument's description and the guard of the SDK's event handlers. Each device passes
// its own source name, which the errors raised here carry.

#include <cstdint>
#include <exception>
#include <optional>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// True when name is one whole entry of the ";"-separated list (never part of a longer
// name: "DualReflectanceSpot" does not list "ReflectanceSpot").
bool MvI1ListHasEntry(const MvString& list, const char* name);

// spectrum * Y / (weights * spectrum)[1]; a spectrum without a finite, non-zero luminance
// under the weights is error 59 (NoMeasurementData).
MvVector MvI1ScaleSpectrumToLuminance(const MvVector& spectrum, const MvMatrix& weights, double luminance,
    const char* sourceFile);

// Scan references: patch becomes column count of references (as many rows as its
// dimension, its colour type) and count goes up by one. The room grows geometrically, so
// collecting n patches copies O(n) values; MvI1TrimReferences drops the spare columns.
void MvI1AppendReference(MvMatrix& references, int32_t& count, const MvVector& patch);
void MvI1TrimReferences(MvMatrix& references, int32_t count);

// "DeviceOptions/<key>" = value and "DeviceMetaData/<key>/ReadOnly" = readOnly.
void MvI1AddDeviceOption(MvDataBase& record, const MvString& key, const MvString& value, bool readOnly);
// A new record with the whole option record, or only its DeviceOptions level.
MvDataBase MvI1ExportDeviceOptions(const MvDataBase& options, bool wholeRecord);

class MvMeasDevice;

// The tests of IsCalibrationValid. The time left: logs expiry (the SDK's
// "TimeUntilCalibrationExpire") to category 18 and is true above 60 seconds.
bool MvI1CalibrationTimeLeft(const MvString& expiry);
// The answer: one that is not valid clears every calibration bit of status (logged as
// "- Resetting mStatus!"); one that differs from lastReported (the device class's last
// logged answer, none at first) is logged and remembered. Gives valid.
bool MvI1ReportCalibration(bool valid, int mode, uint32_t& status, std::optional<bool>& lastReported);

// The device name of GetSupplierAndType: supplier; then, when type is not empty, a blank
// (only after a non-empty text) and type; then, when revision is not empty, a blank
// (same rule), "Rev. " and revision.
MvString MvI1SupplierAndType(const MvString& supplier, const MvString& type, const MvString& revision);

// The one-line description of GetInstrumentationStr, from the device's supplier and type,
// its tab-separated illuminations and its geometry: "Illuminant: " with the illumination
// numbered index, "Geometry: " with geometry, "Serial: " and "Filter: " with the answers of
// the device's own GetInfo to "SerialNumber" and "GetFilter" (999-byte buffers); each part
// only when not empty, after separator when the text so far is not empty. Logged to
// category 18 as "<deviceClass>::GetInstrumentationStr: <text>".
MvString MvI1InstrumentationText(MvMeasDevice& device, const MvString& supplierAndType,
    const MvString& illuminations, int index, const MvString& geometry, const char* separator,
    const char* deviceClass);

// An SDK event handler, which runs on the SDK's thread (or inside an SDK call), so
// nothing may unwind into the SDK: logs "<function>()" to category 17, then runs body
// unless context is null. An MvError ends it quietly (it was logged when raised); any
// other exception is logged to category 0 as "<function>: <what>".
void MvI1LogEventCall(const char* function);
void MvI1LogEventFailure(const char* function, const char* what);
template <class Body>
void MvI1HandleEvent(const char* function, const void* context, Body&& body) noexcept
{
    try {
        MvI1LogEventCall(function);
        if (context)
            body();
    } catch (const MvError&) {
        // logged when raised
    } catch (const std::exception& error) {
        MvI1LogEventFailure(function, error.what());
    } catch (...) {
        MvI1LogEventFailure(function, "unknown exception");
    }
}

// One GetInfo call: the checks every key shares and the writing of answers. Errors carry
// the device's source name.
class MvI1InfoRequest {
public:
    MvI1InfoRequest(const char* key, const char* data, char* out, int outLen, const char* sourceFile) :
        mKey(key), mData(data), mOut(out), mOutLen(outLen), mSourceFile(sourceFile)
    {
    }

    bool Is(const char* key) const;
    const char* Data() const { return mData; }

    // An answering key: out must be there and hold at least minLength bytes. A short
    // buffer is error 6 with the key as message (quiet: none), or error 3 (argError).
    void NeedOut(int minLength = 1, bool quiet = false, bool argError = false);
    // A setter: data must be there.
    const char* NeedData() const;
    int DataInt() const;
    // "true" in any case or a non-zero integer.
    bool DataBool() const;

    // The answer with its NUL; error 6 when it does not fit.
    void Answer(const MvString& text) const;
    void Answer(bool flag) const { Answer(MvString(flag ? "1" : "0")); }
    // An answer only a caller with room for it gets.
    void AnswerIfRoom(const MvString& text) const;
    // "LastError": the last error's message cut to the buffer, which clears it. False,
    // with nothing done, without a buffer or room for the terminator: the base GetInfo
    // then refuses (error 3) and keeps the error.
    [[nodiscard]] bool AnswerLastError() const;

private:
    [[noreturn]] void Raise(int code, const char* message) const;

    const char* mKey;
    const char* mData;
    char* mOut;
    int mOutLen;
    const char* mSourceFile;
    bool mQuiet = false;
};
