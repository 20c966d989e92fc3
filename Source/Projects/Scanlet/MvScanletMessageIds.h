#pragma once

#include <cstdint>

#include "MvwxClasses/Foundation/MvMessageIds.h"

// The message numbers that the measuring program's own windows send or handle, besides
// those of the front-end foundation (MvMessageIds.h).
enum MvScanletMessageId : int32_t {
    MvScMeasuredEntry = 2313, // an overview row, the end of a row list, or a row clicked
    MvScShowOverview = 2315, // the overview asks for its rows
    MvScTransferIds = 2316, // transfer (Param 0) or average (Param 1) the chosen rows
    MvScDeleteIds = 2317, // delete the chosen rows; the library's question back
    MvScOverviewInfo = 2318, // chosen rows out; save path (Param 0) or notice (Param 2) in
    MvScOverviewClosed = 2319, // the overview was closed through its close box
    MvScPatchInfo = 3012, // patch name, reference type and values, entry text
    MvScPatchCommand = 3013, // current patch, typed value, entry text
};

// The messages of the application object, the main window and the controller.
enum MvScanletControlId : int32_t {
    MvScCommand = 3, // control state (selector in Param)
    MvScSave = 7,
    MvScSupportData = 34, // save support data
    MvScDebugSettings = 40,
    MvScDebugOption = 41, // one debug option: its name and state, or its state on OK
    MvScStart = 2310, // create the main window (reflectance mode in the menu)
    MvScShow = 2311, // raise the main window
    MvScPredefined = 2312,
    MvScCommandText = 2314, // "AddDataEntry", "ShowData", "TransferData", ...
    MvScReferenceCharts = 2320,
    MvScMonitorWindowed = 4100,
    MvScMonitorStart = 4101, // the monitor dialogs' own: Start pressed
    MvScMonitorLabel = 4102, // label of Start
    MvScMonitorColour = 4103, // patch colour, "r g b"
    MvScMonitorProgress = 4104, // 0 to 1000
    MvScMonitorInterval = 4105, // milliseconds; Param2 the Repeat state when sent
    MvScMonitorClosed = 4106,
    MvScMonitorFullScreen = 4107,
    MvScDeviceBox = 4602,
    MvScDeviceBox2 = 4603,
    MvScMeasureDirection = 4601,
    MvScStatusText = 4607,
    MvScOverride = 4609,
    MvScInstrument = 4611,
    MvScDataSets = 4615,
    MvScQuestion = 4616,
    MvScConditionDialog = 5900,
    MvScDeviceEntry = 7001,
    MvScSelectDevice = 7002,
    MvScConditionItem = 7007,
    MvScCondition = 7008,
    MvScDeviceListDone = 7009,
    MvScMenuState = 8112,
    MvScConnect = 8105,
    MvScEvaluationProfile = 8113,
    MvScProfileEntry = 8114,
    MvScAmbientMode = 10450,
    MvScAmbientTransmit = 10451,
    MvScAmbientStart = 10452, // start an ambient-light measurement
    MvScAmbientKelvinValue = 10453, // Param > 0: the value, else the text
    MvScAmbientLuxValue = 10454,
    MvScAmbientXYZValue = 10455, // text
    MvScAmbientLuxQualityValue = 10456,
    MvScAmbientKelvinQualityValue = 10457,
    MvScAmbientSpectralValue = 10458, // text
    MvScSerial = 10709,
    MvScFilter = 10710,
    MvScCalibration = 10711,
};

// The menu commands of the main window, besides the messages above that a menu entry sends.
enum MvScanletMenuId : int32_t {
    MvScMenuRecentLast = 4389, // the recent entries are MvOpenRecent + index, up to this
    MvScMenuPredefined = 5100, // the first Open Predefined entry
    MvScMenuLoad = 20100,
    MvScMenuSave = 20101,
    MvScMenuShowList = 20102,
    MvScMenuOpenCharts = 20103,
    MvScMenuShowReference = 20104,
    MvScMenuFitToWidth = 20105,
    MvScMenuProfileNone = 22000, // MvScMenuProfileNone + 1 + i: profile i
};

// Control ids of the measuring program's windows and dialogs, besides those of the layouts.
enum MvScanletWindowId : int32_t {
    MvScDebugList = 1000, // the debug settings' option list
    MvScExportTransferred = 5103, // the modal result after the overview transferred rows
    MvScExportDone = 5104, // the modal result after Close, OK and the Export/Transmit button
    MvScDropTimer = 10090, // the main window's timer for dropped files
    MvScMeasurePaneId = 11011, // the patch display
};

// The selectors of MvScCommand (in its Param).
enum MvScanletCommandSelector : int32_t {
    MvScSelDataSet = 106,
    MvScSelReferenceInfo = 2312,
    MvScSelToolButtons = 2313,
    MvScSelProfileFolders = 3015,
    MvScSelDirection = 4601,
    MvScSelProfiles = 8114,
    MvScSelAmbient = 10450,
};
