#include "MvTools/MvGlobalSettings.h"

#include "MvData/MvDataBase.h"
#include "MvSystem/MvThreads.h"

int gDensityMode = 1;
int gInvColorFlags = 1;
double gInvColorDefaultRho = 0.7;
double gInvColorDefaultErrLimit = 0.1;

namespace {

// Both live until the process ends; the store is touched only under the mutex.
MvRecursiveMutex* gSettingsMutex = nullptr;
MvDataBase* gSettings = nullptr;

int gMutexGuardServing = 1;
int gMutexGuardNext = 0;
bool gMutexGuardDone = false;

// Created once; later callers pass the guard on its done flag without taking a ticket.
MvRecursiveMutex* SettingsMutex()
{
    const MvSpinLock guard(&gMutexGuardServing, &gMutexGuardNext, 0, 0, &gMutexGuardDone, true);
    if (guard.IsHeld() && !gSettingsMutex)
        gSettingsMutex = NewRecursiveMutex();
    return gSettingsMutex;
}

// The store, created on first use; call with the mutex held.
MvDataBase& Settings()
{
    if (!gSettings)
        ResetGlobalSettings();
    return *gSettings;
}

}  // namespace

void ResetGlobalSettings()
{
    const MvMutexLocker lock(SettingsMutex());
    MvDataBase* fresh = new MvDataBase();
    MvDataBase* old = gSettings;
    gSettings = fresh;
    if (old)
        old->Release();
}

bool GetGlobalBool(const MvString& name, bool defaultValue, bool storeDefault)
{
    const MvMutexLocker lock(SettingsMutex());
    return Settings().GetBool(name, defaultValue, storeDefault);
}

int GetGlobalInt(const MvString& name, int defaultValue, bool storeDefault)
{
    const MvMutexLocker lock(SettingsMutex());
    return Settings().GetInt(name, defaultValue, storeDefault);
}

double GetGlobalDouble(const MvString& name, double defaultValue, bool storeDefault)
{
    const MvMutexLocker lock(SettingsMutex());
    return Settings().GetDouble(name, defaultValue, storeDefault);
}

MvString GetGlobalString(const MvString& name, const MvString& defaultValue, bool storeDefault)
{
    const MvMutexLocker lock(SettingsMutex());
    return Settings().GetString(name, defaultValue, storeDefault);
}
