// Arbitrary XML through the CxF object and spot-ink readers: every Object element becomes
// an object or the read fails with an MvError; every object fills a patch of the chart
// information, and the colour data has no more patches than objects or measurements.
#include <cstdint>
#include <cstdlib>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MvCxFReader reader;
    try {
        reader.GetDocument().Parse(MvString(reinterpret_cast<const char*>(data), int(size)));
        reader.CheckRoot();
        reader.ReadFileInformation(nullptr);
        reader.GetSpecTable().specRecords.SetSize(1);
        reader.FindSections();
        reader.ReadSpotInkCharacterisation();
        reader.ReadObjects(nullptr);
        for (int i = 0; i < reader.GetObjects().GetSize(); ++i)
            reader.SetPatchFieldsFromObject(reader.GetObjects()[i], i);
    } catch (const MvError&) {
        return 0;
    }
    if (reader.GetChartInfo().GetPatchCount() != reader.GetObjects().GetSize())
        std::abort();
    for (int i = 0; i < reader.GetObjects().GetSize(); ++i)
        if (reader.GetChartInfo().GetPatchField(i, 0).IsEmpty())
            std::abort();  // every patch has a sample id
    // The colour data of every colour type the objects carry.
    for (int type : {int(MvColorType::Reflectance), int(MvColorType::Lab), int(MvColorType::XYZ)}) {
        reader.GetChartInfo().Clear();
        try {
            reader.LoadObjectData(MvString(), type, 0, nullptr);
        } catch (const MvError&) {
            continue;
        }
        for (int k = 0; k < reader.GetColorData().GetSize(); ++k)
            if (reader.GetColorData()[k].GetCols() > reader.GetObjects().GetSize())
                std::abort();  // never more patches than objects
    }
    // The spot-ink data: never more patches than measurements.
    if (reader.GetSpotInks().values.IsEmpty())
        return 0;
    reader.GetChartInfo().Clear();
    const int before = reader.GetColorData().GetSize();
    try {
        reader.LoadSpotInkData(MvString(), MvColorType::Lab);
    } catch (const MvError&) {
        return 0;
    }
    for (int k = before; k < reader.GetColorData().GetSize(); ++k)
        if (reader.GetColorData()[k].GetCols() > reader.GetSpotInkMeasurementCount())
            std::abort();
    return 0;
}
