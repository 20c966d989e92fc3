#include "MvTestSupport.h"

#include <cstdlib>
#include <system_error>

#include "MvTools/MvDebug.h"
#include "Mvio/MvStream.h"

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

class MvLogCapture::Stream : public MvStreamImplemented {
public:
    void Write(const void* data, int64_t count, int64_t* written) override
    {
        if (count > 0)
            lines.emplace_back(static_cast<const char*>(data), size_t(count));
        if (written)
            *written = count;
    }
    std::vector<std::string> lines;
};

MvLogCapture::MvLogCapture() : mStream(new Stream()), mPrevious(GetDebugStream())
{
    if (mPrevious)
        mPrevious->AddRef();
    SetDebugStream(mStream);
}

MvLogCapture::~MvLogCapture()
{
    SetDebugStream(mPrevious);  // null: the default stream
    if (mPrevious)
        mPrevious->Release();
    mStream->Release();
}

const std::vector<std::string>& MvLogCapture::Lines() const
{
    return mStream->lines;
}

void MvLogCapture::Clear()
{
    mStream->lines.clear();
}

std::string MvLogCapture::Text() const
{
    std::string text;
    for (const std::string& line : mStream->lines)
        text += line;
    return text;
}
