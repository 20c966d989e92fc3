#include "QuorvexScanletDevices.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvSimKit.h"
#include "MvTechkonWire.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFileSpec.h"

namespace {

const char* WayText(QvWay way)
{
    switch (way) {
    case QvWay::Spot:
        return "Patch by patch";
    case QvWay::Rows:
        return "Row by row (scan)";
    case QvWay::Chart:
        return "Whole chart";
    }
    return "";
}

// Words for the errors that come without a message of their own.
const char* CodeWords(int code)
{
    switch (code) {
    case MvErr::MeasDeviceNotFound:
        return "the instrument was not found";
    case MvErr::CalibrationFailed:
        return "the calibration failed";
    case MvErr::NoMeasurementData:
        return "the instrument delivered no measurement";
    case MvErr::IllegalMeasureMode:
        return "the instrument cannot measure in this mode";
    case MvErr::IOErr:
        return "the connection to the instrument failed";
    case MvErr::DeviceError:
        return "the instrument reported an error";
    case MvErr::Timeout:
        return "the instrument did not answer in time";
    default:
        return nullptr;
    }
}

} // namespace

std::string QvErrorText(const MvError& e)
{
    if (e.GetMessage() && *e.GetMessage())
        return e.GetMessage();
    if (const char* words = CodeWords(e.GetCode()))
        return words;
    return std::string("the instrument failed (") + MvError::GetCodeName(e.GetCode()) + ")";
}

namespace {

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

std::vector<std::string> QvSplitNames(const std::string& text)
{
    std::vector<std::string> names = Split(text, "\t;\n");
    // One name of slashed parts ("M0/M1/M2") lists the data sets of one measurement, chosen
    // by their index; in a list of several it is a condition of its own.
    if (names.size() == 1 && names[0].find('/') != std::string::npos)
        names = Split(names[0], "/");
    return names;
}

MvMatrix QvSampleSpectra(const MvColorChart& chart, const MvMatrix& lab)
{
    const int n = lab.GetCols();
    const MvMatrix own = chart.GetDataSetByType(MvColorType::Reflectance);
    if (own.GetCols() == n && own.GetRows() == kMvSpectrumSamples)
        return own;
    MvMatrix spectra(kMvSpectrumSamples, n, MvColorType::Reflectance);
    for (int i = 0; i < n; ++i)
        spectra.SetColumn(i, ColorConvert(MvColorType::Reflectance, lab.GetColumn(i)));
    return spectra;
}

QvScanletDevices::QvScanletDevices(QvContext& c)
{
    MvFileSpec folder;
    folder.SetPath(GetProgramFileSpec().GetFolder() + "plugins");
    try {
        mModules.LoadLibraries(folder, 1);
    } catch (const MvError& e) {
        c.Log("# plug-ins: " + QvErrorText(e));
    }
    for (int i = 0; i < mModules.GetModuleCount(); ++i) {
        MvString name;
        MvString type;
        mModules.GetModuleInfo(i, name, type);
        if (type == kMvMeasDeviceTypeName)
            mDevices.push_back(name.c_str());
    }
    c.Log("# plug-ins: " + std::to_string(mDevices.size()) + " devices");
    // The operator at the simulated instruments: what they wait for is shown in the status.
    MvSimKit::SetOperator([this](const std::string& what) { Notice(what); });
}

QvScanletDevices::~QvScanletDevices()
{
    MvSimKit::CancelOperator();
    if (mJob.valid())
        mJob.wait();
    MvSimKit::SetOperator(nullptr);
    DropDevice();
    try {
        mModules.UnloadAll();
    } catch (const MvError&) {
    }
}

int64_t QvScanletDevices::Index(const std::string& name) const
{
    const auto it = std::find(mDevices.begin(), mDevices.end(), name);
    return it == mDevices.end() ? -1 : static_cast<int64_t>(it - mDevices.begin());
}

void QvScanletDevices::Status(QvContext& c, int64_t code, const std::string& text, uint64_t param2)
{
    c.Send({QvId::DeviceStatus, mMain, QvSigned(code), param2, text});
}

void QvScanletDevices::Fault(QvContext& c, const MvError& e)
{
    const std::string prefix = mDeviceName.empty() ? std::string() : mDeviceName + ": ";
    c.Log("# device error " + std::to_string(e.GetCode()) + ": " + prefix + QvErrorText(e));
    if (mDevice && UsesService() && !ServiceAnswers()) {
        LoseService(c);
        return;
    }
    if (e.GetCode() == MvErr::MeasDeviceNotFound && mDevice) {
        if (mOpen) {
            try {
                mDevice->Close();
            } catch (const MvError&) {
            }
        }
        mOpen = false;
        Status(c, kQvStatusClosed); // not connected, still chosen: Connect stays at hand
        const bool detail = e.GetMessage() && *e.GetMessage();
        Status(c, kQvStatusError,
            prefix + "the instrument does not answer"
                + (detail ? std::string(" (") + e.GetMessage() + ")" : "") + "; connect it again");
        ConnectionChanged(c);
        return;
    }
    Status(c, kQvStatusError, prefix + QvErrorText(e));
}

bool QvScanletDevices::MeasuresPatchValues() const
{
    return mDeviceName.rfind("Simulon", 0) == 0;
}

// ---- the TECHKON device service ----

bool QvScanletDevices::UsesService() const
{
    return mDeviceName.rfind("TECHKON ", 0) == 0;
}

bool QvScanletDevices::ServiceAnswers() const
{
    return MvTechkonServiceAnswers(MvTechkonServicePort());
}

std::string QvScanletDevices::ServiceMissing() const
{
    return "the TECHKON device service does not answer on port " + std::to_string(MvTechkonServicePort());
}

// The device cannot be reached: not found (Connect waits for the service), and a device
// that was connected connects again with its next measurement.
void QvScanletDevices::LoseService(QvContext& c)
{
    mServiceLost = true;
    if (mOpen) {
        // Closed when it connects again: the service that knew the connection is gone.
        mOpen = false;
        mResume = true;
    }
    Status(c, kQvStatusLost);
    Status(c, kQvStatusError, mDeviceName + ": " + ServiceMissing());
    ConnectionChanged(c);
}

void QvScanletDevices::Watch(QvContext& c)
{
    constexpr int kTicks = 4; // heartbeats of 250 ms: the service is asked once a second
    if (!mDevice || !UsesService() || Busy() || ++mWatchTicks < kTicks)
        return;
    mWatchTicks = 0;
    const bool answers = ServiceAnswers();
    if (!answers && !mServiceLost) {
        LoseService(c);
    } else if (answers && mServiceLost) {
        mServiceLost = false;
        Status(c, kQvStatusFound);
        Status(c, kQvStatusText,
            mDeviceName + ": the TECHKON device service answers again"
                + (mResume ? "; the next measurement connects the device" : ""));
    }
}

void QvScanletDevices::DropDevice()
{
    if (!mDevice)
        return;
    try {
        mModules.Destroy(mDeviceName.c_str(), mDevice);
    } catch (const MvError&) {
    }
    mDevice = nullptr;
    mOpen = false;
}

void QvScanletDevices::ResetChoices()
{
    mSerial.clear();
    mConditionName.clear();
    mReadingCondition.clear();
    mConditionIndex = -1;
    mWayChosen = false;
    mResume = false;
    mServiceLost = false;
    mWatchTicks = 0;
}

void QvScanletDevices::Select(int index, QvContext& c)
{
    if (index >= static_cast<int>(mDevices.size()))
        return;
    const bool wasOpen = Connected();
    DropDevice();
    MvSimKit::InstrumentSwapped(); // the operator puts the instrument aside
    ResetChoices();
    if (wasOpen)
        ConnectionChanged(c);
    // Nothing of the device before stays on show: the serial number comes with a connection.
    c.Send({QvId::SerialNumber, mMain, 0, 0, "-"});
    // A simulated SDK serving several models has the chosen entry's one attached.
    MvSimKit::SetChosenDevice(mDevices[index]);
    try {
        mDevice = mModules.Create(mDevices[index].c_str());
        mDeviceName = mDevices[index];
    } catch (const MvError& e) {
        mDeviceName.clear();
        Status(c, kQvStatusLost);
        // A plug-in makes no device when its vendor library is missing.
        const std::string why = e.GetCode() == MvErr::CreateObjectErr
            ? "the instrument's SDK could not be loaded, no device was made"
            : QvErrorText(e);
        Status(c, kQvStatusError, mDevices[index] + ": " + why);
        return;
    }
    c.Send({QvId::SelectDevice, mMain, QvSigned(index), 0, mDeviceName});
    // The instrument named for its option wizard: its name and the reflectance mode.
    c.Send({QvId::Instrument, mMain, 0, 0, mDeviceName + ";" + std::to_string(kMvModeReflectance)});
    if (UsesService() && !ServiceAnswers()) {
        // Not found until its service answers (Watch).
        mServiceLost = true;
        Status(c, kQvStatusLost);
        Status(c, kQvStatusError, mDeviceName + ": " + ServiceMissing());
        return;
    }
    Status(c, kQvStatusFound);
}

bool QvScanletDevices::Asks(const char* key)
{
    char answer[64] = {};
    mDevice->GetInfo(key, nullptr, answer, sizeof answer);
    return std::strcmp(answer, "1") == 0;
}

bool QvScanletDevices::Supports(int mode)
{
    char answer[64] = {};
    const std::string data = std::to_string(mode);
    try {
        mDevice->GetInfo("SupportsMode", data.c_str(), answer, sizeof answer);
    } catch (const MvError&) {
        return false;
    }
    return std::strcmp(answer, "1") == 0;
}

std::string QvScanletDevices::Answer(const char* key, const char* data)
{
    char answer[256] = {};
    try {
        mDevice->GetInfo(key, data, answer, sizeof answer);
    } catch (const MvError&) {
        return {};
    }
    return answer;
}

// A device that keeps a chart geometry of its own (taught corners, a chart set-up, a row
// count, a job measured by a moving head) reads whole charts.
bool QvScanletDevices::ReadsCharts()
{
    return !Answer("NeedsChartPosition").empty() || !Answer("ChartSetup").empty() || !Answer("GetRowCount").empty()
        || (KeepsJob() && !Answer("GetStepsPerMM").empty());
}

// A device measuring from a job of its own is told the chart's patches and rows; without a
// moving head it measures one row of them per pass.
bool QvScanletDevices::KeepsJob() { return !Answer("GetActualPage").empty(); }

void QvScanletDevices::DescribeJob(int patches, int rows, int columns)
{
    // Patches, three unused fields, columns, rows, patch size in mm, gaps.
    const std::string options = std::to_string(patches) + "\t0\t0\t0\t" + std::to_string(columns) + "\t"
        + std::to_string(rows) + "\t10\t10\t0\t0";
    mDevice->GetInfo("SetChartOpts", options.c_str(), nullptr, 0);
}

QvChartPage QvPageOfChart(int patches, int64_t layout, int page)
{
    const int columns = std::max(1, std::min(std::max(patches, 1), static_cast<int>(std::abs(layout))));
    const int rows = (patches + columns - 1) / columns;
    QvChartPage out;
    out.pages = std::max(1, (rows + kQvPageRows - 1) / kQvPageRows);
    out.page = std::clamp(page, 0, out.pages - 1);
    out.first = out.page * kQvPageRows * columns;
    out.last = std::min(patches, out.first + kQvPageRows * columns);
    out.rows = (out.last - out.first + columns - 1) / columns;
    return out;
}

QvChartPage QvScanletDevices::PageOf(int patch)
{
    const int columns = std::max(1, static_cast<int>(std::abs(mLayout)));
    return QvPageOfChart(mValues.GetCols(), mLayout, std::max(0, patch) / columns / kQvPageRows);
}

// The page as the operator lays it for a chart reader: rows and columns of the chart's
// layout, on a table that wants corners 12 mm patches from (20, 20) without gaps.
void QvScanletDevices::PlaceChart(const QvChartPage& page)
{
    const int n = page.last - page.first;
    const int columns = std::max(1, std::min(n, static_cast<int>(std::abs(mLayout))));
    const int rows = page.rows;
    char none[256] = {};
    if (Answer("NeedsChartPosition") == "1") {
        constexpr double kPatchMm = 12.0;
        constexpr double kOriginMm = 20.0;
        const double right = kOriginMm + kPatchMm * (columns - 1);
        const double bottom = kOriginMm + kPatchMm * (rows - 1);
        std::ostringstream corners;
        corners << kOriginMm << ';' << kOriginMm << '\n' << kOriginMm << ';' << bottom << '\n' << right << ';' << bottom;
        mDevice->GetInfo("SetCorners", corners.str().c_str(), nullptr, 0);
        const std::string chart = std::to_string(rows) + ";" + std::to_string(columns) + ";0;;0";
        mDevice->GetInfo("ChartMeasure", chart.c_str(), none, sizeof none);
    }
    const std::string setup = Answer("ChartSetup");
    if (!setup.empty()) {
        MvDataBase record;
        record.Parse(MvString(setup.c_str()));
        // Rows a page, the chart's rows, columns.
        record.SetInt("Rows", std::min(kQvPageRows, (mValues.GetCols() + columns - 1) / columns));
        record.SetInt("MaxRows", (mValues.GetCols() + columns - 1) / columns);
        record.SetInt("Cols", columns);
        record.SetInt("Page", page.page);
        record.SetInt("Pages", page.pages);
        mDevice->GetInfo("ChartSetup", record.ToString().c_str(), nullptr, 0);
    }
    if (KeepsJob())
        DescribeJob(n, rows, columns);
    if (!Answer("GetRowCount").empty()) {
        mDevice->GetInfo("SetRowCount", std::to_string(rows).c_str(), nullptr, 0);
        mDevice->GetInfo("SetColCount", std::to_string(columns).c_str(), nullptr, 0);
        if (!(MvString(Answer("GetPatchWidth").c_str()).ToDouble() > 0)) {
            mDevice->GetInfo("SetPatchWidth", std::to_string(kQvPatchMm).c_str(), nullptr, 0);
            mDevice->GetInfo("SetPatchHeight", std::to_string(kQvPatchMm).c_str(), nullptr, 0);
        }
    }
}

void QvScanletDevices::Connect(QvContext& c, std::function<void(QvContext&)> then)
{
    if (!mDevice) {
        Status(c, kQvBoxWarning, "No instrument chosen");
        return;
    }
    Status(c, kQvStatusText, "Connecting " + mDeviceName + "...");
    Run(
        c, Job::Connect, "Connecting " + mDeviceName + "...",
        [this, reopen = mResume] {
            if (reopen) {
                // The connection of the service that went away is closed first.
                try {
                    mDevice->Close();
                } catch (const MvError&) {
                }
            }
            OpenAndCalibrate();
        },
        [this, then = std::move(then)](QvContext& context) {
            Opened(context);
            if (then)
                then(context);
        });
}

void QvScanletDevices::CheckCancel() const
{
    if (mCancelled)
        throw MvError(MvErr::Cancel, "cancelled");
}

void QvScanletDevices::OpenAndCalibrate()
{
    mDevice->Open();
    CheckCancel();
    // Chart readers read the whole chart; hand-helds patch by patch or a row per scan. The
    // operator's way stays when the device offers it, else the first is taken; the
    // measure direction choice offers the others.
    mWays.clear();
    const bool scans = Supports(kMvModeReflectanceScan);
    if (scans && ReadsCharts()) {
        mWays.push_back(QvWay::Chart);
    } else {
        const bool spot = Supports(kMvModeReflectance);
        if (spot)
            mWays.push_back(QvWay::Spot);
        if (scans)
            mWays.push_back(QvWay::Rows);
        if (scans && !spot && !KeepsJob())
            mWays.push_back(QvWay::Chart);
    }
    if (mWays.empty())
        throw MvError(MvErr::GeneralErr, (mDeviceName + " measures no reflectance").c_str());
    if (!mWayChosen || std::find(mWays.begin(), mWays.end(), mWay) == mWays.end())
        mWay = mWays.front();
    mDevice->SetMode(WayMode());
    Notice("Calibrating " + mDeviceName + "...");
    try {
        CheckCancel();
        if (Asks("NeedsBlackCalibration"))
            mDevice->BlackCalibration();
        CheckCancel();
        if (Asks("NeedsWhiteCalibration"))
            mDevice->WhiteCalibration();
    } catch (const MvError&) {
        // Opened but not calibrated: closed again, so that Connect starts afresh.
        try {
            mDevice->Close();
        } catch (const MvError&) {
        }
        throw;
    }
}

void QvScanletDevices::Opened(QvContext& c)
{
    mOpen = true;
    mResume = false;
    mAmbient = false;
    Status(c, kQvStatusPlain, "%EMPTY%"); // clears the status line
    Status(c, kQvStatusConnected);
    Status(c, kQvStatusCalibrated);
    char serial[64] = {};
    try {
        mDevice->GetInfo("SerialNumber", nullptr, serial, sizeof serial);
    } catch (const MvError&) {
        serial[0] = 0;
    }
    mSerial = serial;
    c.Send({QvId::SerialNumber, mMain, 0, 0, mSerial.empty() ? "-" : mSerial});
    SendConditions(c);
    SendWays(c);
    ConnectionChanged(c);
}

int QvScanletDevices::WayMode() const
{
    return mWay == QvWay::Spot ? kMvModeReflectance : kMvModeReflectanceScan;
}

void QvScanletDevices::ConnectionChanged(QvContext& c)
{
    if (!mOpen)
        mAmbient = false;
    if (mConnectionChanged)
        mConnectionChanged(c);
}

// ---- device jobs ----

void QvScanletDevices::Notice(const std::string& text)
{
    const std::lock_guard<std::mutex> hold(mNoticeLock);
    mNotices.push_back(text);
}

void QvScanletDevices::RelayNotices(QvContext& c)
{
    std::vector<std::string> notices;
    {
        const std::lock_guard<std::mutex> hold(mNoticeLock);
        notices.swap(mNotices);
    }
    for (const std::string& text : notices)
        Status(c, kQvStatusText, text, mWaitShown ? kQvWaitCancellable : 0);
}

// The device's work runs on a thread of its own, so that the window keeps painting while
// an instrument waits; what is done quickly is finished before the call returns, what
// takes longer is shown as a wait the operator may end.
void QvScanletDevices::Run(QvContext& c, Job kind, const std::string& wait, std::function<void()> work,
    std::function<void(QvContext&)> done)
{
    constexpr auto kInline = std::chrono::milliseconds(50);
    mDone = std::move(done);
    mJobKind = kind;
    mCancelled = false;
    mWaitShown = false;
    mJob = std::async(std::launch::async, std::move(work));
    if (mJob.wait_for(kInline) == std::future_status::ready) {
        Poll(c);
        return;
    }
    mWaitShown = true;
    Status(c, kQvStatusText, wait, kQvWaitCancellable);
    RelayNotices(c);
}

// The operator ends the wait: told at once; the work is dropped when it returns.
void QvScanletDevices::Cancel(QvContext& c)
{
    if (mCancelled)
        return;
    mCancelled = true;
    MvSimKit::CancelOperator();
    if (mJobKind == Job::Connect) {
        mResume = false;
        Status(c, kQvStatusClosed); // not connected, still chosen: Connect stays at hand
    } else {
        Status(c, kQvStatusPlain, "%EMPTY%");
    }
    Status(c, kQvStatusWarning, mDeviceName + ": cancelled");
}

bool QvScanletDevices::Poll(QvContext& c)
{
    if (!mJob.valid())
        return true;
    if (!mCancelled)
        RelayNotices(c);
    if (mJob.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (!mCancelled)
            ShowProgress(c);
        return false;
    }
    std::function<void(QvContext&)> done = std::move(mDone);
    mDone = nullptr;
    std::optional<MvError> failure;
    try {
        mJob.get();
    } catch (const MvError& e) {
        failure = e;
    }
    mJob = {};
    if (mCancelled) {
        // Told when the operator cancelled: a connection made meanwhile is closed, readings
        // are not kept.
        {
            const std::lock_guard<std::mutex> hold(mNoticeLock);
            mNotices.clear();
        }
        MvSimKit::SetOperator([this](const std::string& what) { Notice(what); });
        mCancelled = false;
        if (mJobKind == Job::Connect) {
            try {
                mDevice->Close();
            } catch (const MvError& e) {
                c.Log("# close: " + QvErrorText(e));
            }
            mOpen = false;
            ConnectionChanged(c);
        }
        return true;
    }
    RelayNotices(c);
    if (failure) {
        Status(c, kQvStatusPlain, "%EMPTY%");
        Fault(c, *failure);
        return true;
    }
    if (mWaitShown)
        Status(c, kQvStatusPlain, "%EMPTY%"); // the wait has ended
    if (done)
        done(c);
    return true;
}

// A scan that outlasts a heartbeat says how far it got, by the samples the instrument has
// read (the TECHKON service reads in a process of its own: its scans say only that they
// run).
void QvScanletDevices::ShowProgress(QvContext& c)
{
    if (mProgressTotal < 2)
        return;
    const int read = mDeviceName.rfind("TECHKON ", 0) == 0 ? 0 : std::min(MvSimKit::SamplesRead(), mProgressTotal);
    if (read == mProgressShown)
        return;
    mProgressShown = read;
    // A wait already offered for cancelling stays one.
    Status(c, kQvStatusBusy,
        mDeviceName + ": " + (read > 0 ? std::to_string(read) + " of " : std::string()) + std::to_string(mProgressTotal)
            + " patches read...",
        mWaitShown ? kQvWaitCancellable : 0);
}

// The measure direction choice: emptied, the ways of the device, the current one selected.
void QvScanletDevices::SendWays(QvContext& c)
{
    c.Send({QvId::SupportsCommand, mMain, QvId::MeasureDirection, QvSigned(-1), {}});
    for (const QvWay way : mWays)
        c.Send({QvId::SupportsCommand, mMain, QvId::MeasureDirection, QvSigned(static_cast<int>(way)),
            WayText(way)});
    c.Send({QvId::MeasureDirection, mMain, QvSigned(static_cast<int>(mWay)), 0, WayText(mWay)});
}

void QvScanletDevices::ChooseWay(int way, QvContext& c)
{
    if (!Connected())
        return;
    const auto found = std::find(mWays.begin(), mWays.end(), static_cast<QvWay>(way));
    if (found == mWays.end()) {
        Status(c, kQvBoxWarning, mDeviceName + " does not measure that way");
        c.Send({QvId::MeasureDirection, mMain, QvSigned(static_cast<int>(mWay)), 0, WayText(mWay)});
        return;
    }
    try {
        // In ambient light the instrument stays so; the way counts once it measures charts.
        if (!mAmbient)
            mDevice->SetMode(*found == QvWay::Spot ? kMvModeReflectance : kMvModeReflectanceScan);
        mWay = *found;
        mWayChosen = true;
    } catch (const MvError& e) {
        Status(c, kQvBoxError, QvErrorText(e));
    }
    c.Send({QvId::MeasureDirection, mMain, QvSigned(static_cast<int>(mWay)), 0, WayText(mWay)});
}

// The connected instrument's measurement conditions, tab-separated as the device
// names them; none when it has none or cannot say.
std::vector<std::string> QvScanletDevices::ConditionNames()
{
    char text[1024] = {};
    try {
        if (!Asks("SupportsMeasurementConditions"))
            return {};
        mDevice->GetInfo("GetMeasurementConditionNames", nullptr, text, sizeof text);
    } catch (const MvError&) {
        return {};
    }
    return QvSplitNames(text);
}

// The condition choice: emptied, one item per condition of the instrument, then its
// current condition selected (-1, none, when it has no conditions).
void QvScanletDevices::SendConditions(QvContext& c)
{
    const std::vector<std::string> names = ConditionNames();
    c.Send({QvId::ConditionItem, mMain, QvSigned(-1), 0, {}});
    for (size_t i = 0; i < names.size(); ++i)
        c.Send({QvId::ConditionItem, mMain, i, 0, names[i]});
    int current = -1;
    if (!names.empty()) {
        char answer[64] = {};
        try {
            mDevice->GetInfo("GetMeasurementCondition", nullptr, answer, sizeof answer);
            current = std::atoi(answer);
        } catch (const MvError&) {
            current = 0;
        }
        if (current < 0 || current >= static_cast<int>(names.size()))
            current = 0;
    }
    ConditionChosen(current, names);
    c.Send({QvId::Condition, mMain, QvSigned(current), 0, mConditionName});
}

void QvScanletDevices::ConditionChosen(int index, const std::vector<std::string>& names)
{
    mConditionIndex = index;
    mConditionName = index < 0 || index >= static_cast<int>(names.size()) ? std::string() : names[index];
    const std::vector<std::string> sets = Split(Answer("DataSets"), "\t");
    if (sets.size() == 1)
        mReadingCondition = sets[0];
    else if (index >= 0 && index < static_cast<int>(sets.size()))
        mReadingCondition = sets[index];
    else
        mReadingCondition = mConditionName;
}

// The user's condition, set on the connected instrument; the choices follow what it keeps.
bool QvScanletDevices::ChooseCondition(int index, QvContext& c)
{
    if (!mDevice || !mOpen || index < 0)
        return false;
    const std::string data = std::to_string(index);
    char answer[64] = {};
    try {
        mDevice->GetInfo("SetMeasurementCondition", data.c_str(), answer, sizeof answer);
    } catch (const MvError& e) {
        Status(c, kQvBoxError,
            mDeviceName + " keeps " + (mConditionName.empty() ? "its condition" : mConditionName) + ": "
                + QvErrorText(e));
        c.Send({QvId::Condition, mMain, QvSigned(mConditionIndex), 0, mConditionName});
        return false;
    }
    const std::vector<std::string> names = ConditionNames();
    if (index < static_cast<int>(names.size()))
        ConditionChosen(index, names);
    c.Send({QvId::Condition, mMain, QvSigned(mConditionIndex), 0, mConditionName});
    return true;
}

void QvScanletDevices::Disconnect(QvContext& c)
{
    if (Busy()) {
        Cancel(c);
        return;
    }
    CloseDevice(c);
}

void QvScanletDevices::CloseDevice(QvContext& c)
{
    mResume = false;
    if (mDevice && mOpen) {
        try {
            mDevice->Close();
        } catch (const MvError& e) {
            c.Log("# close: " + QvErrorText(e));
        }
    }
    mOpen = false;
    Status(c, kQvStatusClosed);
    ConnectionChanged(c);
}

void QvScanletDevices::SetChart(const MvMatrix& values, int64_t layout, const MvMatrix& samples)
{
    mValues = values;
    mLayout = layout;
    mSamples = samples;
}

// What lies under the head while the device reads patches first to last, in that order.
void QvScanletDevices::HandSamples(int first, int last)
{
    std::vector<std::vector<float>> spectra;
    for (int i = first; i < last && i < mSamples.GetCols(); ++i) {
        std::vector<float>& spectrum = spectra.emplace_back(size_t(mSamples.GetRows()));
        for (int k = 0; k < mSamples.GetRows(); ++k)
            spectrum[size_t(k)] = static_cast<float>(mSamples(k, i));
    }
    if (mDeviceName.rfind("TECHKON ", 0) == 0)
        HandToService(spectra);
    else
        MvSimKit::SetSamples(std::move(spectra));
}

// The TECHKON devices measure in the simulated device service, a process of its own: it
// takes the samples there, and the device learns of the reading by the service's
// measurement event, which its "Button" poll collects for the next Measure.
void QvScanletDevices::HandToService(const std::vector<std::vector<float>>& spectra)
{
    if (!MvTechkonHandSamples(MvTechkonServicePort(), spectra))
        throw MvError(MvErr::IOErr, "The Techkon device service did not take the sample");
    constexpr int kPolls = 100; // each waits at most half a millisecond
    char answer[8] = {};
    for (int i = 0; i < kPolls; ++i) {
        mDevice->GetInfo("Button", nullptr, answer, sizeof answer);
        if (answer[0] == '1')
            return;
    }
    throw MvError(MvErr::IOErr, (mDeviceName + " sent no measurement").c_str());
}

namespace {

void RequireReading(const MvVector& reading, int patch)
{
    if (reading.GetDim() == 0)
        throw MvError(MvErr::GeneralErr, ("The instrument gave no reading for patch " + std::to_string(patch + 1)).c_str());
}

} // namespace

// The eXact sets a strip scan up through its queries and reports the strip scanned by its
// state query (codes of "QueryDevice"); a paper-white reading, when it wants one, comes first.
bool QvScanletDevices::ScansByQueries() { return !Answer("PatchCount").empty(); }

void QvScanletDevices::AwaitState(int wanted, const char* what)
{
    constexpr int kPolls = 20; // each poll waits for the operator at most once
    constexpr int kNoReferences = 4;
    constexpr int kConditionChanged = 7;
    constexpr int kLost = 8;
    for (int i = 0; i < kPolls; ++i) {
        const int state = std::atoi(Answer("QueryDevice").c_str());
        if (state == wanted)
            return;
        if (state == kLost)
            throw MvError(MvErr::MeasDeviceNotFound, (mDeviceName + " reported a scan error").c_str());
        if (state == kConditionChanged)
            throw MvError(MvErr::GeneralErr, "The measurement condition changed on the instrument: measure again");
        if (state == kNoReferences)
            throw MvError(MvErr::GeneralErr, "The instrument has no patches to scan");
    }
    throw MvError(MvErr::GeneralErr, (mDeviceName + ": " + what).c_str());
}

void QvScanletDevices::SetUpQueriedScan(int first, int last)
{
    constexpr int kPaperComplete = 3;
    constexpr double kStripPatchMm = 10.0; // the simulated chart's patches
    char none[256] = {};
    // The condition in use taken first, so that the state polls report no change of it.
    Answer("HasFilterChanged");
    if (Answer("NeedsPaperWhite") == "1") {
        mDevice->GetInfo("PaperWhite", nullptr, none, sizeof none);
        AwaitState(kPaperComplete, "no paper-white reading");
        mDevice->Measure(MvVector());
        MvVector paper;
        mDevice->GetData(paper); // the instrument's own, delivered once before the scan
        if (paper.GetDim() == 0)
            throw MvError(MvErr::GeneralErr, "The instrument gave no paper-white reading");
    }
    mDevice->GetInfo("PatchCount", std::to_string(last - first).c_str(), none, sizeof none);
    if (!(MvString(Answer("PatchWidth").c_str()).ToDouble() > 0))
        mDevice->GetInfo("PatchWidth", std::to_string(kStripPatchMm).c_str(), none, sizeof none);
    mDevice->GetInfo("Measure", nullptr, none, sizeof none);
}

void QvScanletDevices::Scan(int first, int last, Readings& readings)
{
    constexpr int kDataReady = 5;
    HandSamples(first, last);
    const bool queried = ScansByQueries();
    if (queried)
        SetUpQueriedScan(first, last);
    for (int i = first; i < last; ++i)
        mDevice->Measure(mValues.GetColumn(i));
    if (queried)
        AwaitState(kDataReady, "the strip was not scanned");
    mDevice->Measure(MvVector());
    MvSimKit::ChartPlaced(); // for a chart reader that waits for its sheet
    MvVector reading;
    for (int i = first; i < last; ++i) {
        mDevice->GetData(reading);
        RequireReading(reading, i);
        readings.emplace_back(i, reading);
    }
    mDevice->GetData(reading); // the empty end, which clears the scan
}

void QvScanletDevices::Measure(int patch, QvContext& c, std::function<void(QvContext&, const Readings&)> keep)
{
    if (!mOpen) {
        // Resumable: connected again first, then measured.
        if (!ServiceAnswers()) {
            Status(c, kQvStatusError, mDeviceName + ": " + ServiceMissing());
            return;
        }
        Connect(c, [this, patch, keep = std::move(keep)](QvContext& context) mutable {
            Measure(patch, context, std::move(keep));
        });
        return;
    }
    auto readings = std::make_shared<Readings>();
    const int rowLength = std::max<int>(1, static_cast<int>(std::abs(mLayout)));
    const QvChartPage page = PageOf(patch);
    mProgressTotal = mWay == QvWay::Chart ? page.last - page.first
        : mWay == QvWay::Rows             ? std::min(rowLength, mValues.GetCols() - patch / rowLength * rowLength)
                                          : 0;
    mProgressShown = -1;
    Run(
        c, Job::Measure, "Measuring with " + mDeviceName + "...",
        [this, patch, page, readings] {
            const int n = mValues.GetCols();
            if (mWay == QvWay::Chart) {
                PlaceChart(page);
                Scan(page.first, page.last, *readings);
                return;
            }
            if (mWay == QvWay::Rows) {
                const int rowLength = std::max<int>(1, static_cast<int>(std::abs(mLayout)));
                const int first = patch / rowLength * rowLength;
                if (KeepsJob()) {
                    // The chart, then a new measurement (which starts at row 0) of this row.
                    DescribeJob(n, (n + rowLength - 1) / rowLength, rowLength);
                    mDevice->GetInfo("StartMeasurement", nullptr, nullptr, 0);
                    mDevice->GetInfo("SetActualRow", std::to_string(patch / rowLength).c_str(), nullptr, 0);
                }
                Scan(first, std::min(n, first + rowLength), *readings);
                return;
            }
            HandSamples(patch, patch + 1);
            MvVector reading;
            mDevice->Measure(mValues.GetColumn(patch));
            mDevice->GetData(reading);
            RequireReading(reading, patch);
            readings->emplace_back(patch, reading);
        },
        [keep = std::move(keep), readings](QvContext& context) { keep(context, *readings); });
}

bool QvScanletDevices::BeginEmission(QvContext& c)
{
    if (!mDevice || !mOpen) {
        Status(c, kQvBoxWarning, "No instrument connected");
        return false;
    }
    try {
        mDevice->SetMode(kMvModeEmission);
    } catch (const MvError& e) {
        Status(c, kQvBoxError, QvErrorText(e));
        return false;
    }
    return true;
}

MvVector QvScanletDevices::ReadEmission(const MvVector& rgb)
{
    MvVector reading;
    mDevice->Measure(rgb);
    mDevice->GetData(reading);
    return reading;
}

void QvScanletDevices::EndEmission(QvContext& c)
{
    if (!mDevice || !mOpen)
        return;
    try {
        mDevice->SetMode(mAmbient ? kMvModeAmbient : WayMode());
    } catch (const MvError& e) {
        c.Log("# mode: " + QvErrorText(e));
    }
}

bool QvScanletDevices::MeasuresAmbient()
{
    return Connected() && Supports(kMvModeAmbient);
}

bool QvScanletDevices::SetAmbient(bool on, QvContext& c)
{
    if (Connected()) {
        try {
            mDevice->SetMode(on ? kMvModeAmbient : WayMode());
        } catch (const MvError& e) {
            Status(c, kQvBoxError, QvErrorText(e));
            return false;
        }
    }
    mAmbient = on && Connected();
    return true;
}

// The simulated instruments see D50 as the room's light.
void QvScanletDevices::MeasureAmbient(QvContext& c, std::function<void(QvContext&, const MvVector&)> show)
{
    if (!Connected() || !mAmbient)
        return;
    auto reading = std::make_shared<MvVector>();
    Run(
        c, Job::Measure, "Measuring the light with " + mDeviceName + "...",
        [this, reading] {
            mDevice->Measure(MvColors::XYZWhiteD50());
            mDevice->GetData(*reading);
            if (reading->GetDim() == 0)
                throw MvError(MvErr::GeneralErr, "The instrument gave no reading of the light");
        },
        [show = std::move(show), reading](QvContext& context) { show(context, *reading); });
}
