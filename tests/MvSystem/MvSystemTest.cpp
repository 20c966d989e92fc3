/*
 * Exercises the system functions on the running machine: folders and files, profile installation,
 * clock and sleep, beeps, UUIDs, debug output, stack traces and dates. Tests that touch the
 * environment or need files use the MvSystemEnv fixture, which gives them a temporary HOME and
 * restores the variables. Beep counts, the sleep record and the processor override are state of
 * the whole process, so a test resets them before it counts or after it changed them.
 */
#include "MvSystem/MvSystem.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MvSystem/MvSleepRecord.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Hands the path on unchanged, with a trailing '/' or empty; several tests depend on exactly these
// forms.
MvFileSpec FileSpecOf(const std::string& path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(MvString(path.c_str()));
    return fileSpec;
}

// A temporary HOME without any XDG variable; everything is put back afterwards.
class MvSystemEnv : public ::testing::Test {
protected:
    // Runs once the members are built, so mEnv has already seen the real HOME when it is
    // overwritten here.
    void SetUp() override { setenv("HOME", Home().c_str(), 1); }
    std::string Home() const { return mTemp.Path().string(); }

    MvTempDir mTemp;

private:
    // After mTemp: the variables are back before the folder goes.
    MvEnvScope mEnv{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR",
        "TMPDIR", "MV_DEBUG_LOG"};
};

}  // namespace

// Both questions are put to each path. A missing path, an empty one and a file name with a '/'
// behind it answer no to both, so "not a folder" must not be read as "is a file".
TEST_F(MvSystemEnv, FoldersAndFilesAreToldApart)
{
    const fs::path folder = mTemp.Path() / "folder";
    const fs::path file = mTemp.Path() / "file.txt";
    fs::create_directory(folder);
    MvWriteWholeFile(file, "x");
    struct Case {
        std::string path;
        bool dir;
        bool file;
    } const cases[] = {
        {folder.string(), true, false},
        {folder.string() + "/", true, false},
        {file.string(), false, true},
        {file.string() + "/", false, false},  // a trailing '/' is never a file
        {(mTemp.Path() / "missing").string(), false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DirExists(FileSpecOf(c.path)), c.dir);
        EXPECT_EQ(FileExists(FileSpecOf(c.path)), c.file);
    }
}

TEST_F(MvSystemEnv, DirExistsExplainsWhyNot)
{
    const fs::path file = mTemp.Path() / "file.txt";
    MvWriteWholeFile(file, "x");
    const fs::path missing = mTemp.Path() / "missing";

    // The message tells two failures apart: something exists but is no directory, or its
    // attributes cannot be read, with the system's error number (2 for a missing entry).
    MvString message;
    EXPECT_FALSE(DirExists(FileSpecOf(file.string()), &message));
    EXPECT_EQ(std::string(message.c_str()), "DirExists: No directory: \"" + file.string() + "\"");

    message = "";
    EXPECT_FALSE(DirExists(FileSpecOf(missing.string()), &message));
    EXPECT_EQ(std::string(message.c_str()),
        "DirExists: Can't get file attributes for \"" + missing.string() + "\", System error: 2");

    // Cleared first, because success must leave the message empty and a text left from the call
    // before would hide that.
    message = "";
    EXPECT_TRUE(DirExists(FileSpecOf(mTemp.Path().string()), &message));
    EXPECT_EQ(std::string(message.c_str()), "");
}

TEST_F(MvSystemEnv, CreateDirMakesOneFolder)
{
    MvLogCapture quiet;
    const std::string fresh = (mTemp.Path() / "fresh").string();
    // The second argument chooses how a failure is reported: false returns the code 69, true
    // throws an MvError with it. Success returns 0 either way.
    EXPECT_EQ(CreateDir(FileSpecOf(fresh), false), 0);
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_EQ(CreateDir(FileSpecOf(fresh), true), 0);  // existing folder

    const std::string deep = (mTemp.Path() / "no" / "parent").string();
    EXPECT_EQ(CreateDir(FileSpecOf(deep), false), 69);
    // CreateDir does not make the missing parent, and the failed call leaves nothing behind.
    EXPECT_FALSE(fs::exists(deep));

    const fs::path file = mTemp.Path() / "taken";
    MvWriteWholeFile(file, "x");
    EXPECT_EQ(CreateDir(FileSpecOf(file.string()), false), 69);  // a file in the way is no success
    try {
        CreateDir(FileSpecOf(file.string()), true);
        ADD_FAILURE() << "expected error 69";
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), 69);
        // The error's message is the bare path that could not be created.
        EXPECT_EQ(std::string(e.GetMessage()), file.string());
    }
}

TEST_F(MvSystemEnv, CreateDirsMakesMissingParents)
{
    MvLogCapture quiet;
    const fs::path base = mTemp.Path();
    // Neither a nor a/b exists yet, so three folders are made by one call.
    EXPECT_EQ(CreateDirs(FileSpecOf((base / "a/b/c").string()), true), 0);
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));

    EXPECT_EQ(CreateDirs(FileSpecOf((base / "x/y/").string()), false), 0);  // the folder before the '/'
    EXPECT_TRUE(fs::is_directory(base / "x/y"));

    EXPECT_EQ(CreateDirs(FileSpecOf((base / "a/b/c").string()), false), 0);  // already there

    MvWriteWholeFile(base / "file", "x");
    // A regular file blocks the path at different depths: two levels above the target, directly
    // above it, and as the target itself. All give 69, and so does an empty path.
    EXPECT_EQ(CreateDirs(FileSpecOf((base / "file/sub/deeper").string()), false), 69);
    EXPECT_MV_ERROR(CreateDirs(FileSpecOf((base / "file/sub").string()), true), 69);
    EXPECT_EQ(CreateDirs(FileSpecOf((base / "file").string()), false), 69);
    EXPECT_EQ(CreateDirs(FileSpecOf(""), false), 69);
}

TEST_F(MvSystemEnv, ShellFoldersFollowTheXdgRules)
{
    const std::string home = Home();
    struct Case {
        int csidl;
        std::string folder;
    };
    {
        // With the XDG variables out of the way the answers come from HOME or fixed paths. There
        // is no user-dirs.dirs yet, so Documents is HOME itself, and numbers without a folder give
        // an empty text.
        SCOPED_TRACE("defaults below HOME");
        const Case cases[] = {
            {kMvShellDocuments, home},
            {kMvShellAppData, home + "/.config"},
            {kMvShellLocalAppData, home + "/.local/share"},
            {kMvShellCommonAppData, "/usr/local/share"},
            {kMvShellProgramFiles, ""},
            {kMvShellCommonDocuments, ""},
            {0, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.csidl);
            EXPECT_EQ(std::string(GetShellFolder(c.csidl).c_str()), c.folder);
        }
        EXPECT_EQ(std::string(GetColorDirectory().c_str()), home + "/.local/share/icc");
        EXPECT_EQ(std::string(GetTempFolder().c_str()), "/tmp");
    }

    // The file must lie in the folder that XDG_CONFIG_HOME is about to name. Its documents line
    // follows a comment and another folder's line, so the reader has to pick by name, and $HOME in
    // the value is expanded: "$HOME/Docs" becomes Docs below the temporary HOME.
    fs::create_directories(mTemp.Path() / "cfg");
    MvWriteWholeFile(mTemp.Path() / "cfg/user-dirs.dirs",
        "# written by the user-dirs "
        "tool\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    // The trailing '/' is dropped from the result, so the expected folder is home + "/cfg".
    setenv("XDG_CONFIG_HOME", (home + "/cfg/").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // The first absolute entry wins: the relative one is passed over and "/opt/share/" gives
    // "/opt/share", without reaching "/usr/share".
    setenv("XDG_DATA_DIRS", "relative/skipped:/opt/share/:/usr/share", 1);
    // This folder is not created, and GetTempFolder names it all the same.
    setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    {
        SCOPED_TRACE("from the variables");
        const Case cases[] = {
            {kMvShellDocuments, home + "/Docs"},
            {kMvShellAppData, home + "/cfg"},
            {kMvShellLocalAppData, home + "/data"},
            {kMvShellCommonAppData, "/opt/share"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.csidl);
            EXPECT_EQ(std::string(GetShellFolder(c.csidl).c_str()), c.folder);
        }
        EXPECT_EQ(std::string(GetColorDirectory().c_str()), home + "/data/icc");
        EXPECT_EQ(std::string(GetTempFolder().c_str()), home + "/tmp");
    }

    setenv("XDG_DOCUMENTS_DIR", "/srv/papers", 1);
    // The config folder is now .config again, which has no user-dirs.dirs here, so the documents
    // folder comes from its variable.
    setenv("XDG_CONFIG_HOME", "not/absolute", 1);  // invalid: ignored
    EXPECT_EQ(std::string(GetShellFolder(kMvShellDocuments).c_str()), "/srv/papers");
    EXPECT_EQ(std::string(GetShellFolder(kMvShellAppData).c_str()), home + "/.config");
}

TEST_F(MvSystemEnv, InstallSystemProfileCopiesIntoTheUserProfileFolder)
{
    MvLogCapture quiet;
    // The formula runs through all 256 byte values, zero included, so a copy that stops at a zero
    // byte or alters line ends would not compare equal.
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + 3);
    const fs::path source = mTemp.Path() / "src" / "Proof.icc";
    fs::create_directories(source.parent_path());
    MvWriteWholeFile(source, bytes);

    InstallSystemProfile(FileSpecOf(source.string()));
    // Nothing in this test creates .local/share/icc, so the installation has to make the missing
    // folders.
    const fs::path folder = mTemp.Path() / ".local/share/icc";
    ASSERT_TRUE(fs::is_regular_file(folder / "Proof.icc"));
    EXPECT_EQ(MvReadWholeFile(folder / "Proof.icc"), bytes);

    // Five bytes over 100000: a copy that overwrote without shortening the file would leave the
    // old tail behind.
    MvWriteWholeFile(source, "newer");
    InstallSystemProfile(FileSpecOf(source.string()));  // replaces the installed copy
    EXPECT_EQ(MvReadWholeFile(folder / "Proof.icc"), "newer");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no leftovers

    // The code tells the cause: 68 when the source is missing or is a folder, 3 when the path ends
    // in '/' and so names no file.
    EXPECT_MV_ERROR(InstallSystemProfile(FileSpecOf((mTemp.Path() / "src/Missing.icc").string())), 68);
    EXPECT_MV_ERROR(InstallSystemProfile(FileSpecOf((mTemp.Path() / "src").string())), 68);  // a folder
    EXPECT_MV_ERROR(InstallSystemProfile(FileSpecOf((mTemp.Path() / "src/").string())), 3);
    // Still the one profile, so the failed installations left no partial file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The data folder is now a regular file, so no icc folder can be made below it and the error
    // is that of a folder that cannot be created.
    setenv("XDG_DATA_HOME", (mTemp.Path() / "src/Proof.icc").string().c_str(), 1);  // a file in the way
    EXPECT_MV_ERROR(InstallSystemProfile(FileSpecOf(source.string())), 69);
}

TEST(MvSystem, ProgramFileAndCurrentFolder)
{
    const std::string program = GetProgramFileSpec().GetPath().c_str();
    // Tied to the name of the test program; the stack trace test looks for the same name, so a
    // rename has to change both.
    EXPECT_EQ(fs::path(program).filename(), "MvSystemTests");
    EXPECT_TRUE(FileExists(FileSpecOf(program)));
    EXPECT_EQ(std::string(GetCurrentDir().GetPath().c_str()), fs::current_path().string());
}

TEST(MvSystem, ProcessorCounts)
{
    const int logical = GetCPUCount(true);
    const int cores = GetCPUCount(false);
    EXPECT_GE(cores, 1);
    EXPECT_GE(logical, cores);
    EXPECT_LE(logical, int(std::thread::hardware_concurrency()));

    // The override replaces both counts alike, and 0 removes it. Without that last step it would
    // stay in force for the rest of the process.
    SetCPUCountOverride(4);
    EXPECT_EQ(GetCPUCount(false), 4);
    EXPECT_EQ(GetCPUCount(true), 4);
    SetCPUCountOverride(0);
    EXPECT_EQ(GetCPUCount(false), cores);
    EXPECT_EQ(GetCPUCount(true), logical);
}

TEST(MvSystem, SleepAndTheMonotonicClock)
{
    ResetSleepRecord();
    // Zero and negative times return 0 at once, and the record proves that no sleep was requested.
    EXPECT_EQ(SleepMs(0), 0);
    EXPECT_EQ(SleepMs(-5), 0);
    EXPECT_EQ(GetSleepRecord().calls, 0) << "no sleep asked of the system";

    const uint32_t start = GetClock();
    EXPECT_EQ(SleepMs(60), 60);
    const uint32_t elapsed = GetElapsedClock(start);
    EXPECT_GE(elapsed, 60u);  // wall time: a CPU-time clock would stand still while asleep
    // The wide margin is for a busy machine that wakes the thread late.
    EXPECT_LT(elapsed, 60u + 5000u);
}

// Runs twice: in the suite without MV_TIME_SCALE (scale 1), and once more by CTest with
// MV_TIME_SCALE=0.01, where sleeps shrink and the clock runs faster by the same factor.
TEST(MvSystem, TimeScaleFromTheEnvironment)
{
    const char* text = std::getenv(kMvTimeScaleVariable);
    // Just the text "0.01" is recognised; under another scale the test expects 1 and fails at the
    // next check.
    const double expected = text && std::string(text) == "0.01" ? 0.01 : 1.0;
    ASSERT_EQ(GetTimeScale(), expected);

    ResetSleepRecord();
    const auto start = std::chrono::steady_clock::now();
    const uint32_t clockStart = GetClock();
    // The caller gets back the 500 ms it asked for, not the shortened time.
    EXPECT_EQ(SleepMs(500), 500);
    // Measured with the standard steady clock, which the scale does not touch, so 0.01 requires at
    // least 5 real milliseconds.
    const double realMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(realMs, 500 * expected);  // at least what it asked of the system
    // What it asked: 500 ms nominal, 5 ms under the scale 0.01.
    const MvSleepRecord asked = GetSleepRecord();
    EXPECT_EQ(asked.calls, 1);
    EXPECT_EQ(asked.nominalMs, 500);
    // 500 ms are 500,000,000 ns, or 5,000,000 ns under 0.01. The tolerance of one nanosecond
    // allows for rounding.
    EXPECT_NEAR(double(asked.scaledNs), 500e6 * expected, 1.0) << "the sleep shrinks with the scale";
    // Under the scale 0.01, 5 real milliseconds read as 500 on this clock, so code that sleeps and
    // then checks the time sees what it expects.
    EXPECT_GE(GetElapsedClock(clockStart), 500u);  // the clock agrees with the sleep
}

TEST(MvSystem, BeepsAreLoggedAndCountedPerKind)
{
    MvSystem::ResetBeepCounts();
    MvLogCapture log;
    // Nine beeps: 1 comes twice, and 5, 9 and -1 all fall to Simple, which gives 1 + 2 + 1 + 1 + 1
    // + 3 = 9 and as many log lines.
    for (int kind : {0, 1, 1, 2, 3, 4, 5, 9, -1})
        MvSystem::Beep(kind);
    const struct {
        MvBeepKind kind;
        int count;
    } expected[] = {
        {MvBeepKind::Default, 1}, {MvBeepKind::Error, 2}, {MvBeepKind::Question, 1},
        {MvBeepKind::Warning, 1}, {MvBeepKind::Information, 1}, {MvBeepKind::Simple, 3},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(int(e.kind));
        EXPECT_EQ(MvSystem::GetBeepCount(e.kind), e.count);
    }
    EXPECT_EQ(log.Lines().size(), 9u);
    EXPECT_EQ(log.Lines().front(), "Beep: default\n");
    EXPECT_EQ(log.Lines().back(), "Beep: simple\n");
    MvSystem::ResetBeepCounts();
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Error), 0);
}

TEST(MvSystem, ElapsedClockIsModular)
{
    // The difference is taken in unsigned 32-bit arithmetic, so an interval across the wrap stays
    // right: 0x100 - 0xFFFFFF00 is 0x200. The price is that a clock value before the start reads
    // as a huge interval.
    struct Case {
        uint32_t start;
        uint32_t now;
        uint32_t elapsed;
    } const cases[] = {
        {1000, 1500, 500}, {1000, 1000, 0}, {0xFFFFFF00u, 0x100u, 0x200u},  // the 32-bit counter wrapped
        {0xFFFFFFFFu, 1u, 2u}, {1000, 800, 0xFFFFFF38u},  // 800 is 2^32 - 200 ms after 1000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(GetElapsedClock(c.start, c.now), c.elapsed);
    }
    const uint32_t start = GetClock();
    // Taken literally, 0 would give 2^32 minus start, which is far above the bound unless the
    // counter is about to wrap.
    EXPECT_LT(GetElapsedClock(start, 0), 5000u);  // now 0 reads the clock
}

TEST(MvSystem, UuidTexts)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = GetUUIDString().c_str();
        ASSERT_EQ(uuid.size(), 36u) << uuid;
        for (size_t k = 0; k < uuid.size(); ++k) {
            // Hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12; the rest are
            // lower-case hex digits.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(uuid[k], '-') << uuid;
            else
                ASSERT_TRUE(std::isxdigit(uuid[k]) && !std::isupper(uuid[k])) << uuid;
        }
        // Marks a random UUID, version 4. The digit at 19 holds the variant in its two top bits,
        // binary 10, which leaves 8, 9, a or b.
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(MvSystemEnv, DebugOutputGoesWhereTheVariableSays)
{
    const fs::path file = mTemp.Path() / "log.txt";
    WriteSystemDebugOutput("silent\n", 7);  // unset: nowhere

    setenv("MV_DEBUG_LOG", file.string().c_str(), 1);
    WriteSystemDebugOutput("one\n", 4);
    // The second argument limits what is written, so the text after the first four characters is
    // dropped. The line is added behind "one" and does not replace it.
    WriteSystemDebugOutput("two\nignored", 4);
    EXPECT_EQ(MvReadWholeFile(file), "one\ntwo\n");

    // The word "stderr" selects the stream and is not taken as a file name.
    setenv("MV_DEBUG_LOG", "stderr", 1);
    testing::internal::CaptureStderr();
    WriteSystemDebugOutput("to stderr\n", 10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");

    unsetenv("MV_DEBUG_LOG");
    // The variable is looked up again for this call, so removing it stops the output at once and
    // the file keeps its two lines.
    WriteSystemDebugOutput("three\n", 6);
    EXPECT_EQ(MvReadWholeFile(file), "one\ntwo\n");
}

TEST(MvSystem, StackTraceNamesTheModules)
{
    const MvArray<MvString> lines = GetStackTraceLines(0);
    // The header and at least two frames; the checks below index the first two lines.
    ASSERT_GE(lines.GetSize(), 3);
    // A search from the end limited to position 0 succeeds only when the line starts with the
    // text.
    EXPECT_EQ(std::string(lines[0].c_str()).rfind("Stack trace of thread ", 0), 0u) << lines[0].c_str();
    EXPECT_EQ(std::string(lines[1].c_str()).rfind("  #0  ", 0), 0u) << lines[1].c_str();
    bool ownModule = false;
    bool demangled = false;
    // Looks through all lines, because which frame carries the program's name or a readable C++
    // name is not fixed.
    for (const MvString& line : lines) {
        const std::string text = line.c_str();
        ownModule |= text.find("MvSystemTests") != std::string::npos;
        demangled |= text.find("::") != std::string::npos;  // e.g. testing::Test::Run()
    }
    EXPECT_TRUE(ownModule);
    EXPECT_TRUE(demangled);
}

TEST_F(MvSystemEnv, FileAndLocalDates)
{
    const fs::path file = mTemp.Path() / "dated.txt";
    MvWriteWholeFile(file, "x");
    // 2024-05-03 09:05:01 in local time
    struct tm when { };
    // tm_year counts from 1900 and tm_mon from 0, so 124 is 2024 and 4 is May.
    when.tm_year = 124;
    when.tm_mon = 4;
    when.tm_mday = 3;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 1;
    // Lets mktime find out whether daylight saving applies, so the hour is right in any time zone.
    when.tm_isdst = -1;
    const time_t stamp = mktime(&when);
    // Access and modification time get the same stamp, with no fraction of a second to round.
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(GetFileDate(FileSpecOf(file.string())), MvDate(2024, 5, 3, 9, 5, 1));
    // A missing file and an empty path are both reported as NotFound, not as an empty date.
    EXPECT_MV_ERROR(GetFileDate(FileSpecOf((mTemp.Path() / "missing").string())), MvErr::NotFound);
    EXPECT_MV_ERROR(GetFileDate(FileSpecOf("")), MvErr::NotFound);

    const MvDate now = GetLocalDate();
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now.Year(), 2024);
}
