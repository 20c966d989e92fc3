/*
 * Turns colour charts into the texts and numbers that messages to the front end carry. Lab and
 * device matrices hold one column per patch, and that zero-based column index names the patch in
 * the info line and the class marks alike. For a grid, QvChartLab feeds QvPatchHex, while its
 * column count goes through QvLayoutParam and QvSigned into Param2. The functions keep no state
 * between calls.
 */
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexEditor.h"

bool QvReadChart(const std::string& path, MvColorChart& chart, std::string& error)
{
    try {
        MvFileSpec fileSpec;
        fileSpec.SetPath(MvString(path.c_str()));
        MvColorChart read(fileSpec);
        if (read.GetDataSetCount() == 0)
            MV_RAISE(FormatErr, "the file holds no colour data");
        // Assigned only once the read has succeeded and found data, so an earlier failure leaves
        // the caller's chart as it was.
        chart = read;
        return true;
    } catch (const MvError& e) {
        error = e.GetMessage() ? e.GetMessage() : "the file cannot be read";
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The reader's text, after the file's name unless it names the file already.
    if (error.find(path) == std::string::npos)
        error = path + ": " + error;
    return false;
}

// Stored Lab values win; otherwise CIE values are converted. With neither, the result has no
// columns, which the comparison takes as nothing to compare.
MvMatrix QvChartLab(const MvColorChart& chart)
{
    MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);
    if (lab.GetCols() > 0)
        return lab;
    const MvMatrix cie = chart.GetDataSetByType(MvColorType::CIEClass);
    if (cie.GetCols() == 0)
        return MvMatrix();
    return ColorConvert(MvColorType::Lab, cie);
}

namespace {

// Writes the value as a 32-bit float in eight hex digits: 1.0 has the bits 3F800000 and becomes
// 0000803F.
void AppendFloat(std::string& out, double value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    // Little-endian byte order whatever the host's.
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned byte = (bits >> shift) & 0xFF;
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
}

} // namespace

std::string QvPatchHex(const MvMatrix& lab)
{
    // Per patch its RGB colour and its place in the 3D view: a* across, L* up, b* in depth.
    const MvMatrix values = MvColors::LabViewValues(lab);
    std::string out;
    // Six values of eight digits each make 48 characters per patch.
    out.reserve(size_t(values.GetCols()) * 48);
    for (int p = 0; p < values.GetCols(); ++p)
        for (int row = 0; row < values.GetRows(); ++row)
            AppendFloat(out, values(row, p));
    return out;
}

int QvPatchCount(const MvColorChart& chart)
{
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
    if (device.GetCols() > 0)
        return device.GetCols();
    return chart.GetDataSetCount() > 0 ? chart.GetDataSets()[0].GetCols() : 0;
}

int64_t QvLayoutParam(MvColorChart& chart, int patches)
{
    int rowLength = chart.GetRowLength(false);
    if (rowLength == 0)
        rowLength = chart.GetRowLengthFromNames(patches);
    // With no row length known the grid is made nearly square: 10 patches give ceil(3.16) = 4,
    // returned as -4. The lower bound covers zero patches.
    if (rowLength == 0)
        rowLength = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(patches)))));
    return -int64_t(rowLength);
}

uint64_t QvSigned(int64_t value)
{
    // The conversion wraps modulo 2^64, so -1 travels as all one bits.
    return static_cast<uint64_t>(value);
}

MvMatrix QvChartDevice(const MvColorChart& chart)
{
    return chart.GetDataSetByType(MvColorType::DeviceClass);
}

// Negative decimals select the shortest text that reads back as the same double; otherwise the
// count is fixed, so 0.5 with 2 gives 0.50. Infinities and NaN become 0.
void QvAppendNumber(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    const auto result = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                     : std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

std::string QvPatchLine(const QvDataSet& set, int patch)
{
    std::string line = set.chart.GetPatchField(MvPatchField::SampleId, patch, MvString::Format("%d", patch + 1)).c_str();
    const MvMatrix device = QvChartDevice(set.chart);
    if (patch < device.GetCols()) {
        const MvArray<MvString> names = MvColorChart::GetChannelNames(set.chart, kMvChannelNamesInvent);
        for (int k = 0; k < device.GetRows(); ++k) {
            line += ' ';
            line += k < names.GetSize() ? names[k].c_str() : "";
            line += ' ';
            QvAppendNumber(line, device(k, patch), 1);
        }
    }
    const MvMatrix lab = QvChartLab(set.chart);
    // A patch beyond the columns drops only this part, as with the device values above.
    if (patch < lab.GetCols() && lab.GetRows() >= 3) {
        const char* const axes[] = {"  L* ", " a* ", " b* "};
        for (int k = 0; k < 3; ++k) {
            line += axes[k];
            QvAppendNumber(line, lab(k, patch), 2);
        }
    }
    return line;
}

namespace {
// Device values (0 to 100) count as off or full within this of 0 or 100.
constexpr double kClassTolerance = 0.5;
} // namespace

// Zero classes accept every patch, even one without device values. Otherwise one shared bit is
// enough, and the column test comes first to guard GetColumn.
bool QvInClasses(const MvMatrix& device, int patch, uint32_t classes)
{
    if (classes == 0)
        return true;
    return patch < device.GetCols() && (Classify(device.GetColumn(patch), kClassTolerance, -1) & int(classes)) != 0;
}

std::string QvClassMarks(const MvMatrix& device, uint32_t classes, const char* colour)
{
    // No classes means no marks, although QvInClasses would then accept every patch.
    if (classes == 0)
        return std::string();
    std::string text = colour;
    for (int p = 0; p < device.GetCols(); ++p)
        if (QvInClasses(device, p, classes))
            text += " " + std::to_string(p);
    return text;
}

// A parse error becomes false, on which the comparison ignores the record and takes the index as
// -1.
bool QvParseRecord(const std::string& text, MvDataBase& record)
{
    try {
        record.Parse(MvString(text.c_str()));
        return true;
    } catch (const MvError&) {
        return false;
    }
}
