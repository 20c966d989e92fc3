/*
 * Runs a measurement of the screen as a small state machine driven by messages and by Tick. Open
 * gets the instrument ready and creates the dialog, Start shows the first patch, and each Step
 * reads the patch on show and then shows the next. mDialog tells whether a dialog is open and
 * mShown whether a run is going on. A run that reaches its last patch goes to the host as two
 * matrices with matching columns; a stopped or failed one is dropped.
 */
#include "QuorvexMonitor.h"

#include <algorithm>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"

namespace {

// The gauge runs from 0 to 1000.
constexpr int64_t kProgressEnd = 1000;
// "-1 0 0" asks the pane for its black-over-white pattern, on which the instrument is
// placed before a run.
constexpr const char* kPattern = "-1 0 0";
// The monitor the full-screen dialog covers: the first of the system's list.
constexpr const char* kFirstMonitor = "0";

// RGB 0 to 255: white, red, green, blue, cyan, magenta, yellow, black, then greys at a
// quarter, a half and three quarters of full scale.
constexpr int kPatchValues[][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255},
    {255, 0, 255}, {255, 255, 0}, {0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {191, 191, 191}};

std::string ErrorText(const MvError& e)
{
    return e.GetMessage() ? e.GetMessage() : "device error";
}

} // namespace

QvMonitorRun::QvMonitorRun(QvMonitorHost& host) : mHost(host)
{
}

MvMatrix QvMonitorRun::Patches()
{
    const int n = static_cast<int>(sizeof kPatchValues / sizeof kPatchValues[0]);
    MvMatrix patches(3, n, MvColorType::RGB);
    for (int i = 0; i < n; ++i)
        patches.SetColumn(
            i, MvVector(3, MvColorType::RGB, kPatchValues[i][0], kPatchValues[i][1], kPatchValues[i][2]));
    return patches;
}

bool QvMonitorRun::Handle(const QvMessage& m, QvContext& c, Clock::time_point now)
{
    const uint64_t main = mHost.MainId();
    // The commands: 4100 addressed to the main window, 4107 naming it in Param.
    if ((m.id == QvId::MonitorWindowed && m.target == main)
        || (m.id == QvId::MonitorFullScreen && m.target == 0 && m.param == main)) {
        // With no main window the command is still taken as handled, but there is nothing to open
        // the dialog for.
        if (main != 0)
            Open(m.id == QvId::MonitorFullScreen, c);
        return true;
    }
    // The test for 0 is needed because messages addressed to 0 would otherwise match while no
    // dialog is open.
    if (mDialog == 0 || m.target != mDialog)
        return false;
    switch (m.id) {
    // One button has three uses: it starts a run, stops one that steps by itself, or reads the
    // patch on show when stepping by hand.
    case QvId::MonitorStart:
        if (!Running())
            Start(c, now);
        else if (mAutomatic)
            Stop(c);
        else
            Step(c, now);
        return true;
    case QvId::MonitorInterval:
        // The low 32 bits are read as a signed number and a negative one becomes 0, so a patch is
        // never due before it was shown.
        mIntervalMs = std::max<int64_t>(0, static_cast<int32_t>(m.param));
        mAutomatic = m.param2 != 0;
        // A patch already on show waits the whole new interval, counted from now.
        if (Running())
            mDue = now + std::chrono::milliseconds(mIntervalMs);
        return true;
    case QvId::CloseWindow:
        // The run ends first, without a Stop, since the dialog is about to go. mDialog is cleared
        // last because the close message is still addressed by it.
        mShown = -1;
        mHost.EndMonitorReadings(c);
        c.Send({QvId::CloseWindow, mDialog, 0, 0, {}});
        c.Send({QvId::MonitorClosed, main, 0, 0, {}});
        mDialog = 0;
        return true;
    default:
        return false;
    }
}

void QvMonitorRun::Tick(QvContext& c, Clock::time_point now)
{
    // One call reads at most one patch. Step sets the next due time from now, so a late heartbeat
    // delays the run and does not rush the patches after it.
    if (Running() && mAutomatic && now >= mDue)
        Step(c, now);
}

void QvMonitorRun::Open(bool fullScreen, QvContext& c)
{
    // The order matters: with a dialog already open the instrument is not prepared a second time,
    // so each successful begin has its one end at the close.
    if (mDialog != 0 || !mHost.BeginMonitorReadings(c))
        return;
    mDialog = c.NewId();
    mPatches = Patches();
    c.Send({fullScreen ? QvId::MonitorFullScreen : QvId::MonitorWindowed, mHost.MainId(), mDialog, 0,
        fullScreen ? kFirstMonitor : ""});
    // The dialog checks Repeat for a non-zero interval; the full-screen one has no box and
    // always steps on by itself.
    mAutomatic = fullScreen || mIntervalMs != 0;
    ToDialog(QvId::MonitorLabel, 0, "Start", c);
    ToDialog(QvId::MonitorInterval, mIntervalMs, {}, c);
    ToDialog(QvId::MonitorProgress, 0, {}, c);
    ToDialog(QvId::MonitorColour, 0, kPattern, c);
}

void QvMonitorRun::Start(QvContext& c, Clock::time_point now)
{
    mReadings = MvMatrix();
    ToDialog(QvId::MonitorLabel, 0, mAutomatic ? "Stop" : "Measure", c);
    ToDialog(QvId::MonitorProgress, 0, {}, c);
    // From here on Running() is true, as mShown leaves -1.
    Show(0, c);
    mDue = now + std::chrono::milliseconds(mIntervalMs);
}

// Needs a run in progress, since mShown is used as the column to read and to fill.
void QvMonitorRun::Step(QvContext& c, Clock::time_point now)
{
    const int n = mPatches.GetCols();
    try {
        const MvVector reading = mHost.ReadMonitorPatch(mPatches.GetColumn(mShown));
        // The first reading decides the rows and the colour type of the matrix; later ones must
        // match it or the run ends with an error.
        if (mShown == 0)
            mReadings = MvMatrix(reading.GetDim(), n, reading.GetColorType());
        if (reading.GetDim() != mReadings.GetRows() || reading.GetColorType() != mReadings.GetColorType())
            MV_RAISE(ColorErr, "The readings differ in kind");
        mReadings.SetColumn(mShown, reading);
    } catch (const MvError& e) {
        // The dialog goes back to its idle state before the host reports the error.
        Stop(c);
        mHost.MonitorError(ErrorText(e), c);
        return;
    }
    // Multiplying first keeps the whole-number division useful: of 11 patches the first gives 90
    // and the last exactly 1000.
    ToDialog(QvId::MonitorProgress, (mShown + 1) * kProgressEnd / n, {}, c);
    if (mShown + 1 < n) {
        Show(mShown + 1, c);
        mDue = now + std::chrono::milliseconds(mIntervalMs);
        return;
    }
    // The run is over before the host gets the result, so Running() is already false in
    // MonitorMeasured. The gauge stays full, unlike after Stop.
    mShown = -1;
    ToDialog(QvId::MonitorLabel, 0, "Start", c);
    ToDialog(QvId::MonitorColour, 0, kPattern, c);
    mHost.MonitorMeasured(mPatches, mReadings, c);
}

// The instrument stays prepared, so another run can start in the same dialog.
void QvMonitorRun::Stop(QvContext& c)
{
    mShown = -1;
    ToDialog(QvId::MonitorLabel, 0, "Start", c);
    ToDialog(QvId::MonitorProgress, 0, {}, c);
    ToDialog(QvId::MonitorColour, 0, kPattern, c);
}

void QvMonitorRun::Show(int patch, QvContext& c)
{
    mShown = patch;
    const MvVector rgb = mPatches.GetColumn(patch);
    ToDialog(QvId::MonitorColour, 0,
        std::to_string(static_cast<int>(rgb[0])) + " " + std::to_string(static_cast<int>(rgb[1])) + " "
            + std::to_string(static_cast<int>(rgb[2])),
        c);
}

void QvMonitorRun::ToDialog(int32_t id, int64_t param, const std::string& text, QvContext& c)
{
    c.Send({id, mDialog, QvSigned(param), 0, text});
}
