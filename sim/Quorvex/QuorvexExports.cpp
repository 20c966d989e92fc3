#include "QuorvexExports.h"

#include "MvColor/MvColorTrafo.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditor.h"

namespace {

constexpr int32_t kExportLab = 5512;
constexpr int32_t kExportXYZ = 5513;
constexpr int32_t kExportDensity = 5514;
constexpr int32_t kExportLabAndDensity = 5566;

// The measured colours the export converts: spectra for densities, else the CIE data.
MvMatrix Source(const QvDataSet& set, int32_t command)
{
    if (command == kExportDensity || command == kExportLabAndDensity)
        return set.spectra;
    return set.chart.GetDataSetByType(MvColorType::CIEClass);
}

} // namespace

bool QvCanExport(const QvDataSet& set, int32_t command)
{
    const bool known = command == kExportLab || command == kExportXYZ || command == kExportDensity ||
        command == kExportLabAndDensity;
    return known && Source(set, command).GetCols() > 0;
}

bool QvExport(const QvDataSet& set, int32_t command, const std::string& path, bool addLab, std::string& error)
{
    try {
        if (!QvCanExport(set, command))
            MV_RAISE(ArgErr, command == kExportDensity || command == kExportLabAndDensity
                    ? "densities are not available: the data set holds no spectra"
                    : "the data set holds no colour measurements");
        const MvMatrix source = Source(set, command);
        const int type = command == kExportLab ? MvColorType::Lab
            : command == kExportXYZ            ? MvColorType::XYZ
                                               : MvColorType::Density;
        MvColorChart out(QvChartDevice(set.chart), ColorConvert(type, source), &set.chart.GetInfo());
        if (addLab && type == MvColorType::Density)
            out.AddDataSet(ColorConvert(MvColorType::Lab, source), kMvDataSetReplaceType);
        MvFileSpec file;
        file.SetPath(MvString(path.c_str()));
        out.WriteFile(file);
        return true;
    } catch (const MvError& e) {
        error = e.GetMessage() ? e.GetMessage() : "the export was not written";
    }
    return false;
}
