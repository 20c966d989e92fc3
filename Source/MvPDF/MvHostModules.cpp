/*
 * Registers two tables of module names with the process-wide manager, one factory function per
 * table, then connects the PDF and chart code to it through function pointers. A factory receives
 * the module name as its argument, so a new name needs a table entry and a creator behind the
 * factory that knows it.
 */
#include "MvPDF/MvHostModules.h"

#include "MvPDF/PDFFilterModules.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvPDF/PDFStreamModules.h"
#include "MvPixMap/MvPixMapModules.h"
#include "MvPixMap/MvPixMapTools.h"
#include "MvTools/MvModuleMgr.h"

namespace {

constexpr const char* kFilterType = "MvFilter";
constexpr const char* kFilterNames[] = {"FlateDecode", "FlateEncode", "LZWDecode", "PredictorDecode", "DCTDecode",
    "DCTEncode", "JPXDecode", "JPXEncode"};

MvObject* CreateFilter(const MvString& name) { return CreatePDFStreamModule(name); }

// "PixMapPSD" and "PixMapJpeg2000" have no writer here; their exports fail.
constexpr const char* kPixMapType = "MvPixMap";
constexpr const char* kPixMapNames[] = {"PixMapPPM", "PixMapTiff", "PixMapJpeg"};

MvObject* CreatePixMap(const MvString& name) { return CreatePixMapModule(name); }

int FindModule(const MvString& name) { return MvModuleMgr::Get()->FindModule(name); }

MvObject* CreateModule(const MvString& name) { return MvModuleMgr::Get()->CreateObject(name); }

}  // namespace

void MvRegisterHostModules()
{
    MvModuleMgr* manager = MvModuleMgr::Get();
    for (const char* name : kFilterNames)
        manager->RegisterObjectModule(&CreateFilter, name, kFilterType);
    for (const char* name : kPixMapNames)
        manager->RegisterObjectModule(&CreatePixMap, name, kPixMapType);
    // Both functions ask the manager again on each call and keep no result, so modules registered
    // after this point are found as well.
    SetPDFModuleHooks(&FindModule, &CreateModule);
    // The chart reader of PDF files and the chart writer of images.
    InstallChartPDFReader();
    SetChartImageWriter(&WriteChartImage);
}
