// Charts and CxF documents embedded in a PDF over arbitrary bytes: the file reads as a
// chart (output intents, else separations) or fails with an MvError.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvCore/MvError.h"
#include "MvPDF/MvHostModules.h"
#include "MvFuzzTempFolder.h"

namespace {

std::string gPath;  // the file each input is written to

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gPath = MvFuzzTempFolder("MvChartPDFFuzz") + "/input.pdf";
    MvRegisterHostModules();
    InstallChartPDFReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::ofstream(gPath, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const MvFileSpec file(MvString(gPath.c_str()));
    try {
        MvColorChart chart;
        chart.ReadFile(file);
        for (int i = 0; i < chart.GetDataSetCount(); ++i)
            if (chart.GetDataSet(i).GetCols() > 0 && chart.GetDataSet(i).GetRows() <= 0)
                std::abort();
    } catch (const MvError&) {
    }
    try {
        MvColorChart::ChartsFromSeparations(file, 1);
    } catch (const MvError&) {
    }
    return 0;
}
