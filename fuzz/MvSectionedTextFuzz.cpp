// Arbitrary text through the sectioned text (mif) reader: one data set of 36-band
// reflectances, one named patch per column, in time linear in the text.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MvColorChart chart;
    try {
        chart.ReadSectionedTextString(MvString(reinterpret_cast<const char*>(data), int(size)));
    } catch (const MvError&) {
        return 0;
    }
    if (chart.GetDataSetCount() != 1)
        std::abort();
    const MvMatrix& m = chart.GetDataSet(0);
    if (m.GetCols() > 0 && m.GetRows() != 36)
        std::abort();
    if (chart.GetInfo().GetPatchCount() > m.GetCols())
        std::abort();
    return 0;
}
