// The default mode for the measuring program: devices from the plug-ins beside the
// program, a reference chart, patch and row measurements and their transfer as files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <sstream>
#include <vector>

#include "MvColor/MvColorCharts.h"
#include "MvColor/MvColorTrafo.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexCore.h"
#include "QuorvexDeviceCommands.h"
#include "QuorvexMonitor.h"
#include "QuorvexScanletDevices.h"

namespace {

constexpr const char* kOpenRequest = "Open reference chart\t*.txt\tCGATS "
                                     "(*.txt;*.ti1;*.ti2;*.ti3)|*.txt;*.ti1;*.ti2;*.ti3|CxF (*.cxf)|*.cxf\t";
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

    // The seven lines of an overview entry: id, date, parts C, A, D, B, state.
    std::string Text() const
    {
        return std::to_string(id) + "\n" + date + "\n" + std::to_string(patches) + " patches\n" + reference
            + "\n" + device + "\n" + kind + "\nMeasured";
    }
};

class Scanlet : public QvProgram, private QvMonitorHost, private QvWizardHost {
public:
    explicit Scanlet(QvContext& c)
        : mDevices(c)
    {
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
        if (!mDevices.Busy())
            mMonitor.Tick(c);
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
            c.Send({QvId::ScanletShow, 0, 0, 0, {}});
            break;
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
                OpenReference(m.text, c);
            else
                c.Ask({QvId::SelectLoadFile, mMain, 0, 0, kOpenRequest + Documents()},
                    [this](const QvMessage& answer, QvContext& context) {
                        if (answer.param == 1 && !answer.text.empty())
                            OpenReference(answer.text, context);
                    });
            break;
        case QvId::MeasurePatch:
            Measure(p, c);
            break;
        case QvId::ScanletCommand:
            if (m.text == "TransferData") {
                for (const Entry& e : mEntries)
                    Transfer(e, c);
            } else if (m.text == "ShowData") {
                c.Ask({QvId::ShowOverview, mMain, 0, 0, {}}, [](const QvMessage&, QvContext&) {});
            }
            break;
        case QvId::ShowOverview:
            SendEntries(c);
            break;
        case QvId::TransferIds:
            if (m.param == 0) {
                std::istringstream ids(m.text);
                for (int id; ids >> id;)
                    for (const Entry& e : mEntries)
                        if (e.id == id)
                            Transfer(e, c);
                if (m.param2 == 1)
                    c.Defer({QvId::CloseWindow, mMain, 0, 0, {}});
            }
            break;
        case QvId::Save:
            c.Ask({QvId::SelectSaveFile, mMain, 0, 0, kSaveRequest + Documents()},
                [this](const QvMessage& answer, QvContext& context) {
                    if (answer.param == 1 && !answer.text.empty())
                        SaveAs(answer.text, context);
                });
            break;
        case QvId::Quit:
            // Its exit routine unloads this library: the window closes after the call.
            if (mMain)
                c.Defer({QvId::CloseWindow, mMain, 0, 0, {}});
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

    // A chart is measured with one instrument: readings of another are not kept with it.
    void SelectDevice(int index, QvContext& c)
    {
        const std::string before = mDevices.Name();
        mDevices.Select(index, c);
        const bool begun = std::any_of(mReadings.begin(), mReadings.end(), [](const auto& r) { return r.has_value(); });
        if (!begun || mDevices.Name() == before)
            return;
        mReadings.assign(mReadings.size(), std::nullopt);
        mMeasuredHex = mReferenceHex;
        c.Send({QvId::ColorSetData, mMain, 0, 0, mMeasuredHex});
        mDevices.Status(c, kQvStatusWarning,
            "The readings of " + before + " were discarded: measure the chart again with " + mDevices.Name() + ".");
    }

    void OpenReference(const std::string& path, QvContext& c)
    {
        MvColorChart chart;
        std::string error;
        if (!QvReadChart(path, chart, error)) {
            c.Send({QvId::ShowError, 0, 0, 0, error});
            return;
        }
        const int n = QvPatchCount(chart);
        MvMatrix values = chart.GetDataSetByType(MvColorType::DeviceClass);
        if (values.GetCols() != n)
            values = chart.GetDataSetByType(MvColorType::CIEClass);
        if (n == 0 || values.GetCols() != n) {
            c.Send({QvId::ShowError, 0, 0, 0, "The chart holds no patch values to measure"});
            return;
        }
        mReference = chart;
        mValues = values;
        MvMatrix referenceLab = QvChartLab(chart);
        if (referenceLab.GetCols() != n)
            referenceLab = MvMatrix(3, n, MvColorType::Lab); // black patches
        const size_t slash = path.find_last_of('/');
        mReferenceName = slash == std::string::npos ? path : path.substr(slash + 1);
        mReadings.assign(n, std::nullopt);
        mReferenceHex = QvPatchHex(referenceLab);
        mMeasuredHex = mReferenceHex;
        mLayout = QvLayoutParam(mReference, n);
        mDevices.SetChart(mValues, mLayout, QvSampleSpectra(mReference, referenceLab));
        c.Send({QvId::ColorSetCmpData, mMain, QvSigned(mLayout), 0, mReferenceHex});
        c.Send({QvId::ColorSetInfo, mMain, QvSigned(-1), 0,
            mReferenceName + ", " + std::to_string(n) + " patches"});
        ToolButtons(c);
    }

    // Message 3, selector 2313: bit 0 delete, bit 1 add, bits 3 and 4 transfer, bit 5
    // the reference choice.
    void ToolButtons(QvContext& c)
    {
        const bool measured = !mEntries.empty();
        const uint64_t bits = (measured ? 1u : 0u) | (mReadings.empty() ? 0u : 2u) | (measured ? 0x18u : 0u) | 0x20u;
        c.Send({QvId::SupportsCommand, mMain, 2313, bits, {}});
    }

    void Measure(int patch, QvContext& c)
    {
        const int n = static_cast<int>(mReadings.size());
        if (!mDevices.Connected()) {
            mDevices.Status(c, kQvBoxWarning, "No instrument connected");
            return;
        }
        if (patch < 0 || patch >= n)
            return;
        mDevices.Measure(patch, c, [this, patch](QvContext& context, const QvScanletDevices::Readings& readings) {
            for (const auto& [index, reading] : readings)
                Keep(index, reading);
            context.Send({QvId::ColorSetData, mMain, QvSigned(patch), 0, mMeasuredHex});
            if (std::all_of(mReadings.begin(), mReadings.end(), [](const auto& r) { return r.has_value(); }))
                Complete(context);
        });
    }

    // The chart data of 3011 holds the measured patches in their colours, the others in
    // their reference colours: each reading replaces its patch's record once, when it is
    // taken.
    void Keep(int patch, const MvVector& reading)
    {
        mReadings[patch] = reading;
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
                mReadings.assign(n, std::nullopt);
                mMeasuredHex = mReferenceHex;
                return;
            }
            measured.SetColumn(i, *mReadings[i]);
        }
        Entry e;
        e.id = ++mLastEntry;
        e.date = GetLocalDate().ToString().c_str();
        e.reference = mReferenceName;
        e.device = mDevices.Name();
        e.patches = n;
        e.chart = MvColorChart(mValues, measured, &mReference.GetInfo());
        mEntries.push_back(std::move(e));
        mReadings.assign(n, std::nullopt);
        mMeasuredHex = mReferenceHex;
        SendEntries(c);
    }

    void SendEntries(QvContext& c)
    {
        c.Send({QvId::MeasuredCharts, mMain, QvSigned(-1), 0, {}});
        for (const Entry& e : mEntries)
            c.Send({QvId::MeasuredCharts, mMain, QvSigned(e.id), 0, e.Text()});
        c.Send({QvId::MeasuredCharts, mMain, 0, 0, {}});
        ToolButtons(c);
    }

    void Transfer(const Entry& e, QvContext& c)
    {
        const std::string folder = Documents() + "/Quorvex/Transfer";
        try {
            MvFileSpec dir;
            dir.SetPath(folder.c_str());
            CreateDirs(dir, true);
            MvFileSpec file;
            file.SetPath((folder + "/Measurement-" + std::to_string(e.id) + ".txt").c_str());
            e.chart.WriteFile(file);
            c.Log("# transferred " + std::string(file.GetPath().c_str()));
        } catch (const MvError& error) {
            c.Send({QvId::ShowError, 0, 0, 0, QvErrorText(error)});
        }
    }

    void SaveAs(const std::string& path, QvContext& c)
    {
        if (mEntries.empty()) {
            c.Send({QvId::ShowError, 0, 0, 0, "Nothing has been measured yet"});
            return;
        }
        try {
            MvFileSpec file;
            file.SetPath(path.c_str());
            mEntries.back().chart.WriteFile(file);
        } catch (const MvError& error) {
            c.Send({QvId::ShowError, 0, 0, 0, QvErrorText(error)});
        }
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
    const std::string& WizardDeviceName() override { return mDevices.Name(); }
    bool WizardDeviceOpen() override { return mDevices.Connected(); }
    int WizardPatchCount() override { return static_cast<int>(mReadings.size()); }
    int WizardRowLength() override { return std::max<int>(1, static_cast<int>(std::abs(mLayout))); }
    // From the first patch not measured yet, in the device's way: a chart reader takes the
    // whole chart, a strip instrument the row, a hand-held the patch.
    void WizardMeasureChart(QvContext& c) override
    {
        const auto next = std::find_if(mReadings.begin(), mReadings.end(), [](const auto& r) { return !r.has_value(); });
        if (next != mReadings.end())
            Measure(static_cast<int>(next - mReadings.begin()), c);
    }

    QvScanletDevices mDevices;
    std::deque<QvMessage> mHeld;
    uint64_t mMain = 0;
    MvColorChart mReference;
    std::string mReferenceName;
    MvMatrix mValues;
    std::string mReferenceHex;
    std::string mMeasuredHex;
    int64_t mLayout = -1;
    std::vector<std::optional<MvVector>> mReadings;
    std::vector<Entry> mEntries;
    int mLastEntry = 0;
    QvMonitorRun mMonitor{*this};
    QvWizardCommands mWizard{*this};
};

} // namespace

std::unique_ptr<QvProgram> QvMakeScanlet(QvContext& context)
{
    return std::make_unique<Scanlet>(context);
}
