// Arbitrary bytes through the ASE reader: a record with one data set whose columns all
// have names, or an MvError; written back, the swatches read again.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MvColorChartRecord record;
    try {
        ReadASEBytes(record, data, int64_t(size));
    } catch (const MvError&) {
        return 0;
    }
    if (record.dataSets.IsEmpty())
        return 0;
    if (record.header.GetPatchCount() != record.dataSets[0].GetCols())
        std::abort();
    try {
        const MvArray<uint8_t> bytes = WriteASEBytes(record);
        MvColorChartRecord again;
        ReadASEBytes(again, bytes.GetData(), bytes.GetSize());
        if (again.dataSets.IsEmpty() || again.dataSets[0].GetCols() != record.dataSets[0].GetCols())
            std::abort();
    } catch (const MvError&) {
        // Models the writer converts may have no Lab form.
    }
    return 0;
}
