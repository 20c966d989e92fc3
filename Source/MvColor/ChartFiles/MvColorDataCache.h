#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MvColor/MvCxF/MvCxF.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDictionary.h"
#include "MvMath/MvMatrix.h"
#include "Mvio/MvFileSpec.h"

class IT8FormatInfoReader;
class MvIT8HeaderMemo;
class MvColorChartInfo;
class MvTinyXMLWriter;

// GetDataSetAt flags.
constexpr int kMvDataSetDeviceFromFirstTable = 1;  // a table without device values takes table 0's

// Load results of the data cache.
constexpr int kMvLoadOk = 0;
constexpr int kMvLoadNoData = -1;

// One loaded measurement file with one or more data sets; each data set is an array of
// matrices (one per colour type, rows = channels, columns = patches) and a header.
// Reference counted: created with count 1, released by its holder.
namespace MvColorDataCache {

class MV_EXPORT CachedData : public MvObject {
public:
    virtual int LoadFile(const MvFileSpec& file) = 0;
    virtual int LoadText(const MvString& text) = 0;
    virtual int LoadDocument(MvTinyXMLWriter& holder) = 0;
    virtual bool HasData() = 0;
    virtual MvArray<MvMatrix> GetDataSet(const MvString& name, MvColorChartInfo& info, int flags) = 0;
    virtual MvArray<MvMatrix> GetDataSetAt(int index, MvColorChartInfo& info, int flags) = 0;
    virtual MvString GetDataSetName(int index) = 0;
    // The text of a database: "<file name>/<index>" -> data-set name.
    virtual MvString GetDataSetNames() = 0;
    virtual int GetDataSetCount() = 0;
    virtual MvFileSpec GetFileSpec() = 0;
    virtual int GetErrorCode() = 0;
    virtual MvString GetErrorText() = 0;
    virtual bool SetColorType(int colorType) = 0;
};

// The tables of a CGATS/IT8 text, read on demand.
class MV_EXPORT IT8Data : public CachedData {
public:
    static constexpr const char* kClassName = "MvColorDataCache::IT8Data";
    IT8Data();
    ~IT8Data() override;
    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }

    int LoadFile(const MvFileSpec& file) override;
    int LoadText(const MvString& text) override;
    // MvErr::UndefProc: CGATS text is no XML document.
    int LoadDocument(MvTinyXMLWriter& holder) override;
    bool HasData() override { return mTables.keys.GetSize() > 0; }
    // MvErr::IndexError for a name that no table has.
    MvArray<MvMatrix> GetDataSet(const MvString& name, MvColorChartInfo& info, int flags) override;
    // Every colour type of the table in order of first appearance; the header goes to
    // info with the first. A type that cannot be read is logged and skipped; when none
    // can be read, the first error is raised.
    MvArray<MvMatrix> GetDataSetAt(int index, MvColorChartInfo& info, int flags) override;
    MvString GetDataSetName(int index) override;
    MvString GetDataSetNames() override;
    int GetDataSetCount() override { return mTables.keys.GetSize(); }
    MvFileSpec GetFileSpec() override { return mFile; }
    int GetErrorCode() override { return 0; }
    MvString GetErrorText() override { return MvString(); }
    bool SetColorType(int) override { return true; }

private:
    MvDictionary<MvString> mTables;  // keys = table names; the values stay empty
    // The text read and where each table lies in it: the tables are read in place.
    MvString mText;
    std::vector<int64_t> mStarts;
    std::vector<int64_t> mLengths;
    MvFileSpec mFile;
    // The colour types and field list of the last table read, kept for a table whose
    // bytes up to its data (and the one behind) are mHeader: tables of one file often
    // share their header, which then is read for its types once, and read by the readers
    // of the types once (mMemo).
    std::unique_ptr<IT8FormatInfoReader> mTypes;
    std::string mHeader;
    std::unique_ptr<MvIT8HeaderMemo> mMemo;
};

// A loaded CxF document; its data sets are the ColorSpecifications with their colour
// types (MvCxFReader::GetDataSetList).
class MV_EXPORT CxFData : public CachedData {
public:
    static constexpr const char* kClassName = "MvColorDataCache::CxFData";
    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }

    // The CxF error code of the load (0 = loaded).
    int LoadFile(const MvFileSpec& file) override;
    int LoadText(const MvString& text) override;
    int LoadDocument(MvTinyXMLWriter& holder) override;
    bool HasData() override { return mReader.HasObjects(); }
    // The data set of that name (MvCxFReader::SelectDataSetByName), its header merged into
    // info; an empty array without objects.
    MvArray<MvMatrix> GetDataSet(const MvString& name, MvColorChartInfo& info, int flags) override;
    // An empty array, info unchanged, for an index that names no data set.
    MvArray<MvMatrix> GetDataSetAt(int index, MvColorChartInfo& info, int flags) override;
    MvString GetDataSetName(int index) override { return mReader.GetDataSetName(index); }
    // A text database: "<file name>/<index>" = data-set name.
    MvString GetDataSetNames() override;
    int GetDataSetCount() override { return mReader.GetDataSetCount(); }
    MvFileSpec GetFileSpec() override { return mReader.GetFileSpec(); }
    int GetErrorCode() override { return mReader.GetErrorCode(); }
    MvString GetErrorText() override { return MvCxFBase::GetErrorText(mReader.GetErrorCode()); }
    bool SetColorType(int colorType) override { return mReader.SetRequestedColorType(colorType); }

    MvCxFReader& GetReader() { return mReader; }

private:
    MvArray<MvMatrix> TakeSelection(MvColorChartInfo& info);

    MvCxFReader mReader;
};

}  // namespace MvColorDataCache

// One load of one chart: holds one counted reference to the loaded data.
class MV_EXPORT MvColorDataHandle {
public:
    MvColorDataHandle() = default;
    ~MvColorDataHandle();
    MvColorDataHandle(const MvColorDataHandle&) = delete;
    MvColorDataHandle& operator=(const MvColorDataHandle&) = delete;

    // CxF and XML files as CxF documents: a CxF file that fails keeps its CxF data with
    // the error code and text, an XML file that is no CxF document is tried as CGATS
    // text like every other type (ICC profiles included).
    int LoadFile(const MvFileSpec& file);
    // XML text whose root is "cc:CxF" or "CxF" as a CxF document, other XML text -1 (the
    // held data unchanged); any other text as CGATS tables, -1 when it holds none.
    int LoadText(const MvString& text);
    // A copy of the holder's document as CxF data, held also when the load fails.
    int LoadDocument(MvTinyXMLWriter& holder);
    // An empty array when nothing is held.
    MvArray<MvMatrix> GetDataSetAt(int index, MvColorChartInfo& info, int flags);
    MvColorDataCache::CachedData* GetData() const { return mData; }
    int GetErrorCode() const { return mErrorCode; }
    const MvString& GetErrorText() const { return mErrorText; }

private:
    void Hold(MvColorDataCache::CachedData* data);

    int mErrorCode = 0;
    MvString mErrorText;
    MvColorDataCache::CachedData* mData = nullptr;  // one counted reference
};
