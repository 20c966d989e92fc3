/*
 * Builds a chart of one set's device values with Lab, XYZ or densities and writes it to disk.
 * Source picks the colours to convert, and both the check and the writing go through it, so they
 * agree on what can be exported. An MvError raised on the way does not leave QvExport but becomes
 * its error text.
 */
#include "QuorvexExports.h"

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditor.h"

namespace {

// The measured colours the export converts: spectra for densities; the set's own Lab
// for Lab (a CIE conversion's Lab holds under its light, which spectra converted again
// would not); else the CIE data.
MvMatrix Source(const QvDataSet& set, int32_t command)
{
    // Without spectra this is an empty matrix, whose zero columns make QvCanExport answer false.
    if (command == QvId::ExportDensity || command == QvId::ExportLabAndDensity)
        return set.spectra;
    if (command == QvId::ExportLab) {
        const MvMatrix lab = set.chart.GetDataSetByType(MvColorType::Lab);
        if (lab.GetCols() > 0 && lab.GetColorType() == MvColorType::Lab)
            return lab;
    }
    return set.chart.GetDataSetByType(MvColorType::CIEClass);
}

} // namespace

bool QvCanExport(const QvDataSet& set, int32_t command)
{
    // The command is tested first because Source falls back to the CIE data for an id it does not
    // know, which would make such a command look exportable.
    const bool known = command == QvId::ExportLab || command == QvId::ExportXYZ
        || command == QvId::ExportDensity || command == QvId::ExportLabAndDensity;
    return known && Source(set, command).GetCols() > 0;
}

bool QvExport(const QvDataSet& set, int32_t command, const std::string& path, bool addLab, std::string& error)
{
    try {
        if (!QvCanExport(set, command))
            MV_RAISE(ArgErr,
                command == QvId::ExportDensity || command == QvId::ExportLabAndDensity
                    ? "densities are not available: the data set holds no spectra"
                    : "the data set holds no colour measurements");
        const MvMatrix source = Source(set, command);
        const int type = command == QvId::ExportLab ? MvColorType::Lab
            : command == QvId::ExportXYZ            ? MvColorType::XYZ
                                                    : MvColorType::Density;
        MvColorChart out(QvChartDevice(set.chart), ColorConvert(type, source), &set.chart.GetInfo());
        // The Lab comes from the same spectra as the densities; for the Lab and XYZ exports addLab
        // changes nothing.
        if (addLab && type == MvColorType::Density)
            out.AddDataSet(ColorConvert(MvColorType::Lab, source), kMvDataSetReplaceType);
        MvFileSpec file;
        file.SetPath(MvString(path.c_str()));
        out.WriteFile(file);
        return true;
    } catch (const MvError& e) {
        // The message may be null, which a std::string must not be assigned.
        error = e.GetMessage() ? e.GetMessage() : "the export was not written";
    }
    return false;
}
