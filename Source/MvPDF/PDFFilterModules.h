#pragma once

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"

// How the PDF reader reaches the stream filter modules that the host registers: a finder
// (the index of a module of that name, -1 when none) and a factory (a new object with
// one reference for the caller; error 27 when it cannot make one). Until the host sets
// them, no module is available.
using PDFFindModuleFn = int (*)(const MvString& name);
using PDFCreateModuleFn = MvObject* (*)(const MvString& name);

MV_EXPORT void SetPDFModuleHooks(PDFFindModuleFn find, PDFCreateModuleFn create);
MV_EXPORT void GetPDFModuleHooks(PDFFindModuleFn& find, PDFCreateModuleFn& create);

// A new module object of that name (one reference for the caller); error 27 when none.
MV_EXPORT MvObject* CreatePDFModule(const MvString& name);
// True when a module of that name can be made and answers Cast by that name.
MV_EXPORT bool IsFilterModuleAvailable(const MvString& name);
// True when the eight modules the reader needs are available ("CCITTFaxDecode" is not
// among them: a fax stream fails when it is opened).
MV_EXPORT bool CheckFilterModules();
