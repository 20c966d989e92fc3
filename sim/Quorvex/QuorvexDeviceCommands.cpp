// The wizard commands of the default mode: each wizard message becomes the chosen
// instrument's keyed queries, and the instrument's answers go back to the wizard in the
// forms its pages read.
#include "QuorvexDeviceCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "QuorvexScanletDevices.h"

namespace {

// The columns the wizards' spin controls offer at least.
constexpr int kMaxColumns = 100;

// The measuring table's selector of message 3: whether the fourth corner is used, "1" or "0".
constexpr int64_t kFourCorners = 6;
constexpr int64_t kShown = 111;
// The TECHKON wizard's options (4613 Param): the condition, the observer, the illuminant;
// the eXact's wizard reports its condition under the same number.
constexpr int64_t kTechkonCondition = 4;
constexpr int64_t kTechkonObserver = 6;
constexpr int64_t kTechkonIlluminant = 7;
constexpr int64_t kEnded = 119;
constexpr int64_t kBoxError = -1002;

// i1iO table: the teaching steps the wizard shows (2 the first corner's picture, 3 to 6
// the corners taught) and the table's states (MvI1Table.h).
constexpr int64_t kFirstCornerStep = 2;
constexpr int kTableFoilOn = 1;
constexpr int kTableTaught = 11;
// Where the simulated chart lies on the table, in mm: its first patch's centre, and the
// distance of neighbouring patch centres (a 6 mm patch with a 1 mm gap).
constexpr double kChartLeft = 30.0;
constexpr double kChartTop = 40.0;
constexpr double kPatchPitch = 7.0;

std::string ErrorText(const MvError& e) { return e.GetMessage() ? e.GetMessage() : "device error"; }

std::string Join(const std::vector<std::string>& names, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? separator : "") + names[i];
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The page count and the page, as the wizards read them.
std::string PageText(const QvChartPage& page) { return std::to_string(page.pages) + ";" + std::to_string(page.page); }

// The instruments' information lines "Property: value" as the operator reads them: the
// properties they name by their identifiers in words.
std::string InstrumentationInWords(const std::string& text)
{
    static constexpr std::pair<const char*, const char*> kWords[] = {{"ProductName", "Product"},
        {"ProductCode", "Product code"}, {"SerialNumber", "Serial number"}, {"FirmwareVersion", "Firmware version"},
        {"FactoryCalibrationDate", "Factory calibration"}, {"FirstMeasurementDate", "First measurement"},
        {"MacAddress", "MAC address"}};
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        for (const auto& [key, words] : kWords)
            if (StartsWith(line, key) && line.compare(std::strlen(key), 1, ":") == 0)
                line = words + line.substr(std::strlen(key));
        out += line + (end < text.size() ? "\n" : "");
        start = end + 1;
    }
    return out;
}

} // namespace

QvWizardCommands::Family QvWizardCommands::Kind() const
{
    const std::string& name = mHost.WizardDeviceName();
    if (StartsWith(name, "barbieri "))
        return Family::Barbieri;
    if (StartsWith(name, "TECHKON "))
        return Family::Techkon;
    if (name == "eXact")
        return Family::Exact;
    if (name == "eye-one iO" || name == "eye-one iO 3")
        return Family::I1iO;
    if (StartsWith(name, "eye-one pro"))
        return Family::I1Pro;
    if (name == "eye-one iSis 2")
        return Family::I1iSis2;
    if (name == "Konica Minolta FD-9" || name == "MYIRO-9")
        return Family::FD9;
    return Family::None;
}

std::string QvWizardCommands::Ask(const char* key, const char* data)
{
    MvMeasDevice* device = mHost.WizardDevice();
    if (!device)
        return {};
    std::vector<char> answer(4096, 0);
    try {
        device->GetInfo(key, data, answer.data(), static_cast<int>(answer.size()));
    } catch (const MvError&) {
        return {};
    }
    return answer.data();
}

bool QvWizardCommands::Tell(const char* key, const std::string& data, QvContext& c)
{
    MvMeasDevice* device = mHost.WizardDevice();
    if (!device)
        return false;
    char answer[256] = {};
    try {
        device->GetInfo(key, data.c_str(), answer, sizeof answer);
    } catch (const MvError& e) {
        c.Send({QvId::DeviceStatus, mHost.MainId(), QvSigned(kBoxError), 0, ErrorText(e)});
        return false;
    }
    return true;
}

void QvWizardCommands::Send(QvContext& c, int32_t id, int64_t param, const std::string& text, int64_t param2)
{
    c.Send({id, mWizard, QvSigned(param), QvSigned(param2), text});
}

bool QvWizardCommands::Handle(const QvMessage& m, QvContext& c)
{
    const bool fromWizard = m.id == QvId::WizardData || m.id == QvId::WizardReport
        || m.id == QvId::HeadCommand || m.id == QvId::BarbieriMeasure
        || (m.id == QvId::SupportsCommand && m.param == kFourCorners);
    if (!fromWizard || m.target == 0)
        return false;
    mWizard = m.target;
    const int64_t p = static_cast<int32_t>(m.param);
    switch (m.id) {
    case QvId::WizardData:
        if (p == 0 && Kind() == Family::Barbieri && !m.text.empty())
            Tell("SetChartOpts", BarbieriChartOptions(m.text), c);  // the settings text of its Start
        else if (p == 0)
            Send(c, QvId::WizardData, 0, Kind() == Family::Barbieri ? BarbieriSettings() : AttributeRecord());
        break;
    case QvId::WizardReport:
        Report(m, c);
        break;
    case QvId::HeadCommand:
        if (Tell("MoveHead", m.text, c))
            Send(c, QvId::WizardReport, 1, Ask("GetPosition"));
        break;
    case QvId::BarbieriMeasure:
        if (p == 1) {
            Send(c, QvId::BarbieriMeasure, 1);
            MeasureChart(c);
        }
        Send(c, QvId::BarbieriMeasure, 0);
        break;
    case QvId::SupportsCommand:
        Tell("SetUseFourthCorner", m.text, c);
        Send(c, QvId::SupportsCommand, kFourCorners, Ask("GetUseFourthCorner"));
        break;
    default:
        break;
    }
    return true;
}

// The keys the wizards read, from the instrument where it answers them and from the
// reference chart for the chart's geometry.
std::string QvWizardCommands::AttributeRecord()
{
    MvDataBase record;
    const std::vector<std::string> names = Ask("SupportsMeasurementConditions") == "1"
        ? QvSplitNames(Ask("GetMeasurementConditionNames"))
        : std::vector<std::string>();
    record.SetString("MeasurementConditionNames", Join(names, "\t").c_str());
    const int condition = names.empty() ? 0 : std::clamp(MvString(Ask("GetMeasurementCondition").c_str()).ToInt(), 0,
                                                  static_cast<int>(names.size()) - 1);
    record.SetInt("MeasurementCondition", condition);
    record.SetInt("DataSet", condition);
    record.SetString("Instrumentation", InstrumentationInWords(Ask("Instrumentation")).c_str());

    const int patches = mHost.WizardPatchCount();
    const int columns = std::max(1, patches > 0 ? mHost.WizardRowLength() : 1);
    const int rows = std::max(1, (patches + columns - 1) / columns);
    // The chart is read page by page, the columns of a row on one page.
    const QvChartPage page = mHost.WizardPage(mPage);
    const int maxColumns = std::max(kMaxColumns, columns);
    switch (Kind()) {
    case Family::I1iSis2: {
        record.SetInt("MaxRows", kQvPageRows);
        record.SetInt("MaxCols", maxColumns);
        const int deviceRows = MvString(Ask("GetRowCount").c_str()).ToInt();
        const int deviceCols = MvString(Ask("GetColCount").c_str()).ToInt();
        record.SetInt("Rows", patches > 0 ? page.rows : std::max(1, deviceRows));
        record.SetInt("Cols", patches > 0 ? columns : std::max(1, deviceCols));
        // The charts lie in 6 mm patches until the operator names another size.
        for (const auto& [key, query] : {std::pair<const char*, const char*>{"PatchWidth", "GetPatchWidth"},
                 std::pair<const char*, const char*>{"PatchHeight", "GetPatchHeight"}}) {
            const std::string size = Ask(query);
            record.SetString(key, MvString(size.c_str()).ToDouble() > 0 ? size.c_str() : std::to_string(kQvPatchMm).c_str());
        }
        record.SetInt("Page", page.page);
        record.SetInt("Pages", page.pages);
        record.SetString("BarcodeMode", Ask("GetBarcodeMode").c_str());
        break;
    }
    case Family::I1iO:
        if (patches > 0)
            Ask("ChartMeasure", (std::to_string(page.rows) + ";" + std::to_string(columns) + ";1;6;0").c_str());
        record.SetString("ChartDimension",
            (std::to_string(kQvPageRows) + ";" + std::to_string(maxColumns) + ";" + std::to_string(page.pages)).c_str());
        record.SetString("ChartMeasure", Ask("ChartMeasure").c_str());
        break;
    case Family::FD9: {
        // Its rows are those of a page, at most the chart's.
        MvDataBase setup;
        setup.Parse(MvString(Ask("ChartSetup").c_str()));
        if (patches > 0) {
            setup.SetInt("Rows", std::min(kQvPageRows, rows));
            setup.SetInt("MaxRows", rows);
            setup.SetInt("Cols", columns);
        }
        if (!setup.Exists("MaxRows"))
            setup.SetInt("MaxRows", kQvPageRows);
        setup.SetInt("MaxCols", maxColumns);
        setup.SetInt("Page", page.page);
        setup.SetInt("Pages", page.pages);
        record.OpenSubDataBase("DeviceSetupDB", true)->Parse(setup.ToString());
        record.SetString("ChartPages", PageText(page).c_str());
        break;
    }
    case Family::Exact:
        record.SetInt("PatchCount", std::max(2, columns));
        break;
    case Family::I1Pro:
        record.SetString("SupportsRuler", Ask("SupportsRuler").c_str());
        record.SetString("UseRuler", Ask("GetUseRuler").c_str());
        break;
    case Family::Techkon:
        // The lights and observers the instrument offers, and the ones it is set to.
        record.SetString("IlluminantNames", Ask("GetIlluminantNames").c_str());
        record.SetString("ObserverNames", Ask("GetObserverNames").c_str());
        record.SetString("Illumination", Ask("GetIlluminant").c_str());
        record.SetString("Observer", Ask("GetObserver").c_str());
        break;
    default:
        break;
    }
    return record.ToString().c_str();
}

// The Barbieri wizard's settings line: the patch count first (the wizard keeps it and
// sends it back on Start), the chart width in mm, rows per page, the two gaps.
std::string QvWizardCommands::BarbieriSettings()
{
    const int patches = std::max(1, mHost.WizardPatchCount());
    const int columns = std::max(1, mHost.WizardRowLength());
    const int rows = std::max(1, (patches + columns - 1) / columns);
    const int width = std::max(1, static_cast<int>(columns * kPatchPitch));
    return std::to_string(patches) + " -1 " + std::to_string(width) + " -1 -1 " + std::to_string(rows)
        + " -1 -1 0.0 0.0";
}

// The settings line of the Barbieri wizard's Start (fields as BarbieriSettings sends them,
// the chart width and rows per page as the user left them) as the instrument's chart
// options: patches, three unused fields, patches per row, rows per page, the patch width
// and height in mm that the chart width gives each patch of a row, the gaps in mm.
std::string QvWizardCommands::BarbieriChartOptions(const std::string& settings)
{
    const MvString text(settings.c_str());
    const int patches = std::max(1, mHost.WizardPatchCount());
    const int columns = std::max(1, mHost.WizardRowLength());
    const int rows = std::max(1, text.GetTokenAt(5).ToInt());
    const int patchMm = std::max(1, text.GetTokenAt(2).ToInt() / columns);
    const auto gap = [&text](int field) { return std::to_string(std::lround(text.GetTokenAt(field).ToDouble())); };
    return std::to_string(patches) + " 0 0 0 " + std::to_string(columns) + " " + std::to_string(rows) + " "
        + std::to_string(patchMm) + " " + std::to_string(patchMm) + " " + gap(8) + " " + gap(9);
}

// The wizard is shown: what its pages show comes now.
void QvWizardCommands::Shown(QvContext& c)
{
    const Family kind = Kind();
    if (kind == Family::Techkon) {
        // Mode 2 shows the condition row: the instrument offers conditions. Param 2: the
        // measuring controller, which may share the wizard's id, neither creates, runs nor
        // closes a wizard for it.
        const bool conditions = Ask("SupportsMeasurementConditions") == "1";
        Send(c, QvId::Instrument, 2, mHost.WizardDeviceName() + (conditions ? ";2" : ";1"));
    }
    if (kind == Family::Barbieri) {
        const std::vector<std::string> names = QvSplitNames(Ask("GetMeasurementConditionNames"));
        const int condition = MvString(Ask("GetMeasurementCondition").c_str()).ToInt();
        Send(c, QvId::WizardData, 0, BarbieriSettings());
        Send(c, QvId::WizardReport, 5, Join(names, "\n"),
            names.empty() ? -1 : std::clamp(condition, 0, int(names.size()) - 1));
        Send(c, QvId::WizardReport, 13, {}, 1);
        return;
    }
    if (kind != Family::Exact)  // the eXact wizard asks itself
        Send(c, QvId::WizardData, 0, AttributeRecord());
    if (kind == Family::I1iO)
        Send(c, QvId::WizardReport, 2, PageText(mHost.WizardPage(mPage)));
}

void QvWizardCommands::SetCondition(const std::string& index, QvContext& c)
{
    const int i = MvString(index.c_str()).ToInt();
    if (i >= 0 && mHost.WizardDeviceOpen())
        mHost.WizardChooseCondition(i, c); // the device panel's condition choice follows
}

void QvWizardCommands::Report(const QvMessage& m, QvContext& c)
{
    const int64_t p = static_cast<int32_t>(m.param);
    if (p == kShown) {
        Shown(c);
        return;
    }
    switch (Kind()) {
    case Family::Barbieri:
        if (p == 5)
            SetCondition(m.text, c);
        else if (p == 0 && !m.text.empty())
            Tell("SetTargetCorners", m.text, c);
        else if (p == 2)
            Tell("AutoPositioning", m.text, c);
        else if (p == 11)
            Tell("CancelMeasurement", {}, c);
        break;
    case Family::Techkon:
        if (p == kTechkonCondition) {
            SetCondition(m.text, c);
        } else if (p == kTechkonObserver || p == kTechkonIlluminant) {
            // Set on the instrument; the wizard shows what it then reports.
            const bool observer = p == kTechkonObserver;
            if (mHost.WizardDeviceOpen() && Tell(observer ? "SetObserver" : "SetIlluminant", m.text, c))
                Send(c, QvId::WizardReport, p, Ask(observer ? "GetObserver" : "GetIlluminant"));
        }
        break;
    case Family::Exact:
        if (p == kTechkonCondition)
            SetCondition(m.text, c);
        break;
    case Family::I1Pro:
        if (p == 109)
            SetCondition(m.text, c);
        else if (p == 107 && Ask("SupportsRuler") == "1")
            Tell("SetUseRuler", m.text.substr(m.text.find('=') + 1, 1), c);
        break;
    case Family::I1iSis2:
        if (p == 109) {
            SetCondition(m.text, c);
        } else if (p == 107) {
            MvDataBase settings;
            settings.Parse(MvString(m.text.c_str()));
            if (settings.Exists("Page"))
                mPage = settings.GetInt("Page", 0);
            for (const char* key : {"SetRowCount", "SetColCount", "SetPatchWidth", "SetPatchHeight", "SetBarcodeMode"})
                if (settings.Exists(key))
                    Tell(key, settings.GetString(key, MvString()).c_str(), c);
        } else if (p == kEnded && m.text == "1") {
            MeasureChart(c);  // "click <OK> to measure the page"
        }
        break;
    case Family::FD9:
        if (p == 108) {
            MvDataBase setup;
            setup.Parse(MvString(m.text.c_str()));
            if (setup.Exists("Page"))
                mPage = setup.GetInt("Page", 0);
            if (Tell("ChartSetup", m.text, c))
                SetCondition(setup.GetString("MeasCondition", "-1").c_str(), c);
        } else if (p == kEnded && m.text.empty()) {
            // Its Start reports without a text; "0" or "1" is the end of the eye-one iSis 2
            // wizard of the instrument chosen before, which measures nothing here.
            MeasureChart(c);
        }
        break;
    case Family::I1iO:
        if (p == 1) {
            Tell("ChartMeasure", m.text, c);
        } else if (p == 3) {
            SetCondition(m.text, c);
        } else if (p == 8) {
            TeachCorners(c);
        } else if (p == 11) {
            Tell("ResetCorners", {}, c);
            Send(c, QvId::WizardReport, 11);
            Send(c, QvId::WizardReport, 8, "The chart corners are deleted.", 0);
        } else if (p == 2) {
            // "<" or ">": the page asked for in Param2.
            mPage = mHost.WizardPage(static_cast<int32_t>(m.param2)).page;
            Send(c, QvId::WizardReport, 2, PageText(mHost.WizardPage(mPage)));
        } else if (p == 9) {
            MeasureChart(c);
        }
        break;
    default:
        break;
    }
}

// The table is taught the corners of the chart lying on it: the head is driven to each
// corner and its button pressed, as an operator does; each corner taught is shown.
void QvWizardCommands::TeachCorners(QvContext& c)
{
    const int columns = std::max(1, mHost.WizardRowLength());
    const int rows = std::max(1, mHost.WizardPage(mPage).rows);
    const double right = kChartLeft + (columns - 1) * kPatchPitch;
    const double bottom = kChartTop + (rows - 1) * kPatchPitch;
    if (!mHost.WizardDeviceOpen()) {
        Send(c, QvId::WizardReport, 8, "Connect the table to teach the chart corners.", 0);
        return;
    }
    if (!Tell("DeviceState", std::to_string(kTableFoilOn), c))
        return;
    for (int i = 0; i < 2; ++i)
        Ask("QueryDevice");  // foil on, head to the load position
    Send(c, QvId::WizardReport, 10, {}, kFirstCornerStep);
    // Top left, bottom left, bottom right; the fourth follows unless it is taught too.
    std::vector<std::pair<double, double>> corners = {{kChartLeft, kChartTop}, {kChartLeft, bottom}, {right, bottom}};
    if (Ask("GetUseFourthCorner") == "1")
        corners.emplace_back(right, kChartTop);
    for (size_t k = 0; k < corners.size(); ++k) {
        const std::string at = std::to_string(corners[k].first) + ";" + std::to_string(corners[k].second);
        if (!Tell("MoveTo", at, c) || !Tell("TriggerButton", {}, c))
            return;
        Send(c, QvId::WizardReport, 10, Ask("GetCorner", std::to_string(k).c_str()),
            kFirstCornerStep + 1 + int64_t(k));
    }
    for (int i = 0; i < 8 && MvString(Ask("QueryDevice").c_str()).ToInt() < kTableTaught; ++i) {
    }
    const bool taught = Ask("NeedsChartPosition") == "0";
    Send(c, QvId::WizardReport, 8,
        taught ? "The chart corners are taught. Click <Start> to measure the chart."
               : "The chart corners could not be taught.",
        taught ? 1 : 0);
}

void QvWizardCommands::MeasureChart(QvContext& c)
{
    if (mHost.WizardPatchCount() == 0) {
        c.Send({QvId::DeviceStatus, mHost.MainId(), QvSigned(kBoxError), 0, "Load a reference chart to measure"});
        return;
    }
    const int page = mPage;
    mPage = -1; // afterwards the next page not measured
    mHost.WizardMeasureChart(c, page);
}
