#pragma once

// Inside of the stand-in library: the message record, the context through which a
// program answers, and the helpers both default programs share.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MvColorChart;
class MvMatrix;

struct QvMessage {
    int32_t id = 0;
    uint64_t target = 0;
    uint64_t param = 0;
    uint64_t param2 = 0;
    std::string text;
};

// Message numbers the stand-in sends or handles.
namespace QvId {
enum : int32_t {
    Idle = 0,
    SupportsCommand = 3,
    Open = 6,
    Save = 7,
    SaveAs = 8,
    Quit = 12,
    Diagnostic = 33,
    SaveSupportData = 34,
    ShowError = 1002,
    GUISettings = 1005,
    Reply = 1006,
    SelectSaveFile = 1007,
    SelectLoadFile = 1008,
    ShowAbout = 1010,
    ShowSplash = 1011,
    PrefsValue = 1013,
    Translate = 1014,
    AppDataValue = 1016,
    GlobalDataValue = 1018,
    CloseWindow = 1101,
    Wildcards = 1112,
    FetchText = 2016,
    ScanletStart = 2310,
    ScanletShow = 2311,
    MeasuredCharts = 2313,
    ScanletCommand = 2314,
    ShowOverview = 2315,
    TransferIds = 2316,
    CreateViewPanels = 3010,
    ColorSetData = 3011,
    ColorSetInfo = 3012,
    PatchCommand = 3013,
    ColorSetCmpData = 3031,
    ColorSetDiffData = 3032,
    Instrument = 4611,
    SerialNumber = 10709,
    DeviceStatus = 4602,
    MeasureDirection = 4601,
    MeasurePatch = 4605,
    SpectrumWindow = 4690,
    SpectrumData = 4691,
    DeviceEntry = 7001,
    SelectDevice = 7002,
    ConditionItem = 7007,
    Condition = 7008,
    DeviceListDone = 7009,
    ConnectDevice = 8105,
    ShowMainWindow = 5482,
    DataSetList = 5485,
    CompareList = 5486,
    DataList = 5487,
    DataSelection = 5492,
    ChooseDataSet = 5488,
    HistoryList = 5489,
    OpenFiles = 5504,
    DeleteSets = 5520,
    EditPrimaries = 5530,
    ViewOptions = 5569,
    ReportTitle = 5592,
    ReportLogo = 5593,
    ToolMenu = 5606,
    CreateView = 5608,
    HistoryLog = 5611,
    HistorySelect = 5614,
    About = 9000,
    View3DPage = 11149,
    Report = 5518,
    ProofEvaluate = 5519,
    ToneValueTool = 5526,
    IccTransform = 5536,
    ProofReferenceData = 5574,
    ReferenceList = 2004,
    ReferenceListDone = 2006,
};
}

// What a program answers through: replies of the call being handled, messages kept for
// the next idle tick, and requests whose 1006 answer comes back later or nested.
class QvContext {
public:
    using Continuation = std::function<void(const QvMessage& answer, QvContext& context)>;
    virtual ~QvContext() = default;
    // A fresh comm id, below 2^31 (requesters are read back as signed 32-bit numbers).
    virtual uint64_t NewId() = 0;
    virtual void Send(QvMessage message) = 0;
    virtual void Defer(QvMessage message) = 0;
    // Sends the request with a fresh requester id as Param; then runs with its answer.
    virtual void Ask(QvMessage request, Continuation then) = 0;
    // Sends the message with its text looked up in the front end's string files: the text
    // is the key and the English text, "%1" to "%9" in it stand for args. Without an
    // answer to the lookup the English text goes out.
    virtual void SendText(QvMessage message, std::vector<std::string> args = {}) = 0;
    virtual void Log(const std::string& line) = 0;
    // Writes a value into a store (1013, 1016, 1018) as a front end's write would.
    virtual void SetStore(int32_t store, const std::string& key, const std::string& value) = 0;
    // Reads a value of a store; false when it holds none.
    virtual bool GetStore(int32_t store, const std::string& key, std::string& value) = 0;
};

class QvProgram {
public:
    virtual ~QvProgram() = default;
    virtual void Handle(const QvMessage& message, QvContext& context) = 0;
    // The comm id of the main window, 0 before it exists.
    virtual uint64_t MainId() const = 0;
    // The number of an instrument by its display name; -1 when there is none.
    virtual int64_t DeviceIndex(const std::string& /*name*/) const { return -1; }
    // The front end's heartbeat (message 0, every 250 ms), after the deferred messages.
    virtual void Tick(QvContext& /*context*/) { }
};

std::unique_ptr<QvProgram> QvMakeEditor();
// Loads the plug-ins beside the program.
std::unique_ptr<QvProgram> QvMakeScanlet(QvContext& context);

// A chart read through the chart readers; error text in error when it fails.
bool QvReadChart(const std::string& path, MvColorChart& chart, std::string& error);
// The Lab values of every patch (3 x n), converted from the chart's CIE data; empty
// when the chart has none.
MvMatrix QvChartLab(const MvColorChart& chart);
// Patch colour records as hexadecimal text: per patch six little-endian floats, red,
// green and blue 0 to 255 from Lab, then a*, L*, b* scaled to 0 to 1.
std::string QvPatchHex(const MvMatrix& lab);
// The layout value of a chart for 3011: minus its row length, or minus a near-square
// column count when it gives none.
int64_t QvLayoutParam(MvColorChart& chart, int patches);
// The number of patches: columns of the device data, else of the first data set.
int QvPatchCount(const MvColorChart& chart);
uint64_t QvSigned(int64_t value);
