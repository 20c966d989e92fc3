#pragma once

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "Mvio/MvFilter.h"

// How the PDF reader reaches the stream filter modules that the host registers: a finder
// (the index of a module of that name, -1 when none) and a factory (a new object with
// one reference for the caller; MvErr::CreateObjectErr when it cannot make one). Until the host sets
// them, no module is available.
using PDFFindModuleFn = int (*)(const MvString& name);
using PDFCreateModuleFn = MvObject* (*)(const MvString& name);

MV_EXPORT void SetPDFModuleHooks(PDFFindModuleFn find, PDFCreateModuleFn create);
MV_EXPORT void GetPDFModuleHooks(PDFFindModuleFn& find, PDFCreateModuleFn& create);

// A new module object of that name (one reference for the caller); MvErr::CreateObjectErr when none.
MV_EXPORT MvObject* CreatePDFModule(const MvString& name);
// True when a module of that name can be made and answers Cast by that name.
MV_EXPORT bool IsFilterModuleAvailable(const MvString& name);
// True when the eight modules the reader needs are available ("CCITTFaxDecode" is not
// among them: a fax stream fails when it is opened).
MV_EXPORT bool CheckFilterModules();

// The configuration interfaces of filter modules: a module answers Cast by its name with
// a pointer to the interface, whose Configure follows the operations of MvFilter.
class MV_EXPORT MvLZWDecodeModule : public MvFilter {
public:
    static constexpr const char* kClassName = "LZWDecode";
    virtual void Configure(int earlyChange) = 0;
};

class MV_EXPORT MvPredictorDecodeModule : public MvFilter {
public:
    static constexpr const char* kClassName = "PredictorDecode";
    virtual void Configure(int predictor, int colors, int columns, int bitsPerComponent) = 0;
};

class MV_EXPORT MvCCITTFaxDecodeModule : public MvFilter {
public:
    static constexpr const char* kClassName = "CCITTFaxDecode";
    virtual void Configure(int columns, int rows, int k, bool blackIs0) = 0;
};

class MV_EXPORT MvDCTEncodeModule : public MvFilter {
public:
    static constexpr const char* kClassName = "DCTEncode";
    virtual void Configure(int width, int height, int components, int colorType, int quality) = 0;
};

class MV_EXPORT MvJPXEncodeModule : public MvFilter {
public:
    static constexpr const char* kClassName = "JPXEncode";
    virtual void Configure(int width, int height, int components, int colorType, int quality, bool flag) = 0;
};
