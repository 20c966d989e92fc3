/*
 * Maintains a list of the ICC profiles on the machine, with their headers and, loaded on demand,
 * descriptions and other details. MvProfileList collects files from folders; the manager merges
 * such a list into its entries by path, so that files with an unchanged date need not be opened
 * again. Counting or finding profiles first runs the update if mDirty is set: scan, merge, drop
 * duplicates, refresh the added profiles, sort. An index is therefore good only until the next
 * update or addition. The first GetInstance call may fill the entries from a cache file instead.
 */
#include "MvColor/ICC/MvICCProfileList.h"

#include <cstring>

#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvDebug.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTools/MvProgress.h"
#include "Mvio/MvIterateDir.h"

namespace {

constexpr int kLogGeneral = 0;
constexpr int kLogTimers = 27;
// This and kWholeProfile are depths for ReadFile: 0 stops after the header, 2 loads the data of
// the tags.
constexpr int kHeaderOnly = 0;
constexpr int kWholeProfile = 2;
// Levels of subfolders below each listed folder that a scan enters.
constexpr int kScanDepth = 2;
// A cache with another number is ignored as a whole. Raise it when the stored form changes, which
// includes the memory layout of MvICCHeader.
constexpr int kCacheVersion = 2;
constexpr const char* kCacheFileName = "ProfileListMgr.txt";
constexpr uint32_t kSigDesc = MV_FOURCC('d', 'e', 's', 'c');
constexpr uint32_t kSigTarg = MV_FOURCC('t', 'a', 'r', 'g');
constexpr uint32_t kSigPsid = MV_FOURCC('p', 's', 'i', 'd');
constexpr uint32_t kSigInfo = MV_FOURCC('I', 'n', 'f', 'o');
constexpr uint32_t kTypeMLUC = MV_FOURCC('m', 'l', 'u', 'c');

bool IsCancel(const MvError& error) { return error.GetCode() == MvErr::Cancel; }

// Hexadecimal text into exactly size bytes; another length leaves zeros.
void HexInto(const MvString& text, void* out, int size)
{
    std::memset(out, 0, size_t(size));
    // The length is compared first because GetHex is given no limit and could write past out.
    if (text.GetHexLength() == size)
        text.GetHex(out);
}

void LogReadError(const MvFileSpec& file)
{
    DebugWriteString(kLogGeneral, MvString::Format("error reading ICC profile %s", file.GetPath().c_str()));
}

MvArray<MvString> SplitTabs(const MvString& text)
{
    MvArray<MvString> parts;
    // Empty text means no names at all, not one empty name.
    if (!text.IsEmpty())
        text.Split(parts, '\t');
    return parts;
}

// An entry's file record, header and profile ID from a header read.
void TakeHeader(MvProfileListEntry& entry, const MvFileInfo& file, const MvICCProfileBasic& profile)
{
    // The details belong to the file as it was before, so they are marked for loading again.
    // Clearing readFailed below likewise gives a file that once failed a new chance.
    entry.detailsLoaded = false;
    entry.file = file;
    entry.header = profile.GetHeader();
    // This is the ID the file claims and may be all zeros; LoadProfileDetails replaces it with a
    // computed one.
    std::memcpy(entry.profileId, entry.header.profileID, sizeof(entry.profileId));
    entry.readFailed = false;
}

MvFileInfo InfoWithDate(const MvFileSpec& fileSpec)
{
    MvFileInfo record(fileSpec);
    // Without a date a later merge could not tell that the file is unchanged and would read its
    // header again.
    record.SetModificationDate(GetFileDate(fileSpec));
    return record;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvProfileList

MvProfileList::~MvProfileList() = default;

MvFileInfo MvProfileList::GetFileInfo(int i) const { return mFiles.At(i); }

MvFileSpec MvProfileList::GetFileSpec(int i) const { return MvFileSpec(mFiles.At(i)); }

int MvProfileList::FindFileName(const MvString& name) const
{
    // An exact, case-sensitive lookup, while FindPath walks the list and lets the caller choose.
    const auto it = mByName.find(std::string(name.c_str(), size_t(name.GetLength())));
    return it == mByName.end() ? -1 : it->second;
}

int MvProfileList::FindPath(const MvString& path, bool caseSensitive) const
{
    for (int i = 0; i < mFiles.GetSize(); ++i)
        if (caseSensitive ? mFiles[i].GetPath() == path : mFiles[i].GetPath().CompareNoCase(path) == 0)
            return i;
    return -1;
}

// The IDs are the notes AddFile hands out. Each addition makes a new one, so an ID does not
// outlive a rescan.
int MvProfileList::FindUniqueId(const MvString& id) const
{
    for (int i = 0; i < mFiles.GetSize(); ++i)
        if (mFiles[i].GetNote() == id)
            return i;
    return -1;
}

// Compares paths position by position. The same files in another order count as different, while
// dates are not looked at.
bool MvProfileList::Differs(const MvProfileList& other) const
{
    if (mFiles.GetSize() != other.mFiles.GetSize())
        return true;
    for (int i = 0; i < mFiles.GetSize(); ++i)
        if (mFiles[i].GetPath() != other.mFiles[i].GetPath())
            return true;
    return false;
}

void MvProfileList::AddFileSpec(const MvFileSpec& spec, bool append)
{
    AddFile(MvFileInfo(spec), append);
}

// Keeps one file for each name unless noCheck is set. On a clash the path that sorts first wins,
// whatever the order of arrival: "/a/x.icc" replaces "/b/x.icc", but not the other way round.
void MvProfileList::AddFile(const MvFileInfo& record, bool noCheck)
{
    const MvString name = record.GetFileName();
    const int found = noCheck ? -1 : FindFileName(name);
    MvFileInfo added = record;
    added.SetNote(GetUUIDString());
    if (found < 0) {
        mFiles.Append(added);
        // emplace leaves an existing key alone, so after additions with noCheck the name still
        // leads to the first file that had it.
        mByName.emplace(std::string(name.c_str(), size_t(name.GetLength())), mFiles.GetSize() - 1);
    } else if (added.GetPath() < mFiles[found].GetPath()) {
        // Replaced in place, which keeps the index stored in mByName right.
        mFiles[found] = added;
    }
}

// A criterion of 0 matches everything. The colour spaces go through a filter function, the other
// fields must be equal.
void MvProfileList::AddIfProfile(const MvFileInfo& record, uint32_t deviceClass, int colorSpace, int pcs,
    uint32_t creator, uint32_t manufacturer, uint32_t model)
{
    if (record.GetFileType() != MvFileType::Profile)
        return;
    // Without criteria the file is not opened at all, so a damaged profile is listed here and
    // fails only when its header is read.
    if (!deviceClass && !colorSpace && !pcs && !creator && !manufacturer && !model) {
        AddFile(record, false);
        return;
    }
    try {
        MvICCProfileBasic profile;
        profile.AddRef();  // on the stack: never released to zero
        profile.ReadFile(record, kHeaderOnly);
        const MvICCHeader& h = profile.GetHeader();
        if ((deviceClass == 0 || deviceClass == h.deviceClass) &&
            MvColors::MatchesColorTypeFilter(colorSpace, int(h.colorSpace)) && MvColors::MatchesColorTypeFilter(pcs, int(h.pcs)) &&
            (creator == 0 || creator == h.creator) && (manufacturer == 0 || manufacturer == h.manufacturer) &&
            (model == 0 || model == h.model))
            AddFile(record, false);
    } catch (const MvError& error) {
        // A file that cannot be read just does not match; a cancel by the user has to get through
        // and end the scan.
        if (IsCancel(error))
            throw;
    } catch (...) {
    }
}

void MvProfileList::ScanFolder(const MvFileSpec& folder, uint32_t deviceClass, int colorSpace, int pcs,
    uint32_t creator, uint32_t manufacturer, uint32_t model, int depth, MvProgress* progress)
{
    MvIterateDirGetFiles walk(0);
    walk.Iterate(folder, 1, false);
    for (int i = 0; i < walk.GetFileCount(); ++i) {
        AddIfProfile(walk.GetFile(i), deviceClass, colorSpace, pcs, creator, manufacturer, model);
        if (progress)
            progress->SetProgress(-1);
    }
    // Subfolders come after the folder's own files. Each call passes on depth - 1, so 2 reaches
    // the folders two levels down and 0 stays in this one.
    if (depth > 0)
        for (int i = 0; i < walk.GetFolderCount(); ++i)
            ScanFolder(walk.GetFolder(i), deviceClass, colorSpace, pcs, creator, manufacturer, model, depth - 1,
                progress);
}

// ---------------------------------------------------------------------------------------
// MvProfileListEntry

void MvProfileListEntry::ReadFromDataBase(const MvDataBase& db)
{
    // A missing key gives its default, so a partial record still loads.
    detailsLoaded = db.GetBool("PR", false);
    file = MvFileInfo();
    if (const MvDataBase* fi = db.GetSubDataBase("FI"))
        file.Read(fi);
    // The header is stored as the raw memory of the struct. Text of another length leaves it all
    // zero, but a reordering of fields with the same total size would go unnoticed.
    HexInto(db.GetString("H", MvString()), &header, int(sizeof(header)));
    HexInto(db.GetString("PI", MvString()), profileId, int(sizeof(profileId)));
    description = db.GetString("D", MvString());
    characterizationId = db.GetString("IC", MvString());
    readFailed = db.GetBool("RF", false);
    const MvString sequenceId = db.GetString("SI", MvString());
    // Empty text leaves sequenceIdTag as it was, so the caller must pass a fresh entry, as the
    // manager does.
    if (!sequenceId.IsEmpty()) {
        MvArray<uint8_t> bytes;
        bytes.SetSize(sequenceId.GetHexLength());
        sequenceId.GetHex(bytes.GetData());
        MvObjectPtr<MvICCSequenceIdentifierTag> tag;
        tag.Adopt(new MvICCSequenceIdentifierTag(kSigPsid));
        tag->SetType(kSigPsid);
        // The stored bytes are in the byte order of the profile file and are handed over as such.
        tag->SetData(bytes.GetData(), bytes.GetSize(), kICCFileOrder);
        sequenceIdTag = tag;
    }
    info = db.GetString("I", MvString());
    if (const MvDataBase* sub = db.GetSubDataBase("IFD")) {
        MvObjectPtr<MvDataBase> copy;
        // The sub-database belongs to db, which in LoadCache is gone after the call, so the entry
        // needs a copy of its own.
        copy.Adopt(new MvDataBase(*sub));
        infoDataBase = copy;
    } else {
        infoDataBase = nullptr;
    }
    dataColorantNames = SplitTabs(db.GetString("DCSC", MvString()));
    outputColorantNames = SplitTabs(db.GetString("OUTC", MvString()));
}

// ---------------------------------------------------------------------------------------
// MvProfileListMgr

MvProfileListMgr::MvProfileListMgr() : mMutex(NewRecursiveMutex()) { SeedFolders(); }

void MvProfileListMgr::SeedFolders()
{
    // Where profiles are installed besides the colour folder.
    const MvString home = GetHomeFolder();
    // If the home or data folder is unknown its text stays empty and the loop skips it; appending
    // to it would name "/icc" in the root.
    const MvString data = GetShellFolder(kMvShellLocalAppData);
    const MvString folders[] = {"/usr/local/share/color/icc", data.IsEmpty() ? MvString() : data + "/icc",
        home.IsEmpty() ? MvString() : home + "/.color/icc", "/var/lib/colord/icc"};
    for (const MvString& folder : folders)
        if (!folder.IsEmpty())
            mFolders.Append(MvFileSpec(folder + "/"));
}

MvProfileListMgr* MvProfileListMgr::GetInstance()
{
    // Initialised once even if several threads arrive together, and never deleted, so the pointer
    // stays valid until the process ends.
    static MvProfileListMgr* const instance = [] {
        auto* manager = new MvProfileListMgr();
        if (GetGlobalBool(kMvGlobalProfileListMgrSave.name, kMvGlobalProfileListMgrSave.defaultValue, true))
            manager->LoadCache(GetCacheFileSpec());
        return manager;
    }();
    return instance;
}

MvFileSpec MvProfileListMgr::GetCacheFileSpec()
{
    return MvFileSpec(GetUserCacheFolder() + "/" + kCacheFileName);
}

void MvProfileListMgr::LoadCache(const MvFileSpec& file)
{
    // The cache only saves time. If loading fails with an MvError the manager carries on without
    // it, since a scan can find the profiles again.
    try {
        // A file someone else planted is not read.
        if (!FileExists(file) || !IsOwnedByUser(file))
            return;
        MvDataBase db;
        db.Load(file);
        ReadFromDataBase(&db);
    } catch (const MvError&) {
    }
}

void MvProfileListMgr::ResetForTests()
{
    const MvMutexLocker lock(mMutex);
    mDirty = true;
    mChanged = false;
    mEntries.RemoveAll();
    mAddedProfiles.RemoveAll();
    // The folders from SeedFolders go too, so a test adds its own with AddFolder. The colour
    // folder is scanned regardless, as it is not in this list.
    mFolders.RemoveAll();
    mSortMode = 1;
    mLastChanged = 0;
    mColorDirectoryFiles = MvProfileList();
    // Has to be emptied along with the entries: a scan that found the same paths as before would
    // report no change, and mEntries would stay empty.
    mLastSeenFiles = MvProfileList();
}

void MvProfileListMgr::AddFolder(const MvFileSpec& folder)
{
    const MvMutexLocker lock(mMutex);
    mFolders.Append(folder);
    // Nothing is scanned here; the next count or search does it.
    mDirty = true;
}

// Called with the mutex held, so the entries cannot shrink between this test and the access.
void MvProfileListMgr::CheckIndex(int i) const
{
    if (i < 0 || i >= mEntries.GetSize())
        MV_RAISE(IndexError, nullptr);
}

int MvProfileListMgr::GetProfileCount()
{
    const MvMutexLocker lock(mMutex);
    // The index getters do not update, so a loop that takes the count once can use its indexes
    // until the next count or search.
    UpdateInternal(nullptr);
    return mEntries.GetSize();
}

MvString MvProfileListMgr::GetCharacterizationId(int i)
{
    const MvMutexLocker lock(mMutex);
    CheckIndex(i);
    // The first call for an entry reads the whole profile while the mutex is held; later calls
    // find detailsLoaded or readFailed set.
    LoadProfileDetails(mEntries[i]);
    return mEntries[i].characterizationId;
}

MvICCHeader MvProfileListMgr::GetHeader(int i)
{
    const MvMutexLocker lock(mMutex);
    CheckIndex(i);
    return mEntries[i].header;
}

MvFileSpec MvProfileListMgr::GetFileSpec(int i)
{
    const MvMutexLocker lock(mMutex);
    CheckIndex(i);
    return MvFileSpec(mEntries[i].file);
}

void MvProfileListMgr::ReadFromDataBase(const MvDataBase* db)
{
    if (!db)
        MV_RAISE(ArgErr, nullptr);
    // Returns before anything is assigned, so the manager keeps its state and folders.
    if (db->GetInt("Version", 0) != kCacheVersion)
        return;
    // A cache that is not marked dirty is used as it stands: UpdateInternal returns at once until
    // something sets mDirty.
    mDirty = db->GetBool("Dirty", false);
    mChanged = db->GetBool("Changed", false);
    if (const MvDataBase* profiles = db->GetSubDataBase("Profiles")) {
        mEntries.SetSize(profiles->GetCount());
        for (int i = 0; i < profiles->GetCount(); ++i) {
            const MvDataBase* sub = profiles->GetSubDataBaseAt(i);
            if (!sub)
                MV_RAISE(ArgErr, nullptr);
            // Reset first, because reading a record without a sequence ID does not clear the tag.
            mEntries[i] = MvProfileListEntry();
            mEntries[i].ReadFromDataBase(*sub);
        }
    }
    for (const char* key : {"AddedProfiles", "Folder"}) {
        const MvDataBase* list = db->GetSubDataBase(key);
        if (!list)
            continue;
        // Both lists are stored in the same form, so the key only picks the target. A stored
        // folder list replaces the one from SeedFolders; without it those folders stay.
        MvArray<MvFileSpec>& fileSpecs = std::strcmp(key, "Folder") == 0 ? mFolders : mAddedProfiles;
        fileSpecs.SetSize(list->GetCount());
        for (int i = 0; i < list->GetCount(); ++i)
            fileSpecs[i].SetPath(list->GetValueAt(i));
    }
    // Falls back to 0, which leaves the list unsorted.
    mSortMode = db->GetInt("SortMode", 0);
    mLastChanged = int(db->GetInt64("LastChanged", 0));
}

// Returns true only when the entries were rebuilt. With a clean list, or a scan that finds the
// same files as last time, it returns false and the entries stay as they are.
bool MvProfileListMgr::UpdateInternal(MvProgress* progress)
{
    if (!mDirty)
        return false;
    // Must be cleared before the work starts: RefreshProfile calls FindProfile, which calls this
    // method again, and with the flag still set that would never end.
    mDirty = false;
    MvSubProgress sub(progress, 0.0, 0.5);
    MvProfileList result;
    if (!CheckProfilesInternal(result, mColorDirectoryFiles, &sub))
        return false;
    sub.SetRange(0.5, 1.0);
    UpdateProfilesFromList(mEntries, result, &sub);
    const MvTimer timer("UpdateInternal after UpdateProfilesFromList", kLogTimers);
    RemoveDuplicatePaths();
    // Profiles that cannot be read are logged and skipped; the list is sorted all the
    // same and rebuilt at the next query.
    bool failed = false;
    // Added profiles are read in full on each rebuild, not just their headers.
    for (int i = 0; i < mAddedProfiles.GetSize(); ++i) {
        try {
            RefreshProfile(mAddedProfiles[i]);
        } catch (const MvError& error) {
            if (IsCancel(error))
                throw;
            failed = true;
        }
    }
    // Sorting waits until the refresh is over; RefreshProfile looks its entry up by path and does
    // not care about the order.
    SortProfileListInternal();
    mChanged = true;
    mLastChanged = int(GetClock());
    DebugPrintf(kLogGeneral, "MvProfileListMgr::UpdateInternal(): Profiles updated, count = %d", mEntries.GetSize());
    // Set here and not in the loop, where the next RefreshProfile would start a new update from
    // inside this one.
    if (failed)
        mDirty = true;
    return true;
}

// Gathers files from the listed folders, the colour folder and the added profiles into result, and
// tells whether the set differs from the last scan. AddFile settles name clashes between the three
// sources.
bool MvProfileListMgr::CheckProfilesInternal(MvProfileList& result, MvProfileList& colorDirectoryFiles,
    MvProgress* progress)
{
    const MvTimer timer("CheckProfilesInternal", kLogTimers);
    MvSubProgress sub(progress, 0.0, 1.0);
    const int n = mFolders.GetSize();
    for (int i = 0; i < n; ++i) {
        // The folders share the first half of the progress: with 4 of them the second covers 0.125
        // to 0.25.
        sub.SetRange(i * 0.5 / n, (i + 1) * 0.5 / n);
        // Declared outside the try block, so files found before a folder fails are still merged
        // below.
        MvProfileList found;
        try {
            found.ScanFolder(mFolders[i], 0, 0, 0, 0, 0, 0, kScanDepth, &sub);
        } catch (const MvError& error) {
            if (IsCancel(error))
                throw;
        } catch (...) {
        }
        for (int k = 0; k < found.GetCount(); ++k)
            result.AddFile(found.GetFileInfo(k), false);
    }
    sub.SetRange(0.5, 1.0);
    MvProfileList inColorFolder;
    MvIterateDirGetFiles walk(0);
    walk.Iterate(MvFileSpec(GetProfileFolder() + "/"), 1, false);
    for (int i = 0; i < walk.GetFileCount(); ++i) {
        inColorFolder.AddIfProfile(walk.GetFile(i), 0, 0, 0, 0, 0, 0);
        sub.SetProgress(-1);
    }
    // If the colour folder yields nothing, the last list that was not empty is used again, so its
    // profiles do not vanish from the result.
    if (inColorFolder.GetCount() > 0)
        colorDirectoryFiles = inColorFolder;
    else
        inColorFolder = colorDirectoryFiles;
    for (int k = 0; k < inColorFolder.GetCount(); ++k)
        result.AddFile(inColorFolder.GetFileInfo(k), false);
    // Files that no longer exist leave the list for good. j stays put after a removal, as the next
    // element has moved into its place.
    for (int j = 0; j < mAddedProfiles.GetSize();) {
        if (FileExists(mAddedProfiles[j])) {
            result.AddFile(MvFileInfo(mAddedProfiles[j]), false);
            ++j;
        } else {
            mAddedProfiles.RemoveAt(j);
        }
    }
    const bool changed = mLastSeenFiles.Differs(result);
    if (changed)
        mLastSeenFiles = result;
    return changed;
}

void MvProfileListMgr::UpdateProfilesFromList(MvArray<MvProfileListEntry>& entries, const MvProfileList& files,
    MvProgress* progress)
{
    const MvTimer timer("UpdateProfilesFromList", kLogTimers);
    const int n = files.GetCount();
    // Runs parallel to entries: a 1 means the file is still there and readable. Both arrays must
    // grow together, or the removal at the end would drop the wrong entries.
    MvArray<uint8_t> seen;
    seen.SetSize(entries.GetSize());
    // While merging the entries grow in steps of the file count.
    const int growBy = entries.GetGrowBy();
    entries.SetGrowBy(n > 0 ? n : growBy);
    for (int b = 0; b < n; ++b) {
        const MvFileInfo f = files.GetFileInfo(b);
        // The position in files serves as the guess where the entry might be; a wrong guess costs
        // time, not correctness.
        int pos = FindEntryByPath(entries, f, b);
        if (pos < 0) {
            entries.Append(MvProfileListEntry());
            pos = entries.GetSize() - 1;
            seen.Append(1);
        } else {
            seen[pos] = 1;
            // Equal valid dates keep the entry with all its details and save opening the file. If
            // either date is invalid the header is read again.
            const MvDate& known = entries[pos].file.GetModificationDate();
            if (f.GetModificationDate().IsValid() && known.IsValid() && f.GetModificationDate() == known)
                continue;
        }
        try {
            MvICCProfileBasic profile;
            profile.AddRef();  // on the stack: never released to zero
            profile.ReadFile(f, kHeaderOnly);
            TakeHeader(entries[pos], f, profile);
            if (progress)
                progress->SetProgress(double(b) / n);
        } catch (const MvError& error) {
            // A file that cannot be read loses its entry, new or old, in the last loop.
            seen[pos] = 0;
            if (IsCancel(error))
                throw;
        } catch (...) {
            seen[pos] = 0;
        }
    }
    entries.SetGrowBy(growBy);
    // Runs backwards so that a removal does not shift the positions still to be tested.
    for (int i = entries.GetSize() - 1; i >= 0; --i)
        if (!seen[i])
            entries.RemoveAt(i);
}

// Searches outwards from hint. With 7 entries and hint 5 it looks at 5, 6, 4, 3, 2, 1, 0. A hint
// outside the list gives a plain search from the front; -1 means not found.
int MvProfileListMgr::FindEntryByPath(const MvArray<MvProfileListEntry>& entries, const MvFileInfo& file, int hint)
{
    const int count = entries.GetSize();
    const MvString& path = file.GetPath();
    if (hint < 0 || hint >= count) {
        for (int i = 0; i < count; ++i)
            if (entries[i].file.GetPath() == path)
                return i;
        return -1;
    }
    if (entries[hint].file.GetPath() == path)
        return hint;
    for (int k = 1; hint + k < count || hint - k >= 0; ++k) {
        if (hint + k < count && entries[hint + k].file.GetPath() == path)
            return hint + k;
        if (hint - k >= 0 && entries[hint - k].file.GetPath() == path)
            return hint - k;
    }
    return -1;
}

void MvProfileListMgr::RemoveDuplicatePaths()
{
    // Paths name files exactly: on POSIX two paths that differ in case are two files.
    const int count = mEntries.GetSize();
    std::unordered_map<std::string, int> first;
    MvArray<uint8_t> marked;
    marked.SetSize(count);
    for (int i = 0; i < count; ++i) {
        const MvString& path = mEntries[i].file.GetPath();
        // emplace reports false when the path is already known, so the first entry of a path
        // stays: of A, B, A the third is marked.
        if (!first.emplace(std::string(path.c_str(), size_t(path.GetLength())), i).second)
            marked[i] = 1;
    }
    for (int i = count - 1; i >= 0; --i)
        if (marked[i])
            mEntries.RemoveAt(i);
}

void MvProfileListMgr::SortProfileListInternal()
{
    const MvTimer timer("SortProfileListInternal", kLogTimers);
    // Mode 0 keeps the order as it is, 1 sorts by file name, and any other value by the full path.
    if (mSortMode == 0)
        return;
    MvSortProfileClass sorter(&mEntries, mSortMode == 1);
    sorter.Sort(0, -1);
}

// Ignores case, so paths that differ only in case rank as equal here although they are separate
// entries.
int MvProfileListMgr::MvSortProfileClass::Compare(int i, int j)
{
    const MvFileInfo& a = (*mEntries)[i].file;
    const MvFileInfo& b = (*mEntries)[j].file;
    return mByFileName ? a.GetFileName().CompareNoCase(b.GetFileName()) : a.GetPath().CompareNoCase(b.GetPath());
}

void MvProfileListMgr::MvSortProfileClass::Swap(int i, int j)
{
    // Must be a copy: a reference would already see the first assignment, and both places would
    // end up with the same entry.
    const MvProfileListEntry held = (*mEntries)[i];
    (*mEntries)[i] = (*mEntries)[j];
    (*mEntries)[j] = held;
}

// Fills in what the header does not tell, at most once per state of the file. A failed read is
// remembered and not repeated until TakeHeader clears the flag.
void MvProfileListMgr::LoadProfileDetails(MvProfileListEntry& entry)
{
    if (entry.readFailed || entry.detailsLoaded)
        return;
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    try {
        profile->ReadFile(entry.file, kWholeProfile);
        // Replaces the ID copied from the header by one computed from the file.
        ComputeFileDigests(entry.file, entry.profileId, nullptr);
    } catch (...) {
        LogReadError(entry.file);
        entry.readFailed = true;
        return;
    }
    if (MvICCTag* desc = profile->GetTag(kSigDesc, true)) {
        try {
            // The type decides on the converter, since a description may be stored in either form.
            // Any other type leaves the description unchanged.
            if (desc->GetType() == kSigDesc)
                entry.description = DescToString(*desc);
            else if (desc->GetType() == kTypeMLUC)
                entry.description = MLUCToString(*desc);
        } catch (...) {
            // One bad tag does not spoil the entry: the user sees this text, and the remaining
            // details are still read.
            entry.description = "INVALID DESCRIPTION";
        }
    }
    try {
        MvICCTag* targ = profile->GetTag(kSigTarg, true);
        if (targ && targ->GetType() == MvICCSig::Text) {
            const MvString text = TextToString(*targ);
            // The text has to begin with the word ICCHDAT; the word after it is the ID, so
            // "ICCHDAT ABC" gives "ABC". Other texts set no ID.
            if (text.GetTokenAt(0, false, " \t\r\n") == "ICCHDAT")
                entry.characterizationId = text.GetTokenAt(1, false, " \t\r\n");
        }
    } catch (...) {
    }
    MvICCTag* psid = profile->GetTag(kSigPsid, true);
    // Any other type, or no such tag, leaves the entry without a sequence tag.
    entry.sequenceIdTag = psid && psid->GetType() == kSigPsid ? dynamic_cast<MvICCSequenceIdentifierTag*>(psid) : nullptr;
    try {
        MvICCTag* info = profile->GetTag(kSigInfo, true);
        if (info && info->GetType() == MvICCSig::Text)
            entry.info = TextToString(*info);
    } catch (...) {
    }
    // Names are fetched only for N-colour spaces. The second argument picks the side: false for
    // the data colours, true for the output side.
    if (MvColors::IsNColorType(int(profile->GetColorSpaceType())))
        entry.dataColorantNames = GetColorantNames(*profile, false, false).GetNames();
    if (MvColors::IsNColorType(int(profile->GetPCSType())))
        entry.outputColorantNames = GetColorantNames(*profile, true, false).GetNames();
    // Set last, so an exception that leaves the method early does not mark the entry as complete.
    entry.detailsLoaded = true;
}

// Tries the exact path first. After that byFileName accepts the first entry with the same name,
// and only without it may a missing file be added. The index returned is lost with the next update
// or addition.
int MvProfileListMgr::FindProfile(const MvFileSpec& fileSpec, bool byFileName, bool addIfMissing, bool throwIfMissing)
{
    // A spec without a file name gives -1 even when throwIfMissing is set.
    if (!fileSpec.HasFileName())
        return -1;
    UpdateInternal(nullptr);
    for (int i = 0; i < mEntries.GetSize(); ++i)
        if (mEntries[i].file.GetPath() == fileSpec.GetPath())
            return i;
    if (byFileName) {
        const MvString name = fileSpec.GetFileName();
        for (int i = 0; i < mEntries.GetSize(); ++i)
            if (mEntries[i].file.GetFileName() == name)
                return i;
    } else if (addIfMissing && FileExists(fileSpec)) {
        // Remembered here so that the file stays in the list on later scans even if it lies
        // outside all folders.
        mAddedProfiles.Append(fileSpec);
        AddProfile(fileSpec);
        // Searched again because AddProfile sorts the list, so the new entry need not be the last.
        // If the file was not accepted, the search falls through to the missing case.
        for (int i = 0; i < mEntries.GetSize(); ++i)
            if (mEntries[i].file.GetPath() == fileSpec.GetPath())
                return i;
    }
    if (throwIfMissing)
        MV_RAISE(NotFound, fileSpec.GetPath().c_str());
    return -1;
}

void MvProfileListMgr::AddProfile(const MvFileSpec& fileSpec)
{
    // This search passes false for addIfMissing; otherwise FindProfile and AddProfile would call
    // each other without end.
    if (fileSpec.GetFileType() != MvFileType::Profile || FindProfile(fileSpec, false, false, false) != -1)
        return;
    MvICCProfileBasic profile;
    profile.AddRef();  // on the stack: never released to zero
    // Read before the entry is appended, so an exception leaves the list as it was.
    profile.ReadFile(fileSpec, kHeaderOnly);
    MvProfileListEntry entry;
    TakeHeader(entry, InfoWithDate(fileSpec), profile);
    mEntries.Append(entry);
    SortProfileListInternal();
}

void MvProfileListMgr::RefreshProfile(const MvFileSpec& fileSpec)
{
    const int i = FindProfile(fileSpec, false, false, false);
    // Only entries already listed are refreshed; an unknown path is no error.
    if (i == -1)
        return;
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    try {
        profile->ReadFile(fileSpec, kWholeProfile);
    } catch (const MvError&) {
        // Logged here with the path, then passed on, so that UpdateInternal can note the failure
        // and go on with the next profile.
        LogReadError(fileSpec);
        throw;
    }
    // Reached only after a full read, so a failure leaves the old entry intact. It also clears
    // detailsLoaded, so the description and the rest are read afresh when asked for.
    TakeHeader(mEntries[i], InfoWithDate(fileSpec), *profile);
    MvDataBase info = GetInfoDataBase(*profile);
    if (mEntries[i].infoDataBase)
        info.Merge(mEntries[i].infoDataBase.Get(), false, false);
}
