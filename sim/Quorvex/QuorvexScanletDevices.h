#pragma once

// The measuring program's instruments in the default mode: the devices of the plug-ins
// beside the program, the chosen one connected, its measurement conditions, its readings.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "MvTools/MvModuleMgr.h"
#include "QuorvexCore.h"

class MvColorChart;
class MvMeasDevice;
class MvVector;

// The error as the operator reads it: its message, else its kind in words.
std::string QvErrorText(const MvError& e);

// The names an instrument gives for its measurement conditions, in order: the devices
// separate them by tabs, semicolons or line ends, and a name alone of slashed parts
// ("M0/M1/M2") names one condition per part; empty names are dropped.
std::vector<std::string> QvSplitNames(const std::string& text);

// Device status codes of message 4602.
constexpr int64_t kQvStatusPlain = 0;      // the status line without icon; "%EMPTY%" clears it
constexpr int64_t kQvStatusLost = 8;       // no instrument found: not connected, not calibrated
constexpr int64_t kQvStatusConnected = 34;
constexpr int64_t kQvStatusCalibrated = 204;
constexpr int64_t kQvStatusClosed = 403;   // not connected, still chosen
constexpr int64_t kQvStatusText = 404;     // a text in the status line
constexpr int64_t kQvStatusFound = 409;
constexpr int64_t kQvStatusBusy = 999;     // the status line with the hourglass
constexpr int64_t kQvStatusInformation = 1000; // the status line with the information sign
constexpr int64_t kQvStatusWarning = 1001;     // the status line with the warning triangle
constexpr int64_t kQvStatusError = 1002;       // the status line with the error sign
constexpr int64_t kQvBoxError = -1002;
constexpr int64_t kQvBoxWarning = -1001;
// Param2 of a status text (404): a wait of the instrument that the operator may end
// (message 8105 with Param 0 ends it).
constexpr uint64_t kQvWaitCancellable = 1;

// The reflectance of every patch (kMvSpectrumSamples x n) that an instrument finds under
// its head: the chart's own spectra where it has them, else spectra of its Lab values
// (lab: 3 x n).
MvMatrix QvSampleSpectra(const MvColorChart& chart, const MvMatrix& lab);

// How the connected instrument measures a chart: the items of the measure direction
// choice, by item data.
enum class QvWay : int { Spot = 0, Rows = 1, Chart = 2 };

// A chart reader reads a chart page by page, at most this many rows of the chart's layout
// on a page.
constexpr int kQvPageRows = 100;
// The patch size of the charts the simulated instruments read, in mm.
constexpr int kQvPatchMm = 6;

// One page of a chart.
struct QvChartPage {
    int first = 0; // its patches: first to last - 1
    int last = 0;
    int rows = 0;  // rows of the chart's layout on it
    int page = 0;  // 0-based
    int pages = 1;
};
// Page page (0-based, limited to the pages there are) of a chart of that many patches laid
// out by the layout value.
QvChartPage QvPageOfChart(int patches, int64_t layout, int page);

class QvScanletDevices {
public:
    // Loads the plug-ins of the folder "plugins" beside the program.
    explicit QvScanletDevices(QvContext& c);
    ~QvScanletDevices();
    QvScanletDevices(const QvScanletDevices&) = delete;
    QvScanletDevices& operator=(const QvScanletDevices&) = delete;

    // The main window the status and choices go to.
    void SetMain(uint64_t main) { mMain = main; }
    const std::vector<std::string>& Names() const { return mDevices; }
    int64_t Index(const std::string& name) const;
    // The display name of the chosen device; empty when none is chosen.
    const std::string& Name() const { return mDeviceName; }
    bool Connected() const { return mDevice && mOpen; }
    // Not connected since its device service went away, and connected again by the next
    // measurement (Measure): the operator's way of measuring stays.
    bool Resumable() const { return mDevice && !mOpen && mResume; }
    // The Simulon devices compute their readings from the patch values they are handed;
    // every other device reads what the simulation lays under its head (SetChart).
    bool MeasuresPatchValues() const;
    // The chosen device (null when none is chosen), for the option wizards' commands.
    MvMeasDevice* Device() const { return mDevice; }
    // Told each time the instrument is connected or closed.
    void OnConnection(std::function<void(QvContext&)> changed) { mConnectionChanged = std::move(changed); }
    // The serial number the instrument gave when it was connected; empty when it gave none.
    const std::string& Serial() const { return mSerial; }
    // The condition of the readings the instrument delivers: the one data set of its
    // measurement, or the data set of the chosen condition's index where a measurement
    // holds several (its "DataSets"), else the chosen condition's name; empty when the
    // instrument has none.
    const std::string& ReadingCondition() const { return mReadingCondition; }
    // The device service of the chosen TECHKON device, watched each heartbeat while no
    // work runs: a service that went away is said, and the device found again once it
    // answers.
    void Watch(QvContext& c);

    // Another device chosen: nothing of the one before stays, a TECHKON device without its
    // service is not found.
    void Select(int index, QvContext& c);
    // Connects and calibrates the chosen device, then runs then.
    void Connect(QvContext& c, std::function<void(QvContext&)> then = {});
    void Disconnect(QvContext& c);
    // The condition set on the connected device; false, with the choices back at the
    // condition it keeps, when it refuses.
    bool ChooseCondition(int index, QvContext& c);
    // The measure direction chosen (item data of the choice); one the device lacks is refused.
    void ChooseWay(int way, QvContext& c);
    void Status(QvContext& c, int64_t code, const std::string& text = {}, uint64_t param2 = 0);
    // A failure of the device shown in the device panel's status; an instrument that is
    // gone is closed and shown as found but not connected until it is connected again; a
    // TECHKON device whose service went away is shown as not found until it answers.
    void Fault(QvContext& c, const MvError& e);

    // A device's work (connecting, measuring) may outlast the call that began it: while it
    // runs the program holds back what would touch the device, and Poll (each heartbeat)
    // relays what the instrument waits for and finishes the work once it has ended. Work
    // that outlasts the first moment is a wait the operator may end (kQvWaitCancellable);
    // Disconnect ends it at once: the operator is told, and the device's work, which runs
    // on until its current step returns, is then dropped (a connection closed, readings
    // not kept).
    bool Busy() const { return mJob.valid(); }
    // True when no work is running any more.
    bool Poll(QvContext& c);

    // The chart to measure: its patch values (a column per patch), its layout value and
    // what lies under the head at each patch (QvSampleSpectra).
    void SetChart(const MvMatrix& values, int64_t layout, const MvMatrix& samples);
    // The page of the chart that holds the patch.
    QvChartPage PageOf(int patch);
    // The instrument reads the chart a page at a time.
    bool ReadsPages() const { return Connected() && mWay == QvWay::Chart; }
    // Measures the patch, its row or the whole chart, as the way says; keep gets the
    // readings in the order the device took them. A failure of the device, or an empty
    // reading, is shown (Fault) and keeps nothing. A Resumable device is connected first.
    using Readings = std::vector<std::pair<int, MvVector>>;
    void Measure(int patch, QvContext& c, std::function<void(QvContext&, const Readings&)> keep);

    // Monitor measuring: the instrument in emission mode, one reading, back to its mode.
    bool BeginEmission(QvContext& c);
    MvVector ReadEmission(const MvVector& rgb);
    void EndEmission(QvContext& c);

    // Ambient light (mode 4): whether the connected instrument measures it, the mode set on
    // it (off returns to the way it measures charts; a failure is shown and changes
    // nothing), and one reading of the room's light as a device job, handed to show. An
    // empty reading is a fault.
    bool MeasuresAmbient();
    bool SetAmbient(bool on, QvContext& c);
    void MeasureAmbient(QvContext& c, std::function<void(QvContext&, const MvVector&)> show);

private:
    enum class Job { Connect, Measure };

    void DropDevice();
    void ResetChoices();
    bool Asks(const char* key);
    std::vector<std::string> ConditionNames();
    void SendConditions(QvContext& c);
    void ConditionChosen(int index, const std::vector<std::string>& names);
    void SendWays(QvContext& c);
    bool Supports(int mode);
    std::string Answer(const char* key, const char* data = nullptr);
    bool ReadsCharts();
    bool KeepsJob();
    void DescribeJob(int patches, int rows, int columns);
    void PlaceChart(const QvChartPage& page);
    bool ScansByQueries();
    void AwaitState(int wanted, const char* what);
    void SetUpQueriedScan(int first, int last);
    void Scan(int first, int last, Readings& readings);
    void CloseDevice(QvContext& c);
    void ConnectionChanged(QvContext& c);
    int WayMode() const;
    // Opens the device, takes its ways (the operator's chosen way kept when it offers it)
    // and calibrates it; on the job's thread. CheckCancel between the steps.
    void OpenAndCalibrate();
    void CheckCancel() const;
    // The connection made: the panel's state, serial number, conditions and ways.
    void Opened(QvContext& c);
    void Run(QvContext& c, Job kind, const std::string& wait, std::function<void()> work,
        std::function<void(QvContext&)> done);
    void Cancel(QvContext& c);
    bool UsesService() const;
    bool ServiceAnswers() const;
    std::string ServiceMissing() const;
    void LoseService(QvContext& c);
    void Notice(const std::string& text);
    void RelayNotices(QvContext& c);
    void HandSamples(int first, int last);
    void ShowProgress(QvContext& c);
    void HandToService(const std::vector<std::vector<float>>& spectra);

    MvModuleMgr mModules;
    std::vector<std::string> mDevices;
    MvMeasDevice* mDevice = nullptr;
    std::string mDeviceName;
    bool mOpen = false;
    bool mAmbient = false;
    std::string mSerial;
    std::string mConditionName; // the chosen condition's name
    std::string mReadingCondition; // what ReadingCondition answers
    std::function<void(QvContext&)> mConnectionChanged;
    std::vector<QvWay> mWays;  // what the connected device offers
    QvWay mWay = QvWay::Spot;
    bool mWayChosen = false; // the operator chose mWay for this device
    int mConditionIndex = -1; // the index of mConditionName, -1 when none
    bool mResume = false; // closed by its lost service: the next measurement connects
    bool mServiceLost = false; // the chosen device's service does not answer
    int mWatchTicks = 0;
    uint64_t mMain = 0;
    std::future<void> mJob;
    Job mJobKind = Job::Connect;
    bool mWaitShown = false; // the job was announced as a wait the operator may end
    std::function<void(QvContext&)> mDone;
    std::atomic<bool> mCancelled{false};
    std::mutex mNoticeLock;  // what the instrument waits for, told on the job's thread
    std::vector<std::string> mNotices;
    MvMatrix mValues;
    int64_t mLayout = -1;
    MvMatrix mSamples;
    int mProgressTotal = 0; // patches of the scan running, 0 for a spot reading
    int mProgressShown = -1;
};
