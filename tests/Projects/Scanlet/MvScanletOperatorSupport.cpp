/*
 * Drives the real program from outside, the way a user would, and checks it by its log.
 * MvScanletOperator sends mouse and keys through xdotool and finds windows by title or focus; the
 * free functions join it with the log lines of an MvBlackBoxProgram, acting first and then polling
 * until the matching line appears. FindWindow has to succeed before the calls that aim at the main
 * window. The rest cuts test charts, takes reference readings from the simulated printer and runs
 * the device service as a child process.
 */
#include "MvScanletOperatorSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"

// Writes a chart with the first rows of the reference file and a matching NUMBER_OF_SETS. The
// count must not exceed the rows there are, or the file's own END_DATA would be copied as a row
// and a second one added.
std::string MvScanletCutChart(const std::string& folder, int patches)
{
    std::istringstream in(MvReadWholeFile(kMvFogra39));
    std::string out;
    int data = -1;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("NUMBER_OF_SETS", 0) == 0)
            line = "NUMBER_OF_SETS " + std::to_string(patches);
        // data is -1 in the header and 0 at BEGIN_DATA. With 2 patches, rows 1 and 2 are copied
        // and the third makes it 3, which ends the loop.
        if (data >= 0 && ++data > patches)
            break;
        out += line + "\n";
        if (line == "BEGIN_DATA")
            data = 0;
    }
    out += "END_DATA\n";
    const std::string path = folder + "/Chart" + std::to_string(patches) + ".ti3";
    MvWriteWholeFile(path, out);
    return path;
}

std::string MvScanletOperatorMissing(const MvwxWindowManager& manager)
{
    if (!manager.Running())
        return manager.Missing();
    if (MvCommandOutput("command -v xdotool").empty())
        return "xdotool is needed (scripts/deps installs it)";
    return {};
}

// ---- the operator's hands ----

bool MvScanletOperator::FindWindow()
{
    // Up to 300 tries with 50 ms between them, so about 15 seconds. The title is a pattern, and
    // its anchors keep out windows that merely contain the word.
    for (int attempt = 0; attempt < 300 && mWindow.empty(); ++attempt) {
        mWindow = ShownWindow("^Scanlet$");
        if (mWindow.empty())
            Pause(50);
    }
    return !mWindow.empty();
}

MvScreenSpot MvScanletOperator::Origin() const
{
    // Stays at 0,0 when xdotool reports no position.
    MvScreenSpot at{0, 0};
    const std::string text = MvCommandOutput("xdotool getwindowgeometry " + mWindow + " 2>/dev/null");
    const size_t position = text.find("Position: ");
    if (position != std::string::npos)
        std::sscanf(text.c_str() + position, "Position: %d,%d", &at.x, &at.y);
    return at;
}

void MvScanletOperator::Click(MvScreenSpot at, int button) const
{
    Xdo("mousemove --window " + mWindow + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " click "
        + std::to_string(button));
}

bool MvScanletOperator::ClickIn(const std::string& title, MvScreenSpot at) const
{
    const std::string window = ShownWindow(title);
    if (window.empty())
        return false;
    Xdo("mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y)
        + " click 1");
    return true;
}

void MvScanletOperator::Wheel(MvScreenSpot at, bool down, int turns) const
{
    // X11 reports wheel turns as buttons, 4 for up and 5 for down.
    Xdo("mousemove --window " + mWindow + " " + std::to_string(at.x) + " " + std::to_string(at.y)
        + " click --repeat " + std::to_string(turns) + " --delay 20 " + (down ? "5" : "4"));
}

void MvScanletOperator::Keys(const std::string& keys) const
{
    Xdo("key --delay 40 " + keys);
}

void MvScanletOperator::Type(const std::string& text) const
{
    // The text stands in single quotes for the shell, so it must not contain one itself.
    Xdo("type --delay 10 '" + text + "'");
    Pause(400);
}

void MvScanletOperator::CloseWindow() const
{
    // --sync waits until the window is active; otherwise alt+F4 could reach another one.
    Xdo("windowactivate --sync " + mWindow + " key alt+F4");
}

void MvScanletOperator::Move(MvScreenSpot at) const
{
    Xdo("mousemove --window " + mWindow + " " + std::to_string(at.x) + " " + std::to_string(at.y));
}

void MvScanletOperator::Menu(MvScreenSpot menu, int n) const
{
    Click(menu);
    Pause(300);
    std::string keys;
    for (int i = 0; i < n; ++i)
        keys += "Down ";
    // With n = 2 the keys are "Down Down Return"; with 0 it is Return alone.
    Keys(keys + "Return");
}

void MvScanletOperator::Choose(MvScreenSpot at, int steps) const
{
    Click(at);
    Pause(600);
    std::string keys;
    // The sign gives the direction: -2 sends "Up Up Return", and 0 confirms the present entry.
    for (int i = 0; i < std::abs(steps); ++i)
        keys += steps > 0 ? "Down " : "Up ";
    Keys(keys + "Return");
    Pause(200);
}

bool MvScanletOperator::WaitForDialog()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::string active = ActiveWindow();
        // Only a window that is neither the main one nor the last dialog found counts, so a dialog
        // that is still closing is not taken for the next one.
        if (!active.empty() && active != mWindow && active != mDialog) {
            mDialog = active;
            Pause(300); // its widgets take the keyboard once it is drawn
            return true;
        }
        Pause(50);
    }
    return false;
}

// Unlike WaitForDialog, this accepts a dialog already known, as long as it is active and its title
// is exactly the one given.
bool MvScanletOperator::WaitForActive(const std::string& title)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::string active = ActiveWindow();
        // The line break is the one xdotool prints after the name.
        if (!active.empty() && active != mWindow
            && MvCommandOutput("xdotool getwindowname " + active + " 2>/dev/null") == title + "\n") {
            mDialog = active;
            Pause(300);
            return true;
        }
        Pause(50);
    }
    return false;
}

// The window need only be visible, not active, and mDialog is left as it was. The timeout adds up
// the pauses alone, so the real wait is somewhat longer.
bool MvScanletOperator::WaitForWindow(const std::string& title, int timeoutMs) const
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (!ShownWindow(title).empty()) {
            Pause(300);
            return true;
        }
        Pause(50);
    }
    return false;
}

void MvScanletOperator::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string MvScanletOperator::ActiveTitle()
{
    std::string title = MvCommandOutput("xdotool getactivewindow getwindowname 2>/dev/null");
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
        title.pop_back();
    return title;
}

wxImage MvScanletOperator::Look(const wxSize& client) const
{
    Pause(300); // the last repaint reaches the screen
    const MvScreenSpot origin = Origin();
    const wxImage screen = MvwxCaptureScreen();
    // The client area has to lie wholly on the screen, as GetSubImage takes no rectangle that
    // reaches outside the image. A failed capture gives an invalid image.
    return screen.IsOk() ? screen.GetSubImage(wxRect(wxPoint(origin.x, origin.y), client)) : wxImage();
}

std::string MvScanletOperator::ActiveWindow()
{
    std::istringstream id(MvCommandOutput("xdotool getactivewindow 2>/dev/null"));
    std::string active;
    id >> active;
    return active;
}

std::string MvScanletOperator::ShownWindow(const std::string& title)
{
    std::istringstream ids(
        MvCommandOutput("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null"));
    std::string window;
    // Takes the first id if several windows match, and leaves the string empty if none does.
    ids >> window;
    return window;
}

void MvScanletOperator::Xdo(const std::string& args)
{
    // std::system returns when xdotool has finished, so actions arrive in the order of the calls.
    std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// ---- the program ----

std::string MvScanletLogTail(const std::string& folder)
{
    const std::string log = MvReadWholeFile(folder + "/log.txt");
    return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

// The result is an index into the whole log, not one counted from the start given; -1 means no
// match.
int MvScanletLineAfter(const MvBlackBoxProgram& program, size_t from, const std::string& pattern)
{
    const std::vector<std::string> lines = program.LogLines();
    for (size_t i = from; i < lines.size(); ++i)
        if (MvCompareExchange({lines[i]}, {pattern}).empty())
            return int(i);
    return -1;
}

bool MvScanletWaitAfter(
    const MvBlackBoxProgram& program, size_t from, const std::string& pattern, int timeoutMs)
{
    // The log is looked at before the time is, so even a timeout of 0 checks once.
    for (int waited = 0; MvScanletLineAfter(program, from, pattern) < 0; waited += 20) {
        if (waited >= timeoutMs)
            return false;
        MvScanletOperator::Pause(20);
    }
    return true;
}

// Rebuilds the order of the entries in the device choice, as MvScanletChooseDevice counts key
// steps by it. B, Simulon C and A become A, B, Simulon C.
std::vector<std::string> MvScanletDeviceChoice(const MvBlackBoxProgram& program)
{
    std::vector<std::string> others;
    std::vector<std::string> simulated;
    for (const std::string& line : program.LogLines()) {
        if (line.rfind("U ", 0) != 0 || line.find(" 7001 ") == std::string::npos)
            continue;
        const size_t quote = line.find('"');
        // The name is what stands between the first and the last quote of the line.
        const std::string name = line.substr(quote + 1, line.rfind('"') - quote - 1);
        (name.rfind("Simulon", 0) == 0 ? simulated : others).push_back(name);
    }
    std::sort(others.begin(), others.end());
    std::sort(simulated.begin(), simulated.end());
    others.insert(others.end(), simulated.begin(), simulated.end());
    return others;
}

void MvScanletChooseDevice(
    MvScanletOperator& hands, MvBlackBoxProgram& program, const std::string& name, const std::string& before)
{
    const std::vector<std::string> devices = MvScanletDeviceChoice(program);
    const auto at = [&devices](const std::string& device) {
        const auto found = std::find(devices.begin(), devices.end(), device);
        // A name not in the list counts as the first entry. The assertion below makes sure that
        // this cannot happen to the wanted device.
        return found == devices.end() ? 0 : int(found - devices.begin());
    };
    ASSERT_NE(std::find(devices.begin(), devices.end(), name), devices.end()) << name;
    // A busy display may open the choice's list after the first keys: the choice made is
    // read back from the log and mended.
    std::string current = before;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Taken before the keys are sent, so an earlier choice in the log is not mistaken for this
        // one.
        const size_t from = program.LogLines().size();
        // The steps are the distance between entries: from index 1 to 3 gives 2 downwards, from 3
        // to 1 gives -2. With no current device it counts from the top.
        hands.Choose(MvScanletSpots::kDeviceChoice, at(name) - (current.empty() ? 0 : at(current)));
        if (!MvScanletWaitAfter(program, from, "U * 7002 * * 0 *", 5000)) {
            // No choice was reported, so the list may still be open; Escape closes it before the
            // next try, and current stays as it was.
            hands.Keys("Escape");
            continue;
        }
        const std::vector<std::string> lines = program.LogLines();
        const int chosen = MvScanletLineAfter(program, from, "U * 7002 * * 0 *");
        const std::string& line = lines[size_t(chosen)];
        const size_t quote = line.find('"');
        // What was really chosen becomes the start of the next try. If entry 2 was hit instead of
        // 3, that try goes one step down.
        current = line.substr(quote + 1, line.rfind('"') - quote - 1);
        if (current == name)
            return;
    }
    FAIL() << name << " not chosen, " << current << " instead";
}

void MvScanletCloseAndExpectExit(const MvScanletOperator& hands, MvBlackBoxProgram& program)
{
    hands.CloseWindow();
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(30000, &status));
    // A program ended by a signal fails here too, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

std::vector<int> MvScanletClickedPatches(const MvBlackBoxProgram& program)
{
    std::vector<int> patches;
    for (const std::string& line : program.LogLines()) {
        std::istringstream fields(line);
        std::string direction, depth, id, target;
        int patch = -1;
        // The patch is the fifth field, and a line without a number there is skipped. Repeated
        // clicks stay in the list, in log order.
        if (fields >> direction >> depth >> id >> target >> patch && direction == "A" && id == "4605")
            patches.push_back(patch);
    }
    return patches;
}

// Takes patches 0 to 11, in three rows of four: patch 6 is row 1, column 2. Row 2 is reached only
// by scrolling down.
void MvScanletClickPatch(MvScanletOperator& hands, MvBlackBoxProgram& program, int patch)
{
    using namespace MvScanletSpots;
    const int row = patch / 4;
    const int x = kFirstColumn + patch % 4 * kColumnStep;
    // The count and not the last patch tells that a click arrived, since the same patch may be
    // clicked twice running.
    const size_t before = MvScanletClickedPatches(program).size();
    if (row == 2) {
        hands.Wheel(kPaneMiddle, true, 10);
        MvScanletOperator::Pause(200);
        hands.Click({x, kLastRowScrolledY});
    } else {
        hands.Click({x, row == 0 ? kTopRowY : kSecondRowY});
    }
    for (int waited = 0; waited < 10000 && MvScanletClickedPatches(program).size() == before; waited += 20)
        MvScanletOperator::Pause(20);
    const std::vector<int> clicked = MvScanletClickedPatches(program);
    ASSERT_GT(clicked.size(), before) << "patch " << patch;
    EXPECT_EQ(clicked.back(), patch);
    // Scrolls back, because the spots of the upper rows hold only for the pane at its top.
    if (row == 2) {
        hands.Wheel(kPaneMiddle, false, 10);
        MvScanletOperator::Pause(200);
    }
}

// Goes through patches 8 to 11 first, then 0 to 3 and 4 to 7, so the pane is scrolled down and up
// once and ends at its top.
void MvScanletMeasureEveryPatch(MvScanletOperator& hands, MvBlackBoxProgram& program)
{
    using namespace MvScanletSpots;
    const auto click = [&](int column, int y, int patch) {
        hands.Click({kFirstColumn + column * kColumnStep, y});
        // A failed assertion leaves only the lambda, so the remaining patches are still clicked.
        ASSERT_TRUE(program.WaitForLine("A * 4605 * " + std::to_string(patch) + " 0 \"\"", 10000)) << patch;
    };
    hands.Wheel(kPaneMiddle, true, 10);
    MvScanletOperator::Pause(200);
    for (int column = 0; column < 4; ++column)
        click(column, kLastRowScrolledY, 8 + column);
    hands.Wheel(kPaneMiddle, false, 10);
    MvScanletOperator::Pause(200);
    for (int column = 0; column < 4; ++column)
        click(column, kTopRowY, column);
    for (int column = 0; column < 4; ++column)
        click(column, kSecondRowY, 4 + column);
}

MvMatrix MvSimulonPrinterReadings(const MvMatrix& device)
{
    MvMeasDevice* printer = CreateSimulonPrinter(nullptr);
    printer->Open();
    printer->SetMode(kMvModeReflectance);
    MvMatrix readings;
    MvVector reading;
    for (int i = 0; i < device.GetCols(); ++i) {
        printer->Measure(device.GetColumn(i));
        printer->GetData(reading);
        // The matrix is made at the first reading, which brings the number of values and the
        // colour type. A device matrix without columns gives back an empty one.
        if (i == 0)
            readings = MvMatrix(reading.GetDim(), device.GetCols(), reading.GetColorType());
        readings.SetColumn(i, reading);
    }
    printer->Close();
    // The printer belongs to this function and has to be given back after it is closed.
    MvDestroyMeasDevice(printer);
    return readings;
}

// ---- the simulated Techkon device service ----

MvTechkonServiceProcess::MvTechkonServiceProcess(const std::string& program, int port)
{
    // The service is expected beside the program: /opt/t/Scanlet leads to /opt/t/MvTechkonService.
    // Both strings are made before the fork, so the child needs no memory allocation before execl.
    const std::string path = program.substr(0, program.rfind('/')) + "/MvTechkonService";
    const std::string portText = std::to_string(port);
    int out[2];
    if (pipe(out) != 0)
        return;
    mPid = fork();
    if (mPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(path.c_str(), path.c_str(), "--port", portText.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. Without it the child would go on as a second copy of the
        // test; _exit also leaves the parent's buffers and exit handlers alone.
        _exit(127);
    }
    // With the write end still open here, fgets would never see the end of the pipe if the child
    // died without a word.
    close(out[1]);
    if (FILE* text = fdopen(out[0], "r")) {
        // Waits for the service's first line, so it is listening when the constructor returns, and
        // takes mPort from that line. Any other line leaves mPort as it was.
        char line[128] = {};
        if (std::fgets(line, sizeof line, text))
            std::sscanf(line, "MvTechkonService listening on 127.0.0.1:%d", &mPort);
        // Closes out[0] as well, which is why only the other branch closes it by hand.
        std::fclose(text);
    } else {
        close(out[0]);
    }
}

MvTechkonServiceProcess::~MvTechkonServiceProcess()
{
    Stop();
}

int MvTechkonServiceProcess::Stop()
{
    // The check matters for kill too: process id 0 would signal the whole process group, and -1
    // every process within reach.
    if (mPid <= 0)
        return -1;
    kill(mPid, SIGTERM);
    int status = -1;
    // Waits for the end of the child and collects it, so no zombie is left. The raw wait status is
    // returned, to be read with WIFEXITED and the like.
    waitpid(mPid, &status, 0);
    // Makes a second Stop do nothing, such as the destructor's after a call by the test.
    mPid = -1;
    return status;
}
