#pragma once

#include <cstdint>

// The commands, messages and control ids of the data editor's own windows, besides those
// of the front-end foundation (MvwxClasses/MvMessageIds.h) and of the layouts (*_wdr.h).

// Menu commands of the main window; a tool's command is also the message that carries
// its settings to the library.
enum MvDorvikCommandId : int32_t {
    MvDkAboutRequest = 9000, // asks the library for the About window (it answers 1010)
    MvDkFirstToolCommand = 5500, // the tool commands of the tool menu, 5500 to 5538
    MvDkLastToolCommand = 5538,
    MvDkAuto = 5500,
    MvDkLayout = 5501,
    MvDkLayoutOperation = 5502, // swap, rotate, mirror and sort; the setting in the text
    MvDkFilter = 5503, // the filter masks; the command itself opens nothing
    MvDkCustomChart = 5506,
    MvDkPatchesFromImage = 5507,
    MvDkExtract = 5508,
    MvDkExportChart = 5509,
    MvDkSaveAs = 5510,
    MvDkDuplicate = 5511,
    MvDkExportLab = 5512,
    MvDkExportXYZ = 5513,
    MvDkExportDensity = 5514,
    MvDkReserved = 5515, // a tool command without a menu entry
    MvDkExportCxFX4 = 5516,
    MvDkEmbedCxFX4 = 5517,
    MvDkReport = 5518,
    MvDkProofEval = 5519,
    MvDkDelete = 5520,
    MvDkRedundancies = 5521,
    MvDkCorrection = 5522,
    MvDkSmoothing = 5523,
    MvDkWhiteCorrection = 5524,
    MvDkBrightener = 5525,
    MvDkToneValue = 5526,
    MvDkRescale = 5527,
    MvDkIntersection = 5528,
    MvDkInvertWhite = 5529,
    MvDkEditPrimaries = 5530,
    MvDkColorEditor = 5531,
    MvDkOutputProfiling = 5532,
    MvDkAveraging = 5533,
    MvDkLink = 5534,
    MvDkUnlink = 5535,
    MvDkICCTrans = 5536,
    MvDkCIEConv = 5537,
    MvDkBlackCorrection = 5538,
    MvDkClearHistory = 5540,
    MvDkSwapRowsCols = 5550, // the first layout operation
    MvDkRotate90 = 5551,
    MvDkRotate180 = 5552,
    MvDkRotate270 = 5553,
    MvDkMirrorH = 5554,
    MvDkMirrorV = 5555,
    MvDkSortChannelCount = 5556,
    MvDkSortChannelWise = 5557,
    MvDkSortChannelWiseReverse = 5558,
    MvDkSortSampleId = 5559,
    MvDkSortSampleName = 5560, // the last layout operation
    MvDkFilterPrimaries = 5561, // the first filter
    MvDkFilterFullTones = 5562,
    MvDkFilterCorners = 5563,
    MvDkFilterCxFX4 = 5564,
    MvDkFilterCxFX4PlusK = 5565, // the last filter
    MvDkExportLabDensity = 5566,
    MvDkLayoutMenu = 6000, // the tool submenus, 6000 to 6004
    MvDkFilterMenu = 6001,
    MvDkImportExportMenu = 6002,
    MvDkEditMenu = 6003,
    MvDkMergingConversionMenu = 6004,
    MvDkOpenPredefinedTool = 10000, // the tool menu's Open Predefined item
    MvDkRecentFirst = 10102, // the recent-file entries, 10102 to 10201
    MvDkRecentLast = 10201,
    MvDkReadMe = 10101,
    MvDkQuickStartGuide = 10205,
    MvDkSampleData = 10206,
    MvDkSaveJob = 12124,
    MvDkOpenChartDir = 20000,
};

// Messages of the tool dialogs.
enum MvDorvikToolMessageId : int32_t {
    MvDkToolWarning = 5493, // Text: shown in a "Warning!" box
    MvDkToolProgress = 5495, // Param: the gauge's value, 0 to its range
    MvDkToolClosed = 5496, // sent on every close, empty text
    MvDkToolStatus = 5567, // Text: the status line of the automatic tool
    MvDkToolState = 5541, // a tool's record to the library, its state back
    MvDkLayoutRequest = 5545, // the answer's text: {"Count", "Orientation"}
    // Param -MvDkRescale empties, Param2 MvDkRescale sets entry Param, {0, 0, ""} ends.
    MvDkRescaleDataSets = 5574,
    MvDkTvSetUp = 5576,
    MvDkTvPoints = 5578, // the point record
    MvDkTvSecondCurves = 5579,
    MvDkTvAddPoint = 5580,
    MvDkTvChangePoint = 5581,
    MvDkTvDeletePoint = 5582,
    MvDkTvCurveLists = 5583, // the rows' curve lists
    MvDkTvChooseCurve = 5584,
    MvDkTvSmooth = 5585,
    MvDkTvKeepCurve = 5586,
    MvDkTvDropCurve = 5588,
    MvDkTvSaveCurve = 5589,
    MvDkTvDeleteCurve = 5590,
    MvDkCxFX4ExportInfo = 5605, // the request and its answer: {"HasKGradient", <file name> {spot inks}}
    MvDkEmbedSource = 5615, // to the library: a PDF path; from it: Param 0 the path, 1 the report
    MvDkDroppedFile = 5620, // Text: a file dropped on a profile box
    MvDkTvMeasData = 5621, // Text: measurement data to take as the reference
};

// The profile lists of the tools and of the data view.
enum MvDorvikProfileListId : int32_t {
    MvDkProfileListEntry = 2004, // one profile path, or empty to empty the list; or its request
    MvDkProfileListSelect = 2005, // the chosen profile's path
    MvDkProfileListEnd = 2006,
};

// Messages between the data view window and the library.
enum MvDorvikViewMessageId : int32_t {
    MvDkGraphCommand = 3019, // graph commands and curve check boxes; spider and curves requests
    MvDkColorOptionsEnable = 3040, // Param 0 disables the two colour option groups
    MvDkDataSetList = 5485, // an entry of the data-set choice
    MvDkCompareList = 5486, // an entry of the comparison choice
    MvDkDataSetChosen = 5488,
    MvDkToneValueChannels = 5568,
    MvDkOptionState = 5569, // display flags and channel mask
    MvDkToneValueCurves = 5575,
    MvDkToneValueMethod = 5576,
    MvDkYRange = 5577,
    MvDkYAxisTitle = 5579,
    MvDkReferenceRequest = 5591, // sent before every page request
    MvDk3DPageRequest = 11149,
};

// Messages of the comparison window.
enum MvDorvikCompareMessageId : int32_t {
    MvDkCmpMarkNames = 5568,
};

// The menu commands that the comparison window hands on to the main window, besides
// single ones: 10000 to 10050 and the recent files.
enum MvDorvikCompareCommandId : int32_t {
    MvDkCmpForwardFirst = 10000,
    MvDkCmpForwardLast = 10050,
};

// The comparison window's option buttons; their flag bits go out with 5491 and 5570.
enum MvDorvikCompareControlId : int32_t {
    MvDkCmpOptionButton1 = 10144,
    MvDkCmpOptionButton2 = 10145,
    MvDkCmpOptionButton3 = 10146,
};

// The data view window's pop-up menu on a patch.
enum MvDorvikViewPopupId : int32_t {
    MvDkViewPopupEdit = 20000, // the first entry
    MvDkViewPopupAdd = 20001,
    MvDkViewPopupDelete = 20002,
    MvDkViewPopupCopy = 20003,
    MvDkViewPopupCut = 20004,
    MvDkViewPopupPaste = 20005,
    MvDkViewPopupSpectrum = 20006, // the last entry
};

// The buttons and captions of the main window's tool column.
enum MvDorvikToolControlId : int32_t {
    MvDkAutoButton = 10336,
    MvDkAutoCaption = 10100,
    MvDkCustomChartButton = 10201,
    MvDkCustomChartCaption = 10338,
    MvDkExportChartButton = 10339,
    MvDkExportChartCaption = 10340,
    MvDkMeasureButton = 10341,
    MvDkMeasureCaption = 10342,
    MvDkReportButton = 10343,
    MvDkReportCaption = 10344,
    MvDkEmbedCxFButton = 10345,
    MvDkEmbedCxFCaption = 10346,
    MvDkRedundanciesButton = 10348,
    MvDkRedundanciesCaption = 10349,
    MvDkCorrectionButton = 10350,
    MvDkCorrectionCaption = 10351,
    MvDkSmoothingButton = 10352,
    MvDkSmoothingCaption = 10353,
    MvDkWhiteCorrectionButton = 10354,
    MvDkWhiteCorrectionCaption = 10355,
    MvDkBrightenerButton = 10356,
    MvDkBrightenerCaption = 10142,
    MvDkToneValueButton = 10357,
    MvDkToneValueCaption = 10358,
    MvDkRescaleButton = 10359,
    MvDkRescaleCaption = 10360,
    MvDkEditPrimariesButton = 10361,
    MvDkEditPrimariesCaption = 10362,
    MvDkEditColorsButton = 10363,
    MvDkEditColorsCaption = 10364,
    MvDkAveragingButton = 10366,
    MvDkAveragingCaption = 10367,
    MvDkLinkButton = 10368,
    MvDkLinkCaption = 10369,
    MvDkICCTransButton = 10370,
    MvDkICCTransCaption = 10371,
    MvDkCIEConvButton = 10372,
    MvDkCIEConvCaption = 10373,
    MvDkToolHeader1 = 10335,
    MvDkToolHeader2 = 10337,
    MvDkToolHeader3 = 10347,
    MvDkToolHeader4 = 10365,
    MvDkToolFooter = 10374,
    MvDkToolShadow = 10375,
    MvDkToolPanelPreferences = 10204, // the "Preferences" link
};

// Control ids of the data editor's dialogs and panels.
enum MvDorvikDialogControlId : int32_t {
    MvDkChartColorBuiltinFirst = 10450,
    MvDkChartColorBuiltinLast = 10499,
    MvDkChartColorGroupFirst = 10500,
    MvDkChartColorGroupLast = 11500,
    MvDkPipetteFirst = 10500, // + the colour's index in the list
    MvDkBlackWhiteBlack = 10117,
    MvDkColorSpecOk = 10000,
    MvDkLogView = 10200,
    MvDkLogExport = 5004,
    MvDkSplashPicture = 10334,
    MvDkPrimarySearchFirst = 10500, // "SearchPrimaryColor" of data set d
    MvDkPrimaryEntryFirst = 10700,
    MvDkSubstrateFirst = 10300,
    MvDkPrimaryRowFirst = 15001,
    MvDkSpectrumGraph = 10387,
    MvDkSpectrumScale = 10388,
    MvDkLabelPreview = 10057,
    MvDkLabelPrint = 10068,
    MvDkLabelPageSetup = 10069,
    MvDkPrintOrderFirst = 10500,
    MvDkPrintOrderLabel = 10400,
    MvDkPrefsDensityChoice = 1000,
    MvDkPrefsAlwaysXyz = 1001,
    MvDkPrefsPathButton = 1002,
    MvDkPrefsTitleReset = 1003,
    MvDkPrefsLogoLoad = 1004,
    MvDkPrefsLogoReset = 1005,
    MvDkSaveCieButton = 10000,
    MvDkSaveDeviceButton = 10001,
    MvDkToneValueRowFirst = 15001,
    MvDkUpdateHtml = 10000,
    MvDkUpdateIntervalText1 = 10001,
    MvDkUpdateIntervalText2 = 10002,
    MvDkUpdateIntervalSpin = 10003,
    MvDkUpdateAutoCheck = 10004,
    MvDkUpdateTopSpace = 10005,
    MvDkUpdateThrobber = 19000,
    MvDkUpdateSearchText = 19001,
};

// The chart setup request of the chart tools; the reply comes before the send returns.
enum MvDorvikChartMessageId : int32_t {
    MvDkChartSetup = 5542,
};

// Messages of the white and black correction.
enum MvDorvikBlackWhiteMessageId : int32_t {
    MvDkBlackWhiteValues = 5544, // request and answer: the "White" and "Black" entries
    MvDkBlackWhiteWhitePatches = 5546,
    MvDkBlackWhiteWhiteComparePatches = 5547,
    MvDkBlackWhiteBlackPatches = 5548,
    MvDkBlackWhiteBlackComparePatches = 5549,
    MvDkBlackWhiteColorList = 5609, // request and answer: the pipette's colours
    MvDkBlackWhitePicked = 5610, // Text: the picked colour's name
};

// Messages of the CIE conversion dialog.
enum MvDorvikCIEConversionMessageId : int32_t {
    MvDkCIEConversionIlluminant = 5594, // Param 0: the stored record at opening; 1: a change
};

// Messages of the colour editor; every one carries the window's comm id as Target.
enum MvDorvikColorEditorMessageId : int32_t {
    MvDkColorEditorEdit = 5541, // an edit record
    MvDkColorEditorListDone = 5543, // the colour list is complete
    MvDkColorEditorRecalculate = 5617, // may the device values be recalculated
    MvDkColorEditorColours = 12500, // request of the colour list
    MvDkColorEditorDeleteDone = 12548,
    MvDkColorEditorColour = 12550, // one colour record; Param -1 empties the list
    MvDkColorEditorName = 12551,
    MvDkColorEditorProfileDcs = 12557,
    MvDkColorEditorCurrentDcs = 12558,
    MvDkColorEditorRefreshed = 12560,
    MvDkColorEditorMeasured = 12561,
    MvDkColorEditorDcsSpace = 12574, // the device values' colour space
    MvDkColorEditorInfo = 12575, // one piece of information of kind Param2
    MvDkColorEditorChannels = 12576, // the channel names, separated by TAB
    MvDkColorEditorPaperWhite = 12579,
    MvDkColorEditorCieSpace = 12581, // the CIE value's colour space
    MvDkColorEditorCanRevert = 12582, // the Param of the question
};

// Messages of the custom chart dialog.
enum MvDorvikCustomChartMessageId : int32_t {
    MvDkCustomChartDataSet = 5599, // "DataIndex = %d": the data set's channel record
    MvDkCustomChartColorGroups = 5600, // the colour groups of the colour menu
};

// Messages of the primaries editor.
enum MvDorvikEditPrimariesMessageId : int32_t {
    MvDkEditPrimariesData = 5602, // the primaries setup record
    MvDkEditPrimariesSecondaries = 5603, // the record; the reply lists "Secondaries"
    MvDkEditPrimariesPrintOrders = 5604, // reply Param 0: original, 1: edited
    MvDkEditPrimariesSettings = 5619, // Param 5530: the record, or empty for the stored settings
};

// Messages of the chart export dialog.
enum MvDorvikExportChartMessageId : int32_t {
    MvDkExportChartSizes = 5595, // to the library: recalculate; from it: sizes and "Pages"
    MvDkExportChartPresets = 5596, // Param2 selects the operation
    MvDkExportChartPresetValues = 5597, // Param 0: a preset record; 1: the clean-up flag
    MvDkExportChartPreview = 5598, // the preview request and its answer
    MvDkExportChartGone = 13001, // sent by the destructor
};

// Messages of the proof evaluation dialog.
enum MvDorvikProofMessageId : int32_t {
    MvDkProofReferenceData = 5574, // Param 5519 asks; an answer per data set, Param its index, Param2 5519
    MvDkProofInfoText = 5621,
};

// Messages of the report dialog.
enum MvDorvikReportMessageId : int32_t {
    MvDkReportStandards = 2004, // Param 5518, Param2 -1 asks; "path\ndescription" per entry, "" empties
    MvDkReportBestMatch = 5607, // the answer: "path\nmatch value"
};
