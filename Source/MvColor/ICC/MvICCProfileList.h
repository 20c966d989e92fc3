#pragma once

// The process-wide list of the ICC profiles installed on the machine: the profiles of
// the colour folder, of extra folders (two levels of subfolders) and of added files,
// each with a copy of its header; the details that need the whole profile are read once,
// on demand. The list can start from a cache file, "ProfileListMgr.txt" in the user's
// cache folder, read once per process when "ProfileListMgrSave" is on.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "MvColor/ICC/MvICCProfile.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvSortClass.h"
#include "Mvio/MvFileInfo.h"
#include "Mvio/MvFileSpec.h"

class MvDataBase;
class MvICCSequenceIdentifierTag;
class MvProgress;
class MvRecursiveMutex;

// A list of files, one per file name.
class MV_EXPORT MvProfileList {
public:
    MvProfileList() = default;
    MvProfileList(const MvProfileList&) = default;
    MvProfileList& operator=(const MvProfileList&) = default;
    virtual ~MvProfileList();

    virtual int GetCount() const { return mFiles.GetSize(); }
    // MvErr::IndexError outside the list.
    virtual MvFileInfo GetFileInfo(int i) const;
    virtual MvFileSpec GetFileSpec(int i) const;
    // Exact byte equality of the file name; -1 when none.
    virtual int FindFileName(const MvString& name) const;
    virtual int FindPath(const MvString& path, bool caseSensitive) const;
    virtual int FindUniqueId(const MvString& id) const;

    // The counts or a path at some index differ.
    bool Differs(const MvProfileList& other) const;
    // Appends the record under a new unique id; among records of one file name the one
    // with the smallest full path (byte order) stays. noCheck appends without looking.
    void AddFile(const MvFileInfo& record, bool noCheck);
    // AddFile with the file's own record (no dates, size 0; nothing is read).
    void AddFileSpec(const MvFileSpec& spec, bool append);
    // Adds an icc/icm file whose header passes the filters (0: any); with every filter 0
    // the file is not opened. Errors other than 56 (Cancel) drop the record.
    void AddIfProfile(const MvFileInfo& record, uint32_t deviceClass, int colorSpace, int pcs, uint32_t creator,
        uint32_t manufacturer, uint32_t model);
    // The profiles of the folder and, for depth > 0, of its subfolders depth levels down.
    void ScanFolder(const MvFileSpec& folder, uint32_t deviceClass, int colorSpace, int pcs, uint32_t creator,
        uint32_t manufacturer, uint32_t model, int depth, MvProgress* progress);

private:
    MvArray<MvFileInfo> mFiles;
    // File name to index, so that adding stays linear in the number of files.
    std::unordered_map<std::string, int> mByName;
};

// One profile of the list; a value type.
struct MV_EXPORT MvProfileListEntry {
    bool detailsLoaded = false;
    MvFileInfo file;
    MvICCHeader header{};
    uint8_t profileId[16] = {};
    MvString description;
    MvString characterizationId;
    bool readFailed = false;
    MvObjectPtr<MvICCSequenceIdentifierTag> sequenceIdTag;
    MvString info;
    MvObjectPtr<MvDataBase> infoDataBase;
    MvArray<MvString> dataColorantNames;
    MvArray<MvString> outputColorantNames;

    // The keys of one profile in the cache file; bad hexadecimal text is MvErr::FormatErr.
    void ReadFromDataBase(const MvDataBase& db);
};

class MV_EXPORT MvProfileListMgr {
public:
    // The manager, created on the first call (thread-safe); the cache file is read then.
    static MvProfileListMgr* GetInstance();

    // The four queries hold the manager's lock. Indexes outside the list are MvErr::IndexError.
    // The number of profiles, after rebuilding the list when it is dirty.
    int GetProfileCount();
    // After reading the entry's details once.
    MvString GetCharacterizationId(int i);
    MvICCHeader GetHeader(int i);
    MvFileSpec GetFileSpec(int i);

    // Extra folders to scan; takes effect at the next rebuild.
    void AddFolder(const MvFileSpec& folder);
    // The list is rebuilt at the next query.
    void SetDirty() { mDirty = true; }

    // These take no lock of their own.
    bool UpdateInternal(MvProgress* progress);
    int FindProfile(const MvFileSpec& fileSpec, bool byFileName, bool addIfMissing, bool throwIfMissing);
    void AddProfile(const MvFileSpec& fileSpec);
    void RefreshProfile(const MvFileSpec& fileSpec);
    void LoadProfileDetails(MvProfileListEntry& entry);
    void RemoveDuplicatePaths();
    void SortProfileListInternal();
    bool CheckProfilesInternal(MvProfileList& result, MvProfileList& colorDirectoryFiles, MvProgress* progress);
    void UpdateProfilesFromList(MvArray<MvProfileListEntry>& entries, const MvProfileList& files,
        MvProgress* progress);
    static int FindEntryByPath(const MvArray<MvProfileListEntry>& entries, const MvFileInfo& file, int hint);
    // The cache's keys; null is MvErr::ArgErr; a version other than 2 reads nothing.
    void ReadFromDataBase(const MvDataBase* db);

    // Read access for tests and tools.
    const MvArray<MvProfileListEntry>& GetEntries() const { return mEntries; }
    const MvArray<MvFileSpec>& GetAddedProfiles() const { return mAddedProfiles; }
    const MvArray<MvFileSpec>& GetFolders() const { return mFolders; }
    bool IsDirty() const { return mDirty; }
    bool IsChanged() const { return mChanged; }
    int GetSortMode() const { return mSortMode; }

    // The manager's state back to that of a new instance (tests); the cache is not read.
    void ResetForTests();
    // The cache file of the user ($XDG_CACHE_HOME, else ~/.cache).
    static MvFileSpec GetCacheFileSpec();
    // Reads the cache file when it exists and belongs to the user; errors are swallowed.
    void LoadCache(const MvFileSpec& file);

    class MvSortProfileClass : public MvSortClass {
    public:
        MvSortProfileClass(MvArray<MvProfileListEntry>* entries, bool byFileName)
            : mEntries(entries), mByFileName(byFileName) {}
        int GetCount() override { return mEntries->GetSize(); }
        int Compare(int i, int j) override;
        void Swap(int i, int j) override;

    private:
        MvArray<MvProfileListEntry>* mEntries;
        bool mByFileName;
    };

private:
    MvProfileListMgr();
    MvProfileListMgr(const MvProfileListMgr&) = delete;
    MvProfileListMgr& operator=(const MvProfileListMgr&) = delete;
    void CheckIndex(int i) const;
    void SeedFolders();

    bool mDirty = true;
    bool mChanged = false;
    MvArray<MvProfileListEntry> mEntries;
    MvArray<MvFileSpec> mAddedProfiles;
    MvArray<MvFileSpec> mFolders;
    int mSortMode = 1;
    MvRecursiveMutex* mMutex = nullptr;
    int mLastChanged = 0;
    MvProfileList mColorDirectoryFiles;
    // The complete file list of the last check that saw a change.
    MvProfileList mLastSeenFiles;
};
