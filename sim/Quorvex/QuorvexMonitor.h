#pragma once

// The measuring program's monitor measuring in the default mode: the dialog opened on the
// front end's command, the patches shown one after the other and read by the connected
// instrument, the finished run handed to the program as one measurement.
#include <chrono>
#include <cstdint>
#include <string>

#include "MvMath/MvMatrix.h"
#include "QuorvexCore.h"

class MvVector;

// What the run needs of the program that holds it.
class QvMonitorHost {
public:
    virtual ~QvMonitorHost() = default;
    virtual uint64_t MainId() const = 0;
    // Prepares the connected instrument for readings of the screen; false (with the box
    // sent) when there is none or it cannot measure light.
    virtual bool BeginMonitorReadings(QvContext& c) = 0;
    // One reading of the screen showing rgb ("RGB ", 0 to 255); raises MvError.
    virtual MvVector ReadMonitorPatch(const MvVector& rgb) = 0;
    // Back to the instrument's mode before BeginMonitorReadings.
    virtual void EndMonitorReadings(QvContext& c) = 0;
    // A finished run: the patch values (3 x n RGB) and their readings.
    virtual void MonitorMeasured(const MvMatrix& rgb, const MvMatrix& readings, QvContext& c) = 0;
    // An error for the user, from the main window.
    virtual void MonitorError(const std::string& text, QvContext& c) = 0;
};

class QvMonitorRun {
public:
    using Clock = std::chrono::steady_clock;

    explicit QvMonitorRun(QvMonitorHost& host);

    // Handles the monitor commands (4100, 4107), the open dialog's Start (4101), interval
    // (4105) and close request (1101); false for every other message.
    bool Handle(const QvMessage& m, QvContext& c, Clock::time_point now = Clock::now());
    // The application's heartbeat: the next patch once the interval has passed.
    void Tick(QvContext& c, Clock::time_point now = Clock::now());

    uint64_t DialogId() const { return mDialog; }
    bool Running() const { return mShown >= 0; }

    // The patches of a run: white, the primaries, the secondaries, black and three greys.
    static MvMatrix Patches();

private:
    void Open(bool fullScreen, QvContext& c);
    void Start(QvContext& c, Clock::time_point now);
    void Step(QvContext& c, Clock::time_point now);
    void Stop(QvContext& c);
    void Show(int patch, QvContext& c);
    void ToDialog(int32_t id, int64_t param, const std::string& text, QvContext& c);

    QvMonitorHost& mHost;
    uint64_t mDialog = 0; // the open dialog's comm id, 0 when none is open
    int64_t mIntervalMs = 1000; // how long a patch is on show before it is read
    bool mAutomatic = true; // the patches follow by themselves; else Start reads each one
    int mShown = -1; // the patch on show during a run, -1 outside one
    Clock::time_point mDue;
    MvMatrix mPatches;
    MvMatrix mReadings;
};
