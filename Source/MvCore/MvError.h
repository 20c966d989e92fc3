#pragma once

#include <cstddef>

#include "MvCore/MvDefs.h"

class MvString;

// Codes of the one error-code table shared by every deliverable.
namespace MvErr {
enum Code : int32_t {
    NoErr = 0,
    UndefProc = 1,
    UnexpectedErr = 2,
    ArgErr = 3,
    MemFullErr = 4,
    BufferError = 5,
    BufferTooSmall = 6,
    IndexError = 7,
    EOFReached = 8,
    NotFound = 9,
    WrongDataType = 10,
    FileInvalidDesc = 11,
    FileNotOpen = 12,
    FileLengthFailed = 13,
    FileSeekFailed = 14,
    FilePosFailed = 15,
    FileReadFailed = 16,
    FileWriteFailed = 17,
    FileAccessErr = 18,
    FormatErr = 19,
    PtrInvalid = 20,
    StringInvalid = 21,
    DivZero = 22,
    DimMismatch = 23,
    SingularMatrixErr = 24,
    MatrixSVDErr = 25,
    LibraryNLoadErr = 26,
    CreateObjectErr = 27,
    IllegalMeasurementData = 28,
    InvalidGammaTable = 29,
    InvalidICCTag = 31,
    MissingICCTag = 32,
    MissingICCTagData = 33,
    InvalidTrafo = 34,
    TrafoCreationErr = 35,
    ICCProfileClassErr = 36,
    InvalidFileSpec = 37,
    IllegalMeasureMode = 38,
    MeasDeviceNotFound = 39,
    VideocardHasNoGammaTable = 40,
    CalibrationFailed = 41,
    GeneralErr = 42,
    IOErr = 43,
    MathErr = 44,
    TrafoErr = 45,
    ColorErr = 46,
    ColorTrafoErr = 47,
    ICCTrafoErr = 48,
    NoSystemProfile = 49,
    SystemProfileNotSet = 50,
    OutOfRange = 51,
    SyntaxError = 52,
    DBError = 53,
    CommandNotFound = 54,
    ObjectNotFound = 55,
    Cancel = 56,
    WrongObjectType = 57,
    ResourceNotFound = 58,
    NoMeasurementData = 59,
    MeasureCommunicationError = 60,
    MeasureUnexpectedReply = 61,
    PDFError = 62,
    VersionErr = 63,
    DecodeErr = 64,
    MonitorNotFound = 66,
    ThreadError = 67,
    SystemError = 68,
    DirCreationError = 69,
    WrongSensorPosition = 70,
    MeasureFailed = 71,
    CustomError = 72,
    Timeout = 73,
    DeviceError = 74,
    FeatureMissing = 75,
    WarningErr = 76,
    ErrReadOnly = 77,
    FlatteningFailed = 78,
    SpotColorNotFound = 79,
    SpotColorLibNotFound = 80,
    InitializationError = 81,
    AssignedProfileNotFound = 82,
    PantoneLiveError = 83,
    UnknownDstProfile = 85,
    SpotColorDisplayInfoNotSupported = 88,
    MvMissingJobTicket = 89,
};
}  // namespace MvErr

// Error flags.
constexpr int kMvErrNoLog = 1;         // write no log line
constexpr int kMvErrNoStackTrace = 2;  // write no stack trace

// The exception of the whole code base, thrown by value and caught by reference.
// Construction with a code other than 0 logs the error and records it as the
// process-wide last error (code 56, cancel, is logged in its own category only).
class MV_EXPORT MvError {
public:
    MvError() = default;
    MvError(int code, const char* message, const char* file = nullptr, int line = 0, int flags = 0);
    MvError(const MvError& other);
    MvError(MvError&& other) noexcept;
    MvError& operator=(const MvError& other);
    MvError& operator=(MvError&& other) noexcept;
    ~MvError();

    // Overwrites every field; no shortening of the file name, no log, no last error.
    void Set(int code, const char* message, const char* file, int line, int flags);

    int GetCode() const { return mCode; }
    const char* GetMessage() const { return mMessage; }  // null when there is none
    const char* GetFile() const { return mFile; }        // short source name, or null
    int GetLine() const { return mLine; }
    int GetFlags() const { return mFlags; }

    // "No Error", "Error=%d", "Error=%d (%s)" or "Error=%d (%s, %d)".
    MvString GetText() const;

    static MvError GetLastError();
    // Returns the last error and resets it to code 0 in one step.
    static MvError TakeLastError();
    void SetLastError() const;

    // The name of a code in the table, or null for a code without a row.
    static const char* GetCodeName(int code);
    // The short form of a source path (a suffix of it): the last component, without a
    // leading "Mv" unless a vowel follows. Null stays null.
    static const char* ShortFileName(const char* path);

private:
    int mCode = 0;
    char* mMessage = nullptr;
    char* mFile = nullptr;
    int mLine = 0;
    int mFlags = 0;
};

// Throws MvErr::SystemError "System error: <code>[ <context>]"; never returns.
[[noreturn]] MV_EXPORT void ThrowSystemError(unsigned systemCode, const char* context, int flags = 0);

namespace MvDetail {
// The raising file's path without its extension, built at compile time from __FILE__
// (which the build maps to a path relative to the source root, e.g. "Source/MvData/MvDataBase").
template <size_t N>
struct MvSourceStem {
    char text[N]{};
    consteval explicit MvSourceStem(const char (&path)[N])
    {
        size_t end = N - 1;
        for (size_t i = N - 1; i-- > 0;) {
            if (path[i] == '/' || path[i] == '\\')
                break;
            if (path[i] == '.') {
                end = i;
                break;
            }
        }
        for (size_t i = 0; i < end; ++i)
            text[i] = path[i];
    }
};
}  // namespace MvDetail

#define MV_SOURCE_FILE                                                              \
    ([]() -> const char* {                                                          \
        static constexpr ::MvDetail::MvSourceStem<sizeof(__FILE__)> kStem(__FILE__); \
        return kStem.text;                                                          \
    }())

// MV_RAISE(IndexError, "text") throws the named code with this file and line.
#define MV_RAISE(code, message) throw MvError(MvErr::code, (message), MV_SOURCE_FILE, __LINE__, 0)
#define MV_RAISE_FLAGS(code, message, flags) \
    throw MvError(MvErr::code, (message), MV_SOURCE_FILE, __LINE__, (flags))
// For an error whose place is fixed by name (error logs and their readers know it), not by
// the line that raises it.
#define MV_RAISE_AT(code, message, file, line) throw MvError(MvErr::code, (message), (file), (line), 0)
// For a code known only at run time.
#define MV_RAISE_CODE(codeValue, message) throw MvError((codeValue), (message), MV_SOURCE_FILE, __LINE__, 0)
