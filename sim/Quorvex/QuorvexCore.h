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

// Message and control numbers the stand-in sends or handles, the one place they are
// named. Both programs share the front end's numbers; each program's own follow.
namespace QvId {
enum : int32_t {
    // The front end and its stores, dialogs and menus (both programs)
    Idle = 0,
    SupportsCommand = 3, // query and control state: Param the asking command or a selector
    Open = 6,
    Save = 7,
    SaveAs = 8,
    Quit = 12,
    Find = 30,
    Diagnostic = 33,
    SaveSupportData = 34,
    ShowInfo = 1000,
    ShowError = 1002,
    AskYesNo = 1003,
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
    AskYesNoDefaultNo = 1022, // Yes and No, No the default
    AskYesNoCancel = 1025, // Yes/No/Cancel question, Cancel the default
    CloseWindow = 1101,
    Wildcards = 1112,
    CommandLine = 1113, // the program path and its arguments, one a line
    FetchText = 2016,
    OpenRecent = 4370, // Param = index into the recent files
    ClearRecentMenu = 4390, // empties the Open Recent submenu
    RecentMenuEntry = 4391, // one entry, Param its index, newest last
    ClearRecentFiles = 4392, // the user clears the list
    RecentMenuOpened = 4394,
    About = 9000,

    // Colour-set windows: the data view and the comparison (both programs)
    ReferenceList = 2004, // reference profiles or data, one message per entry
    ReferenceChoice = 2005, // a tool's record with its chosen profile, or the entry to select
    ReferenceListDone = 2006,
    CreateViewPanels = 3010,
    ColorSetData = 3011,
    ColorSetInfo = 3012, // Param 0 patch name, 2 colour type, 4 reference
    PatchCommand = 3013,
    MarkPatches = 3014,
    GraphCommands = 3019,
    CreateCompare = 3030,
    ColorSetCmpData = 3031,
    ColorSetDiffData = 3032,
    OpenCmpFile = 3033,
    CmpStatistics = 3034,
    CmpReference = 3035,
    CmpSample = 3036,
    CmpMark = 3037,
    CmpOptions = 3038,
    View3DPage = 11149,

    // The data editor's main window, data view and history
    Measure = 2008,
    ShowMainWindow = 5482,
    DataSetList = 5485,
    CompareList = 5486,
    DataList = 5487,
    ChooseDataSet = 5488,
    HistoryList = 5489,
    Sort = 5491,
    DataSelection = 5492,
    OpenFiles = 5504,
    ChartAppend = 5505,
    SaveAsCommand = 5510,
    ExportLab = 5512,
    ExportXYZ = 5513,
    ExportDensity = 5514,
    DeleteSets = 5520,
    ClearHistory = 5540,
    ExportLabAndDensity = 5566,
    ViewOptions = 5569,
    GroupFlags = 5570,
    PredefinedList = 5574, // data sets offered to a chooser, Param2 the asking command
    ReferenceProfile = 5591,
    ReportTitle = 5592,
    ReportLogo = 5593,
    ToolMenu = 5606,
    CreateView = 5608,
    HistoryLog = 5611,
    HistorySelect = 5614,

    // The data editor's tools: start messages and their dialogs' requests
    ToolProgress = 5495, // Param on the gauge's range
    ToolClosed = 5496,
    AutomaticProcessing = 5500,
    PatchLayout = 5501,
    CustomChart = 5506,
    PatchesFromImage = 5507,
    ExportChart = 5509,
    ExportCxFX4 = 5516,
    EmbedCxFX4 = 5517,
    Report = 5518, // also Ctrl+R in the comparison window
    ProofEvaluate = 5519, // Param 0 evaluates, 1 saves its report
    Redundancies = 5521,
    Correction = 5522,
    Smoothing = 5523,
    WhiteCorrection = 5524,
    Brightener = 5525,
    ToneValueTool = 5526,
    Rescale = 5527,
    EditPrimaries = 5530,
    ColorEditor = 5531,
    Average = 5533,
    Combine = 5534,
    IccTransform = 5536,
    CieConversion = 5537,
    BlackCorrection = 5538,
    ToolState = 5541, // a tool's record, Param the tool; its state back
    ToolSetup = 5542, // a dialog's stored settings, Param the tool
    WhitePoints = 5544,
    WhitePatch = 5546, // the measured white as a patch; 5547 the edited one beside it
    EditedWhitePatch = 5547,
    BlackPatch = 5548,
    EditedBlackPatch = 5549,
    PatchLayoutSize = 5545,
    ToneValueChannels = 5568,
    ToneValueCurves = 5575,
    ToneValueMethod = 5576,
    ToneValueRange = 5577,
    ToneValueSecondCurves = 5579,
    IlluminantChanged = 5594,
    ChartSizes = 5595,
    ChartPresets = 5596,
    ChartPreview = 5598,
    ColorGroups = 5600,
    Primaries = 5602,
    Secondaries = 5603,
    PrintOrders = 5604,
    CxFX4ExportInfo = 5605,
    EmbedSourcePdf = 5615,
    PrimariesSettings = 5619,
    ProofDialogInfo = 5621, // the proof dialog's line above its pages
    ReadProgress = 5622, // Param: how far a file is read, 0 to 1000 (its end); Text: its name

    // The data editor's monitor measurement window
    MonitorWindowed = 4100,
    MonitorStart = 4101,
    MonitorLabel = 4102,
    MonitorColour = 4103,
    MonitorProgress = 4104,
    MonitorInterval = 4105,
    MonitorClosed = 4106,
    MonitorFullScreen = 4107,

    // The measuring program
    ScanletStart = 2310,
    ScanletShow = 2311,
    ScanletPredefined = 2312, // Open Predefined entries; the chosen one
    MeasuredCharts = 2313,
    ScanletCommand = 2314,
    ShowOverview = 2315,
    TransferIds = 2316,
    DeleteEntries = 2317, // the overview's Delete with the chosen ids
    MenuState = 8112, // Param 0: Save enabled by Param2
    EvaluationProfile = 8113,
    ProfileEntry = 8114, // Param -1 empties the list, else one path
    AmbientMode = 10450, // the menu's and the library's ambient light mode
    AmbientButton = 10451, // Param 0 enables the measure button
    AmbientMeasure = 10452,
    AmbientKelvin = 10453,
    AmbientLux = 10454,
    AmbientXYZ = 10455,
    AmbientSpectrum = 10458,

    // Instruments: the device list, connection, measurement and the wizards
    MeasureDirection = 4601,
    DeviceStatus = 4602,
    MeasurePatch = 4605,
    StatusText = 4607, // Param 1: the text for the status line
    BarbieriMeasure = 4610,
    Instrument = 4611,
    WizardData = 4612, // Param 0 attribute record, 1 stored options
    WizardReport = 4613, // a selector in Param
    HeadCommand = 4614,
    SpectrumWindow = 4690,
    SpectrumData = 4691,
    DeviceEntry = 7001,
    SelectDevice = 7002,
    ConditionItem = 7007,
    Condition = 7008,
    DeviceListDone = 7009,
    ConnectDevice = 8105,
    SerialNumber = 10709,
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
