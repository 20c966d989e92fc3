// The default mode for the measuring program: devices from the plug-ins beside the
// program, a reference chart, patch and row measurements and their transfer as files.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <numeric>
#include <optional>
#include <sstream>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvMeasurementChart.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvEmission.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexCore.h"
#include "QuorvexDeviceCommands.h"
#include "QuorvexFiles.h"
#include "QuorvexMonitor.h"
#include "QuorvexProfiles.h"
#include "QuorvexScanletDevices.h"

namespace {

// Param2 of 3013: -2 opens (Param 0) or closes (1) the colour entry, 1 its current
// patch, 3 a typed value.
constexpr int64_t kEntryDialog = -2;
constexpr int64_t kEntryCurrent = 1;
constexpr int64_t kEntryValue = 3;

constexpr const char* kOpenRequest = "Open reference chart\t*.txt\tCGATS (*.txt;*.ti1;*.ti2;*.ti3;*.cie)|"
                                     "*.txt;*.ti1;*.ti2;*.ti3;*.cie|CxF (*.cxf)|*.cxf|All files (*)|*\t";
// Param2 of 3011: the records are of the patches from Param2 - 1 on (0: every patch).
// 3014 with Param2 kMarksAdded marks patches besides the marks there are; the measured
// patches are framed in green.
constexpr int64_t kMarksAdded = 1;
constexpr const char* kMeasuredMark = "0 170 0";
// The patches that a gap message names, at most.
constexpr size_t kGapNames = 6;

constexpr const char* kSaveRequest
    = "Save measurement\tMeasurement.txt\tCGATS (*.txt)|*.txt|CGATS XML (*.xml)|*.xml\t";

struct Entry {
    int id = 0;
    std::string date;
    std::string reference;
    std::string device;
    MvColorChart chart;
    int patches = 0;
    std::string kind = "Reflectance";
    std::string transferredTo; // the file this session's Transfer wrote, empty before

    // The seven lines of an overview entry: id, date, parts C, A, D, B, state.
    std::string Text() const
    {
        return std::to_string(id) + "\n" + date + "\n" + std::to_string(patches) + (patches == 1 ? " patch\n" : " patches\n")
            + reference + "\n" + device + "\n" + kind + "\nMeasured";
    }
};

class Scanlet : public QvProgram, private QvMonitorHost, private QvWizardHost {
public:
    explicit Scanlet(QvContext& c)
        : mDevices(c)
    {
        // The profile list lives as long as the library: read while it starts.
        mProfiles = QvInstalledProfiles(0);
        mDevices.OnConnection([this](QvContext& context) { AmbientState(context); });
    }

    uint64_t MainId() const override { return mMain; }

    int64_t DeviceIndex(const std::string& name) const override { return mDevices.Index(name); }

    void Tick(QvContext& c) override
    {
        if (!mDevices.Poll(c))
            return;
        while (!mHeld.empty() && !mDevices.Busy()) {
            const QvMessage m = std::move(mHeld.front());
            mHeld.pop_front();
            Handle(m, c);
        }
        if (!mDevices.Busy()) {
            mMonitor.Tick(c);
            mDevices.Watch(c);
            if (mQuitAfterOverview) {
                mQuitAfterOverview = false;
                AskBeforeClosing(c, true);
            }
        }
    }

    void Handle(const QvMessage& m, QvContext& c) override
    {
        // While an instrument works what follows waits for it, in order; a disconnect
        // cancels the instrument's wait for the operator.
        if (mDevices.Busy() && !(m.id == QvId::ConnectDevice && m.param == 0)) {
            mHeld.push_back(m);
            return;
        }
        if (mMonitor.Handle(m, c) || mWizard.Handle(m, c))
            return;
        const int32_t p = static_cast<int32_t>(m.param);
        switch (m.id) {
        case QvId::ScanletStart:
            mMain = c.NewId();
            mDevices.SetMain(mMain);
            c.Send({QvId::ScanletStart, 0, mMain, 0, {}});
            for (size_t i = 0; i < mDevices.Names().size(); ++i)
                c.Send({QvId::DeviceEntry, mMain, i, 0, mDevices.Names()[i]});
            c.Send({QvId::DeviceListDone, mMain, 0, 0, {}});
            SendRecent(c);
            SendPredefined(c);
            SendProfiles(c);
            ToolButtons(c);
            c.Send({QvId::SupportsCommand, mMain, QvId::ScanletPredefined, 0, {}}); // no reference yet
            AmbientState(c);
            c.Send({QvId::ScanletShow, 0, 0, 0, {}});
            break;
        case QvId::CommandLine: {
            // The first line is the program; every argument names a chart, the last one stays.
            std::istringstream lines(m.text);
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line))
                if (!line.empty())
                    LoadChart(line, c);
            break;
        }
        case QvId::OpenRecent: {
            const std::vector<std::string> recent = QvRecentFiles(c);
            if (m.param < recent.size())
                LoadChart(recent[m.param], c);
            break;
        }
        case QvId::ClearRecentFiles:
            QvForgetRecent(c);
            SendRecent(c);
            break;
        case QvId::ScanletPredefined: {
            const std::vector<std::string> charts = QvPredefinedCharts();
            if (m.param < charts.size())
                LoadChart(charts[m.param], c, [this, index = m.param](QvContext& context) {
                    context.Send({QvId::ScanletPredefined, mMain, index, 0, {}});
                });
            break;
        }
        case QvId::SelectDevice:
            if (p >= 0)
                SelectDevice(p, c);
            break;
        case QvId::MeasureDirection:
            mDevices.ChooseWay(p, c);
            break;
        case QvId::ConnectDevice:
            p == 1 ? mDevices.Connect(c) : mDevices.Disconnect(c);
            break;
        case QvId::Condition:
            mDevices.ChooseCondition(p, c);
            break;
        case QvId::Open:
            if (!m.text.empty())
                LoadChart(m.text, c);
            else
                AskForChart(Documents(), c);
            break;
        case QvId::MeasurePatch:
            Measure(p, c);
            break;
        case QvId::PatchCommand:
            if (static_cast<int32_t>(m.param2) == kEntryValue)
                EnterValue(p, m.text, c);
            break;
        case QvId::AmbientMode:
            SetAmbient(true, c);
            break;
        case QvId::AmbientMeasure:
            MeasureAmbient(c);
            break;
        case QvId::EvaluationProfile:
            mEvaluationProfile = m.text;
            c.Send({QvId::EvaluationProfile, mMain, 0, 0, mEvaluationProfile});
            break;
        case QvId::DeleteEntries:
            AskToDelete(m.text, true, c);
            break;
        case QvId::ScanletCommand:
            if (m.text == "TransferData") {
                for (Entry& e : mEntries)
                    Transfer(e, c);
            } else if (m.text == "OpenCharts") {
                AskForChart(ChartsFolder(c), c);
            } else if (m.text == "AddDataEntry") {
                OpenColorEntry(c);
            } else if (m.text == "ClearData") {
                if (!mEntries.empty())
                    AskToDelete(std::to_string(mEntries.back().id), false, c);
            } else if (m.text == "SetMode") {
                SetAmbient(p == 2, c);
            } else if (m.text == "ShowData") {
                c.Ask({QvId::ShowOverview, mMain, 0, 0, {}}, [](const QvMessage&, QvContext&) {});
            }
            break;
        case QvId::ShowOverview:
            SendEntries(c);
            break;
        case QvId::MeasuredCharts:
            // The overview's click: the measurement the operator chose, for Save.
            if (p > 0 && FindEntry(p))
                mChosenEntry = p;
            break;
        case QvId::TransferIds:
            if (m.param == 0) {
                std::istringstream ids(m.text);
                for (int id; ids >> id;)
                    if (Entry* e = FindEntry(id))
                        Transfer(*e, c);
                // Transfer & Quit: what is left untransferred is asked for as Exit asks,
                // once the overview has closed (the next heartbeat).
                if (m.param2 == 1)
                    mQuitAfterOverview = true;
            }
            break;
        case QvId::Save:
            c.Ask({QvId::SelectSaveFile, mMain, 0, 0, kSaveRequest + Documents()},
                [this](const QvMessage& answer, QvContext& context) {
                    if (answer.param == 1 && !answer.text.empty())
                        SaveAs(answer.text, static_cast<int>(answer.param2), context);
                });
            break;
        case QvId::Quit:
            if (mMain)
                AskBeforeClosing(c);
            break;
        case QvId::CloseWindow:
            if (m.target != 0)
                c.Send({QvId::CloseWindow, m.target, 0, 0, {}});
            else if (mMain)
                c.Defer({QvId::CloseWindow, mMain, 0, 0, {}});
            break;
        default:
            break;
        }
    }

private:
    static std::string Documents() { return GetShellFolder(kMvShellDocuments).c_str(); }

    Entry* FindEntry(int id)
    {
        const auto found
            = std::find_if(mEntries.begin(), mEntries.end(), [id](const Entry& e) { return e.id == id; });
        return found == mEntries.end() ? nullptr : &*found;
    }

    // A chart is measured with one instrument: with readings of another begun the user
    // chooses first (Cancel keeps the instrument and the readings; the choice shows it).
    void SelectDevice(int index, QvContext& c)
    {
        const std::vector<std::string>& names = mDevices.Names();
        if (!Measuring() || index >= static_cast<int>(names.size()) || names[index] == mDevices.Name()) {
            mDevices.Select(index, c);
            return;
        }
        const int64_t before = mDevices.Index(mDevices.Name());
        AskToKeepWork(
            "The chart being measured has readings of " + mDevices.Name()
                + " that are not transferred. Transfer them before choosing " + names[index] + "?",
            [this, index](QvContext& context) {
                DropReadings(context);
                mDevices.Select(index, context);
            },
            c,
            [this, before](QvContext& context) {
                context.Send({QvId::SelectDevice, mMain, QvSigned(before), 0, mDevices.Name()});
            });
    }

    // The chart's readings dropped: its patches show their reference colours again.
    void DropReadings(QvContext& c)
    {
        if (Measuring())
            ClearReadings(c);
    }

    // No patch of the chart of n patches read yet.
    void ResetReadings(int n)
    {
        mReadings.assign(n, std::nullopt);
        mReadingConditions.assign(n, std::string());
        mMeasured = 0;
        mPassDone = false;
        mMeasuredHex = mReferenceHex;
        mEntryDevice.clear();
    }

    // The chooser for a reference chart, opened in the folder.
    void AskForChart(const std::string& folder, QvContext& c)
    {
        c.Ask({QvId::SelectLoadFile, mMain, 0, 0, kOpenRequest + folder},
            [this](const QvMessage& answer, QvContext& context) {
                if (answer.param == 1 && !answer.text.empty())
                    LoadChart(answer.text, context);
            });
    }

    // A new chart drops the readings of the one being measured: the user chooses first.
    void LoadChart(const std::string& path, QvContext& c, std::function<void(QvContext&)> loaded = {})
    {
        const auto load = [this, path, loaded](QvContext& context) {
            if (OpenReference(path, context) && loaded)
                loaded(context);
        };
        if (!Measuring()) {
            load(c);
            return;
        }
        const size_t slash = path.find_last_of('/');
        AskToKeepWork("The chart being measured has readings that are not transferred. Transfer them "
                      "before opening "
                + (slash == std::string::npos ? path : path.substr(slash + 1)) + "?",
            load, c);
    }

    // The user's folder of charts, made on first use.
    std::string ChartsFolder(QvContext& c)
    {
        const std::string folder = Documents() + "/Quorvex/Charts";
        try {
            MvFileSpec dir;
            dir.SetPath(folder.c_str());
            CreateDirs(dir, true);
        } catch (const MvError& e) {
            c.Log("# charts folder: " + QvErrorText(e));
        }
        return folder;
    }

    // Open Recent, newest at the top: 4390 empties it, each 4391 goes to the top.
    void SendRecent(QvContext& c)
    {
        const std::vector<std::string> recent = QvRecentFiles(c);
        c.Send({QvId::ClearRecentMenu, mMain, 0, 0, {}});
        for (size_t i = recent.size(); i-- > 0;)
            c.Send({QvId::RecentMenuEntry, mMain, i, 0, recent[i]});
    }

    // Open Predefined: the charts of the installed colour packages by file name.
    void SendPredefined(QvContext& c)
    {
        c.Send({QvId::ScanletPredefined, mMain, QvSigned(-1), 0, {}});
        const std::vector<std::string> charts = QvPredefinedCharts();
        for (size_t i = 0; i < charts.size(); ++i) {
            const size_t slash = charts[i].find_last_of('/');
            c.Send({QvId::ScanletPredefined, mMain, i, i,
                slash == std::string::npos ? charts[i] : charts[i].substr(slash + 1)});
        }
    }

    bool OpenReference(const std::string& path, QvContext& c)
    {
        MvColorChart chart;
        std::string error;
        if (!QvReadChart(path, chart, error)) {
            c.Send({QvId::ShowError, 0, 0, 0, error});
            return false;
        }
        const int n = QvPatchCount(chart);
        MvMatrix values = chart.GetDataSetByType(MvColorType::DeviceClass);
        if (values.GetCols() != n)
            values = chart.GetDataSetByType(MvColorType::CIEClass);
        if (n == 0 || values.GetCols() != n) {
            c.Send({QvId::ShowError, 0, 0, 0, "The chart holds no patch values to measure"});
            return false;
        }
        mReference = chart;
        mValues = values;
        MvMatrix referenceLab = QvChartLab(chart);
        mHasColours = referenceLab.GetCols() == n;
        const size_t slash = path.find_last_of('/');
        mReferenceName = slash == std::string::npos ? path : path.substr(slash + 1);
        mLayout = QvLayoutParam(mReference, n);
        if (mHasColours) {
            mDevices.SetChart(mValues, mLayout, QvSampleSpectra(mReference, referenceLab));
        } else {
            // Shown in the colours of their device values; nothing lies under a head.
            referenceLab = ColorConvert(MvColorType::Lab, values);
            mDevices.SetChart(mValues, mLayout, MvMatrix());
        }
        mReferenceHex = QvPatchHex(referenceLab);
        ResetReadings(n);
        c.Send({QvId::MarkPatches, mMain, 0, 0, {}});
        c.Send({QvId::ColorSetCmpData, mMain, QvSigned(mLayout), 0, mReferenceHex});
        // Nothing measured yet: the measured half shows the reference too.
        c.Send({QvId::ColorSetData, mMain, QvSigned(mLayout), 0, mMeasuredHex});
        c.Send({QvId::ColorSetInfo, mMain, QvSigned(-1), 0,
            mReferenceName + ", " + std::to_string(n) + " patches"});
        if (!mHasColours)
            mDevices.Status(c, kQvStatusWarning, NothingToMeasure());
        // The reference's information picture: what the chart says of itself.
        std::string about = path + "\n" + std::to_string(n) + " patches";
        for (const char* key : {"DESCRIPTOR", "ORIGINATOR", "PRINT_CONDITIONS"})
            if (const MvString value = mReference.GetInfo().GetValue(key); !value.IsEmpty())
                about += std::string("\n") + value.c_str();
        c.Send({QvId::SupportsCommand, mMain, QvId::ScanletPredefined, 0, about});
        ToolButtons(c);
        QvRememberRecent(c, path);
        SendRecent(c);
        return true;
    }

    // A chart of device values alone: the instruments that read the printed sheet find
    // no colours there.
    std::string NothingToMeasure() const
    {
        return mReferenceName
            + " holds no colours of its patches (no Lab, XYZ or spectra): the simulated "
              "instruments have nothing to measure on it; the Simulon devices measure its "
              "device values.";
    }

    // Message 3, selector 2313: bit 0 delete, bit 1 add, bits 3 and 4 transfer, bit 5
    // the reference choice, which lists imported charts (none here).
    void ToolButtons(QvContext& c)
    {
        const bool measured = !mEntries.empty();
        const uint64_t bits = (measured ? 1u : 0u) | (mReadings.empty() ? 0u : 2u) | (measured ? 0x18u : 0u);
        c.Send({QvId::SupportsCommand, mMain, QvId::MeasuredCharts, bits, {}});
        c.Send({QvId::MenuState, mMain, 0, measured ? 1u : 0u, {}});
    }

    void Measure(int patch, QvContext& c)
    {
        const int n = static_cast<int>(mReadings.size());
        if (!mDevices.Connected() && !mDevices.Resumable()) {
            mDevices.Status(c, kQvBoxWarning, "No instrument connected");
            return;
        }
        if (patch < 0 || patch >= n)
            return;
        if (!mHasColours && !mDevices.MeasuresPatchValues()) {
            mDevices.Status(c, kQvBoxWarning, NothingToMeasure());
            return;
        }
        mDevices.Measure(patch, c, [this](QvContext& context, const QvScanletDevices::Readings& readings) {
            std::vector<int> taken;
            for (const auto& [index, reading] : readings) {
                Keep(index, reading, mDevices.ReadingCondition(), context);
                taken.push_back(index);
            }
            Taken(taken, context);
        });
    }

    // What the readings changed, shown: their patches' records and marks, the count, and
    // whether the chart is complete or has patches left behind; a good reading ends what
    // the status line said before. The chart complete becomes a measurement.
    void Taken(const std::vector<int>& taken, QvContext& c)
    {
        if (taken.empty())
            return;
        // Runs of neighbouring patches, each one message.
        std::string marks = kMeasuredMark;
        for (size_t i = 0; i < taken.size();) {
            size_t end = i + 1;
            while (end < taken.size() && taken[end] == taken[end - 1] + 1)
                ++end;
            const size_t record = mMeasuredHex.size() / mReadings.size();
            c.Send({QvId::ColorSetData, mMain, QvSigned(mLayout), QvSigned(taken[i] + 1),
                mMeasuredHex.substr(size_t(taken[i]) * record, (end - i) * record)});
            for (; i < end; ++i)
                marks += " " + std::to_string(taken[i]);
        }
        c.Send({QvId::MarkPatches, mMain, 0, QvSigned(kMarksAdded), marks});
        const int n = static_cast<int>(mReadings.size());
        c.Send({QvId::ColorSetInfo, mMain, QvSigned(-1), 0,
            mReferenceName + ", " + std::to_string(n) + (n == 1 ? " patch, " : " patches, ") + std::to_string(mMeasured)
                + " measured"});
        if (mMeasured == n) {
            mDevices.Status(c, kQvStatusInformation,
                mReferenceName + " is complete: all " + std::to_string(n) + " patches measured.");
            Complete(c);
            return;
        }
        const bool reachedEnd = std::find(taken.begin(), taken.end(), n - 1) != taken.end();
        const QvChartPage page = mDevices.PageOf(taken.back());
        if (reachedEnd)
            mDevices.Status(c, kQvStatusWarning, Gaps());
        else if (mDevices.ReadsPages() && page.pages > 1)
            mDevices.Status(c, kQvStatusInformation,
                "Page " + std::to_string(page.page + 1) + " of " + std::to_string(page.pages) + " of " + mReferenceName
                    + " is read: lay the next page and measure it.");
        else
            mDevices.Status(c, kQvStatusPlain, "%EMPTY%");
    }

    // The patches not measured yet, whole rows of the chart's layout by their number.
    std::string Gaps() const
    {
        const int n = static_cast<int>(mReadings.size());
        const int row = std::max(1, std::min(n, static_cast<int>(std::abs(mLayout))));
        const bool columns = mLayout > 0; // a positive layout fixes rows, patches run down columns
        const int lines = columns ? row : (n + row - 1) / row;
        const int length = columns ? (n + row - 1) / row : row;
        std::vector<std::string> names;
        const auto patchAt = [&](int line, int k) { return columns ? k * row + line : line * row + k; };
        for (int line = 0; line < lines; ++line) {
            std::vector<int> missing;
            int present = 0;
            for (int k = 0; k < length; ++k) {
                const int i = patchAt(line, k);
                if (i >= n)
                    continue;
                ++present;
                if (!mReadings[i])
                    missing.push_back(i);
            }
            if (missing.empty())
                continue;
            if (static_cast<int>(missing.size()) == present && present > 1) {
                names.push_back("row " + std::to_string(line + 1));
                continue;
            }
            for (int i : missing)
                names.push_back(PatchName(i));
        }
        std::string list;
        for (size_t k = 0; k < names.size() && k < kGapNames; ++k)
            list += (k ? ", " : "") + names[k];
        if (names.size() > kGapNames)
            list += ", ...";
        const int left = static_cast<int>(mReadings.size()) - mMeasured;
        return std::to_string(left) + (left == 1 ? " patch" : " patches") + " of " + mReferenceName
            + " not measured yet: " + list;
    }

    std::string PatchName(int patch) const
    {
        MvString name = mReference.GetPatchField(MvPatchField::SampleName, patch);
        if (name.IsEmpty())
            name = mReference.GetPatchField(MvPatchField::SampleId, patch);
        return name.IsEmpty() ? std::to_string(patch + 1) : name.c_str();
    }

    // The readings of the chart dropped: the pane shows the reference again, unmarked.
    void ClearReadings(QvContext& c)
    {
        ResetReadings(static_cast<int>(mReadings.size()));
        c.Send({QvId::ColorSetData, mMain, QvSigned(mLayout), 0, mMeasuredHex});
        c.Send({QvId::MarkPatches, mMain, 0, 0, {}});
    }

    // The chart data of 3011 holds the measured patches in their colours, the others in
    // their reference colours: each reading replaces its patch's record once, when it is
    // taken.
    void Keep(int patch, const MvVector& reading, const std::string& condition, QvContext& c)
    {
        // The first reading after a complete chart begins the next measurement of it.
        if (mPassDone)
            ClearReadings(c);
        if (!mReadings[patch])
            ++mMeasured;
        mReadings[patch] = reading;
        mReadingConditions[patch] = condition;
        MvMatrix lab(3, 1, MvColorType::Lab);
        lab.SetColumn(0, ColorConvert(MvColorType::Lab, reading));
        const std::string record = QvPatchHex(lab);
        mMeasuredHex.replace(static_cast<size_t>(patch) * record.size(), record.size(), record);
    }

    void Complete(QvContext& c)
    {
        const int n = static_cast<int>(mReadings.size());
        const MvVector& first = *mReadings[0];
        MvMatrix measured(first.GetDim(), n, first.GetColorType());
        for (int i = 0; i < n; ++i) {
            if (mReadings[i]->GetDim() != first.GetDim()
                || mReadings[i]->GetColorType() != first.GetColorType()) {
                mDevices.Status(c, kQvBoxError, "The readings differ in kind");
                ClearReadings(c);
                return;
            }
            measured.SetColumn(i, *mReadings[i]);
        }
        std::vector<int> all(n);
        std::iota(all.begin(), all.end(), 0);
        AddEntry(MeasurementChart(mValues, measured, mReference.GetInfo(), all, c), n);
        // The chart stays on show, measured, until a reading begins the next measurement.
        mPassDone = true;
        SendEntries(c);
    }

    void AddEntry(MvColorChart chart, int patches)
    {
        Entry e;
        e.id = ++mLastEntry;
        e.date = GetLocalDate().ToString().c_str();
        e.reference = mReferenceName;
        e.device = mEntryDevice.empty() ? mDevices.Name() : mEntryDevice;
        e.patches = patches;
        e.chart = std::move(chart);
        mEntries.push_back(std::move(e));
    }

    void SendEntries(QvContext& c)
    {
        c.Send({QvId::MeasuredCharts, mMain, QvSigned(-1), 0, {}});
        for (const Entry& e : mEntries)
            c.Send({QvId::MeasuredCharts, mMain, QvSigned(e.id), 0, e.Text()});
        c.Send({QvId::MeasuredCharts, mMain, 0, 0, {}});
        ToolButtons(c);
    }

    // Manual colour entry for the chart shown: one Lab value after the other, in patch order.
    void OpenColorEntry(QvContext& c)
    {
        if (mReadings.empty()) {
            mDevices.Status(c, kQvBoxWarning, "Load a reference chart first");
            return;
        }
        c.Send({QvId::PatchCommand, mMain, 0, QvSigned(kEntryDialog), {}});
        c.Send({QvId::ColorSetInfo, mMain, 2, 0, MvColors::GetColorTypeName(MvColorType::Lab).c_str()});
        ShowEntryPatch(NextUnread(0), c);
    }

    // Every patch is unread again once the chart was complete.
    bool Unread(int patch) const { return mPassDone || !mReadings[patch]; }

    int NextUnread(int from) const
    {
        const int n = static_cast<int>(mReadings.size());
        for (int i = 0; i < n; ++i)
            if (Unread((from + i) % n))
                return (from + i) % n;
        return n;
    }

    // The current patch of the entry: its index, name and reference values.
    void ShowEntryPatch(int patch, QvContext& c)
    {
        c.Send({QvId::PatchCommand, mMain, QvSigned(patch), QvSigned(kEntryCurrent), {}});
        if (patch >= static_cast<int>(mReadings.size()))
            return;
        MvString name = mReference.GetPatchField(MvPatchField::SampleName, patch);
        if (name.IsEmpty())
            name = mReference.GetPatchField(MvPatchField::SampleId, patch);
        c.Send({QvId::ColorSetInfo, mMain, 0, 0, name.IsEmpty() ? std::to_string(patch + 1) : name.c_str()});
        const MvVector values = mValues.GetColumn(patch);
        c.Send({QvId::ColorSetInfo, mMain, 4, 0,
            std::string(values.ToString("%3.1f ").c_str()) + " ("
                + MvColors::GetColorTypeName(values.GetColorType()).c_str() + ")"});
    }

    // A typed Lab value as the patch's reading; a text that is no Lab value is said so.
    void EnterValue(int patch, const std::string& text, QvContext& c)
    {
        if (patch < 0 || patch >= static_cast<int>(mReadings.size()))
            return;
        const MvVector lab = MvColors::ColorFromString(MvColorType::Lab, text.c_str(), false);
        if (lab.GetDim() != 3) {
            mDevices.Status(c, kQvBoxWarning, "Enter L*, a* and b* as three numbers, e.g. 50 0 0");
            return;
        }
        if (mEntryDevice.empty())
            mEntryDevice = "Manual entry";
        Keep(patch, lab, {}, c);
        const bool last = mMeasured == static_cast<int>(mReadings.size());
        if (last)
            c.Send({QvId::PatchCommand, mMain, 1, QvSigned(kEntryDialog), {}});
        Taken({patch}, c);
        if (!last)
            ShowEntryPatch(NextUnread(patch + 1), c);
    }

    // The overview's or the panel's Delete: the user confirms first.
    void AskToDelete(const std::string& ids, bool overview, QvContext& c)
    {
        std::vector<int> chosen;
        std::istringstream in(ids);
        for (int id; in >> id;)
            chosen.push_back(id);
        if (chosen.empty())
            return;
        const std::string text = chosen.size() == 1
            ? "Delete measurement " + std::to_string(chosen[0]) + "?"
            : "Delete the " + std::to_string(chosen.size()) + " chosen measurements?";
        const auto remove = [this, chosen](const QvMessage& answer, QvContext& context) {
            if (static_cast<int32_t>(answer.param) != 1)
                return;
            mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                               [&](const Entry& e) {
                                   return std::find(chosen.begin(), chosen.end(), e.id) != chosen.end();
                               }),
                mEntries.end());
            SendEntries(context);
        };
        // The overview asks with its own question (2317); the panel with a yes/no box.
        c.Ask({overview ? QvId::DeleteEntries : QvId::AskYesNo, mMain, 0, 0, text}, remove);
    }

    // The installed profiles for the evaluation-profile button, the button enabled.
    void SendProfiles(QvContext& c)
    {
        c.Send({QvId::ProfileEntry, mMain, QvSigned(-1), 0, {}});
        for (const std::string& path : mProfiles)
            c.Send({QvId::ProfileEntry, mMain, 0, 0, path});
        c.Send({QvId::SupportsCommand, mMain, QvId::ProfileEntry, 0, mProfiles.empty() ? "0" : "1"});
    }

    // The lamp button and the Measure Mode items: shown and enabled as the instrument can.
    void AmbientState(QvContext& c)
    {
        const bool can = mDevices.MeasuresAmbient();
        // Selector 10450: bit 0 shows the lamp, bit 1 enables it and the measure button,
        // bits 2 and 3 show and enable Transmit; the readings of the light are shown, not
        // kept, so Transmit is shown disabled.
        c.Send({QvId::SupportsCommand, mMain, QvId::AmbientMode, can ? 0x07u : 0u, {}});
        c.Send({QvId::MenuState, mMain, 1, can ? 1u : 0u, {}});
    }

    // Ambient light on the connected instrument (mode 4), or back to reflectance.
    void SetAmbient(bool on, QvContext& c)
    {
        if (on && !mDevices.MeasuresAmbient()) {
            mDevices.Status(c, kQvBoxWarning,
                mDevices.Connected() ? "The connected instrument cannot measure ambient light"
                                     : "Connect an instrument that measures ambient light first");
            c.Send({QvId::ScanletStart, mMain, 0, 0, {}});
            return;
        }
        if (!mDevices.SetAmbient(on, c))
            return;
        if (!on) {
            c.Send({QvId::ScanletStart, mMain, 0, 0, {}});
            return;
        }
        if (!mAmbientId)
            mAmbientId = c.NewId();
        c.Send({QvId::AmbientMode, mMain, mAmbientId, 0, {}});
        c.Send({QvId::AmbientButton, mAmbientId, 0, 0, {}});
    }

    // One reading of the room's light; the values the ambient page shows, computed by the
    // colour library.
    void MeasureAmbient(QvContext& c)
    {
        mDevices.MeasureAmbient(c, [this](QvContext& context, const MvVector& reading) {
            const MvVector xyz = ColorConvert(MvColorType::XYZ, reading);
            const double kelvin = CorrelatedColorTemperature(xyz);
            context.Send(
                {QvId::AmbientKelvin, mAmbientId, QvSigned(std::lround(kelvin)), 0, kelvin > 0 ? "" : "-"});
            context.Send({QvId::AmbientLux, mAmbientId, QvSigned(std::lround(xyz[1])), 0, {}});
            context.Send({QvId::AmbientXYZ, mAmbientId, 0, 0, xyz.ToString("%.2f ").c_str()});
            if (MvColors::IsSpectralColorType(reading.GetColorType()))
                context.Send({QvId::AmbientSpectrum, mAmbientId, 0, 0, reading.ToString("%.4f ").c_str()});
        });
    }

    // The readings with the reference's device values, Lab computed from the spectra by the
    // colour library, and a header naming the instrument, its serial number, the time, the
    // measurement condition of the readings (the patches of the chart taken) and the
    // reference chart with its description and printing conditions.
    MvColorChart MeasurementChart(const MvMatrix& device, const MvMatrix& measured,
        const MvColorChartInfo& reference, const std::vector<int>& patches, QvContext& c)
    {
        MvMeasurementHeader header;
        header.originator = "Scanlet";
        header.instrument = (mEntryDevice.empty() ? mDevices.Name() : mEntryDevice).c_str();
        header.serialNumber = mDevices.Serial().c_str();
        // Each condition the readings were taken in, once, in the order of their first use.
        std::vector<std::string> conditions;
        for (const int i : patches)
            if (!mReadingConditions[i].empty()
                && std::find(conditions.begin(), conditions.end(), mReadingConditions[i]) == conditions.end())
                conditions.push_back(mReadingConditions[i]);
        std::string condition;
        for (const std::string& name : conditions)
            condition += (condition.empty() ? "" : ", ") + name;
        header.condition = condition.c_str();
        header.chart = mReferenceName.c_str();
        header.descriptor = mReference.GetInfo().GetValue("DESCRIPTOR");
        header.printConditions = mReference.GetInfo().GetValue("PRINT_CONDITIONS");
        header.measured = GetLocalDate();
        try {
            return MakeMeasurementChart(device, measured, &reference, header);
        } catch (const MvError& e) {
            c.Log("# measurement chart: " + QvErrorText(e));
            return MvColorChart(device, measured, &reference);
        }
    }

    // A new file for each entry, numbered past every file the folder holds already; a
    // second Transfer of the same entry in this session writes its own file again.
    bool Transfer(Entry& e, QvContext& c)
    {
        const std::string folder = Documents() + "/Quorvex/Transfer";
        try {
            MvFileSpec dir;
            dir.SetPath(folder.c_str());
            CreateDirs(dir, true);
            std::string path = e.transferredTo;
            for (int n = e.id; path.empty(); ++n) {
                const std::string name = folder + "/Measurement-" + std::to_string(n) + ".txt";
                MvFileSpec candidate;
                candidate.SetPath(name.c_str());
                if (!FileExists(candidate))
                    path = name;
            }
            MvFileSpec file;
            file.SetPath(path.c_str());
            e.chart.WriteFile(file);
            e.transferredTo = path;
            c.Log("# transferred " + path);
            c.Send({QvId::StatusText, mMain, 1, 0, "Transferred to " + path});
            return true;
        } catch (const MvError& error) {
            c.Send({QvId::ShowError, 0, 0, 0, QvErrorText(error)});
            return false;
        }
    }

    // Filter 1 of the chooser is CGATS XML, 0 CGATS text; the name gets the filter's
    // extension when it has neither.
    void SaveAs(std::string path, int filter, QvContext& c)
    {
        if (mEntries.empty()) {
            c.Send({QvId::ShowError, 0, 0, 0, "Nothing has been measured yet"});
            return;
        }
        const auto endsWith = [&path](const char* tail) {
            const size_t n = std::strlen(tail);
            return path.size() >= n
                && MvString(path.substr(path.size() - n).c_str()).CompareNoCase(tail) == 0;
        };
        if (!endsWith(".txt") && !endsWith(".xml"))
            path += filter == 1 ? ".xml" : ".txt";
        // The measurement the operator chose in the overview, else the newest.
        const Entry* chosen = FindEntry(mChosenEntry);
        try {
            MvFileSpec file;
            file.SetPath(path.c_str());
            (chosen ? *chosen : mEntries.back()).chart.WriteFile(file);
            c.Send({QvId::StatusText, mMain, 1, 0, "Saved to " + path});
        } catch (const MvError& error) {
            c.Send({QvId::ShowError, 0, 0, 0, QvErrorText(error)});
        }
    }

    // Readings of the chart are begun and not yet a measurement.
    bool Measuring() const { return !mPassDone && mMeasured > 0; }

    // Closing keeps the work: with measurements not transferred, or a chart half
    // measured, the user chooses first.
    void AskBeforeClosing(QvContext& c, bool atOnce = false)
    {
        const bool untransferred = std::any_of(
            mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.transferredTo.empty(); });
        const auto close = [this](QvContext& context) {
            context.Defer({QvId::CloseWindow, mMain, 0, 0, {}});
        };
        if (!untransferred && !Measuring()) {
            // Nothing to ask: at once when this is a heartbeat, else after the call.
            if (atOnce)
                c.Send({QvId::CloseWindow, mMain, 0, 0, {}});
            else
                close(c);
            return;
        }
        AskToKeepWork(Measuring()
                ? "A chart is being measured and its readings are not transferred. Transfer them and "
                  "the finished measurements before closing?"
                : "Measurements have not been transferred. Transfer them before closing?",
            close, c);
    }

    // Transfer, Discard or Cancel before a step that drops work. Transfer keeps the readings
    // of the chart being measured as an entry of their own and transfers every entry not
    // transferred yet; the step follows only when all of it was written. Cancel keeps
    // everything as it is, and then runs cancelled.
    void AskToKeepWork(const std::string& text, std::function<void(QvContext&)> then, QvContext& c,
        std::function<void(QvContext&)> cancelled = {})
    {
        c.Ask({QvId::AskYesNoCancel, mMain, 0, 0, text + "\tScanlet\t&Transfer|&Discard|Cancel"},
            [this, then, cancelled](const QvMessage& answer, QvContext& context) {
                const int64_t choice = static_cast<int32_t>(answer.param);
                if (choice < 0) {
                    if (cancelled)
                        cancelled(context);
                    return;
                }
                if (choice == 1) {
                    if (Measuring() && !KeepReadingsSoFar(context))
                        return;
                    bool written = true;
                    for (Entry& e : mEntries)
                        if (e.transferredTo.empty())
                            written = Transfer(e, context) && written;
                    if (!written)
                        return;
                }
                then(context);
            });
    }

    // The patches measured so far, with their names and device values, as an entry.
    bool KeepReadingsSoFar(QvContext& c)
    {
        std::vector<int> taken;
        for (int i = 0; i < static_cast<int>(mReadings.size()); ++i)
            if (mReadings[i] && mReadings[i]->GetDim() > 0)
                taken.push_back(i);
        const int n = static_cast<int>(taken.size());
        const MvVector& first = *mReadings[taken[0]];
        MvMatrix device(mValues.GetRows(), n, mValues.GetColorType());
        MvMatrix measured(first.GetDim(), n, first.GetColorType());
        MvColorChartInfo names;
        const MvArray<MvArray<MvString>>& referenceFields = mReference.GetInfo().GetPatchFields();
        for (int j = 0; j < n; ++j) {
            const MvVector& reading = *mReadings[taken[j]];
            if (reading.GetDim() != first.GetDim() || reading.GetColorType() != first.GetColorType()) {
                mDevices.Status(c, kQvBoxError, "The readings differ in kind");
                return false;
            }
            measured.SetColumn(j, reading);
            device.SetColumn(j, mValues.GetColumn(taken[j]));
            if (taken[j] < referenceFields.GetSize())
                names.GetPatchFields().Append(referenceFields[taken[j]]);
        }
        AddEntry(MeasurementChart(device, measured, names, taken, c), n);
        ClearReadings(c);
        SendEntries(c);
        return true;
    }

    // Monitor measuring: the instrument in emission mode while the dialog is open.
    bool BeginMonitorReadings(QvContext& c) override { return mDevices.BeginEmission(c); }
    MvVector ReadMonitorPatch(const MvVector& rgb) override { return mDevices.ReadEmission(rgb); }
    void EndMonitorReadings(QvContext& c) override { mDevices.EndEmission(c); }

    void MonitorMeasured(const MvMatrix& rgb, const MvMatrix& readings, QvContext& c) override
    {
        Entry e;
        e.id = ++mLastEntry;
        e.date = GetLocalDate().ToString().c_str();
        e.reference = "Monitor patches";
        e.device = mDevices.Name();
        e.patches = rgb.GetCols();
        e.kind = "Emission";
        e.chart = MvColorChart(rgb, readings);
        mEntries.push_back(std::move(e));
        SendEntries(c);
    }

    void MonitorError(const std::string& text, QvContext& c) override { mDevices.Status(c, kQvBoxError, text); }

    // The option wizards' commands on this program's instrument and reference chart.
    MvMeasDevice* WizardDevice() override { return mDevices.Device(); }
    void WizardChooseCondition(int index, QvContext& c) override { mDevices.ChooseCondition(index, c); }
    const std::string& WizardDeviceName() override { return mDevices.Name(); }
    bool WizardDeviceOpen() override { return mDevices.Connected(); }
    int WizardPatchCount() override { return static_cast<int>(mReadings.size()); }
    int WizardRowLength() override { return std::max<int>(1, static_cast<int>(std::abs(mLayout))); }
    QvChartPage WizardPage(int page) override
    {
        const int n = static_cast<int>(mReadings.size());
        if (page < 0) {
            const int next = NextUnread(0) % std::max(n, 1);
            page = next / WizardRowLength() / kQvPageRows;
        }
        return QvPageOfChart(n, mLayout, page);
    }
    // From the page's first patch not measured yet, in the device's way: a chart reader
    // takes the page, a strip instrument the row, a hand-held the patch.
    void WizardMeasureChart(QvContext& c, int page) override
    {
        const QvChartPage chosen = WizardPage(page);
        int next = chosen.first;
        while (next < chosen.last && !Unread(next))
            ++next;
        if (chosen.first < chosen.last)
            Measure(next < chosen.last ? next : chosen.first, c);
    }

    QvScanletDevices mDevices;
    std::deque<QvMessage> mHeld;
    std::vector<std::string> mProfiles; // installed profiles, for the evaluation profile
    std::string mEntryDevice; // "Manual entry" once a value was typed for the chart
    std::string mEvaluationProfile; // chosen on the device panel, empty for none
    uint64_t mAmbientId = 0;
    uint64_t mMain = 0;
    MvColorChart mReference;
    std::string mReferenceName;
    MvMatrix mValues;
    std::string mReferenceHex;
    std::string mMeasuredHex;
    int64_t mLayout = -1;
    bool mHasColours = false; // the chart holds its patches' colours (Lab, XYZ or spectra)
    std::vector<std::optional<MvVector>> mReadings;
    std::vector<std::string> mReadingConditions; // the condition of each reading, empty for none
    int mMeasured = 0; // patches of mReadings with a reading
    bool mPassDone = false; // every patch measured and listed; the next reading starts again
    std::vector<Entry> mEntries;
    int mChosenEntry = 0; // the overview's choice, 0 for none
    bool mQuitAfterOverview = false; // the overview's Transfer & Quit
    int mLastEntry = 0;
    QvMonitorRun mMonitor{*this};
    QvWizardCommands mWizard{*this};
};

} // namespace

std::unique_ptr<QvProgram> QvMakeScanlet(QvContext& context)
{
    return std::make_unique<Scanlet>(context);
}
