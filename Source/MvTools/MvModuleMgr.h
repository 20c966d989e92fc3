#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvTools/MvPluginBoundary.h"
#include "Mvio/MvIterateDir.h"

class MvDataBase;
class MvFileSpec;
class MvObject;
class MvLibrary;
class MvStream;

// Makes a new object of the host module registered under name (a stream filter, a
// transform module ...), one reference for the caller, who ends it by Release; null
// when it cannot be made.
using MvCreateObjectFn = MvObject* (*)(const MvString& name);

// One registered module: how to make and end its objects, under its display name. A
// device module has mCreate, a host module mCreateObject.
struct MvModuleEntry {
    MvCreateModuleFn mCreate = nullptr;
    MvDestroyModuleFn mDestroy = nullptr;
    MvCreateObjectFn mCreateObject = nullptr;
    MvString mName;  // display name, the registry's key (byte for byte)
    MvString mType;  // type name given at registration ("MvMeasDevice" for devices)
    int32_t mLibrary = -1;  // library slot whose registration made the entry; -1 internal
};

// The host side of the plug-in boundary: a registry of named modules, filled by the
// plug-in libraries it loads (from a folder, a "Plugins" list file or one by one) and by
// the host itself (internal modules), and the creation and destruction of modules by
// display name. A library is unloaded only while none of the objects created from it is
// alive. Not thread-safe: one thread drives a manager; plug-in entry points run on it.
class MV_EXPORT MvModuleMgr {
public:
    // The process-wide manager, created on the first call (thread-safe).
    static MvModuleMgr* Get();
    // Ends the process-wide manager; the next Get makes a new one. For a plug-in's own
    // copy of the library, whose manager holds only internal modules, before it goes.
    static void FreeInstance();

    MvModuleMgr();
    MvModuleMgr(const MvModuleMgr&) = delete;
    MvModuleMgr& operator=(const MvModuleMgr&) = delete;

    // A new device of the module; MvErr::CreateObjectErr with the display name when
    // the module is unknown, is no device module or makes nothing.
    virtual MvMeasDevice* Create(const MvString& name);
    // A new object of a host module, one reference for the caller (who casts it by class
    // name); MvErr::CreateObjectErr as for Create when the module is unknown, is a device module or
    // makes nothing.
    virtual MvObject* CreateObject(const MvString& name);
    // Registers a host module of any type name (an internal module, owned by no
    // library); a name that exists is overwritten in place. A null create function or
    // an empty name is ignored.
    void RegisterObjectModule(MvCreateObjectFn create, const char* displayName, const char* typeName);
    // Ends an object made by Create through its module's destroy function. An unknown
    // name is logged; an object this manager made is then ended all the same.
    virtual void Destroy(const MvString& name, MvMeasDevice* object);
    // Calls the library's UnRegisterModules, removes its modules, empties its slot and
    // frees it (MvHandrel, MvTabulor, MvHandrex and MvTabulex stay mapped for good). A
    // library with live objects is MvErr::ArgErr and stays as it is.
    virtual void UnloadLibrary(MvLibrary* library);
    // Loads a plug-in library into the first free slot and lets it register its modules.
    // A failure is MvErr::LibraryNLoadErr; InitPlugin and RegisterModules errors
    // pass out as MvError, and the library keeps its slot.
    virtual void LoadLibrary(const MvFileSpec& file);
    // Loads every file of the folder that is not a text file, and the libraries a text
    // file named "Plugins" lists, depth levels deep; then MvErr::LibraryNLoadErr "Couldn't load
    // libraries: " with the names of the files that failed.
    virtual void LoadLibraries(const MvFileSpec& folder, int depth);
    // Loads the library each top-level value names, relative to folder unless absolute;
    // failures are dropped.
    virtual void LoadLibrariesFromList(MvDataBase* list, const MvFileSpec& folder);
    // The files a "Plugins" list names, in list order: each non-empty top-level value,
    // relative to folder unless absolute.
    static MvArray<MvFileSpec> GetListedFiles(const MvDataBase& list, const MvFileSpec& folder);
    // Unloads every library, the last slot first; libraries with live objects stay, and
    // MvErr::ArgErr then names them.
    virtual void UnloadAll();
    // Unloads and loads again the library that registered the module; nothing when there
    // is none. Live objects of that library are MvErr::ArgErr.
    virtual void ReloadModuleLibrary(const MvString& name);
    // The first loaded library whose file has that base name; null when none.
    virtual MvLibrary* FindLibrary(const MvString& baseName);
    // Modules of that type; an empty type counts them all.
    virtual int CountModules(const MvString& type);
    virtual int GetModuleCount();
    // MvErr::IndexError outside the modules.
    virtual void GetModuleInfo(int i, MvString& name, MvString& type);
    virtual void UnregisterModule(const MvString& name);
    // One line per module (of that type, when not empty): "<n>: <name> <type>" and then
    // " from <path>" or " internal".
    virtual void ListModules(MvStream& out, const MvString& type);
    // Unloads what it can; libraries whose objects are still alive stay mapped for good.
    virtual ~MvModuleMgr();

    // The index of the module with that display name, -1 when none.
    int FindModule(const MvString& name) const;
    // The registration function handed to RegisterModules. Registers into the manager
    // whose library is registering on this thread, else into Get() (an internal module).
    // A null create function or an empty name is ignored; a name that exists is
    // overwritten in place. Never throws.
    static void RegisterCallback(MvCreateModuleFn create, MvDestroyModuleFn destroy, const char* displayName,
        const char* typeName);
    // The function handed to UnRegisterModules: removes the module of that display name.
    static void UnregisterCallback(MvCreateModuleFn create, MvDestroyModuleFn destroy, const char* displayName,
        const char* typeName);

    // The host object handed to InitPlugin by every manager; null (the start) means
    // InitPlugin is not called. The caller keeps it alive while libraries are loaded.
    static void SetPluginHost(MvPluginHost* host);
    static MvPluginHost* GetPluginHost();
    // Libraries whose full path matches the wildcard pattern are skipped by LoadLibrary.
    void AddBlacklistPattern(const MvString& pattern);

private:
    struct LiveObject {
        MvMeasDevice* object;
        MvDestroyModuleFn destroy;
        int32_t library;  // slot of the library that made it, -1 internal
    };
    class CurrentScope;

    void Register(MvCreateModuleFn create, MvDestroyModuleFn destroy, const char* displayName, const char* typeName);
    int CountLiveObjects(const MvLibrary* library) const;
    void ReleaseLibrary(MvLibrary* library);
    void TrimFreeSlots();

    MvArray<MvModuleEntry> mModules;  // in registration order
    MvArray<MvLibrary*> mLibraries;   // the slots; null when unloaded
    MvArray<MvString> mBlacklist;
    int32_t mCurrent = -1;  // slot of the library whose RegisterModules runs, else -1
    MvString mFailed;       // file names that failed during LoadLibraries, ", " between
    MvArray<LiveObject> mLiveObjects;  // made by Create, not yet destroyed
};

// The folder walk of MvModuleMgr::LoadLibraries: every file that is not a text file is
// loaded as a library, a text file named "Plugins" as a list; errors are dropped.
class MV_EXPORT MvLoadLibraries : public MvIterateDir {
public:
    explicit MvLoadLibraries(MvModuleMgr& manager) : mManager(manager) {}
    void OnFile(const MvFileInfo& record) override;

private:
    MvModuleMgr& mManager;
};
