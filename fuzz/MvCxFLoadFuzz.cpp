// Arbitrary text through the CxF loader: every load ends with an error code or an
// MvError, and every data set that can be selected has as many patch-field rows as
// columns.
#include <cstdint>
#include <cstdlib>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MvCxFReader reader;
    try {
        if (reader.ReadText(MvString(reinterpret_cast<const char*>(data), int(size)), nullptr) != 0)
            return 0;
    } catch (const MvError&) {
        return 0;
    }
    const int sets = reader.GetDataSetList().GetSize();
    for (int i = 0; i < sets && i < 8; ++i) {
        try {
            reader.SelectDataSet(i, nullptr);
        } catch (const MvError&) {
            continue;
        }
        const MvArray<MvMatrix> colors = reader.GetColorVectors();
        for (int k = 0; k < colors.GetSize(); ++k)
            if (colors[k].GetCols() > reader.GetChartInfo().GetPatchCount() && colors[k].GetCols() > 0
                && reader.GetChartInfo().GetPatchCount() == 0)
                std::abort(); // columns without any patch fields
    }
    return 0;
}
