/*
 * Serves the rest of the program with what it needs from a Linux host: paths, files, the clock,
 * sleeping, processor counts, random ids, debug lines, sounds, the clipboard and opening
 * documents. Per-user folders come from an environment variable holding an absolute path and
 * otherwise from the home folder, which itself falls back to the password database. Sleeping and
 * the clock share one time scale, so a shortened sleep still moves the clock by the time asked
 * for. Sounds, clipboard and keys go through a registered front end object, and each call has a
 * defined result without one. Documents are opened by a replaceable launcher whose numeric result
 * ShellOpenFile turns into an exception. Overrides, hooks and counters are atomics, while the
 * debug output and the profile folder each have a mutex.
 */
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvSleepRecord.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvSystem/MvLocale.h"
#include "Mvio/MvFileSpec.h"

// Handed to posix_spawnp so that the opener process inherits the environment.
extern char** environ;

namespace {

// ---- paths and environment ----

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// An environment variable that holds an absolute path, else null (relative values
// are invalid in the XDG rules and are ignored).
const char* AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return IsAbsolute(value) ? value : nullptr;
}

// Empty when neither HOME nor the password entry gives an absolute path; callers test for that
// before appending to it.
std::string HomeFolder()
{
    if (const char* home = AbsoluteEnv("HOME"))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, so a fixed size starts the search and
    // the loop below doubles it for as long as the entry does not fit.
    std::string buffer(size > 0 ? size_t(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // found stays null when the user has no entry. pw_dir points into buffer, so it has to be
    // copied into the returned string before this function ends.
    return found && IsAbsolute(found->pw_dir) ? found->pw_dir : "";
}

std::string StripTrailingSlashes(std::string path)
{
    // The size test keeps the root itself: "/a//" becomes "/a", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// $name when absolute, else home + fallback; empty without a home folder.
std::string XdgBase(const char* name, const char* fallback)
{
    if (const char* value = AbsoluteEnv(name))
        return StripTrailingSlashes(value);
    // The fallback has to begin with a slash, since it is appended directly: "/home/u" and
    // "/.config" give "/home/u/.config".
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : StripTrailingSlashes(home + fallback);
}

// The documents folder from the XDG user-directory file: a line
// XDG_DOCUMENTS_DIR="$HOME/Documents" or with an absolute path in the quotes.
std::string UserDirFromFile(const std::string& configHome, const char* key, const std::string& home)
{
    if (configHome.empty())
        return {};
    // The "e" in the mode sets close-on-exec, so processes started meanwhile do not inherit the
    // file.
    FILE* file = std::fopen((configHome + "/user-dirs.dirs").c_str(), "re");
    if (!file)
        return {};
    std::string result;
    const size_t keyLength = std::strlen(key);
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        // Requiring '=' right after the key keeps a longer name that starts with the same letters
        // from matching. Comment lines drop out here too.
        if (std::strncmp(p, key, keyLength) != 0 || p[keyLength] != '=')
            continue;
        p += keyLength + 1;
        if (*p != '"')
            continue;
        ++p;
        const char* end = std::strchr(p, '"');
        if (!end)
            continue;
        std::string value(p, end);
        // Only a whole "$HOME" is expanded: "$HOME/Documents" keeps "/Documents" from position 5
        // on, while "$HOMEX/a" goes to the next branch and is cleared as not absolute.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home.empty() ? std::string() : home + value.substr(5);
        else if (!IsAbsolute(value.c_str()))
            value.clear();
        // A cleared value is stored as well, so an unusable last assignment overrides an earlier
        // good one, and GetShellFolder then falls back to the home folder.
        result = StripTrailingSlashes(value);  // the last assignment in the file counts
    }
    std::fclose(file);
    return result;
}

MvString ToMv(const std::string& text)
{
    return MvString(text.data(), int(text.size()));
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const char* path)
{
    // The word struct is required, because the plain name stat means the function.
    struct stat info { };
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- processors ----

std::atomic<int> gCPUCountOverride{0};

// A small non-negative number from a sysfs file, or -1.
int ReadSysNumber(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return -1;
    // One byte is left unread, so at most 31 characters are parsed; that is ample for an int.
    char text[32] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    int value = -1;
    const auto [end, ec] = std::from_chars(text, text + n, value);
    // Parsing stops at the first character that is no digit, so "12\n" gives 12. An empty file, or
    // a number too large for int, gives -1.
    return ec == std::errc() && end != text ? value : -1;
}

// (package, core) of each configured CPU, read once from sysfs; core -1 when unknown.
const std::vector<std::pair<int, int>>& CoreTopology()
{
    // The initialiser of a local static runs once even when several threads arrive together, so
    // the table can be read without a lock afterwards.
    static const std::vector<std::pair<int, int>> topology = [] {
        std::vector<std::pair<int, int>> table;
        const long configured = sysconf(_SC_NPROCESSORS_CONF);
        for (long cpu = 0; cpu < configured && cpu < CPU_SETSIZE; ++cpu) {
            const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
            // A row is added even if both files are unreadable, because GetCPUCount uses the CPU
            // number as the index; skipping one would shift all later rows.
            table.emplace_back(
                ReadSysNumber(folder + "physical_package_id"), ReadSysNumber(folder + "core_id"));
        }
        return table;
    }();
    return topology;
}

// ---- debug output ----

// Set once the output below is destroyed (process exit or library unload); lines that
// come later are dropped.
std::atomic<bool> gDebugOutputClosed{false};

// The lock guards the other members. fd is -1 while there is nowhere to write, and ownsFd is false
// for stderr, which must not be closed here.
struct DebugOutput {
    std::mutex lock;
    std::string target;  // the MV_DEBUG_LOG value the descriptor belongs to
    int fd = -1;
    bool ownsFd = false;

    ~DebugOutput()
    {
        // Taking the lock lets a line that is being written finish before its descriptor is
        // closed. The flag is set under the same lock, so a thread waiting for it sees the flag
        // once it gets in.
        const std::lock_guard<std::mutex> guard(lock);
        gDebugOutputClosed.store(true, std::memory_order_release);
        if (ownsFd)
            close(fd);
    }
} gDebugOutput;

// write may take only part of the text, so the loop goes on from where it stopped. Any error other
// than an interruption drops the rest silently, as a debug line has no one to report to.
void WriteAll(int fd, const char* text, int64_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, size_t(length));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += n;
        length -= n;
    }
}

// ---- clock ----

uint64_t MonotonicMs()
{
    // The monotonic clock does not jump when the system time is set. As an example, 5 s and
    // 250000000 ns give 5250.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// A function-local static rather than a plain global, so the base is valid even if another file's
// static initialiser asks for the time first.
uint64_t ClockBase()
{
    static const uint64_t base = MonotonicMs();
    return base;
}

// Fixes the clock's zero when the library is loaded rather than at the first reading.
[[maybe_unused]] const uint64_t gClockBaseAtLoad = ClockBase();

// MV_TIME_SCALE as a number in (0, 1], read without the locale; 1 otherwise.
double ReadTimeScale()
{
    const char* text = std::getenv(kMvTimeScaleVariable);
    if (!text || !*text)
        return 1.0;
    double scale = 0.0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, scale);
    // The whole text must be a number: "0.5" is taken, while "0.5x", "0" and "2" give 1. The range
    // test is written as a negation so that NaN, for which every comparison is false, is refused
    // too.
    if (error != std::errc() || stop != end || !(scale > 0.0 && scale <= 1.0))
        return 1.0;
    return scale;
}

// SleepMs's record (GetSleepRecord).
std::atomic<int64_t> gSleepCalls{0};
// The sum of the milliseconds callers asked for, before scaling.
std::atomic<int64_t> gSleepNominalMs{0};
// The sum after scaling, kept in nanoseconds because a scaled sleep can be shorter than a
// millisecond.
std::atomic<int64_t> gSleepScaledNs{0};

// Indexed by BeepIndex, so the order has to follow the values of MvBeepKind, with Simple last.
constexpr const char* kBeepNames[] = {"default", "error", "question", "warning", "information", "simple"};
// One counter for each name above, at the same index.
std::atomic<int> gBeepCounts[std::size(kBeepNames)];

// Values below zero or beyond the enumeration count as Simple, so the result is a valid index into
// both arrays whatever int the caller passes.
int BeepIndex(int kind)
{
    return kind >= 0 && kind < int(MvBeepKind::Simple) ? kind : int(MvBeepKind::Simple);
}

}  // namespace

// The message is optional and is written only when the answer is false.
bool DirExists(const MvFileSpec& folder, MvString* message)
{
    const MvString path = folder.GetSystemPath();
    struct stat info { };
    if (stat(path.c_str(), &info) != 0) {
        // Saved first, because building the path or the message may change errno.
        const int error = errno;
        if (message)
            *message = MvString::Format("DirExists: Can't get file attributes for \"%s\", System error: %d",
                path.c_str(), error);
        return false;
    }
    if (S_ISDIR(info.st_mode))
        return true;
    if (message)
        *message = MvString::Format("DirExists: No directory: \"%s\"", path.c_str());
    return false;
}

// Returns -1 for a missing path, a folder or a device, so that 0 can mean a file that is really
// empty.
int64_t GetRegularFileSize(const MvFileSpec& file)
{
    const MvString path = file.GetSystemPath();
    struct stat info { };
    if (path.GetLength() == 0 || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

// True only if the file can also be opened for reading; one that exists but is unreadable counts
// as absent. Devices and FIFOs pass, folders do not.
bool FileExists(const MvFileSpec& file)
{
    const MvString path = file.GetSystemPath();
    const int length = path.GetLength();
    // A trailing slash names a folder, so it is refused before the file system is asked.
    if (length == 0 || path.c_str()[length - 1] == '/')
        return false;
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    // Non-blocking, so a FIFO without writer does not hang the query.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // The descriptor was needed only as proof that opening works.
    close(fd);
    return true;
}

namespace {

MvDate LocalDateOf(time_t seconds)
{
    // localtime_r fills this local struct, so threads converting dates at the same time do not
    // share a buffer as they would with localtime.
    struct tm local { };
    if (!localtime_r(&seconds, &local))
        MV_RAISE(UndefProc, "local time conversion");
    // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return MvDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
}

}  // namespace

MvDate GetFileDate(const MvFileSpec& file)
{
    const MvString path = file.GetSystemPath();
    struct stat info { };
    // Unlike the size and existence queries, this one raises, since no date could stand for a
    // missing file.
    if (path.IsEmpty() || stat(path.c_str(), &info) != 0)
        MV_RAISE(NotFound, path.c_str());
    return LocalDateOf(info.st_mtime);
}

namespace {

// When set, it replaces the system clock in GetLocalDate; null means the real time.
std::atomic<MvDate (*)()> gLocalDateHook{nullptr};

}  // namespace

MvDate GetLocalDate()
{
    // The pointer is loaded once and then called, so a hook that another thread removes in between
    // cannot turn into a call through null.
    if (MvDate (*hook)() = gLocalDateHook.load())
        return hook();
    return LocalDateOf(time(nullptr));
}

void SetLocalDateHook(MvDate (*hook)()) { gLocalDateHook.store(hook); }

int64_t LocalDateToSeconds(const MvDate& date)
{
    const time_t now = time(nullptr);
    struct tm local { };
    // Starting from the current time fills the fields that MvDate does not supply. If even that
    // conversion fails, the current time is the result.
    if (!localtime_r(&now, &local))
        return int64_t(now);
    local.tm_sec = date.Second();
    local.tm_min = date.Minute();
    local.tm_hour = date.Hour();
    local.tm_mday = date.Day();
    // mktime wants months from 0 and years counted from 1900, the reverse of the shift in
    // LocalDateOf.
    local.tm_mon = date.Month() - 1;
    local.tm_year = date.Year() - 1900;
    local.tm_isdst = 0;
    return int64_t(mktime(&local));
}

namespace {

// Returns 0 on success. With failLoudly false the error code is returned instead of raised, which
// lets CreateDirsAt try, fail and carry on.
int CreateDirAt(const MvString& path, bool failLoudly)
{
    if (!path.IsEmpty()) {
        // The permissions are 0777 less the process's umask.
        if (mkdir(path.c_str(), 0777) == 0)
            return 0;
        // A folder that is already there, perhaps made by another process a moment ago, is a
        // success; a file of that name is not.
        if (errno == EEXIST && IsFolder(path.c_str()))
            return 0;
    }
    if (failLoudly)
        MV_RAISE(DirCreationError, path.c_str());
    return MvErr::DirCreationError;
}

// Tries the full path first and climbs only on failure. For "/a/b/c" with just "/a" present,
// making c fails, the call for "/a/b" succeeds, and then c is made.
int CreateDirsAt(const MvString& path, bool failLoudly)
{
    if (IsFolder(path.c_str()))
        return 0;
    if (CreateDirAt(path, false) == 0)
        return 0;
    // The parent: everything before the last '/'. "/x" has the root as parent, which
    // always exists, so a failure there is final; so is a single relative name.
    const std::string text(path.c_str(), size_t(path.GetLength()));
    const size_t slash = text.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : text.substr(0, slash);
    // The inner calls stay quiet, so an error that is raised names the full path the caller asked
    // for and not some parent.
    if (!parent.empty() && CreateDirsAt(ToMv(parent), false) == 0) {
        // For "/a/b/" the parent text is "/a/b", the same folder, so the recursive call has
        // already made it.
        if (text.back() != '/')
            return CreateDirAt(path, failLoudly);
        return 0;
    }
    if (failLoudly)
        MV_RAISE(DirCreationError, path.c_str());
    return MvErr::DirCreationError;
}

}  // namespace

int CreateDir(const MvFileSpec& folder, bool failLoudly) { return CreateDirAt(folder.GetSystemPath(), failLoudly); }

int CreateDirs(const MvFileSpec& folder, bool failLoudly)
{
    return CreateDirsAt(folder.GetSystemPath(), failLoudly);
}

// Maps the folder numbers to XDG locations. The folders are not created or checked for existence,
// and an unknown number gives an empty string.
MvString GetShellFolder(int csidl)
{
    switch (csidl) {
    case kMvShellDocuments: {
        // The environment comes first, then the user-directory file, and at last the home folder
        // itself.
        if (const char* value = AbsoluteEnv("XDG_DOCUMENTS_DIR"))
            return ToMv(StripTrailingSlashes(value));
        const std::string home = HomeFolder();
        std::string folder
            = UserDirFromFile(XdgBase("XDG_CONFIG_HOME", "/.config"), "XDG_DOCUMENTS_DIR", home);
        return ToMv(folder.empty() ? home : folder);
    }
    case kMvShellAppData:
        return ToMv(XdgBase("XDG_CONFIG_HOME", "/.config"));
    case kMvShellLocalAppData:
        return ToMv(XdgBase("XDG_DATA_HOME", "/.local/share"));
    case kMvShellCommonAppData: {
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        const std::string list = dirs ? dirs : "";
        size_t start = 0;
        // Walks the colon-separated list and takes the first absolute entry: in ":/opt/share" the
        // empty first entry is passed over. The test is <= so that an empty list or a trailing
        // colon gives one last empty entry, after which start lies beyond the end.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string entry = list.substr(start, end - start);
            if (IsAbsolute(entry.c_str()))
                return ToMv(StripTrailingSlashes(entry));
            start = end + 1;
        }
        // Used when the variable is unset, empty or without an absolute entry.
        return MvString("/usr/local/share");
    }
    default:
        return MvString();
    }
}

// Only an absolute TMPDIR is honoured, and the folder is not tested for existence.
MvString GetTempFolder()
{
    if (const char* value = AbsoluteEnv("TMPDIR"))
        return ToMv(StripTrailingSlashes(value));
    return MvString("/tmp");
}

MvString GetHomeFolder() { return ToMv(HomeFolder()); }

MvString GetUserCacheFolder()
{
    const std::string cache = XdgBase("XDG_CACHE_HOME", "/.cache");
    if (cache.empty())
        return MvString();
    // Private to the user when it is made here; a folder that exists is left as it is.
    mkdir(cache.c_str(), 0700);
    // The result of mkdir is ignored, so the path is returned even when it could not be made.
    // mkdir also makes just the last level, not missing parents.
    return ToMv(cache);
}

bool IsOwnedByUser(const MvFileSpec& file)
{
    const MvString path = file.GetSystemPath();
    struct stat info { };
    // stat follows links, so the owner compared is that of the link's target. A path that cannot
    // be queried counts as not owned.
    return !path.IsEmpty() && stat(path.c_str(), &info) == 0 && info.st_uid == getuid();
}

// The user's own profile folder, where InstallSystemProfile writes. It is separate from
// GetProfileFolder, and it is empty when no data folder is known.
MvString GetColorDirectory()
{
    const std::string data = XdgBase("XDG_DATA_HOME", "/.local/share");
    return data.empty() ? MvString() : ToMv(data + "/icc");
}

namespace {
// Guards gProfileFolder, since a string cannot be copied while another thread assigns it.
std::mutex gProfileFolderLock;
MvString gProfileFolder;
}  // namespace

// A folder set by SetProfileFolder wins, then MV_ICC_COLOR_DIR, then the system folder.
MvString GetProfileFolder()
{
    {
        std::lock_guard<std::mutex> lock(gProfileFolderLock);
        if (!gProfileFolder.IsEmpty())
            return gProfileFolder;
    }
    if (const char* configured = std::getenv("MV_ICC_COLOR_DIR")) {
        // A variable that is set but empty is an error, unlike one that is unset, which selects
        // the default.
        if (!*configured)
            ThrowSystemError(ENOENT, "GetColorDirectory");
        return MvString(configured);
    }
    return "/usr/share/color/icc";
}

void SetProfileFolder(const MvString& folder)
{
    std::lock_guard<std::mutex> lock(gProfileFolderLock);
    // Setting an empty folder removes the override, because GetProfileFolder tests for emptiness.
    gProfileFolder = folder;
}

MvFileSpec GetProgramFileSpec()
{
    std::string buffer(256, '\0');
    MvFileSpec program;
    for (;;) {
        // readlink adds no terminator and cuts a long path without an error. A result that fills
        // the whole buffer may therefore be cut, and only a shorter one is accepted.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        // Without a readable link the caller gets an empty file spec and no exception.
        if (n < 0)
            return program;
        if (size_t(n) < buffer.size()) {
            program.SetPath(MvString(buffer.data(), int(n)));
            return program;
        }
        buffer.resize(buffer.size() * 2);  // possibly cut: try again with more room
    }
}

MvFileSpec GetCurrentDir()
{
    std::string buffer(256, '\0');
    for (;;) {
        // getcwd does report a short buffer, with ERANGE; other errors, such as a removed current
        // folder, are thrown.
        if (getcwd(buffer.data(), buffer.size())) {
            MvFileSpec folder;
            folder.SetPath(MvString(buffer.c_str()));
            return folder;
        }
        if (errno != ERANGE)
            ThrowSystemError(unsigned(errno), "GetCurrentDirectory");
        buffer.resize(buffer.size() * 2);
    }
}

// Counts the processors the calling thread may run on, which can be fewer than the machine has. A
// forced count answers both for logical processors and for cores.
int GetCPUCount(bool logical)
{
    if (const int forced = gCPUCountOverride.load(std::memory_order_relaxed); forced > 0)
        return forced;
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = CPU_COUNT(&set);
    if (cpus <= 0) {
        // Used when the mask could not be read, for example when the kernel's mask is larger than
        // cpu_set_t. Cores and logical processors are not told apart here.
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? int(online) : 0;
    }
    if (logical)
        return cpus;
    // Cores: distinct (package, core) pairs of the CPUs in the mask.
    const std::vector<std::pair<int, int>>& topology = CoreTopology();
    // The package is part of the key because core numbers can repeat between packages. Eight
    // processors with two threads to a core give four distinct pairs, hence 4.
    std::set<std::pair<int, int>> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        if (size_t(cpu) >= topology.size() || topology[size_t(cpu)].second < 0)
            return cpus;  // no topology: count every logical processor as a core
        cores.insert(topology[size_t(cpu)]);
    }
    return cores.empty() ? cpus : int(cores.size());
}

void SetCPUCountOverride(int count)
{
    // Zero or a negative count removes the override. Relaxed order is enough, as no other data
    // depends on this value.
    gCPUCountOverride.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

double GetTimeScale()
{
    // Read once for the life of the process, so SleepMs and GetClock cannot end up with different
    // scales if the variable changes.
    static const double scale = ReadTimeScale();
    return scale;
}

MvString GetEnvironmentText(const char* name)
{
    // An unset variable, an empty one and a null name all give an empty string.
    const char* value = name ? std::getenv(name) : nullptr;
    return MvString(value ? value : "");
}

int SleepMs(int ms)
{
    // Such calls return at once and are not counted in the sleep record.
    if (ms <= 0)
        return 0;
    // At scale 0.1, 100 ms become 10000000 ns. The 64-bit type is needed because anything beyond
    // about 2147 ms would overflow 32 bits.
    const int64_t ns = int64_t(double(ms) * GetTimeScale() * 1e6);
    gSleepCalls.fetch_add(1, std::memory_order_relaxed);
    gSleepNominalMs.fetch_add(ms, std::memory_order_relaxed);
    gSleepScaledNs.fetch_add(ns, std::memory_order_relaxed);
    timespec left{time_t(ns / 1000000000), long(ns % 1000000000)};
    // nanosleep writes the time still due back into left, so a signal only splits the sleep and
    // does not shorten it.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) { }
    // Returns the time asked for, not the scaled time really slept.
    return ms;
}

MvSleepRecord GetSleepRecord()
{
    // The three values are loaded one by one, so they belong together only when no other thread is
    // in SleepMs.
    return MvSleepRecord{.calls = gSleepCalls.load(std::memory_order_relaxed),
        .nominalMs = gSleepNominalMs.load(std::memory_order_relaxed),
        .scaledNs = gSleepScaledNs.load(std::memory_order_relaxed)};
}

void ResetSleepRecord()
{
    gSleepCalls.store(0, std::memory_order_relaxed);
    gSleepNominalMs.store(0, std::memory_order_relaxed);
    gSleepScaledNs.store(0, std::memory_order_relaxed);
}

uint32_t GetClock()
{
    const uint64_t elapsed = MonotonicMs() - ClockBase();
    const double scale = GetTimeScale();
    // Dividing by the scale speeds the clock up as much as sleeps are shortened: at 0.1, a 100 ms
    // sleep lasts 10 ms and the clock moves by 100. The cast wraps the result after about 49.7
    // days.
    return uint32_t(scale == 1.0 ? elapsed : uint64_t(double(elapsed) / scale));
}

// A now of 0 stands for the current clock. Unsigned subtraction stays right across one wrap: start
// 4294967290 and now 10 give 16.
uint32_t GetElapsedClock(uint32_t start, uint32_t now)
{
    if (now == 0)
        now = GetClock();
    return now - start;
}

void GetRandomBytes(void* buffer, size_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t have = 0;
    while (have < count) {
        // getrandom may deliver fewer bytes than asked for, or be interrupted by a signal, so the
        // loop fills the rest.
        const ssize_t n = getrandom(bytes + have, count - have, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Throwing keeps a caller from going on with a buffer that is only partly random.
            ThrowSystemError(unsigned(errno), "GetRandomBytes");
        }
        have += size_t(n);
    }
}

MvString GetUUIDString()
{
    // The system's random bytes, fetched a block at a time: lists that give every entry
    // an id would otherwise make one system call per entry.
    thread_local unsigned char pool[512];
    // Starts at the end so that the first call in each thread fills the pool. One fill of 512
    // bytes serves 32 ids of 16 bytes.
    thread_local size_t used = sizeof pool;
    if (used + 16 > sizeof pool) {
        GetRandomBytes(pool, sizeof pool);
        used = 0;
    }
    unsigned char bytes[16];
    std::memcpy(bytes, pool + used, sizeof bytes);
    // Bytes handed out are wiped, so the pool does not keep the values of earlier ids.
    std::memset(pool + used, 0, sizeof bytes);
    used += sizeof bytes;
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
        bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return MvString(text);
}

// Copies into a temporary file and renames it at the end, so a reader of the target finds either
// the old profile or the complete new one. An existing profile of the same name is replaced.
void InstallSystemProfile(const MvFileSpec& profile)
{
    const MvString path = profile.GetSystemPath();
    const std::string source(path.c_str(), size_t(path.GetLength()));
    const size_t slash = source.rfind('/');
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    // A path ending in a slash leaves no name, and "." or ".." would name a folder as the target.
    if (name.empty() || name == "." || name == "..")
        MV_RAISE(ArgErr, "InstallSystemProfile: no file name");
    const MvString folder = GetColorDirectory();
    if (folder.IsEmpty())
        MV_RAISE(NotFound, "InstallSystemProfile: no profile folder");
    // Raises by itself on failure, so its result needs no test.
    CreateDirsAt(folder, true);

    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        ThrowSystemError(unsigned(errno), "InstallSystemProfile: open source");
    struct stat info { };
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno ? errno : EINVAL;
        close(in);
        ThrowSystemError(unsigned(error), "InstallSystemProfile: source is not a file");
    }
    const std::string target = std::string(folder.c_str()) + "/" + name;
    // The temporary file sits in the target folder because rename cannot move a file between file
    // systems. mkostemp replaces the six X's in place, which leaves the real name in temp.
    std::string temp = target + ".XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        close(in);
        ThrowSystemError(unsigned(error), "InstallSystemProfile: create");
    }
    int error = 0;
    int64_t copied = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        // A write may take less than it was given; done marks how far this block has got.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += w;
        }
        // The break above leaves only the inner loop, so the error has to end the outer one here.
        if (error)
            break;
        copied += n;
    }
    close(in);
    if (!error && copied != int64_t(info.st_size))
        error = EIO;  // the source changed size while it was copied
    // mkostemp makes the file readable by its owner alone; an installed profile should be readable
    // by everyone.
    if (!error && fchmod(out, 0644) != 0)
        error = errno;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!error && fsync(out) != 0)
        error = errno;
    // Closing can report a late write error, so it counts as a failure too, but it does not
    // replace an earlier error.
    if (close(out) != 0 && !error)
        error = errno;
    if (!error && rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        // The error is already held in a variable, so what unlink does to errno does not matter.
        unlink(temp.c_str());
        ThrowSystemError(unsigned(error), "InstallSystemProfile: copy");
    }
}

void WriteSystemDebugOutput(const char* text, int64_t length)
{
    if (!text || length <= 0)
        return;
    // Tested before the lock is touched, because after the output's destructor the mutex no longer
    // exists.
    if (gDebugOutputClosed.load(std::memory_order_acquire))
        return;
    DebugOutput& output = gDebugOutput;
    const std::lock_guard<std::mutex> guard(output.lock);
    // Tested again, since the destructor may have held the lock while this thread waited for it.
    if (gDebugOutputClosed.load(std::memory_order_relaxed))
        return;
    // Read each time, so a change of the variable takes effect with the next line.
    const char* value = std::getenv("MV_DEBUG_LOG");
    const std::string wanted = value ? value : "";
    // The file stays open while the variable keeps its value. The target is stored even if open
    // fails, so a bad path is tried once and not with every line.
    if (wanted != output.target) {
        if (output.ownsFd)
            close(output.fd);
        output.fd = -1;
        output.ownsFd = false;
        output.target = wanted;
        if (wanted == "stderr") {
            output.fd = STDERR_FILENO;
        } else if (!wanted.empty()) {
            // O_APPEND puts every write at the current end, so several processes can log to one
            // file without overwriting each other.
            output.fd = open(wanted.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
            output.ownsFd = output.fd >= 0;
        }
    }
    if (output.fd >= 0)
        WriteAll(output.fd, text, length);
}

// Must not be inlined: the return address taken below has to be that of the direct caller, where
// the listing starts.
__attribute__((noinline)) MvArray<MvString> GetStackTraceLines(int skip)
{
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    MvArray<MvString> lines;
    lines.Append(MvString::Format("Stack trace of thread %ld:", long(gettid())));
    // Start at our caller's frame; a sanitizer's interceptor may sit in front of it.
    void* const caller = __builtin_return_address(0);
    // Frame 0 is normally this function, so 1 is the fallback when the caller's address is not
    // found.
    int first = 1;
    for (int i = 0; i < count; ++i)
        if (frames[i] == caller) {
            first = i;
            break;
        }
    int number = 0;
    // skip leaves out further frames after the caller's, and a negative value counts as 0. The
    // printed numbers start at 0 for the first frame shown.
    for (int i = first + (skip > 0 ? skip : 0); i < count; ++i, ++number) {
        Dl_info info{};
        const uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
        // An address outside every loaded module can only be printed as it is.
        if (!dladdr(frames[i], &info)) {
            lines.Append(MvString::Format("  #%-2d ? [0x%zx]", number, size_t(address)));
            continue;
        }
        const char* module = info.dli_fname ? info.dli_fname : "?";
        // The offset from the module's load address stays the same between runs even when the
        // module is loaded elsewhere, so it can be looked up later.
        const size_t moduleOffset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
        if (info.dli_sname && info.dli_saddr) {
            int status = -1;
            // Fails for names that are not mangled, such as C functions, and the raw name is
            // printed then. The returned buffer comes from malloc, hence the free below, which
            // accepts null as well.
            char* readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            const size_t symbolOffset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
            lines.Append(MvString::Format("  #%-2d %s (%s+0x%zx) [+0x%zx]", number, module,
                status == 0 && readable ? readable : info.dli_sname, symbolOffset, moduleOffset));
            std::free(readable);
        } else {
            lines.Append(MvString::Format("  #%-2d %s [+0x%zx]", number, module, moduleOffset));
        }
    }
    return lines;
}

namespace MvSystem {

void Beep(int kind)
{
    const int index = BeepIndex(kind);
    // Counted whether or not a front end is there, so GetBeepCount works without one.
    gBeepCounts[index].fetch_add(1, std::memory_order_relaxed);
    if (MvFrontEndServices* services = GetFrontEndServices())
        services->Beep(kind);
    else
        LogPrintf(kMvLogGeneral, "Beep: %s", kBeepNames[index]);
}

int GetBeepCount(MvBeepKind kind)
{
    return gBeepCounts[BeepIndex(int(kind))].load(std::memory_order_relaxed);
}

void ResetBeepCounts()
{
    for (std::atomic<int>& count : gBeepCounts)
        count.store(0, std::memory_order_relaxed);
}

}  // namespace MvSystem

namespace {

// Turns variable arguments into the va_list that MvScanC takes. Callers compare the result with
// the number of conversions in their format.
int ScanC(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = MvScanC(text, format, args);
    va_end(args);
    return n;
}

// Only the pointer is kept, so the object must live until it has been replaced and no call is
// still using it.
std::atomic<MvFrontEndServices*> gFrontEndServices{nullptr};
// Null selects LaunchWithXdgOpen.
std::atomic<MvShellLauncher> gShellLauncher{nullptr};

// One failing launcher result, with the text and error code that ShellOpenFile throws for it.
struct ShellError {
    int result;
    const char* message;
    int code;
};

// The results of the shell's "open" verb that are failures.
constexpr ShellError kShellErrors[] = {
    {0, "The operating system is out of memory or resources.", MvErr::SystemError},
    {2, "The specified file was not found.", MvErr::FileNotOpen},
    {3, "The specified path was not found.", MvErr::FileNotOpen},
    {5, "The operating system denied access to the specified file.", MvErr::FileAccessErr},
    {8, "There was not enough memory to complete the operation.", MvErr::SystemError},
    {11, "The .exe file is invalid (non-Win32 .exe or error in .exe image).", MvErr::SystemError},
    {26, "A sharing violation occurred.", MvErr::SystemError},
    {27, "The file name association is incomplete or invalid.", MvErr::SystemError},
    {28, "The DDE transaction could not be completed because the request timed out.", MvErr::SystemError},
    {29, "The DDE transaction failed.", MvErr::SystemError},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed.",
        MvErr::SystemError},
    {31, "There is no application associated with the given file name extension.", MvErr::SystemError},
    {32, "The specified DLL was not found.", MvErr::SystemError},
};

// Shell results of the "open" verb.
constexpr int kShellFileNotFound = 2;
// The failure constants must match rows in kShellErrors, or ShellOpenFile would take the failure
// for a success.
constexpr int kShellPathNotFound = 3;
constexpr int kShellAccessDenied = 5;
constexpr int kShellNoAssociation = 31;
// Lies above every row of the table, so the lookup finds nothing and no exception is thrown.
constexpr int kShellSuccess = 33;

int Launch(const MvString& target)
{
    const MvShellLauncher launcher = gShellLauncher.load();
    return launcher ? launcher(target) : LaunchWithXdgOpen(target);
}

} // namespace

MvVersion::MvVersion(const MvString& text)
{
    MvString copy = text.Replace(", build", "", true).Replace("(", "").Replace(")", "").ReplaceChar('-', '.');
    const char* t = copy.c_str();
    // One set of values for every form: what a failed form read stays for the later ones.
    int n[4] = {0, 0, 0, 0};
    char c = 0;
    char word[100] = {};
    // Tried in order until one form is read in full, so the order matters: "1.2.3" before "1.2.3
    // 45" would match first and lose the 45. For "2.1b" only the last form fits, giving 2, 1 and
    // the letter b.
    bool ok = ScanC(t, "%d.%d.%d.%d", &n[0], &n[1], &n[2], &n[3]) == 4
        || ScanC(t, "%d.%d.%d%c %d %99s", &n[0], &n[1], &n[2], &c, &n[3], word) == 6
        || ScanC(t, "%d.%d.%d %d", &n[0], &n[1], &n[2], &n[3]) == 4
        || ScanC(t, "%d.%d.%d", &n[0], &n[1], &n[2]) == 3
        || ScanC(t, "%99s%d.%d.%d %d", word, &n[0], &n[1], &n[2], &n[3]) == 5
        || ScanC(t, "%99s%d.%d.%d%c %d", word, &n[0], &n[1], &n[2], &c, &n[3]) == 6
        || ScanC(t, "%d%c.%d.%d.%d", &n[0], &c, &n[1], &n[2], &n[3]) == 5
        || ScanC(t, "%d.%d%c.%d.%d", &n[0], &n[1], &c, &n[2], &n[3]) == 5
        || ScanC(t, "%d.%d.%d%c.%d", &n[0], &n[1], &n[2], &c, &n[3]) == 5
        || ScanC(t, "%d.%d%c", &n[0], &n[1], &c) == 3;
    if (!ok) {
        // The result is not tested, because one number is enough: "7.5" gives 7 and 5, and "7"
        // gives 7 with zeros after it.
        ScanC(t, "%d.%d", &n[0], &n[1]);
        ok = ScanC(t, "%d", &n[0]) == 1;
    }
    // Text without a leading number leaves the four numbers untouched, and parsed tells the caller
    // so.
    if (ok) {
        major = static_cast<uint32_t>(n[0]);
        minor = static_cast<uint32_t>(n[1]);
        release = static_cast<uint32_t>(n[2]);
        build = static_cast<uint32_t>(n[3]);
    }
    parsed = ok;
    letter = MvString(&c, 1);
}

// Compares number by number from the most significant one, so 1.9.0 comes before 1.10.0. The
// letter takes no part, so versions that differ only in it are equivalent in sorting.
bool MvVersion::operator<(const MvVersion& other) const
{
    if (major != other.major)
        return major < other.major;
    if (minor != other.minor)
        return minor < other.minor;
    if (release != other.release)
        return release < other.release;
    return build < other.build;
}

MvString GetClipboardFormatName(int kind)
{
    if (kind == kMvClipboardText)
        return "text";
    if (kind == kMvClipboardFiles)
        return "files";
    // Other kinds get a name made from their number, such as "MvCLIPBOARD_7" for 7.
    return MvString::Format("MvCLIPBOARD_%d", kind);
}

void SetFrontEndServices(MvFrontEndServices* services)
{
    // Passing null detaches the front end, after which the callers use their fallbacks.
    gFrontEndServices.store(services);
}

MvFrontEndServices* GetFrontEndServices()
{
    return gFrontEndServices.load();
}

void SetShellLauncher(MvShellLauncher launcher)
{
    gShellLauncher.store(launcher);
}

// Opens a file or address with the desktop's handler and returns a code from the table above or
// kShellSuccess. It waits for xdg-open to end, so the calling thread blocks until then.
int LaunchWithXdgOpen(const MvString& target)
{
    // An address needs something before "://" or has to start with "mailto:". Addresses skip the
    // file checks below, which would report them as missing.
    const bool address = target.Find("://") > 0 || target.Find("mailto:") == 0;
    if (!address) {
        struct stat info { };
        if (stat(target.c_str(), &info) != 0) {
            if (errno == EACCES)
                return kShellAccessDenied;
            // Separates a missing file from a missing folder: for "/none/a.txt" without "/none"
            // the path is reported as not found. A bare name has no folder to test and counts as a
            // missing file.
            const MvString folder = MvFileSpec(target).GetFolder();
            struct stat folderInfo { };
            return folder.IsEmpty() || stat(folder.c_str(), &folderInfo) == 0 ? kShellFileNotFound
                                                                              : kShellPathNotFound;
        }
        if (access(target.c_str(), R_OK) != 0)
            return kShellAccessDenied;
    }
    // An argument vector, never a shell: the path cannot become a command.
    std::string program = "xdg-open";
    // argv takes pointers to writable characters, so both texts are copied into strings that live
    // until the spawn is done.
    std::string argument = target.c_str();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns the error directly. A failure, as when xdg-open is not installed, is
    // reported as having no application for the file.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return kShellNoAssociation;
    int status = 0;
    // Waiting gives the exit code and also keeps the ended child from remaining as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // xdg-open: 0 done, 1 bad arguments, 2 file missing, 3 no tool found, 4 action failed.
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0:
            return kShellSuccess;
        case 2:
            return kShellFileNotFound;
        default:
            return kShellNoAssociation;
        }
    }
    // Reached when xdg-open was ended by a signal and so has no exit code.
    return kShellNoAssociation;
}

namespace MvSystem {

bool IsClipboardFormatAvailable(int kind)
{
    MvFrontEndServices* services = GetFrontEndServices();
    return services && services->HasClipboardData(kind, GetClipboardFormatName(kind)) > 0;
}

MvString GetClipboardText(int kind)
{
    MvFrontEndServices* services = GetFrontEndServices();
    MvString text;
    // No front end counts as a negative result, the same as no data of this kind, and both give an
    // empty text. Zero is a failed read and throws.
    const int got = services ? services->GetClipboardData(kind, GetClipboardFormatName(kind), text) : -1;
    if (got < 0)
        return MvString();
    if (got == 0)
        ThrowSystemError(0, "GetClipboardData");
    return text;
}

bool IsKeyDown(int key, int secondKey)
{
    MvFrontEndServices* services = GetFrontEndServices();
    if (!services || !services->IsKeyDown(key))
        return false;
    // A second key of 0 means there is none; otherwise both keys must be down.
    return secondKey == 0 || services->IsKeyDown(secondKey);
}

// Throws for results listed in kShellErrors; any other value, including one from a custom
// launcher, counts as success.
void ShellOpenFile(const MvFileSpec& file)
{
    const int result = Launch(file.GetSystemPath());
    for (const ShellError& e : kShellErrors)
        if (e.result == result)
            throw MvError(e.code, e.message, MV_SOURCE_FILE, __LINE__);
}

void ShellOpen(const MvString& target)
{
    // The result is dropped, so a failed launch goes unreported here; ShellOpenFile is the variant
    // that throws.
    Launch(target);
}

void SetCurrentDirectory(const MvFileSpec& folder)
{
    // The current folder belongs to the whole process, so relative paths in every thread change
    // their meaning.
    if (chdir(folder.GetSystemPath().c_str()) != 0) {
        // Kept before the message is built, since its string work may change errno.
        const int error = errno;
        ThrowSystemError(static_cast<unsigned>(error),
            MvString("couldn't change directory to " + folder.GetPath()).c_str());
    }
}

} // namespace MvSystem
