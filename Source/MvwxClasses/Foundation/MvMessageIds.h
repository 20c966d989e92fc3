#pragma once

#include <cstdint>

// The names of the message numbers that the front-end foundation, the colour views and
// both programs send or handle; each program names its own in its id header.
enum MvMessageId : int32_t {
    MvIdleTick = 0,
    MvSupportsCommand = 3,
    MvOpen = 6,
    MvQuit = 12,
    MvEnableCommand = 18,
    MvFind = 30,
    MvDiagnostic = 33,
    MvReportError = 38,
    MvShowInfo = 1000,
    MvShowAlert = 1001,
    MvShowError = 1002,
    MvAskYesNo = 1003,
    MvAskOKCancel = 1004,
    MvGUISettings = 1005,
    MvReply = 1006,
    MvSelectSaveFile = 1007,
    MvSelectLoadFile = 1008,
    MvSelectLoadFiles = 1009,
    MvShowAbout = 1010,
    MvShowSplash = 1011,
    MvSavePreferences = 1012,
    MvPrefsValue = 1013,
    MvTranslate = 1014,
    MvSelectRadioBox = 1015,
    MvAppDataValue = 1016,
    MvShowNotification = 1017,
    MvGlobalDataValue = 1018,
    MvAskNoYes = 1022,
    MvAskYesNoCancel = 1023, // Yes, No and Cancel; Yes the default
    MvAskYesNoCancelNo = 1024, // the same, No the default
    MvAskYesNoCancelCancel = 1025, // the same, Cancel the default
    MvAskOKCancelAlert = 1026, // as MvAskOKCancel with a warning icon
    MvSelectFolder = 1027,
    MvCloseWindow = 1101,
    MvWindowTitle = 1103,
    MvInitWindow = 1104,
    MvHelp = 1111,
    MvCustomCmd = 1112,
    MvCommandLine = 1113,
    MvShowWindow = 1115,
    MvDorvikMeasure = 2008,
    MvFetchText = 2016,
    MvDorvikCreateView = 3010,
    MvColorSetData = 3011,
    MvColorSetInfo = 3012,
    MvColorSelection = 3013,
    MvColorMarkColors = 3014,
    MvColorSetText = 3016,
    MvColor3DHide = 3018,
    MvDorvikCreateCompare = 3030,
    MvColorSetCmpData = 3031,
    MvColorSetDiffData = 3032,
    MvColorOpenCmpFile = 3033,
    MvColorCmpStatistics = 3034,
    MvColorCmpSetRefData = 3035,
    MvColorCmpSetCmpData = 3036,
    MvColorCmpMark = 3037,
    MvColorCmpOptions = 3038,
    MvColorFilterStatus = 3046,
    MvOpenRecent = 4370, // the Open Recent menu entry
    MvRecentFilesCheck = 4389,
    MvClearRecentMenu = 4390,
    MvAddRecentFileToMenu = 4391,
    MvClearRecentFiles = 4392,
    MvRecentMenuOpened = 4394,
    MvGraphCommands = 4331, // the drawing commands of a graph pane
    MvGraphClick = 4332, // a left click in a graph pane, "%f %f" in graph coordinates
    MvView3DBiggerPoints = 4440,
    MvView3DSmallerPoints = 4441,
    MvView3DColorMode = 4442,
    MvView3DToggleOption = 4443,
    MvView3DDisplayMarker = 4444,
    MvView3DGraphCmds = 4445,
    MvView3DToggleOperationPanel = 4446,
    MvView3DMode = 4447,
    MvView3DTrafoGrid = 4448,
    MvMeasureWinSelectedStrip = 4605,
    MvGlobalsOpen = 4650, // Param: the comm id for the new globals dialog
    MvGlobalsText = 4651,
    MvGlobalsApply = 4652,
    MvGlobalsRefresh = 4653,
    MvGlobalsReload = 4654,
    MvGlobalsReset = 4655,
    MvGlobalsSave = 4656,
    MvSpectrumWindow = 4690, // Param: the comm id of the spectrum window
    MvSpectrumData = 4691,
    MvCreateMainWindow = 5482,
    MvDorvikBannerText = 5484,
    MvDorvikDataList = 5487,
    MvDorvikHistoryList = 5489,
    MvDorvikHistorySelected = 5490,
    MvDorvikSort = 5491,
    MvDorvikDataSelection = 5492,
    MvOpenFiles = 5504,
    MvDorvikChartAppend = 5505,
    MvColorCmpGroupFlags = 5570,
    MvDorvikDensityMode = 5572,
    MvDorvikPredefinedList = 5574,
    MvDorvikTviCommands = 5575,
    MvDorvikPrefsChanged = 5576,
    MvDorvikReportTitle = 5592,
    MvDorvikReportLogo = 5593,
    MvDorvikToolMenu = 5606,
    MvDorvikViewWindow = 5608,
    MvDorvikHistoryLog = 5611,
    MvDorvikSaveHistoryLog = 5612,
    MvDorvikHistoryLogName = 5613,
    MvDorvikHistorySelect = 5614,
    MvDorvikSaveColorSpace = 5618,
    MvDorvikReadProgress = 5622, // Param: how far a file is read, 0 to 1000 (its end); Text: its name
    MvDorvikColorSpec = 5900,
    MvGamutView3DProfileData = 11144,
};

// Control and command ids that the windows of both programs share; the numbers are the
// toolkit's standard ids, so its stock buttons and accelerators carry them too.
enum MvControlId : int32_t {
    MvCloseId = 5001, // close button; the return code of a modal dialog closed without OK
    MvExitId = 5006, // a further closing command
    MvHelpId = 5009, // help button, and the command of F1 in every own window
    MvAboutId = 5014,
    MvWhatsNewId = 5015, // the toolkit's help-contents id
    MvOnlineHelpId = 5020, // the toolkit's context-help id; F1 in the menu
    MvPreferencesId = 5022,
    MvFindId = 5035,
    MvCloseFrameId = 5201, // the toolkit's frame commands
    MvMaximizeFrameId = 5204,
    MvIconizeFrameId = 5205,
};

// The first ids of the foundation's id series: the choice dialog's radio buttons (one per
// choice) and the recent-files menu ("Load..." when it has one, then one per file).
enum MvControlSeriesId : int32_t {
    MvRadioBoxFirstId = 1000,
    MvRecentFilesFirstId = 10000,
};
