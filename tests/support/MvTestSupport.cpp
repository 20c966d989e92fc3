#include "MvTestSupport.h"

#include <cstdlib>
#include <system_error>

#include "MvTools/MvDebug.h"

MvTempDir::MvTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mvtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    mPath = pattern;
}

MvTempDir::~MvTempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

MvLogCapture::MvLogCapture() { SetDebugSink(&MvLogCapture::Sink, this); }

MvLogCapture::~MvLogCapture() { SetDebugSink(nullptr, nullptr); }

void MvLogCapture::Sink(const char* line, void* context)
{
    static_cast<MvLogCapture*>(context)->mLines.emplace_back(line);
}

std::string MvLogCapture::Text() const
{
    std::string text;
    for (const std::string& line : mLines)
        text += line;
    return text;
}
