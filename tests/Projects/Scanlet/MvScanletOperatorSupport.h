#pragma once

// What the operator tests of the program Scanlet share: the operator's hands (xdotool's
// mouse and keys on the program's windows), the places of the main window's controls, the
// charts cut from Debian's files, the simulated Techkon device service and the readings
// of the simulated printer.
#include <sys/types.h>

#include <string>
#include <vector>

#include "MvMath/MvMatrix.h"
#include <wx/image.h>

#include "MvwxTestSupport.h"

constexpr const char* kMvFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";

// The first patches of FOGRA39L with its header (DESCRIPTOR and PRINT_CONDITIONS among
// it), as a chart of their own in the folder: "Chart<patches>.ti3".
std::string MvScanletCutChart(const std::string& folder, int patches = 12);

// A place in a window's client area for the mouse.
struct MvScreenSpot {
    int x;
    int y;
};

// The main window (1000 x 750, its client origin at 0, 0) of a 12-patch chart: four
// patches of 235 pixels a row beside the row labels, the first row at the top, the second
// below it while the view is at the top, the third at the top once it is scrolled to the
// end.
namespace MvScanletSpots {
constexpr MvScreenSpot kFileMenu{19, 12};
constexpr MvScreenSpot kDeviceChoice{167, 144};
constexpr MvScreenSpot kWizardButton{32, 188}; // shown while a device with a wizard is connected
constexpr MvScreenSpot kConditionChoice{142, 188};
constexpr MvScreenSpot kConditionBesideWizard{210, 188};
constexpr MvScreenSpot kConnect{302, 188};
constexpr MvScreenSpot kDirectionChoice{843, 144};
constexpr MvScreenSpot kMeasurements{137, 238}; // "Measurements (n)": the overview
constexpr MvScreenSpot kTransferAfterOne{265, 238}; // beside "Measurements (1)"
constexpr MvScreenSpot kPaneMiddle{500, 500};
constexpr int kFirstColumn = 162;
constexpr int kColumnStep = 235;
constexpr int kTopRowY = 450;
constexpr int kSecondRowY = 610;
constexpr int kLastRowScrolledY = 450;
// The overview of measurements (590 x 371): its first row, the action choice, OK, Close.
constexpr MvScreenSpot kOverviewRow1{300, 82};
constexpr MvScreenSpot kOverviewAction{460, 343};
constexpr MvScreenSpot kOverviewOk{559, 343};
constexpr MvScreenSpot kOverviewClose{52, 343};
} // namespace MvScanletSpots

// Why an operator test cannot run here (no window manager, no xdotool); empty when it can.
std::string MvScanletOperatorMissing(const MvwxWindowManager& manager);

// The operator's hands: xdotool on the test's display.
class MvScanletOperator {
public:
    // Waits for the mapped main window.
    bool FindWindow();
    // The screen position of the main window's client origin.
    MvScreenSpot Origin() const;
    void Click(MvScreenSpot at, int button = 1) const;
    void Move(MvScreenSpot at) const;
    // A click into the shown window with that title (a dialog); false when there is none.
    bool ClickIn(const std::string& title, MvScreenSpot at) const;
    void Wheel(MvScreenSpot at, bool down, int turns) const;
    void Keys(const std::string& keys) const;
    // Typed text, then a pause: the chooser's completion settles before the next key.
    void Type(const std::string& text) const;
    // The window manager's close command on the main window (its close box).
    void CloseWindow() const;
    // The menu item n places below the top of the menu at the spot (separators do not count).
    void Menu(MvScreenSpot menu, int n) const;
    void FileMenu(int n) const { Menu(MvScanletSpots::kFileMenu, n); }
    // A choice opened by a click at, its item moved steps down (up when negative) from the
    // one it shows, taken with Return.
    void Choose(MvScreenSpot at, int steps) const;
    // Waits until a window other than the main one has the focus: a chooser or a question.
    bool WaitForDialog();
    // Waits until a window other than the main one with that title has the focus: the
    // program's questions carry its name.
    bool WaitForActive(const std::string& title);
    // Waits until a shown window has that title.
    bool WaitForWindow(const std::string& title, int timeoutMs) const;
    static void Pause(int ms);
    // The title of the window that has the focus.
    static std::string ActiveTitle();
    // The main window's client area of that size as it is on the screen.
    wxImage Look(const wxSize& client) const;

private:
    static std::string ActiveWindow();
    static std::string ShownWindow(const std::string& title);
    static void Xdo(const std::string& args);
    std::string mWindow;
    std::string mDialog; // the last dialog that took the focus
};

// The end of the program's log, for a failure message.
std::string MvScanletLogTail(const std::string& folder);

// The index of the first line of the log from from on that matches the pattern
// (MvCompareExchange form), -1 when there is none; waiting for one up to timeoutMs.
int MvScanletLineAfter(const MvBlackBoxProgram& program, size_t from, const std::string& pattern);
bool MvScanletWaitAfter(
    const MvBlackBoxProgram& program, size_t from, const std::string& pattern, int timeoutMs);

// The instruments of the device choice in its order (the others sorted, then the
// simulated ones sorted), from the 7001 messages of the log.
std::vector<std::string> MvScanletDeviceChoice(const MvBlackBoxProgram& program);

// Chooses the instrument in the device choice with the mouse and the keys (from the one
// chosen before, or the first) and waits until the program names it.
void MvScanletChooseDevice(MvScanletOperator& hands, MvBlackBoxProgram& program, const std::string& name,
    const std::string& before = {});

// The close box, then the program's own end with exit code 0.
void MvScanletCloseAndExpectExit(const MvScanletOperator& hands, MvBlackBoxProgram& program);

// The patches clicked, in order, from the 4605 messages of the log.
std::vector<int> MvScanletClickedPatches(const MvBlackBoxProgram& program);

// A patch of the 12-patch chart clicked (the view at the top for rows 0 and 1, scrolled to
// the end for row 2), then its 4605 awaited.
void MvScanletClickPatch(MvScanletOperator& hands, MvBlackBoxProgram& program, int patch);

// Every patch of the 12-patch chart clicked once: the last row with the view scrolled to
// the end of the chart, then the first two rows with the view back at the top.
void MvScanletMeasureEveryPatch(MvScanletOperator& hands, MvBlackBoxProgram& program);

// The spectra of the simulated printer for the chart's device values.
MvMatrix MvSimulonPrinterReadings(const MvMatrix& device);

// The simulated Techkon device service, bin/MvTechkonService beside the program, on the
// port given (0: the system chooses; its first output line names it).
class MvTechkonServiceProcess {
public:
    explicit MvTechkonServiceProcess(const std::string& program, int port = 0);
    ~MvTechkonServiceProcess();
    MvTechkonServiceProcess(const MvTechkonServiceProcess&) = delete;
    MvTechkonServiceProcess& operator=(const MvTechkonServiceProcess&) = delete;

    int Port() const { return mPort; }
    // Ends the service with SIGTERM; its wait status.
    int Stop();

private:
    pid_t mPid = -1;
    int mPort = 0;
};
