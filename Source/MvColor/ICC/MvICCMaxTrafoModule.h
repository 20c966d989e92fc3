#pragma once

#include "MvCore/MvDefs.h"

class MvICCProfile;
class MvMeasDevice;
class MvTrafo;

// The version 5 transform module: the object the module manager makes under
// kICCMaxTrafoModule also implements this interface. Each returns a transform with one
// reference for the caller, or null.
class MV_EXPORT MvICCMaxTrafoModule {
public:
    virtual ~MvICCMaxTrafoModule() = default;
    virtual MvTrafo* InitAToB(MvICCProfile* profile, int intent) = 0;
    virtual MvTrafo* InitBToA(MvICCProfile* profile, int intent) = 0;
};
constexpr const char* kICCMaxTrafoModule = "MvICCMaxTrafo";

// The module manager makes its modules as MvMeasDevice, a class of the device code above
// the profile code; the device code installs how such an object is seen as the version 5
// module (null when it is none). Without it no module is taken for one.
using MvICCMaxTrafoModuleCast = MvICCMaxTrafoModule* (*)(MvMeasDevice* object);
// cast must live until the process ends; null removes it.
MV_EXPORT void SetICCMaxTrafoModuleCast(MvICCMaxTrafoModuleCast cast);
// The installed cast, null before.
MV_EXPORT MvICCMaxTrafoModuleCast GetICCMaxTrafoModuleCast();
