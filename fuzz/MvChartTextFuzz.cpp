// Chart text readers over arbitrary text: the CSC and PSN readers and the chart's text
// dispatch (CSC content test, CGATS tables through the data cache, channel names) end in
// data sets of one patch count or an MvError.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    MvMatrix device;
    MvMatrix cie;
    try {
        CSCFormatMatrixReader(&device, &cie).ReadString(text);
    } catch (const MvError&) {
    }
    try {
        PSNFormatMatrixReader reader(&device, &cie);
        reader.ReadString(text);
        if (device.GetCols() > 0 && device.GetRows() < 1)
            std::abort();
    } catch (const MvError&) {
    }
    for (int fileType : {0, 25}) {
        try {
            MvColorChart chart;
            chart.ReadText(text, fileType);
            for (int i = 1; i < chart.GetDataSetCount(); ++i)
                if (chart.GetDataSet(i).GetCols() != chart.GetDataSet(0).GetCols())
                    std::abort();
        } catch (const MvError&) {
        }
    }
    return 0;
}
