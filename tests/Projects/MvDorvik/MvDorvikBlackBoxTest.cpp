// The program MvDorvik started with two files against the stand-in's default mode.
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvDorvikTestSupport.h"
#include "MvTestSupport.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MvDorvikProgram, StartsOpensTheFilesAndQuits)
{
    const std::string a = "/usr/share/color/icc/FOGRA39L.ti3";
    const std::string b = "/usr/share/color/icc/FOGRA40L.ti3";
    // Idle ticks for the screenshot, then the library closes the main window.
    std::string script;
    for (int i = 0; i < 16; ++i)
        script += "30000\n";
    script += "1101 @main\n";
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {a, b}, script);
    // Settings of its own: the stand-in seeds them fresh, with the update check off.
    {
        MvEnvScope env{"XDG_CONFIG_HOME"};
        setenv("XDG_CONFIG_HOME", (program.Folder() + "/config").c_str(), 1);
        ASSERT_TRUE(program.Start());
    }
    // The event loop runs once the first idle tick goes out.
    ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const wxImage screen = MvwxCaptureScreen();
    EXPECT_FALSE(MvwxIsOneColour(screen));
    EXPECT_FALSE(MvwxSaveArtefact(screen, "MvDorvik-start").empty());

    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<std::string> expected = {
        "A 1 1011 0 0 0 \"\"",
        "U 1 1011 0 $splash 0 \"\"",
        "A 1 5482 0 0 0 \"\"",
        "U 1 5482 0 $main 0 \"\"",
        "A 1 6 0 0 0 \"" + a + "\"",
        "A 1 6 0 0 0 \"" + b + "\"",
        "A 1 5504 0 0 0 \"\"",
        "A 1 0 0 0 0 \"\"",
        "U 1 1101 $main 0 0 \"\"",
    };
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
    const std::string log = ReadAll(program.Folder() + "/log.txt");
    EXPECT_EQ(log.rfind("# AppInit \"Quillon8\"\n", 0), 0u) << log.substr(0, 80);
    const size_t deinit = log.find("# AppDeInit");
    EXPECT_NE(deinit, std::string::npos);
    EXPECT_GT(deinit, log.find("U 1 1101"));
}

} // namespace
