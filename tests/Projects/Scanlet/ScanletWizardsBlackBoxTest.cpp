// The option wizards in the program Scanlet run as a black box on the stand-in's default
// mode with the simulated instruments and a window manager: the script chooses an
// instrument, connects it and opens a 12-patch chart, the library runs the instrument's
// wizard, and the test clicks its buttons as the operator does, up to Start; the
// wizard's reports, the measurement Start leads to, the window and the toolkit's
// messages are checked. One program start serves every wizard.
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

// The first 12 patches of FOGRA39L (icc-profiles-free), CMYK with their Lab values.
constexpr const char* kSourceChart = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr int kPatches = 12;

std::string CutChart(const std::string& folder)
{
    std::ifstream in(kSourceChart);
    const std::string path = folder + "/chart12.ti3";
    std::ofstream out(path);
    bool data = false;
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("NUMBER_OF_SETS", 0) == 0)
            line = "NUMBER_OF_SETS " + std::to_string(kPatches);
        if (data && line != "END_DATA" && ++rows > kPatches)
            continue;
        data = data || line == "BEGIN_DATA";
        out << line << "\n";
    }
    return path;
}

// The bottom-right button of a wizard (Next, Start, Ok or OK): the button row ends 10
// pixels inside the window's right and bottom edges.
constexpr int kFinishX = -30;
constexpr int kFinishY = -24;

// The Barbieri wizard's Next sits above its separating line and info line.
constexpr int kBarbieriNextX = -40;
constexpr int kBarbieriNextY = -57;

enum class Act { Finish, BarbieriNext };

struct Wizard {
    const char* device;
    const char* title;
    std::vector<Act> steps;  // the operator's clicks, the last one Start (or OK)
    bool measures;           // Start measures the chart
    // Texts the log holds after Start: what went to the wizard and what it reported.
    std::vector<std::string> logged;
    bool faultless = false;  // Start's measurement is listed, no device error instead
};

// The log lines from index from on that contain every text, in order.
bool LoggedInOrder(const std::vector<std::string>& lines, size_t from, const std::vector<std::string>& texts,
    std::string& missing)
{
    size_t next = 0;
    for (size_t i = from; i < lines.size() && next < texts.size(); ++i)
        for (size_t at = 0; next < texts.size() && (at = lines[i].find(texts[next], at)) != std::string::npos;)
            at += texts[next++].size();
    if (next < texts.size())
        missing = texts[next];
    return next == texts.size();
}

// The Error box of a failed device step, closed as the operator closes it; its text.
std::string CloseErrorBox(MvwxScreenUser& screen, MvBlackBoxProgram& program, size_t from)
{
    if (!screen.WaitFor("Error", 300))
        return {};
    const std::vector<std::string> lines = program.LogLines();
    std::string text;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(" 4602 ") != std::string::npos && lines[i].find(" -1002 ") != std::string::npos)
            text = lines[i];
    screen.Close("Error");
    screen.Gone("Error", 5000);
    return text;
}

TEST(ScanletWizards, EachWizardShowsItsInstrumentAndStartDoesWhatItsPageSays)
{
    MvwxWindowManager windowManager;
    if (!windowManager.Running())
        GTEST_SKIP() << windowManager.Missing();
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {}, "");
    const std::string folder = program.Folder();
    const std::string chart = CutChart(folder);
    // The chart's 12 patches lie in 3 rows of 4.
    const std::vector<Wizard> wizards = {
        {"eye-one iSis 2", "Setup Wizard", {Act::Finish}, true,
            {"4612 1000000 0 0 \"MeasurementConditionNames = \\\"M0\\tM1\\tM2\\\"",
                "4613 1000000 109 0 \"0\"",
                "4613 1000000 107 0 \"Page = 0\\r\\nSetRowCount = 3\\r\\nSetColCount = 4\\r\\n",
                "4613 1000000 119 5100 \"1\""}},
        {"Konica Minolta FD-9", "Setup Wizard", {Act::Finish}, true,
            {"4612 1000000 0 0 \"MeasurementConditionNames = \\\"M0\\tM1\\tM2\\\"", "DeviceSetupDB",
                "ChartPages = 1;0", "4613 1000000 119 0 \"\""}},
        // The connected eye-one pro 2: the wizard shows its conditions and its ruler in use,
        // Ok sends the ruler choice. It comes before the eye-one iO, whose table holds the
        // simulated SDK's eye-one pro 2 once it has been connected.
        {"eye-one pro 2", "Setup Wizard", {Act::Finish}, false,
            {"4612 1000000 0 0 \"MeasurementConditionNames = \\\"M0 (Single)\\tM0,M1,M2 (Dual)\\\"",
                "SupportsRuler = 1", "4613 1000000 107 0 \"SetUseRuler=", "4613 1000000 119 5100 \"\""}},
        {"eye-one iO", "Setup Wizard", {Act::Finish, Act::Finish}, true,
            {"4613 1000000 8 0 \"\"", "4613 1000000 10 2 \"\"", "4613 1000000 10 3 ", "4613 1000000 10 4 ",
                "4613 1000000 10 5 ", "4613 1000000 8 1 \"The chart corners are taught.",
                "4613 1000000 9 1 \"\""}},
        {"TECHKON SpectroJet", "Setup Wizard", {Act::Finish}, false,
            {"4611 1000000 2 0 \"TECHKON SpectroJet;", "4613 1000000 119 5100 \"\""}},
        // The three corners, the measure step, then Start.
        {"barbieri Spectro LFP", "Barbieri Setup Wizard",
            {Act::BarbieriNext, Act::BarbieriNext, Act::BarbieriNext, Act::BarbieriNext, Act::BarbieriNext},
            true,
            {"4613 1000000 5 0 \"M0\"", "4613 1000000 13 1 \"\"", "4614 1000000 0 0 \"ABS\\t0\\t0\"",
                "4613 1000000 0 0 \"", "4612 1000000 0 0 \"12 -1 ", "4610 1000000 1 0 \"\""},
            true},
        {"barbieri Spectro LFP qb", "Barbieri Setup Wizard",
            {Act::BarbieriNext, Act::BarbieriNext, Act::BarbieriNext, Act::BarbieriNext, Act::BarbieriNext},
            true,
            {"4613 1000000 5 0 \"M0\\nM1\\nM2\\nM3\"", "4614 1000000 0 0 \"ABS\\t0\\t0\"",
                "4612 1000000 0 0 \"12 -1 ", "4610 1000000 1 0 \"\""},
            true},
    };
    std::string script = "30000\n30000\n";
    for (size_t i = 0; i < wizards.size(); ++i) {
        script += std::string("> 7002 @main @device 0 \"") + wizards[i].device + "\"\n";
        script += "> 8105 @main 1\n";
        script += "> 6 @main 0 0 \"" + chart + "\"\n";
        // The instrument connects beside the window; the operator opens the wizard once
        // it is connected or has failed.
        script += "wait " + folder + "/connected-" + std::to_string(i) + "\n";
        // The library runs the instrument's wizard; the script waits for the operator.
        script += "4611 @main 1 0 \"\"\n";
        script += "wait " + folder + "/done-" + std::to_string(i) + "\n";
    }
    // Nothing left untransferred: closing does not ask.
    script += "> 2314 @main 0 0 \"TransferData\"\n> 12 @main\n";
    std::ofstream(folder + "/script.txt") << script;

    MvwxToolkitMessages toolkit;
    {
        MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "MV_TIME_SCALE", "GDK_CORE_DEVICE_EVENTS"};
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (folder + "/documents").c_str(), 1);
        setenv("MV_TIME_SCALE", "0", 1);
        // The toolkit takes the clicks sent to its windows as the core events they are.
        setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
        ASSERT_TRUE(program.Start());
    }
    MvwxScreenUser screen;
    for (size_t i = 0; i < wizards.size(); ++i) {
        const Wizard& w = wizards[i];
        SCOPED_TRACE(w.device);
        const size_t from = program.LogLines().size();
        // Connected and calibrated (204), or failed (an error in the status line).
        const auto connectedOrFailed = [&] {
            const std::vector<std::string> lines = program.LogLines();
            for (size_t k = from; k < lines.size(); ++k)
                if (lines[k].find(" 4602 1000000 204 ") != std::string::npos
                    || lines[k].find(" 4602 1000000 1002 ") != std::string::npos)
                    return true;
            return false;
        };
        for (int wait = 0; wait < 200 && !connectedOrFailed(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream(folder + "/connected-" + std::to_string(i)) << "\n";
        // A device that fails to connect says so in a box first.
        for (int wait = 0; wait < 100 && !screen.WaitFor(w.title, 100); ++wait)
            CloseErrorBox(screen, program, 0);
        wxSize size;
        ASSERT_TRUE(screen.WaitFor(w.title, 20000, &size));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The connect failure's box may come up over the wizard: the operator closes it.
        for (int box = 0; box < 5 && !CloseErrorBox(screen, program, 0).empty(); ++box) { }
        EXPECT_LE(size.x, 1280);
        EXPECT_LE(size.y, 800);
        for (Act act : w.steps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_TRUE(act == Act::Finish ? screen.Click(w.title, kFinishX, kFinishY)
                                           : screen.Click(w.title, kBarbieriNextX, kBarbieriNextY));
        }
        // A failing instrument's box may stand over the wizard until it is closed.
        std::string error;
        bool gone = false;
        for (int wait = 0; wait < 25 && !(gone = screen.Gone(w.title, 100)); ++wait)
            if (const std::string text = CloseErrorBox(screen, program, from); !text.empty())
                error = text;
        EXPECT_TRUE(gone) << "Start did not end the wizard";
        if (!gone)
            MvwxSaveArtefact(MvwxCaptureScreen(), std::string("Scanlet-wizard-") + std::to_string(i));
        // The instrument measures beside the window: Start's chart is listed once it has read
        // it, or its error is shown in a box or in the status line (4602 1002).
        const auto find = [&](const char* a, const char* b) {
            const std::vector<std::string> lines = program.LogLines();
            for (size_t k = from; k < lines.size(); ++k)
                if (lines[k].find(a) != std::string::npos && lines[k].find(b) != std::string::npos)
                    return lines[k];
            return std::string();
        };
        const auto listed = [&] { return !find(" 2313 ", " patches\\n").empty(); };
        for (int wait = 0; wait < (w.measures ? 100 : 1) && error.empty() && !(w.measures && listed());
             ++wait) {
            if (const std::string text = CloseErrorBox(screen, program, from); !text.empty())
                error = text;
            if (w.measures && error.empty())
                error = find(" 4602 1000000 1002 ", w.device);
        }
        const std::vector<std::string> lines = program.LogLines();
        std::string missing;
        EXPECT_TRUE(LoggedInOrder(lines, from, w.logged, missing)) << missing;
        if (!missing.empty())
            for (size_t k = from; k < lines.size(); ++k)
                if (lines[k].find(" 461") != std::string::npos || lines[k].find(" 4602 ") != std::string::npos)
                    std::printf("%s\n", lines[k].substr(0, 400).c_str());
        if (w.measures) {
            EXPECT_TRUE(listed() || !error.empty()) << "Start measured nothing";
            if (!listed())
                std::printf("# %s: %s\n", w.device, error.c_str());
            if (w.faultless)
                EXPECT_TRUE(listed()) << error;
        }
        std::ofstream(folder + "/done-" + std::to_string(i)) << "\n";
    }
    int status = -1;
    const bool exited = program.WaitForExit(20000, &status);
    if (!exited)
        MvwxSaveArtefact(MvwxCaptureScreen(), "Scanlet-wizards-end");
    ASSERT_TRUE(exited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(toolkit.Take(), std::vector<std::string>{});
}

} // namespace
