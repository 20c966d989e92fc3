// The program with a data view against the stand-in's default mode: the view's part of
// the start-up exchange and the patch grid on the screen.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvwxTestSupport.h"

namespace {

// The three colour bytes of patch index of a 3011 text (six little-endian floats each).
std::vector<double> PatchRgb(const std::string& hex, int index)
{
    std::vector<double> rgb;
    for (int k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(index) * 48 + static_cast<size_t>(k) * 8;
        if (at + 8 > hex.size())
            return {};
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<uint32_t>(std::stoul(hex.substr(at + 2 * b, 2), nullptr, 16)) << (8 * b);
        float value = 0;
        std::memcpy(&value, &bits, 4);
        rgb.push_back(value);
    }
    return rgb;
}

// The text field of a log line ("A 1 3011 t p p2 "text"").
std::string TextOf(const std::string& line)
{
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    return open == std::string::npos || close <= open ? std::string() : line.substr(open + 1, close - open - 1);
}

// A block of at least side x side pixels within 1 of the colour.
bool HasBlock(const wxImage& image, const std::vector<double>& rgb, int side)
{
    auto near = [&](int x, int y) {
        const wxColour c = MvwxPixel(image, x, y);
        return std::abs(c.Red() - rgb[0]) <= 1.0 && std::abs(c.Green() - rgb[1]) <= 1.0
            && std::abs(c.Blue() - rgb[2]) <= 1.0;
    };
    for (int y = 0; y + side <= image.GetHeight(); y += 2)
        for (int x = 0; x + side <= image.GetWidth(); x += 2) {
            bool all = true;
            for (int dy = 0; dy < side && all; ++dy)
                for (int dx = 0; dx < side && all; ++dx)
                    all = near(x + dx, y + dy);
            if (all)
                return true;
        }
    return false;
}

TEST(MvDorvikViewProgram, ShowsThePatchGridOfTheOpenedChart)
{
    // Settings of our own: the view is to be shown at a size with room for its patches,
    // no update check.
    char pattern[] = "/tmp/mv-view-config-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string config = made;
    std::filesystem::create_directories(config + "/Quorvex");
    std::ofstream(config + "/Quorvex/Quillon8.txt")
        << "Prefs =\n{\n\tGUI =\n\t{\n\t\tShowView = true\n\t\tViewSize = 1100 700\n\t}\n\tUpdateCheck =\n\t{\n"
           "\t\tUpdateIntervalEnabled = 0\n\t}\n}\n";
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    const std::string chart = "/usr/share/color/icc/FOGRA39L.ti3";
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {chart});
    const bool started = program.Start();
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(started);
    ASSERT_TRUE(program.WaitForLine("A * 5591 * -1 0 \"\"", 60000));
    ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const wxImage screen = MvwxCaptureScreen();
    MvwxSaveArtefact(screen, "MvDorvik-data-view");

    const std::vector<std::string> log = program.LogLines();
    EXPECT_EQ(MvCompareExchange(log,
                  {
                      "A * 3010 $main 0 0 \"\"",
                      "U * 5608 $main $view 0 \"\"",
                      "U * 5485 $view 0 0 \"FOGRA39L.ti3\"",
                      "U * 3010 $view $panels 0 \"\"",
                      "U * 5488 $view 0 0 \"FOGRA39L.ti3\"",
                      "A * 5591 $view -1 0 \"\"",
                      "U * 3011 $panels * 0 *",
                  }),
        "");
    std::string patches;
    for (const std::string& line : log)
        if (line.find(" 3011 ") != std::string::npos && line[0] == 'U')
            patches = TextOf(line);
    ASSERT_EQ(patches.size(), 1617u * 48);
    // Sample 9 of the chart is 100 % magenta.
    const std::vector<double> magenta = PatchRgb(patches, 8);
    ASSERT_EQ(magenta.size(), 3u);
    EXPECT_GT(magenta[0], magenta[1] + 80) << "a magenta patch";
    EXPECT_TRUE(HasBlock(screen, magenta, 5)) << magenta[0] << " " << magenta[1] << " " << magenta[2];
    program.Stop();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
}

} // namespace
