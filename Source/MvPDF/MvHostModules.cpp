#include "MvPDF/MvHostModules.h"

#include "MvPDF/PDFFilterModules.h"
#include "MvPixMap/MvPixMap.h"
#include "MvColor/MvColorCharts.h"
#include "MvPDF/PDFStreamModules.h"
#include "MvTools/MvModuleMgr.h"

namespace {

constexpr const char* kFilterType = "MvFilter";
constexpr const char* kFilterNames[] = {"FlateDecode", "FlateEncode", "LZWDecode", "PredictorDecode", "DCTDecode",
    "DCTEncode", "JPXDecode", "JPXEncode"};

MvObject* CreateFilter(const MvString& name) { return CreatePDFStreamModule(name); }

int FindModule(const MvString& name) { return MvModuleMgr::Get()->FindModule(name); }

MvObject* CreateModule(const MvString& name) { return MvModuleMgr::Get()->CreateObject(name); }

}  // namespace

void MvRegisterHostModules()
{
    MvModuleMgr* manager = MvModuleMgr::Get();
    for (const char* name : kFilterNames)
        manager->RegisterObjectModule(&CreateFilter, name, kFilterType);
    SetPDFModuleHooks(&FindModule, &CreateModule);
    // The image modules, and the chart file kinds that need them and the PDF reader.
    RegisterPixMapModules();
    SetChartImageWriter(&WriteChartImage);
    InstallChartPDFReader();
}
