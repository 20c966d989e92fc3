// The CGATS/IT8 reader over arbitrary text: every colour type it lists reads into a
// matrix of one column per data row or fails with an MvError; what it reads, the writer
// writes as a text the reader takes back with the same types and sizes.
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
    MvArray<int> types;
    try {
        IT8FormatInfoReader info;
        info.ReadString(text);
        types = info.GetColorTypes();
    } catch (const MvError&) {
        return 0;
    }
    for (int type : types) {
        MvMatrix m;
        MvColorChartInfo header;
        try {
            IT8Format2MatrixReader reader(&m, type, &header, true);
            reader.ReadString(text);
        } catch (const MvError&) {
            continue;
        }
        if (m.GetColorType() == 0 || m.GetCols() == 0)
            continue;
        if (header.GetPatchCount() > m.GetCols())
            std::abort();  // text fields of rows that never became patches
        const MvString written = IT8FormatMatrixWriter(m, MvMatrix(), MvMatrix(), &header, 0).WriteString();
        MvMatrix back;
        MvColorChartInfo backHeader;
        try {
            IT8Format2MatrixReader reader(&back, m.GetColorType(), &backHeader, true);
            reader.ReadString(written);
        } catch (const MvError&) {
            std::abort();  // the writer produced a text its own reader rejects
        }
        if (back.GetColorType() != m.GetColorType() || back.GetCols() != m.GetCols() || back.GetRows() != m.GetRows())
            std::abort();
    }
    return 0;
}
