#pragma once

// Generated-style layouts of the measuring program's main window and its bitmap list.
// The layouts create windows and sizers only; the owners look the controls up by id and
// replace the English default texts.
#include <cstdint>

class wxBitmap;
class wxSizer;
class wxWindow;

// ---- Main window ----------------------------------------------------------------------
// The two banners are the main window's children, created before the layout runs.
constexpr int ID_SC_TOP_BANNER = 10000;
constexpr int ID_SC_DEVICE_BOOK = 10001;
constexpr int ID_SC_MEASURE_BOOK = 10002;
constexpr int ID_SC_STATUS_BITMAP = 10003;
constexpr int ID_SC_STATUS_TEXT = 10004;
constexpr int ID_SC_BOTTOM_BANNER = 10005;
constexpr int ID_SC_HELP = 5009;

// Top banner, device book (page "Device"), measuring book (page "Title"), the status row
// and the bottom banner; the top sizer.
wxSizer* wxSCMainDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Measuring panel ------------------------------------------------------------------
constexpr int ID_SC_ADD_DATASET = 10006;
// 10007 and 10009 are borne by a line of the tool-button row and by one of the row
// "Show:"; a lookup finds the first, in the tool-button row.
constexpr int ID_SC_TOOL_LINE1 = 10007;
constexpr int ID_SC_SHOW_LIST = 10008;
constexpr int ID_SC_TOOL_LINE2 = 10009;
constexpr int ID_SC_TRANSMIT = 10010;
constexpr int ID_SC_TOOL_LINE3 = 10011;
constexpr int ID_SC_REFERENCE_LABEL = 10012;
constexpr int ID_SC_REFERENCE = 10013;
constexpr int ID_SC_REFERENCE_INFO = 10014;
constexpr int ID_SC_DATASET_LABEL = 10015;
constexpr int ID_SC_DATASET = 10016;
constexpr int ID_SC_DELETE = 10017;
constexpr int ID_SC_INFO_TEXT = 10018;
constexpr int ID_SC_PATCHES = 10019;

// The grid of the tool buttons and the reference row, and the row "Show:", of the
// measuring panel built last; not owned.
extern wxSizer* gMeasureButtonsSizer;
extern wxSizer* gDataSetSizer;

// The tool buttons with the reference chart, the data-set row and the patch view.
wxSizer* wxSCMeasurePanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Device panel ---------------------------------------------------------------------
constexpr int ID_SC_DEVICE = 10020;
constexpr int ID_SC_LAMP = 10021;
constexpr int ID_SC_DEVICE_OPTIONS = 10022;
constexpr int ID_SC_CONDITION_LABEL = 10023;
constexpr int ID_SC_CONDITION = 10024;
constexpr int ID_SC_CONNECT = 10025;
constexpr int ID_SC_DEVICE_STATE = 10026;
constexpr int ID_SC_SERIAL_LABEL = 10027;
constexpr int ID_SC_SERIAL = 10028;
constexpr int ID_SC_FILTER_LABEL = 10029;
constexpr int ID_SC_FILTER = 10030;
constexpr int ID_SC_FILTER_BITMAP = 10031;
constexpr int ID_SC_DIRECTION_LABEL = 10032;
constexpr int ID_SC_DIRECTION = 10033;
constexpr int ID_SC_PROFILE_LABEL = 10034;
constexpr int ID_SC_PROFILE_BUTTON = 10035;
constexpr int ID_SC_PROFILE_NAME = 10036;

// Sizers of the device panel built last; not owned.
extern wxSizer* gDevicePanelSizer;
extern wxSizer* gDeviceSelectionSizer;  // box "Selection"
extern wxSizer* gConditionSizer;        // row "Condition": 10023 and 10024
extern wxSizer* gDeviceInfoSizer;       // box "Info"
extern wxSizer* gChartOptionsSizer;     // box "Options"

// The boxes "Selection", "Info" and "Options" side by side.
wxSizer* wxSCDevicePanelFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Bitmap list ----------------------------------------------------------------------
// Ordinals and bitmap ids of the list; ids 10070 to 10082 follow the window ids.
namespace MvScBitmap {
constexpr uint64_t kBlank = 0;
constexpr uint64_t kGear = 1;
constexpr uint64_t kGearLarge = 2;
constexpr uint64_t kGearDark = 3;
constexpr uint64_t kInfo = 5;  // also kInfoId
constexpr uint64_t kBin = 8;   // also kBinId
constexpr uint64_t kWarningId = 10070;
constexpr uint64_t kInfoId = 10071;
constexpr uint64_t kLampOff = 10072;
constexpr uint64_t kLampOn = 10073;
constexpr uint64_t kBinId = 10074;
constexpr uint64_t kBinGrey = 10075;
constexpr uint64_t kTransmit = 10076;
constexpr uint64_t kTransmitGrey = 10077;
constexpr uint64_t kAdd = 10078;
constexpr uint64_t kAddGrey = 10079;
constexpr uint64_t kBusy = 10080;
constexpr uint64_t kErrorId = 10081;
constexpr uint64_t kList = 10082;
}  // namespace MvScBitmap

// A new bitmap of the list's picture for the index; the null bitmap for any other index.
wxBitmap wxSCBitmapsFunc(uint64_t index);

// ---- Measurement overview -------------------------------------------------------------
constexpr int ID_SC_LIST_GRID = 10044;
constexpr int ID_SC_LIST_SELECT_LABEL = 10045;
constexpr int ID_SC_LIST_SELECT_ALL = 10046;
constexpr int ID_SC_LIST_SELECT_NONE = 10047;
constexpr int ID_SC_LIST_SELECT_INVERT = 10048;
// Borne by the pictures of the save-path row and of the notice row; a lookup finds the
// first, in the save-path row.
constexpr int ID_SC_LIST_ROW_BITMAP = 10049;
constexpr int ID_SC_LIST_SAVE_PATH_LABEL = 10050;
constexpr int ID_SC_LIST_SAVE_PATH = 10051;
constexpr int ID_SC_LIST_INFO = 10052;
constexpr int ID_SC_LIST_CLOSE = 10053;
constexpr int ID_SC_LIST_EXPORT = 10054;
constexpr int ID_SC_LIST_AVERAGE = 10055;
constexpr int ID_SC_LIST_DELETE = 10056;
constexpr int ID_SC_LIST_ACTION = 10057;
constexpr int ID_SC_LIST_OK = 10058;

// Sizers of the overview built last; not owned.
extern wxSizer* gListOverviewSizer;      // box "Overview"
extern wxSizer* gListSavePathSizer;      // row 10049, 10050, 10051
extern wxSizer* gListTransferInfoSizer;  // row 10049, 10052

// The box "Overview" with the grid and the selection links, the save-path and notice
// rows and the button row.
wxSizer* wxSCExportDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// ---- Manual colour entry --------------------------------------------------------------
constexpr int ID_SC_INPUT_PATCH_LABEL = 10059;
constexpr int ID_SC_INPUT_PATCH = 10060;
constexpr int ID_SC_INPUT_REFERENCE_LABEL = 10061;
constexpr int ID_SC_INPUT_REFERENCE = 10062;
constexpr int ID_SC_INPUT_LINE = 10063;
constexpr int ID_SC_INPUT_LABEL = 10064;
constexpr int ID_SC_INPUT_TEXT = 10065;
constexpr int ID_SC_INPUT_NEXT = 10066;

// Patch name and reference values, a line, and the row "Enter Lab:" with its field and
// "Next".
wxSizer* wxSCColorInputDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
