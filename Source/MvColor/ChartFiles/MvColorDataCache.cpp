/*
 * Loads colour chart measurements from CGATS text or CxF documents and hands out their data sets
 * as matrices with a header. MvColorDataHandle picks the data class by file type or by the text's
 * root element and owns the loaded object. IT8Data only locates the tables while loading and
 * parses one when GetDataSetAt asks for it, keeping the last header's types for the next call.
 * CxFData passes its work to a CxF reader, where a data set must be selected before it is taken.
 * Both kinds of read change state kept in the object, even though they look like plain getters.
 */
#include "MvColor/ChartFiles/MvColorDataCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <tinyxml.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Charts/MvTinyXMLWriter.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr int kLogError = 3;  // the "Error" log category, on from the start
// The file name of text loaded without a file.
const char* const kTextName = "IT8Data";
// Text files are read whole; beyond this they are refused before reading.
constexpr int64_t kMaxTextFileBytes = int64_t(1) << 30;

}  // namespace

namespace MvColorDataCache {

MV_IMPLEMENT_CLASS(IT8Data, CachedData)

IT8Data::IT8Data() = default;

// Defined here because the header only forward-declares the classes behind the unique_ptr members,
// and destroying those members needs the complete types.
IT8Data::~IT8Data() = default;

int IT8Data::LoadFile(const MvFileSpec& file)
{
    const MvString text = MvReadTextFile(file, kMaxTextFileBytes);
    // Set before LoadText, which puts in the substitute name only while the path is empty.
    mFile = file;
    return LoadText(text);
}

int IT8Data::LoadText(const MvString& text)
{
    if (mFile.GetPath().IsEmpty())
        mFile = MvFileSpec(MvString(kTextName));
    // The starts and lengths are byte positions in this text, so mText has to be replaced together
    // with them. Entry i of the names, starts and lengths describes the same table; GetDataSetAt
    // checks an index against the number of names alone.
    MvCgatsTablePlaces places = FindCgatsTables(text);
    mTables.keys = places.names;
    mTables.values.SetSize(0);
    mText = text;
    // The types, header and memo were built from the previous text and go with it.
    mTypes.reset();
    mHeader.clear();
    mMemo.reset();
    mStarts = std::move(places.starts);
    mLengths = std::move(places.lengths);
    return HasData() ? kMvLoadOk : kMvLoadNoData;
}

int IT8Data::LoadDocument(MvTinyXMLWriter&) { MV_RAISE(UndefProc, "CGATS text data cannot load an XML document"); }

MvArray<MvMatrix> IT8Data::GetDataSet(const MvString& name, MvColorChartInfo& info, int flags)
{
    // Without tables the name is not looked at and the result is empty; IndexError is raised only
    // when tables exist and none matches.
    if (!HasData())
        return MvArray<MvMatrix>();
    const int index = mTables.Find(name);
    if (index < 0)
        MV_RAISE(IndexError, MvString::Format("no table named %s", name.c_str()));
    return GetDataSetAt(index, info, flags);
}

MvArray<MvMatrix> IT8Data::GetDataSetAt(int index, MvColorChartInfo& info, int flags)
{
    MvArray<MvMatrix> result;
    if (index < 0 || index >= GetDataSetCount())
        return result;
    const char* const table = mText.c_str() + mStarts[size_t(index)];
    const int64_t tableLength = mLengths[size_t(index)];
    // The types of the last table serve one with the same header.
    const bool sameHeader = mTypes && MvIT8SameHeader(mHeader, mTypes->GetHeaderLength(), table, tableLength);
    if (!sameHeader) {
        // Parsed into a local first: if ReadBytes raises, mTypes and mHeader still belong together
        // from the earlier table.
        auto types = std::make_unique<IT8FormatInfoReader>();
        types->ReadBytes(table, tableLength);
        const int64_t header = types->GetHeaderLength();
        // Keeps the header and one byte behind it: a header length of 200 in a table of 5000 bytes
        // stores 201 bytes. The clamp turns a length of -1 into an empty string and stops at the
        // end of the table.
        mHeader.assign(table, size_t(std::clamp<int64_t>(header + 1, 0, tableLength)));
        mTypes = std::move(types);
        if (!mMemo)
            mMemo = std::make_unique<MvIT8HeaderMemo>();
        // The memo holds what was read from the previous header, so it must not outlive a change
        // of header.
        mMemo->Clear();
        if (header < 0 || header >= tableLength)
            mHeader.clear();  // kept for this table only: no other matches it
    }
    const IT8FormatInfoReader& types = *mTypes;
    const MvArray<int> colorTypes = types.GetColorTypes();
    bool hasDevice = false;
    // One reader per colour type, all fed in one pass over the table's data; only the
    // first fills the header.
    const int typeCount = colorTypes.GetSize();
    // Sized once and not resized afterwards, because the readers below are given the addresses of
    // its elements.
    std::vector<MvMatrix> matrices(static_cast<size_t>(typeCount));
    std::vector<std::unique_ptr<IT8Format2MatrixReader>> readers;
    std::vector<IT8FormatReader*> pointers;
    for (int i = 0; i < typeCount; ++i) {
        readers.push_back(std::make_unique<IT8Format2MatrixReader>(&matrices[size_t(i)], colorTypes[i],
            i == 0 ? &info : nullptr, true));
        pointers.push_back(readers.back().get());
    }
    std::vector<MvError> errors(static_cast<size_t>(typeCount));
    // A plain array, since std::vector<bool> packs its elements and cannot supply a bool pointer.
    // The extra element avoids a zero-sized allocation when the table has no colour types.
    std::unique_ptr<bool[]> failed(new bool[size_t(typeCount) + 1]);
    // Failures come back per reader in errors and failed. The memo is passed only when there are
    // several tables, as a single table has no other to share its header with.
    IT8FormatReader::ReadSeveral(table, tableLength, pointers.data(), typeCount, errors.data(),
        failed.get(), &types, GetDataSetCount() > 1 ? mMemo.get() : nullptr);
    // An empty mHeader marks types that must not serve another table. They are dropped only now
    // because ReadSeveral still used them; the reference types is invalid from here on.
    if (mHeader.empty())
        mTypes.reset();
    // A colour type that cannot be read refuses the table: the others alone would be a
    // chart that silently lost measurements.
    // Where an error was, made only for an error.
    const auto whereText = [&] {
        // Text loaded without a file gets no path in its messages. The table number counts from 1,
        // so index 2 of chart.txt gives "chart.txt: table 3: ".
        MvString where = mFile.GetPath() == kTextName ? MvString() : mFile.GetPath() + ": ";
        if (GetDataSetCount() > 1)
            where += MvString::Format("table %d: ", index + 1);
        return where;
    };
    for (int i = 0; i < typeCount; ++i) {
        if (!failed[size_t(i)])
            continue;
        const MvString where = whereText();
        const MvError& error = errors[size_t(i)];
        // The first failed type in column order decides the error. The new one keeps the code,
        // file and line of the original and adds the place and the colour type to its text.
        throw MvError(error.GetCode(),
            MvString::Format("%s%s values: %s", where.c_str(), MvColors::GetColorTypeName(colorTypes[i]).c_str(),
                error.GetMessage() ? error.GetMessage() : error.GetText().c_str()),
            error.GetFile(), error.GetLine(), 0);
    }
    // Columns are patches, so the matrices must agree in their count: 24 columns in the first and
    // 23 in another raise FormatErr. Row counts may differ.
    for (int i = 0; i < typeCount; ++i) {
        MvMatrix& matrix = matrices[size_t(i)];
        if (matrix.GetCols() != matrices[0].GetCols())
            MV_RAISE(FormatErr, MvString::Format("%s%d patches of %s beside %d of %s", whereText().c_str(),
                matrix.GetCols(), MvColors::GetColorTypeName(colorTypes[i]).c_str(), matrices[0].GetCols(),
                MvColors::GetColorTypeName(colorTypes[0]).c_str()));
        hasDevice = hasDevice || MvColors::IsDeviceColorType(matrix.GetColorType());
        // The header was filled by the first reader, so the illumination is known here. The type
        // is changed before NormalizeReflectance, which thus sees Emission instead of a spectral
        // type.
        if (MvColors::IsSpectralColorType(matrix.GetColorType()) && info.GetValue("ILLUMINATION_NAME") == "Emission")
            matrix.SetColorType(MvColorType::Emission);
        result.Append(MvColorChart::NormalizeReflectance(matrix));
    }
    // The flag is compared as a whole value, not tested as a bit, so combining it with another
    // would turn this step off.
    if (flags == kMvDataSetDeviceFromFirstTable && !hasDevice) {
        // The device values are an optional addition: an MvError here is logged and the table's
        // own matrices are still returned. As the first table is read into local objects, a failed
        // read leaves info and result as they were.
        try {
            MvMatrix device;
            MvColorChartInfo header;
            IT8Format2MatrixReader reader(&device, MvColorType::DeviceClass, &header, true);
            reader.ReadBytes(mText.c_str() + mStarts[0], mLengths[0]);
            const MvDictionary<MvString>& keywords = header.GetKeywords();
            // The requested table's own keywords win; the first table only fills in those that
            // info lacks, and empty names or values are passed over.
            for (int k = 0; k < keywords.keys.GetSize(); ++k)
                if (!keywords.keys[k].IsEmpty() && !keywords.values[k].IsEmpty() && !info.HasValue(keywords.keys[k]))
                    info.SetValue(keywords.keys[k], keywords.values[k]);
            info.MergePatchFields(header);
            // Device values go to the front, so the table's own matrices move up by one position.
            result.InsertAt(0, device);
        } catch (const MvError& error) {
            DebugPrintf(kLogError, "%s: device values of table 0 not read: %s", mFile.GetPath().c_str(),
                error.GetText().c_str());
        }
    }
    return result;
}

MvString IT8Data::GetDataSetName(int index)
{
    return index >= 0 && index < GetDataSetCount() ? mTables.keys[index] : MvString();
}

MvString IT8Data::GetDataSetNames()
{
    MvDataBase names;
    const MvString fileName = mFile.GetFileName();
    for (int i = 0; i < GetDataSetCount(); ++i)
        names.SetString(MvString::Format("%s/%d", fileName.c_str(), i), mTables.keys[i]);
    return names.ToString();
}

MV_IMPLEMENT_CLASS(CxFData, CachedData)

int CxFData::LoadFile(const MvFileSpec& file) { return mReader.ReadFile(file, nullptr); }

int CxFData::LoadText(const MvString& text) { return mReader.ReadText(text, nullptr); }

int CxFData::LoadDocument(MvTinyXMLWriter& holder) { return mReader.ReadDocument(holder, nullptr); }

// Returns whatever the reader has selected at the moment, so the caller must select a data set
// first. The reader's chart info is merged into info.
MvArray<MvMatrix> CxFData::TakeSelection(MvColorChartInfo& info)
{
    info.Merge(mReader.GetChartInfo());
    return mReader.GetColorVectors();
}

// The flags are ignored; taking device values from the first table exists only for CGATS text.
MvArray<MvMatrix> CxFData::GetDataSet(const MvString& name, MvColorChartInfo& info, int)
{
    if (!mReader.HasObjects())
        return MvArray<MvMatrix>();
    mReader.SelectDataSetByName(name, nullptr);
    return TakeSelection(info);
}

MvArray<MvMatrix> CxFData::GetDataSetAt(int index, MvColorChartInfo& info, int)
{
    // An index that names no data set gives nothing, never the previous selection.
    if (!mReader.HasObjects() || index < 0 || index >= mReader.GetDataSetList().GetSize())
        return MvArray<MvMatrix>();
    // The selection stays in the reader after the call and lasts until another data set is
    // selected.
    mReader.SelectDataSet(index, nullptr);
    return TakeSelection(info);
}

MvString CxFData::GetDataSetNames()
{
    const MvArray<MvString> names = mReader.GetDataSetNames();
    if (names.IsEmpty())
        return MvString();
    const MvString file = mReader.GetListName();
    MvDataBase db;
    for (int i = 0; i < names.GetSize(); ++i)
        db.SetString(MvString::Format("%s/%d", file.c_str(), i), names[i]);
    return db.ToString();
}

}  // namespace MvColorDataCache

// ---------------------------------------------------------------------------------------
// MvColorDataHandle

MvColorDataHandle::~MvColorDataHandle() { Hold(nullptr); }

// Takes over the count of 1 that a new object starts with, without adding one. Passing the object
// already held would release it and then keep the pointer; nullptr just lets go.
void MvColorDataHandle::Hold(MvColorDataCache::CachedData* data)
{
    if (mData)
        mData->Release();
    mData = data;
}

int MvColorDataHandle::LoadFile(const MvFileSpec& file)
{
    mErrorCode = 0;
    mErrorText = MvString();
    const int type = file.GetFileType();
    if (type == MvFileType::Cxf || type == MvFileType::Xml) {
        auto* cxf = new MvColorDataCache::CxFData;
        // Held before loading, so the object has an owner even if the load raises. The previously
        // held data is gone from here on, whatever the outcome.
        Hold(cxf);
        const int result = cxf->LoadFile(file);
        if (result == kMvLoadOk)
            return result;
        if (type == MvFileType::Cxf) {
            mErrorCode = cxf->GetErrorCode();
            mErrorText = cxf->GetErrorText();
            return result;
        }
        Hold(nullptr);
    }
    // ICC profiles and XML files without CxF data are tried as CGATS text.
    auto* data = new MvColorDataCache::IT8Data;
    Hold(data);
    const int result = data->LoadFile(file);
    if (data->HasData())
        return result;
    // A file without tables leaves the handle empty, so GetData returns null after this failure.
    Hold(nullptr);
    return result;
}

int MvColorDataHandle::LoadText(const MvString& text)
{
    // XML text that parses to no document at all is tried as CGATS text (which may
    // carry a declaration); XML with another root holds no data of this cache.
    if (MvIsXmlText(text)) {
        MvTinyXMLWriter holder;
        holder.Parse(text);
        // An XML document with another root returns before Hold is called, while a parse without a
        // root falls through to the CGATS attempt below.
        if (const TiXmlElement* root = holder.GetRootElement())
            return MvIsCxFRootName(root->Value()) ? LoadDocument(holder) : kMvLoadNoData;
    }
    auto* data = new MvColorDataCache::IT8Data;
    Hold(data);
    // Unlike in LoadFile, the object stays held when the text has no tables: the result is
    // kMvLoadNoData, yet GetData is not null.
    return data->LoadText(text);
}

int MvColorDataHandle::LoadDocument(MvTinyXMLWriter& holder)
{
    auto* cxf = new MvColorDataCache::CxFData;
    Hold(cxf);
    return cxf->LoadDocument(holder);
}

MvArray<MvMatrix> MvColorDataHandle::GetDataSetAt(int index, MvColorChartInfo& info, int flags)
{
    return mData ? mData->GetDataSetAt(index, info, flags) : MvArray<MvMatrix>();
}
