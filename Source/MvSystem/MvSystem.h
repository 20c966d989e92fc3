#pragma once

#include <cstddef>
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvTools/MvDate.h"
#include "MvData/MvArray.h"
#include "MvSystem/MvDisplayBackEnd.h"

class MvFileSpec;

// Shell folder identifiers, numbered as the Windows CSIDL values that callers pass.
constexpr int kMvShellDocuments = 5;  // the user's documents
constexpr int kMvShellAppData = 26;  // the user's configuration
constexpr int kMvShellLocalAppData = 28;  // the user's data
constexpr int kMvShellCommonAppData = 35;  // data shared by all users
constexpr int kMvShellProgramFiles = 38;  // no Linux counterpart: empty
constexpr int kMvShellCommonDocuments = 46;  // no Linux counterpart: empty

// Paths go to the system in their system form (MvFileSpec::GetSystemPath); paths handed
// back are the system's own (UTF-8, '/' separators). Queries answer false rather than fail.

// True when the path names a folder. With message, a path that is not a folder sets it to
// "DirExists: No directory: \"<path>\"" or, when the path cannot be examined,
// "DirExists: Can't get file attributes for \"<path>\", System error: <errno>" (no line end);
// the caller writes it where it wants.
bool DirExists(const MvFileSpec& folder, MvString* message = nullptr);
// True when the path names something other than a folder that can be opened for reading.
// A path ending in '/' is never a file and is not looked up.
bool FileExists(const MvFileSpec& file);
// The size of the file when the path (after symbolic links) names a regular file, else
// -1: folders, devices, FIFOs and sockets are no files to read data from.
int64_t GetRegularFileSize(const MvFileSpec& file);
// Creates one folder: 0 on success or when the folder exists; otherwise 69
// (DirCreationError), or with failLoudly MvErr::DirCreationError whose message is the path.
// A file of that name in the way is a failure.
int CreateDir(const MvFileSpec& folder, bool failLoudly);
// Creates a folder and its missing parents; a path ending in '/' is complete once the
// folder named before that '/' exists. Answers like CreateDir.
int CreateDirs(const MvFileSpec& folder, bool failLoudly);

// A shell folder by its identifier, from the XDG base and user directories: documents
// (XDG_DOCUMENTS_DIR, else $HOME), configuration ($XDG_CONFIG_HOME, else ~/.config), data
// ($XDG_DATA_HOME, else ~/.local/share), shared data (first of $XDG_DATA_DIRS, else
// /usr/local/share). Empty for identifiers without a counterpart or without a home folder.
MvString GetShellFolder(int csidl);
// Last modification of a file in local time; MvErr::NotFound when the file has no status.
MvDate GetFileDate(const MvFileSpec& file);
// Now, in local time.
MvDate GetLocalDate();
// A clock for tests: while set, GetLocalDate answers hook() (null restores the clock).
void SetLocalDateHook(MvDate (*hook)());
// Seconds since the epoch of a date read as local standard time (daylight-saving flag 0);
// fields out of range are normalised as the C library's mktime does. Now when the system
// gives no local time.
int64_t LocalDateToSeconds(const MvDate& date);
// The temporary folder: $TMPDIR when it is absolute, else /tmp.
MvString GetTempFolder();
// The user's home folder ($HOME when absolute, else the password database); empty when
// there is none.
MvString GetHomeFolder();
// The user's cache folder, $XDG_CACHE_HOME (default ~/.cache), created with mode 0700
// when missing; empty without a home folder.
MvString GetUserCacheFolder();
// The file exists and belongs to the user running the process.
bool IsOwnedByUser(const MvFileSpec& file);
// The user's colour-profile folder: $XDG_DATA_HOME/icc (default ~/.local/share/icc).
MvString GetColorDirectory();
// The folder of installed profiles, the stand-in for the system colour directory: the
// folder set with SetProfileFolder, else $MV_ICC_COLOR_DIR, else /usr/share/color/icc. A
// configured but empty value is MvErr::SystemError ("GetColorDirectory").
MvString GetProfileFolder();
// An empty text drops the setting.
void SetProfileFolder(const MvString& folder);
// The running program's file (from /proc/self/exe); empty when the system gives none.
MvFileSpec GetProgramFileSpec();
// The current folder; MvErr::SystemError ("GetCurrentDirectory") when the system gives none.
MvFileSpec GetCurrentDir();

// Logical processors (logical true) or physical cores (false) this process may run on:
// the affinity mask first, then the sysfs topology to fold hyperthreads into cores.
// Never below 1 when the system answers; the logical count is never below the core count.
int GetCPUCount(bool logical);
// Makes GetCPUCount answer count for both kinds (tests of work splits); 0 or less
// restores the system's answer.
void SetCPUCountOverride(int count);

// Test-only time scale of SleepMs and GetClock, read once per library copy from the
// environment variable MV_TIME_SCALE (a number in (0, 1]; unset or anything else: 1).
// Every plug-in carries its own copy of this library, so a setter in the host could not
// reach them: a test harness sets the variable before the first sleep or clock reading.
// Under a scale s, SleepMs(ms) sleeps ms * s and GetClock runs 1 / s times faster, so
// fixed waits and timeouts keep their ratios while taking a fraction of the time.
constexpr const char* kMvTimeScaleVariable = "MV_TIME_SCALE";
double GetTimeScale();

// The value of an environment variable; empty when it is unset.
MvString GetEnvironmentText(const char* name);

// Sleeps ms milliseconds (times the time scale) and answers ms; 0 or less answers 0 at once.
int SleepMs(int ms);
// Milliseconds since the process started (CLOCK_MONOTONIC, divided by the time scale);
// wraps after about 49.7 days.
uint32_t GetClock();
// Milliseconds from start to now (now 0: the current clock), modulo 2^32 so a wrap of
// the counter between the two readings is harmless.
uint32_t GetElapsedClock(uint32_t start, uint32_t now = 0);

// Fills count bytes from the operating system's random source (getrandom); a failure is
// MvErr::SystemError.
void GetRandomBytes(void* buffer, size_t count);

// A new random (version 4) UUID, 36 lower-case characters with hyphens.
MvString GetUUIDString();

// Copies the profile file into GetColorDirectory() (created when missing) under its own
// file name. The copy goes to a temporary file that is checked and then renamed, so a
// failed install leaves no partial profile. Failures throw MvError (3 for a path without
// file name, 68 for a failed system call).
void InstallSystemProfile(const MvFileSpec& profile);

// The operating system's debug output for the default log stream: silent unless the
// environment variable MV_DEBUG_LOG is "stderr" or names a file to append to.
void WriteSystemDebugOutput(const char* text, int64_t length);
// The calling thread's stack: a header line, then one line per frame (module, demangled
// symbol where the module exports one, offsets), without the skip innermost callers.
MvArray<MvString> GetStackTraceLines(int skip);

// Sound kinds of MvSystem::Beep.
enum class MvBeepKind : int {
    Default = 0,
    Error = 1,
    Question = 2,
    Warning = 3,
    Information = 4,
    Simple = 5,  // any other number
};

namespace MvSystem {
// Plays the system sound of a kind (0 default, 1 error, 2 question, 3 warning,
// 4 information, any other number the simple beep). This platform has no system sounds:
// it writes "Beep: <kind name>" to log category 0 and counts the beep per kind.
// With front-end services installed the toolkit's bell sounds instead of the log line.
void Beep(int kind);
// Beeps of this library copy since the start or the last reset, per kind.
int GetBeepCount(MvBeepKind kind);
void ResetBeepCounts();
}  // namespace MvSystem

// A version record read from free-form version texts ("4.0b", "8.1.2.345",
// "8.1.2, build 345"). Versions order by the four numbers; the letter takes no part.
struct MV_EXPORT MvVersion {
    MvVersion() = default;
    // A text that none of the forms reads gives 0.0.0.0 and IsParsed false.
    explicit MvVersion(const MvString& text);
    bool operator<(const MvVersion& other) const;
    bool IsParsed() const { return parsed; }

    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t release = 0;
    uint32_t build = 0;
    MvString letter; // one character, the character 0 when no form read one
    bool parsed = false;
};

// Clipboard kinds of the clipboard queries: 0 plain text, 8 a list of dropped files, any
// other kind k the private format named "MvCLIPBOARD_<k>".
constexpr int kMvClipboardText = 0;
constexpr int kMvClipboardFiles = 8;
MV_EXPORT MvString GetClipboardFormatName(int kind);

// Key codes of MvSystem::IsKeyDown.
namespace MvKey {
enum : int {
    None = 0,
    Escape = 1,
    LeftShift = 3,
    RightShift = 4,
    Alt = 6,
    Control = 9, // either
    RightControl = 10,
    C = 67,
};
} // namespace MvKey

// What the base library needs of the front ends' toolkit: the clipboard, held keys and the
// bell. The application object installs its implementation; without one the clipboard
// cannot be opened, no key is down and Beep writes its log line.
class MV_EXPORT MvFrontEndServices {
public:
    virtual ~MvFrontEndServices() = default;
    // -1 when the clipboard cannot be opened, else whether it holds data of the format.
    virtual int HasClipboardData(int kind, const MvString& format) = 0;
    // -1 when the clipboard cannot be opened, 0 without data of the format, 1 with text
    // set (the bytes up to the first 0).
    virtual int GetClipboardData(int kind, const MvString& format, MvString& text) = 0;
    // The key of an MvKey code held right now; unknown codes are never down.
    virtual bool IsKeyDown(int key) = 0;
    virtual void Beep(int kind) = 0;
};
// Null removes them; the caller keeps the object alive while installed.
MV_EXPORT void SetFrontEndServices(MvFrontEndServices* services);
MV_EXPORT MvFrontEndServices* GetFrontEndServices();

// Opens a path or web address with its associated program and gives the shell result
// of the system's "open" verb: above 32 success; 2 file not found, 3 path not found,
// 5 access denied, 31 no associated program.
using MvShellLauncher = int (*)(const MvString& target);
// Null restores the default, which runs xdg-open with an argument vector (no shell).
MV_EXPORT void SetShellLauncher(MvShellLauncher launcher);
// The shell result for the default launcher's checks and xdg-open's exit status.
MV_EXPORT int LaunchWithXdgOpen(const MvString& target);

namespace MvSystem {
// False when the clipboard cannot be opened.
MV_EXPORT bool IsClipboardFormatAvailable(int kind);
// Empty when the clipboard cannot be opened; MvErr::SystemError (context "GetClipboardData") when it
// holds no data of the kind.
MV_EXPORT MvString GetClipboardText(int kind);
// Both keys held (the second only when not 0).
MV_EXPORT bool IsKeyDown(int key, int secondKey = 0);
// Failures are MvError: 12 (FileNotOpen) for a missing file or path, 18 (FileAccessErr)
// for access denied, 68 (SystemError) for the other results, with the shell's text.
MV_EXPORT void ShellOpenFile(const MvFileSpec& file);
// The outcome is not checked.
MV_EXPORT void ShellOpen(const MvString& target);
// MvErr::SystemError "couldn't change directory to <path>" with the system's error number.
MV_EXPORT void SetCurrentDirectory(const MvFileSpec& folder);
// Milliseconds since the process started, as GetClock.
inline uint32_t Clock()
{
    return GetClock();
}
} // namespace MvSystem
