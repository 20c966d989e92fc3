// Arbitrary bytes through the XML document holder and the CGATS-XML reader: every input
// parses or fails with an MvError; what the reader takes, the writer writes as a
// well-formed document the reader takes back with the same data-set sizes.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MvTinyXMLWriter holder;
    MvColorChart chart;
    try {
        holder.Parse(MvString(reinterpret_cast<const char*>(data), int(size)));
        (void)holder.ToString();
        chart.ReadCGATSXML(holder);
    } catch (const MvError&) {
        return 0;
    }
    MvTinyXMLWriter written;
    try {
        chart.WriteCGATSXML(written);
    } catch (const MvError& e) {
        if (e.GetCode() == MvErr::DimMismatch)
            return 0;  // data sets of unequal patch counts are refused
        std::abort();
    }
    MvTinyXMLWriter back;
    MvColorChart again;
    try {
        back.Parse(written.ToString());
        again.ReadCGATSXML(back);
    } catch (const MvError&) {
        std::abort();  // the writer produced a document its own reader rejects
    }
    if (again.GetDataSetCount() != chart.GetDataSetCount())
        std::abort();
    for (int k = 0; k < chart.GetDataSetCount(); ++k)
        if (again.GetDataSet(k).GetCols() != chart.GetDataSet(k).GetCols() ||
            again.GetDataSet(k).GetColorType() != chart.GetDataSet(k).GetColorType())
            std::abort();
    return 0;
}
