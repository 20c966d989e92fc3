#include "MvColor/Charts/MvColorCharts.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MvColor/ChartFiles/MvColorDataCache.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvCore/MvError.h"
#include "Mvio/MvFile.h"

namespace {

// Text kinds are read whole; a file beyond this is refused before it is read.
constexpr int64_t kMaxTextBytes = int64_t(1) << 30;
// Files of no known kind are taken as text only below this size ...
constexpr int64_t kMaxUnknownKindBytes = 5000000;
// ... and when fewer than one in this many bytes breaks UTF-8.
constexpr int64_t kBrokenUTF8Ratio = 100;
// A sectioned-text measurement line: number 0 unused, then 400 to 700 nm in 10 nm steps.
constexpr int kSectionedValues = 32;

using ReadMember = void (MvColorChart::*)(const MvFileSpec&);
using WriteMember = void (*)(const MvColorChart&, const MvFileSpec&);

[[noreturn]] void RaiseNotYet(const MvFileSpec& file, const char* what)
{
    MV_RAISE(UndefProc, MvString::Format("%s: %s files cannot be %s yet", file.GetPath().c_str(),
        MvFileSpec(file).GetExtension().c_str(), what));
}

MvChartPDFReader gPDFReader = nullptr;
MvChartImageWriter gImageWriter = nullptr;

}  // namespace

void SetChartPDFReader(MvChartPDFReader reader) { gPDFReader = reader; }

void SetChartImageWriter(MvChartImageWriter writer) { gImageWriter = writer; }

// ---------------------------------------------------------------------------------------
// Reading

// The readers by file type: one row per kind. Kinds whose readers are not there yet are
// refused with MvErr::UndefProc; a type without a row is read as a file of no known kind.
struct MvColorChart::ReadBranch {
    int fileType;
    ReadMember read;
};

const MvColorChart::ReadBranch* MvColorChart::FindReadBranch(int fileType)
{
    static const ReadBranch kBranches[] = {
        {MvFileType::Text, &MvColorChart::ReadWholeText},
        {MvFileType::Csc, &MvColorChart::ReadWholeText},
        {MvFileType::Csv, &MvColorChart::ReadWholeText},
        {MvFileType::Psn, &MvColorChart::ReadPsnFile},
        {MvFileType::Mif, &MvColorChart::ReadSectionedText},
        {MvFileType::Profile, &MvColorChart::ReadICCProfile},
        {MvFileType::SwatchesAco, &MvColorChart::ReadACOFile},
        {MvFileType::SwatchesAse, &MvColorChart::ReadASEFile},
        {MvFileType::ColorTable, &MvColorChart::ReadACTFile},
        {MvFileType::Pdf, &MvColorChart::ReadPDF},
        {MvFileType::Xml, &MvColorChart::ReadXmlFile},
        {MvFileType::Cxf, &MvColorChart::ReadCxFFile},
    };
    for (const ReadBranch& branch : kBranches)
        if (branch.fileType == fileType)
            return &branch;
    return nullptr;
}

void MvColorChart::ReadFile(const MvFileSpec& file)
{
    const int type = file.GetFileType();
    mFile = file;
    mInfo.Clear();
    const ReadBranch* branch = FindReadBranch(type);
    if (branch)
        (this->*branch->read)(file);
    else
        ReadUnknownKind(file);
}

void MvColorChart::ReadNotYet(const MvFileSpec& file) { RaiseNotYet(file, "read"); }

void MvColorChart::ReadPDF(const MvFileSpec& file)
{
    if (!gPDFReader)
        RaiseNotYet(file, "read");
    gPDFReader(*this, file);
}

void MvColorChart::ReadWholeText(const MvFileSpec& file)
{
    ReadText(MvReadTextFile(file, kMaxTextBytes), file.GetFileType());
}

void MvColorChart::ReadUnknownKind(const MvFileSpec& file)
{
    if (!mFile.HasFileName())
        return;
    MvFile in(file);
    in.Open(MvFile::kModeRead, MvFile::kOpenFailLoudly);
    // Refused by its length before anything is read.
    if (in.GetLength() >= kMaxUnknownKindBytes)
        MV_RAISE(FormatErr, MvString::Format("%s: too large for a text file", file.GetPath().c_str()));
    const MvString text = in.ReadString();
    in.Close();
    if (int64_t(text.CountInvalidUTF8()) * kBrokenUTF8Ratio >= text.GetLength())
        MV_RAISE(FormatErr, MvString::Format("%s: not a text file", file.GetPath().c_str()));
    ReadText(text, MvFileType::Unknown);
}

bool MvColorChart::ReadXmlDocument(MvTinyXMLWriter& holder)
{
    TiXmlElement* root = holder.GetRootElement();
    if (!root)
        return false;
    if (MvIsCxFRootName(root->Value())) {
        ReadCxFDocument(holder);
    } else {
        ReadCGATSXML(holder);
        // As after CGATS text: the device channels named from the measured solids.
        DeriveChannelNames();
    }
    return true;
}

namespace {

// A CxF load that failed is an error, not an empty chart that looks loaded.
void CheckCxFLoad(const MvColorDataHandle& handle, int result)
{
    if (result == kMvLoadOk)
        return;
    const MvString text = handle.GetData() ? handle.GetData()->GetErrorText() : MvString();
    MV_RAISE(FormatErr, text.IsEmpty() ? MvString("CxF data could not be loaded") : text);
}

}  // namespace

void MvColorChart::SetCxFDataSets(MvColorDataHandle& handle)
{
    SetDataSets(handle.GetDataSetAt(0, mInfo, 0));
    // A CxF ColorSpecification with several measured types (Lab and XYZ) lists each further
    // type as a data set of its own: those of the same objects belong to this chart.
    MvColorDataCache::CachedData* data = handle.GetData();
    const int count = data ? data->GetDataSetCount() : 0;
    // A spot-ink characterisation gives every type its patches in the same object order.
    const int patches = GetDataSetCount() > 0 ? GetDataSet(0).GetCols() : 0;
    // The names of further types are the ColorSpecification's name and "\nCIE = " and the type.
    const MvString first = count > 0 ? data->GetDataSetName(0) : MvString();
    const int cut = first.Find("\nCIE = ");
    const MvString spec = (cut >= 0 ? first.Mid(0, cut) : first) + "\nCIE = ";
    for (int i = 1; i < count && patches > 0; ++i) {
        if (data->GetDataSetName(i).Find(spec) != 0)
            continue;
        MvColorChartInfo other;
        const MvArray<MvMatrix> sets = handle.GetDataSetAt(i, other, 0);
        bool sameObjects = other.GetPatchCount() == mInfo.GetPatchCount();
        for (int p = 0; sameObjects && p < mInfo.GetPatchCount(); ++p)
            sameObjects = other.GetPatchField(p, MvPatchField::SampleId) == mInfo.GetPatchField(p, MvPatchField::SampleId);
        for (const MvMatrix& m : sets) {
            bool held = false;
            for (const MvMatrix& d : mDataSets)
                held = held || d.GetColorType() == m.GetColorType();
            if (sameObjects && !held && m.GetCols() == patches && !MvColors::IsDeviceColorType(m.GetColorType()))
                mDataSets.Append(m);
        }
    }
}

void MvColorChart::ReadCxFDocument(MvTinyXMLWriter& holder)
{
    MvColorDataHandle handle;
    CheckCxFLoad(handle, handle.LoadDocument(holder));
    SetCxFDataSets(handle);
}

void MvColorChart::ReadCxFFile(const MvFileSpec& file)
{
    mInfo.Clear();
    MvColorDataHandle handle;
    CheckCxFLoad(handle, handle.LoadFile(file));
    SetCxFDataSets(handle);
    DeriveChannelNames();
}

void MvColorChart::ReadXmlFile(const MvFileSpec& file)
{
    MvTinyXMLWriter holder;
    holder.LoadFile(file.GetPath());
    if (!ReadXmlDocument(holder))
        MV_RAISE(WrongDataType, MvString::Format("The file \"%s\" is not a valid CGATS XML file!", file.GetPath().c_str()));
}

void MvColorChart::ReadText(const MvString& text, int fileType)
{
    // XML text without a root element is tried as the other text kinds.
    if (MvIsXmlText(text)) {
        MvTinyXMLWriter holder;
        holder.Parse(text);
        if (ReadXmlDocument(holder))
            return;
    }
    // A CSC header above no rows leaves a text that holds a CGATS table to that reader.
    if ((fileType == MvFileType::Unknown || fileType == MvFileType::Text || fileType == MvFileType::Csc) &&
        IsCscText(text) && (ReadCscText(text) || FindCgatsTables(text).starts.empty()))
        return;
    ReadThroughCache(fileType == MvFileType::Csv ? text.ReplaceChar(',', ' ') : text);
}

void MvColorChart::ReadThroughCache(const MvString& text)
{
    MvColorDataHandle handle;
    // Text that holds no table is an error, not a chart without data sets.
    if (handle.LoadText(text) == kMvLoadNoData) {
        const MvString where = mFile.HasFileName() ? mFile.GetPath() + ": " : MvString();
        MV_RAISE(FormatErr, where + "no CGATS table (END_DATA missing)");
    }
    try {
        SetDataSets(handle.GetDataSetAt(0, mInfo, 0));
    } catch (const MvError& error) {
        if (!mFile.HasFileName())
            throw;
        // The reader knows the line, the chart the file.
        const MvString message = error.GetMessage() ? MvString(error.GetMessage()) : error.GetText();
        throw MvError(error.GetCode(), (mFile.GetPath() + ": " + message).c_str(), error.GetFile(), error.GetLine(), 0);
    }
    DeriveChannelNames();
}

void MvColorChart::AddReadPair(const MvMatrix& device, const MvMatrix& measured)
{
    AddDataSet(NormalizeReflectance(device), kMvDataSetReplaceType);
    AddDataSet(NormalizeReflectance(measured), kMvDataSetReplaceType | kMvDataSetDeriveNames);
}

bool MvColorChart::ReadCscText(const MvString& text)
{
    MvMatrix device;
    MvMatrix cie;
    CSCFormatMatrixReader(&device, &cie).ReadString(text);
    if (device.GetCols() == 0 && cie.GetCols() == 0)
        return false;
    AddReadPair(device, cie);
    return true;
}

void MvColorChart::ReadPsnFile(const MvFileSpec& file)
{
    MvMatrix device;
    MvMatrix cie;
    PSNFormatMatrixReader(&device, &cie).ReadFile(file);
    AddReadPair(device, cie);
}

void MvColorChart::ReadSectionedText(const MvFileSpec& file)
{
    ReadSectionedTextString(MvReadTextFile(file, kMaxTextBytes));
}

void MvColorChart::ReadSectionedTextString(const MvString& text)
{
    std::vector<MvVector> columns;
    MvArray<MvString> names;
    int pos = 0;
    // Each search moves on only when it finds its text; a marker may stand at index 0. The
    // position only grows, so each marker's last find stands until pos passes it: every
    // marker is scanned for once over the whole text.
    struct Marker {
        const char* text;
        int at = -1;
        int from = INT32_MAX;  // where the search that gave at began
    };
    Marker standard{"[STANDARD]"}, name{"NAME"}, measurement{"[MEASUREMENT]"}, angle{"ANGL"}, equals{"="};
    const auto seek = [&text, &pos](Marker& marker) {
        if (marker.from > pos || (marker.at >= 0 && marker.at < pos)) {
            marker.at = text.Find(marker.text, pos);
            marker.from = pos;
        }
        if (marker.at >= 0)
            pos = marker.at;
        return marker.at;
    };
    for (;;) {
        MvString sampleName;
        if (seek(standard) >= 0 && seek(name) >= 0 && seek(equals) >= 0) {
            ++pos;
            sampleName = text.NextToken(pos, false, "\n\r").Trim(" \n\r\t");
        }
        MvVector values;
        const bool measured = seek(measurement) >= 0 && seek(angle) >= 0 && seek(equals) >= 0;
        if (measured) {
            ++pos;
            values.FromString(text.NextToken(pos, false, "\n\r"));
        }
        if (values.GetDim() == kSectionedValues) {
            // Two zeros before 400 nm and three after 700 nm, percent to fractions, and the
            // ends continued from the measured curve.
            values[0] = 0.0;
            values.Insert(1, 0.0);
            values.Insert(33, 0.0);
            values.Insert(34, 0.0);
            values.Insert(35, 0.0);
            values *= 0.01;
            values.SetColorType(MvColorType::Reflectance);
            columns.push_back(MvColors::ExtrapolateEnds(values, 2, 32));
            // A name that is no UTF-8 is taken as Latin-1, as the values of other texts are.
            names.Append(sampleName.CountInvalidUTF8() > 0 ? sampleName.Latin1ToUTF8() : sampleName);
        }
        if (!measured)
            break;
    }
    MvMatrix result;
    if (!columns.empty()) {
        result = MvMatrix(columns[0].GetDim(), int(columns.size()), MvColorType::Reflectance);
        for (size_t i = 0; i < columns.size(); ++i)
            result.SetColumn(int(i), columns[i]);
    }
    mDataSets.Append(result);
    for (int i = 0; i < names.GetSize(); ++i)
        mInfo.SetPatchField(i, MvPatchField::SampleName, names[i]);
}

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// The data sets as CGATS text holds them (reflectance scaled as reading expects it).
MvArray<MvMatrix> SetsForText(const MvColorChart& chart)
{
    MvArray<MvMatrix> sets = chart.GetDataSets();
    for (int i = 0; i < sets.GetSize(); ++i)
        sets[i] = MvColorChart::ReflectanceForText(sets[i]);
    return sets;
}

void WriteCgatsText(const MvColorChart& chart, const MvFileSpec& file)
{
    MvColorChartInfo info = chart.GetInfo();
    IT8FormatMatrixWriter writer(SetsForText(chart), &info, 0);
    writer.WriteFile(file);
}

void WriteCsc(const MvColorChart& chart, const MvFileSpec& file)
{
    const int count = chart.GetDataSetCount();
    CSCFormatMatrixWriter writer(count > 0 ? chart.GetDataSet(0) : MvMatrix(), count > 1 ? chart.GetDataSet(1) : MvMatrix());
    writer.WriteFile(file);
}

void WriteCgatsXml(const MvColorChart& chart, const MvFileSpec& file)
{
    MvTinyXMLWriter holder;
    chart.WriteCGATSXML(holder);
    holder.SaveFile(file.GetPath());
}

void WriteAse(const MvColorChart& chart, const MvFileSpec& file) { chart.WriteASEFile(file); }

void WriteCxF(const MvColorChart& chart, const MvFileSpec& file)
{
    MvCxFWriter writer(chart);
    writer.WriteFile(file);
}

// The place the refusal reports, as error logs and their readers know it.
constexpr const char* kChartsFile = "Source/MvColor/MvColorCharts";
constexpr int kRefusedWriteLine = 1886;

void RefuseWrite(const MvColorChart&, const MvFileSpec& file)
{
    MV_RAISE_AT(UndefProc,
        MvString::Format("%s: charts are not written as %s files", file.GetPath().c_str(),
            MvFileSpec(file).GetExtension().c_str()),
        kChartsFile, kRefusedWriteLine);
}

// Image export of the patch colours, through the writer the host installed.
void WriteImage(const MvColorChart& chart, const MvFileSpec& file)
{
    if (!gImageWriter)
        MV_RAISE(PtrInvalid, MvString::Format("%s: no image writer for %s files", file.GetPath().c_str(),
            MvFileSpec(file).GetExtension().c_str()));
    gImageWriter(chart, file);
}

void WriteProfile(const MvColorChart& chart, const MvFileSpec& file) { chart.WriteICCProfile(file); }
void WriteSwatches(const MvColorChart& chart, const MvFileSpec& file) { chart.WriteACO(file, 0, false); }
void WriteColorTable(const MvColorChart& chart, const MvFileSpec& file) { chart.WriteACT(file); }

// The writers by file type; a type without a row is written as CGATS text.
struct WriteBranch {
    int fileType;
    WriteMember write;
};
constexpr WriteBranch kWriteBranches[] = {
    {MvFileType::Csc, &WriteCsc},
    {MvFileType::Csv, &RefuseWrite},
    {MvFileType::Psn, &RefuseWrite},
    {MvFileType::Profile, &WriteProfile},
    {MvFileType::SwatchesAco, &WriteSwatches},
    {MvFileType::SwatchesAse, &WriteAse},
    {MvFileType::ColorTable, &WriteColorTable},
    {MvFileType::Xml, &WriteCgatsXml},
    {MvFileType::Cxf, &WriteCxF},
    // Image export of the patch colours.
    {MvFileType::Photoshop, &WriteImage},
    {MvFileType::Pict, &WriteImage},
    {MvFileType::Jpeg, &WriteImage},
    {MvFileType::Tiff, &WriteImage},
    {MvFileType::Png, &WriteImage},
    {MvFileType::Targa, &WriteImage},
    {MvFileType::Scitex, &WriteImage},
    {MvFileType::Gif, &WriteImage},
    {MvFileType::Ppm, &WriteImage},
    {MvFileType::Jpeg2000, &WriteImage},
    {MvFileType::Icns, &WriteImage},
};

}  // namespace

void MvColorChart::WriteFile(const MvFileSpec& file) const
{
    const int type = file.GetFileType();
    for (const WriteBranch& branch : kWriteBranches) {
        if (branch.fileType == type) {
            branch.write(*this, file);
            return;
        }
    }
    WriteCgatsText(*this, file);
}

MvString& MvColorChart::ToIT8Text(MvString& out, int options) const
{
    const int count = GetDataSetCount();
    if (count > 3)
        MV_RAISE(UndefProc, "a chart of more than three data sets as CGATS text");
    MvColorChartInfo info = mInfo;
    const MvArray<MvMatrix> sets = SetsForText(*this);
    IT8FormatMatrixWriter writer(count > 0 ? sets[0] : MvMatrix(), count > 1 ? sets[1] : MvMatrix(),
        count > 2 ? sets[2] : MvMatrix(), &info, options);
    out = writer.WriteString();
    return out;
}
