/*
 * Loads plug-in libraries, keeps a registry of the modules they offer, and creates and destroys
 * objects through it. Each library sits in a slot of mLibraries, and registry entries and live
 * objects refer to it by slot number, so slots are emptied rather than shifted. LoadLibrary runs
 * the plug-in's entry points inside a CurrentScope, through which the static callbacks find the
 * right manager and slot. A library whose objects from Create are still alive is not unloaded,
 * because their code lies in it. Folder walks and list files lead to LoadLibrary too, and names
 * that fail to load gather in mFailed.
 */
#include "MvTools/MvModuleMgr.h"

#include <atomic>
#include <exception>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvLibrary.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileInfo.h"
#include "Mvio/MvFileSpec.h"
#include "Mvio/MvStream.h"

namespace {

constexpr int kLogGeneral = 0;
constexpr int kLogPluginLoading = 18;  // switched on by LoadLibraries

// Plug-ins whose vendor libraries must never be unmapped once loaded.
constexpr const char* kNeverFreed[] = {"MvHandrel", "MvTabulor", "MvHandrex", "MvTabulex"};
// Plug-ins whose failure to load is only logged.
constexpr const char* kLogOnlyFailures[] = {"MvLarchet", "MvFernwick"};
// The plug-in that needs its helper library loaded first, from its own folder.
constexpr const char* kPreloadUser = "MvPellino";
constexpr const char* kPreloadName = "QelDLL";

std::atomic<MvModuleMgr*> gManager{nullptr};
int gManagerServing = 1;  // guards the creation in Get
int gManagerNext = 0;
std::atomic<MvPluginHost*> gPluginHost{nullptr};
std::atomic<bool> gPreloadDone{false};

// The manager whose library registers or unregisters on this thread.
thread_local MvModuleMgr* tRegistering = nullptr;

// A name counts wherever it occurs in the text, so libMvTabulor.so matches MvTabulor.
bool ContainsAny(const MvString& text, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (text.Find(names[i]) >= 0)
            return true;
    return false;
}

template <size_t N>
bool ContainsAny(const MvString& text, const char* const (&names)[N])
{
    return ContainsAny(text, names, int(N));
}

// Libraries that are never freed and helper libraries kept for the process: reachable
// until it ends, and never unloaded.
void KeepForever(MvLibrary* library)
{
    static int serving = 1;
    static int next = 0;
    // The list itself is never deleted, so a manager destroyed late in the process can still
    // append to it.
    static MvArray<MvLibrary*>* const kept = new MvArray<MvLibrary*>();
    const MvSpinLock lock(&serving, &next);
    kept->Append(library);
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Called in a catch block for a failure that goes no further: an MvError has logged
// itself, anything else is logged here.
void LogCaught(const char* what, const char* name)
{
    try {
        // Rethrowing the current exception lets the handlers below sort it by type; outside a
        // catch block this would end in std::terminate.
        throw;
    } catch (const MvError&) {
    } catch (const std::exception& error) {
        DebugPrintf(kLogGeneral, "%s %s failed: %s\n", what, name, error.what());
    } catch (...) {
        DebugPrintf(kLogGeneral, "%s %s failed\n", what, name);
    }
}

}  // namespace

// Marks the library whose entry point runs, and the manager that its callbacks reach,
// for the duration of the call; restored on every path out.
class MvModuleMgr::CurrentScope {
public:
    // Saving the previous values lets calls nest: when the entry point of slot 1 loads a library
    // into slot 2, the inner scope puts slot 1 back at its end.
    CurrentScope(MvModuleMgr& manager, int slot) :
        mManager(manager), mSavedSlot(manager.mCurrent), mSavedManager(tRegistering)
    {
        manager.mCurrent = slot;
        tRegistering = &manager;
    }
    ~CurrentScope()
    {
        mManager.mCurrent = mSavedSlot;
        tRegistering = mSavedManager;
    }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    MvModuleMgr& mManager;
    int32_t mSavedSlot;
    MvModuleMgr* mSavedManager;
};

MvModuleMgr* MvModuleMgr::Get()
{
    MvModuleMgr* manager = gManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    const MvSpinLock lock(&gManagerServing, &gManagerNext);
    // Another thread may have created the manager while this one waited for the lock; without the
    // second read there could be two.
    manager = gManager.load(std::memory_order_acquire);
    if (!manager) {
        manager = new MvModuleMgr();
        gManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void MvModuleMgr::FreeInstance()
{
    const MvSpinLock lock(&gManagerServing, &gManagerNext);
    // The pointer is cleared before the destructor runs, and the lock is held until it ends.
    // Unregister callbacks during the unloading still reach the old manager through tRegistering;
    // Get would find no manager and go for the lock that this thread already holds.
    delete gManager.exchange(nullptr, std::memory_order_acq_rel);
}

MvModuleMgr::MvModuleMgr() = default;

MvModuleMgr::~MvModuleMgr()
{
    // UnloadAll raises when live objects hold libraries back, and that error must not leave a
    // destructor.
    try {
        UnloadAll();
    } catch (...) {
        // Objects of these libraries are still alive: their code must stay mapped.
        for (MvLibrary* library : mLibraries) {
            if (library) {
                DebugPrintf(kLogGeneral, "Library %s kept loaded: objects still alive\n",
                    library->GetFileSpec().GetPath().c_str());
                KeepForever(library);
            }
        }
    }
    // The pointer is cleared only if it still names this manager; after FreeInstance it is null
    // already. The exchange overwrites its first argument on failure, hence the local variable.
    MvModuleMgr* self = this;
    gManager.compare_exchange_strong(self, nullptr);
}

void MvModuleMgr::SetPluginHost(MvPluginHost* host) { gPluginHost.store(host, std::memory_order_release); }

MvPluginHost* MvModuleMgr::GetPluginHost() { return gPluginHost.load(std::memory_order_acquire); }

void MvModuleMgr::AddBlacklistPattern(const MvString& pattern) { mBlacklist.Append(pattern); }

int MvModuleMgr::FindModule(const MvString& name) const
{
    // Both register methods replace an entry of the same name, so the first hit is the only one.
    for (int i = 0; i < mModules.GetSize(); ++i)
        if (mModules[i].mName == name)
            return i;
    return -1;
}

void MvModuleMgr::RegisterCallback(MvCreateModuleFn create, MvDestroyModuleFn destroy, const char* displayName,
    const char* typeName)
{
    // Runs below a plug-in's RegisterModules: nothing may unwind through it.
    try {
        // tRegistering is set while an entry point runs below LoadLibrary or UnloadLibrary; a
        // callback made at another time goes to the process-wide manager.
        MvModuleMgr* manager = tRegistering ? tRegistering : Get();
        manager->Register(create, destroy, displayName, typeName);
    } catch (...) {
        LogCaught("Registering module", OrEmpty(displayName));
    }
}

void MvModuleMgr::UnregisterCallback(MvCreateModuleFn, MvDestroyModuleFn, const char* displayName, const char*)
{
    try {
        MvModuleMgr* manager = tRegistering ? tRegistering : Get();
        manager->UnregisterModule(OrEmpty(displayName));
    } catch (...) {
        LogCaught("Unregistering module", OrEmpty(displayName));
    }
}

void MvModuleMgr::Register(MvCreateModuleFn create, MvDestroyModuleFn destroy, const char* displayName,
    const char* typeName)
{
    // A registration without a factory or a name is dropped silently. A null destroy function is
    // accepted.
    if (!create || !displayName || !*displayName)
        return;
    MvModuleEntry entry;
    entry.mCreate = create;
    entry.mDestroy = destroy;
    entry.mName = displayName;
    entry.mType = OrEmpty(typeName);
    // mCurrent is the slot that CurrentScope has set; it ties the entry to the library whose
    // unloading must remove it.
    entry.mLibrary = mCurrent;
    const int index = FindModule(entry.mName);
    // Replacing the entry also hands the name to the new library: when that one is unloaded the
    // name is gone, and the earlier registration does not come back.
    if (index >= 0)
        mModules[index] = entry;  // the later registration wins, at the earlier position
    else
        mModules.Append(entry);
}

void MvModuleMgr::RegisterObjectModule(MvCreateObjectFn create, const char* displayName, const char* typeName)
{
    if (!create || !displayName || !*displayName)
        return;
    MvModuleEntry entry;
    entry.mCreateObject = create;
    entry.mName = displayName;
    entry.mType = OrEmpty(typeName);
    const int index = FindModule(entry.mName);
    if (index >= 0)
        mModules[index] = entry;
    else
        mModules.Append(entry);
}

MvObject* MvModuleMgr::CreateObject(const MvString& name)
{
    const int index = FindModule(name);
    MvObject* object = nullptr;
    if (index >= 0 && mModules[index].mCreateObject) {
        try {
            // Unlike in Create, the object is not entered in mLiveObjects, so it does not count
            // when a library is unloaded.
            object = mModules[index].mCreateObject(name);
        } catch (...) {
            MvRethrowAsMvError(name.c_str());
        }
    }
    if (!object)
        MV_RAISE(CreateObjectErr, name.c_str());
    return object;
}

MvMeasDevice* MvModuleMgr::Create(const MvString& name)
{
    const int index = FindModule(name);
    MvMeasDevice* object = nullptr;
    if (index >= 0 && mModules[index].mCreate) {
        // A copy, because the factory is foreign code that may change the registry, and the
        // destroy function and slot are still needed after it returns.
        const MvModuleEntry entry = mModules[index];
        try {
            object = entry.mCreate(nullptr);
        } catch (...) {
            MvRethrowAsMvError(name.c_str());
        }
        if (object) {
            try {
                // This record is what keeps the library loaded, and it holds the destroy function
                // in case the module is unregistered before the object ends.
                mLiveObjects.Append(LiveObject{object, entry.mDestroy, entry.mLibrary});
            } catch (...) {
                // An object that cannot be recorded would not hold its library, so it is destroyed
                // again and the caller gets the error.
                if (entry.mDestroy)
                    entry.mDestroy(object);
                throw;
            }
        }
    }
    if (!object)
        MV_RAISE(CreateObjectErr, name.c_str());
    return object;
}

void MvModuleMgr::Destroy(const MvString& name, MvMeasDevice* object)
{
    MvDestroyModuleFn destroy = nullptr;
    const int index = FindModule(name);
    if (index >= 0)
        destroy = mModules[index].mDestroy;
    for (int i = 0; i < mLiveObjects.GetSize(); ++i) {
        if (object && mLiveObjects[i].object == object) {
            // The function registered under the name takes precedence; the one recorded at
            // creation serves when that name has none.
            if (!destroy) {
                DebugPrintf(kLogGeneral, "Destroy: no module %s; the object ends through the module that made it\n",
                    name.c_str());
                destroy = mLiveObjects[i].destroy;
            }
            // The record goes before the destroy call, so a destroy function that throws leaves no
            // entry behind that would block the unloading of its library for good.
            mLiveObjects.RemoveAt(i);
            break;
        }
    }
    if (!destroy) {
        DebugPrintf(kLogGeneral, "Destroy: no module %s; the object is not destroyed\n", name.c_str());
        return;
    }
    try {
        destroy(object);
    } catch (...) {
        MvRethrowAsMvError(name.c_str());
    }
}

int MvModuleMgr::CountLiveObjects(const MvLibrary* library) const
{
    int count = 0;
    // Objects store a slot number, not a pointer; a number outside the table belongs to no library
    // and is not counted.
    for (const LiveObject& live : mLiveObjects)
        if (live.library >= 0 && live.library < mLibraries.GetSize() && mLibraries[live.library] == library)
            ++count;
    return count;
}

void MvModuleMgr::UnloadLibrary(MvLibrary* library)
{
    if (!library)
        return;
    // Tested before anything changes, so a refused unload leaves the registry and the slots as
    // they were.
    if (const int live = CountLiveObjects(library))
        MV_RAISE(ArgErr, MvString::Format("Library %s still has %d live objects",
                             library->GetFileSpec().GetPath().c_str(), live).c_str());
    try {
        if (auto unregister = reinterpret_cast<MvRegisterModulesFn>(library->GetFunction("UnRegisterModules"))) {
            // The slot is passed on unchanged: unregistering goes by name, and the scope is needed
            // only to lead the callback to this manager.
            const CurrentScope scope(*this, mCurrent);
            unregister(&MvModuleMgr::UnregisterCallback);
        }
    } catch (...) {
        // The library goes all the same.
        LogCaught("UnRegisterModules of", library->GetFileSpec().GetPath().c_str());
    }
    // Removes the entries that the plug-in did not unregister itself, since their function
    // pointers lead into code about to be unmapped. The loop runs backwards because RemoveAt moves
    // the later entries down.
    for (int i = mModules.GetSize() - 1; i >= 0; --i) {
        const int slot = mModules[i].mLibrary;
        if (slot >= 0 && slot < mLibraries.GetSize() && mLibraries[slot] == library)
            mModules.RemoveAt(i);
    }
    // The slot is emptied but stays in place, so the numbers held for other libraries remain
    // right. This has to follow the loop above, which finds the entries by comparing slot contents
    // with the library.
    for (int i = 0; i < mLibraries.GetSize(); ++i)
        if (mLibraries[i] == library)
            mLibraries[i] = nullptr;
    ReleaseLibrary(library);
}

void MvModuleMgr::ReleaseLibrary(MvLibrary* library)
{
    if (ContainsAny(library->GetFileSpec().GetFileName(), kNeverFreed))
        KeepForever(library);  // object and code stay
    else
        library->Release();
}

void MvModuleMgr::TrimFreeSlots()
{
    // Only empty slots at the end can go without renumbering: A, null, null shrinks to A, while
    // null, B stays as it is.
    while (!mLibraries.IsEmpty() && !mLibraries.Last())
        mLibraries.SetSize(mLibraries.GetSize() - 1);
}

void MvModuleMgr::UnloadAll()
{
    // Slots of libraries that must stay keep their places, so the slot numbers in the
    // registry stay valid.
    MvString kept;
    for (int slot = mLibraries.GetSize() - 1; slot >= 0; --slot) {
        MvLibrary* library = mLibraries[slot];
        if (!library)
            continue;
        // Asked here as well because UnloadLibrary would raise and end the loop; this way the
        // other libraries still go and one error names all that stay.
        if (CountLiveObjects(library) > 0) {
            kept += kept.IsEmpty() ? "" : ", ";
            kept += library->GetFileSpec().GetFileName();
            continue;
        }
        UnloadLibrary(library);
    }
    TrimFreeSlots();
    if (!kept.IsEmpty())
        MV_RAISE(ArgErr, (MvString("Libraries with live objects stay loaded: ") + kept).c_str());
}

void MvModuleMgr::LoadLibrary(const MvFileSpec& file)
{
    const MvString& path = file.GetPath();
    for (const MvString& pattern : mBlacklist) {
        // The pattern is matched against the whole path. An ignored library returns without an
        // error and so does not appear among the failed names.
        if (MatchWildcard(pattern.c_str(), path.c_str())) {
            DebugPrintf(kLogGeneral, "Ignored blacklisted library %s\n", path.c_str());
            return;
        }
    }

    const MvString fileName = file.GetFileName();
    // The name is tested first, so only the plug-in concerned uses up the flag; the exchange then
    // lets a single attempt through per process. A helper that cannot be loaded is passed over,
    // and the plug-in is tried all the same.
    if (fileName.Find(kPreloadUser) >= 0 && !gPreloadDone.exchange(true)) {
        // Only from the plug-in's own folder, never through the system's search.
        const MvString folder = file.GetFolder();
        MvFileSpec helper;
        helper.SetPath((folder.IsEmpty() ? MvString("./") : folder) + kPreloadName + kMvLibrarySuffix);
        if (MvLibrary* preload = MvLibrary::Create(helper))
            KeepForever(preload);
    }

    MvLibrary* library = MvLibrary::Create(file);
    if (!library) {
        // These failures stay out of mFailed, so LoadLibraries does not raise for them. The line
        // is logged here, and the error is thrown with kMvErrNoLog.
        if (ContainsAny(file.GetBaseName(), kLogOnlyFailures)) {
            DebugPrintf(kLogGeneral, "Library not loaded! (%s)", file.GetSystemPath().c_str());
            throw MvError(MvErr::LibraryNLoadErr, nullptr, MV_SOURCE_FILE, __LINE__, kMvErrNoLog);
        }
        if (!mFailed.IsEmpty())
            mFailed += ", ";
        mFailed += fileName;
        throw MvError(MvErr::LibraryNLoadErr, nullptr, MV_SOURCE_FILE, __LINE__, 0);
    }

    // The first empty slot is reused: with A, null, C the new library takes slot 1, and without a
    // gap it is appended.
    int slot = mLibraries.Find(nullptr);
    try {
        if (slot < 0) {
            mLibraries.Append(library);
            slot = mLibraries.GetSize() - 1;
        } else {
            mLibraries[slot] = library;
        }
    } catch (...) {
        // Without a slot nothing else would refer to the library, so its reference is given back
        // here.
        library->Release();
        throw;
    }

    // Has to be in place before the entry points run, because Register reads the slot from
    // mCurrent.
    const CurrentScope scope(*this, slot);
    try {
        // The host is handed over before the modules are registered. Without a host InitPlugin is
        // skipped, so SetPluginHost has to come before loading. Either entry point may be missing;
        // the library then stays loaded all the same.
        auto init = reinterpret_cast<MvInitPluginFn>(library->GetFunction("InitPlugin"));
        if (MvPluginHost* host = GetPluginHost(); init && host)
            init(host);
        if (auto registerModules = reinterpret_cast<MvRegisterModulesFn>(library->GetFunction("RegisterModules")))
            registerModules(&MvModuleMgr::RegisterCallback);
    } catch (...) {
        // The library keeps its slot and the modules registered so far, so a later UnloadAll still
        // finds it.
        MvRethrowAsMvError(fileName.c_str());
    }
}

void MvModuleMgr::LoadLibraries(const MvFileSpec& folder, int depth)
{
    // Starts a new list of failures; LoadLibrary adds to it during the walk, also for libraries
    // named in list files.
    mFailed = MvString();
    SetDebugCategory(kLogPluginLoading, true);
    try {
        MvLoadLibraries walker(*this);
        walker.Iterate(folder, depth, false);
    } catch (...) {
        // a walk that breaks off keeps what it loaded
    }
    // Raised only after the walk, so a single error names every library in the list, separated by
    // commas.
    if (!mFailed.IsEmpty())
        MV_RAISE(LibraryNLoadErr, (MvString("Couldn't load libraries: ") + mFailed).c_str());
}

MvArray<MvFileSpec> MvModuleMgr::GetListedFiles(const MvDataBase& list, const MvFileSpec& folder)
{
    MvArray<MvFileSpec> files;
    for (int i = 0; i < list.GetCount(); ++i) {
        // The file name is the value of an entry; its key is not looked at.
        const MvString name = list.GetValueAt(i);
        if (name.IsEmpty())
            continue;
        MvFileSpec file;
        file.SetFolderAndName(folder.GetPath(), name);
        files.Append(file);
    }
    return files;
}

void MvModuleMgr::LoadLibrariesFromList(MvDataBase* list, const MvFileSpec& folder)
{
    if (!list)
        return;
    // Called directly, this neither clears mFailed nor raises for it: names are added to those
    // already there, and the caller sees no error.
    for (const MvFileSpec& file : GetListedFiles(*list, folder)) {
        try {
            LoadLibrary(file);
        } catch (...) {
            // the next entry follows; a failed name is in the failed list
        }
    }
}

void MvModuleMgr::ReloadModuleLibrary(const MvString& name)
{
    const int index = FindModule(name);
    if (index < 0)
        return;
    const int slot = mModules[index].mLibrary;
    if (slot < 0 || slot >= mLibraries.GetSize() || !mLibraries[slot])
        return;
    // Copied before the unload, which gives up the library object that holds the file
    // specification.
    const MvFileSpec file = mLibraries[slot]->GetFileSpec();
    // Live objects make this raise, and the old library then stays in use. If the load after it
    // fails, the old library and its modules are already gone.
    UnloadLibrary(mLibraries[slot]);
    LoadLibrary(file);
}

MvLibrary* MvModuleMgr::FindLibrary(const MvString& baseName)
{
    // Slots emptied by an unload hold null and are skipped. The base name must match exactly,
    // unlike the substring tests used while loading.
    for (MvLibrary* library : mLibraries)
        if (library && library->GetFileSpec().GetBaseName() == baseName)
            return library;
    return nullptr;
}

int MvModuleMgr::CountModules(const MvString& type)
{
    if (type.IsEmpty())
        return mModules.GetSize();
    int count = 0;
    for (const MvModuleEntry& entry : mModules)
        if (entry.mType == type)
            ++count;
    return count;
}

int MvModuleMgr::GetModuleCount() { return mModules.GetSize(); }

void MvModuleMgr::GetModuleInfo(int i, MvString& name, MvString& type)
{
    // An index is good only until the registry changes, as removing an entry moves the later ones
    // down.
    if (i < 0 || i >= mModules.GetSize())
        MV_RAISE(IndexError, "module index");
    name = mModules[i].mName;
    type = mModules[i].mType;
}

void MvModuleMgr::UnregisterModule(const MvString& name)
{
    const int index = FindModule(name);
    // Objects already made are not affected: their records carry the destroy function and the slot
    // themselves.
    if (index >= 0)
        mModules.RemoveAt(index);
}

void MvModuleMgr::ListModules(MvStream& out, const MvString& type)
{
    int line = 0;
    for (const MvModuleEntry& entry : mModules) {
        if (!type.IsEmpty() && entry.mType != type)
            continue;
        // The number counts printed lines, so with a type filter it differs from the index that
        // GetModuleInfo takes.
        MvString text = MvString::Format("%d: %s %s", line++, entry.mName.c_str(), entry.mType.c_str());
        const MvLibrary* library =
            entry.mLibrary >= 0 && entry.mLibrary < mLibraries.GetSize() ? mLibraries[entry.mLibrary] : nullptr;
        if (library)
            text += MvString(" from ") + library->GetFileSpec().GetPath();
        else
            text += " internal";
        text += "\n";
        out.WriteString(text);
    }
}

void MvLoadLibraries::OnFile(const MvFileInfo& record)
{
    if (!record.IsFile())
        return;
    try {
        // Files that are not text are all tried as libraries. Of the text files only one with the
        // base name Plugins is read, as a list of further libraries in its own folder.
        if (record.GetFileType() != MvFileType::Text) {
            mManager.LoadLibrary(record);
        } else if (record.GetBaseName() == "Plugins") {
            MvDataBase list;
            list.Load(record);
            MvString folder = record.GetFolder();
            // Drops the final slash, so /opt/plugins/ becomes /opt/plugins; the length test keeps
            // the root folder / from becoming empty.
            if (folder.GetLength() > 1 && folder.c_str()[folder.GetLength() - 1] == '/')
                folder = folder.Mid(0, folder.GetLength() - 1);
            MvFileSpec folderSpec;
            folderSpec.SetPath(folder);
            mManager.LoadLibrariesFromList(&list, folderSpec);
        }
    } catch (...) {
        // one bad file never stops the walk
    }
}
