#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "Mvio/MvFileSpec.h"

// The file-name suffix of shared libraries and plug-ins on this platform.
#if defined(_WIN32)
constexpr const char* kMvLibrarySuffix = ".dll";
#else
constexpr const char* kMvLibrarySuffix = ".so";
#endif

// A loaded shared library with lookup of its exported functions by name. Owned by one
// holder, which ends it with Release; not an MvObject.
class MV_EXPORT MvLibrary {
public:
    // A loaded library, or null when the file cannot be loaded; no error escapes.
    static MvLibrary* Create(const MvFileSpec& fileSpec);

    // Destroys the object, which unloads the library.
    virtual void Release() = 0;
    // The exported function of that name, null when the library has none; MvErr::LibraryNLoadErr
    // while nothing is loaded.
    virtual void* GetFunction(const MvString& name) = 0;
    virtual ~MvLibrary();
    // Unloads what is loaded, then loads the named library. Failure is MvErr::SystemError
    // "System error: <errno> Couldn't load library: <path> (<loader's text>)", and the
    // object stays unloaded.
    virtual void Load(const MvFileSpec& fileSpec) = 0;
    virtual void Unload() = 0;

    // The file of the loaded library or program that holds address (a function or
    // variable of it), as the loader knows it; empty when no loaded file holds it. A
    // library finds its own folder this way, whatever the current folder is.
    static MvFileSpec GetFileOf(const void* address);

    // The file of the loaded library.
    MvFileSpec GetFileSpec() const { return mFileSpec; }

protected:
    MvLibrary() = default;
    MvLibrary(const MvLibrary&) = delete;
    MvLibrary& operator=(const MvLibrary&) = delete;

    MvFileSpec mFileSpec;
};

// The system's loader: dlopen with every symbol bound at load time and kept local to the
// library (RTLD_NOW | RTLD_LOCAL), so plug-ins with their own copy of the colour library
// do not see each other's. A bare file name that the system's search does not find is
// tried once more as "./" and the name, relative to the current folder.
class MV_EXPORT MvWinLibrary : public MvLibrary {
public:
    MvWinLibrary() = default;
    ~MvWinLibrary() override;

    void Release() override;
    void* GetFunction(const MvString& name) override;
    void Load(const MvFileSpec& fileSpec) override;
    void Unload() override;

    bool IsLoaded() const { return mHandle != nullptr; }

private:
    void* mHandle = nullptr;
};
