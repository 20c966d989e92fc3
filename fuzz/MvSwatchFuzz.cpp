// Arbitrary bytes through the swatch (aco) and colour table (act) readers: a chart whose
// patch names fit its data set, or an MvError; the first byte picks the reader.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const MvString bytes(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    MvColorChart chart;
    try {
        if (data[0] & 1)
            chart.ReadACTBytes(bytes);
        else
            chart.ReadACOBytes(bytes);
    } catch (const MvError&) {
        return 0;
    }
    const int patches = chart.GetDataSetCount() > 0 ? chart.GetDataSet(0).GetCols() : 0;
    if (chart.GetDataSetCount() > 1 || chart.GetInfo().GetPatchCount() > patches)
        std::abort();
    if (data[0] & 1 && (chart.GetDataSetCount() != 1 || patches > 256))
        std::abort();
    return 0;
}
