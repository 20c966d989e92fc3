// Chart files through the reading dispatch over arbitrary bytes: the first byte picks the
// extension (the text, CSC, PSN, MIF, profile, swatch, table, XML, CxF readers and files of
// no known kind), the rest is the file. A read ends in data sets of one patch count or an
// MvError; a linearization reads its chart the same way or refuses it.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Models/MvColorLinearization.h"
#include "MvCore/MvError.h"
#include "MvFuzzInput.h"
#include "Mvio/MvFileSpec.h"

namespace {

const char* const kExtensions[] = {"txt", "it8", "ti3", "cie", "csc", "csv", "psn", "mif", "icc", "aco", "ase", "act",
    "xml", "cxf", "dat", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 18)
        return 0;
    const std::string extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::string path = MvFuzzWriteFile("MvChartFileFuzz", extension.empty() ? "chart" : "chart." + extension,
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    MvFileSpec file;
    file.SetPath(MvString(path.c_str()));
    try {
        MvColorChart chart;
        chart.ReadFile(file);
        for (int i = 1; i < chart.GetDataSetCount(); ++i)
            if (chart.GetDataSet(i).GetCols() != chart.GetDataSet(0).GetCols())
                std::abort();
    } catch (const MvError&) {
    }
    MvObjectPtr<MvColorLinearization> linearization;
    linearization.Adopt(new MvColorLinearization);
    try {
        linearization->ReadChart(file);
    } catch (const MvError&) {
    }
    return 0;
}
