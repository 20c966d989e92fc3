/*
 * Implements an exception that owns heap copies of its texts, and one last-error slot shared by
 * all threads. Constructing an error with a nonzero code shortens the file name, logs if the
 * category is on, and then, except for a cancel, copies the error into the slot. Access to the
 * slot's contents goes through a lock and hands out values, not references, so a caller's error is
 * independent of later ones. Copies, moves and Set neither log nor touch the slot, which lets the
 * slot itself be assigned without recursion.
 */
#include "MvCore/MvError.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "MvCore/MvLog.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvThreads.h"

namespace {

struct CodeName {
    int code;
    const char* name;
};

// Searched linearly, so order is free, but rows must match the MvErr enum. Codes 30, 65, 84, 86
// and 87 have no row, and GetCodeName returns null for them.
constexpr CodeName kCodeNames[] = {
    {0, "NoErr"},
    {1, "UndefProc"},
    {2, "UnexpectedErr"},
    {3, "ArgErr"},
    {4, "MemFullErr"},
    {5, "BufferError"},
    {6, "BufferTooSmall"},
    {7, "IndexError"},
    {8, "EOFReached"},
    {9, "NotFound"},
    {10, "WrongDataType"},
    {11, "FileInvalidDesc"},
    {12, "FileNotOpen"},
    {13, "FileLengthFailed"},
    {14, "FileSeekFailed"},
    {15, "FilePosFailed"},
    {16, "FileReadFailed"},
    {17, "FileWriteFailed"},
    {18, "FileAccessErr"},
    {19, "FormatErr"},
    {20, "PtrInvalid"},
    {21, "StringInvalid"},
    {22, "DivZero"},
    {23, "DimMismatch"},
    {24, "SingularMatrixErr"},
    {25, "MatrixSVDErr"},
    {26, "LibraryNLoadErr"},
    {27, "CreateObjectErr"},
    {28, "IllegalMeasurementData"},
    {29, "InvalidGammaTable"},
    {31, "InvalidICCTag"},
    {32, "MissingICCTag"},
    {33, "MissingICCTagData"},
    {34, "InvalidTrafo"},
    {35, "TrafoCreationErr"},
    {36, "ICCProfileClassErr"},
    {37, "InvalidFileSpec"},
    {38, "IllegalMeasureMode"},
    {39, "MeasDeviceNotFound"},
    {40, "VideocardHasNoGammaTable"},
    {41, "CalibrationFailed"},
    {42, "GeneralErr"},
    {43, "IOErr"},
    {44, "MathErr"},
    {45, "TrafoErr"},
    {46, "ColorErr"},
    {47, "ColorTrafoErr"},
    {48, "ICCTrafoErr"},
    {49, "NoSystemProfile"},
    {50, "SystemProfileNotSet"},
    {51, "OutOfRange"},
    {52, "SyntaxError"},
    {53, "DBError"},
    {54, "CommandNotFound"},
    {55, "ObjectNotFound"},
    {56, "Cancel"},
    {57, "WrongObjectType"},
    {58, "ResourceNotFound"},
    {59, "NoMeasurementData"},
    {60, "MeasureCommunicationError"},
    {61, "MeasureUnexpectedReply"},
    {62, "PDFError"},
    {63, "VersionErr"},
    {64, "DecodeErr"},
    {66, "MonitorNotFound"},
    {67, "ThreadError"},
    {68, "SystemError"},
    {69, "DirCreationError"},
    {70, "WrongSensorPosition"},
    {71, "MeasureFailed"},
    {72, "CustomError"},
    {73, "Timeout"},
    {74, "DeviceError"},
    {75, "FeatureMissing"},
    {76, "WarningErr"},
    {77, "ErrReadOnly"},
    {78, "FlatteningFailed"},
    {79, "SpotColorNotFound"},
    {80, "SpotColorLibNotFound"},
    {81, "InitializationError"},
    {82, "AssignedProfileNotFound"},
    {83, "PantoneLiveError"},
    {85, "UnknownDstProfile"},
    {88, "SpotColorDisplayInfoNotSupported"},
    {89, "MvMissingJobTicket"},
};


// Null stays null, which keeps "no message" distinct from an empty one. The copy comes from
// malloc, so its owner must release it with std::free, not delete.
char* Duplicate(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text, n);
    return copy;
}

// Both live in static storage that is never destroyed, so errors raised while the
// process (or a plug-in) shuts down still find them.
struct LastErrorStore {
    int serving = 1;  // ticket spin lock without sleep or time limit
    int next = 0;
    MvError error;
};

// Placement new into a static buffer registers no destructor, and the function-local static makes
// the first call construct the store exactly once, even with several threads or during static
// initialisation.
LastErrorStore& Store()
{
    alignas(LastErrorStore) static unsigned char storage[sizeof(LastErrorStore)];
    static LastErrorStore* store = new (storage) LastErrorStore();
    return *store;
}

// Frees the last error's texts when the process ends or the library holding this copy
// is unloaded; the store itself stays usable.
struct LastErrorTeardown {
    ~LastErrorTeardown();
} gLastErrorTeardown;

// Holds the store's lock until the end of the enclosing scope; the copy made by a return statement
// is finished before it is released.
class LockScope {
public:
    explicit LockScope(LastErrorStore& store) : mLock(&store.serving, &store.next) {}

private:
    MvSpinLock mLock;
};

}  // namespace

const char* MvError::ShortFileName(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    // "Source/MvCore/MvConvert" gives "Convert", but "Source/MvCore/MvError" keeps "MvError"
    // because a vowel follows.
    if ((name[0] == 'm' || name[0] == 'M') && (name[1] == 'v' || name[1] == 'V')) {
        const char third = name[2];
        // strchr also finds the terminating zero, so the end of the name needs its own test; a
        // bare "Mv" becomes empty.
        if (!std::strchr("aeiouAEIOU", third) || third == '\0')
            name += 2;
    }
    return name;
}

MvError::MvError(int code, const char* message, const char* file, int line, int flags)
    : mCode(code), mMessage(Duplicate(message)), mFile(Duplicate(ShortFileName(file))), mLine(line),
      mFlags(flags)
{
    if (code == MvErr::NoErr)
        return;
    const bool cancel = code == MvErr::Cancel;
    const int category = cancel ? kMvLogCancel : kMvLogError;
    // A cancel is logged even with kMvErrNoLog. The stack trace depends on this branch, so an
    // error that isn't logged writes none.
    if (LogIsOn(category) && (cancel || !(flags & kMvErrNoLog))) {
        LogPrintf(category, "Error: %d \"%s\", file \"%s\", line %d", code, mMessage ? mMessage : "",
                  mFile ? mFile : "", line);
        if (!(flags & kMvErrNoStackTrace))
            LogStackTrace();
    }
    // A cancel leaves the previous last error in place, so stopping an operation doesn't hide an
    // earlier failure.
    if (!cancel)
        SetLastError();
}

MvError::MvError(const MvError& other)
    : mCode(other.mCode), mMessage(Duplicate(other.mMessage)), mFile(Duplicate(other.mFile)),
      mLine(other.mLine), mFlags(other.mFlags)
{
}

// The source keeps its code, line and flags but loses both texts; exchanging the pointers for null
// prevents a double free.
MvError::MvError(MvError&& other) noexcept
    : mCode(other.mCode), mMessage(std::exchange(other.mMessage, nullptr)),
      mFile(std::exchange(other.mFile, nullptr)), mLine(other.mLine), mFlags(other.mFlags)
{
}

MvError& MvError::operator=(const MvError& other)
{
    // Goes through Set, which stores the file name as it is. Shortening it again could cut a
    // second "Mv" from a name that still starts with one.
    if (this != &other)
        Set(other.mCode, other.mMessage, other.mFile, other.mLine, other.mFlags);
    return *this;
}

MvError& MvError::operator=(MvError&& other) noexcept
{
    if (this != &other) {
        std::free(mMessage);
        std::free(mFile);
        mCode = other.mCode;
        mMessage = std::exchange(other.mMessage, nullptr);
        mFile = std::exchange(other.mFile, nullptr);
        mLine = other.mLine;
        mFlags = other.mFlags;
    }
    return *this;
}

MvError::~MvError()
{
    std::free(mMessage);
    std::free(mFile);
}

void MvError::Set(int code, const char* message, const char* file, int line, int flags)
{
    // Copies are made before the old texts are freed, because the arguments may point into this
    // object, as when its own GetMessage() is passed back in.
    char* newMessage = Duplicate(message);
    char* newFile = Duplicate(file);
    std::free(mMessage);
    std::free(mFile);
    mCode = code;
    mMessage = newMessage;
    mFile = newFile;
    mLine = line;
    mFlags = flags;
}

const char* MvError::GetCodeName(int code)
{
    for (const CodeName& row : kCodeNames)
        if (row.code == code)
            return row.name;
    return nullptr;
}

MvString MvError::GetText() const
{
    if (mCode == MvErr::NoErr)
        return MvString("No Error");
    const char* name = mMessage;
    if (!name)
        name = GetCodeName(mCode);
    if (!name)
        name = "UnknownError";
    if (!*name)
        return MvString::Format("Error=%d", mCode);
    if (mLine > 0)
        return MvString::Format("Error=%d (%s, %d)", mCode, name, mLine);
    return MvString::Format("Error=%d (%s)", mCode, name);
}

// Assigning a default error frees the stored texts and leaves code 0; the default constructor
// neither logs nor records anything.
LastErrorTeardown::~LastErrorTeardown() { MvError().SetLastError(); }

MvError MvError::GetLastError()
{
    LastErrorStore& store = Store();
    LockScope scope(store);
    return store.error;
}

MvError MvError::TakeLastError()
{
    LastErrorStore& store = Store();
    LockScope scope(store);
    MvError last = std::move(store.error);
    // The move takes the texts but leaves the old code behind, so this assignment is what resets
    // the slot. Both steps share one lock, so no error recorded by another thread in between is
    // lost.
    store.error = MvError();
    return last;
}

void MvError::SetLastError() const
{
    LastErrorStore& store = Store();
    if (this == &store.error)
        return;
    LockScope scope(store);
    store.error = *this;
}

void ThrowSystemError(unsigned systemCode, const char* context, int flags)
{
    MvString text = MvString::Format("System error: %d", int(systemCode));
    if (context && *context) {
        text += ' ';
        text += context;
    }
    // The constructor duplicates the text, so the local string may die during the throw. With code
    // 5 and context "open", GetText returns "Error=68 (System error: 5 open)", without a line
    // because 0 is passed.
    throw MvError(MvErr::SystemError, text, nullptr, 0, flags);
}
