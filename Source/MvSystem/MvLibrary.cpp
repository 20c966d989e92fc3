/*
 * Loads shared libraries through dlopen and looks up their functions. Create wraps a new
 * MvWinLibrary and its Load, turning failures into null, while Load called directly throws. The
 * object holds at most one handle, which a new Load, Unload or Release gives up.
 */
#include "MvSystem/MvLibrary.h"

#include <cerrno>

#include <dlfcn.h>

#include "MvCore/MvError.h"

namespace {

// dlopen's own account of the last failure ("" when it gives none).
MvString LoaderMessage()
{
    // dlerror clears its message when read, so each failure is fetched once; the bare calls before
    // dlopen and dlsym discard a stale one.
    const char* text = dlerror();
    return MvString(text ? text : "");
}

}  // namespace

MvLibrary::~MvLibrary() = default;

MvLibrary* MvLibrary::Create(const MvFileSpec& fileSpec)
{
    MvWinLibrary* library = nullptr;
    try {
        library = new MvWinLibrary();
        library->Load(fileSpec);
        return library;
    } catch (...) {
        // Still null when the allocation itself failed.
        if (library)
            library->Release();
        return nullptr;
    }
}

MvFileSpec MvLibrary::GetFileOf(const void* address)
{
    MvFileSpec fileSpec;
    Dl_info info{};
    if (address && dladdr(address, &info) != 0 && info.dli_fname && *info.dli_fname)
        fileSpec.SetPath(info.dli_fname);
    return fileSpec;
}

MvWinLibrary::~MvWinLibrary() { Unload(); }

void MvWinLibrary::Release() { delete this; }

void* MvWinLibrary::GetFunction(const MvString& name)
{
    if (!mHandle)
        MV_RAISE(LibraryNLoadErr, MvString::Format("GetFunction %s: no library loaded", name.c_str()).c_str());
    dlerror();
    return dlsym(mHandle, name.c_str());
}

void MvWinLibrary::Load(const MvFileSpec& fileSpec)
{
    // Comes first, so a failed load leaves nothing loaded rather than the earlier library.
    Unload();
    const MvString path = fileSpec.GetSystemPath();
    dlerror();
    errno = 0;
    void* handle = path.IsEmpty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Saved at once, as fetching the loader's text may change errno.
    int error = errno;
    MvString detail = LoaderMessage();
    if (!handle && !path.IsEmpty() && fileSpec.GetFolder().IsEmpty()) {
        // dlopen searches the system's folders for a name without '/', never the current one.
        errno = 0;
        handle = dlopen((MvString("./") + path).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = errno ? errno : error;
            const MvString second = LoaderMessage();
            if (!second.IsEmpty() && second != detail)
                detail = detail.IsEmpty() ? second : detail + "; " + second;
        }
    }
    if (!handle) {
        MvString context = MvString("Couldn't load library: ") + fileSpec.GetPath();
        if (!detail.IsEmpty())
            context += MvString(" (") + detail + ")";
        ThrowSystemError(unsigned(error), context.c_str());
    }
    mHandle = handle;
    mFileSpec = fileSpec;
}

void MvWinLibrary::Unload()
{
    if (!mHandle)
        return;
    // Addresses from GetFunction may point to unmapped code from here on. The cleared handle makes
    // a second call, such as the destructor's, do nothing.
    dlclose(mHandle);
    mHandle = nullptr;
}
