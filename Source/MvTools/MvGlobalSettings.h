#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

// Named global settings: one process-wide key/value store, created on first use, read by
// name (a key path) with a default. Every access takes one recursive mutex, so the
// getters may be called from any thread, also from inside one another. With storeDefault
// a missing name is stored with the default, so the first such reader fixes the value
// that every later reader of that name gets.
MV_EXPORT bool GetGlobalBool(const MvString& name, bool defaultValue, bool storeDefault);
MV_EXPORT int GetGlobalInt(const MvString& name, int defaultValue, bool storeDefault);
MV_EXPORT double GetGlobalDouble(const MvString& name, double defaultValue, bool storeDefault);
MV_EXPORT MvString GetGlobalString(const MvString& name, const MvString& defaultValue, bool storeDefault);
// Replaces the settings store by an empty one; earlier pointers into it are invalid.
MV_EXPORT void ResetGlobalSettings();

// The names read in the colour library, each with the default its readers pass.
struct MvGlobalBoolName {
    const char* name;
    bool defaultValue;
};
struct MvGlobalIntName {
    const char* name;
    int defaultValue;
};
struct MvGlobalDoubleName {
    const char* name;
    double defaultValue;
};
struct MvGlobalStringName {
    const char* name;
    const char* defaultValue;
};

// Worker threads of lookup-table filling; 0: none.
constexpr MvGlobalIntName kMvGlobalMaxTrafoThreads{"MaxTrafoThreads", 0};
constexpr MvGlobalBoolName kMvGlobalMonitorSimulation{"MonitorSimulation", false};
// The black-point compensation variant of the ICC transforms.
constexpr MvGlobalBoolName kMvGlobalUseOldBPC{"UseOldBPC", false};
// Profile notice tag and creator signature of written ICC profiles.
constexpr MvGlobalStringName kMvGlobalProfileCopyright{"ProfileCopyright", "Copyright (c) Morvane GmbH"};
constexpr MvGlobalStringName kMvGlobalProfileCreator{"ProfileCreator", "Vrnq"};
// Whether the list of installed profiles is saved to its cache file.
constexpr MvGlobalBoolName kMvGlobalProfileListMgrSave{"ProfileListMgrSave", false};
constexpr MvGlobalStringName kMvGlobalCxFCreator{"CxFCreator", "Morvane GmbH"};
// Originator of written CGATS/IT8 files.
constexpr MvGlobalStringName kMvGlobalApplicationName{"ApplicationName", "Unknown"};
// Out-of-gamut marking: limit, colour difference formula and marker colour (RGB 0..255).
constexpr MvGlobalDoubleName kMvGlobalOOGLimit{"OOGLimit", 5.0};
constexpr MvGlobalStringName kMvGlobalOOGMethod{"OOGMethod", "dE76"};
constexpr MvGlobalStringName kMvGlobalOOGColor{"OOGColor", "255 0 255"};
// Neural-network colour interpolation; -1 lets the transform choose.
constexpr MvGlobalIntName kMvGlobalNetworkHiddenLayerSize{"NewColorInterpolationTrafo/Network/HiddenLayerSize", -1};
constexpr MvGlobalIntName kMvGlobalNetworkLearnCycles{"NewColorInterpolationTrafo/Network/LearnCycles", -1};
constexpr MvGlobalDoubleName kMvGlobalNetworkLearnRate{"NewColorInterpolationTrafo/Network/LearnRate", -1.0};
constexpr MvGlobalDoubleName kMvGlobalNetworkLearnMomentum{"NewColorInterpolationTrafo/Network/LearnMomentum", -1.0};
constexpr MvGlobalDoubleName kMvGlobalNetworkLearnNoise{"NewColorInterpolationTrafo/Network/LearnNoise", -1.0};
// Custom rendering intents: "CustomIntent%d" followed by "/mode", "/factor", ...; their
// defaults belong to the colour transforms.
constexpr const char* kMvGlobalCustomIntentFormat = "CustomIntent%d";

// Process-wide colour defaults, read directly by colour code (not settings names).
MV_EXPORT extern int gDensityMode;                   // 1
MV_EXPORT extern int gInvColorFlags;                 // 1
MV_EXPORT extern double gInvColorDefaultRho;         // 0.7
MV_EXPORT extern double gInvColorDefaultErrLimit;    // 0.1
