// The XDG user-dirs.dirs file over arbitrary bytes: the documents folder read from it is
// empty, the home folder, or an absolute path.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MvFuzzInput.h"
#include "MvSystem/MvSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file is read from $XDG_CONFIG_HOME; nothing else may name the folder.
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", MvFuzzTempFolder("MvUserDirsFuzz").c_str(), 1);
    setenv("HOME", "/home/fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    MvFuzzWriteFile("MvUserDirsFuzz", "user-dirs.dirs", std::string_view(reinterpret_cast<const char*>(data), size));
    const MvString folder = GetShellFolder(kMvShellDocuments);
    if (!folder.IsEmpty() && folder.c_str()[0] != '/')
        std::abort();
    return 0;
}
