// Charts from PDF files: the CxF/X-4 data of the output intents and the spot colours,
// and the PDF branch of chart loading, installed with the host modules.
#include <algorithm>
#include <string>
#include <vector>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFInfo.h"
#include "MvPDF/PDFTools.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFile.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
// CxF text of one SpectralData stream held in memory.
constexpr int64_t kMaxCxFBytes = int64_t(64) << 20;

MvObjectPtr<PDFDoc> OpenDocument(const MvFileSpec& file)
{
    MvObjectPtr<PDFDoc> doc;
    doc.Adopt(new PDFDoc);
    doc->Open(new MvFile(file, MvFile::kModeRead), true);
    return doc;
}

MvVector SpotColour(const PDFInfo& info, const MvString& name)
{
    return info.GetColorantValue(name, kLab, SearchSeparation | SearchDeviceN, false);
}

// One chart per ColorSpecification of the CxF document: its data sets (of one colour
// class the last one stays), the colorSpec's header and the channel names derived.
// Text that is no CxF document is MvErr::FormatErr with the reader's text.
MvArray<MvColorChart> ChartsFromCxFText(const MvString& text)
{
    MvCxFReader reader;
    const int code = reader.ReadText(text, nullptr);
    if (code != 0)
        MV_RAISE(FormatErr, MvCxFBase::GetErrorText(code));
    MvArray<MvColorChart> charts;
    for (int j = 0; j < reader.GetSpecificationCount(); ++j) {
        reader.SelectColorSpecification(j);
        MvColorChart chart;
        const MvArray<MvMatrix> sets = reader.GetColorVectors();
        for (int d = 0; d < sets.GetSize(); ++d)
            chart.AddDataSet(sets[d], kMvDataSetReplaceClass);
        chart.GetInfo().Merge(reader.GetChartInfo());
        chart.DeriveChannelNames();
        charts.Append(chart);
    }
    return charts;
}

}  // namespace

namespace {

// The chart of BuildSpotChart over colours already asked for, one per name.
MvColorChart SpotChart(const MvChannelNames& names, const std::vector<MvVector>& colours, int type, int filter)
{
    MvColorChart chart;
    const int rows = MvColors::GetDimension(type);
    std::vector<MvVector> columns;
    int taken = 0;
    for (int i = 0; i < names.GetCount(); ++i) {
        const MvString name = names.GetName(i);
        MvVector colour = colours[size_t(i)];
        if (colour.GetDim() == 0) {
            // No colour space defines it: left out, not a patch of no colour.
            LogPrintf(kMvLogGeneral, "PDF spot colour without definition skipped: %s", name.c_str());
            continue;
        }
        if (filter != 0 && colour.GetColorType() != filter)
            continue;
        MvString text = name;
        if (colour.GetColorType() != type) {
            text += " [" + MvColors::GetColorTypeName(colour.GetColorType()) + "]";
            colour = ColorConvert(type, colour);
        }
        MvVector column(rows, type);
        for (int r = 0; r < rows && r < colour.GetDim(); ++r)
            column[r] = colour[r];
        columns.push_back(column);
        chart.GetInfo().SetPatchField(taken, MvPatchField::SampleName, text);
        ++taken;
    }
    if (taken == 0)
        return chart;  // no patches: a chart without data sets
    MvMatrix data(rows, taken, type);
    for (int c = 0; c < taken; ++c)
        data.SetColumn(c, columns[size_t(c)]);
    chart.AddDataSet(data, 6);
    return chart;
}

std::vector<MvVector> SpotColours(const PDFInfo& info, const MvChannelNames& names)
{
    std::vector<MvVector> colours;
    for (int i = 0; i < names.GetCount(); ++i)
        colours.push_back(SpotColour(info, names.GetName(i)));
    return colours;
}

}  // namespace

MvColorChart MvColorChart::BuildSpotChart(const PDFInfo& info, const MvChannelNames& names, int type, int filter)
{
    return SpotChart(names, SpotColours(info, names), type, filter);
}

MvArray<MvColorChart> MvColorChart::ChartsFromSeparations(const MvFileSpec& file, int flags)
{
    MvObjectPtr<PDFDoc> doc = OpenDocument(file);
    PDFInfo info;
    info.Collect(doc.Get(), false);
    const MvChannelNames names = info.GetSpotColorNames();
    MvArray<MvColorChart> charts;
    // Each colour is asked for once: a tint transform per spot colour.
    const std::vector<MvVector> colours = SpotColours(info, names);
    std::vector<int> types;
    for (const MvVector& colour : colours)
        if (colour.GetDim() > 0)
            types.push_back(colour.GetColorType());
    if (flags & 1) {
        int type = types.empty() ? kLab : types.front();
        for (int t : types)
            if (t != type)
                type = kLab;
        charts.Append(SpotChart(names, colours, type, 0));
        return charts;
    }
    std::vector<int> seen;
    for (int t : types) {
        if (std::find(seen.begin(), seen.end(), t) != seen.end())
            continue;
        seen.push_back(t);
        charts.Append(SpotChart(names, colours, t, t));
    }
    return charts;
}

MvArray<MvColorChart> MvColorChart::ChartsFromOutputIntents(const MvFileSpec& file)
{
    MvObjectPtr<PDFDoc> doc = OpenDocument(file);
    // The value accessors below would hand ciphertext to the CxF parser.
    if (!doc->CanRead())
        MV_PDF_RAISE(pdfErrNoKey, "");
    MvArray<MvColorChart> charts;
    const PDFObj catalog = doc->GetRoot();
    const PDFObj intents = catalog.GetDictEntry(pdfName_OutputIntents);
    if (intents.IsNull())
        return charts;
    for (int i = 0; i < intents.GetArraySize(); ++i) {
        const PDFObj data = intents.GetArrayItem(i).GetDictEntry(pdfName_SpectralData);
        if (data.IsNull())
            continue;
        for (int k = data.FirstDictIndex(); data.IsDictIndex(k); k = data.NextDictIndex(k)) {
            MvObjectPtr<MvStream> stream;
            stream.Adopt(data.GetDictValue(k).OpenStreamData(1, 0));
            if (!stream)
                MV_RAISE(PtrInvalid, "SpectralData stream not opened");
            MvObjectPtr<MvBuffer> buffer;
            buffer.Adopt(PDFTools::ReadCapped(stream.Get(), kMaxCxFBytes));
            const MvArray<MvColorChart> found = ChartsFromCxFText(buffer->GetString());
            for (int c = 0; c < found.GetSize(); ++c)
                charts.Append(found[c]);
        }
    }
    return charts;
}

namespace {

void ReadPDFChart(MvColorChart& chart, const MvFileSpec& file)
{
    MvArray<MvColorChart> charts = MvColorChart::ChartsFromOutputIntents(file);
    if (charts.GetSize() == 0)
        charts = MvColorChart::ChartsFromSeparations(file, 1);
    if (charts.GetSize() == 0)
        return;
    chart = charts[0];
    for (int i = 1; i < charts.GetSize(); ++i)
        MvColorChart::MergeChart(chart, charts[i], 1);
    MvFileSpec fileSpec(file);
    fileSpec.SetExtension("cxf");
    chart.SetFileSpec(fileSpec);
}

}  // namespace

void InstallChartPDFReader() { SetChartPDFReader(&ReadPDFChart); }
