#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "MvFuzzTempFolder.h"

// The input cut at every separator into at most maxParts parts (the last keeps the rest),
// so one input can hold several files; missing parts are empty.
inline std::vector<std::string> MvFuzzParts(const uint8_t* data, size_t size, std::string_view separator,
    size_t maxParts)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            break;
        parts.emplace_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    parts.emplace_back(text.substr(start));
    parts.resize(maxParts);
    return parts;
}

// Writes bytes to name inside the process's fuzz folder and answers the path.
inline std::string MvFuzzWriteFile(const char* folder, const std::string& name, std::string_view bytes)
{
    const std::string path = MvFuzzTempFolder(folder) + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}
