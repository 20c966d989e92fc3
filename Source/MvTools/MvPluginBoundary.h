#pragma once

#include "MvCore/MvDefs.h"

class MvMeasDevice;
struct MvPluginHost;

// The plug-in boundary: plain functions with one argument each, so host and plug-in need
// share nothing but these types, MvMeasDevice and MvError. The module manager drives it
// from the host side; the entry points and the host object are in MvDevices/MvPluginHost.h.

// Makes a new device of one class; null when it cannot be made. The argument is ignored
// (the host passes null). Never throws.
using MvCreateModuleFn = MvMeasDevice* (*)(void* unused);
// Ends a device made by the create function it was registered with; null does nothing.
using MvDestroyModuleFn = void (*)(MvMeasDevice* device);
// The host's registration function, called by RegisterModules once per device class with
// its display name (the name the host creates it by) and the type name "MvMeasDevice".
using MvRegisterModuleFn = void (*)(MvCreateModuleFn create, MvDestroyModuleFn destroy,
                                    const char* displayName, const char* typeName);

// The types of the entry points InitPlugin, RegisterModules and UnRegisterModules.
using MvInitPluginFn = void (*)(MvPluginHost* host);
using MvRegisterModulesFn = void (*)(MvRegisterModuleFn fn);

// Called inside a catch block: rethrows an MvError as it is and any other exception as
// an MvError (4 MemFullErr for allocation failures, else 2 UnexpectedErr, with context
// and the exception's text), so nothing but MvError crosses the library boundary.
[[noreturn]] MV_EXPORT void MvRethrowAsMvError(const char* context);
