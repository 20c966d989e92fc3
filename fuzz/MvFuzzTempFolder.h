#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of this process under /tmp, made on the first call and removed with all it
// holds when the process ends (fuzzing and replaying alike).
inline const std::string& MvFuzzTempFolder(const char* name)
{
    static struct Folder {
        std::string path;
        ~Folder()
        {
            std::error_code error;
            if (!path.empty())
                std::filesystem::remove_all(path, error);
        }
    } folder;
    if (folder.path.empty()) {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder.path = pattern;
    }
    return folder.path;
}
