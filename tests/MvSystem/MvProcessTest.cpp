// Starting programs: the folder, the process group, the descriptors the child sees, the
// fallback, and the errors of a start that fails.
#include "MvSystem/MvProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The text of a file a child writes; empty when it has not appeared within the bound.
// The children end in milliseconds; the bound only keeps a broken start from hanging.
std::string WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) {
            // The child may still be writing: wait for the final line end.
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            if (!text.str().empty() && text.str().back() == '\n')
                return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

MvString Folder(const MvTempDir& dir) { return MvString(dir.Path().string().c_str()); }

TEST(MvProcess, ChildRunsInTheFolderInItsOwnGroupWithoutOurDescriptors)
{
    MvTempDir dir;
    // A descriptor of ours that is not close-on-exec.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 0);
    const int leaked = fcntl(open, F_DUPFD, 123);
    ASSERT_GE(leaked, 123);
    // The shell's pid, its process group and its descriptors, into a file of the folder.
    const char* script = "{ echo $$; cut -d' ' -f5 /proc/$$/stat; ls /proc/$$/fd; } > report.tmp; mv report.tmp report";
    EXPECT_EQ(RunProcess({"sh", "-c", script}, Folder(dir)), 0);
    const std::string report = WaitForFile(dir.Path() / "report");
    close(leaked);
    close(open);
    ASSERT_FALSE(report.empty());
    std::istringstream lines(report);
    std::string pid, group;
    std::getline(lines, pid);
    std::getline(lines, group);
    EXPECT_EQ(pid, group);
    EXPECT_NE(group, std::to_string(getpgrp()));
    std::string fd;
    while (std::getline(lines, fd)) {
        EXPECT_NE(fd, std::to_string(leaked));
        EXPECT_NE(fd, std::to_string(open));
    }
}

TEST(MvProcess, FallbackRunsWhenTheFirstProgramFails)
{
    struct Case {
        MvArray<MvString> first;
        bool fallbackRuns;
    };
    const Case cases[] = {
        {{"false"}, true},
        {{"mv-no-such-program"}, true},
        {{"true"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first[0].c_str());
        MvTempDir dir;
        EXPECT_EQ(RunProcess(c.first, Folder(dir), {"sh", "-c", "echo ran > fallback"}), 0);
        // A marker after the first program's end tells when the fallback had its chance.
        EXPECT_EQ(RunProcess({"sh", "-c", "sleep 0.2; echo > done"}, Folder(dir)), 0);
        ASSERT_FALSE(WaitForFile(dir.Path() / "done").empty());
        if (c.fallbackRuns) {
            EXPECT_EQ(WaitForFile(dir.Path() / "fallback"), "ran\n");
        } else {
            EXPECT_FALSE(fs::exists(dir.Path() / "fallback"));
        }
    }
}

TEST(MvProcess, FallbackGetsTheEnvironmentOfTheCall)
{
    // The fallback starts on the reaping thread once the first program has ended; a
    // variable changed in between must not reach it.
    MvTempDir dir;
    ASSERT_EQ(setenv("MV_PROCESS_TEST", "at the call", 1), 0);
    EXPECT_EQ(RunProcess({"sh", "-c", "sleep 0.1; exit 1"}, Folder(dir),
                  {"sh", "-c", "echo \"$MV_PROCESS_TEST\" > env.tmp; mv env.tmp env"}),
        0);
    setenv("MV_PROCESS_TEST", "changed later", 1);
    const std::string seen = WaitForFile(dir.Path() / "env");
    unsetenv("MV_PROCESS_TEST");
    EXPECT_EQ(seen, "at the call\n");
}

TEST(MvProcess, StartsThatFailAreErrors)
{
    MvTempDir dir;
    struct Case {
        MvArray<MvString> arguments, fallback;
        int code;
        const char* message;  // null: not checked
    };
    const Case cases[] = {
        {{}, {}, MvErr::ArgErr, nullptr},
        {{"mv-no-such-program", "x"}, {}, MvErr::SystemError, "System error: 2 posix_spawnp \"mv-no-such-program\""},
        {{"mv-no-such-program"}, {"mv-no-such-fallback"}, MvErr::SystemError,
            "System error: 2 posix_spawnp \"mv-no-such-fallback\""},
        {{"/"}, {}, MvErr::SystemError, "System error: 13 posix_spawnp \"/\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "no program");
        try {
            RunProcess(c.arguments, Folder(dir), c.fallback);
            ADD_FAILURE() << "no error";
        } catch (const MvError& error) {
            EXPECT_EQ(error.GetCode(), c.code);
            if (c.message) {
                EXPECT_STREQ(error.GetMessage(), c.message);
            }
        }
    }
    // A folder that does not exist fails the start.
    EXPECT_MV_ERROR(RunProcess({"true"}, "/mv-no-such-folder"), MvErr::SystemError);
}

}  // namespace
