/*
 * Builds a chart from device values and the readings taken of them, and derives the COLOR_REP text
 * that names its columns. The header keywords are gathered in a local info first, from the
 * reference chart and then from the measurement header, and the chart is constructed with it.
 * Spectral readings add a computed Lab set afterwards, so COLOR_REP is set last, from the data
 * sets the chart then holds.
 */
#include "MvColor/Charts/MvMeasurementChart.h"

#include <utility>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

namespace {

// Keywords without a code of their own, declared in the file so strict readers take them.
constexpr const char* kConditionKey = "MEASUREMENT_CONDITION";
constexpr const char* kSerialKey = "INSTRUMENT_SERIAL_NUMBER";

// An empty value leaves out the declaration as well, so the file declares no keyword it does not
// use.
void Declare(MvColorChartInfo& info, const char* name, const MvString& value)
{
    if (value.IsEmpty())
        return;
    info.AddIndexedKeyword(MvChartKey::Keyword, name);
    info.SetValue(name, value);
}

} // namespace

// The first device set with a name supplies the prefix; further ones are ignored. Sets of XYZ,
// CMYK and Lab, in that order, give "CMYK_LAB_XYZ".
MvString ColorRepresentation(const MvArray<MvMatrix>& sets)
{
    MvString device;
    bool lab = false;
    bool xyz = false;
    for (int i = 0; i < sets.GetSize(); ++i) {
        const int type = sets[i].GetColorType();
        if (MvColors::IsDeviceColorType(type) && device.IsEmpty()) {
            // The field names carry the space's name before the channel: "CMYK_C".
            MvString field;
            IT8FieldName(field, type, 0, kMvIT8FieldProcessColor);
            // In "CMYK_C" the underscore is at 4, which leaves "CMYK". Without a prefix device
            // stays empty and a later set may still fill it.
            const int underscore = field.Find("_");
            if (underscore > 0)
                device = field.Mid(0, underscore);
        }
        lab = lab || type == MvColorType::Lab;
        xyz = xyz || type == MvColorType::XYZ;
    }
    MvString rep = device;
    for (const auto& [present, name] : {std::pair{lab, "LAB"}, std::pair{xyz, "XYZ"}})
        if (present)
            rep += rep.IsEmpty() ? MvString(name) : MvString("_") + name;
    return rep;
}

MvColorChart MakeMeasurementChart(const MvMatrix& device, const MvMatrix& readings,
    const MvColorChartInfo* reference, const MvMeasurementHeader& header)
{
    // Testing the readings for zero covers both, since the counts must also be equal.
    if (readings.GetCols() == 0 || device.GetCols() != readings.GetCols())
        MV_RAISE(ArgErr, "the readings and the device values differ in number of patches");
    MvColorChartInfo info;
    // The reference may be null; the chart then has no patch fields or row length from it.
    if (reference) {
        info.MergePatchFields(*reference);
        const MvString rowLength = reference->GetKeyword(MvChartKey::RowLength);
        if (!rowLength.IsEmpty())
            info.SetKeyword(MvChartKey::RowLength, rowLength);
    }
    info.SetKeyword(MvChartKey::Originator, header.originator);
    info.SetKeyword(MvChartKey::FileDescriptor, "Measurement");
    info.SetKeyword(MvChartKey::Created, header.measured.Format("-", ":"));
    info.SetKeyword(MvChartKey::Instrumentation, header.instrument);
    Declare(info, kSerialKey, header.serialNumber);
    Declare(info, kConditionKey, header.condition);
    // Keywords of the CGATS vocabulary: no declaration.
    for (const auto& [name, value] :
        {std::pair{"TARGET_TYPE", &header.chart}, std::pair{"DESCRIPTOR", &header.descriptor},
            std::pair{"PRINT_CONDITIONS", &header.printConditions}})
        if (!value->IsEmpty())
            info.SetValue(name, *value);

    MvColorChart chart(device, readings, &info);
    if (MvColors::IsSpectralColorType(readings.GetColorType())) {
        // The shared transform weights with D50 and the 2 degree observer.
        chart.AddDataSet(ColorConvert(MvColorType::Lab, readings), kMvDataSetReplaceType);
        chart.SetKeyword(MvChartKey::WeightingFunction, "ILLUMINANT, D50");
        chart.SetKeyword(MvChartKey::ObserverAngle, "2");
    }
    // CMYK values with spectral readings give "CMYK_LAB": the spectral set itself adds no name.
    chart.SetValue("COLOR_REP", ColorRepresentation(chart.GetDataSets()));
    return chart;
}
